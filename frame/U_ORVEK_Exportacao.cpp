#include "frame/U_ORVEK_Exportacao.h"

#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/sheet/SheetFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

namespace {

// A display mask as the number format of a spreadsheet cell. FormatFloat masks and the
// spreadsheet's share their codes; the grid's short form ",0.00" means "#,##0.00".
std::string FormatoNumerico(const std::string& mascara) {
    if (mascara.empty()) return {};
    if (mascara.front() == ',') return "#" + mascara.substr(0, 1) + "##" + mascara.substr(1);
    return mascara;
}

bool TerminaCom(std::string texto, const std::string& fim) {
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::toupper(c); });
    return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

}  // namespace

std::string SelecionaArquivoExportacao() {
    ui::FileRequest pedido;
    pedido.save = true;
    pedido.title = "Exportar dados do grid";
    pedido.filter = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";
    // A name typed without an extension gets the current format's.
    pedido.defaultExt = "xlsx";
    if (!ui::Dialogs().ChooseFile(pedido)) return {};
    if (QFileInfo::exists(QString::fromStdString(pedido.fileName)) &&
        ui::MessageDlg("Arquivo já existe. Deseja substituí-lo?", ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return {};
    return pedido.fileName;
}

sheet::Workbook PlanilhaDoGrid(const ui::Grid& grid) {
    sheet::Workbook book;
    sheet::Worksheet& plan = book.addSheet("Plan1");
    std::vector<const ui::GridColumn*> colunas;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.Columns(i)->Showing()) colunas.push_back(grid.Columns(i));

    int linha = 0;
    bool temBandas = false;
    for (const auto* c : colunas) temBandas |= c->Band() != nullptr;
    if (temBandas) {
        for (std::size_t k = 0; k < colunas.size(); ++k)
            if (colunas[k]->Band()) plan.setText(linha, static_cast<int>(k), colunas[k]->Band()->Caption());
        ++linha;
    }
    for (std::size_t k = 0; k < colunas.size(); ++k) {
        plan.setText(linha, static_cast<int>(k), colunas[k]->Caption());
        // Pixels of the screen's column to characters of the spreadsheet's default font.
        plan.setColumnWidth(static_cast<int>(k), std::max(1.0, (colunas[k]->Width() - 5) / 7.0));
    }
    ++linha;

    for (int row = 0; row < grid.RowCount(); ++row, ++linha) {
        for (std::size_t k = 0; k < colunas.size(); ++k) {
            const ui::GridColumn* c = colunas[k];
            const int col = static_cast<int>(k);
            const db::Field* campo = c->Field();
            const core::Variant valor = campo ? grid.Value(row, c->FieldName) : core::Variant();
            if (valor.isNullOrEmpty()) continue;
            const std::string mascara = !c->DisplayFormat.empty() ? c->DisplayFormat : campo->DisplayFormat;
            if (c->IsCheckBox()) {
                plan.setText(linha, col, valor.toString());
                continue;
            }
            switch (campo->DataType()) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
            case db::FieldType::Currency:
                plan.setNumber(linha, col, valor.toDouble(), FormatoNumerico(mascara));
                break;
            case db::FieldType::DateTime:
                plan.setDate(linha, col, valor.toDateTime());
                break;
            default:
                plan.setText(linha, col, grid.CellText(row, c));
                break;
            }
        }
    }

    if (grid.ShowFooter()) {
        for (std::size_t k = 0; k < colunas.size(); ++k) {
            const std::string rodape = grid.FooterValue(colunas[k]);
            if (!rodape.empty()) plan.setText(linha, static_cast<int>(k), rodape);
        }
    }
    return book;
}

void ExportaGridExcel(const ui::Grid& grid) {
    const std::string arquivo = SelecionaArquivoExportacao();
    if (arquivo.empty()) return;
    sheet::FileFormat formato;
    if (TerminaCom(arquivo, ".XLS"))
        formato = sheet::FileFormat::Xls;
    else if (TerminaCom(arquivo, ".XLSX"))
        formato = sheet::FileFormat::Xlsx;
    else
        throw core::Exception("Extensão de arquivo não suportada!");
    sheet::Save(PlanilhaDoGrid(grid), arquivo, formato);
    ui::MessageDlg("Exportação do grid concluída.", ui::MsgDlgType::Information, ui::mbOK);
}
