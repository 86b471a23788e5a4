// `TF_DigitacaoPedidoDetalheProduto`: the item editor ("Detalhe Itens"). Edits the current row
// of the order editor's Q_Item_Pedido (its MainTable is that query, its controls are bound to
// the order editor's item data source); each item is posted, applied and committed in a
// transaction of its own by the base save. While it runs, the global F_DigitacaoPedidoDetalheProduto
// holds it and the order editor's item posting rules read its fields and call back into it.
//
// Files, one concern each:
//   U_DigitacaoPedidoDetalheProduto.cpp            the screen, show, close, save, Enter key
//   U_DigitacaoPedidoDetalheProduto_Produto.cpp    product, quantity, unit, average, total, stock
//   U_DigitacaoPedidoDetalheProduto_Precos.cpp     price table, unit price, commission, billing tab
//   U_DigitacaoPedidoDetalheProduto_Criterios.cpp  shipping criteria, slaughter destination, export
//   U_DigitacaoPedidoDetalheProduto_Reservas.cpp   box and pallet reservations
//   U_DigitacaoPedidoDetalheProduto_Campanhas.cpp  FIFO campaign, shipping form, client references
#pragma once
#include <string>
#include <vector>

#include "framework/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"
#include "sales/items/ListaDoPedido.h"
#include "sales/items/PedidoEmEdicao.h"

class TF_DigitacaoPedidoDetalheProduto : public TF_DetailGrid5 {
public:
    // `owner` is the order editor whose current item is edited.
    explicit TF_DigitacaoPedidoDetalheProduto(ui::Component* owner);
    ~TF_DigitacaoPedidoDetalheProduto() override;
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalheProduto"; }

    // ---- Screen: tabs and the observation memo
    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1;       // "Geral"
    ui::TabSheet* TabSheet2;       // "Critério Expedição"
    ui::TabSheet* TabSheet3;       // "Critério Faturamento"
    ui::TabSheet* tabObs;          // "Observação"
    ui::TabSheet* TabSheetExport;  // "Exportação"
    ui::DBMemo* DBMemo1;

    // ---- Product, quantity, unit, average weight and stock (_Produto.cpp)
    ui::Label* lblProduto;
    ui::DBEdit* Codigo_Produto;
    ui::SpeedButton* B_Produto;
    ui::DBText* DBText1;  // NOME
    ui::Label* lblQuantidade;
    ui::DBEdit* DBEdit2;  // QUANTIDADE
    ui::DBText* DBText5;  // DESC_UNIDADE
    ui::DBRadioGroup* dbRgTipoUnidadeMedida;
    ui::Label* lbDescMedia;
    ui::Label* lbMedia;
    ui::Panel* pnlRefaturamento;
    ui::DBEdit* edtQtdeExpedido;
    ui::GroupBox* gbEstoqueVirtual;  // "Estoque Comercial"
    ui::DBText* DBTextEstoqueCaixa;
    ui::DBText* DBTextEstoquePeso;
    ui::DBText* DBTextEstoqueUnidade;
    ui::SpeedButton* btnAtualizaEstoque;
    ui::GroupBox* gbEstoqueDisponibilidade;  // "Estoque Vendas (Cota)"
    ui::DBText* DBTextCotaVolumes;
    ui::DBText* DBTextCotaPeso;
    ui::DBText* DBTextCotaUnidade;
    ui::SpeedButton* SpeedButton1;
    ui::Panel* pnlItemPedidoQtdeAuxiliar;
    ui::DBEdit* DBEdit10;   // QUANTIDADE_AUXILIAR
    ui::DBText* DBText12;   // DESC_UNIDADE_PRODUTO

    db::Query Q_Estoque_venda{"Data_Base"};
    db::Query Q_Disponibilidade{"Data_Base"};
    db::Query Q_Verifica{"Data_Base"};
    db::Query Q_Linha{"Data_Base"};
    db::Query Q_Tipo_Unidade_Expedicao{"Data_Base"};
    ui::DataSource* DS_Estoque_venda;
    ui::DataSource* DS_Disponibilidade;

    double sequencial_produto = 0;
    double Codigo_Almoxarifado = 0;
    std::string Old_produto, New_produto;
    double Old_quantidade = 0, New_quantidade = 0;
    double Quantidade = 0;  // the stored QUANTIDADE of an existing item when shown
    bool Gravou = false;
    double xPeso = 0;
    double MediaPeso = 0;
    int MediaQuantidade = 0;
    // The average shown in lbMedia as a number (units for a weight item, weight for a unit item):
    // the posting rules read it here rather than parsing the caption.
    double vMedia = 0;
    std::string vUnidadeMedida;  // 'UN' or 'KG'

    void VerificaExpedicao();
    void FocaEditAposMensagem();
    double RetornaSequencialProduto(double ACod);
    void Estoque_Vendas(double codigoProduto);
    void Valor_Total();
    double Trunca(double vr);
    double Truncar(double Valor);
    void CalculaMedia();

    void Codigo_ProdutoEnter();
    void Codigo_ProdutoExit();
    void Codigo_ProdutoKeyDown(ui::Word& key, ui::ShiftState shift);
    void B_ProdutoClick();
    void DBEdit2Enter();
    void DBEdit2Exit();
    void dbRgTipoUnidadeMedidaClick();
    void dbRgTipoUnidadeMedidaExit();
    void btnAtualizaEstoqueClick();
    void SpeedButton1Click();
    void Q_Estoque_vendaAfterOpen();
    void Q_DisponibilidadeAfterOpen();
    void Q_TotalPedidoAfterOpen(db::DataSet& dataSet);
    void Q_Tipo_Unidade_ExpedicaoBeforeOpen();

    // ---- Prices, price origin, commission and billing tab (_Precos.cpp)
    ui::Label* lblUnitario;
    ui::DBEdit* DBEdit3;  // VALOR_UNITARIO
    ui::Label* lblDesconto;
    ui::DBEdit* DBEdit5;  // DESCONTO
    ui::Label* lblPercDesconto;
    ui::Label* lblTotalItem;
    ui::DBText* DBText3;  // VALOR_TOTAL
    ui::Label* lblTotalPedido;
    ui::DBText* DBText4;  // VALOR_TOTAL_GERAL_PEDIDO
    ui::Label* Label9;    // "Comissão"
    ui::DBEdit* DBEdit1;  // COMISSAO
    ui::Label* Label12;   // "%"
    ui::Label* lb_descricao_preco;
    ui::Panel* pnlTabelaPreco;
    ui::LookupComboBox* cmbTabelaPreco;
    ui::DataSource* dsTabelaPreco;
    ui::DBEdit* DBEdit4;  // CODIGO_PRODUTO_FATURAMENTO
    ui::SpeedButton* b_DescFaturamento;
    ui::DBText* DBText6;  // NOME_PRODUTO_FATURAMENTO
    ui::DBEdit* DBEdit6;  // UNIDADE_MEDIDA_FATURAMENTO
    ui::SpeedButton* btnUnidade;
    ui::DBText* DBText7;  // DESC_UNIDADE_MEDIDA_FAT
    ui::DBEdit* DBEdit7;  // QUANTIDADE_FATURAMENTO
    ui::DBEdit* DBEdit8;  // VALOR_UNITARIO_FATURAMENTO
    ui::DBText* DBText8;  // VALOR_TOTAL_FATURAMENTO

    db::Query Q_TabelaPreco{"Data_Base"};
    db::Query Q_Comissao{"Data_Base"};
    db::Query Q_Parametro_Funcionario{"Data_Base"};
    db::Query Q_CondicaoDesconto{"Data_Base"};

    double vSequencialTabelaPreco = 0;
    bool vMultiTabelaAppPedido = false;
    bool AlteraPreco = false;
    int vVisualizaCriterioFat = 0;
    double OldComissao = 0;
    double v_preco_tabela = 0;

    double RetornaPrecoItem(const std::string& codigoProduto);
    double ArredondaValor(int casas, double valor);
    bool PermiteAlterarPreco(double sequencialTabelaPreco);
    bool validaTabelaPrecoItem();
    bool ValidaPermissaoUsuario(double Value);
    void CalculaValorFaturamento();
    // Steps the show handler and the product and quantity exits run, in their order.
    void ConfiguraTabelaPrecoItem();       // show: the price-table mode and vSequencialTabelaPreco
    void DefineAlteraPreco();              // show: AlteraPreco and the price-origin caption
    void ConfiguraComissaoAoMostrar();     // show: commission field and user rights
    void ConfiguraFaturamentoAoMostrar();  // show: billing tab and the price-origin caption
    void HabilitaDesconto();               // product exit: the discount edit's state
    void PrecoComissaoSaidaProduto();      // product exit: unit price and commission
    void PrecoSaidaQuantidade();           // quantity exit: unit price by the quantity rule

    void DBEdit3Exit();
    void DBEdit3KeyDown(ui::Word& key, ui::ShiftState shift);
    void DBEdit5Exit();
    void DBEdit5KeyDown(ui::Word& key, ui::ShiftState shift);
    void DBEdit1Exit();
    void cmbTabelaPrecoCloseUp();
    void cmbTabelaPrecoExit();
    void DBEdit4Exit();
    void DBEdit4KeyDown(ui::Word& key, ui::ShiftState shift);
    void DBEdit6Exit();
    void DBEdit6KeyDown(ui::Word& key, ui::ShiftState shift);
    void DBEdit7Exit();
    void DBEdit8Exit();
    void b_DescFaturamentoClick();
    void btnUnidadeClick();
    void Q_CondicaoDescontoBeforeOpen();
    void PreparaPrecos();  // construction: statements and bindings of this block

    // ---- Shipping criteria, slaughter destination and indirect export (_Criterios.cpp)
    ui::Panel* pnlPermiteCarregarProducaoDia;
    ui::DBCheckBox* DBCheckBox1;  // PERMITE_CARREGAR_PRODUCAO_DIA
    ui::Panel* pnlDesativarValidacaoOrdemVenda;
    ui::DBCheckBox* DBCheckBox2;  // DESATIVAR_CONTRATO
    ui::Label* lblOrdemVenda;
    ui::DBEdit* DBEdit9;  // ID_ORDEM_VENDA
    ui::SpeedButton* b_OrdemVenda;
    ui::DBText* DBText9;  // DESC_ORDEM_VENDA
    ui::Label* lblMercadoDestino;
    ui::DBEdit* dbedtDestinoAbate;  // ID_DESTINO_ABATE
    ui::SpeedButton* btnDestinoAbate;
    ui::DBText* DBText15;  // DESCRICAO_DESTINO_ABATE
    ui::GroupBox* pnlCriterio;  // " FIFO / FEFO "
    ui::RadioButton* RBDataProducao;
    ui::RadioButton* RbDataValidade;
    ui::SpeedButton* B_Adiciona;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::Grid* DBGrid1;
    ui::DataSource* DS_CriterioExpedicao;
    db::Query Q_CriterioExpedicao{"Data_Base"};
    db::UpdateSql Upd_CriterioExpedicao;
    db::Query Q_Peso{"Data_Base"};
    // Export tab
    ui::DBText* DBTextExpProduto;  // NOME
    ui::Label* lblpesoexpr;
    ui::Label* lblQuantExpt;
    ui::DBEdit* DBEditdrAWN;  // NUMERO_DRAWNBACK
    ui::GroupBox* GroupBoxExp;
    ui::Grid* cxGridExportacao;
    ui::Panel* Panel5expindireta;
    ui::SpeedButton* btnincluiNEEXP;
    ui::SpeedButton* btnAlteraItemExp;
    ui::SpeedButton* btnexcluiItemExp;
    ui::DataSource* DS_ItemPedidoExportacao;
    db::Query Q_ItemPedidoExportacao{"Data_Base"};
    db::UpdateSql Upd_ItemPedidoExportacao;

    double quantidade_pedido = 0;
    int peso_anterior = 0;
    int situacao_alteracao = 0;
    // The item as the screen left it once shown (its own conversions done): leaving it in that
    // state is leaving it unchanged.
    std::vector<std::string> valoresAoMostrar;

    void validaQuantidadeExpIndireta();
    void AtualizaCriterioExpedicao();
    void ConfiguraCriterioFIFO();
    void ConfiguraColunasCriterio();
    void ConfiguraAbaExportacao();
    // Steps of the show handler.
    void CriteriosAoMostrar();             // sales-order switch panel, criteria tab, the item's criteria
    void HabilitaCriteriosPorExpedido();   // the tab's controls by the item's EXPEDIDO
    // The export-line dialog lives as long as this form.
    void CriaDialogoExportacao();
    void LiberaDialogoExportacao();

    void b_adicionaClick();
    void b_alteraClick();
    void B_ExcluiClick();
    void DBGrid1DblClick();
    void RBDataProducaoClick();
    void RbDataValidadeClick();
    void Q_CriterioExpedicaoAfterInsert();
    void Q_CriterioExpedicaoBeforePost();
    void Q_CriterioExpedicaoAfterPost();
    void Q_CriterioExpedicaoAfterDelete();
    void Q_CriterioExpedicaoAfterOpen();
    void b_OrdemVendaClick();
    void DBEdit9Exit();
    void DBEdit9KeyDown(ui::Word& key, ui::ShiftState shift);
    void DBCheckBox2Click();
    void btnDestinoAbateClick();
    void dbedtDestinoAbateExit();
    void dbedtDestinoAbateKeyDown(ui::Word& key, ui::ShiftState shift);
    void btnincluiNEEXPClick();
    void btnAlteraItemExpClick();
    void btnexcluiItemExpClick();
    void Q_ItemPedidoExportacaoAfterInsert();
    void Q_ItemPedidoExportacaoAfterOpen();
    void Q_ItemPedidoExportacaoBeforePost();
    void PageControl1Change();
    void PreparaCriterios();  // construction: statements and bindings of this block

    // ---- Box and pallet reservations (_Reservas.cpp)
    ui::GroupBox* gbReservas;  // " Reservas "
    ui::SpeedButton* btnReservaCaixa;
    ui::SpeedButton* btnExcluiReservaCaixa;
    ui::Grid* DBGridReservaCaixas;
    ui::SpeedButton* btnReservaPallet;
    ui::SpeedButton* btnExcluiReservaPallet;
    ui::Grid* DBGridResrvaPallet;
    ui::Label* lblTotalDoITemValor;
    ui::Label* lblFaltamValor;
    ui::DataSource* DS_ReservaPallet;
    ui::DataSource* DS_ReservaCaixa;
    db::Query Q_ReservaPallet{"Data_Base"};
    db::Query Q_ReservaCaixa{"Data_Base"};
    db::Query Q_Reserva{"Data_Base"};

    void AtualizaDadosReserva();
    void btnReservaPalletClick();
    void btnExcluiReservaPalletClick();
    void btnReservaCaixaClick();
    void btnExcluiReservaCaixaClick();
    void PreparaReservas();  // construction: statements and bindings of this block

    // ---- FIFO campaign, shipping form and client references (_Campanhas.cpp)
    ui::Panel* PnlItemPedidoCampanhaFIFO;
    ui::DBEdit* edtI_CamanhaFIFO;  // ID_CAMPANHA_FIFO
    ui::SpeedButton* B_Campanha;
    ui::DBText* DBText13;  // DESCRICAO_CAMPANHA
    ui::DBRadioGroup* AdrockDBRadioGroup2;  // MODO_EMBARQUE
    ui::Panel* pnlProdutoCliente;
    ui::DBEdit* edtItemPedidoCliente;     // CODIGO_ITEM_PEDIDO_CLIENTE
    ui::DBEdit* edtCodigoProdutoCliente;  // CODIGO_PRODUTO_CLIENTE
    db::Query Q_CodigoProdutoClienteAnterior{"Data_Base"};

    double FValorDescontoFIFO = 0;
    ui::DBRadioGroup* ChkFormaExpedicaoOLD = nullptr;

    bool CampanhaVigente(const std::string& codigoProduto);
    void HabilitaFormaExpedicao();
    bool PermiteAlterarFormaExpedicao();
    int RetornaBloqueiaFormaExpedicao(double codigoEmpresa);
    // Steps of the product exit and of the show handler.
    void FormaExpedicaoPadraoProduto(const std::string& tipoMaterial, const std::string& formaExpedicaoPadrao);
    void ReferenciaClienteECampanhaSaidaProduto();  // product exit: client product and campaign panel
    void PaineisClienteQtdeAuxiliarAoMostrar();      // show: client-reference and auxiliary-quantity panels
    void CampanhaAoMostrar();                        // show: campaign state

    void B_CampanhaClick();
    void edtI_CamanhaFIFOKeyDown(ui::Word& key, ui::ShiftState shift);
    void edtI_CamanhaFIFOExit();
    void AdrockDBRadioGroup2Click();
    void PreparaCampanhas();  // construction: statements and bindings of this block

    // ---- Showing, closing and saving (U_DigitacaoPedidoDetalheProduto.cpp)
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(ui::CloseAction& action);
    void FormDestroy();
    void FormKeyPress(char16_t& key);
    void B_NovoClick();
    void B_GravaClick();
    void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void AvancaProximoItem(bool avanca);
    void HabilitaEdicaoItem();

    // The order editor, the order list, the item row and the order row this editor works on.
    PedidoEmEdicao& Editor() const { return *editor_; }
    ListaDoPedido& Lista() const;
    db::Query& Item() const;
    db::Query& Pedido() const;
    bool Inserindo() const;
    bool Editando() const;  // edit state only
    bool EmEdicao() const;  // edit or insert

    // A column of the order row or of the item row; Null when the row does not carry it.
    core::Variant CampoPedido(const std::string& campo) const;
    core::Variant CampoItem(const std::string& campo) const;
    // The item is sold by the unit (TIPO_UNIDADE_MEDIDA 'U', or 'UN' as the item query shows it).
    bool ItemPorUnidade() const;

private:
    void PreparaProduto();
    void MontaAbaGeral();
    void MontaAbaCriterios();
    void MontaAbaFaturamento();
    void MontaAbaObservacao();
    void MontaAbaExportacao();
    // The stock panels' sales quota for the current product and campaign.
    void AbreDisponibilidade(const core::Variant& sequencialProduto, const core::Variant& campanha);

    PedidoEmEdicao* editor_;
    bool saindoDoProduto_ = false;  // the product exit is running
    int itensGravados_ = 0;         // items saved by "Novo" in this run
};

// The item editor while one runs; nullptr otherwise.
extern TF_DigitacaoPedidoDetalheProduto* F_DigitacaoPedidoDetalheProduto;
