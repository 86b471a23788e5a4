/*
 * Turns the rows of a report into an in-memory workbook with a single sheet, in two ways that
 * differ in how a cell gets its type. One formats each value as text and lets that text decide;
 * the other goes by the field's kind. Both put the captions in row 0, walk the row source from
 * first() to eof(), and skip null or empty values so their cells stay blank. The walk moves the
 * source's position, and saving the returned workbook is left to the caller.
 */
#include "framework/C_Print_Form5_Planilhas.h"

#include <QString>
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace {

// The spreadsheet program's standard column width, in characters.
constexpr double kLarguraPadrao = 8.43;

// Counts UTF-16 units instead of bytes, so an accented letter widens a column by one: "Relatório"
// gives 9, while its UTF-8 string has 10 bytes.
double Comprimento(const std::string& texto) {
    return static_cast<double>(QString::fromStdString(texto).size());
}

// A date, with or without its time of day, in the settings' short date format.
bool LeData(const std::string& texto, core::DateTime& data) {
    // Only ConvertError means "not a date"; other exceptions pass through to the caller.
    try {
        data = core::StrToDateTime(texto);
        return true;
    } catch (const core::ConvertError&) {
        return false;
    }
}

}  // namespace

sheet::Workbook PlanilhaExportarExcel(report::RowSource& registros, int numeroColunas) {
    sheet::Workbook book;
    sheet::Worksheet& plan = book.addSheet("Plan1");
    const int total = registros.fieldCount();
    // A negative count also selects every field. With 8 fields, 5 gives 5, while 0, -1 and 12 give
    // 8, so c stays a valid field index below.
    const int colunas = numeroColunas <= 0 || numeroColunas > total ? total : numeroColunas;

    std::vector<double> larguras(colunas, kLarguraPadrao);
    for (int c = 0; c < colunas; ++c) {
        const std::string nome = registros.displayLabel(c);
        plan.setText(0, c, nome);
        // The margin comes only with an overflow: a caption of 8 characters keeps 8.43, one of 9
        // makes the column 12.
        if (larguras[c] < Comprimento(nome)) larguras[c] = Comprimento(nome) + 3;
    }
    int linha = 1;
    // linha advances with the record even if all its cells are blank, so the first record is in
    // row 1, the second in row 2.
    for (registros.first(); !registros.eof(); registros.next(), ++linha) {
        for (int c = 0; c < colunas; ++c) {
            const core::Variant valor = registros.value(c);
            if (valor.isNullOrEmpty()) continue;
            // The field's own text (AsString): display formats would hide numbers behind
            // thousand separators.
            const std::string texto = report::FormatValue(valor, registros.fieldKind(c), "");
            // The width may already hold a margin: at 12, a text of 12 changes nothing and one of
            // 13 gives 18.
            if (larguras[c] < Comprimento(texto)) larguras[c] = Comprimento(texto) + 5;
            double numero = 0;
            core::DateTime data;
            // The field's kind shapes the text but does not choose the cell type, so a text field
            // holding "123" becomes a number cell.
            if (core::TryStrToFloat(texto, numero))
                plan.setNumber(linha, c, numero);
            else if (LeData(texto, data))
                plan.setDate(linha, c, data);
            else
                plan.setText(linha, c, texto);
        }
    }
    // The exact comparison of doubles works because an untouched width still holds the very
    // constant it was filled with.
    for (int c = 0; c < colunas; ++c)
        if (larguras[c] != kLarguraPadrao) plan.setColumnWidth(c, larguras[c]);
    return book;
}

sheet::Workbook PlanilhaExportarExcel2(report::RowSource& registros) {
    sheet::Workbook book;
    sheet::Worksheet& plan = book.addSheet("Relatório");
    const int colunas = registros.fieldCount();
    for (int c = 0; c < colunas; ++c) plan.setText(0, c, registros.displayLabel(c));
    int linha = 1;
    for (registros.first(); !registros.eof(); registros.next(), ++linha) {
        for (int c = 0; c < colunas; ++c) {
            const core::Variant valor = registros.value(c);
            // A null number or date would come out as 0 or 30/12/1899: leave the cell empty.
            if (valor.isNullOrEmpty()) continue;
            switch (registros.fieldKind(c)) {
            case report::FieldKind::Float:
            case report::FieldKind::Currency:
                plan.setNumber(linha, c, valor.toDouble());
                break;
            case report::FieldKind::Integer:
                plan.setInteger(linha, c, valor.toInt64());
                break;
            case report::FieldKind::Date:
            case report::FieldKind::DateTime:
            case report::FieldKind::Time:
                plan.setDate(linha, c, valor.toDateTime());
                break;
            default:
                plan.setText(linha, c, registros.displayText(c));
                break;
            }
        }
    }
    return book;
}
