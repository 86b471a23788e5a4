// `TF_AdicionaPedidoRomaneio` ("Adiciona Pedido ao Romaneio"): the load-list builder. Candidate
// orders on the left (closed, on no load list), the load list being built on the right; orders
// are added, removed and put in a loading sequence, and the load list is sent to shipping.
//
// The builder with loading order (`TF_AdicionaPedidoRomaneioCarregamento`) is the same screen
// with other rules at a few points; those points are the virtual members below ("variation
// points"), and everything else is shared.
//
// Every change of the load list (include, loading order, move, removal, deletion, send) runs in
// one short transaction that first locks the load list and checks that no other desk sent or
// deleted it; it commits or rolls back only a transaction it started itself, and no
// transaction is open while a question waits for the user. Including an order updates it only
// while it is on no load list, so an order another session took after the candidates were read
// is skipped and reported, never moved. A new load list is written with its first orders: an
// add that includes none leaves no load list behind.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

class TF_AdicionaPedidoRomaneio : public TF_Single_Form5 {
public:
    TF_AdicionaPedidoRomaneio(ui::Component* owner, std::string name = "F_AdicionaPedidoRomaneio");
    ~TF_AdicionaPedidoRomaneio() override;
    std::string ClassName() const override { return "TF_AdicionaPedidoRomaneio"; }

    // Queries
    db::Query Q_Pedidos{"Data_Base"};
    db::Query Q_Pedido_Romaneio{"Data_Base"};
    ui::DataSource* DS_Pedidos;
    ui::DataSource* DS_Pedido_Romaneio;

    // Controls
    ui::GroupBox* gbPedidos;
    ui::Grid* grid_Pedidos;
    ui::Panel* pnlBotoes;
    ui::SpeedButton* b_Adiciona_Todos;
    ui::SpeedButton* b_Adiciona;
    ui::SpeedButton* b_Remove_Todos;
    ui::SpeedButton* b_Remove;
    ui::GroupBox* gbRomaneio;
    ui::Grid* grid_Romaneio;
    ui::Panel* pnlOrdem;
    ui::SpeedButton* b_Sobe;
    ui::SpeedButton* b_Desce;
    ui::Label* lblQuantidadePedidos;
    ui::Label* txtQuantidadePedidos;
    ui::Label* lblPeso;
    ui::Label* txtPeso;
    ui::Label* lblObservacoes;
    ui::Edit* edtObservacoes;
    ui::SpeedButton* b_enviar;
    ui::SpeedButton* b_Romaneio;
    ui::CheckBox* chkMeusPedidos;
    ui::CheckBox* CHK_FiltroData;
    ui::DateEdit* DataInicialFiltro;
    ui::DateEdit* DataFinalFiltro;
    ui::SpeedButton* B_Filtrar;
    ui::RadioGroup* rdgNomeSocialRazaoSocial;

    // State
    std::string vFiltro_digitacao_pedido = "R";
    bool FIsRegiao = false, FIsEquipe = false;
    std::string FSQLRomaneio;
    std::string sequencial_romaneio;
    bool existe_romaneio = false;
    int ordem_carregamento = 0, ordem = 0;
    std::string clausula_in;
    int count = 0;
    // The orders handed to IncluiPedidosRomaneio; grows as needed.
    std::vector<double> sequencialPedidosIncluir;
    // The order list's "/*FILTRO_PEDIDOS*/" replacement (orders chosen in the list).
    std::string filtroPedidos;
    // Orders an include skipped because another load list took them meanwhile.
    std::vector<double> pedidosIgnorados;

    // Handlers
    void FormCreate();
    void FormShow();
    void FormClose(ui::CloseAction& action);
    void b_Adiciona_TodosClick();
    void b_AdicionaClick();
    void b_RemoveClick();
    void b_Remove_TodosClick();
    void b_SobeClick();
    void b_DesceClick();
    void b_EnviarClick();
    void b_RomaneioClick();
    void chkMeusPedidosClick();
    void CHK_FiltroDataClick();
    void B_FiltrarClick();
    void CliqueTitulo(db::Query& query, ui::GridColumn* coluna);
    void rdgNomeSocialRazaoSocialPropertiesChange();
    void Q_PedidosAfterOpen();
    virtual void Q_Pedido_RomaneioAfterOpen();
    void Q_Pedido_RomaneioAfterScroll();

    // Operations
    std::string BuscaObjetoCusto(double pedido);
    void AtualizaOrdemCarregamento(double pedido, int posicao);
    void HabilitaBotaoRomaneio();
    void ReposicionaRegistro();
    bool ValidaRomaneioRoteirizado(const std::string& romaneio);
    void HabilitaBotoesRoteirizacao(const std::string& romaneio);
    void AtribuiParametrosPedidos();
    void AjustaLayout();

    // Reopening the candidates and the load list, as every add and remove does.
    void ReabrePedidos();
    void ReabreRomaneio();
    bool RomaneioAberto() const { return Q_Pedido_Romaneio.Active(); }

protected:
    // Variation points.
    virtual const char* Tag() const { return "/*PRG# 0231*/"; }
    virtual std::string ModeloPedidos(bool porRegiao, bool filtroData) const;
    virtual std::string SqlPedidoRomaneio() const;
    virtual bool UsaMeusPedidos() const { return true; }
    virtual bool TestaFiltroPedidos() const { return true; }
    // The emission-date range of the order list's current search.
    virtual std::pair<core::DateTime, core::DateTime> PeriodoLista() const;
    // Adding: the selected orders in `selecionados` (keys, in the order handled), of which the
    // Marchant ones are `marchant`. Returns false when the add stops.
    virtual void AdicionaSelecionados(const std::vector<double>& selecionados, const std::vector<double>& marchant, double focado);
    virtual void AdicionaTodos();
    // Includes the first `count` keys of sequencialPedidosIncluir in the load list, each with
    // `ordemCarregamento` when it is above 0 (the builder with loading order).
    virtual void IncluiPedidosRomaneio(int quantidade, int ordemCarregamento);
    virtual void RemovePedidos(bool todos);
    virtual void EnviaRomaneio();
    virtual void FechaTela(ui::CloseAction& action);
    virtual std::string PesoRomaneio();
    // The send's checks (freight, registry) and its steps inside the transaction.
    virtual bool ValidaEnvio();
    virtual void PassosEnvio();
    // After a load list was opened through the "Romaneio" button.
    virtual void AposAbrirRomaneio();
    // Whether an invoiced order stops a removal.
    virtual bool RecusaRemoverFaturado() const { return true; }

    // A change refused inside its transaction: shown once the transaction is rolled back.
    // `perdido`: another desk sent or deleted the load list, which this screen then leaves.
    struct Recusa {
        std::string texto;
        ui::MsgDlgType tipo = ui::MsgDlgType::Warning;
        bool perdido = false;
    };
    // Runs `passos` as one change of the load list: in one transaction (unless one is open)
    // that first locks the load list and checks that it is neither sent nor deleted (and, for
    // the send, that it holds orders). A Recusa thrown there, or by the check, rolls back,
    // shows its text and raises core::Abort.
    void AlteraRomaneio(const std::function<void()>& passos, bool envio = false);
    // The check (throws Recusa); nothing to check while the new load list is not written yet.
    void VerificaRomaneioLivre(bool envio);
    // The load list this screen creates is written with its first orders, in their transaction.
    void GravaRomaneioNovo();
    bool RomaneioPendente() const { return !novo_.numero.isNullOrEmpty(); }
    // The cost object of the load list being built (the new one's before it is written).
    std::string ObjetoCustoRomaneio();
    // The screen leaves the load list (no load list on the right), the candidates reread.
    void DescartaRomaneio();
    // Closing with a load list that could neither be sent nor emptied: whether the user leaves
    // with it kept as built and unsent.
    bool SaiMantendoRomaneio();
    // Another desk sent or deleted the load list shown: closing asks nothing about it.
    bool perdido_ = false;
    // Whether the load list was already sent when this screen took it (a picked one, sent but
    // not sealed, takes more orders): only a send after that is another desk's.
    bool expedidoLido_ = false;

    // Shared steps.
    // False when the load list was handed to the route planner and the user may not change it;
    // `roteirizador` names the company's route planner.
    bool PodeAlterarRoteirizado(const std::string& romaneio, std::string& roteirizador);
    bool CriaRomaneio();
    int MaiorOrdemCarregamento();
    void Renumera();
    void AtualizaPeso();
    void EntraMontagem();
    void SaiMontagem();
    void InformaIgnorados();
    bool EhMarchant() const;
    std::vector<double> ChavesRomaneio();
    void MoveOrdem(const char* rotina);
    void LimpaListaInclusao();
    void resizeEvent(QResizeEvent* e) override;

    core::Variant movido_;
    // The new load list's row, written by GravaRomaneioNovo (numero empty: none pending).
    struct RomaneioNovo {
        core::Variant numero, empresa, dataSaida, regiao, objeto, frete;
    } novo_;
    int alterando_ = 0;  // depth of AlteraRomaneio
};

extern TF_AdicionaPedidoRomaneio* F_AdicionaPedidoRomaneio;

// The Marchant error, shared by both builders.
extern const char* const kErroMarchant;
