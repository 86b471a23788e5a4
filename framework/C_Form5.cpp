/*
 * Adds a Sair button and an Escape menu item to the tool bar dialog, and binds the form's events
 * to its methods. Closing takes one path: the menu item clicks the button, and the button's
 * handler closes the form.
 */
#include "framework/C_Form5.h"

#include "platform/ui/Application.h"

TF_Single_Form5::TF_Single_Form5(ui::Component* owner, std::string name)
    : TF_Global_Form5(owner, std::move(name)) {
    SetBorderStyle(ui::BorderStyle::Sizeable);
    // Lets the form see keys before the focused control does, which FormKeyPress needs.
    KeyPreview = true;
    B_Sair = framework::AddToolButton(this, ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    PopupMenu3 = new ui::PopupMenu(this, "PopupMenu3");
    Sair1 = new ui::MenuItem(PopupMenu3, "Sair1", "&Sair", ui::TextToShortCut("Esc"));
    ui::SetPopupMenu(this, PopupMenu3);

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    Sair1->OnClick = [this] { Sair1Click(); };
}

void TF_Single_Form5::FormCreate() { ui::Application::ProcessMessages(); }

// Done at show time, when buttons added by descendants' constructors are on the bar too.
void TF_Single_Form5::FormShow() { framework::ArrangeToolBar(ToolBar1); }

void TF_Single_Form5::FormDestroy() {}

void TF_Single_Form5::FormKeyPress(char16_t& key) { EnterAsTab(key); }

void TF_Single_Form5::B_SairClick() { Close(); }

void TF_Single_Form5::Sair1Click() { B_Sair->Click(); }
