// The slip data model: address, bank, account, persons, assignor, title and the owning title
// list. Plain records with public properties; the few normalising setters are named.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "bankslip/gbCompartilhado.h"
#include "bankslip/gbTextoCompartilhado.h"
#include "bankslip/gbTipos.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

class QImage;

namespace bankslip {

class TgbCobCodBar;

// A text cut to at most N characters on assignment (state: 2, postal code: 8).
template <int N>
class TextoLimitado {
public:
    TextoLimitado() = default;
    TextoLimitado(const std::string& s) { *this = s; }  // NOLINT: assigns like a plain text
    TextoLimitado(const char* s) { *this = std::string(s); }  // NOLINT
    TextoLimitado& operator=(const std::string& s);
    TextoLimitado& operator=(const char* s) { return *this = std::string(s); }
    operator const std::string&() const { return valor_; }
    operator std::string_view() const { return valor_; }
    const std::string& str() const { return valor_; }
    bool operator==(const std::string& s) const { return valor_ == s; }
    bool operator==(const TextoLimitado& o) const { return valor_ == o.valor_; }
private:
    TextoCompartilhado valor_;
};

class TgbEndereco {
public:
    TextoCompartilhado Rua, Numero, Complemento, Bairro, Cidade;
    TextoLimitado<2> Estado;
    TextoLimitado<8> CEP;
    TextoCompartilhado EMail;

    void Assign(const TgbEndereco& AEndereco) { *this = AEndereco; }
    bool operator==(const TgbEndereco&) const = default;
};

class TgbBanco {
public:
    const std::string& Codigo() const { return codigo_; }
    // Right-aligned in 3 with zeros; "000" or empty clears the code.
    void SetCodigo(const std::string& valor);
    std::string Digito() const;  // Modulo11 base 9 of the code; empty without code
    std::string Nome() const;    // the registered bank class's display name

    void Assign(const TgbBanco& ABanco) { SetCodigo(ABanco.codigo_); }
    bool operator==(const TgbBanco&) const = default;
private:
    TextoCompartilhado codigo_;
};

class TgbContaBancaria {
public:
    TgbBanco Banco;
    TextoCompartilhado CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    TextoCompartilhado BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
    TextoCompartilhado NumeroContaCorrespondente, DigitoContaCorrespondente;
    TextoCompartilhado CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;
    TextoCompartilhado BoletoResponsabilidade;

    // Leaves the correspondent-bank fields, CIP and the slip options of the receiver alone.
    void Assign(const TgbContaBancaria& AContaBancaria);
    // Whether the fields Assign leaves alone are equal.
    bool MesmosCamposProprios(const TgbContaBancaria& o) const;
    bool operator==(const TgbContaBancaria&) const = default;
};

class TgbPessoa {
public:
    virtual ~TgbPessoa() = default;
    TTipoInscricao TipoInscricao = tiPessoaFisica;
    TextoCompartilhado NumeroCPFCGC, Nome, EnderecoCedente, RazaoSocial;
    TgbEndereco Endereco;
    // A payer's or guarantor's account is nearly always empty: all of them share one.
    Compartilhado<TgbContaBancaria> ContaBancaria;

    void Assign(const TgbPessoa& APessoa);
    bool operator==(const TgbPessoa&) const = default;
};

class TgbCedente : public TgbPessoa {
public:
    TextoCompartilhado CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente;
    TextoCompartilhado DigitoCodigoCedente, LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;

    // Leaves IdentificacaoEmpresa and CodigoEmpresaBanco of the receiver alone.
    void Assign(const TgbCedente& ACedente);
    bool operator==(const TgbCedente&) const = default;
};

class TgbTitulo {
public:
    TgbTitulo();
    virtual ~TgbTitulo();
    // One buffer for the default every new title starts with.
    static const TextoCompartilhado& LocalPagamentoPadrao();
    TgbTitulo(const TgbTitulo&) = delete;
    TgbTitulo& operator=(const TgbTitulo&) = delete;

    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    TextoCompartilhado OcorrenciaOriginal, MotivoRejeicaoComando;
    TextoCompartilhado LocalPagamento = LocalPagamentoPadrao();
    // Shared between titles that hold equal ones (a batch has one assignor); changed through
    // `->` on a title of one's own, which copies only that title's.
    Compartilhado<TgbCedente> Cedente;
    Compartilhado<TgbPessoa> Sacado, SacadoAvalista;
    TextoCompartilhado SeuNumero, NossoNumero, NumeroDocumento, Carteira;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    core::DateTime DataProcessamento, DataDocumento, DataVencimento, DataOcorrencia, DataCredito,
        DataAbatimento, DataDesconto, DataMoraJuros, DataProtesto, DataBaixa;
    core::Currency ValorDocumento, ValorDespesaCobranca, ValorAbatimento, ValorDesconto,
        ValorMoraJuros, ValorIOF, ValorOutrasDespesas, ValorOutrosCreditos;
    std::vector<std::string> Instrucoes;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    core::Currency DescontoAbatimento, ValorCobrado;
    TextoCompartilhado Parcela;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    TextoCompartilhado DataJuliana, ChaveASBACE;
    int GeraObsevacaoPadraoVariaveis = 0;

    // Copies everything but DataJuliana and ChaveASBACE.
    void Assign(const TgbTitulo& ATitulo);

    // Dispatched to the bank class of Cedente.ContaBancaria.Banco.
    std::string CalcularDigitoNossoNumero() const;
    std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
    // A new bar code for the title, owned by the caller; rewrites ChaveASBACE.
    std::unique_ptr<TgbCobCodBar> CodigoBarra();
    // Sum of three decimal texts in the system's number format.
    static std::string ModuloHsbc(const std::string& Valor1, const std::string& Valor2,
                                  const std::string& Valor3);

    // Slip output (each prepares a fresh form and frees it, also on failure).
    void Visualizar();
    void Imprimir();
    // Writes the slip PDF into the user's private slip folder and returns its path.
    std::string GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                         std::vector<std::string>& MensagemInstrucao);
    std::unique_ptr<QImage> ImagemBoleto();
    std::unique_ptr<QImage> ImagemFichaCompensacao();
};

class TgbTituloList {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    int Add(const TgbTitulo& ATitulo);                 // appends a copy
    void Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    int Remove(const TgbTitulo* ATitulo);              // frees it; -1 when absent
    int IndexOf(const TgbTitulo* ATitulo) const;
    template <class T>
    int FindInstanceOf(bool AExact, int AStartAt = 0) const {
        for (int i = AStartAt < 0 ? 0 : AStartAt; i < Count(); ++i) {
            const TgbTitulo* t = itens_[i].get();
            if (AExact ? typeid(*t) == typeid(T) : dynamic_cast<const T*>(t) != nullptr) return i;
        }
        return -1;
    }
    TgbTitulo& GetItem(int Index) const;
    void SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    TgbTitulo& operator[](int Index) const { return GetItem(Index); }
    void Clear() { itens_.clear(); }
    void Reserve(int n) { itens_.reserve(n); }
private:
    std::vector<std::unique_ptr<TgbTitulo>> itens_;
};

}  // namespace bankslip
