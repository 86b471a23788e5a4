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
#include "support/PdfWords.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// Runs the corvanta-host binary as a child process without a display and checks what it leaves
// behind: exit code, console text, text captures, page pictures, PDFs and jobs in a print queue.
// Each test works in a temporary folder holding its own demo database and picture folder. The text
// capture is the reference for paper: PalavrasPorPagina splits it into words per page, which are
// then looked up on the same page of the PDF or print job. LeCarimbos and CargaLonga open the same
// database from the test process, to read the lots' stamps and to add a long load.
const std::string kHost = std::string(CORVANTA_BINARY_DIR) + "/host/corvanta-host";

// The 18 certificate entry points. Each name is used unchanged as the --abrir value, as the stem
// of the output files and as the symbol looked up in the library, so spelling and letter case both
// matter.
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

// Returns the whole file, or an empty string when it cannot be opened. A missing capture therefore
// shows up as a failed search for its text, not as an exception.
std::string Le(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Prints all the certificates in one host process, so it also covers exports running one after
// another in the same session; a failure in any of them has to show in the single exit code or in
// that export's own files.
TEST(HostPrint, EveryCertificateExportPrintsOnTheDemoData) {
    testsupport::TempDir dir("host-print");
    std::vector<std::string> args{"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida"};
    // The option is repeated before each name, giving 18 pairs of --abrir and an export.
    for (const char* e : kCertificados) {
        args.push_back("--abrir");
        args.push_back(e);
    }
    auto r = testsupport::RunTool(kHost, args);
    // Fatal, because the file checks below would only repeat the same failure once per export.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* e : kCertificados) {
        const std::string captura = Le(dir.path + "/saida/" + e + ".txt");
        // The page header proves that a page was started; the picture beside it is numbered from 1
        // as well, as in <export>-1.png.
        EXPECT_NE(captura.find("--- página 1 ---"), std::string::npos) << e;
        EXPECT_TRUE(std::filesystem::exists(dir.path + "/saida/" + e + "-1.png")) << e;
    }
    // One certificate is checked for content too, since a capture could hold a page header and no
    // items.
    EXPECT_NE(Le(dir.path + "/saida/ex_impressao_certificado_sanitario_mavesto.txt").find("CARNE BOVINA RESFRIADA - PICANHA"),
              std::string::npos);
    EXPECT_NE(Le(dir.path + "/saida/ex_impressao_certificado_sanitario_mavesto-chamadas.txt").find("ImpF 16,8 [comp17]"),
              std::string::npos);
}

// Reads the PDF back through an outside program, so the text must be real, extractable text and
// not just a picture of it.
TEST(HostPrint, APdfReadsBackWithTheCertificatesText) {
    testsupport::TempDir dir("host-pdf");
    const std::string pdf = dir.path + "/certificado.pdf";
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                          "--pdf", pdf, "--abrir", "ex_impressao_certificado_sanitario_wescal"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The final "-" sends the text to standard output, where RunTool collects it. With -layout,
    // words printed side by side stay on one line, which the searches for whole phrases below
    // depend on.
    auto texto = testsupport::RunTool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(texto.exitCode, 0) << texto.err;
    // A description, a weight with decimal comma, an accented text and the vehicle: the accented
    // one fails if the font's characters do not map back to the right letters.
    for (const char* s : {"CARNE BOVINA RESFRIADA - PICANHA", "742,500", "SIF 1234 - Corvanta Goiânia", "ROD: QWE4R56"})
        EXPECT_NE(texto.out.find(s), std::string::npos) << s << " in\n" << texto.out;
}

// The same round trip for a transit guide, looking for the firm's own texts as well as the load's.
// The weight here also has a thousands point, as in 1.847,950.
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

// Having nothing to print is an ordinary outcome: the host exits with 0 and says so on standard
// output. The checks are non-fatal, so one run reports the message, the missing capture line and
// the missing file together.
TEST(HostPrint, NoProductToPrintShowsTheMessageAndPrintsNothing) {
    testsupport::TempDir dir("host-aborta");
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                          "--pedidos", "1001", "--abrir", "ex_impressao_certificado_sanitario_mavesto"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Mensagem: Não há produtos para imprimir!"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Captura de texto gravada"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/saida/ex_impressao_certificado_sanitario_mavesto.txt"));
}

// The 20 guide entry points, under the same naming rule as the certificates. Together the two
// lists make the 38 exports that the PDF tests go through.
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
    // An export with nothing to print still exits with 0, so the exit code alone would not reveal
    // a guide that only showed a message.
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
    // One entry for each page header, even when no rows follow it, so the size of the result is
    // the number of pages. An empty or missing capture gives an empty result, which callers must
    // check before looping over it.
    std::vector<std::vector<std::string>> paginas;
    std::istringstream in(captura);
    std::string linha;
    while (std::getline(in, linha)) {
        // rfind with position 0 matches only at the start of the line, so the same text inside a
        // row does not open a page.
        if (linha.rfind("--- página", 0) == 0) {
            paginas.emplace_back();
            continue;
        }
        const auto barra = linha.find('|');
        // A row counts only after a page header and only when everything before its first bar is
        // digits. For "12|PESO 742,500" the bar and the first non-digit are both at index 2, so it
        // is kept; for "A1|x" they are 1 and 0, so it is skipped.
        if (paginas.empty() || barra == std::string::npos || barra == 0 ||
            linha.find_first_not_of("0123456789") != barra)
            continue;
        // Only the first bar separates; later ones stay in the text. Reading with >> splits on any
        // run of blanks, so the row above gives "PESO" and "742,500" whatever the spacing.
        std::istringstream palavras(linha.substr(barra + 1));
        std::string p;
        while (palavras >> p) paginas.back().push_back(p);
    }
    return paginas;
}

// What the lots carry: the stamped count and the highest number of each document kind.
struct Carimbos {
    // Lots whose document type is filled in, whatever the type.
    int carimbados = 0;
    // Highest document number among lots of type 'C' only, or 0 when there are none.
    int maiorCertificado = 0;
};

// Opens a session of its own for each reading and ends it on return, so a reading sees what is
// committed in the file at that moment and nothing stays open while the next host process runs.
Carimbos LeCarimbos(const std::string& banco) {
    host::SessionSettings s;
    s.banco = banco;
    s.senha = "vendas01";
    host::HostSession sessao(s);
    // The query finds its connection through the database name. It is declared after the session
    // and so is destroyed before it.
    db::Query q(sessao.Database().DatabaseName);
    // COUNT over a column skips nulls, which is what makes it a count of stamped lots. The CASE
    // gives null for other document types and MAX ignores those; NVL turns the null left when no
    // lot is of type 'C' into 0.
    q.SQL().add("SELECT COUNT(TIPO_DOCUMENTO) CARIMBADOS, NVL(MAX(CASE WHEN TIPO_DOCUMENTO = 'C' THEN NUMERO_DOCUMENTO END), 0) MAIOR"
                "  FROM ORVEK_PCP.LOTE_ENTRADA");
    q.Open();
    return {q.FieldByName("CARIMBADOS").AsInteger(), q.FieldByName("MAIOR").AsInteger()};
}

// The lots are stamped in the host's transaction and committed once the output exists: a PDF
// that cannot be written leaves them as they were; each print takes the next number.
TEST(HostPrint, LotsAreStampedOnlyOnceTheOutputExistsEachPrintWithItsOwnNumber) {
    // Called here because LeCarimbos opens a HostSession inside the test process; tests that only
    // start the host binary do not need it.
    ui::Application::EnsureQApplication();
    testsupport::TempDir dir("host-carimbos");
    const std::string banco = dir.path + "/demo.db";
    // The starting point for every later check. Comparing with it, instead of with fixed numbers,
    // keeps the test valid whatever stamps the demo data already carries.
    const Carimbos antes = LeCarimbos(banco);
    const char* const e = "ex_impressao_certificado_sanitario_mavesto";

    // The folders nao/existe are not there, so the PDF cannot be written and the run fails after
    // the export has been asked for.
    auto falha = testsupport::RunTool(kHost, {"--sem-tela", "--banco", banco, "--imagens", dir.path + "/saida", "--pdf",
                                              dir.path + "/nao/existe/certificado.pdf", "--abrir", e});
    EXPECT_NE(falha.exitCode, 0) << falha.out;
    const Carimbos aposFalha = LeCarimbos(banco);
    // Both values must be unchanged: the count would reveal a lot newly stamped, the maximum a
    // number used up by the failed print.
    EXPECT_EQ(aposFalha.carimbados, antes.carimbados) << "no output, no stamp";
    EXPECT_EQ(aposFalha.maiorCertificado, antes.maiorCertificado);

    // Two successful prints of the same certificate. If the highest number was N at the start, it
    // must be N+1 after the first and N+2 after the second, so the failed run before them may not
    // leave a gap.
    for (int vez = 1; vez <= 2; ++vez) {
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", banco, "--imagens", dir.path + "/saida", "--abrir", e});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const Carimbos depois = LeCarimbos(banco);
        // The count only has to exceed the starting value, since the second print need not stamp
        // further lots; the number, by contrast, must rise by exactly one each time.
        EXPECT_GT(depois.carimbados, antes.carimbados);
        EXPECT_EQ(depois.maiorCertificado, antes.maiorCertificado + vez) << "print " << vez;
    }
}

// A load list without items: a plain message, nothing printed, no database error shown.
TEST(HostPrint, AnEmptyLoadListSaysThereIsNothingToPrintAndPrintsNothing) {
    testsupport::TempDir dir("host-vazia");
    // Certificates and guides are mixed here, and each runs in its own process, so every one of
    // them has to give the message itself.
    for (const char* e : {"ex_impressao_certificado_sanitario_xarnel", "ex_impressao_guia_transito_lumbra",
                          "ex_impressao_guia_transito_pirvel", "ex_impressao_certificado_sanitario_ulvora",
                          "ex_impressao_guia_transito_ulvora", "ex_ImpressaoGuiaTransitoHosmar"}) {
        SCOPED_TRACE(e);
        const std::string pdf = dir.path + "/" + e + ".pdf";
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                              "--pedidos", "1001", "--pdf", pdf, "--abrir", e});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Mensagem: Não há produtos para imprimir!"), std::string::npos) << r.out;
        // Both streams are searched, because a database error could be reported on either one
        // while the exit code stays 0.
        EXPECT_EQ(r.out.find("ORA-"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("ORA-"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path + "/saida/" + e + ".txt"));
        // The PDF was asked for by name, so its absence shows that an export with nothing to print
        // does not leave an empty document behind.
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

// Every export written to a PDF holds, page by page, every word its text capture shows: nothing
// falls off the paper, whatever the layout's page and fonts.
TEST(HostPrint, EveryExportsPdfHoldsEveryTextOfItsCapture) {
    testsupport::TempDir dir("host-pdf-todas");
    std::vector<std::string> exportacoes(std::begin(kCertificados), std::end(kCertificados));
    exportacoes.insert(exportacoes.end(), std::begin(kGuias), std::end(kGuias));
    // One process and one PDF per export, so that the pages of a capture and the pages of its PDF
    // can be matched by number.
    for (const std::string& e : exportacoes) {
        SCOPED_TRACE(e);
        const std::string pdf = dir.path + "/" + e + ".pdf";
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                              "--pdf", pdf, "--abrir", e});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const auto paginas = PalavrasPorPagina(Le(dir.path + "/saida/" + e + ".txt"));
        // Without this check an empty capture would skip the loop below and the export would pass
        // with nothing compared.
        ASSERT_FALSE(paginas.empty());
        for (std::size_t p = 0; p < paginas.size(); ++p) {
            const std::string n = std::to_string(p + 1);
            // Setting -f and -l to the same number extracts a single page. A word that slipped to
            // the next page is then reported as missing, which a search of the whole document
            // would not notice.
            auto texto = testsupport::RunTool("/usr/bin/pdftotext", {"-layout", "-f", n, "-l", n, pdf, "-"});
            ASSERT_EQ(texto.exitCode, 0) << texto.err;
            for (const std::string& palavra : paginas[p])
                EXPECT_NE(texto.out.find(palavra), std::string::npos) << "page " << n << ": " << palavra << " in\n" << texto.out;
        }
    }
}


// A load of 45 items with 88-character descriptions on the demo database: order 9901 of
// company 1 on the demo's load list, one invoice, a lot for every item.
void CargaLonga(const std::string& banco) {
    // Writes the load straight into the tables, then commits and closes its session before any
    // host process starts. All ids are fixed, so it is meant to run once per database.
    host::SessionSettings s;
    s.banco = banco;
    s.senha = "vendas01";
    host::HostSession sessao(s);
    // Runs one statement with values bound by name. A name that appears several times, such as :S,
    // is given once in the list and fills each of its places.
    auto run = [&](const std::string& sql, const std::vector<std::pair<std::string, core::Variant>>& binds) {
        db::Query q(sessao.Database().DatabaseName);
        q.SQL().add(sql);
        for (const auto& [nome, valor] : binds) q.ParamByName(nome).SetValue(valor);
        q.ExecSQL();
    };
    // Long on purpose, to press against column widths and line wrapping. Its first words are
    // searched for in the PDFs by the overlap test, so the two must change together.
    const std::string descricao = "CARNE BOVINA RESFRIADA SEM OSSO - CONTRA FILE EM PECAS EMBALADA A VACUO TIPO EXPORTACAO LT";
    // The order is tied to load list 2 and the invoice below to both the order and that list;
    // --pedidos 9901 later selects it.
    run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CODIGO_CLIENTE, SITUACAO,"
        " FECHADO, SEQUENCIAL_ROMANEIO, OBSERVACAO_CERTIFICADO) VALUES (9901, 9901, 1, TO_DATE('2026-03-02', 'YYYY-MM-DD'), 1,"
        " 'F', 1, 2, 'CARGA CONFERIDA NA EXPEDICAO')",
        {});
    run("INSERT INTO ORVEK_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, CODIGO_CLIENTE,"
        " SEQUENCIAL_ROMANEIO, DATA_EMISSAO, SITUACAO, MARCA) VALUES (9901, 79901, 1, 9901, 1, 2, TO_DATE('2026-03-02', 'YYYY-MM-DD'),"
        " 'I', 'MARCA')",
        {});
    // Each item uses one id for its product, invoice item, order item, item lot and entry lot:
    // 990101 for the first, 990145 for the last. The shared id makes every join between these
    // tables match exactly one row.
    for (int i = 1; i <= 45; ++i) {
        const core::Variant p(990100 + i);
        run("INSERT INTO ORVEK_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, DESCRICAO_CERTIFICADO, ESPECIE_VOLUME,"
            " SIF, COMESTIVEL) VALUES (:S, :S, :D, :D, 'CAIXAS', 1234, 1)",
            {{"S", p}, {"D", core::Variant(descricao)}});
        // Quantity and weight grow with the item, so rows differ and numbers get wider: item 1
        // weighs 10.5 and item 45 weighs 472.5, for 1035 volumes and 10867.5 in all.
        run("INSERT INTO ORVEK_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE,"
            " PESO) VALUES (:S, 9901, :S, :Q, :W)",
            {{"S", p}, {"Q", core::Variant(i)}, {"W", core::Variant(10.5 * i)}});
        run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
            " QUANTIDADE_ORIGINAL, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, EXPEDIDO) VALUES (:S, 9901, :S, 1, 1, 1, 'U', 1)",
            {{"S", p}});
        // This row links the order item to its lot; the entry lot inserted next points back to it
        // through ID_ITEM_PEDIDO_LOTE.
        run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE) VALUES (:S, :S, 1)", {{"S", p}});
        run("INSERT INTO ORVEK_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_PRODUTO, CODIGO_SIF, PESO,"
            " DATA_PRODUCAO, DATA_VALIDADE) VALUES (:S, :S, :S, '1234', 1, DATE '2026-03-01', DATE '2026-06-01')",
            {{"S", p}});
    }
    // The host processes read through connections of their own and see these rows only once they
    // are committed.
    if (sessao.Database().InTransaction()) sessao.Database().Commit();
}

// No export's PDF holds two words whose boxes overlap: nothing printed over anything else, on
// the demo loads and on a load of 45 long items.
TEST(HostPrint, NoExportsPdfHasAWordOverAnother) {
    ui::Application::EnsureQApplication();
    testsupport::TempDir dir("host-pdf-sobreposicao");
    const std::string banco = dir.path + "/demo.db";
    // Must come before the first host run, as the second pass prints this order.
    CargaLonga(banco);
    std::vector<std::string> exportacoes(std::begin(kCertificados), std::end(kCertificados));
    exportacoes.insert(exportacoes.end(), std::begin(kGuias), std::end(kGuias));
    // Two passes over the 38 exports, 76 runs in all: first without an order, on the demo loads,
    // then on the long one.
    for (const char* pedidos : {"", "9901"})
        for (const std::string& e : exportacoes) {
            SCOPED_TRACE(e + " " + pedidos);
            const std::string pdf = dir.path + "/" + e + ".pdf";
            std::vector<std::string> args{"--sem-tela", "--banco", banco, "--imagens", dir.path + "/saida", "--pdf", pdf, "--abrir", e};
            // An empty entry leaves the option out altogether instead of passing it with no value.
            if (*pedidos) args.insert(args.end(), {"--pedidos", pedidos});
            auto r = testsupport::RunTool(kHost, args);
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            // A run with nothing to print exits with 0 and writes no PDF, so the file has to be
            // checked separately from the exit code.
            ASSERT_TRUE(std::filesystem::exists(pdf)) << r.out;
            // Shows that the long load really reached the page; otherwise the overlap check could
            // pass on a page that lacks it. Exports with "avulso" in their name are left out of
            // this check but still go through the overlap check.
            if (*pedidos && std::string(e).find("avulso") == std::string::npos)
                EXPECT_NE(testsupport::PdfText(pdf).find("CARNE BOVINA RESFRIADA SEM OSSO"), std::string::npos) << "the long load";
            // Each overlapping pair adds its own non-fatal failure, so one run lists all of them
            // for all exports.
            for (const auto& [a, b] : testsupport::OverlappingWords(testsupport::PdfWordBoxes(pdf)))
                ADD_FAILURE() << testsupport::Describe(a) << " and " << testsupport::Describe(b);
            // Both passes use the same file name. Removing the PDF keeps the second pass from
            // examining the one left by the first.
            std::filesystem::remove(pdf);
        }
}

// The pictures of the prints' pages are counted with the screens'.
TEST(HostPrint, TheCountOfPicturesIncludesThePrintsPages) {
    testsupport::TempDir dir("host-imagens");
    auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida", "--abrir",
                                          "ex_impressao_certificado_sanitario_mavesto"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    int paginas = 0;
    // Counts by trying -1, -2 and so on until a number is missing: with -1.png and -2.png present
    // the result is 2, and the host must report 2 pictures. This holds because the run opens a
    // single export and its folder is new.
    while (std::filesystem::exists(dir.path + "/saida/ex_impressao_certificado_sanitario_mavesto-" + std::to_string(paginas + 1) + ".png"))
        ++paginas;
    ASSERT_GT(paginas, 0);
    EXPECT_NE(r.out.find(std::to_string(paginas) + " imagem(ns) na pasta " + dir.path + "/saida"), std::string::npos) << r.out;
}

// --imprimir without a display prints: to the printer last chosen for certificates and guides,
// else the default queue. What reaches the queue holds every word of the capture, page by
// page, on the clerk's PDF printer (A4 by default).
TEST(HostPrint, ImprimirWithoutADisplayPrintsWholePagesThroughThePrintService) {
    testsupport::CupsScheduler cups;
    // Machines where the scheduler cannot be started skip the test and give the reason, instead of
    // failing.
    if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
    cups.AddPdfQueue("PDF", {"A4", "A3", "Letter", "Legal"}, true);
    testsupport::TempDir dir("host-imprimir");
    // The host inherits this variable, so whatever it caches goes under the test's folder and not
    // under the user's.
    const testsupport::ScopedEnv cache("XDG_CACHE_HOME", dir.path + "/cache");
    for (const char* e : {"ex_impressao_certificado_sanitario_ulvora", "ex_impressao_guia_transito_rostanibeef",
                          "ex_impressao_certificado_sanitario_xarnel"}) {
        SCOPED_TRACE(e);
        auto r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                              "--imprimir", "--abrir", e});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const auto aceita = r.out.find("Impressão aceita pela impressora PDF (trabalho ");
        ASSERT_NE(aceita, std::string::npos) << r.out;
        // The job number starts right after the searched text, and stoi stops at the first
        // character that is not a digit. The prefix is written twice and must stay identical, or
        // the offset would miss the number. Both find and size count bytes, so the accented
        // letters do not shift it.
        const int job = std::stoi(r.out.substr(aceita + std::string("Impressão aceita pela impressora PDF (trabalho ").size()));
        // The host reports the job once the queue accepts it, which can be before it is processed;
        // the file is read only after this wait.
        ASSERT_TRUE(cups.WaitJob("PDF", job));
        const std::string pdf = cups.JobFile("PDF");
        const auto paginas = PalavrasPorPagina(Le(dir.path + "/saida/" + std::string(e) + ".txt"));
        // Fatal, because the loop below uses the capture's page numbers to read the PDF. It also
        // catches a page split or lost on its way through the queue.
        ASSERT_EQ(testsupport::PdfPages(pdf), static_cast<int>(paginas.size()));
        for (std::size_t p = 0; p < paginas.size(); ++p) {
            // Compares whole words, unlike the substring search used for the PDFs written
            // directly. The capture counts pages from 0 here and the PDF from 1.
            const auto lidas = testsupport::Words(testsupport::PdfText(pdf, static_cast<int>(p) + 1));
            for (const std::string& palavra : paginas[p]) EXPECT_TRUE(lidas.count(palavra)) << "page " << p + 1 << ": " << palavra;
        }
    }
}

// Two refusals in sequence on one scheduler: first with no queue at all, then with a queue that
// exists but rejects jobs. Both must end with a non-zero exit code and a message on standard
// error.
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
    // The queue is added first and then closed to jobs, so the second run finds a printer and has
    // to stop for a different reason than the first.
    cups.Reject("PDF");
    r = testsupport::RunTool(kHost, {"--sem-tela", "--banco", dir.path + "/demo.db", "--imagens", dir.path + "/saida",
                                     "--imprimir", "--abrir", "ex_impressao_certificado_sanitario_ulvora"});
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.err.find("A impressora \"PDF\" não está aceitando trabalhos"), std::string::npos) << r.out << r.err;
    // The queue's own count confirms the refusal, independently of what the host says.
    EXPECT_EQ(cups.JobCount("PDF"), 0);
}

}  // namespace

namespace {

// Looks the names up in the library's symbol table without loading it, so a renamed or hidden
// entry point is noticed even if no print is run.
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
    // In nm's listing T marks a global function. The marker in front and the line break behind
    // make the match exact: the line for ..._jastel_para cannot stand in for ..._jastel. Each hit
    // adds 1.
    for (const char* e : kCertificados) total += r.out.find(std::string(" T ") + e + "\n") != std::string::npos;
    for (const char* e : guias) total += r.out.find(std::string(" T ") + e + "\n") != std::string::npos;
    // 18 certificates and 20 guides.
    EXPECT_EQ(total, 38);
}

}  // namespace
