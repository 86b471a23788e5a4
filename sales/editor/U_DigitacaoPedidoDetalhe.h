// `TF_DigitacaoPedidoDetalhe`: the order editor ("Detalhe Pedido"). Edits the order list's
// current ORVEK_VEN.PEDIDO row (never a copy) through the list's data source; saves it with the
// editor's own checks first (minimum order value, customer order number, automatic or asked
// closing, the card payment link) and the base save last.
//
// Files: U_DigitacaoPedidoDetalhe.cpp (screen, show, save, close), _Fechamento.cpp (closing,
// reopening, situation and editability), _Cartao.cpp (card payment link and its history),
// _Itens.cpp (the item query, grid, buttons and events; the item editor runs on the current
// item), _ItensGrava.cpp (the item posting rules), _ItensProduto.cpp (the seam to the item
// editor).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "framework/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "sales/editor/EditorCabecalho.h"
#include "sales/editor/PrecosMinimosGrade.h"
#include "sales/items/ListaDoPedido.h"
#include "sales/items/PedidoEmEdicao.h"
#include "sales/release/PedidoDosCortes.h"
#include "sales/rules/Arredondamento.h"

// The delivery-date edit: a text that is no date (31/02) is refused with a message before it
// reaches the order, which keeps its date; the edit keeps the text to be corrected.
class TEditDataEntrega : public ui::DBEdit {
public:
    using ui::DBEdit::DBEdit;
    void DoExit() override;
};

// It edits on the order list through ListaDoPedido, and is what the item editor (PedidoEmEdicao)
// and the cut dialogs (PedidoDosCortes) see of an order.
class TF_DigitacaoPedidoDetalhe : public TF_DetailGrid5, public PedidoEmEdicao, public PedidoDosCortes {
public:
    TF_DigitacaoPedidoDetalhe(ui::Component* owner, ListaDoPedido& lista);
    ~TF_DigitacaoPedidoDetalhe() override;
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalhe"; }

    // Queries
    db::Query Q_Item_Pedido{"Data_Base"};
    db::Query Q_BuscaSituacao{"Data_Base"};
    db::Query Q_EspecieCobranca{"Data_Base"};
    db::Query Q_ItemComissao{"Data_Base"};
    db::Query Q_ItemDistribuicaoRede{"Data_Base"};
    db::UpdateSql UPD_ItemDistribuicaoRede;
    ui::DataSource* DS_ItemDistribuicaoRede;
    ui::DataSource* DS_Item_Pedido;
    ui::DataSource* DS_Observacoes;
    ui::DataSource* DS_ItemComissao;

    // Header
    ui::Panel* pnlCabecalho;
    ui::Label* txtSituacaoPedido;
    ui::DBEdit* DBEdit1;  // representative (entity code)
    ui::SpeedButton* b_representante;
    ui::DBEdit* DBEdit4;  // customer (entity code)
    ui::SpeedButton* B_Cliente;
    ui::DBEdit* DBEdit11;  // charge species
    ui::SpeedButton* B_EspeciePagamento;
    ui::DBEdit* DBEdit5;
    ui::SpeedButton* B_TabelaPreco;
    ui::DBEdit* DBEdit6;  // payment condition (code)
    ui::SpeedButton* B_CondicaoPagamento;
    ui::DBEdit* DBEdit3;  // category
    ui::SpeedButton* B_Categoria;
    ui::DBEdit* dbEquipeVenda;
    ui::SpeedButton* b_EquipeVenda;
    ui::DBEdit* DBEdit9;  // commercial section
    ui::SpeedButton* b_secao;
    // Descriptions beside the codes, and the read-only order data above them.
    ui::Label* txtNomeRepresentante;
    ui::Label* txtNomeCliente;
    ui::Label* txtDescricaoCategoria;
    ui::Label* txtDescricaoEquipe;
    ui::Label* txtDescricaoTabela;
    ui::Label* txtDescricaoCondicao;
    ui::Label* txtDescricaoEspecie;
    ui::Label* txtPedido;
    ui::Label* txtRegiaoVenda;
    // "Empresa", "Data" and "Criação" of the order, read-only.
    ui::Label* txtEmpresa;
    ui::Label* txtDataEmissao;
    ui::Label* txtCriacao;
    ui::Panel* pnlSituacaoPagamento;
    ui::Label* txtSituacaoPagamento;
    ui::SpeedButton* btnSituacaoPagamento;
    ui::SpeedButton* B_FecharPedido;
    ui::SpeedButton* btnLiberarPrecoVenda;
    ui::SpeedButton* btnListaCortesProdutos;
    ui::SpeedButton* btnCortarProdutoPedido;
    ui::Label* txtSituacaoConsultaSefaz;
    ui::SpeedButton* btnHabilitaPedido;
    // Pages
    ui::PageControl* PageControl1;
    ui::TabSheet* tsProdutos;
    ui::TabSheet* tsEntrega;
    ui::TabSheet* tsFrete;
    ui::TabSheet* tsDistribuicao;
    ui::TabSheet* tsComissao;
    ui::Grid* cxGridItens;
    ui::CheckBox* ckbDistribuicaoRede;
    ui::SpeedButton* btnDestinos;
    ui::Grid* cxGridDistribuicaoRede;
    ui::Grid* cxGridComissao;
    ui::CheckBox* CheckBox1;  // delivery date
    ui::DBCheckBox* chkCobrarFrete;
    ui::Label* lblValorFrete;
    ui::DBEdit* edtValorFrete;
    ui::Panel* pnlNotaDevolucao;
    ui::DBEdit* DBNotaDevolucao;
    bool vPERMITE_LIBERAR_PRECO_VENDA = false;
    ui::DBEdit* edtDataEntrega;
    ui::DBEdit* DBEdit12;  // customer order number
    // The observation panel under the pages: the order's, the invoice's, the invoice body's
    // and the billing observation, side by side; the last two by the sales parameters.
    ui::Panel* pnlObservacao;
    ui::GroupBox* gbObservacaoPedido;
    ui::GroupBox* gbObservacaoNota;
    ui::GroupBox* gbObservacaoCorpoNota;
    ui::GroupBox* gbObservacaoFaturamento;
    ui::DBMemo* memoObservacaoPedido;
    ui::DBMemo* memoObservacaoNota;
    ui::DBMemo* memoObservacaoCorpoNota;
    ui::DBMemo* memoObservacao;
    void MontaObservacoes();
    void AjustaObservacoes();
    // The commission tab: the agent's current-account entries of the order and their total.
    void MontaComissao();
    void AbreComissao();
    // The item grid's price-table columns, by the configuration MULTI_TABELA_APP_PEDIDO.
    void AjustaColunasTabelaPreco();
    ui::GroupBox* gbQtdeNegociadaMixProduto;
    ui::DBEdit* edtQuantidadePrevista;
    ui::SpeedButton* btnCalcular;

    // Working fields
    bool GravandoPedido = false;
    bool FechandoPedido = false;
    bool sair = false;
    bool permiteFechar = false;
    bool exibeMensagem = false;
    int qtd_item_expedido = 0;
    int especie_pagamento_cliente = 0;
    int realiza_consulta = 0;
    bool vExecutouAtualizacaoLimiteCredCliente = false;
    bool vRepresentanteDigitando = false;
    double vCodigoRepresentanteConectado = 0;
    std::string vTipoRepresentante;
    std::string vFiltroDigitacao;  // FILTRO_DIGITACAO_PEDIDO
    int vFiltroCategoria = 0;      // FILTRO_CATEGORIA_PEDIDO
    bool FEdicaoDoRomaneio = false;

    // Lifecycle and saving
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose(ui::CloseAction& action);
    void FormDestroy();
    void B_NovoClick();
    void B_GravaClick();
    void B_SairClick();
    void PageControl1Change();
    void GravaObservacoesPedido(bool excluindo);
    bool ValidaPedidoMinimo();
    bool ValidaPedidoCliente();
    void AjustaQuantidadeNegociadaMix();
    void btnListaCortesProdutosClick();
    void btnCortarProdutoPedidoClick();
    void AposDialogoCortes();
    void CheckBox1Click();
    void AbreItens();
    core::Currency ValorTotalItens();  // exact: compared with the species' minimum
    // A sales parameter (column of ORVEK_VEN.PARAMETROS, named by the code) of the order's
    // company; 0 when null or when the company has no parameters.
    double ParametroVenda(const char* coluna);

    // Closing and reopening
    void B_FecharPedidoClick();
    void FecharPedido();
    void ReabrirPedido();
    void ValidaFecharAutomatico();
    bool DistribuicaoRedeGerada();
    void atualizaSituacao();
    void atualizaCorSituacaoPedido();
    void AjustaEdicaoPedido();
    // Neither closed, invoiced, cancelled nor re-invoiced: the header may be edited.
    bool PedidoAberto();

    // Header fields
    void DBEdit4Enter();
    void DBEdit4Exit();
    void B_ClienteClick();
    void CarregaClienteRepresentante();
    void dbEquipeVendaExit();
    void DBEdit11Exit();
    bool alterarPedido() override;
    void VerificaOrdemTransferencia(double pedido);
    void BloqueiaPedidoTransferencia();
    bool v_gerado_automatico_ordem_transferencia = false;
    void CampoKeyDown(ui::SpeedButton* botao, ui::Word& key);
    void AtualizaDescricoes();
    bool Agente_OK = false, Cliente_OK = false, Secao_OK = false, Categoria_OK = false, TabelaPreco_OK = false,
         CondicaoPagamento_OK = false, EspeciePagamento_OK = false, NotaDevolucao_Ok = true, DataEntrega_OK = true,
         QuantidadePrevista_OK = true;
    double vcodClienteAntigo = 0, vcodClienteNovo = 0;
    std::string vUf_Cliente;

    // Store-network distribution
    void ckbDistribuicaoRedeClick();
    void btnDestinosClick();
    void AtualizaGradeDistribuicao();
    // Every item of the order gets its distribution row; unless the order is cancelled, each
    // occupied store column is copied to every row of the order.
    void AtualizaDistribuicaoRedeItens();
    double calculaTotalDistribuido(const core::Variant& valor, int coluna);
    void Q_ItemDistribuicaoRedeBeforePost();
    void Q_ItemDistribuicaoRedeAfterPost();
    // Posts a distribution row left in editing.
    void PostaDistribuicao();
    void AbreDistribuicao();

    // Card payment link
    void GeraSuperLinkCartao();
    bool ExcluiSuperLinkCartao();
    void btnSituacaoPagamentoClick();

    // Customer credit ("Situação do Cliente "): live figures or the replicated history.
    db::Query Q_Cliente{"Data_Base"};
    db::Query Q_Credito_Cliente{"Data_Base"};
    db::Query prcAtualizaHistCreditoCliente{"Data_Base"};
    ui::DataSource* DsQ_Credito_Cliente;
    // Redelivery history (tab "Histórico Reentrega"), read with the items.
    db::Query Q_HistoricoReentrega{"Data_Base"};
    ui::DataSource* DS_HistoricoReentrega = nullptr;
    ui::PageControl* pgcEntrega = nullptr;  // "Local" and "Histórico Reentrega"
    ui::TabSheet* tabLocal = nullptr;
    ui::TabSheet* tsHistoricoReentrega = nullptr;
    ui::Grid* cxGridHistoricoReentrega = nullptr;
    void MontaHistoricoReentrega();
    void AbreHistoricoReentrega();

    ui::GroupBox* gbSituacaoCliente;
    ui::Label* Label20 = nullptr;  // "Limite p/ Pedido", or "Limite p/ Dia" for a client limited per day
    ui::MenuItem* ListaCortes2 = nullptr;  // the item menu's cut entries
    ui::MenuItem* CortarProduto2 = nullptr;
    ui::DBEdit *dbLimiteCreditoC, *dbTolLimiteCreditoC, *dbDebitoC, *dbSaldoC, *dbLimitePedidoC, *dbPedPendenteC;
    ui::DBEdit *dbLimitePedidoR, *dbLimiteCreditoR, *dbTolLimiteCreditoR, *dbDebitoR, *dbSaldoR, *dbPedPendenteR;
    ui::DBEdit* dbObsAtualizacaoLimiteCredito;
    core::Variant vUtilizaLimiteCreditoRpl;
    void CarregaCreditoCliente();
    void ExibeLimitesRede();
    // The pause between two refresh attempts of the replicated history; tests replace it.
    static std::function<void(int milissegundos)> EsperaAtualizacaoCredito;

    // Delivery date and the customer's order number.
    void HabilitaDataEntrega();
    void AdrockDBDateTimeEdit1Enter();
    void AdrockDBDateTimeEdit1Exit();
    // A closed order generated from another one keeps a changed delivery date at once.
    void AdrockDBDateTimeEdit1PropertiesChange();
    bool PermiteGravarPedidoCliente();
    void DBEdit12Exit();
    // Port of origin of an export order and the customer of a remittance on behalf of a third
    // party.
    void DBEdit14Exit();
    void DBEdit15Exit();
    // Freight: only modalities 0 and 3 may charge the customer the freight.
    void dblkModalidadeFreteCloseUp();
    void cxDBCheckBox1PropertiesChange();

    // Items: the price lookup of one product for the order (opens Q_PPL_TABELA_PRECO), the
    // grid's minimum-price column and the item query's after-scroll button matrix.
    db::Query Q_PPL_TABELA_PRECO{"Data_Base"};
    void AbrePrecoTabela(const core::Variant& sequencialTabelaPreco, const core::Variant& sequencialProduto,
                         const core::Variant& codigoEmpresa, const core::Variant& codigoCliente,
                         const core::Variant& sequencialCondicaoPagamento, const core::Variant& data,
                         const core::Variant& sequencialLinha, const core::Variant& sequencialRegiaoVenda,
                         const core::Variant& codigoRepresentante, const core::Variant& especieCobranca,
                         const core::Variant& secaoComercial, const core::Variant& peso,
                         const core::Variant& quantidade, const core::Variant& sequencialItemPedido,
                         const core::Variant& campanhaFifo);
    void CarregaPrecoMinimoGrid();
    void Q_Item_PedidoAfterScroll();

    // ---- Items (the item query, its update statements, grid, buttons and posting rules) ----
    db::UpdateSql UpdQ_Item_Pedido;
    // Text holder of the modify statement used when the sales parameters let an item's
    // commission be altered.
    db::Query Q_UpdateItemPedido{"Data_Base"};
    db::Query Q_CALCULA_FATOR{"Data_Base"};
    db::Query Q_VerificaExpedicao{"Data_Base"};
    db::Query Q_Peso{"Data_Base"};
    ui::DataSource* DSQ_Peso;
    ui::Panel* Panel2;
    ui::SpeedButton* B_Adiciona;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::Panel* pnlMensagemGrid;
    ui::PopupMenu* PopupMenu5;
    int limite_itens_pedido = 0;
    int v_codigo_pais_empresa = 0;
    int v_total_itens_nota = 0;
    bool necessitaAprovacao = false;
    // The price index of the order's table for a company of country 5860 (bound as
    // :V_INDICE_DOLAR); kept by the unit across editors, as the original's unit variable.
    static double vIndiceDolar;
    // True while an existing item is being altered.
    bool& modifica_item();

    void Q_Item_PedidoBeforeOpen();
    // At show: the modify statement the commission parameter picks, the item-count limit and
    // the items per invoice.
    void LeConfiguracaoItens();
    void Q_Item_PedidoAfterOpen();
    void Q_Item_PedidoBeforeInsert();
    void Q_Item_PedidoAfterInsert();
    void Q_Item_PedidoBeforePost();
    void Q_Item_PedidoAfterPost();
    void Q_Item_PedidoBeforeDelete();
    void Q_Item_PedidoAfterDelete();
    void B_AdicionaClick();
    void B_AlteraClick();
    void B_ExcluiClick();
    void cxGridItensDBTVDblClick();
    void cxGridItensDBTVCustomDrawCell(ui::GridCell& cell);
    // The hint of the "Nº Itens" column: shown once per row under the mouse (row -1: elsewhere).
    void cxGridItensDBTVMouseMove(int row, ui::GridColumn* column);
    void cxGridItensDBTVMouseLeave();
    std::string HintItens() const { return hintItens_; }
    double QuantidadeItensPedido(const core::Variant& pedido);
    void ValidaIndiceDolar();
    bool ValidaCorteItem(const core::Variant& sequencialItemPedido) override;
    void ValidaPrecoMaximo(double preco, double precoTabela, double precoLiberado, double precoMaximo);
    // The "Preço Mínimo" cell of an item as the grid shows it ("" before the lookup ran).
    std::string PrecoMinimoGrid(const core::Variant& sequencialItemPedido) const;

    // Credit checks: does a pending value take the client over its credit, its limit per order
    // or per day? They show no message; an error while reading a limit passes on.
    bool UltrapassouLimiteCredito(bool atualizaItem, double valorPendente) override;
    bool UltrapassouLimitePedido(double valorPendente) override;
    bool UltrapassouLimiteDia(double valorPendente) override;
    void RegistraOcorrenciaCliente(const std::string& historico, double codigoCliente);

    // Discounts the order's agent may grant (tab "&Descontos").
    void Visualiza_Descontos();

    // ---- Credit: the credit box's remaining parts, the discount tab, the planned mix quantity
    // and the re-invoicing of returned goods.
    ui::DBEdit* dbSituacaoCliente;
    ui::DBEdit* dbVencimentos;
    ui::SpeedButton* btnAtualizaLimiteCredito;
    ui::SpeedButton* B_SolicitaCredito;
    ui::Panel* pnlLogoAnaliseCredito;
    ui::Image* imgFoto;
    db::Query Q_Pedidos_Dia{"Data_Base"};
    db::Query Q_LogoAnaliseCredito{"Data_Base"};
    db::Query Q_ValidaBotaoSolicitaCredito{"Data_Base"};
    void Q_Credito_ClienteAfterOpen();
    void Q_Credito_RedeAfterOpen(db::DataSet& rede);
    void btnAtualizaLimiteCreditoClick();
    void B_SolicitaCreditoClick();
    // The credit query's binds, queries and the header rules' checks (on creation).
    void LigaLimitesCabecalho();
    // A figure of the credit query; 0 without a client row.
    double FiguraCredito(const char* coluna);
    // A money figure of the credit query, exact; 0 without a client row.
    core::Currency ValorCredito(const char* coluna);
    // The client's limit per order, else its network's; 0 for none.
    core::Currency LimitePorPedido();

    // Discount tab "&Descontos" and the maxima the header's posting rules compare with.
    ui::TabSheet* TabSheet1;
    ui::Label *Label14, *Label19, *Label34, *Label15, *Label21, *Label16, *Label22;
    ui::DBEdit *DBEdit2, *DBEdit7, *DBEdit8;
    double promocional_ate = 0, especial_ate = 0, financeiro_ate = 0;
    void MontaDescontos();
    ui::Label* lblQuantidadePrevista;
    ui::Label* lblRestante;
    ui::DBEdit* DBText9;  // RESTANTE_MIX_PRODUTO, read-only
    // TOTAL_QUANTIDADE_ITEM of the item query (the same on every row); 0 without items.
    double TotalQuantidadeItens();
    // Planned mix quantity: the remainder after the items, and the minimum prices for the total.
    void edtQuantidadePrevistaExit();
    void btnCalcularClick();

    // Re-invoicing of a return-occurrence report (the order list's origin 'BO').
    struct TBoletimRefaturamento {
        double idBoletim = 0;
        // Vehicle of the load list.
        core::Variant uf_placa, codigo_veiculo, placa_veiculo, placa_carreta, placa_carreta2, numero_lacre,
            sequencial_transportadora;
        // The report editor's header row (PENDENTE_REFATURAMENTO, DESC_RAFATURAMENTO), when open.
        db::DataSet* cabecalho = nullptr;
        bool permanecePendente = false;
        db::DataSet* pedido = nullptr;  // the order row the mode hands over
    };
    TBoletimRefaturamento* vBoletim = nullptr;
    ui::Panel* gbAdicionaItensBO;
    ui::SpeedButton* B_AdicionaItens;
    ui::SpeedButton* b_Composicao;
    ui::MenuItem* IncluirProdutoBoletim2 = nullptr;  // the item menu's re-invoicing entries
    ui::MenuItem* IncluirProdutoComposicao2 = nullptr;
    // Shows or hides the mode's buttons and item-menu entries together.
    void MostraModoRefaturamento(bool mostra);
    db::Query Q_boletim_ocorrencia_dev_item{"Data_Base"};
    db::Query Q_IncluirItemRefaturamento{"Data_Base"};
    db::UpdateSql UpdQ_Item_Refaturado;
    db::Query Q_Composicao{"Data_Base"};
    void MontaRefaturamento();
    double RetornaRomaneioBoletim(double idBoletim);
    void GeraRomaneioRefaturamento(TBoletimRefaturamento& boletim, double pedido, double idBoletim);
    void RelacionaPedidoBoletim(double romaneio, double pedido, double idBoletim);
    void ExcluiPedidoRefaturamento(TBoletimRefaturamento& boletim, double pedido);
    void AtualizaSituacaoBoletim(TBoletimRefaturamento& boletim);
    void B_AdicionaItensClick();
    void b_ComposicaoClick();
    void Q_IncluirItemRefaturamentoBeforePost();
    void Q_IncluirItemRefaturamentoAfterPost();

    // Payment condition editable or not, by the order's state and price table.
    void HabilitaCondicaoPagamento();

    // ---- Header fields: category, price table, payment condition and charge species; the
    // representative, team, port, return invoice, remittance customer and default freight; the
    // delivery address, the commercial section and the header's layout.
    db::Query Q_Categoria{"Data_Base"};
    db::Query Q_Entidade{"Data_Base"};
    db::Query Q_VerificaTabelaPrecoCliente{"Data_Base"};
    db::Query Q_LocalEntrega{"Data_Base"};
    db::Query Q_ModalidadePadrao{"Data_Base"};
    ui::DataSource* DS_LocalEntrega;
    ui::DataSource* DS_ModalidadePadrao;
    ui::TabSheet* Tab_Exp;
    ui::TabSheet* tabRemessaContaOrdem;
    ui::DBEdit* DBEdit14;  // port of origin
    ui::SpeedButton* b_porto;
    ui::Label* txtDescricaoPorto;
    ui::DBEdit* DBEdit15;  // remittance customer
    ui::SpeedButton* SpeedButton4;
    ui::Label* txtRazaoClienteRemessa;
    ui::SpeedButton* b_nota_dev;
    ui::Label* txtDescEntradaDev;
    ui::Label* txtDescricaoSecao;
    ui::Panel* pnlNumeroReservado;
    ui::GroupBox* gbConsultaSefaz;
    ui::LookupComboBox* dblkModalidadeFrete;
    ui::GroupBox* gbLocal;
    ui::Label *lb_endereco_cliente, *lb_bairro_cliente, *lb_cidade_cliente, *lb_cep_cliente, *lb_uf_cliente;
    ui::CheckBox* check_enderecoprincipal;
    ui::CheckBox* check_outro;
    ui::LookupComboBox* DBLookupComboBox2;
    ui::SpeedButton* B_Local_Entrega;
    ui::Label *lb_bairro_local_entrega, *lb_cidade_local_entrega, *lb_cep_local_entrega, *lb_uf_local_entrega;
    int especie_pagamento_cliente_padrao = 0;

    void B_CategoriaClick();
    void DBEdit3Exit();
    void Q_CategoriaAfterOpen();
    void B_TabelaPrecoClick();
    void DBEdit5Exit();
    void B_CondicaoPagamentoClick();
    void DBEdit6Exit();
    void B_EspeciePagamentoClick();
    std::string alimentaSqlTabelaPreco(const std::string& pTipo) override;
    double buscaEspecieCobrancaPadrao(double codigoEmpresa, double codigoCliente, double codigoCategoria,
                                      double sequencialCondicaoPagamento);
    bool ValidaTabelaPreco();
    void HabilitaAbasCategoria();
    void ExibeNumeroReservado();
    // The category statement of one use ('B' search, 'P' proposal, 'V' validation) for the
    // company's category filter; empty for a filter the editor does not know.
    std::string SqlCategoria(char uso);
    // A new order whose header is complete opens its first item (then the re-invoicing panel
    // when `comRefaturamento`).
    void AbrePrimeiroItem(bool comRefaturamento);
    bool CabecalhoCompleto();
    void MostraColunasVariacao(bool mostra);

    void b_representanteClick();
    void DBEdit1Exit();
    void b_EquipeVendaClick();
    std::string RetornaEquipeVendaUsuario(double codigoRepresentante);
    void b_portoClick();
    void b_nota_devClick();
    void DBNotaDevolucaoExit();
    void SpeedButton4Click();
    void CarregaModalidadeFretePadrao();
    void Q_ClienteAfterOpen();
    // The commercial-section row of the header (code, search, description).
    void MostraSecao(bool mostra);

    void check_enderecoprincipalClick();
    void check_outroClick();
    void DBLookupComboBox2CloseUp();
    void DBLookupComboBox2Exit();
    void B_Local_EntregaClick();
    void b_secaoClick();
    void DBEdit9Exit();
    void AbreLocalEntrega(const core::Variant& local, int localEntrega);
    void MostraLocalEntrega();
    void AjustaPainelSituacaoCliente();
    void AjustaPaineisCabecalho();
    // The customer's proposals of category, table, condition and species, his postal data and
    // the focus on the first header field still missing.
    void PropoeTermosCliente();
    void VerificaCepCliente();
    void FocoCabecalho();
    // Builds the controls of this block (on creation).
    void MontaCamposCabecalho();
    // Prepares these fields for the order being shown (the show handler).
    void PreparaCabecalho();
    // Binds the list's posting rules to these controls (on creation).
    void LigaCabecalhoLista();
    bool marcandoEndereco_ = false;

    // Reads the company's order-entry filters; refuses (message naming the parameter, abort) a
    // value the editor does not know. Runs before the editor is shown.
    void LeParametros();

    // Price release (U_DigitacaoPedidoDetalhe_Liberacao.cpp): the release list lives hidden with
    // the editor; "Liberar Preço de Venda" opens its editor on the current item's release, or
    // on a new one filled from the order.
    db::Query Q_LiberacaoPreco{"data_base"};
    void CriaLiberacaoPreco();
    void LiberaLiberacaoPreco();
    void btnLiberarPrecoVendaClick();

    // The order as the item editor and the cut dialogs see it.
    ListaDoPedido& Lista() override { return lista_; }
    db::Query& Pedido() override { return lista_.Pedidos(); }
    db::Query& ItensDoPedido() override { return Q_Item_Pedido; }
    ui::DataSource* FonteDosItens() override { return DS_Item_Pedido; }
    db::Query& PrecoDoProduto() override { return Q_PPL_TABELA_PRECO; }
    db::Query& ClienteDoPedido() override { return Q_Cliente; }
    bool NotaDevolucaoVisivel() override;
    void FocaAposEditorItens() override;

private:
    // Items: the grid's minimum prices by item key, the hint's row, the button handlers while
    // detached, and the order total change a post adds once every check has passed.
    std::map<std::int64_t, std::string> precoMinimoGrid_;
    PrecosMinimosGrade precosMinimosGrade_;
    int hintLinha_ = -1;
    std::string hintItens_;
    void ConfiguraItens();
    void ReabreItens();
    void TravaAgenteCliente();
    void ExecutaEditorItens(ui::SpeedButton* botao, const std::function<void()>& acao);

    bool editando();
    bool inserindo();
    // The header saved and put back into edit (the base save, then edit again).
    void GravaEEdita();

    ListaDoPedido& lista_;
    TEditorCabecalho cabecalho_;
};

// The global the order list and the item rules read; nullptr while no editor is open.
extern TF_DigitacaoPedidoDetalhe* F_DigitacaoPedidoDetalhe;

// The price index of the order's table for a company of country 5860 (0 otherwise); the item
// query binds it.
extern double vIndiceDolar;

// The box "Situação do Cliente " with the client and network columns (on creation).
void MontaSituacaoCliente(TF_DigitacaoPedidoDetalhe& editor, ui::Control* pai);

// The distribution grid's columns and the distribution query's events (on creation).
void MontaGradeDistribuicao(TF_DigitacaoPedidoDetalhe& editor);
