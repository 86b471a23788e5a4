// The load-list picker: which load lists it offers and accepts.
#include "RomaneioFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Input.h"
#include "sales/loadlists/U_DigitacaoPedidoSelecionaRomaneio.h"

using namespace romaneiotest;

TEST_F(RomaneioTest, ThePickerAcceptsOnlyUnsealedRecentLoadListsOfTheOwnersRegion) {
    struct Caso {
        const char* preparo;
        bool aceito;
        const char* porque;
    } casos[] = {
        {"", true, "unsent, unsealed, 20 days old"},
        {"UPDATE ORVEK_VEN.ROMANEIO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ROMANEIO = 40", true, "sent but not sealed"},
        {"UPDATE ORVEK_VEN.ROMANEIO SET NUMERO_LACRE = 'L-77' WHERE SEQUENCIAL_ROMANEIO = 40", false, "sealed by shipping"},
        {"UPDATE ORVEK_VEN.ROMANEIO SET DATA = TRUNC(SYSDATE) - 91 WHERE SEQUENCIAL_ROMANEIO = 40", false, "older than 90 days"},
        {"UPDATE ORVEK_VEN.ROMANEIO SET SEQUENCIAL_REGIAO_VENDA = 2 WHERE SEQUENCIAL_ROMANEIO = 40", false, "a region its owner is not in"},
    };
    AbreMontagem();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porque);
        exec("UPDATE ORVEK_VEN.ROMANEIO SET EXPEDIDO = 0, NUMERO_LACRE = NULL, DATA = TRUNC(SYSDATE) - 20, SEQUENCIAL_REGIAO_VENDA = 1"
             " WHERE SEQUENCIAL_ROMANEIO = 40");
        if (*c.preparo) exec(c.preparo);
        tela->sequencial_romaneio.clear();
        tela->existe_romaneio = false;
        auto* seletor = ui::CreateForm<TF_DigitacaoPedidoSelecionaRomaneio>(tela);
        seletor->destino = tela;
        seletor->Show();
        EXPECT_EQ(seletor->vFiltroDigitacaoPedido, "R");
        seletor->NumEdit1->SetValue(40);
        if (c.aceito) {
            seletor->B_Sair->Click();
            EXPECT_FALSE(seletor->cancela);
            EXPECT_EQ(tela->sequencial_romaneio, "40");
            EXPECT_TRUE(tela->existe_romaneio);
        } else {
            script->Answer("Atenção! Romaneio não encontrado.", ui::mrOk);
            EXPECT_THROW(seletor->B_SairClick(), core::Abort);
            EXPECT_TRUE(tela->sequencial_romaneio.empty());
        }
        seletor->Free();
    }
}

TEST_F(RomaneioTest, ThePickersTeamVariantOffersLoadListsWithOrdersOfTheOwnersTeam) {
    AbreMontagem();
    auto* seletor = ui::CreateForm<TF_DigitacaoPedidoSelecionaRomaneio>(tela);
    seletor->destino = tela;
    seletor->vFiltroDigitacaoPedido = "E";
    seletor->Show();
    seletor->NumEdit1->SetValue(40);
    seletor->B_Sair->Click();
    EXPECT_EQ(tela->sequencial_romaneio, "40") << "order 4007 of team 1, VENDAS01's team";
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_ROMANEIO = 40");
    tela->sequencial_romaneio.clear();
    script->Answer("Atenção! Romaneio não encontrado.", ui::mrOk);
    EXPECT_THROW(seletor->B_SairClick(), core::Abort) << "a load list without orders";
    seletor->Free();
}

TEST_F(RomaneioTest, EnterInThePickersNumberConfirmsLikeOk) {
    AbreMontagem();
    auto* seletor = ui::CreateForm<TF_DigitacaoPedidoSelecionaRomaneio>(tela);
    seletor->destino = tela;
    seletor->Show();
    EXPECT_EQ(seletor->Sair1->Caption(), "C&onfirma");

    // A number that is not offered: the message, and the dialog stays open.
    seletor->NumEdit1->SetFocus();
    seletor->NumEdit1->SetValue(41);
    script->Answer("Atenção! Romaneio não encontrado.", ui::mrOk);
    ui::PressKey(seletor->NumEdit1, ui::VK_RETURN);
    EXPECT_TRUE(seletor->Visible());
    EXPECT_TRUE(tela->sequencial_romaneio.empty());

    seletor->NumEdit1->SetValue(40);
    ui::PressKey(seletor->NumEdit1, ui::VK_RETURN);
    EXPECT_FALSE(seletor->cancela);
    EXPECT_EQ(tela->sequencial_romaneio, "40");
    EXPECT_TRUE(tela->existe_romaneio);
    EXPECT_FALSE(seletor->Visible()) << "confirmed and closed";
    seletor->Free();
}
