// `TF_DigitacaoPedido`: the order list ("Digitação Pedido Venda"). Lists the sales orders of one
// company, searched by a field and an operator, a period and the situation boxes, painted by
// situation; holds the order header record (MainTable over ORVEK_VEN.PEDIDO) that the order
// editor edits, with its new-order defaults and posting rules; opens the editor, the
// load-list builders, the print, availability, move and cancel dialogs.
//
// Files: U_DigitacaoPedido.cpp (screen, search, actions), U_DigitacaoPedido_Registro.cpp (the
// header record: defaults and posting rules), U_DigitacaoPedido_Servicos.cpp (services other
// screens call, item level, selection column), U_DigitacaoPedido_Sefaz.cpp (registry check),
// U_DigitacaoPedido_Sql.cpp (statements).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/C_EntryGrid5.h"
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"
#include "sales/editor/EditorCabecalho.h"
#include "sales/items/ListaDoPedido.h"

struct TRetornoPedido {
    int idRoteirizador = 0;
    int idRoteirizadorPedido = 0;
};

class TF_DigitacaoPedido : public TF_EntryGrid5, public ListaDoPedido {
public:
    explicit TF_DigitacaoPedido(ui::Component* owner);
    ~TF_DigitacaoPedido() override;
    std::string ClassName() const override { return "TF_DigitacaoPedido"; }

    // What the editors below the list read of it (ListaDoPedido).
    db::Query& Pedidos() override { return MainTable; }
    ui::DataSource* FontePedidos() override { return DS_MainTable; }
    db::Query& Empresa() override { return Q_Empresa; }
    db::Query& Parametros() override { return Q_Parametros; }
    db::Query& Observacoes() override { return Q_Observacoes; }
    db::Query& PermissaoUsuario() override { return Q_VerificaPermissao; }

    // Queries
    db::Query Q_Empresa{"Data_Base"};
    db::Query Q_VerificaPermissao{"Data_Base"};
    db::Query Q_Parametros{"Data_Base"};
    db::Query Q_Funcionario{"Data_Base"};
    db::Query Q_ItemPedido{"Data_Base"};
    db::Query Q_ContaPedidos{"Data_Base"};
    db::Query Q_Observacoes{"Data_Base"};
    db::UpdateSql UPD_Observacoes;
    db::Query Q_VerificaBoletimOcorrencia{"Data_Base"};
    db::Query Q_Nota_Saida{"Data_Base"};
    ui::DataSource* DsQ_Empresa;
    ui::DataSource* DS_ItemPedido;

    // Filter controls
    ui::Panel* Panel_Filtros;
    ui::LookupComboBox* ComboEmpresa;
    ui::ComboBox* ComboTipoData;
    ui::ComboBox* ComboPeriodo;
    ui::Edit* Data;
    ui::Edit* DataFinal;
    ui::ComboBox* ComboCampo;
    ui::ComboBox* ComboOperador;
    ui::Edit* Word_Search;
    ui::Label* lblPesquisa;
    ui::SpeedButton* btnPesquisaCliente;
    ui::SpeedButton* btnPesqEquipeVendas;
    ui::SpeedButton* btnPesqRegiaoVenda;
    ui::Panel* pnlAguardandoLiberacao;
    ui::CheckBox* cb_somente_aguardando_liberacao;
    ui::GroupBox* gbSituacoes;
    ui::CheckBox* cbSituacoes;
    ui::CheckBox* cbIncompletos;
    ui::CheckBox* cbPendentes;
    ui::CheckBox* cbAprovados;
    ui::CheckBox* cbEmExpedicao;
    ui::CheckBox* cbFaturados;
    ui::CheckBox* cbCancelados;
    ui::CheckBox* cbReprovados;
    ui::CheckBox* cbExpedidos;
    // Tool bar additions
    ui::SpeedButton* B_Carregamento;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_MoverPedido;
    ui::SpeedButton* btnExportaExcel;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::SpeedButton* b_Expandir;
    ui::SpeedButton* b_Retrair;
    ui::SpeedButton* cxButton1;  // hidden: saves the situation boxes
    ui::MenuItem* Localiza1;
    ui::MenuItem* Estoque1;
    // Grid
    ui::Grid* view_Pedido;

    // Fields
    std::string MainTableOriginal;
    std::string SqlItemPedido;
    std::string vFiltro_digitacao_pedido;
    // The last search whose many orders the user chose to bring (its statement and values).
    std::string pesquisaConfirmada;
    int vGerarRomaneioPedido = 0;
    int v_controla_numeracao_pedido = 0;
    int ChamadaTelaDetalhe = 0;
    int vSelecao = 0;
    int validarGravacaoPedido = 0;
    std::string Log;
    double codigo_agente = 0;
    std::string usuarioInclusaoRomaneio;
    core::DateTime dataInclusaoRomaneio;

    // Handlers (screen)
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void B_LocalizaClick();
    void ComboEmpresaCloseUp();
    void AjustaTituloNomeCliente();
    void ComboPeriodoCloseUp();
    void ComboCampoChange();
    void Word_SearchKeyDown(int key);
    void cb_somente_aguardando_liberacaoClick();
    void cbSituacoesClick();
    void SituacaoClick(ui::CheckBox* caixa);
    void B_NovoClick();
    void B_AlteraClick();
    void view_PedidoCellDblClick();
    void view_PedidoFocusedRecordChanged();
    void view_PedidoCustomDrawCell(ui::GridCell& cell);
    void MainTableAfterOpen();
    void B_CarregamentoClick();
    void B_PrintClick();
    void B_Pesquisa_PrincipalClick();
    void B_CancelaClick();
    void B_MoverPedidoClick();
    void btnExportaExcelClick();
    void verificaPedidoPedentes();
    void verificaPedidoEntregaFutura();
    void BuscaPermissaoUsuario();
    void HabilitaFiltrosPeriodo();
    void verificaTodasSituacoes();

    // The period a choice of ComboPeriodo means on the given day (weeks begin on Monday).
    static std::pair<core::DateTime, core::DateTime> Periodo(int indice, core::DateTime hoje, core::DateTime data,
                                                             core::DateTime dataFinal);

    // Header record (U_DigitacaoPedido_Registro.cpp)
    void MainTableNewRecord();
    void MainTableAfterInsert();
    void MainTableBeforeEdit();
    void MainTableBeforePost();
    void MainTableAfterPost();
    void MainTableAfterCancel();
    void MainTableBeforeDelete();
    void geraRegistroNumeroReservado();
    void MarcaOrigemRefaturamento();
    std::string ConsultaSituacaoClienteSefaz(double cliente, double empresa);
    bool ativaConsultaSEFAZ(double categoria) override;
    // The editor's "&Habilitar Pedido": releases an order whose registry check could not be
    // completed, by an entitled user who confirms a login and gives a reason.
    void btnHabilitaPedidoClick(TEditorCabecalho& editor) override;

    // Services (U_DigitacaoPedido_Servicos.cpp)
    std::string EqpVenda() const;
    std::string RegVenda() const;
    bool ValidaTipoFretePedidoRomaneio(double romaneio);
    bool validaClienteInadimplenteRomaneio(double empresa, double cliente);
    void verificaPedidoTemRoteirizador(int empresa, int pedido, TRetornoPedido& retorno);
    void MarcaTodosPedidos(int valor);
    void InverteSelecaoPedidos();
    void GravaSelecao(const std::vector<std::pair<core::Variant, int>>& mudancas);
    int QuantidadePedidosMarcados() const;
    void CarregaItensPedidos();
    void Cancela_Pedido(double pedido);
    void AtualizaPedidos();
    void btnPesquisaClienteClick();
    void btnPesqEquipeVendasClick();
    void btnPesqRegiaoVendaClick();
    void Word_SearchExit();
    void cxButton1Click();
    // Operations the class offers that nothing in the system invokes.
    void Registra_Log_Orvek(std::string& log, const std::string& acao, const std::string& formulario);
    void excluiPedido(double empresa, double pedido);
    void excluiIntegracao(double empresa, double pedido);
    void excluiPedidoRoteirizador(double empresa, double idRetornoRoteirizadorPedido);
    void visualizaPedido(bool ativa);
    void setFiltroDigitacaoPedido(const std::string& tipo);

    // The company chosen in the combo (0 when none).
    double EmpresaSelecionada() const;

private:
    void MontaColunas();
    void AplicaPesquisa();
    // Counts the orders the prepared search brings; above the setting's limit asks whether to
    // bring them all. False: keep the list as it is.
    bool ConfirmaQuantidadePedidos(bool semPeriodo);
    // Opens the editor seam around a new or the current order and rebuilds the list afterwards.
    void RodaEditor(bool novoPedido);
    std::vector<int> RegistrosMostrados() const;
    std::vector<ui::CheckBox*> CaixasSituacao() const;
};

extern TF_DigitacaoPedido* F_DigitacaoPedido;

// An order key as the key lists take it: a number of the list's kind (the database hands keys
// over as 64-bit integers, which the key lists refuse).
inline core::Variant ChavePedido(const core::Variant& chave) { return core::Variant(chave.toDouble()); }

// The view-only flag the order editor's show step reads; nothing sets it.
extern bool VisualizaPedidoSomente;

// Captions of the search fields and operators, in the combos' order.
extern const std::vector<std::string> kCamposPesquisa;
extern const std::vector<std::string> kOperadoresPesquisa;
extern const std::vector<std::string> kPeriodos;
