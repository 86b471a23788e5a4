// An in-memory spreadsheet (what the original's spreadsheet components held): sheets of typed
// cells and column widths, written out by the .xlsx and .xls writers. Cells keep their type
// (number, date, text, boolean) so the file opens with numbers that add up and dates that sort.
#pragma once
#include <cstdint>
#include <string>
#include <deque>
#include <vector>
#include "platform/core/DateTime.h"

namespace sheet {

enum class CellType { Empty, Number, Date, Text, Boolean };

struct Cell {
    CellType type = CellType::Empty;
    double number = 0.0;      // Number, Date (days since 1899-12-30), Boolean (0/1)
    std::string text;         // Text
    std::string format;       // the cell's number format ("#,##0.00", "dd/mm/yyyy"); empty = General
};

// Number formats given to date cells when the caller names none.
inline constexpr const char* kDateFormat = "dd/mm/yyyy";
inline constexpr const char* kDateTimeFormat = "dd/mm/yyyy hh:mm:ss";

class Worksheet {
public:
    explicit Worksheet(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Rows and columns count from 0.
    void setNumber(int row, int col, double value, std::string format = {});
    void setInteger(int row, int col, std::int64_t value);
    // A date without a time of day gets kDateFormat, one with a time kDateTimeFormat.
    void setDate(int row, int col, core::DateTime value, std::string format = {});
    void setText(int row, int col, std::string text);
    void setBoolean(int row, int col, bool value);
    void clear();

    const Cell& cell(int row, int col) const;  // an Empty cell outside the used range
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return columns_; }

    // Width in characters of the default font; 0 leaves the column at the default width.
    void setColumnWidth(int col, double characters);
    double columnWidth(int col) const;
    int widthCount() const { return static_cast<int>(widths_.size()); }

private:
    Cell& at(int row, int col);

    std::string name_;
    std::vector<std::vector<Cell>> rows_;
    std::vector<double> widths_;
    int columns_ = 0;
};

class Workbook {
public:
    Worksheet& addSheet(std::string name);
    std::deque<Worksheet>& sheets() { return sheets_; }
    const std::deque<Worksheet>& sheets() const { return sheets_; }

private:
    std::deque<Worksheet> sheets_;  // a deque: addSheet hands out lasting references
};

}  // namespace sheet
