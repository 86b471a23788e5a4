#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

#include "frame/U_ORVEK.h"
#include "framework/RecordRights.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_DigitacaoPedidoDetalheProduto* F_DigitacaoPedidoDetalheProduto = nullptr;

namespace {

// The current row's values as texts; a blob or memo counts by whether it was written.
std::vector<std::string> ValoresDoRegistro(const db::DataSet& d) {
    std::vector<std::string> out;
    if (!d.Active() || d.State() != db::DataSetState::Edit) return out;
    for (int i = 0; i < d.FieldCount(); ++i) {
        const db::Field& f = d.Fields(i);
        if (f.DataType() == db::FieldType::Blob || f.DataType() == db::FieldType::Memo)
            out.push_back(f.Modified() ? "\x01" : "");
        else
            out.push_back(f.IsNull() ? "\x02" : f.AsString());
    }
    return out;
}

// A caption on the left of a control, as the form's labels stand.
ui::Label* Rotulo(ui::Component* owner, ui::Control* pai, const std::string& nome, const std::string& texto, int x, int y,
                  int largura = 110) {
    auto* l = new ui::Label(owner, pai, nome, texto);
    l->SetBounds(x, y, largura, 16);
    return l;
}

ui::DBEdit* Edit(ui::Component* owner, ui::Control* pai, const std::string& nome, db::DataSource* ds,
                 const std::string& campo, int x, int y, int largura) {
    auto* e = new ui::DBEdit(owner, pai, nome);
    e->SetBounds(x, y, largura, 20);
    e->SetDataSource(ds);
    e->SetDataField(campo);
    return e;
}

ui::DBText* Texto(ui::Component* owner, ui::Control* pai, const std::string& nome, db::DataSource* ds,
                  const std::string& campo, int x, int y, int largura) {
    auto* t = new ui::DBText(owner, pai, nome);
    t->SetBounds(x, y, largura, 16);
    t->SetDataSource(ds);
    t->SetDataField(campo);
    return t;
}

ui::SpeedButton* Botao(ui::Component* owner, ui::Control* pai, const std::string& nome, const std::string& texto,
                       int x, int y, int largura = 22, const std::string& dica = {}) {
    auto* b = new ui::SpeedButton(owner, pai, nome);
    b->SetCaption(texto);
    b->SetBounds(x, y, largura, 20);
    if (!dica.empty()) b->SetHint(dica);
    return b;
}

}  // namespace

TF_DigitacaoPedidoDetalheProduto::TF_DigitacaoPedidoDetalheProduto(ui::Component* owner)
    : TF_DetailGrid5(owner, "F_DigitacaoPedidoDetalheProduto") {
    editor_ = dynamic_cast<PedidoEmEdicao*>(owner);
    if (!editor_) throw core::Exception("O editor de itens precisa do pedido aberto no editor de pedidos.");
    F_DigitacaoPedidoDetalheProduto = this;
    SetCaption("Detalhe Itens");
    SetClientSize(760, 500);

    Q_Estoque_venda.Name = "Q_Estoque_venda";
    Q_Disponibilidade.Name = "Q_Disponibilidade";
    Q_Verifica.Name = "Q_Verifica";
    Q_Linha.Name = "Q_Linha";
    Q_Tipo_Unidade_Expedicao.Name = "Q_Tipo_Unidade_Expedicao";
    DS_Estoque_venda = new ui::DataSource(this, "DS_Estoque_venda", &Q_Estoque_venda);
    DS_Disponibilidade = new ui::DataSource(this, "DS_Disponibilidade", &Q_Disponibilidade);
    dsTabelaPreco = new ui::DataSource(this, "dsTabelaPreco", &Q_TabelaPreco);
    DS_CriterioExpedicao = new ui::DataSource(this, "DS_CriterioExpedicao", &Q_CriterioExpedicao);
    DS_ItemPedidoExportacao = new ui::DataSource(this, "DS_ItemPedidoExportacao", &Q_ItemPedidoExportacao);
    DS_ReservaPallet = new ui::DataSource(this, "DS_ReservaPallet", &Q_ReservaPallet);
    DS_ReservaCaixa = new ui::DataSource(this, "DS_ReservaCaixa", &Q_ReservaCaixa);

    PageControl1 = new ui::PageControl(this, this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    TabSheet1 = new ui::TabSheet(this, PageControl1, "TabSheet1", "Geral");
    TabSheet2 = new ui::TabSheet(this, PageControl1, "TabSheet2", "Critério Expedição");
    TabSheet3 = new ui::TabSheet(this, PageControl1, "TabSheet3", "Critério Faturamento");
    tabObs = new ui::TabSheet(this, PageControl1, "tabObs", "Observação");
    TabSheetExport = new ui::TabSheet(this, PageControl1, "TabSheetExport", "Exportação");
    MontaAbaGeral();
    MontaAbaCriterios();
    MontaAbaFaturamento();
    MontaAbaObservacao();
    MontaAbaExportacao();

    // Form events replace the base's bindings; each handler runs the base's own first.
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnDestroy = [this] { FormDestroy(); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    Novo1->OnClick = [this] { Novo1Click(); };
    Grava1->OnClick = [this] { Grava1Click(); };

    PreparaProduto();
    PreparaPrecos();
    PreparaCriterios();
    PreparaReservas();
    PreparaCampanhas();
}

TF_DigitacaoPedidoDetalheProduto::~TF_DigitacaoPedidoDetalheProduto() {
    // The pages go away with the form: no tab change may reach the half-destroyed editor.
    PageControl1->OnChange = nullptr;
    if (F_DigitacaoPedidoDetalheProduto == this) F_DigitacaoPedidoDetalheProduto = nullptr;
}

void TF_DigitacaoPedidoDetalheProduto::MontaAbaGeral() {
    db::DataSource* ds = Editor().FonteDosItens();
    ui::TabSheet* t = TabSheet1;
    lblProduto = Rotulo(this, t, "lblProduto", "Produto", 8, 12, 60);
    Codigo_Produto = Edit(this, t, "Codigo_Produto", ds, "CODIGO_PRODUTO", 90, 10, 90);
    B_Produto = Botao(this, t, "B_Produto", "...", 182, 10);
    DBText1 = Texto(this, t, "DBText1", ds, "NOME", 210, 12, 400);
    lblQuantidade = Rotulo(this, t, "lblQuantidade", "Quantidade", 8, 40, 80);
    DBEdit2 = Edit(this, t, "DBEdit2", ds, "QUANTIDADE", 90, 38, 110);
    DBText5 = Texto(this, t, "DBText5", ds, "DESC_UNIDADE", 206, 40, 90);
    dbRgTipoUnidadeMedida = new ui::DBRadioGroup(this, t, "dbRgTipoUnidadeMedida", "Tipo de Medida");
    dbRgTipoUnidadeMedida->SetBounds(300, 30, 190, 44);
    dbRgTipoUnidadeMedida->SetItems({"Unidade", "Quilos"});
    dbRgTipoUnidadeMedida->Values = {"U", "P"};
    dbRgTipoUnidadeMedida->SetColumns(2);
    dbRgTipoUnidadeMedida->SetDataSource(ds);
    dbRgTipoUnidadeMedida->SetDataField("TIPO_UNIDADE_MEDIDA");
    AdrockDBRadioGroup2 = new ui::DBRadioGroup(this, t, "AdrockDBRadioGroup2", "Forma de Expedição");
    AdrockDBRadioGroup2->SetBounds(496, 30, 190, 44);
    AdrockDBRadioGroup2->SetItems({"Leitor", "Manual"});
    AdrockDBRadioGroup2->Values = {"L", "B"};
    AdrockDBRadioGroup2->SetColumns(2);
    AdrockDBRadioGroup2->SetDataSource(ds);
    AdrockDBRadioGroup2->SetDataField("MODO_EMBARQUE");
    lbDescMedia = Rotulo(this, t, "lbDescMedia", "Peso Médio :", 8, 70, 100);
    lbMedia = Rotulo(this, t, "lbMedia", "0,000", 110, 70, 90);

    pnlRefaturamento = new ui::Panel(this, t, "pnlRefaturamento");
    pnlRefaturamento->SetBounds(8, 90, 280, 26);
    Rotulo(this, pnlRefaturamento, "lblQtdeExpedido", "Unidade", 4, 5, 60);
    edtQtdeExpedido = Edit(this, pnlRefaturamento, "edtQtdeExpedido", ds, "QUANTIDADE_EXPEDIDO", 82, 3, 110);
    pnlRefaturamento->SetVisible(false);

    pnlItemPedidoQtdeAuxiliar = new ui::Panel(this, t, "pnlItemPedidoQtdeAuxiliar");
    pnlItemPedidoQtdeAuxiliar->SetBounds(290, 90, 400, 26);
    Rotulo(this, pnlItemPedidoQtdeAuxiliar, "lblQtdeAuxiliar", "Quantidade Auxiliar", 4, 5, 120);
    DBEdit10 = Edit(this, pnlItemPedidoQtdeAuxiliar, "DBEdit10", ds, "QUANTIDADE_AUXILIAR", 126, 3, 100);
    DBText12 = Texto(this, pnlItemPedidoQtdeAuxiliar, "DBText12", ds, "DESC_UNIDADE_PRODUTO", 232, 5, 160);

    // Prices
    lblUnitario = Rotulo(this, t, "lblUnitario", "Unitário", 8, 126, 80);
    DBEdit3 = Edit(this, t, "DBEdit3", ds, "VALOR_UNITARIO", 90, 124, 110);
    lblDesconto = Rotulo(this, t, "lblDesconto", "Desconto", 210, 126, 60);
    DBEdit5 = Edit(this, t, "DBEdit5", ds, "DESCONTO", 272, 124, 60);
    lblPercDesconto = Rotulo(this, t, "lblPercDesconto", "%", 336, 126, 14);
    lblDesconto->SetVisible(false);
    DBEdit5->SetVisible(false);
    lblPercDesconto->SetVisible(false);
    Label9 = Rotulo(this, t, "Label9", "Comissão", 360, 126, 60);
    DBEdit1 = Edit(this, t, "DBEdit1", ds, "COMISSAO", 422, 124, 60);
    Label12 = Rotulo(this, t, "Label12", "%", 486, 126, 14);
    Label9->SetVisible(false);
    DBEdit1->SetVisible(false);
    Label12->SetVisible(false);
    lblTotalItem = Rotulo(this, t, "lblTotalItem", "Total do Item", 8, 152, 80);
    DBText3 = Texto(this, t, "DBText3", ds, "VALOR_TOTAL", 90, 152, 110);
    lblTotalPedido = Rotulo(this, t, "lblTotalPedido", "Total do Pedido", 210, 152, 90);
    DBText4 = Texto(this, t, "DBText4", ds, "VALOR_TOTAL_GERAL_PEDIDO", 302, 152, 110);
    lb_descricao_preco = Rotulo(this, t, "lb_descricao_preco", "-", 8, 174, 600);
    pnlTabelaPreco = new ui::Panel(this, t, "pnlTabelaPreco");
    pnlTabelaPreco->SetBounds(420, 146, 330, 26);
    Rotulo(this, pnlTabelaPreco, "lblTabelaPreco", "Tabela Preço", 4, 5, 80);
    cmbTabelaPreco = new ui::LookupComboBox(this, pnlTabelaPreco, "cmbTabelaPreco");
    cmbTabelaPreco->SetBounds(86, 3, 240, 20);
    cmbTabelaPreco->KeyField = "SEQUENCIAL_TABELA_PRECO";
    cmbTabelaPreco->ListField = "DESCRICAO";
    cmbTabelaPreco->SetListSource(dsTabelaPreco);
    cmbTabelaPreco->SetDataSource(ds);
    cmbTabelaPreco->SetDataField("SEQUENCIAL_TABELA_PRECO");
    pnlTabelaPreco->SetVisible(false);

    // FIFO campaign and client references
    PnlItemPedidoCampanhaFIFO = new ui::Panel(this, t, "PnlItemPedidoCampanhaFIFO");
    PnlItemPedidoCampanhaFIFO->SetBounds(8, 196, 600, 26);
    Rotulo(this, PnlItemPedidoCampanhaFIFO, "lblCampanha", "Campanha", 0, 5, 80);
    edtI_CamanhaFIFO = Edit(this, PnlItemPedidoCampanhaFIFO, "edtI_CamanhaFIFO", ds, "ID_CAMPANHA_FIFO", 82, 3, 90);
    B_Campanha = Botao(this, PnlItemPedidoCampanhaFIFO, "B_Campanha", "...", 174, 3);
    DBText13 = Texto(this, PnlItemPedidoCampanhaFIFO, "DBText13", ds, "DESCRICAO_CAMPANHA", 200, 5, 390);
    pnlProdutoCliente = new ui::Panel(this, t, "pnlProdutoCliente");
    pnlProdutoCliente->SetBounds(8, 224, 600, 26);
    Rotulo(this, pnlProdutoCliente, "lblItemPedidoCliente", "Item Pedido Cliente", 0, 5, 120);
    edtItemPedidoCliente = Edit(this, pnlProdutoCliente, "edtItemPedidoCliente", ds, "CODIGO_ITEM_PEDIDO_CLIENTE", 122, 3, 90);
    Rotulo(this, pnlProdutoCliente, "lblCodigoProdutoCliente", "Código Produto Cliente", 222, 5, 140);
    edtCodigoProdutoCliente = Edit(this, pnlProdutoCliente, "edtCodigoProdutoCliente", ds, "CODIGO_PRODUTO_CLIENTE", 364, 3, 150);
    pnlProdutoCliente->SetVisible(false);

    // Stock panels
    gbEstoqueVirtual = new ui::GroupBox(this, t, "gbEstoqueVirtual", "Estoque Comercial");
    gbEstoqueVirtual->SetBounds(8, 258, 360, 70);
    Rotulo(this, gbEstoqueVirtual, "lblEstoqueVolumes", "Volumes", 8, 22, 60);
    DBTextEstoqueCaixa = Texto(this, gbEstoqueVirtual, "DBTextEstoqueCaixa", DS_Estoque_venda, "DISPONIVEL_CAIXA", 70, 22, 100);
    Rotulo(this, gbEstoqueVirtual, "lblEstoqueQuantidade", "Quantidade", 8, 44, 60);
    DBTextEstoquePeso = Texto(this, gbEstoqueVirtual, "DBTextEstoquePeso", DS_Estoque_venda, "DISPONIVEL_PESO", 70, 44, 100);
    DBTextEstoqueUnidade = Texto(this, gbEstoqueVirtual, "DBTextEstoqueUnidade", DS_Estoque_venda, "UNIDADE_MEDIDA", 176, 44, 40);
    btnAtualizaEstoque = Botao(this, gbEstoqueVirtual, "btnAtualizaEstoque", "Atualizar", 260, 20, 90,
                               "Atualizar Situação do Cliente");
    gbEstoqueDisponibilidade = new ui::GroupBox(this, t, "gbEstoqueDisponibilidade", "Estoque Vendas (Cota)");
    gbEstoqueDisponibilidade->SetBounds(380, 258, 360, 70);
    Rotulo(this, gbEstoqueDisponibilidade, "lblCotaVolumes", "Volumes", 8, 22, 60);
    DBTextCotaVolumes = Texto(this, gbEstoqueDisponibilidade, "DBTextCotaVolumes", DS_Disponibilidade, "DISPONIVEL", 70, 22, 100);
    Rotulo(this, gbEstoqueDisponibilidade, "lblCotaQuantidade", "Quantidade", 8, 44, 60);
    DBTextCotaPeso = Texto(this, gbEstoqueDisponibilidade, "DBTextCotaPeso", DS_Disponibilidade, "DISPONIVEL_PESO", 70, 44, 100);
    DBTextCotaUnidade = Texto(this, gbEstoqueDisponibilidade, "DBTextCotaUnidade", DS_Disponibilidade, "UNIDADE_MEDIDA", 176, 44, 40);
    SpeedButton1 = Botao(this, gbEstoqueDisponibilidade, "SpeedButton1", "Atualizar", 260, 20, 90,
                         "Atualizar Situação do Cliente");

    Codigo_Produto->OnEnter = [this] { Codigo_ProdutoEnter(); };
    Codigo_Produto->OnExit = [this] { Codigo_ProdutoExit(); };
    Codigo_Produto->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { Codigo_ProdutoKeyDown(key, shift); };
    B_Produto->OnClick = [this] { B_ProdutoClick(); };
    for (ui::DBEdit* e : {DBEdit2, edtQtdeExpedido, DBEdit10}) {
        e->OnEnter = [this] { DBEdit2Enter(); };
        e->OnExit = [this] { DBEdit2Exit(); };
    }
    dbRgTipoUnidadeMedida->OnClick = [this] { dbRgTipoUnidadeMedidaClick(); };
    dbRgTipoUnidadeMedida->OnExit = [this] { dbRgTipoUnidadeMedidaExit(); };
    btnAtualizaEstoque->OnClick = [this] { btnAtualizaEstoqueClick(); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    Q_Estoque_venda.AfterOpen = [this](db::DataSet&) { Q_Estoque_vendaAfterOpen(); };
    Q_Disponibilidade.AfterOpen = [this](db::DataSet&) { Q_DisponibilidadeAfterOpen(); };
    Q_Tipo_Unidade_Expedicao.BeforeOpen = [this](db::DataSet&) { Q_Tipo_Unidade_ExpedicaoBeforeOpen(); };

    DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    DBEdit3->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { DBEdit3KeyDown(key, shift); };
    DBEdit5->OnExit = [this] { DBEdit5Exit(); };
    DBEdit5->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { DBEdit5KeyDown(key, shift); };
    DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    cmbTabelaPreco->OnCloseUp = [this] { cmbTabelaPrecoCloseUp(); };
    cmbTabelaPreco->OnExit = [this] { cmbTabelaPrecoExit(); };
    Q_CondicaoDesconto.BeforeOpen = [this](db::DataSet&) { Q_CondicaoDescontoBeforeOpen(); };

    B_Campanha->OnClick = [this] { B_CampanhaClick(); };
    edtI_CamanhaFIFO->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { edtI_CamanhaFIFOKeyDown(key, shift); };
    edtI_CamanhaFIFO->OnExit = [this] { edtI_CamanhaFIFOExit(); };
    AdrockDBRadioGroup2->OnClick = [this] { AdrockDBRadioGroup2Click(); };
}

void TF_DigitacaoPedidoDetalheProduto::MontaAbaCriterios() {
    db::DataSource* ds = Editor().FonteDosItens();
    ui::TabSheet* t = TabSheet2;
    pnlPermiteCarregarProducaoDia = new ui::Panel(this, t, "pnlPermiteCarregarProducaoDia");
    pnlPermiteCarregarProducaoDia->SetBounds(8, 6, 260, 24);
    DBCheckBox1 = new ui::DBCheckBox(this, pnlPermiteCarregarProducaoDia, "DBCheckBox1", "Permite Carregar Produção Dia");
    DBCheckBox1->SetBounds(2, 2, 250, 20);
    DBCheckBox1->SetDataSource(ds);
    DBCheckBox1->SetDataField("PERMITE_CARREGAR_PRODUCAO_DIA");
    pnlDesativarValidacaoOrdemVenda = new ui::Panel(this, t, "pnlDesativarValidacaoOrdemVenda");
    pnlDesativarValidacaoOrdemVenda->SetBounds(280, 6, 300, 24);
    DBCheckBox2 = new ui::DBCheckBox(this, pnlDesativarValidacaoOrdemVenda, "DBCheckBox2", "Desativar Validação da Ordem de Venda");
    DBCheckBox2->SetBounds(2, 2, 290, 20);
    DBCheckBox2->SetDataSource(ds);
    DBCheckBox2->SetDataField("DESATIVAR_CONTRATO");
    lblOrdemVenda = Rotulo(this, t, "lblOrdemVenda", "Ordem de Venda", 8, 38, 100);
    DBEdit9 = Edit(this, t, "DBEdit9", ds, "ID_ORDEM_VENDA", 110, 36, 80);
    b_OrdemVenda = Botao(this, t, "b_OrdemVenda", "...", 192, 36);
    DBText9 = Texto(this, t, "DBText9", ds, "DESC_ORDEM_VENDA", 218, 38, 300);
    lblMercadoDestino = Rotulo(this, t, "lblMercadoDestino", "Mercado Destino", 8, 64, 100);
    dbedtDestinoAbate = Edit(this, t, "dbedtDestinoAbate", ds, "ID_DESTINO_ABATE", 110, 62, 80);
    btnDestinoAbate = Botao(this, t, "btnDestinoAbate", "...", 192, 62);
    DBText15 = Texto(this, t, "DBText15", ds, "DESCRICAO_DESTINO_ABATE", 218, 64, 300);

    pnlCriterio = new ui::GroupBox(this, t, "pnlCriterio", " FIFO / FEFO ");
    pnlCriterio->SetBounds(8, 90, 360, 50);
    Rotulo(this, pnlCriterio, "lblCriterio", "Critério", 8, 22, 50);
    RBDataProducao = new ui::RadioButton(this, pnlCriterio, "RBDataProducao", "Data de Produção");
    RBDataProducao->SetBounds(60, 20, 140, 20);
    RBDataProducao->SetChecked(true);
    RbDataValidade = new ui::RadioButton(this, pnlCriterio, "RbDataValidade", "Data de Validade");
    RbDataValidade->SetBounds(204, 20, 140, 20);
    B_Adiciona = Botao(this, t, "B_Adiciona", "+", 380, 110, 24, "Inclui Itens Pedido");
    B_Altera = Botao(this, t, "B_Altera", "A", 408, 110, 24, "Altera Itens Pedido");
    B_Exclui = Botao(this, t, "B_Exclui", "-", 436, 110, 24, "Exclui Itens Pedido");
    DBGrid1 = new ui::Grid(this, t, "DBGrid1");
    DBGrid1->SetBounds(8, 146, 450, 120);
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn("colDataInicial", "DATA_INICIAL", "Data Inicial", 110);
    DBGrid1->AddColumn("colDataFinal", "DATA_FINAL", "Data Final", 110);
    DBGrid1->AddColumn("colQuantidade", "QUANTIDADE", "Quantidade", 110);
    DBGrid1->SetDataSource(DS_CriterioExpedicao);

    gbReservas = new ui::GroupBox(this, t, "gbReservas", " Reservas ");
    gbReservas->SetBounds(8, 272, 740, 160);
    btnReservaCaixa = Botao(this, gbReservas, "btnReservaCaixa", "+", 8, 20, 24, "Inclui Itens Pedido");
    btnExcluiReservaCaixa = Botao(this, gbReservas, "btnExcluiReservaCaixa", "-", 36, 20, 24, "Exclui Itens Pedido");
    DBGridReservaCaixas = new ui::Grid(this, gbReservas, "DBGridReservaCaixas");
    DBGridReservaCaixas->SetBounds(8, 44, 360, 90);
    DBGridReservaCaixas->SetReadOnly(true);
    DBGridReservaCaixas->AddColumn("colCaixa", "ID_LOTE_ENTRADA", "Número Caixa", 90);
    DBGridReservaCaixas->AddColumn("colCaixaPallet", "ID_PALLET", "Pallet", 70);
    DBGridReservaCaixas->AddColumn("colCaixaCamara", "CAMARA_DESCRICAO", "Câmara", 90);
    DBGridReservaCaixas->AddColumn("colCaixaEndereco", "ENDERECO_DESCRICAO", "Endereço", 90);
    DBGridReservaCaixas->SetDataSource(DS_ReservaCaixa);
    btnReservaPallet = Botao(this, gbReservas, "btnReservaPallet", "+", 376, 20, 24, "Inclui Itens Pedido");
    btnExcluiReservaPallet = Botao(this, gbReservas, "btnExcluiReservaPallet", "-", 404, 20, 24, "Exclui Itens Pedido");
    DBGridResrvaPallet = new ui::Grid(this, gbReservas, "DBGridResrvaPallet");
    DBGridResrvaPallet->SetBounds(376, 44, 356, 90);
    DBGridResrvaPallet->SetReadOnly(true);
    DBGridResrvaPallet->AddColumn("colPallet", "ID_PALLET", "Pallet", 60);
    DBGridResrvaPallet->AddColumn("colPalletCamara", "CAMARA_DESCRICAO", "Câmara", 80);
    DBGridResrvaPallet->AddColumn("colPalletEndereco", "ENDERECO_DESCRICAO", "Endereço", 80);
    DBGridResrvaPallet->AddColumn("colPalletQuantidade", "QUANTIDADE", "Qtde.", 60);
    DBGridResrvaPallet->AddColumn("colPalletReserva", "QUANTIDADE_RESERVADA", "Reserva", 60);
    DBGridResrvaPallet->SetDataSource(DS_ReservaPallet);
    Rotulo(this, gbReservas, "lblTotalDoItem", "Total do Ítem:", 8, 138, 80);
    lblTotalDoITemValor = Rotulo(this, gbReservas, "lblTotalDoITemValor", "00", 90, 138, 50);
    Rotulo(this, gbReservas, "lblFaltam", "Faltam:", 150, 138, 50);
    lblFaltamValor = Rotulo(this, gbReservas, "lblFaltamValor", "0", 202, 138, 50);

    DBCheckBox2->OnClick = [this] { DBCheckBox2Click(); };
    DBEdit9->OnExit = [this] { DBEdit9Exit(); };
    DBEdit9->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { DBEdit9KeyDown(key, shift); };
    b_OrdemVenda->OnClick = [this] { b_OrdemVendaClick(); };
    dbedtDestinoAbate->OnExit = [this] { dbedtDestinoAbateExit(); };
    dbedtDestinoAbate->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { dbedtDestinoAbateKeyDown(key, shift); };
    btnDestinoAbate->OnClick = [this] { btnDestinoAbateClick(); };
    RBDataProducao->OnClick = [this] { RBDataProducaoClick(); };
    RbDataValidade->OnClick = [this] { RbDataValidadeClick(); };
    B_Adiciona->OnClick = [this] { b_adicionaClick(); };
    B_Altera->OnClick = [this] { b_alteraClick(); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(); };
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    Q_CriterioExpedicao.AfterInsert = [this](db::DataSet&) { Q_CriterioExpedicaoAfterInsert(); };
    Q_CriterioExpedicao.BeforePost = [this](db::DataSet&) { Q_CriterioExpedicaoBeforePost(); };
    Q_CriterioExpedicao.AfterPost = [this](db::DataSet&) { Q_CriterioExpedicaoAfterPost(); };
    Q_CriterioExpedicao.AfterDelete = [this](db::DataSet&) { Q_CriterioExpedicaoAfterDelete(); };
    Q_CriterioExpedicao.AfterOpen = [this](db::DataSet&) { Q_CriterioExpedicaoAfterOpen(); };
    btnReservaCaixa->OnClick = [this] { btnReservaCaixaClick(); };
    btnExcluiReservaCaixa->OnClick = [this] { btnExcluiReservaCaixaClick(); };
    btnReservaPallet->OnClick = [this] { btnReservaPalletClick(); };
    btnExcluiReservaPallet->OnClick = [this] { btnExcluiReservaPalletClick(); };
}

void TF_DigitacaoPedidoDetalheProduto::MontaAbaFaturamento() {
    db::DataSource* ds = Editor().FonteDosItens();
    ui::TabSheet* t = TabSheet3;
    Rotulo(this, t, "lblProdutoFaturamento", "Produto Faturamento", 8, 12, 150);
    DBEdit4 = Edit(this, t, "DBEdit4", ds, "CODIGO_PRODUTO_FATURAMENTO", 160, 10, 90);
    b_DescFaturamento = Botao(this, t, "b_DescFaturamento", "...", 252, 10);
    DBText6 = Texto(this, t, "DBText6", ds, "NOME_PRODUTO_FATURAMENTO", 280, 12, 400);
    Rotulo(this, t, "lblUnidadeFaturamento", "Código Unidade Medida", 8, 40, 150);
    DBEdit6 = Edit(this, t, "DBEdit6", ds, "UNIDADE_MEDIDA_FATURAMENTO", 160, 38, 60);
    DBEdit6->SetCharCase(ui::CharCase::Upper);
    btnUnidade = Botao(this, t, "btnUnidade", "...", 222, 38);
    DBText7 = Texto(this, t, "DBText7", ds, "DESC_UNIDADE_MEDIDA_FAT", 250, 40, 300);
    Rotulo(this, t, "lblQuantidadeFaturamento", "Quantidade Faturamento", 8, 68, 150);
    DBEdit7 = Edit(this, t, "DBEdit7", ds, "QUANTIDADE_FATURAMENTO", 160, 66, 110);
    Rotulo(this, t, "lblValorUnitarioFaturamento", "Valor Unitário Faturamento", 8, 96, 150);
    DBEdit8 = Edit(this, t, "DBEdit8", ds, "VALOR_UNITARIO_FATURAMENTO", 160, 94, 110);
    Rotulo(this, t, "lblTotalFaturamento", "Total Pedido", 8, 124, 150);
    DBText8 = Texto(this, t, "DBText8", ds, "VALOR_TOTAL_FATURAMENTO", 160, 124, 110);

    DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    DBEdit4->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { DBEdit4KeyDown(key, shift); };
    DBEdit6->OnExit = [this] { DBEdit6Exit(); };
    DBEdit6->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { DBEdit6KeyDown(key, shift); };
    DBEdit7->OnExit = [this] { DBEdit7Exit(); };
    DBEdit8->OnExit = [this] { DBEdit8Exit(); };
    b_DescFaturamento->OnClick = [this] { b_DescFaturamentoClick(); };
    btnUnidade->OnClick = [this] { btnUnidadeClick(); };
}

void TF_DigitacaoPedidoDetalheProduto::MontaAbaObservacao() {
    DBMemo1 = new ui::DBMemo(this, tabObs, "DBMemo1");
    DBMemo1->SetAlign(ui::Align::Client);
    DBMemo1->SetDataSource(Editor().FonteDosItens());
    DBMemo1->SetDataField("OBSERVACAO");
}

void TF_DigitacaoPedidoDetalheProduto::MontaAbaExportacao() {
    db::DataSource* ds = Editor().FonteDosItens();
    ui::TabSheet* t = TabSheetExport;
    Rotulo(this, t, "lblExpProduto", "Produto", 8, 12, 80);
    DBTextExpProduto = Texto(this, t, "DBTextExpProduto", ds, "NOME", 90, 12, 400);
    Rotulo(this, t, "lblExpQuantidade", "Quantidade", 8, 36, 80);
    lblpesoexpr = Rotulo(this, t, "lblpesoexpr", "", 90, 36, 60);
    lblQuantExpt = Rotulo(this, t, "lblQuantExpt", "0,00", 156, 36, 120);
    Rotulo(this, t, "lblDrawnback", "Drawnback", 8, 62, 80);
    DBEditdrAWN = Edit(this, t, "DBEditdrAWN", ds, "NUMERO_DRAWNBACK", 90, 60, 150);
    GroupBoxExp = new ui::GroupBox(this, t, "GroupBoxExp", "Nota Entrada Referenciada (Exportação Indireta)");
    GroupBoxExp->SetBounds(8, 90, 740, 330);
    Panel5expindireta = new ui::Panel(this, GroupBoxExp, "Panel5expindireta");
    Panel5expindireta->SetBounds(8, 20, 724, 28);
    btnincluiNEEXP = Botao(this, Panel5expindireta, "btnincluiNEEXP", "+", 2, 3, 24, "Inclui Nota Referenciada");
    btnAlteraItemExp = Botao(this, Panel5expindireta, "btnAlteraItemExp", "A", 30, 3, 24, "Altera Nota Relacionada de exportação");
    btnexcluiItemExp = Botao(this, Panel5expindireta, "btnexcluiItemExp", "-", 58, 3, 24, "Exclui Nota Relacionada de Exportação");
    cxGridExportacao = new ui::Grid(this, GroupBoxExp, "cxGridExportacao");
    cxGridExportacao->SetBounds(8, 52, 724, 270);
    cxGridExportacao->SetReadOnly(true);
    cxGridExportacao->AddColumn("colEspecie", "ESPECIE", "Espécie", 60);
    cxGridExportacao->AddColumn("colSerie", "SERIE", "Série", 50);
    cxGridExportacao->AddColumn("colDocumento", "NOTA_ENTRADA", "Documento", 80);
    cxGridExportacao->AddColumn("colFornecedor", "FORNECEDOR", "Fornecedor", 180);
    cxGridExportacao->AddColumn("colEmissao", "DATA_ENTRADA", "Emissão", 80);
    cxGridExportacao->AddColumn("colQtdCompra", "QUANTIDADE", "Qtd. Compra", 90);
    cxGridExportacao->AddColumn("colQtdExportada", "QUANTIDADE_EXPORTADA", "Qtd. Exportada", 90);
    cxGridExportacao->AddColumn("colNumeroRE", "NUMERO_RE", "Nro. RE", 90);
    cxGridExportacao->SetDataSource(DS_ItemPedidoExportacao);
    GroupBoxExp->SetVisible(false);
    TabSheetExport->SetTabVisible(false);

    btnincluiNEEXP->OnClick = [this] { btnincluiNEEXPClick(); };
    btnAlteraItemExp->OnClick = [this] { btnAlteraItemExpClick(); };
    btnexcluiItemExp->OnClick = [this] { btnexcluiItemExpClick(); };
    Q_ItemPedidoExportacao.AfterInsert = [this](db::DataSet&) { Q_ItemPedidoExportacaoAfterInsert(); };
    Q_ItemPedidoExportacao.AfterOpen = [this](db::DataSet&) { Q_ItemPedidoExportacaoAfterOpen(); };
    Q_ItemPedidoExportacao.BeforePost = [this](db::DataSet&) { Q_ItemPedidoExportacaoBeforePost(); };
    PageControl1->OnChange = [this] { PageControl1Change(); };
}

// ---- Access to the order editor, the order list and the rows

ListaDoPedido& TF_DigitacaoPedidoDetalheProduto::Lista() const { return editor_->Lista(); }

db::Query& TF_DigitacaoPedidoDetalheProduto::Item() const { return editor_->ItensDoPedido(); }

db::Query& TF_DigitacaoPedidoDetalheProduto::Pedido() const { return editor_->Pedido(); }

bool TF_DigitacaoPedidoDetalheProduto::Inserindo() const { return Item().State() == db::DataSetState::Insert; }

bool TF_DigitacaoPedidoDetalheProduto::Editando() const { return Item().State() == db::DataSetState::Edit; }

bool TF_DigitacaoPedidoDetalheProduto::EmEdicao() const { return Inserindo() || Editando(); }

// ---- Showing, closing and saving

namespace {

constexpr const char* kAlmoxarifadoPadrao = R"SQL(SELECT /*PRG# 271*/ P.ALMOXARIFADO_PADRAO
  FROM ORVEK_VEN.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EXISTS (SELECT 1 FROM ORVEK_MAT.V_ALMOXARIFADO A
                WHERE A.CODIGO_ALMOXARIFADO = P.ALMOXARIFADO_PADRAO AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA))SQL";

constexpr const char* kRefaturamento = R"SQL(SELECT /*PRG# 271*/ COUNT(*)
  FROM ORVEK_VEN.DEVOLUCAO_PEDIDO D
  JOIN ORVEK_VEN.DEVOLUCAO_PEDIDO_REFATURADO R ON R.ID_DEVOLUCAO_PEDIDO = D.ID_DEVOLUCAO_PEDIDO
 WHERE R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)SQL";

double Numero(const core::Variant& v) {
    try {
        return v.isNullOrEmpty() ? 0.0 : v.toDouble();
    } catch (const std::exception&) {
        return 0.0;
    }
}

}  // namespace

void TF_DigitacaoPedidoDetalheProduto::FormCreate() {
    TF_DetailGrid5::FormCreate();
    CriaDialogoExportacao();
    PnlItemPedidoCampanhaFIFO->SetVisible(false);
}

void TF_DigitacaoPedidoDetalheProduto::FormShow() {
    db::Query& it = Item();
    TF_DetailGrid5::FormShow();
    ConfiguraTabelaPrecoItem();

    const core::Variant almoxarifado = ValorConsulta(kAlmoxarifadoPadrao, {{"CODIGO_EMPRESA", CampoPedido("CODIGO_EMPRESA")}});
    Codigo_Almoxarifado = Numero(almoxarifado);

    Old_produto = CampoItem("CODIGO_PRODUTO").isNullOrEmpty() ? std::string() : it.FieldByName("CODIGO_PRODUTO").AsString();
    Q_Disponibilidade.Close();
    if (!Inserindo()) AbreDisponibilidade(CampoItem("SEQUENCIAL_PRODUTO"), CampoItem("ID_CAMPANHA_FIFO"));
    sequencial_produto = Numero(CampoItem("SEQUENCIAL_PRODUTO"));
    Editor().old_sequencial_produto = sequencial_produto;

    PageControl1->SetActivePage(TabSheet1);
    DefineAlteraPreco();
    if (Codigo_Produto->Enabled() && Codigo_Produto->CanFocus()) SetActiveControl(Codigo_Produto);

    // The item query shows the unit as a word; the controls work with the stored code.
    if (Editando()) {
        const std::string tipo = CampoItem("TIPO_UNIDADE_MEDIDA").toString();
        if (tipo == "UN") it.FieldByName("TIPO_UNIDADE_MEDIDA") = core::Variant("U");
        else if (tipo == "KG") it.FieldByName("TIPO_UNIDADE_MEDIDA") = core::Variant("P");
    }
    CalculaMedia();

    // What the order's state lets the user change.
    const bool processoSimplificado = Lista().ProcessoSimplificadoExpedicaoManual != 0;
    if (Numero(CampoPedido("FECHADO")) == 1 || !CampoPedido("SEQUENCIAL_PEDIDO_ORIGEM").isNullOrEmpty()) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{Codigo_Produto, dbRgTipoUnidadeMedida, AdrockDBRadioGroup2,
                                                                  B_Produto, DBEdit2, DBEdit3})
            c->SetEnabled(false);
        pnlRefaturamento->SetVisible(false);
        Panel5expindireta->SetEnabled(false);
    } else {
        const bool refaturamento =
            ValorConsulta(kRefaturamento, {{"SEQUENCIAL_PEDIDO", CampoPedido("SEQUENCIAL_PEDIDO")}}).toInt64() > 0;
        if (refaturamento || Lista().origem == "BO") {
            for (ui::Control* c : std::initializer_list<ui::Control*>{Codigo_Produto, B_Produto, dbRgTipoUnidadeMedida, AdrockDBRadioGroup2})
                c->SetEnabled(false);
            pnlRefaturamento->SetVisible(CampoItem("TIPO_UNIDADE_MEDIDA").toString() == "P");
            const bool travada = Numero(CampoItem("TRAVA_QTDE_ITEM_REFATURADO")) == 1;
            DBEdit2->SetEnabled(!travada);
            if (pnlRefaturamento->Visible()) edtQtdeExpedido->SetEnabled(!travada);
        } else {
            for (ui::Control* c : std::initializer_list<ui::Control*>{Codigo_Produto, dbRgTipoUnidadeMedida, B_Produto, DBEdit2})
                c->SetEnabled(true);
            AdrockDBRadioGroup2->SetEnabled(!processoSimplificado);
            pnlRefaturamento->SetVisible(false);
            Panel5expindireta->SetEnabled(true);
        }
    }
    Quantidade = Editando() ? Numero(CampoItem("QUANTIDADE")) : 0.0;

    ConfiguraComissaoAoMostrar();
    CriteriosAoMostrar();
    AtualizaDadosReserva();
    situacao_alteracao = 0;
    ConfiguraFaturamentoAoMostrar();
    vUnidadeMedida = Inserindo() || ItemPorUnidade() ? "UN" : "KG";

    // Stock panels: a manually shipped item shows none.
    if (Editando() && CampoItem("MODO_EMBARQUE").toString() != "L") {
        gbEstoqueVirtual->SetVisible(false);
        gbEstoqueDisponibilidade->SetVisible(false);
    } else {
        gbEstoqueDisponibilidade->SetVisible(Editor().vValidarCotaEstoqueComercial);
        gbEstoqueVirtual->SetVisible(!Editor().vValidarCotaEstoqueComercial);
    }
    if (Inserindo()) {
        Q_Estoque_venda.Close();
    } else {
        Estoque_Vendas(Numero(CampoItem("CODIGO_PRODUTO")));
        it.FieldByName("QUANTIDADE").DisplayFormat = "###,###,##0.000";
    }
    const bool cco = CampoItem("TIPO_CLASSIFICACAO").toString() == "CCO";
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblMercadoDestino, dbedtDestinoAbate, btnDestinoAbate, DBText15})
        c->SetVisible(cco);

    if (Editando()) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{AdrockDBRadioGroup2, dbRgTipoUnidadeMedida, Codigo_Produto, B_Produto})
            c->SetEnabled(false);
    } else if (Inserindo()) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{dbRgTipoUnidadeMedida, Codigo_Produto, B_Produto}) c->SetEnabled(true);
        AdrockDBRadioGroup2->SetEnabled(!processoSimplificado);
    }
    HabilitaCriteriosPorExpedido();
    Gravou = false;
    PaineisClienteQtdeAuxiliarAoMostrar();
    HabilitaEdicaoItem();
    ConfiguraCriterioFIFO();
    ConfiguraAbaExportacao();
    CampanhaAoMostrar();
    HabilitaFormaExpedicao();
    if (processoSimplificado) AdrockDBRadioGroup2->SetEnabled(false);
    if (Editando() && DBEdit2->Enabled() && DBEdit2->CanFocus()) SetActiveControl(DBEdit2);
    valoresAoMostrar = ValoresDoRegistro(it);
}

void TF_DigitacaoPedidoDetalheProduto::HabilitaEdicaoItem() {
    if (Lista().origem == "BO" && CampoPedido("SITUACAO_PED").toString() != "Faturado") {
        B_Novo->SetEnabled(false);
        B_Grava->SetEnabled(true);
    } else {
        const bool habilita = Editor().alterarPedido();
        for (ui::Control* c : std::initializer_list<ui::Control*>{TabSheet2, TabSheet3, Panel_ToolBar, tabObs})
            HabilitaControles(c, habilita);
    }
    B_Sair->SetEnabled(true);
    if (Editor().NotaDevolucaoVisivel()) AdrockDBRadioGroup2->SetEnabled(false);
}

void TF_DigitacaoPedidoDetalheProduto::FormActivate() {
    TF_DetailGrid5::FormActivate();
    ConfiguraAbaExportacao();
}

void TF_DigitacaoPedidoDetalheProduto::FormClose(ui::CloseAction& action) {
    try {
        validaQuantidadeExpIndireta();
    } catch (const core::Abort&) {
        action = ui::CloseAction::None;
        return;
    }
    // What is typed in the focused edit and not yet left goes into its field first: a quantity
    // typed and the window closed is a change like any other.
    const db::DataSetState estado = Item().State();
    auto* edit = dynamic_cast<ui::DBEdit*>(ActiveControl());
    const bool pendente = edit && edit->Field() && edit->Text() != edit->Field()->Text();
    const bool saiu = !NO_Update && pendente && (estado == db::DataSetState::Edit || estado == db::DataSetState::Insert);
    if (saiu) ExecutaOnExit();
    // The screen's own conversions on showing (the unit's word to its code) are no change of
    // the user's: leaving the item as shown asks nothing and keeps the row as it was read.
    if (Item().State() == db::DataSetState::Edit && !valoresAoMostrar.empty() &&
        ValoresDoRegistro(Item()) == valoresAoMostrar)
        Item().Cancel();
    // (the edit's exit ran once already)
    if (saiu) TF_DetailGrid5::PerguntaAoFechar(action);
    else TF_DetailGrid5::FormClose(action);
    db::Query& it = Item();
    if (db::Field* q = it.FindField("QUANTIDADE")) q->DisplayFormat = "###,###,##0.000";
    Editor().inseriu = true;
    Editor().FocaAposEditorItens();
    if (!EmEdicao()) {
        it.Close();
        it.ParamByName("SEQUENCIAL_PEDIDO") = CampoPedido("SEQUENCIAL_PEDIDO");
        it.Open();
    }
}

void TF_DigitacaoPedidoDetalheProduto::FormDestroy() { LiberaDialogoExportacao(); }

void TF_DigitacaoPedidoDetalheProduto::FormKeyPress(char16_t& key) {
    if (key == u'\r') {
        ui::Control* ativo = ActiveControl();
        if (auto* grade = dynamic_cast<ui::Grid*>(ativo)) {
            // The next column; from the last one, the first column of the next record.
            int atual = -1;
            for (int i = 0; i < grade->ColumnCount(); ++i)
                if (grade->Columns(i) == grade->FocusedColumn()) atual = i;
            if (atual + 1 < grade->ColumnCount()) {
                grade->SetFocusedColumn(grade->Columns(atual + 1));
            } else if (grade->ColumnCount() > 0) {
                grade->SetFocusedColumn(grade->Columns(0));
                if (grade->DataSet() && grade->DataSet()->Active()) grade->DataSet()->Next();
            }
        } else if (ativo && !dynamic_cast<ui::Memo*>(ativo)) {
            key = 0;
            SelectNext();
        }
        ui::Control* agora = ActiveControl();
        if (auto* grade = dynamic_cast<ui::Grid*>(agora); grade && grade->DataSet() && grade->DataSet()->Eof()) {
            key = 0;
            SelectNext();
        } else if (dynamic_cast<ui::RadioGroup*>(agora)) {
            // Enter passes over radio groups.
            SelectNext();
        }
    }
    ui::Application::ProcessMessages();
}

void TF_DigitacaoPedidoDetalheProduto::B_GravaClick() {
    const int gravadosAntes = itensGravados_;
    if (Codigo_Produto->CanFocus()) SetActiveControl(Codigo_Produto);
    // Leaving the price edit saved the item and started the next one (the click came before a
    // Tab): the item is saved once, and the empty new one is left as "Grava" leaves, unrefused.
    if (itensGravados_ != gravadosAntes) {
        Close();
        return;
    }
    // A save already running (the price exit that the save itself runs may ask for another).
    if (Gravou) return;
    if (Codigo_Produto->Text().empty()) {
        ui::MessageDlg("Informe os dados antes de gravar !", ui::MsgDlgType::Warning, ui::mbOK);
        FocaEditAposMensagem();
        throw core::Abort();
    }
    validaQuantidadeExpIndireta();
    Valor_Total();
    Gravou = true;
    try {
        TF_DetailGrid5::B_GravaClick();
    } catch (...) {
        if (!Codigo_Produto->Text().empty()) Estoque_Vendas(core::StrToFloatDef(Codigo_Produto->Text(), 0));
        Gravou = false;
        throw;
    }
}

void TF_DigitacaoPedidoDetalheProduto::B_NovoClick() {
    if (Codigo_Produto->Text().empty()) {
        if (Codigo_Produto->CanFocus()) SetActiveControl(Codigo_Produto);
        return;
    }
    auto recupera = [this] {
        Estoque_Vendas(core::StrToFloatDef(Codigo_Produto->Text(), 0));
        Gravou = false;
    };
    try {
        validaQuantidadeExpIndireta();
        Codigo_Produto->SetEnabled(true);
        Valor_Total();
        if (Numero(CampoItem("ID_CAMPANHA_FIFO")) == 0) PnlItemPedidoCampanhaFIFO->SetVisible(false);
        if (NO_Insert) {
            framework::ShowRightRefused("incluir registro");
            return;
        }
        // The base save alone (post, apply, commit): the active edit's exit is not run again here,
        // for the price exit is what asks for "Novo".
        Grava();
        ++itensGravados_;
        Novo();
        Gravou = true;
        FormShow();
        Aberto();
    } catch (const core::Abort&) {
        // The refusing rule has shown its message already; the item stays in editing.
        recupera();
    } catch (...) {
        // Anything else is an error the user must see: it goes on to the error form.
        recupera();
        throw;
    }
}

void TF_DigitacaoPedidoDetalheProduto::B_SairClick() {
    TF_DetailGrid5::B_SairClick();
    db::Query& it = Item();
    if (it.Active()) it.CancelUpdates();
    if (Visible()) Close();
}

void TF_DigitacaoPedidoDetalheProduto::Novo1Click() {
    if (B_Novo->Enabled()) TF_DetailGrid5::Novo1Click();
}

void TF_DigitacaoPedidoDetalheProduto::Grava1Click() {
    if (B_Grava->Enabled()) TF_DetailGrid5::Grava1Click();
}

void TF_DigitacaoPedidoDetalheProduto::AvancaProximoItem(bool avanca) {
    if (!avanca || Codigo_Produto->Text().empty() || !Codigo_Produto->Enabled() || !Inserindo()) return;
    const int gravadosAntes = itensGravados_;
    B_Novo->Click();
    // A refused save keeps the item as typed; the exit that asked stops too, so the focus stays
    // where the refusal put it instead of moving on to the next field.
    if (itensGravados_ == gravadosAntes && Inserindo()) throw core::Abort();
}
