// corvanta-host as the README runs it: without a display, on a demo database of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/db/Driver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "server/Database.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// Starts the host as a separate process and checks its whole run from outside: console text, exit
// codes, the pictures it writes and the traces it leaves in the database. One test runs it twice
// on the same file, first creating and then reopening the demo database. Another makes the login
// or the library load fail, then uses SessionRows and FileBytes to confirm that neither session
// rows nor the password remain. Exit code 1 stands for a failed run and 2 for a wrong option.
const std::string kHost = std::string(CORVANTA_BINARY_DIR) + "/host/corvanta-host";

TEST(HostRun, RunsTheWholeRoadOffscreenAndNeverShowsTheCredentials) {
    testsupport::TempDir folder("host-run");
    const std::string& dir = folder.path;
    testsupport::ScopedEnv senha("CORVANTA_SENHA", "vendas01");  // the demo user's password
    // Both runs share these arguments, so the second finds the database that the first created.
    const std::vector<std::string> args{"--sem-tela", "--banco", dir + "/demo.db", "--imagens", dir + "/telas"};

    auto first = testsupport::RunTool(kHost, args);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    for (const char* line : {"Banco de demonstração criado", "DBSync concluído.", "Lista de pedidos aberta (Ex_F_DigitacaoPedido).",
                             "tela-1-F_DigitacaoPedido.png", "localiza-1-F_DigitacaoPedido.png", "-F_DigitacaoPedidoDetalhe.png", "-F_DigitacaoPedidoDetalheProduto.png",
                             "LibExit concluído.",
                             "Biblioteca descarregada."})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << " in\n" << first.out;
    auto second = testsupport::RunTool(kHost, args);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("Banco aberto"), std::string::npos) << second.out;

    // Four streams are searched, two for each run. The search is case-sensitive, so the password
    // and the user name, which differ only in case here, are looked for separately.
    for (const auto* r : {&first, &second}) {
        EXPECT_EQ(r->out.find("vendas01"), std::string::npos);
        EXPECT_EQ(r->err.find("vendas01"), std::string::npos);
        EXPECT_EQ(r->out.find("VENDAS01"), std::string::npos) << "the session user is not shown";
        EXPECT_EQ(r->err.find("dxFinalize"), std::string::npos);
    }
    // The pictures show customers and amounts: the folder made for them and each of them are
    // the owner's only.
    struct stat st {};
    ASSERT_EQ(stat((dir + "/telas").c_str(), &st), 0);
    // The mask drops the file type bits that stat returns along with the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/telas")) {
        ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
        ++pictures;
    }
    // An empty folder would pass the loop without a single check.
    EXPECT_GT(pictures, 0);
}

// Reads raw bytes, so text can be found inside a binary file. A file that does not exist gives an
// empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Logs in directly with the given password and counts the hand-over rows. The cast is unchecked
// and relies on the "embedded" driver returning an EmbeddedConnection; c keeps ownership, so e
// must not outlive it.
int SessionRows(const std::string& file, const std::string& password) {
    auto c = db::FindDriver("embedded")->connect(
        {{"DATABASE NAME", file}, {"USER NAME", "VENDAS01"}, {"PASSWORD", password}});
    auto* e = static_cast<db::oracle::EmbeddedConnection*>(c.get());
    return static_cast<int>(e->engine().value("SELECT COUNT(*) FROM ORVEK.ORVEK_SESSION").toInt64());
}

TEST(HostRun, AWrongPasswordOrAFailedLoadLeavesNoHandOverBehind) {
    testsupport::TempDir folder("host-run");
    const std::string banco = folder.file("demo.db");
    // A distinctive password, so that finding it in the output or in the file's bytes cannot be a
    // coincidence.
    const std::string senha = "Senha-Do-Host-5521";
    server::DatabaseOptions o;
    o.path = banco;
    o.userPasswords = {{"VENDAS01", senha}};
    // Creating the database beforehand gives its user this password, so the host opens an existing
    // file in both cases.
    server::Database::Create(o);
    // The entries hold borrowed pointers; senha is declared earlier and outlives them.
    struct {
        const char* senha;
        std::vector<std::string> extra;
        const char* message;
        const char* why;
    } cases[] = {
        {"errada", {}, "ORA-01017", "the host's own login is refused"},
        {senha.c_str(), {"--biblioteca", folder.file("nao-existe.so")}, "Não foi possível carregar a biblioteca",
         "the plug-in does not load after the rows were written"},
    };
    for (const auto& c : cases) {
        testsupport::ScopedEnv env("CORVANTA_SENHA", c.senha);
        std::vector<std::string> args{"--sem-tela", "--banco", banco, "--imagens", folder.file("telas")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = testsupport::RunTool(kHost, args);
        EXPECT_EQ(r.exitCode, 1) << c.why << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.why << "\n" << r.err;
        // Searches for the password this case supplied, right or wrong: neither may be echoed.
        EXPECT_EQ((r.out + r.err).find(c.senha), std::string::npos) << c.why;
        // Always logs in with the real password, as the first case's one would be refused here
        // too.
        EXPECT_EQ(SessionRows(banco, senha), 0) << c.why;
        // Recent writes may still sit in the write-ahead log beside the database, so both files
        // are searched.
        for (const char* sufixo : {"", "-wal"})
            EXPECT_EQ(FileBytes(banco + sufixo).find(senha), std::string::npos) << c.why << " demo.db" << sufixo;
    }
}

// The option is rejected with its value named, followed by the usage text.
TEST(HostRun, ABadOptionShowsTheUsage) {
    auto r = testsupport::RunTool(kHost, {"--idioma", "9"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Valor inválido para --idioma: 9"), std::string::npos);
    EXPECT_NE(r.err.find("Uso: corvanta-host"), std::string::npos);
}

}  // namespace
