#include "platform/sheet/Workbook.h"

#include <cmath>
#include <string>
#include "platform/core/Exceptions.h"

namespace sheet {

namespace {

void CheckPosition(int row, int col) {
    if (row < 0 || col < 0)
        throw core::Exception("Célula inválida: linha " + std::to_string(row) + ", coluna " +
                              std::to_string(col));
}

const Cell kEmpty{};

}  // namespace

Cell& Worksheet::at(int row, int col) {
    CheckPosition(row, col);
    if (row >= static_cast<int>(rows_.size())) rows_.resize(row + 1);
    auto& cells = rows_[row];
    if (col >= static_cast<int>(cells.size())) cells.resize(col + 1);
    if (col >= columns_) columns_ = col + 1;
    return cells[col];
}

void Worksheet::setNumber(int row, int col, double value, std::string format) {
    Cell& c = at(row, col);
    c = Cell{CellType::Number, value, {}, std::move(format)};
}

void Worksheet::setInteger(int row, int col, std::int64_t value) {
    setNumber(row, col, static_cast<double>(value));
}

void Worksheet::setDate(int row, int col, core::DateTime value, std::string format) {
    if (format.empty()) {
        double whole = 0;
        format = std::modf(value.value, &whole) == 0.0 ? kDateFormat : kDateTimeFormat;
    }
    Cell& c = at(row, col);
    c = Cell{CellType::Date, value.value, {}, std::move(format)};
}

void Worksheet::setText(int row, int col, std::string text) {
    Cell& c = at(row, col);
    c = Cell{CellType::Text, 0.0, std::move(text), {}};
}

void Worksheet::setBoolean(int row, int col, bool value) {
    Cell& c = at(row, col);
    c = Cell{CellType::Boolean, value ? 1.0 : 0.0, {}, {}};
}

void Worksheet::clear() {
    rows_.clear();
    widths_.clear();
    columns_ = 0;
}

const Cell& Worksheet::cell(int row, int col) const {
    if (row < 0 || col < 0 || row >= static_cast<int>(rows_.size())) return kEmpty;
    const auto& cells = rows_[row];
    if (col >= static_cast<int>(cells.size())) return kEmpty;
    return cells[col];
}

void Worksheet::setColumnWidth(int col, double characters) {
    CheckPosition(0, col);
    if (col >= static_cast<int>(widths_.size())) widths_.resize(col + 1, 0.0);
    widths_[col] = characters;
}

double Worksheet::columnWidth(int col) const {
    if (col < 0 || col >= static_cast<int>(widths_.size())) return 0.0;
    return widths_[col];
}

Worksheet& Workbook::addSheet(std::string name) {
    sheets_.emplace_back(std::move(name));
    return sheets_.back();
}

}  // namespace sheet
