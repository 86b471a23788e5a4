/*
 * Carries out the Cielo checkout operations for one order: creating, updating, consulting and
 * deleting its payment link, reading its payments, and capturing or voiding the charge. Each
 * public method hands Executa a constant row that says which resource to call, what goes in the
 * address and body, and which processor reads the answer. Executa loads the order, checks it,
 * makes sure a token is stored, sends the request and lets the processor write the order and its
 * card history. Steps report trouble by throwing Falha, which Executa turns into the returned
 * text; "OK" means success. The link id saved by the link operations is needed by the later link
 * calls, and the order number saved when payments are read is needed by checkout consultation,
 * capture and void.
 */
#include "services/Cielo.API.Checkout.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace {

// Amounts leave the query as whole cents in digits, so 150.25 becomes "15025". ENVIADO is the
// value of the history row with the highest id, 0 when there is none. NOTA sums the order's
// receivables; without them VALOR_TOTAL_NOTA falls back to the amount sent, which makes the two
// equal and lets Executa capture or void without an explicit amount.
constexpr const char* TPedido = R"(SELECT X.NUMERO_PEDIDO, X.SEQUENCIAL_PEDIDO, X.ID_LINK, X.ORDER_NUMBER_LINK, X.SITUACAO,
       X.CARTAO_SITUACAO, X.PREC_ACRESC_PRE_AUTORIZADO, X.TIPO_INTEGRACAO_API, X.ID_INTEGRACAO_API,
       X.ID_AUTO_TEXTO_INTEGRACAO,
       TO_CHAR(ROUND(X.VALOR_PRE * 100)) VALOR_TOTAL,
       TO_CHAR(ROUND(X.ENVIADO * 100)) VALOR_ENVIADO,
       TO_CHAR(ROUND(NVL(X.NOTA, X.ENVIADO) * 100)) VALOR_TOTAL_NOTA
  FROM (SELECT P.NUMERO_PEDIDO, P.SEQUENCIAL_PEDIDO, P.ID_LINK, P.ORDER_NUMBER_LINK, P.SITUACAO, P.CARTAO_SITUACAO,
               E.PREC_ACRESC_PRE_AUTORIZADO, E.TIPO_INTEGRACAO_API, E.ID_INTEGRACAO_API, E.ID_AUTO_TEXTO_INTEGRACAO,
               NVL(ORVEK_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(P.SEQUENCIAL_PEDIDO), 0) VALOR_PRE,
               NVL((SELECT H.VALOR
                      FROM ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO H
                     WHERE H.ID_HISTORICO_TRANSACAO_CARTAO =
                           (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO)
                              FROM ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO H2
                             WHERE H2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)), 0) ENVIADO,
               (SELECT SUM(T.VALOR)
                  FROM ORVEK_FIN.RELACIONAMENTO_TITULO_RECEBER R
                  JOIN ORVEK_FIN.TITULO_RECEBER T ON T.ID_TITULO_RECEBER = R.ID_TITULO_RECEBER
                 WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) NOTA
          FROM ORVEK_VEN.PEDIDO P
          LEFT JOIN ORVEK_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
         WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) X)";

// One line per item: the description text and the kilograms of the weight total.
constexpr const char* TItensPedido = R"(SELECT RPAD(SUBSTR(Y.DESCRICAO, 1, 20), 20) || ' - ' || TO_CHAR(Y.KG_DESCRICAO, '9G999D000')
       || '(KG) - ' || TO_CHAR(ROUND(Y.VALOR, 2), 'L999G999D00') || '|' TEXTO,
       Y.KG_PESO
  FROM (SELECT PR.DESCRICAO,
               CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE)
                    WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(I.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))
                    ELSE I.QUANTIDADE END KG_PESO,
               CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN
                         CASE WHEN NVL(I.QUANTIDADE_PESO, 0) <> 0 THEN I.QUANTIDADE_PESO
                              WHEN I.EMBALAGEM = 'L' THEN I.QUANTIDADE ELSE 0 END
                    WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(I.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))
                    ELSE I.QUANTIDADE END KG_DESCRICAO,
               NVL(I.VALOR_UNITARIO *
                   CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN
                             CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                                       AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN
                                       CASE WHEN NVL(I.QUANTIDADE_PESO, 0) <> 0 THEN I.QUANTIDADE_PESO
                                            ELSE I.QUANTIDADE * NVL(I.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0)) END
                                  WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN NVL(NULLIF(I.QUANTIDADE_EXPEDIDO, 0), I.QUANTIDADE)
                                  ELSE NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE) END
                        WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                             AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN
                             I.QUANTIDADE * NVL(I.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))
                        ELSE I.QUANTIDADE END, 0) VALOR
          FROM ORVEK_VEN.ITEM_PEDIDO I
          JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
         ORDER BY I.SEQUENCIAL_ITEM_PEDIDO) Y)";

constexpr const char* TDadosAPI = R"(SELECT ID_INTEGRACAO_API, NOME, TRIM(USUARIO) USUARIO, SENHA, TOKEN, VALIDADE_TOKEN
  FROM ORVEK_MAT.INTEGRACAO_API
 WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API)";

// Run by ObtemToken after a new token arrives; token and expiry change together so that one is
// never stored with the other's old value.
constexpr const char* U_Token = R"(UPDATE ORVEK_MAT.INTEGRACAO_API
   SET TOKEN = :TOKEN, VALIDADE_TOKEN = :VALIDADE_TOKEN
 WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API)";

// Commits inside the block, so the refreshed percentage stays in the database even when a later
// step of the creation fails.
constexpr const char* B_AtualizaPercPreAutorizacao =
    "BEGIN ORVEK_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO(:p_sequencial_pedido); COMMIT; END;";

// Aggregates without GROUP BY, so exactly one row comes back even for an unknown order. The left
// join keeps an order without 'A' rows, and counting the history id gives 0 for it. The latest
// authorisation expiry decides; the delivery date stands in when no row has one.
constexpr const char* Q_VigenciaAutorizacao = R"(SELECT COUNT(H.ID_HISTORICO_TRANSACAO_CARTAO) QTDE,
       CASE WHEN NVL(MAX(H.VIGENCIA_AUTORIZACAO), MAX(P.DATA_ENTREGA)) >= SYSDATE THEN 1 ELSE 0 END VIGENTE
  FROM ORVEK_VEN.PEDIDO P
  LEFT JOIN ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO H
    ON H.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND H.OPERACAO = 'A'
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)";

// Order and history are written in one block, so an error in either undoes both. A null SITUACAO
// keeps the order's current one, while the link columns are overwritten with whatever is bound.
constexpr const char* B_GravaLink = R"(BEGIN
  UPDATE ORVEK_VEN.PEDIDO
     SET ID_LINK = :ID_LINK, URL_LINK = :URL_LINK, SITUACAO = NVL(:SITUACAO, SITUACAO),
         CARTAO_SITUACAO = :CARTAO_SITUACAO
   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;
  INSERT INTO ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO
         (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO,
          VALOR, STATUS, LINK_PREAUTORIZACAO)
  VALUES (ORVEK_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :AGORA,
          :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS, :URL_LINK);
  IF :NOTIFICA = 1 THEN
    ORVEK_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:SEQUENCIAL_PEDIDO);
  END IF;
END;)";

// Runs in replication mode and commits by itself before leaving that mode, unlike the other
// recording blocks here. NVL keeps the stored order number when the answer brings none, since
// capture and void depend on it.
constexpr const char* B_GravaPagamento = R"(BEGIN
  ORVEK.PKG_RPL.ENABLE_REPLICATION_MODE;
  UPDATE ORVEK_VEN.PEDIDO
     SET ORDER_NUMBER_LINK = NVL(:ORDER_NUMBER_LINK, ORDER_NUMBER_LINK), SITUACAO = :SITUACAO,
         CARTAO_SITUACAO = :CARTAO_SITUACAO, DATA_ALTERACAO = :AGORA
   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;
  INSERT INTO ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO
         (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO,
          VALOR, STATUS, LINK_PREAUTORIZACAO)
  VALUES (ORVEK_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :DATA_EVENTO,
          :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS, NULL);
  COMMIT;
  ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE;
END;)";

// The order is touched only when its card status differs from the new one, but a history row is
// added on every call, so consulting twice leaves two rows.
constexpr const char* B_GravaPedidoCheckout = R"(BEGIN
  UPDATE ORVEK_VEN.PEDIDO
     SET CARTAO_SITUACAO = :CARTAO_SITUACAO
   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
     AND CARTAO_SITUACAO <> :CARTAO_SITUACAO;
  INSERT INTO ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO
         (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO,
          VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO)
  VALUES (ORVEK_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :DATA_EVENTO,
          :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS, :BANDEIRA, :CODIGO_AUTORIZACAO);
END;)";

// Both history dates are the processing time; no event date is taken from a capture or void
// answer.
constexpr const char* B_GravaTransacao = R"(BEGIN
  UPDATE ORVEK_VEN.PEDIDO
     SET CARTAO_SITUACAO = :CARTAO_SITUACAO
   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;
  INSERT INTO ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO
         (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VALOR, STATUS)
  VALUES (ORVEK_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :AGORA,
          :VALOR, :STATUS);
END;)";

constexpr const char* kRetornoVazio = "Retorno da API vazio. Por favor verifique.";
// Dates are added to in days, so 360 hours are 15.0. It is the validity given to an authorisation,
// or to a link whose answer has no expiry.
constexpr double kHoras360 = 360.0 / 24.0;

// A step of an operation that fails it with its own text.
struct Falha {
    // Shown to the caller as it is: Executa returns it in place of "OK".
    std::string mensagem;
};

}  // namespace

// What tells the operations apart: one row each, walked by Executa.
enum class Parametro { Nenhum, IdLink, IdLinkPagamentos, OrderNumber, Captura, Void };
// What the request body carries: an empty object, or the product with or without the
// showDescription flag.
enum class Corpo { Vazio, ProdutoComDescricao, ProdutoSemDescricao };
// Chooses the answer processor in Executa. Captura and Void share one processor and differ by a
// flag.
enum class Processamento { Link, Pagamentos, PedidoCheckout, Captura, Void };

// The rows below fill these fields by position, so a new or moved field means changing each row.
struct TCieloCheckout::Operacao {
    // Looked up in the integration's configuration to see whether the operation is enabled and to
    // get its service name; also passed on as the log resource.
    const char* recurso;
    // Sent to RequestJson as the kind of request. It also steers local work: 'I' triggers the
    // percentage refresh in Executa, and 'D' makes ProcessaRetornoLink clear the link.
    char letra;
    Parametro parametro;
    Corpo corpo;
    Processamento processamento;
    bool exigeRecurso;  // refuse rather than carry on when the resource is not configured
};

namespace {

using Op = TCieloCheckout::Operacao;
constexpr Op kCriar{"CriarLinkPagamento", 'I', Parametro::Nenhum, Corpo::ProdutoComDescricao, Processamento::Link, false};
constexpr Op kAtualizar{"AtualizarLinkPagamento", 'U', Parametro::IdLink, Corpo::ProdutoSemDescricao, Processamento::Link, false};
constexpr Op kConsultarLink{"ConsultarLinkPagamento", 'G', Parametro::IdLink, Corpo::Vazio, Processamento::Link, false};
// The one row that requires its resource, because its processor clears the stored link without
// looking at the answer.
constexpr Op kExcluir{"ExcluirLinkPagamento", 'D', Parametro::IdLink, Corpo::Vazio, Processamento::Link, true};
constexpr Op kPagamentos{"ConsultarPagamentoIDLink", 'G', Parametro::IdLinkPagamentos, Corpo::Vazio, Processamento::Pagamentos, false};
// The address part is the order number saved by an earlier payments consultation, not the link id.
constexpr Op kPedidoCheckout{"ConsultarPagamentoCheckoutOrderNumber", 'G', Parametro::OrderNumber, Corpo::Vazio, Processamento::PedidoCheckout, false};
constexpr Op kCapturar{"CapturarTransacao", 'U', Parametro::Captura, Corpo::Vazio, Processamento::Captura, false};
constexpr Op kCancelar{"CancelarTransacao", 'U', Parametro::Void, Corpo::Vazio, Processamento::Void, false};

// Room for four words per code; unused places are null and StatusCheckout skips them.
struct StatusPalavras {
    int codigo;
    const char* palavras[4];
};
// Words must be in upper case, since StatusCheckout raises the incoming word before comparing. The
// codes are the ones the processors switch on and store as STATUS.
constexpr StatusPalavras kStatus[] = {
    {1, {"PENDENTE", "PENDING"}},
    {2, {"PAGO", "PAID"}},
    {3, {"NEGADO", "DENIED"}},
    {4, {"EXPIRADO", "EXPIRED"}},
    {5, {"CANCELADO", "CANCELED", "ANULADO", "VOIDED"}},
    {6, {"NÃO FINALIZADO", "NOT FINISHED"}},
    {7, {"AUTORIZADO", "AUTHORIZED"}},
    {8, {"CHARGEBACK"}},
};

// Why a capture or a void did not go through, by status code.
struct MotivoTransacao {
    int codigo;
    const char* texto;
};
// The row with code 0 has to stay first: Motivo falls back to it for a code not listed.
constexpr MotivoTransacao kMotivos[] = {
    {0, "Situação desconhecida"},
    {1, "Transação em processamento"},
    {2, "Transação paga"},
    {3, "Transação não autorizada"},
    {4, "Transação expirada"},
    {5, "Transação cancelada pelo logista"},
    {6, "Transação em processamento"},
    {7, "Transação autorizada"},
    {8, "Transação cancelada pelo cliente"},
};

std::string Motivo(int codigo) {
    for (const auto& m : kMotivos)
        if (m.codigo == codigo) return m.texto;
    return kMotivos[0].texto;
}

// Trims both ends. The cast matters because isspace is undefined for negative values, which bytes
// of accented letters can be where char is signed.
std::string Apara(std::string t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    return t.substr(i);
}

double NumeroOuZero(const std::string& texto) {
    char* fim = nullptr;
    double v = std::strtod(texto.c_str(), &fim);
    return (texto.empty() || *fim != '\0' || !std::isfinite(v)) ? 0 : v;
}

// An amount in cents from the answer; a pair that is no number fails the processing.
double Centavos(const std::string& texto, const char* par) {
    // Blanks around the number are tolerated, but the error messages quote the text as it came.
    const std::string t = Apara(texto);
    char* fim = nullptr;
    double v = std::strtod(t.c_str(), &fim);
    if (t.empty() || *fim != '\0' || !std::isfinite(v))
        throw Falha{std::string("Retorno da API inválido: \"") + par + "\" não é um valor (" + texto + ")."};
    if (v < 0) throw Falha{std::string("Retorno da API inválido: \"") + par + "\" negativo (" + texto + ")."};
    return v;
}

// A pair due as text: a string, or a number (gateways send codes both ways). An array, an object
// or a Boolean fails the processing, and so does a required pair that is missing or empty.
std::string Texto(const TJSONObject& objeto, const char* par, bool obrigatorio) {
    // A missing pair and a JSON null are treated alike: an error when required, otherwise an empty
    // text.
    auto it = objeto.find(par);
    if (it == objeto.end() || it->is_null()) {
        if (obrigatorio) throw Falha{std::string("Retorno da API inválido: \"") + par + "\" não encontrado."};
        return {};
    }
    if (!it->is_string() && !it->is_number())
        throw Falha{std::string("Retorno da API inválido: \"") + par + "\" não é um texto."};
    std::string valor = it->is_string() ? it->get<std::string>() : JsonTexto(*it);
    // Blanks alone count as empty here, yet the value is returned untrimmed.
    if (obrigatorio && Apara(valor).empty())
        throw Falha{std::string("Retorno da API inválido: \"") + par + "\" vazio."};
    return valor;
}

// Three outcomes: no text gives no date, which Vincula binds as null; a readable date is returned;
// anything else fails the processing rather than being stored as missing.
std::optional<core::DateTime> DataDoRetorno(const std::string& texto, const char* par) {
    if (texto.empty()) return std::nullopt;
    auto d = LeDataHoraIso8601(texto);
    if (!d) throw Falha{std::string("Retorno da API inválido: \"") + par + "\" não é uma data (" + texto + ")."};
    return d;
}

// Gives the processors a guaranteed JSON object, so they can call find on it directly. Blank text,
// text that does not parse and a valid non-object such as [] each fail with their own message.
TJSONObject LeObjeto(const std::string& texto) {
    if (Apara(texto).empty()) throw Falha{kRetornoVazio};
    std::string erro;
    TJSONObject j = LeJsonExterno(texto, &erro);
    if (j.is_discarded()) throw Falha{"Retorno da API inválido: " + erro};
    if (!j.is_object()) throw Falha{"Retorno da API inválido: o texto não é um objeto JSON."};
    return j;
}

// The pointer leads into the parent, so it is valid only while the parent lives and is unchanged.
// Null covers both a missing pair and one that is not an object.
const TJSONObject* Objeto(const TJSONObject& pai, const char* nome) {
    auto it = pai.find(nome);
    if (it == pai.end() || !it->is_object()) return nullptr;
    return &*it;
}

// Binds a real null for an absent date instead of some default date.
void Vincula(db::Query& q, const char* nome, const std::optional<core::DateTime>& d) {
    if (d) q.ParamByName(nome).SetAsDateTime(*d);
    else q.ParamByName(nome).SetValue(core::Variant());
}

// Snapshot of the order taken before the request. The checks, the body and the processors all work
// from it, so they see the same amounts even if the order changes meanwhile.
struct Pedido {
    std::string numero, idLink, orderNumber, cartaoSituacao, idApi;
    // Held as a double and bound as a float; whole numbers are exact up to 2^53.
    double sequencial = 0;
    int tipoIntegracao = 0;
    std::string valorTotal, valorEnviado, valorTotalNota;  // cents as digits
    std::string descricao, peso;                           // the items' text; grams
};

// Loads the order with its charge species, then its items, whose texts are joined into the product
// description and whose weights are summed. It must run after the percentage refresh, because
// VALOR_TOTAL depends on it.
Pedido LePedido(TCorvantaCheckoutConn& conn, double sequencial) {
    db::Query q(conn.NomeConexao());
    q.SQL().setText(TPedido);
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(sequencial);
    q.Open();
    if (q.IsEmpty()) throw Falha{"Pedido não foi encontrado, Verifique."};
    Pedido p;
    p.numero = q.FieldByName("NUMERO_PEDIDO").AsString();
    p.sequencial = sequencial;
    // Both identifiers are trimmed because Executa tests them for emptiness and puts them into the
    // request address.
    p.idLink = Apara(q.FieldByName("ID_LINK").AsString());
    p.orderNumber = Apara(q.FieldByName("ORDER_NUMBER_LINK").AsString());
    p.cartaoSituacao = q.FieldByName("CARTAO_SITUACAO").AsString();
    p.tipoIntegracao = static_cast<int>(q.FieldByName("TIPO_INTEGRACAO_API").AsInteger());
    p.idApi = q.FieldByName("ID_INTEGRACAO_API").AsString();
    p.valorTotal = q.FieldByName("VALOR_TOTAL").AsString();
    p.valorEnviado = q.FieldByName("VALOR_ENVIADO").AsString();
    p.valorTotalNota = q.FieldByName("VALOR_TOTAL_NOTA").AsString();
    q.Close();

    db::Query itens(conn.NomeConexao());
    itens.SQL().setText(TItensPedido);
    itens.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(sequencial);
    itens.Open();
    std::string texto;
    // Fixed-point sum, so adding many fractional weights brings no binary rounding drift.
    core::Currency kg;  // the grams sent are the exact sum's
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (!texto.empty()) texto += ",";
        texto += itens.FieldByName("TEXTO").AsString();
        kg += itens.FieldByName("KG_PESO").AsCurrency();
    }
    // The limit is in bytes, not characters. It is applied while the joining commas are still
    // present, so the final text may end up shorter.
    if (texto.size() > 512) {
        texto.resize(512);
        // A cut in the middle of an accented letter would leave broken UTF-8.
        while (!texto.empty() && (static_cast<unsigned char>(texto.back()) & 0xC0) == 0x80) texto.pop_back();
        // With the trailing continuation bytes gone, the lead byte they belonged to goes as well.
        // A multi-byte character that ended exactly at the cut is dropped too.
        if (!texto.empty() && static_cast<unsigned char>(texto.back()) >= 0xC0) texto.pop_back();
    }
    // Each item text ends in '|' and the items were joined with ',', so "A|,B|" becomes "A|B|".
    // Commas not preceded by '|', such as those inside a product name, stay.
    std::string limpo;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '|' && i + 1 < texto.size() && texto[i + 1] == ',') {
            limpo += '|';
            ++i;
        } else {
            limpo += texto[i];
        }
    }
    p.descricao = limpo;
    // raw() counts ten-thousandths, so dividing by 10 turns kilograms into grams. Adding 5 with
    // the sign of the sum rounds halves away from zero: 1.2345 kg is 12345, then 12350, then 1235
    // g.
    p.peso = std::to_string(static_cast<long long>((kg.raw() + (kg.raw() >= 0 ? 5 : -5)) / 10));
    return p;
}

// Builds the body for creating or updating a link. Price and weight go as digit strings, in cents
// and grams, and the mixed capitals of the keys are part of what is sent.
TJSONObject CorpoProduto(const Pedido& p, bool comDescricao) {
    TJSONObject produto;
    produto["Type"] = "Asset";
    produto["name"] = "Pedido (" + p.numero + ")";
    produto["description"] = p.descricao;
    // Sent on creation only, and as text rather than a JSON Boolean.
    if (comDescricao) produto["showDescription"] = "true";
    produto["price"] = p.valorTotal;
    produto["weight"] = p.peso;
    produto["shipping"] = TJSONObject{{"type", "Free"}};
    produto["SoftDescriptor"] = "Pedido" + p.numero;
    return produto;
}

// The stored token while it holds; otherwise a new one from the "Token" resource, stored on
// the operation's connection.
void ObtemToken(TCorvantaCheckoutConn& conn, const std::string& idApi, const std::string& chave) {
    // Hands nothing back: on return the integration's row holds a token whose expiry was ahead at
    // the time of the check, or Falha has been thrown. It has to come before the OAUTH2 request.
    db::Query dados(conn.NomeConexao());
    dados.SQL().setText(TDadosAPI);
    dados.ParamByName("ID_INTEGRACAO_API").SetAsString(idApi);
    dados.Open();
    // A missing row or a null expiry counts as expired and leads to a new token.
    const bool temValidade = !dados.IsEmpty() && !dados.FieldByName("VALIDADE_TOKEN").IsNull();
    if (temValidade && core::Now() < dados.FieldByName("VALIDADE_TOKEN").AsDateTime()) return;
    dados.Close();
    try {
        // The token request gets its own connection object, while the result is saved through the
        // caller's.
        TCorvantaCheckoutConn gerador;
        if (!gerador.RecursoHabilitado(idApi, "Token")) throw Falha{"Falha ao gerar o Token de Autenticação."};
        int status = 0;
        std::string retorno;
        const TJSONObject vazio = TJSONObject::object();
        // No log resource: the token's answer stays out of the log.
        const std::string r = gerador.RequestJson(idApi, "I", gerador.RetornaNomeServico(idApi, "Token"), "", chave,
                                                  &vazio, "", status, retorno, "I", TAutenticacao::BASIC, false, true);
        // Both the call's own result and a 2xx HTTP status are required before the answer is read.
        if (r != "OK" || status < 200 || status > 299) throw Falha{"Falha ao gerar o Token de Autenticação."};
        const TJSONObject resposta = LeJsonExterno(retorno);
        if (resposta.is_discarded() || !resposta.is_object()) throw Falha{"Falha ao gerar o Token de Autenticação."};
        const auto acesso = resposta.find("access_token");
        const auto expira = resposta.find("expires_in");
        // The token must be a non-blank string and its lifetime a positive integer; a lifetime
        // sent as text is refused. Nothing is stored otherwise, so the row keeps its earlier
        // values.
        if (acesso == resposta.end() || !acesso->is_string() || Apara(acesso->get<std::string>()).empty() ||
            expira == resposta.end() || !expira->is_number_integer() || expira->get<std::int64_t>() <= 0)
            throw Falha{"Falha ao gerar o Token de Autenticação."};
        const std::string token = acesso->get<std::string>();
        // Seconds become days: 3600 / 86400 adds one hour.
        const core::DateTime validade = core::Now() + expira->get<std::int64_t>() / 86400.0;
        db::Query grava(conn.NomeConexao());
        grava.SQL().setText(U_Token);
        grava.ParamByName("TOKEN").SetAsString(token);
        grava.ParamByName("VALIDADE_TOKEN").SetAsDateTime(validade);
        grava.ParamByName("ID_INTEGRACAO_API").SetAsString(idApi);
        grava.ExecSQL();
    } catch (...) {
        // Replaces any error raised inside the try, including the texts thrown above, with this
        // single message. Errors from the expiry query before it keep their own text.
        throw Falha{"Falha ao gerar novo token."};
    }
}

// ---- Answer processors ----

void ProcessaRetornoLink(TCorvantaCheckoutConn& conn, const Pedido& p, char letra, const std::string& retorno) {
    // The initial values are the ones for a deletion: empty id and address, no amount, status 5.
    // The branch for the other letters overwrites them all, so a new field needs a sensible value
    // for both cases.
    std::string id, url, situacao, cartao = "C", operacao = "C";
    int status = 5;
    std::optional<core::DateTime> vigencia;
    std::optional<double> valor;
    // For a deletion the answer is not parsed at all, so an empty body is fine. Creation, update
    // and consultation share the other path, and each of them adds a history row and asks for the
    // notification.
    const bool exclusao = letra == 'D';
    if (!exclusao) {
        const TJSONObject j = LeObjeto(retorno);
        // Without its id and address the link could never be shown nor deleted.
        id = Texto(j, "id", true);
        url = Texto(j, "shortUrl", true);
        // The price arrives in cents and is stored in currency units: "15025" becomes 150.25.
        valor = Centavos(Texto(j, "price", true), "price") / 100.0;
        vigencia = DataDoRetorno(Texto(j, "expirationDate", false), "expirationDate");
        if (!vigencia) vigencia = core::Now() + kHoras360;
        situacao = "E";
        cartao = "P";
        operacao = "A";
        status = 1;
    }
    db::Query q(conn.NomeConexao());
    q.SQL().setText(B_GravaLink);
    q.ParamByName("ID_LINK").SetAsString(id);
    q.ParamByName("URL_LINK").SetAsString(url);
    q.ParamByName("SITUACAO").SetAsString(situacao);
    q.ParamByName("CARTAO_SITUACAO").SetAsString(cartao);
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(p.sequencial);
    q.ParamByName("OPERACAO").SetAsString(operacao);
    q.ParamByName("AGORA").SetAsDateTime(core::Now());
    Vincula(q, "VIGENCIA_AUTORIZACAO", vigencia);
    if (valor) q.ParamByName("VALOR").SetAsFloat(*valor);
    else q.ParamByName("VALOR").SetValue(core::Variant());
    q.ParamByName("STATUS").SetAsInteger(status);
    // No notification for a deletion, since there is no link left to tell about.
    q.ParamByName("NOTIFICA").SetAsInteger(exclusao ? 0 : 1);
    q.ExecSQL();
}

// The letters written to the order's SITUACAO and CARTAO_SITUACAO and to the history's OPERACAO,
// picked together by status code so that the three stay consistent.
struct Letras {
    const char* situacao;
    const char* cartao;
    const char* operacao;
};

// Records the state of the first order paid through the link. All checks come before the only
// write, so a malformed answer leaves the database untouched.
void ProcessaRetornoPagamentos(TCorvantaCheckoutConn& conn, const Pedido& p, const std::string& retorno) {
    const TJSONObject j = LeObjeto(retorno);
    auto pedidos = j.find("orders");
    if (pedidos == j.end() || !pedidos->is_array())
        throw Falha{"Retorno da API inválido: \"orders\" não encontrado."};
    // An empty list means no payment has been made through the link; that is a success with
    // nothing to record.
    if (pedidos->empty()) return;
    if (j.find("productId") == j.end()) throw Falha{"Retorno da API inválido: \"productId\" não encontrado."};
    const TJSONObject& primeiro = (*pedidos)[0];
    if (!primeiro.is_object()) throw Falha{"Retorno da API inválido: pedido sem dados."};
    const TJSONObject* pagamento = Objeto(primeiro, "payment");
    if (!pagamento) throw Falha{"Retorno da API inválido: \"payment\" não encontrado."};
    // Optional, because the update keeps the stored number when none is given.
    const std::string orderNumber = Texto(primeiro, "orderNumber", false);
    const auto criado = DataDoRetorno(Texto(*pagamento, "createdDate", false), "createdDate");
    // An unknown or missing status word gives 0 and ends in the default branch, without an error
    // and without a write.
    const int codigo = StatusCheckout(Texto(*pagamento, "status", false));
    const double valor = Centavos(Texto(*pagamento, "price", true), "price") / 100.0;
    Letras l{};
    switch (codigo) {
        case 3: l = {"C", "R", "C"}; break;
        case 4: case 5: case 8: l = {"C", "C", "C"}; break;
        // Paid and authorised are recorded with the same letters; only STATUS in the history tells
        // them apart.
        case 2: case 7: l = {"A", "A", "P"}; break;
        default: return;  // pending or not finished: nothing happened yet
    }
    db::Query q(conn.NomeConexao());
    q.SQL().setText(B_GravaPagamento);
    q.ParamByName("ORDER_NUMBER_LINK").SetAsString(orderNumber);
    q.ParamByName("SITUACAO").SetAsString(l.situacao);
    q.ParamByName("CARTAO_SITUACAO").SetAsString(l.cartao);
    q.ParamByName("AGORA").SetAsDateTime(core::Now());
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(p.sequencial);
    q.ParamByName("OPERACAO").SetAsString(l.operacao);
    Vincula(q, "DATA_EVENTO", criado);
    // Counted from the moment of processing, not from the payment's creation date.
    q.ParamByName("VIGENCIA_AUTORIZACAO").SetAsDateTime(core::Now() + kHoras360);
    q.ParamByName("VALOR").SetAsFloat(valor);
    q.ParamByName("STATUS").SetAsInteger(codigo);
    q.ExecSQL();
}

void ProcessaRetornoPedidoCheckout(TCorvantaCheckoutConn& conn, const Pedido& p, const std::string& retorno) {
    const TJSONObject j = LeObjeto(retorno);
    const TJSONObject* carrinho = Objeto(j, "cart");
    // The iterator taken from j is only a filler for the missing cart. The next line tests
    // carrinho first, so it is never compared with an iterator of another object.
    auto itens = carrinho ? carrinho->find("items") : j.end();
    const bool temItens = carrinho && itens != carrinho->end() && itens->is_array() && !itens->empty();
    const TJSONObject* pagamento = Objeto(j, "payment");
    if (!pagamento) throw Falha{"Retorno da API inválido: \"payment\" não encontrado."};
    const auto criado = DataDoRetorno(Texto(*pagamento, "createdDate", false), "createdDate");
    const auto finalizado = DataDoRetorno(Texto(*pagamento, "finishedDate", false), "finishedDate");
    const int codigo = StatusCheckout(Texto(*pagamento, "status", false));
    Letras l{};
    switch (codigo) {
        // The first letter stays unused: this operation's block does not write SITUACAO.
        case 3: l = {"", "R", "C"}; break;
        case 4: case 5: case 8: l = {"", "C", "C"}; break;
        case 2: case 7: l = {"", "A", "F"}; break;
        default: return;
    }
    // Without an item there is no price to record.
    if (!temItens) throw Falha{"Retorno da API inválido: o carrinho não tem itens."};
    // Only the first item's unit price is recorded as the value. The item check comes after the
    // switch, so a pending order with an empty cart returns quietly instead of failing.
    const TJSONObject& item = (*itens)[0];
    std::string preco = item.is_object() ? Texto(item, "unitPrice", false) : "";
    // A missing price is recorded as 0, whereas one that is present but not a number still fails
    // in Centavos.
    if (preco.empty()) preco = "0";
    const double valor = Centavos(preco, "unitPrice") / 100.0;
    db::Query q(conn.NomeConexao());
    q.SQL().setText(B_GravaPedidoCheckout);
    q.ParamByName("CARTAO_SITUACAO").SetAsString(l.cartao);
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(p.sequencial);
    q.ParamByName("OPERACAO").SetAsString(l.operacao);
    q.ParamByName("AGORA").SetAsDateTime(core::Now());
    Vincula(q, "DATA_EVENTO", criado);
    // Here the 15 days run from the finish date of the payment; without that date the expiry is
    // stored as null.
    if (finalizado) q.ParamByName("VIGENCIA_AUTORIZACAO").SetAsDateTime(*finalizado + kHoras360);
    else q.ParamByName("VIGENCIA_AUTORIZACAO").SetValue(core::Variant());
    q.ParamByName("VALOR").SetAsFloat(valor);
    q.ParamByName("STATUS").SetAsInteger(codigo);
    const std::string bandeira = Texto(*pagamento, "brand", false);
    const std::string autorizacao = Texto(*pagamento, "authorizationCode", false);
    q.ParamByName("BANDEIRA").SetAsString(bandeira);
    q.ParamByName("CODIGO_AUTORIZACAO").SetAsString(autorizacao);
    q.ExecSQL();
}

// Decides from the status in the answer whether the capture or void went through, and writes only
// if it did. A capture answered with "7" is recorded, while a void answered with 2 fails with the
// text for a paid transaction.
void ProcessaRetornoTransacao(TCorvantaCheckoutConn& conn, const Pedido& p, bool captura, const std::string& retorno) {
    const TJSONObject j = LeObjeto(retorno);
    auto s = j.find("status");
    int status = -1;
    if (s != j.end() && s->is_number_integer()) status = s->get<int>();
    else if (s != j.end() && s->is_string()) status = static_cast<int>(NumeroOuZero(s->get<std::string>()));
    // Missing and out-of-range codes become 0, which both checks below reject, so an answer that
    // can't be understood is never recorded as a success.
    if (status < 0 || status > 8) status = 0;
    if (captura) {
        // Only a paid or authorised charge is captured.
        if (status != 2 && status != 7) throw Falha{"Erro ao capturar a transação: " + Motivo(status)};
    } else {
        // The charge no longer stands only when voided, or denied or expired with nothing charged.
        if (status != 3 && status != 4 && status != 5) throw Falha{"Erro ao cancelar a transação: " + Motivo(status)};
    }
    db::Query q(conn.NomeConexao());
    q.SQL().setText(B_GravaTransacao);
    q.ParamByName("CARTAO_SITUACAO").SetAsString(captura ? "A" : "C");
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(p.sequencial);
    q.ParamByName("OPERACAO").SetAsString(captura ? "V" : "C");
    q.ParamByName("AGORA").SetAsDateTime(core::Now());
    // The amount comes from the order as loaded before the request, the invoice total or else the
    // amount sent, not from the answer.
    q.ParamByName("VALOR").SetAsFloat(NumeroOuZero(p.valorTotalNota) / 100.0);
    q.ParamByName("STATUS").SetAsInteger(status);
    q.ExecSQL();
}

// Text that is not a finite number becomes 0, so a bad id is looked up as order 0 by LePedido
// rather than raising a conversion error. Surrounding blanks are allowed.
double ChavePedido(const std::string& texto) {
    const std::string t = Apara(texto);
    char* fim = nullptr;
    double v = std::strtod(t.c_str(), &fim);
    return (t.empty() || *fim != '\0' || !std::isfinite(v)) ? 0 : v;
}

}  // namespace

// Translates the gateway's status word, in Portuguese or English and any ASCII case, into a
// kStatus code: "paid" gives 2. An unlisted word gives 0.
int StatusCheckout(const std::string& palavra) {
    std::string p = palavra;
    // Only a to z are raised. Other bytes are left alone, which keeps multi-byte UTF-8 letters
    // intact.
    for (char& c : p)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (const auto& s : kStatus)
        for (const char* w : s.palavras)
            if (w && p == w) return s.codigo;
    return 0;
}

TCieloCheckout::TCieloCheckout() = default;
TCieloCheckout::~TCieloCheckout() = default;

// Like the seven methods after it, returns "OK" or a message for the user, and leaves the
// gateway's raw answer in AJsonRetorno once a request has been sent.
std::string TCieloCheckout::CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kCriar, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kAtualizar, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kConsultarLink, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kExcluir, AIdPedido, AJsonRetorno);
}
// Searches by link id, so it works before an order number is known. Its processor is what stores
// that number here, so it has to succeed with a recorded payment before the three operations below
// can pass their check.
std::string TCieloCheckout::ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kPagamentos, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kPedidoCheckout, AIdPedido, AJsonRetorno);
}
// Captures the whole amount sent, or only the invoice total when that is lower; CancelarTransacao
// follows the same rule for the void.
std::string TCieloCheckout::CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kCapturar, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
    return Executa(kCancelar, AIdPedido, AJsonRetorno);
}

// True when the order has at least one 'A' history row and the validity has not passed. It uses
// the operation's connection and needs no empty check, because the query yields one row in any
// case.
bool TCieloCheckout::VigenciaAutorizacao(TCorvantaCheckoutConn& conn, double sequencialPedido) {
    db::Query q(conn.NomeConexao());
    q.SQL().setText(Q_VigenciaAutorizacao);
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(sequencialPedido);
    q.Open();
    return q.FieldByName("QTDE").AsInteger() > 0 && q.FieldByName("VIGENTE").AsInteger() == 1;
}

// The common course of all operations, in numbered steps whose order matters: refresh, load,
// check, request, record. No database record of the outcome is made until the request has
// succeeded, and failures come back as text.
std::string TCieloCheckout::Executa(const Operacao& op, const std::string& AIdPedido, std::string& AJsonRetorno) {
    try {
        TCorvantaCheckoutConn conn;
        try {
            conn.Conecta();
            // The numeric form serves the queries, while the id as received goes along with the
            // requests as their key.
            const double sequencial = ChavePedido(AIdPedido);
            // 2. The surcharge refreshed first, so the amount to pre-authorise is current.
            if (op.processamento == Processamento::Link && op.letra == 'I' && !AIdPedido.empty() && AIdPedido != "0") {
                db::Query b(conn.NomeConexao());
                b.SQL().setText(B_AtualizaPercPreAutorizacao);
                b.ParamByName("p_sequencial_pedido").SetAsFloat(sequencial);
                b.ExecSQL();
            }
            // 3. The order and its species.
            const Pedido p = LePedido(conn, sequencial);
            // Only a charge species whose integration type is 1 may use this checkout; the check
            // precedes any contact with the gateway.
            if (p.tipoIntegracao != 1) throw Falha{"Espécie de Cobrança não configurada para Checkout Cielo, Verifique."};
            // 4. The operation's own checks.
            const double enviado = NumeroOuZero(p.valorEnviado), nota = NumeroOuZero(p.valorTotalNota);
            std::string parametro;
            switch (op.parametro) {
                case Parametro::Nenhum: break;
                case Parametro::IdLink:
                case Parametro::IdLinkPagamentos:
                    if (p.idLink.empty()) throw Falha{"ID Link Checkout Cielo não localizado, Verifique."};
                    // With link id "abc" the address part is "abc" for the link itself and
                    // "abc/payments" for its payments.
                    parametro = op.parametro == Parametro::IdLink ? p.idLink : p.idLink + "/payments";
                    break;
                case Parametro::OrderNumber:
                case Parametro::Captura:
                case Parametro::Void:
                    if (p.orderNumber.empty()) throw Falha{"Order Number Link não gerado para o pedido, Verifique."};
                    // Only the void is refused for an order already marked 'C'; a capture is not
                    // checked against that mark here.
                    if (op.parametro == Parametro::Void && p.cartaoSituacao == "C")
                        throw Falha{"A Transação já está cancelado no sistema Cielo, Verifique."};
                    if (op.parametro != Parametro::OrderNumber) {
                        // More than the amount sent can't be captured or voided. Both values are
                        // cents read from digits, so comparing them is exact.
                        if (enviado < nota)
                            throw Falha{"O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento "
                                        "Cartão de Crédito, Verifique."};
                        parametro = p.orderNumber + (op.parametro == Parametro::Captura ? "/capture" : "/void");
                        // The amount is added only when it differs from what was sent. With 15000
                        // sent and 12050 invoiced, a capture ends in "/capture?amount=12050"; with
                        // equal values the address has no amount.
                        if (enviado != nota) parametro += "?amount=" + p.valorTotalNota;
                    } else {
                        parametro = p.orderNumber;
                    }
                    break;
            }
            // 5. The request, when the resource is configured.
            std::string resultado = "OK";
            // If the resource is not configured, no request is made, resultado stays "OK" and the
            // answer step gets AJsonRetorno as the caller passed it in.
            if (conn.RecursoHabilitado(p.idApi, op.recurso)) {
                // Must precede RequestJson, which authenticates with the token of this
                // integration.
                ObtemToken(conn, p.idApi, AIdPedido);
                TJSONObject corpo = TJSONObject::object();
                if (op.corpo != Corpo::Vazio) corpo = CorpoProduto(p, op.corpo == Corpo::ProdutoComDescricao);
                const bool pagamentos = op.processamento == Processamento::Pagamentos;
                // Only the payments consultation asks the database; the other operations pass true
                // without a query.
                const bool vigente = pagamentos ? VigenciaAutorizacao(conn, sequencial) : true;
                int status = 0;
                const std::string letra(1, op.letra);
                // Fills AJsonRetorno. The outcome is judged by the returned text alone; the HTTP
                // status is received but not examined here.
                resultado = conn.RequestJson(p.idApi, letra, conn.RetornaNomeServico(p.idApi, op.recurso), op.recurso,
                                             AIdPedido, &corpo, parametro, status, AJsonRetorno, letra,
                                             TAutenticacao::OAUTH2, pagamentos, vigente);
            } else if (op.exigeRecurso) {
                // The link would stay live at the gateway while the order forgets it.
                throw Falha{std::string(op.recurso) + ": recurso não configurado para a integração, Verifique."};
            }
            // Leaves before the processors, so a refused request changes neither the order nor its
            // history.
            if (resultado != "OK") return resultado;
            // 6. The answer.
            switch (op.processamento) {
                case Processamento::Link: ProcessaRetornoLink(conn, p, op.letra, AJsonRetorno); break;
                case Processamento::Pagamentos: ProcessaRetornoPagamentos(conn, p, AJsonRetorno); break;
                case Processamento::PedidoCheckout: ProcessaRetornoPedidoCheckout(conn, p, AJsonRetorno); break;
                case Processamento::Captura: ProcessaRetornoTransacao(conn, p, true, AJsonRetorno); break;
                case Processamento::Void: ProcessaRetornoTransacao(conn, p, false, AJsonRetorno); break;
            }
            return "OK";
        } catch (const Falha& f) {
            // Falha does not derive from std::exception, so it needs this handler of its own; the
            // others would let it through.
            return f.mensagem;
        } catch (const TJSONObject::exception& e) {
            // Has to stand before the general handler, which would otherwise catch JSON errors
            // first and drop the prefix.
            return std::string("Retorno da API inválido: ") + e.what();
        } catch (const std::exception& e) {
            return e.what();
        }
    } catch (const std::exception& e) {
        // Covers what the inner handlers can't: an exception thrown while the connection object
        // itself is being constructed.
        return e.what();
    }
}
