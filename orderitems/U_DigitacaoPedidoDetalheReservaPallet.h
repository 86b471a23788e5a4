// `TF_DigitacaoPedidoDetalheReservaPallet` ("Detalhe - Seleção de Pallet"): the pallets holding
// boxes of the item's product that may still be reserved, with what each holds; "&Reservar"
// reserves the ticked pallets, in the list's order, until the item's quantity is covered (the
// last one partially).
#pragma once
#include <string>
#include <vector>

#include "framework/C_DetailGrid5.h"
#include "orderitems/ReservaItemPedido.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

class TF_DigitacaoPedidoDetalheReservaPallet : public TF_DetailGrid5 {
public:
    TF_DigitacaoPedidoDetalheReservaPallet(ui::Component* owner, reserva_item::Item item);
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalheReservaPallet"; }

    db::Query Q_Selecao{"Data_Base"};
    db::UpdateSql Upd_Selecao;  // no statements: the marks are never stored
    ui::DataSource* DS_Selecao;
    ui::Grid* view_Selecao;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* B_Pesquisa;
    ui::Edit* Word_Search;
    std::string SQL_Original;

    void FormCreate();
    void FormKeyPress(char16_t& key);
    void B_PesquisaClick();
    void Word_SearchKeyDown(ui::Word& key, ui::ShiftState shift);
    void edtPesquisaKeyDown(ui::Word& key, ui::ShiftState shift);  // bound to no control
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void B_GravaClick();
    void MarcaSelecao(int marca);

    // The pallets selected but reserved by someone else meanwhile, by the last "&Reservar".
    std::vector<std::string> PalletsRecusados;

private:
    void Reserva();
    reserva_item::Item item_;
};

extern TF_DigitacaoPedidoDetalheReservaPallet* F_DigitacaoPedidoDetalheReservaPallet;

// Creates the dialog owned by `owner` (it lives as long as its owner), lists the pallets of
// the item's product and shows it modally.
void AbreReservaPallet(ui::Component* owner, const reserva_item::Item& item);
