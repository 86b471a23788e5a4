// U_ORVEK's routines on a host's embedded session bound as "Data_Base".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostSessao.h"
#include "frame/C_Form5.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "support/DialogScript.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The database object does not open a connection of its own; it takes the handle of the host's
// session, so the routines and the host see the same data. host_ is declared first and is
// therefore destroyed after banco_, which uses its handle.
class Sessao : public ::testing::Test {
protected:
    void SetUp() override { banco_.SetHandle(host_.conexao); }
    framefixture::HostSessao host_;
    db::Database banco_{"Data_Base"};
};

TEST_F(Sessao, LeParametrosSessaoRemovesTheMarkerAndDeletesTheRows) {
    host_.sessionRow("*BDE*USER NAME", "VENDAS01", 2);
    host_.sessionRow("*BDE*LANGUAGE", "1", 1);
    // The marker is removed wherever it occurs, not just at the start: "*BDE*X*BDE*Y" becomes
    // "XY". The lines also come back in an order other than that of insertion, with LANGUAGE
    // before USER NAME.
    host_.sessionRow("*BDE*X*BDE*Y", "v", 3);
    EXPECT_EQ(LeParametrosSessao(), "LANGUAGE=1\nUSER NAME=VENDAS01\nXY=v\n");
    EXPECT_EQ(host_.count("ORVEK.ORVEK_SESSION"), 0);
    EXPECT_EQ(LeParametrosSessao(), "") << "a second call finds nothing";
}

TEST_F(Sessao, IdentityAndClock) {
    auto* s = db::oracle::EmbeddedSession(*host_.conexao);
    s->uid = 42;
    // A fixed clock on the session lets the server date be compared exactly, down to the second.
    s->clock = std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 9, 26, 53));
    EXPECT_EQ(RetornaUsuario(), "VENDAS01");
    EXPECT_EQ(RetornaCodigoUsuario(), 42);
    EXPECT_EQ(RetornaEmpresa(), core::Variant(1));
    EXPECT_EQ(RetornaEmpresa().type(), core::VarType::Integer);
    EXPECT_EQ(RetornaDataServidor(), core::EncodeDateTime(2026, 3, 14, 9, 26, 53));
}

TEST_F(Sessao, RetornaNomeEmpresaCases) {
    // Codes of zero or less give the fixed text "<Todas>", while a positive code without a company
    // gives an empty string.
    struct { double code; const char* expected; const char* why; } cases[] = {
        {0, "<Todas>", "zero: all companies"},
        {-1, "<Todas>", "negative"},
        {1, "FRIGORÍFICO MODELO LTDA", "upper case, accents too"},
        {9, "", "no such company"},
    };
    for (auto& c : cases) EXPECT_EQ(RetornaNomeEmpresa(c.code), c.expected) << c.why;
    banco_.Close();
    EXPECT_EQ(RetornaNomeEmpresa(0), "<Todas>") << "no query for <= 0";
}

// A missing logo, an unreadable one and a closed database all end in a null pointer and no
// exception, so a caller cannot tell them apart and must handle null.
TEST_F(Sessao, RetornaLogotipoEmpresaIsNilWithoutALogoOrOnFailure) {
    EXPECT_EQ(RetornaLogotipoEmpresa(), nullptr) << "null logo";
    host_.run("UPDATE ORVEK_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 1", {{"L", core::Variant("não é imagem")}});
    EXPECT_EQ(RetornaLogotipoEmpresa(), nullptr) << "unreadable picture";
    banco_.Close();
    EXPECT_EQ(RetornaLogotipoEmpresa(), nullptr) << "no session";
}

TEST_F(Sessao, ConfigurationEntityAndSequence) {
    EXPECT_EQ(RetornaConfiguracao("calculo_faturamento"), core::Variant("METODO_C"));
    // Without its row the configuration lookup gives null instead of failing.
    host_.run("DELETE ORVEK.CONFIG_ORVEK");
    EXPECT_TRUE(RetornaConfiguracao("calculo_faturamento").isNull());
    EXPECT_EQ(EntidadeAtiva(10), 1);
    EXPECT_EQ(EntidadeAtiva(11), 0);
    EXPECT_EQ(EntidadeAtiva(99), 0);
    // Both spellings reach the same sequence, so the second call continues with 2 instead of
    // starting again at 1.
    EXPECT_EQ(ProximaSequencia(" ORVEK.SQ_PREFERENCIA_USUARIO "), 1);
    EXPECT_EQ(ProximaSequencia("ORVEK.SQ_PREFERENCIA_USUARIO"), 2);
}

TEST_F(Sessao, CategoriaPedidoAtivaTellsWhy) {
    ui::Application app("Teste");
    testsupport::DialogScript script;
    // The answers are queued in the order of the refusals below: category 7 is not registered and
    // gives a warning, category 2 is deactivated and gives an error. Categories 0 and 1 are
    // accepted and have no answer queued.
    script.Answer("Categoria não cadastrada!", ui::mrOk).Answer("Atenção! Esta categoria está desativada!", ui::mrOk);
    EXPECT_TRUE(CategoriaPedidoAtiva(0));
    EXPECT_TRUE(CategoriaPedidoAtiva(1));
    EXPECT_FALSE(CategoriaPedidoAtiva(7));
    EXPECT_EQ(script.Last().title, "Atenção");
    EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning);
    EXPECT_FALSE(CategoriaPedidoAtiva(2));
    EXPECT_EQ(script.Last().type, ui::MsgDlgType::Error);
}

TEST_F(Sessao, InsereClausulaInStoresEachTypeInItsColumn) {
    // The text "3,25" below is read with a decimal comma, so the format settings are held for the
    // length of the test.
    core::ScopedFormatSettings settings;
    LimpaClausulaIn(2);
    InsereClausulaIn(2, 15);
    InsereClausulaIn(2, 2.5);
    InsereClausulaIn(2, core::Currency::fromString("3,25"));
    InsereClausulaIn(2, core::EncodeDate(2026, 3, 5));
    InsereClausulaIn(2, "ABC");
    InsereClausulaIn(3, 99);
    // 15 + 2.5 + 3.25 = 20.75. The date and the text leave NUMERO null, which SUM skips, and 99
    // belongs to list 3.
    EXPECT_EQ(host_.value("SELECT SUM(NUMERO) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toDouble(), 20.75);
    EXPECT_EQ(host_.value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2 AND DATA = TO_DATE('05/03/2026','DD/MM/YYYY')").toInt(), 1);
    EXPECT_EQ(host_.value("SELECT CARACTER FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2 AND CARACTER IS NOT NULL"), core::Variant("ABC"));
    // This is the list at work inside an IN clause. The null NUMERO of the date and text rows
    // matches nothing, so three rows are found.
    EXPECT_EQ(host_.value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE NUMERO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2)").toInt(), 3);
    // A Boolean has no column to go to and is refused. The count below stays at five rows of list
    // 2 plus one of list 3.
    EXPECT_THROW(InsereClausulaIn(2, true), core::Exception);
    EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), 6) << "a refused value inserts nothing";
    LimpaClausulaIn(2);
    EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), 1) << "only the list's rows go";
}

TEST_F(Sessao, InsereClausulaInTakesAKeyReadFromAnIntegerColumn) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would round to
    // 9007199254740992, and the count at the end would be 0.
    host_.run("INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, 9007199254740993)");
    db::Query q("Data_Base");
    q.SQL().add("SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 7");
    q.Open();
    const core::Variant chave = q.Fields(0).Value();
    ASSERT_EQ(chave.type(), core::VarType::Int64) << "the data layer's type for the column";
    q.Close();
    LimpaClausulaIn(2);
    InsereClausulaIn(2, chave);
    EXPECT_EQ(host_.value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = 9007199254740993").toInt(), 1)
        << "stored exactly, not as the nearest double";
}

// A list's rows as the session reads them back, each value with its type.
std::vector<std::vector<core::Variant>> LinhasClausulaIn(int chave) {
    db::Query q("Data_Base");
    // Sorting by all three value columns lets two lists be compared row by row, whatever order
    // their rows were stored in.
    q.SQL().add("SELECT NUMERO, CARACTER, DATA FROM ORVEK.CLAUSULA_IN WHERE CHAVE = :C ORDER BY NUMERO, CARACTER, DATA");
    q.ParamByName("C").SetAsInteger(chave);
    q.Open();
    std::vector<std::vector<core::Variant>> linhas;
    for (; !q.Eof(); q.Next()) linhas.push_back({q.Fields(0).Value(), q.Fields(1).Value(), q.Fields(2).Value()});
    return linhas;
}

// Each case goes into list 5 value by value and into list 6 in one call; the two must then read
// back the same. The single inserts thus define the result, and the list overload has to follow
// them in value, type and choice of column.
TEST_F(Sessao, InsereClausulaInOfAListStoresWhatOneByOneStores) {
    core::ScopedFormatSettings settings;
    std::vector<core::Variant> muitos;  // past one statement's batch, and not a multiple of it
    for (int i = 0; i < 1003; ++i) muitos.push_back(core::Variant(1000.0 + i));
    std::vector<core::Variant> cadaLote;  // one batch of each size the statements have
    for (int i = 0; i < 131; ++i) cadaLote.push_back(core::Variant(5000 + i));
    struct {
        const char* why;
        std::vector<core::Variant> valores;
    } cases[] = {
        {"one value", {core::Variant(15)}},
        {"each type, the column changing along the list",
         {core::Variant(15), core::Variant(2.5), core::Variant(core::Currency::fromString("3,25")), core::Variant(core::EncodeDate(2026, 3, 5)),
          core::Variant(core::EncodeDateTime(2026, 3, 5, 14, 30, 0)), core::Variant("ABC"), core::Variant("2,5"), core::Variant(7)}},
        {"a key past a double's 53 bits", {core::Variant(static_cast<std::int64_t>(9007199254740993LL)), core::Variant(-4.0)}},
        {"nothing", {}},
        {"a list written by statements of every size", cadaLote},
        {"a long list of order keys", muitos},
    };
    for (auto& c : cases) {
        // The cases share one table, so both lists are emptied before each of them. The rows of
        // the last case remain after the loop and are counted there.
        LimpaClausulaIn(5);
        LimpaClausulaIn(6);
        for (const auto& v : c.valores) InsereClausulaIn(5, v);
        InsereClausulaIn(6, c.valores);
        const auto umAUm = LinhasClausulaIn(5), lista = LinhasClausulaIn(6);
        ASSERT_EQ(lista.size(), c.valores.size()) << c.why;
        ASSERT_EQ(lista, umAUm) << c.why;
        // Types are checked apart from the values, so that an integer on one side and a real on
        // the other is noticed even where the two compare as equal.
        for (std::size_t i = 0; i < lista.size(); ++i)
            for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(lista[i][k].type(), umAUm[i][k].type()) << c.why << " row " << i;
    }
    // The last case holds 1000 to 2002, both ends included, which makes 1003 values.
    EXPECT_EQ(host_.value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 6 AND NUMERO BETWEEN 1000 AND 2002").toInt(), 1003);
}

TEST_F(Sessao, InsereClausulaInOfAListRefusesItWholeForOneBadValue) {
    LimpaClausulaIn(2);
    // The bad value stands after 900 good ones, so writing batches as they fill, without undoing
    // them, would leave rows behind. The expected count of 0 demands that the list go in whole or
    // not at all.
    std::vector<core::Variant> valores(900, core::Variant(1.0));
    valores.push_back(core::Variant(true));
    EXPECT_THROW(InsereClausulaIn(2, valores), core::Exception);
    EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), 0) << "the values before it are not written either";
}

TEST_F(Sessao, LimpaClausulaInEmptiesOneListWhetherOthersAreThereOrNot) {
    struct {
        const char* why;
        std::vector<int> outras;
    } cases[] = {{"the list alone in the table", {}}, {"other lists before and after its key", {1, 3}}};
    for (auto& c : cases) {
        // Clears the whole table, other lists included, because the first case needs list 2 to be
        // alone in it.
        host_.run("DELETE FROM ORVEK.CLAUSULA_IN");
        // The number stored equals the key of its list, so the check on CHAVE and NUMERO together
        // also finds a row that ended up in the wrong list. Keys 1 and 3 lie on either side of the
        // emptied key 2.
        for (int o : c.outras) InsereClausulaIn(o, std::vector<core::Variant>(3, core::Variant(o)));
        InsereClausulaIn(2, std::vector<core::Variant>(500, core::Variant(2)));
        LimpaClausulaIn(2);
        // Three rows for each other list: 0 in the first case and 6 in the second.
        EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), static_cast<int>(3 * c.outras.size())) << c.why;
        for (int o : c.outras)
            EXPECT_EQ(host_.value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = :C AND NUMERO = :C", {{"C", core::Variant(o)}}).toInt(), 3)
                << c.why;
        InsereClausulaIn(2, std::vector<core::Variant>{core::Variant(9)});
        EXPECT_EQ(host_.value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toInt(), 1) << c.why << ": the list fills again";
    }
}

// Two sessions on one database file: each one's lists are its own, filled and emptied without
// touching the other's, nor waiting for the other's open write.
TEST_F(Sessao, ClausulaInListsOfTwoSessionsStayApart) {
    // The second session connects as the same user and uses the same list key, 2, so neither the
    // user name nor the key can be what keeps the lists apart.
    auto outra = host_.banco->connect("VENDAS01");
    outra->engine().run("INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 77)");
    outra->engine().run("INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 78)");
    std::vector<core::Variant> chaves;
    for (int i = 0; i < 1200; ++i) chaves.push_back(core::Variant(static_cast<double>(i)));
    LimpaClausulaIn(2);
    InsereClausulaIn(2, chaves);
    EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), 1200);
    EXPECT_EQ(outra->engine().value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN").toInt(), 2) << "the other session sees only its own";
    LimpaClausulaIn(2);  // alone in this session's table: emptied whole
    EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), 0);
    // 77 + 78 = 155, so both rows of the other session have outlived the clearing of this one.
    EXPECT_EQ(outra->engine().value("SELECT SUM(NUMERO) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toInt(), 155) << "its list is still there";
    outra->engine().run("DELETE FROM ORVEK.CLAUSULA_IN");
    InsereClausulaIn(2, chaves);
    EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), 1200) << "the other emptying its table leaves this one's list";

    // With no waiting time, a list routine that needed the lock held by the other session would
    // fail at once instead of delaying the test.
    host_.sessao().lockWaitMs = 0;
    outra->begin();
    // An uncommitted insert into a table other than the list's makes the second session hold the
    // write lock of the database file.
    outra->engine().run("INSERT INTO ORVEK.ORVEK_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*X', 'Y', 1)");
    sqlite3* handle = host_.engine().handle();
    sqlite3_busy_timeout(handle, 0);
    // Proves that the lock really is held. Without this step the two calls below could succeed
    // merely because nothing stood in their way.
    ASSERT_EQ(sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY) << "the other holds the write lock";
    // Gives the handle the waiting time of its session again before the list routines run.
    sqlite3_busy_timeout(handle, host_.sessao().lockWaitMs);
    EXPECT_NO_THROW(LimpaClausulaIn(2));
    EXPECT_NO_THROW(InsereClausulaIn(2, chaves));
    // Ends the other session's transaction and discards its inserted row; the 1200 values written
    // meanwhile must still be there.
    outra->rollback();
    EXPECT_EQ(host_.count("ORVEK.CLAUSULA_IN"), 1200);
}

TEST_F(Sessao, PreferencesRoundTripThroughThePrivateFile) {
    testsupport::TempDir cache("frame-cache");
    testsupport::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path);
    ui::Application app("Teste");
    auto* f = ui::CreateForm<TF_Single_Form5>(&app);
    auto* grupo = new ui::GroupBox(f, f, "gbSituacoes");
    // The panel is a child of the group box, which puts cbFechado one level deeper than cbAberto.
    // Saving and loading have to descend through containers to reach it.
    auto* painel = new ui::Panel(f, grupo, "Painel");
    auto* aberto = new ui::CheckBox(f, grupo, "cbAberto");
    auto* fechado = new ui::CheckBox(f, painel, "cbFechado");
    aberto->SetChecked(true);

    // Loading before anything was saved leaves the boxes alone, but it still creates the INI file,
    // with no content.
    CarregaPreferenciaUsuario("F_DigitacaoPedido", grupo);
    EXPECT_TRUE(aberto->Checked()) << "no stored row: nothing changes";
    const std::string arquivo = cache.path + "/corvanta/preferencias/F_DigitacaoPedido.INI";
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(fs::file_size(arquivo), 0u) << "an empty INI file";

    // The first save stores cbAberto as true and cbFechado as false. The second has to replace
    // that in the same row, so that both read as true later.
    GravaPreferenciaUsuario("F_DigitacaoPedido", grupo);
    fechado->SetChecked(true);
    GravaPreferenciaUsuario("F_DigitacaoPedido", grupo);  // the second save updates the row
    EXPECT_EQ(host_.count("ORVEK.PREFERENCIA_USUARIO"), 1);
    EXPECT_EQ(host_.value("SELECT USERNAME FROM ORVEK.PREFERENCIA_USUARIO"), core::Variant("VENDAS01"));

    // Both boxes are set to the opposite of what was saved, so the checks below pass only if the
    // load really sets them.
    aberto->SetChecked(false);
    fechado->SetChecked(false);
    CarregaPreferenciaUsuario("F_DigitacaoPedido", grupo);
    EXPECT_TRUE(aberto->Checked());
    EXPECT_TRUE(fechado->Checked()) << "boxes nested in containers count";
    // Exact equality under the mask means mode 0600: the owner may read and write, and group and
    // others have no rights.
    EXPECT_EQ(fs::status(arquivo).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    f->Free();
}

}  // namespace

namespace {

TEST_F(Sessao, LookupsOnTheServersTablesBindTheKeyAsText) {
    EXPECT_EQ(RetornaValorCampo("ORVEK_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", 10), core::Variant("Ativa"));
    // The integer 10 and the double 10.0 must find the same row, so the decimal form of the key
    // may not spoil the match.
    EXPECT_EQ(RetornaValorCampo("ORVEK_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", 10.0, "ATIVA = 1"), core::Variant("Ativa"));
    // Row 11 exists, as the next call shows, but its ATIVA is 0; the added condition turns the
    // result into null.
    EXPECT_TRUE(RetornaValorCampo("ORVEK_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", 11, "ATIVA = 1").isNull());
    auto r = RetornaRegistro("ORVEK_VEN.ENTIDADE", "NOME, ATIVA", "ID_ENTIDADE", 11);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ParamByName("NOME").AsString(), "Inativa");
    EXPECT_EQ(r->ParamByName("ATIVA").AsString(), "0");
}

}  // namespace
