// Remittance and return files of bank 104: CNAB 240 and CNAB 400.
#include "bankslip/gbArquivos.h"
#include "bankslip/gbBancos.h"
#include "bankslip/gbCampos.h"
#include "bankslip/gbCobranca.h"
#include "bankslip/gbDigitos.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

using namespace campos;

namespace {

constexpr const char* kCodigo = "104";
constexpr const char* kNome = "Caixa Econ. Federal";

// The code for any other kind is the caller's choice because it differs by record: "3" for the
// assignor in the headers and "9" for the payer in segment Q.
std::string Inscricao240(TTipoInscricao t, const char* outro) {
    return t == tiPessoaFisica ? "1" : t == tiPessoaJuridica ? "2" : outro;
}

// The digit covers agency and account together, padded to 5 and 12 characters as they stand in the
// file, so the sum runs over 17 positions.
std::string DigitoAgenciaConta(const TgbTitulo& t) {
    const auto& cb = *t.Cedente->ContaBancaria;
    return Modulo11(Formatar(cb.CodigoAgencia, 5, false, '0') + Formatar(cb.NumeroConta, 12, false, '0'), 9);
}

// Agency, its digit, account, its digit and the agency-account digit (positions shared by
// the file header, the batch header and segment P).
std::string ContaCompleta(const TgbTitulo& t) {
    // The five pieces always take 20 characters (5 + 1 + 12 + 1 + 1). The file header, the batch
    // header and segment P count on that width for the fields after them.
    const auto& cb = *t.Cedente->ContaBancaria;
    return Num(t, "CodigoAgencia", cb.CodigoAgencia, 5) + Num(t, "DigitoAgencia", cb.DigitoAgencia, 1) +
           Num(t, "NumeroConta", cb.NumeroConta, 12) + Num(t, "DigitoConta", cb.DigitoConta, 1) + DigitoAgenciaConta(t);
}

// Two different occurrences share "31". Null marks one without a code, which Remessa240 refuses
// before it builds either segment of the title.
const char* Ocorrencia240(TTipoOcorrencia o) {
    switch (o) {
        case toRemessaRegistrar: return "01";
        case toRemessaBaixar: return "02";
        case toRemessaConcederAbatimento: return "04";
        case toRemessaCancelarAbatimento: return "05";
        case toRemessaConcederDesconto: return "07";
        case toRemessaCancelarDesconto: return "08";
        case toRemessaAlterarVencimento: return "06";
        case toRemessaProtestar: return "09";
        case toRemessaCancelarInstrucaoProtesto: return "10";
        case toRemessaDispensarJuros: return "31";
        case toRemessaAlterarNomeEnderecoSacado: return "31";
        default: return nullptr;
    }
}

// The two characters fill two one-digit positions in segment P. A value outside the four cases
// falls through to null, and SegmentoP then refuses the title.
const char* Emissao(TEmissaoBoleto e) {
    switch (e) {
        case ebBancoEmite: return "11";
        case ebClienteEmite: return "22";
        case ebBancoReemite: return "41";
        case ebBancoNaoReemite: return "52";
    }
    return nullptr;
}

// The numbering is specific to CNAB 240, and kinds without a code become "99" instead of an error.
const char* Especie240(TEspecieDocumento e) {
    switch (e) {
        case edCheque: return "01";
        case edDuplicataMercantil: return "02";
        case edDuplicataMercantialIndicacao: return "03";
        case edDuplicataServico: return "04";
        case edDuplicataServicoIndicacao: return "05";
        case edDuplicataRural: return "06";
        case edLetraCambio: return "07";
        case edNotaCreditoComercial: return "08";
        case edNotaCreditoExportacao: return "09";
        case edNotaCreditoIndustrial: return "10";
        case edNotaCreditoRural: return "11";
        case edNotaPromissoria: return "12";
        case edNotaPromissoriaRural: return "13";
        case edTriplicataMercantil: return "14";
        case edTriplicataServico: return "15";
        case edNotaSeguro: return "16";
        case edRecibo: return "17";
        case edFatura: return "18";
        case edNotaDebito: return "19";
        case edApoliceSeguro: return "20";
        case edMensalidadeEscolar: return "21";
        case edParcelaConsorcio: return "22";
        default: return "99";
    }
}

// The separating blanks are kept even when a part is empty, so a street without a number has two
// blanks before the complement.
std::string Endereco(const TgbEndereco& e) { return e.Rua + " " + e.Numero + " " + e.Complemento; }

// Whole days from the due date to a later date.
long long DiasApos(core::DateTime vencimento, core::DateTime data) {
    // The fraction is cut, not rounded: a difference of 5.9 days counts as 5. Callers compare the
    // dates first, so they never pass a negative difference.
    return static_cast<long long>(data.value - vencimento.value);
}

// ---- CNAB 240 remittance ----------------------------------------------------------------

std::string Cabecalho240(const TgbCobranca& c) {
    // Assignor and account come from the first title, and the widths add up to 240. The "1" at
    // position 143 marks a remittance; Retorno240 expects "2" in the same place.
    const TgbTitulo& t = c.Titulos[0];
    std::string l = std::string(kCodigo) + "0000" + "0" + Brancos(9) + Inscricao240(t.Cedente->TipoInscricao, "3");
    l += Num(t, "Cedente.NumeroCPFCGC", t.Cedente->NumeroCPFCGC, 14) + Num(t, "CodigoCedente", t.Cedente->CodigoCedente, 16);
    l += Brancos(4) + ContaCompleta(t) + Alfa(t.Cedente->Nome, 30) + Alfa("CAIXA ECONOMICA FEDERAL", 30) + Brancos(10);
    l += "1" + Data8(c.DataArquivo) + core::FormatDateTime("hhnnss", c.DataArquivo);
    l += Num(t, "NumeroArquivo", std::to_string(c.NumeroArquivo), 6) + "030" + "00000" + Brancos(20);
    l += c.TipoMovimento == tmRemessaTeste ? Alfa("REMESSA-TESTE", 20) : Brancos(20);
    return l + Brancos(29);
}

std::string Lote240(const TgbCobranca& c) {
    const TgbTitulo& t = c.Titulos[0];
    // Here the batch number is 0001 and the record type is 1. The "R" at position 9 marks a
    // remittance batch, where the return reader looks for "T01".
    std::string l = std::string(kCodigo) + "0001" + "1" + "R" + "01" + "00" + "020" + " ";
    // The inscription number takes 15 positions here and 14 in the file header, so the account
    // block starts at 54 instead of 53. The positions of one header cannot be reused for the
    // other.
    l += Inscricao240(t.Cedente->TipoInscricao, "3") + Num(t, "Cedente.NumeroCPFCGC", t.Cedente->NumeroCPFCGC, 15);
    l += Num(t, "CodigoCedente", t.Cedente->CodigoCedente, 16) + Brancos(4) + ContaCompleta(t);
    // The file number lands at 184-191 and the date at 192-199, the places from which Retorno240
    // reads them in a return batch header.
    l += Alfa(t.Cedente->Nome, 30) + Brancos(80) + Num(t, "NumeroArquivo", std::to_string(c.NumeroArquivo), 8);
    return l + Data8(c.DataArquivo) + Brancos(41);
}

std::string SegmentoP(const TgbTitulo& t, int seq, const char* ocorrencia) {
    // Checked before any text is built, so a title with an unknown way of issue is reported by its
    // numbers.
    const char* emissao = Emissao(t.EmissaoBoleto);
    if (!emissao)
        throw core::Exception(Mensagem(
            "Identificação inválida de emissão de boleto em remessa - Nosso número: %s / Seu número: %s",
            {t.NossoNumero, t.SeuNumero}));
    const core::Currency zero;
    std::string l = std::string(kCodigo) + "0001" + "3" + Num(t, "sequência", std::to_string(seq), 5) + "P" + " ";
    // Occurrence and account block fill positions 16 to 37, and our number follows at 47-57 after
    // nine blanks. An occurrence code of another length would shift everything after it.
    l += ocorrencia + ContaCompleta(t) + Brancos(9) + Num(t, "NossoNumero", t.NossoNumero, 11) + "111" + emissao;
    // Only the last 11 characters fit here; 196-220 carries the whole number.
    l += Formatar(t.SeuNumero, 11, false, '0') + Brancos(4) + Data8(t.DataVencimento);
    l += Valor(t, "ValorDocumento", t.ValorDocumento, 15) + "00000" + " " + Especie240(t.EspecieDocumento);
    l += t.AceiteDocumento == adSim ? "A" : "N";
    l += Data8(t.DataDocumento);
    // Both branches write 24 characters: a code, a date of 8 and an amount of 15. The discount
    // below follows the same pattern with its own code for none, "0" instead of "4".
    if (t.ValorMoraJuros > zero)
        l += "1" + Data8(t.DataMoraJuros) + Valor(t, "ValorMoraJuros", t.ValorMoraJuros, 15);
    else
        l += "4" + Zeros(8) + Zeros(15);
    if (t.ValorDesconto > zero)
        l += "1" + Data8(t.DataDesconto) + Valor(t, "ValorDesconto", t.ValorDesconto, 15);
    else
        l += "0" + Zeros(8) + Zeros(15);
    l += Valor(t, "ValorIOF", t.ValorIOF, 15) + Valor(t, "ValorAbatimento", t.ValorAbatimento, 15);
    l += Alfa(t.SeuNumero, 25);
    // With a due date of 10 January and a protest date of 15 January this writes "1" and "05".
    // More than 99 days does not fit in two digits and is refused by Num; a date that is not later
    // than the due date gives the fixed "300".
    if (t.DataProtesto > t.DataVencimento)
        l += "1" + Num(t, "dias para protesto (DataProtesto)", std::to_string(DiasApos(t.DataVencimento, t.DataProtesto)), 2);
    else
        l += "300";
    // The same scheme with three digits: fifteen days give "1015", and without a later date the
    // field is "2000". Both branches must stay four characters wide.
    if (t.DataBaixa > t.DataVencimento)
        l += "1" + Num(t, "dias para baixa (DataBaixa)", std::to_string(DiasApos(t.DataVencimento, t.DataBaixa)), 3);
    else
        l += "2000";
    return l + "09" + Brancos(11);
}

// The payer's half of a title. It carries the same occurrence as the segment P before it and the
// next sequence number, which ties the two lines together within the batch.
std::string SegmentoQ(const TgbTitulo& t, int seq, const char* ocorrencia) {
    const auto& s = *t.Sacado;
    const auto& e = s.Endereco;
    std::string l = std::string(kCodigo) + "0001" + "3" + Num(t, "sequência", std::to_string(seq), 5) + "Q" + " ";
    l += ocorrencia + Inscricao240(s.TipoInscricao, "9") + Num(t, "Sacado.NumeroCPFCGC", s.NumeroCPFCGC, 15);
    // Name, address and district are cut to their widths, while the inscription number above is
    // refused when too long: a shortened text is still usable, a shortened number is another
    // number.
    l += Alfa(s.Nome, 40) + Alfa(Endereco(e), 40) + Alfa(e.Bairro, 15) + Formatar(e.CEP, 8, true, '0');
    l += Alfa(e.Cidade, 15) + Formatar(e.Estado, 2, false, ' ') + "0" + Zeros(15);
    return l + Brancos(71);
}

bool Remessa240(TgbCobranca& c, TgbLinhas& r) {
    // The header lines take their data from the first title, so an empty collection has to be
    // refused before they are built.
    if (c.Titulos.Count() == 0) throw core::Exception("Não há títulos para gerar remessa");
    auto doBanco = [](const TgbTitulo& t) {
        if (Formatar(t.Cedente->ContaBancaria->Banco.Codigo(), 3, false, '0') != kCodigo)
            throw core::Exception(Mensagem("O título (Nosso Número: %s) não pertence ao banco %s (%s)",
                                           {t.NossoNumero, kCodigo, kNome}));
    };
    // The first title is checked ahead of the loop because both headers are built from it. The
    // loop then covers it again along with the others.
    doBanco(c.Titulos[0]);
    // Two lines for each title, plus two headers and two trailers.
    r.reserve(c.Titulos.Count() * 2 + 4);
    r.push_back(Cabecalho240(c));
    r.push_back(Lote240(c));
    for (int i = 0; i < c.Titulos.Count(); ++i) {
        const TgbTitulo& t = c.Titulos[i];
        doBanco(t);
        const char* ocorrencia = Ocorrencia240(t.TipoOcorrencia);
        if (!ocorrencia)
            throw core::Exception(Mensagem("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s",
                                           {t.NossoNumero, t.SeuNumero}));
        // Sequence numbers start at 1 after the batch header and rise by one for each segment: the
        // second title (i = 1) gets 3 for P and 4 for Q. The field has five digits, so Num stops a
        // batch that would need more.
        r.push_back(SegmentoP(t, 2 * i + 1, ocorrencia));
        r.push_back(SegmentoQ(t, 2 * i + 2, ocorrencia));
    }
    const TgbTitulo& t0 = c.Titulos[0];
    // The size is taken before this line is added. It includes the file header, which is not part
    // of the batch, and lacks this trailer, which is, so the two cancel out: three titles give 2 +
    // 6 = 8.
    r.push_back(std::string(kCodigo) + "0001" + "5" + Brancos(9) +
                Num(t0, "quantidade de registros do lote", std::to_string(r.size()), 6) + Zeros(23) + Brancos(23) +
                Zeros(23) + Brancos(148));
    // Now the batch trailer is already counted, and the 1 added stands for this line itself. With
    // three titles the total is 10. The "000001" before it is the number of batches.
    r.push_back(std::string(kCodigo) + "9999" + "9" + Brancos(9) + "000001" +
                Num(t0, "quantidade de registros", std::to_string(r.size() + 1), 6) + Brancos(211));
    return true;
}

// ---- CNAB 400 remittance ----------------------------------------------------------------

bool Remessa400(TgbCobranca& c, TgbLinhas& r) {
    // The header takes agency, account, name and bank code from the first title only.
    const TgbTitulo& t0 = c.Titulos[0];
    const auto& cb0 = *t0.Cedente->ContaBancaria;
    r.reserve(c.Titulos.Count() + 2);
    // The file number sits at 390-394, just before the line's own sequence number, and Retorno400
    // reads it from the same place in its header.
    r.push_back("01REMESSA01" + Alfa("COBRANCA", 15) + Num(t0, "CodigoAgencia", cb0.CodigoAgencia, 4) +
                Num(t0, "NumeroConta", cb0.NumeroConta, 11) + Alfa(cb0.DigitoConta, 1) + Brancos(4) +
                Alfa(t0.Cedente->Nome, 30) + Num(t0, "Banco.Codigo", cb0.Banco.Codigo(), 3) +
                Alfa("C ECON FEDERAL", 15) + Data6(c.DataArquivo) + Brancos(289) +
                Num(t0, "NumeroArquivo", std::to_string(c.NumeroArquivo), 5) + "000001");
    for (int i = 0; i < c.Titulos.Count(); ++i) {
        const TgbTitulo& t = c.Titulos[i];
        const auto& cb = *t.Cedente->ContaBancaria;
        // The code is padded before the comparison, so a bank kept with fewer digits is judged by
        // its three-digit form. The lines already added stay in the list when a later title raises
        // the error.
        if (Formatar(cb.Banco.Codigo(), 3, false, '0') != kCodigo)
            throw core::Exception(Mensagem("Titulo não pertence ao banco %s - %s", {kCodigo, kNome}));
        std::string instrucoes;
        for (std::size_t k = 0; k < t.Instrucoes.size(); ++k) instrucoes += (k ? "\r\n" : "") + t.Instrucoes[k];
        const auto& e = t.Sacado->Endereco;
        std::string l = "1" + Inscricao400(t.Cedente->TipoInscricao) +
                        Num(t, "Cedente.NumeroCPFCGC", t.Cedente->NumeroCPFCGC, 14);
        // The account takes 11 positions here against 12 in CNAB 240. Agency, account and digit
        // end at position 33, where the return reader expects them.
        l += Num(t, "CodigoAgencia", cb.CodigoAgencia, 4) + Num(t, "NumeroConta", cb.NumeroConta, 11);
        l += Alfa(cb.DigitoConta, 1) + Brancos(2) + "00" + Alfa(t.SeuNumero, 25);
        // Our number fills 63-72 and its check digit, computed by the title itself, stands at 73.
        // The return reader takes the ten digits without that one.
        l += Num(t, "NossoNumero", t.NossoNumero, 10) + Formatar(t.CalcularDigitoNossoNumero(), 1, false, '0');
        l += Brancos(3) + Alfa(instrucoes, 30) + Num(t, "Carteira", t.Carteira, 2) + "01" + Alfa(t.SeuNumero, 10);
        l += Data6(t.DataVencimento) + Valor(t, "ValorDocumento", t.ValorDocumento, 13);
        l += Num(t, "Banco.Codigo", cb.Banco.Codigo(), 3) + "00000" + "09" + "N" + Data6(t.DataDocumento);
        l += Brancos(4) + Zeros(58) + Inscricao400(t.Sacado->TipoInscricao);
        l += Num(t, "Sacado.NumeroCPFCGC", t.Sacado->NumeroCPFCGC, 14) + Alfa(t.Sacado->Nome, 40);
        l += Alfa(Endereco(e), 40) + Alfa(e.Bairro, 12) + Formatar(e.CEP, 8, true, '0') + Alfa(e.Cidade, 15);
        l += Formatar(e.Estado, 2, false, ' ') + Zeros(16) + Brancos(22) + "00" + "00" + "1";
        l += Num(t, "sequência", std::to_string(i + 2), 6);
        r.push_back(std::move(l));
    }
    // For three titles the trailer is number 5: one header, three details and itself.
    r.push_back("9" + Brancos(393) + Num(t0, "sequência", std::to_string(c.Titulos.Count() + 2), 6));
    return true;
}

// ---- returns -----------------------------------------------------------------------------

TTipoOcorrencia Ocorrencia240Retorno(std::int64_t c) {
    // These codes belong to CNAB 240 alone. The same number can mean something else in the other
    // table: 2 is a confirmed registration here and a write-off in Ocorrencia400Retorno. Unknown
    // codes become toRetornoOutrasOcorrencias.
    switch (c) {
        case 2: return toRetornoRegistroConfirmado;
        case 3: case 30: return toRetornoRegistroRecusado;
        case 6: case 17: return toRetornoLiquidado;
        case 9: return toRetornoBaixado;
        case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
        case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
        case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
        case 19: return toRetornoRecebimentoInstrucaoProtestar;
        case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
        case 23: return toRetornoEncaminhadoACartorio;
        case 24: return toRetornoRetiradoDeCartorio;
        case 25: return toRetornoProtestado;
        case 26: return toRetornoComandoRecusado;
        case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
        case 28: return toRetornoDebitoTarifas;
        case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
        case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
        case 43: return toRetornoProtestoOuSustacaoEstornado;
        case 44: return toRetornoBaixaOuLiquidacaoEstornada;
        case 45: return toRetornoDadosAlterados;
        default: return toRetornoOutrasOcorrencias;
    }
}

// Whole ranges share one result, such as 6 to 12 and 30 for changed data. A new code must be added
// here explicitly, or it ends as another occurrence.
TTipoOcorrencia Ocorrencia400Retorno(std::int64_t c) {
    switch (c) {
        case 1: return toRetornoRegistroConfirmado;
        case 2: case 23: case 24: return toRetornoBaixado;
        case 3: return toRetornoAbatimentoConcedido;
        case 4: return toRetornoAbatimentoCancelado;
        case 5: return toRetornoVencimentoAlterado;
        case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30: return toRetornoDadosAlterados;
        case 20: return toRetornoTituloEmSer;
        case 21: case 22: return toRetornoLiquidado;
        case 25: return toRetornoProtestado;
        case 26: return toRetornoEncaminhadoACartorio;
        case 27: return toRetornoProtestoSustado;
        case 28: case 29: return toRetornoProtestoOuSustacaoEstornado;
        case 31: case 32: return toRetornoDebitoTarifas;
        case 33: return toRetornoBaixaOuLiquidacaoEstornada;
        case 99: return toRetornoRegistroRecusado;
        default: return toRetornoOutrasOcorrencias;
    }
}

// Takes the one-digit form of CNAB 240; CNAB 400 has two digits and goes through LerInscricao400.
// A blank or a missing character gives tiOutro.
TTipoInscricao Inscricao(char c) { return c == '1' ? tiPessoaFisica : c == '2' ? tiPessoaJuridica : tiOutro; }

// Checks the file header, then the batch header, and only then walks the segments. The collection
// is emptied first, so a file refused at any of these steps leaves no titles from an earlier
// reading.
bool Retorno240(TgbCobranca& c, const LinhasRetorno& linhas) {
    c.Titulos.Clear();
    const LinhaRetorno cab = LinhaRetorno::Cabecalho(linhas);
    if (cab.Caractere(143) != '2')
        throw core::Exception(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
    if (cab.Texto(1, 3) != kCodigo)
        throw core::Exception(Mensagem("Este não é um retorno de cobrança do banco %s - %s", {kCodigo, kNome}));
    // Position 8 is the record type, and "0" is the file header. The bank is tested before it, so
    // a file of another bank is reported as such.
    if (cab.Caractere(8) != '0')
        throw core::Exception("Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
    TgbTitulo t;
    // Only until the first title is added: the list then shares the assignor with `t`.
    auto& ced = *t.Cedente;
    auto& cb = *ced.ContaBancaria;
    // The assignor is filled once from the file header and stays in `t` for the whole file, since
    // the T and U segments do not set it again apart from the bank code.
    ced.TipoInscricao = Inscricao(cab.Caractere(18));
    ced.NumeroCPFCGC = cab.Texto(19, 14);
    ced.CodigoCedente = cab.Texto(33, 16);
    cb.CodigoAgencia = cab.Texto(53, 5);
    cb.DigitoAgencia = cab.Texto(58, 1);
    cb.NumeroConta = cab.Texto(59, 12);
    cb.DigitoConta = cab.Texto(71, 1);
    ced.Nome = Trim(cab.Texto(73, 30));
    std::string banco = cab.Texto(1, 3);
    // The batch header is the second line, so its presence has to be known before it is opened.
    if (linhas.size() < 2) throw core::Exception("Este não é um lote de retorno de cobrança");
    const LinhaRetorno lote(linhas, 1, cab);
    if (lote.Texto(9, 3) != "T01") throw core::Exception("Este não é um lote de retorno de cobrança");
    // File number and date are taken from the batch header, not from the file header.
    c.NumeroArquivo = static_cast<int>(lote.Inteiro(184, 8, "NumeroArquivo"));
    c.DataArquivo = lote.Data8(192, "DataArquivo");
    // About two lines make a title, so half the line count is a sufficient estimate for the list.
    c.Titulos.Reserve(static_cast<int>(linhas.size() / 2));
    // Lines 3 .. count-2 (from 1): the batch and file trailers are not read. A T line and the U
    // line after it make one title; a line of any other segment, or a U line without its T, is
    // skipped and counted, so a stray line never repeats the previous title.
    std::size_t i = 2;
    // A file of ten lines gives 8: indices 2 to 7 are read as segments, and 8 and 9, the two
    // trailers, are left alone.
    const std::size_t ultimo = linhas.size() >= 2 ? linhas.size() - 2 : 0;  // index from 0, exclusive
    while (i < ultimo) {
        const LinhaRetorno l(linhas, i++, cab);
        if (l.Caractere(14) != 'T') {
            // The index has already moved past this line, so skipping it cannot loop forever. The
            // counter is only increased here, never reset.
            ++c.LinhasIgnoradas;
            continue;
        }
        // Each field below is assigned from this T line because `t` is reused; any field left out
        // would keep the previous title's value.
        t.TipoOcorrencia = Ocorrencia240Retorno(l.Inteiro(16, 2, "TipoOcorrencia"));
        t.NossoNumero = l.Campo(47, 10);
        t.SeuNumero = l.Campo(59, 11);
        t.DataVencimento = l.Data8(74, "DataVencimento");
        t.ValorDocumento = l.Centavos(82, 15, "ValorDocumento");
        t.Sacado->TipoInscricao = Inscricao(l.Caractere(133));
        t.Sacado->NumeroCPFCGC = l.Campo(134, 15);
        t.Sacado->Nome = Trim(l.Texto(149, 40));
        t.ValorDespesaCobranca = l.Centavos(199, 15, "ValorDespesaCobranca");
        t.MotivoRejeicaoComando = l.Campo(214, 10);
        t.Cedente->ContaBancaria->Banco.SetCodigo(banco);
        // Looks one line ahead without consuming it. The copy of `l` is a mere filler for the end
        // of the range, since the class has no default constructor and no assignment, and the test
        // below keeps it from being read as a U line.
        const LinhaRetorno u = i < ultimo ? LinhaRetorno(linhas, i, cab) : l;
        if (i < ultimo && u.Caractere(14) == 'U') {
            // The U line is consumed only once it is known to belong to this title. Otherwise the
            // index stays, and the next pass examines that line as a possible T.
            ++i;
            // The positions below refer to the U line and overlap those of the T line, so mixing
            // up `u` and `l` would still read digits, but wrong amounts.
            t.ValorMoraJuros = u.Centavos(18, 15, "ValorMoraJuros");
            t.ValorDesconto = u.Centavos(33, 15, "ValorDesconto");
            t.ValorAbatimento = u.Centavos(48, 15, "ValorAbatimento");
            t.ValorIOF = u.Centavos(63, 15, "ValorIOF");
            t.ValorOutrasDespesas = u.Centavos(108, 15, "ValorOutrasDespesas");
            t.ValorOutrosCreditos = u.Centavos(123, 15, "ValorOutrosCreditos");
            t.DataCredito = u.Data8(146, "DataCredito");
        } else {
            // Without its U line a title must not carry the previous title's amounts.
            t.ValorMoraJuros = t.ValorDesconto = t.ValorAbatimento = t.ValorIOF = core::Currency();
            t.ValorOutrasDespesas = t.ValorOutrosCreditos = core::Currency();
            t.DataCredito = core::DateTime();
        }
        c.Titulos.Add(t);
    }
    return true;
}

// Follows the same order as the CNAB 240 reader, but one line makes one title, and the assignor is
// read again from each detail line instead of once from the header.
bool Retorno400(TgbCobranca& c, const LinhasRetorno& linhas) {
    c.Titulos.Clear();
    const LinhaRetorno cab = LinhaRetorno::Cabecalho(linhas);
    if (cab.Texto(1, 19) != "02RETORNO01COBRANCA")
        throw core::Exception(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
    if (cab.Texto(77, 3) != kCodigo)
        throw core::Exception(Mensagem("Este não é um retorno de cobrança do banco %s - %s", {kCodigo, kNome}));
    std::string cedente = Trim(cab.Texto(47, 30));
    std::string banco = cab.Texto(77, 3);
    c.DataArquivo = cab.Data6(95, "DataArquivo");
    // The number comes from the end of the header, positions 390-394, matching what Remessa400
    // writes there.
    c.NumeroArquivo = static_cast<int>(cab.Inteiro(390, 5, "NumeroArquivo"));
    TgbTitulo t;
    c.Titulos.Reserve(static_cast<int>(linhas.size()));
    // Starts after the header and stops before the last line, which is taken as the trailer. A
    // file with only those two lines gives an empty list and still succeeds.
    for (std::size_t i = 1; i + 1 < linhas.size(); ++i) {
        const LinhaRetorno l(linhas, i, cab);
        // Other record types are passed over without being counted, unlike in the CNAB 240 reader,
        // but their length has already been checked by then.
        if (l.Caractere(1) != '1') continue;
        // Taken anew for each title: the last one added shares the assignor with `t`.
        auto& cb = *t.Cedente->ContaBancaria;
        t.Cedente->TipoInscricao = LerInscricao400(l.Campo(2, 2));
        t.Cedente->NumeroCPFCGC = l.Campo(4, 14);
        cb.CodigoAgencia = l.Campo(18, 4);
        cb.NumeroConta = l.Campo(22, 11);
        cb.DigitoConta = l.Campo(33, 1);
        t.SeuNumero = l.Campo(38, 25);
        t.NossoNumero = l.Campo(63, 10);
        t.TipoOcorrencia = Ocorrencia400Retorno(l.Inteiro(80, 3, "TipoOcorrencia"));
        t.MotivoRejeicaoComando = l.Campo(80, 3);
        t.Carteira = l.Campo(107, 2);
        LerValoresRetorno400(l, t);
        // The credit date is at 294-299 in this bank's layout, while the amounts read just before
        // share their positions with the other CNAB 400 reader.
        t.DataCredito = l.Data6(294, "DataCredito");
        t.Sacado->Nome = l.Campo(325, 30);
        cb.Banco.SetCodigo(banco);
        // The name is known only from the header, so each title receives the trimmed copy taken
        // there.
        t.Cedente->Nome = cedente;
        c.Titulos.Add(t);
    }
    return true;
}

}  // namespace

bool GerarRemessa104(TgbCobranca& ACobranca, TgbLinhas& Remessa) {
    // The list is cleared inside the two known cases, so an unsupported layout returns false and
    // leaves the caller's lines untouched.
    switch (ACobranca.LayoutArquivo) {
        case laCNAB240: Remessa.clear(); return Remessa240(ACobranca, Remessa);
        case laCNAB400: Remessa.clear(); return Remessa400(ACobranca, Remessa);
        default: return false;  // laOutro, or a value no layout has
    }
}

bool LerRetorno104(TgbCobranca& ACobranca, const LinhasRetorno& Retorno) {
    if (Retorno.empty()) throw core::Exception("O retorno está vazio. Não há dados para processar");
    // The header's length alone decides the layout, and LayoutArquivo is overwritten with it
    // whatever the caller had set. The empty file is refused above, since its header would have
    // length zero and be reported as an invalid size.
    auto tamanho = LinhaRetorno::Cabecalho(Retorno).Tamanho();
    if (tamanho == 240) {
        ACobranca.LayoutArquivo = laCNAB240;
        return Retorno240(ACobranca, Retorno);
    }
    if (tamanho == 400) {
        ACobranca.LayoutArquivo = laCNAB400;
        return Retorno400(ACobranca, Retorno);
    }
    // The layout is recorded before the error leaves, so afterwards the collection shows laOutro
    // and not the layout of an earlier file.
    ACobranca.LayoutArquivo = laOutro;
    throw core::Exception(Mensagem("Tamanho de registro inválido: %d", {std::to_string(tamanho)}));
}

}  // namespace bankslip
