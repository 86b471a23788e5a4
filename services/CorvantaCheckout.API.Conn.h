// TCorvantaCheckoutConn: the table-driven REST client of the outside integrations. It owns a
// database connection of its own (auto-commit, so its log rows and token stay whatever the
// host session does), reads an integration's address, credentials and token from
// ORVEK_MAT.INTEGRACAO_API, sends one JSON request per call and logs it in
// ORVEK_MAT.INTEGRACAO_LOG. Nothing is kept between instances but what the tables hold.
#pragma once
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "services/JsonTexto.h"

enum class TAutenticacao { BASIC = 0, OAUTH2 = 1 };

class TCorvantaCheckoutConn {
public:
    TCorvantaCheckoutConn();
    ~TCorvantaCheckoutConn();
    TCorvantaCheckoutConn(const TCorvantaCheckoutConn&) = delete;
    TCorvantaCheckoutConn& operator=(const TCorvantaCheckoutConn&) = delete;

    // The connection: parameters copied from "Data_Base" of the library's data module before
    // it connects; the role and the session formats set after. Queries name it by
    // NomeConexao(). Connecting without the data module raises "Não foi possível conectar ao
    // banco de dados.".
    std::unique_ptr<db::Database> FDConnection;
    const std::string& NomeConexao() const { return FDConnection->DatabaseName; }
    void Conecta();

    // Sends one request and logs it; never raises. AOperacao's first letter picks the method
    // (I POST, U PUT, G GET, D DELETE, else PATCH), AMetodoLog's the log word. AStatusCode
    // keeps the caller's value when no answer arrives. Result "OK", or the error document of
    // JsonErro as text.
    std::string RequestJson(const std::string& AIdAPI, const std::string& AOperacao, const std::string& AServico,
                            const std::string& ARecurso, const std::string& Aid_integracao, const TJSONObject* AJson,
                            const std::string& AParametro, int& AStatusCode, std::string& AJsonRetorno,
                            const std::string& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                            bool ADataVigente);
    // The API has an address and a resource of that name (case-insensitive).
    bool RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso);
    // The resource's path; the name itself when there is no such resource.
    std::string RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso);
    // {"documento", "operacao", "id_integracao" (a number)}; no operation calls it.
    TJSONObject RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                                const std::string& Aid_integracao);
    // "delete" for D, "insert" for I, "update" otherwise; no operation calls it.
    static std::string RetornaOperacao(const std::string& AOperacao);

    // The documents the client writes in place of an answer.
    static std::string JsonErro(const std::string& mensagem);
    static std::string JsonPedidoExpirado(const std::string& productId);
    // The method and log word of an operation letter.
    static std::string MetodoHttp(const std::string& letra);
    static std::string PalavraLog(const std::string& letra);

private:
    void GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso, const std::string& retorno,
                            const std::string& envio, const std::string& chave, int status, const std::string& letra,
                            const std::string& situacaoFalha = {});
    double ProximoSequencial(const std::string& sequencia);

    bool conectado_ = false;
};
