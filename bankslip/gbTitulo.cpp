/*
 * Copies slip records while sharing equal parts, and keeps titles in an owning list. A title's
 * Assign hands its assignor and persons to AtribuirCompartilhado, which shares the source object
 * or falls back to that type's own Assign. Each predicate there must test exactly the fields the
 * matching Assign skips, so the two change together. The list's Add builds on Assign and then
 * shares with the previous title. Bank-specific answers go through Despachar by bank code.
 */
#include "bankslip/gbTitulo.h"

#include "bankslip/gbBancos.h"
#include "bankslip/gbCodBar.h"
#include "bankslip/gbDigitos.h"
#include "bankslip/gbTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace bankslip {

template <int N>
TextoLimitado<N>& TextoLimitado<N>::operator=(const std::string& s) {
    valor_ = Comprimento(s) <= N ? s : std::string();
    // An empty result from a non-empty source can only mean that the text was too long.
    if (valor_.empty() && !s.empty()) {
        // Cut to N characters, never inside a UTF-8 sequence.
        std::size_t i = 0;
        // Each turn takes one lead byte and its continuation bytes. With N = 2, "SÃO" gives i = 1
        // after S and i = 3 after the two-byte Ã, so "SÃ" is kept.
        for (int n = 0; i < s.size() && n < N; ++n) {
            ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        }
        valor_ = s.substr(0, i);
    }
    return *this;
}
// The operator's body is visible only in this source, so a new length needs its own line here or
// it will not link.
template class TextoLimitado<2>;
template class TextoLimitado<8>;

void TgbBanco::SetCodigo(const std::string& valor) {
    // The code as it is already kept (a return file sets it on every title).
    if (valor.size() == 3 && codigo_ == valor) return;
    std::string c = Formatar(valor, 3, false, '0');
    // "0" is padded to "000" and stored as empty, so empty is the only form of "no bank" that
    // readers must test for.
    codigo_ = c == "000" ? std::string() : c;
}

std::string TgbBanco::Digito() const { return codigo_.empty() ? std::string() : Modulo11(codigo_, 9); }

// The two messages tell an unavailable bank from a bank whose name is unavailable.
std::string TgbBanco::Nome() const {
    return Despachar(codigo_, "GetNomeBanco", "O banco %s não está disponível",
                     "O nome do banco %s não está disponível", false,
                     [](const TgbBancoClasse& b) { return b.GetNomeBanco(); });
}

void TgbContaBancaria::Assign(const TgbContaBancaria& a) {
    Banco.Assign(a.Banco);
    CodigoAgencia = a.CodigoAgencia;
    DigitoAgencia = a.DigitoAgencia;
    PostoAgencia = a.PostoAgencia;
    NumeroConta = a.NumeroConta;
    DigitoConta = a.DigitoConta;
    NomeCliente = a.NomeCliente;
    TipoConta = a.TipoConta;
    UsoBanco = a.UsoBanco;
    TipoContrato = a.TipoContrato;
    NumeroContrato = a.NumeroContrato;
    DigitoContrato = a.DigitoContrato;
}

// A field that Assign skips must be compared here. Otherwise sharing would silently replace the
// receiver's value with the source's.
bool TgbContaBancaria::MesmosCamposProprios(const TgbContaBancaria& o) const {
    return BancoCorrespondente == o.BancoCorrespondente && CodigoAgenciaCorrespondente == o.CodigoAgenciaCorrespondente &&
           DigitoAgenciaCorrespondente == o.DigitoAgenciaCorrespondente &&
           NumeroContaCorrespondente == o.NumeroContaCorrespondente &&
           DigitoContaCorrespondente == o.DigitoContaCorrespondente && CIP == o.CIP &&
           ImprimirDigitoBoleto == o.ImprimirDigitoBoleto && NossoNumeroRegraPadrao == o.NossoNumeroRegraPadrao &&
           BoletoResponsabilidade == o.BoletoResponsabilidade;
}

namespace {

// Assign on a shared sub-object: when what Assign would leave alone is already equal, the
// result is the source itself, so the receiver shares it instead of copying it field by field.
template <class T, class Iguais>
void AtribuirCompartilhado(Compartilhado<T>& destino, const Compartilhado<T>& origem, Iguais proprios) {
    if (destino.MesmoObjeto(origem)) return;
    // If the receiver's CIP is "1" and the source's "2", sharing would turn it into "2"; the
    // field-by-field path below leaves "1".
    if (proprios(destino.Ler(), origem.Ler())) {
        destino = origem;
        return;
    }
    destino.Editar().Assign(origem.Ler());
}

bool MesmaConta(const TgbContaBancaria& a, const TgbContaBancaria& b) { return a.MesmosCamposProprios(b); }
// TgbPessoa::Assign copies all its direct fields, so only the account inside can hold something it
// leaves alone.
bool MesmaPessoa(const TgbPessoa& a, const TgbPessoa& b) { return a.ContaBancaria.Ler().MesmosCamposProprios(b.ContaBancaria.Ler()); }
bool MesmoCedente(const TgbCedente& a, const TgbCedente& b) {
    return MesmaPessoa(a, b) && a.IdentificacaoEmpresa == b.IdentificacaoEmpresa &&
           a.CodigoEmpresaBanco == b.CodigoEmpresaBanco;
}

}  // namespace

void TgbPessoa::Assign(const TgbPessoa& a) {
    TipoInscricao = a.TipoInscricao;
    NumeroCPFCGC = a.NumeroCPFCGC;
    Nome = a.Nome;
    EnderecoCedente = a.EnderecoCedente;
    RazaoSocial = a.RazaoSocial;
    Endereco.Assign(a.Endereco);
    // The account is shared on its own merits, even when the person around it had to be copied.
    AtribuirCompartilhado(ContaBancaria, a.ContaBancaria, MesmaConta);
}

void TgbCedente::Assign(const TgbCedente& a) {
    // Assign is not virtual: the qualified call reaches the base version, and a call through a
    // TgbPessoa copies the person's fields only.
    TgbPessoa::Assign(a);
    CodigoConvenio = a.CodigoConvenio;
    CodigoCedente = a.CodigoCedente;
    DigitoCodigoCedente = a.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = a.LinhaDigitavelRecibPagador;
    Cedente7posicoes = a.Cedente7posicoes;
}

const TextoCompartilhado& TgbTitulo::LocalPagamentoPadrao() {
    // Built on first use, so titles created during static initialisation get it too. This object
    // keeps its own reference, so a title that changes its text gets a new buffer.
    static const TextoCompartilhado padrao("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    return padrao;
}

TgbTitulo::TgbTitulo() = default;
TgbTitulo::~TgbTitulo() = default;

// Titles cannot be copy-constructed, so a new field reaches copies only if it is added here.
void TgbTitulo::Assign(const TgbTitulo& a) {
    OcorrenciaOriginal = a.OcorrenciaOriginal;
    TipoOcorrencia = a.TipoOcorrencia;
    MotivoRejeicaoComando = a.MotivoRejeicaoComando;
    // The receiver's IdentificacaoEmpresa and CodigoEmpresaBanco survive: a fresh title does not
    // take them from the source.
    AtribuirCompartilhado(Cedente, a.Cedente, MesmoCedente);
    AtribuirCompartilhado(Sacado, a.Sacado, MesmaPessoa);
    AtribuirCompartilhado(SacadoAvalista, a.SacadoAvalista, MesmaPessoa);
    LocalPagamento = a.LocalPagamento;
    SeuNumero = a.SeuNumero;
    NossoNumero = a.NossoNumero;
    NumeroDocumento = a.NumeroDocumento;
    Carteira = a.Carteira;
    AceiteDocumento = a.AceiteDocumento;
    ImprimeComprovanteEntrega = a.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = a.ImprimeFichaRegistro;
    EspecieDocumento = a.EspecieDocumento;
    DataProcessamento = a.DataProcessamento;
    DataDocumento = a.DataDocumento;
    DataVencimento = a.DataVencimento;
    DataOcorrencia = a.DataOcorrencia;
    DataCredito = a.DataCredito;
    DataAbatimento = a.DataAbatimento;
    DataDesconto = a.DataDesconto;
    DataMoraJuros = a.DataMoraJuros;
    DataProtesto = a.DataProtesto;
    DataBaixa = a.DataBaixa;
    ValorDocumento = a.ValorDocumento;
    ValorDespesaCobranca = a.ValorDespesaCobranca;
    ValorAbatimento = a.ValorAbatimento;
    ValorDesconto = a.ValorDesconto;
    ValorMoraJuros = a.ValorMoraJuros;
    ValorIOF = a.ValorIOF;
    ValorOutrasDespesas = a.ValorOutrasDespesas;
    ValorOutrosCreditos = a.ValorOutrosCreditos;
    Instrucoes = a.Instrucoes;
    EmissaoBoleto = a.EmissaoBoleto;
    DescontoAbatimento = a.DescontoAbatimento;
    ValorCobrado = a.ValorCobrado;
    Parcela = a.Parcela;
    TipoIdentificadorBoleto = a.TipoIdentificadorBoleto;
    CobrancaRegistrada = a.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = a.GeraObsevacaoPadraoVariaveis;
}

// The bank comes from the assignor's account, not the payer's.
std::string TgbTitulo::CalcularDigitoNossoNumero() const {
    return Despachar(Cedente->ContaBancaria->Banco.Codigo(), "CalcularDigitoNossoNumero",
                     "Os boletos para o banco %s não estão disponíveis",
                     "O cálculo do dígito do nosso número para o banco %s não está disponível",
                     true, [this](const TgbBancoClasse& b) { return b.CalcularDigitoNossoNumero(*this); });
}

// Only adds, with no modulus: "10", "20" and "3" sum to 33.
std::string TgbTitulo::ModuloHsbc(const std::string& Valor1, const std::string& Valor2,
                                  const std::string& Valor3) {
    double soma = core::StrToFloat(Valor1) + core::StrToFloat(Valor2) + core::StrToFloat(Valor3);
    return core::FloatToStr(soma);
}

int TgbTituloList::Add(const TgbTitulo& ATitulo) {
    // The copy is a plain TgbTitulo even when the source's class derives from it.
    auto copia = std::make_unique<TgbTitulo>();
    copia->Assign(ATitulo);
    // A batch built from one title changed between calls: what equals the last item's is shared.
    if (!itens_.empty()) {
        const TgbTitulo& ultimo = *itens_.back();
        // Needed when Assign could not share: a source with IdentificacaoEmpresa set gives every
        // copy a separate assignor without it. Only the last title is compared, so the cost per
        // call does not grow with the list.
        copia->Cedente.CompartilharSeIgual(ultimo.Cedente);
        copia->Sacado.CompartilharSeIgual(ultimo.Sacado);
        copia->SacadoAvalista.CompartilharSeIgual(ultimo.SacadoAvalista);
    }
    itens_.push_back(std::move(copia));
    return Count() - 1;
}

void TgbTituloList::Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo) {
    // Index equal to Count() is valid and appends. Ownership has already passed, so a rejected
    // title is freed when this throws.
    if (Index < 0 || Index > Count())
        throw core::Exception("List index out of bounds (" + std::to_string(Index) + ")");
    itens_.insert(itens_.begin() + Index, std::move(ATitulo));
}

int TgbTituloList::Remove(const TgbTitulo* ATitulo) {
    int i = IndexOf(ATitulo);
    // Frees the title, leaving ATitulo dangling, and moves later indexes down by one.
    if (i >= 0) itens_.erase(itens_.begin() + i);
    return i;
}

// Compares addresses, not contents: the title given to Add is not found, because the list holds
// its copy.
int TgbTituloList::IndexOf(const TgbTitulo* ATitulo) const {
    for (int i = 0; i < Count(); ++i)
        if (itens_[i].get() == ATitulo) return i;
    return -1;
}

TgbTitulo& TgbTituloList::GetItem(int Index) const {
    if (Index < 0 || Index >= Count())
        throw core::Exception("List index out of bounds (" + std::to_string(Index) + ")");
    // The reference stays valid while other items come and go, since the vector moves only
    // pointers.
    return *itens_[Index];
}

void TgbTituloList::SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo) {
    // Called for its range check alone, so Count() is rejected here. The assignment below then
    // frees the old title.
    GetItem(Index);
    itens_[Index] = std::move(ATitulo);
}

}  // namespace bankslip
