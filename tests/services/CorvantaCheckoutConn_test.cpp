// The REST integration connection on its own: the documents it writes in place of answers,
// the method table, and the failures that happen before any request.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/CorvantaCheckout.API.Conn.h"

using namespace servicestest;

// The comparison is on the exact text, so a reordered pair fails even where a JSON parser would
// see the same object.
TEST(CorvantaCheckoutConnText, DocumentsKeepTheirPairOrder) {
    EXPECT_EQ(TCorvantaCheckoutConn::JsonErro("falhou"), R"({"errorCode":"404","status":"Erro","message":"falhou"})");
    // A fixed clock makes the date predictable. The same instant must appear three times in the
    // expired order, with its 120 milliseconds written as .120Z.
    core::ScopedClock relogio(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 10, 9, 30, 5, 120)));
    EXPECT_EQ(TCorvantaCheckoutConn::JsonPedidoExpirado("p1"),
              R"({"$id":"1","productId":"p1","createdDate":"2026-03-10T09:30:05.120Z","orders":[{"$id":"2","orderNumber":"",)"
              R"("createdDate":"2026-03-10T09:30:05.120Z","payment":{"$id":"3","price":"0","numberOfPayments":"1",)"
              R"("createdDate":"2026-03-10T09:30:05.120Z","status":"EXPIRED"}}]})");
}

// The table pins the fallbacks as well as the known letters. G is logged as CONSULTA yet its
// operation is "update", an unknown or empty letter gives PATCH in both the method and the log
// word, and the whole word "Delete" behaves like D.
TEST(CorvantaCheckoutConnText, OperationLetters) {
    struct Caso {
        const char* letra;
        const char* metodo;
        const char* palavra;
        const char* operacao;
    } casos[] = {
        {"I", "POST", "INCLUSÃO", "insert"}, {"U", "PUT", "ALTERAÇÃO", "update"}, {"G", "GET", "CONSULTA", "update"},
        {"D", "DELETE", "EXCLUSÃO", "delete"}, {"X", "PATCH", "PATCH", "update"}, {"", "PATCH", "PATCH", "update"},
        {"Delete", "DELETE", "EXCLUSÃO", "delete"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TCorvantaCheckoutConn::MetodoHttp(c.letra), c.metodo) << c.letra;
        EXPECT_EQ(TCorvantaCheckoutConn::PalavraLog(c.letra), c.palavra) << c.letra;
        EXPECT_EQ(TCorvantaCheckoutConn::RetornaOperacao(c.letra), c.operacao) << c.letra;
    }
    TCorvantaCheckoutConn conn;
    auto cabecalho = conn.RetornaHeadJson("NF", "I", "42");
    EXPECT_EQ(JsonTexto(cabecalho), R"({"documento":"NF","operacao":"I","id_integracao":42})");
}

// Plain TEST, without the fixture, so no SetUp has created the data module or opened a database.
TEST(CorvantaCheckoutConnText, WithoutTheDataModuleThereIsNoConnection) {
    TCorvantaCheckoutConn conn;
    int status = 0;
    std::string retorno;
    const std::string r = conn.RequestJson("1", "G", "x", "Token", "1", nullptr, "", status, retorno, "G",
                                           TAutenticacao::BASIC, false, true);
    // rfind with position 0 tests for a prefix, so the message may carry further detail after this
    // sentence.
    EXPECT_EQ(nlohmann::json::parse(r)["message"].get<std::string>().rfind("Não foi possível conectar ao banco de dados.", 0), 0u) << r;
    EXPECT_EQ(status, 0) << "no answer: the caller's status stays";
}

TEST_F(ServicesTest, AnApiWithoutAddressFailsWith500AndIsLogged) {
    // Without a WHERE clause the update clears the address of every row, whichever one the call
    // picks.
    exec("UPDATE ORVEK_MAT.INTEGRACAO_API SET URL = NULL");
    TCorvantaCheckoutConn conn;
    // Starting from 0 shows that the 500 checked below was written by the call.
    int status = 0;
    std::string retorno;
    const std::string r = conn.RequestJson("1", "G", "v1/products", "ConsultarLinkPagamento", "77", nullptr, "abc",
                                           status, retorno, "G", TAutenticacao::OAUTH2, false, true);
    // The same error document comes back twice, as the result and through retorno. Its errorCode
    // is the fixed "404" of JsonErro, so the 500 is found in status alone.
    EXPECT_EQ(r, TCorvantaCheckoutConn::JsonErro("URL API não informado."));
    EXPECT_EQ(retorno, r);
    EXPECT_EQ(status, 500);
    // Three log columns are joined to compare them at once: the situation, the key 77 passed to
    // the call, and the word that PalavraLog gives for G.
    EXPECT_EQ(scalar("SELECT SITUACAO || '/' || CHAVE || '/' || IDENTIFICADOR FROM ORVEK_MAT.INTEGRACAO_LOG").toString(),
              "Integração Pendente (Servidor)/77/CONSULTA");
    EXPECT_FALSE(conn.RecursoHabilitado("1", "ConsultarLinkPagamento")) << "no address: not configured";
}

TEST_F(ServicesTest, ResourcesAreFoundWithoutRegardToCase) {
    TCorvantaCheckoutConn conn;
    EXPECT_TRUE(conn.RecursoHabilitado("1", "criarlinkpagamento"));
    EXPECT_FALSE(conn.RecursoHabilitado("1", "Inexistente"));
    // The first argument takes part in the search: the resource found under "1" is absent under
    // "2".
    EXPECT_FALSE(conn.RecursoHabilitado("2", "CriarLinkPagamento"));
    EXPECT_EQ(conn.RetornaNomeServico("1", "TOKEN"), "v2/token");
    // An unknown resource gives back the name that was asked for, not an empty string.
    EXPECT_EQ(conn.RetornaNomeServico("1", "Inexistente"), "Inexistente");
}
