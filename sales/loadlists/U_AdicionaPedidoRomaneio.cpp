#include "sales/loadlists/U_AdicionaPedidoRomaneio.h"

#include <QResizeEvent>
#include <algorithm>
#include <cstdio>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/ToolBar.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "sales/list/U_TelasPedido.h"
#include "sales/loadlists/U_AdicionaPedidoRomaneioCarregamento.h"
#include "sales/loadlists/U_AdicionaPedidoRomaneio_Sql.h"
#include "sales/loadlists/U_DigitacaoPedidoSelecionaRomaneio.h"
#include "services/U_ExpedicaoNovoConsultaClienteSefaz.h"

TF_AdicionaPedidoRomaneio* F_AdicionaPedidoRomaneio = nullptr;

const char* const kErroMarchant = " É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant ! ";

namespace {

constexpr const char* kSelecione = "Selecione o(s) pedido(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !";

constexpr const char* I_Romaneio = R"SQL(INSERT /*PRG# 0231*/ INTO ORVEK_VEN.ROMANEIO
       (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA, DATA_SAIDA, SEQUENCIAL_REGIAO_VENDA, USUARIO_VISTO, CODIGO_OBJETO_CUSTO,
        CODIGO_MODALIDADE_FRETE)
VALUES (:SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, SYSDATE, :DATA_SAIDA, :SEQUENCIAL_REGIAO_VENDA, :USUARIO_VISTO, :CODIGO_OBJETO_CUSTO,
        :CODIGO_MODALIDADE_FRETE))SQL";

// Only while the order is on no load list: an order another session took after the candidates
// were read is left where it is and reported.
constexpr const char* U_IncluiPedido = R"SQL(UPDATE /*PRG# 0231*/ ORVEK_VEN.PEDIDO
   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,
       USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,
       DATA_INCLUSAO_ROMANEIO = :DATA_INCLUSAO_ROMANEIO
 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   AND SEQUENCIAL_ROMANEIO IS NULL)SQL";

constexpr const char* U_IncluiPedidoOrdem = R"SQL(UPDATE /*PRG# 0231*/ ORVEK_VEN.PEDIDO
   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,
       ORDEM_CARREGAMENTO = :ORDEM_CARREGAMENTO,
       USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,
       DATA_INCLUSAO_ROMANEIO = :DATA_INCLUSAO_ROMANEIO
 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   AND SEQUENCIAL_ROMANEIO IS NULL)SQL";

constexpr const char* U_RemovePedidos = R"SQL(UPDATE /*PRG# 0231*/ ORVEK_VEN.PEDIDO
   SET SEQUENCIAL_ROMANEIO = NULL,
       ORDEM_CARREGAMENTO = 0
 WHERE SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0))SQL";

constexpr const char* D_Romaneio = R"SQL(DELETE /*PRG# 0231*/ FROM ORVEK_VEN.ROMANEIO R
 WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND R.USUARIO_VISTO = USER
   AND NVL(R.EXPEDIDO, 0) = 0
   AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)
   AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_ROMANEIO I WHERE I.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO))SQL";

constexpr const char* Q_OrdemCarregamento = R"SQL(SELECT /*PRG# 0231*/ NVL(MAX(ORDEM_CARREGAMENTO), 0) ORDEM
  FROM ORVEK_VEN.PEDIDO
 WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio)SQL";

constexpr const char* Q_Marchant = R"SQL(SELECT /*PRG# 0231*/ COUNT(*) QUANTIDADE
  FROM ORVEK_VEN.PEDIDO PM
  JOIN ORVEK_FIN.REPRESENTANTE RM ON RM.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE
  JOIN ORVEK_FIN.TIPO_COMISSAO TM ON TM.ID_TIPO_COMISSAO = RM.ID_TIPO_COMISSAO
  JOIN ORVEK_FIN.CLIENTE CM ON CM.CODIGO_CLIENTE = PM.CODIGO_CLIENTE
 WHERE TM.COMPOSICAO = 'R' AND RM.ID_ENTIDADE = CM.ID_ENTIDADE
   AND PM.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)SQL";

constexpr const char* Q_VerificaRoteirizacao = R"SQL(SELECT /*PRG# 0231*/
       CASE WHEN EXISTS (SELECT 1 FROM ORVEK_VEN.PEDIDO P JOIN ORVEK_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                          WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND NVL(PI.SITUACAO_INTEGRACAO, 'P') IN ('E', 'R'))
            THEN 1 ELSE 0 END POSSUI_ROTEIRIZACAO,
       (SELECT DECODE(NVL(PA.LAYOUT_EXPORTACAO_DADOS, 0), 1, 'Roteirizador', 2, 'Roteirizador Visilog', 3, 'Pathfind', '')
          FROM ORVEK_VEN.PARAMETROS PA WHERE PA.CODIGO_EMPRESA = :CODIGO_EMPRESA) ROTEIRIZADOR
  FROM DUAL)SQL";

constexpr const char* Q_RomaneiosUsuario = R"SQL(SELECT /*PRG# 0231*/ SEQUENCIAL_ROMANEIO "Romaneio", DATA "Data"
  FROM ORVEK_VEN.ROMANEIO
 WHERE USUARIO_VISTO = USER
   AND EXPEDIDO = 0
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

constexpr const char* Q_Inverte_Ordem = R"SQL(DECLARE
  v_ordem NUMBER ::= 0;
BEGIN
  FOR r IN (SELECT SEQUENCIAL_PEDIDO FROM ORVEK_VEN.PEDIDO
             WHERE SEQUENCIAL_ROMANEIO = :p_sequencial_romaneio
             ORDER BY ORDEM_CARREGAMENTO DESC) LOOP
    v_ordem ::= v_ordem + 1;
    UPDATE ORVEK_VEN.PEDIDO SET ORDEM_CARREGAMENTO = v_ordem WHERE SEQUENCIAL_PEDIDO = r.SEQUENCIAL_PEDIDO;
  END LOOP;
END;)SQL";

constexpr const char* U_EnviaRomaneio = R"SQL(UPDATE /*PRG# 0231*/ ORVEK_VEN.ROMANEIO
   SET EXPEDIDO = 1,
       OBSERVACOES = :OBSERVACOES
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)SQL";

std::string Chave(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string FormataPeso(double peso) { return core::FormatFloat("###,###,##0.000", peso) + " KG"; }

void Botao(ui::SpeedButton*& b, ui::Component* owner, ui::Control* pai, const char* nome, const char* texto, int x, int y, int w, int h) {
    b = new ui::SpeedButton(owner, pai, nome, texto);
    b->SetBounds(x, y, w, h);
}

}  // namespace

TF_AdicionaPedidoRomaneio::TF_AdicionaPedidoRomaneio(ui::Component* owner, std::string name) : TF_Single_Form5(owner, std::move(name)) {
    SetCaption("Adiciona Pedido ao Romaneio");
    SetClientSize(1280, 720);
    Q_Pedidos.Name = "Q_Pedidos";
    Q_Pedido_Romaneio.Name = "Q_Pedido_Romaneio";
    DS_Pedidos = new ui::DataSource(this, "DS_Pedidos", &Q_Pedidos);
    DS_Pedido_Romaneio = new ui::DataSource(this, "DS_Pedido_Romaneio", &Q_Pedido_Romaneio);

    b_enviar = AddToolBarButton("b_enviar", "&Enviar Expedição");
    b_Romaneio = AddToolBarButton("b_Romaneio", "Romaneio");
    B_Filtrar = AddToolBarButton("B_Filtrar", "Filtrar");
    CHK_FiltroData = new ui::CheckBox(this, this, "CHK_FiltroData", "Data Entrega");
    CHK_FiltroData->SetBounds(8, 52, 100, 20);
    DataInicialFiltro = new ui::DateEdit(this, this, "DataInicialFiltro");
    DataInicialFiltro->SetBounds(110, 50, 100, 22);
    DataFinalFiltro = new ui::DateEdit(this, this, "DataFinalFiltro");
    DataFinalFiltro->SetBounds(214, 50, 100, 22);
    chkMeusPedidos = new ui::CheckBox(this, this, "chkMeusPedidos", "Visualizar Somente  meus Pedidos");
    chkMeusPedidos->SetBounds(330, 52, 220, 20);
    rdgNomeSocialRazaoSocial = new ui::RadioGroup(this, this, "rdgNomeSocialRazaoSocial", "Identificar clientes por");
    rdgNomeSocialRazaoSocial->SetItems({"Nome Fantasia", "Razão Social"});
    rdgNomeSocialRazaoSocial->SetColumns(2);
    rdgNomeSocialRazaoSocial->SetItemIndex(0);
    rdgNomeSocialRazaoSocial->SetBounds(556, 38, 236, 46);

    gbPedidos = new ui::GroupBox(this, this, "gbPedidos", "Pedidos");
    grid_Pedidos = new ui::Grid(this, gbPedidos, "grid_Pedidos");
    grid_Pedidos->SetDataSource(DS_Pedidos);
    grid_Pedidos->SetReadOnly(true);
    grid_Pedidos->SetMultiSelect(true);
    grid_Pedidos->SetHint(kSelecione);
    pnlBotoes = new ui::Panel(this, this, "pnlBotoes");
    Botao(b_Adiciona_Todos, this, pnlBotoes, "b_Adiciona_Todos", ">>", 4, 120, 40, 30);
    Botao(b_Adiciona, this, pnlBotoes, "b_Adiciona", ">", 4, 160, 40, 30);
    Botao(b_Remove_Todos, this, pnlBotoes, "b_Remove_Todos", "<<", 4, 220, 40, 30);
    Botao(b_Remove, this, pnlBotoes, "b_Remove", "<", 4, 260, 40, 30);
    gbRomaneio = new ui::GroupBox(this, this, "gbRomaneio", "Romaneio");
    grid_Romaneio = new ui::Grid(this, gbRomaneio, "grid_Romaneio");
    grid_Romaneio->SetDataSource(DS_Pedido_Romaneio);
    grid_Romaneio->SetReadOnly(true);
    grid_Romaneio->SetMultiSelect(true);
    pnlOrdem = new ui::Panel(this, this, "pnlOrdem");
    Botao(b_Sobe, this, pnlOrdem, "b_Sobe", "▲", 4, 160, 36, 30);
    Botao(b_Desce, this, pnlOrdem, "b_Desce", "▼", 4, 200, 36, 30);
    lblQuantidadePedidos = new ui::Label(this, this, "lblQuantidadePedidos", "Quantidade Pedidos");
    txtQuantidadePedidos = new ui::Label(this, this, "txtQuantidadePedidos", "0");
    lblPeso = new ui::Label(this, this, "lblPeso", "Peso");
    txtPeso = new ui::Label(this, this, "txtPeso", "0.000");
    lblObservacoes = new ui::Label(this, this, "lblObservacoes", "Observações");
    edtObservacoes = new ui::Edit(this, this, "edtObservacoes");

    auto coluna = [](ui::Grid* g, const char* campo, const char* titulo, int largura) { g->AddColumn(std::string("col_") + campo, campo, titulo, largura); };
    coluna(grid_Pedidos, "NUMERO_PEDIDO", "Pedido", 60);
    coluna(grid_Pedidos, "DATA_EMISSAO", "Emissão", 75);
    coluna(grid_Pedidos, "DATA_ENTREGA", "Entrega", 75);
    coluna(grid_Pedidos, "VALOR_TOTAL", "Valor", 80);
    coluna(grid_Pedidos, "CODIGO_CLIENTE", "Código", 50);
    coluna(grid_Pedidos, "FANTASIA", "Nome Fantasia Cliente", 150);
    coluna(grid_Pedidos, "LOCAL_ENTREGA", "Local de Entrega", 150);
    coluna(grid_Pedidos, "CODIGO_MODALIDADE_FRETE", "Frete", 40);
    coluna(grid_Pedidos, "CEP", "CEP", 70);
    coluna(grid_Pedidos, "CIDADE", "Cidade", 90);
    coluna(grid_Pedidos, "UF", "UF", 30);
    coluna(grid_Pedidos, "BAIRRO", "Bairro", 80);
    coluna(grid_Pedidos, "DESCRICAO_COMPOSICAO", "Tipo Comissão", 80);
    coluna(grid_Pedidos, "DATA_ENTREGA", "Previsão Embarque", 80);
    coluna(grid_Pedidos, "PESO_TOTAL_PEDIDO", "Peso Pedido", 80);
    coluna(grid_Romaneio, "ORDEM_CARREGAMENTO", "Ord.", 35);
    coluna(grid_Romaneio, "NUMERO_PEDIDO", "Pedido", 60);
    coluna(grid_Romaneio, "DATA_EMISSAO", "Emissão", 75);
    coluna(grid_Romaneio, "VALOR_TOTAL", "Valor", 80);
    coluna(grid_Romaneio, "CODIGO_CLIENTE", "Código", 50);
    coluna(grid_Romaneio, "FANTASIA", "Nome Fantasia Cliente", 150);
    coluna(grid_Romaneio, "LOCAL_ENTREGA", "Local de Entrega", 150);
    coluna(grid_Romaneio, "CODIGO_MODALIDADE_FRETE", "Frete", 40);
    coluna(grid_Romaneio, "DATA_ENTREGA", "Previsão Embarque", 80);
    coluna(grid_Romaneio, "CIDADE", "Cidade", 90);
    coluna(grid_Romaneio, "UF", "UF", 30);
    coluna(grid_Romaneio, "BAIRRO", "Bairro", 80);
    coluna(grid_Romaneio, "PESO_TOTAL_PEDIDO", "Peso Pedido", 80);
    for (ui::Grid* g : {grid_Pedidos, grid_Romaneio}) {
        g->ColumnByFieldName("VALOR_TOTAL")->DisplayFormat = ",0.00";
        g->ColumnByFieldName("PESO_TOTAL_PEDIDO")->DisplayFormat = "###,###0.000";
    }

    ui::InheritedFirst(OnCreate, [this] { FormCreate(); });
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    b_Adiciona_Todos->OnClick = [this] { b_Adiciona_TodosClick(); };
    b_Adiciona->OnClick = [this] { b_AdicionaClick(); };
    grid_Pedidos->OnDblClick = [this] { b_AdicionaClick(); };
    b_Remove->OnClick = [this] { b_RemoveClick(); };
    b_Remove_Todos->OnClick = [this] { b_Remove_TodosClick(); };
    b_Sobe->OnClick = [this] { b_SobeClick(); };
    b_Desce->OnClick = [this] { b_DesceClick(); };
    b_enviar->OnClick = [this] { b_EnviarClick(); };
    b_Romaneio->OnClick = [this] { b_RomaneioClick(); };
    chkMeusPedidos->OnClick = [this] { chkMeusPedidosClick(); };
    CHK_FiltroData->OnClick = [this] { CHK_FiltroDataClick(); };
    B_Filtrar->OnClick = [this] { B_FiltrarClick(); };
    grid_Pedidos->OnTitleClick = [this](ui::GridColumn* c) { CliqueTitulo(Q_Pedidos, c); };
    rdgNomeSocialRazaoSocial->OnClick = [this] { rdgNomeSocialRazaoSocialPropertiesChange(); };
    Q_Pedidos.AfterOpen = [this](db::DataSet&) { Q_PedidosAfterOpen(); };
    Q_Pedido_Romaneio.AfterOpen = [this](db::DataSet&) { Q_Pedido_RomaneioAfterOpen(); };
    Q_Pedido_Romaneio.AfterScroll = [this](db::DataSet&) { Q_Pedido_RomaneioAfterScroll(); };
    b_enviar->SetEnabled(false);
    // "&Enviar Expedição" is wider than the common button.
    for (int i = 0; i < ToolBar1->ControlCount(); ++i)
        if (auto* botao = dynamic_cast<ui::SpeedButton*>(ToolBar1->Controls(i))) framework::FitToolButton(botao);
    framework::ArrangeToolBar(ToolBar1);
    AjustaLayout();
}

TF_AdicionaPedidoRomaneio::~TF_AdicionaPedidoRomaneio() {
    Q_Pedidos.AfterOpen = nullptr;
    Q_Pedido_Romaneio.AfterOpen = nullptr;
    Q_Pedido_Romaneio.AfterScroll = nullptr;
    if (F_AdicionaPedidoRomaneio == this) F_AdicionaPedidoRomaneio = nullptr;
}

void TF_AdicionaPedidoRomaneio::FormCreate() { setWindowState(windowState() | Qt::WindowMaximized); }

void TF_AdicionaPedidoRomaneio::resizeEvent(QResizeEvent* e) {
    TF_Single_Form5::resizeEvent(e);
    AjustaLayout();
}

void TF_AdicionaPedidoRomaneio::AjustaLayout() {
    const int largura = width() > 0 ? width() : 1280, altura = height() > 0 ? height() : 720;
    const int direita = 44, meio = 48, topo = 88, rodape = 60;
    const int esquerda = (largura - direita - meio) / 2;
    gbPedidos->SetBounds(0, topo, esquerda, altura - topo - rodape);
    grid_Pedidos->SetBounds(4, 18, esquerda - 8, altura - topo - rodape - 22);
    pnlBotoes->SetBounds(esquerda, topo, meio, altura - topo - rodape);
    gbRomaneio->SetBounds(esquerda + meio, topo, esquerda - 10, altura - topo - rodape);
    grid_Romaneio->SetBounds(4, 18, esquerda - 18, altura - topo - rodape - 22);
    pnlOrdem->SetBounds(esquerda + meio + esquerda - 10, topo, direita, altura - topo - rodape);
    const int base = altura - rodape + 6;
    lblQuantidadePedidos->SetBounds(esquerda + meio, base, 120, 18);
    txtQuantidadePedidos->SetBounds(esquerda + meio + 122, base, 60, 18);
    lblPeso->SetBounds(esquerda + meio + 190, base, 40, 18);
    txtPeso->SetBounds(esquerda + meio + 232, base, 160, 18);
    lblObservacoes->SetBounds(esquerda + meio, base + 24, 80, 18);
    edtObservacoes->SetBounds(esquerda + meio + 82, base + 22, esquerda - 10 - 82 - 2, 22);
}

std::pair<core::DateTime, core::DateTime> TF_AdicionaPedidoRomaneio::PeriodoLista() const {
    db::Query& m = F_DigitacaoPedido->MainTable;
    return {m.ParamByName("DATA").Value().toDateTime(), m.ParamByName("DATA_FINAL").Value().toDateTime()};
}

std::string TF_AdicionaPedidoRomaneio::ModeloPedidos(bool porRegiao, bool filtroData) const {
    return romaneio_sql::ModeloPedidos({Tag(), porRegiao, filtroData, false});
}

std::string TF_AdicionaPedidoRomaneio::SqlPedidoRomaneio() const { return romaneio_sql::PedidoRomaneio(Tag(), false); }

// ---- A. Opening ----

void TF_AdicionaPedidoRomaneio::FormShow() {
    existe_romaneio = false;
    FIsRegiao = FIsEquipe = false;
    if (vFiltro_digitacao_pedido != "R") FIsEquipe = true;
    else FIsRegiao = true;
    FSQLRomaneio = ModeloPedidos(FIsRegiao, false);
    Q_Pedidos.Close();
    Q_Pedidos.SQL().setText(FSQLRomaneio);
    SubstituiTextoSQL(Q_Pedidos, "/*FILTRO_PEDIDOS*/", filtroPedidos);
    AtribuiParametrosPedidos();
    ReabrePedidos();
    HabilitaBotaoRomaneio();
    if (UsaMeusPedidos()) {
        db::Query& permissao = F_DigitacaoPedido->Q_VerificaPermissao;
        const bool soMeus = permissao.Active() && permissao.FieldByName("VISUALIZA_PEDIDOS_USUARIO").AsInteger() == 1;
        chkMeusPedidos->SetChecked(soMeus);
        chkMeusPedidos->SetEnabled(!soMeus);
    } else {
        chkMeusPedidos->SetVisible(false);
    }
    DataInicialFiltro->SetEnabled(CHK_FiltroData->Checked());
    DataFinalFiltro->SetEnabled(CHK_FiltroData->Checked());
    B_Filtrar->SetEnabled(CHK_FiltroData->Checked());
    if (UsaMeusPedidos()) rdgNomeSocialRazaoSocialPropertiesChange();
    SaiMontagem();
}

void TF_AdicionaPedidoRomaneio::AtribuiParametrosPedidos() {
    db::Params& p = Q_Pedidos.Params();
    if (FIsEquipe && p.FindParam("CODIGO_EQUIPE_VENDA")) p.ParamByName("CODIGO_EQUIPE_VENDA") = core::Variant(TiraEspacos(F_DigitacaoPedido->EqpVenda()));
    if (FIsRegiao && p.FindParam("SEQUENCIAL_REGIAO_VENDA")) {
        const std::string texto = F_DigitacaoPedido->RegVenda();
        if (texto.empty() || !std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw core::Exception("'" + texto + "' não é uma região de venda válida.");
        p.ParamByName("SEQUENCIAL_REGIAO_VENDA") = core::Variant(std::stod(texto));
    }
    p.ParamByName("CODIGO_EMPRESA") = core::Variant(F_DigitacaoPedido->EmpresaSelecionada());
    const auto periodo = PeriodoLista();
    p.ParamByName("DATA") = core::Variant(periodo.first);
    p.ParamByName("DATA_FINAL") = core::Variant(periodo.second);
    if (p.FindParam("FILTRAR_DATA")) {
        const bool chave2 = ValorConsulta("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2", {}).toInt64() > 0;
        p.ParamByName("FILTRAR_DATA") = core::Variant(TestaFiltroPedidos() && chave2 ? 0 : 1);
    }
}

void TF_AdicionaPedidoRomaneio::ReabrePedidos() {
    Q_Pedidos.Close();
    AtribuiParametrosPedidos();
    // The own-orders parameter (before every opening).
    if (db::Param* p = Q_Pedidos.Params().FindParam("VISUALIZA_PEDIDOS_USUARIO")) {
        db::Query& permissao = F_DigitacaoPedido->Q_VerificaPermissao;
        if (!permissao.Active()) {
            permissao.ParamByName("USERNAME") = core::Variant(RetornaUsuario());
            permissao.Open();
        }
        *p = core::Variant(chkMeusPedidos->Checked() ? 1 : 0);
    }
    Q_Pedidos.Open();
}

void TF_AdicionaPedidoRomaneio::ReabreRomaneio() {
    Q_Pedido_Romaneio.Close();
    if (Q_Pedido_Romaneio.SQL().empty()) Q_Pedido_Romaneio.SQL().setText(SqlPedidoRomaneio());
    Q_Pedido_Romaneio.ParamByName("CODIGO_EMPRESA") = core::Variant(F_DigitacaoPedido->EmpresaSelecionada());
    Q_Pedido_Romaneio.ParamByName("ROMANEIO") = core::Variant(sequencial_romaneio.empty() ? 0.0 : std::stod(sequencial_romaneio));
    Q_Pedido_Romaneio.Open();
    txtQuantidadePedidos->SetCaption(Q_Pedido_Romaneio.IsEmpty() ? "0" : Q_Pedido_Romaneio.FieldByName("QUANTIDADE_REGISTROS").AsString());
}

void TF_AdicionaPedidoRomaneio::Q_PedidosAfterOpen() {
    const bool tem = !Q_Pedidos.IsEmpty();
    b_Adiciona->SetEnabled(tem);
    b_Adiciona_Todos->SetEnabled(tem);
}

void TF_AdicionaPedidoRomaneio::Q_Pedido_RomaneioAfterOpen() {
    const bool tem = !Q_Pedido_Romaneio.IsEmpty();
    b_Remove->SetEnabled(tem);
    b_Remove_Todos->SetEnabled(tem);
    Q_Pedido_RomaneioAfterScroll();
}

void TF_AdicionaPedidoRomaneio::Q_Pedido_RomaneioAfterScroll() {
    if (!Q_Pedido_Romaneio.Active() || Q_Pedido_Romaneio.IsEmpty()) {
        b_Sobe->SetEnabled(false);
        b_Desce->SetEnabled(false);
        return;
    }
    const bool semLotes = Q_Pedido_Romaneio.FieldByName("QDTE_EXPEDIDO").AsFloat() <= 0;
    b_Remove->SetEnabled(semLotes);
    b_Remove_Todos->SetEnabled(semLotes);
    const auto atual = Q_Pedido_Romaneio.FieldByName("ORDEM_CARREGAMENTO").AsInteger();
    b_Sobe->SetEnabled(atual != 1);
    b_Desce->SetEnabled(atual != MaiorOrdemCarregamento());
}

void TF_AdicionaPedidoRomaneio::HabilitaBotaoRomaneio() {
    const bool existe = ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE USUARIO_VISTO = USER AND EXPEDIDO = 0", {}).toInt64() > 0;
    b_Romaneio->SetVisible(existe);
    b_Romaneio->SetEnabled(existe);
}

void TF_AdicionaPedidoRomaneio::EntraMontagem() {
    B_Sair->SetEnabled(false);
    b_enviar->SetEnabled(true);
}

void TF_AdicionaPedidoRomaneio::SaiMontagem() {
    B_Sair->SetEnabled(true);
    b_enviar->SetEnabled(false);
}

int TF_AdicionaPedidoRomaneio::MaiorOrdemCarregamento() {
    if (sequencial_romaneio.empty()) return 0;
    return static_cast<int>(ValorConsulta(Q_OrdemCarregamento, {{"sequencial_romaneio", core::Variant(std::stod(sequencial_romaneio))}}).toInt64());
}

std::string TF_AdicionaPedidoRomaneio::BuscaObjetoCusto(double pedido) {
    core::Variant v = ValorConsulta("SELECT /*PRG# 0231*/ C.CODIGO_OBJETO_CUSTO FROM ORVEK_VEN.PEDIDO P"
                            " JOIN ORVEK_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO"
                            " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                            {{"SEQUENCIAL_PEDIDO", core::Variant(pedido)}});
    return v.isNull() ? std::string() : v.toString();
}

void TF_AdicionaPedidoRomaneio::AtualizaOrdemCarregamento(double pedido, int posicao) {
    AlteraRomaneio([&] {
        ExecutaComando("UPDATE /*PRG# 0231*/ ORVEK_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :ORDEM_CARREGAMENTO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                {{"ORDEM_CARREGAMENTO", core::Variant(posicao)}, {"SEQUENCIAL_PEDIDO", core::Variant(pedido)}});
    });
}

// ---- Changes of the load list ----

void TF_AdicionaPedidoRomaneio::VerificaRomaneioLivre(bool envio) {
    if (sequencial_romaneio.empty() || RomaneioPendente()) return;
    const core::Variant romaneio(std::stod(sequencial_romaneio));
    db::Query atual("Data_Base");
    atual.SQL().setText("SELECT NVL(EXPEDIDO, 0) EXPEDIDO, NUMERO_LACRE FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R FOR UPDATE");
    atual.ParamByName("R") = romaneio;
    atual.Open();
    if (atual.IsEmpty())
        throw Recusa{"O romaneio " + sequencial_romaneio + " foi excluído por outro usuário" +
                         (envio ? " e não foi enviado para a expedição." : "."),
                     ui::MsgDlgType::Warning, true};
    const bool expedido = atual.FieldByName("EXPEDIDO").AsInteger() == 1;
    if (expedido && (envio || !expedidoLido_))
        throw Recusa{"O romaneio " + sequencial_romaneio + " já foi enviado para a expedição por outro usuário.", ui::MsgDlgType::Warning, true};
    if (expedido && !atual.FieldByName("NUMERO_LACRE").IsNull())
        throw Recusa{"O romaneio " + sequencial_romaneio + " já foi lacrado pela expedição.", ui::MsgDlgType::Warning, true};
    if (envio && ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R", {{"R", romaneio}}).toInt64() == 0)
        throw Recusa{"O romaneio " + sequencial_romaneio + " não possui pedidos e não foi enviado para a expedição.", ui::MsgDlgType::Warning, false};
}

void TF_AdicionaPedidoRomaneio::AlteraRomaneio(const std::function<void()>& passos, bool envio) {
    // Inside a change already running: its transaction and its check hold.
    if (alterando_ > 0) {
        passos();
        return;
    }
    // The plug-in's own "Data_Base": the process's default session is the host's.
    db::Database& base = db::ModuleSession().DatabaseByName("Data_Base");
    // Only a transaction started here is committed or rolled back here: work the host left
    // pending stays the host's.
    const bool propria = !base.InTransaction();
    const bool pendente = RomaneioPendente();
    struct Profundidade {
        int& n;
        explicit Profundidade(int& v) : n(v) { ++n; }
        ~Profundidade() { --n; }
    };
    Recusa recusa;
    try {
        Profundidade p(alterando_);
        if (propria) base.StartTransaction();
        VerificaRomaneioLivre(envio);
        passos();
        // A block that commits itself (the moves) leaves no transaction to commit.
        if (propria && base.InTransaction()) base.Commit();
        return;
    } catch (Recusa& r) {
        recusa = std::move(r);
    } catch (...) {
        if (propria && base.InTransaction()) base.Rollback();
        if (pendente) novo_ = {};
        throw;
    }
    // The message waits for the user only once nothing is held.
    if (propria && base.InTransaction()) base.Rollback();
    if (pendente) novo_ = {};
    if (!recusa.texto.empty()) ui::MessageDlg(recusa.texto, recusa.tipo, ui::mbOK);
    if (recusa.perdido) {
        perdido_ = true;
        if (!envio) DescartaRomaneio();
    } else if (pendente) {
        DescartaRomaneio();
    }
    throw core::Abort();
}

void TF_AdicionaPedidoRomaneio::GravaRomaneioNovo() {
    if (!RomaneioPendente()) return;
    ExecutaComando(I_Romaneio, {{"SEQUENCIAL_ROMANEIO", novo_.numero},
                                {"CODIGO_EMPRESA", novo_.empresa},
                                {"DATA_SAIDA", novo_.dataSaida},
                                {"SEQUENCIAL_REGIAO_VENDA", novo_.regiao},
                                {"USUARIO_VISTO", core::Variant(RetornaUsuario())},
                                {"CODIGO_OBJETO_CUSTO", novo_.objeto},
                                {"CODIGO_MODALIDADE_FRETE", novo_.frete}});
    novo_ = {};
}

std::string TF_AdicionaPedidoRomaneio::ObjetoCustoRomaneio() {
    if (RomaneioPendente()) return novo_.objeto.isNull() ? std::string() : novo_.objeto.toString();
    const core::Variant v = ValorConsulta("SELECT CODIGO_OBJETO_CUSTO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                                          {{"R", core::Variant(std::stod(sequencial_romaneio))}});
    return v.isNull() ? std::string() : v.toString();
}

void TF_AdicionaPedidoRomaneio::DescartaRomaneio() {
    novo_ = {};
    Q_Pedido_Romaneio.Close();
    sequencial_romaneio.clear();
    txtQuantidadePedidos->SetCaption("0");
    txtPeso->SetCaption("0.000");
    gbRomaneio->SetCaption("Romaneio");
    SaiMontagem();
    HabilitaBotaoRomaneio();
    perdido_ = false;
    expedidoLido_ = false;
    if (F_DigitacaoPedido) ReabrePedidos();
}

bool TF_AdicionaPedidoRomaneio::SaiMantendoRomaneio() {
    return ui::MessageDlg("O romaneio " + sequencial_romaneio +
                              " não pôde ser enviado para a expedição nem esvaziado. Deseja sair mantendo o romaneio como está, sem enviá-lo?"
                              " Ele poderá ser enviado depois pelo botão \"Romaneio\" por um usuário com permissão.",
                          ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes;
}

// ---- B. Creating or choosing the load list ----

bool TF_AdicionaPedidoRomaneio::CriaRomaneio() {
    auto campo = [this](const char* nome) { return Q_Pedidos.FieldByName(nome).Value(); };
    core::Variant frete = campo("CODIGO_MODALIDADE_FRETE");
    if (frete.isNull()) {
        frete = ValorConsulta("SELECT FRETE_PADRAO FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", campo("CODIGO_EMPRESA")}});
        if (frete.isNull()) frete = core::Variant("0");
    }
    db::Query& permissao = F_DigitacaoPedido->Q_VerificaPermissao;
    const bool podeEscolher = permissao.Active() && permissao.FieldByName("ALTERAR_PEDIDOS").AsInteger() == 1;
    if (podeEscolher && ui::MessageDlg("Deseja gerar um novo romaneio? ", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) {
        auto* seletor = ui::CreateForm<TF_DigitacaoPedidoSelecionaRomaneio>(this);
        seletor->vFiltroDigitacaoPedido = vFiltro_digitacao_pedido;
        seletor->destino = this;
        try {
            seletor->ShowModal();
        } catch (...) {
            seletor->Free();
            throw;
        }
        const bool cancelou = seletor->cancela;
        seletor->Free();
        if (cancelou || sequencial_romaneio.empty()) return false;
        if (!ValidaRomaneioRoteirizado(sequencial_romaneio)) return false;
        expedidoLido_ = ValorConsulta("SELECT NVL(EXPEDIDO, 0) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                                      {{"R", core::Variant(std::stod(sequencial_romaneio))}})
                            .toInt64() == 1;
        if (ValorConsulta(Q_Marchant, {{"SEQUENCIAL_ROMANEIO", core::Variant(std::stod(sequencial_romaneio))}}).toInt64() > 0) {
            ui::MessageDlg(kErroMarchant, ui::MsgDlgType::Error, ui::mbOK);
            sequencial_romaneio.clear();
            return false;
        }
        return true;
    }
    const double numero = ProximaSequencia("Orvek_Ven.SQ_Romaneio");
    sequencial_romaneio = Chave(numero);
    const std::string objeto = BuscaObjetoCusto(campo("SEQUENCIAL_PEDIDO").toDouble());
    expedidoLido_ = false;
    // Written with its first orders (GravaRomaneioNovo): an add that includes none leaves none.
    novo_ = {core::Variant(numero), campo("CODIGO_EMPRESA"), campo("DATA_EMISSAO"), campo("SEQUENCIAL_REGIAO_VENDA"), core::Variant(objeto),
             core::Variant(frete.toString())};
    return true;
}

bool TF_AdicionaPedidoRomaneio::PodeAlterarRoteirizado(const std::string& romaneio, std::string& roteirizador) {
    db::Query q("Data_Base");
    q.SQL().setText(Q_VerificaRoteirizacao);
    q.ParamByName("SEQUENCIAL_ROMANEIO") = core::Variant(std::stod(romaneio));
    q.ParamByName("CODIGO_EMPRESA") = core::Variant(F_DigitacaoPedido->EmpresaSelecionada());
    q.Open();
    roteirizador = q.FieldByName("ROTEIRIZADOR").AsString();
    if (q.FieldByName("POSSUI_ROTEIRIZACAO").AsInteger() != 1) return true;
    const core::Variant permite = RetornaValorCampo("ORVEK_RH.FUNCIONARIO", "PERMITE_ALTERAR_ROM_INTEGRADO", "USERNAME", RetornaUsuario());
    return permite.toInt64() == 1;
}

bool TF_AdicionaPedidoRomaneio::ValidaRomaneioRoteirizado(const std::string& romaneio) {
    std::string roteirizador;
    if (PodeAlterarRoteirizado(romaneio, roteirizador)) return true;
    ui::MessageDlg("Atenção! Usuário sem permissão para alterar a carga de um romaneio que já foi integrado no " + roteirizador + "! Verifique!",
                   ui::MsgDlgType::Warning, ui::mbOK);
    return false;
}

// The add, remove and move buttons stay locked on a load list handed to the route planner for
// a user without the right to change it.
void TF_AdicionaPedidoRomaneio::HabilitaBotoesRoteirizacao(const std::string& romaneio) {
    std::string roteirizador;
    const bool pode = PodeAlterarRoteirizado(romaneio, roteirizador);
    for (auto* b : {b_Adiciona, b_Adiciona_Todos, b_Remove, b_Remove_Todos, b_Sobe, b_Desce}) b->SetEnabled(pode);
}

// ---- C, D, E. Adding ----

bool TF_AdicionaPedidoRomaneio::EhMarchant() const {
    return Q_Pedidos.FieldByName("COMPOSICAO").AsString() == "R" && Q_Pedidos.FieldByName("QTDE_MARCHANT").AsFloat() > 0;
}

void TF_AdicionaPedidoRomaneio::LimpaListaInclusao() {
    clausula_in.clear();
    count = 0;
    sequencialPedidosIncluir.clear();
}

void TF_AdicionaPedidoRomaneio::b_AdicionaClick() {
    LimpaListaInclusao();
    std::vector<int> linhas = grid_Pedidos->SelectedRows();
    if (linhas.empty()) {
        ui::MessageDlg(kSelecione, ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    const int focada = grid_Pedidos->FocusedRow();
    const double focado = grid_Pedidos->Value(focada, "SEQUENCIAL_PEDIDO").toDouble();
    std::vector<double> selecionados, marchant;
    for (int r : linhas) {
        Q_Pedidos.SetRecNo(r + 1);
        const double chave = Q_Pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat();
        selecionados.push_back(chave);
        if (EhMarchant()) marchant.push_back(chave);
    }
    grid_Pedidos->SetFocusedRow(focada);
    try {
        AdicionaSelecionados(selecionados, marchant, focado);
    } catch (...) {
        if (RomaneioPendente()) DescartaRomaneio();
        throw;
    }
}

namespace {
std::string TextoMarchant(const std::vector<double>& marchant) {
    std::string texto;
    for (double m : marchant) texto += Chave(m) + ", ";
    return texto;
}
}  // namespace

void TF_AdicionaPedidoRomaneio::AdicionaSelecionados(const std::vector<double>& selecionados, const std::vector<double>& marchant, double focado) {
    std::vector<double> outros;
    for (double s : selecionados)
        if (std::find(marchant.begin(), marchant.end(), s) == marchant.end()) outros.push_back(s);
    const std::string aviso = " É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant! Os pedidos: " +
                              TextoMarchant(marchant) + "não serão incluidos no romaneio!";
    if (!RomaneioAberto()) {
        ordem = 1;
        sequencial_romaneio.clear();
        if (marchant.size() > 1 && outros.empty()) {
            ui::MessageDlg(kErroMarchant, ui::MsgDlgType::Error, ui::mbOK);
            throw core::Abort();
        }
        if (!marchant.empty() && !outros.empty()) ui::MessageDlg(aviso, ui::MsgDlgType::Information, ui::mbOK);
        Q_Pedidos.Locate("SEQUENCIAL_PEDIDO", core::Variant(focado));
        if (!CriaRomaneio()) throw core::Abort();
        gbRomaneio->SetCaption(" Romaneio Número - " + sequencial_romaneio);
    } else {
        ReabreRomaneio();
        if (!Q_Pedido_Romaneio.IsEmpty() && Q_Pedido_Romaneio.FieldByName("MARCHANT").AsFloat() > 0) {
            ui::MessageDlg("O Romaneio já possui um representante Marchant. Crie um novo Romaneio!! ", ui::MsgDlgType::Information, ui::mbOK);
            throw core::Abort();
        }
        if (std::find(marchant.begin(), marchant.end(), focado) != marchant.end()) {
            ui::MessageDlg(aviso, ui::MsgDlgType::Information, ui::mbOK);
            if (outros.empty()) throw core::Abort();
        }
    }
    // The others, or the single Marchant order when it came alone.
    const std::vector<double>& lista = outros.empty() ? marchant : outros;
    ordem_carregamento = MaiorOrdemCarregamento();
    for (double chave : lista) {
        if (existe_romaneio) AtualizaOrdemCarregamento(chave, ordem_carregamento + 1);
        clausula_in += (clausula_in.empty() ? "" : ",") + Chave(chave);
        sequencialPedidosIncluir.push_back(chave);
        ++ordem_carregamento;
    }
    count = static_cast<int>(lista.size());
    IncluiPedidosRomaneio(count, 0);
    ReabrePedidos();
    ReabreRomaneio();
    if (!existe_romaneio) Renumera();
    AtualizaPeso();
    EntraMontagem();
    ReabreRomaneio();
    InformaIgnorados();
}

void TF_AdicionaPedidoRomaneio::b_Adiciona_TodosClick() {
    try {
        AdicionaTodos();
    } catch (...) {
        if (RomaneioPendente()) DescartaRomaneio();
        throw;
    }
}

void TF_AdicionaPedidoRomaneio::AdicionaTodos() {
    LimpaListaInclusao();
    ReabrePedidos();
    if (Q_Pedidos.IsEmpty()) return;
    std::vector<double> outros, marchant;
    for (Q_Pedidos.First(); !Q_Pedidos.Eof(); Q_Pedidos.Next()) (EhMarchant() ? marchant : outros).push_back(Q_Pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
    Q_Pedidos.First();
    const std::string aviso = " É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant! Os pedidos: " +
                              TextoMarchant(marchant) + "não serão incluidos no romaneio!";
    if (!RomaneioAberto()) {
        if (marchant.size() > 1 && outros.empty()) {
            ui::MessageDlg(kErroMarchant, ui::MsgDlgType::Error, ui::mbOK);
            throw core::Abort();
        }
        if (!marchant.empty() && !outros.empty()) ui::MessageDlg(aviso, ui::MsgDlgType::Information, ui::mbOK);
        sequencial_romaneio.clear();
        if (!CriaRomaneio()) throw core::Abort();
        gbRomaneio->SetCaption(" Romaneio Número - " + sequencial_romaneio);
        ordem_carregamento = MaiorOrdemCarregamento();
        const std::vector<double>& lista = outros.empty() ? marchant : outros;
        for (double chave : lista) {
            AtualizaOrdemCarregamento(chave, ++ordem_carregamento);
            clausula_in += (clausula_in.empty() ? "" : ",") + Chave(chave);
            sequencialPedidosIncluir.push_back(chave);
        }
        count = static_cast<int>(lista.size());
        IncluiPedidosRomaneio(count, 0);
        ReabrePedidos();
        ReabreRomaneio();
        if (!existe_romaneio) Renumera();
    } else {
        ReabreRomaneio();
        if (!Q_Pedido_Romaneio.IsEmpty() && Q_Pedido_Romaneio.FieldByName("MARCHANT").AsFloat() > 0) {
            ui::MessageDlg("O Romaneio já possui um representante Marchant. Crie um novo Romaneio!! ", ui::MsgDlgType::Information, ui::mbOK);
            throw core::Abort();
        }
        if (EhMarchant()) {
            ui::MessageDlg(aviso, ui::MsgDlgType::Information, ui::mbOK);
            if (outros.empty()) throw core::Abort();
        }
        ordem_carregamento = MaiorOrdemCarregamento();
        for (double chave : outros) {
            ReabreRomaneio();
            int posicao = ordem_carregamento + 1;
            if (!existe_romaneio) {
                Q_Pedido_Romaneio.Last();
                posicao = static_cast<int>(Q_Pedido_Romaneio.FieldByName("ORDEM_CARREGAMENTO").AsInteger()) + 1;
                ordem_carregamento = posicao - 1;
            }
            AtualizaOrdemCarregamento(chave, posicao);
            LimpaListaInclusao();
            sequencialPedidosIncluir.push_back(chave);
            count = 1;
            IncluiPedidosRomaneio(1, 0);
            ++ordem_carregamento;
        }
        ReabrePedidos();
    }
    AtualizaPeso();
    EntraMontagem();
    ReabreRomaneio();
    InformaIgnorados();
}

// ---- F. Including ----

void TF_AdicionaPedidoRomaneio::IncluiPedidosRomaneio(int quantidade, int ordemCarregamento) {
    pedidosIgnorados.clear();
    const core::Variant romaneio(std::stod(sequencial_romaneio));
    // Nobody is asked about a load list another desk sent or deleted.
    AlteraRomaneio([] {});
    // The overdue-customer questions come first: no transaction waits for their answers.
    struct Aceito {
        double pedido;
        std::string usuario;
        core::DateTime data;
    };
    std::vector<Aceito> aceitos;
    for (int i = 0; i < quantidade && i < static_cast<int>(sequencialPedidosIncluir.size()); ++i) {
        const double pedido = sequencialPedidosIncluir[static_cast<size_t>(i)];
        if (!Q_Pedidos.Locate("SEQUENCIAL_PEDIDO", core::Variant(pedido))) {
            pedidosIgnorados.push_back(pedido);
            continue;
        }
        const double cliente = Q_Pedidos.FieldByName("CODIGO_CLIENTE").AsFloat();
        const double empresa = Q_Pedidos.FieldByName("CODIGO_EMPRESA").AsFloat();
        if (!F_DigitacaoPedido->validaClienteInadimplenteRomaneio(empresa, cliente)) continue;
        aceitos.push_back({pedido, F_DigitacaoPedido->usuarioInclusaoRomaneio, F_DigitacaoPedido->dataInclusaoRomaneio});
    }
    const bool novo = RomaneioPendente();
    AlteraRomaneio([&] {
        GravaRomaneioNovo();
        int incluidos = 0;
        for (const Aceito& a : aceitos) {
            db::Query q("Data_Base");
            q.SQL().setText(ordemCarregamento > 0 ? U_IncluiPedidoOrdem : U_IncluiPedido);
            q.ParamByName("SEQUENCIAL_ROMANEIO") = romaneio;
            if (ordemCarregamento > 0) q.ParamByName("ORDEM_CARREGAMENTO") = core::Variant(ordemCarregamento);
            q.ParamByName("USUARIO_INCLUSAO_ROMANEIO") = core::Variant(a.usuario);
            q.ParamByName("DATA_INCLUSAO_ROMANEIO") = core::Variant(a.data);
            q.ParamByName("SEQUENCIAL_PEDIDO") = core::Variant(a.pedido);
            q.ExecSQL();
            if (q.RowsAffected() == 0) pedidosIgnorados.push_back(a.pedido);
            else ++incluidos;
        }
        // Other load lists took every order: the new load list is not made at all.
        if (novo && incluidos == 0 && !pedidosIgnorados.empty()) {
            std::string lista;
            for (double p : pedidosIgnorados) lista += (lista.empty() ? "" : ", ") + Chave(p);
            pedidosIgnorados.clear();
            throw Recusa{"Os pedidos " + lista + " já foram incluídos em outro romaneio e não foram incluídos neste. Nenhum romaneio foi gerado.",
                         ui::MsgDlgType::Information, false};
        }
    });
}

void TF_AdicionaPedidoRomaneio::InformaIgnorados() {
    if (pedidosIgnorados.empty()) return;
    std::string lista;
    for (double p : pedidosIgnorados) lista += (lista.empty() ? "" : ", ") + Chave(p);
    pedidosIgnorados.clear();
    ui::MessageDlg("Os pedidos " + lista + " já foram incluídos em outro romaneio e não foram incluídos neste.",
                   ui::MsgDlgType::Information, ui::mbOK);
}

void TF_AdicionaPedidoRomaneio::Renumera() {
    std::vector<double> chaves = ChavesRomaneio();
    AlteraRomaneio([&] {
        for (size_t i = 0; i < chaves.size(); ++i) AtualizaOrdemCarregamento(chaves[i], static_cast<int>(i) + 1);
    });
    ReabreRomaneio();
}

std::vector<double> TF_AdicionaPedidoRomaneio::ChavesRomaneio() {
    std::vector<double> chaves;
    if (!Q_Pedido_Romaneio.Active()) return chaves;
    for (Q_Pedido_Romaneio.First(); !Q_Pedido_Romaneio.Eof(); Q_Pedido_Romaneio.Next())
        chaves.push_back(Q_Pedido_Romaneio.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
    Q_Pedido_Romaneio.First();
    return chaves;
}

std::string TF_AdicionaPedidoRomaneio::PesoRomaneio() {
    return FormataPeso(ValorConsulta("SELECT NVL(SUM(ORVEK_VEN.CALCULA_PESO_ITENS_PEDIDO(SEQUENCIAL_PEDIDO)), 0) FROM ORVEK_VEN.PEDIDO"
                             " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                             {{"SEQUENCIAL_ROMANEIO", core::Variant(std::stod(sequencial_romaneio))}})
                           .toDouble());
}

void TF_AdicionaPedidoRomaneio::AtualizaPeso() {
    ReabreRomaneio();
    clausula_in.clear();
    for (double c : ChavesRomaneio()) clausula_in += (clausula_in.empty() ? "" : ",") + Chave(c);
    if (!clausula_in.empty()) txtPeso->SetCaption(PesoRomaneio());
}

// ---- G. Removing ----

void TF_AdicionaPedidoRomaneio::b_RemoveClick() { RemovePedidos(false); }
void TF_AdicionaPedidoRomaneio::b_Remove_TodosClick() { RemovePedidos(true); }

void TF_AdicionaPedidoRomaneio::RemovePedidos(bool todos) {
    if (!RomaneioAberto()) return;
    LimpaClausulaIn(0);
    if (todos) grid_Romaneio->SelectAll();
    std::vector<int> linhas = grid_Romaneio->SelectedRows();
    if (linhas.empty()) {
        ui::MessageDlg(kSelecione, ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    std::sort(linhas.begin(), linhas.end());
    std::vector<double> chaves;
    for (int r : linhas) {
        // Remove-all leaves the orders with shipped lots on the load list.
        if (todos && grid_Romaneio->Value(r, "ITEM_EXPEDIDO").toDouble() > 0) continue;
        const double chave = grid_Romaneio->Value(r, "SEQUENCIAL_PEDIDO").toDouble();
        if (RecusaRemoverFaturado() && grid_Romaneio->Value(r, "SITUACAO").toString() == "F") {
            ui::MessageDlg("Operação não Permitida! O Pedido (" + Chave(chave) + "), está Faturado!", ui::MsgDlgType::Error, ui::mbOK);
            throw core::Abort();
        }
        chaves.push_back(chave);
    }
    for (double c : chaves) InsereClausulaIn(0, core::Variant(c));
    // The removal and the deletion of the emptied load list are one change: its conditions
    // keep a load list that still has orders or shipping rows.
    AlteraRomaneio([&] {
        ExecutaComando(U_RemovePedidos, {});
        ExecutaComando(D_Romaneio, {{"SEQUENCIAL_ROMANEIO", core::Variant(std::stod(sequencial_romaneio))}});
    });
    ReabrePedidos();
    ReabreRomaneio();
    if (!todos && !Q_Pedido_Romaneio.IsEmpty()) {
        AtualizaPeso();
        Renumera();
    }
    if (todos || Q_Pedido_Romaneio.IsEmpty()) {
        Q_Pedido_Romaneio.Close();
        txtQuantidadePedidos->SetCaption("0");
        txtPeso->SetCaption("0.000");
        gbRomaneio->SetCaption("Romaneio");
        SaiMontagem();
        HabilitaBotaoRomaneio();
        sequencial_romaneio.clear();
    }
    LimpaClausulaIn(0);
}

// ---- H. Moving ----

void TF_AdicionaPedidoRomaneio::MoveOrdem(const char* rotina) {
    if (!RomaneioAberto() || Q_Pedido_Romaneio.IsEmpty()) return;
    const core::Variant pedido = Q_Pedido_Romaneio.FieldByName("SEQUENCIAL_PEDIDO").Value();
    // The block commits the move, and with it the check's lock.
    AlteraRomaneio([&] {
        db::Query q("Data_Base");
        q.SQL().setText(std::string("BEGIN\n") + rotina + "(:SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO);\nCOMMIT;\nEND;");
        q.ParamByName("SEQUENCIAL_ROMANEIO") = core::Variant(std::stod(sequencial_romaneio));
        q.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
        q.ExecSQL();
    });
    movido_ = pedido;
    ReposicionaRegistro();
}

void TF_AdicionaPedidoRomaneio::b_SobeClick() { MoveOrdem("ORVEK_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO"); }
void TF_AdicionaPedidoRomaneio::b_DesceClick() { MoveOrdem("ORVEK_VEN.PKG_PEDIDO.RETARDA_ORDEM_CARREGAMENTO"); }

void TF_AdicionaPedidoRomaneio::ReposicionaRegistro() {
    ReabreRomaneio();
    if (!movido_.isNull()) Q_Pedido_Romaneio.Locate("SEQUENCIAL_PEDIDO", movido_);
    Q_Pedido_RomaneioAfterScroll();
}

// ---- I. Opening one of the user's unsent load lists ----

void TF_AdicionaPedidoRomaneio::b_RomaneioClick() {
    core::Variant numero;
    // Only the company's load lists: another company's would take its orders across.
    F_PesquisaGlobal5->Open(Q_RomaneiosUsuario, {{"CODIGO_EMPRESA", core::Variant(F_DigitacaoPedido->EmpresaSelecionada())}}, 1, numero,
                            "", pgWordSearch, 1, 1);
    if (numero.isNullOrEmpty()) return;
    const std::string romaneio = Chave(numero.toDouble());
    if (!ValidaRomaneioRoteirizado(romaneio)) throw core::Abort();
    novo_ = {};
    perdido_ = false;
    expedidoLido_ = false;  // only unsent load lists are offered here
    sequencial_romaneio = romaneio;
    gbRomaneio->SetCaption(" Romaneio Número - " + sequencial_romaneio);
    ReabreRomaneio();
    HabilitaBotoesRoteirizacao(romaneio);
    EntraMontagem();
    AposAbrirRomaneio();
}

// ---- J. Sending ----

void TF_AdicionaPedidoRomaneio::b_EnviarClick() { EnviaRomaneio(); }

bool TF_AdicionaPedidoRomaneio::ValidaEnvio() {
    const double romaneio = std::stod(sequencial_romaneio);
    if (!F_DigitacaoPedido->ValidaTipoFretePedidoRomaneio(romaneio)) throw core::Abort();
    auto* consulta = ui::CreateForm<TF_ExpedicaoNovoConsultaClienteSefaz>(this);
    try {
        // The check names itself while it waits on the registry; a customer the user stops
        // waiting for counts as not consulted, and the question below decides.
        consulta->gerenciaConsultaClienteSefaz(romaneio);
        if (consulta->bloqueado) {
            ui::MessageDlg("OPERAÇÃO NÃO PERMITIDA! O Romaneio (" + sequencial_romaneio + ") possui Cliente(s) Bloqueado(s). \n" + consulta->sMsg,
                           ui::MsgDlgType::Error, ui::mbOK);
            throw core::Abort();
        }
        if (consulta->qtdeNaoConsultado > 0) {
            if (ui::MessageDlg("Existem pedidos que não puderam ser consultados na Sefaz. Deseja Liberar o Romaneio para Expedição?",
                               ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
                throw core::Abort();
            if (!consulta->validarPedidosSemConsulta()) throw core::Abort();
        }
    } catch (...) {
        consulta->Free();
        throw;
    }
    consulta->Free();
    return true;
}

void TF_AdicionaPedidoRomaneio::EnviaRomaneio() {
    if (sequencial_romaneio.empty()) return;
    ValidaEnvio();
    // The load list is locked and read again in the transaction that sends it: another desk
    // may have sent or deleted it since this screen read it, and its loading order must be
    // inverted once only.
    AlteraRomaneio([this] { PassosEnvio(); }, true);
    gbRomaneio->SetCaption("Romaneio");
    SaiMontagem();
    HabilitaBotaoRomaneio();
    Q_Pedido_Romaneio.Close();
    sequencial_romaneio.clear();
    txtQuantidadePedidos->SetCaption("0");
    edtObservacoes->SetText("");
}

void TF_AdicionaPedidoRomaneio::PassosEnvio() {
    const core::Variant romaneio(std::stod(sequencial_romaneio));
    db::Query p("Data_Base");
    p.SQL().setText("SELECT UTILIZA_ORDEM_ENTREGA FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    p.ParamByName("CODIGO_EMPRESA") = core::Variant(F_DigitacaoPedido->EmpresaSelecionada());
    p.Open();
    if (p.IsEmpty()) throw Recusa{"É necessário configurar o tipo da ordem do romaneio \nno programa de parâmetros de vendas. ", ui::MsgDlgType::Warning, false};
    if (p.FieldByName("UTILIZA_ORDEM_ENTREGA").AsInteger() == 1) ExecutaComando(Q_Inverte_Ordem, {{"p_sequencial_romaneio", romaneio}});
    ExecutaComando(U_EnviaRomaneio, {{"OBSERVACOES", core::Variant(edtObservacoes->Text())}, {"SEQUENCIAL_ROMANEIO", romaneio}});
}

// ---- K. Closing ----

void TF_AdicionaPedidoRomaneio::FormClose(ui::CloseAction& action) { FechaTela(action); }

void TF_AdicionaPedidoRomaneio::FechaTela(ui::CloseAction& action) {
    // Another desk sent or deleted it: nothing is left here to send or empty.
    if (!RomaneioAberto() || Q_Pedido_Romaneio.IsEmpty() || perdido_) return;
    try {
        if (ui::MessageDlg("Deseja enviar o romaneio gerado para expedição ?", ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes)
            EnviaRomaneio();
        else
            RemovePedidos(true);
    } catch (const core::Abort&) {
        if (!RomaneioAberto() || Q_Pedido_Romaneio.IsEmpty() || perdido_) return;
        // Neither the send nor the emptying could run (a right, an invoiced order): the user
        // may stay, or leave the load list as built, unsent, to be sent later.
        if (!SaiMantendoRomaneio()) action = ui::CloseAction::None;
        return;
    }
    if (RomaneioAberto() && !Q_Pedido_Romaneio.IsEmpty()) action = ui::CloseAction::None;
}

// ---- L. Lists, filters and display ----

void TF_AdicionaPedidoRomaneio::chkMeusPedidosClick() {
    if (!F_DigitacaoPedido) return;
    Q_Pedidos.Close();
    Q_Pedidos.SQL().setText(FSQLRomaneio);
    SubstituiTextoSQL(Q_Pedidos, "/*FILTRO_PEDIDOS*/", filtroPedidos);
    ReabrePedidos();
    HabilitaBotaoRomaneio();
}

void TF_AdicionaPedidoRomaneio::CHK_FiltroDataClick() {
    const bool marcado = CHK_FiltroData->Checked();
    if (marcado) {
        DataInicialFiltro->SetDate(core::DateOf(RetornaDataServidor()));
        DataFinalFiltro->SetDate(core::DateOf(RetornaDataServidor()));
    }
    DataInicialFiltro->SetEnabled(marcado);
    DataFinalFiltro->SetEnabled(marcado);
    B_Filtrar->SetEnabled(marcado);
}

void TF_AdicionaPedidoRomaneio::B_FiltrarClick() {
    Q_Pedidos.Close();
    if (CHK_FiltroData->Checked()) {
        Q_Pedidos.SQL().setText(ModeloPedidos(FIsRegiao, true));
        AtribuiParametrosPedidos();
        Q_Pedidos.ParamByName("DATA_INICIAL_FILTRO") = core::Variant(DataInicialFiltro->Date());
        Q_Pedidos.ParamByName("DATA_FINAL_FILTRO") = core::Variant(DataFinalFiltro->Date());
        Q_Pedidos.Open();
        return;
    }
    Q_Pedidos.SQL().setText(FSQLRomaneio);
    SubstituiTextoSQL(Q_Pedidos, "/*FILTRO_PEDIDOS*/", filtroPedidos);
    ReabrePedidos();
}

void TF_AdicionaPedidoRomaneio::CliqueTitulo(db::Query& query, ui::GridColumn* coluna) {
    if (!coluna || coluna->FieldName.empty()) return;
    ExigeIdentificador(coluna->FieldName, "column");
    ui::WaitCursor espera;
    query.Close();
    db::Lines& sql = query.SQL();
    int marca = -1;
    for (int i = 0; i < sql.count(); ++i)
        if (sql[i].find("/* Clausula ORDER BY */") != std::string::npos) {
            marca = i;
            break;
        }
    if (marca >= 0)
        while (sql.count() > marca) sql.remove(sql.count() - 1);
    else
        sql.add("/* Clausula WHERE */");
    sql.add("/* Clausula ORDER BY */");
    sql.add("ORDER BY \"" + coluna->FieldName + "\"");
    query.Open();
}

void TF_AdicionaPedidoRomaneio::rdgNomeSocialRazaoSocialPropertiesChange() {
    const bool razao = rdgNomeSocialRazaoSocial->ItemIndex() == 1;
    for (ui::Grid* g : {grid_Pedidos, grid_Romaneio}) {
        ui::GridColumn* c = g->Columns(5);
        c->FieldName = razao ? "RAZAO_SOCIAL_CLIENTE" : "FANTASIA";
        g->Invalidate();
        c->SetCaption(razao ? "Razão Social" : "Nome Fantasia");
    }
}

void TF_AdicionaPedidoRomaneio::AposAbrirRomaneio() {}

// ---- The order list's entry ----

namespace {

void AbreMontagem(TF_DigitacaoPedido& lista, bool comOrdem, bool filtrarPedidos) {
    const std::string filtro = filtrarPedidos
        ? " AND EXISTS (SELECT 1 FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) "
        : "";
    TF_AdicionaPedidoRomaneio* tela = nullptr;
    if (comOrdem) {
        F_AdicionaPedidoRomaneioCarregamento = ui::CreateForm<TF_AdicionaPedidoRomaneioCarregamento>(&lista);
        tela = F_AdicionaPedidoRomaneioCarregamento;
    } else {
        F_AdicionaPedidoRomaneio = ui::CreateForm<TF_AdicionaPedidoRomaneio>(&lista);
        tela = F_AdicionaPedidoRomaneio;
    }
    tela->vFiltro_digitacao_pedido = lista.vFiltro_digitacao_pedido;
    tela->filtroPedidos = filtro;
    try {
        tela->ShowModal();
    } catch (...) {
        tela->Free();
        throw;
    }
    tela->Free();
}

const bool kRegistrado = (RegistraMontagemRomaneio(&AbreMontagem), true);

}  // namespace
