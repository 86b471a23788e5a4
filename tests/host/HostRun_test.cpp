// corvanta-host as the README runs it: without a display, on a demo database of its own.
#include <gtest/gtest.h>

#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

const std::string kHost = std::string(CORVANTA_BINARY_DIR) + "/host/corvanta-host";

TEST(HostRun, RunsTheWholeRoadOffscreenAndNeverShowsTheCredentials) {
    testsupport::TempDir folder("host-run");
    const std::string& dir = folder.path;
    testsupport::ScopedEnv senha("CORVANTA_SENHA", "SenhaSecreta123");
    const std::vector<std::string> args{"--sem-tela", "--banco", dir + "/demo.db", "--imagens", dir + "/telas"};

    auto first = testsupport::RunTool(kHost, args);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    for (const char* line : {"Banco de demonstração criado", "DBSync concluído.", "Lista de pedidos aberta (Ex_F_DigitacaoPedido).",
                             "tela-1-F_DigitacaoPedido.png", "localiza-1-F_DigitacaoPedido.png", "LibExit concluído.",
                             "Biblioteca descarregada."})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << " in\n" << first.out;
    auto second = testsupport::RunTool(kHost, args);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("Banco aberto"), std::string::npos) << second.out;

    for (const auto* r : {&first, &second}) {
        EXPECT_EQ(r->out.find("SenhaSecreta123"), std::string::npos);
        EXPECT_EQ(r->err.find("SenhaSecreta123"), std::string::npos);
        EXPECT_EQ(r->out.find("VENDAS01"), std::string::npos) << "the session user is not shown";
        EXPECT_EQ(r->err.find("dxFinalize"), std::string::npos);
    }
}

TEST(HostRun, ABadOptionShowsTheUsage) {
    auto r = testsupport::RunTool(kHost, {"--idioma", "9"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Valor inválido para --idioma: 9"), std::string::npos);
    EXPECT_NE(r.err.find("Uso: corvanta-host"), std::string::npos);
}

}  // namespace
