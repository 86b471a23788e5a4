// The card payment client against a stand-in gateway on 127.0.0.1: every operation's request,
// the rows each answer leaves on the order, its history and the integration log, and the
// failures that must change nothing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/PortaFechada.h"
#include "ServicesFixture.h"
#include "platform/db/Query.h"
#include "services/Cielo.API.Checkout.h"

using namespace servicestest;

namespace {

// Runs TCieloCheckout against a local HTTP server and then reads back two things: the requests
// that server received and the rows left in the database. SetUp points the stored address at the
// server and scripts the token answer, so a test has to script just the route of its own operation
// before calling it. Rows and requests pile up within a test, which is why most tables of cases
// call reinicia between rows. comLink prepares an order that already has a link, for the
// operations that need one. The last two tests check the JSON search and the status words without
// server or database.
const std::string kToken = R"({"access_token":"tok-1","token_type":"bearer","expires_in":1200})";

class CieloCheckoutTest : public ServicesTest {
protected:
    void SetUp() override {
        // Goes first: the updates below run on the database that the base fixture prepares.
        ServicesTest::SetUp();
        // The trailing slash of the stored address must not double.
        exec("UPDATE ORVEK_MAT.INTEGRACAO_API SET URL = '" + gateway.url("/api/public/") + "' WHERE ID_INTEGRACAO_API = 1");
        // Species 3 is accepted for card checkout. The refusal test switches the order to species
        // 1 to get the opposite answer.
        exec("UPDATE ORVEK_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 3 WHERE SEQUENCIAL_PEDIDO = 1001");
        gateway.responde("POST /api/public/v2/token", {200, kToken});
    }
    // A fresh database and gateway for the next row of a table of cases.
    void reinicia() {
        // The order matters: limpa empties the server, and SetUp then scripts the token route
        // again. The cielo object and retorno are not rebuilt and carry over from case to case.
        TearDown();
        gateway.limpa();
        SetUp();
    }
    // The column text is pasted into the SELECT. A null column reads as an empty text, which is
    // how the tests recognise an order without a link.
    std::string pedido(const char* coluna) { return scalar(std::string("SELECT ") + coluna + " FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toString(); }
    // count receives everything that follows FROM, so a condition can travel with the table name.
    int historicos() { return count("ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = 1001"); }
    // Takes the row with the highest id, which is the latest because ids come from a sequence. The
    // argument may be an expression, such as a TO_CHAR that fixes the date format.
    std::string ultimoHistorico(const char* coluna) {
        return scalar(std::string("SELECT ") + coluna +
                      " FROM ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO WHERE ID_HISTORICO_TRANSACAO_CARTAO ="
                      " (SELECT MAX(ID_HISTORICO_TRANSACAO_CARTAO) FROM ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO)")
            .toString();
    }
    // The order with a link, a payment's order number and an amount sent.
    void comLink(double enviado = 100) {
        // The starting state is E for the order and P for the card, so a test can tell an
        // untouched order from one moved to A, C or R.
        exec("UPDATE ORVEK_VEN.PEDIDO SET ID_LINK = 'abc-123', URL_LINK = 'https://cielo.link/x', ORDER_NUMBER_LINK = 'ord-9',"
             " SITUACAO = 'E', CARTAO_SITUACAO = 'P' WHERE SEQUENCIAL_PEDIDO = 1001");
        // This row is the baseline of the history counts: after comLink, 1 means the operation
        // wrote nothing and 2 means it added one row. Its amount is what a void or a capture later
        // works from, and its validity of 20/03/2026 decides how a missing link is read.
        exec("INSERT INTO ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, VALOR,"
             " STATUS, VIGENCIA_AUTORIZACAO) VALUES (ORVEK_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, 1001, 'A', " + std::to_string(enviado) + ", 1, TO_DATE('20/03/2026', 'DD/MM/YYYY'))");
    }
    // Gives the order an invoiced amount through a receivable title and the row that relates it to
    // the order. A void compares this amount with the one sent.
    void titulo(double valor) {
        exec("INSERT INTO ORVEK_FIN.TITULO_RECEBER (ID_TITULO_RECEBER, VALOR) VALUES (1, " + std::to_string(valor) + ")");
        exec("INSERT INTO ORVEK_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (1, 1001)");
    }
    // Drops the token calls, so a test can count the operation's own requests whether or not a
    // token had to be fetched.
    std::vector<Recebido> semToken() {
        std::vector<Recebido> r;
        for (auto& x : gateway.recebidos())
            if (x.path != "/api/public/v2/token") r.push_back(x);
        return r;
    }

    // Declared before the client, so it is still there when the client is destroyed.
    ServidorFalso gateway;
    TCieloCheckout cielo;
    // Output argument of the operations; the expired-link test reads the answer text from it.
    std::string retorno;
};

}  // namespace

TEST_F(CieloCheckoutTest, CreatingALinkStoresItOnTheOrderWithHistoryNotificationAndLog) {
    // The price comes in cents: 12345 must be stored as 123.45. The expiry of 12:00Z is expected
    // back as 12:00, with no shift of time zone.
    gateway.responde("POST /api/public/v1/products",
                     {201, R"({"id":"abc-123","shortUrl":"https://cielo.link/x","price":12345,"expirationDate":"2026-03-25T12:00:00Z"})"});
    ASSERT_EQ(cielo.CriarLinkPagamento("1001", retorno), "OK");
    EXPECT_EQ(pedido("ID_LINK"), "abc-123");
    EXPECT_EQ(pedido("URL_LINK"), "https://cielo.link/x");
    EXPECT_EQ(pedido("SITUACAO"), "E");
    EXPECT_EQ(pedido("CARTAO_SITUACAO"), "P");
    EXPECT_EQ(historicos(), 1);
    EXPECT_EQ(ultimoHistorico("OPERACAO"), "A");
    EXPECT_EQ(ultimoHistorico("STATUS"), "1");
    // Needs no condition, since the check above found a single history row for the order and no
    // other is expected in the table.
    EXPECT_DOUBLE_EQ(scalar("SELECT VALOR FROM ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO").toDouble(), 123.45);
    EXPECT_EQ(ultimoHistorico("TO_CHAR(VIGENCIA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI')"), "25/03/2026 12:00");
    EXPECT_EQ(count("ORVEK_VEN.NOTIFICACAO_LINK_PGTO WHERE SEQUENCIAL_PEDIDO = 1001"), 1);

    auto recebidos = gateway.recebidos();
    // Fatal, because the two elements are indexed below. Their order is part of the check: the
    // token has to be fetched before the product call can carry it.
    ASSERT_EQ(recebidos.size(), 2u);
    EXPECT_EQ(recebidos[0].path, "/api/public/v2/token");
    // rfind with position 0 tests for a prefix, so the encoded credentials themselves are not
    // compared.
    EXPECT_EQ(recebidos[0].authorization.rfind("Basic ", 0), 0u) << "the token is asked with the client's credentials";
    EXPECT_EQ(recebidos[1].method, "POST");
    EXPECT_EQ(recebidos[1].path, "/api/public/v1/products") << "no double slash";
    EXPECT_EQ(recebidos[1].authorization, "Bearer tok-1");
    auto corpo = nlohmann::json::parse(recebidos[1].body);
    EXPECT_EQ(corpo["Type"], "Asset");
    EXPECT_EQ(corpo["name"], "Pedido (1001)");
    // Sent as the text "true", not as a JSON Boolean; the price below is likewise sent as a text.
    EXPECT_EQ(corpo["showDescription"], "true");
    EXPECT_EQ(corpo["shipping"]["type"], "Free");
    EXPECT_EQ(corpo["SoftDescriptor"], "Pedido1001");
    EXPECT_TRUE(corpo["price"].is_string());
    EXPECT_NE(corpo["description"].get<std::string>().find("(KG) - "), std::string::npos) << corpo.dump();

    // The token is kept in the database, where a later call can find it and skip the request.
    EXPECT_EQ(scalar("SELECT TOKEN FROM ORVEK_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 1").toString(), "tok-1");
    // One log row: the token's call stays out of the log.
    EXPECT_EQ(count("ORVEK_MAT.INTEGRACAO_LOG"), 1);
    // Joins four columns to check them in one comparison. RESOLVE_INTEGRACAO is 0 after a success;
    // the failure cases further down expect 1.
    EXPECT_EQ(scalar("SELECT IDENTIFICADOR || '/' || SITUACAO || '/' || RESOLVE_INTEGRACAO || '/' || CHAVE FROM ORVEK_MAT.INTEGRACAO_LOG").toString(),
              "INCLUSÃO/Integração Concluida/0/1001");
    EXPECT_EQ(scalar("SELECT ULTIMA_MENSAGEM FROM ORVEK_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'CriarLinkPagamento'").toString(),
              "Integração OK");
    // The request body is kept in the log, found here by the product name that was sent.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_MAT.INTEGRACAO_LOG WHERE JSON_ENVIO LIKE '%Pedido (1001)%'").toInt64(), 1);
}

TEST_F(CieloCheckoutTest, AValidTokenIsReusedWithoutAskingForAnother) {
    // Valid until 10:00 while the test clock stands at 09:30 on the same day, so half an hour is
    // left.
    exec("UPDATE ORVEK_MAT.INTEGRACAO_API SET TOKEN = 'guardado', VALIDADE_TOKEN = TO_DATE('10/03/2026 10:00', 'DD/MM/YYYY HH24:MI')");
    // This answer has its price as a text and no expirationDate. The client must then work out the
    // validity itself: 10/03 09:30 plus 360 hours, that is 15 days, gives 25/03 09:30.
    gateway.responde("POST /api/public/v1/products", {200, R"({"id":"l1","shortUrl":"u","price":"100"})"});
    ASSERT_EQ(cielo.CriarLinkPagamento("1001", retorno), "OK");
    auto r = gateway.recebidos();
    // One request in all: the product call, with no token call before it.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].authorization, "Bearer guardado");
    EXPECT_EQ(ultimoHistorico("TO_CHAR(VIGENCIA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI')"), "25/03/2026 09:30") << "now + 360 h";
}

TEST_F(CieloCheckoutTest, RefusalsBeforeAnyRequest) {
    // An empty sql leaves the order as SetUp made it. The "already cancelled" row also sets an
    // order number, because without one the refusal would be the one for a missing payment.
    struct Caso {
        std::string sql, operacao, esperado, porque;
    } casos[] = {
        {"UPDATE ORVEK_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 1 WHERE SEQUENCIAL_PEDIDO = 1001", "criar",
         "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.", "a bank-slip species"},
        {"", "excluir", "ID Link Checkout Cielo não localizado, Verifique.", "no link yet"},
        {"", "pagamentos", "ID Link Checkout Cielo não localizado, Verifique.", "no link yet"},
        {"UPDATE ORVEK_VEN.PEDIDO SET ORDER_NUMBER_LINK = 'o1', CARTAO_SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 1001", "cancelar",
         "A Transação já está cancelado no sistema Cielo, Verifique.", "already cancelled"},
        {"", "cancelar", "Order Number Link não gerado para o pedido, Verifique.", "no payment yet"},
    };
    for (const auto& c : casos) {
        // Must come before the case's own SQL, which would otherwise be lost with the old
        // database.
        reinicia();
        if (!c.sql.empty()) exec(c.sql);
        // An operation name that matches none of the three tests falls through to the void.
        std::string r = c.operacao == "criar"      ? cielo.CriarLinkPagamento("1001", retorno)
                        : c.operacao == "excluir"  ? cielo.ExcluirLinkPagamento("1001", retorno)
                        : c.operacao == "pagamentos" ? cielo.ConsultarPagamentoIDLink("1001", retorno)
                                                   : cielo.CancelarTransacao("1001", retorno);
        EXPECT_EQ(r, c.esperado) << c.porque;
        // Token calls are left out, so this checks that the operation itself was never sent.
        EXPECT_TRUE(semToken().empty()) << c.porque;
    }
    reinicia();
    EXPECT_EQ(cielo.CriarLinkPagamento("abc", retorno), "Pedido não foi encontrado, Verifique.") << "text counts as 0";
}

TEST_F(CieloCheckoutTest, PaymentsAnswerMovesTheOrderByTheStatusWord) {
    // The expected columns are the order's state, the card's state, the history operation and the
    // numeric status. Paid and authorised both approve the order; a denial cancels it but marks
    // the card R, while the remaining three put C in both.
    struct Caso {
        const char* status;
        const char* situacao;
        const char* cartao;
        const char* operacao;
        int codigo;
    } casos[] = {
        {"Paid", "A", "A", "P", 2},       {"AUTHORIZED", "A", "A", "P", 7}, {"Denied", "C", "R", "C", 3},
        {"Expired", "C", "C", "C", 4},    {"Voided", "C", "C", "C", 5},     {"Chargeback", "C", "C", "C", 8},
    };
    for (const auto& c : casos) {
        reinicia();
        comLink();
        // The second order has no payment. The result is still OK with N77 stored, so the first
        // element decides and the later one does no harm.
        gateway.responde("GET /api/public/v1/products/abc-123/payments",
                         {200, std::string(R"({"productId":"abc-123","orders":[{"orderNumber":"N77","payment":{"status":")") + c.status +
                                   R"(","price":9900,"createdDate":"2026-03-09T08:00:00Z"}},{"orderNumber":"later"}]})"});
        ASSERT_EQ(cielo.ConsultarPagamentoIDLink("1001", retorno), "OK") << c.status;
        EXPECT_EQ(pedido("SITUACAO"), c.situacao) << c.status;
        EXPECT_EQ(pedido("CARTAO_SITUACAO"), c.cartao) << c.status;
        // The number from the answer replaces the ord-9 that comLink stored.
        EXPECT_EQ(pedido("ORDER_NUMBER_LINK"), "N77") << c.status;
        EXPECT_EQ(ultimoHistorico("OPERACAO"), c.operacao) << c.status;
        EXPECT_EQ(ultimoHistorico("STATUS"), std::to_string(c.codigo)) << c.status;
        // 9900 cents become 99.
        EXPECT_EQ(ultimoHistorico("VALOR"), "99") << c.status;
        // The event date is the payment's createdDate, not the time of the query.
        EXPECT_EQ(ultimoHistorico("TO_CHAR(DATA_EVENTO, 'DD/MM/YYYY HH24:MI')"), "09/03/2026 08:00") << c.status;
    }
}

TEST_F(CieloCheckoutTest, PendingOrUnfinishedPaymentsWriteNothing) {
    // A word the client does not know is treated like a pending payment: the call succeeds and
    // leaves the order alone.
    for (const char* status : {"Pending", "Not Finished", "whatever"}) {
        reinicia();
        comLink();
        gateway.responde("GET /api/public/v1/products/abc-123/payments",
                         {200, std::string(R"({"productId":"p","orders":[{"orderNumber":"N1","payment":{"status":")") + status +
                                   R"(","price":1}}]})"});
        EXPECT_EQ(cielo.ConsultarPagamentoIDLink("1001", retorno), "OK") << status;
        // The single row is the one from comLink; the N1 of the answer is not stored either.
        EXPECT_EQ(historicos(), 1) << status;
        EXPECT_EQ(pedido("ORDER_NUMBER_LINK"), "ord-9") << status;
    }
}

TEST_F(CieloCheckoutTest, ALinkGoneAfterItsValidityCountsAsAnExpiredPayment) {
    comLink();
    // The authorisation ran out on 20/03; the clock is set past it.
    clock->set(core::EncodeDateTime(2026, 3, 21, 9, 0, 0));
    // Two conditions meet here: the 404 has no body and the validity has passed. The client then
    // puts an expired payment in place of the answer and handles it as the word Expired, with
    // status 4 and both states C.
    ASSERT_EQ(cielo.ConsultarPagamentoIDLink("1001", retorno), "OK");  // unknown route: 404 empty
    EXPECT_NE(retorno.find("\"EXPIRED\""), std::string::npos) << retorno;
    EXPECT_EQ(pedido("SITUACAO"), "C");
    EXPECT_EQ(pedido("CARTAO_SITUACAO"), "C");
    EXPECT_EQ(pedido("ORDER_NUMBER_LINK"), "ord-9") << "the stored order number is kept";
    EXPECT_EQ(ultimoHistorico("STATUS"), "4");
    // The substituted payment carries no charge, so the amount is 0 and not the 100 that was sent.
    EXPECT_EQ(ultimoHistorico("VALOR"), "0");
    EXPECT_EQ(scalar("SELECT JSON_RETORNO FROM ORVEK_MAT.INTEGRACAO_LOG").toString(), "") << "logged as received";
}

TEST_F(CieloCheckoutTest, A404WhileStillValidOrWithABodyIsAnError) {
    comLink();
    // The clock is still at 10/03, before the validity of 20/03, so the same empty 404 is reported
    // as an error. The message ends in a blank because the missing body would follow it.
    std::string r = cielo.ConsultarPagamentoIDLink("1001", retorno);
    EXPECT_EQ(nlohmann::json::parse(r)["message"], "Erro ao executar ") << r;
    EXPECT_EQ(historicos(), 1);
    // Now the other condition fails: the date has passed, but the 404 has a body, which is
    // appended to the message.
    gateway.responde("GET /api/public/v1/products/abc-123/payments", {404, R"({"message":"not found"})"});
    clock->set(core::EncodeDateTime(2026, 3, 21, 9, 0, 0));
    r = cielo.ConsultarPagamentoIDLink("1001", retorno);
    EXPECT_EQ(nlohmann::json::parse(r)["message"], R"(Erro ao executar {"message":"not found"})") << r;
    EXPECT_EQ(nlohmann::json::parse(r)["errorCode"], "404");
    EXPECT_EQ(historicos(), 1);
    // Two calls have been logged by now; MAX reduces them to one value to compare.
    EXPECT_EQ(scalar("SELECT MAX(SITUACAO) FROM ORVEK_MAT.INTEGRACAO_LOG").toString(), "Integração Pendente (Cliente)");
}

TEST_F(CieloCheckoutTest, VoidSendsTheInvoicedAmountOnlyWhenItDiffers) {
    // A nota of -1 means that no title is created. An empty consulta means that the request must
    // carry no query at all, which leaves the amount out.
    struct Caso {
        double enviado, nota;
        const char* consulta;
        const char* porque;
    } casos[] = {
        {100, -1, "", "no titles: the sent amount"},
        {100, 100, "", "equal amounts"},
        {100, 80, "amount=8000", "a smaller invoice"},
    };
    for (const auto& c : casos) {
        reinicia();
        comLink(c.enviado);
        if (c.nota >= 0) titulo(c.nota);
        // The route is matched without the query, so one script serves the cases with and without
        // an amount. The amount travels in cents: 80 is sent as 8000.
        gateway.responde("PUT /api/public/v2/orders/ord-9/void", {200, R"({"status":5})"});
        ASSERT_EQ(cielo.CancelarTransacao("1001", retorno), "OK") << c.porque;
        auto r = semToken();
        // Fatal, because the element is indexed just below.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].method, "PUT");
        EXPECT_EQ(r[0].query, c.consulta) << c.porque;
        EXPECT_EQ(pedido("CARTAO_SITUACAO"), "C");
        EXPECT_EQ(ultimoHistorico("OPERACAO"), "C");
        EXPECT_EQ(ultimoHistorico("STATUS"), "5");
    }
    reinicia();
    comLink(100);
    // 150 invoiced against 100 sent is refused before the gateway is asked, so no void request
    // goes out.
    titulo(150);
    EXPECT_EQ(cielo.CancelarTransacao("1001", retorno),
              "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
    EXPECT_TRUE(semToken().empty());
}

TEST_F(CieloCheckoutTest, VoidChangesNothingUnlessTheChargeNoLongerStands) {
    // The HTTP code is 200 in all rows; the status in the body decides. Statuses 3 and 4 are
    // accepted like 5, since a denied or expired charge no longer stands. Any other status listed,
    // including the unknown 42, becomes an error text.
    struct Caso {
        const char* resposta;
        const char* esperado;
    } casos[] = {
        {R"({"status":2})", "Erro ao cancelar a transação: Transação paga"},
        {R"({"status":7})", "Erro ao cancelar a transação: Transação autorizada"},
        {R"({"status":1})", "Erro ao cancelar a transação: Transação em processamento"},
        {R"({"status":8})", "Erro ao cancelar a transação: Transação cancelada pelo cliente"},
        {R"({"status":42})", "Erro ao cancelar a transação: Situação desconhecida"},
        {R"({"status":3})", "OK"},
        {R"({"status":4})", "OK"},
    };
    for (const auto& c : casos) {
        reinicia();
        comLink();
        gateway.responde("PUT /api/public/v2/orders/ord-9/void", {200, c.resposta});
        EXPECT_EQ(cielo.CancelarTransacao("1001", retorno), c.esperado) << c.resposta;
        // Derives both outcomes from the expected text: card C and two history rows on success,
        // card P and only comLink's row otherwise.
        const bool ok = std::string(c.esperado) == "OK";
        EXPECT_EQ(pedido("CARTAO_SITUACAO"), ok ? "C" : "P") << c.resposta;
        EXPECT_EQ(historicos(), ok ? 2 : 1) << c.resposta;
    }
}

TEST_F(CieloCheckoutTest, CaptureOfAnAuthorisedCharge) {
    comLink();
    // For a capture the accepted status is 7, which the void above refuses.
    gateway.responde("PUT /api/public/v2/orders/ord-9/capture", {200, R"({"status":7})"});
    ASSERT_EQ(cielo.CapturarTransacao("1001", retorno), "OK");
    EXPECT_EQ(pedido("CARTAO_SITUACAO"), "A");
    EXPECT_EQ(ultimoHistorico("OPERACAO"), "V");
    // The answer has no amount, so the 100 comes from the history row that comLink wrote.
    EXPECT_EQ(ultimoHistorico("VALOR"), "100");
    // Scripting the same route again replaces its answer.
    gateway.responde("PUT /api/public/v2/orders/ord-9/capture", {200, R"({"status":3})"});
    EXPECT_EQ(cielo.CapturarTransacao("1001", retorno), "Erro ao capturar a transação: Transação não autorizada");
    // comLink's row plus the first capture's; the refused capture added none.
    EXPECT_EQ(historicos(), 2);
}

TEST_F(CieloCheckoutTest, DeletingTheLinkClearsItAndKeepsTheOrderState) {
    comLink();
    // A 204 has no body, and here that counts as success, whereas a create with an empty answer is
    // refused.
    gateway.responde("DELETE /api/public/v1/products/abc-123", {204, ""});
    ASSERT_EQ(cielo.ExcluirLinkPagamento("1001", retorno), "OK");
    EXPECT_EQ(pedido("ID_LINK"), "");
    EXPECT_EQ(pedido("URL_LINK"), "");
    EXPECT_EQ(pedido("CARTAO_SITUACAO"), "C");
    // Only the card state moves to C. The order stays at E, so it remains open after its link is
    // removed.
    EXPECT_EQ(pedido("SITUACAO"), "E");
    EXPECT_EQ(ultimoHistorico("OPERACAO"), "C");
    // The deletion is written to the history with the same operation and status as a void.
    EXPECT_EQ(ultimoHistorico("STATUS"), "5");
    // comLink inserts no notification, so 0 shows that the deletion writes none.
    EXPECT_EQ(count("ORVEK_VEN.NOTIFICACAO_LINK_PGTO"), 0);
    EXPECT_EQ(scalar("SELECT IDENTIFICADOR FROM ORVEK_MAT.INTEGRACAO_LOG").toString(), "EXCLUSÃO");
}

TEST_F(CieloCheckoutTest, DeletingWithoutTheResourceConfiguredChangesNothing) {
    comLink();
    exec("DELETE FROM ORVEK_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'ExcluirLinkPagamento'");
    std::string r = cielo.ExcluirLinkPagamento("1001", retorno);
    // Looks for a part of the text, as the message may hold more around it.
    EXPECT_NE(r.find("recurso não configurado"), std::string::npos) << r;
    EXPECT_EQ(pedido("ID_LINK"), "abc-123");
    EXPECT_EQ(pedido("CARTAO_SITUACAO"), "P");
    EXPECT_EQ(historicos(), 1);
    // Uses the full list of requests, not semToken: not even a token may be asked for.
    EXPECT_TRUE(gateway.recebidos().empty());
}

TEST_F(CieloCheckoutTest, ACreateWithoutTheResourceConfiguredRefusesTheEmptyAnswer) {
    exec("DELETE FROM ORVEK_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'CriarLinkPagamento'");
    // Without the resource no request is made and the answer stays empty. The create then fails at
    // its check of the answer, so the message differs from the one a deletion gives.
    EXPECT_EQ(cielo.CriarLinkPagamento("1001", retorno), "Retorno da API vazio. Por favor verifique.");
    EXPECT_TRUE(gateway.recebidos().empty());
    EXPECT_EQ(historicos(), 0);
}

TEST_F(CieloCheckoutTest, GatewayFailuresBecomeTheResultAndAreLogged) {
    // The third value of a Resposta delays the answer. The two neighbouring codes show that the
    // log does not go by the hundreds alone: 414 is a client error, 415 is an unknown one.
    struct Caso {
        Resposta resposta;
        const char* mensagem;
        const char* situacao;
    } casos[] = {
        {{500, "falhou"}, "Erro ao executar falhou", "Integração Pendente (Servidor)"},
        {{415, "tipo"}, "Erro ao executar tipo", "ERRO DESCONHECIDO"},
        {{414, ""}, "Erro ao executar ", "Integração Pendente (Cliente)"},
        {{200, "{}", 3000}, "Erro ao executar - tempo de espera esgotado (", "ERRO DE COMUNICAÇÃO (tempo de espera esgotado)"},  // slower than the time-out
    };
    for (const auto& c : casos) {
        reinicia();
        gateway.responde("POST /api/public/v1/products", c.resposta);
        std::string r = cielo.CriarLinkPagamento("1001", retorno);
        // A failed call returns a JSON text with message and status, whereas success is the plain
        // word OK.
        auto erro = nlohmann::json::parse(r);
        const std::string mensagem = erro["message"];
        // A failure without an answer says its cause after the fixed beginning.
        if (std::string(c.mensagem).back() == '(') EXPECT_EQ(mensagem.rfind(c.mensagem, 0), 0u) << r;
        else EXPECT_EQ(mensagem, c.mensagem) << r;
        EXPECT_EQ(erro["status"], "Erro");
        EXPECT_EQ(scalar("SELECT SITUACAO FROM ORVEK_MAT.INTEGRACAO_LOG").toString(), c.situacao) << c.mensagem;
        // 1 marks the row as still to be resolved.
        EXPECT_EQ(scalar("SELECT RESOLVE_INTEGRACAO FROM ORVEK_MAT.INTEGRACAO_LOG").toInt64(), 1);
        EXPECT_EQ(historicos(), 0);
    }
}

TEST_F(CieloCheckoutTest, AFailedTokenRenewalStopsTheOperation) {
    // Replaces the good token answer that SetUp scripted.
    gateway.responde("POST /api/public/v2/token", {401, "negado"});
    EXPECT_EQ(cielo.CriarLinkPagamento("1001", retorno), "Falha ao gerar novo token.");
    EXPECT_EQ(semToken().size(), 0u);
    // Differs from kToken in the quotes around 1200, and that alone is enough to refuse it.
    gateway.responde("POST /api/public/v2/token", {200, R"({"access_token":"t","expires_in":"1200"})"});
    EXPECT_EQ(cielo.CriarLinkPagamento("1001", retorno), "Falha ao gerar novo token.") << "expires_in must be an integer";
    // Failed token calls stay out of the log just as successful ones do, and the create never got
    // far enough to be logged.
    EXPECT_EQ(count("ORVEK_MAT.INTEGRACAO_LOG"), 0);
}

TEST_F(CieloCheckoutTest, MalformedAnswersGiveATextAndWriteNothing) {
    // The shift gives 1,048,576 characters of id in otherwise valid JSON, so its length is what is
    // tested.
    const std::string enorme = R"({"id":")" + std::string(1 << 20, 'x') + R"(","shortUrl":"u","price":1})";
    // From text that is not JSON, through a wrong root and wrong kinds of price and date, to bytes
    // that are not valid UTF-8 beside a number too large for a double.
    const char* corpos[] = {
        "não é json",
        R"([1,2,3])",
        R"({"id":"l","shortUrl":"u","price":"doze"})",
        R"({"id":"l","shortUrl":"u","price":{"a":1}})",
        R"({"id":"l","shortUrl":"u","price":1,"expirationDate":"amanhã"})",
        "{\"id\":\"\xff\xfe\",\"price\":\"1e999\"}",
    };
    for (const char* corpo : corpos) {
        reinicia();
        gateway.responde("POST /api/public/v1/products", {200, corpo});
        std::string r = cielo.CriarLinkPagamento("1001", retorno);
        // The texts differ from case to case, so the test asks only that the result is not OK and
        // that nothing was stored.
        EXPECT_NE(r, "OK") << corpo;
        EXPECT_EQ(historicos(), 0) << corpo;
        EXPECT_EQ(pedido("ID_LINK"), "") << corpo;
    }
    reinicia();
    gateway.responde("POST /api/public/v1/products", {200, enorme});
    // An id longer than the order's column cannot be kept: the answer is an error and nothing is written.
    EXPECT_NE(cielo.CriarLinkPagamento("1001", retorno), "OK") << "an id the order cannot hold";
    EXPECT_EQ(historicos(), 0);
    EXPECT_EQ(pedido("ID_LINK"), "");
    // No new database is needed here: the refused create left the order without a link or history.
    comLink();
    // In turn: orders is not an array, the order number is missing and the price is a word, the
    // payment is missing, and an element is not an object.
    for (const char* corpo : {R"({"orders":{}})", R"({"orders":[{"payment":{"status":"Paid","price":"x"}}],"productId":"p"})",
                              R"({"orders":[{"orderNumber":"1"}]})", R"({"orders":[1]})"}) {
        gateway.responde("GET /api/public/v1/products/abc-123/payments", {200, corpo});
        // Taken anew for each answer, so the check holds whatever rows are already there.
        const int antes = historicos();
        EXPECT_NE(cielo.ConsultarPagamentoIDLink("1001", retorno), "OK") << corpo;
        EXPECT_EQ(historicos(), antes) << corpo;
    }
}

namespace {
using testsupport::PortaFechada;

// About 100 kB nested 50,000 levels deep, with another pair after the deep value.
std::string Fundo(const std::string& antes, const std::string& depois) {
    // The brackets balance, so the text is well-formed JSON and its depth is the only ground for
    // refusing it.
    return antes + std::string(50000, '[') + std::string(50000, ']') + depois;
}
}  // namespace

TEST_F(CieloCheckoutTest, DeeplyNestedAnswersAreRefusedBeforeAnythingIsBuilt) {
    // The deep value stands where the id belongs, followed by a good shortUrl and price. A reader
    // that skipped over it would still find those pairs.
    gateway.responde("POST /api/public/v1/products", {200, Fundo(R"({"id":)", R"(,"shortUrl":"u","price":1})")});
    std::string r = cielo.CriarLinkPagamento("1001", retorno);
    // The failure output is cut to 200 characters in case the message quotes the huge body.
    EXPECT_NE(r.find("Retorno da API inválido"), std::string::npos) << r.substr(0, 200);
    EXPECT_NE(r.find("níveis"), std::string::npos) << r.substr(0, 200);
    EXPECT_EQ(historicos(), 0);
    EXPECT_EQ(pedido("ID_LINK"), "");

    reinicia();
    gateway.responde("POST /api/public/v2/token", {200, Fundo(R"({"access_token":)", R"(,"expires_in":1200})")});
    // The token step reports its own fixed text, so the depth is not mentioned here as it is for
    // the other two operations.
    EXPECT_EQ(cielo.CriarLinkPagamento("1001", retorno), "Falha ao gerar novo token.");
    EXPECT_TRUE(semToken().empty());
    // NVL turns a null token into a dash, which shows that nothing was stored.
    EXPECT_EQ(scalar("SELECT NVL(TOKEN, '-') FROM ORVEK_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 1").toString(), "-");

    reinicia();
    comLink();
    // Here the deep value sits in a pair the void has no use for, and the status 5 after it would
    // mean success. The answer must be refused all the same, leaving the charge as it was.
    gateway.responde("PUT /api/public/v2/orders/ord-9/void", {200, Fundo(R"({"x":)", R"(,"status":5})")});
    r = cielo.CancelarTransacao("1001", retorno);
    EXPECT_NE(r.find("níveis"), std::string::npos) << r.substr(0, 200);
    EXPECT_EQ(historicos(), 1) << "nothing written";
    EXPECT_EQ(pedido("CARTAO_SITUACAO"), "P");
}

TEST_F(CieloCheckoutTest, ALinkAnswerWithoutItsRequiredPairsWritesNothing) {
    // Each message names the pair and what is wrong with it. A null counts as missing, and blanks
    // count as empty. A negative price is refused both as a number and as a text. expirationDate
    // may be absent, but when present it must be of the right kind.
    struct Caso {
        const char* corpo;
        const char* mensagem;
    } casos[] = {
        {R"({"shortUrl":"u","price":1})", "Retorno da API inválido: \"id\" não encontrado."},
        {R"({"id":"","shortUrl":"u","price":1})", "Retorno da API inválido: \"id\" vazio."},
        {R"({"id":"  ","shortUrl":"u","price":1})", "Retorno da API inválido: \"id\" vazio."},
        {R"({"id":null,"shortUrl":"u","price":1})", "Retorno da API inválido: \"id\" não encontrado."},
        {R"({"id":["l"],"shortUrl":"u","price":1})", "Retorno da API inválido: \"id\" não é um texto."},
        {R"({"id":{"v":"l"},"shortUrl":"u","price":1})", "Retorno da API inválido: \"id\" não é um texto."},
        {R"({"id":true,"shortUrl":"u","price":1})", "Retorno da API inválido: \"id\" não é um texto."},
        {R"({"id":"l","price":1})", "Retorno da API inválido: \"shortUrl\" não encontrado."},
        {R"({"id":"l","shortUrl":"","price":1})", "Retorno da API inválido: \"shortUrl\" vazio."},
        {R"({"id":"l","shortUrl":{},"price":1})", "Retorno da API inválido: \"shortUrl\" não é um texto."},
        {R"({"id":"l","shortUrl":"u"})", "Retorno da API inválido: \"price\" não encontrado."},
        {R"({"id":"l","shortUrl":"u","price":-100})", "Retorno da API inválido: \"price\" negativo (-100)."},
        {R"({"id":"l","shortUrl":"u","price":"-1"})", "Retorno da API inválido: \"price\" negativo (-1)."},
        {R"({"id":"l","shortUrl":"u","price":[100]})", "Retorno da API inválido: \"price\" não é um texto."},
        {R"({"id":"l","shortUrl":"u","price":1,"expirationDate":{}})", "Retorno da API inválido: \"expirationDate\" não é um texto."},
    };
    for (const auto& c : casos) {
        reinicia();
        gateway.responde("POST /api/public/v1/products", {201, c.corpo});
        EXPECT_EQ(cielo.CriarLinkPagamento("1001", retorno), c.mensagem) << c.corpo;
        EXPECT_EQ(historicos(), 0) << c.corpo;
        EXPECT_EQ(pedido("ID_LINK"), "") << c.corpo;
        EXPECT_EQ(pedido("URL_LINK"), "") << c.corpo;
        // E is the state a created link gives the order, so any other value shows that it did not
        // move.
        EXPECT_NE(pedido("SITUACAO"), "E") << c.corpo;
        EXPECT_EQ(count("ORVEK_VEN.NOTIFICACAO_LINK_PGTO WHERE SEQUENCIAL_PEDIDO = 1001"), 0) << c.corpo;
    }
    // Numbers where text is due are taken as their digits.
    reinicia();
    // Also the lower limit of the price: 0 is accepted, where -1 is refused.
    gateway.responde("POST /api/public/v1/products", {201, R"({"id":123,"shortUrl":"u","price":"0"})"});
    ASSERT_EQ(cielo.CriarLinkPagamento("1001", retorno), "OK");
    EXPECT_EQ(pedido("ID_LINK"), "123");
}

TEST_F(CieloCheckoutTest, PaymentAnswersWithPairsOfTheWrongKindWriteNothing) {
    // Once is enough for the loop: none of the answers may write, so the next one finds the same
    // order and a single history row.
    comLink();
    // An array as order number, an object as status, then a negative price. The rest of each
    // answer is good and says Paid, so a tolerant reader would approve the order.
    for (const char* corpo : {
             R"({"productId":"p","orders":[{"orderNumber":["N1"],"payment":{"status":"Paid","price":1}}]})",
             R"({"productId":"p","orders":[{"orderNumber":"N1","payment":{"status":{"w":"Paid"},"price":1}}]})",
             R"({"productId":"p","orders":[{"orderNumber":"N1","payment":{"status":"Paid","price":-1}}]})",
         }) {
        gateway.responde("GET /api/public/v1/products/abc-123/payments", {200, corpo});
        EXPECT_NE(cielo.ConsultarPagamentoIDLink("1001", retorno), "OK") << corpo;
        EXPECT_EQ(historicos(), 1) << corpo;
        EXPECT_EQ(pedido("ORDER_NUMBER_LINK"), "ord-9") << corpo;
        EXPECT_EQ(pedido("CARTAO_SITUACAO"), "P") << corpo;
    }
}

TEST_F(CieloCheckoutTest, ATransportFailureShowsAndLogsItsCause) {
    // A port on which nothing listens, so the connection is refused at once instead of timing out.
    const int porta = PortaFechada();
    exec("UPDATE ORVEK_MAT.INTEGRACAO_API SET URL = 'http://127.0.0.1:" + std::to_string(porta) +
         "/api/public', TOKEN = 'segredo-1', VALIDADE_TOKEN = TO_DATE('10/03/2026 10:00', 'DD/MM/YYYY HH24:MI') WHERE ID_INTEGRACAO_API = 1");
    std::string r = cielo.CriarLinkPagamento("1001", retorno);
    auto erro = nlohmann::json::parse(r);
    const std::string mensagem = erro["message"];
    // The text after the bracket comes from the system, so only the beginning is compared.
    EXPECT_EQ(mensagem.rfind("Erro ao executar - conexão recusada (", 0), 0u) << mensagem;
    // The address that was tried must be shown, but no part of the token. The stored token is a
    // recognisable word for this search, and being still valid it also makes the product call the
    // one that fails.
    EXPECT_NE(mensagem.find("127.0.0.1:" + std::to_string(porta)), std::string::npos) << mensagem;
    EXPECT_EQ(mensagem.find("segredo"), std::string::npos) << mensagem;
    EXPECT_EQ(scalar("SELECT SITUACAO FROM ORVEK_MAT.INTEGRACAO_LOG").toString(), "Conexão Recusada (Servidor não está online)");
    // The resource's last message says that no integration took place, while the log row keeps the
    // cause.
    EXPECT_EQ(scalar("SELECT ULTIMA_MENSAGEM FROM ORVEK_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'CriarLinkPagamento'").toString(),
              "Não Houve Integração");
    const std::string log = scalar("SELECT MENSAGEM_RETORNO FROM ORVEK_MAT.INTEGRACAO_LOG").toString();
    EXPECT_NE(log.find("conexão recusada"), std::string::npos) << log;
    EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
    EXPECT_EQ(historicos(), 0);
}

TEST_F(CieloCheckoutTest, ARedirectToAnotherHostDoesNotCarryTheToken) {
    ServidorFalso outro;
    // A 307 keeps the method and the body, so the second server has to answer a POST.
    outro.responde("POST /v1/products", {200, R"({"id":"r1","shortUrl":"u","price":1})"});
    // The fourth value is the address to go to; the 0 before it means no delay.
    gateway.responde("POST /api/public/v1/products", {307, "", 0, outro.url("/v1/products")});
    ASSERT_EQ(cielo.CriarLinkPagamento("1001", retorno), "OK");
    auto r = outro.recebidos();
    // The redirect was followed exactly once, and the link id stored below comes from this second
    // answer.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].authorization, "") << "the bearer token stays with the gateway's host";
    EXPECT_EQ(pedido("ID_LINK"), "r1");
}

TEST(GetCamposJsonString, FindsTheFirstPairDepthFirst) {
    // The search returns an empty text both when the name is absent and when the input cannot be
    // used, so a caller cannot tell the two apart. In the ASCII case the two bytes of the accented
    // letter become a single question mark.
    struct Caso {
        const char* json;
        const char* campo;
        const char* esperado;
        const char* porque;
    } casos[] = {
        {R"({"orders":[{"orderNumber":"A1"},{"orderNumber":"B2"}]})", "orderNumber", "A1", "first element of an array"},
        {R"({"a":{"b":{"c":"fundo"}}})", "c", "fundo", "nested objects"},
        {R"({"ORDERNUMBER":"x"})", " orderNumber ", "x", "case and blanks ignored"},
        {R"({"price":12345})", "price", "12345", "a number as text"},
        {R"({"ok":true})", "ok", "true", "a Boolean as text"},
        {R"({"nome":"João"})", "nome", "Jo?o", "reduced to ASCII"},
        {R"({"list":[1,2],"x":"y"})", "x", "", "an array of non-objects empties the result"},
        {R"({"list":[],"x":"y"})", "x", "y", "an empty array is passed over"},
        {R"({"a":{"x":"dentro"},"x":"fora"})", "x", "dentro", "depth first, in order"},
        {R"([{"x":"1"}])", "x", "", "not an object"},
        {"texto", "x", "", "not JSON"},
        {R"({"x":"1")", "x", "", "broken JSON"},
        {"", "x", "", "empty"},
        {R"({"obj":{"a":1}})", "obj", "", "an object's own name does not match"},
    };
    for (const auto& c : casos) EXPECT_EQ(getCamposJsonString(c.json, c.campo), c.esperado) << c.porque;
    // 100,000 objects inside one another, each the value of a pair named a, with 1 at the bottom.
    // The innermost pair would match if the depth were accepted; the search must give up with an
    // empty text and not exhaust the stack.
    std::string fundo;
    for (int i = 0; i < 100000; ++i) fundo += "{\"a\":";
    fundo += "1";
    for (int i = 0; i < 100000; ++i) fundo += "}";
    EXPECT_EQ(getCamposJsonString(fundo, "a"), "") << "very deep nesting";
}

TEST(StatusCheckoutWords, PortugueseAndEnglish) {
    // The codes are those the history stores as STATUS. Case is ignored, even in the accented
    // word, but blanks are not: "paid " gives 0, the code for an unknown word. "Canceled" and
    // "Anulado" share code 5.
    struct Caso {
        const char* palavra;
        int codigo;
    } casos[] = {{"pending", 1}, {"Pago", 2}, {"DENIED", 3}, {"expirado", 4}, {"Anulado", 5}, {"Canceled", 5},
                 {"Not Finished", 6}, {"NÃO FINALIZADO", 6}, {"Authorized", 7}, {"chargeback", 8}, {"", 0}, {"paid ", 0}};
    for (const auto& c : casos) EXPECT_EQ(StatusCheckout(c.palavra), c.codigo) << c.palavra;
}
