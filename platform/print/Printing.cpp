#include "platform/print/Printing.h"

#include <QPageSize>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/PrivateDir.h"
#include "platform/print/PrintQueue.h"
#include "platform/ui/Dialogs.h"

namespace print {

namespace {

const char* KindKey(PrintKind kind) {
    switch (kind) {
    case PrintKind::Pedidos: return "Impressoras/Pedidos";
    case PrintKind::CertificadosGuias: return "Impressoras/CertificadosGuias";
    case PrintKind::Boletos: return "Impressoras/Boletos";
    }
    return "Impressoras/Pedidos";
}

std::string Mm(double v) { return std::to_string(static_cast<int>(std::lround(v))); }

// The layout's own paper on a queue: the smallest that holds the page whole; with
// `reduceToFit`, or when none holds it, the queue's default paper.
const Paper* OwnPaper(const Queue& q, const report::Document& doc, bool reduceToFit) {
    const Paper* def = FindPaper(q, q.defaultPaper);
    if (!def && !q.papers.empty()) def = &q.papers.front();
    if (reduceToFit) return def;
    if (def && doc.fitScale(def->widthMm, def->heightMm) >= 1) return def;
    const Paper* best = nullptr;
    for (const Paper& p : q.papers)
        if (doc.fitScale(p.widthMm, p.heightMm) >= 1 && (!best || p.widthMm * p.heightMm < best->widthMm * best->heightMm))
            best = &p;
    return best ? best : def;
}

// A standard paper by its short name, for a file; nullopt when the name is none.
std::optional<QSizeF> StandardPaper(const std::string& name) {
    if (name.empty()) return std::nullopt;
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        if (size.key().compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return size.size(QPageSize::Millimeter);
    }
    return std::nullopt;
}

PrintResult ToFile(const report::Document& doc, const ui::PrintRequest& r, const std::string& proposedPaper) {
    if (r.fileName.empty()) throw core::Exception("Informe o arquivo da impressão.");
    report::Placement place;
    place.fromPage = r.fromPage;
    place.toPage = r.toPage;
    place.copies = r.copies;
    PrintResult result;
    // A paper the user chose holds the pages; otherwise the file keeps the page's own size.
    if (r.paper != proposedPaper) {
        const auto size = StandardPaper(r.paper);
        if (!size) throw core::Exception("Papel desconhecido: \"" + r.paper + "\".");
        place.paperWidthMm = size->width();
        place.paperHeightMm = size->height();
        place.scale = doc.fitScale(size->width(), size->height());
        result.paper = r.paper;
        result.scale = place.scale;
    }
    doc.savePdf(r.fileName, place);
    result.printed = true;
    result.file = r.fileName;
    return result;
}

// Moves the page on the sheet, and reduces it further when it must, so that what it draws
// lies inside the paper's printable area: the least change that does it. False when nothing
// had to change.
bool KeepInsidePrintable(const report::Document& doc, const Paper& paper, report::Placement& place) {
    const QRectF ink = doc.inkBounds();
    if (ink.isNull()) return false;
    double w = paper.widthMm, h = paper.heightMm;
    double left = paper.marginLeftMm, right = paper.marginRightMm, top = paper.marginTopMm, bottom = paper.marginBottomMm;
    if (doc.laidOutOrientation() == report::Orientation::Landscape) {
        // The sheet turned a quarter to the left: its right edge is the page's top.
        std::swap(w, h);
        const double l = left;
        left = top;
        top = right;
        right = bottom;
        bottom = l;
    }
    left = std::max(left, kMinimumMarginMm);
    right = std::max(right, kMinimumMarginMm);
    top = std::max(top, kMinimumMarginMm);
    bottom = std::max(bottom, kMinimumMarginMm);
    const double areaW = w - left - right, areaH = h - top - bottom;
    if (areaW <= 0 || areaH <= 0) return false;
    double s = place.scale > 0 ? place.scale : 1;
    const double before = s;
    s = std::min({s, areaW / ink.width(), areaH / ink.height()});
    auto shift = [](double from, double to, double low, double high) {
        // The least move that brings [from, to] inside [low, high].
        if (from < low) return low - from;
        if (to > high) return high - to;
        return 0.0;
    };
    place.scale = s;
    place.offsetXMm = shift(ink.left() * s, ink.right() * s, left, w - right);
    place.offsetYMm = shift(ink.top() * s, ink.bottom() * s, top, h - bottom);
    return s < before || place.offsetXMm != 0 || place.offsetYMm != 0;
}

void CheckAccepting(const Queue& q) {
    const std::string why = q.message.empty() ? std::string() : " (" + q.message + ")";
    if (!q.accepting) throw core::Exception("A impressora \"" + q.name + "\" não está aceitando trabalhos" + why + ".");
    if (q.stopped) throw core::Exception("A impressora \"" + q.name + "\" está desabilitada" + why + ".");
}

}  // namespace

std::string PrinterPreferencesFile() { return core::UserPreferencesDir() + "/IMPRESSORAS.INI"; }

std::string RememberedPrinter(PrintKind kind) {
    QSettings ini(QString::fromStdString(PrinterPreferencesFile()), QSettings::IniFormat);
    return ini.value(KindKey(kind)).toString().toStdString();
}

void RememberPrinter(PrintKind kind, const std::string& queue) {
    QSettings ini(QString::fromStdString(PrinterPreferencesFile()), QSettings::IniFormat);
    ini.setValue(KindKey(kind), QString::fromStdString(queue));
    ini.sync();
    if (ini.status() != QSettings::NoError) throw core::Exception("Não foi possível gravar " + PrinterPreferencesFile());
}

std::optional<PrintChoice> AskPrint(const PrintSettings& settings, const std::string& title, const report::Document* doc) {
    const std::vector<Queue> queues = Queues();
    const std::string remembered = RememberedPrinter(settings.kind);
    PrintChoice choice;
    ui::PrintRequest& r = choice.request;
    r.title = title;
    r.pageCount = doc ? doc->pageCount() : 0;
    for (const Queue& q : queues) r.printers.push_back(q.name);
    const Queue* offered = nullptr;
    for (const Queue& q : queues)
        if (q.name == remembered) offered = &q;
    if (!offered && !queues.empty()) offered = &queues.front();
    if (offered) {
        r.printer = offered->name;
        const Paper* p = doc ? OwnPaper(*offered, *doc, settings.reduceToFit) : FindPaper(*offered, offered->defaultPaper);
        if (p) r.paper = p->label;
    }
    choice.offeredPaper = r.paper;
    if (settings.ask) {
        if (!ui::PrintSetup(r)) return std::nullopt;
        return choice;
    }
    // Nobody to ask: the printer chosen last for this kind, even when it is gone (an error
    // then, never another queue), else the default one.
    if (!remembered.empty()) r.printer = remembered;
    if (r.printer.empty()) throw core::Exception("Não há impressora para imprimir \"" + title + "\".");
    return choice;
}

PrintResult Deliver(const report::Document& doc, const PrintChoice& choice, const PrintSettings& settings) {
    const ui::PrintRequest& r = choice.request;
    if (r.toFile) return ToFile(doc, r, choice.offeredPaper);
    if (r.printer.empty()) throw core::Exception("Escolha uma impressora.");
    const std::optional<Queue> queue = FindQueue(r.printer);
    if (!queue) throw core::Exception("A impressora \"" + r.printer + "\" não existe.");
    CheckAccepting(*queue);

    const Paper* paper = nullptr;
    if (r.paper.empty() || r.paper == choice.offeredPaper) {
        paper = OwnPaper(*queue, doc, settings.reduceToFit);
    } else {
        paper = FindPaper(*queue, r.paper);
        if (!paper) throw core::Exception("A impressora \"" + queue->name + "\" não tem o papel \"" + r.paper + "\".");
    }

    report::Placement place;
    place.fromPage = r.fromPage;
    place.toPage = r.toPage;
    if (paper) {
        place.paperWidthMm = paper->widthMm;
        place.paperHeightMm = paper->heightMm;
        place.scale = doc.fitScale(paper->widthMm, paper->heightMm);
    }
    const double reduced = place.scale;
    const bool moved = paper && settings.keepInsidePrintable && KeepInsidePrintable(doc, *paper, place);
    QTemporaryDir folder;
    if (!folder.isValid()) throw core::Exception("Não foi possível preparar a impressão.");
    const std::string pdf = folder.filePath("impressao.pdf").toStdString();
    doc.savePdf(pdf, place);

    PrintResult result;
    result.jobId = SubmitPdf({queue->name, pdf, doc.title(), r.copies, paper ? paper->name : std::string()});
    result.printed = true;
    result.printer = queue->name;
    result.paper = paper ? paper->label : std::string();
    result.scale = place.scale;
    result.offsetXMm = place.offsetXMm;
    result.offsetYMm = place.offsetYMm;
    RememberPrinter(settings.kind, queue->name);
    const std::string percent = std::to_string(static_cast<int>(std::floor(place.scale * 100))) + "%";
    std::string notice;
    if (place.scale < 1 && !settings.reduceToFit)
        notice = "A página (" + Mm(doc.pageWidthMm()) + " x " + Mm(doc.pageHeightMm()) + " mm) é maior que o papel " + result.paper +
                 " da impressora \"" + queue->name + "\": foi impressa reduzida a " + percent + ".";
    // A move alone loses nothing and is not told; a further reduction is.
    if (moved && place.scale < reduced)
        notice += std::string(notice.empty() ? "" : " ") + "O texto da página chegava à borda do papel " + result.paper +
                  ", fora da área que a impressora \"" + queue->name + "\" imprime: foi impresso reduzido a " + percent +
                  " e deslocado para dentro dela.";
    if (!notice.empty()) ui::MessageDlg(notice, ui::MsgDlgType::Information, ui::mbOK);
    return result;
}

PrintResult PrintDocument(const report::Document& doc, const PrintSettings& settings) {
    const std::optional<PrintChoice> choice = AskPrint(settings, doc.title(), &doc);
    if (!choice) return {};
    return Deliver(doc, *choice, settings);
}

}  // namespace print
