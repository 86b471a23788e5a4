// The item editor's price table, unit price and its origin, commission and billing tab.
#include <string>
#include <utility>
#include <vector>

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"
#include "sales/rules/Arredondamento.h"
#include "sales/rules/PrecoItemPedido.h"

using Precos = TF_DigitacaoPedidoDetalheProduto;

namespace {

using Binds = ValoresParametros;

constexpr const char* kQ_TabelaPreco = "SELECT * FROM ORVEK_VEN.Tabela_Preco T";

constexpr const char* kQ_Comissao = R"SQL(SELECT /*PRG# 271*/ C.UTILIZA_COMISSAO_PEDIDO, R.ID_TIPO_COMISSAO, TC.COMPOSICAO, PA.ALTERA_COMISSAO_ITEM_PEDIDO
  FROM ORVEK.CONFIG_ORVEK C,
       ORVEK_VEN.PEDIDO P
  JOIN ORVEK_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO
  JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
  LEFT JOIN ORVEK_FIN.TIPO_COMISSAO TC ON TC.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO
  JOIN ORVEK_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)SQL";

constexpr const char* kQ_Parametro_Funcionario = R"SQL(SELECT PERMITE_VISUALIZAR_COMISSAO, MODO_ALTERACAO_COMISSAO, PERMITE_DESATIVAR_VALIDACAO
  FROM ORVEK_RH.FUNCIONARIO
 WHERE UPPER(USERNAME) = USER)SQL";

constexpr const char* kComissaoProduto = R"SQL(Select /*PRG# 271*/ ORVEK_VEN.pkg_pedido.comissao(:sequencial_pedido,p.sequencial_produto, :sequencial_tabela_preco) Comissao 
  from ORVEK_VEN.PRODUTO p
 where p.codigo_produto = :codigo_produto)SQL";

constexpr const char* kPermiteAlterarPreco = R"SQL(SELECT /*PRG #271*/ NVL(TT.PERMITIR_ALTERAR_PRECO, 1)
  FROM ORVEK_VEN.TABELA_PRECO T
  LEFT JOIN ORVEK_VEN.TIPO_TABELA TT ON TT.ID_TIPO_TABELA = T.ID_TIPO_TABELA
 WHERE T.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO)SQL";

constexpr const char* kCondicaoTabela = R"SQL(SELECT /*PRG#270*/ 1
  FROM ORVEK_VEN.TABELA_PRECO_CONDICAO TC, ORVEK_VEN.TABELA_PRECO T
 WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
   AND T.NUMERO_TABELA = :NUMERO_TABELA AND T.TIPO_PRECO = 'CA'
   AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO
UNION
SELECT 1
  FROM ORVEK_VEN.ITEM_PRECO I, ORVEK_VEN.TABELA_PRECO T
 WHERE I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
   AND T.NUMERO_TABELA = :NUMERO_TABELA AND T.TIPO_PRECO = 'CO'
   AND I.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO
UNION
SELECT 1
  FROM ORVEK_VEN.TABELA_PRECO T
 WHERE T.NUMERO_TABELA = :NUMERO_TABELA AND T.TIPO_PRECO = 'UN')SQL";

constexpr const char* kOcorrenciaTabela = R"SQL(SELECT /*PRG#270*/ O.SITUACAO
  FROM ORVEK_VEN.OCORRENCIA_TABELA_PRECO O, ORVEK_VEN.TABELA_PRECO T
 WHERE O.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
   AND T.NUMERO_TABELA = :NUMERO_TABELA
   AND O.DATA = (SELECT MAX(O2.DATA)
                   FROM ORVEK_VEN.OCORRENCIA_TABELA_PRECO O2, ORVEK_VEN.TABELA_PRECO T2
                  WHERE O2.SEQUENCIAL_TABELA_PRECO = T2.SEQUENCIAL_TABELA_PRECO AND T2.NUMERO_TABELA = :NUMERO_TABELA)
 ORDER BY O.ID_OCORRENCIA_TABELA_PRECO DESC)SQL";

constexpr const char* kTabelaClienteRepresentante = R"SQL(SELECT /*PRG#270*/ T.NUMERO_TABELA, T.TIPO_PRECO, NVL(T.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,
       NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA
  FROM ORVEK_VEN.TABELA_PRECO T, ORVEK_VEN.TABELA_PRECO_REPRESENTANTE TR
 WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
   AND T.NUMERO_TABELA = :NUMERO_TABELA
   AND TR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
   AND NOT EXISTS (SELECT 1 FROM ORVEK_FIN.CLIENTE_TABELA_PRECO C WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE)
   AND (:TABELA_DESCENTRALIZADA <> 1 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA)
UNION
SELECT T.NUMERO_TABELA, T.TIPO_PRECO, NVL(T.TIPO_QTDE_NEGOCIADA, 'I'), NVL(T.VARIACAO_UNIDADE_VENDIDA, 0)
  FROM ORVEK_VEN.TABELA_PRECO T, ORVEK_FIN.CLIENTE_TABELA_PRECO C
 WHERE C.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
   AND T.NUMERO_TABELA = :NUMERO_TABELA
   AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND (:TABELA_DESCENTRALIZADA <> 1 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA))SQL";

constexpr const char* kDescontoLinha = R"SQL(SELECT /*PRG# 271*/ L.DESCONTO
  FROM ORVEK_VEN.PRODUTO P, ORVEK_VEN.LINHA_REPRESENTANTE L
 WHERE P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA
   AND L.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO
   AND NVL(L.DESCONTO, 0) <> 0)SQL";

constexpr const char* kCriterioFaturamento = R"SQL(SELECT /*PRG# 271*/ HABILITA_CRITERIO_FATURAMENTO
  FROM ORVEK_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

constexpr const char* kPesquisaProdutoFaturamento = R"SQL(SELECT /*PRG# 271*/ DESCRICAO "Descrição", CODIGO_PRODUTO "Cod. Produto"
  FROM ORVEK_VEN.PRODUTO
 ORDER BY DESCRICAO)SQL";

// The search dialog takes no binds: the product goes through the key list.
constexpr int kChaveProdutoFaturamento = 32;
constexpr const char* kPesquisaUnidadeFaturamento = R"SQL(SELECT /*PRG #271*/ U.DESCRICAO "Descrição", U.CODIGO_UNIDADE_MEDIDA "Código"
  FROM ORVEK_MAT.UNIDADE_MEDIDA U, ORVEK_MAT.CONVERSAO_UNIDADE C, ORVEK_VEN.PRODUTO P
 WHERE U.CODIGO_UNIDADE_MEDIDA = C.UNIDADE_MEDIDA_CONVERSAO
   AND C.CODIGO_MATERIAL = P.CODIGO_MATERIAL
   AND P.CODIGO_PRODUTO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 32))SQL";

constexpr const char* kUnidadeFaturamento = R"SQL(SELECT /*PRG #271*/ U.DESCRICAO
  FROM ORVEK_MAT.UNIDADE_MEDIDA U, ORVEK_MAT.CONVERSAO_UNIDADE C, ORVEK_VEN.PRODUTO P
 WHERE U.CODIGO_UNIDADE_MEDIDA = C.UNIDADE_MEDIDA_CONVERSAO
   AND C.UNIDADE_MEDIDA_CONVERSAO = :CODIGO_UNIDADE_FATURAMENTO
   AND C.CODIGO_MATERIAL = P.CODIGO_MATERIAL
   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

void Abre(db::Query& q, const std::string& sql, const Binds& binds) {
    q.Close();
    q.SQL().setText(sql);
    for (const auto& [nome, valor] : binds) q.ParamByName(nome).SetValue(valor);
    q.Open();
}

void Reabre(db::Query& q, const Binds& binds) {
    q.Close();
    for (const auto& [nome, valor] : binds) q.ParamByName(nome).SetValue(valor);
    q.Open();
}

bool Existe(const std::string& sql, const Binds& binds) {
    db::Query q("Data_Base");
    Abre(q, sql, binds);
    return !q.IsEmpty();
}

// A warning and the silent abort that cancels the running handler.
[[noreturn]] void Recusa(const std::string& mensagem) {
    ui::MessageDlg(mensagem, ui::MsgDlgType::Warning, ui::mbOK);
    throw core::Abort();
}

int Inteiro(const core::Variant& v) { return v.isNullOrEmpty() ? 0 : static_cast<int>(v.toInt64()); }

double Numero(const db::Field& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

std::string Apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

// A product code as the database keeps it (a number); Null for text that is none, which then
// matches no product.
core::Variant CodigoProduto(const std::string& texto) {
    double codigo = 0;
    if (!core::TryStrToFloat(Apara(texto), codigo)) return core::Variant(core::Null);
    return core::Variant(codigo);
}

// A column of the order's price table that the order record carries; read from the table itself
// when the record does not hold it.
core::Variant ColunaTabelaPedido(db::Query& pedido, const std::string& coluna) {
    if (db::Field* f = pedido.FindField(coluna)) return f->Value();
    return RetornaValorCampo("ORVEK_VEN.TABELA_PRECO", coluna, "SEQUENCIAL_TABELA_PRECO",
                             pedido.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
}

// Puts what a search returned into the item's field, editing the item first; false when the
// search returned nothing.
bool RecebePesquisa(Precos& f, const char* campo, const core::Variant& valor) {
    if (valor.isNullOrEmpty()) return false;
    if (!f.EmEdicao()) f.Item().Edit();
    f.Item().FieldByName(campo) = valor;
    return true;
}

}  // namespace

void Precos::PreparaPrecos() {
    Q_TabelaPreco.Name = "Q_TabelaPreco";
    Q_TabelaPreco.SQL().setText(kQ_TabelaPreco);
    Q_Comissao.Name = "Q_Comissao";
    Q_Comissao.SQL().setText(kQ_Comissao);
    Q_Parametro_Funcionario.Name = "Q_Parametro_Funcionario";
    Q_Parametro_Funcionario.SQL().setText(kQ_Parametro_Funcionario);
    Q_CondicaoDesconto.Name = "Q_CondicaoDesconto";
}

// ---- Price table of the item

double Precos::ArredondaValor(int casas, double valor) { return ::ArredondaValor(casas, valor); }

bool Precos::PermiteAlterarPreco(double sequencialTabelaPreco) {
    const core::Variant v = ValorConsulta(kPermiteAlterarPreco, {{"SEQUENCIAL_TABELA_PRECO", core::Variant(sequencialTabelaPreco)}});
    return v.isNullOrEmpty() || Inteiro(v) == 1;
}

void Precos::ConfiguraTabelaPrecoItem() {
    db::Query& pedido = Pedido();
    const core::Variant tabelaPedido = pedido.FieldByName("SEQUENCIAL_TABELA_PRECO").Value();
    vMultiTabelaAppPedido = Inteiro(RetornaConfiguracao("MULTI_TABELA_APP_PEDIDO")) == 1;
    pnlTabelaPreco->SetVisible(vMultiTabelaAppPedido);
    vSequencialTabelaPreco = tabelaPedido.isNullOrEmpty() ? 0.0 : tabelaPedido.toDouble();
    if (!vMultiTabelaAppPedido) return;

    std::string sql = "SELECT TMP.* FROM (" + Editor().alimentaSqlTabelaPreco("P") +
                      ") TMP WHERE TMP.VARIACAO_UNIDADE_VENDIDA = :VARIACAO_UNIDADE_VENDIDA";
    Binds binds{{"VARIACAO_UNIDADE_VENDIDA", ColunaTabelaPedido(pedido, "VARIACAO_UNIDADE_VENDIDA")}};
    if (Inteiro(ColunaTabelaPedido(pedido, "VARIACAO_UNIDADE_VENDIDA")) == 1) {
        sql += " AND TMP.TIPO_QTDE_NEGOCIADA = :TIPO_QTDE_NEGOCIADA";
        binds.emplace_back("TIPO_QTDE_NEGOCIADA", ColunaTabelaPedido(pedido, "TIPO_QTDE_NEGOCIADA"));
    }
    Abre(Q_TabelaPreco, sql, binds);
    cmbTabelaPreco->Reload();

    db::Query& item = Item();
    if (Inserindo()) {
        cmbTabelaPreco->SetEnabled(true);
        Q_TabelaPreco.Locate("SEQUENCIAL_TABELA_PRECO", tabelaPedido);
        if (!Q_TabelaPreco.IsEmpty()) {
            cmbTabelaPreco->SetKeyValue(Q_TabelaPreco.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
            item.FieldByName("SEQUENCIAL_TABELA_PRECO") = Q_TabelaPreco.FieldByName("SEQUENCIAL_TABELA_PRECO").Value();
        }
    } else {
        cmbTabelaPreco->SetEnabled(false);
        Q_TabelaPreco.Locate("SEQUENCIAL_TABELA_PRECO", item.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
    }
    if (!Q_TabelaPreco.IsEmpty() && !Q_TabelaPreco.FieldByName("SEQUENCIAL_TABELA_PRECO").IsNull())
        vSequencialTabelaPreco = Q_TabelaPreco.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat();
}

void Precos::DefineAlteraPreco() {
    AlteraPreco = PermiteAlterarPreco(vSequencialTabelaPreco);
    lb_descricao_preco->SetCaption("");
}

namespace {

// The list's current table, after following the combo's choice.
core::Variant TabelaEscolhida(db::Query& lista, ui::LookupComboBox& combo) {
    if (!lista.Active() || lista.IsEmpty()) return core::Variant(core::Null);
    const core::Variant escolhida = combo.KeyValue();
    if (!escolhida.isNullOrEmpty()) lista.Locate("SEQUENCIAL_TABELA_PRECO", escolhida);
    return lista.FieldByName("SEQUENCIAL_TABELA_PRECO").Value();
}

}  // namespace

void Precos::cmbTabelaPrecoCloseUp() {
    const core::Variant tabela = TabelaEscolhida(Q_TabelaPreco, *cmbTabelaPreco);
    if (tabela.isNullOrEmpty() || tabela.toDouble() == vSequencialTabelaPreco) return;
    vSequencialTabelaPreco = tabela.toDouble();
    db::Query& item = Item();
    if (!EmEdicao()) item.Edit();
    item.FieldByName("CODIGO_PRODUTO").Clear();
    item.FieldByName("NOME").Clear();
    Codigo_ProdutoExit();
    validaTabelaPrecoItem();
}

void Precos::cmbTabelaPrecoExit() {
    const core::Variant tabela = TabelaEscolhida(Q_TabelaPreco, *cmbTabelaPreco);
    if (tabela.isNullOrEmpty() || tabela.toDouble() == vSequencialTabelaPreco) return;
    vSequencialTabelaPreco = tabela.toDouble();
    db::Query& item = Item();
    if (!EmEdicao()) item.Edit();
    item.FieldByName("CODIGO_PRODUTO").Clear();
    item.FieldByName("NOME").Clear();
    validaTabelaPrecoItem();
}

bool Precos::validaTabelaPrecoItem() {
    db::Query& pedido = Pedido();
    // The number of the table chosen in the list; the item's own table when no list is open.
    core::Variant numero;
    if (Q_TabelaPreco.Active() && !Q_TabelaPreco.IsEmpty() && Q_TabelaPreco.FindField("NUMERO_TABELA"))
        numero = Q_TabelaPreco.FieldByName("NUMERO_TABELA").Value();
    else
        numero = RetornaValorCampo("ORVEK_VEN.TABELA_PRECO", "NUMERO_TABELA", "SEQUENCIAL_TABELA_PRECO",
                                   core::Variant(vSequencialTabelaPreco));

    if (!Existe(kCondicaoTabela, {{"NUMERO_TABELA", numero},
                                  {"SEQUENCIAL_CONDICAO_PAGAMENTO", pedido.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()}}))
        Recusa("Esta Condição de Pagamento informada no Pedido não está cadastrada para a tabela de preço informada neste Item !");

    db::Query ocorrencia("Data_Base");
    Abre(ocorrencia, kOcorrenciaTabela, {{"NUMERO_TABELA", numero}});
    if (!ocorrencia.IsEmpty() && ocorrencia.FieldByName("SITUACAO").AsString() == "B")
        Recusa("Não é possível realizar esta operação com uma Tabela Bloqueada!");

    const int descentralizada = Inteiro(Lista().Parametros().FieldByName("TABELA_PRECO_DESCENTRALIZADA").Value());
    if (!Existe(kTabelaClienteRepresentante, {{"NUMERO_TABELA", numero},
                                              {"CODIGO_REPRESENTANTE", pedido.FieldByName("CODIGO_REPRESENTANTE").Value()},
                                              {"CODIGO_CLIENTE", pedido.FieldByName("CODIGO_CLIENTE").Value()},
                                              {"TABELA_DESCENTRALIZADA", core::Variant(descentralizada)},
                                              {"CODIGO_EMPRESA", pedido.FieldByName("CODIGO_EMPRESA").Value()}}))
        Recusa("Essa Tabela de Preço não pertence ao Cliente ou ao Representante!");
    return true;
}

// ---- Unit price

double Precos::RetornaPrecoItem(const std::string&) {
    lb_descricao_preco->SetCaption("");
    if (preco_item::LeMedia(lbMedia->Caption()) <= 0) CalculaMedia();
    const double media = preco_item::MediaParaPreco(lbMedia->Caption());

    db::Query& pedido = Pedido();
    db::Query& item = Item();
    ListaDoPedido& lista = Lista();
    const preco_item::PesoQuantidade pq = preco_item::PesoParaPreco(
        lista.vExibirQtdeNegociadaMixProduto != 0, item.FieldByName("TIPO_UNIDADE_MEDIDA").AsString(),
        Numero(item.FieldByName("QUANTIDADE")), media,
        item.FindField("TOTAL_QUANTIDADE_ITEM") ? Numero(item.FieldByName("TOTAL_QUANTIDADE_ITEM")) : 0.0,
        Numero(pedido.FieldByName("QUANTIDADE_PREVISTA")));

    db::Query& q = Editor().PrecoDoProduto();
    q.Close();
    const Binds binds{
        {"SEQ_TABELA_PRECO", core::Variant(vSequencialTabelaPreco)},
        {"SEQ_PRODUTO", core::Variant(sequencial_produto)},
        {"CODIGO_EMPRESA", lista.Empresa().FieldByName("CODIGO_EMPRESA").Value()},
        {"CODIGO_CLIENTE", pedido.FieldByName("CODIGO_CLIENTE").Value()},
        {"SEQ_CONDICAO_PAGAMENTO", pedido.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()},
        {"DATA", pedido.FieldByName("DATA_EMISSAO").Value()},
        {"SEQUENCIAL_LINHA", core::Variant(Editor().sequencial_linha)},
        {"SEQUENCIAL_REGIAO_VENDA", pedido.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()},
        {"CODIGO_REPRESENTANTE", pedido.FieldByName("CODIGO_REPRESENTANTE").Value()},
        {"SEQ_ESPECIE_COBRANCA", pedido.FieldByName("ID_ESPECIE_COBRANCA").Value()},
        {"ID_SECAO_COMERCIAL", pedido.FieldByName("ID_SECAO_COMERCIAL").Value()},
        {"PESO", core::Variant(pq.peso)},
        {"QUANTIDADE_PREVISTA", core::Variant(pq.quantidadePrevista)},
        {"SEQUENCIAL_ITEM_PEDIDO", item.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value()},
        {"ID_CAMPANHA_FIFO", item.FieldByName("ID_CAMPANHA_FIFO").Value()},
    };
    Reabre(q, binds);

    preco_item::PrecosProduto precos;
    if (!q.IsEmpty()) {
        precos.minimo = Numero(q.FieldByName("PRECO_MINIMO"));
        precos.tabela = Numero(q.FieldByName("PRECO_TABELA"));
        precos.liberado = Numero(q.FieldByName("PRECO_LIBERADO"));
        precos.promocao = Numero(q.FieldByName("PRECO_PROMOCAO"));
        precos.acordo = Numero(q.FieldByName("PRECO_ACORDO"));
    }
    const preco_item::PrecoItem preco = preco_item::DecidePrecoItem(precos);
    v_preco_tabela = preco.precoTabela;
    lb_descricao_preco->SetCaption(preco.legenda);
    return preco.preco;
}

namespace {

preco_item::SituacaoItem Situacao(Precos& f) {
    db::Query& item = f.Item();
    const db::Field& produto = item.FieldByName("CODIGO_PRODUTO");
    preco_item::SituacaoItem s;
    s.qtdeNegociadaPorItem = f.Lista().vQtdeNegociadaPorItem != 0;
    s.inserindo = f.Inserindo();
    s.alteraPreco = f.AlteraPreco;
    s.condicaoDescontoAcrescer = Inteiro(f.Pedido().FieldByName("CONDICAO_DESCONTO_ACRESCER").Value()) == 1;
    s.exigeQtdeAuxiliar = f.Editor().vExigeInfQtdeAuxiliar == 1;
    s.valorUnitarioNulo = item.FieldByName("VALOR_UNITARIO").IsNull();
    s.produtoAlterado = !(produto.Value() == produto.OldValue());
    return s;
}

void GravaPreco(Precos& f) {
    db::Query& item = f.Item();
    const double preco = f.RetornaPrecoItem(f.Codigo_Produto->Caption());
    if (!f.EmEdicao()) item.Edit();
    item.FieldByName("VALOR_UNITARIO").SetAsFloat(preco);
}

}  // namespace

void Precos::PrecoComissaoSaidaProduto() {
    const preco_item::SituacaoItem s = Situacao(*this);
    if (s.qtdeNegociadaPorItem) {
        GravaPreco(*this);
    } else if (s.inserindo) {
        if (s.exigeQtdeAuxiliar) {
            Item().FieldByName("CODIGO_UNIDADE_MEDIDA") =
                ValorConsulta("SELECT /*PRG# 271*/ NVL(CODIGO_UNIDADE_PESO, CODIGO_UNIDADE_MEDIDA) FROM ORVEK_VEN.PRODUTO"
                              " WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO",
                              {{"CODIGO_PRODUTO", Item().FieldByName("CODIGO_PRODUTO").Value()}});
        }
        if (preco_item::RecalculaNaSaidaProduto(s)) GravaPreco(*this);
    } else if (preco_item::RecalculaNaSaidaProduto(s)) {
        GravaPreco(*this);
    }

    // The commission proposed for the product, whether or not one was entered.
    db::Query& pedido = Pedido();
    Reabre(Q_Comissao, {{"SEQUENCIAL_PEDIDO", pedido.FieldByName("SEQUENCIAL_PEDIDO").Value()}});
    if (!Q_Parametro_Funcionario.Active()) Q_Parametro_Funcionario.Open();
    if (Q_Comissao.IsEmpty() || Inteiro(Q_Comissao.FieldByName("ALTERA_COMISSAO_ITEM_PEDIDO").Value()) != 1) return;
    if (Q_Parametro_Funcionario.IsEmpty() ||
        Inteiro(Q_Parametro_Funcionario.FieldByName("PERMITE_VISUALIZAR_COMISSAO").Value()) != 1)
        return;
    db::Query& item = Item();
    core::Variant valor =
        ValorConsulta(kComissaoProduto, {{"sequencial_pedido", pedido.FieldByName("SEQUENCIAL_PEDIDO").Value()},
                                         {"sequencial_tabela_preco", item.FieldByName("SEQUENCIAL_TABELA_PRECO").Value()},
                                         {"codigo_produto", item.FieldByName("CODIGO_PRODUTO").Value()}});
    if (valor.isNullOrEmpty()) {
        if (preco_item::ComissaoNulaRecusada(Q_Comissao.FieldByName("UTILIZA_COMISSAO_PEDIDO").Value(),
                                             Q_Comissao.FieldByName("ID_TIPO_COMISSAO").Value(),
                                             Q_Comissao.FieldByName("COMPOSICAO").Value()))
            Recusa("Verifique a configuração do Tipo de Comissão do Agente: !");
        valor = core::Variant(0.0);
    }
    if (!EmEdicao()) item.Edit();
    if (Inserindo() || item.FieldByName("COMISSAO").IsNull()) item.FieldByName("COMISSAO") = valor;
    OldComissao = valor.toDouble();
    Label9->SetVisible(true);
    DBEdit1->SetVisible(true);
    Label12->SetVisible(true);
}

void Precos::PrecoSaidaQuantidade() {
    const preco_item::SituacaoItem s = Situacao(*this);
    if (preco_item::RecalculaNaSaidaQuantidade(s)) GravaPreco(*this);
    if (Inteiro(Item().FieldByName("ID_CAMPANHA_FIFO").Value()) != 0) GravaPreco(*this);
}

// ---- Entering price, discount and commission

void Precos::DBEdit3Exit() {
    Valor_Total();
    if (Lista().origem == "BO") return;
    db::Query& item = Item();
    if (DBEdit5->Visible() || DBEdit1->Visible() || TabSheetExport->TabVisible()) return;
    if (Numero(item.FieldByName("VALOR_UNITARIO")) <= 0 || Numero(item.FieldByName("QUANTIDADE")) <= 0) return;
    if (!Codigo_Produto->Enabled()) Codigo_Produto->SetEnabled(B_Produto->Enabled());
    if (Editando())
        B_GravaClick();
    else if (Inserindo())
        AvancaProximoItem(true);
}

void Precos::DBEdit3KeyDown(ui::Word&, ui::ShiftState) {}

void Precos::DBEdit5Exit() {
    Valor_Total();
    if (DBEdit1->Visible() || Numero(Item().FieldByName("VALOR_UNITARIO")) <= 0) return;
    Codigo_Produto->SetEnabled(true);
    AvancaProximoItem(true);
}

void Precos::DBEdit5KeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN) AvancaProximoItem(true);
}

void Precos::DBEdit1Exit() {
    Valor_Total();
    Codigo_Produto->SetEnabled(true);
    AvancaProximoItem(true);
}

void Precos::HabilitaDesconto() {
    const bool libera = Existe(kDescontoLinha, {{"CODIGO_REPRESENTANTE", Pedido().FieldByName("CODIGO_REPRESENTANTE").Value()},
                                                {"CODIGO_PRODUTO", CodigoProduto(Codigo_Produto->Caption())}});
    DBEdit5->SetEnabled(libera);
    DBEdit5->SetColor(libera ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
}

// ---- Commission

void Precos::ConfiguraComissaoAoMostrar() {
    Label9->SetVisible(false);
    DBEdit1->SetVisible(false);
    Label12->SetVisible(false);
    Q_Parametro_Funcionario.Close();
    Q_Parametro_Funcionario.Open();
    // The reference of the commission right until a product exit proposes one: what the item
    // holds. An existing item's product cannot be left again, so without it a user who may not
    // raise the commission could not save the item at all.
    OldComissao = Inserindo() ? 0.0 : Numero(Item().FieldByName("COMISSAO"));
    if (Inserindo()) return;
    Reabre(Q_Comissao, {{"SEQUENCIAL_PEDIDO", Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value()}});
    if (Q_Comissao.IsEmpty() || Inteiro(Q_Comissao.FieldByName("ALTERA_COMISSAO_ITEM_PEDIDO").Value()) != 1) return;
    if (Q_Parametro_Funcionario.IsEmpty() ||
        Inteiro(Q_Parametro_Funcionario.FieldByName("PERMITE_VISUALIZAR_COMISSAO").Value()) != 1)
        return;
    if (DBEdit5->Visible()) {
        // Below the discount edit.
        Label9->SetTop(DBEdit5->Top() + 26);
        DBEdit1->SetTop(DBEdit5->Top() + 24);
        Label12->SetTop(DBEdit5->Top() + 26);
    }
    Label9->SetVisible(true);
    DBEdit1->SetVisible(true);
    Label12->SetVisible(true);
}

bool Precos::ValidaPermissaoUsuario(double Value) {
    if (!Q_Parametro_Funcionario.Active()) Q_Parametro_Funcionario.Open();
    if (Q_Parametro_Funcionario.IsEmpty()) return true;
    const std::string recusa =
        preco_item::RecusaComissao(Q_Parametro_Funcionario.FieldByName("PERMITE_VISUALIZAR_COMISSAO").Value(),
                                   Q_Parametro_Funcionario.FieldByName("MODO_ALTERACAO_COMISSAO").Value(), Value, OldComissao);
    if (recusa.empty()) return true;
    ui::MessageDlg(recusa, ui::MsgDlgType::Information, ui::mbOK);
    return false;
}

// ---- Billing tab

void Precos::ConfiguraFaturamentoAoMostrar() {
    vVisualizaCriterioFat =
        Inteiro(ValorConsulta(kCriterioFaturamento, {{"CODIGO_EMPRESA", Pedido().FieldByName("CODIGO_EMPRESA").Value()}}));
    TabSheet3->SetTabVisible(vVisualizaCriterioFat == 1);
    lb_descricao_preco->SetCaption("");
}

void Precos::CalculaValorFaturamento() {
    db::Query& item = Item();
    if (!EmEdicao()) item.Edit();
    item.FieldByName("VALOR_TOTAL_FATURAMENTO")
        .SetAsFloat(Numero(item.FieldByName("QUANTIDADE_FATURAMENTO")) * Numero(item.FieldByName("VALOR_UNITARIO_FATURAMENTO")));
}

void Precos::b_DescFaturamentoClick() {
    if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
    core::Variant codigo;
    F_PesquisaGlobal5->Open(kPesquisaProdutoFaturamento, 2, codigo, "", pgWordSearch, 3, 2);
    if (RecebePesquisa(*this, "CODIGO_PRODUTO_FATURAMENTO", codigo)) DBEdit4Exit();
}

void Precos::DBEdit4KeyDown(ui::Word& key, ui::ShiftState) {
    if (key != ui::VK_F3) return;
    key = 0;
    b_DescFaturamentoClick();
}

void Precos::DBEdit4Exit() {
    if (!EmEdicao()) return;
    db::Query& item = Item();
    const core::Variant nome = RetornaValorCampo("ORVEK_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO",
                                                 CodigoProduto(item.FieldByName("CODIGO_PRODUTO_FATURAMENTO").AsString()));
    item.FieldByName("NOME_PRODUTO_FATURAMENTO") = nome.isNullOrEmpty() ? core::Variant(std::string()) : nome;
}

namespace {

// The product whose units the billing unit may take: the billing product, else the item's.
std::string ProdutoDaUnidade(db::Query& item) {
    std::string codigo = Apara(item.FieldByName("CODIGO_PRODUTO_FATURAMENTO").AsString());
    if (codigo.empty()) codigo = Apara(item.FieldByName("CODIGO_PRODUTO").AsString());
    return codigo;
}

}  // namespace

void Precos::btnUnidadeClick() {
    const core::Variant produto = CodigoProduto(ProdutoDaUnidade(Item()));
    if (DBEdit6->CanFocus()) DBEdit6->SetFocus();
    LimpaClausulaIn(kChaveProdutoFaturamento);
    if (!produto.isNullOrEmpty()) InsereClausulaIn(kChaveProdutoFaturamento, produto);
    core::Variant unidade;
    F_PesquisaGlobal5->Open(kPesquisaUnidadeFaturamento, 2, unidade, "", pgSingle, 1, 2);
    if (RecebePesquisa(*this, "UNIDADE_MEDIDA_FATURAMENTO", unidade)) DBEdit6Exit();
}

void Precos::DBEdit6KeyDown(ui::Word& key, ui::ShiftState) {
    if (key != ui::VK_F3) return;
    key = 0;
    btnUnidadeClick();
}

void Precos::DBEdit6Exit() {
    if (!EmEdicao()) return;
    db::Query& item = Item();
    const std::string unidade = Apara(item.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").AsString());
    if (unidade.empty()) {
        item.FieldByName("DESC_UNIDADE_MEDIDA_FAT").Clear();
        return;
    }
    const core::Variant descricao = ValorConsulta(
        kUnidadeFaturamento, {{"CODIGO_UNIDADE_FATURAMENTO", core::Variant(unidade)}, {"CODIGO_PRODUTO", CodigoProduto(ProdutoDaUnidade(item))}});
    if (descricao.isNullOrEmpty()) {
        item.FieldByName("DESC_UNIDADE_MEDIDA_FAT").Clear();
        Recusa("Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida nas conversões de unidade do "
               "cadastro de produto.");
    }
    item.FieldByName("DESC_UNIDADE_MEDIDA_FAT") = descricao;
}

void Precos::DBEdit7Exit() {
    if (EmEdicao()) CalculaValorFaturamento();
}

void Precos::DBEdit8Exit() {
    if (EmEdicao()) CalculaValorFaturamento();
}

void Precos::Q_CondicaoDescontoBeforeOpen() {}
