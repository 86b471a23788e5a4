/*
 * Sets up what the library's screens share and prepares a database session that Database1 opens
 * itself. The constructor creates the language dispatcher, the database, the grid localizer and
 * the style repository, then loads the grid translations. Queries name the database as
 * "Data_Base", and AplicaEstiloWindowsStandard finds the styles through the global
 * DataModule_Library. After a connection, Database1AfterConnect enables the role, then sets the
 * NLS parameters, then the company.
 */
#include "frame/U_Datamodule_Library.h"

#include <QSettings>
#include <QStandardPaths>
#include <filesystem>

#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/Query.h"
#include "platform/ui/Grid.h"

TDataModule_Library* DataModule_Library = nullptr;

namespace {

constexpr const char* B_SetNls = "BEGIN ORVEK.SET_NLS_PARAMETERS; END;";
constexpr const char* B_SetEmpresa = "BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa); END;";

TcxStyleSheet WindowsStandard() {
    const QColor branco(Qt::white), cinza(0xF0, 0xF0, 0xF0), cinzaEscuro(0xD4, 0xD0, 0xC8),
        azul(0x0A, 0x24, 0x6A), azulClaro(0xC6, 0xD3, 0xEF), preto(Qt::black);
    TcxStyleSheet s;
    s.Caption = "Windows Standard";
    s.Background = {"Verdana", 8, branco, preto, false};
    s.Content = {"Verdana", 8, branco, preto, false};
    s.ContentEven = {"Verdana", 8, branco, preto, false};
    s.ContentOdd = {"Verdana", 8, cinza, preto, false};
    s.Header = {"Tahoma", 8, cinzaEscuro, preto, false};
    s.Group = {"Tahoma", 8, cinzaEscuro, preto, true};
    s.GroupByBox = {"Tahoma", 8, cinzaEscuro, preto, false};
    s.Footer = {"Tahoma", 8, cinzaEscuro, preto, false};
    s.Selection = {"Verdana", 8, azul, branco, false};
    s.Inactive = {"Verdana", 8, azulClaro, preto, false};
    s.Indicator = {"Tahoma", 8, cinzaEscuro, preto, false};
    s.Preview = {"Verdana", 8, branco, azul, false};
    return s;
}

}  // namespace

// Copies five colours of the sheet into the grid: background and text of the content, background
// of the alternate rows, and the selection pair. The sheet's fonts and its header, group and
// footer styles are not applied here.
void AplicaEstiloWindowsStandard(ui::Grid& grade, bool bandada) {
    if (!DataModule_Library || !DataModule_Library->Main_StyleRepository) return;
    const TcxStyleRepository& r = *DataModule_Library->Main_StyleRepository;
    const TcxStyleSheet& s = bandada ? r.Default2 : r.Default;
    grade.ContentColor = s.Content.fundo;
    grade.ContentFontColor = s.Content.texto;
    grade.AlternateColor = s.ContentOdd.fundo;
    grade.SelectionColor = s.Selection.fundo;
    grade.SelectionFontColor = s.Selection.texto;
    grade.Invalidate();
}

// Each sheet is built separately, so changing Default leaves Default2 as it was.
TcxStyleRepository::TcxStyleRepository(ui::Component* owner, std::string name)
    : ui::Component(owner, std::move(name)), Default(WindowsStandard()), Default2(WindowsStandard()) {}

TDataModule_Library::TDataModule_Library(ui::Component* owner, std::string name)
    : ui::Component(owner, std::move(name)) {
    siLangDispatcher_Main = new ui::LangDispatcher(this, "siLangDispatcher_Main");
    siLangDispatcher_Main->SetActiveLanguage(ui::LangPortuguese);
    Database1 = std::make_unique<db::Database>("Data_Base");
    Database1->AfterConnect = [this](db::Database&) { Database1AfterConnect(); };
    // The library's own localizer, through its application object: another plug-in has its own.
    cxLocalizer = &ui::GridLocalizer::For(this);
    Main_StyleRepository = new TcxStyleRepository(this, "Main_StyleRepository");
    // Comes last because it uses cxLocalizer; an exception from it leaves the constructor, so no
    // data module is created.
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // The host's connection is only released, never closed.
    Database1->Close();
}

void TDataModule_Library::DataModuleCreate() { DataModuleCreate(PastaExecutavelHost()); }

// The folder must end with a separator, because the file name is appended to it directly.
void TDataModule_Library::DataModuleCreate(const std::string& pasta) {
    // A missing file leaves the grids with their built-in texts; an unreadable one raises.
    if (!cxLocalizer->LoadFromFile(pasta + "traducaodevexpress.ini")) return;
    cxLocalizer->SelectLanguage(1);
    cxLocalizer->Activate();
}

// One query runs the three statements in turn, so its SQL is cleared before each new text;
// otherwise add would append to the previous one. The password is part of the text because SET
// ROLE takes no bind variable for it.
void TDataModule_Library::Database1AfterConnect() {
    db::Query q("Data_Base");
    const std::string senha = SenhaPapelOrvekUser();
    // The password goes into the statement as a quoted name, so it cannot end it.
    if (senha.find('"') != std::string::npos)
        throw core::Exception("A senha do papel ORVEK_USER não pode conter aspas.");
    q.SQL().add("SET ROLE ORVEK_USER IDENTIFIED BY \"" + senha + "\"");
    q.ExecSQL();

    q.SQL().clear();
    q.SQL().add(B_SetNls);
    q.ExecSQL();

    q.SQL().clear();
    q.SQL().add(B_SetEmpresa);
    // A missing or non-numeric parameter selects company 1.
    const auto empresa = Database1->Params.value("DEFAULT COMPANY");
    q.ParamByName("empresa").SetAsFloat(core::StrToFloatDef(empresa.value_or(""), 1));
    q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double empresa) {
    db::Query q("Data_Base");
    q.SQL().add(B_SetEmpresa);
    q.ParamByName("empresa").SetAsFloat(empresa);
    q.ExecSQL();
}

// The link names the running program, not the library loaded into it. If it cannot be read, the
// result is the current directory, also with a trailing separator.
std::string PastaExecutavelHost() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

std::string SenhaPapelOrvekUser() {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings config(pasta + "/corvanta/corvanta.conf", QSettings::IniFormat);
    // The part before the slash is the section of the INI file, the part after it the key; an
    // absent entry gives an empty string.
    return config.value("banco/senha_papel").toString().toStdString();
}
