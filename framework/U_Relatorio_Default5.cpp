/*
 * Lays out the fixed header and footer of a listing in the constructor, and leaves only the logo
 * to be fetched at print time. Both the report's and the header band's print callbacks lead to
 * CarregaLogotipo, which uses the picture's tag as its shared state, so whichever runs first does
 * the load. A replacement for Logotipo takes effect only if it is set before that first load.
 */
#include "framework/U_Relatorio_Default5.h"

#include "frame/U_ORVEK.h"

using report::PixelsToMm;
using report::Rect;

TF_Relatorio_Default5::TF_Relatorio_Default5() : QRBand2(pageHeader()), QRBand4(pageFooter()) {
    title = "Visualização";
    page = report::PageSetup{};  // A4 portrait
    printFirstPageHeader = true;
    printLastPageFooter = true;

    // The title box starts at 45 and is width - 45 wide, so its right edge meets the end of the
    // rule below it.
    const double width = page.usableWidth();
    QRBand2.height = 20;
    QRImage1 = &QRBand2.add<report::Image>("QRImage1", Rect{0, 0, 40, 17});
    QRImage1->center = false;
    QRLabel1 = &QRBand2.addLabel("QRLabel1", Rect{45, 4, width - 45, 8}, "Título do Relatório");
    QRLabel1->align = report::Align::Right;
    QRLabel1->font.pointSize = 14;
    QRLabel1->font.bold = true;
    QRShape2 = &QRBand2.add<report::Shape>("QRShape2", Rect{0, 18, width, 1}, report::ShapeKind::HorLine);

    QRBand4.height = 7;
    ShapeRodape = &QRBand4.add<report::Shape>("ShapeRodape", Rect{0, 0, width, 1}, report::ShapeKind::HorLine);
    QRLabel4 = &QRBand4.addLabel("QRLabel4", Rect{0, 2, 70, 4}, "Corvanta");
    QRLabel5 = &QRBand4.addLabel("QRLabel5", Rect{92, 2, 15, 4}, "Emissão:");
    QRSysData1 = &QRBand4.addSysData("QRSysData1", Rect{107, 2, 38, 4}, report::SysVar::DateTime);
    QRLabel6 = &QRBand4.addLabel("QRLabel6", Rect{158, 2, 14, 4}, "Página:");
    QRSysData2 = &QRBand4.addSysData("QRSysData2", Rect{172, 2, 18, 4}, report::SysVar::PageNumber);
    for (report::TextElement* t : {static_cast<report::TextElement*>(QRLabel4), static_cast<report::TextElement*>(QRLabel5),
                                   static_cast<report::TextElement*>(QRSysData1), static_cast<report::TextElement*>(QRLabel6),
                                   static_cast<report::TextElement*>(QRSysData2)})
        t->font.pointSize = 7;

    // The pointer frees its picture when the lambda ends, so the image is returned by value; a
    // null pointer becomes a null QImage.
    Logotipo = [] {
        std::unique_ptr<QImage> logo = RetornaLogotipoEmpresa();
        return logo ? *logo : QImage();
    };

    beforePrint = [this](report::Report&) { QuickRepBeforePrint(); };
    QRBand2.beforePrint = [this](report::Band&, const report::RowView&) {
        QRBand2BeforePrint();
        return true;
    };
}

void TF_Relatorio_Default5::QuickRepBeforePrint() { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint() { CarregaLogotipo(); }

// The tag marks the logo as loaded: once per listing, however many pages print.
void TF_Relatorio_Default5::CarregaLogotipo() {
    if (!QRImage1->visible || QRImage1->tag != 0) return;
    // Set before the load, so a null picture or an exception also counts as done and is not
    // retried. A hidden picture returns above with its tag still 0 and can load later.
    QRImage1->tag = 1;
    if (!Logotipo) return;
    try {
        QRImage1->picture = Logotipo();
    } catch (...) {
        // Any failure leaves the header without a picture.
        QRImage1->picture = QImage();
    }
}
