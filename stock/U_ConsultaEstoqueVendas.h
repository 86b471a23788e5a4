// TF_ConsultaEstoqueVendas: the stock inquiry for sales. Products grouped by family and line,
// on the physical basis (stock and the orders reserving it) or the quota basis (today's sales
// quota and what was sold against it), with the order items of the focused product below.
#pragma once
#include <memory>
#include <string>

#include "framework/C_Consult_Form5.h"
#include "framework/NumEdit.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/report/Report.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "stock/TcxGridStatus.h"

class TF_ConsultaEstoqueVendas : public TF_Consult_Form5 {
public:
    TF_ConsultaEstoqueVendas(ui::Component* owner, std::string name = "F_ConsultaEstoqueVendas");
    std::string ClassName() const override { return "TF_ConsultaEstoqueVendas"; }

    // Toolbar and shortcut menu.
    ui::SpeedButton* B_DetalhePedido;
    ui::SpeedButton* b_AtualizarEstoque;
    ui::SpeedButton* ToolButton3;
    ui::SpeedButton* B_Imprimir;
    ui::MenuItem* Localizar1;
    ui::MenuItem* DetalhesPedido1;
    ui::MenuItem* Imprimir1;

    // Filter area.
    ui::Panel* Pn_Parametros;
    ui::Label* Label3;
    ui::Memo* Memo1;
    ui::SpeedButton* b_Almoxarifado;
    ui::Label* LbAlmoxarifado;
    ui::RadioGroup* RG_BaseEstoque;
    ui::GroupBox* GroupBox1;
    ui::CheckBox* B_LigaTimer;
    ui::Label* lblAtualizacaoAutomatica;
    ui::Panel* PnlDataEntrega;
    ui::Label* Label1;
    ui::Label* lbl_ultimaAtualizacaoJob;
    ui::Label* Label2;
    ui::DateEdit* cxDataEntrega;
    ui::CheckBox* ckbProducao_Disponivel;
    ui::Panel* Pn_Filtro;
    ui::GroupBox* GB_Filtro;
    ui::Panel* Pnl_Campanha;
    ui::Label* Lbl_Campanha;
    ui::LookupComboBox* DBLkCB_Campanha;
    ui::Panel* Pnl_Regiao;
    ui::Label* Lbl_Regiao;
    TNumEdit* NumEdit1;
    ui::SpeedButton* SpeedButton1;
    ui::Label* l_DescVenda;

    // Grids.
    ui::Grid* DBTVConsulta;          // grdFamiliaGrupo
    ui::Splitter* Splitter;
    ui::Grid* DBTVConsultaDetalhe;   // grdPedidos
    ui::Timer* TimerAtualiacaoAuto;

    db::Query Q_Consulta;
    db::UpdateSql UpdateSQLConsulta;
    db::Query Q_ConsultaDetalhe;
    db::Query Q_AtualizaGrid;
    db::Query QR_CampanhaFIFO;
    db::Query Q_ParametroVenda;
    db::Query Q_Funcionario;
    db::Query Q_AtualizaEstoque;
    db::Query Q_ConsultaRel;
    // The stock report over Q_ConsultaRel, built by PreparaRelatorio.
    std::unique_ptr<report::Report> ppLayout;
    std::unique_ptr<report::DataSetRowSource> ppRelatorio;
    ui::DataSource* DS_Consulta;
    ui::DataSource* DS_ConsultaDetalhe;
    ui::DataSource* DS_CampanhaFIFO;

    // Saved grid states (owned; nothing between a restore and the next capture).
    std::unique_ptr<TcxGridStatus> LayoutConsulta;
    std::unique_ptr<TcxGridStatus> LayoutDetalhe;

    void FormCreate();
    void FormShow();
    void FormClose(ui::CloseAction& action);
    void FormDestroy();
    void B_LocalizaClick();
    void RG_BaseEstoqueClick();
    void b_AlmoxarifadoClick();
    void Memo1KeyDown(ui::Word& key, ui::ShiftState shift);
    void Memo1Change();
    void SpeedButton1Click();
    void NumEdit1Exit();
    void cxDataEntregaExit();
    void ckbProducao_DisponivelClick();
    void QR_CampanhaFIFOBeforeOpen();
    void Q_ConsultaAfterOpen();
    void Q_ConsultaDetalheAfterOpen();
    void DBTVConsultaKeyUp();
    void DBTVConsultaStylesGetContentStyle(ui::GridCell& cell);
    void DBTVConsultaCanFocusRecord();
    void DBTVConsultaDetalheCanFocusRecord();
    void DBTVConsultaDetalheRAZAO_SOCIAL_CLIENTEPropertiesStartClick();
    void b_AtualizarEstoqueClick();
    void B_LigaTimerClick();
    void TimerAtualiacaoAutoTimer();
    void B_DetalhePedidoClick();  // U_ConsultaEstoqueVendas_Pedido.cpp
    void B_ImprimirClick();       // U_ConsultaEstoqueVendas_Relatorio.cpp
    void Q_ConsultaRelAfterOpen();
    // Fills key 99 with the products shown, opens Q_ConsultaRel and lays out ppLayout.
    void PreparaRelatorio();

    void CarregaAlmoxarifados(int chave);
    void AtualizaTotaisProduto();
    void ConfiguraBandaCampanha();
    // Runs the stock-update job; false (after the error box) when it failed.
    bool ExecutaAtualizacaoEstoque();

    // The company's segmentation of the quota ("R" region, "S" sector, else none), trimmed.
    std::string CotaEstoqueSegmentar() const;
    // A handler (or a modal dialog it opened) is running: the timer's tick waits for none.
    bool EmAtendimento() const { return emAtendimento_ > 0; }

    // Marks a handler as running for its duration.
    class Atendimento {
    public:
        explicit Atendimento(TF_ConsultaEstoqueVendas& f) : f_(f) { ++f_.emAtendimento_; }
        ~Atendimento() { --f_.emAtendimento_; }
        Atendimento(const Atendimento&) = delete;
        Atendimento& operator=(const Atendimento&) = delete;

    private:
        TF_ConsultaEstoqueVendas& f_;
    };

private:
    void Build();
    void BuildFiltros();
    void BuildGradeProdutos();
    void BuildGradePedidos();
    void AplicaLayoutBase(bool alteraFiltro);
    void LigaParametrosBusca(db::Query& q);
    int emAtendimento_ = 0;
};

extern TF_ConsultaEstoqueVendas* F_ConsultaEstoqueVendas;

// The text of the stock job's last run; empty when it cannot be read.
std::string UltimaAtualizacaoEstoque();
