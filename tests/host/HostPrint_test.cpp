// corvanta-host printing every certificate export on the demo data, offscreen: the text
// capture and a picture per page; a PDF read back; the abort path; every transit guide.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

const std::string kHost = std::string(CORVANTA_BINARY_DIR) + "/host/corvanta-host";

const char* const kCertificados[] = {
    "ex_impressao_certificado_sanitario_avulso_rostani", "ex_impressao_certificado_sanitario_ulvora",
    "ex_impressao_certificado_sanitario_ulvoranorte",    "ex_impressao_certificado_sanitario_rostani",
    "ex_impressao_certificado_sanitario_quelba",         "ex_impressao_certificado_sanitario_mavesto",
    "ex_impressao_certificado_sanitario_mavesto_nerib",  "ex_impressao_certificado_sanitario_mavesto_opaleno",
    "ex_ImpressaoCertificadoSanitarioMavestoGaltera",    "ex_impressao_certificado_sanitario_jastel",
    "ex_impressao_certificado_sanitario_jastel_para",    "ex_impressao_certificado_sanitario_xarnel",
    "ex_impressao_certificado_sanitario_wescal",         "ex_impressao_certificado_sanitario_fenwa",
    "ex_impressao_certificado_sanitario_vendril",        "ex_impressao_certificado_sanitario_eskaro",
    "ex_impressao_certificado_sanitario_telvoribeef",    "ex_impressao_certificado_sanitario_ambrel_alimentos",
};

// Every run logs in as the demo user.
const testsupport::ScopedEnv kSenha("CORVANTA_SENHA", "vendas01");

std::string Le(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HostPrint, EveryCertificateExportPrintsOnTheDemoData) {
    testsupport::TempDir dir("host-print");
    std::vector<std::string> args{"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida"};
    for (const char* e : kCertificados) {
        args.push_back("--abrir");
        args.push_back(e);
    }
    auto r = testsupport::RunTool(kHost, args);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* e : kCertificados) {
        const std::string captura = Le(dir.path + "/saida/" + e + ".txt");
        EXPECT_NE(captura.find("--- página 1 ---"), std::string::npos) << e;
        EXPECT_TRUE(std::filesystem::exists(dir.path + "/saida/" + e + "-1.png")) << e;
    }
    EXPECT_NE(Le(dir.path + "/saida/ex_impressao_certificado_sanitario_mavesto.txt").find("CARNE BOVINA RESFRIADA - PICANHA"),
              std::string::npos);
    EXPECT_NE(Le(dir.path + "/saida/ex_impressao_certificado_sanitario_mavesto-chamadas.txt").find("ImpF 16,8 [comp17]"),
              std::string::npos);
}

TEST(HostPrint, APdfReadsBackWithTheCertificatesText) {
    testsupport::TempDir dir("host-pdf");
    const std::string pdf = dir.path + "/certificado.pdf";
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                          "--pdf", pdf, "--abrir", "ex_impressao_certificado_sanitario_wescal"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto texto = testsupport::RunTool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(texto.exitCode, 0) << texto.err;
    for (const char* s : {"CARNE BOVINA RESFRIADA - PICANHA", "742,500", "SIF 1234 - Corvanta Goiânia", "ROD: QWE4R56"})
        EXPECT_NE(texto.out.find(s), std::string::npos) << s << " in\n" << texto.out;
}

TEST(HostPrint, AGuidesPdfReadsBackWithItsFirmTexts) {
    testsupport::TempDir dir("host-guia-pdf");
    const std::string pdf = dir.path + "/guia.pdf";
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                          "--pdf", pdf, "--abrir", "ex_impressao_guia_transito_pirvel"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto texto = testsupport::RunTool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(texto.exitCode, 0) << texto.err;
    for (const char* s : {"CARNE BOVINA RESFRIADA - PICANHA", "PIRVEL", "S.I.F. Nº 2418", "1.847,950", "OBS: TRANSPORTE"})
        EXPECT_NE(texto.out.find(s), std::string::npos) << s << " in\n" << texto.out;
}

TEST(HostPrint, NoProductToPrintShowsTheMessageAndPrintsNothing) {
    testsupport::TempDir dir("host-aborta");
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                          "--pedidos", "1001", "--abrir", "ex_impressao_certificado_sanitario_mavesto"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Mensagem: Não há produtos para imprimir!"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Captura de texto gravada"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/saida/ex_impressao_certificado_sanitario_mavesto.txt"));
}

const char* const kGuias[] = {
    "ex_impressao_guia_transito_avulso_rostani", "ex_impressao_guia_transito_ulvora",
    "ex_impressao_guia_transito_ulvoranorte",    "ex_impressao_guia_transito_tesvar",
    "ex_impressao_guia_transito_rostanibeef",    "ex_ImpressaoGuiaTransitoQuelba",
    "ex_impressao_guia_transito_pirvel",         "ex_impressao_guia_transito_mavesto",
    "ex_impressao_guia_transito_mavesto_nerib",  "ex_ImpressaoGuiaTransitoMavestoGaltera",
    "ex_impressao_guia_transito_lumbra",         "ex_impressao_guia_transito_jastel",
    "ex_impressao_guia_transito_jastel_para",    "ex_ImpressaoGuiaTransitoHosmar",
    "ex_impressao_guia_transito_hosmar_ivreta",  "ex_impressao_guia_transito_galtera",
    "ex_impressao_guia_transito_fenwa",          "ex_impressao_guia_transito_eskaro",
    "ex_impressao_guia_transito_telvoribeef",    "ex_impressao_guia_transito_ambrel_alimentos",
};

// Every guide prints its demo load list: a page with its items, in the job of its component.
TEST(HostPrint, EveryGuideExportPrintsOnTheDemoData) {
    testsupport::TempDir dir("host-guia");
    std::vector<std::string> args{"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida"};
    for (const char* e : kGuias) {
        args.push_back("--abrir");
        args.push_back(e);
    }
    auto r = testsupport::RunTool(kHost, args);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Mensagem:"), std::string::npos) << r.out;
    for (const char* e : kGuias) {
        const std::string captura = Le(dir.path + "/saida/" + e + ".txt");
        EXPECT_NE(captura.find("--- página 1 ---"), std::string::npos) << e;
        EXPECT_NE(captura.find("CARNE BOVINA RESFRIADA - PICANHA"), std::string::npos) << e;
        EXPECT_TRUE(std::filesystem::exists(dir.path + "/saida/" + e + "-1.png")) << e;
    }
    // The large guide's frame carries the load list's vehicle.
    EXPECT_NE(Le(dir.path + "/saida/ex_impressao_guia_transito_mavesto.txt").find("ROD: QWE4R56"), std::string::npos);
}

}  // namespace

namespace {

TEST(HostPrint, TheLibraryExportsAllThirtyEightPrintsByTheirExactNames) {
    const char* const guias[] = {
        "ex_impressao_guia_transito_avulso_rostani", "ex_impressao_guia_transito_ulvora",
        "ex_impressao_guia_transito_ulvoranorte",    "ex_impressao_guia_transito_tesvar",
        "ex_impressao_guia_transito_rostanibeef",    "ex_ImpressaoGuiaTransitoQuelba",
        "ex_impressao_guia_transito_pirvel",         "ex_impressao_guia_transito_mavesto",
        "ex_impressao_guia_transito_mavesto_nerib",  "ex_ImpressaoGuiaTransitoMavestoGaltera",
        "ex_impressao_guia_transito_lumbra",         "ex_impressao_guia_transito_jastel",
        "ex_impressao_guia_transito_jastel_para",    "ex_ImpressaoGuiaTransitoHosmar",
        "ex_impressao_guia_transito_hosmar_ivreta",  "ex_impressao_guia_transito_galtera",
        "ex_impressao_guia_transito_fenwa",          "ex_impressao_guia_transito_eskaro",
        "ex_impressao_guia_transito_telvoribeef",    "ex_impressao_guia_transito_ambrel_alimentos",
    };
    auto r = testsupport::RunTool("/usr/bin/nm", {"-D", "--defined-only", std::string(CORVANTA_BINARY_DIR) + "/libs/libDiziviRador.so"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int total = 0;
    for (const char* e : kCertificados) total += r.out.find(std::string(" T ") + e + "\n") != std::string::npos;
    for (const char* e : guias) total += r.out.find(std::string(" T ") + e + "\n") != std::string::npos;
    EXPECT_EQ(total, 38);
}

}  // namespace
