// U_ORVEK: the grid's spreadsheet export (".xlsx" or the old ".xls") with its file choice.
#pragma once
#include <string>
#include "platform/sheet/Workbook.h"

namespace ui {
class Grid;
}

// A save dialog for ".xlsx" or ".xls"; an existing file is replaced only when the user agrees.
// Empty when cancelled or refused.
std::string SelecionaArquivoExportacao();

// Asks for a file and writes every row of the grid to it (visible columns, typed cells, the
// columns' formats and widths); raises "Extensão de arquivo não suportada!" for a name that
// ends neither in ".xls" nor ".xlsx".
void ExportaGridExcel(const ui::Grid& grid);

// The grid as a sheet: band captions (banded grids with bands), column captions, every row,
// and the footer summaries when the grid shows them.
sheet::Workbook PlanilhaDoGrid(const ui::Grid& grid);
