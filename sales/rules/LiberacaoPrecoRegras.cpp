#include "sales/rules/LiberacaoPrecoRegras.h"

#include <cmath>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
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

// Oracle's ROUND(x, n): ties away from zero, on the decimal the value stands for (x * 10^n in
// binary would put 0.5025 just below its half).
double RoundOracle(double x, int casas) {
    if (casas >= 0) return core::RoundTo(x, casas);
    const double f = std::pow(10.0, -casas);
    return core::RoundTo(x / f, 0) * f;
}

// Band bounds and measures compared as the decimals they hold.
bool NaoAcima(double a, double b) { return core::Currency::fromDouble(a) <= core::Currency::fromDouble(b); }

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
        if (NaoAcima(f.minimo, medida) && NaoAcima(medida, f.maximo)) return {Decisao::DentroDasFaixas, {}};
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
    // The decimal the sum stands for (its 15 significant digits), without the binary residue
    // that would reach the reduction and its rounding.
    return {core::RoundTo(base + acrescimo - limite, 10), Nvl(l.precoCusto), l.vendaLiberada};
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

namespace liberacao_preco {
namespace {

const char* const Q_TabelaPreco = R"SQL(SELECT /*PRG#295*/ T.SEQUENCIAL_TABELA_PRECO, T.DESCRICAO, T.TIPO_PRECO
  FROM ORVEK_VEN.TABELA_PRECO T
 WHERE T.NUMERO_TABELA = :NUMERO_TABELA
   AND (:DESCENTRALIZADA = 0 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA))SQL";

[[noreturn]] void Recusa(const std::string& mensagem, ui::MsgDlgType tipo) {
    ui::MessageDlg(mensagem, tipo, ui::mbOK);
    throw core::Abort();
}

// The entity of a code must be active; a code of 0 or none is not checked.
void VerificaEntidade(const db::Field& codigo, const std::string& mensagem) {
    if (codigo.IsNull() || codigo.AsFloat() == 0) return;
    const core::Variant id = RetornaValorCampo("ORVEK_VEN.ENTIDADE", "ID_ENTIDADE", "CODIGO_ENTIDADE", codigo.Value());
    if (EntidadeAtiva(id.isNullOrEmpty() ? 0.0 : id.toDouble()) == 0) Recusa(mensagem, ui::MsgDlgType::Error);
}

bool Mudou(const db::Field& f) {
    const core::Variant antigo = f.OldValue();
    if (antigo.isNullOrEmpty() != f.IsNull()) return true;
    return !f.IsNull() && antigo.toDouble() != f.AsFloat();
}

}  // namespace

void VerificaLiberacao(db::DataSet& linha, bool tabelaPrecoDescentralizada, const std::function<void(const std::string&)>& foco) {
    // 1, 2: client and agent active.
    VerificaEntidade(linha.FieldByName("CODIGO_ENTIDADE_CLIENTE"),
                     "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    VerificaEntidade(linha.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE"),
                     "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    // 3, 4: product and released price given.
    if (linha.FieldByName("SEQUENCIAL_PRODUTO").IsNull()) {
        if (foco) foco("SEQUENCIAL_PRODUTO");
        Recusa("Não foi informado o produto. Por favor, verifique!", ui::MsgDlgType::Error);
    }
    if (linha.FieldByName("Preço Liberado").IsNull()) {
        if (foco) foco("Preço Liberado");
        Recusa("Não foi informado o Preço Liberado. Por favor, verifique!", ui::MsgDlgType::Error);
    }
    linha.FieldByName("LIBERADO_PRECO_FORA_ALCADA").SetValue(core::Variant(0.0));

    // 7: the table, by its number (and company where tables belong to companies).
    db::Query tabela("Data_Base");
    tabela.SQL().setText(Q_TabelaPreco);
    tabela.ParamByName("NUMERO_TABELA") = core::Variant(linha.FieldByName("Número Tabela").AsString());
    tabela.ParamByName("DESCENTRALIZADA") = core::Variant(tabelaPrecoDescentralizada ? 1.0 : 0.0);
    tabela.ParamByName("CODIGO_EMPRESA") = linha.FieldByName("CODIGO_EMPRESA").Value();
    tabela.Open();
    if (tabela.IsEmpty()) Recusa("Tabela de Preço não existente ou não permitida para a empresa selecionada! ", ui::MsgDlgType::Error);
    const double chaveTabela = tabela.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat();

    // 8, before the bands: a new row, or one whose product or table changed, takes the table's
    // price as its previous price first, so the bands judge the reduction that is stored.
    const bool variaPorUnidade = linha.FieldByName("VARIACAO_UNIDADE_VENDIDA").AsFloat() == 1;
    const bool inserindo = linha.State() == db::DataSetState::Insert;
    if (inserindo || Mudou(linha.FieldByName("SEQUENCIAL_PRODUTO")) || Mudou(linha.FieldByName("SEQUENCIAL_TABELA_PRECO"))) {
        const double quantidade = variaPorUnidade ? linha.FieldByName("PESO_MINIMO_LIBERACAO").AsFloat() : 0;
        if (auto p = BuscaPrecoTabela(chaveTabela, linha.FieldByName("SEQUENCIAL_PRODUTO").AsFloat(),
                                      linha.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value(), quantidade)) {
            linha.FieldByName("Preço Anterior").SetValue(core::Variant(p->preco));
            linha.FieldByName("PRECO_CUSTO_ANTERIOR").SetValue(core::Variant(p->precoCusto));
        }
    }

    // 6: the bands, when the price goes down.
    const double anterior = linha.FieldByName("Preço Anterior").AsFloat();
    const double liberado = linha.FieldByName("Preço Liberado").AsFloat();
    if (auto reducao = CalculaReducao(anterior, liberado)) {
        const Avaliacao a = AvaliaFaixas(LeFaixasUsuario(), PermissaoForaFaixa(), *reducao, liberado);
        if (a.decisao == Decisao::Recusada) Recusa(a.mensagem, ui::MsgDlgType::Warning);
        linha.FieldByName("Usuário Liberação").SetValue(core::Variant(RetornaUsuario()));
        if (a.decisao == Decisao::ForaDasFaixas) linha.FieldByName("LIBERADO_PRECO_FORA_ALCADA").SetValue(core::Variant(1.0));
    }

    // 9: the payment condition.
    if (tabela.FieldByName("TIPO_PRECO").AsString() == "UN") {
        linha.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").SetValue(core::Variant());
    } else if (!CondicaoValidaParaTabela(linha.FieldByName("CODIGO_CLIENTE").AsFloat(), chaveTabela,
                                         linha.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value())) {
        Recusa("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", ui::MsgDlgType::Warning);
    }
    // 10: a table that varies by unit sold needs the planned quantity.
    const db::Field& prevista = linha.FieldByName("PESO_MINIMO_LIBERACAO");
    if (variaPorUnidade && (prevista.IsNull() || prevista.AsFloat() <= 0))
        Recusa("A Tabela de Preço informada exige que seja informado a Quantidade Prevista. Por favor verifique.", ui::MsgDlgType::Error);
}

void PreviaFaixas(double precoAnterior, double precoLiberado) {
    auto reducao = CalculaReducao(precoAnterior, precoLiberado);
    if (!reducao) return;
    const Avaliacao a = AvaliaFaixas(LeFaixasUsuario(), PermissaoForaFaixa(), *reducao, precoLiberado);
    if (a.decisao == Decisao::Recusada) ui::MessageDlg(a.mensagem, ui::MsgDlgType::Warning, ui::mbOK);
}

}  // namespace liberacao_preco
