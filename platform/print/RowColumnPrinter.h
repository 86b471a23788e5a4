// A row-and-column print job (the original's RDprint component, TRDprint): texts placed at a
// 1-based row and column of a character page in a font of a small set, right-aligned texts,
// horizontal rules and page breaks, collected into pages that a device renders afterwards
// (text capture, PNG pictures, PDF, printer, preview). The job never knows its device.
//
// Positions: rows count from 1 on every page and must lie in 1..999; a column must lie in
// 1..TamanhoQteColunas. A text placed outside these bounds is not printed: it goes to the
// job's list of dropped texts and, when OnError is assigned, is reported through it.
//
// Overlapping texts: on paper both are printed, one over the other, and a text's blanks leave
// what lies under them; the text capture keeps, cell by cell, the later text's characters other
// than blanks. A text is never cut at the page's right edge by the job itself (a device may
// clip what falls off the paper).
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace print {

// TTipoFonte, in the component's order: the bit of member n in a font set is 1 << n.
enum class FontMember : std::uint8_t { Negrito, Italico, Sublinhado, Expandido, Normal, Comp12, Comp17, Comp20, Comp15 };

// TFonte: a set of font members stored in 16 bits.
class FontSet {
public:
    constexpr FontSet() = default;
    constexpr FontSet(std::initializer_list<FontMember> members) {
        for (FontMember m : members) bits_ = static_cast<std::uint16_t>(bits_ | Bit(m));
    }
    static constexpr FontSet FromBits(std::uint16_t bits) {
        FontSet f;
        f.bits_ = bits;
        return f;
    }
    constexpr std::uint16_t Bits() const { return bits_; }
    constexpr bool Has(FontMember m) const { return (bits_ & Bit(m)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const FontSet&) const = default;
    // "[comp17]", "[negrito,normal]", "[]": how the call log writes a set.
    std::string Describe() const;

private:
    static constexpr std::uint16_t Bit(FontMember m) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(m)); }
    std::uint16_t bits_ = 0;
};

using Color = std::uint32_t;
// The component's "no colour": print in its default text colour.
inline constexpr Color kNoColor = 0x1FFFFFFF;

// TLinha: lines per inch.
enum class LinesPerInch { Seis, Oito };
// TSize: the default character width, in this order.
enum class CharSize { S05cpp, S10cpp, S12cpp, S17cpp, S20cpp, S15cpp };

int LinesPerInchValue(LinesPerInch lpp);
double CharsPerInch(CharSize size);
// Characters per inch of a font set printed over a job whose default size is `standard`; an
// empty set (Imp) prints in the default size.
double CharsPerInch(FontSet font, CharSize standard);

enum class Orientation { Portrait, Landscape };

// One text on a page. `column` is where its first character stands (a right-aligned text has
// been placed already: its last character ends at the column it was given).
struct PlacedText {
    int row = 0;
    int column = 0;
    std::string text;
    FontSet font;          // empty: the job's default font (Imp)
    Color color = kNoColor;
};

// A horizontal rule over whole columns of a row, from its first to its last column.
struct Rule {
    int row = 0;
    int fromColumn = 0;
    int toColumn = 0;
};

struct Page {
    std::vector<PlacedText> texts;  // in the order they were placed
    std::vector<Rule> rules;
};

// What the job was asked to do, in order: the call log of a text capture.
struct Call {
    enum class Kind { ImpF, Imp, ImpD, Rule, NewPage } kind = Kind::ImpF;
    int page = 0;  // from 1
    int row = 0;
    int column = 0;
    int toColumn = 0;  // rules only
    std::string text;
    FontSet font;
    bool dropped = false;
};

// A text the job refused, with the reason its error event got.
struct DroppedText {
    int page = 0;
    PlacedText text;
    std::string reason;
};

struct PageSetup {
    int lines = 66;
    int columns = 80;
    LinesPerInch lpp = LinesPerInch::Seis;
    CharSize standard = CharSize::S10cpp;
    Orientation orientation = Orientation::Portrait;
    double marginLeftMm = 0;
    double marginTopMm = 0;
    std::string title;  // the job's title: preview caption, PDF title
    bool reduceToFit = false;  // printed reduced onto the paper in use rather than on a larger one
};

// A finished (or running) job: its setup as it stood when each page was printed is the last one.
struct Job {
    PageSetup setup;
    std::vector<Page> pages;
    std::vector<Call> calls;
    std::vector<DroppedText> dropped;
};

class RowColumnPrinter {
public:
    explicit RowColumnPrinter(std::string name = {});

    const std::string& Name() const { return name_; }

    // Page properties, under the component's names (they keep their values between jobs).
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    LinesPerInch TamanhoQteLPP = LinesPerInch::Seis;
    CharSize FonteTamanhoPadrao = CharSize::S10cpp;
    Orientation Orientacao = Orientation::Portrait;
    double MargemEsquerdaMm = 0;
    double MargemSuperiorMm = 0;
    std::string Titulo;
    // The page is printed reduced to fit the paper in use (the component's fit-to-page).
    bool ReduzParaCaber = false;

    // Runs with the new page's number (from 2) after every Novapagina.
    std::function<void(int page)> OnNewPage;
    // Runs for a text placed outside the page, with the reason; unassigned, the text is dropped
    // without a word (it is still listed in the job's dropped texts).
    std::function<void(const DroppedText&)> OnError;

    // Starts a job on page 1 (a job already open is discarded).
    void Abrir();
    bool Aberto() const { return open_; }
    // Ends the job; its pages stay readable through Trabalho until the next Abrir.
    void Fechar();
    const Job& Trabalho() const { return job_; }
    int PaginaAtual() const { return static_cast<int>(job_.pages.size()); }

    // The text at row, column in the font set; an empty text prints nothing.
    void ImpF(int linha, int coluna, const std::string& texto, FontSet fonte, Color cor = kNoColor);
    // The same in the default font.
    void Imp(int linha, int coluna, const std::string& texto, Color cor = kNoColor);
    // The text right-aligned: its last character at `coluna`.
    void ImpD(int linha, int coluna, const std::string& texto, FontSet fonte, Color cor = kNoColor);
    // A horizontal rule on `linha` from column `de` to column `ate`.
    void Linha(int linha, int de, int ate);
    void Novapagina();

private:
    void requireOpen() const;
    void place(Call::Kind kind, PlacedText text);
    void snapshotSetup();

    std::string name_;
    bool open_ = false;
    Job job_;
};

// Characters of a UTF-8 text (code points): what a column count measures.
int TextWidth(const std::string& text);

}  // namespace print
