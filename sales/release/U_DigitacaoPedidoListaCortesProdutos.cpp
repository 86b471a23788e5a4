#include "sales/release/U_DigitacaoPedidoListaCortesProdutos.h"

#include <vector>

#include "frame/U_Datamodule_Library.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

TF_DigitacaoPedidoListaCortesProdutos* F_DigitacaoPedidoListaCortesProdutos = nullptr;

namespace {

// A column whose footer shows its sum.
void Totaliza(ui::GridColumn* coluna, const char* formato) {
    coluna->FooterKind = ui::SummaryKind::Sum;
    coluna->FooterFormat = formato;
}

// What a cut still owes, measured as every statement here measures it: the outstanding
// quantity (cut minus recovered, both in the item's unit) in kg and in units. Units round up
// unless the fraction is below 0.001.
#define CORTES_MEDIDAS                                                                                              \
    "SELECT IT.*,\n"                                                                                                \
    "               CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P'\n"                                                       \
    "                    THEN NVL(IT.QUANTIDADE_CORTE, 0) - NVL(IT.QUANTIDADE_RESGATADA, 0)\n"                      \
    "                    ELSE ROUND((NVL(IT.QUANTIDADE_CORTE, 0) - NVL(IT.QUANTIDADE_RESGATADA, 0)) * IT.PESO_MEDIO_ESTOQUE, 3)\n" \
    "               END PESO_CORTE,\n"                                                                              \
    "               CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"                                                       \
    "                    THEN NVL(IT.QUANTIDADE_CORTE, 0) - NVL(IT.QUANTIDADE_RESGATADA, 0)\n"                      \
    "                    ELSE ROUND((NVL(IT.QUANTIDADE_CORTE, 0) - NVL(IT.QUANTIDADE_RESGATADA, 0)) / NULLIF(IT.PESO_MEDIO_ESTOQUE, 0) + 0.499)\n" \
    "               END QTDE_CORTE,\n"                                                                              \
    "               DECODE(IT.TIPO_UNIDADE_MEDIDA, 'P', 'KG', 'UN') CODIGO_UNIDADE_MEDIDO\n"                        \
    "          FROM ORVEK_VEN.ITEM_PEDIDO IT"

constexpr const char* kQ_Pendentes = "SELECT /*PRG #8959*/ 0 FLAG,\n"
                                     "       PR.CODIGO_PRODUTO,\n"
                                     "       PR.DESCRICAO DESCRICAO_PRODUTO,\n"
                                     "       PR.CODIGO_UNIDADE_MEDIDA UNIDADE_MEDIDA_PRODUTO,\n"
                                     "       PE.NUMERO_PEDIDO,\n"
                                     "       C.PESO_CORTE,\n"
                                     "       C.QTDE_CORTE,\n"
                                     "       C.CODIGO_UNIDADE_MEDIDO,\n"
                                     "       C.VALOR_UNITARIO,\n"
                                     "       S.QTDE_DISPONIVEL_PRODUCAO DISPONIVEL_CAIXA,\n"
                                     "       S.PESO_DISPONIVEL_PRODUCAO DISPONIVEL_PESO,\n"
                                     "       C.DATA_CORTE,\n"
                                     "       C.USUARIO_CORTE,\n"
                                     "       C.JUSTIFICATIVA_CORTE,\n"
                                     "       C.DATA_DESCARTE,\n"
                                     "       C.USUARIO_DESCARTE,\n"
                                     "       C.SEQUENCIAL_ITEM_PEDIDO,\n"
                                     "       CASE WHEN PR.CODIGO_UNIDADE_MEDIDA = 'KG' THEN ROUND(C.PESO_CORTE * C.VALOR_UNITARIO, 2)\n"
                                     "            ELSE ROUND(C.QTDE_CORTE * C.VALOR_UNITARIO, 2) END VALOR_TOTAL_ITEM\n"
                                     "  FROM (" CORTES_MEDIDAS ") C\n"
                                     "  JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
                                     "  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO\n"
                                     " CROSS JOIN TABLE(ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL(PE.CODIGO_EMPRESA, 0, PR.CODIGO_MATERIAL, TRUNC(SYSDATE))) S\n"
                                     " WHERE S.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO\n"
                                     "   AND (NVL(:CODIGO_CLIENTE, 0) = 0 OR PE.CODIGO_CLIENTE = :CODIGO_CLIENTE)\n"
                                     "   AND (:LISTA_PEDIDOS = 0 OR PE.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)\n"
                                     "   AND C.DATA_DESCARTE IS NULL\n"
                                     "   AND C.USUARIO_DESCARTE IS NULL\n"
                                     "   AND NVL(C.QUANTIDADE_CORTE, 0) > 0\n"
                                     "   AND ABS(NVL(C.QUANTIDADE_CORTE, 0) - NVL(C.QUANTIDADE_RESGATADA, 0)) > 0\n"
                                     " ORDER BY TO_NUMBER(PR.CODIGO_PRODUTO), C.DATA_CORTE";

constexpr const char* kQ_Descartados = "SELECT /*PRG #8959*/ PR.CODIGO_PRODUTO,\n"
                                       "       PR.DESCRICAO DESCRICAO_PRODUTO,\n"
                                       "       PE.NUMERO_PEDIDO,\n"
                                       "       C.PESO_CORTE,\n"
                                       "       C.QTDE_CORTE,\n"
                                       "       C.CODIGO_UNIDADE_MEDIDO,\n"
                                       "       C.VALOR_UNITARIO,\n"
                                       "       C.DATA_DESCARTE,\n"
                                       "       C.USUARIO_DESCARTE\n"
                                       "  FROM (" CORTES_MEDIDAS ") C\n"
                                       "  JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
                                       "  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO\n"
                                       " WHERE (NVL(:CODIGO_CLIENTE, 0) = 0 OR PE.CODIGO_CLIENTE = :CODIGO_CLIENTE)\n"
                                       "   AND (:LISTA_PEDIDOS = 0 OR PE.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)\n"
                                       "   AND C.DATA_DESCARTE IS NOT NULL\n"
                                       "   AND C.USUARIO_DESCARTE IS NOT NULL\n"
                                       " ORDER BY TO_NUMBER(PR.CODIGO_PRODUTO), C.DATA_DESCARTE DESC";

#undef CORTES_MEDIDAS

// Each cut of key 19 gives back what it still owes, as far as the stock serves it, measured in
// the cut item's own unit (kg or units, against the matching stock figure). Every item of the
// order with the product receives it in its own unit; without one, the order gets a new item.
// The recovered amount accumulates, so a cut recovered again adds only what it still owes.
// A cut that an item of the order takes in the other unit needs the average weight to convert;
// without it the whole block stops with its own error (-20002) before anything of it is written.
// Where the item has no average weight, what its cut takes of the other stock figure is counted
// at the stock's own average (its weight over its units), so the tally stays a number and the
// next cut of the product is measured against what is really left. Every cut given something
// goes into key 20: the caller names the selected cuts that got nothing.
constexpr const char* kResgataCortes = R"SQL(DECLARE
  V_RESGATE NUMBER;
  V_PESO    NUMBER;
  V_QTDE    NUMBER;
  V_MEDIO   NUMBER;
  V_PRODUTO NUMBER ::= NULL;
  V_DADO_PESO  NUMBER ::= 0;
  V_DADO_CAIXA NUMBER ::= 0;
  V_OUTRA_UNIDADE NUMBER;
BEGIN
  DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 20;
  FOR R IN (SELECT /*PRG #8959*/ IT.SEQUENCIAL_ITEM_PEDIDO, IT.SEQUENCIAL_PRODUTO, IT.TIPO_UNIDADE_MEDIDA, PR.CODIGO_PRODUTO,
                   IT.PESO_MEDIO_ESTOQUE, IT.VALOR_UNITARIO, IT.VALOR_UNITARIO_TABELA, IT.MODO_EMBARQUE,
                   NVL(IT.QUANTIDADE_CORTE, 0) - NVL(IT.QUANTIDADE_RESGATADA, 0) SALDO_CORTE,
                   NVL(S.QTDE_DISPONIVEL_PRODUCAO, 0) DISPONIVEL_CAIXA,
                   NVL(S.PESO_DISPONIVEL_PRODUCAO, 0) DISPONIVEL_PESO
              FROM ORVEK_VEN.ITEM_PEDIDO IT
              JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO
              JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
             CROSS JOIN TABLE(ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL(PE.CODIGO_EMPRESA, 0, PR.CODIGO_MATERIAL, TRUNC(SYSDATE))) S
             WHERE S.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
               AND IT.SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 19)
               AND IT.DATA_DESCARTE IS NULL
               AND IT.USUARIO_DESCARTE IS NULL
             ORDER BY IT.SEQUENCIAL_PRODUTO, IT.SEQUENCIAL_ITEM_PEDIDO) LOOP
    -- The stock of a product serves every cut of it in the selection once: what the cuts
    -- before took of it is no longer there.
    IF V_PRODUTO IS NULL OR V_PRODUTO <> R.SEQUENCIAL_PRODUTO THEN
      V_PRODUTO := R.SEQUENCIAL_PRODUTO;
      V_DADO_PESO := 0;
      V_DADO_CAIXA := 0;
    END IF;
    IF R.TIPO_UNIDADE_MEDIDA = 'P' THEN
      V_RESGATE := LEAST(R.SALDO_CORTE, R.DISPONIVEL_PESO - V_DADO_PESO);
    ELSE
      V_RESGATE := LEAST(R.SALDO_CORTE, R.DISPONIVEL_CAIXA - V_DADO_CAIXA);
    END IF;
    IF V_RESGATE > 0 THEN
      V_MEDIO := NVL(NULLIF(R.PESO_MEDIO_ESTOQUE, 0), R.DISPONIVEL_PESO / NULLIF(R.DISPONIVEL_CAIXA, 0));
      IF R.TIPO_UNIDADE_MEDIDA = 'P' THEN
        V_PESO := V_RESGATE;
        V_QTDE := NVL(ROUND(V_RESGATE / NULLIF(V_MEDIO, 0) + 0.499), 0);
      ELSE
        V_PESO := NVL(ROUND(V_RESGATE * V_MEDIO, 3), 0);
        V_QTDE := V_RESGATE;
      END IF;
      IF NVL(R.PESO_MEDIO_ESTOQUE, 0) = 0 THEN
        SELECT /*PRG #8959*/ COUNT(*) INTO V_OUTRA_UNIDADE
          FROM ORVEK_VEN.ITEM_PEDIDO
         WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
           AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO
           AND TIPO_UNIDADE_MEDIDA <> R.TIPO_UNIDADE_MEDIDA;
        IF V_OUTRA_UNIDADE > 0 AND R.TIPO_UNIDADE_MEDIDA = 'P' THEN
          RAISE_APPLICATION_ERROR(-20002, 'O corte do produto ' || R.CODIGO_PRODUTO || ' não pode ser recuperado: o produto não tem peso médio para converter o peso cortado em unidades do item do pedido. Nenhum corte foi recuperado.');
        ELSIF V_OUTRA_UNIDADE > 0 THEN
          RAISE_APPLICATION_ERROR(-20002, 'O corte do produto ' || R.CODIGO_PRODUTO || ' não pode ser recuperado: o produto não tem peso médio para converter as unidades cortadas no peso do item do pedido. Nenhum corte foi recuperado.');
        END IF;
      END IF;
      V_DADO_PESO := V_DADO_PESO + V_PESO;
      V_DADO_CAIXA := V_DADO_CAIXA + V_QTDE;
      UPDATE /*PRG #8959*/ ORVEK_VEN.ITEM_PEDIDO
         SET QUANTIDADE = QUANTIDADE + DECODE(TIPO_UNIDADE_MEDIDA, 'P', V_PESO, V_QTDE),
             EXPEDIDO = CASE WHEN QUANTIDADE + DECODE(TIPO_UNIDADE_MEDIDA, 'P', V_PESO, V_QTDE) = 0 THEN 1 ELSE 0 END
       WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
         AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO;
      IF SQL%ROWCOUNT = 0 THEN
        INSERT /*PRG #8959*/ INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,
               QUANTIDADE_ORIGINAL, VALOR_UNITARIO, MODO_EMBARQUE, VALOR_UNITARIO_TABELA, TIPO_UNIDADE_MEDIDA, PESO_MEDIO_ESTOQUE, EXPEDIDO)
        VALUES (ORVEK_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :SEQUENCIAL_PEDIDO, R.SEQUENCIAL_PRODUTO, V_RESGATE,
               V_RESGATE, R.VALOR_UNITARIO, R.MODO_EMBARQUE, R.VALOR_UNITARIO_TABELA, R.TIPO_UNIDADE_MEDIDA, R.PESO_MEDIO_ESTOQUE, 0);
      END IF;
      ORVEK.PKG_RPL.ENABLE_REPLICATION_MODE;
      BEGIN
        UPDATE /*PRG #8959*/ ORVEK_VEN.ITEM_PEDIDO
           SET QUANTIDADE_RESGATADA = NVL(QUANTIDADE_RESGATADA, 0) + V_RESGATE
         WHERE SEQUENCIAL_ITEM_PEDIDO = R.SEQUENCIAL_ITEM_PEDIDO;
        ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE;
      EXCEPTION
        WHEN OTHERS THEN
          ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE;
          RAISE;
      END;
      INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (20, R.SEQUENCIAL_ITEM_PEDIDO);
    END IF;
  END LOOP;
  COMMIT;
END;)SQL";

constexpr const char* kDescartaCortes = R"SQL(BEGIN
  UPDATE /*PRG #8959*/ ORVEK_VEN.ITEM_PEDIDO
     SET DATA_DESCARTE = SYSDATE,
         USUARIO_DESCARTE = USER
   WHERE SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 19);
  COMMIT;
END;)SQL";

constexpr int kChaveCortes = 19;
constexpr int kChaveResgatados = 20;

// The selected cuts (key 19) that the recovery gave nothing (not in key 20), as the user knows
// them: product and order.
constexpr const char* kNaoResgatados = R"SQL(SELECT /*PRG #8959*/ PR.CODIGO_PRODUTO, PR.DESCRICAO, PE.NUMERO_PEDIDO
  FROM ORVEK_VEN.ITEM_PEDIDO IT
  JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO
  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
 WHERE IT.SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 19)
   AND IT.SEQUENCIAL_ITEM_PEDIDO NOT IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 20)
 ORDER BY TO_NUMBER(PR.CODIGO_PRODUTO), IT.SEQUENCIAL_ITEM_PEDIDO)SQL";

// The grid's display stays suspended while a walk over the rows runs, and comes back on every
// way out.
class Suspensa {
public:
    explicit Suspensa(db::DataSet& d) : d_(d) { d_.DisableControls(); }
    ~Suspensa() { d_.EnableControls(); }
    Suspensa(const Suspensa&) = delete;
    Suspensa& operator=(const Suspensa&) = delete;

private:
    db::DataSet& d_;
};

void Formata(db::DataSet& q, const char* campo, const char* mascara) {
    if (db::Field* f = q.FindField(campo)) f->DisplayFormat = mascara;
}

void Advertencia(const std::string& texto) {
    ui::MessageBox(texto, ".:: Advertência ::.", ui::MB_ICONWARNING);
    throw core::Abort();
}

}  // namespace

TF_DigitacaoPedidoListaCortesProdutos::TF_DigitacaoPedidoListaCortesProdutos(ui::Component* owner,
                                                                             PedidoDosCortes& editor)
    : TF_Single_Form5(owner, "F_DigitacaoPedidoListaCortesProdutos"), editor_(editor) {
    SetCaption("Lista de Cortes de Produtos");
    SetClientSize(1060, 520);
    Q_Pendentes.Name = "Q_Pendentes";
    Q_Pendentes.SQL().setText(kQ_Pendentes);
    Q_Pendentes.CachedUpdates = true;
    Q_Pendentes.UpdateObject = &UPD_Pendentes;
    Q_Descartados.Name = "Q_Descartados";
    Q_Descartados.SQL().setText(kQ_Descartados);
    Q_Descartados.CachedUpdates = true;
    DS_Pendentes = new ui::DataSource(this, "DS_Pendentes", &Q_Pendentes);
    DS_Descartados = new ui::DataSource(this, "DS_Descartados", &Q_Descartados);

    btnRecuperar = AddToolBarButton("btnRecuperar", "&Recuperar");
    btnRecuperar->SetHint("Recuperar Produto");
    btnDescartar = AddToolBarButton("btnDescartar", "&Descartar");
    btnDescartar->SetHint("Descartar Produto");
    Recuperar1 = new ui::MenuItem(PopupMenu3, "Recuperar1", "Recuperar ");
    Descartar1 = new ui::MenuItem(PopupMenu3, "Descartar1", "Descartar");

    rdgTipoFiltro = new ui::RadioGroup(this, this, "rdgTipoFiltro");
    rdgTipoFiltro->SetItems({"Todos", "Meu Pedido"});
    rdgTipoFiltro->SetColumns(2);
    rdgTipoFiltro->SetItemIndex(0);
    rdgTipoFiltro->SetBounds(8, 44, 260, 40);

    pgcCortes = new ui::PageControl(this, this, "pgcCortes");
    pgcCortes->SetBounds(8, 90, 1044, 422);
    tsPendentes = new ui::TabSheet(this, pgcCortes, "tsPendentes", "Pendentes");
    tsDescartados = new ui::TabSheet(this, pgcCortes, "tsDescartados", "Descartados");

    auto* pnlSelecao = new ui::Panel(this, tsPendentes, "pnlSelecao");
    pnlSelecao->SetAlign(ui::Align::Bottom);
    pnlSelecao->SetHeight(32);
    auto botao = [&](const char* nome, const char* texto, int x) {
        auto* b = new ui::SpeedButton(this, pnlSelecao, nome, texto);
        b->SetBounds(x, 4, 120, 24);
        return b;
    };
    btnSelecionarTodos = botao("btnSelecionarTodos", "Selecionar Todos", 4);
    btnDesmarcarTodos = botao("btnDesmarcarTodos", "Desmarcar Todos", 128);
    btnInverterSelecao = botao("btnInverterSelecao", "Inverter Seleção", 252);

    cxGridPendentes = new ui::Grid(this, tsPendentes, "cxGridPendentes", ui::GridKind::BandedTableView);
    cxGridPendentes->SetAlign(ui::Align::Client);
    cxGridPendentes->SetDataSource(DS_Pendentes);
    cxGridPendentes->SetShowFooter(true);
    cxGridPendentes->KeyFieldNames = "SEQUENCIAL_ITEM_PEDIDO";
    {
        ui::Grid* g = cxGridPendentes;
        ui::GridBand* produto = g->AddBand("bndProduto", "Produto / Pedido");
        ui::GridBand* corte = g->AddBand("bndCorte", "Corte");
        ui::GridBand* valores = g->AddBand("bndValores", "");
        ui::GridBand* estoque = g->AddBand("bndEstoque", "Estoque Diponível");
        ui::GridBand* dados = g->AddBand("bndDadosCorte", "");
        auto coluna = [&](const char* nome, const char* campo, const char* titulo, int largura, ui::GridBand* banda) {
            ui::GridColumn* c = g->AddColumn(nome, campo, titulo, largura);
            c->SetBand(banda);
            c->ReadOnly = true;
            return c;
        };
        ui::GridColumn* flag = coluna("cxGridPendentesFLAG", "FLAG", "...", 28, produto);
        flag->ReadOnly = false;
        flag->SetCheckBox("1", "0", true);
        coluna("cxGridPendentesCODIGO_PRODUTO", "CODIGO_PRODUTO", "Produto", 60, produto);
        coluna("cxGridPendentesDESCRICAO_PRODUTO", "DESCRICAO_PRODUTO", "Descrição", 190, produto);
        coluna("cxGridPendentesNUMERO_PEDIDO", "NUMERO_PEDIDO", "Pedido", 60, produto);
        Totaliza(coluna("cxGridPendentesQTDE_CORTE", "QTDE_CORTE", "Qtde", 50, corte), "###,##0");
        Totaliza(coluna("cxGridPendentesPESO_CORTE", "PESO_CORTE", "KG", 70, corte), "###,##0.000");
        coluna("cxGridPendentesCODIGO_UNIDADE_MEDIDO", "CODIGO_UNIDADE_MEDIDO", "Unid.", 40, valores);
        coluna("cxGridPendentesVALOR_UNITARIO", "VALOR_UNITARIO", "Vlr. Unit.", 70, valores);
        coluna("cxGridPendentesVALOR_TOTAL_ITEM", "VALOR_TOTAL_ITEM", "Vlr. Total Item", 90, valores);
        Totaliza(coluna("cxGridPendentesDISPONIVEL_CAIXA", "DISPONIVEL_CAIXA", "Qtde", 50, estoque), "###,##0");
        Totaliza(coluna("cxGridPendentesDISPONIVEL_PESO", "DISPONIVEL_PESO", "KG", 70, estoque), "###,##0.000");
        coluna("cxGridPendentesDATA_CORTE", "DATA_CORTE", "Data Corte", 120, dados)->DisplayFormat = "dd/mm/yyyy hh:nn";
        coluna("cxGridPendentesUSUARIO_CORTE", "USUARIO_CORTE", "Usuário Corte", 90, dados);
        coluna("cxGridPendentesJUSTIFICATIVA_CORTE", "JUSTIFICATIVA_CORTE", "Justificativa Corte", 220, dados);
    }

    cxGridDescartados = new ui::Grid(this, tsDescartados, "cxGridDescartados", ui::GridKind::BandedTableView);
    cxGridDescartados->SetAlign(ui::Align::Client);
    cxGridDescartados->SetDataSource(DS_Descartados);
    cxGridDescartados->SetShowFooter(true);
    cxGridDescartados->SetReadOnly(true);
    {
        ui::Grid* g = cxGridDescartados;
        ui::GridBand* produto = g->AddBand("bndProdutoDescartado", "Produto / Pedido");
        ui::GridBand* corte = g->AddBand("bndCorteDescartado", "Corte");
        ui::GridBand* valores = g->AddBand("bndValoresDescartado", "");
        ui::GridBand* descarte = g->AddBand("bndDescarte", "");
        auto coluna = [&](const char* nome, const char* campo, const char* titulo, int largura, ui::GridBand* banda) {
            ui::GridColumn* c = g->AddColumn(nome, campo, titulo, largura);
            c->SetBand(banda);
            return c;
        };
        coluna("cxGridDescartadosCODIGO_PRODUTO", "CODIGO_PRODUTO", "Produto", 60, produto);
        coluna("cxGridDescartadosDESCRICAO_PRODUTO", "DESCRICAO_PRODUTO", "Descrição", 220, produto);
        coluna("cxGridDescartadosNUMERO_PEDIDO", "NUMERO_PEDIDO", "Pedido", 60, produto);
        Totaliza(coluna("cxGridDescartadosQTDE_CORTE", "QTDE_CORTE", "Qtde", 50, corte), "###,##0");
        Totaliza(coluna("cxGridDescartadosPESO_CORTE", "PESO_CORTE", "KG", 70, corte), "###,##0.000");
        coluna("cxGridDescartadosCODIGO_UNIDADE_MEDIDO", "CODIGO_UNIDADE_MEDIDO", "Unid.", 40, valores);
        coluna("cxGridDescartadosVALOR_UNITARIO", "VALOR_UNITARIO", "Vlr. Unit.", 70, valores);
        coluna("cxGridDescartadosDATA_DESCARTE", "DATA_DESCARTE", "Data Descarte", 120, descarte)->DisplayFormat = "dd/mm/yyyy hh:nn";
        coluna("cxGridDescartadosUSUARIO_DESCARTE", "USUARIO_DESCARTE", "Usuário Descarte", 120, descarte);
    }

    Q_Pendentes.BeforeOpen = [this](db::DataSet&) { Q_PendentesBeforeOpen(); };
    Q_Pendentes.AfterOpen = [this](db::DataSet&) { Q_PendentesAfterOpen(); };
    Q_Descartados.BeforeOpen = [this](db::DataSet&) { Q_DescartadosBeforeOpen(); };
    Q_Descartados.AfterOpen = [this](db::DataSet&) { Q_DescartadosAfterOpen(); };
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    rdgTipoFiltro->OnClick = [this] { rdgTipoFiltroClick(); };
    btnSelecionarTodos->OnClick = [this] { btnSelecionarTodosClick(); };
    btnDesmarcarTodos->OnClick = [this] { btnDesmarcarTodosClick(); };
    btnInverterSelecao->OnClick = [this] { btnInverterSelecaoClick(); };
    btnRecuperar->OnClick = [this] { btnRecuperarClick(); };
    btnDescartar->OnClick = [this] { btnDescartarClick(); };
    Recuperar1->OnClick = [this] { btnRecuperarClick(); };
    Descartar1->OnClick = [this] { btnDescartarClick(); };
}

// The grids let go of the queries before the queries go.
TF_DigitacaoPedidoListaCortesProdutos::~TF_DigitacaoPedidoListaCortesProdutos() {
    cxGridPendentes->SetDataSource(nullptr);
    cxGridDescartados->SetDataSource(nullptr);
}

void TF_DigitacaoPedidoListaCortesProdutos::FormShow() {
    AplicaEstiloWindowsStandard(*cxGridPendentes, true);
    AplicaEstiloWindowsStandard(*cxGridDescartados, true);
    pgcCortes->SetActivePage(tsPendentes);
    Q_Pendentes.Close();
    Q_Pendentes.Open();
    Q_Descartados.Close();
    Q_Descartados.Open();
}

void TF_DigitacaoPedidoListaCortesProdutos::BindParametros(db::Query& q) {
    db::Query& pedido = editor_.Pedido();
    q.ParamByName("CODIGO_CLIENTE") = pedido.FieldByName("CODIGO_CLIENTE").Value();
    q.ParamByName("SEQUENCIAL_PEDIDO") = pedido.FieldByName("SEQUENCIAL_PEDIDO").Value();
    q.ParamByName("LISTA_PEDIDOS") = core::Variant(rdgTipoFiltro->ItemIndex() == 1 ? 1 : 0);
}

void TF_DigitacaoPedidoListaCortesProdutos::Q_PendentesBeforeOpen() { BindParametros(Q_Pendentes); }

void TF_DigitacaoPedidoListaCortesProdutos::Q_DescartadosBeforeOpen() { BindParametros(Q_Descartados); }

void TF_DigitacaoPedidoListaCortesProdutos::Q_PendentesAfterOpen() {
    const bool temLinhas = !Q_Pendentes.IsEmpty();
    for (ui::SpeedButton* b : {btnRecuperar, btnDescartar, btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao})
        b->SetEnabled(temLinhas);
    Recuperar1->SetEnabled(temLinhas);
    Descartar1->SetEnabled(temLinhas);
    Formata(Q_Pendentes, "VALOR_UNITARIO", "###,##0.0000");
    Formata(Q_Pendentes, "VALOR_TOTAL_ITEM", "###,##0.00");
    Formata(Q_Pendentes, "PESO_CORTE", "###,##0.000");
    Formata(Q_Pendentes, "DISPONIVEL_PESO", "###,##0.000");
}

void TF_DigitacaoPedidoListaCortesProdutos::Q_DescartadosAfterOpen() {
    Formata(Q_Descartados, "VALOR_UNITARIO", "###,##0.0000");
    Formata(Q_Descartados, "PESO_CORTE", "###,##0.000");
}

void TF_DigitacaoPedidoListaCortesProdutos::rdgTipoFiltroClick() {
    Q_Pendentes.Close();
    Q_Pendentes.Open();
    Q_Descartados.Close();
    Q_Descartados.Open();
}

void TF_DigitacaoPedidoListaCortesProdutos::MarcaLinhas(Marca marca) {
    cxGridPendentes->ExpandAll();
    const std::vector<int> linhas = cxGridPendentes->ShownRecords();
    std::vector<core::Variant> chaves;
    for (int r : linhas) chaves.push_back(cxGridPendentes->Value(r, "SEQUENCIAL_ITEM_PEDIDO"));
    for (const core::Variant& chave : chaves) {
        if (!Q_Pendentes.Locate("SEQUENCIAL_ITEM_PEDIDO", chave)) continue;
        const bool marcada = Q_Pendentes.FieldByName("FLAG").AsInteger() == 1;
        if (marca == Marca::Seleciona && marcada) continue;
        if (marca == Marca::Desmarca && !marcada) continue;
        Q_Pendentes.Edit();
        Q_Pendentes.FieldByName("FLAG") = core::Variant(marca == Marca::Desmarca || (marca == Marca::Inverte && marcada) ? 0 : 1);
        Q_Pendentes.Post();
    }
}

void TF_DigitacaoPedidoListaCortesProdutos::btnSelecionarTodosClick() { MarcaLinhas(Marca::Seleciona); }

void TF_DigitacaoPedidoListaCortesProdutos::btnDesmarcarTodosClick() { MarcaLinhas(Marca::Desmarca); }

void TF_DigitacaoPedidoListaCortesProdutos::btnInverterSelecaoClick() { MarcaLinhas(Marca::Inverte); }

void TF_DigitacaoPedidoListaCortesProdutos::ResgataCortes(const core::Variant& pedido) {
    ExecutaComando(kResgataCortes, {{"SEQUENCIAL_PEDIDO", pedido}});
}

namespace {

constexpr int kErroSemConversao = 20002;

// The text of the block's own refusal, without the "ORA-20002: " the server puts before it.
std::string TextoDaRecusa(const core::DatabaseError& e) {
    const std::string m = e.message();
    const auto inicio = m.find(": ");
    return m.rfind("ORA-", 0) == 0 && inicio != std::string::npos ? m.substr(inicio + 2) : m;
}

}  // namespace

void TF_DigitacaoPedidoListaCortesProdutos::btnRecuperarClick() {
    if (!btnRecuperar->Enabled()) return;
    Q_Pendentes.CheckBrowseMode();
    const db::Bookmark marca = Q_Pendentes.GetBookmark();
    Suspensa suspensa(Q_Pendentes);
    LimpaClausulaIn(kChaveCortes);
    int selecionados = 0;
    core::Currency valorPendente;  // summed exactly: many cuts must not drift past a limit
    for (Q_Pendentes.First(); !Q_Pendentes.Eof(); Q_Pendentes.Next()) {
        if (Q_Pendentes.FieldByName("FLAG").AsInteger() != 1) continue;
        ++selecionados;
        // A selected cut without stock to serve it is left out without a word.
        if (Q_Pendentes.FieldByName("DISPONIVEL_PESO").AsFloat() > 0 && Q_Pendentes.FieldByName("DISPONIVEL_CAIXA").AsFloat() > 0) {
            InsereClausulaIn(kChaveCortes, Q_Pendentes.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value());
            valorPendente += Q_Pendentes.FieldByName("VALOR_TOTAL_ITEM").AsCurrency();
        }
    }
    if (Q_Pendentes.BookmarkValid(marca)) Q_Pendentes.GotoBookmark(marca);

    db::Query& pedido = editor_.Pedido();
    editor_.ClienteDoPedido().Close();
    editor_.ClienteDoPedido().ParamByName("CODIGO_ENTIDADE") = pedido.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value();
    editor_.ClienteDoPedido().Open();
    if (editor_.UltrapassouLimiteCredito(true, valorPendente.toDouble())) Advertencia("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !");
    const db::Field* tipoLimite = editor_.ClienteDoPedido().FindField("TIPO_LIMITE_PEDIDO");
    if (!tipoLimite || tipoLimite->AsString() != "D") {
        if (editor_.UltrapassouLimitePedido(valorPendente.toDouble())) Advertencia("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !");
    } else if (editor_.UltrapassouLimiteDia(valorPendente.toDouble())) {
        Advertencia("Valor do Pedido Ultrapassou o limite por Dia do Cliente !");
    }

    if (selecionados == 0) {
        ui::MessageDlg("Não há itens selecionados para recuperar!", ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    try {
        ResgataCortes(pedido.FieldByName("SEQUENCIAL_PEDIDO").Value());
    } catch (const core::DatabaseError& e) {
        if (e.code() != kErroSemConversao) throw;
        ui::MessageDlg(TextoDaRecusa(e), ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    const std::string naoResgatados = CortesNaoResgatados();
    LimpaClausulaIn(kChaveResgatados);
    if (!naoResgatados.empty())
        ui::MessageDlg("Os cortes abaixo não foram recuperados: não há estoque disponível para eles.\r" + naoResgatados,
                       ui::MsgDlgType::Warning, ui::mbOK);
    Q_Pendentes.Close();
    Q_Pendentes.Open();
    Close();
}

std::string TF_DigitacaoPedidoListaCortesProdutos::CortesNaoResgatados() {
    db::Query q("Data_Base");
    q.SQL().setText(kNaoResgatados);
    q.Open();
    std::string texto;
    for (; !q.Eof(); q.Next()) {
        if (!texto.empty()) texto += "\r";
        texto += "Produto " + q.FieldByName("CODIGO_PRODUTO").AsString() + " - " + q.FieldByName("DESCRICAO").AsString() + ", pedido " +
                 q.FieldByName("NUMERO_PEDIDO").AsString();
    }
    return texto;
}

void TF_DigitacaoPedidoListaCortesProdutos::btnDescartarClick() {
    if (!btnDescartar->Enabled()) return;
    Q_Pendentes.CheckBrowseMode();
    const db::Bookmark marca = Q_Pendentes.GetBookmark();
    Suspensa suspensa(Q_Pendentes);
    LimpaClausulaIn(kChaveCortes);
    int selecionados = 0;
    for (Q_Pendentes.First(); !Q_Pendentes.Eof(); Q_Pendentes.Next()) {
        if (Q_Pendentes.FieldByName("FLAG").AsInteger() != 1) continue;
        ++selecionados;
        InsereClausulaIn(kChaveCortes, Q_Pendentes.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value());
    }
    if (Q_Pendentes.BookmarkValid(marca)) Q_Pendentes.GotoBookmark(marca);
    if (selecionados == 0) {
        ui::MessageDlg("Não há itens selecionados para realizar o descarte!", ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    if (ui::MessageDlg("Os itens selecionados serão descartados e não aparecerão mais como corte a ser resgatado. Confirma Operação?",
                       ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    ExecutaComando(kDescartaCortes, {});
    Q_Pendentes.Close();
    Q_Pendentes.Open();
    Q_Descartados.Close();
    Q_Descartados.Open();
}

void AbreListaCortesProdutos(ui::Component* dono, PedidoDosCortes& editor) {
    auto* lista = ui::CreateForm<TF_DigitacaoPedidoListaCortesProdutos>(dono, editor);
    F_DigitacaoPedidoListaCortesProdutos = lista;
    try {
        lista->ShowModal();
    } catch (...) {
        F_DigitacaoPedidoListaCortesProdutos = nullptr;
        lista->Free();
        throw;
    }
    F_DigitacaoPedidoListaCortesProdutos = nullptr;
    lista->Free();
}
