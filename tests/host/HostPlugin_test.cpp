// The host's road with the built plug-in: dlopen, DBSync on an embedded session, LibExit,
// dlclose.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <fstream>
#include <functional>
#include <iterator>

#include "host/HostSession.h"
#include "host/PluginLibrary.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "server/Database.h"
#include "support/TempDir.h"

namespace {

const std::string kLibrary = std::string(CORVANTA_BINARY_DIR) + "/libs/libDiziviRador.so";

class HostPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        host::SessionSettings s;
        s.banco = pasta_.path + "/demo.db";
        s.idioma = 2;
        s.senha = "vendas01";  // the demo user's password
        session_ = std::make_unique<host::HostSession>(s);
    }
    int SessionRows() {
        db::Query q("Host_Base");
        q.SQL().add("SELECT COUNT(*) N FROM ORVEK.ORVEK_SESSION WHERE NAME LIKE '*BDE*%'");
        q.Open();
        return static_cast<int>(q.FieldByName("N").AsInteger());
    }
    testsupport::TempDir pasta_{"host-test"};
    std::unique_ptr<host::HostSession> session_;
};

TEST_F(HostPlugin, TheHostBuildsTheDemoDatabaseAndLeavesItsParameters) {
    EXPECT_TRUE(session_->BancoCriado());
    EXPECT_EQ(session_->Usuario(), "VENDAS01");
    session_->GravaParametrosSessao();
    session_->GravaParametrosSessao();  // a second run replaces the rows
    db::Query q("Host_Base");
    q.SQL().add("SELECT NAME, C_VALUE FROM ORVEK.ORVEK_SESSION ORDER BY N_VALUE");
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) rows.push_back(q.Fields(0).AsString() + "=" + q.Fields(1).AsString());
    EXPECT_EQ(rows, (std::vector<std::string>{"*BDE*LANGUAGE=2", "*BDE*DEFAULT COMPANY=1",
                                              "*BDE*SERVER NAME=" + pasta_.path + "/demo.db", "*BDE*USER NAME=VENDAS01",
                                              "*BDE*PASSWORD=vendas01"}));
    session_->DescartaParametrosSessao();
    EXPECT_EQ(SessionRows(), 0);
}

// What the database file and its journal hold, as bytes.
std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(HostHandOver, ThePasswordNeverReachesTheFileAndOnlyTheOwnerMayReadIt) {
    ui::Application::EnsureQApplication();
    testsupport::TempDir pasta("host-test");
    const std::string arquivo = pasta.file("demo.db");
    const std::string senha = "Segredo-Do-Host-7319";
    server::DatabaseOptions o;
    o.path = arquivo;
    o.userPasswords = {{"VENDAS01", senha}};
    server::Database::Create(o);
    host::SessionSettings s;
    s.banco = arquivo;
    s.senha = senha;
    host::HostSession session(s);
    session.GravaParametrosSessao();

    // What a host killed at this moment leaves: nothing another session sees, nothing in the files.
    db::Database espia("Espia");
    espia.DriverName = "embedded";
    espia.Params.setValue("DATABASE NAME", arquivo);
    espia.Params.setValue("USER NAME", "VENDAS01");
    espia.Params.setValue("PASSWORD", senha);
    espia.Open();
    db::Query q(espia.DatabaseName);
    q.SQL().add("SELECT COUNT(*) N FROM ORVEK.ORVEK_SESSION");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 0) << "the rows are not committed";
    q.Close();
    for (const char* sufixo : {"", "-wal", "-shm"}) {
        EXPECT_EQ(FileBytes(arquivo + sufixo).find(senha), std::string::npos) << "demo.db" << sufixo;
        struct stat st {};
        ASSERT_EQ(::stat((arquivo + sufixo).c_str(), &st), 0) << "demo.db" << sufixo;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "demo.db" << sufixo;
    }
    session.DescartaParametrosSessao();
    espia.Close();
}

TEST_F(HostPlugin, LoadBindAndUnloadCleanly) {
    session_->GravaParametrosSessao();
    ASSERT_EQ(SessionRows(), 5);
    testing::internal::CaptureStderr();
    {
        host::PluginLibrary lib;
        lib.Load(kLibrary);
        auto dbsync = reinterpret_cast<host::DBSyncFn>(lib.Require("DBSync"));
        auto libexit = reinterpret_cast<host::LibExitFn>(lib.Require("LibExit"));
        dbsync(nullptr, session_->Handle(), nullptr);
        EXPECT_EQ(SessionRows(), 0) << "the plug-in read and deleted the host's rows";
        libexit();
        EXPECT_NO_THROW(lib.Unload());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The host's session outlives the plug-in.
    EXPECT_EQ(SessionRows(), 0);
    session_->GravaParametrosSessao();
    EXPECT_EQ(SessionRows(), 5);
}

TEST_F(HostPlugin, TheLibraryCanBeLoadedAgainAfterUnloading) {
    for (int vez = 0; vez < 2; ++vez) {
        session_->GravaParametrosSessao();
        host::PluginLibrary lib;
        lib.Load(kLibrary);
        reinterpret_cast<host::DBSyncFn>(lib.Require("DBSync"))(nullptr, session_->Handle(), nullptr);
        EXPECT_EQ(SessionRows(), 0) << "load " << vez;
        reinterpret_cast<host::LibExitFn>(lib.Require("LibExit"))();
        lib.Unload();
    }
}

TEST_F(HostPlugin, UnloadingWithoutLibExitIsReportedNotThrown) {
    testing::internal::CaptureStderr();
    host::PluginLibrary lib;
    lib.Load(kLibrary);
    EXPECT_NO_THROW(lib.Unload());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Need call dxFinalize before free library!\n");
}

TEST_F(HostPlugin, DBSyncErrorsReachTheHostAsPlatformExceptions) {
    host::PluginLibrary lib;
    lib.Load(kLibrary);
    auto dbsync = reinterpret_cast<host::DBSyncFn>(lib.Require("DBSync"));
    {
        db::Query q("Host_Base");
        q.SQL().add("DROP TABLE ORVEK.ORVEK_SESSION");
        q.ExecSQL();
    }
    EXPECT_THROW(dbsync(nullptr, session_->Handle(), nullptr), core::DatabaseError);
    reinterpret_cast<host::LibExitFn>(lib.Require("LibExit"))();
    lib.Unload();
}

TEST_F(HostPlugin, AMissingLibraryOrExportIsNamed) {
    host::PluginLibrary lib;
    try {
        lib.Load(pasta_.path + "/naoexiste.so");
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Não foi possível carregar a biblioteca"), std::string::npos);
    }
    lib.Load(kLibrary);
    EXPECT_EQ(lib.Find("Ex_F_Inexistente"), nullptr);
    EXPECT_THROW(lib.Require("Ex_F_Inexistente"), core::Exception);
    reinterpret_cast<host::LibExitFn>(lib.Require("LibExit"))();
}

}  // namespace

namespace {

// A copy of the plug-in changed by `muda`, written into `pasta`.
std::string CopiaAlterada(const testsupport::TempDir& pasta, const std::string& nome,
                          const std::function<void(std::string&)>& muda) {
    static const std::string original = [] {
        std::ifstream in(kLibrary, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    std::string bytes = original;
    muda(bytes);
    const std::string caminho = pasta.file(nome);
    std::ofstream(caminho, std::ios::binary) << bytes;
    return caminho;
}

}  // namespace

TEST(PluginFile, ACutOrForeignFileIsRefusedWithAMessageBeforeTheLoaderSeesIt) {
    testsupport::TempDir pasta("plugin-file");
    struct Caso {
        std::string nome;
        std::function<void(std::string&)> muda;
        const char* motivo;
    } casos[] = {
        {"metade.so", [](std::string& b) { b.resize(b.size() / 2); }, "o arquivo está incompleto"},
        {"quase.so", [](std::string& b) { b.resize(b.size() - 4096); }, "o arquivo está incompleto"},
        {"cabecalho.so", [](std::string& b) { b.resize(40); }, "o arquivo está incompleto"},
        {"vazio.so", [](std::string& b) { b.clear(); }, "o arquivo está incompleto"},
        {"texto.so", [](std::string& b) { b = std::string(8192, 'x'); }, "o arquivo não é uma biblioteca compartilhada"},
        {"leia-me.txt", [](std::string& b) { b = "Açougue São Jorge\n"; }, "o arquivo não é uma biblioteca compartilhada"},
        {"ELF.txt", [](std::string& b) { b = "ELF\n"; }, "o arquivo não é uma biblioteca compartilhada"},
        {"outra.so", [](std::string& b) { b.resize(4096); b[18] = static_cast<char>(183); b[19] = 0; }, "a biblioteca não é desta máquina"},
        {"classe.so", [](std::string& b) { b.resize(4096); b[4] = 1; }, "a biblioteca não é desta máquina"},
        {"executavel.so", [](std::string& b) { b.resize(4096); b[16] = 2; b[17] = 0; }, "o arquivo não é uma biblioteca compartilhada"},
    };
    for (const auto& c : casos) {
        const std::string caminho = CopiaAlterada(pasta, c.nome, c.muda);
        host::PluginLibrary biblioteca;
        try {
            biblioteca.Load(caminho);
            ADD_FAILURE() << c.nome << " was loaded";
        } catch (const core::Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Não foi possível carregar a biblioteca " + caminho + ": " + c.motivo + ".");
        }
        EXPECT_FALSE(biblioteca.Loaded()) << c.nome;
    }
    host::PluginLibrary biblioteca;
    EXPECT_THROW(biblioteca.Load(pasta.file("nao-existe.so")), core::Exception);
}

namespace {

TEST(HostBanco, AnEmptyFileIsSaidEmptyAndNothingIsWrittenIntoIt) {
    ui::Application::EnsureQApplication();
    testsupport::TempDir pasta("host-vazio");
    const std::string arquivo = pasta.file("vazio.db");
    std::ofstream(arquivo).close();
    host::SessionSettings s;
    s.banco = arquivo;
    try {
        host::HostSession session(s);
        ADD_FAILURE() << "an empty file was opened as a database";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("está vazio (0 bytes)"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("ORA-01017"), std::string::npos) << e.what();
    }
    struct stat st {};
    ASSERT_EQ(stat(arquivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0) << "no catalog was written into it";
}

}  // namespace
