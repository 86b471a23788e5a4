"""Dumps a spreadsheet's cells and column widths for the tests, one line each:
   cell|sheet|row|col|type|value   (type: n number, d date, s text, b boolean)
   width|sheet|col|characters
"""
import sys


def iso(dt):
    return dt.strftime("%Y-%m-%d %H:%M:%S")


def dump_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                if c.is_date:
                    kind, value = "d", iso(c.value)
                elif c.data_type == "b":
                    kind, value = "b", str(int(c.value))
                elif c.data_type == "n":
                    kind, value = "n", repr(float(c.value))
                else:
                    kind, value = "s", c.value
                print(f"cell|{ws.title}|{c.row - 1}|{c.column - 1}|{kind}|{value}")
        for letter, dim in ws.column_dimensions.items():
            if dim.customWidth:
                # Stored widths carry Excel's cell padding; the width the user sees is
                # (pixels - 5) / 7 characters of the default font.
                chars = round((int(dim.width * 7 + 0.5) - 5) / 7, 2)
                print(f"width|{ws.title}|{column_index_from_string(letter) - 1}|{chars:g}")


def dump_xls(path):
    import xlrd
    wb = xlrd.open_workbook(path, formatting_info=True)
    for sh in wb.sheets():
        for r in range(sh.nrows):
            for col in range(sh.ncols):
                c = sh.cell(r, col)
                if c.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                if c.ctype == xlrd.XL_CELL_DATE:
                    kind, value = "d", iso(xlrd.xldate.xldate_as_datetime(c.value, wb.datemode))
                elif c.ctype == xlrd.XL_CELL_BOOLEAN:
                    kind, value = "b", str(int(c.value))
                elif c.ctype == xlrd.XL_CELL_NUMBER:
                    kind, value = "n", repr(float(c.value))
                else:
                    kind, value = "s", c.value
                print(f"cell|{sh.name}|{r}|{col}|{kind}|{value}")
        for col, info in sorted(sh.colinfo_map.items()):
            print(f"width|{sh.name}|{col}|{info.width / 256:g}")


path = sys.argv[1]
(dump_xlsx if path.lower().endswith(".xlsx") else dump_xls)(path)
