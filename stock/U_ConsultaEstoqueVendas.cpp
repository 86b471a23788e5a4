/*
 * Shows stock per product in the upper grid and the orders of the focused product in the lower
 * one, on either the physical or the quota basis. Build creates queries, controls and handlers;
 * FormShow loads the parameters, fills the warehouses and delivery date and runs the first search.
 * B_LocalizaClick is the centre: the basis switch, the timer and the search button lead to it, and
 * it keeps the grids' layout across the reopening. Handlers hold an Atendimento while they work,
 * which makes the timer skip its tick. Grid bands are addressed by index, so their order of
 * creation matters.
 */
#include "stock/U_ConsultaEstoqueVendas.h"

#include <QColor>

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "stock/C_PesquisaGlobal5Report.h"
#include "stock/U_ConsultaEstoqueVendas_SQL.h"
#include "stock/U_ConsultaPedidosDetalheCliente.h"

TF_ConsultaEstoqueVendas* F_ConsultaEstoqueVendas = nullptr;

namespace {

// 16762052 and 12937777 as the original stored them (BGR).
const QColor kFundo(196, 196, 255);
// 12937777 is C56A31 in hexadecimal: blue 197, green 106, red 49, handed to QColor in the order
// red, green, blue.
const QColor kSelecao(49, 106, 197);

// Trims blanks, tabs and line ends. For " 12 " the first kept position is 1 and the last 2, so two
// characters are copied; a text of blanks alone gives an empty string.
std::string Apara(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Works byte by byte, which is enough for the plain ASCII field names it is used on. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string Maiusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// One band of the product grid: the band's name and title, then the fields of its weight and box
// columns.
struct BandaQuantidade {
    const char* nome;
    const char* titulo;
    const char* peso;
    const char* caixa;
};

// Bands 1 to 10 of the product view, in order.
constexpr BandaQuantidade kBandasProduto[] = {
    {"Band1", "Estoque Físico", "ESTOQUE_PESO", "ESTOQUE_CAIXA"},
    {"Band2", "Pedido", "PEDIDO_PESO", "PEDIDO_CAIXA"},
    {"Band3", "Produção Dia", "PRODUCAO_DIA_PESO", "PRODUCAO_DIA_CAIXA"},
    {"Band4", "Bloqueado", "PESO_BLOQUEADO", "QUANTIDADE_BLOQUEADA"},
    {"Band5", "Disponível", "DISPONIVEL_PESO", "DISPONIVEL_CAIXA"},
    {"Band6", "Disponível", "DISPONIVEL_PESO_PRODUCAO", "DISPONIVEL_CAIXA_PRODUCAO"},
    {"Band7", "Cota de Estoque", "COTA_PESO", "COTA_CAIXA"},
    {"Band8", "Campanha Venda", "COTA_PESO_CAMPANHA", "COTA_CAIXA_CAMPANHA"},
    {"Band9", "Vendido", "COTA_PESO_VENDA", "COTA_CAIXA_VENDA"},
    {"Band10", "Saldo da Cota", "COTA_PESO_DISPONIVEL", "COTA_CAIXA_DISPONIVEL"},
};

// Value colouring: red below zero for balances; zeros invisible for what was ordered or sold.
constexpr const char* kCamposSaldo[] = {"ESTOQUE_CAIXA", "ESTOQUE_PESO", "DISPONIVEL_CAIXA", "DISPONIVEL_PESO",
                                        "DISPONIVEL_CAIXA_PRODUCAO", "DISPONIVEL_PESO_PRODUCAO", "COTA_CAIXA",
                                        "COTA_PESO", "COTA_CAIXA_DISPONIVEL", "COTA_PESO_DISPONIVEL"};
constexpr const char* kCamposPedido[] = {"PEDIDO_CAIXA", "PEDIDO_PESO", "COTA_CAIXA_VENDA", "COTA_PESO_VENDA"};

// Raises only the field name, so the entries of the lists must be written in capitals.
bool Entre(const std::string& campo, const auto& lista) {
    const std::string c = Maiusculas(campo);
    for (const char* f : lista)
        if (c == f) return true;
    return false;
}

}  // namespace

TF_ConsultaEstoqueVendas::TF_ConsultaEstoqueVendas(ui::Component* owner, std::string name)
    : TF_Consult_Form5(owner, std::move(name)) {
    Build();
}

// Handlers are attached last, when the components they use exist and the initial values set during
// building can no longer trigger them.
void TF_ConsultaEstoqueVendas::Build() {
    SetCaption("Consulta de Estoque");
    SetClientSize(1180, 760);
    setWindowState(Qt::WindowMaximized);
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);
    B_Localiza->SetHint("Localizar Registros");
    B_DetalhePedido = AddToolBarButton("B_DetalhePedido", "&Detalhes Pedido");
    B_DetalhePedido->SetHint("Exibir detalhes do Pedido Selecionado");
    B_DetalhePedido->SetEnabled(false);
    b_AtualizarEstoque = AddToolBarButton("b_AtualizarEstoque", "&Atualizar Estoque");
    b_AtualizarEstoque->SetHint("Executa o processo de atualização do estoque");
    ToolButton3 = AddToolBarButton("ToolButton3", "");
    // A disabled, captionless button that serves as the gap before the print button.
    ToolButton3->SetEnabled(false);
    B_Imprimir = AddToolBarButton("B_Imprimir", "&Imprimir");
    B_Imprimir->SetHint("Imprime Relatorio Estoque Vendas");
    Localizar1 = new ui::MenuItem(PopupMenu3, "Localizar1", "Localizar");
    DetalhesPedido1 = new ui::MenuItem(PopupMenu3, "DetalhesPedido1", "Detalhes Pedido");
    Imprimir1 = new ui::MenuItem(PopupMenu3, "Imprimir1", "Imprimir");
    // The long captions need wider buttons than the bar's default.
    int esquerda = B_Localiza->x() + B_Localiza->width();
    // Each button starts where the one before it ends: widths 120, 130, 8 and 80 put them at 0,
    // 120, 250 and 258 from the right edge of B_Localiza.
    for (auto [botao, largura] : {std::pair{B_DetalhePedido, 120}, {b_AtualizarEstoque, 130}, {ToolButton3, 8}, {B_Imprimir, 80}}) {
        botao->SetBounds(esquerda, B_Localiza->y(), largura, B_Localiza->height());
        esquerda += largura;
    }

    Q_Consulta.Name = "Q_Consulta";
    // Needed by AtualizaTotaisProduto, which edits and posts the focused row of the open result.
    Q_Consulta.CachedUpdates = true;
    Q_Consulta.UpdateObject = &UpdateSQLConsulta;
    Q_Consulta.SQL().setText(estoque::Q_Consulta);
    Q_ConsultaDetalhe.Name = "Q_ConsultaDetalhe";
    Q_ConsultaDetalhe.SQL().setText(estoque::Q_ConsultaDetalhe);
    Q_AtualizaGrid.Name = "Q_AtualizaGrid";
    Q_AtualizaGrid.SQL().setText(estoque::Q_AtualizaGrid);
    QR_CampanhaFIFO.Name = "QR_CampanhaFIFO";
    QR_CampanhaFIFO.SQL().setText(estoque::QR_CampanhaFIFO);
    Q_ParametroVenda.Name = "Q_ParametroVenda";
    Q_ParametroVenda.SQL().setText(estoque::Q_ParametroVenda);
    Q_Funcionario.Name = "Q_Funcionario";
    Q_Funcionario.SQL().setText(estoque::Q_Funcionario);
    Q_AtualizaEstoque.Name = "Q_AtualizaEstoque";
    Q_AtualizaEstoque.SQL().setText(estoque::Q_AtualizaEstoque);
    for (db::Query* q : {&Q_Consulta, &Q_ConsultaDetalhe, &Q_AtualizaGrid, &QR_CampanhaFIFO, &Q_ParametroVenda,
                         &Q_Funcionario, &Q_AtualizaEstoque})
        q->DatabaseName = "Data_Base";
    // The data sources must exist before the three build calls below, which bind the campaign list
    // and both grids to them.
    DS_Consulta = new ui::DataSource(this, "DS_Consulta", &Q_Consulta);
    DS_ConsultaDetalhe = new ui::DataSource(this, "DS_ConsultaDetalhe", &Q_ConsultaDetalhe);
    DS_CampanhaFIFO = new ui::DataSource(this, "DS_CampanhaFIFO", &QR_CampanhaFIFO);

    BuildFiltros();
    BuildGradeProdutos();
    BuildGradePedidos();

    TimerAtualiacaoAuto = new ui::Timer(this, "TimerAtualiacaoAuto");
    // Starts off, in step with the unticked B_LigaTimer and the label Desativada.
    TimerAtualiacaoAuto->SetEnabled(false);
    TimerAtualiacaoAuto->SetInterval(45000);

    // Handlers by component and event.
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& a) { FormClose(a); };
    OnDestroy = [this] { FormDestroy(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    Localizar1->OnClick = [this] { B_LocalizaClick(); };
    B_DetalhePedido->OnClick = [this] { B_DetalhePedidoClick(); };
    DetalhesPedido1->OnClick = [this] { B_DetalhePedidoClick(); };
    B_Imprimir->OnClick = [this] { B_ImprimirClick(); };
    Imprimir1->OnClick = [this] { B_ImprimirClick(); };
    b_AtualizarEstoque->OnClick = [this] { b_AtualizarEstoqueClick(); };
    RG_BaseEstoque->OnClick = [this] { RG_BaseEstoqueClick(); };
    b_Almoxarifado->OnClick = [this] { b_AlmoxarifadoClick(); };
    Memo1->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { Memo1KeyDown(key, shift); };
    Memo1->OnChange = [this] { Memo1Change(); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    NumEdit1->OnExit = [this] { NumEdit1Exit(); };
    cxDataEntrega->OnExit = [this] { cxDataEntregaExit(); };
    ckbProducao_Disponivel->OnClick = [this] { ckbProducao_DisponivelClick(); };
    // The campaign query gets its parameters at every opening, so the places that reload it need
    // only close and open it.
    QR_CampanhaFIFO.BeforeOpen = [this](db::DataSet&) { QR_CampanhaFIFOBeforeOpen(); };
    Q_Consulta.AfterOpen = [this](db::DataSet&) { Q_ConsultaAfterOpen(); };
    Q_ConsultaDetalhe.AfterOpen = [this](db::DataSet&) { Q_ConsultaDetalheAfterOpen(); };
    DBTVConsulta->OnKeyUp = [this](ui::Word&, ui::ShiftState) { DBTVConsultaKeyUp(); };
    DBTVConsulta->OnCustomDrawCell = [this](ui::GridCell& cell) { DBTVConsultaStylesGetContentStyle(cell); };
    DBTVConsulta->OnFocusedRecordChanged = [this] { DBTVConsultaCanFocusRecord(); };
    DBTVConsulta->OnEnter = [this] { DBTVConsultaCanFocusRecord(); };
    DBTVConsultaDetalhe->OnFocusedRecordChanged = [this] { DBTVConsultaDetalheCanFocusRecord(); };
    DBTVConsultaDetalhe->OnEnter = [this] { DBTVConsultaDetalheCanFocusRecord(); };
    // Of the detail grid's cells, just those of the client's name react to a click, by opening the
    // client dialog.
    DBTVConsultaDetalhe->OnCellClick = [this] {
        ui::GridColumn* c = DBTVConsultaDetalhe->FocusedColumn();
        if (c && Maiusculas(c->FieldName) == "RAZAO_SOCIAL_CLIENTE") DBTVConsultaDetalheRAZAO_SOCIAL_CLIENTEPropertiesStartClick();
    };
    B_LigaTimer->OnClick = [this] { B_LigaTimerClick(); };
    TimerAtualiacaoAuto->OnTimer = [this] { TimerAtualiacaoAutoTimer(); };
}

void TF_ConsultaEstoqueVendas::BuildFiltros() {
    Pn_Parametros = new ui::Panel(this, this, "Pn_Parametros");
    Pn_Parametros->SetBevelOuter(ui::Bevel::None);
    Pn_Parametros->SetHeight(124);
    Pn_Parametros->SetAlign(ui::Align::Top);

    Label3 = new ui::Label(this, Pn_Parametros, "Label3", "Código Almoxarifado");
    Label3->SetBounds(8, 4, 130, 14);
    Memo1 = new ui::Memo(this, Pn_Parametros, "Memo1");
    Memo1->SetBounds(8, 20, 110, 84);
    Memo1->SetHint("Selecione o Almoxarifado clicando na lupa ao lado ou teclando F3");
    b_Almoxarifado = new ui::SpeedButton(this, Pn_Parametros, "b_Almoxarifado", "...");
    b_Almoxarifado->SetBounds(120, 20, 24, 22);
    // Shown while no warehouse is entered; Memo1Change clears it once there is content other than
    // 0.
    LbAlmoxarifado = new ui::Label(this, Pn_Parametros, "LbAlmoxarifado", "<Todos>");
    LbAlmoxarifado->SetBounds(120, 46, 80, 14);

    RG_BaseEstoque = new ui::RadioGroup(this, Pn_Parametros, "RG_BaseEstoque", "Exibir detalhes com base em");
    RG_BaseEstoque->SetBounds(210, 4, 190, 70);
    RG_BaseEstoque->SetItems({"Estoque Físico", "Cota de Estoque"});
    RG_BaseEstoque->SetItemIndex(0);

    GroupBox1 = new ui::GroupBox(this, Pn_Parametros, "GroupBox1", "Atualização Automática");
    GroupBox1->SetBounds(210, 78, 190, 42);
    B_LigaTimer = new ui::CheckBox(this, GroupBox1, "B_LigaTimer", "");
    B_LigaTimer->SetBounds(8, 16, 20, 18);
    lblAtualizacaoAutomatica = new ui::Label(this, GroupBox1, "lblAtualizacaoAutomatica", "Desativada");
    lblAtualizacaoAutomatica->SetBounds(30, 18, 150, 14);
    lblAtualizacaoAutomatica->SetFontColor(Qt::red);

    PnlDataEntrega = new ui::Panel(this, Pn_Parametros, "PnlDataEntrega");
    PnlDataEntrega->SetBevelOuter(ui::Bevel::None);
    PnlDataEntrega->SetBounds(410, 4, 380, 104);
    Label1 = new ui::Label(this, PnlDataEntrega, "Label1", "Estoque Atualizado em ");
    Label1->SetBounds(0, 4, 140, 14);
    lbl_ultimaAtualizacaoJob = new ui::Label(this, PnlDataEntrega, "lbl_ultimaAtualizacaoJob", "");
    lbl_ultimaAtualizacaoJob->SetBounds(142, 4, 200, 14);
    lbl_ultimaAtualizacaoJob->SetFontBold(true);
    lbl_ultimaAtualizacaoJob->SetFontColor(QColor(0, 0, 128));
    Label2 = new ui::Label(this, PnlDataEntrega, "Label2", "Entrega Programada até");
    Label2->SetBounds(0, 26, 150, 14);
    cxDataEntrega = new ui::DateEdit(this, PnlDataEntrega, "cxDataEntrega");
    cxDataEntrega->SetBounds(0, 42, 120, 22);
    ckbProducao_Disponivel = new ui::CheckBox(this, PnlDataEntrega, "ckbProducao_Disponivel", "Descontar Produção Dia do Disponível");
    ckbProducao_Disponivel->SetBounds(0, 70, 300, 18);

    Pn_Filtro = new ui::Panel(this, Pn_Parametros, "Pn_Filtro");
    Pn_Filtro->SetBevelOuter(ui::Bevel::None);
    Pn_Filtro->SetBounds(800, 0, 370, 110);
    // Hidden until AplicaLayoutBase is called with alteraFiltro for the quota basis.
    Pn_Filtro->SetVisible(false);
    GB_Filtro = new ui::GroupBox(this, Pn_Filtro, "GB_Filtro", "Filtros");
    GB_Filtro->SetAlign(ui::Align::Client);
    Pnl_Campanha = new ui::Panel(this, GB_Filtro, "Pnl_Campanha");
    Pnl_Campanha->SetBevelOuter(ui::Bevel::None);
    Pnl_Campanha->SetBounds(6, 16, 356, 42);
    Lbl_Campanha = new ui::Label(this, Pnl_Campanha, "Lbl_Campanha", "Campanha FIFO");
    Lbl_Campanha->SetBounds(0, 0, 120, 14);
    DBLkCB_Campanha = new ui::LookupComboBox(this, Pnl_Campanha, "DBLkCB_Campanha");
    DBLkCB_Campanha->SetBounds(0, 16, 340, 22);
    // The user sees DESCRICAO, while KeyValue yields the ID_CAMPANHA_FIFO that LigaParametrosBusca
    // passes to the queries.
    DBLkCB_Campanha->KeyField = "ID_CAMPANHA_FIFO";
    DBLkCB_Campanha->ListField = "DESCRICAO";
    DBLkCB_Campanha->SetListSource(DS_CampanhaFIFO);
    Pnl_Regiao = new ui::Panel(this, GB_Filtro, "Pnl_Regiao");
    Pnl_Regiao->SetBevelOuter(ui::Bevel::None);
    Pnl_Regiao->SetBounds(6, 60, 356, 42);
    Lbl_Regiao = new ui::Label(this, Pnl_Regiao, "Lbl_Regiao", "Região Venda");
    Lbl_Regiao->SetBounds(0, 0, 120, 14);
    NumEdit1 = new TNumEdit(this, Pnl_Regiao, "NumEdit1");
    NumEdit1->SetBounds(0, 16, 70, 22);
    // The field holds the sequential number of a region or sector, so it takes whole numbers.
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    SpeedButton1 = new ui::SpeedButton(this, Pnl_Regiao, "SpeedButton1", "...");
    SpeedButton1->SetBounds(72, 16, 24, 22);
    l_DescVenda = new ui::Label(this, Pnl_Regiao, "l_DescVenda", "");
    l_DescVenda->SetBounds(100, 20, 250, 14);
}

// Creates the bands in index order: 0 for the product, 1 to 10 from kBandasProduto, 11 for the
// average price. AplicaLayoutBase, ConfiguraBandaCampanha and ckbProducao_DisponivelClick rely on
// these numbers, so a band inserted in between would shift what they show and hide.
void TF_ConsultaEstoqueVendas::BuildGradeProdutos() {
    DBTVConsulta = new ui::Grid(this, this, "DBTVConsulta", ui::GridKind::BandedTableView);
    DBTVConsulta->SetAlign(ui::Align::Top);
    DBTVConsulta->SetHeight(380);
    DBTVConsulta->SetReadOnly(true);
    DBTVConsulta->SetMultiSelect(true);
    DBTVConsulta->SetShowFooter(true);
    // TcxGridStatus recognises rows by this key, so it has to identify one product row across
    // searches.
    DBTVConsulta->KeyFieldNames = "SEQUENCIAL_PRODUTO";
    DBTVConsulta->ContentColor = kFundo;
    DBTVConsulta->ContentFontColor = Qt::black;
    DBTVConsulta->SelectionColor = kSelecao;
    DBTVConsulta->SelectionFontColor = Qt::white;
    DBTVConsulta->SelectionBold = true;
    DBTVConsulta->SetDataSource(DS_Consulta);

    ui::GridBand* b0 = DBTVConsulta->AddBand("Band0", "");
    // The column's name is built from the field's name, so this helper suits fields that appear
    // once in the grid.
    auto coluna = [this](ui::GridBand* b, const std::string& campo, const std::string& titulo, int largura) {
        ui::GridColumn* c = DBTVConsulta->AddColumn("DBTVConsulta" + campo, campo, titulo, largura);
        c->SetBand(b);
        return c;
    };
    coluna(b0, "CODIGO_PRODUTO", "Produto", 60);
    coluna(b0, "DESCRICAO_PRODUTO", "Descrição", 220);
    for (const char* oculto : {"CODIGO_FAMILIA", "CODIGO_LINHA"}) coluna(b0, oculto, oculto, 40)->SetVisible(false);
    ui::GridColumn* familia = coluna(b0, "DESCRICAO_FAMILIA", "Família", 100);
    familia->SetVisible(false);
    // Groups by family outside and product line inside, the columns themselves staying hidden.
    // Data rows thus lie at level 2 for TcxGridStatus.
    familia->SetGroupIndex(0);
    ui::GridColumn* linha = coluna(b0, "DESCRICAO_LINHA", "Linha", 100);
    linha->SetVisible(false);
    linha->SetGroupIndex(1);
    for (const auto& q : kBandasProduto) {
        ui::GridBand* b = DBTVConsulta->AddBand(q.nome, q.titulo);
        ui::GridColumn* peso = coluna(b, q.peso, "Quantidade", 80);
        peso->GroupFooterKind = ui::SummaryKind::Sum;
        peso->GroupFooterFormat = ",0.000";
        peso->FooterKind = ui::SummaryKind::Sum;
        peso->FooterFormat = ",0.000";
        // UNIDADE_MEDIDA is repeated in each quantity band, so its columns are named after the
        // band to keep the names distinct.
        ui::GridColumn* und = DBTVConsulta->AddColumn(std::string("DBTVConsultaUnd") + q.nome, "UNIDADE_MEDIDA", "Und.", 36);
        und->SetBand(b);
        ui::GridColumn* caixa = coluna(b, q.caixa, "Volumes", 60);
        caixa->GroupFooterKind = ui::SummaryKind::Sum;
        caixa->GroupFooterFormat = ",0";
        caixa->FooterKind = ui::SummaryKind::Sum;
        caixa->FooterFormat = ",0.#";
    }
    // Index 11 appears in no list of AplicaLayoutBase, so the average price stays visible on both
    // bases.
    coluna(DBTVConsulta->AddBand("Band11", ""), "PRECO_MEDIO", "Preço Médio", 80);

    Splitter = new ui::Splitter(this, this, "Splitter", ui::Align::Top);
}

// Band indexes here are 0 order, 1 sold, 2 dispatched, 3 cuts and 4 values; AplicaLayoutBase
// switches the cuts through index 3.
void TF_ConsultaEstoqueVendas::BuildGradePedidos() {
    DBTVConsultaDetalhe = new ui::Grid(this, this, "DBTVConsultaDetalhe", ui::GridKind::BandedTableView);
    DBTVConsultaDetalhe->SetAlign(ui::Align::Client);
    DBTVConsultaDetalhe->SetReadOnly(true);
    DBTVConsultaDetalhe->SetShowFooter(true);
    // The key by which TcxGridStatus finds an order row again after a search.
    DBTVConsultaDetalhe->KeyFieldNames = "CHAVE";
    DBTVConsultaDetalhe->ContentColor = QColor(223, 225, 255);
    DBTVConsultaDetalhe->AlternateColor = QColor(217, 234, 247);
    DBTVConsultaDetalhe->SetDataSource(DS_ConsultaDetalhe);
    auto coluna = [this](ui::GridBand* b, const std::string& campo, const std::string& titulo, int largura) {
        ui::GridColumn* c = DBTVConsultaDetalhe->AddColumn("DBTVConsultaDetalhe" + campo, campo, titulo, largura);
        c->SetBand(b);
        return c;
    };
    ui::GridBand* b0 = DBTVConsultaDetalhe->AddBand("BandPedido", "");
    coluna(b0, "NUMERO_PEDIDO", "Pedido", 60);
    coluna(b0, "SEQUENCIAL_ROMANEIO", "Romaneio", 60);
    coluna(b0, "CODIGO_CLIENTE", "Cliente", 50);
    coluna(b0, "RAZAO_SOCIAL_CLIENTE", "Nome Fantasia", 150)->ReadOnly = true;
    coluna(b0, "CIDADE", "Cidade Cliente", 100);
    coluna(b0, "DATA_ENTREGA", "Entrega", 90);
    coluna(b0, "DATA_EMISSAO", "Emissão", 90);
    struct Q {
        const char* banda;
        const char* titulo;
        const char* peso;
        const char* caixa;
        bool soma;
    };
    for (const Q& q : {Q{"BandVendido", "Vendido", "QUANTIDADE_PEDIDO_PESO", "QUANTIDADE_PEDIDO_CAIXA", true},
                       Q{"BandExpedido", "Expedido", "QUANTIDADE_EXPEDIDO_PESO", "QUANTIDADE_EXPEDIDO_CAIXA", true},
                       Q{"BandCortes", "Cortes", "PESO_CORTE_NULO", "QTDE_CORTE_NULO", false}}) {
        ui::GridBand* b = DBTVConsultaDetalhe->AddBand(q.banda, q.titulo);
        ui::GridColumn* peso = coluna(b, q.peso, "Quantidade", 80);
        ui::GridColumn* und = DBTVConsultaDetalhe->AddColumn(std::string("DBTVConsultaDetalheUnd") + q.banda, "UNIDADE_MEDIDA", "Und.", 36);
        und->SetBand(b);
        ui::GridColumn* caixa = coluna(b, q.caixa, "Volumes", 60);
        // The cuts band is marked false and so gets no totals in the footer.
        if (q.soma) {
            peso->FooterKind = ui::SummaryKind::Sum;
            peso->FooterFormat = ",0.000";
            caixa->FooterKind = ui::SummaryKind::Sum;
            caixa->FooterFormat = ",0.#";
        }
    }
    ui::GridBand* b4 = DBTVConsultaDetalhe->AddBand("BandValores", "");
    coluna(b4, "VALOR_UNITARIO", "Valor Unitário", 80);
    ui::GridColumn* total = coluna(b4, "VALOR_TOTAL", "Valor Total", 90);
    total->SetVisible(false);
    total->FooterKind = ui::SummaryKind::Sum;
    total->FooterFormat = ",0.00";
    coluna(b4, "VALOR_UNITARIO_TABELA", "Valor Tabela", 80);
    coluna(b4, "CODIGO_REPRESENTANTE", "Agente", 50);
    coluna(b4, "RAZAO_SOCIAL_REPRESENTANTE", "Razão Social", 150);
    coluna(b4, "SITUACAO", "Situação", 120);
    coluna(b4, "USUARIO_DIGITACAO", "Usuário Digitação", 100);
    ui::GridColumn* cota = coluna(b4, "VALIDA_COTA_ESTOQUE", "Valida Cota Estoque", 60);
    cota->SetCheckBox("1", "0", false);
    cota->ReadOnly = true;
}

// Tells how the quota is divided: R by sales region, S by sales sector. Gives an empty text while
// the parameters are not loaded or have no row, so callers can compare without checking the query
// first.
std::string TF_ConsultaEstoqueVendas::CotaEstoqueSegmentar() const {
    if (!Q_ParametroVenda.Active() || Q_ParametroVenda.IsEmpty()) return {};
    return Apara(Q_ParametroVenda.FieldByName("COTA_ESTOQUE_SEGMENTAR").AsString());
}

// ---- creation and showing ----

void TF_ConsultaEstoqueVendas::FormCreate() {
    // The inherited creation runs before this form's own steps.
    TF_Single_Form5::FormCreate();
    l_DescVenda->SetCaption("< Todas >");
    QR_CampanhaFIFO.Close();
    // The delivery date is still empty here, so the BeforeOpen handler passes a null date.
    QR_CampanhaFIFO.Open();
    DBLkCB_Campanha->Reload();
    // Preselects the campaign on which the query stands. FormShow hides the choice when there are
    // fewer than two, yet the key is still sent with each search.
    DBLkCB_Campanha->SetKeyValue(QR_CampanhaFIFO.FieldByName("ID_CAMPANHA_FIFO").Value());
}

void TF_ConsultaEstoqueVendas::FormShow() {
    // Lives until the handler returns, also through an exception, so the automatic refresh cannot
    // start in the middle.
    Atendimento atendimento(*this);
    TF_Single_Form5::FormShow();
    Q_Funcionario.Close();
    Q_Funcionario.Open();
    // Must be open before CotaEstoqueSegmentar and AplicaLayoutBase are called below, as both read
    // it.
    Q_ParametroVenda.Close();
    Q_ParametroVenda.ParamByName("CODIGO_EMPRESA") = RetornaEmpresa();
    Q_ParametroVenda.Open();

    // A choice makes sense only between two or more campaigns.
    Pnl_Campanha->SetVisible(QR_CampanhaFIFO.RecordCount() >= 2);
    const std::string segmentar = CotaEstoqueSegmentar();
    // The test for an empty text comes first, so its first character can be read.
    Pnl_Regiao->SetVisible(!segmentar.empty() && (segmentar[0] == 'R' || segmentar[0] == 'S'));
    Lbl_Regiao->SetCaption(segmentar == "R" ? "Região Venda" : "Setor Venda");

    // Only a stored C selects the quota basis; another value or a missing employee row means the
    // physical one.
    const bool cota = !Q_Funcionario.IsEmpty() && Q_Funcionario.FieldByName("BASE_ESTOQUE_COMERCIAL").AsString() == "C";
    // The physical basis is the default, so only the quota basis runs the switch's handler.
    RG_BaseEstoque->SetItemIndex(cota ? 1 : 0);
    // Passing false leaves the filter panel as it is and sets just bands, columns and buttons.
    AplicaLayoutBase(false);

    const core::Variant padrao =
        RetornaValorCampo("ORVEK_VEN.PARAMETROS", "ALMOXARIFADO_PADRAO", "CODIGO_EMPRESA", RetornaEmpresa(), "");
    // A default warehouse in the company's parameters fills the box alone; without one, all
    // warehouses of the company are listed, one code per line as CarregaAlmoxarifados expects.
    if (!padrao.isNull()) {
        Memo1->SetLines({std::to_string(padrao.toInt64())});
    } else {
        db::Query q("Data_Base");
        q.SQL().setText("SELECT /*PRG #7654*/ CODIGO_ALMOXARIFADO FROM ORVEK_MAT.ALMOXARIFADO "
                        "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ORDER BY CODIGO_ALMOXARIFADO");
        q.ParamByName("CODIGO_EMPRESA") = RetornaEmpresa();
        q.Open();
        std::vector<std::string> linhas;
        for (; !q.Eof(); q.Next()) linhas.push_back(q.Fields(0).AsString());
        Memo1->SetLines(linhas);
    }
    // The server's date without its time, plus 30 days: 1 March gives 31 March. It has to be set
    // before the search below, which binds it to both queries.
    cxDataEntrega->SetDate(core::DateOf(RetornaDataServidor()) + 30);
    B_LocalizaClick();

    const core::Variant automatico = RetornaConfiguracao("ESTOQUE_AUTOMATICO");
    const core::Variant online = RetornaConfiguracao("ESTOQUE_ON_LINE");
    // The button needs the automatic stock setting at 1 and the physical basis at the moment of
    // showing.
    b_AtualizarEstoque->SetVisible(!automatico.isNull() && automatico.toInt64() == 1 && RG_BaseEstoque->ItemIndex() == 0);
    // Checked after the automatic setting so that it prevails: with on-line stock, the update
    // button and the time of the last update are hidden.
    if (!online.isNull() && online.toInt64() == 1) {
        b_AtualizarEstoque->SetVisible(false);
        lbl_ultimaAtualizacaoJob->SetVisible(false);
        Label1->SetVisible(false);
    }
    // Leaves 365 pixels of the form's height to everything but the product grid: a height of 760
    // gives 395, while 450 would give 85 and is raised to the minimum of 120.
    DBTVConsulta->SetHeight(std::max(120, height() - 365));
    // Follows AplicaLayoutBase, which also sets band 8, so that this decision is the one that
    // holds after showing.
    ConfiguraBandaCampanha();
}

// With the queries closed, a later timer tick finds Q_Consulta inactive and does not search.
void TF_ConsultaEstoqueVendas::FormClose(ui::CloseAction&) {
    Q_Consulta.Close();
    Q_ConsultaDetalhe.Close();
}

// The timer is stopped first so that no tick arrives during the teardown, and the inherited part
// goes last.
void TF_ConsultaEstoqueVendas::FormDestroy() {
    TimerAtualiacaoAuto->SetEnabled(false);
    LayoutConsulta.reset();
    LayoutDetalhe.reset();
    TF_Single_Form5::FormDestroy();
}

// Band 8 is Campanha Venda. It is shown when the campaign table has at least one row; ROWNUM <= 1
// makes Oracle stop at the first.
void TF_ConsultaEstoqueVendas::ConfiguraBandaCampanha() {
    for (int i = 0; i < DBTVConsulta->BandCount(); ++i)
        if (DBTVConsulta->Bands(i)->Caption() == "Campanha Venda") DBTVConsulta->Bands(i)->SetVisible(false);
    db::Query q("Data_Base");
    q.SQL().setText("SELECT /*PRG #7654*/ ID_CAMPANHA_FIFO FROM ORVEK_VEN.CAMPANHA_FIFO WHERE ROWNUM <= 1");
    q.Open();
    DBTVConsulta->Bands(8)->SetVisible(!q.IsEmpty());
}

// ---- basis ----

void TF_ConsultaEstoqueVendas::AplicaLayoutBase(bool alteraFiltro) {
    // Item 0 of the radio group is the physical stock, item 1 the quota.
    const bool fisico = RG_BaseEstoque->ItemIndex() == 0;
    if (fisico) {
        for (int b : {0, 1, 2, 4, 6}) DBTVConsulta->Bands(b)->SetVisible(true);
        for (int b : {5, 7, 8, 9, 10}) DBTVConsulta->Bands(b)->SetVisible(false);
        // The cuts band of the order grid depends on the company's CORTE_AUTOMATICO_PEDIDO being
        // 1; with no parameter row it stays hidden.
        const bool corte = Q_ParametroVenda.Active() && !Q_ParametroVenda.IsEmpty() &&
                           Q_ParametroVenda.FieldByName("CORTE_AUTOMATICO_PEDIDO").AsInteger() == 1;
        DBTVConsultaDetalhe->Bands(3)->SetVisible(corte);
        DBTVConsultaDetalhe->ColumnByFieldName("USUARIO_DIGITACAO")->SetVisible(false);
        if (alteraFiltro) Pn_Filtro->SetVisible(false);
    } else {
        DBTVConsulta->Bands(0)->SetVisible(true);
        for (int b : {7, 8, 9, 10}) DBTVConsulta->Bands(b)->SetVisible(true);
        for (int b : {1, 2, 3, 4, 5, 6}) DBTVConsulta->Bands(b)->SetVisible(false);
        DBTVConsultaDetalhe->ColumnByFieldName("USUARIO_DIGITACAO")->SetVisible(true);
        // The filter panel is opened only if the campaign or the region panel inside it is shown,
        // so that no empty frame appears.
        if (alteraFiltro) Pn_Filtro->SetVisible(Pnl_Campanha->Visible() || Pnl_Regiao->Visible());
    }
    // Printing and the delivery date panel belong to the physical basis.
    B_Imprimir->SetVisible(fisico);
    ToolButton3->SetVisible(fisico);
    PnlDataEntrega->SetVisible(fisico);
}

// Changes the layout first, then stores the choice as C for quota or F for physical, and finally
// searches with the new basis.
void TF_ConsultaEstoqueVendas::RG_BaseEstoqueClick() {
    Atendimento atendimento(*this);
    AplicaLayoutBase(true);
    db::Query grava("Data_Base");
    grava.SQL().setText(estoque::Q_GravaBase);
    grava.ParamByName("BASE") = std::string(RG_BaseEstoque->ItemIndex() == 1 ? "C" : "F");
    grava.ExecSQL();
    // While the form is not yet visible the search is left to FormShow, which runs it after
    // filling the warehouses and the date.
    if (Visible()) B_LocalizaClick();
}

// Bands 5 and 6 are two versions of Disponível, and on the physical basis exactly one shows:
// ticked gives 5 with DISPONIVEL_PESO, unticked gives 6 with DISPONIVEL_PESO_PRODUCAO. On the
// quota basis both are hidden.
void TF_ConsultaEstoqueVendas::ckbProducao_DisponivelClick() {
    if (RG_BaseEstoque->ItemIndex() == 1) {
        DBTVConsulta->Bands(5)->SetVisible(false);
        DBTVConsulta->Bands(6)->SetVisible(false);
        return;
    }
    DBTVConsulta->Bands(5)->SetVisible(ckbProducao_Disponivel->Checked());
    DBTVConsulta->Bands(6)->SetVisible(!ckbProducao_Disponivel->Checked());
}

// ---- search ----

namespace {
// A line of the warehouse box as a warehouse code; the message names the box for the user.
std::int64_t CodigoAlmoxarifado(const std::string& texto) {
    std::int64_t codigo = 0;
    // A text that is not a whole number ends the calling handler with an exception, unlike an
    // unknown code, which CarregaAlmoxarifados passes over.
    if (!core::TryStrToInt(texto, codigo))
        throw core::ConvertError("Código Almoxarifado: '" + texto + "' não é um número inteiro válido.");
    return codigo;
}
}  // namespace

// Writes the warehouses of the box into ORVEK.CLAUSULA_IN under the given key, after emptying that
// key so that codes of an earlier search do not remain.
void TF_ConsultaEstoqueVendas::CarregaAlmoxarifados(int chave) {
    LimpaClausulaIn(chave);
    // A blank box is passed on as the single number 0.
    if (Apara(Memo1->Text()).empty()) {
        InsereClausulaIn(chave, core::Variant(0.0));
        return;
    }
    for (const std::string& linha : Memo1->Lines()) {
        const std::string texto = Apara(linha);
        // Empty lines between codes or at the end are no error.
        if (texto.empty()) continue;
        const std::int64_t codigo = CodigoAlmoxarifado(texto);
        // Looks for the number under this key, so a code typed twice goes in once; 12 and 012
        // count as the same, since the comparison is on the number.
        const core::Variant jaInserido =
            RetornaValorCampo("ORVEK.CLAUSULA_IN", "NUMERO", "NUMERO", core::Variant(codigo), "CHAVE = " + std::to_string(chave));
        if (!jaInserido.isNull()) continue;
        const core::Variant existe = RetornaValorCampo("ORVEK_MAT.ALMOXARIFADO", "CODIGO_ALMOXARIFADO",
                                                       "CODIGO_ALMOXARIFADO", core::Variant(codigo), "");
        // Codes that name no warehouse are left out without a message.
        if (existe.isNull()) continue;
        InsereClausulaIn(chave, core::Variant(static_cast<double>(codigo)));
    }
}

// Binds what the product and the order query have in common, so both always run for the same date,
// basis and campaign. The caller binds the rest and opens them.
void TF_ConsultaEstoqueVendas::LigaParametrosBusca(db::Query& q) {
    q.ParamByName("data_entrega") = core::Variant(core::DateOf(cxDataEntrega->Date()));
    q.ParamByName("base_estoque_comercial") = std::string(RG_BaseEstoque->ItemIndex() == 1 ? "C" : "F");
    const core::Variant campanha = DBLkCB_Campanha->KeyValue();
    // Without a campaign selected the parameter is 0 rather than null.
    q.ParamByName("id_campanha_fifo") = campanha.isNull() ? core::Variant(std::int64_t{0}) : campanha;
}

// Loads the warehouses, captures both grids' layout, reopens products and then orders, and puts
// the layout back. A wrong code in the warehouse box throws before either query is touched.
void TF_ConsultaEstoqueVendas::B_LocalizaClick() {
    Atendimento atendimento(*this);
    TF_Consult_Form5::B_LocalizaClick();
    // Key 1 holds the warehouses of the search; the selection dialog uses key 3, so neither
    // overwrites the other's list.
    CarregaAlmoxarifados(1);

    // Unlinks the orders from the products, so that they do not follow the master query while it
    // is closed and opened again.
    Q_ConsultaDetalhe.SetDataSource(nullptr);
    try {
        LayoutConsulta.reset();
        LayoutDetalhe.reset();
        // The layout has to be read before the queries close, as it takes key values from the
        // loaded rows. An empty or closed grid has nothing to keep.
        if (Q_Consulta.Active() && !Q_Consulta.IsEmpty()) LayoutConsulta = std::make_unique<TcxGridStatus>(*DBTVConsulta);
        if (Q_ConsultaDetalhe.Active() && !Q_ConsultaDetalhe.IsEmpty())
            LayoutDetalhe = std::make_unique<TcxGridStatus>(*DBTVConsultaDetalhe);

        Q_Consulta.Close();
        LigaParametrosBusca(Q_Consulta);
        // Both filters start at 0, and only the one matching the segmentation takes the typed
        // number: with R and 7, the region is 7 and the sector stays 0. A typed 0 stands for all.
        Q_Consulta.ParamByName("sequencial_regiao_venda") = core::Variant(std::int64_t{0});
        Q_Consulta.ParamByName("sequencial_setor_venda") = core::Variant(std::int64_t{0});
        const std::string segmentar = CotaEstoqueSegmentar();
        if (segmentar == "R") Q_Consulta.ParamByName("sequencial_regiao_venda") = core::Variant(NumEdit1->Value());
        if (segmentar == "S") Q_Consulta.ParamByName("sequencial_setor_venda") = core::Variant(NumEdit1->Value());
        Q_Consulta.Open();
    } catch (...) {
        // The link is put back after a failure too, or the orders would stop following the focused
        // product.
        Q_ConsultaDetalhe.SetDataSource(DS_Consulta);
        throw;
    }
    Q_ConsultaDetalhe.SetDataSource(DS_Consulta);

    // The orders are opened after the link is back, so that they belong to the product in focus.
    Q_ConsultaDetalhe.Close();
    LigaParametrosBusca(Q_ConsultaDetalhe);
    Q_ConsultaDetalhe.ParamByName("sequencial_pedido") = core::Variant(std::int64_t{0});
    Q_ConsultaDetalhe.Open();

    // Both queries are open by now, which FindRecord needs to find the saved keys among the new
    // rows.
    if (LayoutConsulta) LayoutConsulta->Restore(*DBTVConsulta);
    if (LayoutDetalhe) LayoutDetalhe->Restore(*DBTVConsultaDetalhe);
    LayoutConsulta.reset();
    LayoutDetalhe.reset();
    // Leaves all product groups open, also on the first search, when there is no layout to
    // restore.
    DBTVConsulta->ExpandAll();
}

void TF_ConsultaEstoqueVendas::Q_ConsultaAfterOpen() {
    for (const char* f : {"ESTOQUE_PESO", "PEDIDO_PESO", "DISPONIVEL_PESO", "PRODUCAO_DIA_PESO", "DISPONIVEL_PESO_PRODUCAO",
                          "PESO_BLOQUEADO", "COTA_PESO", "COTA_PESO_VENDA", "COTA_PESO_DISPONIVEL"})
        Q_Consulta.FieldByName(f).DisplayFormat = ",0.000";
    for (const char* f : {"ESTOQUE_CAIXA", "PEDIDO_CAIXA", "DISPONIVEL_CAIXA", "PRODUCAO_DIA_CAIXA", "DISPONIVEL_CAIXA_PRODUCAO",
                          "COTA_CAIXA", "COTA_CAIXA_VENDA", "COTA_CAIXA_DISPONIVEL"})
        Q_Consulta.FieldByName(f).DisplayFormat = ",0.#";
    Q_Consulta.FieldByName("PRECO_MEDIO").DisplayFormat = ",0.00";
    // The time shown is read again together with the figures it refers to.
    lbl_ultimaAtualizacaoJob->SetCaption(UltimaAtualizacaoEstoque());
}

void TF_ConsultaEstoqueVendas::Q_ConsultaDetalheAfterOpen() {
    for (const char* f : {"QUANTIDADE_PEDIDO_CAIXA", "QUANTIDADE_EXPEDIDO_CAIXA"}) Q_ConsultaDetalhe.FieldByName(f).DisplayFormat = ",0.#";
    for (const char* f : {"QUANTIDADE_PEDIDO_PESO", "QUANTIDADE_EXPEDIDO_PESO"}) Q_ConsultaDetalhe.FieldByName(f).DisplayFormat = ",0.000";
    for (const char* f : {"VALOR_UNITARIO", "VALOR_UNITARIO_TABELA", "VALOR_TOTAL"}) Q_ConsultaDetalhe.FieldByName(f).DisplayFormat = ",0.00";
}

// Gives an empty text when there is no row or no date. Errors are swallowed here because it also
// runs after each opening of the product query, which must not fail over a label.
std::string UltimaAtualizacaoEstoque() {
    try {
        db::Query q("Data_Base");
        q.SQL().setText(estoque::Q_UltimaAtualizacao);
        q.Open();
        if (q.IsEmpty() || q.Fields(0).IsNull()) return {};
        return core::DateTimeToStr(q.Fields(0).AsDateTime());
    } catch (const std::exception&) {
        // No access to the job catalogue, or no such job: the label stays empty.
        return {};
    }
}

// ---- warehouses, region, campaign ----

void TF_ConsultaEstoqueVendas::b_AlmoxarifadoClick() {
    Atendimento atendimento(*this);
    // Key 3 receives the codes already in the box, and the NOT IN of the statement below keeps
    // them from being offered again.
    LimpaClausulaIn(3);
    for (const std::string& linha : Memo1->Lines()) {
        const std::string texto = Apara(linha);
        if (!texto.empty()) InsereClausulaIn(3, core::Variant(static_cast<double>(CodigoAlmoxarifado(texto))));
    }
    if (!F_PesquisaGlobal5Report) return;
    TParametrosPesquisa& p = F_PesquisaGlobal5Report->parametrosPesquisa;
    // Meets what the search dialog expects: SEL first as 0, the flag ATIVO last. ResultField stays
    // at its default 1, which with SEL at index 0 is the code.
    p.Sql = "SELECT /*PRG #7654*/ 0 SEL, A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\", A.ATIVO\n"
            "  FROM ORVEK_MAT.ALMOXARIFADO A\n"
            " WHERE A.CODIGO_EMPRESA = ORVEK.PKG_ORVEK.GET_EMPRESA\n"
            "   AND A.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM ORVEK.EMPRESAS_PERMITIDAS EP WHERE EP.USERNAME = USER)\n"
            "   AND A.CODIGO_ALMOXARIFADO NOT IN (SELECT CI.NUMERO FROM ORVEK.CLAUSULA_IN CI WHERE CI.CHAVE = 3)\n"
            " ORDER BY 2";
    p.utilizaMultiplasSelecao = true;
    std::unique_ptr<std::vector<std::string>> escolhidos = F_PesquisaGlobal5Report->Open();
    // Cancelling leaves the box as it was.
    if (!escolhidos) return;
    const std::string atual = Apara(Memo1->Text());
    // A lone 0 stands for no particular warehouse, so it is removed before real codes are added,
    // one to a line.
    if (atual.empty() || atual == "0") Memo1->Clear();
    for (const std::string& codigo : *escolhidos) Memo1->AddLine(codigo);
}

void TF_ConsultaEstoqueVendas::Memo1KeyDown(ui::Word& key, ui::ShiftState) {
    // 114 is the virtual key code of F3, the key promised by the box's hint.
    if (key == 114) b_AlmoxarifadoClick();
}

void TF_ConsultaEstoqueVendas::Memo1Change() {
    if (!Memo1->Text().empty() && Apara(Memo1->Text()) != "0") LbAlmoxarifado->SetCaption("");
}

// Offers regions or sectors according to the segmentation. The row with code 0 added by the UNION
// lets the user go back to all of them.
void TF_ConsultaEstoqueVendas::SpeedButton1Click() {
    Atendimento atendimento(*this);
    NumEdit1->SetFocus();
    if (!F_PesquisaGlobal5) return;
    const std::string sql =
        CotaEstoqueSegmentar() == "R"
            ? "SELECT /*PRG# 7654*/ 0 \"Código\", '< Todas >' \"Nome\" FROM DUAL\nUNION ALL\n"
              "SELECT DISTINCT SEQUENCIAL_REGIAO_VENDA, NOME FROM ORVEK_FIN.REGIAO_VENDA"
            : "SELECT /*PRG# 7654*/ 0 \"Código\", '< TODAS >' \"Fantasia\" FROM DUAL\nUNION ALL\n"
              "SELECT SEQUENCIAL_SETOR_VENDA, NOME FROM ORVEK_FIN.SETOR_VENDA";
    core::Variant r;
    F_PesquisaGlobal5->Open(sql, 1, r, "", pgWordSearch, 1, 2);
    // Null means nothing was chosen, so the number and its name stay.
    if (r.isNull()) return;
    NumEdit1->SetValue(r.toDouble());
    // Called directly so that the name beside the chosen number is looked up at once, without
    // waiting for the field to be left.
    NumEdit1Exit();
}

// Looks up the name for the typed number in the table that fits the segmentation. 0 means all and
// needs no lookup; an unknown number brings a message, clears the name and returns the focus to
// the field.
void TF_ConsultaEstoqueVendas::NumEdit1Exit() {
    const double valor = NumEdit1->Value();
    if (valor == 0) {
        l_DescVenda->SetCaption("< Todas >");
        return;
    }
    const bool regiao = CotaEstoqueSegmentar() == "R";
    const core::Variant nome =
        regiao ? RetornaValorCampo("ORVEK_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA", core::Variant(valor), "")
               : RetornaValorCampo("ORVEK_FIN.SETOR_VENDA", "NOME", "SEQUENCIAL_SETOR_VENDA", core::Variant(valor), "");
    if (!nome.isNull()) {
        l_DescVenda->SetCaption(nome.toString());
        return;
    }
    ui::MessageDlg(regiao ? "Região de Venda Inválida !" : "Setor de Venda Inválido !", ui::MsgDlgType::Information, ui::mbOK);
    l_DescVenda->SetCaption("");
    NumEdit1->SetFocus();
}

// The campaign list takes the delivery date as a parameter, so it is reopened when the date field
// is left, unless the filter panel is hidden.
void TF_ConsultaEstoqueVendas::cxDataEntregaExit() {
    if (!Pn_Filtro->Visible()) return;
    QR_CampanhaFIFO.Close();
    QR_CampanhaFIFO.Open();
    DBLkCB_Campanha->Reload();
}

void TF_ConsultaEstoqueVendas::QR_CampanhaFIFOBeforeOpen() {
    QR_CampanhaFIFO.ParamByName("codigo_empresa") = RetornaEmpresa();
    // Before the show gives the delivery date the list is due by today.
    QR_CampanhaFIFO.ParamByName("data_entrega") =
        cxDataEntrega->Empty() ? core::Variant(core::Null) : core::Variant(core::DateOf(cxDataEntrega->Date()));
}

// ---- product view ----

void TF_ConsultaEstoqueVendas::DBTVConsultaKeyUp() { AtualizaTotaisProduto(); }

// Brings the focused product row up to date when its order totals no longer match those of the
// order query, which is read again as the focus moves. With 10 boxes in the row and 12 in the
// orders, that one row is queried afresh instead of the whole grid.
void TF_ConsultaEstoqueVendas::AtualizaTotaisProduto() {
    try {
        // Without order rows there is no total to compare, so the product row is left alone.
        if (!Q_ConsultaDetalhe.Active() || Q_ConsultaDetalhe.IsEmpty() || Q_Consulta.IsEmpty()) return;
        const bool diferente =
            Q_Consulta.FieldByName("PEDIDO_CAIXA").AsFloat() != Q_ConsultaDetalhe.FieldByName("QUANTIDADE_PEDIDO_CAIXA_TOTAL").AsFloat() ||
            Q_Consulta.FieldByName("PEDIDO_PESO").AsFloat() != Q_ConsultaDetalhe.FieldByName("QUANTIDADE_PEDIDO_PESO_TOTAL").AsFloat();
        if (!diferente) return;
        Q_AtualizaGrid.Close();
        Q_AtualizaGrid.ParamByName("data_entrega") = core::Variant(core::DateOf(cxDataEntrega->Date()));
        Q_AtualizaGrid.ParamByName("codigo_material") = Q_Consulta.FieldByName("CODIGO_MATERIAL").Value();
        // The row is one product of one company: the material's other products are not its figures.
        Q_AtualizaGrid.ParamByName("sequencial_produto") = Q_Consulta.FieldByName("SEQUENCIAL_PRODUTO").Value();
        Q_AtualizaGrid.ParamByName("codigo_empresa") = Q_Consulta.FieldByName("CODIGO_EMPRESA").Value();
        Q_AtualizaGrid.Open();
        Q_Consulta.Edit();
        // Each name must exist in both queries. Quota fields are not in the list and keep their
        // values from the last search.
        for (const char* f : {"ESTOQUE_PESO", "ESTOQUE_CAIXA", "PEDIDO_PESO", "PEDIDO_CAIXA", "PRODUCAO_DIA_PESO",
                              "PRODUCAO_DIA_CAIXA", "DISPONIVEL_PESO", "DISPONIVEL_CAIXA", "QUANTIDADE_BLOQUEADA",
                              "PESO_BLOQUEADO", "DISPONIVEL_PESO_PRODUCAO", "DISPONIVEL_CAIXA_PRODUCAO"})
            Q_Consulta.FieldByName(f) = Q_AtualizaGrid.FieldByName(f).Value();
        // Posts into the cached result only: the update object writes nothing.
        Q_Consulta.Post();
    } catch (const std::exception&) {
        // A refresh of figures on a key release: a failure leaves the row as it was.
        if (Q_Consulta.State() != db::DataSetState::Browse && Q_Consulta.Active()) Q_Consulta.Cancel();
    }
    // Stands outside the try so that the query is closed after success and failure alike.
    Q_AtualizaGrid.Close();
}

void TF_ConsultaEstoqueVendas::DBTVConsultaStylesGetContentStyle(ui::GridCell& cell) {
    // Selected cells keep the selection colours, and null values have no sign to judge.
    if (!cell.column || cell.value.isNull() || cell.selected) return;
    const std::string& campo = cell.column->FieldName;
    const bool saldo = Entre(campo, kCamposSaldo);
    const bool pedido = Entre(campo, kCamposPedido);
    // Columns outside both lists keep the grid's own style.
    if (!saldo && !pedido) return;
    const double v = cell.value.toDouble();
    cell.background = kFundo;
    cell.fontColor = Qt::black;
    // For example, -5 in DISPONIVEL_PESO turns red, while 0 stays black there and turns white in
    // PEDIDO_PESO.
    if (saldo && v < 0) cell.fontColor = Qt::red;
    if (pedido && v == 0) cell.fontColor = Qt::white;
}

// Order details need a focused order, so the button goes off when the product grid gets the focus
// and on again with the order grid.
void TF_ConsultaEstoqueVendas::DBTVConsultaCanFocusRecord() { B_DetalhePedido->SetEnabled(false); }

void TF_ConsultaEstoqueVendas::DBTVConsultaDetalheCanFocusRecord() { B_DetalhePedido->SetEnabled(true); }

void TF_ConsultaEstoqueVendas::DBTVConsultaDetalheRAZAO_SOCIAL_CLIENTEPropertiesStartClick() {
    Atendimento atendimento(*this);
    if (Q_ConsultaDetalhe.IsEmpty()) return;
    // A new dialog is made for each click and freed on both ways out; the client's code must be
    // bound before its query opens.
    auto* dialogo = ui::CreateForm<TF_ConsultaPedidosDetalheCliente>(this);
    try {
        dialogo->Q_Cliente.ParamByName("codigo_cliente") = Q_ConsultaDetalhe.FieldByName("CODIGO_CLIENTE").Value();
        dialogo->Q_Cliente.Open();
        dialogo->ShowModal();
        dialogo->Q_Cliente.Close();
    } catch (...) {
        dialogo->Free();
        throw;
    }
    dialogo->Free();
}

// ---- stock job and timer ----

bool TF_ConsultaEstoqueVendas::ExecutaAtualizacaoEstoque() {
    bool ok = true;
    try {
        Q_AtualizaEstoque.ExecSQL();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        ui::MessageBox("Ocorreu algum erro na atualização do Estoque.", ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONERROR);
    lbl_ultimaAtualizacaoJob->SetCaption(UltimaAtualizacaoEstoque());
    return ok;
}

void TF_ConsultaEstoqueVendas::b_AtualizarEstoqueClick() {
    Atendimento atendimento(*this);
    if (ui::MessageDlg("Deseja executar o processo de atualização do estoque?", ui::MsgDlgType::Confirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // Only success is announced here, since the failure message was already shown by the call.
    if (ExecutaAtualizacaoEstoque())
        ui::MessageBox("Procedimento de atualização do Estoque concluído.", ".:: Advertência ::.",
                       ui::MB_OK | ui::MB_ICONINFORMATION);
}

// The tick box drives the timer, so the label's text and colour are set along with it.
void TF_ConsultaEstoqueVendas::B_LigaTimerClick() {
    const bool ligado = B_LigaTimer->Checked();
    TimerAtualiacaoAuto->SetEnabled(ligado);
    lblAtualizacaoAutomatica->SetCaption(ligado ? "Ativada de 1 em 1 minuto" : "Desativada");
    lblAtualizacaoAutomatica->SetFontColor(ligado ? QColor(Qt::darkGreen) : QColor(Qt::red));
}

void TF_ConsultaEstoqueVendas::TimerAtualiacaoAutoTimer() {
    // A tick during a handler (or a dialog it opened) would reopen the queries under it.
    if (EmAtendimento()) return;
    // Repeats a search only if the last one found products; with none, or after the form was
    // closed, the tick does nothing.
    if (Q_Consulta.Active() && !Q_Consulta.IsEmpty()) B_LocalizaClick();
}
