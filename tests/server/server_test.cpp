// The embedded server: a fresh demo database answers the statements of the session routines
// and the server packages as their callers rely on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "platform/core/Clock.h"
#include "platform/db/Driver.h"
#include "server/Database.h"
#include "support/TempDir.h"

using db::oracle::Binds;

namespace {

class Server : public ::testing::Test {
protected:
    // Each test on a database of its own: none depends on what another left behind.
    void SetUp() override {
        server::DatabaseOptions o;
        o.rolePassword = "segredo-de-teste";
        o.userPasswords = {{"VENDAS01", "senha-vendas"}};
        database_ = server::Database::Create(o);
        clock_ = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 10, 0, 0)));
        session_ = database_->connect("ORVEK");
    }

    std::string ask(const std::string& sql, Binds binds = {}) {
        try {
            auto r = session_->engine().run(sql, binds);
            if (!r.isQuery) return std::to_string(r.rowsAffected) + " rows";
            if (r.rows.empty()) return "no rows";
            std::string out;
            for (std::size_t i = 0; i < r.rows[0].size(); ++i) out += (i ? "|" : "") + (r.rows[0][i].isNull() ? "NULL" : r.rows[0][i].toString());
            return out;
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
    }

    void TearDown() override {
        session_.reset();
        database_.reset();
    }

    std::shared_ptr<server::Database> database_;
    std::unique_ptr<core::ScopedClock> clock_;
    std::shared_ptr<db::oracle::EmbeddedConnection> session_;
};

struct Case {
    const char* sql;
    const char* expected;
    const char* why;
};

TEST_F(Server, SessionRoutinesStatementsAnswer) {
    const Case cases[] = {
        {"SELECT USER \"USER\" FROM DUAL", "ORVEK", "RetornaUsuario"},
        {"SELECT UID CODIGO_USER FROM DUAL", "50", "RetornaCodigoUsuario"},
        {"select ORVEK.PKG_ORVEK.Get_Empresa EMPRESA from dual", "1", "RetornaEmpresa"},
        {"BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa); END;", "0 rows", "SetEmpresa"},
        {"select ORVEK.PKG_ORVEK.Get_Empresa EMPRESA from dual", "2", "the company is the session's"},
        {"BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(99); END;", "ORA-20001: Empresa 99 não cadastrada!", "unknown company"},
        {"SELECT UPPER(RAZAO_SOCIAL) NOME FROM ORVEK_FIS.EMPRESA WHERE Codigo_Empresa = :1", "FRIGORÍFICO CORVANTA LTDA",
         "RetornaNomeEmpresa"},
        {"SELECT CALCULO_FATURAMENTO FROM ORVEK.CONFIG_ORVEK", "METODO_A", "RetornaConfiguracao"},
        {"SELECT ORVEK.SQ_PREFERENCIA_USUARIO.NEXTVAL SEQUENCIAL FROM DUAL", "1", "ProximaSequencia"},
        {"SELECT NVL(orvek.pkg_orvek.get_NO_INSERT,0) NO_INSERT, NVL(orvek.pkg_orvek.get_NO_UPDATE,0) NO_UPDATE,"
         " NVL(orvek.pkg_orvek.get_NO_DELETE,0) NO_DELETE from DUAL",
         "0|0|0", "record rights"},
        {"select orvek.pkg_erro.mensagem_erro(:1) mensagem from dual", "Pedido bloqueado", "application error text"},
        {"SELECT ORVEK.SO_NUMERO('12.345.678/0001-90') FROM DUAL", "12345678000190", "SO_NUMERO"},
        {"BEGIN ORVEK.SET_NLS_PARAMETERS; END;", "0 rows", "NLS of the session"},
        {"SELECT TO_CHAR(1234.5, 'FM9G999D00') || ' ' || TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL", "1.234,50 14/03/2026",
         "Brazilian settings"},
        {"SELECT ATIVA FROM orvek_ven.entidade WHERE id_entidade = :1", "0", "EntidadeAtiva"},
        {"SELECT Ativa FROM orvek_ven.categoria_pedido WHERE sequencial_categoria_pedido = 3", "0", "CategoriaPedidoAtiva"},
        {"SELECT PERMITE_REABRIR_PEDIDO FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = USER", "1", "rights of the employee row"},
        {"SELECT COUNT(DISTINCT SITUACAO) FROM ORVEK_VEN.PEDIDO", "5", "orders in every state"},
        {"SET ROLE ORVEK_USER IDENTIFIED BY errado", "ORA-01979: missing or invalid password for role 'ORVEK_USER'", "role password"},
        {"SET ROLE ORVEK_USER IDENTIFIED BY \"segredo-de-teste\"", "0 rows", "role password from the settings"},
    };
    for (const auto& c : cases) {
        Binds b{{"EMPRESA", 2}, {"1", "ORA-20001: Pedido bloqueado\nORA-06512: at line 3"}};
        if (std::string(c.why) == "RetornaNomeEmpresa" || std::string(c.why) == "EntidadeAtiva") b["1"] = std::string(c.why) == "EntidadeAtiva" ? 104 : 1;
        EXPECT_EQ(ask(c.sql, b), c.expected) << c.why << "\n  " << c.sql;
    }
}

TEST_F(Server, SessionParametersAreReadAndDeleted) {
    ask("INSERT INTO ORVEK.ORVEK_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*USER NAME', 'VENDAS01', 2)");
    ask("INSERT INTO ORVEK.ORVEK_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '1', 1)");
    auto r = session_->engine().run("select * from orvek.orvek_session where name like '*BDE*%' order by n_value");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toString(), "*BDE*LANGUAGE");
    EXPECT_EQ(ask("delete orvek.orvek_session where name like '*BDE*%'"), "2 rows");
}

TEST_F(Server, KeyListTakesTextInTheSessionsFormats) {
    ask("BEGIN ORVEK.SET_NLS_PARAMETERS; END;");
    ask("DELETE ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave", {{"CHAVE", 2}});
    ask("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , DATA )VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 2}, {"DADOS", "31/12/2026"}});
    ask("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 2}, {"DADOS", "1,5"}});
    EXPECT_EQ(ask("SELECT TO_CHAR(MAX(DATA), 'YYYY-MM-DD'), MAX(NUMERO) * 2 FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2"), "2026-12-31|3");
}

TEST_F(Server, PreferenceBlockUpdatesOrInserts) {
    const char* block =
        "BEGIN UPDATE ORVEK.PREFERENCIA_USUARIO SET PREFERENCIA = :PREFERENCIA WHERE USERNAME = USER AND FORM = :FORM;\n"
        " IF SQL%ROWCOUNT = 0 THEN INSERT INTO ORVEK.PREFERENCIA_USUARIO (ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA)\n"
        " VALUES (ORVEK.SQ_PREFERENCIA_USUARIO.NEXTVAL, USER, :FORM, :PREFERENCIA); END IF; END;";
    ask(block, {{"FORM", "TF_ListaPedido"}, {"PREFERENCIA", "[chkAberto]\nChecked=True\n"}});
    ask(block, {{"FORM", "TF_ListaPedido"}, {"PREFERENCIA", "[chkAberto]\nChecked=False\n"}});
    EXPECT_EQ(ask("SELECT COUNT(*), MAX(PREFERENCIA) FROM ORVEK.PREFERENCIA_USUARIO WHERE FORM = 'TF_ListaPedido'"),
              "1|[chkAberto]\nChecked=False\n");
}

TEST_F(Server, InconsistenciesAreRecordedAndCleared) {
    ask("INSERT INTO ORVEK_FIS.INCONSISTENCIA_CONTABIL_PENDENTE (USERNAME, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
        " VALUES (USER, 1, SYSDATE, 'NF 123', 'NFS', '123', 'Conta contábil não encontrada')");
    ask("BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO"), "1");
    ask("BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_FIS.INCONSISTENCIA_CONTABIL_PENDENTE"), "0");
}

TEST_F(Server, ReplicationModeBracketsAnUpdate) {
    ask("BEGIN ORVEK.PKG_RPL.ENABLE_REPLICATION_MODE; END;");
    EXPECT_EQ(ask("SELECT ORVEK.PKG_RPL.GET_REPLICATION_MODE FROM DUAL"), "1");
    ask("BEGIN ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE; END;");
    EXPECT_EQ(ask("SELECT ORVEK.PKG_RPL.GET_REPLICATION_MODE FROM DUAL"), "0");
}

TEST_F(Server, SessionsHaveTheirOwnUserAndCompanyAndSeeCommittedDataOnly) {
    auto other = database_->connect("VENDAS01", "senha-vendas");
    EXPECT_EQ(other->engine().value("SELECT USER FROM DUAL").toString(), "VENDAS01");
    EXPECT_EQ(other->engine().value("SELECT NVL(orvek.pkg_orvek.get_NO_DELETE,0) FROM DUAL").toInt(), 1);
    ask("BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(2); END;");
    EXPECT_EQ(other->engine().value("SELECT ORVEK.PKG_ORVEK.GET_EMPRESA FROM DUAL").toInt(), 1);
    session_->begin();
    ask("UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 1 WHERE SEQUENCIAL_PEDIDO = 1001");
    EXPECT_EQ(other->engine().value("SELECT FECHADO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toInt(), 0);
    // A session opened meanwhile does not wait for the writer either.
    auto third = database_->connect("CONSULTA");
    EXPECT_EQ(third->engine().value("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE FECHADO = 1 AND SEQUENCIAL_PEDIDO < 3000").toInt(), 11);
    session_->rollback();
    EXPECT_THROW(database_->connect("VENDAS01", "errada"), core::DatabaseError);
}

TEST_F(Server, DatabaseFileIsBuiltFresh) {
    testsupport::TempDir dir("server-test");
    server::DatabaseOptions o;
    o.path = dir.file("demo.db");
    auto file = server::Database::Create(o);
    auto a = file->connect("ORVEK");
    EXPECT_EQ(a->engine().value("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO < 3000").toInt(), 16);
    auto again = server::Database::Create(o);
    EXPECT_EQ(again->connect("ORVEK")->engine().value("SELECT COUNT(*) FROM ORVEK_FIS.EMPRESA").toInt(), 2);
}

}  // namespace

// The first key a sequence hands out on the demo database must not collide with a demo row:
// each sequence SQ_<TABLE> feeds the primary key of <TABLE> in its schema.
TEST(ServerDemo, EverySequenceStartsAboveItsTablesKeys) {
    auto database = server::Database::Create();
    auto session = database->connect("ORVEK");
    auto& engine = session->engine();
    auto sequences = engine.run("SELECT NAME FROM ORA_SEQUENCE ORDER BY NAME");
    ASSERT_FALSE(sequences.rows.empty());
    for (const auto& row : sequences.rows) {
        std::string stored = row[0].toString();  // ORVEK_VEN__SQ_ROMANEIO
        auto sep = stored.find("__SQ_");
        ASSERT_NE(sep, std::string::npos) << stored;
        std::string schema = stored.substr(0, sep), table = stored.substr(sep + 5);
        auto columns = engine.run("SELECT NAME FROM PRAGMA_TABLE_INFO('" + schema + "__" + table + "') WHERE PK = 1");
        ASSERT_EQ(columns.rows.size(), 1u) << stored << ": one key column";
        std::string key = columns.rows[0][0].toString();
        auto highest = engine.value("SELECT NVL(MAX(" + key + "), 0) FROM " + schema + "." + table).toInt64();
        auto next = engine.value("SELECT " + schema + "." + "SQ_" + table + ".NEXTVAL FROM DUAL").toInt64();
        EXPECT_GT(next, highest) << schema << ".SQ_" << table << " against " << table << "." << key;
    }
}

// Column names as the system's statements write them.
TEST(ServerDemo, TablesCarryTheSystemsColumnNames) {
    auto database = server::Database::Create();
    auto session = database->connect("ORVEK");
    auto& engine = session->engine();
    EXPECT_EQ(engine.value("SELECT CGC FROM ORVEK_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toString(), "12.345.678/0001-90");
    EXPECT_GE(engine.value("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE DATA IS NOT NULL").toInt(), 1);
    EXPECT_EQ(engine.value("SELECT CPF_CNPJ FROM ORVEK_VEN.ENTIDADE WHERE ID_ENTIDADE = 101").toString(), "23.456.789/0001-01");
}

// An in-memory database is a private file: the owner's only, under a name nobody guesses,
// gone with its object; one left by a process that died is removed at the next start.
TEST(ServerDemo, InMemoryDatabaseIsAPrivateFileCleanedUpAfterACrash) {
    std::string path;
    {
        server::DatabaseOptions o;
        o.demoData = false;
        auto database = server::Database::Create(o);
        path = database->name();
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        auto other = server::Database::Create(o);
        EXPECT_NE(other->name(), path);
        std::string name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(name.rfind("corvanta-" + std::to_string(::getpid()) + "-", 0), 0u) << name;
        EXPECT_GT(name.size(), std::string("corvanta--.db").size() + std::to_string(::getpid()).size() + 12);
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    // A file left behind by a process that is gone.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    std::string orphan = (std::filesystem::path(path).parent_path() / ("corvanta-" + std::to_string(child) + "-deadbeef.db")).string();
    { std::ofstream(orphan) << "x"; }
    { std::ofstream(orphan + "-wal") << "x"; }
    server::DatabaseOptions o;
    o.demoData = false;
    auto next = server::Database::Create(o);
    EXPECT_FALSE(std::filesystem::exists(orphan));
    EXPECT_FALSE(std::filesystem::exists(orphan + "-wal"));
}

namespace {

// Two desks: the list of one still shows order 1001 open while the other invoices it; the
// cancel reads the order again when it writes and refuses it.
TEST_F(Server, CancelRefusesAnOrderInvoicedAfterTheListWasRead) {
    auto outra = database_->connect("ORVEK");
    EXPECT_EQ(ask("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001"), "A");
    outra->engine().run("INSERT INTO ORVEK_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
                        " VALUES (99001, 99001, 1, 1001)");
    EXPECT_EQ(ask("BEGIN ORVEK_VEN.PKG_PEDIDO.CANCELAR(1001, SYSDATE, 2); COMMIT; END;"),
              "ORA-20001: É necessário cancelar a(s) nota(s) referente(s) a este pedido! ");
    EXPECT_EQ(ask("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001"), "A");
    // Once the invoice is cancelled, so may the order be.
    outra->engine().run("UPDATE ORVEK_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_SAIDA = 99001");
    EXPECT_EQ(ask("BEGIN ORVEK_VEN.PKG_PEDIDO.CANCELAR(1001, SYSDATE, 2); COMMIT; END;"), "0 rows");
    EXPECT_EQ(ask("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001"), "C");
}

}  // namespace

namespace {

// A box or pallet is reserved once, by whichever desk comes first: the database's own key
// refuses the second, also where the first is another session's and not yet visible.
TEST_F(Server, ABoxOrPalletIsReservedOnlyOnce) {
    auto outra = database_->connect("ORVEK");
    outra->engine().run("INSERT INTO ORVEK_VEN.ITEM_RESERVA_CAIXA (ID_ITEM_RESERVA_CAIXA, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA)"
                        " VALUES (90001, 10001, 777)");
    outra->engine().run("INSERT INTO ORVEK_VEN.ITEM_RESERVA_PALLET (ID_ITEM_RESERVA_PALLET, SEQUENCIAL_ITEM_PEDIDO, ID_PALLET)"
                        " VALUES (90001, 10001, 888)");
    EXPECT_EQ(ask("INSERT INTO ORVEK_VEN.ITEM_RESERVA_CAIXA (ID_ITEM_RESERVA_CAIXA, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA)"
                  " VALUES (90002, 10002, 777)")
                  .rfind("ORA-00001", 0),
              0u);
    EXPECT_EQ(ask("INSERT INTO ORVEK_VEN.ITEM_RESERVA_PALLET (ID_ITEM_RESERVA_PALLET, SEQUENCIAL_ITEM_PEDIDO, ID_PALLET)"
                  " VALUES (90002, 10002, 888)")
                  .rfind("ORA-00001", 0),
              0u);
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_CAIXA WHERE ID_LOTE_ENTRADA = 777"), "1");
}

}  // namespace

namespace {

// The reservation inserts as the dialogs write them leave the key to the database: its triggers
// draw it from the sequences. A box of a reserved pallet is refused as a held box is.
TEST_F(Server, ReservationInsertsLeaveTheKeyToTheDatabase) {
    auto caixa = session_->prepare(
        "insert into ORVEK_VEN.item_reserva_caixa (sequencial_item_pedido,id_lote_Entrada,data_reserva, usuario_reserva) "
        "values (:sequencial_item_pedido, :id_lote_Entrada, sysdate, user)");
    caixa->bind("sequencial_item_pedido", core::Variant(10001.0));
    caixa->bind("id_lote_Entrada", core::Variant(9301.0));
    caixa->execute();
    EXPECT_EQ(caixa->rowsAffected(), 1);
    auto pallet = session_->prepare(
        "insert into ORVEK_VEN.item_reserva_pallet (sequencial_item_pedido,id_pallet,data_reserva, usuario_reserva, quantidade_reservada) "
        "values (:sequencial_item_pedido, :id_pallet, sysdate, user, :quantidade_reservada)");
    pallet->bind("sequencial_item_pedido", core::Variant(10001.0));
    pallet->bind("id_pallet", core::Variant(9302.0));
    pallet->bind("quantidade_reservada", core::Variant(2.0));
    pallet->execute();
    EXPECT_EQ(pallet->rowsAffected(), 1);
    EXPECT_EQ(ask("SELECT ID_ITEM_RESERVA_CAIXA - ORVEK_VEN.SQ_ITEM_RESERVA_CAIXA.CURRVAL, USUARIO_RESERVA FROM ORVEK_VEN.ITEM_RESERVA_CAIXA"
                  " WHERE ID_LOTE_ENTRADA = 9301"),
              "0|ORVEK");
    EXPECT_EQ(ask("SELECT ID_ITEM_RESERVA_PALLET - ORVEK_VEN.SQ_ITEM_RESERVA_PALLET.CURRVAL, QUANTIDADE_RESERVADA FROM ORVEK_VEN.ITEM_RESERVA_PALLET"
                  " WHERE ID_PALLET = 9302"),
              "0|2");
    // Box 9303 lies on pallet 9302, reserved now.
    caixa->bind("id_lote_Entrada", core::Variant(9303.0));
    try {
        caixa->execute();
        ADD_FAILURE() << "a box of a reserved pallet was reserved";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ORA-00001", 0), 0u) << e.what();
    }
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_CAIXA"), "1");
}

}  // namespace
