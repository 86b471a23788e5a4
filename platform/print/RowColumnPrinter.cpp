#include "platform/print/RowColumnPrinter.h"

#include "platform/core/Exceptions.h"

namespace print {

namespace {

constexpr const char* kMemberNames[] = {"negrito", "italico", "sublinhado", "expandido", "normal",
                                        "comp12",  "comp17",  "comp20",     "comp15"};

}  // namespace

std::string FontSet::Describe() const {
    std::string out = "[";
    for (unsigned i = 0; i < std::size(kMemberNames); ++i) {
        if (!Has(static_cast<FontMember>(i))) continue;
        if (out.size() > 1) out += ',';
        out += kMemberNames[i];
    }
    return out + "]";
}

int LinesPerInchValue(LinesPerInch lpp) { return lpp == LinesPerInch::Oito ? 8 : 6; }

double CharsPerInch(CharSize size) {
    switch (size) {
    case CharSize::S05cpp: return 5;
    case CharSize::S10cpp: return 10;
    case CharSize::S12cpp: return 12;
    case CharSize::S17cpp: return 17;
    case CharSize::S20cpp: return 20;
    case CharSize::S15cpp: return 15;
    }
    return 10;
}

double CharsPerInch(FontSet font, CharSize standard) {
    // The pitch members decide the width; expanded doubles it. Bold, italic and underline
    // change only the look.
    double cpi = CharsPerInch(standard);
    if (font.Has(FontMember::Normal)) cpi = 10;
    if (font.Has(FontMember::Comp12)) cpi = 12;
    if (font.Has(FontMember::Comp15)) cpi = 15;
    if (font.Has(FontMember::Comp17)) cpi = 17;
    if (font.Has(FontMember::Comp20)) cpi = 20;
    if (font.Has(FontMember::Expandido)) cpi /= 2;
    return cpi;
}

int TextWidth(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

RowColumnPrinter::RowColumnPrinter(std::string name) : name_(std::move(name)) {}

void RowColumnPrinter::snapshotSetup() {
    PageSetup& s = job_.setup;
    s.lines = TamanhoQteLinhas;
    s.columns = TamanhoQteColunas;
    s.lpp = TamanhoQteLPP;
    s.standard = FonteTamanhoPadrao;
    s.orientation = Orientacao;
    s.marginLeftMm = MargemEsquerdaMm;
    s.marginTopMm = MargemSuperiorMm;
    s.title = Titulo;
    s.reduceToFit = ReduzParaCaber;
}

void RowColumnPrinter::Abrir() {
    job_ = Job{};
    job_.pages.emplace_back();
    snapshotSetup();
    open_ = true;
}

void RowColumnPrinter::Fechar() {
    requireOpen();
    snapshotSetup();
    open_ = false;
}

void RowColumnPrinter::requireOpen() const {
    if (!open_) throw core::Exception("A impressão " + name_ + " não foi iniciada.");
}

void RowColumnPrinter::place(Call::Kind kind, PlacedText text) {
    requireOpen();
    snapshotSetup();
    const int page = PaginaAtual();
    Call call{kind, page, text.row, text.column, 0, text.text, text.font, false};
    std::string reason;
    if (text.row < 1 || text.row > 999)
        reason = "Linha " + std::to_string(text.row) + " fora da página (1 a 999)";
    else if (text.column < 1 || text.column > TamanhoQteColunas)
        reason = "Coluna " + std::to_string(text.column) + " fora da página (1 a " + std::to_string(TamanhoQteColunas) + ")";
    if (!reason.empty()) {
        call.dropped = true;
        job_.calls.push_back(call);
        DroppedText d{page, std::move(text), reason};
        job_.dropped.push_back(d);
        if (OnError) OnError(d);
        return;
    }
    job_.calls.push_back(call);
    job_.pages.back().texts.push_back(std::move(text));
}

void RowColumnPrinter::ImpF(int linha, int coluna, const std::string& texto, FontSet fonte, Color cor) {
    requireOpen();
    if (texto.empty()) return;
    place(Call::Kind::ImpF, PlacedText{linha, coluna, texto, fonte, cor});
}

void RowColumnPrinter::Imp(int linha, int coluna, const std::string& texto, Color cor) {
    requireOpen();
    if (texto.empty()) return;
    place(Call::Kind::Imp, PlacedText{linha, coluna, texto, FontSet{}, cor});
}

void RowColumnPrinter::ImpD(int linha, int coluna, const std::string& texto, FontSet fonte, Color cor) {
    requireOpen();
    if (texto.empty()) return;
    place(Call::Kind::ImpD, PlacedText{linha, coluna - TextWidth(texto) + 1, texto, fonte, cor});
}

void RowColumnPrinter::Linha(int linha, int de, int ate) {
    requireOpen();
    snapshotSetup();
    if (ate < de) std::swap(de, ate);
    const int page = PaginaAtual();
    Call call{Call::Kind::Rule, page, linha, de, ate, {}, {}, false};
    if (linha < 1 || linha > 999 || de < 1 || ate > TamanhoQteColunas) {
        call.dropped = true;
        job_.calls.push_back(call);
        DroppedText d{page, PlacedText{linha, de, {}, {}, kNoColor}, "Linha fora da página"};
        job_.dropped.push_back(d);
        if (OnError) OnError(d);
        return;
    }
    job_.calls.push_back(call);
    job_.pages.back().rules.push_back(Rule{linha, de, ate});
}

void RowColumnPrinter::Novapagina() {
    requireOpen();
    snapshotSetup();
    job_.pages.emplace_back();
    job_.calls.push_back(Call{Call::Kind::NewPage, PaginaAtual(), 0, 0, 0, {}, {}, false});
    if (OnNewPage) OnNewPage(PaginaAtual());
}

}  // namespace print
