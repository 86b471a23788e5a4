// corvanta-host printing every certificate export on the demo data, offscreen: the text
// capture and a picture per page; a PDF read back; the abort path; every transit guide.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/HostSession.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "support/CupsScheduler.h"
#include "support/PdfText.h"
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

// The words of each page of a text capture ("--- página N ---" then "NN|row" lines).
std::vector<std::vector<std::string>> PalavrasPorPagina(const std::string& captura) {
    std::vector<std::vector<std::string>> paginas;
    std::istringstream in(captura);
    std::string linha;
    while (std::getline(in, linha)) {
        if (linha.rfind("--- página", 0) == 0) {
            paginas.emplace_back();
            continue;
        }
        const auto barra = linha.find('|');
        if (paginas.empty() || barra == std::string::npos || barra == 0 ||
            linha.find_first_not_of("0123456789") != barra)
            continue;
        std::istringstream palavras(linha.substr(barra + 1));
        std::string p;
        while (palavras >> p) paginas.back().push_back(p);
    }
    return paginas;
}

// What the lots carry: the stamped count and the highest number of each document kind.
struct Carimbos {
    int carimbados = 0;
    int maiorCertificado = 0;
};

Carimbos LeCarimbos(const std::string& banco) {
    host::SessionSettings s;
    s.banco = banco;
    s.senha = "vendas01";
    host::HostSession sessao(s);
    db::Query q(sessao.Database().DatabaseName);
    q.SQL().add("SELECT COUNT(TIPO_DOCUMENTO) CARIMBADOS, NVL(MAX(CASE WHEN TIPO_DOCUMENTO = 'C' THEN NUMERO_DOCUMENTO END), 0) MAIOR"
                "  FROM ORVEK_PCP.LOTE_ENTRADA");
    q.Open();
    return {q.FieldByName("CARIMBADOS").AsInteger(), q.FieldByName("MAIOR").AsInteger()};
}

// The lots are stamped in the host's transaction and committed once the output exists: a PDF
// that cannot be written leaves them as they were; each print takes the next number.
TEST(HostPrint, LotsAreStampedOnlyOnceTheOutputExistsEachPrintWithItsOwnNumber) {
    ui::Application::EnsureQApplication();
    testsupport::TempDir dir("host-carimbos");
    const std::string banco = dir.path + "/demo.db";
    const Carimbos antes = LeCarimbos(banco);
    const char* const e = "ex_impressao_certificado_sanitario_mavesto";

    auto falha = testsupport::RunTool(kHost, {"--sem-tela", "--banco", banco, "--imagens", dir.path + "/saida", "--pdf",
                                              dir.path + "/nao/existe/certificado.pdf", "--abrir", e});
    EXPECT_NE(falha.exitCode, 0) << falha.out;
    const Carimbos aposFalha = LeCarimbos(banco);
    EXPECT_EQ(aposFalha.carimbados, antes.carimbados) << "no output, no stamp";
    EXPECT_EQ(aposFalha.maiorCertificado, antes.maiorCertificado);

    for (int vez = 1; vez <= 2; ++vez) {
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", banco, "--imagens", dir.path + "/saida", "--abrir", e});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const Carimbos depois = LeCarimbos(banco);
        EXPECT_GT(depois.carimbados, antes.carimbados);
        EXPECT_EQ(depois.maiorCertificado, antes.maiorCertificado + vez) << "print " << vez;
    }
}

// A load list without items: a plain message, nothing printed, no database error shown.
TEST(HostPrint, AnEmptyLoadListSaysThereIsNothingToPrintAndPrintsNothing) {
    testsupport::TempDir dir("host-vazia");
    for (const char* e : {"ex_impressao_certificado_sanitario_xarnel", "ex_impressao_guia_transito_lumbra",
                          "ex_impressao_guia_transito_pirvel", "ex_impressao_certificado_sanitario_ulvora",
                          "ex_impressao_guia_transito_ulvora", "ex_ImpressaoGuiaTransitoHosmar"}) {
        SCOPED_TRACE(e);
        const std::string pdf = dir.path + "/" + e + ".pdf";
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                              "--pedidos", "1001", "--pdf", pdf, "--abrir", e});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Mensagem: Não há produtos para imprimir!"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("ORA-"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("ORA-"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path + "/saida/" + e + ".txt"));
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

// Every export written to a PDF holds, page by page, every word its text capture shows: nothing
// falls off the paper, whatever the layout's page and fonts.
TEST(HostPrint, EveryExportsPdfHoldsEveryTextOfItsCapture) {
    testsupport::TempDir dir("host-pdf-todas");
    std::vector<std::string> exportacoes(std::begin(kCertificados), std::end(kCertificados));
    exportacoes.insert(exportacoes.end(), std::begin(kGuias), std::end(kGuias));
    for (const std::string& e : exportacoes) {
        SCOPED_TRACE(e);
        const std::string pdf = dir.path + "/" + e + ".pdf";
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                              "--pdf", pdf, "--abrir", e});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const auto paginas = PalavrasPorPagina(Le(dir.path + "/saida/" + e + ".txt"));
        ASSERT_FALSE(paginas.empty());
        for (std::size_t p = 0; p < paginas.size(); ++p) {
            const std::string n = std::to_string(p + 1);
            auto texto = testsupport::RunTool("/usr/bin/pdftotext", {"-layout", "-f", n, "-l", n, pdf, "-"});
            ASSERT_EQ(texto.exitCode, 0) << texto.err;
            for (const std::string& palavra : paginas[p])
                EXPECT_NE(texto.out.find(palavra), std::string::npos) << "page " << n << ": " << palavra << " in\n" << texto.out;
        }
    }
}


// --imprimir without a display prints: to the printer last chosen for certificates and guides,
// else the default queue. What reaches the queue holds every word of the capture, page by
// page, on the clerk's PDF printer (A4 by default).
TEST(HostPrint, ImprimirWithoutADisplayPrintsWholePagesThroughThePrintService) {
    testsupport::CupsScheduler cups;
    if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
    cups.AddPdfQueue("PDF", {"A4", "A3", "Letter", "Legal"}, true);
    testsupport::TempDir dir("host-imprimir");
    const testsupport::ScopedEnv cache("XDG_CACHE_HOME", dir.path + "/cache");
    for (const char* e : {"ex_impressao_certificado_sanitario_ulvora", "ex_impressao_guia_transito_rostanibeef",
                          "ex_impressao_certificado_sanitario_xarnel"}) {
        SCOPED_TRACE(e);
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                              "--imprimir", "--abrir", e});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const auto aceita = r.out.find("Impressão aceita pela impressora PDF (trabalho ");
        ASSERT_NE(aceita, std::string::npos) << r.out;
        const int job = std::stoi(r.out.substr(aceita + std::string("Impressão aceita pela impressora PDF (trabalho ").size()));
        ASSERT_TRUE(cups.WaitJob("PDF", job));
        const std::string pdf = cups.JobFile("PDF");
        const auto paginas = PalavrasPorPagina(Le(dir.path + "/saida/" + std::string(e) + ".txt"));
        ASSERT_EQ(testsupport::PdfPages(pdf), static_cast<int>(paginas.size()));
        for (std::size_t p = 0; p < paginas.size(); ++p) {
            const auto lidas = testsupport::Words(testsupport::PdfText(pdf, static_cast<int>(p) + 1));
            for (const std::string& palavra : paginas[p]) EXPECT_TRUE(lidas.count(palavra)) << "page " << p + 1 << ": " << palavra;
        }
    }
}

TEST(HostPrint, ImprimirWithoutADisplayOrAPrinterRefusesWithAMessage) {
    testsupport::CupsScheduler cups;
    if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
    testsupport::TempDir dir("host-sem-impressora");
    const testsupport::ScopedEnv cache("XDG_CACHE_HOME", dir.path + "/cache");
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                          "--imprimir", "--abrir", "ex_impressao_certificado_sanitario_ulvora"});
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.err.find("Não há impressora para imprimir"), std::string::npos) << r.out << r.err;
    // A queue that refuses jobs is told, and nothing is printed.
    cups.AddPdfQueue("PDF", {"A4"}, true);
    cups.Reject("PDF");
    r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                     "--imprimir", "--abrir", "ex_impressao_certificado_sanitario_ulvora"});
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.err.find("A impressora \"PDF\" não está aceitando trabalhos"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(cups.JobCount("PDF"), 0);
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
