#include <gtest/gtest.h>

#include "frame/C_Filter.h"
#include "frame/C_Form5.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"

namespace {

// A descendant as the screens write them: its own fields and its own B_Sair handler.
class Dialogo : public TF_Single_Form5 {
public:
    explicit Dialogo(ui::Component* owner) : TF_Single_Form5(owner, "F_Dialogo") {
        E_Um = new ui::Edit(this, this, "E_Um");
        E_Um->SetBounds(10, 50, 100, 22);
        E_Dois = new ui::Edit(this, this, "E_Dois");
        E_Dois->SetBounds(10, 80, 100, 22);
        B_Sair->OnClick = [this] {
            ++saidas;
            B_SairClick();
        };
    }
    ui::Edit* E_Um;
    ui::Edit* E_Dois;
    int saidas = 0;
};

struct DialogBases : ::testing::Test {
    ui::Application app{"Teste"};
};

TEST_F(DialogBases, SingleForm5LooksLikeThePlainDialog) {
    auto* f = ui::CreateForm<Dialogo>(&app);
    EXPECT_EQ(f->B_Sair->Caption(), "&Sair");
    EXPECT_EQ(f->B_Sair->Hint(), "Fechar a tela");
    EXPECT_EQ(f->Caption(), "<Inserir um Título>");
    EXPECT_TRUE(f->KeyPreview);
    EXPECT_EQ(f->Panel_ToolBar->Height(), 37);
    // The tool bar starts with its 1-pixel separator; the buttons follow it.
    ASSERT_NE(f->Panel_Separador, nullptr);
    EXPECT_EQ(f->Panel_Separador->Parent(), f->ToolBar1);
    EXPECT_EQ(f->Panel_Separador->Width(), 1);
    EXPECT_EQ(f->Panel_Separador->Left(), 0);
    EXPECT_EQ(f->B_Sair->Left(), 1);
    EXPECT_EQ(f->B_Sair->Width(), 70);
    EXPECT_EQ(f->B_Sair->Height(), 26);
    f->Free();
}

TEST_F(DialogBases, EscapeActsAsAClickOnSairEvenWhenRebound) {
    auto* f = ui::CreateForm<Dialogo>(&app);
    f->Show();
    f->E_Um->SetFocus();
    ui::PressKey(f, ui::VK_ESCAPE);
    EXPECT_EQ(f->saidas, 1);
    EXPECT_FALSE(f->Visible());
    f->Free();
}

TEST_F(DialogBases, EnterMovesToTheNextFieldAndWraps) {
    auto* f = ui::CreateForm<Dialogo>(&app);
    f->Show();
    f->E_Um->SetFocus();
    ui::PressKey(f, ui::VK_RETURN);
    EXPECT_EQ(f->ActiveControl(), f->E_Dois);
    ui::PressKey(f, ui::VK_RETURN);
    EXPECT_NE(f->ActiveControl(), f->E_Dois) << "Enter in the last field moves on in tab order";
    f->Free();
}

TEST_F(DialogBases, FilterButtonsCloseTheDialog) {
    auto* f = ui::CreateForm<TFilter>(&app);
    EXPECT_EQ(f->Caption(), "Filter");
    f->Show();
    f->B_OK->Click();
    EXPECT_FALSE(f->Visible());
    f->Show();
    f->B_Cancela->Click();
    EXPECT_FALSE(f->Visible());
    f->Free();
}

}  // namespace
