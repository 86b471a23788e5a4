// The load-list registry check: the coloured table line and the rows each registry answer
// leaves, the blocked customers, the orders that could not be checked, the release of unchecked
// orders, and the reason dialog.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "framework/U_ExpedicaoLogin.h"
#include "services/U_ExpedicaoNovoConsultaClienteSefaz.h"
#include "services/U_MotivoSintegra.h"
#include "services/U_SEFAZ.h"
#include "support/DialogScript.h"

using namespace servicestest;

namespace {

// The key is method plus path without the query string, so one scripted answer serves different
// customers, as the test with two blocked customers relies on.
const char* kRota = "GET /ManagerAPIWeb/nfe/conscad";
const char* kForm = "F_ExpedicaoNovoConsultaClienteSefaz";

// Builds an answer holding a single registration in which only the situation varies. The tests
// pass "1" for an enabled customer, "0" for a blocked one, and "" or "x" for an answer that must
// decide nothing.
std::string Cadastro(const std::string& sit) {
    return "<retConsCad><infCons><cStat>111</cStat><xMotivo>ok</xMotivo><infCad><IE>1</IE><cSit>" + sit +
           "</cSit><xNome>X</xNome><UF>GO</UF></infCad></infCons></retConsCad>";
}

// A copy of what the table showed while the window was open. linhas and cores run in parallel:
// cores[i] is the colour of linhas[i].
struct Visto {
    std::vector<std::string> linhas;
    std::vector<QColor> cores;
    std::string rotulo;
};

class ConsultaRomaneioTest : public ServicesTest {
protected:
    // The base fixture comes first because the statements below need its database. The form is
    // created last, once the data is in its starting state.
    void SetUp() override {
        ServicesTest::SetUp();
        exec("UPDATE ORVEK_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(edoc.porta()));
        // Only order 1002 (customer 2) on load list 1, and no earlier registry history.
        exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_ROMANEIO = 1 AND SEQUENCIAL_PEDIDO <> 1002");
        // The accented name also tests the padding: 17 letters plus 5 blanks fill the 22 places
        // after "2-". Counting UTF-8 bytes instead would give 19 and leave the row two blanks
        // short.
        exec("UPDATE ORVEK_FIN.CLIENTE SET NOME_FANTAZIA = 'Açougue São Jorge' WHERE CODIGO_CLIENTE = 2");
        // A leftover block row would change the outcome: a 'B' row from yesterday is enough to
        // block the customer without asking the registry.
        exec("DELETE FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE");
        exec("DELETE FROM ORVEK_FIN.OCORRENCIA_CLIENTE");
        form = ui::CreateForm<TF_ExpedicaoNovoConsultaClienteSefaz>(&app);
    }
    // The form was created on app, so it is freed before the base fixture is torn down.
    void TearDown() override {
        form->Free();
        ServicesTest::TearDown();
    }
    // Gives each case of a table-driven test fresh data and a new form within one TEST_F. The
    // server object survives, so its recorded requests must be cleared by hand or the request
    // counts would add up over the cases. A form pointer saved before this call is no longer valid
    // afterwards.
    void reinicia() {
        TearDown();
        edoc.limpa();
        SetUp();
    }
    // Runs the check as the load-list builders do and keeps what the table showed.
    Visto verifica(double romaneio = 1) {
        Visto v;
        testsupport::DialogScript script;
        // The handler runs while the window is open, so the table is copied here, and mrCancel
        // then closes the window. It must be registered before the check starts, because the check
        // does not return until the window is closed.
        script.Modal(kForm, [&](ui::Form&) {
            v.linhas = form->redtResultado->Lines();
            for (size_t i = 0; i < v.linhas.size(); ++i) v.cores.push_back(form->redtResultado->LineColor(static_cast<int>(i)));
            v.rotulo = form->lblConsultandoRomaneio->Caption();
            return ui::mrCancel;
        });
        // v is captured by reference, so it is already filled when this call returns.
        form->gerenciaConsultaClienteSefaz(romaneio);
        return v;
    }
    // Empty text means the check left no situation on the order, which the cases distinguish from
    // "H", "B" and "N".
    std::string situacao() {
        return scalar("SELECT SITUACAO_SEFAZ_EXPEDICAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1002").toString();
    }

    // A member of the fixture rather than of SetUp, so the same server and port stay in use across
    // reinicia.
    ServidorFalso edoc;
    TF_ExpedicaoNovoConsultaClienteSefaz* form = nullptr;
};

// The start of the row for order 1002: the order number right-aligned in 8 places, then a customer
// cell of 31 places (8 for the code, the hyphen, 22 for the name). The cases append the situation
// and the blocked column.
const std::string kInicio = "|    1002|       2-Açougue São Jorge     |";

}  // namespace

TEST_F(ConsultaRomaneioTest, EachOutcomeHasItsLineColourAndRows) {
    const QColor preto(Qt::black), verde(0, 128, 0), vermelho(Qt::red);
    // preparo is SQL run after the fresh start and before the check; the remaining fields are what
    // the check must leave behind. porque names the case in a failure message.
    struct Caso {
        std::string preparo;
        Resposta resposta;
        std::string linha;
        QColor cor;
        std::string situacao;
        // Totals for customer 2 after the check, including rows put in by preparo. In "blocked
        // before" and "released since" the one block row is the prepared one, so the check itself
        // added none.
        int ocorrencias, bloqueios;
        bool bloqueado;
        double naoConsultados;
        // Whether a request must reach the server. The natural person is the telling case: the
        // scripted answer says "0", yet the order ends as "H" because nobody asked.
        bool consulta;
        const char* porque;
    } casos[] = {
        {"INSERT INTO ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, TIPO, CODIGO_CLIENTE) VALUES (50, SYSDATE - 1, 'B', 2)",
         {200, Cadastro("1")}, kInicio + " NAO CONSULTADO  |     SIM    |", vermelho, "", 0, 1, true, 0, false, "blocked before"},
        {"UPDATE ORVEK_FIN.CLIENTE SET TIPO_PESSOA = 'F' WHERE CODIGO_CLIENTE = 2", {200, Cadastro("0")},
         kInicio + " HABILITADO      |     NÃO    |", verde, "H", 0, 0, false, 0, false, "a natural person"},
        {"", {200, Cadastro("1")}, kInicio + " HABILITADO      |     NÃO    |", verde, "H", 1, 0, false, 0, true, "active"},
        {"", {200, Cadastro("0")}, kInicio + " BLOQUEADO       |     SIM    |", vermelho, "B", 1, 1, true, 0, true, "not active"},
        {"", {500, "falha"}, kInicio + " NAO CONSULTADO  |     NÃO    |", preto, "N", 1, 0, false, 1, true, "no answer"},
        {"DELETE FROM ORVEK_NFE.PARAMETROS", {200, Cadastro("1")}, kInicio + " ISENTO          |     NÃO    |", verde, "H", 1, 0, false, 0,
         false, "a plant without the manager's settings does not use the check"},
        {"INSERT INTO ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, TIPO, CODIGO_CLIENTE) VALUES (51, SYSDATE - 1, 'D', 2)",
         {200, Cadastro("1")}, kInicio + " HABILITADO      |     NÃO    |", verde, "H", 1, 1, false, 0, true, "released since"},
    };
    for (const auto& c : casos) {
        reinicia();
        if (!c.preparo.empty()) exec(c.preparo);
        // Scripted after reinicia, because reinicia clears the server.
        edoc.responde(kRota, c.resposta);
        Visto v = verifica();
        // Frame lines and heading surround the orders, so one order makes five lines and its row
        // has index 3. ASSERT stops here on a shorter table, before the indexes below would run
        // past its end.
        ASSERT_EQ(v.linhas.size(), 5u) << c.porque;
        EXPECT_EQ(v.linhas[0], "+--------+-------------------------------+-----------------+------------+");
        EXPECT_EQ(v.linhas[1], "| PEDIDO | CLIENTE                       | SITUAÇÃO SEFAZ  |  BLOQUEADO |");
        EXPECT_EQ(v.linhas[3], c.linha) << c.porque;
        EXPECT_EQ(v.cores[3], c.cor) << c.porque;
        EXPECT_EQ(v.cores[0], preto);
        EXPECT_EQ(v.rotulo, "Consultando o Romaneio... 1");
        EXPECT_EQ(situacao(), c.situacao) << c.porque;
        EXPECT_EQ(count("ORVEK_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 2"), c.ocorrencias) << c.porque;
        EXPECT_EQ(count("ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = 2"), c.bloqueios) << c.porque;
        EXPECT_EQ(form->bloqueado, c.bloqueado) << c.porque;
        // sMsg carries the codes of the blocked customers, here just "2", and must stay empty when
        // nobody is blocked.
        EXPECT_EQ(form->sMsg, c.bloqueado ? "2" : "") << c.porque;
        EXPECT_EQ(form->qtdeNaoConsultado, c.naoConsultados) << c.porque;
        EXPECT_EQ(edoc.recebidos().size(), c.consulta ? 1u : 0u) << c.porque;
    }
}

TEST_F(ConsultaRomaneioTest, OccurrenceAndBlockRowsCarryTheFixedValues) {
    edoc.responde(kRota, {200, Cadastro("0")});
    verifica();
    // The columns are joined with slashes so one comparison covers them all. The file name is the
    // CNPJ, which has a slash of its own, followed directly by day, month and year:
    // 34.567.890/0001-12, then 10032026.
    EXPECT_EQ(scalar("SELECT HISTORICO || '/' || TIPO_CONSULTA || '/' || TIPO_OCORRENCIA || '/' || USUARIO || '/' || NOME_ARQUIVO"
                     " FROM ORVEK_FIN.OCORRENCIA_CLIENTE").toString(),
              "Consulta Automática Sefaz/Z/0/VENDAS01/34.567.890/0001-1210032026.xml");
    // The registry's answer is stored whole and unchanged.
    EXPECT_EQ(scalar("SELECT ARQUIVO FROM ORVEK_FIN.OCORRENCIA_CLIENTE").toString(), Cadastro("0"));
    EXPECT_EQ(scalar("SELECT MOTIVO || '/' || TIPO || '/' || USUARIO || '/' || TIPO_MOTIVO FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE").toString(),
              "NEGATIVADO - INATIVO NA SEFAZ/B/VENDAS01/7");

    reinicia();
    // The status is 200, but a body starting with EXCEPTION still counts as a failed query, so the
    // occurrence gets the connection text instead of the automatic-check text.
    edoc.responde(kRota, {200, "EXCEPTION|fora do ar"});
    verifica();
    EXPECT_EQ(scalar("SELECT HISTORICO FROM ORVEK_FIN.OCORRENCIA_CLIENTE").toString(),
              "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com conexão na Internet.");
}

TEST_F(ConsultaRomaneioTest, TwoBlockedCustomersAreListedInOrder) {
    // SetUp took the other orders off load list 1, so 1003 (customer 3) is put on it to get a
    // second row.
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 1 WHERE SEQUENCIAL_PEDIDO = 1003");
    edoc.responde(kRota, {200, Cadastro("0")});
    Visto v = verifica();
    EXPECT_TRUE(form->bloqueado);
    // The codes are separated by a carriage return, with none after the last.
    EXPECT_EQ(form->sMsg, "2\r3");
    ASSERT_EQ(v.linhas.size(), 6u);
    EXPECT_EQ(v.linhas[4], "|    1003|       3-Mais Carnes           | BLOQUEADO       |     SIM    |");
    EXPECT_EQ(v.linhas[5], "+--------+-------------------------------+-----------------+------------+");
}

TEST_F(ConsultaRomaneioTest, ALoadListThatNeedsNoCheckShowsNothing) {
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 0");
    // Stale values are planted first, so the expectations below prove that the call resets both
    // results even when it has nothing to check.
    form->bloqueado = true;
    form->qtdeNaoConsultado = 5;
    form->gerenciaConsultaClienteSefaz(1);  // no dialog may show
    EXPECT_FALSE(form->bloqueado);
    EXPECT_EQ(form->qtdeNaoConsultado, 0);
    EXPECT_EQ(form->romaneioConsulta, 1);
    EXPECT_TRUE(edoc.recebidos().empty());
}

TEST_F(ConsultaRomaneioTest, OrdersShippedElsewhereAreNotChecked) {
    // With 'M' on the load list and no value of its own, the order drops out and the message
    // replaces the whole table.
    exec("UPDATE ORVEK_VEN.ROMANEIO SET LOCAL_EXPEDICAO = 'M'");
    Visto v = verifica();
    EXPECT_EQ(v.linhas, std::vector<std::string>{"NÃO EXISTEM PEDIDOS PARA CONSULTAR"});
    // The load list still says 'M', so this shows that the order's own value takes precedence.
    exec("UPDATE ORVEK_VEN.PEDIDO SET LOCAL_EXPEDICAO = 'L' WHERE SEQUENCIAL_PEDIDO = 1002");
    edoc.responde(kRota, {200, Cadastro("1")});
    v = verifica();
    // The same form is used again: five lines, not six, means the earlier message was cleared
    // first.
    EXPECT_EQ(v.linhas.size(), 5u);
}

TEST_F(ConsultaRomaneioTest, TheCheckRunsOncePerShowing) {
    edoc.responde(kRota, {200, Cadastro("1")});
    testsupport::DialogScript script;
    // Activation is what starts the check, and a window can be activated several times while it is
    // open. Without a guard, each activation would add another request or another occurrence row.
    script.Modal(kForm, [&](ui::Form&) {
        // The window is activated again (another window came and went).
        form->OnActivate();
        form->OnActivate();
        return ui::mrCancel;
    });
    form->gerenciaConsultaClienteSefaz(1);
    EXPECT_EQ(edoc.recebidos().size(), 1u);
    EXPECT_EQ(count("ORVEK_FIN.OCORRENCIA_CLIENTE"), 1);
    verifica();
    EXPECT_EQ(count("ORVEK_FIN.OCORRENCIA_CLIENTE"), 2) << "showing it again checks again (the answer from the cache)";
}

TEST_F(ConsultaRomaneioTest, ReleasingUncheckedOrdersNeedsTheRightAndALogin) {
    testsupport::DialogScript script;
    // Without the right, the user gets this message and then core::Abort, not a plain false.
    script.Answer("Usuário sem permissão para Liberar Romaneio", ui::mrOk);
    EXPECT_THROW(form->validarPedidosSemConsulta(), core::Abort);

    exec("UPDATE ORVEK_RH.FUNCIONARIO SET LIBERA_PEDIDO_SEM_SINTEGRA = 1 WHERE USERNAME = 'VENDAS01'");
    // The same form now reaches the login, so the right is read again on each call. Cancelling the
    // login gives false without an exception.
    script.Modal("F_ExpedicaoLogin", ui::mrCancel);
    EXPECT_FALSE(form->validarPedidosSemConsulta());
    script.Modal("F_ExpedicaoLogin", [&](ui::Form&) {
        EXPECT_EQ(F_ExpedicaoLogin->Owner(), form);
        F_ExpedicaoLogin->Senha->SetText("vendas01");  // the demo password: the login proves it
        F_ExpedicaoLogin->B_OK->Click();
        // mrNone leaves the closing to the button clicked above, so a login that was refused would
        // not count as a confirmation.
        return ui::mrNone;
    });
    EXPECT_TRUE(form->validarPedidosSemConsulta());
    // The global pointer is valid while the login is open and must be null again afterwards.
    EXPECT_EQ(F_ExpedicaoLogin, nullptr);
}

TEST_F(ServicesTest, ReasonDialogNeedsAReasonToConfirm) {
    auto* motivo = ui::CreateForm<TF_MotivoSintegra>(&app);
    testsupport::DialogScript script;
    script.Modal("F_MotivoSintegra", [&](ui::Form&) {
        EXPECT_FALSE(motivo->ok);
        // Confirming with an empty reason raises the warning scripted further down. The window
        // must stay open and ok must stay false.
        motivo->B_Sair->Click();
        EXPECT_FALSE(motivo->EndModal()) << "no reason: still open";
        EXPECT_FALSE(motivo->ok);
        motivo->SpeedButton1->Click();
        return ui::mrNone;
    });
    // Registered after the window's handler but before ShowModal, which does not return until the
    // window has closed.
    script.Answer("Informe um Motivo!", ui::mrOk);
    motivo->ShowModal();
    EXPECT_FALSE(motivo->ok);
    // Entry 0 is the reason window itself, so the warning raised inside it is entry 1.
    EXPECT_EQ(script.Shown().at(1).type, ui::MsgDlgType::Warning);

    script.Modal("F_MotivoSintegra", [&](ui::Form&) {
        motivo->Memo1->SetText("Cliente regularizado");
        motivo->B_Sair->Click();
        return ui::mrNone;
    });
    motivo->ShowModal();
    EXPECT_TRUE(motivo->ok);
    EXPECT_EQ(motivo->Memo1->Text(), "Cliente regularizado");
    motivo->Free();
}

TEST_F(ConsultaRomaneioTest, ALookupThatFailsIsShownAndCountedAsNotChecked) {
    // A several-registrations answer whose city must come from the database, which fails.
    exec("DROP TABLE ORVEK_FIN.CIDADE");
    // The first block is inactive and names its city, so the walk goes on to the second. That one
    // is active but gives its city as "-", so code 5208707 has to be looked up in the table just
    // dropped.
    edoc.responde(kRota, {200, "<retConsCad><cStat>112</cStat><infCad><IE>8</IE><cSit>0</cSit><UF>GO</UF><ender>"
                               "<xMun>ANAPOLIS</xMun></ender></infCad><infCad><IE>9</IE><cSit>1</cSit><UF>GO</UF><ender>"
                               "<xMun>-</xMun><cMun>5208707</cMun></ender></infCad></retConsCad>"});
    Visto v = verifica();
    ASSERT_EQ(v.linhas.size(), 5u);
    EXPECT_EQ(v.linhas[3], "***ERRO NA CONSULTA A SEFAZ***");
    EXPECT_EQ(v.cores[3], QColor(Qt::red));
    EXPECT_EQ(form->qtdeNaoConsultado, 1) << "a failed lookup never passes as checked";
    EXPECT_FALSE(form->bloqueado);
    // Unlike a failed HTTP call, which leaves "N" and an occurrence, this failure writes neither,
    // though the order is still counted as not checked.
    EXPECT_EQ(situacao(), "");
    EXPECT_EQ(count("ORVEK_FIN.OCORRENCIA_CLIENTE"), 0);
}

TEST_F(ConsultaRomaneioTest, AnAnswerWithoutTheSituationDecidesNothingAndIsAskedAgain) {
    const QColor preto(Qt::black);
    struct Caso {
        std::string resposta;
        const char* porque;
    } casos[] = {
        {"<retConsCad><infCons><cStat>111</cStat><xMotivo>ok</xMotivo></infCons></retConsCad>", "no registration block"},
        {Cadastro(""), "an empty situation"},
        {Cadastro("x"), "a situation that is no digit"},
        {"<retConsCad><infCons><cStat>111</cStat><infCad><IE>1</IE><xNome>X</xNome></infCad></infCons></retConsCad>",
         "a block without its situation"},
        {"<retConsCad><cStat>112</cStat><infCad><IE>8</IE><cSit></cSit></infCad><infCad><IE>9</IE></infCad></retConsCad>",
         "several blocks, none with a situation"},
    };
    for (const auto& c : casos) {
        reinicia();
        // An empty cache at the start makes the later count of 0 mean that this answer was not
        // stored.
        exec("DELETE FROM ORVEK.CACHE_CADASTRO");
        edoc.responde(kRota, {200, c.resposta});
        Visto v = verifica();
        ASSERT_EQ(v.linhas.size(), 5u) << c.porque;
        EXPECT_EQ(v.linhas[3], kInicio + " NAO CONSULTADO  |     NÃO    |") << c.porque;
        EXPECT_EQ(v.cores[3], preto) << c.porque;
        EXPECT_EQ(situacao(), "N") << c.porque;
        EXPECT_EQ(count("ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = 2"), 0) << c.porque << ": no permanent block";
        EXPECT_FALSE(form->bloqueado) << c.porque;
        EXPECT_EQ(form->qtdeNaoConsultado, 1) << c.porque;
        EXPECT_EQ(count("ORVEK.CACHE_CADASTRO"), 0) << c.porque << ": not kept for a day";
        // The next check asks the registry again.
        verifica();
        // Two checks, two requests: an undecided answer must not be served from the cache, or the
        // customer would remain unchecked after the registry recovers.
        EXPECT_EQ(edoc.recebidos().size(), 2u) << c.porque;
    }
    // A decided answer is still kept.
    reinicia();
    exec("DELETE FROM ORVEK.CACHE_CADASTRO");
    edoc.responde(kRota, {200, Cadastro("1")});
    verifica();
    // The counterpart to the loop: without it, a cache that never stored anything would pass as
    // well.
    EXPECT_EQ(count("ORVEK.CACHE_CADASTRO"), 1);
}
