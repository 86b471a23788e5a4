// `TF_DigitacaoPedidoDetalheReservaCaixa` ("Detalhe - Seleção de Caixas"): the boxes of the
// item's product that may still be reserved; the user ticks some and "&Reservar" reserves them
// for the item. The marks live only in memory.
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

class TF_DigitacaoPedidoDetalheReservaCaixa : public TF_DetailGrid5 {
public:
    TF_DigitacaoPedidoDetalheReservaCaixa(ui::Component* owner, reserva_item::Item item);
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalheReservaCaixa"; }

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
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void B_GravaClick();
    void MarcaSelecao(int marca);

    // The boxes selected but reserved by someone else meanwhile, by the last "&Reservar".
    std::vector<std::string> CaixasRecusadas;

private:
    reserva_item::Item item_;
};

extern TF_DigitacaoPedidoDetalheReservaCaixa* F_DigitacaoPedidoDetalheReservaCaixa;

// Creates the dialog owned by `owner` (it lives as long as its owner), lists the boxes of the
// item's product and shows it modally.
void AbreReservaCaixa(ui::Component* owner, const reserva_item::Item& item);
