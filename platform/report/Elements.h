// The printable elements of a band (labels, data-bound texts, system data, totals, lines,
// shapes, pictures). Positions are millimetres from the band's top-left corner.
#pragma once
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include "platform/core/Variant.h"

namespace report {

class Report;

// Screen pixels at 96 per inch, the unit designers and grids give widths in.
constexpr double PixelsToMm(double pixels) { return pixels * 25.4 / 96.0; }
constexpr double MmToPixels(double mm) { return mm * 96.0 / 25.4; }

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

enum class Align { Left, Center, Right };

struct Font {
    std::string family = "Arial";
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

using Color = std::uint32_t;  // 0xRRGGBB
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

// The current row as elements and group keys see it while a band prints.
class RowView {
public:
    virtual ~RowView() = default;
    // Throws core::Exception naming the field when the row source has no such field.
    virtual core::Variant value(std::string_view field) const = 0;
    virtual std::string text(std::string_view field) const = 0;
};

class Element {
public:
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    std::string name;
    Rect rect;
    bool visible = true;
    int tag = 0;  // free for the report's own bookkeeping, as components' Tag

protected:
    Element(std::string n, Rect r) : name(std::move(n)), rect(r) {}
};

class TextElement : public Element {
public:
    Font font;
    Align align = Align::Left;
    bool wordWrap = false;
    // A word-wrapped text taller than its rectangle grows it, and its band with it (memos).
    // Measuring needs the application object's fonts.
    bool autoStretch = false;
    bool frame = false;            // a thin box around the text's rectangle
    Color color = kBlack;
    bool transparent = true;
    Color background = kWhite;

protected:
    using Element::Element;
};

class Label : public TextElement {
public:
    Label(std::string n, Rect r, std::string t) : TextElement(std::move(n), r), text(std::move(t)) {}
    std::string text;
};

// A field of the row source; an empty display format uses the source's own text.
class DataText : public TextElement {
public:
    DataText(std::string n, Rect r, std::string f) : TextElement(std::move(n), r), field(std::move(f)) {}
    std::string field;
    std::string displayFormat;
};

// A text worked out from the row when the band prints (joined fields, conditions).
class ComputedText : public TextElement {
public:
    using Compute = std::function<std::string(const RowView&)>;
    ComputedText(std::string n, Rect r, Compute c) : TextElement(std::move(n), r), compute(std::move(c)) {}
    Compute compute;
};

enum class SysVar { PageNumber, PageCount, Date, Time, DateTime, ReportTitle };

// A value of the print run; `text` goes in front of it ("Página: " 3).
class SysData : public TextElement {
public:
    SysData(std::string n, Rect r, SysVar v) : TextElement(std::move(n), r), variable(v) {}
    SysVar variable;
    std::string text;
};

enum class AggregateKind { Sum, Count, Average, Min, Max };

// A total over the rows of the innermost open group at `resetGroup` (its header resets it) or,
// with -1, over the whole report. Null values are left out; Count without a field counts rows.
class Aggregate : public TextElement {
public:
    Aggregate(std::string n, Rect r, AggregateKind k, std::string f)
        : TextElement(std::move(n), r), kind(k), field(std::move(f)) {}
    AggregateKind kind;
    std::string field;
    int resetGroup = -1;
    std::string displayFormat;  // FormatFloat mask; empty: FloatToStr
};

class Line : public Element {
public:
    // From (rect.left, rect.top) to (rect.right(), rect.bottom()).
    Line(std::string n, Rect r) : Element(std::move(n), r) {}
    double penWidth = 0.2;  // mm
    Color color = kBlack;
};

enum class ShapeKind { Rectangle, RoundRect, Ellipse, HorLine, VertLine };

class Shape : public Element {
public:
    Shape(std::string n, Rect r, ShapeKind k) : Element(std::move(n), r), kind(k) {}
    ShapeKind kind;
    double penWidth = 0.2;  // mm
    Color color = kBlack;
    bool filled = false;
    Color fill = kWhite;
};

class Image : public Element {
public:
    Image(std::string n, Rect r) : Element(std::move(n), r) {}
    QImage picture;     // null: nothing prints
    bool stretch = true;  // fit into the rectangle keeping the proportions; false: natural size
    bool center = false;
};

// Another report printed inline, right after the band that holds it, once per printing of
// that band: its title, column header, groups, detail and summary flow in the page of the
// report that holds it (whose page header and footer frame them). Its beforePrint runs before
// each run: the place to reopen its rows for the current row of the outer report.
class SubReport : public Element {
public:
    SubReport(std::string n, Rect r);
    ~SubReport() override;
    Report& report() { return *report_; }
    const Report& report() const { return *report_; }

private:
    std::unique_ptr<Report> report_;
};

}  // namespace report
