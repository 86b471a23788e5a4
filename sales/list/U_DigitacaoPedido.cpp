#include "sales/list/U_DigitacaoPedido.h"

#include <QFontMetrics>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "frame/U_ORVEK_Exportacao.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Screen.h"
#include "sales/list/U_DigitacaoPedidoCancelamento.h"
#include "sales/list/U_DigitacaoPedidoMover.h"
#include "sales/list/U_DigitacaoPedido_Sql.h"
#include "sales/list/U_TelasPedido.h"
#include "sales/rules/ConfiguracaoVendas.h"

namespace sql = digitacao_pedido_sql;

TF_DigitacaoPedido* F_DigitacaoPedido = nullptr;
bool VisualizaPedidoSomente = false;

const std::vector<std::string> kCamposPesquisa = {"Número Pedido", "Categoria", "Romaneio", "Cliente",
                                                  "CNPJ/CPF Cliente", "Equipe de Venda", "Região de Venda"};
const std::vector<std::string> kOperadoresPesquisa = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
const std::vector<std::string> kPeriodos = {"Hoje", "Ontem", "Esta Semana", "Semana Passada", "Este Mês", "Mês Passado",
                                            "Periodo Personalizado"};

namespace {

constexpr int kPeriodoPersonalizado = 6;
constexpr int kOperadorIgual = 3;

// Where each search field's condition goes, in kCamposPesquisa's order.
struct ClausulaPesquisa {
    const char* inicio;
    const char* marcador;
    bool textual;  // compared as text (quoted) with the ordinary operators
};
constexpr ClausulaPesquisa kClausulas[] = {
    {" AND PEDIDO.NUMERO_PEDIDO ", "/*FILTRO_PEDIDO*/", true},
    {" AND SEQUENCIAL_CATEGORIA_PEDIDO", "/*FILTRO*/", false},
    {" AND ROMANEIO.SEQUENCIAL_ROMANEIO", "/*FILTRO_ROMANEIO*/", false},
    {" AND CODIGO_CLIENTE", "/*FILTRO*/", false},
    {" AND CGC_CLIENTE ", "/*FILTRO*/", true},
    {" AND CODIGO_EQUIPE_VENDA", "/*FILTRO*/", false},
    {" AND SEQUENCIAL_REGIAO_VENDA", "/*FILTRO*/", false},
};

constexpr const char* kFiltroData =
    " AND  DECODE(:TIPO_DATA, 0, TRUNC(PEDIDO.DATA_EMISSAO), TRUNC(PEDIDO.DATA_FATURAMENTO)) BETWEEN TRUNC(:DATA) AND TRUNC(:DATA_FINAL)";

// The situation boxes in the order their captions enter the IN list, with their colours.
struct CaixaSituacao {
    const char* nome;
    const char* legenda;
    const char* situacao;
    QColor cor;
};
const CaixaSituacao kCaixas[] = {
    {"cbIncompletos", " Incompletos", "Incompleto", QColor(Qt::red)},
    {"cbPendentes", " Pendentes", "Pendente", QColor(0x1E, 0x90, 0xFF)},
    {"cbExpedidos", " Expedidos", "Expedido", QColor(0x00, 0x80, 0x00)},
    {"cbEmExpedicao", " Em Expedição", "Em Expedição", QColor(0x00, 0xFF, 0x80)},
    {"cbAprovados", " Aprovados", "Aprovado", QColor(Qt::blue)},
    {"cbCancelados", " Cancelados", "Cancelado", QColor(0x8C, 0x00, 0x8C)},
    {"cbFaturados", " Faturados", "Faturado", QColor(0x80, 0x80, 0x80)},
    {"cbReprovados", " Reprovados", "Reprovado", QColor(0xFF, 0x6F, 0x28)},
};

std::string Aspas(const std::string& texto) { return "'" + SubstituiTexto(texto, "'", "''") + "'"; }

// A number as typed in the search text: optional sign, digits, one decimal comma or point.
bool LeNumero(const std::string& texto, double& valor) {
    std::string t = texto;
    bool digito = false, separador = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digito = true;
        } else if ((c == '-' || c == '+') && i == 0) {
        } else if ((c == ',' || c == '.') && !separador) {
            separador = true;
            t[i] = '.';
        } else {
            return false;
        }
    }
    if (!digito || t.size() > 30) return false;
    valor = std::strtod(t.c_str(), nullptr);
    return true;
}

void RecusaNaoNumerico(const std::string& campo, const std::string& texto) {
    ui::MessageDlg("O valor \"" + texto + "\" não é numérico! A pesquisa por \"" + campo + "\" aceita somente números.",
                   ui::MsgDlgType::Warning, ui::mbOK);
    throw core::Abort();
}

// The grid's filter also filters the list's data while the print dialog runs: the current order
// is one the grid shows (its first one when the filter hides the focused order) and the ticks
// counted are those of shown orders. The position is given back however the dialog ends.
class FiltroGradeNosDados {
public:
    FiltroGradeNosDados(db::DataSet& dados, const std::vector<int>& mostrados) : dados_(dados), posicao_(dados.GetBookmark()) {
        const int atual = dados_.RecNo() - 1;
        if (!mostrados.empty() && std::find(mostrados.begin(), mostrados.end(), atual) == mostrados.end())
            dados_.SetRecNo(mostrados.front() + 1);
    }
    ~FiltroGradeNosDados() {
        if (dados_.Active() && dados_.BookmarkValid(posicao_)) dados_.GotoBookmark(posicao_);
    }
    FiltroGradeNosDados(const FiltroGradeNosDados&) = delete;
    FiltroGradeNosDados& operator=(const FiltroGradeNosDados&) = delete;

private:
    db::DataSet& dados_;
    db::Bookmark posicao_;
};

}  // namespace

TF_DigitacaoPedido::TF_DigitacaoPedido(ui::Component* owner) : TF_EntryGrid5(owner, "F_DigitacaoPedido") {
    SetCaption("Digitação Pedido Venda");
    SetClientSize(1180, 640);
    Q_Empresa.Name = "Q_Empresa";
    Q_Empresa.SQL().setText(sql::Q_Empresa);
    Q_ContaPedidos.Name = "Q_ContaPedidos";
    Q_VerificaPermissao.Name = "Q_VerificaPermissao";
    Q_VerificaPermissao.SQL().setText(sql::Q_VerificaPermissao);
    Q_Parametros.Name = "Q_Parametros";
    Q_Parametros.SQL().setText(sql::Q_Parametros);
    Q_Funcionario.Name = "Q_Funcionario";
    Q_Funcionario.SQL().setText(sql::Q_Funcionario);
    Q_ItemPedido.Name = "Q_ItemPedido";
    Q_ItemPedido.SQL().setText(sql::Q_ItemPedido);
    Q_Observacoes.Name = "Q_Observacoes";
    Q_Observacoes.SQL().setText(sql::Q_Observacoes);
    Q_Observacoes.CachedUpdates = true;
    Q_Observacoes.UpdateObject = &UPD_Observacoes;
    UPD_Observacoes.SetDataSet(&Q_Observacoes);
    UPD_Observacoes.ModifySQL.setText(sql::UPD_Observacoes);
    Q_Observacoes.AfterPost = [this](db::DataSet&) {
        Q_Observacoes.ApplyUpdates();
        Q_Observacoes.CommitUpdates();
    };
    Q_VerificaBoletimOcorrencia.Name = "Q_VerificaBoletimOcorrencia";
    Q_VerificaBoletimOcorrencia.SQL().setText(sql::Q_VerificaBoletimOcorrencia);
    Q_Nota_Saida.Name = "Q_Nota_Saida";
    Q_Nota_Saida.SQL().setText(sql::Q_Nota_Saida);
    DsQ_Empresa = new ui::DataSource(this, "DsQ_Empresa", &Q_Empresa);
    DS_ItemPedido = new ui::DataSource(this, "DS_ItemPedido", &Q_ItemPedido);

    MainTable.SQL().setText(sql::MainTable);
    UPD_MainTable.InsertSQL.setText(sql::UPD_MainTable_Insert);
    UPD_MainTable.ModifySQL.setText(sql::UPD_MainTable_Modify);
    UPD_MainTable.DeleteSQL.setText(sql::UPD_MainTable_Delete);
    // A save refused because another user changed the order names it as the user knows it.
    UPD_MainTable.RecordName = [](db::DataSet& d) {
        const db::Field* numero = d.FindField("NUMERO_PEDIDO");
        return numero ? "O pedido " + numero->AsString() : std::string();
    };
    MainTable.OnNewRecord = [this](db::DataSet&) { MainTableNewRecord(); };
    MainTable.AfterInsert = [this](db::DataSet&) { MainTableAfterInsert(); };
    MainTable.BeforeEdit = [this](db::DataSet&) { MainTableBeforeEdit(); };
    MainTable.BeforePost = [this](db::DataSet&) { MainTableBeforePost(); };
    MainTable.AfterPost = [this](db::DataSet&) { MainTableAfterPost(); };
    MainTable.AfterCancel = [this](db::DataSet&) { MainTableAfterCancel(); };
    MainTable.BeforeDelete = [this](db::DataSet&) { MainTableBeforeDelete(); };
    MainTable.AfterOpen = [this](db::DataSet&) { MainTableAfterOpen(); };

    // Tool bar: the list's own buttons after the base's.
    B_Carregamento = framework::AddToolButton(this, ToolBar1, "B_Carregamento", "&Gerar Romaneio", "Gerar Romaneio");
    B_Cancela = framework::AddToolButton(this, ToolBar1, "B_Cancela", "&Cancela", "Cancela o pedido selecionado");
    B_MoverPedido = framework::AddToolButton(this, ToolBar1, "B_MoverPedido", "&Mover", "Mover o pedido para outra Empresa");
    btnExportaExcel = framework::AddToolButton(this, ToolBar1, "btnExportaExcel", "Exportar para Excel", "Exportar para Excel");
    B_Pesquisa_Principal->SetCaption("Est&oque");
    B_Pesquisa_Principal->SetVisible(true);
    Localiza1 = new ui::MenuItem(PopupMenu1, "Localiza1", "Localiza");
    Estoque1 = new ui::MenuItem(PopupMenu1, "Estoque1", "Estoque");
    // Enter moves on to the next control, as on the record editors.
    KeyPreview = true;
    B_Exclui->SetVisible(false);
    Exclui1->SetVisible(false);  // the list offers no delete

    Panel_Filtros = new ui::Panel(this, this, "Panel_Filtros");
    Panel_Filtros->SetAlign(ui::Align::Top);
    Panel_Filtros->SetBounds(0, 0, 1180, 148);
    auto rotulo = [this](const std::string& nome, const std::string& texto, int x, int y, int largura = 110) {
        auto* l = new ui::Label(this, Panel_Filtros, nome, texto);
        l->SetBounds(x, y, largura, 16);
    };
    rotulo("lblEmpresa", "Empresa", 8, 6);
    ComboEmpresa = new ui::LookupComboBox(this, Panel_Filtros, "ComboEmpresa");
    ComboEmpresa->SetBounds(8, 22, 300, 22);
    ComboEmpresa->KeyField = "CODIGO_EMPRESA";
    ComboEmpresa->ListField = "RAZAO_SOCIAL";
    ComboEmpresa->SetListSource(DsQ_Empresa);
    rotulo("lblTipoData", "Data", 316, 6, 90);
    ComboTipoData = new ui::ComboBox(this, Panel_Filtros, "ComboTipoData", ui::ComboStyle::DropDownList);
    ComboTipoData->SetItems({"Emitidos", "Faturados"});
    ComboTipoData->SetItemIndex(0);
    ComboTipoData->SetBounds(316, 22, 90, 22);
    rotulo("lblPeriodo", "Período", 412, 6);
    ComboPeriodo = new ui::ComboBox(this, Panel_Filtros, "ComboPeriodo", ui::ComboStyle::DropDownList);
    ComboPeriodo->SetItems(kPeriodos);
    ComboPeriodo->SetItemIndex(0);
    ComboPeriodo->SetBounds(412, 22, 150, 22);
    Data = new ui::Edit(this, Panel_Filtros, "Data");
    Data->SetBounds(568, 22, 90, 22);
    DataFinal = new ui::Edit(this, Panel_Filtros, "DataFinal");
    DataFinal->SetBounds(664, 22, 90, 22);
    Data->SetVisible(false);
    DataFinal->SetVisible(false);
    rotulo("lblCampo", "Pesquisar por", 8, 50);
    ComboCampo = new ui::ComboBox(this, Panel_Filtros, "ComboCampo", ui::ComboStyle::DropDownList);
    ComboCampo->SetItems(kCamposPesquisa);
    ComboCampo->SetItemIndex(0);
    ComboCampo->SetBounds(8, 66, 140, 22);
    ComboOperador = new ui::ComboBox(this, Panel_Filtros, "ComboOperador", ui::ComboStyle::DropDownList);
    ComboOperador->SetItems(kOperadoresPesquisa);
    ComboOperador->SetItemIndex(kOperadorIgual);
    ComboOperador->SetBounds(154, 66, 90, 22);
    Word_Search = new ui::Edit(this, Panel_Filtros, "Word_Search");
    Word_Search->SetCharCase(ui::CharCase::Upper);
    Word_Search->SetBounds(250, 66, 180, 22);
    btnPesquisaCliente = new ui::SpeedButton(this, Panel_Filtros, "btnPesquisaCliente", "...");
    btnPesqEquipeVendas = new ui::SpeedButton(this, Panel_Filtros, "btnPesqEquipeVendas", "...");
    btnPesqRegiaoVenda = new ui::SpeedButton(this, Panel_Filtros, "btnPesqRegiaoVenda", "...");
    for (auto* b : {btnPesquisaCliente, btnPesqEquipeVendas, btnPesqRegiaoVenda}) {
        b->SetBounds(432, 66, 24, 22);
        b->SetVisible(false);
    }
    lblPesquisa = new ui::Label(this, Panel_Filtros, "lblPesquisa");
    lblPesquisa->SetBounds(460, 70, 250, 16);
    pnlAguardandoLiberacao = new ui::Panel(this, Panel_Filtros, "pnlAguardandoLiberacao");
    pnlAguardandoLiberacao->SetBounds(8, 94, 330, 22);
    cb_somente_aguardando_liberacao =
        new ui::CheckBox(this, pnlAguardandoLiberacao, "cb_somente_aguardando_liberacao", "Somente Pedidos aguardando li&beração de preço");
    cb_somente_aguardando_liberacao->SetBounds(0, 2, 320, 18);
    gbSituacoes = new ui::GroupBox(this, Panel_Filtros, "gbSituacoes", "Situações");
    gbSituacoes->SetBounds(770, 2, 400, 112);
    cbSituacoes = new ui::CheckBox(this, gbSituacoes, "cbSituacoes", " &Todas Situações ");
    cbSituacoes->SetBounds(8, 16, 150, 18);
    cbSituacoes->SetChecked(true);
    ui::CheckBox** destinos[] = {&cbIncompletos, &cbPendentes, &cbExpedidos, &cbEmExpedicao,
                                 &cbAprovados,   &cbCancelados, &cbFaturados, &cbReprovados};
    for (int i = 0; i < 8; ++i) {
        auto* c = new ui::CheckBox(this, gbSituacoes, kCaixas[i].nome, kCaixas[i].legenda);
        c->SetBounds(8 + (i % 2) * 190, 36 + (i / 2) * 18, 180, 18);
        c->SetChecked(true);
        c->SetFontColor(kCaixas[i].cor);
        *destinos[i] = c;
    }

    view_Pedido = new ui::Grid(this, this, "view_Pedido", ui::GridKind::BandedTableView);
    view_Pedido->SetAlign(ui::Align::Client);
    view_Pedido->SetDataSource(DS_MainTable);
    view_Pedido->KeyFieldNames = "SEQUENCIAL_PEDIDO";
    MontaColunas();
    cxGridBandTV = view_Pedido;
    auto* detalhe = view_Pedido->SetDetail(DS_ItemPedido, "SEQUENCIAL_PEDIDO", "SEQUENCIAL_PEDIDO");
    detalhe->AddColumn("CODIGO_PRODUTO", "Produto");
    detalhe->AddColumn("NOME", "Descrição");
    detalhe->AddColumn("QUANTIDADE", "Quantidade", ",0.000").FooterKind = ui::SummaryKind::Sum;
    detalhe->AddColumn("PESO_LIQUIDO", "Peso", ",0.000").FooterKind = ui::SummaryKind::Sum;
    detalhe->AddColumn("TIPO_UNIDADE", "Und.");
    detalhe->AddColumn("VALOR_UNITARIO", "Unitário", ",0.00");
    detalhe->AddColumn("VALOR_TOTAL", "Total", ",0.00").FooterKind = ui::SummaryKind::Sum;
    detalhe->AddColumn("QUANTIDADE_ORIGINAL", "Qtde Original", ",0.000").FooterKind = ui::SummaryKind::Sum;

    b_SelecionarTodos = new ui::SpeedButton(this, Panel_Filtros, "b_SelecionarTodos", "Selecionar Todos");
    b_DesmarcarTodos = new ui::SpeedButton(this, Panel_Filtros, "b_DesmarcarTodos", "Desmarcar Todos");
    b_InverterSelecao = new ui::SpeedButton(this, Panel_Filtros, "b_InverterSelecao", "Inverter Seleção");
    b_Expandir = new ui::SpeedButton(this, Panel_Filtros, "b_Expandir", "Expandir Ítens");
    b_Retrair = new ui::SpeedButton(this, Panel_Filtros, "b_Retrair", "Retrair Ítens");
    // A row of their own, each as wide as its caption.
    int x = 8;
    for (auto* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao, b_Expandir, b_Retrair}) {
        const int largura = std::max(92, QFontMetrics(b->font()).horizontalAdvance(b->text()) + 16);
        b->SetBounds(x, 120, largura, 22);
        x += largura + 2;
    }

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Altera->OnClick = [this] { B_AlteraClick(); };
    Altera1->OnClick = [this] {
        if (B_Altera->Enabled()) B_Altera->Click();
    };
    Exclui1->OnClick = [] {};
    B_Print->OnClick = [this] { B_PrintClick(); };
    B_Pesquisa_Principal->OnClick = [this] { B_Pesquisa_PrincipalClick(); };
    Localiza1->OnClick = [this] { B_Localiza->Click(); };
    Estoque1->OnClick = [this] { B_Pesquisa_Principal->Click(); };
    B_Carregamento->OnClick = [this] {
        if (B_Carregamento->Enabled()) B_CarregamentoClick();
    };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_MoverPedido->OnClick = [this] { B_MoverPedidoClick(); };
    btnExportaExcel->OnClick = [this] { btnExportaExcelClick(); };
    ComboEmpresa->OnCloseUp = [this] { ComboEmpresaCloseUp(); };
    ComboPeriodo->OnCloseUp = [this] { ComboPeriodoCloseUp(); };
    ComboCampo->OnChange = [this] { ComboCampoChange(); };
    Word_Search->OnKeyDown = [this](ui::Word& key, ui::ShiftState) { Word_SearchKeyDown(key); };
    Word_Search->OnChange = [this] { HabilitaFiltrosPeriodo(); };
    cb_somente_aguardando_liberacao->OnClick = [this] { cb_somente_aguardando_liberacaoClick(); };
    cbSituacoes->OnClick = [this] { cbSituacoesClick(); };
    for (auto* c : CaixasSituacao()) c->OnClick = [this, c] { SituacaoClick(c); };
    view_Pedido->OnFocusedRecordChanged = [this] { view_PedidoFocusedRecordChanged(); };
    view_Pedido->OnCustomDrawCell = [this](ui::GridCell& cell) { view_PedidoCustomDrawCell(cell); };
    b_SelecionarTodos->OnClick = [this] { MarcaTodosPedidos(1); };
    b_DesmarcarTodos->OnClick = [this] { MarcaTodosPedidos(0); };
    b_InverterSelecao->OnClick = [this] { InverteSelecaoPedidos(); };
    b_Expandir->OnClick = [this] { view_Pedido->ExpandAllDetails(true); };
    view_Pedido->OnDblClick = [this] { view_PedidoCellDblClick(); };
    btnPesquisaCliente->OnClick = [this] { btnPesquisaClienteClick(); };
    btnPesqEquipeVendas->OnClick = [this] { btnPesqEquipeVendasClick(); };
    btnPesqRegiaoVenda->OnClick = [this] { btnPesqRegiaoVendaClick(); };
    Word_Search->OnExit = [this] { Word_SearchExit(); };
    cxButton1 = framework::AddToolButton(this, ToolBar1, "cxButton1", "Salvar Filtros");
    cxButton1->SetVisible(false);
    cxButton1->OnClick = [this] { cxButton1Click(); };
    Q_Empresa.AfterScroll = [this](db::DataSet&) {
        ProcessoSimplificadoExpedicaoManual = static_cast<int>(Q_Empresa.FieldByName("EXPEDICAO_MANUAL_SIMPLIFICADA").AsInteger());
    };
    b_Retrair->OnClick = [this] { view_Pedido->ExpandAllDetails(false); };
}

TF_DigitacaoPedido::~TF_DigitacaoPedido() {
    MainTable.OnNewRecord = nullptr;
    MainTable.AfterInsert = nullptr;
    MainTable.BeforeEdit = nullptr;
    MainTable.BeforePost = nullptr;
    MainTable.AfterPost = nullptr;
    MainTable.AfterCancel = nullptr;
    MainTable.BeforeDelete = nullptr;
    MainTable.AfterOpen = nullptr;
    Q_Observacoes.AfterPost = nullptr;
    Q_Empresa.AfterScroll = nullptr;
    if (F_DigitacaoPedido == this) F_DigitacaoPedido = nullptr;
}

void TF_DigitacaoPedido::MontaColunas() {
    auto* fixaEsq = view_Pedido->AddBand("bandFixaEsquerda", "");
    auto* pedido = view_Pedido->AddBand("bandPedido", "Pedido");
    auto* condicoes = view_Pedido->AddBand("bandCondicoes", "Condições Comerciais");
    auto* cliente = view_Pedido->AddBand("bandCliente", "Cliente");
    auto* faturamento = view_Pedido->AddBand("bandFaturamento", "Faturamento");
    auto* criacao = view_Pedido->AddBand("bandCriacao", "Criação");
    auto* alteracao = view_Pedido->AddBand("bandAlteracao", "Alteração");
    auto* cancelamento = view_Pedido->AddBand("bandCancelamento", "Cancelamento");
    auto* fixaDir = view_Pedido->AddBand("bandFixaDireita", "");
    fixaEsq->SetFixedKind(ui::FixedKind::Left);
    fixaDir->SetFixedKind(ui::FixedKind::Right);
    struct Coluna {
        ui::GridBand* banda;
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;
        const char* formato;
    };
    const Coluna colunas[] = {
        {fixaEsq, "colEmpresa", "CODIGO_EMPRESA", "Emp.", 92, ""},  // wide enough for "Quantidade->"
        {fixaEsq, "colNumeroPedido", "NUMERO_PEDIDO", "Nº Pedido", 70, ""},
        {fixaEsq, "colSituacao", "SITUACAO_PED", "Situação", 100, ""},
        {pedido, "colCategoria", "DESCRICAO_CATEGORIA_GRID", "Categoria", 140, ""},
        {pedido, "colRomaneio", "SEQUENCIAL_ROMANEIO", "Romaneio", 70, ""},
        {pedido, "colDataEntrega", "DATA_ENTREGA", "Data Entrega", 80, "dd/mm/yyyy"},
        {pedido, "colCliente", "CODIGO_CLIENTE", "Cliente", 60, ""},
        {pedido, "colNomeCliente", "NOME_CLIENTE", "Nome Fantasia", 170, ""},
        {pedido, "colPeso", "PESO", "Peso Total", 80, ",0.000"},
        {pedido, "colDesconto", "DESCONTO_ESPECIAL", "Desconto", 70, ",0.00"},
        {pedido, "colValorTotal", "VALOR_TOTAL", "Valor Total", 90, ",0.00"},
        {condicoes, "colAgente", "CODIGO_REPRESENTANTE", "Agente Vendas", 95, ""},
        {condicoes, "colNomeAgente", "NOME_FANTASIA_REPRESENTANTE", "Nome", 140, ""},
        {condicoes, "colTabela", "DESCRICAO_TABELA_PRECO", "Tabela de Preço", 120, ""},
        {condicoes, "colCondicao", "DESCRICAO_CONDICAO_PAGAMENTO", "Condição Pagamento", 110, ""},
        {condicoes, "colEspecie", "DESCRICAO_ESPECIE_COBRANCA", "Espécie Cobrança", 110, ""},
        {cliente, "colTipoPessoa", "TIPO_PESSOA", "Tipo Pessoa", 70, ""},
        {cliente, "colCnpj", "CGC_CLIENTE", "CNPJ/CPF", 120, ""},
        {cliente, "colCep", "CEP_CLIENTE", "CEP", 70, ""},
        {cliente, "colCidade", "CIDADE_CLIENTE", "Cidade", 100, ""},
        {cliente, "colUf", "UF_CLIENTE", "UF", 30, ""},
        {cliente, "colRegiao", "REGIAO_VENDA", "Região de Venda", 100, ""},
        {faturamento, "colModelo", "MODELO_NF", "Modelo", 50, ""},
        {faturamento, "colEspecieNota", "ESPECIE_NOTA", "Espécie", 50, ""},
        {faturamento, "colNotaFiscal", "NUMERO_NOTA", "Nota Fiscal", 70, ""},
        {faturamento, "colSerie", "SERIE_NOTA", "Série", 40, ""},
        {faturamento, "colDataNota", "DATA_NOTA", "Data", 80, "dd/mm/yyyy"},
        {faturamento, "colSituacaoNota", "SITUACAO_NF", "Situação", 80, ""},
        {criacao, "colUsuarioCriacao", "USUARIO_DIGITACAO", "Usuário", 80, ""},
        {criacao, "colDataCriacao", "CRIACAO", "Data", 110, "dd/mm/yyyy hh:mm"},
        {alteracao, "colUsuarioAlteracao", "USUARIO_ALTERACAO", "Usuário", 80, ""},
        {alteracao, "colDataAlteracao", "DATA_ALTERACAO", "Data", 110, "dd/mm/yyyy hh:mm"},
        {cancelamento, "colUsuarioCancelamento", "USUARIO_CANCELAMENTO", "Usuário", 80, ""},
        {cancelamento, "colDataCancelamento", "DATA_CANCELAMENTO", "Data", 110, "dd/mm/yyyy hh:mm"},
        {fixaDir, "colImprime", "SELECIONA", "Imprime", 50, ""},
    };
    for (const auto& c : colunas) {
        auto* col = view_Pedido->AddColumn(c.nome, c.campo, c.titulo, c.largura);
        col->SetBand(c.banda);
        col->DisplayFormat = c.formato;
        col->ReadOnly = true;
    }
    auto* imprime = view_Pedido->ColumnByFieldName("SELECIONA");
    imprime->ReadOnly = false;
    imprime->SetCheckBox("1", "0", true);
    view_Pedido->ColumnByFieldName("CODIGO_EMPRESA")->FooterText = "Quantidade->";
    auto soma = [this](const char* campo, const char* formato) {
        auto* c = view_Pedido->ColumnByFieldName(campo);
        c->FooterKind = ui::SummaryKind::Sum;
        c->FooterFormat = formato;
    };
    soma("PESO", ",0.000");
    soma("DESCONTO_ESPECIAL", ",0.00");
    soma("VALOR_TOTAL", ",0.00");
    // The order count: the sum of QTD_PEDIDOS shown as "n Pedidos" beside the order number.
    auto* contagem = view_Pedido->ColumnByFieldName("NUMERO_PEDIDO");
    contagem->FooterKind = ui::SummaryKind::Count;
    contagem->FooterFormat = "0";
    view_Pedido->OnGetFooterText = [](ui::GridColumn& column, std::string& text) {
        if (column.FieldName != "NUMERO_PEDIDO") return;
        text = (text.empty() || text == "0") ? std::string() : text + " Pedidos";
    };
    view_Pedido->SetShowFooter(true);
    view_Pedido->AlternateColor = QColor(0xF0, 0xF5, 0xFF);
}

std::vector<ui::CheckBox*> TF_DigitacaoPedido::CaixasSituacao() const {
    return {cbIncompletos, cbPendentes, cbExpedidos, cbEmExpedicao, cbAprovados, cbCancelados, cbFaturados, cbReprovados};
}

double TF_DigitacaoPedido::EmpresaSelecionada() const {
    core::Variant v = ComboEmpresa->KeyValue();
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

void TF_DigitacaoPedido::FormCreate() {
    TF_EntryGrid5::FormCreate();
    SqlItemPedido = sql::Q_ItemPedido;
    Q_Empresa.Open();
    ComboEmpresa->Reload();
    ComboEmpresa->SetKeyValue(RetornaEmpresa());
    Q_Empresa.Locate("CODIGO_EMPRESA", RetornaEmpresa());
    AjustaTituloNomeCliente();
    ProcessoSimplificadoExpedicaoManual = static_cast<int>(Q_Empresa.FieldByName("EXPEDICAO_MANUAL_SIMPLIFICADA").AsInteger());
    MainTableOriginal = MainTable.SQL().text();
    // A reload after another desk's change reads the order by its key through the list's own
    // statement, whatever the search was, so the editor stays on its order.
    {
        std::string porChave = MainTableOriginal;
        const std::string marca = "/*FILTRO_PEDIDO*/";
        for (auto at = porChave.find(marca); at != std::string::npos; at = porChave.find(marca, at))
            porChave.replace(at, marca.size(), " AND PEDIDO.SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO");
        UPD_MainTable.FetchRowSQL.setText(porChave);
    }
    validarGravacaoPedido = 1;
    BuscaPermissaoUsuario();
    B_Cancela->SetEnabled(Q_VerificaPermissao.FieldByName("CANCELAR_PEDIDO").AsInteger() == 1);
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA") = Q_Empresa.FieldByName("CODIGO_EMPRESA").Value();
    Q_Parametros.Open();
    vFiltro_digitacao_pedido = Q_Parametros.FieldByName("FILTRO_DIGITACAO_PEDIDO").AsString();
    vGerarRomaneioPedido = static_cast<int>(RetornaConfiguracao("GERAR_ROMANEIO_PEDIDO").toInt64());
    B_Carregamento->SetVisible(vGerarRomaneioPedido != 0);
}

void TF_DigitacaoPedido::FormShow() {
    SqlItemPedido = sql::Q_ItemPedido;
    origem = "CA";
    const core::DateTime hoje = core::DateOf(RetornaDataServidor());
    Data->SetText(core::DateToStr(hoje));
    DataFinal->SetText(core::DateToStr(hoje));
    // The list opens empty: no company is bound before the first search.
    for (const char* p : {"CODIGO_EMPRESA", "SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA", "CODIGO_EQUIPE_VENDA"})
        MainTable.ParamByName(p) = core::Variant(0);
    MainTable.ParamByName("DATA") = core::Variant(hoje);
    MainTable.ParamByName("DATA_FINAL") = core::Variant(hoje);
    // Captions such as "Exportar para Excel" and "&Gerar Romaneio" are wider than the common
    // button; the base show lays the bar out with these widths.
    for (int i = 0; i < ToolBar1->ControlCount(); ++i)
        if (auto* botao = dynamic_cast<ui::SpeedButton*>(ToolBar1->Controls(i))) framework::FitToolButton(botao);
    TF_EntryGrid5::FormShow();
    Log.clear();
    db::Query config("Data_Base");
    config.SQL().setText(sql::Q_ConfigOrvek);
    config.Open();
    v_controla_numeracao_pedido = static_cast<int>(config.FieldByName("CONTROLA_NUMERACAO_PEDIDO").AsInteger());
    vCalculoFaturamento = config.FieldByName("CALCULO_FATURAMENTO").AsString();
    Q_Funcionario.Close();
    Q_Funcionario.Open();
    cb_somente_aguardando_liberacao->SetChecked(false);
    pnlAguardandoLiberacao->SetVisible(Q_Funcionario.FieldByName("PERMITE_LIBERAR_PRECO_VENDA").AsInteger() == 1);
    ChamadaTelaDetalhe = 0;
    try {
        CarregaPreferenciaUsuario(ClassName(), gbSituacoes);
    } catch (const std::exception&) {
        // A missing or unreadable preference leaves the boxes as designed.
    }
}

void TF_DigitacaoPedido::FormDestroy() { TF_EntryGrid5::FormDestroy(); }

void TF_DigitacaoPedido::BuscaPermissaoUsuario() {
    Q_VerificaPermissao.Close();
    Q_VerificaPermissao.ParamByName("USUARIO") = core::Variant(RetornaUsuario());
    Q_VerificaPermissao.Open();
}

std::pair<core::DateTime, core::DateTime> TF_DigitacaoPedido::Periodo(int indice, core::DateTime hoje, core::DateTime data,
                                                                      core::DateTime dataFinal) {
    hoje = core::DateOf(hoje);
    // DayOfWeek: 1 Sunday .. 7 Saturday; days since this week's Monday.
    const int desdeSegunda = (core::DayOfWeek(hoje) + 5) % 7;
    const core::DateTime segunda = hoje - desdeSegunda;
    const core::DateTime primeiroDia = PrimeiroDiaMes(hoje);
    switch (indice) {
        case 0: return {hoje, hoje};
        case 1: return {hoje - 1, hoje - 1};
        case 2: return {segunda, hoje};
        case 3: return {segunda - 7, segunda - 1};
        case 4: return {primeiroDia, hoje};
        case 5: return {core::IncMonth(primeiroDia, -1), primeiroDia - 1};
        default: return {core::DateOf(data), core::DateOf(dataFinal)};
    }
}

void TF_DigitacaoPedido::B_LocalizaClick() { AplicaPesquisa(); }

void TF_DigitacaoPedido::AplicaPesquisa() {
    const int campo = ComboCampo->ItemIndex() < 0 ? 0 : ComboCampo->ItemIndex();
    const std::string nomeCampo = kCamposPesquisa[campo];
    std::string texto = TiraEspacos(Word_Search->Text());
    if (nomeCampo == "Equipe de Venda") texto = SomenteNumeros(texto);
    const std::string operador = ComboOperador->Text();
    const ClausulaPesquisa& clausula = kClausulas[campo];

    // The search value is decided before anything runs: only an operator of the fixed list
    // enters the statement, the value is always bound.
    std::string condicao;
    core::Variant valor;
    if (!texto.empty()) {
        if (operador == "Contendo") condicao = " LIKE '%' || :VALOR_PESQUISA || '%'";
        else if (operador == "Iniciado") condicao = " LIKE :VALOR_PESQUISA || '%'";
        else if (operador == "Finalizado") condicao = " LIKE '%' || :VALOR_PESQUISA";
        else {
            bool conhecido = false;
            for (const auto& o : kOperadoresPesquisa) conhecido = conhecido || o == operador;
            if (!conhecido) throw core::Exception("Operador de pesquisa inválido: " + operador);
            condicao = " " + operador + " :VALOR_PESQUISA";
        }
        const bool semelhanca = operador == "Contendo" || operador == "Iniciado" || operador == "Finalizado";
        if (semelhanca) {
            valor = core::Variant(texto);
        } else if (clausula.textual) {
            // The order number is compared as text, but a text that is no number would make
            // the database fail the whole search: it is refused here, as for the other numbers.
            double numero = 0;
            if (nomeCampo == "Número Pedido" && !LeNumero(texto, numero)) RecusaNaoNumerico(nomeCampo, texto);
            valor = core::Variant(texto);
        } else {
            double numero = 0;
            if (!LeNumero(texto, numero)) RecusaNaoNumerico(nomeCampo, texto);
            valor = core::Variant(numero);
        }
    }
    const bool semPeriodo = !texto.empty() && (nomeCampo == "Número Pedido" || nomeCampo == "Romaneio");
    core::DateTime data = core::DateOf(RetornaDataServidor()), dataFinal = data;
    if (ComboPeriodo->ItemIndex() == kPeriodoPersonalizado) {
        if (!core::TryStrToDate(Data->Text(), data) || !core::TryStrToDate(DataFinal->Text(), dataFinal)) {
            ui::MessageDlg("Informe datas válidas para o período personalizado!", ui::MsgDlgType::Warning, ui::mbOK);
            throw core::Abort();
        }
    }
    const auto periodo = Periodo(ComboPeriodo->ItemIndex(), RetornaDataServidor(), data, dataFinal);

    TF_EntryGrid5::B_LocalizaClick();
    // The situation filter, written only when 1 to 7 boxes are ticked.
    std::string filtroSituacao;
    if (!semPeriodo) {
        std::vector<std::string> marcadas;
        const auto caixas = CaixasSituacao();
        for (std::size_t i = 0; i < caixas.size(); ++i)
            if (caixas[i]->Checked()) marcadas.push_back(Aspas(kCaixas[i].situacao));
        if (!marcadas.empty() && marcadas.size() < caixas.size()) {
            std::string lista;
            for (const auto& m : marcadas) lista += (lista.empty() ? "" : ",") + m;
            filtroSituacao = " AND (SITUACAO_PED IN ( " + lista + " ) ) ";
        }
    }
    const bool aguardando = cb_somente_aguardando_liberacao->Enabled() && cb_somente_aguardando_liberacao->Checked() &&
                            pnlAguardandoLiberacao->Visible();
    BuscaPermissaoUsuario();
    // The list and its count take the same conditions and the same values.
    auto monta = [&](db::Query& q, const std::string& original) {
        q.SQL().setText(original);
        if (!texto.empty()) SubstituiTextoSQL(q, clausula.marcador, std::string(clausula.inicio) + condicao);
        if (!semPeriodo) SubstituiTextoSQL(q, "/*FILTRO_DATA*/", kFiltroData);
        if (!filtroSituacao.empty()) SubstituiTextoSQL(q, "/*FILTRO_SITUACAO*/", filtroSituacao);
        // (the count names only the parameters its conditions use)
        auto define = [&q](const char* nome, db::FieldType tipo, const core::Variant& v) {
            if (db::Param* p = q.Params().FindParam(nome)) {
                if (tipo != db::FieldType::Unknown) p->DataType = tipo;
                p->SetValue(v);
            }
        };
        define("DATA", db::FieldType::DateTime, core::Variant(periodo.first));
        define("DATA_FINAL", db::FieldType::DateTime, core::Variant(periodo.second));
        if (!semPeriodo) define("TIPO_DATA", db::FieldType::Unknown, core::Variant(ComboTipoData->ItemIndex() <= 0 ? 0 : 1));
        if (!texto.empty()) define("VALOR_PESQUISA", db::FieldType::Unknown, valor);
        define("SOMENTE_AGUARDANDO_LIBERACAO", db::FieldType::Float, core::Variant(aguardando ? 1 : 0));
        define("CONSULTA", db::FieldType::Float, core::Variant(origem == "CO" ? 1 : 0));
        define("REGIAO_VENDA", db::FieldType::Float, core::Variant(0));
        define("CODIGO_EQUIPE_VENDA", db::FieldType::Float, core::Variant(0));
        define("CODIGO_EMPRESA", db::FieldType::Float, core::Variant(EmpresaSelecionada()));
    };
    Q_ContaPedidos.Close();
    monta(Q_ContaPedidos, sql::Q_ContaPedidos);
    Q_ContaPedidos.ParamByName("CONTA_SITUACAO") = core::Variant(filtroSituacao.empty() ? 0 : 1);
    // "Não" keeps the list as it was.
    if (!ConfirmaQuantidadePedidos(semPeriodo)) return;
    MainTable.Close();
    monta(MainTable, MainTableOriginal);
    MainTable.Open();
    MainTable.First();
    if (MainTable.IsEmpty()) {
        B_Cancela->SetEnabled(false);
    } else if (MainTable.FieldByName("SITUACAO").AsString() == "C" && MainTable.FieldByName("SITUACAO_PEDIDO").AsString() == "CA" &&
               MainTable.FieldByName("CONDICAO_PEDIDO").AsString() == "CANCELADO") {
        B_Cancela->SetEnabled(false);
    } else {
        B_Cancela->SetEnabled(Q_VerificaPermissao.FieldByName("CANCELAR_PEDIDO").AsInteger() == 1);
    }
}

bool TF_DigitacaoPedido::ConfirmaQuantidadePedidos(bool semPeriodo) {
    Q_ContaPedidos.Open();
    const long quantidade = static_cast<long>(Q_ContaPedidos.FieldByName("QUANTIDADE").AsInteger());
    Q_ContaPedidos.Close();
    const long limite = ConfiguracaoVendas().limiteLinhasLista;
    if (quantidade <= limite) return true;
    // The same search asked and answered a moment ago (a refresh after the editor) is not asked again.
    std::string pesquisa = Q_ContaPedidos.SQL().text();
    for (const auto& p : Q_ContaPedidos.Params()) pesquisa += "\x1f" + p->Name() + "=" + p->Value().toString();
    if (pesquisa == pesquisaConfirmada) return true;
    const std::string texto = std::string(semPeriodo ? "A pesquisa" : "O período escolhido") + " traz " +
                              core::FormatFloat(",0", static_cast<double>(quantidade)) + " pedidos, mais que o limite de " +
                              core::FormatFloat(",0", static_cast<double>(limite)) +
                              " da lista.\nBuscar todos pode demorar e ocupar muita memória.\n\nDeseja buscar todos os pedidos?";
    if (ui::MessageDlg(texto, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return false;
    pesquisaConfirmada = std::move(pesquisa);
    return true;
}

void TF_DigitacaoPedido::HabilitaFiltrosPeriodo() {
    const std::string campo = ComboCampo->Text();
    const bool porChave = (campo == "Número Pedido" || campo == "Romaneio") && !TiraEspacos(Word_Search->Text()).empty();
    for (ui::Control* c : std::vector<ui::Control*>{ComboTipoData, ComboPeriodo, Data, DataFinal, cb_somente_aguardando_liberacao, gbSituacoes})
        c->SetEnabled(!porChave);
}

void TF_DigitacaoPedido::ComboCampoChange() {
    Word_Search->SetText("");
    lblPesquisa->SetCaption("");
    const std::string campo = ComboCampo->Text();
    btnPesquisaCliente->SetVisible(campo == "Cliente");
    btnPesqEquipeVendas->SetVisible(campo == "Equipe de Venda");
    btnPesqRegiaoVenda->SetVisible(campo == "Região de Venda");
    HabilitaFiltrosPeriodo();
    ComboOperador->SetItemIndex(kOperadorIgual);
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
}

void TF_DigitacaoPedido::Word_SearchKeyDown(int key) {
    if (key != ui::VK_RETURN && key != ui::VK_TAB) return;
    if (TiraEspacos(Word_Search->Text()).empty()) return;
    const std::string campo = ComboCampo->Text();
    if (campo == "Equipe de Venda" || campo == "Região de Venda") BuscaPermissaoUsuario();
    B_Localiza->Click();
    if (ChamadaTelaDetalhe == 1) return;
    if (campo == "Número Pedido" && ComboOperador->Text() == "=" && MainTable.Active() && MainTable.RecordCount() == 1)
        B_Altera->Click();
}

void TF_DigitacaoPedido::ComboEmpresaCloseUp() {
    B_Localiza->Click();
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA") = core::Variant(EmpresaSelecionada());
    Q_Parametros.Open();
    // The filter mode and the name column belong to the chosen company: the posting rules of a
    // company in region mode would otherwise clear the sales team of one in team mode.
    vFiltro_digitacao_pedido = Q_Parametros.FieldByName("FILTRO_DIGITACAO_PEDIDO").AsString();
    Q_Empresa.Locate("CODIGO_EMPRESA", core::Variant(EmpresaSelecionada()));
    ProcessoSimplificadoExpedicaoManual = static_cast<int>(Q_Empresa.FieldByName("EXPEDICAO_MANUAL_SIMPLIFICADA").AsInteger());
    AjustaTituloNomeCliente();
}

void TF_DigitacaoPedido::AjustaTituloNomeCliente() {
    view_Pedido->ColumnByFieldName("NOME_CLIENTE")
        ->SetCaption(Q_Empresa.FieldByName("TIPO_NOME_CLIENTE").AsString() == "R" ? "Razão Social" : "Nome Fantasia");
}

void TF_DigitacaoPedido::ComboPeriodoCloseUp() {
    const bool personalizado = ComboPeriodo->ItemIndex() == kPeriodoPersonalizado;
    Data->SetVisible(personalizado);
    DataFinal->SetVisible(personalizado);
    if (personalizado) {
        if (Data->CanFocus()) Data->SetFocus();
    } else if (ComboPeriodo->CanFocus()) {
        ComboPeriodo->SetFocus();
    }
}

void TF_DigitacaoPedido::cb_somente_aguardando_liberacaoClick() { B_Localiza->Click(); }

void TF_DigitacaoPedido::cbSituacoesClick() {
    const bool marcado = cbSituacoes->Checked();
    for (auto* c : CaixasSituacao()) {
        auto handler = std::move(c->OnClick);
        c->OnClick = nullptr;
        c->SetChecked(marcado);
        c->OnClick = std::move(handler);
    }
}

void TF_DigitacaoPedido::SituacaoClick(ui::CheckBox* caixa) {
    if (!caixa->Checked()) {
        auto handler = std::move(cbSituacoes->OnClick);
        cbSituacoes->OnClick = nullptr;
        cbSituacoes->SetChecked(false);
        cbSituacoes->OnClick = std::move(handler);
        return;
    }
    verificaTodasSituacoes();
}

void TF_DigitacaoPedido::verificaTodasSituacoes() {
    for (auto* c : CaixasSituacao())
        if (!c->Checked()) return;
    auto handler = std::move(cbSituacoes->OnClick);
    cbSituacoes->OnClick = nullptr;
    try {
        cbSituacoes->SetChecked(true);
    } catch (...) {
        cbSituacoes->OnClick = std::move(handler);
        throw;
    }
    cbSituacoes->OnClick = std::move(handler);
}

void TF_DigitacaoPedido::MainTableAfterOpen() {
    TF_EntryGrid5::MainTableAfterOpen();
    if (auto* f = MainTable.FindField("DESCONTO_PROMOCIONAL")) f->DisplayFormat = ",0.000000";
    for (const char* n : {"DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "VALOR_FRETE"})
        if (auto* f = MainTable.FindField(n)) f->DisplayFormat = ",0.00";
    // A tick in "Imprime" is posted at once without the header's posting rules; it picks
    // orders to print and is never written, so no later save rewrites the ticked orders.
    if (auto* f = MainTable.FindField("SELECIONA")) {
        f->ViewState = true;
        f->OnChange = [this](db::Field&) { vSelecao = 1; };
    }
    CarregaItensPedidos();
}

void TF_DigitacaoPedido::view_PedidoFocusedRecordChanged() {
    if (!MainTable.Active() || MainTable.IsEmpty()) return;
    BuscaPermissaoUsuario();
    const bool expedido = !MainTable.FieldByName("SEQUENCIAL_ROMANEIO").IsNull() && MainTable.FieldByName("ROM_EXPEDIDO").AsInteger() != 0;
    B_Carregamento->SetEnabled(!expedido);
    if (MainTable.FieldByName("SITUACAO").AsString() == "C" && MainTable.FieldByName("SITUACAO_PEDIDO").AsString() == "CA" &&
        MainTable.FieldByName("CONDICAO_PEDIDO").AsString() == "CANCELADO") {
        B_Cancela->SetEnabled(false);
        B_Carregamento->SetEnabled(false);
    } else {
        B_Cancela->SetEnabled(Q_VerificaPermissao.FieldByName("CANCELAR_PEDIDO").AsInteger() == 1);
    }
    B_Altera->SetEnabled(MainTable.FieldByName("ID_CONTRATO").IsNull());
    Altera1->SetEnabled(B_Altera->Enabled());
}

void TF_DigitacaoPedido::view_PedidoCustomDrawCell(ui::GridCell& cell) {
    if (cell.selected) {
        cell.fontColor = QColor(Qt::white);
        cell.background = QColor(0x0A, 0x24, 0x6A);
        return;
    }
    const std::string situacao = view_Pedido->Value(cell.row, "SITUACAO_PED").toString();
    for (const auto& c : kCaixas)
        if (situacao == c.situacao) cell.fontColor = c.cor;
}

// A double click opens the order only when "&Altera" may: an order under contract, or one the
// user may not change, is not opened behind the button's back.
// The double click opens an order under contract too, whose B_Altera stays disabled.
void TF_DigitacaoPedido::view_PedidoCellDblClick() { B_Altera->Click(); }

void TF_DigitacaoPedido::RodaEditor(bool novoPedido) {
    novo = novoPedido ? 1 : 0;
    altera = novoPedido ? 0 : 1;
    core::Variant chave;
    try {
        if (novoPedido) {
            MainTable.Append();
            AbreEditorPedido(*this, true);
            if (MainTable.State() == db::DataSetState::Insert) MainTable.Cancel();
        } else {
            AbreEditorPedido(*this, false);
        }
        chave = MainTable.Active() ? MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value() : core::Variant();
        ChamadaTelaDetalhe = 1;
        try {
            B_Localiza->Click();
        } catch (...) {
            ChamadaTelaDetalhe = 0;
            throw;
        }
        ChamadaTelaDetalhe = 0;
        if (!chave.isNull()) MainTable.Locate("SEQUENCIAL_PEDIDO", chave);
    } catch (...) {
        F_DigitacaoPedidoDetalhe = nullptr;
        throw;
    }
    F_DigitacaoPedidoDetalhe = nullptr;
}

void TF_DigitacaoPedido::B_NovoClick() {
    vExibirQtdeNegociadaMixProduto = 0;
    vQtdeNegociadaPorItem = 0;
    RodaEditor(true);
}

void TF_DigitacaoPedido::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    if (!MainTable.Active() || MainTable.IsEmpty()) return;
    auto texto = [this](const char* campo) { return MainTable.FieldByName(campo).AsString(); };
    Log = "(Alteração): Pedido: " + texto("NUMERO_PEDIDO") + " - Usuário: " + RetornaUsuario() +
          "; Data: " + core::DateToStr(RetornaDataServidor()) + "; Cliente: " + texto("CODIGO_CLIENTE") + "-" +
          texto("NOME_FANTASIA_CLIENTE") + "; Agente: " + texto("CODIGO_REPRESENTANTE") + "-" + texto("NOME_FANTASIA_REPRESENTANTE") +
          "; Valor: " + texto("VALOR_TOTAL") + "; Cond Pagto: " + texto("CODIGO_CONDICAO_PAGAMENTO") + "-" +
          texto("DESCRICAO_CONDICAO_PAGAMENTO") + "; Peso: " + texto("PESO") + "; Qtde Itens: " + texto("QUANTIA_ITENS") +
          "; Categoria Pedido: " + texto("SEQUENCIAL_CATEGORIA_PEDIDO");
    BuscaPermissaoUsuario();
    if (origem == "CA") {
        const bool expedido = texto("CONDICAO_PEDIDO") == "EXPEDIDO" || MainTable.FieldByName("MODO_EMBARQUE").AsInteger() > 0;
        if (expedido && Q_VerificaPermissao.FieldByName("ALTERAR_PEDIDOS").AsInteger() != 1) {
            ui::MessageDlg("ATENÇÃO! Usuário sem permissão para alterar pedido Expedido! Verifique as permissões do funcionário!",
                           ui::MsgDlgType::Warning, ui::mbOK);
            B_Altera->SetEnabled(false);
            return;
        }
        const bool aprovado = !expedido && texto("CATG_NECESSITA_APROVACAO") == "S" && texto("SITUACAO") == "A" &&
                              texto("SITUACAO_PED") == "Aprovado";
        if (aprovado && Q_VerificaPermissao.FieldByName("ALTERA_PEDIDO_APROVADO").AsInteger() != 1) {
            ui::MessageDlg("ATENÇÃO! Usuário sem permissão para alterar pedido Aprovado! Verifique as permissões do funcionário!",
                           ui::MsgDlgType::Warning, ui::mbOK);
            B_Altera->SetEnabled(false);
            return;
        }
    }
    RodaEditor(false);
}

void TF_DigitacaoPedido::B_CarregamentoClick() {
    core::Variant permite = RetornaValorCampo("ORVEK_RH.FUNCIONARIO", "PERMITE_GERAR_ROM_TELA_PEDIDO", "USERNAME", RetornaUsuario());
    if (permite.toInt64() != 1) {
        ui::MessageDlg("Atenção! Usuário sem permissão para gerar romaneio! Verifique!", ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    LimpaClausulaIn(2);
    const std::vector<int> mostrados = RegistrosMostrados();
    std::vector<core::Variant> chaves;
    chaves.reserve(mostrados.size());
    for (int r : mostrados) chaves.push_back(ChavePedido(view_Pedido->Value(r, "SEQUENCIAL_PEDIDO")));
    InsereClausulaIn(2, chaves);
    if (MainTable.Active() && !MainTable.IsEmpty()) MainTable.First();
    const bool ordem = Q_Parametros.Active() && Q_Parametros.FieldByName("UTILIZA_ORDEM_CARREGAMENTO").AsInteger() != 0;
    AbreMontagemRomaneio(*this, ordem, !mostrados.empty());
    ChamadaTelaDetalhe = 1;
    try {
        B_Localiza->Click();
    } catch (...) {
        ChamadaTelaDetalhe = 0;
        throw;
    }
    ChamadaTelaDetalhe = 0;
}

std::vector<int> TF_DigitacaoPedido::RegistrosMostrados() const {
    if (!MainTable.Active() || MainTable.IsEmpty()) return {};
    return view_Pedido->ShownRecords();
}

void TF_DigitacaoPedido::B_PrintClick() {
    if (!MainTable.Active() || MainTable.IsEmpty()) return;
    const std::vector<int> mostrados = RegistrosMostrados();
    // A grid filter that hides every order leaves nothing to print: the hidden current order
    // is not printed behind the filter's back.
    if (mostrados.empty()) return;
    HabilitaControles(this, false);
    try {
        LimpaClausulaIn(2);
        view_Pedido->ExpandAllDetails(false);
        FiltroGradeNosDados filtro(MainTable, mostrados);
        if (QuantidadePedidosMarcados() > 0) {
            std::vector<core::Variant> marcados;
            for (int r : mostrados)
                if (view_Pedido->Value(r, "SELECIONA").toString() == "1") marcados.push_back(ChavePedido(view_Pedido->Value(r, "SEQUENCIAL_PEDIDO")));
            InsereClausulaIn(2, marcados);
        } else {
            InsereClausulaIn(2, ChavePedido(MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value()));
        }
        AbreImpressaoPedidos(*this);
    } catch (...) {
        HabilitaControles(this, true);
        throw;
    }
    HabilitaControles(this, true);
}

void TF_DigitacaoPedido::B_Pesquisa_PrincipalClick() { AbreConsultaSaldo(*this); }

void TF_DigitacaoPedido::btnExportaExcelClick() { ExportaGridExcel(*view_Pedido); }

void TF_DigitacaoPedido::B_MoverPedidoClick() {
    if (!MainTable.Active() || MainTable.IsEmpty()) return;
    const double romaneio = MainTable.FieldByName("SEQUENCIAL_ROMANEIO").AsFloat();
    if (romaneio > 0) {
        ui::MessageDlg("Atenção! Não é possível mover este pedido pois o mesmo já foi adicionado no Romaneio " +
                           MainTable.FieldByName("SEQUENCIAL_ROMANEIO").AsString() + "! Por favor verifique.",
                       ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    if (MainTable.FieldByName("CONDICAO_PEDIDO").AsString() == "CANCELADO") {
        ui::MessageDlg("Atenção! Não é possível mover este pedido pois o mesmo encontra-se cancelado! Por favor verifique.",
                       ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    if (MainTable.FieldByName("FECHADO").AsInteger() == 0) {
        ui::MessageDlg("Atenção! Não é possível mover este pedido pois o mesmo encontra-se aberto! Por favor verifique.",
                       ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    auto* dialogo = ui::CreateForm<TF_DigitacaoPedidoMover>(this);
    try {
        dialogo->ShowModal();
    } catch (...) {
        dialogo->Free();
        throw;
    }
    dialogo->Free();
}

void TF_DigitacaoPedido::verificaPedidoPedentes() {
    if (!Q_Parametros.Active()) Q_Parametros.Open();
    if (Q_Parametros.FieldByName("EMITIR_ALERTA_PEDIDO_PENDENTE").AsInteger() != 1) return;
    db::Query q("Data_Base");
    q.SQL().setText(sql::Q_PedidosPendentes);
    q.ParamByName("CODIGO_EMPRESA") = Q_Empresa.FieldByName("CODIGO_EMPRESA").Value();
    q.Open();
    if (q.IsEmpty()) return;
    std::string texto = "Atenção! Existem pedidos pendentes digitados em dias anteriores, verifique para atualizar as infromações.";
    if (Q_Parametros.FieldByName("CANCELAR_AUT_PEDIDOS").AsInteger() == 1)
        texto += " Não havendo atualizações o pedido será cancelado em " + q.FieldByName("DIAS_CANCELAMENTO_AUTOMATICO").AsString() +
                 " dias!";
    ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
}

void TF_DigitacaoPedido::verificaPedidoEntregaFutura() {
    if (!Q_Parametros.Active()) Q_Parametros.Open();
    if (Q_Parametros.FieldByName("EMITIR_ALERT_PEDIDO_DT_FUTURA").AsInteger() != 1) return;
    db::Query q("Data_Base");
    q.SQL().setText(sql::Q_PedidosEntregaFutura);
    q.ParamByName("CODIGO_EMPRESA") = Q_Empresa.FieldByName("CODIGO_EMPRESA").Value();
    q.Open();
    if (q.FieldByName("QUANTIDADE").AsInteger() == 0) return;
    ui::MessageDlg("Atenção! Existem pedidos digitados em dias anteriores com data entrega futura, verifique os pedidos para evitar "
                   "futuros problemas!",
                   ui::MsgDlgType::Warning, ui::mbOK);
}
