// Box and pallet reservations: what the dialogs offer, what "&Reservar" writes, a bound search
// text, marking what the grid shows, and two sessions reaching for the same box or pallet.
#include <gtest/gtest.h>

#include "ItemDialogosFixture.h"
#include "platform/ui/Dialogs.h"
#include "sales/items/U_DigitacaoPedidoDetalheReservaCaixa.h"
#include "sales/items/U_DigitacaoPedidoDetalheReservaPallet.h"
#include "sales/rules/ReservaItemPedido.h"

namespace itemdialogostest {
namespace {

using Caixas = TF_DigitacaoPedidoDetalheReservaCaixa;
using Pallets = TF_DigitacaoPedidoDetalheReservaPallet;

class ReservaTest : public ItemDialogosTest {
protected:
    // Item 10001: 20 units of picanha (product 1) in order 1001.
    void SetUp() override {
        ItemDialogosTest::SetUp();
        Item(10001);
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 10 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");
        Item(10001);
        reserva.SQL().setText(reserva_item::Q_Reserva);
    }
    reserva_item::Item Contexto() {
        return {item.get(), &reserva, [this] {
                    ++atualizacoes;
                    reserva.Close();
                    reserva.ParamByName("sequencial_item_pedido") = item->FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
                    reserva.Open();
                }};
    }
    static std::vector<std::string> Coluna(ui::Grid* grid, const std::string& campo) {
        std::vector<std::string> v;
        for (int r : grid->ShownRecords()) v.push_back(grid->Value(r, campo).toString());
        return v;
    }
    static void Marca(ui::Grid* grid, const std::string& campo, const std::string& valor) {
        for (int r : grid->ShownRecords())
            if (grid->Value(r, campo).toString() == valor) grid->ToggleCheck(r, grid->ColumnByFieldName("SELECIONADO"));
    }
    void AbreCaixas(const std::function<void(Caixas&)>& passo) {
        script->Modal("F_DigitacaoPedidoDetalheReservaCaixa", [&](ui::Form& f) {
            passo(dynamic_cast<Caixas&>(f));
            return ui::mrNone;
        });
        AbreReservaCaixa(&app, Contexto());
        formularios.push_back(F_DigitacaoPedidoDetalheReservaCaixa);
    }
    void AbrePallets(const std::function<void(Pallets&)>& passo) {
        reserva.Close();
        reserva.ParamByName("sequencial_item_pedido") = core::Variant(static_cast<std::int64_t>(10001));
        reserva.Open();
        script->Modal("F_DigitacaoPedidoDetalheReservaPallet", [&](ui::Form& f) {
            passo(dynamic_cast<Pallets&>(f));
            return ui::mrNone;
        });
        AbreReservaPallet(&app, Contexto());
        formularios.push_back(F_DigitacaoPedidoDetalheReservaPallet);
    }
    std::string Reservas() {
        return linhas("SELECT SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA FROM ORVEK_VEN.ITEM_RESERVA_CAIXA ORDER BY ID_LOTE_ENTRADA") + "|" +
               linhas("SELECT SEQUENCIAL_ITEM_PEDIDO, ID_PALLET, QUANTIDADE_RESERVADA FROM ORVEK_VEN.ITEM_RESERVA_PALLET ORDER BY ID_PALLET");
    }

    db::Query reserva{"Data_Base"};
    int atualizacoes = 0;
};

TEST_F(ReservaTest, TheBoxDialogOffersOnlyBoxesThatMayBeSoldAndReservesTheTickedOnes) {
    std::vector<std::string> caixas;
    AbreCaixas([&](Caixas& d) {
        EXPECT_EQ(d.Caption(), "Detalhe - Seleção de Caixas");
        EXPECT_EQ(d.B_Grava->Caption(), "&Reservar");
        EXPECT_FALSE(d.B_Novo->isVisibleTo(&d));
        caixas = Coluna(d.view_Selecao, "NUMERO_CAIXA");
        Marca(d.view_Selecao, "NUMERO_CAIXA", "CX-9301");
        Marca(d.view_Selecao, "NUMERO_CAIXA", "CX-9309");
        Foto(d, "F_DigitacaoPedidoDetalheReservaCaixa");
        script->Answer("Deseja incluir as Caixas selecionados na reserva?", ui::mrYes);
        d.B_Grava->Click();
    });
    // 9304 stands in the separation chamber, 9305 in a chamber not for sale, 9306 on a pallet
    // being separated, 9307 on a shipped pallet, 9308 still incubating, 9310 cancelled.
    // Shown by production date, the grid's first sort key.
    EXPECT_EQ(caixas, (std::vector<std::string>{"CX-9309", "CX-9301", "CX-9302", "CX-9303"}));
    EXPECT_EQ(Reservas(), "10001 9301,10001 9309|");
    EXPECT_EQ(atualizacoes, 1);
    EXPECT_DOUBLE_EQ(reserva.FieldByName("TOTAL_RESERVA").AsFloat(), 2) << "a box counts one unit";
    EXPECT_EQ(linhas("SELECT USUARIO_RESERVA FROM ORVEK_VEN.ITEM_RESERVA_CAIXA WHERE ID_LOTE_ENTRADA = 9301"), "VENDAS01");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ReservaTest, AnsweringNoReservesNothingAndKeepsTheDialogOpen) {
    bool aberto = false;
    AbreCaixas([&](Caixas& d) {
        Marca(d.view_Selecao, "NUMERO_CAIXA", "CX-9301");
        script->Answer("Deseja incluir as Caixas selecionados na reserva?", ui::mrNo);
        d.B_Grava->Click();
        aberto = d.ModalResult() == ui::mrNone;
        d.B_Sair->Click();
    });
    EXPECT_TRUE(aberto);
    EXPECT_EQ(Reservas(), "|");
}

TEST_F(ReservaTest, TheSearchTextIsABoundValueThatMayHoldQuotes) {
    struct Caso {
        std::string texto;
        std::vector<std::string> esperado;
        const char* porque;
    } casos[] = {
        {"9302", {"CX-9302"}, "part of the box number"},
        {"  ", {"CX-9309", "CX-9301", "CX-9302", "CX-9303"}, "blank text lists everything, by production date"},
        {"X-93'", {}, "a quote is text, not SQL"},
        {"' OR '1'='1", {}, "nor can it widen the search"},
    };
    AbreCaixas([&](Caixas& d) {
        for (const Caso& c : casos) {
            d.Word_Search->SetText(c.texto);
            ui::Word enter = ui::VK_RETURN;
            d.Word_Search->OnKeyDown(enter, 0);
            EXPECT_EQ(Coluna(d.view_Selecao, "NUMERO_CAIXA"), c.esperado) << c.porque;
        }
        d.B_Sair->Click();
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ReservaTest, SelectAllMarksOnlyTheRowsTheGridShows) {
    std::vector<std::string> marcadas;
    AbreCaixas([&](Caixas& d) {
        d.view_Selecao->ColumnByFieldName("NUMERO_CAIXA")->SetFilterValues({"CX-9302", "CX-9303"});
        d.b_SelecionarTodos->Click();
        d.view_Selecao->ClearFilter();
        for (int r : d.view_Selecao->ShownRecords())
            if (d.view_Selecao->Value(r, "SELECIONADO").toString() == "1")
                marcadas.push_back(d.view_Selecao->Value(r, "NUMERO_CAIXA").toString());
        d.b_DesmarcarTodos->Click();
        for (int r : d.view_Selecao->ShownRecords()) EXPECT_EQ(d.view_Selecao->Value(r, "SELECIONADO").toString(), "0");
        d.B_Sair->Click();
    });
    EXPECT_EQ(marcadas, (std::vector<std::string>{"CX-9302", "CX-9303"}));
}

TEST_F(ReservaTest, ABoxAnotherSessionReservedMeanwhileIsReportedAndNotReservedTwice) {
    outra = Sessao("Data_Base_Outra", "ORVEK");
    AbreCaixas([&](Caixas& d) {
        Marca(d.view_Selecao, "NUMERO_CAIXA", "CX-9301");
        Marca(d.view_Selecao, "NUMERO_CAIXA", "CX-9302");
        // Another user, at another desk, takes box 9301 for item 10003 after the list was read.
        EXPECT_TRUE(reserva_item::ReservaCaixa(10003, 9301, "Data_Base_Outra"));
        script->Answer("Deseja incluir as Caixas selecionados na reserva?", ui::mrYes);
        script->Answer(
            "As caixas a seguir foram reservadas por outro usuário e não entraram nesta reserva: CX-9301.", ui::mrOk);
        d.B_Grava->Click();
        EXPECT_EQ(d.CaixasRecusadas, std::vector<std::string>{"CX-9301"});
    });
    EXPECT_EQ(Reservas(), "10003 9301,10001 9302|");
    EXPECT_EQ(linhas("SELECT USUARIO_RESERVA FROM ORVEK_VEN.ITEM_RESERVA_CAIXA WHERE ID_LOTE_ENTRADA = 9301"), "ORVEK");
}

TEST_F(ReservaTest, TwoSessionsCannotHoldTheSameBoxOrPallet) {
    outra = Sessao("Data_Base_Outra", "ORVEK");
    struct Caso {
        const char* porque;
        std::function<bool(const std::string&)> reserva;
        bool outra, esta;
    } casos[] = {
        {"the same box", [](const std::string& b) { return reserva_item::ReservaCaixa(b == "Data_Base" ? 10001 : 10003, 9302, b); }, true, false},
        {"the same pallet", [](const std::string& b) { return reserva_item::ReservaPallet(b == "Data_Base" ? 10001 : 10003, 9302, 3, b); }, true, false},
        {"a box of a reserved pallet", [](const std::string& b) { return reserva_item::ReservaCaixa(b == "Data_Base" ? 10001 : 10003, 9303, b); }, false, false},
        {"a box free on both sides", [](const std::string& b) { return reserva_item::ReservaCaixa(b == "Data_Base" ? 10001 : 10003, 9309, b); }, true, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.reserva("Data_Base_Outra"), c.outra) << c.porque;
        EXPECT_EQ(c.reserva("Data_Base"), c.esta) << c.porque;
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_CAIXA WHERE ID_LOTE_ENTRADA = 9302").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_PALLET WHERE ID_PALLET = 9302").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_CAIXA WHERE ID_LOTE_ENTRADA = 9303").toInt(), 0)
        << "box 9303 lies on pallet 9302, reserved as a whole";
}

TEST_F(ReservaTest, PalletsAreReservedInListOrderUntilTheItemIsCoveredTheLastPartially) {
    // Item of 10 units with 4 reserved; pallet 9301 holds 5 units (box 9302 cancelled), 9302 holds 3.
    exec("UPDATE ORVEK_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA = 9302");
    exec("INSERT INTO ORVEK_VEN.ITEM_RESERVA_PALLET (ID_ITEM_RESERVA_PALLET, SEQUENCIAL_ITEM_PEDIDO, ID_PALLET, QUANTIDADE_RESERVADA)"
         " VALUES (900, 10001, 9306, 4)");
    std::vector<std::string> pallets, quantidades;
    AbrePallets([&](Pallets& d) {
        EXPECT_EQ(d.Caption(), "Detalhe - Seleção de Pallet");
        pallets = Coluna(d.view_Selecao, "ID_PALLET");
        quantidades = Coluna(d.view_Selecao, "QUANTIDADE");
        Marca(d.view_Selecao, "ID_PALLET", "9301");
        Marca(d.view_Selecao, "ID_PALLET", "9302");
        Marca(d.view_Selecao, "ID_PALLET", "9307");
        Foto(d, "F_DigitacaoPedidoDetalheReservaPallet");
        script->Answer("Deseja incluir os Pallet's selecionados na reserva?", ui::mrYes);
        d.B_Grava->Click();
    });
    // Shown by production date; the reservation walks the query's order.
    EXPECT_EQ(pallets, (std::vector<std::string>{"9307", "9301", "9302"}));
    EXPECT_EQ(quantidades, (std::vector<std::string>{"1", "5", "3"}));
    // 6 to go: 5 from 9301, then 1 of 9302's 3; the walk stops before 9307.
    EXPECT_EQ(Reservas(), "|10001 9301 5,10001 9302 1,10001 9306 4");
    EXPECT_EQ(atualizacoes, 1);
}

TEST_F(ReservaTest, AFullyReservedItemReservesNoPalletAndTheDialogCloses) {
    exec("INSERT INTO ORVEK_VEN.ITEM_RESERVA_PALLET (ID_ITEM_RESERVA_PALLET, SEQUENCIAL_ITEM_PEDIDO, ID_PALLET, QUANTIDADE_RESERVADA)"
         " VALUES (900, 10001, 9306, 10)");
    bool aberto = true;
    AbrePallets([&](Pallets& d) {
        Marca(d.view_Selecao, "ID_PALLET", "9301");
        script->Answer("Deseja incluir os Pallet's selecionados na reserva?", ui::mrYes);
        d.B_Grava->Click();
        aberto = d.ModalResult() == ui::mrNone;
    });
    EXPECT_FALSE(aberto);
    EXPECT_EQ(Reservas(), "|10001 9306 10");
}

TEST_F(ReservaTest, APalletTakenMeanwhileIsReportedAndTheNextSelectedCoversTheItem) {
    outra = Sessao("Data_Base_Outra", "ORVEK");
    AbrePallets([&](Pallets& d) {
        Marca(d.view_Selecao, "ID_PALLET", "9301");
        Marca(d.view_Selecao, "ID_PALLET", "9302");
        EXPECT_TRUE(reserva_item::ReservaPallet(10003, 9301, 10, "Data_Base_Outra"));
        script->Answer("Deseja incluir os Pallet's selecionados na reserva?", ui::mrYes);
        script->Answer("Os pallets a seguir foram reservados por outro usuário e não entraram nesta reserva: 9301.", ui::mrOk);
        d.B_Grava->Click();
    });
    EXPECT_EQ(Reservas(), "|10003 9301 10,10001 9302 3");
}

TEST(ReservaTextos, RemainingAndTotalAreWholeNumbersOfTwoDigits) {
    struct Caso {
        double quantidade, reservado;
        const char* faltam;
        const char* total;
        const char* porque;
    } casos[] = {
        {10, 4, "06", "10", "six to go"},
        {7, 0, "07", "07", "two digits at least"},
        {10, 12, "0", "10", "more reserved than needed shows 0"},
        {10, 10, "0", "10", "fully reserved"},
        {120, 3, "117", "120", "three digits stay"},
        {10.5, 0, "10", "10", "half to even"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(reserva_item::TextoFaltam(c.quantidade, c.reservado), c.faltam) << c.porque;
        EXPECT_EQ(reserva_item::TextoTotalItem(c.quantidade), c.total) << c.porque;
    }
}

}  // namespace
}  // namespace itemdialogostest
