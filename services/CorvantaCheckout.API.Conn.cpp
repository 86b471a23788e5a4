/*
 * Sends a JSON request to a REST gateway whose address and credentials come from a database row,
 * and records the exchange in the integration log. RequestJson drives the path: it opens a private
 * session with the host data module's login, reads the integration row, sends the request, then
 * logs the outcome. Its failures come back as error JSON in place of "OK", while the lookup
 * helpers let exceptions out. The queries share the one session by its name, and ProximoSequencial
 * does not open it, so Conecta must have run before.
 */
#include "services/CorvantaCheckout.API.Conn.h"

#include <atomic>
#include <cctype>

#include "frame/U_Datamodule_Library.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "services/Configuracao.h"

namespace {

constexpr const char* TDadosAPI = R"(SELECT ID_INTEGRACAO_API, NOME,
       CASE WHEN SUBSTR(URL, -1) = '/' THEN SUBSTR(URL, 1, LENGTH(URL) - 1) ELSE URL END URL,
       TRIM(USUARIO) USUARIO, TRIM(SENHA) SENHA, TRIM(TOKEN) TOKEN
  FROM ORVEK_MAT.INTEGRACAO_API
 WHERE ID_INTEGRACAO_API = :id_integracao_api)";

// The name is matched without regard to case, and ROWNUM keeps a single row; with duplicate names
// no order decides which one.
constexpr const char* TIntegracaoRecurso = R"(SELECT R.ID_INTEGRACAO_RECURSO, R.ID_INTEGRACAO_API, R.NOME_RECURSO,
       R.STORED_PROCEDURE, R.FREQUENCIA, R.ID_JOB, R.PONTEIRO_INTEGRACAO, R.ULTIMA_MENSAGEM, R.RESOLVE_AUTOMATICO
  FROM ORVEK_MAT.INTEGRACAO_RECURSO R
 WHERE UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso)
   AND R.ID_INTEGRACAO_API = :id_integracao_api
   AND ROWNUM = 1)";

// A resource counts as enabled when it has a row and its integration has a URL that is not blank.
constexpr const char* Q_RecursoHabilitado = R"(SELECT COUNT(*) QTDE
  FROM ORVEK_MAT.INTEGRACAO_API A
  JOIN ORVEK_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API
 WHERE A.ID_INTEGRACAO_API = :id_integracao_api
   AND TRIM(A.URL) IS NOT NULL
   AND UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso))";

// The long texts are not part of this insert; U_GravaClob adds them afterwards to the row with the
// same id.
constexpr const char* I_IntegracaoLog = R"(INSERT INTO ORVEK_MAT.INTEGRACAO_LOG
       (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO)
VALUES (:ID_INTEGRACAO_LOG, :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG, :IDENTIFICADOR, :CHAVE, :SITUACAO, :RESOLVE_INTEGRACAO))";

constexpr const char* U_GravaClob = R"(UPDATE ORVEK_MAT.INTEGRACAO_LOG
   SET JSON_ENVIO = :json_envio, JSON_RETORNO = :json_retorno, MENSAGEM_RETORNO = :mensagem_retorno
 WHERE ID_INTEGRACAO_LOG = :id_integracao_log)";

constexpr const char* U_IntegracaoRecurso = R"(UPDATE ORVEK_MAT.INTEGRACAO_RECURSO
   SET PONTEIRO_INTEGRACAO = :PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM = :ULTIMA_MENSAGEM
 WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO)";

constexpr const char* B_SetNls = " BEGIN ORVEK.SET_NLS_PARAMETERS; END;";

// One table gives both the HTTP method and the word for the log, so a new operation letter needs a
// single entry here.
struct MetodoLetra {
    char letra;
    const char* metodo;
    const char* palavra;
};
constexpr MetodoLetra kMetodos[] = {
    {'I', "POST", "INCLUSÃO"},
    {'U', "PUT", "ALTERAÇÃO"},
    {'G', "GET", "CONSULTA"},
    {'D', "DELETE", "EXCLUSÃO"},
};
constexpr MetodoLetra kOutroMetodo{'\0', "PATCH", "PATCH"};

// Only the first character counts, and case matters: "I" gives POST, while "i", an empty text or
// an unlisted letter gives PATCH.
const MetodoLetra& Metodo(const std::string& letra) {
    for (const auto& m : kMetodos)
        if (!letra.empty() && letra[0] == m.letra) return m;
    return kOutroMetodo;
}

// Both ends of the status range are inclusive. The first text and the resolve flag go to the log
// row, the second text to the resource row.
struct Classificacao {
    int de, ate;
    const char* situacao;
    const char* ultimaMensagem;
    int resolve;
};
// Statuses outside these ranges, such as 422 or 0, fall to kDesconhecido, which also sets the
// resolve flag to 1.
constexpr Classificacao kClassificacoes[] = {
    {200, 299, "Integração Concluida", "Integração OK", 0},
    {300, 414, "Integração Pendente (Cliente)", "Integração com pendências", 1},
    {500, 511, "Integração Pendente (Servidor)", "Integração com pendências", 1},
};
constexpr Classificacao kDesconhecido{0, 0, "ERRO DESCONHECIDO", "Integração com pendências", 1};

const Classificacao& Classifica(int status) {
    for (const auto& c : kClassificacoes)
        if (status >= c.de && status <= c.ate) return c;
    return kDesconhecido;
}

// A refused connection has a row of its own; every other transport failure is logged with its cause.
constexpr Classificacao kRecusada{0, 0, "Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1};

// Why no answer arrived, as the user and the log read it.
std::string CausaFalha(net::HttpFailure falha) {
    // The Other case leaves the switch and gets the general text below it.
    switch (falha) {
        case net::HttpFailure::Refused: return "conexão recusada";
        case net::HttpFailure::Unreachable: return "servidor não encontrado";
        case net::HttpFailure::TimedOut: return "tempo de espera esgotado";
        case net::HttpFailure::CertificateUntrusted: return "certificado do servidor não confiável";
        case net::HttpFailure::NameMismatch: return "o certificado do servidor não é do endereço chamado";
        case net::HttpFailure::Tls: return "conexão segura recusada";
        case net::HttpFailure::TooLarge: return "resposta maior que o limite";
        case net::HttpFailure::Credentials: return "credenciais não são enviadas por http sem criptografia";
        case net::HttpFailure::Invalid: return "requisição inválida";
        case net::HttpFailure::Other: break;
    }
    return "falha de comunicação";
}

// Queries find their connection by name, so each object needs its own; the atomic counter keeps
// names distinct across threads, as in "CorvantaCheckout_1" and "CorvantaCheckout_2".
std::string NovoNomeConexao() {
    static std::atomic<int> contador{0};
    return "CorvantaCheckout_" + std::to_string(++contador);
}

// A step that fails the call with its own text; `situacao` replaces the status's word in the log
// when no answer arrived.
struct Falha {
    // Falha does not derive from std::exception, so the handlers for that type let it pass and
    // RequestJson can treat it separately.
    std::string mensagem;
    std::string situacao = {};
};

}  // namespace

TCorvantaCheckoutConn::TCorvantaCheckoutConn() : FDConnection(std::make_unique<db::Database>(NovoNomeConexao())) {
    // The hook prepares the session after it connects, before the queries here use it; Conecta is
    // what opens it.
    FDConnection->AfterConnect = [](db::Database& banco) {
        // The role's password is quoted as a name, so it cannot end the statement.
        const std::string senha = SenhaPapelOrvekUser();
        if (senha.find('"') != std::string::npos)
            throw core::Exception("A senha do papel ORVEK_USER não pode conter aspas.");
        // In Oracle, SET ROLE leaves enabled only the roles it names, so this session works with
        // ORVEK_USER alone.
        banco.Execute("SET ROLE ORVEK_USER IDENTIFIED BY \"" + senha + "\"");
        banco.Execute(B_SetNls);
    };
}

TCorvantaCheckoutConn::~TCorvantaCheckoutConn() { FDConnection->Close(); }

void TCorvantaCheckoutConn::Conecta() {
    // An open session is kept, so a method can call Conecta first without losing anything.
    if (FDConnection->Connected()) return;
    if (!DataModule_Library || !DataModule_Library->Database1)
        throw core::Exception("Não foi possível conectar ao banco de dados.");
    const db::Database& host = *DataModule_Library->Database1;
    const db::Lines& p = host.Params;
    // The host may hold its driver name in the property or in its parameter list; the property
    // wins when it is filled.
    FDConnection->DriverName = host.DriverName.empty() ? p.value("DRIVER NAME").value_or("") : host.DriverName;
    // A failed Open can be followed by a second attempt, for example when the failure itself is
    // logged; without the clear, the lines would pile up.
    FDConnection->Params.clear();
    // The server of the host's session is this connection's database.
    const std::string servidor = p.value("SERVER NAME").value_or(p.value("DATABASE NAME").value_or(""));
    // Just the server, user and password are copied; other host parameters do not reach this
    // session.
    FDConnection->Params.add("DATABASE NAME=" + servidor);
    FDConnection->Params.add("USER NAME=" + p.value("USER NAME").value_or(""));
    FDConnection->Params.add("PASSWORD=" + p.value("PASSWORD").value_or(""));
    try {
        FDConnection->Open();
    } catch (const std::exception& e) {
        throw core::Exception(std::string("Não foi possível conectar ao banco de dados. ") + e.what());
    }
}

std::string TCorvantaCheckoutConn::MetodoHttp(const std::string& letra) { return Metodo(letra).metodo; }

std::string TCorvantaCheckoutConn::PalavraLog(const std::string& letra) { return Metodo(letra).palavra; }

// The errorCode is a fixed "404" whatever went wrong, so callers that need the real status must
// read AStatusCode.
std::string TCorvantaCheckoutConn::JsonErro(const std::string& mensagem) {
    TJSONObject erro;
    erro["errorCode"] = "404";
    erro["status"] = "Erro";
    erro["message"] = mensagem;
    return JsonTexto(erro);
}

// Builds an answer holding one order whose payment is EXPIRED, so the caller can read a lapsed
// link like an ordinary reply. The time is taken once, which keeps the three createdDate values
// equal.
std::string TCorvantaCheckoutConn::JsonPedidoExpirado(const std::string& productId) {
    const std::string agora = DataHoraIso8601(core::Now());
    TJSONObject pagamento;
    pagamento["$id"] = "3";
    pagamento["price"] = "0";
    pagamento["numberOfPayments"] = "1";
    pagamento["createdDate"] = agora;
    pagamento["status"] = "EXPIRED";
    TJSONObject pedido;
    pedido["$id"] = "2";
    pedido["orderNumber"] = "";
    pedido["createdDate"] = agora;
    pedido["payment"] = pagamento;
    TJSONObject raiz;
    raiz["$id"] = "1";
    raiz["productId"] = productId;
    raiz["createdDate"] = agora;
    raiz["orders"] = TJSONObject::array({pedido});
    return JsonTexto(raiz);
}

// The inner try turns failures into error JSON and logs them; the outer one catches what is raised
// before it starts or inside its handlers. AStatusCode is set only by a missing URL or a received
// answer. On other failures it keeps the caller's value, which also classifies the log row, so
// give it a value before the call.
std::string TCorvantaCheckoutConn::RequestJson(const std::string& AIdAPI, const std::string& AOperacao,
                                               const std::string& AServico, const std::string& ARecurso,
                                               const std::string& Aid_integracao, const TJSONObject* AJson,
                                               const std::string& AParametro, int& AStatusCode,
                                               std::string& AJsonRetorno, const std::string& AMetodoLog,
                                               TAutenticacao AAutenticacao, bool AVerificaVigencia,
                                               bool ADataVigente) {
    // Emptied first, so a failed connection cannot leave an earlier answer in place. After an HTTP
    // error it holds the gateway's body.
    AJsonRetorno.clear();
    std::string corpo;
    try {
        const std::string metodo = MetodoHttp(AOperacao);
        // Without JSON an empty object is sent as the body, for GET and DELETE as well.
        corpo = AJson && !AJson->is_null() ? JsonTexto(*AJson) : "{}";
        try {
            // 2. The integration row.
            Conecta();
            db::Query dados(NomeConexao());
            dados.SQL().setText(TDadosAPI);
            dados.ParamByName("id_integracao_api").SetAsString(AIdAPI);
            dados.Open();
            // An unknown integration id and a row without a URL end the same way, with status 500;
            // emptiness is tested first because there may be no row to read.
            if (dados.IsEmpty() || dados.FieldByName("URL").IsNull()) {
                AStatusCode = 500;
                AJsonRetorno = JsonErro("URL API não informado.");
                throw Falha{"URL API não informado."};
            }
            // 3-5. Address, authentication and body.
            const TConfiguracaoServicos& cfg = ConfiguracaoServicos();
            net::HttpSettings ajustes;
            ajustes.connectTimeoutMs = cfg.conexaoTimeoutMs;
            ajustes.timeoutMs = cfg.totalTimeoutMs;
            ajustes.caFile = cfg.caFile;
            ajustes.plainHttpCredentialsAllowed = cfg.enderecosHttpComSenha;
            net::HttpRequest pedido;
            pedido.method = metodo;
            // With service "links" and parameter "42" the request goes to URL + "/links/42"; an
            // empty parameter adds no slash.
            const std::string recurso = AParametro.empty() ? AServico : AServico + "/" + AParametro;
            pedido.url = dados.FieldByName("URL").AsString() + "/" + recurso;
            pedido.followRedirects = true;
            pedido.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
            if (AAutenticacao == TAutenticacao::BASIC) {
                pedido.userName = dados.FieldByName("USUARIO").AsString();
                pedido.password = dados.FieldByName("SENHA").AsString();
            } else {
                pedido.bearerToken = dados.FieldByName("TOKEN").AsString();
            }
            pedido.body = corpo;
            // 6. Execute; any failure here reads "Erro ao executar " and the answer text.
            std::string resposta;
            // A separate try for the exchange, so that its failures carry the "Erro ao executar"
            // prefix while database failures keep their own text.
            try {
                net::HttpClient cliente(ajustes);
                net::HttpResponse r = cliente.send(pedido);
                // The raw body is held apart because AJsonRetorno may be replaced below, while the
                // log must receive what the gateway sent.
                resposta = r.body;
                AJsonRetorno = r.body;
                AStatusCode = static_cast<int>(r.status);
            } catch (const net::HttpError& e) {
                // No answer: the cause is what the user and the log need.
                const std::string causa = CausaFalha(e.failure());
                // GravaLogIntegracao recognises a refused connection by comparing this exact text,
                // so it must come from kRecusada.
                const std::string situacao = e.failure() == net::HttpFailure::Refused
                                                 ? std::string(kRecusada.situacao)
                                                 : "ERRO DE COMUNICAÇÃO (" + causa + ")";
                throw Falha{"Erro ao executar - " + causa + " (" + e.what() + ")", situacao};
            } catch (const std::exception& e) {
                throw Falha{"Erro ao executar - " + std::string(e.what())};
            }
            // Redirects are followed by the client, so a 3xx that still arrives here counts as a
            // failure, like 4xx and 5xx.
            if (AStatusCode > 299) {
                // A 404 means a lapsed link only if the caller asked for the check, the body is
                // empty and the authorisation no longer holds. With ADataVigente true, the same
                // 404 is an error.
                const bool expirado =
                    AVerificaVigencia && resposta.empty() && AStatusCode == 404 && !ADataVigente;
                if (!expirado) throw Falha{"Erro ao executar " + resposta};
                // The call goes on to return "OK", but AStatusCode stays 404, so the log row still
                // reads "Integração Pendente (Cliente)".
                AJsonRetorno = JsonPedidoExpirado("");
            }
            // 7. Logged with the answer as it came.
            GravaLogIntegracao(AIdAPI, ARecurso, resposta, corpo, Aid_integracao, AStatusCode, AMetodoLog);
            return "OK";
        } catch (const Falha& f) {
            // The same error document is logged and returned; a gateway's answer text survives
            // inside its message.
            const std::string erro = JsonErro(f.mensagem);
            GravaLogIntegracao(AIdAPI, ARecurso, erro, corpo, Aid_integracao, AStatusCode, AMetodoLog, f.situacao);
            return erro;
        } catch (const std::exception& e) {
            const std::string erro = JsonErro(e.what());
            GravaLogIntegracao(AIdAPI, ARecurso, erro, corpo, Aid_integracao, AStatusCode, AMetodoLog);
            return erro;
        }
    } catch (const std::exception& e) {
        // Nothing is logged on this path; the caller just gets the error text.
        return JsonErro(e.what());
    }
}

bool TCorvantaCheckoutConn::RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso) {
    Conecta();
    db::Query q(NomeConexao());
    q.SQL().setText(Q_RecursoHabilitado);
    q.ParamByName("id_integracao_api").SetAsString(AIdAPI);
    q.ParamByName("nome_recurso").SetAsString(ANomeRecurso);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// The service path is stored in the STORED_PROCEDURE column; without a row for the resource, its
// own name serves as the path.
std::string TCorvantaCheckoutConn::RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso) {
    Conecta();
    db::Query q(NomeConexao());
    q.SQL().setText(TIntegracaoRecurso);
    q.ParamByName("nome_recurso").SetAsString(ANomeRecurso);
    // atoll gives 0 for text that does not start with a number.
    q.ParamByName("id_integracao_api").SetAsInteger(std::atoll(AIdAPI.c_str()));
    q.Open();
    if (q.IsEmpty()) return ANomeRecurso;
    return q.FieldByName("STORED_PROCEDURE").AsString();
}

TJSONObject TCorvantaCheckoutConn::RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                                                   const std::string& Aid_integracao) {
    TJSONObject cabecalho;
    cabecalho["documento"] = ADocumento;
    cabecalho["operacao"] = AOperacao;
    // A number written from the text as given; text that is no number is refused here.
    cabecalho["id_integracao"] = TJSONObject::parse(Aid_integracao.empty() ? "0" : Aid_integracao);
    // Text such as "true" is valid JSON and gets through the parse, so the type needs this second
    // check.
    if (!cabecalho["id_integracao"].is_number())
        throw core::Exception("id_integracao não é um número: " + Aid_integracao);
    return cabecalho;
}

// Any text that starts with neither D nor I, the empty one included, counts as an update.
std::string TCorvantaCheckoutConn::RetornaOperacao(const std::string& AOperacao) {
    if (!AOperacao.empty() && AOperacao[0] == 'D') return "delete";
    if (!AOperacao.empty() && AOperacao[0] == 'I') return "insert";
    return "update";
}

double TCorvantaCheckoutConn::ProximoSequencial(const std::string& sequencia) {
    std::string nome = sequencia;
    while (!nome.empty() && std::isspace(static_cast<unsigned char>(nome.back()))) nome.pop_back();
    while (!nome.empty() && std::isspace(static_cast<unsigned char>(nome.front()))) nome.erase(0, 1);
    try {
        db::Query q(NomeConexao());
        // An identifier cannot be a bound parameter, so the trimmed name is joined into the
        // statement.
        q.SQL().setText("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
        q.Open();
        return q.Fields(0).AsFloat();
    } catch (const std::exception&) {
        // Every failure of the query gets this text, a lost session as much as a missing sequence.
        throw core::Exception("Sequence " + sequencia + " não existe!");
    }
}

// Writes the log row, then its long texts, then the mark on the resource. Under auto-commit, a
// failure halfway keeps the steps already done.
void TCorvantaCheckoutConn::GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso,
                                               const std::string& retorno, const std::string& envio,
                                               const std::string& chave, int status, const std::string& letra,
                                               const std::string& situacaoFalha) {
    // Logging never fails a call: a resource that is not configured logs nothing, and a
    // database error while logging is dropped.
    try {
        if (ARecurso.empty()) return;
        Conecta();
        // A refused connection ignores the status. Other transport failures bring their own
        // situation text, but take the resolve flag and last message from the status.
        const Classificacao& c = situacaoFalha == kRecusada.situacao ? kRecusada : Classifica(status);
        db::Query recurso(NomeConexao());
        recurso.SQL().setText(TIntegracaoRecurso);
        recurso.ParamByName("nome_recurso").SetAsString(ARecurso);
        recurso.ParamByName("id_integracao_api").SetAsInteger(std::atoll(AIdAPI.c_str()));
        recurso.Open();
        if (recurso.IsEmpty()) return;
        // Read before the query closes, and kept as a Variant so the key goes back to the two
        // later statements as it was read.
        const core::Variant idRecurso = recurso.FieldByName("ID_INTEGRACAO_RECURSO").Value();
        recurso.Close();

        // The id is drawn before the insert because the update of the long texts needs it too.
        const double id = ProximoSequencial("ORVEK_MAT.SQ_INTEGRACAO_LOG");
        db::Query log(NomeConexao());
        log.SQL().setText(I_IntegracaoLog);
        log.ParamByName("ID_INTEGRACAO_LOG").SetAsFloat(id);
        log.ParamByName("ID_INTEGRACAO_RECURSO").SetValue(idRecurso);
        log.ParamByName("TIMESTAMP_LOG").SetAsDateTime(core::Now());
        log.ParamByName("IDENTIFICADOR").SetAsString(PalavraLog(letra));
        log.ParamByName("CHAVE").SetAsString(chave);
        // Status 200 without a failure text gives "Integração Concluida" and resolve 0; status 503
        // gives "Integração Pendente (Servidor)" and 1.
        log.ParamByName("SITUACAO").SetAsString(situacaoFalha.empty() ? std::string(c.situacao) : situacaoFalha);
        log.ParamByName("RESOLVE_INTEGRACAO").SetAsInteger(c.resolve);
        log.ExecSQL();

        db::Query clob(NomeConexao());
        clob.SQL().setText(U_GravaClob);
        clob.ParamByName("json_envio").SetAsMemo(envio);
        clob.ParamByName("json_retorno").SetAsMemo(retorno);
        clob.ParamByName("mensagem_retorno").SetAsMemo(retorno);
        clob.ParamByName("id_integracao_log").SetAsFloat(id);
        clob.ExecSQL();

        // Runs after failures too, so the pointer shows the last logged attempt, not the last
        // success.
        db::Query marca(NomeConexao());
        marca.SQL().setText(U_IntegracaoRecurso);
        marca.ParamByName("PONTEIRO_INTEGRACAO").SetAsDateTime(core::Now());
        marca.ParamByName("ULTIMA_MENSAGEM").SetAsString(c.ultimaMensagem);
        marca.ParamByName("ID_INTEGRACAO_RECURSO").SetValue(idRecurso);
        marca.ExecSQL();
    } catch (const std::exception&) {
    }
}
