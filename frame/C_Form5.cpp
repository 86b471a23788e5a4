/*
 * Adds the way out to the plain dialog base: the menu item Sair1 clicks B_Sair, whose OnClick
 * closes the form. The events are bound in the constructor to non-virtual methods, so a descendant
 * that assigns its own handler replaces this one and has to call the base method itself.
 */
#include "frame/C_Form5.h"

#include <QColor>

#include "platform/ui/Application.h"

TF_Single_Form5::TF_Single_Form5(ui::Component* owner, std::string name)
    : TF_Global_Form5(owner, std::move(name)) {
    SetBorderStyle(ui::BorderStyle::Sizeable);
    KeyPreview = true;
    SetFontColor(Qt::black);

    B_Sair = AddToolBarButton("B_Sair", "&Sair");
    B_Sair->SetHint("Fechar a tela");
    B_Sair->SetFontBold(true);
    B_Sair->SetFontColor(QColor(0, 0, 128));
    B_Sair->SetLayout(ui::ButtonLayout::GlyphTop);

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

// Handles the messages already queued, so other events can run while the form is still being
// created.
void TF_Single_Form5::FormCreate() { ui::Application::ProcessMessages(); }

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::FormDestroy() {}

void TF_Single_Form5::FormKeyPress(char16_t& key) {
    if (key == u'\r') EnterAsTab(key);
}

void TF_Single_Form5::B_SairClick() { Close(); }

// A click on the button, not a call of B_SairClick: a descendant may have rebound it.
void TF_Single_Form5::Sair1Click() { B_Sair->Click(); }
