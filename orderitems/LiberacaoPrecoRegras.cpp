#include "orderitems/LiberacaoPrecoRegras.h"

#include <cmath>

#include "frame/Rotinas.h"
#include "platform/core/Number.h"
#include "platform/db/Query.h"

namespace liberacao_preco {
namespace {

const char* const Q_Faixas = R"SQL(SELECT /*PRG#295*/ F.PERCENTUAL_MINIMO, F.PERCENTUAL_MAXIMO, F.TIPO_FAIXA
  FROM ORVEK_VEN.FAIXA_LIBERACAO_PRECO F
  JOIN ORVEK_VEN.FAIXA_LIBERACAO_PRECO_USER U ON U.ID_FAIXA_LIBERACAO_PRECO = F.ID_FAIXA_LIBERACAO_PRECO
 WHERE TRIM(U.USUARIO) = TRIM(USER)
 ORDER BY F.PERCENTUAL_MINIMO)SQL";

const char* const Q_PermissaoUsuario = R"SQL(SELECT /*PRG#295*/ NVL(MAX(F.PERMITE_PREC_FORA_FX_LIBERACAO), 0) PERMITE_PREC_FORA_FX_LIBERACAO
  FROM ORVEK_RH.FUNCIONARIO F
 WHERE F.USERNAME = TRIM(USER))SQL";

const char* const Q_PrecoTabela = R"SQL(SELECT /*PRG#295*/ V.PRECO, V.PRECO_CUSTO, V.PERMITE_DESCONTO, V.DESCONTO, V.VARIACAO_UNIDADE_VENDIDA, V.VENDA_LIBERADA,
       V.FAIXA1, V.FAIXA2, V.FAIXA3, V.FAIXA4, V.FAIXA5, V.FAIXA6,
       V.VLR_DESCONTO_FAIXA, V.VLR_DESCONTO_FAIXA2, V.VLR_DESCONTO_FAIXA3, V.VLR_DESCONTO_FAIXA4, V.VLR_DESCONTO_FAIXA5, V.VLR_DESCONTO_FAIXA6,
       NVL(TC.ACRESCIMO, 0) ACRESCIMO, NVL(TC.PRECISAO, 0) PRECISAO, NVL(TC.LIMITE_DESCONTO, 0) LIMITE_DESCONTO
  FROM ORVEK_VEN.V_TABELA_PRECO_VARIACAO V
  LEFT JOIN ORVEK_VEN.TABELA_PRECO_CONDICAO TC ON TC.SEQUENCIAL_TABELA_PRECO = V.SEQUENCIAL_TABELA_PRECO
                                              AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO
 WHERE V.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO
   AND V.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)SQL";

// A condition of the client's situation that the table admits by its price type.
const char* const Q_CondicaoTabela = R"SQL(SELECT /*PRG#295*/ COUNT(*) QUANTIDADE
  FROM ORVEK_FIN.CLIENTE C
  JOIN ORVEK_FIN.CONDICAO_SITUACAO CS ON CS.SITUACAO = C.SITUACAO
  JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = CS.SEQUENCIAL_CONDICAO_PAGAMENTO
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND CP.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO
   AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO_CONDICAO TC
                                          WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
                                            AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))
        OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PRECO IP
                                             WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
                                               AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))
        OR T.TIPO_PRECO = 'UN'))SQL";

// A value the row does not have (null, or never assigned) reads as 0 or as a missing limit.
bool Vazio(const core::Variant& v) { return v.isNullOrEmpty(); }
double Nvl(const core::Variant& v) { return Vazio(v) ? 0.0 : v.toDouble(); }

// Oracle's ROUND(x, n): ties away from zero.
double RoundOracle(double x, int casas) {
    const double f = std::pow(10.0, casas);
    return std::round(x * f) / f;
}

}  // namespace

std::optional<Reducao> CalculaReducao(double precoAnterior, double precoLiberado) {
    if (!(precoAnterior > precoLiberado)) return std::nullopt;
    return Reducao{ArredondaDecimais(2, (precoAnterior - precoLiberado) / precoAnterior * 100), ArredondaDecimais(2, precoAnterior - precoLiberado)};
}

Avaliacao AvaliaFaixas(const std::vector<Faixa>& faixas, int permissaoForaFaixa, const Reducao& reducao, double precoLiberado) {
    if (faixas.empty()) {
        if (permissaoForaFaixa == 0) return {Decisao::Recusada, "Usuário não tem permissão para liberação de preço."};
        return {Decisao::ForaDasFaixas, {}};
    }
    for (size_t i = 0; i < faixas.size(); ++i) {
        const Faixa& f = faixas[i];
        const double medida = f.tipo == "V" ? reducao.valor : reducao.percentual;
        if (f.minimo <= medida && medida <= f.maximo) return {Decisao::DentroDasFaixas, {}};
        if (i + 1 < faixas.size()) continue;
        if (permissaoForaFaixa != 0) return {Decisao::ForaDasFaixas, {}};
        const std::string quanto =
            f.tipo == "V" ? core::FormatFloat("R$ ##,###,##0.0000", precoLiberado) : core::FloatToStr(reducao.percentual) + "%";
        return {Decisao::Recusada, "Usuário não tem permissão de liberação de preço de " + quanto};
    }
    return {Decisao::Recusada, {}};
}

std::vector<Faixa> LeFaixasUsuario() {
    db::Query q("Data_Base");
    q.SQL().setText(Q_Faixas);
    q.Open();
    std::vector<Faixa> faixas;
    for (q.First(); !q.Eof(); q.Next())
        faixas.push_back({q.FieldByName("PERCENTUAL_MINIMO").AsFloat(), q.FieldByName("PERCENTUAL_MAXIMO").AsFloat(),
                          q.FieldByName("TIPO_FAIXA").AsString()});
    return faixas;
}

int PermissaoForaFaixa() {
    db::Query q("Data_Base");
    q.SQL().setText(Q_PermissaoUsuario);
    q.Open();
    return static_cast<int>(q.FieldByName("PERMITE_PREC_FORA_FX_LIBERACAO").AsInteger());
}

PrecoTabela CalculaPrecoTabela(const LinhaPrecoTabela& l, double quantidade) {
    const double preco = Nvl(l.preco);
    const double comDesconto = Nvl(l.permiteDesconto) == 1 ? preco - preco * Nvl(l.desconto) / 100 : preco;
    double base = preco;
    if (Nvl(l.variacaoUnidadeVendida) == 1) {
        // The first quantity band the quantity falls in (the next band's limit missing closes
        // the walk), else the last band's adjustment.
        double ajuste = Nvl(l.vlrDescontoFaixa[5]);
        for (int k = 0; k < 5; ++k) {
            if ((!Vazio(l.faixa[k]) && quantidade <= l.faixa[k].toDouble()) || Vazio(l.faixa[k + 1])) {
                ajuste = Nvl(l.vlrDescontoFaixa[k]);
                break;
            }
        }
        base = comDesconto + ajuste;
    }
    const int precisao = static_cast<int>(l.precisao);
    const double acrescimo = l.acrescimo == 0 ? 0 : RoundOracle(base * l.acrescimo / 100, precisao);
    const double limite = l.limiteDesconto == 0 ? 0 : RoundOracle(base * l.limiteDesconto / 100, precisao);
    return {base + acrescimo - limite, Nvl(l.precoCusto), l.vendaLiberada};
}

std::optional<PrecoTabela> BuscaPrecoTabela(double tabela, double produto, const core::Variant& condicao, double quantidade) {
    db::Query q("Data_Base");
    q.SQL().setText(Q_PrecoTabela);
    q.ParamByName("SEQUENCIAL_TABELA_PRECO") = core::Variant(tabela);
    q.ParamByName("SEQUENCIAL_PRODUTO") = core::Variant(produto);
    q.ParamByName("SEQUENCIAL_CONDICAO_PAGAMENTO") = condicao;
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    LinhaPrecoTabela l;
    l.preco = q.FieldByName("PRECO").Value();
    l.precoCusto = q.FieldByName("PRECO_CUSTO").Value();
    l.permiteDesconto = q.FieldByName("PERMITE_DESCONTO").Value();
    l.desconto = q.FieldByName("DESCONTO").Value();
    l.variacaoUnidadeVendida = q.FieldByName("VARIACAO_UNIDADE_VENDIDA").Value();
    l.vendaLiberada = q.FieldByName("VENDA_LIBERADA").Value();
    const char* vlr[6] = {"VLR_DESCONTO_FAIXA", "VLR_DESCONTO_FAIXA2", "VLR_DESCONTO_FAIXA3", "VLR_DESCONTO_FAIXA4", "VLR_DESCONTO_FAIXA5",
                          "VLR_DESCONTO_FAIXA6"};
    for (int k = 0; k < 6; ++k) {
        l.faixa[k] = q.FieldByName("FAIXA" + std::to_string(k + 1)).Value();
        l.vlrDescontoFaixa[k] = q.FieldByName(vlr[k]).Value();
    }
    l.acrescimo = q.FieldByName("ACRESCIMO").AsFloat();
    l.precisao = q.FieldByName("PRECISAO").AsFloat();
    l.limiteDesconto = q.FieldByName("LIMITE_DESCONTO").AsFloat();
    return CalculaPrecoTabela(l, quantidade);
}

bool CondicaoValidaParaTabela(double cliente, double tabela, const core::Variant& condicao) {
    db::Query q("Data_Base");
    q.SQL().setText(Q_CondicaoTabela);
    q.ParamByName("CODIGO_CLIENTE") = core::Variant(cliente);
    q.ParamByName("SEQUENCIAL_TABELA_PRECO") = core::Variant(tabela);
    q.ParamByName("SEQUENCIAL_CONDICAO_PAGAMENTO") = condicao;
    q.Open();
    return q.FieldByName("QUANTIDADE").AsInteger() > 0;
}

}  // namespace liberacao_preco
