// TF_Listagem5: a list screen's listing, built at run time from the columns of its grid: one
// printed column per grid column, captions in the column header, the fields in the detail.
// A grid wider than the portrait page turns the page to landscape; columns that do not fit
// even then are left out.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "framework/U_Relatorio_Default5.h"
#include "platform/report/DataSetRowSource.h"

namespace ui {
class Grid;
}

// The three kinds of grid a listing is built from.
enum class TipoGridListagem {
    DBGrid,            // TDBGrid: every column, hidden ones included
    TableView,         // data-aware table view: every column as the view lists them
    BandedTableView,   // data-aware banded table view: only the visible columns
};

// A grid column as the listing reads it.
struct ColunaGridListagem {
    std::string caption;
    int width = 64;  // pixels
    std::string field;
    bool visible = true;
};

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::Band& ColumnHeaderBand1;
    report::Band& DetailBand1;

    // From a grid of any of the three kinds, over the grid's data set.
    void CriaRelatorio(const ui::Grid& grid);
    // `dataSet` is not owned; without one the listing stays empty.
    void CriaRelatorio(TipoGridListagem tipo, const std::vector<ColunaGridListagem>& colunas,
                       report::RowSource* dataSet);

private:
    std::unique_ptr<report::DataSetRowSource> registros_;
    bool AlinhaADireita(TipoGridListagem tipo, const report::RowSource& dataSet, const std::string& field) const;
};
