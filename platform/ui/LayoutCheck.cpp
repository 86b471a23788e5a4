/*
 * Walks a widget tree and collects findings on captions that don't fit, controls that cross their
 * parent's edge and sibling controls that overlap. CheckLayout starts a Walk whose visit method
 * recurses through the visible children, checking captions and bounds on the way down and overlaps
 * once all children of a parent are known. Findings gather in the Walk's one vector, which is
 * moved out to the caller; Describe turns a finding into a line of Portuguese text. Apart from the
 * walk, a single observer shared by the whole program is kept here, and notifying does nothing
 * while it is empty.
 */
#include "platform/ui/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <utility>

#include "platform/ui/Control.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

namespace ui {
namespace {

// Geometry closer than this is taken as touching, not as cut or overlapping: the designs put
// neighbours edge to edge.
constexpr int kSlack = 1;

// Built on first use, so installing an observer doesn't depend on static initialisation order. The
// reference lets SetLayoutObserver replace the stored value in place.
LayoutObserver& Observer() {
    static LayoutObserver observer;
    return observer;
}

// The control a widget stands for (its own widget, not an inner part of another control).
Control* OwnControl(QWidget* w) {
    Control* c = Control::Of(w);
    return c && c->Widget() == w ? c : nullptr;
}

// An inner part takes its parent's name plus its index among the parent's children, recursively,
// as in "group[1]". The index counts QObject children that aren't widgets too, so it need not
// match the order on screen. A parentless widget that is no control ends the recursion with its Qt
// class name.
std::string NameOf(QWidget* w) {
    if (Control* c = OwnControl(w)) return c->Name().empty() ? c->ClassName() : c->Name();
    QWidget* p = w->parentWidget();
    if (!p) return w->metaObject()->className();
    int index = p->children().indexOf(w);
    return NameOf(p) + "[" + std::to_string(index) + "]";
}

// A caption as drawn: "&Altera" shows "Altera" with the A underlined.
QString Shown(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // The character after an ampersand is copied unchecked, so "A && B" becomes "A & B"; an
        // ampersand at the very end is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

std::string Sizes(int need, int have) {
    return "precisa " + std::to_string(need) + ", tem " + std::to_string(have);
}

struct Walk {
    QWidget* root;
    std::string form;
    std::vector<LayoutFinding> out;

    void add(LayoutFault fault, QWidget* w, std::string other, std::string detail) {
        out.push_back({fault, form, NameOf(w), std::move(other), std::move(detail)});
    }

    // isVisibleTo tells whether the widget would show if root did, so a form that is hidden, or
    // just hiding, can still be checked.
    bool shown(QWidget* w) const { return w == root || w->isVisibleTo(root); }

    // A grid's column titles, each in its column as shown.
    void titles(Grid* grid) {
        QHeaderView* h = grid->View()->horizontalHeader();
        if (h->isHidden()) return;
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            GridColumn* c = grid->Columns(i);
            if (!c->Showing() || c->Caption().empty()) continue;
            // Relies on Columns(i) and header section i being the same column.
            const int need = grid->TitleWidth(c), have = h->sectionSize(i);
            if (need > have + kSlack)
                out.push_back({LayoutFault::CaptionClipped, form, NameOf(grid) + "." + (c->Name().empty() ? c->FieldName : c->Name()),
                               {}, "\"" + c->Caption() + "\" " + Sizes(need, have)});
        }
    }

    // The first kind that matches decides, and a widget of no listed kind gets no finding.
    void caption(QWidget* w) {
        if (auto* grid = dynamic_cast<Grid*>(w)) return titles(grid);
        if (dynamic_cast<DBText*>(w) || dynamic_cast<Image*>(w)) return;  // data, not a caption
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label bound to a control draws its accelerator's ampersand as an underline.
            const QString text = label->buddy() ? Shown(label->text()) : label->text();
            // Font metrics would measure the tags of rich text as if they were drawn.
            if (text.isEmpty() || Qt::mightBeRichText(text)) return;
            const QRect area = label->contentsRect();
            if (label->wordWrap()) {
                // The rectangle has the label's width and ample height, so the text wraps as in
                // the label and the result is the height it needs.
                int need = fm.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, text).height();
                if (need > area.height() + kSlack)
                    add(LayoutFault::CaptionClipped, w, {}, "\"" + text.toStdString() + "\" " + Sizes(need, area.height()));
                return;
            }
            // Height is tested only when the width fits, so a label yields one finding at most.
            // The height allowance is 2 * 1 + 1 = 3 pixels: a 16-pixel font passes in 13 pixels
            // and is reported in 12.
            int need = fm.horizontalAdvance(text);
            if (need > area.width() + kSlack)
                add(LayoutFault::CaptionClipped, w, {}, "\"" + text.toStdString() + "\" " + Sizes(need, area.width()));
            else if (fm.height() > area.height() + 2 * kSlack + 1)
                add(LayoutFault::CaptionClipped, w, {}, "\"" + text.toStdString() + "\" altura " + Sizes(fm.height(), area.height()));
            return;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString text = Shown(b->text());
            if (text.isEmpty()) return;
            int need = 0;
            // The size hint includes the indicator and its spacing, which depend on the style.
            // Other buttons get 4 pixels beyond the text: 60 pixels of text need 64, reported at a
            // width of 62 or less.
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) need = b->sizeHint().width();
            else need = fm.horizontalAdvance(text) + 4;
            if (need > b->width() + kSlack)
                add(LayoutFault::CaptionClipped, w, {}, "\"" + text.toStdString() + "\" " + Sizes(need, b->width()));
            else if (fm.height() > b->height() + kSlack)
                add(LayoutFault::CaptionClipped, w, {}, "\"" + text.toStdString() + "\" altura " + Sizes(fm.height(), b->height()));
            return;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QString text = Shown(g->title());
            if (text.isEmpty()) return;
            int need = fm.horizontalAdvance(text) + 12;
            if (need > g->width() + kSlack)
                add(LayoutFault::CaptionClipped, w, {}, "\"" + text.toStdString() + "\" " + Sizes(need, g->width()));
            return;
        }
        if (auto* p = dynamic_cast<Panel*>(w)) {
            // Measured as it stands, ampersands included, unlike the captions of buttons and group
            // boxes.
            const QString text = QString::fromStdString(p->Caption());
            if (text.isEmpty()) return;
            int need = fm.horizontalAdvance(text) + 8;
            if (need > p->contentsRect().width() + kSlack)
                add(LayoutFault::CaptionClipped, w, {}, "\"" + text.toStdString() + "\" " + Sizes(need, p->contentsRect().width()));
        }
    }

    // A scroll box's inner area grows with its children: they are reached by scrolling.
    static bool scrolled(QWidget* parent) {
        // The expected nesting is scroll area, viewport, inner widget. Comparing with
        // area->viewport() rules out other children of the scroll area. Only direct children of
        // the inner widget are exempt; deeper ones are still held to their own parent.
        QWidget* viewport = parent->parentWidget();
        auto* area = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
        return area && area->viewport() == viewport;
    }

    void inside(QWidget* w) {
        QWidget* parent = w->parentWidget();
        if (!parent || w == root || scrolled(parent)) return;
        // Geometry is in the parent's coordinates, hence the comparison with its rect(). In a
        // parent 200 wide, a control at x 150 may be 51 wide, but 52 is reported.
        const QRect area = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
        const QRect g = w->geometry();
        if (area.contains(g)) return;
        add(LayoutFault::OutsideParent, w, NameOf(parent),
            "(" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
                std::to_string(g.height()) + ") em " + std::to_string(parent->width()) + "x" +
                std::to_string(parent->height()));
    }

    // A picture filling its parent is the background the other controls are drawn on.
    static bool background(QWidget* w) {
        auto* image = dynamic_cast<Image*>(w);
        return image && image->GetAlign() == Align::Client;
    }

    // Takes children of one parent, since only their geometries share a coordinate system. Each
    // pair is tested once and reported under the earlier child.
    void overlaps(const std::vector<QWidget*>& siblings) {
        for (size_t i = 0; i < siblings.size(); ++i)
            for (size_t j = i + 1; j < siblings.size(); ++j) {
                if (background(siblings[i]) || background(siblings[j])) continue;
                const QRect common = siblings[i]->geometry().intersected(siblings[j]->geometry());
                // The shared area must exceed the slack both ways: 1x30 passes, 2x30 is reported.
                // Disjoint rectangles intersect to an empty one and drop out here too.
                if (common.width() <= kSlack || common.height() <= kSlack) continue;
                add(LayoutFault::Overlap, siblings[i], NameOf(siblings[j]),
                    std::to_string(common.width()) + "x" + std::to_string(common.height()) + " em comum");
            }
    }

    void visit(QWidget* parent) {
        std::vector<QWidget*> siblings;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Skipping a hidden widget skips its whole subtree; child windows are left out as
            // well.
            if (!w || w->isWindow() || !shown(w)) continue;
            Control* c = OwnControl(w);
            // Inner parts of a control are its own business, but for the options a radio group
            // draws: those are captions the user must read.
            if (!c && !dynamic_cast<RadioGroup*>(parent)) {
                // Still descended into, because controls may sit inside. They are compared for
                // overlap among themselves, not with the siblings gathered here.
                visit(w);
                continue;
            }
            // A radio group's options have no control of their own, so they get the caption check
            // but neither the bounds nor the overlap check.
            if (c) {
                siblings.push_back(w);
                inside(w);
            }
            caption(w);
            visit(w);
        }
        overlaps(siblings);
    }
};

}  // namespace

std::vector<LayoutFinding> CheckLayout(QWidget* root) {
    Walk walk{root, NameOf(root), {}};
    // visit looks only at children, so the root's own caption has to be checked here.
    if (OwnControl(root)) walk.caption(root);
    walk.visit(root);
    // A member isn't moved implicitly on return; without std::move the vector would be copied.
    return std::move(walk.out);
}

std::string Describe(const LayoutFinding& f) {
    switch (f.fault) {
        case LayoutFault::CaptionClipped: return f.form + ": " + f.control + " corta o texto " + f.detail;
        case LayoutFault::OutsideParent: return f.form + ": " + f.control + " fora de " + f.other + " " + f.detail;
        case LayoutFault::Overlap: return f.form + ": " + f.control + " sobrepõe " + f.other + " " + f.detail;
    }
    return f.form + ": " + f.control;
}

// Handing back the previous observer lets a caller restore it later; passing an empty one switches
// notification off.
LayoutObserver SetLayoutObserver(LayoutObserver observer) { return std::exchange(Observer(), std::move(observer)); }

void NotifyLayoutObserver(Form& form) {
    if (Observer()) Observer()(form);
}

}  // namespace ui
