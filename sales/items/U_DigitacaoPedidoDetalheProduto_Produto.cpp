// The item editor's product, quantity, unit of sale, average weight, item total and stock panels.
#include <cmath>

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"
#include "sales/rules/PrecoItemPedido.h"

using Produto = TF_DigitacaoPedidoDetalheProduto;

namespace {

// Commercial stock of one product: version 1 of the commercial stock counts the day's
// production, version 2 does not; only the branch of the configured version returns a row.
constexpr const char* kQ_Estoque_venda = R"SQL(SELECT /*PRG# 271*/ S.QTDE_DISPONIVEL_PRODUCAO DISPONIVEL_CAIXA,
       S.PESO_DISPONIVEL_PRODUCAO DISPONIVEL_PESO,
       NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA) UNIDADE_MEDIDA
  FROM ORVEK_VEN.PRODUTO P
 CROSS JOIN TABLE(ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL(:CODIGO_EMPRESA, :CODIGO_ALMOXARIFADO, P.CODIGO_MATERIAL,
                                                                   TRUNC(SYSDATE), :DATA_EMBARQUE)) S
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO
   AND (SELECT C.VERSAO_ESTOQUE_COMERCIAL FROM ORVEK.CONFIG_ORVEK C WHERE ROWNUM = 1) = 1
UNION ALL
SELECT S.QUANTIDADE_DISPONIVEL DISPONIVEL_CAIXA,
       S.PESO_DISPONIVEL DISPONIVEL_PESO,
       NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA) UNIDADE_MEDIDA
  FROM ORVEK_VEN.PRODUTO P
 CROSS JOIN TABLE(ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL(:CODIGO_ALMOXARIFADO, P.CODIGO_MATERIAL,
                                                                            TRUNC(SYSDATE), :DATA_EMBARQUE)) S
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO
   AND (SELECT C.VERSAO_ESTOQUE_COMERCIAL FROM ORVEK.CONFIG_ORVEK C WHERE ROWNUM = 1) = 2)SQL";

constexpr const char* kQ_Disponibilidade = R"SQL(SELECT /*PRG# 271*/ T.DISPONIVEL,
       T.DISPONIVEL * NVL(T.PESO_LIQUIDO, 0) DISPONIVEL_PESO,
       T.UNIDADE_MEDIDA
  FROM (SELECT ORVEK_VEN.PKG_DISPONIBILIDADE_PRODUTO.ESTOQUE_DISPONIVEL_COTA(:p_codigo_empresa, :p_sequencial_produto,
                   :p_sequencial_regiao_venda, :p_sequencial_setor_venda, :p_data, :p_id_campanha_fifo) DISPONIVEL,
               P.PESO_LIQUIDO,
               NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA) UNIDADE_MEDIDA
          FROM ORVEK_VEN.PRODUTO P
         WHERE P.SEQUENCIAL_PRODUTO = :p_sequencial_produto) T)SQL";

constexpr const char* kQ_Verifica = R"SQL(SELECT /*PRG# 271*/ H.TIPO
  FROM ORVEK_MAT.HISTORICO_BLOQUEIO_MATERIAL H
 WHERE H.CODIGO_MATERIAL = :codigo_material
   AND H.DATA = (SELECT MAX(H2.DATA) FROM ORVEK_MAT.HISTORICO_BLOQUEIO_MATERIAL H2 WHERE H2.CODIGO_MATERIAL = :codigo_material))SQL";

constexpr const char* kQ_Linha = R"SQL(SELECT /*PRG# 271*/ P.SEQUENCIAL_LINHA FROM ORVEK_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :codigo_produto)SQL";

constexpr const char* kQ_Tipo_Unidade_Expedicao =
    R"SQL(SELECT /*PRG# 271*/ P.TIPO_UNIDADE_EXPEDICAO FROM ORVEK_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

// The products the order's agent sells from the item's price table (the order's payment
// condition and return invoice narrow them further); every value is bound.
std::string SqlPesquisaProduto(bool porCondicao, bool porNotaDevolucao) {
    std::string sql =
        "SELECT /*PRG# 271*/ SUBSTR(P.DESCRICAO, 1, 70) \"Descrição\", P.CODIGO_PRODUTO \"Código\"\n"
        "  FROM ORVEK_VEN.PRODUTO P, ORVEK_VEN.LINHA_REPRESENTANTE L, ORVEK_VEN.ITEM_PRECO I\n"
        " WHERE P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA\n"
        "   AND L.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE\n"
        "   AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
        "   AND I.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO\n";
    if (porCondicao) sql += "   AND I.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO\n";
    if (porNotaDevolucao)
        sql += "   AND EXISTS (SELECT 1 FROM ORVEK_MAT.ITEM_ENTRADA IE, ORVEK_MAT.MATERIAL M\n"
               "                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :NOTA_DEVOLUCAO\n"
               "                  AND M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL)\n";
    sql += " GROUP BY P.DESCRICAO, P.CODIGO_PRODUTO\n ORDER BY P.DESCRICAO";
    return sql;
}

// Whether the product has a price in the item's table (same narrowing as the search).
std::string SqlProdutoNaTabela(bool porCondicao, bool porNotaDevolucao) {
    std::string sql =
        "SELECT /*PRG# 271*/ COUNT(*)\n"
        "  FROM ORVEK_VEN.ITEM_PRECO I, ORVEK_VEN.PRODUTO P\n"
        " WHERE I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
        "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
        "   AND I.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO\n";
    if (porCondicao) sql += "   AND I.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO\n";
    if (porNotaDevolucao)
        sql += "   AND EXISTS (SELECT 1 FROM ORVEK_MAT.ITEM_ENTRADA IE, ORVEK_MAT.MATERIAL M\n"
               "                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :NOTA_DEVOLUCAO\n"
               "                  AND M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL)";
    return sql;
}

constexpr const char* kPadroesProduto = R"SQL(SELECT /*PRG #271*/ P.TIPO_UNIDADE_EXPEDICAO,
       U.DESCRICAO DESC_UNIDADE_PRODUTO,
       P.FORMA_EXPEDICAO_PADRAO,
       NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA) CODIGO_UNIDADE_MEDIDA,
       M.TIPO_MATERIAL
  FROM ORVEK_VEN.PRODUTO P
  LEFT JOIN ORVEK_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = NVL(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA)
  LEFT JOIN ORVEK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

constexpr const char* kLinhaLiberada = R"SQL(SELECT /*PRG# 271*/ COUNT(*)
  FROM ORVEK_VEN.PRODUTO P, ORVEK_VEN.LINHA_REPRESENTANTE L
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO
   AND L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
   AND L.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE)SQL";

constexpr const char* kClassificacao = R"SQL(SELECT /*PRG#270*/ P.PERMITE_CARREGAR_PRODUCAO_DIA, P.TIPO_CLASSIFICACAO
  FROM ORVEK_VEN.PRODUTO P
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

constexpr const char* kExpedido = R"SQL(SELECT /*PRG #271*/ SUM(NVL(I.QUANTIDADE_EXPEDIDO, 0)) EXPEDIDO_UNIDADES,
       SUM(NVL(I.QUANTIDADE_PESO, 0)) EXPEDIDO_PESO
  FROM ORVEK_VEN.ITEM_PEDIDO I
 WHERE I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO)SQL";

constexpr const char* kPesoExpedido = R"SQL(SELECT /*PRG# 271*/ SUM(NVL(I.QUANTIDADE_PESO, 0)) PESO_LIQUIDO,
       SUM(NVL(I.QUANTIDADE_EXPEDIDO, 0)) QUANTIDADE
  FROM ORVEK_VEN.ITEM_PEDIDO I
 WHERE I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO)SQL";

constexpr const char* kPesoProduto =
    R"SQL(SELECT /*PRG# 271*/ P.PESO_LIQUIDO FROM ORVEK_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

constexpr const char* kPesoMedio = R"SQL(SELECT /*PRG# 271*/ ORVEK_VEN.PKG_ITEM_PEDIDO.PESO_MEDIO(:SEQUENCIAL_PRODUTO, :CODIGO_EMPRESA,
       :DATA, :CODIGO_ALMOXARIFADO) PESO_LIQUIDO
  FROM DUAL)SQL";

constexpr const char* kDescricaoProduto =
    R"SQL(SELECT /*PRG# 271*/ P.DESCRICAO FROM ORVEK_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

void Abre(db::Query& q, const std::string& sql, const ValoresParametros& valores) {
    q.Close();
    q.SQL().setText(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome) = valor;
    q.Open();
}

// A numeric value that may hold anything the user typed: 0 when it cannot be read.
double NumeroOuZero(const db::Field& f) {
    try {
        return f.IsNull() ? 0.0 : f.AsFloat();
    } catch (const std::exception&) {
        return 0.0;
    }
}

double Arredonda3(double v) { return std::nearbyint(v * 1000.0) / 1000.0; }

// A company of country 5860 without a first foreign currency keeps amounts unrounded.
bool PaisSemMoedaEstrangeira() {
    const core::Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
    const core::Variant moeda = RetornaConfiguracao("MOEDA_ESTRANGEIRA1");
    return !pais.isNullOrEmpty() && pais.toDouble() == 5860 && !moeda.isNullOrEmpty() && moeda.toDouble() == 0;
}

}  // namespace

void Produto::PreparaProduto() {
    Q_Estoque_venda.SQL().setText(kQ_Estoque_venda);
    Q_Disponibilidade.SQL().setText(kQ_Disponibilidade);
    Q_Verifica.SQL().setText(kQ_Verifica);
    Q_Linha.SQL().setText(kQ_Linha);
    Q_Tipo_Unidade_Expedicao.SQL().setText(kQ_Tipo_Unidade_Expedicao);
}

core::Variant Produto::CampoPedido(const std::string& campo) const {
    db::Field* f = Pedido().FindField(campo);
    return f ? f->Value() : core::Variant(core::Null);
}

core::Variant Produto::CampoItem(const std::string& campo) const {
    db::Field* f = Item().FindField(campo);
    return f ? f->Value() : core::Variant(core::Null);
}

bool Produto::ItemPorUnidade() const {
    const std::string tipo = CampoItem("TIPO_UNIDADE_MEDIDA").toString();
    return tipo == "U" || tipo == "UN";
}

// ---- Public routines

void Produto::VerificaExpedicao() {
    db::Query q("Data_Base");
    Abre(q, kExpedido, {{"SEQUENCIAL_ITEM_PEDIDO", CampoItem("SEQUENCIAL_ITEM_PEDIDO")}});
    const double expedido = NumeroOuZero(q.FieldByName(ItemPorUnidade() ? "EXPEDIDO_UNIDADES" : "EXPEDIDO_PESO"));
    if (expedido <= 0 || Lista().origem == "BO") return;
    // Quantities are stored with three decimals: compare them as stored, so an equal quantity passes.
    if (Arredonda3(NumeroOuZero(Item().FieldByName("QUANTIDADE"))) < Arredonda3(expedido))
        throw core::Exception("Este Item está Expedido. Somente quantidades maiores do que a expedida (" +
                              core::FormatFloat("###,###,##0.000", expedido) + ") serão aceitas.");
}

void Produto::FocaEditAposMensagem() {
    if (Inserindo()) {
        if (Codigo_Produto->CanFocus()) SetActiveControl(Codigo_Produto);
    } else if (Editando()) {
        if (DBEdit2->CanFocus()) SetActiveControl(DBEdit2);
    }
}

double Produto::RetornaSequencialProduto(double ACod) {
    const core::Variant v = RetornaValorCampo("ORVEK_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", core::Variant(ACod));
    return v.isNullOrEmpty() ? 0.0 : v.toDouble();
}

void Produto::Estoque_Vendas(double codigoProduto) {
    if (!gbEstoqueVirtual->Visible()) return;
    core::Variant data = CampoPedido("DATA_EMBARQUE");
    if (data.isNullOrEmpty()) data = CampoPedido("DATA_ENTREGA");
    if (data.isNullOrEmpty()) data = core::Variant(core::DateTime(std::floor(RetornaDataServidor().value)));
    Q_Estoque_venda.Close();
    Q_Estoque_venda.ParamByName("CODIGO_EMPRESA") = core::Variant(CampoPedido("CODIGO_EMPRESA").toString());
    Q_Estoque_venda.ParamByName("CODIGO_ALMOXARIFADO") = core::Variant(core::FloatToStr(Codigo_Almoxarifado));
    Q_Estoque_venda.ParamByName("CODIGO_PRODUTO") = core::Variant(core::FloatToStr(codigoProduto));
    Q_Estoque_venda.ParamByName("DATA_EMBARQUE") = data;
    Q_Estoque_venda.Open();
}

void Produto::Valor_Total() {
    CalculaMedia();
    db::Query& it = Item();
    const double unitario = NumeroOuZero(it.FieldByName("VALOR_UNITARIO"));
    const double quantidade = NumeroOuZero(it.FieldByName("QUANTIDADE"));
    const bool porQuilo = ItemPorUnidade() && CampoItem("CODIGO_UNIDADE_MEDIDA").toString() == "KG";
    const double total = preco_item::ValorTotalItem(unitario, quantidade, porQuilo, xPeso,
                                                    NumeroOuZero(it.FieldByName("DESCONTO")), !PaisSemMoedaEstrangeira());
    if (!EmEdicao()) it.Edit();
    it.FieldByName("VALOR_TOTAL") = core::Variant(total);
}

double Produto::Trunca(double vr) { return std::trunc(vr * 1000) / 1000; }

double Produto::Truncar(double Valor) {
    const double inteiro = std::trunc(Valor);
    const double fracao = Valor - inteiro;
    const double centavos = std::trunc(fracao * 100 + 0.0001);
    const double cortado = inteiro + centavos / 100;
    const auto milesimos = static_cast<long long>(std::trunc(std::fabs(fracao) * 1000 + 0.0001));
    const bool terceiraCincoOuMais = milesimos % 10 >= 5;
    if (PaisSemMoedaEstrangeira()) return terceiraCincoOuMais ? Valor : cortado;
    return terceiraCincoOuMais ? cortado + 0.01 : cortado;
}

void Produto::CalculaMedia() {
    xPeso = 0;
    MediaPeso = 0;
    MediaQuantidade = 0;
    vMedia = 0;
    db::Query& it = Item();
    const bool porUnidade = ItemPorUnidade();
    const bool unidadeQuilo = CampoItem("CODIGO_UNIDADE_MEDIDA").toString() == "KG";
    const double quantidade = NumeroOuZero(it.FieldByName("QUANTIDADE"));

    db::Query q("Data_Base");
    Abre(q, kPesoExpedido, {{"SEQUENCIAL_ITEM_PEDIDO", CampoItem("SEQUENCIAL_ITEM_PEDIDO")}});
    double expedidos = 0;
    if (!q.IsEmpty()) {
        xPeso = MediaPeso = NumeroOuZero(q.FieldByName("PESO_LIQUIDO"));
        expedidos = NumeroOuZero(q.FieldByName("QUANTIDADE"));
    }
    const core::Variant expedidoItem = CampoItem("EXPEDIDO_ITEM");
    if (!expedidoItem.isNullOrEmpty() && expedidoItem.toDouble() == 1 && xPeso != 0 && expedidos != 0) {
        if (!porUnidade) {
            lbDescMedia->SetCaption("Unidade Média :");
            MediaQuantidade = static_cast<int>(expedidos);
            vMedia = MediaQuantidade;
            lbMedia->SetCaption(core::FormatFloat(",0", expedidos));
        } else {
            lbDescMedia->SetCaption("Peso Médio :");
            if (!unidadeQuilo) {
                lbMedia->SetCaption("0,000");
            } else {
                xPeso = xPeso / expedidos;
                vMedia = xPeso;
                lbMedia->SetCaption(core::FormatFloat(",0.000", xPeso));
            }
        }
        return;
    }

    const core::Variant codigo = CampoItem("CODIGO_PRODUTO");
    const bool reservado = Lista().Parametros().Active() && Lista().Parametros().FindField("UTILIZA_ESTOQUE_RESERVADO") &&
                           NumeroOuZero(Lista().Parametros().FieldByName("UTILIZA_ESTOQUE_RESERVADO")) == 1;
    if (!reservado) {
        Abre(q, kPesoProduto, {{"CODIGO_PRODUTO", codigo}});
    } else {
        core::Variant sequencial = CampoItem("SEQUENCIAL_PRODUTO");
        if (sequencial.isNullOrEmpty() && sequencial_produto != 0) sequencial = core::Variant(sequencial_produto);
        Abre(q, kPesoMedio,
             {{"SEQUENCIAL_PRODUTO", sequencial},
              {"CODIGO_EMPRESA", CampoPedido("CODIGO_EMPRESA")},
              {"DATA", core::Variant(RetornaDataServidor())},
              {"CODIGO_ALMOXARIFADO", core::Variant(Codigo_Almoxarifado)}});
    }
    const bool achou = !q.IsEmpty();
    if (achou) xPeso = MediaPeso = NumeroOuZero(q.FieldByName("PESO_LIQUIDO"));
    if (!achou || (xPeso == 0 && reservado)) {
        Abre(q, kPesoProduto, {{"CODIGO_PRODUTO", codigo}});
        xPeso = q.IsEmpty() ? 0.0 : NumeroOuZero(q.FieldByName("PESO_LIQUIDO"));
        MediaPeso = xPeso * quantidade;
    }
    if (!porUnidade) {
        lbDescMedia->SetCaption("Unidade Média :");
        if (xPeso <= 0 || quantidade <= 0) {
            MediaQuantidade = 0;
        } else {
            const std::int64_t unidades = ArredondaInteiro(core::Currency::fromDouble(quantidade / xPeso));
            MediaQuantidade = static_cast<int>(unidades < 1 ? 1 : unidades);
        }
        vMedia = MediaQuantidade;
        lbMedia->SetCaption(core::FormatFloat(",0", MediaQuantidade));
    } else {
        lbDescMedia->SetCaption("Peso Médio :");
        if (!unidadeQuilo) {
            lbMedia->SetCaption("0,000");
        } else {
            vMedia = xPeso;
            lbMedia->SetCaption(core::FormatFloat(",0.000", xPeso));
        }
    }
}

// ---- Product

void Produto::Codigo_ProdutoEnter() {
    Old_produto = CampoItem("CODIGO_PRODUTO").isNullOrEmpty() ? std::string() : Item().FieldByName("CODIGO_PRODUTO").AsString();
    // A closed or derived order keeps its prices locked, also for a new item.
    const core::Variant fechado = CampoPedido("FECHADO");
    const bool travado = (!fechado.isNullOrEmpty() && fechado.toDouble() == 1) || !CampoPedido("SEQUENCIAL_PEDIDO_ORIGEM").isNullOrEmpty();
    if (!travado) DBEdit3->SetEnabled(true);
}

void Produto::Codigo_ProdutoKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_F3) {
        key = 0;
        B_Produto->Click();
        return;
    }
    if (key == ui::VK_RETURN && Codigo_Produto->Text().empty()) {
        key = 0;
        KeyPreview = false;
        B_Sair->Click();
    }
}

void Produto::B_ProdutoClick() {
    if (!B_Produto->Enabled()) return;
    if (Codigo_Produto->CanFocus()) SetActiveControl(Codigo_Produto);
    const bool porCondicao = CampoPedido("TIPO_PRECO").toString() == "CO";
    const core::Variant nota = CampoPedido("NOTA_DEVOLUCAO");
    const bool porNota = !nota.isNullOrEmpty() && nota.toDouble() > 0;
    ValoresParametros binds{{"CODIGO_REPRESENTANTE", CampoPedido("CODIGO_REPRESENTANTE")},
                            {"SEQUENCIAL_TABELA_PRECO", core::Variant(vSequencialTabelaPreco)}};
    if (porCondicao) binds.emplace_back("SEQUENCIAL_CONDICAO_PAGAMENTO", CampoPedido("SEQUENCIAL_CONDICAO_PAGAMENTO"));
    if (porNota) binds.emplace_back("NOTA_DEVOLUCAO", nota);
    core::Variant codigo;
    F_PesquisaGlobal5->Open(SqlPesquisaProduto(porCondicao, porNota), binds, 2, codigo, "", pgWordSearch, 3, 1);
    if (codigo.isNullOrEmpty()) return;
    if (!EmEdicao()) Item().Edit();
    Item().FieldByName("CODIGO_PRODUTO") = codigo;
    Codigo_ProdutoExit();
}

void Produto::Codigo_ProdutoExit() {
    // The exit moves the focus itself (to the campaign edit, back to the product edit); the
    // product edit's own exit that such a move runs must not start the steps over again.
    if (saindoDoProduto_) return;
    saindoDoProduto_ = true;
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{saindoDoProduto_};
    db::Query& it = Item();
    db::Field& codigo = it.FieldByName("CODIGO_PRODUTO");
    auto foca = [this] {
        if (Codigo_Produto->CanFocus()) SetActiveControl(Codigo_Produto);
    };
    auto emEdicao = [&] {
        if (!EmEdicao()) it.Edit();
    };

    Q_Disponibilidade.Close();
    const bool informado = !Codigo_Produto->Text().empty();
    if (informado) {
        New_produto = codigo.IsNull() ? std::string() : codigo.AsString();

        // Price-table membership.
        const bool porCondicao = CampoPedido("TIPO_PRECO").toString() == "CO";
        const core::Variant nota = CampoPedido("NOTA_DEVOLUCAO");
        const bool porNota = !nota.isNullOrEmpty() && nota.toDouble() > 0;
        ValoresParametros binds{{"CODIGO_PRODUTO", codigo.Value()},
                                {"SEQUENCIAL_TABELA_PRECO", core::Variant(vSequencialTabelaPreco)}};
        if (porCondicao) binds.emplace_back("SEQUENCIAL_CONDICAO_PAGAMENTO", CampoPedido("SEQUENCIAL_CONDICAO_PAGAMENTO"));
        if (porNota) binds.emplace_back("NOTA_DEVOLUCAO", nota);
        if (ValorConsulta(SqlProdutoNaTabela(porCondicao, porNota), binds).toInt64() == 0) {
            emEdicao();
            codigo.Clear();
            it.FieldByName("NOME").Clear();
            foca();
            ui::MessageDlg("Este produto não pertence à tabela de preço selecionada ! ", ui::MsgDlgType::Warning, ui::mbOK);
            throw core::Abort();
        }

        // Product defaults of a new item.
        if (Inserindo() && New_produto != Old_produto && !porNota) {
            db::Query q("Data_Base");
            Abre(q, kPadroesProduto, {{"CODIGO_PRODUTO", codigo.Value()}});
            if (!q.IsEmpty()) {
                FormaExpedicaoPadraoProduto(q.FieldByName("TIPO_MATERIAL").AsString(), q.FieldByName("FORMA_EXPEDICAO_PADRAO").AsString());
                it.FieldByName("DESC_UNIDADE_PRODUTO") = q.FieldByName("DESC_UNIDADE_PRODUTO").Value();
                it.FieldByName("TIPO_UNIDADE_MEDIDA") = q.FieldByName("TIPO_UNIDADE_EXPEDICAO").Value();
                it.FieldByName("CODIGO_UNIDADE_MEDIDA") = q.FieldByName("CODIGO_UNIDADE_MEDIDA").Value();
            }
        }

        // The product's line must be released to the order's agent.
        if (ValorConsulta(kLinhaLiberada, {{"CODIGO_PRODUTO", codigo.Value()}, {"CODIGO_REPRESENTANTE", CampoPedido("CODIGO_REPRESENTANTE")}})
                .toInt64() == 0) {
            ui::MessageDlg("Este produto pertence a uma linha que não está liberada para o agente.\r"
                           "Verifique as preferências do cadastro do agente.",
                           ui::MsgDlgType::Warning, ui::mbOK);
            emEdicao();
            codigo.Clear();
            foca();
            return;
        }

        if (Old_produto != codigo.AsString()) {
            db::Query q("Data_Base");
            Abre(q, kClassificacao, {{"CODIGO_PRODUTO", codigo.Value()}});
            const bool cco = !q.IsEmpty() && q.FieldByName("TIPO_CLASSIFICACAO").AsString() == "CCO";
            emEdicao();
            if (!q.IsEmpty()) it.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA") = q.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").Value();
            for (ui::Control* c : {static_cast<ui::Control*>(lblMercadoDestino), static_cast<ui::Control*>(dbedtDestinoAbate),
                                   static_cast<ui::Control*>(btnDestinoAbate), static_cast<ui::Control*>(DBText15)})
                c->SetVisible(cco);
            if (!cco) {
                if (db::Field* f = it.FindField("ID_DESTINO_ABATE")) f->Clear();
                if (db::Field* f = it.FindField("DESCRICAO_DESTINO_ABATE")) f->Clear();
            }
        }

        emEdicao();
        it.FieldByName("NOME") = ValorConsulta(kDescricaoProduto, {{"CODIGO_PRODUTO", codigo.Value()}});

        // A blocked material cannot be sold.
        const core::Variant material =
            RetornaValorCampo("ORVEK_VEN.PRODUTO", "CODIGO_MATERIAL", "CODIGO_PRODUTO", codigo.Value());
        Abre(Q_Verifica, kQ_Verifica, {{"codigo_material", material}});
        if (!Q_Verifica.IsEmpty() && Q_Verifica.FieldByName("TIPO").AsString() == "B") {
            ui::MessageBox("Não é possível realizar esta operação com um material bloqueado", "Material bloqueado", ui::MB_ICONWARNING);
            foca();
            throw core::Abort();
        }

        HabilitaDesconto();
        Abre(Q_Linha, kQ_Linha, {{"codigo_produto", codigo.Value()}});
        if (!Q_Linha.IsEmpty() && !Q_Linha.FieldByName("SEQUENCIAL_LINHA").IsNull())
            Editor().sequencial_linha = static_cast<int>(Q_Linha.FieldByName("SEQUENCIAL_LINHA").AsInteger());

        if (!codigo.IsNull()) {
            sequencial_produto = RetornaSequencialProduto(codigo.AsFloat());
            if (sequencial_produto != 0) AbreDisponibilidade(core::Variant(sequencial_produto), CampoItem("ID_CAMPANHA_FIFO"));
        }
    }

    PrecoComissaoSaidaProduto();
    if (!Codigo_Produto->Text().empty() && !codigo.IsNull()) Estoque_Vendas(codigo.AsFloat());
    ReferenciaClienteECampanhaSaidaProduto();
    HabilitaFormaExpedicao();
    ui::Application::ProcessMessages();
}

// ---- Quantity

void Produto::DBEdit2Enter() {
    vUnidadeMedida = ItemPorUnidade() ? "UN" : "KG";
    if (Codigo_Produto->Text().empty() && Codigo_Produto->CanFocus()) SetActiveControl(Codigo_Produto);
    Old_quantidade = NumeroOuZero(Item().FieldByName("QUANTIDADE"));
}

void Produto::DBEdit2Exit() {
    if (ActiveControl()) VerificaExpedicao();
    New_quantidade = NumeroOuZero(Item().FieldByName("QUANTIDADE"));
    if (!EmEdicao() || Old_quantidade == New_quantidade) return;
    PrecoSaidaQuantidade();
    Valor_Total();
}

// ---- Unit of sale

void Produto::dbRgTipoUnidadeMedidaClick() {
    if (!EmEdicao()) Item().Edit();
    Item().FieldByName("QUANTIDADE").Clear();
}

void Produto::dbRgTipoUnidadeMedidaExit() {
    db::Query& it = Item();
    if (EmEdicao()) {
        it.FieldByName("QUANTIDADE").DisplayFormat = "###,###,##0.000";
        it.FieldByName("DESC_UNIDADE") = core::Variant(CampoItem("TIPO_UNIDADE_MEDIDA").toString() == "U"
                                                           ? "UNIDADE"
                                                           : "QUILOS");
        CalculaMedia();
    }
    const core::Variant descricao = ValorConsulta(kDescricaoProduto, {{"CODIGO_PRODUTO", core::Variant(Codigo_Produto->Text())}});
    if (!EmEdicao()) it.Edit();
    it.FieldByName("NOME") = descricao;
    DBText1->SetCaption(descricao.isNullOrEmpty() ? std::string() : descricao.toString());
}

// ---- Stock panels

void Produto::btnAtualizaEstoqueClick() {
    Q_Estoque_venda.Close();
    if (!Codigo_Produto->Text().empty()) Estoque_Vendas(core::StrToFloatDef(Codigo_Produto->Text(), 0));
    Q_Estoque_venda.Open();
}

void Produto::SpeedButton1Click() {
    Q_Disponibilidade.Close();
    Q_Disponibilidade.Open();
}

void Produto::Q_Estoque_vendaAfterOpen() {
    Q_Estoque_venda.FieldByName("DISPONIVEL_PESO").DisplayFormat = ",0.000";
    Q_Estoque_venda.FieldByName("DISPONIVEL_CAIXA").DisplayFormat = ",0.000";
    Q_Estoque_venda.Resync();
}

void Produto::Q_DisponibilidadeAfterOpen() {
    Q_Disponibilidade.FieldByName("DISPONIVEL_PESO").DisplayFormat = ",0.000";
    Q_Disponibilidade.FieldByName("DISPONIVEL").DisplayFormat = ",0.000";
    Q_Disponibilidade.Resync();
}

void Produto::Q_TotalPedidoAfterOpen(db::DataSet& dataSet) {
    if (db::Field* f = dataSet.FindField("VALOR_TOTAL")) f->DisplayFormat = ",0.00";
}

void Produto::Q_Tipo_Unidade_ExpedicaoBeforeOpen() {
    Q_Tipo_Unidade_Expedicao.ParamByName("CODIGO_PRODUTO") = CampoItem("CODIGO_PRODUTO");
}

void Produto::AbreDisponibilidade(const core::Variant& sequencialProduto, const core::Variant& campanha) {
    core::Variant data = CampoPedido("DATA_EMISSAO");
    if (!data.isNullOrEmpty()) data = core::Variant(core::DateTime(std::floor(data.toDateTime().value)));
    Q_Disponibilidade.Close();
    Q_Disponibilidade.ParamByName("p_codigo_empresa") = CampoPedido("CODIGO_EMPRESA");
    Q_Disponibilidade.ParamByName("p_sequencial_produto") = sequencialProduto;
    Q_Disponibilidade.ParamByName("p_sequencial_regiao_venda") = CampoPedido("SEQUENCIAL_REGIAO_VENDA");
    Q_Disponibilidade.ParamByName("p_sequencial_setor_venda") = CampoPedido("SEQUENCIAL_SETOR_VENDA");
    Q_Disponibilidade.ParamByName("p_data") = data;
    Q_Disponibilidade.ParamByName("p_id_campanha_fifo") = campanha;
    Q_Disponibilidade.Open();
}
