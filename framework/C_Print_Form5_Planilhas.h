// The sheets of TF_Print_Form5's two spreadsheet exports, built from a query's rows.
#pragma once
#include "platform/report/RowSource.h"
#include "platform/sheet/Workbook.h"

// exportar_excel: field captions in the first row, then one row per record; a cell is a number
// when its text reads as one, else a date when it reads as one, else text. Columns start at
// the spreadsheet's default width and widen to a caption's length plus 3 and a value's length
// plus 5. numeroColunas 0 (or more than there are) exports every field.
sheet::Workbook PlanilhaExportarExcel(report::RowSource& registros, int numeroColunas);

// exportar_excel2: sheet "Relatório"; field captions, then one row per record typed by the
// field: floating and money fields as numbers, integers as integers, dates as dates, the rest
// as the display text. A null value leaves its cell empty.
sheet::Workbook PlanilhaExportarExcel2(report::RowSource& registros);
