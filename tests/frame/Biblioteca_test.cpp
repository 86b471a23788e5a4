// The library's life: load, DBSync, screens, LibExit, as a host drives it.
#include <gtest/gtest.h>

#include "support/DialogScript.h"
#include "HostSessao.h"
#include "frame/Biblioteca.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Erro.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Translation.h"
#include "support/TempDir.h"

#include <QLabel>
#include <fstream>

namespace {

using framefixture::HostSessao;

// A long-lived object that notes when it is freed and whether its variable was cleared first.
struct Sonda : ui::Component {
    Sonda(ui::Component* owner, std::string name, std::vector<std::string>& log, Sonda*& variavel)
        : ui::Component(owner, std::move(name)), log_(log), variavel_(variavel) {}
    ~Sonda() override { log_.push_back(Name() + (variavel_ == nullptr ? " (variável limpa)" : " (variável viva)")); }
    std::vector<std::string>& log_;
    Sonda*& variavel_;
};

class Biblioteca : public ::testing::Test {
protected:
    void Inicia(std::vector<ObjetoPermanente> antes = {}) {
        for (auto& o : ObjetosPermanentesFrame()) antes.push_back(std::move(o));
        IniciaBiblioteca("Teste", std::move(antes));
    }
    void TearDown() override { FinalizaBiblioteca(); }
    ObjetoPermanente SondaPermanente(const std::string& nome, Sonda*& variavel) {
        return {nome, [this, nome, &variavel](ui::Application* app) { variavel = new Sonda(app, nome, log_, variavel); },
                [&variavel]() -> ui::Component* { return variavel; }, [&variavel] { variavel = nullptr; }};
    }
    core::ScopedFormatSettings settings_;
    std::vector<std::string> log_;
};

TEST_F(Biblioteca, LoadCreatesTheObjectsAndSetsTheShortDateFormat) {
    core::Settings().shortDateFormat = "yyyy-mm-dd";
    Inicia();
    ASSERT_NE(F_Erro, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(F_Erro->Owner(), AplicacaoBiblioteca());
    EXPECT_EQ(DataModule_Library->Owner(), AplicacaoBiblioteca());
    EXPECT_FALSE(DataModule_Library->Database1->Connected()) << "nothing touches the database at load";
    EXPECT_EQ(core::Settings().shortDateFormat, "dd/mm/yyyy");
    EXPECT_TRUE(BibliotecaGridIniciada());
}

TEST_F(Biblioteca, DBSyncReadsTheSessionRowsInOrderAndDeletesThemWithoutCommit) {
    HostSessao host;
    host.sessionRow("*BDE*USER NAME", "VENDAS01", 4);
    host.sessionRow("*BDE*LANGUAGE", "3", 1);
    host.sessionRow("*BDE*DEFAULT COMPANY", "2", 2);
    host.sessionRow("*BDE*SERVER NAME*BDE*", "orvek", 3);
    host.sessionRow("*BDE*USER NAME", "OUTRO", 5);
    host.sessionRow("OUTRA COISA", "x", 0);
    host.conexao->begin();
    Inicia();

    SincronizaBiblioteca(host.handle());

    db::Database& banco = *DataModule_Library->Database1;
    EXPECT_EQ(banco.Params.text(), "LANGUAGE=3\nDEFAULT COMPANY=2\nSERVER NAME=orvek\nUSER NAME=VENDAS01\nUSER NAME=OUTRO\n");
    EXPECT_EQ(banco.Params.value("USER NAME"), std::optional<std::string>("VENDAS01")) << "the first of a name wins";
    EXPECT_TRUE(banco.Connected());
    EXPECT_EQ(banco.Handle(), host.conexao) << "bound to the host's own connection";
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), ui::LangEnglish);
    EXPECT_EQ(host.count("ORVEK.ORVEK_SESSION"), 1) << "only the library's rows are deleted";
    host.conexao->rollback();
    EXPECT_EQ(host.count("ORVEK.ORVEK_SESSION"), 6) << "the deletion waits for the host's commit";
}

// The text an empty grid shows (its localizer's, else the built-in one).
std::string TextoGradeVazia(ui::Component* dono) {
    auto* form = new ui::Form(dono, "F_Grade");
    auto* grade = new ui::Grid(form, form, "cxGridTV", ui::GridKind::TableView);
    grade->AddColumn("cxGridTVID", "ID", "Id");
    const std::string texto = grade->findChild<QLabel*>()->text().toStdString();
    form->Free();
    return texto;
}

TEST_F(Biblioteca, LanguageAndGridTextsBelongToTheLibraryAndEndWithLibExit) {
    testsupport::TempDir pasta("frame-lang");
    std::ofstream(pasta.file("traducaodevexpress.ini"))
        << "[English]\nGridNoData=<No data>\n[Español]\nGridNoData=<No hay datos>\n";
    HostSessao host;
    host.sessionRow("*BDE*LANGUAGE", "3", 1);
    Inicia();
    DataModule_Library->DataModuleCreate(pasta.path + "/");
    SincronizaBiblioteca(host.handle());
    ui::Application* biblioteca = AplicacaoBiblioteca();
    ASSERT_EQ(biblioteca->Language(), ui::LangEnglish);
    ASSERT_EQ(TextoGradeVazia(biblioteca), "<No hay datos>");

    {
        // The stock plug-in, loaded beside this one, with a data module of its own.
        ui::Application estoque("Estoque");
        TDataModule_Library modulo(&estoque);
        EXPECT_EQ(modulo.siLangDispatcher_Main->ActiveLanguage(), ui::LangPortuguese) << "not the other library's";
        EXPECT_FALSE(modulo.cxLocalizer->Active());
        EXPECT_EQ(TextoGradeVazia(&estoque), "<Não há dados para exibir>");
        modulo.siLangDispatcher_Main->SetActiveLanguage(ui::LangSpanish);
        EXPECT_EQ(biblioteca->Language(), ui::LangEnglish) << "each library keeps its own";
    }
    EXPECT_EQ(ui::ActiveLanguage(), ui::LangPortuguese) << "nothing leaked into the process";
    EXPECT_EQ(TextoGradeVazia(nullptr), "<Não há dados para exibir>");

    FinalizaBiblioteca();
    EXPECT_EQ(biblioteca->Language(), ui::LangPortuguese) << "LibExit resets the language";
    EXPECT_FALSE(biblioteca->Localizer().Active()) << "and the grid texts";
    EXPECT_EQ(TextoGradeVazia(biblioteca), "<Não há dados para exibir>");
}

TEST_F(Biblioteca, LanguageIsPortugueseWhenAbsentOrNotANumber) {
    struct { const char* value; int expected; const char* why; } cases[] = {
        {nullptr, ui::LangPortuguese, "no LANGUAGE row"},
        {"abc", ui::LangPortuguese, "not a number"},
        {"2", ui::LangSpanish, "Spanish"},
    };
    Inicia();
    for (auto& c : cases) {
        HostSessao host;
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(ui::LangEnglish);
        if (c.value) host.sessionRow("*BDE*LANGUAGE", c.value, 1);
        SincronizaBiblioteca(host.handle());
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), c.expected) << c.why;
    }
}

TEST_F(Biblioteca, ASecondDBSyncReadsNothingAndFallsBackToPortuguese) {
    HostSessao host;
    host.sessionRow("*BDE*LANGUAGE", "2", 1);
    host.sessionRow("*BDE*PASSWORD", "segredo", 2);
    Inicia();
    SincronizaBiblioteca(host.handle());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), ui::LangSpanish);
    db::Query aberta("Data_Base");
    aberta.SQL().add("SELECT * FROM ORVEK_FIS.EMPRESA");
    aberta.Open();
    SincronizaBiblioteca(host.handle());
    EXPECT_FALSE(aberta.Active()) << "every dataset on Data_Base is closed first";
    EXPECT_TRUE(DataModule_Library->Database1->Params.empty());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), ui::LangPortuguese);
    EXPECT_TRUE(DataModule_Library->Database1->Connected());
}

TEST_F(Biblioteca, DBSyncDoesNotRunTheAfterConnectSteps) {
    HostSessao host;
    host.sessionRow("*BDE*DEFAULT COMPANY", "2", 1);
    Inicia();
    SincronizaBiblioteca(host.handle());
    auto* sessao = db::oracle::EmbeddedSession(*host.conexao);
    EXPECT_EQ(sessao->company, 1) << "the company stays the host's";
    EXPECT_FALSE(sessao->roleEnabled);
}

TEST_F(Biblioteca, TheClockCheckPassesAtExactlyThreeHours) {
    const core::DateTime local = core::EncodeDateTime(2026, 3, 10, 12, 0, 0);
    const double umSegundo = 1.0 / 86400;
    struct { double diff; bool ok; const char* why; } cases[] = {
        {0.125, true, "exactly 3 hours ahead"},
        {-0.125, true, "exactly 3 hours behind"},
        {0.125 + umSegundo, false, "a second more ahead"},
        {-0.125 - umSegundo, false, "a second more behind"},
        {0, true, "same time"},
    };
    for (auto& c : cases)
        EXPECT_EQ(RelogioServidorConfere(local + c.diff, local), c.ok) << c.why;
}

class Tela : public ui::Form {
public:
    explicit Tela(ui::Component* owner) : ui::Form(owner, "F_Tela") {}
};

TEST_F(Biblioteca, ExibeFormularioWarnsInsteadOfShowingWhenTheClocksDisagree) {
    HostSessao host;
    Inicia();
    SincronizaBiblioteca(host.handle());
    const core::DateTime servidor = core::EncodeDateTime(2026, 3, 10, 12, 0, 0);
    db::oracle::EmbeddedSession(*host.conexao)->clock = std::make_shared<core::FixedClock>(servidor);
    auto local = std::make_shared<core::FixedClock>(servidor + 0.125);
    core::ScopedClock relogio(local);

    {
        testsupport::DialogScript script;
        script.Modal("F_Tela", ui::mrOk);
        Tela* f = ui::CreateForm<Tela>(AplicacaoBiblioteca());
        f->ClearOnFree(f);
        ExibeFormulario(f, true);
        EXPECT_EQ(f, nullptr) << "the form is freed after its modal run";
    }
    {
        local->set(servidor + 0.125 + 1.0 / 86400);
        testsupport::DialogScript script;
        script.Answer("Data/hora do servidor é muito diferente do computador local.", ui::mrOk);
        Tela* f = ui::CreateForm<Tela>(AplicacaoBiblioteca());
        f->ClearOnFree(f);
        ExibeFormulario(f, true);
        EXPECT_EQ(f, nullptr) << "the refused form is freed too";
        EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning);
    }
    {
        local->set(servidor + 5);
        Tela* f = ui::CreateForm<Tela>(AplicacaoBiblioteca());
        ExibeFormulario(f, false);
        EXPECT_TRUE(f->Visible()) << "modeless: no clock comparison, the form stays";
        EXPECT_EQ(f->Owner(), AplicacaoBiblioteca());
    }
}

TEST_F(Biblioteca, ModelessOpeningFailsWhenTheLibraryIsNotBound) {
    Inicia();
    Tela* f = ui::CreateForm<Tela>(AplicacaoBiblioteca());
    EXPECT_THROW(ExibeFormulario(f, false), std::exception);
}

TEST_F(Biblioteca, LibExitFreesInCreationOrderAndClearsEachVariableFirst) {
    Sonda* a = nullptr;
    Sonda* b = nullptr;
    Inicia({SondaPermanente("F_PesquisaGlobal", a), SondaPermanente("F_PesquisaGlobal2", b)});
    F_Erro->FreeNotification([this] { log_.push_back(std::string("F_Erro") + (F_Erro ? " (variável viva)" : " (variável limpa)")); });
    DataModule_Library->FreeNotification([this] {
        log_.push_back(std::string("DataModule_Library") + (DataModule_Library ? " (variável viva)" : " (variável limpa)"));
    });
    FinalizaBiblioteca();
    EXPECT_EQ(log_, (std::vector<std::string>{"F_PesquisaGlobal (variável limpa)", "F_PesquisaGlobal2 (variável limpa)",
                                              "F_Erro (variável limpa)", "DataModule_Library (variável limpa)"}));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_FALSE(BibliotecaGridIniciada());
}

TEST_F(Biblioteca, LibExitFreesTheScreensLeftOpenBeforeTheDataModule) {
    HostSessao host;
    Inicia();
    SincronizaBiblioteca(host.handle());
    Tela* lista = ui::CreateForm<Tela>(AplicacaoBiblioteca());
    lista->ClearOnFree(lista);
    ExibeFormulario(lista, false);
    bool moduloVivo = false;
    lista->FreeNotification([&] { moduloVivo = DataModule_Library != nullptr; });
    FinalizaBiblioteca();
    EXPECT_EQ(lista, nullptr);
    EXPECT_TRUE(moduloVivo) << "the modeless screen went while the data module still existed";
    EXPECT_EQ(host.value("SELECT 1 FROM DUAL").toInt(), 1) << "the host's connection stays open";
}

}  // namespace

namespace {

TEST_F(Biblioteca, ALongLivedObjectFreedElsewhereLeavesNoDanglingVariable) {
    Inicia();
    F_Erro->Free();
    EXPECT_EQ(F_Erro, nullptr);
    FinalizaBiblioteca();
    EXPECT_EQ(DataModule_Library, nullptr);
}

}  // namespace

namespace {

TEST_F(Biblioteca, AFailedLoadIsRaisedByDBSyncInsteadOfEndingTheHost) {
    framefixture::HostSessao host;
    Inicia();
    RegistraFalhaCarga("Arquivo de tradução ilegível");
    try {
        SincronizaBiblioteca(host.handle());
        ADD_FAILURE() << "DBSync went through";
    } catch (const core::Exception& e) {
        EXPECT_STREQ(e.what(), "Arquivo de tradução ilegível");
    }
    RegistraFalhaCarga("");
    EXPECT_NO_THROW(SincronizaBiblioteca(host.handle()));
}

}  // namespace
