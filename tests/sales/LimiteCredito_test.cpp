// The order editor's credit checks on the demo client 9500 (credit 5000, orders 9500 of 1200 and
// 9501 of 500 on the same day, so 3300 available; blocked by limit, limit per order 3000), the
// credit box and the header rules that ask them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <functional>
#include <string>

#include "EditorFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/db/oracle/Engine.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "server/Packages.h"

using namespace orderstest;

namespace {

// Exercises the editor's checks of available credit, limit per order and limit per day, then the
// header save, the credit box and the buttons built on them. In the table-driven tests a row's SQL
// alters the demo data, Prepara sets the order's values in memory, the check is asked with a
// pending amount and the edit is cancelled. Rows of one table share the database, so a loop whose
// rows change the client's figures puts them back at the end of each pass. LimiteFalhando replaces
// the function that reads the credit limit before the connection opens, to show that a failed read
// stops a save.
struct Situacao {
    std::string especie = "DP";  // the order's TIPO_ESPECIE_COBRANCA
    double valorPedido = 1200;   // the order's VALOR_TOTAL
};

// Puts the list row as a case wants it (never saved: the editor is cancelled).
void Prepara(TF_DigitacaoPedidoDetalhe& e, const Situacao& s) {
    db::Query& p = e.Pedido();
    // Edit is called only from Browse; a row already being edited or inserted keeps its state and
    // its other unsaved values.
    if (p.State() == db::DataSetState::Browse) p.Edit();
    p.FieldByName("TIPO_ESPECIE_COBRANCA") = core::Variant(s.especie);
    p.FieldByName("VALOR_TOTAL") = core::Variant(s.valorPedido);
    // With the query closed, the next check has to read the client's figures again and sees what
    // the case's SQL has just changed.
    e.Q_Credito_Cliente.Close();
}

// A head office for client 9500 (client 9502) with an order of 1000 on the same day.
void CriaMatriz(const std::function<void(const std::string&)>& exec, double limitePedidoMatriz) {
    // `exec` is passed in because this is a free function and the fixture's own method is out of
    // its reach. The entity goes in before the client that names it, and the order before its
    // item.
    exec("INSERT INTO ORVEK_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, UF, ATIVA) VALUES (9502, 9502, 'Matriz', '95.000.999/0001-00', 'GO', 1)");
    // The head office carries its own CGC in CGC_MATRIZ as well, so it belongs to the network it
    // leads. The limit is written as a plain SQL number, for example 500.000000.
    exec("INSERT INTO ORVEK_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL, CGC, CGC_MATRIZ, UF, LIMITE_PEDIDO) VALUES (9502, 9502, 'Matriz',"
         " '95.000.999/0001-00', '95.000.999/0001-00', 'GO', " + std::to_string(limitePedidoMatriz) + ")");
    // This shared CGC_MATRIZ is what ties client 9500 to the head office; without it the new
    // client and its order would have no bearing on 9500.
    exec("UPDATE ORVEK_FIN.CLIENTE SET CGC_MATRIZ = '95.000.999/0001-00' WHERE CODIGO_CLIENTE = 9500");
    // The date is copied from order 9500, so both orders fall on the same day whatever date the
    // demo data use.
    exec("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CODIGO_CLIENTE, SITUACAO)"
         " SELECT 9503, 9503, 1, DATA_EMISSAO, 9502, 'A' FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500");
    // 200 x 5 gives the 1000 that the day's sum counts for the head office.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA)"
         " VALUES (9504, 9503, 3, 200, 5, 'P')");
}

}  // namespace

TEST_F(EditorTest, CreditLimitArithmetic) {
    struct Caso {
        std::string preparo;  // SQL run before the case ("" for none)
        Situacao situacao;
        // The amount being added on top of what is already counted, such as an item not yet saved;
        // the rows move it to either side of the limit.
        double pendente;
        bool esperado;
        const char* why;
    };
    // The comparison is strict: 3300 against 3300 passes, 3300.01 does not. The exempt rows use
    // 1e6, far above the credit, so that only the exemption can explain a false. With nothing
    // pending the answer depends on the sign of the available credit: 0 is above 1000 - 1700 =
    // -700 but not above 3300.
    const Caso casos[] = {
        {"", {}, 3300, false, "exactly the available credit is not over it"},
        {"", {}, 3300.01, true, "a cent above the available credit"},
        {"", {"CT", 1200}, 1e6, false, "an order paid by card is never over the credit"},
        {"UPDATE ORVEK_FIN.CLIENTE SET BLOQUEIO_LIMITE = 0 WHERE CODIGO_CLIENTE = 9500", {}, 1e6, false, "a client not blocked by limit"},
        {"UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET BLOQUEIO_POR_LIMITE = 0 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9500", {}, 1e6, false,
         "a category not blocked by limit"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = 1000 WHERE CODIGO_CLIENTE = 9500", {}, 0, true,
         "nothing pending (the header's check) and a negative available credit (1000 - 1700)"},
        {"", {}, 0, false, "nothing pending and credit available"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        if (!c.preparo.empty()) exec(c.preparo);
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            Prepara(e, c.situacao);
            // The first argument is false here; the next test passes true to have the available
            // credit written into the item as well.
            EXPECT_EQ(e.UltrapassouLimiteCredito(false, c.pendente), c.esperado);
            // Drops the values Prepara set, so they are never posted and the editor is left
            // without an open edit.
            e.Pedido().Cancel();
            return ui::mrCancel;
        });
        // Both tables are restored after every row, whichever of them it changed, because a row
        // carries only its preparation and no undo.
        exec("UPDATE ORVEK_FIN.CLIENTE SET BLOQUEIO_LIMITE = 1, LIMITE_CREDITO = 5000 WHERE CODIGO_CLIENTE = 9500");
        exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET BLOQUEIO_POR_LIMITE = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9500");
    }
}

TEST_F(EditorTest, TheCreditCheckWritesTheAvailableCreditIntoTheItemAlsoWhenNotBlocked) {
    exec("UPDATE ORVEK_FIN.CLIENTE SET BLOQUEIO_LIMITE = 0 WHERE CODIGO_CLIENTE = 9500");
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        Prepara(e, {});
        EXPECT_TRUE(e.Q_Item_Pedido.Active());
        // The client is not blocked, so even 1e6 is accepted, yet the 3300 is still expected in
        // the item: the exemption must not skip the writing.
        EXPECT_FALSE(e.UltrapassouLimiteCredito(true, 1e6));
        EXPECT_EQ(e.Q_Item_Pedido.State(), db::DataSetState::Edit) << "the validated item is put into editing";
        EXPECT_DOUBLE_EQ(e.Q_Item_Pedido.FieldByName("LIMITE_CREDITO_CLIENTE").AsFloat(), 3300);
        // The item's edit is cancelled before the order's, so neither the written credit nor the
        // prepared header is saved.
        e.Q_Item_Pedido.Cancel();
        e.Pedido().Cancel();
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, LimitPerOrderAndPerDay) {
    enum Verifica { Pedido, Dia };
    struct Caso {
        // A small script: an optional leading "MATRIZ <limit>;" creates the head office, and the
        // rest is SQL cut at each semicolon. A statement here therefore cannot hold a semicolon
        // inside a literal.
        std::string preparo;
        Verifica verifica;
        Situacao situacao;
        double pendente;
        bool esperado;
        const char* why;
    };
    // The unit price of item 9501 is 25, so its quantity sets what the other order adds to the
    // day: 20 gives 500, 48 gives 1200 and 24 gives 600. The limit has three special values: NULL
    // and a negative number mean no limit, while 0 hands over to the head office's limit. In that
    // last case the per-day check also counts the head office's order, so 500 + 1000 + 1200 = 2700
    // exceeds 2000.
    const Caso casos[] = {
        {"", Pedido, {}, 1800, false, "1200 + 1800 is not above the limit 3000"},
        {"", Pedido, {}, 1800.01, true, "a cent above the limit per order"},
        {"", Pedido, {"CT", 1200}, 1e6, false, "an order paid by card has no limit per order"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = NULL WHERE CODIGO_CLIENTE = 9500", Pedido, {}, 1e6, false, "no limit at all"},
        {"MATRIZ 500; UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 0 WHERE CODIGO_CLIENTE = 9500", Pedido, {"DP", 0}, 500.01, true,
         "limit 0: the head office's 500 applies"},
        {"MATRIZ 500; UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = -1 WHERE CODIGO_CLIENTE = 9500", Pedido, {}, 1e6, false,
         "a negative limit means no limit, the head office's is not used"},
        {"", Dia, {}, 1300, false, "500 of the other order + 1200 + 1300 is not above 3000"},
        {"", Dia, {}, 1300.01, true, "a cent above the limit per day"},
        {"", Dia, {"CT", 1200}, 1300.01, true, "card payment has no exemption per day"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 48 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, {"DP", 0}, 10, true, "the other orders (1200) alone exceed the limit 1000"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 24 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, {"DP", 300}, 100, false, "600 + 300 + 100 is not above 1000"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 24 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, {"DP", 300}, 100.01, true, "600 + 300 + 100.01 is"},
        {"UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 9501", Dia, {}, 1800, false,
         "a cancelled order of the day counts nothing"},
        {"MATRIZ 2000; UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 0 WHERE CODIGO_CLIENTE = 9500", Dia, {}, 0, true,
         "the network's limit: the head office's order (1000) counts, 500 + 1000 + 1200 > 2000"},
        {"MATRIZ 2000; UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 0 WHERE CODIGO_CLIENTE = 9500", Dia, {"DP", 0}, 500, false,
         "500 + 1000 + 0 + 500 is not above 2000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        std::string preparo = c.preparo;
        // rfind with start position 0 can match only at the beginning, so this asks whether the
        // text starts with the prefix.
        if (preparo.rfind("MATRIZ ", 0) == 0) {
            const size_t fim = preparo.find(';');
            // The prefix is 7 characters long: in "MATRIZ 500; UPDATE ..." the semicolon is at 10,
            // so substr(7, 3) gives "500".
            CriaMatriz([&](const std::string& s) { exec(s); }, std::stod(preparo.substr(7, fim - 7)));
            // The semicolon after the limit is required. Without it `fim` is npos, fim + 1 wraps
            // round to 0, and the prefix would stay in the text and be run as SQL.
            preparo = preparo.substr(fim + 1);
        }
        size_t inicio = 0;
        while (inicio < preparo.size()) {
            size_t fim = preparo.find(';', inicio);
            // The last statement has no closing semicolon and ends with the text; `inicio` then
            // moves past the end and the loop stops. An empty preparation never enters the loop.
            if (fim == std::string::npos) fim = preparo.size();
            const std::string comando = preparo.substr(inicio, fim - inicio);
            if (comando.find_first_not_of(' ') != std::string::npos) exec(comando);
            inicio = fim + 1;
        }
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            Prepara(e, c.situacao);
            if (c.verifica == Pedido) {
                EXPECT_EQ(e.UltrapassouLimitePedido(c.pendente), c.esperado);
            } else {
                // The credit query closed: the network's limit is read before the day's sum.
                EXPECT_EQ(e.UltrapassouLimiteDia(c.pendente), c.esperado);
            }
            e.Pedido().Cancel();
            return ui::mrCancel;
        });
        // Back to the demo.
        exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 3000, CGC_MATRIZ = NULL WHERE CODIGO_CLIENTE = 9500");
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 20 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501");
        exec("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 9501");
        // Removed in the reverse order of CriaMatriz, the item before its order and the client
        // before its entity. After a row without a head office these statements find nothing to
        // delete.
        exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9503");
        exec("DELETE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9503");
        exec("DELETE FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9502");
        exec("DELETE FROM ORVEK_VEN.ENTIDADE WHERE ID_ENTIDADE = 9502");
    }
}

TEST_F(EditorTest, TheHeaderSaveIsRefusedOverTheCreditAndOverTheLimitPerOrder) {
    // A second blocking category the order may move to.
    exec("INSERT INTO ORVEK_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, BLOQUEIO_POR_LIMITE) VALUES (9501, 'Outra', 1, 1)");
    // The new category gets the representative, the client and the tax rates that go with it, the
    // rates copied from category 9500, so that the limits are what decides the save.
    exec("INSERT INTO ORVEK_VEN.CATEGORIA_PEDIDO_REPRESENTANTE (SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_REPRESENTANTE) VALUES (9501, 1)");
    exec("INSERT INTO ORVEK_VEN.CATEGORIA_PEDIDO_CLIENTE (SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE) VALUES (9501, 9500)");
    exec("INSERT INTO ORVEK_VEN.ITEM_GRUPO_ICMS (ID_GRUPO_ICMS, DESTINO, SEQUENCIAL_CATEGORIA_PEDIDO, ALIQUOTA)"
         " SELECT ID_GRUPO_ICMS, DESTINO, 9501, ALIQUOTA FROM ORVEK_VEN.ITEM_GRUPO_ICMS WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9500");
    struct Caso {
        std::string preparo;
        std::string mensagem;  // empty: saved
        const char* why;
    };
    // The accepted case has to stay last. It leaves the order in category 9501, and setting 9501
    // again would no longer change the category, which is what brings in the credit check of the
    // first case.
    const Caso casos[] = {
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = 1000 WHERE CODIGO_CLIENTE = 9500",
         "Valor do Pedido Ultrapassou o limite de Crédito do Cliente !", "the category changed and the available credit is negative"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000 WHERE CODIGO_CLIENTE = 9500",
         "Valor do Pedido Ultrapassou o limite por pedido do Cliente !", "the order (1200) is above the limit per order"},
        {"", "", "within both"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        if (!c.preparo.empty()) exec(c.preparo);
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            // Only a header that was saved goes on to ask whether to close the order; a refused
            // one shows its message instead, so each case queues the one dialog it expects.
            if (c.mensagem.empty())
                script->Answer("Fechar o pedido?", ui::mrNo);
            else
                script->Answer(c.mensagem, ui::mrOk);
            e.Pedido().FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO") = core::Variant(9501);
            userClick(e.B_Grava);
            if (!c.mensagem.empty()) {
                EXPECT_EQ(script->Last().title, ".:: Advertência ::.");
                EXPECT_TRUE(e.IsModal()) << "the editor stays open";
            }
            return ui::mrCancel;
        });
        // Read from the database after the editor has closed: a refused save must leave 9500
        // there, although the field held 9501 on screen.
        EXPECT_EQ(Coluna(9500, "SEQUENCIAL_CATEGORIA_PEDIDO").toInt(), c.mensagem.empty() ? 9501 : 9500);
        exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = 5000, LIMITE_PEDIDO = 3000 WHERE CODIGO_CLIENTE = 9500");
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

namespace {

// Kept outside the fixture so that the installed routine looks at it on each call; a test can then
// switch the failure on and off while the editor is open.
bool falhaLimite = false;

// The client's credit limit fails to read while `falhaLimite` is set; installed before the
// connection opens, as the engine takes its functions then.
class LimiteFalhando : public EditorTest {
protected:
    void SetUp() override {
        // The ordinary packages go in first and the replacement after them, as the later
        // registration of the same name is the one meant to count.
        server::InstallPackages();
        server::AddRoutine("ORVEK_FIN.PKG_CLIENTE.LIMITE_CREDITO", db::oracle::RoutineKind::Function, 1, 1,
                           [](db::oracle::Engine& e, db::oracle::Args& a) -> core::Variant {
                               if (falhaLimite) throw std::runtime_error("ORA-20000: limite de crédito indisponível");
                               // MAX returns one row even when no client matches, and NVL turns a
                               // missing limit into 0, so a normal read yields a number.
                               return e.value("SELECT NVL(MAX(LIMITE_CREDITO), 0) FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C",
                                              db::oracle::Binds{{"C", a[0]}});
                           });
        EditorTest::SetUp();
    }
    // The flag is lowered before the base class cleans up, so nothing run there can meet the
    // failure. The ordinary routine is installed again last, because the registration would
    // otherwise outlive this fixture and reach later tests.
    void TearDown() override {
        falhaLimite = false;
        EditorTest::TearDown();
        server::InstallPackagesLimiteCredito();
    }
};

}  // namespace

TEST_F(LimiteFalhando, AFailingLimitReadAbortsTheSaveWithItsError) {
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        falhaLimite = true;
        // An open credit query could answer without calling the failing function. It is closed
        // before each of the three attempts for that reason.
        e.Q_Credito_Cliente.Close();
        EXPECT_THROW(e.UltrapassouLimitePedido(0), std::exception) << "never read as no limit";
        // The header's posting rules ask the limit per order on every save that raises the order.
        e.Q_Credito_Cliente.Close();
        e.Pedido().FieldByName("PEDIDO_CLIENTE") = core::Variant(std::string("OC-NOVO"));
        // Raising the total by 10 makes this a save that increases the order, the kind for which
        // the posting rule asks the limit.
        e.Pedido().FieldByName("VALOR_TOTAL") = core::Variant(e.Pedido().FieldByName("VALOR_TOTAL").AsFloat() + 10);
        try {
            e.Pedido().Post();
            // Reached only if Post returns normally; it records a failure, so a save that went
            // through cannot pass silently.
            ADD_FAILURE() << "posted";
        } catch (const std::exception& x) {
            EXPECT_NE(std::string(x.what()).find("ORA-20000: limite de crédito indisponível"), std::string::npos) << x.what();
        }
        e.Q_Credito_Cliente.Close();
        // The save button: the error reaches the error form and the order stays as it was.
        userClick(e.B_Grava);
        EXPECT_TRUE(e.IsModal()) << "the editor stays open";
        // Switched off before leaving, so that closing the editor does not raise a second error
        // and upset the count below.
        falhaLimite = false;
        return ui::mrCancel;
    });
    // The first two failures were caught inside the test, so only the one from the save button
    // reaches `errors`. ASSERT is used because the next line indexes the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-20000: limite de crédito indisponível"), std::string::npos) << errors[0];
    EXPECT_EQ(Coluna(9500, "PEDIDO_CLIENTE").toString(), "OC-9500") << "nothing saved";
}

TEST_F(EditorTest, TheCreditBoxFollowsTheClientAndTheCompany) {
    struct Caso {
        std::string preparo;
        bool logo, solicitaVisivel, solicitaHabilitado;
        QColor saldo;
        const char* why;
    };
    // In the second row the credit of 1700 less the day's 1700 leaves exactly 0, so the red starts
    // at zero and not only below it. Where the request button is hidden, its enabled value is not
    // compared, so the `true` in those rows has no effect.
    const Caso casos[] = {
        {"", false, true, true, QColor(0, 0, 0x80), "credit control on, the user may ask, credit available"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = 1700 WHERE CODIGO_CLIENTE = 9500", false, true, true, QColor(Qt::red),
         "nothing available: the balance in red"},
        {"UPDATE ORVEK_VEN.PERMISSAO_ANALISE_CREDITO SET SOLICITAR_CREDITO = 0 WHERE USUARIO = 'VENDAS01'", false, true, false,
         QColor(0, 0, 0x80), "the user may not ask: shown but disabled"},
        {"UPDATE ORVEK_VEN.PARAMETROS SET ATIVAR_CONTROLE_ANALI_CREDITO = 0", false, false, true, QColor(0, 0, 0x80),
         "the company does not control credit analysis"},
        {"UPDATE ORVEK_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 2 WHERE CODIGO_CLIENTE = 9500", true, false, true, QColor(0, 0, 0x80),
         "an outside bureau: its logo instead of the buttons"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        if (!c.preparo.empty()) exec(c.preparo);
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            e.CarregaCreditoCliente();
            // The logo's panel and its query are expected to go together: the query stays closed
            // for a client whose logo is not shown.
            EXPECT_EQ(e.pnlLogoAnaliseCredito->Visible(), c.logo);
            EXPECT_EQ(e.Q_LogoAnaliseCredito.Active(), c.logo);
            EXPECT_EQ(e.B_SolicitaCredito->Visible(), c.solicitaVisivel);
            if (c.solicitaVisivel) {
                EXPECT_EQ(e.B_SolicitaCredito->Enabled(), c.solicitaHabilitado);
                // Shown and loaded once already: the hint tells what the last run decided.
                EXPECT_EQ(e.B_SolicitaCredito->Hint(), c.solicitaHabilitado ? "Criar Solicitação de Crédito"
                                                                            : "Você não possui permissão para Solicitar Crédito!");
            }
            EXPECT_FALSE(e.btnAtualizaLimiteCredito->Visible()) << "live figures: nothing to refresh";
            EXPECT_EQ(e.dbSaldoC->palette().color(QPalette::Text), c.saldo);
            EXPECT_EQ(e.dbLimitePedidoC->Text(), "3.000,00");
            EXPECT_EQ(e.dbSituacaoCliente->Text(), "Ativo");
            return ui::mrCancel;
        });
        exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = 5000, FORMA_ANALISE_CREDITO = NULL WHERE CODIGO_CLIENTE = 9500");
        exec("UPDATE ORVEK_VEN.PERMISSAO_ANALISE_CREDITO SET SOLICITAR_CREDITO = 1 WHERE USUARIO = 'VENDAS01'");
        exec("UPDATE ORVEK_VEN.PARAMETROS SET ATIVAR_CONTROLE_ANALI_CREDITO = 1 WHERE CODIGO_EMPRESA = 1");
    }
}

TEST_F(EditorTest, TheRefreshButtonAsksAndRefreshesTheReplicatedFigures) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_LIMITE_CREDITO_RPL = 1");
    // Runs the count anew on each call, so the checks below compare the state before and after a
    // click.
    auto historico = [&] { return scalar("SELECT COUNT(*) FROM ORVEK_VEN.HISTORICO_LIMITE_CREDITO_RPL WHERE CODIGO_CLIENTE = 9500").toInt(); };
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.CarregaCreditoCliente();
        // Taken after the credit box was loaded, so a history row written by the loading itself is
        // not mistaken for the button's work.
        const int antes = historico();
        EXPECT_TRUE(e.btnAtualizaLimiteCredito->Visible());
        EXPECT_EQ(e.btnAtualizaLimiteCredito->Hint(), "Atualizar Situação do Cliente");
        script->Answer("Deseja sincronizar os dados do cliente (Informações de Crédito) de acordo com a Matriz?", ui::mrNo);
        e.btnAtualizaLimiteCredito->Click();
        EXPECT_EQ(historico(), antes) << "No: nothing";
        script->Answer("Deseja sincronizar os dados do cliente (Informações de Crédito) de acordo com a Matriz?", ui::mrYes);
        // A second question follows the first Yes because the client's figures were refreshed only
        // recently. Both answers must be queued before the click, as both dialogs appear within
        // it.
        script->Answer("O cliente deste pedido já atualizou os dados recentemente. Deseja realmente atualizar os dados novamente?", ui::mrYes);
        e.btnAtualizaLimiteCredito->Click();
        EXPECT_EQ(script->Last().title, ".:: Atenção ::.");
        EXPECT_EQ(historico(), antes + 1) << "refreshed again";
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, TheRequestButtonOpensANewRequestForTheOrdersClient) {
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        // Used only as a mark that the request form was opened; it never holds a client.
        std::string cliente;
        script->Modal("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
            (void)f;
            cliente = "aberto";
            return ui::mrCancel;
        });
        e.B_SolicitaCredito->Click();
        EXPECT_EQ(cliente, "aberto");
        e.Pedido().Edit();
        e.Pedido().FieldByName("CODIGO_ENTIDADE_CLIENTE") = core::Variant();
        script->Answer("É Necessário Selecionar um Cliente Para Solicitar Crédito", ui::mrOk);
        // The handler is called directly, not through Click, so that its Abort arrives here after
        // the message has been shown.
        EXPECT_THROW(e.B_SolicitaCreditoClick(), core::Abort);
        e.Pedido().Cancel();
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, AClientOccurrenceIsWrittenOnTheCallersTransaction) {
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.RegistraOcorrenciaCliente("Pedido liberado na Sefaz por VENDAS01", 9500);
        return ui::mrCancel;
    });
    // The query is opened after the editor was left with mrCancel, so it also shows that
    // cancelling the order does not take the occurrence with it.
    db::Query q("Data_Base");
    q.SQL().setText("SELECT TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO, USUARIO, DATA FROM ORVEK_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 9500");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("TIPO_CONSULTA").AsString(), "O");
    EXPECT_EQ(q.FieldByName("TIPO_OCORRENCIA").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("HISTORICO").AsString(), "Pedido liberado na Sefaz por VENDAS01");
    EXPECT_EQ(q.FieldByName("USUARIO").AsString(), "VENDAS01");
    EXPECT_FALSE(q.FieldByName("DATA").IsNull());
}

// Limits met by sums of cents: at the limit, a cent below and above, many values adding up to
// it. Binary sums would put 0.10 + 0.20 above 0.30; the checks compare exact decimals.
TEST_F(EditorTest, LimitsAreComparedInExactDecimals) {
    enum Verifica { Credito, Pedido, Dia };
    struct Caso {
        std::string preparo;
        Verifica verifica;
        // Goes into VALOR_TOTAL through Prepara. Some rows give it as a sum of doubles, such as
        // 8491.00 + 3250.30 = 11741.30, so binary rounding noise may already be in the value
        // before the check sees it.
        double valorPedido;
        double pendente;
        bool esperado;
        const char* why;
    };
    // Client 9500: credit 5000 less the day's orders 9500 (1200) and 9501 (500) leaves 3300.
    const Caso casos[] = {
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000.30 WHERE CODIGO_CLIENTE = 9500", Pedido, 1000.10, 0.20, false,
         "1000.10 + 0.20 is the limit 1000.30"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000.30 WHERE CODIGO_CLIENTE = 9500", Pedido, 1000.10, 0.21, true,
         "a cent above"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000.30 WHERE CODIGO_CLIENTE = 9500", Pedido, 1000.10, 0.19, false,
         "a cent below"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 0.30 WHERE CODIGO_CLIENTE = 9500", Pedido, 0.10, 0.20, false,
         "0.10 + 0.20 is 0.30"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 14991.50 WHERE CODIGO_CLIENTE = 9500", Pedido, 8491.00 + 3250.30, 3250.30, true,
         "8491.00 and two items of 3250.30 are 14991.60, ten cents above"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 14991.60 WHERE CODIGO_CLIENTE = 9500", Pedido, 8491.00 + 3250.30, 3250.30, false,
         "the same order at a limit of 14991.60"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 1, VALOR_UNITARIO = 600.70 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, 300.10, 99.20, false, "600.70 + 300.10 + 99.20 is the limit 1000 per day"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 1, VALOR_UNITARIO = 600.70 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, 300.10, 99.21, true, "a cent above the limit per day"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 1, VALOR_UNITARIO = 600.70 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, 300.10, 99.19, false, "a cent below the limit per day"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000.01 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 3, VALOR_UNITARIO = 0.335 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, 0.00, 999.00, false, "another order's item of 3 x 0.335 rounds to 1.01 (the half away from zero): at the limit"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1000.00 WHERE CODIGO_CLIENTE = 9500;"
         " UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 3, VALOR_UNITARIO = 0.335 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501",
         Dia, 0.00, 999.00, true, "the same tie a cent above a limit of 1000"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = 1700.30 WHERE CODIGO_CLIENTE = 9500", Credito, 1200, 0.30, false,
         "the available credit 0.30 (1700.30 less 1700) taken exactly"},
        {"UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = 1700.30 WHERE CODIGO_CLIENTE = 9500", Credito, 1200, 0.31, true,
         "a cent above the available credit"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        // The same cutting at semicolons as in the limit test above, but without the "MATRIZ"
        // prefix, which would be run here as SQL.
        size_t inicio = 0;
        while (inicio < c.preparo.size()) {
            size_t fim = c.preparo.find(';', inicio);
            if (fim == std::string::npos) fim = c.preparo.size();
            const std::string comando = c.preparo.substr(inicio, fim - inicio);
            if (comando.find_first_not_of(' ') != std::string::npos) exec(comando);
            inicio = fim + 1;
        }
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            Prepara(e, {"DP", c.valorPedido});
            bool passou = false;
            // The credit case passes false so that the item is left alone; the other two checks
            // take the pending amount alone.
            switch (c.verifica) {
            case Credito: passou = e.UltrapassouLimiteCredito(false, c.pendente); break;
            case Pedido: passou = e.UltrapassouLimitePedido(c.pendente); break;
            case Dia: passou = e.UltrapassouLimiteDia(c.pendente); break;
            }
            EXPECT_EQ(passou, c.esperado);
            e.Pedido().Cancel();
            return ui::mrCancel;
        });
        exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 3000, LIMITE_CREDITO = 5000 WHERE CODIGO_CLIENTE = 9500");
        // The unit price has to be restored along with the quantity, since some rows change both;
        // 20 x 25 brings order 9501 back to 500.
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 20, VALOR_UNITARIO = 25 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501");
    }
}

// Ten other orders' items of 100.03 each and this order's 0.00: a sum of many values equal to
// the limit per day is not above it.
TEST_F(EditorTest, ManyValuesSummingToTheDailyLimitAreNotAboveIt) {
    exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1500.30 WHERE CODIGO_CLIENTE = 9500");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 1, VALOR_UNITARIO = 100.03 WHERE SEQUENCIAL_ITEM_PEDIDO = 9501");
    // Nine copies with keys 9601 to 9609 join item 9501 itself, which makes ten. They take over
    // its order number, so they add to the day's sum through order 9501.
    for (int k = 1; k <= 9; ++k)
        exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,"
             " TIPO_UNIDADE_MEDIDA) SELECT " + std::to_string(9600 + k) + ", SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, 1, 100.03,"
             " TIPO_UNIDADE_MEDIDA FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9501");
    struct Caso {
        double pendente;
        bool esperado;
        const char* why;
    };
    // 10 x 100.03 = 1000.30; the order itself 400.00.
    const Caso casos[] = {
        {100.00, false, "1000.30 + 400.00 + 100.00 is the limit 1500.30"},
        {100.01, true, "a cent above"},
        {99.99, false, "a cent below"},
    };
    // Nothing is restored between passes: the rows run no SQL of their own, and the 400.00 set by
    // Prepara is cancelled with the edit.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            Prepara(e, {"DP", 400.00});
            EXPECT_EQ(e.UltrapassouLimiteDia(c.pendente), c.esperado);
            e.Pedido().Cancel();
            return ui::mrCancel;
        });
    }
}
