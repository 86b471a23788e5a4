// The small transit guides on RDprint1: Hosmar, HosmarIvreta, Galtera and Eskaro (observation
// line by line, frames of the form or their own), FenWa, TelvoriBeef, AmbrelAlimentos and
// Quelba (observation in "*"-padded blocks). All stamp the batches of the print's orders once
// and write the saved and accumulated fields into the form after every item.
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "printing/guides/Guias.h"

using namespace Valores;

namespace {

constexpr print::FontSet C17{print::FontMember::Comp17};
// The line-style observation and its closing asterisks use this set, and so do the place and date
// lines of the footers in this file. A column number therefore has to be judged together with the
// font it is printed in.
constexpr print::FontSet NORMAL{print::FontMember::Normal};

// Rows and columns go to the printer as given, with no variant shift added, so the footers below
// must state final positions. C17 applies unless a caller names another font.
void P(TImpressao& i, int linha, int coluna, const std::string& texto, print::FontSet fonte = C17) {
    i.Rd->ImpF(linha, coluna, texto, fonte);
}

// Right-aligned in nine characters so that the figures of a column end at the same place. The
// overload below takes Currency as it is, without a detour through double.
std::string Quantidade9(double v) { return AlinhaDireita(FormataQuantidade(v), 9); }
std::string Quantidade9(core::Currency v) { return AlinhaDireita(FormataQuantidade(v), 9); }
// Differs from Quantidade9 only in case: this one reads the current row itself and has the
// signature that the item tables need.
std::string QUANTIDADE9(const TImpressao& i) { return Quantidade9(i.CampoNumero("QUANTIDADE")); }
// Blanks alone count as empty and give the field. A filled edit is returned as typed, with its
// outer blanks, because the trimmed text serves only for the test.
std::string EditOu(const ui::Edit* e, const std::string& campo) {
    const std::string t = e->Text();
    return Texto::Apara(t).empty() ? campo : t;
}
// On a transfer the edit's text is taken even when it is empty, with no fallback to the field. The
// caller has already worked out the other text in either case.
std::string Transf(const TImpressao& i, const ui::Edit* e, const std::string& outro) { return Transferencia(i) ? e->Text() : outro; }
// The edits, else both from the first item, or "DIVERSOS" for both when the items go to several
// consignees: never a consignee of one order with the town of another.
std::string Consignatario(const TImpressao& i) {
    // The typed text wins over "DIVERSOS", and that over the header value. The footers calling
    // this run after CabecalhoCompleto, which sets both DiversosItens and ConsignatarioCabecalho.
    const std::string e = i.Form->edit_consignatario->Text();
    return !e.empty() ? e : i.DiversosItens ? std::string("DIVERSOS") : i.ConsignatarioCabecalho;
}
std::string Destino(const TImpressao& i) {
    // Tests in the same order as Consignatario and on the same flag; change the two together, or
    // consignee and town may stop matching.
    const std::string e = i.Form->edit_destino->Text();
    return !e.empty() ? e : i.DiversosItens ? std::string("DIVERSOS") : i.DestinoCabecalho;
}
// The origin field replaces the whole text when filled. Otherwise mark and number are joined:
// MARCA "ABC" and SIF "12" give "ABC - S.I.F 12".
std::string MarcaSif(const TImpressao& i) {
    const std::string origem = i.Campo("ESTABELECIMENTO_ORIGEM");
    return !origem.empty() ? origem : i.Campo("MARCA") + " - S.I.F " + i.Campo("SIF");
}
// The suffix is added before the alignment and so counts within the 24 characters: a six-letter
// city with a comma gets 17 blanks in front, and the comma stays next to the date that follows.
std::string Cidade24(const TImpressao& i, const std::string& sufixo = {}) { return AlinhaDireita(i.Campo("CIDADE") + sufixo, 24); }
// Prints nothing when the print has no copies to show, so footers can call it without a test of
// their own.
void Vias(TImpressao& i, int linha, int coluna) {
    if (TemVias(i)) P(i, linha, coluna, ViasImpressas(i));
}
void Hora(TImpressao& i, int linha, int coluna) {
    if (TemHoraLacre(i)) P(i, linha, coluna, HoraLacre(i));
}

// Header values of the drivers with local footers: the edits, else the first row.
void CabecalhoCompleto(TImpressao& imp) {
    // Must run before the footers that call Consignatario, Destino or the emission date functions,
    // since they read what is stored here. The values come from the row current at this moment,
    // which is why this belongs before the items.
    TF_CertificadoInspecao& f = *imp.Form;
    imp.ConsignatarioCabecalho = EditOu(f.edit_consignatario, imp.Campo("CONSIGNATARIO"));
    imp.RemetenteCabecalho = EditOu(f.edit_remetente, imp.Campo("REMETENTE"));
    imp.EmbarcadorCabecalho = EditOu(f.edit_embarcador, imp.Campo("EMBARCADOR"));
    // Taken from the field only: Destino looks at the edit itself when the footer prints.
    imp.DestinoCabecalho = imp.Campo("DESTINO");
    imp.DiversosItens = Motor::DiversosNosItens(imp);
    // A date value of zero or less counts as not filled in, and today is used.
    const core::DateTime d = f.edit_data_emissao->Date();
    imp.DataEmissao = d.value > 0 ? d : Motor::Hoje();
}

// ---- line style: Hosmar, HosmarIvreta, Galtera, Eskaro ----

void CabecalhoHosmar(TImpressao& imp) {
    // No edit is consulted here, unlike Eskaro's and Galtera's headers, which let a filled
    // consignee edit win over the row.
    imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO");
    imp.DestinoCabecalho = imp.Campo("DESTINO");
}
void CabecalhoEskaro(TImpressao& imp) {
    imp.ConsignatarioCabecalho = EditOu(imp.Form->edit_consignatario, imp.Campo("CONSIGNATARIO"));
    imp.DestinoCabecalho = imp.Campo("DESTINO");
}
void CabecalhoGaltera(TImpressao& imp) {
    // The edit is trimmed before it is stored, whereas EditOu would keep its outer blanks.
    const std::string e = Texto::Apara(imp.Form->edit_consignatario->Text());
    imp.ConsignatarioCabecalho = e.empty() ? imp.Campo("CONSIGNATARIO") : e;
    imp.DestinoCabecalho = imp.Campo("DESTINO");
    // The memo becomes one text before the row's observation is added, so the observation
    // continues the memo instead of opening a line. Memo "A" and observation "B" give "A B"; with
    // an empty memo the outer trim removes the leading blank and leaves "B".
    imp.MemoImpressao = JuntaLinhas(imp.MemoImpressao);
    const std::string obs = imp.Campo("OBSERVACAO_CERTIFICADO");
    if (!Texto::Apara(obs).empty()) imp.MemoImpressao = Texto::Apara(Texto::Apara(imp.MemoImpressao) + " " + obs);
}
// Joins the lines of the saved text only; the row's observation that CabecalhoGaltera appends for
// printing is not added here.
std::string MemoJunto(const std::string& salvo) { return JuntaLinhas(salvo); }

// Without freight added to the invoice the company's guides take the frame without freight.
bool SemFrete(const TImpressao& i) {
    // Both the choice of frame and Hosmar's line limit ask this function. They must get the same
    // answer within a print, or the page would be broken for one frame and closed with the other.
    db::Query& q = *i.Form->Q_Verifica_Imprime_Dados;
    return q.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1 && q.FieldByName("SOMA_FRETE_NOTA").AsFloat() == 0;
}
void MolduraHosmar(TImpressao& i) {
    if (SemFrete(i)) i.Form->ImprimirRodapeGuiaSemFrete();
    else i.Form->ImprimirRodapeGuiaHosmar();
}
void MolduraEskaro(TImpressao& i) {
    if (SemFrete(i)) i.Form->ImprimirRodapeGuiaSemFrete();
    else i.Form->ImprimirRodapeGuiaEskaro();
}
void MolduraGaltera(TImpressao& i) { i.Form->ImprimirRodapeGuiaGaltera(); }

// ImprimirRodapeGuiaHosmarIvreta: the Hosmar frame's content at its own rows, five columns left.
void RodapeHosmarIvreta(TImpressao& i) {
    TF_CertificadoInspecao& f = *i.Form;
    // This one flag decides the origin text, the form of the SIF list, the column of the copies,
    // and whether the observation stands above the date.
    const bool metodoC = Motor::MetodoC();
    P(i, 24, 20, NotasImpressas(i));
    P(i, 24, 50, Serie(i));
    P(i, 24, 68, PesoPagina(i));
    P(i, 24, 91, Quantidade9(i.QuantidadePagina));
    P(i, 24, 107, Graus(i));
    P(i, 26, 21, Transf(i, f.edtPontoEmbarque, i.Campo("PONTO_EMBARQUE")));
    P(i, 26, 84, Transf(i, f.edtRemetente, i.RemetenteCabecalho));
    P(i, 27, 20, Transf(i, f.edtMarca, i.Campo("MARCA")));
    P(i, 27, 85, Consignatario(i));
    // A transfer prints the typed origin; other prints have an origin text only when metodoC
    // holds, and without it the "S.I.F." label and its list stand alone.
    if (Transferencia(i)) P(i, 28, 22, f.edtEstabelecimentoOrigem->Text());
    // The SIF list follows at 47 on the same row: the origin is cut at a word before it.
    else if (metodoC) P(i, 28, 22, Motor::CortaAntesDe(*i.Rd, 22, MarcaSif(i), C17, 47, ",", C17));
    // Closed and reopened so that the query runs again and the list shows the data of this moment,
    // not of an earlier opening.
    f.Q_SIF->Close();
    f.Q_SIF->Open();
    if (!metodoC) P(i, 28, 28, "S.I.F.");
    int k = 0;
    // Every number gets a slot of five columns, separator included, so four characters fit before
    // the next one overprints. With metodoC the third number (k = 2) starts at 57, otherwise at
    // 44. The "S.I.F." label fills columns 28 to 33, hence the start at 34.
    for (f.Q_SIF->First(); !f.Q_SIF->Eof(); f.Q_SIF->Next(), ++k) {
        const std::string sif = f.Q_SIF->FieldByName("SIF").AsString();
        if (metodoC) P(i, 28, 47 + 5 * k, "," + sif);
        else P(i, 28, 34 + 5 * k, " " + sif);  // a blank after the label's dot
    }
    P(i, 28, 84, Transf(i, f.edtEmbarcador, i.EmbarcadorCabecalho));
    P(i, 29, 20, MEIO_TRANSPORTE(i));
    P(i, 29, 79, Destino(i));
    Hora(i, 30, 31);
    P(i, 30, 83, NUMERO_LACRE(i));
    Vias(i, 31, metodoC ? 55 : 59);
    if (metodoC) {
        std::string obs = i.Campo("OBSERVACAO_CERTIFICADO");
        // Two strips of 82 characters fit, on rows 32 and 33. An observation of 100 gives 82 and
        // 18; anything beyond 164 is not printed. The cut goes by count and may fall inside a
        // word. Line breaks are removed from each strip, since one would upset the fixed rows
        // below.
        if (!Texto::Apara(obs).empty()) {
            P(i, 32, 10, f.RetiraQuebraLinha(Texto::Apara(Texto::Copia(obs, 1, 82))));
            obs = Texto::Apaga(obs, 82);
            if (!Texto::Apara(obs).empty()) P(i, 33, 10, f.RetiraQuebraLinha(Texto::Apara(Texto::Copia(obs, 1, 82))));
        }
        P(i, 34, 20, Cidade24(i), NORMAL);
        P(i, 34, 70, DiaEmissao(i), NORMAL);
        P(i, 34, 90, MesEmissao(i), NORMAL);
        P(i, 34, 115, AnoEmissao2(i), NORMAL);
    } else {
        P(i, 35, 40, Cidade24(i), NORMAL);
        P(i, 35, 81, DiaEmissao(i), NORMAL);
        P(i, 35, 91, MesEmissao(i), NORMAL);
        P(i, 36, 120, AnoEmissao(i), NORMAL);
    }
}

std::vector<std::string> LinhasMemo(TImpressao& imp) { return LinhasDoTexto(imp.MemoImpressao); }
// "OBS : " and the line both start at column 6, the line after six blanks: the line goes where
// its text begins on paper (after the label's six [normal] characters), so the label beside it
// keeps its colon.
bool LinhaComRecuo(TImpressao&, const std::string& linha, int, std::string& t) {
    // The line passes through unchanged and none is refused; the indent comes from ColunaTexto,
    // not from blanks put into the text.
    t = linha;
    return true;
}

// Common base of the four line-style guides; each one adds its header and frame afterwards.
// Linhas(11, 12, 73, 8) means items on rows 11 to 22 and a closing row of 73 asterisks from column
// 8.
TGuiaLinhas Linhas(int primeira, int linhas, int asteriscos, int colunaAsteriscos) {
    TGuiaLinhas g;
    g.PrimeiraLinha = primeira;
    // Items and observation get the same limit, because both are written into the same area above
    // the frame.
    g.LinhasItens = g.LinhasObservacao = linhas;
    g.Carimba = true;
    g.Devolve = true;
    g.Fechamento = {"*", asteriscos, colunaAsteriscos, NORMAL};
    g.Linhas = LinhasMemo;
    g.Rotulo = "OBS : ";
    g.ColunaRotulo = 6;
    g.FonteRotulo = NORMAL;
    g.TextoLinha = LinhaComRecuo;
    // The label starts at column 6 and "OBS : " is six characters long, so the text begins at 12.
    // A longer label needs this moved too.
    g.ColunaTexto = 12;
    g.TextoAposRotulo = true;
    g.FonteTexto = NORMAL;
    return g;
}

// The frame without freight begins on row 22, the last line of the item area (rows 11 to 22):
// its pages break one line earlier.
int AntesDaMolduraHosmar(const TImpressao& i) { return SemFrete(i) ? 11 : 12; }

// Kept at namespace scope because GuiaLinhas stores its address in the layout; a temporary would
// leave that pointer dangling.
const TGuiaLinhas kHosmar = [] {
    TGuiaLinhas g = Linhas(11, 12, 73, 8);
    g.Cabecalho = CabecalhoHosmar;
    g.Moldura = MolduraHosmar;
    g.LinhasAntesDaMoldura = AntesDaMolduraHosmar;
    return g;
}();
// Needs the full header, since RodapeHosmarIvreta prints the sender, shipper, consignee and date
// stored there. Items end on row 22 and the footer starts on 24.
const TGuiaLinhas kHosmarIvreta = [] {
    TGuiaLinhas g = Linhas(11, 12, 76, 2);
    g.Cabecalho = CabecalhoCompleto;
    g.Moldura = RodapeHosmarIvreta;
    return g;
}();
// Galtera's footer begins on row 27: a page takes the lines of rows 15 to 26 and goes on on a
// new page rather than print over its footer.
const TGuiaLinhas kGaltera = [] {
    TGuiaLinhas g = Linhas(15, 12, 73, 6);
    // Only Galtera sets a limit of its own for the closing; the other three leave the default.
    g.LinhasFechamento = 9;
    g.Cabecalho = CabecalhoGaltera;
    g.Moldura = MolduraGaltera;
    g.MemoDevolvido = MemoJunto;
    return g;
}();
// Rows 13 to 21 end above row 22, where the frame without freight begins, so Eskaro needs no
// shorter page for it as Hosmar does.
const TGuiaLinhas kEskaro = [] {
    TGuiaLinhas g = Linhas(13, 9, 73, 8);
    g.Cabecalho = CabecalhoEskaro;
    g.Moldura = MolduraEskaro;
    return g;
}();

// The quantity is nine characters wide and fills columns 92 to 100, clear of the package kind at
// 108. The description has 58 columns before it reaches the weight.
constexpr TPosicaoValor kItemHosmar[] = {
    {"DESCRICAO", 0, 10, C17, DESCRICAO},
    {"PESO", 0, 68, C17, PESO},
    {"QUANTIDADE", 0, 92, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 108, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kItemHosmarIvreta[] = {
    {"DESCRICAO", 0, 2, C17, DESCRICAO},
    {"PESO", 0, 68, C17, PESO},
    {"QUANTIDADE", 0, 92, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 108, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kItemGaltera[] = {
    {"DESCRICAO", 0, 7, C17, DESCRICAO},
    {"PESO", 0, 80, C17, PESO},
    {"QUANTIDADE", 0, 101, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 117, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kItemEskaro[] = {
    {"DESCRICAO", 0, 10, C17, DESCRICAO},
    {"PESO", 0, 71, C17, PESO},
    {"QUANTIDADE", 0, 92, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 108, C17, NATUREZA_VOLUME},
};

// Keeps the address of g, not a copy, so g must live as long as the layout. First row and line
// count are copied from g, which keeps variant and guide in step. The frame and date tables stay
// empty because the guide's Moldura function prints the whole footer.
TLayoutDocumentoSanitario GuiaLinhas(const char* nome, const char* rotina, const TGuiaLinhas& g, TPosicoes item) {
    TLayoutDocumentoSanitario l;
    l.NomeExportacao = nome;
    l.Rotina = rotina;
    l.ClasseDocumento = TDocumentoSanitario::dsGuia;
    l.Variantes[0] = {g.PrimeiraLinha, g.LinhasItens, 0, item, {}, {}};
    l.Driver = DriverGuiaLinhas;
    l.Guia = &g;
    return l;
}

// ---- block style: FenWa, TelvoriBeef, AmbrelAlimentos, Quelba ----

std::string ConsignatarioCab(const TImpressao& i) { return i.ConsignatarioCabecalho; }
std::string ObservacaoMemo(const TImpressao& i) { return Texto::Apara(i.Form->Memo1->Text()); }
// The three texts are trimmed and then joined end to end: "A", "B" and "C" give "ABC".
std::string ObservacaoTres(const TImpressao& i) {
    return Texto::Apara(i.Form->edObsGeral->Text()) + Texto::Apara(i.Form->Memo1->Text()) + Texto::Apara(i.Form->DBMemo1->Text());
}

// ImprimirRodapeGuiaFenWa (absolute rows, five columns left already applied).
void RodapeFenWa(TImpressao& i) {
    // Rows are fixed here, from 38 to 51, unlike the other block-style footers, which follow the
    // last line printed. Items and observation must therefore end above row 38.
    TF_CertificadoInspecao& f = *i.Form;
    P(i, 38, 20, NotasImpressas(i));
    P(i, 38, 78, Serie(i));
    P(i, 38, 93, PesoPagina(i));
    P(i, 38, 130, Graus(i));
    P(i, 41, 29, Transf(i, f.edtPontoEmbarque, i.Campo("PONTO_EMBARQUE")));
    P(i, 41, 96, Transf(i, f.edtRemetente, i.RemetenteCabecalho));
    P(i, 42, 28, Transf(i, f.edtMarca, i.Campo("MARCA")));
    P(i, 42, 98, Consignatario(i));
    // Outside a transfer the origin is printed only with MetodoC; otherwise its place stays blank.
    if (Transferencia(i)) P(i, 43, 35, f.edtEstabelecimentoOrigem->Text());
    else if (Motor::MetodoC()) P(i, 43, 35, MarcaSif(i));
    P(i, 43, 95, Transf(i, f.edtEmbarcador, i.EmbarcadorCabecalho));
    P(i, 44, 28, MEIO_TRANSPORTE(i));
    P(i, 44, 93, Destino(i));
    Hora(i, 45, 43);
    P(i, 46, 25, NUMERO_LACRE(i));
    Vias(i, 47, 94);
    P(i, 51, 67, Cidade24(i), NORMAL);
    P(i, 51, 115, DiaEmissao(i), NORMAL);
    P(i, 51, 124, MesEmissao(i), NORMAL);
    P(i, 51, 152, AnoEmissao(i), NORMAL);
}

// The validity line under an item, when asked for.
void ValidadeFenWa(TImpressao& imp) {
    // Needs both a filled field and the checked box; otherwise the line counter stays as it is.
    const std::string v = Texto::Apara(imp.Campo("producao_validade_produto"));
    if (v.empty() || !imp.Form->CheckBox1->Checked()) return;
    // The validity takes a line of its own, so the counter moves first; without this it would
    // print over the item. Text is filled up to 150 characters: 30 of text get 120 asterisks.
    ++imp.LinhaAtual;
    P(imp, imp.LinhaAtual, 7, v + ReplicaCaractere('*', 150 - Texto::Tamanho(v)));
}

// The TelvoriBeef and AmbrelAlimentos footers stand from R, the line counter when called.
struct RodapeRelativo {
    // Each pair is a row offset from R and a fixed column. The tables below are filled by position
    // alone, so a new or moved member must change in all three at once.
    int notas[2], serie[2], peso[2], quantidade[2], graus[2], ponto[2], remetente[2], marcaEdit[2], marca[2], consignatario[2],
        origem[2], embarcador[2], transporte[2], destino[2], hora[2], lacre[2], vias[2], cidade[2], dia[2], mes[2], ano[2];
    int modelo;  // 0 TelvoriBeef, 1 TelvoriBeef second model, 2 AmbrelAlimentos
};
// The footer reaches from R to R + 9. Weight, quantity and degrees stand at 70, 90 and 110, the
// columns of kItemTelvori.
constexpr RodapeRelativo kTelvori{{0, 25}, {0, 57}, {0, 70}, {0, 90}, {0, 110}, {1, 32}, {1, 92}, {2, 30}, {2, 30}, {2, 97}, {3, 37},
                                  {3, 95}, {4, 30}, {4, 90}, {5, 39}, {5, 92}, {7, 78}, {9, 50}, {9, 95}, {9, 108}, {9, 134}, 0};
// The second model is stretched to R + 19, so it needs more paper below the last line than the
// first one.
constexpr RodapeRelativo kTelvori2{{0, 32}, {0, 63}, {0, 70}, {0, 90}, {0, 114}, {1, 27}, {1, 98}, {3, 26}, {3, 26}, {3, 103}, {5, 35},
                                   {5, 102}, {7, 28}, {7, 97}, {9, 36}, {9, 100}, {11, 75}, {19, 50}, {19, 92}, {19, 103}, {19, 134}, 1};
// The only table where the typed mark (column 30) and the field's mark (34) start at different
// columns, which is why the struct keeps two pairs for the mark.
constexpr RodapeRelativo kAmbrel{{0, 33}, {0, 64}, {0, 75}, {0, 95}, {0, 119}, {1, 36}, {1, 100}, {2, 30}, {2, 34}, {2, 104}, {3, 44},
                                 {3, 102}, {4, 36}, {4, 97}, {5, 45}, {5, 101}, {6, 87}, {9, 38}, {9, 84}, {9, 95}, {9, 132}, 2};

void Relativo(TImpressao& i, const RodapeRelativo& p) {
    TF_CertificadoInspecao& f = *i.Form;
    // Read once, and the counter is not moved afterwards, so all offsets count from the same row.
    const int r = i.LinhaAtual;
    // Turns an offset pair into a position: with r = 25, kAmbrel's consignee pair {2, 104} prints
    // on row 27, column 104.
    auto at = [&](const int (&rc)[2], const std::string& t, print::FontSet fonte = C17) { P(i, r + rc[0], rc[1], t, fonte); };
    at(p.notas, NotasImpressas(i));
    at(p.serie, Serie(i));
    at(p.peso, PesoPagina(i));
    at(p.quantidade, AlinhaDireita(FormataPeso(i.QuantidadePagina), 9));
    at(p.graus, Graus(i));
    at(p.ponto, Transf(i, f.edtPontoEmbarque, i.Campo("PONTO_EMBARQUE")));
    at(p.remetente, Transf(i, f.edtRemetente, i.RemetenteCabecalho));
    if (Transferencia(i)) at(p.marcaEdit, f.edtMarca->Text());
    else at(p.marca, i.Campo("MARCA"));
    at(p.consignatario, Consignatario(i));
    at(p.origem, Transf(i, f.edtEstabelecimentoOrigem, MarcaSif(i)));
    // The first TelvoriBeef model prints the row's shipper here and the header's shipper, which
    // may have been typed, on the transport row at column 55. The other two print the header's
    // shipper here and the vehicle plate after "RODOVIARIO".
    at(p.embarcador, Transf(i, f.edtEmbarcador, p.modelo == 0 ? i.Campo("EMBARCADOR") : i.EmbarcadorCabecalho));
    if (p.modelo == 0) {
        at(p.transporte, "RODOVIARIO");
        P(i, r + 4, 55, i.EmbarcadorCabecalho);
    } else {
        at(p.transporte, "RODOVIARIO - " + i.Campo("PLACA_VEICULO"));
    }
    at(p.destino, Destino(i));
    if (TemHoraLacre(i)) at(p.hora, HoraLacre(i));
    at(p.lacre, NUMERO_LACRE(i));
    if (TemVias(i)) at(p.vias, ViasImpressas(i));
    at(p.cidade, Cidade24(i, ","), NORMAL);
    at(p.dia, DiaEmissao(i), NORMAL);
    at(p.mes, MesEmissao(i), NORMAL);
    at(p.ano, AnoEmissao2(i), NORMAL);
}
// Reads the same option as CabecalhoTelvoriBeef, so the item rows and the footer belong to one
// model.
void RodapeTelvoriBeef(TImpressao& i) { Relativo(i, i.Form->OpcaoModeloGuia ? kTelvori2 : kTelvori); }
void RodapeAmbrel(TImpressao& i) { Relativo(i, kAmbrel); }

void CabecalhoTelvoriBeef(TImpressao& imp) {
    CabecalhoCompleto(imp);
    // The second model of the form starts its items a row lower and takes twelve a page.
    imp.Variante = &imp.Layout->Variantes[imp.Form->OpcaoModeloGuia ? 1 : 0];
    // Has to follow the choice of variant: items start at row 15 in the first model and 16 in the
    // second. Without it the counter would not follow the model just chosen.
    imp.LinhaAtual = imp.Variante->PrimeiraLinhaItens;
}

// Quelba: the frame follows the last line, one row below it.
void CabecalhoQuelba(TImpressao& imp) {
    // Stores only these two values. RodapeQuelba accordingly takes today's date and the form's
    // Diversos flag instead of DataEmissao and DiversosItens.
    imp.ConsignatarioCabecalho = imp.Campo("CONSIGNATARIO");
    imp.DestinoCabecalho = imp.Campo("DESTINO");
}
void RodapeQuelba(TImpressao& i) {
    TF_CertificadoInspecao& f = *i.Form;
    // Moves the counter before r is read, so the footer starts below the last printed line instead
    // of on it. It then runs down to r + 10.
    ++i.LinhaAtual;
    const int r = i.LinhaAtual;
    const bool t = Transferencia(i);
    P(i, r, 20, f.edit_notas->Text().empty() ? NOTAS(i) : f.edit_notas->Text());
    P(i, r, 53, Serie(i));
    P(i, r, 77, PesoPagina(i));
    P(i, r, 97, AlinhaDireita(FormataPeso(i.QuantidadePagina), 9));
    P(i, r, 114, Graus(i));
    P(i, r + 2, 34, t ? f.edtPontoEmbarque->Text() : i.Campo("PONTO_EMBARQUE"));
    P(i, r + 3, 34, t ? f.edtMarca->Text() : i.Campo("MARCA"));
    if (t) P(i, r + 4, 34, f.edtEstabelecimentoOrigem->Text());
    else P(i, r + 4, 34, MarcaSif(i));
    P(i, r + 5, 34, "RODOVIARIO - " + i.Campo("PLACA_VEICULO"));
    Hora(i, r + 6, 34);
    P(i, r + 6, 90, NUMERO_LACRE(i));
    P(i, r + 2, 90, t ? f.edtRemetente->Text() : i.Campo("REMETENTE"));
    const std::string ec = f.edit_consignatario->Text();
    // A typed consignee wins, then "DIVERSOS", then the header value; the destination below
    // follows the same order with the row's own field at the end.
    P(i, r + 3, 90, !ec.empty() ? ec : f.Diversos ? "DIVERSOS" : i.ConsignatarioCabecalho);
    f.Q_SIF->Close();
    f.Q_SIF->Open();
    P(i, r + 4, 90, t ? f.edtEmbarcador->Text() : i.Campo("EMBARCADOR"));
    const std::string ed = f.edit_destino->Text();
    P(i, r + 5, 90, !ed.empty() ? ed : f.Diversos ? "DIVERSOS" : i.Campo("DESTINO"));
    // The qualifier is needed: the local Vias, which prints, hides the function of the same name
    // in Valores. The format gives at least two digits, so 3 prints as "03".
    P(i, r + 8, 70, core::FormatFloat("00", Valores::Vias(i)));
    // Taken once, so day, month and year belong to one date even if midnight passes while
    // printing.
    const core::DateTime hoje = Motor::Hoje();
    P(i, r + 10, 95, Dia(hoje), NORMAL);
    P(i, r + 10, 108, Mes(hoje), NORMAL);
    P(i, r + 10, 131, Ano2(hoje), NORMAL);
}

constexpr TPosicaoValor kItemFenWa[] = {
    {"DESCRICAO", 0, 7, C17, DESCRICAO},
    {"PESO", 0, 93, C17, PESO},
    {"QUANTIDADE", 0, 113, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 130, C17, NATUREZA_VOLUME},
};
constexpr TPosicaoValor kItemTelvori[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 70, C17, PESO},
    {"QUANTIDADE", 0, 90, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 110, C17, NATUREZA_VOLUME},
};
// Differs from kItemTelvori only in the package kind, at 114 instead of 110, to match the degrees
// column in kTelvori2.
constexpr TPosicaoValor kItemTelvori2[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 70, C17, PESO},
    {"QUANTIDADE", 0, 90, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 114, C17, NATUREZA_VOLUME},
};
// Weight, quantity and package kind share columns 75, 95 and 119 with the totals row of kAmbrel;
// move both together.
constexpr TPosicaoValor kItemAmbrel[] = {
    {"DESCRICAO", 0, 13, C17, DESCRICAO},
    {"PESO", 0, 75, C17, PESO},
    {"QUANTIDADE", 0, 95, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 119, C17, NATUREZA_VOLUME},
};
// Columns 77, 97 and 114 are repeated as literals in RodapeQuelba for the totals, so a change here
// has to be made there as well.
constexpr TPosicaoValor kItemQuelba[] = {
    {"DESCRICAO", 0, 5, C17, DESCRICAO},
    {"PESO", 0, 77, C17, PESO},
    {"QUANTIDADE", 0, 97, C17, QUANTIDADE9},
    {"NATUREZA_VOLUME", 0, 114, C17, NATUREZA_VOLUME},
};

// Common base of the four block-style guides. Width and column go to both the observation and its
// "*" fill, so the padded block keeps straight edges. The caller still has to set the variant and
// MolduraPequena.
TLayoutDocumentoSanitario GuiaBloco(const char* nome, const char* rotina, int largura, int coluna, int colunaContinuacao) {
    TLayoutDocumentoSanitario l;
    l.NomeExportacao = nome;
    l.Rotina = rotina;
    l.ClasseDocumento = TDocumentoSanitario::dsGuia;
    l.CarimboLotes = TCarimboLotes::clClausulaIn;
    l.QuebraPagina = {true, "CONTINUA...", 0, colunaContinuacao, C17, true};
    l.RegraObservacao = {TComposicaoObservacao::coMemo, largura, coluna, false, 0, 0, C17};
    l.Enchimento = {"*", largura, coluna, C17};
    l.ConsignatarioSalvo = ConsignatarioCab;
    // Header and observation are defaults: TelvoriBeef and Quelba put in their own header, FenWa
    // its own observation.
    l.CabecalhoPequeno = CabecalhoCompleto;
    l.ObservacaoPequena = ObservacaoTres;
    l.Driver = DriverPequeno;
    return l;
}

}  // namespace

const TLayoutDocumentoSanitario& LayoutGuiaHosmar() {
    static const TLayoutDocumentoSanitario l =
        GuiaLinhas("ex_ImpressaoGuiaTransitoHosmar", "ImpressaoGuiaTransitoHosmar", kHosmar, kItemHosmar);
    return l;
}
const TLayoutDocumentoSanitario& LayoutGuiaHosmarIvreta() {
    static const TLayoutDocumentoSanitario l =
        GuiaLinhas("ex_impressao_guia_transito_hosmar_ivreta", "ImpressaoGuiaTransitoHosmarIvreta", kHosmarIvreta, kItemHosmarIvreta);
    return l;
}
const TLayoutDocumentoSanitario& LayoutGuiaGaltera() {
    static const TLayoutDocumentoSanitario l =
        GuiaLinhas("ex_impressao_guia_transito_galtera", "Impressao_Guia_Transito_Galtera", kGaltera, kItemGaltera);
    return l;
}
const TLayoutDocumentoSanitario& LayoutGuiaEskaro() {
    static const TLayoutDocumentoSanitario l =
        GuiaLinhas("ex_impressao_guia_transito_eskaro", "Impressao_Guia_Transito_Eskaro", kEskaro, kItemEskaro);
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaFenWa() {
    static const TLayoutDocumentoSanitario l = [] {
        // ValidadeFenWa repeats the width 150 and column 7 as literals; change them together, or
        // the validity line no longer lines up with the observation block.
        auto l = GuiaBloco("ex_impressao_guia_transito_fenwa", "ImpressaoGuiaTransitoFenWa", 150, 7, 135);
        l.Variantes[0] = {15, 22, 0, kItemFenWa, {}, {}};
        l.LinhasItensPequeno = 21;
        l.MolduraPequena = RodapeFenWa;
        l.ObservacaoPequena = ObservacaoMemo;
        l.AposLinhaItem = ValidadeFenWa;
        return l;
    }();
    return l;
}
const TLayoutDocumentoSanitario& LayoutGuiaTelvoriBeef() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = GuiaBloco("ex_impressao_guia_transito_telvoribeef", "ImpressaoGuiaTransitoTelvoriBeef", 128, 8, 125);
        // The entries stand for the two models of the form, not for edible and inedible:
        // CabecalhoTelvoriBeef picks the index. Items take rows 15 to 23 in the first and 16 to 27
        // in the second.
        l.Variantes[0] = {15, 9, 0, kItemTelvori, {}, {}};
        l.Variantes[1] = {16, 12, 0, kItemTelvori2, {}, {}};
        l.MolduraPequena = RodapeTelvoriBeef;
        l.CabecalhoPequeno = CabecalhoTelvoriBeef;
        return l;
    }();
    return l;
}
const TLayoutDocumentoSanitario& LayoutGuiaAmbrelAlimentos() {
    static const TLayoutDocumentoSanitario l = [] {
        // The block starts at column 13, where the description starts too, and its 125 characters
        // end at column 137.
        auto l = GuiaBloco("ex_impressao_guia_transito_ambrel_alimentos", "ImpressaoGuiaTransitoAmbrelAlimentos", 125, 13, 125);
        l.Variantes[0] = {12, 12, 0, kItemAmbrel, {}, {}};
        l.MolduraPequena = RodapeAmbrel;
        return l;
    }();
    return l;
}
const TLayoutDocumentoSanitario& LayoutGuiaQuelba() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = GuiaBloco("ex_ImpressaoGuiaTransitoQuelba", "ImpressaoGuiaTransitoQuelba", 132, 5, 125);
        // Replaces the default check, the only block-style guide to do so, and both variants are
        // filled below.
        l.VerificacaoComestivel = TVerificacaoComestivel::vcClausulaIn;
        l.EtiquetaComestivel = "/*PRG#8637*/";
        l.Variantes[0] = {15, 10, 0, kItemQuelba, {}, {}};
        // Copies the entry just set, so it must stay after that line. Edible and inedible prints
        // then share the same rows and columns.
        l.Variantes[1] = l.Variantes[0];
        l.MolduraPequena = RodapeQuelba;
        l.CabecalhoPequeno = CabecalhoQuelba;
        return l;
    }();
    return l;
}
