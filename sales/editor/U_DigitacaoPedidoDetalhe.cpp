#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

#include <cmath>
#include <utility>
#include <vector>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_Apoio.h"
#include "sales/release/U_DigitacaoPedidoCorteProduto.h"
#include "sales/release/U_DigitacaoPedidoListaCortesProdutos.h"

TF_DigitacaoPedidoDetalhe* F_DigitacaoPedidoDetalhe = nullptr;

namespace {

using Binds = ValoresParametros;

// An entry the sales parameters must hold within its known values, else the editor does not
// open: an unknown filter would let the customer and category searches run without their limit.
void RecusaParametro(const std::string& parametro, const std::string& valor) {
    ui::MessageDlg("O parâmetro comercial " + parametro + " tem o valor \"" + valor +
                       "\", que não é válido! Verifique os parâmetros comerciais da empresa.",
                   ui::MsgDlgType::Error, ui::mbOK);
    throw core::Abort();
}

}  // namespace

TF_DigitacaoPedidoDetalhe::TF_DigitacaoPedidoDetalhe(ui::Component* owner, ListaDoPedido& lista)
    : TF_DetailGrid5(owner, "F_DigitacaoPedidoDetalhe"), lista_(lista) {
    SetCaption("Detalhe Pedido");
    // Wide enough for the customer's credit box right of the header fields.
    SetClientSize(1320, 720);
    db::DataSource* ds = lista_.FontePedidos();
    Q_Item_Pedido.Name = "Q_Item_Pedido";
    DS_Item_Pedido = new ui::DataSource(this, "DS_Item_Pedido", &Q_Item_Pedido);
    DS_Observacoes = new ui::DataSource(this, "DS_Observacoes", &lista_.Observacoes());

    B_FecharPedido = framework::AddToolButton(this, ToolBar1, "B_FecharPedido", "&Fechar", "Fechar Pedido");
    btnLiberarPrecoVenda = framework::AddToolButton(this, ToolBar1, "btnLiberarPrecoVenda", "&Liberar Preço", "Liberar Preço de Venda");
    btnListaCortesProdutos = framework::AddToolButton(this, ToolBar1, "btnListaCortesProdutos", "Cor&tes", "Lista de Cortes");
    btnCortarProdutoPedido = framework::AddToolButton(this, ToolBar1, "btnCortarProdutoPedido", "Co&rtar", "Cortar Produto");

    pnlCabecalho = new ui::Panel(this, this, "pnlCabecalho");
    pnlCabecalho->SetAlign(ui::Align::Top);
    pnlCabecalho->SetHeight(140);
    txtSituacaoPedido = new ui::Label(this, pnlCabecalho, "txtSituacaoPedido");
    txtSituacaoPedido->SetBounds(760, 8, 210, 20);
    txtSituacaoPedido->SetFontBold(true);
    txtSituacaoPedido->SetFontColor(QColor(0x1E, 0x90, 0xFF));
    txtPedido = new ui::Label(this, pnlCabecalho, "txtPedido");
    txtPedido->SetBounds(760, 30, 210, 18);
    txtRegiaoVenda = new ui::Label(this, pnlCabecalho, "txtRegiaoVenda");
    txtRegiaoVenda->SetBounds(760, 50, 210, 18);
    // Company, issue date and creation of the order, under its number and region.
    auto dado = [&](const char* nome, const char* rotulo, int y, int largura) {
        (new ui::Label(this, pnlCabecalho, std::string("lbl") + nome, rotulo))->SetBounds(760, y, 56, 18);
        auto* t = new ui::Label(this, pnlCabecalho, nome);
        t->SetBounds(818, y, largura, 18);
        return t;
    };
    txtEmpresa = dado("txtEmpresa", "Empresa", 70, 152);
    txtDataEmissao = dado("txtDataEmissao", "Data", 88, 152);
    txtCriacao = dado("txtCriacao", "Criação", 106, 152);
    // One row per code field: caption, edit, search button and the description beside it.
    auto campo = [&](const char* nome, const char* rotulo, const char* coluna, int coluna_, int linha, ui::SpeedButton** botao,
                     const char* nomeBotao, ui::Label** descricao) {
        const int x = 8 + coluna_ * 380, y = 6 + linha * 24;
        auto* l = new ui::Label(this, pnlCabecalho, std::string("lbl") + nome, rotulo);
        l->SetBounds(x, y + 3, 110, 16);
        auto* e = new ui::DBEdit(this, pnlCabecalho, nome);
        e->SetBounds(x + 112, y, 70, 20);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        *botao = new ui::SpeedButton(this, pnlCabecalho, nomeBotao);
        (*botao)->SetCaption("...");
        (*botao)->SetBounds(x + 184, y, 22, 20);
        if (descricao) {
            *descricao = new ui::Label(this, pnlCabecalho, std::string("txt") + nome);
            (*descricao)->SetBounds(x + 210, y + 3, 160, 16);
        }
        e->OnKeyDown = [this, b = *botao](ui::Word& key, ui::ShiftState) { CampoKeyDown(b, key); };
        return e;
    };
    dbEquipeVenda = campo("dbEquipeVenda", "Equipe de Venda", "CODIGO_EQUIPE_VENDA", 0, 0, &b_EquipeVenda, "b_EquipeVenda", &txtDescricaoEquipe);
    DBEdit1 = campo("DBEdit1", "Agente", "CODIGO_ENTIDADE_REPRESENTANTE", 0, 1, &b_representante, "b_representante", &txtNomeRepresentante);
    DBEdit4 = campo("DBEdit4", "Cliente", "CODIGO_ENTIDADE_CLIENTE", 0, 2, &B_Cliente, "B_Cliente", &txtNomeCliente);
    DBEdit9 = campo("DBEdit9", "Seção", "ID_SECAO_COMERCIAL", 0, 3, &b_secao, "b_secao", nullptr);
    DBEdit3 = campo("DBEdit3", "Categoria", "SEQUENCIAL_CATEGORIA_PEDIDO", 1, 0, &B_Categoria, "B_Categoria", &txtDescricaoCategoria);
    DBEdit5 = campo("DBEdit5", "Tabela Preço", "NUMERO_TABELA", 1, 1, &B_TabelaPreco, "B_TabelaPreco", &txtDescricaoTabela);
    DBEdit6 = campo("DBEdit6", "Condição Pagamento", "CODIGO_CONDICAO_PAGAMENTO", 1, 2, &B_CondicaoPagamento, "B_CondicaoPagamento",
                    &txtDescricaoCondicao);
    DBEdit11 = campo("DBEdit11", "Espécie Cobrança", "ID_ESPECIE_COBRANCA", 1, 3, &B_EspeciePagamento, "B_EspeciePagamento",
                     &txtDescricaoEspecie);
    DBEdit4->OnEnter = [this] { DBEdit4Enter(); };
    DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    DBEdit4->OnKeyDown = [this](ui::Word& key, ui::ShiftState) {
        if (key == ui::VK_ESCAPE) {
            if (DBEdit1->CanFocus()) SetActiveControl(DBEdit1);
            return;
        }
        CampoKeyDown(B_Cliente, key);
    };
    B_Cliente->OnClick = [this] { B_ClienteClick(); };
    dbEquipeVenda->OnExit = [this] { dbEquipeVendaExit(); };
    DBEdit11->OnExit = [this] { DBEdit11Exit(); };
    pnlSituacaoPagamento = new ui::Panel(this, pnlCabecalho, "pnlSituacaoPagamento");
    pnlSituacaoPagamento->SetBounds(8, 104, 420, 28);
    auto* lblPagamento = new ui::Label(this, pnlSituacaoPagamento, "lblSituacaoPagamento", "Situação Pagamento");
    lblPagamento->SetBounds(4, 6, 120, 16);
    txtSituacaoPagamento = new ui::Label(this, pnlSituacaoPagamento, "txtSituacaoPagamento");
    txtSituacaoPagamento->SetBounds(128, 6, 250, 16);
    btnSituacaoPagamento = new ui::SpeedButton(this, pnlSituacaoPagamento, "btnSituacaoPagamento");
    btnSituacaoPagamento->SetCaption("...");
    btnSituacaoPagamento->SetHint("Consultar Histórico das Transações de Pagamento");
    btnSituacaoPagamento->SetBounds(390, 4, 24, 20);
    txtSituacaoConsultaSefaz = new ui::Label(this, pnlCabecalho, "txtSituacaoConsultaSefaz");
    txtSituacaoConsultaSefaz->SetBounds(440, 110, 300, 16);
    btnHabilitaPedido = new ui::SpeedButton(this, pnlCabecalho, "btnHabilitaPedido");
    btnHabilitaPedido->SetCaption("&Habilitar Pedido");
    btnHabilitaPedido->SetBounds(760, 104, 120, 24);
    gbQtdeNegociadaMixProduto = new ui::GroupBox(this, pnlCabecalho, "gbQtdeNegociadaMixProduto",
                                                 "Quantidade Negociada Por Pedido (Mix de Produtos)");
    gbQtdeNegociadaMixProduto->SetBounds(760, 70, 210, 30);
    edtQuantidadePrevista = new ui::DBEdit(this, gbQtdeNegociadaMixProduto, "edtQuantidadePrevista");
    edtQuantidadePrevista->SetBounds(8, 24, 120, 20);
    edtQuantidadePrevista->SetDataSource(ds);
    edtQuantidadePrevista->SetDataField("QUANTIDADE_PREVISTA");
    btnCalcular = new ui::SpeedButton(this, gbQtdeNegociadaMixProduto, "btnCalcular");
    btnCalcular->SetCaption("&Calcular");
    btnCalcular->SetBounds(140, 22, 90, 24);
    gbQtdeNegociadaMixProduto->SetVisible(false);

    PageControl1 = new ui::PageControl(this, this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    // The pages in the order the user meets them; the blocks below fill them.
    tsProdutos = new ui::TabSheet(this, PageControl1, "Tab_Produto", "&Produtos");
    TabSheet1 = new ui::TabSheet(this, PageControl1, "TabSheet1", "&Descontos");
    tsEntrega = new ui::TabSheet(this, PageControl1, "Tab_LocalEntrega", "&Entrega");
    tsFrete = new ui::TabSheet(this, PageControl1, "TabFretes", "&Fretes");
    Tab_Exp = new ui::TabSheet(this, PageControl1, "Tab_Exp", "E&xportação");
    tabRemessaContaOrdem = new ui::TabSheet(this, PageControl1, "tabRemessaContaOrdem", "Remessa por Conta e Ordem");
    tsDistribuicao = new ui::TabSheet(this, PageControl1, "tabDistribuicaoRede", "Distribuição Rede");
    tsComissao = new ui::TabSheet(this, PageControl1, "tabComissao", "Comissão");
    // The planned-quantity box stands on the products tab, at its right, wide enough for its
    // title and its row.
    gbQtdeNegociadaMixProduto->setParent(tsProdutos);
    gbQtdeNegociadaMixProduto->SetBounds(986, 28, 324, 52);
    gbQtdeNegociadaMixProduto->SetVisible(false);

    cxGridItens = new ui::Grid(this, tsProdutos, "cxGridItens");
    cxGridItens->SetAlign(ui::Align::Client);
    cxGridItens->SetReadOnly(true);
    cxGridItens->SetAlign(ui::Align::None);
    ConfiguraItens();
    ckbDistribuicaoRede = new ui::CheckBox(this, tsProdutos, "ckbDistribuicaoRede", "Distribuição Rede");
    ckbDistribuicaoRede->SetBounds(8, 4, 160, 20);
    ckbDistribuicaoRede->OnClick = [this] { ckbDistribuicaoRedeClick(); };
    btnDestinos = new ui::SpeedButton(this, tsDistribuicao, "btnDestinos");
    btnDestinos->SetCaption("Destinos");
    btnDestinos->SetHint("Adicionar Clientes Distribuição");
    btnDestinos->SetBounds(8, 4, 90, 24);
    btnDestinos->OnClick = [this] { btnDestinosClick(); };
    cxGridDistribuicaoRede = new ui::Grid(this, tsDistribuicao, "cxGridDistribuicaoRede");
    cxGridDistribuicaoRede->SetBounds(0, 32, 976, 400);
    DS_ItemDistribuicaoRede = new ui::DataSource(this, "DS_ItemDistribuicaoRede", &Q_ItemDistribuicaoRede);
    MontaGradeDistribuicao(*this);
    cxGridDistribuicaoRede->SetDataSource(DS_ItemDistribuicaoRede);
    cxGridDistribuicaoRede->OnExit = [this] { PostaDistribuicao(); };

    chkCobrarFrete = new ui::DBCheckBox(this, tsFrete, "chkCobrarFrete", "Cobrar Frete");
    chkCobrarFrete->SetBounds(8, 12, 120, 20);
    chkCobrarFrete->SetDataSource(ds);
    chkCobrarFrete->SetDataField("COBRAR_FRETE_VENDA");
    lblValorFrete = new ui::Label(this, tsFrete, "lblValorFrete", "Valor Frete");
    lblValorFrete->SetBounds(140, 14, 80, 16);
    edtValorFrete = new ui::DBEdit(this, tsFrete, "edtValorFrete");
    edtValorFrete->SetBounds(224, 12, 100, 20);
    edtValorFrete->SetDataSource(ds);
    edtValorFrete->SetDataField("VALOR_FRETE");
    pnlNotaDevolucao = new ui::Panel(this, pnlCabecalho, "pnlNotaDevolucao");
    pnlNotaDevolucao->SetBounds(388, 104, 336, 28);
    auto* lblNotaDevolucao = new ui::Label(this, pnlNotaDevolucao, "lblNotaDevolucao", "Chave Nota Devolução");
    lblNotaDevolucao->SetBounds(4, 6, 130, 16);
    DBNotaDevolucao = new ui::DBEdit(this, pnlNotaDevolucao, "DBNotaDevolucao");
    DBNotaDevolucao->SetBounds(136, 4, 100, 20);
    DBNotaDevolucao->SetDataSource(ds);
    DBNotaDevolucao->SetDataField("NOTA_DEVOLUCAO");

    // The delivery tab: the delivery date and the customer's order number above its own pages,
    // the delivery place ("Local") and the redelivery history.
    auto* pnlEntregaTopo = new ui::Panel(this, tsEntrega, "pnlEntregaTopo");
    pnlEntregaTopo->SetHeight(68);
    pnlEntregaTopo->SetAlign(ui::Align::Top);
    CheckBox1 = new ui::CheckBox(this, pnlEntregaTopo, "CheckBox1", "Data Entrega");
    CheckBox1->SetBounds(8, 12, 110, 20);
    edtDataEntrega = new TEditDataEntrega(this, pnlEntregaTopo, "edtDataEntrega");
    edtDataEntrega->SetBounds(120, 12, 100, 20);
    edtDataEntrega->SetDataSource(ds);
    edtDataEntrega->SetDataField("DATA_ENTREGA");
    auto* lblPedidoCliente = new ui::Label(this, pnlEntregaTopo, "lblPedidoCliente", "Pedido Cliente");
    lblPedidoCliente->SetBounds(8, 44, 110, 16);
    DBEdit12 = new ui::DBEdit(this, pnlEntregaTopo, "DBEdit12");
    DBEdit12->SetBounds(120, 42, 140, 20);
    DBEdit12->SetDataSource(ds);
    DBEdit12->SetDataField("PEDIDO_CLIENTE");
    DBEdit12->setMaxLength(15);
    pgcEntrega = new ui::PageControl(this, tsEntrega, "pgcEntrega");
    pgcEntrega->SetAlign(ui::Align::Client);
    tabLocal = new ui::TabSheet(this, pgcEntrega, "tabLocal", "Local");

    MontaObservacoes();
    MontaComissao();
    MontaHistoricoReentrega();

    // Handlers: the descendant's own, each calling the base first where the base has one.
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnCloseQuery = [this](bool& podeFechar) { podeFechar = FormCloseQuery(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnDestroy = [this] { FormDestroy(); };
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    B_FecharPedido->OnClick = [this] { B_FecharPedidoClick(); };
    btnSituacaoPagamento->OnClick = [this] { btnSituacaoPagamentoClick(); };
    btnListaCortesProdutos->OnClick = [this] { btnListaCortesProdutosClick(); };
    btnLiberarPrecoVenda->OnClick = [this] { btnLiberarPrecoVendaClick(); };
    btnCortarProdutoPedido->OnClick = [this] { btnCortarProdutoPedidoClick(); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    edtDataEntrega->OnEnter = [this] { AdrockDBDateTimeEdit1Enter(); };
    edtDataEntrega->OnExit = [this] { AdrockDBDateTimeEdit1Exit(); };
    DBEdit12->OnExit = [this] { DBEdit12Exit(); };
    chkCobrarFrete->OnClick = [this] { cxDBCheckBox1PropertiesChange(); };
    MontaSituacaoCliente(*this, pnlCabecalho);
    MontaCamposCabecalho();
    MontaDescontos();
    MontaRefaturamento();
    PageControl1->OnChange = [this] { PageControl1Change(); };
}

TF_DigitacaoPedidoDetalhe::~TF_DigitacaoPedidoDetalhe() {
    // The pages go away with the form: no tab change may reach the half-destroyed editor.
    PageControl1->OnChange = nullptr;
    if (F_DigitacaoPedidoDetalhe == this) F_DigitacaoPedidoDetalhe = nullptr;
    if (lista_.F_DigitacaoPedidoDetalhe == &cabecalho_) lista_.F_DigitacaoPedidoDetalhe = nullptr;
}

bool TF_DigitacaoPedidoDetalhe::editando() {
    const auto s = Pedido().State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

bool TF_DigitacaoPedidoDetalhe::inserindo() { return Pedido().State() == db::DataSetState::Insert; }

void TF_DigitacaoPedidoDetalhe::GravaEEdita() {
    Grava();
    Altera();
}

void TF_DigitacaoPedidoDetalhe::LeParametros() {
    db::Query q("Data_Base");
    q.SQL().setText("SELECT FILTRO_DIGITACAO_PEDIDO, FILTRO_CATEGORIA_PEDIDO FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E");
    q.ParamByName("E") = Pedido().FieldByName("CODIGO_EMPRESA").Value();
    q.Open();
    vFiltroDigitacao = q.IsEmpty() ? "R" : q.FieldByName("FILTRO_DIGITACAO_PEDIDO").AsString();
    const core::Variant categoria = q.IsEmpty() ? core::Variant(0) : q.FieldByName("FILTRO_CATEGORIA_PEDIDO").Value();
    if (vFiltroDigitacao != "R" && vFiltroDigitacao != "E") RecusaParametro("FILTRO_DIGITACAO_PEDIDO", vFiltroDigitacao);
    const double c = categoria.isNull() ? 0 : categoria.toDouble();
    if (c != 0 && c != 1 && c != 2 && c != 3) RecusaParametro("FILTRO_CATEGORIA_PEDIDO", categoria.toString());
    vFiltroCategoria = static_cast<int>(c);
}

// ---- Lifecycle

void TF_DigitacaoPedidoDetalhe::FormCreate() {
    TF_DetailGrid5::FormCreate();
    OnCommit = [this](bool excluindo) { GravaObservacoesPedido(excluindo); };
    // The observation memos edit the list's observation row: leaving asks about them too.
    OutrasTabelas.push_back(&lista_.Observacoes());
    F_DigitacaoPedidoDetalhe = this;
    lista_.F_DigitacaoPedidoDetalhe = &cabecalho_;
    cabecalho_.Grava = [this] { Grava(); };
    LigaCabecalhoLista();
    CriaLiberacaoPreco();
}

void TF_DigitacaoPedidoDetalhe::FormDestroy() {
    LiberaLiberacaoPreco();
    if (F_DigitacaoPedidoDetalhe == this) F_DigitacaoPedidoDetalhe = nullptr;
}

void TF_DigitacaoPedidoDetalhe::AbreItens() {
    Q_Item_Pedido.Close();
    Q_Item_Pedido.ParamByName("SEQUENCIAL_PEDIDO") = Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    Q_Item_Pedido.Open();
    cabecalho_.temItens = !Q_Item_Pedido.IsEmpty();
    AbreHistoricoReentrega();
}

double TF_DigitacaoPedidoDetalhe::ParametroVenda(const char* coluna) {
    return ValorConsulta(std::string("SELECT NVL(MAX(") + coluna + "), 0) FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
                         {{"E", Pedido().FieldByName("CODIGO_EMPRESA").Value()}})
        .toDouble();
}

core::Currency TF_DigitacaoPedidoDetalhe::ValorTotalItens() {
    core::Currency total;
    if (!Q_Item_Pedido.Active()) return total;
    db::Bookmark marca = Q_Item_Pedido.GetBookmark();
    for (Q_Item_Pedido.First(); !Q_Item_Pedido.Eof(); Q_Item_Pedido.Next())
        if (Q_Item_Pedido.FieldByName("ROTULO").AsString() != "CANCELADO") total += Q_Item_Pedido.FieldByName("VALOR_TOTAL").AsCurrency();
    Q_Item_Pedido.GotoBookmark(marca);
    return total;
}

void TF_DigitacaoPedidoDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    db::Query& p = Pedido();
    auto texto = [&](const char* c) { return p.FieldByName(c).AsString(); };
    const bool novoPedido = inserindo();
    AjustaColunasTabelaPreco();
    exibeMensagem = true;
    sair = false;
    vExecutouAtualizacaoLimiteCredCliente = false;
    ValidaIndiceDolar();
    LeConfiguracaoItens();
    AbreItens();
    // The observation memos edit the list's observation row of this order.
    db::Query& obs = lista_.Observacoes();
    if (!obs.Active() || obs.FieldByName("SEQUENCIAL_PEDIDO").AsString() != texto("SEQUENCIAL_PEDIDO")) {
        obs.Close();
        obs.ParamByName("SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
        obs.Open();
    }
    Agente_OK = Cliente_OK = Secao_OK = Categoria_OK = TabelaPreco_OK = CondicaoPagamento_OK = EspeciePagamento_OK = false;
    NotaDevolucao_Ok = DataEntrega_OK = QuantidadePrevista_OK = true;
    vcodClienteAntigo = p.FieldByName("CODIGO_ENTIDADE_CLIENTE").AsFloat();
    // Representative user: the order starts with him as the agent.
    db::Query r("Data_Base");
    r.SQL().setText(
        "SELECT /*PRG#270*/ E.CODIGO_ENTIDADE, R.CODIGO_REPRESENTANTE, R.TIPO_AGENTE, E.NOME_FANTASIA FANTASIA, R.VENDA_PADRAO"
        "  FROM ORVEK_FIN.REPRESENTANTE R, ORVEK_VEN.ENTIDADE E, ORVEK_RH.FUNCIONARIO F"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE AND F.ID_ENTIDADE = E.ID_ENTIDADE AND F.USERNAME = USER");
    r.Open();
    vRepresentanteDigitando = !r.IsEmpty();
    vCodigoRepresentanteConectado = 0;
    vTipoRepresentante.clear();
    if (vRepresentanteDigitando) {
        vCodigoRepresentanteConectado = r.FieldByName("CODIGO_ENTIDADE").AsFloat();
        vTipoRepresentante = r.FieldByName("TIPO_AGENTE").AsString();
        if (inserindo()) {
            p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = r.FieldByName("CODIGO_ENTIDADE").Value();
            p.FieldByName("CODIGO_REPRESENTANTE") = r.FieldByName("CODIGO_REPRESENTANTE").Value();
            p.FieldByName("NOME_FANTASIA_REPRESENTANTE") = r.FieldByName("FANTASIA").Value();
            p.FieldByName("FORMA_PEDIDO") = r.FieldByName("VENDA_PADRAO").Value();
            if (vFiltroDigitacao == "E" && p.FieldByName("CODIGO_EQUIPE_VENDA").AsString().empty()) {
                const std::string equipe = RetornaEquipeVendaUsuario(r.FieldByName("CODIGO_REPRESENTANTE").AsFloat());
                p.FieldByName("CODIGO_EQUIPE_VENDA") = equipe.empty() ? core::Variant() : core::Variant(equipe);
                dbEquipeVendaExit();
            }
        }
    }
    // Charge species of the client allowed for the payment condition.
    if (!inserindo()) {
        especie_pagamento_cliente =
            ValorConsulta("SELECT COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE EC WHERE EC.CODIGO_CLIENTE = :C"
                  " AND ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(EC.ID_ESPECIE_COBRANCA, :S) = 1",
                  {{"C", p.FieldByName("CODIGO_CLIENTE").Value()}, {"S", p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()}})
                        .toInt64() > 0
                ? 1
                : 0;
    }
    // Set as the order stands, without the box's click (the credit is read once, below).
    {
        ui::NotifyEvent clique = CheckBox1->OnClick;
        CheckBox1->OnClick = nullptr;
        CheckBox1->SetChecked(!p.FieldByName("DATA_ENTREGA").IsNull());
        CheckBox1->OnClick = clique;
    }
    cabecalho_.dataEntregaMarcada = CheckBox1->Checked();
    btnHabilitaPedido->SetEnabled(texto("SITUACAO_SINTEGRA") == "N");
    // Freight: shown only when the company charges it and the user may see it.
    const bool frete =
        ParametroVenda("UTILIZA_FRETE_PEDIDO") == 1 &&
        ValorConsulta("SELECT /*PRG#270*/ NVL(VISUALIZA_FRETE_PEDIDO, 0) FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = USER", {}).toInt64() == 1;
    chkCobrarFrete->SetVisible(frete);
    lblValorFrete->SetVisible(frete);
    edtValorFrete->SetVisible(frete);
    // Return invoice: the panel of an order being altered that has one.
    const bool notaDevolucao = !novoPedido && !p.FieldByName("NOTA_DEVOLUCAO").IsNull();
    pnlNotaDevolucao->SetVisible(notaDevolucao);
    NotaDevolucao_Ok = !notaDevolucao;
    vPERMITE_LIBERAR_PRECO_VENDA =
        ValorConsulta("SELECT NVL(PERMITE_LIBERAR_PRECO_VENDA, 0) FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = USER", {}).toInt64() == 1;
    txtSituacaoConsultaSefaz->SetCaption(texto("DESCRICAO_SITUACAO_SINTEGRA"));
    // The state's editability first, so the agent and customer rules below are what stays.
    AjustaEdicaoPedido();
    atualizaCorSituacaoPedido();
    // Altering: agent and customer are fixed; inserting: both may be typed.
    const bool novo = inserindo();
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit1), static_cast<ui::Control*>(DBEdit4)}) {
        c->SetEnabled(novo);
        c->SetColor(novo ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    }
    B_Cliente->SetEnabled(novo);
    const bool supervisor = vTipoRepresentante == "S" || vTipoRepresentante == "G";
    const std::string condicao = texto("CONDICAO_PEDIDO");
    if (vFiltroDigitacao == "E" && vRepresentanteDigitando && !supervisor && condicao != "FATURADO" && condicao != "CANCELADO") {
        DBEdit1->SetReadOnly(true);
        DBEdit1->SetColor(QColor(0xF0, 0xF0, 0xF0));
    }
    b_representante->SetEnabled(novo && (vFiltroDigitacao != "E" || !vRepresentanteDigitando || supervisor));
    ckbDistribuicaoRede->SetChecked(p.FieldByName("DISTRIBUICAO_REDE").AsInteger() == 1);
    if (p.FieldByName("DISTRIBUICAO_REDE").AsInteger() != 1) {
        tsDistribuicao->SetTabVisible(false);
    } else {
        AbreDistribuicao();
        tsDistribuicao->SetTabVisible(true);
    }
    VerificaOrdemTransferencia(p.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
    BloqueiaPedidoTransferencia();
    AjustaQuantidadeNegociadaMix();
    const bool corte = ParametroVenda("CORTE_AUTOMATICO_PEDIDO") == 1;
    for (ui::SpeedButton* b : {btnListaCortesProdutos, btnCortarProdutoPedido}) {
        b->SetEnabled(corte);
        b->SetVisible(corte);
    }
    for (ui::MenuItem* m : {ListaCortes2, CortarProduto2})
        if (m) m->SetVisible(corte);
    AjustaObservacoes();
    btnLiberarPrecoVenda->SetEnabled(B_FecharPedido->Caption() == "&Fechar" && p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull());
    btnLiberarPrecoVenda->SetVisible(vPERMITE_LIBERAR_PRECO_VENDA);
    if (ParametroVenda("BUSCA_ESPECIE_COBRANCA_VENDA") == 1) {
        DBEdit11->SetEnabled(false);
        B_EspeciePagamento->SetEnabled(false);
    }
    pnlSituacaoPagamento->SetVisible(texto("TIPO_ESPECIE_COBRANCA") == "CT");
    txtSituacaoPagamento->SetCaption(texto("DESCRICAO_CARTAO_SITUACAO"));
    vExigeInfPedidoCompraXML =
        static_cast<int>(ValorConsulta("SELECT NVL(MAX(EXIGE_INF_PEDIDO_COMPRA_XML), 0) FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C",
                               {{"C", p.FieldByName("CODIGO_CLIENTE").Value()}})
                             .toInt64());
    vUtilizaLimiteCreditoRpl = ValorConsulta("SELECT UTILIZA_LIMITE_CREDITO_RPL FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
                                     {{"E", p.FieldByName("CODIGO_EMPRESA").Value()}});
    HabilitaDataEntrega();
    ExibeLimitesRede();
    CarregaCreditoCliente();
    PreparaCabecalho();
    AtualizaDescricoes();
    // The proposals above (customer, category, table) must not unlock the commercial fields of a
    // closed, invoiced or cancelled order: they stay locked with the rest of its header.
    // Read-only rather than disabled: disabling the focused edit would run its exit.
    if (!PedidoAberto())
        for (auto [edit, botao] : {std::pair<ui::DBEdit*, ui::Control*>{DBEdit3, B_Categoria}, {DBEdit5, B_TabelaPreco},
                                   {DBEdit6, B_CondicaoPagamento}, {DBEdit11, B_EspeciePagamento}}) {
            edit->SetReadOnly(true);
            edit->SetColor(detalhe_apoio::kMenu);
            botao->SetEnabled(false);
        }
    PageControl1->SetActivePage(tsEntrega);
    PageControl1->SetActivePage(tsProdutos);
}

void TF_DigitacaoPedidoDetalhe::FormActivate() {
    TF_DetailGrid5::FormActivate();
    if (inserindo()) return;
    db::Query& p = Pedido();
    const core::Variant cliente = p.FieldByName("CODIGO_CLIENTE").Value();
    if (ParametroVenda("BUSCA_ESPECIE_COBRANCA_VENDA") != 0) return;
    const core::Variant especie = p.FieldByName("ID_ESPECIE_COBRANCA").Value();
    if (especie.isNull()) return;
    const bool propria = ValorConsulta("SELECT COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :C", {{"C", cliente}}).toInt64() > 0;
    const bool permitida =
        propria ? ValorConsulta("SELECT /*PRG# 0263*/ COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :C AND ID_ESPECIE_COBRANCA = :S",
                        {{"C", cliente}, {"S", especie}})
                          .toInt64() > 0
                : ValorConsulta("SELECT /*PRG# 0263*/ COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES WHERE CODIGO_REPRESENTANTE = :R AND ID_ESPECIE_COBRANCA = :S",
                        {{"R", p.FieldByName("CODIGO_REPRESENTANTE").Value()}, {"S", especie}})
                          .toInt64() > 0;
    if (permitida) return;
    ui::MessageDlg("Essa Espécie Cobrança não é autorizada para este Cliente!", ui::MsgDlgType::Error, ui::mbOK);
    DBEdit11->SetEnabled(true);
    DBEdit11->SetColor(QColor(Qt::white));
    B_EspeciePagamento->SetEnabled(true);
    if (DBEdit11->CanFocus()) SetActiveControl(DBEdit11);
    throw core::Abort();
}

// ---- Saving

void TF_DigitacaoPedidoDetalhe::B_NovoClick() {
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit1), static_cast<ui::Control*>(b_representante),
                           static_cast<ui::Control*>(DBEdit4), static_cast<ui::Control*>(B_Cliente)})
        c->SetEnabled(true);
    GravandoPedido = true;
    ValidaPedidoMinimo();
    ValidaPedidoCliente();
    lista_.altera = 0;
    realiza_consulta = Q_Item_Pedido.IsEmpty() ? 1 : 0;
    AjustaQuantidadeNegociadaMix();
    ValidaFecharAutomatico();
    if (Pedido().FieldByName("SEQUENCIAL_ROMANEIO").IsNull() &&
        ui::MessageDlg("Fechar o pedido?", ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes) {
        GeraSuperLinkCartao();
        FecharPedido();
    }
    TF_DetailGrid5::B_NovoClick();
    realiza_consulta = 1;
    GravandoPedido = false;
    lista_.novo = 1;
    lista_.altera = 0;
    vExecutouAtualizacaoLimiteCredCliente = false;
}

void TF_DigitacaoPedidoDetalhe::B_GravaClick() {
    PostaDistribuicao();
    GravandoPedido = true;
    ValidaPedidoMinimo();
    ValidaPedidoCliente();
    ValidaFecharAutomatico();
    if (Pedido().FieldByName("SEQUENCIAL_ROMANEIO").IsNull() &&
        ui::MessageDlg("Fechar o pedido?", ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes) {
        GeraSuperLinkCartao();
        FecharPedido();
    }
    TF_DetailGrid5::B_GravaClick();
    GravandoPedido = false;
}

void TF_DigitacaoPedidoDetalhe::B_SairClick() {
    GravandoPedido = false;
    sair = true;
    TF_DetailGrid5::B_SairClick();
}

bool TF_DigitacaoPedidoDetalhe::ValidaPedidoMinimo() {
    qtd_item_expedido = 0;
    exibeMensagem = true;
    if (especie_pagamento_cliente != 0) return false;
    db::Query& p = Pedido();
    // A cancelled or invoiced order is final: leaving it must never offer to delete its items.
    const std::string condicao = p.FieldByName("CONDICAO_PEDIDO").AsString();
    if (condicao == "CANCELADO" || condicao == "FATURADO") return false;
    const core::Variant chave = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    qtd_item_expedido = static_cast<int>(
        ValorConsulta("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P AND EXPEDIDO = 1 AND NVL(QUANTIDADE_EXPEDIDO, 0) = 0",
              {{"P", chave}})
            .toInt64());
    db::Query regra("Data_Base");
    regra.SQL().setText("SELECT /*PRG# 0263*/ PEDIDO_MINIMO FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES"
                        " WHERE ID_ESPECIE_COBRANCA = :S AND CODIGO_REPRESENTANTE = :R");
    regra.ParamByName("S") = p.FieldByName("ID_ESPECIE_COBRANCA").Value();
    regra.ParamByName("R") = p.FieldByName("CODIGO_REPRESENTANTE").Value();
    regra.Open();
    if (!Q_Item_Pedido.Active()) AbreItens();
    if ((regra.IsEmpty() || Q_Item_Pedido.IsEmpty()) && qtd_item_expedido == 0) return false;
    const core::Currency total = ValorTotalItens();
    const double minimo = regra.IsEmpty() ? 0 : regra.FieldByName("PEDIDO_MINIMO").AsFloat();
    if (core::Currency::fromDouble(minimo) > total && qtd_item_expedido == 0 && (GravandoPedido || FechandoPedido)) {
        const std::string texto = "O Valor do pedido está abaixo do valor mínimo ( " + core::FormatFloat("##,###,##0.00", minimo) +
                                  " ) para a Espécie Pagamento ( " + p.FieldByName("ID_ESPECIE_COBRANCA").AsString() + " )!";
        if (!sair) {
            ui::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
            GravandoPedido = permiteFechar = FechandoPedido = false;
            throw core::Abort();
        }
        if (ui::MessageDlg(texto + "\r" + "Deseja continuar digitando o pedido?", ui::MsgDlgType::Error, ui::mbOKCancel) == ui::mrOk) {
            GravandoPedido = sair = permiteFechar = FechandoPedido = false;
            throw core::Abort();
        }
        // Leaving below the minimum: the items go, and with them what hangs on them (their store
        // distribution and export lines) and the order's total, all or nothing.
        db::Query exclui("Data_Base");
        exclui.SQL().setText(
            "BEGIN\n"
            "  DELETE FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO IN\n"
            "    (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO);\n"
            "  DELETE FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO WHERE SEQUENCIAL_ITEM_PEDIDO IN\n"
            "    (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO);\n"
            "  DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
            "  UPDATE ORVEK_VEN.PEDIDO SET VALOR = 0 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
            "  COMMIT;\n"
            "END;");
        exclui.ParamByName("SEQUENCIAL_PEDIDO") = chave;
        exclui.ExecSQL();
        AbreItens();
        permiteFechar = true;
        FechandoPedido = false;
        exibeMensagem = false;
        return true;
    }
    if (editando() && !sair) GravaEEdita();
    permiteFechar = true;
    exibeMensagem = false;
    return true;
}

bool TF_DigitacaoPedidoDetalhe::ValidaPedidoCliente() {
    if (vExigeInfPedidoCompraXML != 1 || Q_Item_Pedido.IsEmpty()) return false;
    const std::string pedido = Pedido().FieldByName("PEDIDO_CLIENTE").AsString();
    if (!pedido.empty() && pedido != "S/N") {
        sair = permiteFechar = true;
        return true;
    }
    ui::MessageDlg("Atenção! É obrigatório informar o Pedido Cliente na aba entrega! Por Favor verifique!", ui::MsgDlgType::Error, ui::mbOK);
    GravandoPedido = sair = permiteFechar = false;
    throw core::Abort();
}

void TF_DigitacaoPedidoDetalhe::GravaObservacoesPedido(bool excluindo) {
    if (excluindo) return;
    if (lista_.Observacoes().Active() && lista_.Observacoes().State() == db::DataSetState::Edit) lista_.Observacoes().Post();
}

bool TF_DigitacaoPedidoDetalhe::FormCloseQuery() {
    sair = true;
    GravandoPedido = true;
    bool podeFechar = true;
    try {
        if (Pedido().FieldByName("FECHADO").AsInteger() == 1) {
            podeFechar = true;
        } else if (ValidaPedidoMinimo() || ValidaPedidoCliente()) {
            podeFechar = true;
        }
    } catch (const core::Abort&) {
        podeFechar = false;
    }
    GravandoPedido = false;
    return podeFechar;
}

void TF_DigitacaoPedidoDetalhe::FormClose(ui::CloseAction& action) {
    // Asked on every way out (Sair, Esc, the window's close), also after the minimum-value check
    // ran to its end: that check saves nothing while the editor is being left, so skipping the
    // question there dropped the user's edits unasked. Only what the user changed is asked about,
    // never the program's own rewrites of the header.
    TF_DetailGrid5::FormClose(action);
    if (action == ui::CloseAction::None) return;
    ValidaFecharAutomatico();
    sair = true;
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit1), static_cast<ui::Control*>(b_representante),
                           static_cast<ui::Control*>(DBEdit4), static_cast<ui::Control*>(B_Cliente)})
        c->SetEnabled(true);
}

void TF_DigitacaoPedidoDetalhe::PageControl1Change() {
    PageControl1->SetFocus();
    const bool aberto = Pedido().FieldByName("DATA_FATURAMENTO").IsNull();
    memoObservacaoPedido->SetEnabled(aberto);
    memoObservacaoCorpoNota->SetEnabled(aberto);
    if (PageControl1->ActivePage() == tsDistribuicao) AtualizaGradeDistribuicao();
    if (PageControl1->ActivePage() == tsComissao) AbreComissao();
}

void TF_DigitacaoPedidoDetalhe::AjustaQuantidadeNegociadaMix() {
    db::Query& p = Pedido();
    const bool mostra = p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull() && lista_.vExibirQtdeNegociadaMixProduto != 0;
    gbQtdeNegociadaMixProduto->SetVisible(mostra);
    const bool fechado = p.FieldByName("FECHADO").AsInteger() == 1;
    if (mostra) {
        btnCalcular->SetEnabled(!fechado && !Q_Item_Pedido.IsEmpty());
        edtQuantidadePrevista->SetReadOnly(fechado);
    }
    B_FecharPedido->SetCaption(fechado ? "&Reabrir" : "&Fechar");
}

// After a cut dialog, also one that failed: the items (and with them the weights) as stored, and
// the customer's credit, whose pending value the cut changed.
void TF_DigitacaoPedidoDetalhe::AposDialogoCortes() {
    AbreItens();
    CarregaCreditoCliente();
}

void TF_DigitacaoPedidoDetalhe::btnListaCortesProdutosClick() {
    if (!btnListaCortesProdutos->Enabled()) return;
    try {
        AbreListaCortesProdutos(this, *this);
    } catch (...) {
        try {
            AposDialogoCortes();
        } catch (const std::exception&) {
            // The dialog's error is the one the user must see.
        }
        throw;
    }
    AposDialogoCortes();
}

void TF_DigitacaoPedidoDetalhe::btnCortarProdutoPedidoClick() {
    if (!btnCortarProdutoPedido->Enabled()) return;
    try {
        AbreCorteProduto(this, *this);
    } catch (...) {
        try {
            AposDialogoCortes();
        } catch (const std::exception&) {
            // The dialog's error is the one the user must see.
        }
        throw;
    }
    AposDialogoCortes();
}

void TF_DigitacaoPedidoDetalhe::CheckBox1Click() {
    HabilitaDataEntrega();
    cabecalho_.dataEntregaMarcada = CheckBox1->Checked();
    // The due dates and the pending value depend on the delivery date.
    CarregaCreditoCliente();
}

