// CNAB 400 remittance and return of banks 341 and 653 (one layout, two banks).
#include "bankslip/gbArquivos.h"

#include "bankslip/gbBancos.h"
#include "bankslip/gbCampos.h"
#include "bankslip/gbCobranca.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

using namespace campos;

namespace {

// Null means that the layout has no code for the occurrence; Detalhe turns it into an error before
// it writes anything.
const char* Ocorrencia(TTipoOcorrencia o) {
    switch (o) {
        case toRemessaRegistrar: return "01";
        case toRemessaBaixar: return "02";
        case toRemessaConcederAbatimento: return "04";
        case toRemessaCancelarAbatimento: return "05";
        case toRemessaAlterarVencimento: return "06";
        case toRemessaProtestar: return "09";
        case toRemessaCancelarInstrucaoProtesto: return "18";
        case toRemessaDispensarJuros: return "47";
        case toRemessaAlterarNumeroControle: return "08";
        default: return nullptr;
    }
}

// Kinds without a code of their own go out as "99", so unlike the occurrence this never stops a
// remittance.
const char* Especie(TEspecieDocumento e) {
    switch (e) {
        case edDuplicataMercantil: case edDuplicataMercantialIndicacao: return "01";
        case edNotaPromissoria: case edNotaPromissoriaRural: return "02";
        case edNotaSeguro: return "03";
        case edMensalidadeEscolar: return "04";
        case edRecibo: return "05";
        case edContrato: return "06";
        case edCosseguros: return "07";
        case edDuplicataServico: case edDuplicataServicoIndicacao: return "08";
        case edLetraCambio: return "09";
        case edNotaDebito: return "13";
        default: return "99";
    }
}

// Several codes fold into one occurrence, as 6 and 8 do for a settlement, so the original code
// cannot be recovered from the result. An unknown code is kept as another occurrence and does not
// refuse the file.
TTipoOcorrencia OcorrenciaRetorno(std::int64_t c) {
    switch (c) {
        case 2: return toRetornoRegistroConfirmado;
        case 3: return toRetornoRegistroRecusado;
        case 6: case 8: return toRetornoLiquidado;
        case 9: return toRetornoBaixado;
        case 11: return toRetornoTituloEmSer;
        case 12: return toRetornoAbatimentoConcedido;
        case 13: return toRetornoAbatimentoCancelado;
        case 14: return toRetornoVencimentoAlterado;
        case 16: case 17: return toRetornoComandoRecusado;
        case 19: return toRetornoRecebimentoInstrucaoProtestar;
        case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
        case 23: return toRetornoEncaminhadoACartorio;
        case 32: return toRetornoProtestado;
        case 34: case 45: return toRetornoDespesasProtesto;
        case 35: case 46: return toRetornoDespesasSustacaoProtesto;
        case 26: case 27: case 28: case 29: case 30: case 33: case 36: case 37: case 38: case 39: case 40:
        case 41: case 42: case 43: case 44: case 48: case 51: case 52: case 53: case 54: case 55: case 56:
            return toRetornoDebitoTarifas;
        default: return toRetornoOutrasOcorrencias;
    }
}

// The blank test must come first, because Inteiro raises an error on a blank field. This is not an
// exact inverse of Especie: a rural promissory note is written as "02" and read back as
// edNotaPromissoria.
TEspecieDocumento EspecieRetorno(const LinhaRetorno& l) {
    if (Trim(l.Campo(174, 2)).empty()) return edOutros;
    switch (l.Inteiro(174, 2, "EspecieDocumento")) {
        case 1: return edDuplicataMercantil;
        case 2: return edNotaPromissoria;
        case 3: return edNotaSeguro;
        case 4: return edMensalidadeEscolar;
        case 5: return edRecibo;
        case 6: return edContrato;
        case 7: return edCosseguros;
        case 8: return edDuplicataServico;
        case 9: return edLetraCambio;
        case 13: return edNotaDebito;
        default: return edOutros;
    }
}

// The first title supplies the assignor for the whole file. The widths add up to 400, with the
// name at 47-76, the bank code at 77-79 and the date at 95-100, where the return reader also looks
// for them in its header.
std::string Cabecalho(const TgbCobranca& c) {
    const TgbTitulo& t = c.Titulos[0];
    const auto& cb = *t.Cedente->ContaBancaria;
    return "01REMESSA01" + Alfa("COBRANCA", 15) + Num(t, "CodigoAgencia", cb.CodigoAgencia, 4) + "00" +
           Num(t, "NumeroConta", cb.NumeroConta, 5) + Alfa(cb.DigitoConta, 1) + Brancos(8) + Alfa(t.Cedente->Nome, 30) +
           Num(t, "Banco.Codigo", cb.Banco.Codigo(), 3) + Alfa(cb.Banco.Nome(), 15) + Data6(c.DataArquivo) +
           Brancos(294) + "000001";
}

// Builds the detail line into `l`. A batch repeats the assignor, the dates and the payer's town
// from title to title: a field whose source is the very same as the previous title's (`ant`,
// whose line is `la`) is copied from that line instead of formatted again. Every field has a
// fixed width, so it sits at the same position in both lines.
void Detalhe(const TgbTitulo& t, const TgbTitulo* ant, const std::string& la, int sequencia, std::string& l,
             std::string& endereco) {
    const auto& cb = *t.Cedente->ContaBancaria;
    const char* ocorrencia = Ocorrencia(t.TipoOcorrencia);
    if (!ocorrencia)
        throw core::Exception(Mensagem("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s",
                                       {t.NossoNumero, t.SeuNumero}));
    const auto& e = t.Sacado->Endereco;
    const bool mesmoCedente = ant && t.Cedente.MesmoObjeto(ant->Cedente);
    // The current length of `l` is the offset to copy from, so this holds only while each earlier
    // field has kept its exact width. It returns its condition, letting the caller format the
    // field when nothing was copied; with no previous title the conditions are false.
    auto copia = [&](bool igual, std::size_t largura) {
        if (igual) l.append(la, l.size(), largura);
        return igual;
    };
    // Every field is appended in place: a batch formats millions of them.
    l.clear();
    l += '1';
    // The 36 characters are the seven pieces below: 2 + 14 + 4 + 2 + 5 + 1 + 8. Changing a width
    // here means changing this number too.
    if (!copia(mesmoCedente, 36)) {
        l += Inscricao400(t.Cedente->TipoInscricao);
        AcrescentarNum(l, t, "Cedente.NumeroCPFCGC", t.Cedente->NumeroCPFCGC, 14);
        AcrescentarNum(l, t, "CodigoAgencia", cb.CodigoAgencia, 4);
        l += "00";
        AcrescentarNum(l, t, "NumeroConta", cb.NumeroConta, 5);
        AcrescentarAlfa(l, cb.DigitoConta, 1);
        l.append(8, ' ');
    }
    AcrescentarAlfa(l, t.SeuNumero, 25);
    AcrescentarNum(l, t, "NossoNumero", t.NossoNumero, 8);
    l.append(13, '0');
    // The test compares buffers, not text. Equal text in separate buffers is merely formatted
    // again with the same result, so a miss costs time and never correctness.
    if (!copia(ant && t.Carteira.MesmoBuffer(ant->Carteira), 3)) AcrescentarNum(l, t, "Carteira", t.Carteira, 3);
    l.append(21, ' ');
    l += 'I';
    l += ocorrencia;
    AcrescentarAlfa(l, t.NumeroDocumento, 10);
    if (!copia(ant && t.DataVencimento.value == ant->DataVencimento.value, 6)) AcrescentarData6(l, t.DataVencimento);
    AcrescentarValor(l, t, "ValorDocumento", t.ValorDocumento, 13);
    // The bank code comes from the assignor's account, so the same assignor means the same three
    // characters.
    if (!copia(mesmoCedente, 3)) AcrescentarNum(l, t, "Banco.Codigo", cb.Banco.Codigo(), 3);
    l += "00000";
    l += Especie(t.EspecieDocumento);
    l += t.AceiteDocumento == adSim ? 'A' : 'N';
    if (!copia(ant && t.DataDocumento.value == ant->DataDocumento.value, 6)) AcrescentarData6(l, t.DataDocumento);
    l.append(4, ' ');
    AcrescentarValor(l, t, "ValorMoraJuros", t.ValorMoraJuros, 13);
    // A title without a discount date gets zeros directly and never reaches the date formatter. In
    // the branch after it the date is nonzero, so an equal previous date was also written out in
    // full.
    if (t.DataDesconto.value == 0)
        l += "000000";
    else if (!copia(ant && t.DataDesconto.value == ant->DataDesconto.value, 6))
        AcrescentarData6(l, t.DataDesconto);
    AcrescentarValor(l, t, "ValorDesconto", t.ValorDesconto, 13);
    AcrescentarValor(l, t, "ValorIOF", t.ValorIOF, 13);
    AcrescentarValor(l, t, "ValorAbatimento", t.ValorAbatimento, 13);
    l += Inscricao400(t.Sacado->TipoInscricao);
    AcrescentarNum(l, t, "Sacado.NumeroCPFCGC", t.Sacado->NumeroCPFCGC, 14);
    AcrescentarAlfa(l, t.Sacado->Nome, 30);
    l.append(10, ' ');
    // The caller owns this buffer and passes it again for each title, so its capacity is reused
    // instead of allocated anew.
    endereco.assign(e.Rua.str()).append(" ").append(e.Numero.str()).append(" ").append(e.Complemento.str());
    AcrescentarAlfa(l, endereco, 40);
    const TgbEndereco* ea = ant ? &ant->Sacado->Endereco : nullptr;
    // District, postal code, town and state are copied as one block of 12 + 8 + 15 + 2 = 37
    // characters; a single differing buffer has all four formatted again.
    if (!copia(ea && e.Bairro.MesmoBuffer(ea->Bairro) && e.CEP.str().data() == ea->CEP.str().data() &&
                   e.Cidade.MesmoBuffer(ea->Cidade) && e.Estado.str().data() == ea->Estado.str().data(),
               37)) {
        AcrescentarAlfa(l, e.Bairro, 12);
        FormatarEm(l, e.CEP, 8, true, '0');
        AcrescentarAlfa(l, e.Cidade, 15);
        FormatarEm(l, e.Estado, 2, false, ' ');
    }
    l.append(43, ' ');
    char numero[12];
    int n = 0;
    // Digits fill the buffer from its end, so they need no reversing: 12 leaves '1' and '2' in the
    // last two places and becomes 000012. Twelve places hold any 32-bit value, and a sequence
    // above 999999 is refused by AcrescentarNum.
    for (unsigned v = static_cast<unsigned>(sequencia < 0 ? 0 : sequencia); n == 0 || v > 0; v /= 10)
        numero[sizeof numero - 1 - n++] = static_cast<char>('0' + v % 10);
    AcrescentarNum(l, t, "sequência", std::string_view(numero + sizeof numero - n, static_cast<std::size_t>(n)), 6);
}

}  // namespace

// Failures leave as exceptions; the return value is true whenever the function ends normally. Line
// numbers run through the file: with three titles the header is 1, the details are 2 to 4 and the
// trailer is 5.
bool GerarRemessaCnab400Itau(TgbCobranca& ACobranca, TgbLinhas& Remessa,
                             const std::string& codigo, const std::string& nome) {
    Remessa.clear();
    Remessa.reserve(ACobranca.Titulos.Count() + 2);
    Remessa.push_back(Cabecalho(ACobranca));
    std::string linha, anterior, endereco;
    linha.reserve(400);
    anterior.reserve(400);
    const TgbTitulo* ant = nullptr;
    for (int i = 0; i < ACobranca.Titulos.Count(); ++i) {
        const TgbTitulo& t = ACobranca.Titulos[i];
        // Each title is checked before its line is built, so a batch that mixes banks stops at the
        // first foreign title. A code kept short still matches once padded, as "41" does for
        // "041".
        const std::string& banco = t.Cedente->ContaBancaria->Banco.Codigo();
        // A batch nearly always carries the code as it is kept (three digits).
        if (banco != codigo && Formatar(banco, 3, false, '0') != codigo)
            throw core::Exception(Mensagem("Titulo não pertence ao banco %s - %s", {codigo, nome}));
        Detalhe(t, ant, anterior, i + 2, linha, endereco);
        Remessa.push_back(linha);
        // The finished line becomes the source for the next title's copies, and the older buffer
        // is cleared and reused by Detalhe. `ant` must move in the same step, or comparisons would
        // refer to a different title than the copied text.
        linha.swap(anterior);
        ant = &t;
    }
    Remessa.push_back("9" + Brancos(393) + Formatar(std::to_string(ACobranca.Titulos.Count() + 2), 6, false, '0'));
    return true;
}

bool LerRetornoCnab400Itau(TgbCobranca& ACobranca, const LinhasRetorno& Retorno,
                           const std::string& codigo, const std::string& nome) {
    // The old titles go before anything is validated, so a refused file never leaves the previous
    // file's titles in the collection.
    ACobranca.Titulos.Clear();
    if (Retorno.empty()) throw core::Exception("O retorno está vazio. Não há dados para processar");
    const LinhaRetorno cab = LinhaRetorno::Cabecalho(Retorno);
    if (cab.Texto(1, 19) != "02RETORNO01COBRANCA")
        throw core::Exception(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança");
    if (cab.Texto(77, 3) != codigo)
        throw core::Exception(Mensagem("Este não é um retorno de cobrança do banco %s - %s", {codigo, nome}));
    // The assignor's name and the bank code come from the header and are given to the titles from
    // there, not from the detail lines.
    std::string cedente = Trim(cab.Texto(47, 30));
    std::string banco = cab.Texto(77, 3);
    ACobranca.DataArquivo = cab.Data6(95, "DataArquivo");
    ACobranca.NumeroArquivo = static_cast<int>(cab.Inteiro(109, 5, "NumeroArquivo"));
    // One title is refilled for each line and then added. Whatever a detail line can change must
    // therefore be assigned on each pass, or it would carry over from the line before.
    TgbTitulo t;
    ACobranca.Titulos.Reserve(static_cast<int>(Retorno.size()));
    // The assignor's positions (2-29) of the previous title line: a file repeats them on every
    // line, and `t` still holds what they gave.
    std::string cedenteAnterior;
    bool primeiro = true;
    // The last line is taken to be the trailer and is not read at all, not even for its length.
    for (std::size_t i = 1; i + 1 < Retorno.size(); ++i) {
        // The length check comes before the record type test, so a line of the wrong length stops
        // the reading even if its type would have been skipped.
        const LinhaRetorno l(Retorno, i, cab);
        if (l.Caractere(1) != '1') continue;
        // Positions 2 to 29 cover the inscription, agency, account and digit, which are the
        // detail-line sources of the block below. A new assignor field read from elsewhere on the
        // line would need to join this comparison.
        if (primeiro || l.Campo(2, 28) != cedenteAnterior) {
            cedenteAnterior.assign(l.Campo(2, 28));
            primeiro = false;
            t.Cedente->TipoInscricao = LerInscricao400(l.Campo(2, 2));
            t.Cedente->NumeroCPFCGC = l.Campo(4, 14);
            auto& cb = *t.Cedente->ContaBancaria;
            cb.CodigoAgencia = l.Campo(18, 4);
            cb.NumeroConta = l.Campo(24, 5);
            // The account number and its digit also serve as the assignor's code and code digit in
            // this layout.
            t.Cedente->CodigoCedente = cb.NumeroConta;
            cb.DigitoConta = l.Campo(29, 1);
            t.Cedente->DigitoCodigoCedente = cb.DigitoConta;
            cb.Banco.SetCodigo(banco);
            t.Cedente->Nome = cedente;
        }
        // Both numbers come from the positions where the remittance writes them, 38-62 and 63-70.
        // The portfolio does not: it is written at 84-86 and read from 83-85.
        t.SeuNumero = l.Campo(38, 25);
        t.NossoNumero = l.Campo(63, 8);
        t.Carteira = l.Campo(83, 3);
        // A blank or non-numeric occurrence raises an error that names the line, whereas a numeric
        // but unknown one is accepted.
        t.TipoOcorrencia = OcorrenciaRetorno(l.Inteiro(109, 2, "TipoOcorrencia"));
        LerValoresRetorno400(l, t);
        t.EspecieDocumento = EspecieRetorno(l);
        t.DataCredito = l.Data6(296, "DataCredito");
        t.Sacado->Nome = l.Campo(325, 30);
        t.Sacado->TipoInscricao = tiOutro;
        ACobranca.Titulos.Add(t);
    }
    return true;
}

}  // namespace bankslip
