// The transit guides' page frames that the host's certificate form carries: the lower block of
// one page (invoices, totals, transport, people and places, SIF numbers, seal, copies, city and
// date). A frame prints only; the calling layout ends the page.
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "host/U_CertificadoInspecao.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace {

// Prints the lower block of a guide page from the form's edits, the current row of Q_Relatorio and
// the form's footer totals. The Hosmar and Eskaro frames share RodapeComMetodo and differ only in
// their position table, while the SemFrete and Galtera frames carry their positions inline. All
// output goes through Contexto::Imp, which adds the form's DeslocamentoColuna to the column, and
// the SIF list advances by moving that same shift. PesoRodape and QuantidadeRodape must hold the
// page's totals beforehand, except under MetodoC, where RodapeComMetodo fills them itself.
constexpr print::FontSet C17{print::FontMember::Comp17};
constexpr print::FontSet NORMAL{print::FontMember::Normal};

// The column shift moves while the SIF list prints; whatever happens it is back afterwards.
class GuardaDeslocamento {
public:
    explicit GuardaDeslocamento(int& d) : d_(d), salvo_(d) {}
    ~GuardaDeslocamento() { d_ = salvo_; }
    GuardaDeslocamento(const GuardaDeslocamento&) = delete;
    GuardaDeslocamento& operator=(const GuardaDeslocamento&) = delete;

private:
    int& d_;
    int salvo_;
};

// Holds only a reference to the form and reads edits and fields at each call, so a change of row
// or edit shows in the next value printed.
struct Contexto {
    TF_CertificadoInspecao& f;
    std::string Campo(const char* nome) const { return f.Q_Relatorio->FieldByName(nome).AsString(); }
    void Imp(int linha, int coluna, const std::string& texto, print::FontSet fonte = C17) const {
        f.RDprint1->ImpF(linha, coluna + f.DeslocamentoColuna, texto, fonte);
    }
    // The typed invoices win over the row's field. The edit is not trimmed, so a single blank
    // already counts as typed.
    std::string Notas() const {
        const std::string e = f.edit_notas->Text();
        return e.empty() ? Campo("NOTAS") : e;
    }
    std::string Graus() const { return f.edGrau1->Text() + " " + f.edGrau2->Text(); }
    // Weight and quantity are padded to a fixed width, 15 and 9, so that their last digits stay in
    // the same column whatever the size of the number.
    std::string Peso() const { return AlinhaDireita(core::FormatFloat(",0.000", f.PesoRodape), 15); }
    std::string Quantidade() const { return AlinhaDireita(core::FormatFloat(",0.00", f.QuantidadeRodape), 9); }
    std::string Vias() const { return core::FormatFloat("00", f.edVias->Value()); }
    std::string Cidade() const { return AlinhaDireita(Campo("CIDADE"), 24); }
    // A typed name comes first, then "DIVERSOS" when the form's flag is set, and last the
    // consignee the form kept in ConsignatarioAnterior, not the current row's.
    std::string Consignatario() const {
        const std::string e = f.edit_consignatario->Text();
        if (!e.empty()) return e;
        return f.Diversos ? "DIVERSOS" : f.ConsignatarioAnterior;
    }
    std::string Destino() const {
        const std::string e = f.edit_destino->Text();
        if (!e.empty()) return e;
        return f.Diversos ? "DIVERSOS" : Campo("DESTINO");
    }
    // A time value of zero stands for no time, so midnight exactly prints nothing.
    bool TemHora() const { return f.AdrockDateTimeEdit3->Time().value != 0; }
    std::string Hora() const { return core::TimeToStr(f.AdrockDateTimeEdit3->Time()); }
    bool Transferencia() const { return f.CheckBox2->Checked(); }
};

// Rows and columns of the Hosmar (H) and Eskaro (E) frames; one content, two position sets.
struct PosicoesRodape {
    // Each pair is row, then column. Where a name comes in two forms, the one ending in C serves
    // MetodoC and the other the remaining case.
    int notas[2], serie[2], peso[2], quantidade[2], graus[2];
    int ponto[2], remetente[2], marca[2], consignatario[2], origem[2], embarcador[2];
    int rotuloSif[2], sifC[2], sifOutro[2];
    int meio[2], destino[2], lacre[2], hora[2], viasC[2], viasOutro[2], obs1[2], obs2[2];
    int cidadeC[2], diaC[2], mesC[2], anoC[2], cidade[2], dia[2], mes[2], ano[2];
};

// Filled by position: the pairs must follow the order of the declarations above. One left out
// would move every later value to its neighbour's place and still compile.
constexpr PosicoesRodape kHosmar{
    {23, 25}, {23, 55}, {23, 71}, {23, 92}, {23, 107},
    {24, 31}, {24, 95}, {25, 28}, {25, 98}, {26, 39}, {26, 97},
    {26, 45}, {26, 52}, {26, 51},  // the list a blank after the label's dot
    {27, 30}, {27, 92}, {28, 96}, {28, 40}, {29, 80}, {29, 75}, {30, 15}, {31, 15},
    {32, 25}, {32, 77}, {32, 95}, {32, 126}, {33, 45}, {33, 86}, {33, 96}, {34, 125},
};
// The SIF label and the MetodoC list may share row 28, column 52, because the label prints only
// without MetodoC.
constexpr PosicoesRodape kEskaro{
    {23, 25}, {23, 49}, {23, 71}, {23, 92}, {23, 107},
    {26, 31}, {26, 95}, {27, 28}, {27, 98}, {28, 39}, {28, 97},
    {28, 52}, {28, 52}, {28, 58},
    {29, 30}, {29, 92}, {30, 96}, {31, 40}, {31, 80}, {32, 75}, {32, 15}, {33, 15},
    {34, 45}, {34, 90}, {34, 100}, {34, 130}, {33, 45}, {33, 86}, {33, 96}, {34, 125},
};

void RodapeComMetodo(TF_CertificadoInspecao& f, const PosicoesRodape& p) {
    const Contexto c{f};
    const bool metodoC = Motor::MetodoC();
    if (metodoC) {
        // The accumulated fields are the ones DriverGuiaLinhas writes after every item when a
        // sheet sets Devolve.
        f.QuantidadeRodape = f.QuantidadeAcumulada;
        f.PesoRodape = f.PesoAcumulado;
    }
    auto at = [&](const int (&rc)[2], const std::string& texto, print::FontSet fonte = C17) { c.Imp(rc[0], rc[1], texto, fonte); };
    const bool t = c.Transferencia();
    at(p.notas, c.Notas());
    at(p.serie, f.edSerie->Text());
    at(p.peso, c.Peso());
    at(p.quantidade, c.Quantidade());
    at(p.graus, c.Graus());
    at(p.ponto, t ? f.edtPontoEmbarque->Text() : c.Campo("PONTO_EMBARQUE"));
    at(p.remetente, t ? f.edtRemetente->Text() : c.Campo("REMETENTE"));
    at(p.marca, t ? f.edtMarca->Text() : c.Campo("MARCA"));
    at(p.consignatario, c.Consignatario());
    // The origin has three outcomes: the transfer edit, under MetodoC the row's field or else
    // brand and SIF, and otherwise nothing.
    if (t) {
        at(p.origem, f.edtEstabelecimentoOrigem->Text());
    } else if (metodoC) {
        const std::string origem = c.Campo("ESTABELECIMENTO_ORIGEM");
        at(p.origem, !origem.empty() ? origem : c.Campo("MARCA") + " - S.I.F " + c.Campo("SIF"));
    }

    // The SIF list: the n-th number 5·n columns right of the first.
    f.Q_SIF->Close();
    // Closed and opened again so that each frame runs the SIF query anew.
    f.Q_SIF->Open();
    if (!metodoC) at(p.rotuloSif, "S.I.F.");
    if (!f.Q_SIF->IsEmpty()) {
        // The guard lives only in this block, so the shift is back before the shipper and the rest
        // of the frame print.
        GuardaDeslocamento guarda(f.DeslocamentoColuna);
        f.Q_SIF->First();
        while (!f.Q_SIF->Eof()) {
            const std::string sif = f.Q_SIF->FieldByName("SIF").AsString();
            if (metodoC) at(p.sifC, "," + sif);
            else at(p.sifOutro, " " + sif);
            // A slot is five columns, separator included: in the Hosmar MetodoC list the numbers
            // start at columns 52, 57 and 62. A number of more than four characters would run into
            // the next slot.
            f.DeslocamentoColuna += 5;
            f.Q_SIF->Next();
        }
    }

    at(p.embarcador, t ? f.edtEmbarcador->Text() : c.Campo("EMBARCADOR"));
    at(p.meio, c.Campo("MEIO_TRANSPORTE"));
    at(p.destino, c.Destino());
    at(p.lacre, c.Campo("NUMERO_LACRE"));
    if (c.TemHora()) at(p.hora, c.Hora());
    at(metodoC ? p.viasC : p.viasOutro, c.Vias());
    if (metodoC) {
        std::string obs = c.Campo("OBSERVACAO_CERTIFICADO");
        if (!Texto::Apara(obs).empty()) {
            // Two rows of 82 characters at most: of a 200-character text, 1 to 82 go here, 83 to
            // 164 on the second row, and the last 36 are not printed.
            at(p.obs1, f.RetiraQuebraLinha(Texto::Apara(Texto::Copia(obs, 1, 82))));
            obs = Texto::Apaga(obs, 82);
            if (!Texto::Apara(obs).empty()) at(p.obs2, f.RetiraQuebraLinha(Texto::Apara(Texto::Copia(obs, 1, 82))));
        }
    }
    // Read once, so day, month and year belong to the same date even if the print runs over
    // midnight.
    const core::DateTime hoje = Motor::Hoje();
    at(metodoC ? p.cidadeC : p.cidade, c.Cidade(), NORMAL);
    at(metodoC ? p.diaC : p.dia, Valores::Dia(hoje), NORMAL);
    at(metodoC ? p.mesC : p.mes, Valores::Mes(hoje), NORMAL);
    at(metodoC ? p.anoC : p.ano, Valores::Ano4(hoje), NORMAL);
}

// Two digits with a leading zero: 2005 gives "05".
std::string AnoCurto(core::DateTime d) { return core::FormatFloat("00", DecompoeDataHora(d).Ano % 100); }

}  // namespace

void TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar() { RodapeComMetodo(*this, kHosmar); }

void TF_CertificadoInspecao::ImprimirRodapeGuiaEskaro() { RodapeComMetodo(*this, kEskaro); }

// The brand is fixed here and CheckBox2 is not consulted, so the transfer edits have no effect on
// this frame.
void TF_CertificadoInspecao::ImprimirRodapeGuiaSemFrete() {
    const Contexto c{*this};
    c.Imp(22, 25, c.Notas());
    c.Imp(22, 49, edSerie->Text());
    c.Imp(22, 71, c.Peso());
    c.Imp(22, 92, c.Quantidade());
    c.Imp(22, 107, c.Graus());
    c.Imp(25, 31, c.Campo("PONTO_EMBARQUE"));
    c.Imp(25, 95, c.Campo("REMETENTE"));
    c.Imp(26, 31, "ESKARO");
    c.Imp(26, 95, c.Consignatario());
    const std::string origem = c.Campo("ESTABELECIMENTO_ORIGEM");
    c.Imp(28, 31, !origem.empty() ? origem : "ESKARO - S.I.F " + c.Campo("SIF"));
    c.Imp(28, 95, c.Campo("EMBARCADOR"));
    c.Imp(29, 30, c.Campo("MEIO_TRANSPORTE"));
    c.Imp(29, 95, c.Destino());
    c.Imp(30, 40, c.Campo("HORA_LACRE"));
    if (c.TemHora()) c.Imp(31, 40, c.Hora());
    c.Imp(31, 96, c.Campo("NUMERO_LACRE") + " / S.I.F " + c.Campo("SIF"));
    c.Imp(33, 71, c.Vias());
    const core::DateTime hoje = Motor::Hoje();
    c.Imp(36, 48, c.Cidade(), NORMAL);
    c.Imp(36, 92, Valores::Dia(hoje), NORMAL);
    c.Imp(36, 104, Valores::Mes(hoje), NORMAL);
    c.Imp(36, 134, AnoCurto(hoje), NORMAL);
}

// Of the transfer edits only the brand is used; the other places and people come from the row,
// apart from the consignee and destination edits.
void TF_CertificadoInspecao::ImprimirRodapeGuiaGaltera() {
    const Contexto c{*this};
    c.Imp(27, 26, c.Notas());
    c.Imp(27, 53, edSerie->Text());
    c.Imp(27, 80, c.Peso());
    c.Imp(27, 101, c.Quantidade());
    c.Imp(27, 116, c.Graus());
    c.Imp(29, 40, c.Campo("PONTO_EMBARQUE"));
    c.Imp(29, 104, c.Campo("REMETENTE"));
    c.Imp(30, 40, c.Transferencia() ? edtMarca->Text() : c.Campo("MARCA"));
    c.Imp(30, 104, c.Consignatario());
    const std::string origem = c.Campo("ESTABELECIMENTO_ORIGEM");
    c.Imp(31, 40, !origem.empty() ? origem : " - S.I.F " + c.Campo("SIF"));
    c.Imp(31, 104, c.Campo("EMBARCADOR"));
    c.Imp(32, 39, c.Campo("MEIO_TRANSPORTE"));
    c.Imp(32, 104, c.Destino());
    c.Imp(33, 49, c.Campo("HORA_LACRE"));
    if (c.TemHora()) c.Imp(33, 49, c.Hora());
    c.Imp(33, 105, c.Campo("NUMERO_LACRE") + " / S.I.F " + c.Campo("SIF"));
    c.Imp(34, 89, c.Vias());
    const core::DateTime hoje = Motor::Hoje();
    c.Imp(40, 49, c.Cidade(), NORMAL);
    c.Imp(40, 99, Valores::Dia(hoje), NORMAL);
    c.Imp(40, 113, Valores::Mes(hoje), NORMAL);
    c.Imp(40, 143, AnoCurto(hoje), NORMAL);
}
