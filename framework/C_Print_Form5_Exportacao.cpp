// TF_Print_Form5: exports of a report's data to a spreadsheet and of a report to PDF, and the
// opening of a finished spreadsheet.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include "framework/C_Print_Form5.h"
#include "framework/C_Print_Form5_Planilhas.h"
#include "framework/U_RelatorioExportar.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/sheet/SheetFile.h"
#include "platform/ui/Dialogs.h"

std::string TF_Print_Form5::ComandoAbrePlanilha = "xdg-open";
std::string TF_Print_Form5::ComandoAbreOpenOffice = "soffice";

namespace {

const char* const kSobrescrever = "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?";
const char* const kExportado = "Relatório exportado com sucesso";

// The hourglass while a long export runs.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// The old format for a ".xls" name; the current one for any other.
sheet::FileFormat FormatoDoArquivo(const std::string& arquivo) {
    return sheet::FormatOfFileName(arquivo).value_or(sheet::FileFormat::Xlsx);
}

}  // namespace

bool TF_Print_Form5::PodeGravar(const std::string& arquivo) {
    if (!QFileInfo::exists(QString::fromStdString(arquivo))) return true;
    return ui::MessageDlg(kSobrescrever, ui::MsgDlgType::Warning, ui::mbYes | ui::mbNo) == ui::mrYes;
}

void TF_Print_Form5::exportar_excel(db::DataSet& query, const std::string& arquivo, int numeroColunas) {
    if (!PodeGravar(arquivo)) return;
    {
        CursorEspera espera;
        report::DataSetRowSource registros(query);
        sheet::Save(PlanilhaExportarExcel(registros, numeroColunas), arquivo, FormatoDoArquivo(arquivo));
    }
    ui::MessageDlg(kExportado, ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Print_Form5::exportar_excel2(db::DataSet& query, const std::string& arquivo) {
    try {
        report::DataSetRowSource registros(query);
        sheet::Save(PlanilhaExportarExcel2(registros), arquivo, FormatoDoArquivo(arquivo));
        if (ui::MessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?", ".:: Processo Concluído ::.",
                           ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
            AbrePlanilha(arquivo);
    } catch (...) {
        ui::MessageDlg("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
                       ui::MsgDlgType::Information, ui::mbOK);
    }
}

void TF_Print_Form5::exportar_pdf(report::Report& relatorio, const std::string& arquivo) {
    if (!PodeGravar(arquivo)) return;
    relatorio.prepare().savePdf(arquivo);
    ui::MessageDlg(kExportado, ui::MsgDlgType::Information, ui::mbOK);
}

void TF_Print_Form5::exportar_relatorio(db::DataSet& query, report::Report& relatorio, int numeroColunas) {
    F_RelatorioExportar = ui::CreateForm<TF_RelatorioExportar>(DonoDosFormularios(this));
    TF_RelatorioExportar* dialogo = F_RelatorioExportar;
    dialogo->Q_Registro = &query;
    dialogo->ppRelatorio = &relatorio;
    dialogo->NumeroTotalColunas = numeroColunas;
    try {
        dialogo->ShowModal();
    } catch (...) {
        F_RelatorioExportar = nullptr;
        dialogo->Free();
        throw;
    }
    F_RelatorioExportar = nullptr;
    dialogo->Free();
}

void TF_Print_Form5::AbrePlanilha(const std::string& arquivo) {
    if (AbreExcel(arquivo)) return;
    if (AbreOpenOffice(arquivo)) return;
    ui::MessageBox("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!",
                   ".:: Advertência ::.", ui::MB_ICONWARNING);
}

// The desktop's opener hands the file to the spreadsheet program the user chose for it. It
// ends at once when it found one; a non-zero end means it found none.
bool TF_Print_Form5::AbreExcel(const std::string& arquivo) {
    // Owned by the application: an opener that keeps running outlives this call.
    auto* opener = new QProcess(qApp);
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    opener->start(QString::fromStdString(ComandoAbrePlanilha), {QString::fromStdString(arquivo)});
    if (!opener->waitForStarted(5000)) {
        opener->deleteLater();
        return false;
    }
    // Still running after a while: it is the program itself, showing the file.
    if (!opener->waitForFinished(10000)) return true;
    return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}

bool TF_Print_Form5::AbreOpenOffice(const std::string& arquivo) {
    return QProcess::startDetached(QString::fromStdString(ComandoAbreOpenOffice),
                                   {QStringLiteral("--calc"), QString::fromStdString(arquivo)});
}
