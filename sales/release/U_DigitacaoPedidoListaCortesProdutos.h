// `TF_DigitacaoPedidoListaCortesProdutos` ("Lista de Cortes de Produtos"): the pending and the
// discarded cuts of the order editor's client (of every order, or of the order only), with
// recovery of the selected pending cuts into the editor's order after its credit checks, and
// their discard. Selections live only in the list's cache.
//
// Recovery gives back only what a cut still owes (cut minus what was already recovered, in the
// cut item's own unit: kg for an item sold by weight, units otherwise), as far as the stock
// serves it, and adds that same amount to QUANTIDADE_RESGATADA: a cut recovered twice never
// adds its quantity twice, and what the stock could not serve stays pending.
#pragma once
#include <string>

#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include "sales/release/PedidoDosCortes.h"

class TF_DigitacaoPedidoListaCortesProdutos : public TF_Single_Form5 {
public:
    TF_DigitacaoPedidoListaCortesProdutos(ui::Component* owner, PedidoDosCortes& editor);
    ~TF_DigitacaoPedidoListaCortesProdutos() override;
    std::string ClassName() const override { return "TF_DigitacaoPedidoListaCortesProdutos"; }

    db::Query Q_Pendentes{"Data_Base"};
    db::UpdateSql UPD_Pendentes;  // no statements: a selection changes only the cache
    db::Query Q_Descartados{"Data_Base"};
    ui::DataSource* DS_Pendentes;
    ui::DataSource* DS_Descartados;

    ui::SpeedButton* btnRecuperar;
    ui::SpeedButton* btnDescartar;
    ui::MenuItem* Recuperar1;
    ui::MenuItem* Descartar1;
    ui::RadioGroup* rdgTipoFiltro;
    ui::PageControl* pgcCortes;
    ui::TabSheet* tsPendentes;
    ui::TabSheet* tsDescartados;
    ui::Grid* cxGridPendentes;
    ui::Grid* cxGridDescartados;
    ui::SpeedButton* btnSelecionarTodos;
    ui::SpeedButton* btnDesmarcarTodos;
    ui::SpeedButton* btnInverterSelecao;

    void FormShow();
    void Q_PendentesBeforeOpen();
    void Q_PendentesAfterOpen();
    void Q_DescartadosBeforeOpen();
    void Q_DescartadosAfterOpen();
    void rdgTipoFiltroClick();
    void btnSelecionarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterSelecaoClick();
    void btnRecuperarClick();
    void btnDescartarClick();

    // The recovery block over the cut items of ORVEK.CLAUSULA_IN key 19, into `pedido`; commits.
    static void ResgataCortes(const core::Variant& pedido);

private:
    enum class Marca { Seleciona, Desmarca, Inverte };
    void MarcaLinhas(Marca marca);
    void BindParametros(db::Query& q);
    // The selected cuts the last recovery gave nothing, one line each ("" when none).
    static std::string CortesNaoResgatados();
    PedidoDosCortes& editor_;
};

extern TF_DigitacaoPedidoListaCortesProdutos* F_DigitacaoPedidoListaCortesProdutos;

// The order editor's "Lista de Cortes de Produtos": the list runs modally (owner the editor) and
// is released.
void AbreListaCortesProdutos(ui::Component* dono, PedidoDosCortes& editor);
