#include "framework/U_Listagem5.h"

#include "platform/ui/Grid.h"

using report::PixelsToMm;

namespace {

// The footer's date and page number follow the page's right edge when it turns.
constexpr double kDeslocamentoPaisagem = 328;  // pixels

}  // namespace

TF_Listagem5::TF_Listagem5() : ColumnHeaderBand1(columnHeader()), DetailBand1(detail()) {
    ColumnHeaderBand1.height = PixelsToMm(20);
    DetailBand1.height = PixelsToMm(17);
}

bool TF_Listagem5::AlinhaADireita(TipoGridListagem tipo, const report::RowSource& dataSet,
                                  const std::string& field) const {
    const int i = dataSet.fieldIndex(field);
    if (i < 0) return false;
    const report::FieldKind kind = dataSet.fieldKind(i);
    if (report::IsNumericKind(kind)) return true;
    if (tipo == TipoGridListagem::DBGrid) return false;
    return kind == report::FieldKind::Text || kind == report::FieldKind::Date ||
           kind == report::FieldKind::DateTime || kind == report::FieldKind::Time;
}

void TF_Listagem5::CriaRelatorio(const ui::Grid& grid) {
    const std::string classe = grid.ClassName();
    const TipoGridListagem tipo = classe == "TcxGridDBBandedTableView" ? TipoGridListagem::BandedTableView
                                  : classe == "TcxGridDBTableView"     ? TipoGridListagem::TableView
                                                                       : TipoGridListagem::DBGrid;
    std::vector<ColunaGridListagem> colunas;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const ui::GridColumn* c = grid.Columns(i);
        colunas.push_back({c->Caption(), c->Width(), c->FieldName, c->Showing()});
    }
    db::DataSet* dataSet = grid.DataSet();
    registros_ = dataSet ? std::make_unique<report::DataSetRowSource>(*dataSet) : nullptr;
    CriaRelatorio(tipo, colunas, registros_.get());
}

void TF_Listagem5::CriaRelatorio(TipoGridListagem tipo, const std::vector<ColunaGridListagem>& colunas,
                                 report::RowSource* dataSet) {
    setRowSource(dataSet);
    if (!dataSet) return;

    for (const ColunaGridListagem& coluna : colunas) {
        if (tipo == TipoGridListagem::BandedTableView && !coluna.visible) continue;

        const double left = DetailBand1.contentRight();
        const double width = PixelsToMm(coluna.width);
        auto& label = ColumnHeaderBand1.addLabel(coluna.caption, {left, 0, width, ColumnHeaderBand1.height}, coluna.caption);
        label.font.bold = true;
        label.transparent = true;
        auto& texto = DetailBand1.addDataText(coluna.field, {left, 0, width, DetailBand1.height}, coluna.field);

        const auto align = AlinhaADireita(tipo, *dataSet, coluna.field) ? report::Align::Right : report::Align::Left;
        label.align = align;
        texto.align = align;

        if (texto.rect.right() > page.usableWidth() && page.orientation == report::Orientation::Portrait) {
            page.orientation = report::Orientation::Landscape;
            for (report::Element* e : {static_cast<report::Element*>(QRLabel5), static_cast<report::Element*>(QRSysData1),
                                       static_cast<report::Element*>(QRLabel6), static_cast<report::Element*>(QRSysData2)})
                e->rect.left += PixelsToMm(kDeslocamentoPaisagem);
        }
        if (texto.rect.right() > page.usableWidth()) {
            ColumnHeaderBand1.remove(&label);
            DetailBand1.remove(&texto);
        }
    }
}
