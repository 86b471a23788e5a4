/*
 * Gives report dialogs their row of buttons and keeps a preview or print from starting while
 * another is running. Descendants put their own click handlers on the buttons; FormCreate moves
 * these into two fields and binds callers that run them through Guarded. The descendant's binding
 * must therefore come before FormCreate, since a handler assigned later would replace the guarded
 * caller. Preview passes a report on to the viewer.
 */
#include "framework/C_Print_Form5.h"

#include "framework/U_Preview.h"
#include "frame/Biblioteca.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"

TF_Print_Form5::TF_Print_Form5(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Relatorio");
    SetClientSize(520, 300);
    KeyPreview = true;

    Panel_ToolBar = new ui::Panel(this, this, "Panel_ToolBar");
    Panel_ToolBar->SetAlign(ui::Align::Top);
    Panel_ToolBar->SetHeight(34);
    B_Visualiza = Botao("B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
    B_Imprime = Botao("B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Exportar = Botao("B_Exportar", "E&xportar", "");
    B_Envia = Botao("B_Envia", "&Envia", "Enviar E-mail");
    B_Sair = Botao("B_Sair", "&Sair", "Fechar a janela");
    // Hidden buttons keep their places: B_Sair stands four steps of 76, or 304 pixels, right of
    // B_Visualiza.
    B_Exportar->Hide();
    B_Envia->Hide();

    siLang_F_Print_Form5 = new ui::TextTable(this, "siLang_F_Print_Form5");
    siLang_F_Print_Form5->Bind([this](const std::string& t) { SetCaption(t); }, {"Relatorio", "Reporte", "Report"});
    siLang_F_Print_Form5->Bind(B_Visualiza, {"&Visualiza", "&Ver", "&View"});
    siLang_F_Print_Form5->Bind(B_Imprime, {"&Imprime", "&Imprime", "&Print"});
    siLang_F_Print_Form5->Bind(B_Sair, {"&Sair", "&Salir", "E&xit"});

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
    B_Visualiza->OnClick = [this] { B_VisualizaClick(); };
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
}

ui::SpeedButton* TF_Print_Form5::Botao(const char* nome, const std::string& caption, const std::string& hint) {
    auto* b = new ui::SpeedButton(this, Panel_ToolBar, nome, caption);
    b->SetBounds(proximoBotao_, 4, 74, 26);
    b->SetHint(hint);
    // 74 for the button and 2 for the gap.
    proximoBotao_ += 76;
    return b;
}

// A descendant bound its own click handlers before this runs (its create calls this one first):
// they move into the two fields and the guarded callers take their place.
void TF_Print_Form5::FormCreate() {
    ui::Application::ProcessMessages();
    // Must run once per form: a second run would store the guarded caller as the descendant's
    // handler, and a click would then meet its own guard and abort.
    EventoVisualizaFilho = std::move(B_Visualiza->OnClick);
    EventoImprimeFilho = std::move(B_Imprime->OnClick);
    B_Visualiza->OnClick = [this] { ChamaVisualiza(); };
    B_Imprime->OnClick = [this] { ChamaImprime(); };
    BotaoClicado = false;
}

namespace {

// Runs a descendant's handler once at a time: a click that arrives while one runs (a double
// click, a click from inside the handler's own modal preview) aborts silently.
void Guarded(ui::Form& form, bool& clicado, const ui::NotifyEvent& handler) {
    form.SetActiveControl(nullptr);  // pending edits are taken first
    // Thrown before the try block, so a refused click does not itself clear the flag of the one
    // still running.
    if (clicado) throw core::Abort();
    clicado = true;
    try {
        if (handler) handler();
    } catch (...) {
        // Cleared on failure too, otherwise both buttons would refuse later clicks.
        clicado = false;
        throw;
    }
    clicado = false;
}

}  // namespace

// Shares its flag with ChamaImprime, so printing is also refused while a preview runs.
void TF_Print_Form5::ChamaVisualiza() { Guarded(*this, BotaoClicado, EventoVisualizaFilho); }

void TF_Print_Form5::ChamaImprime() { Guarded(*this, BotaoClicado, EventoImprimeFilho); }

void TF_Print_Form5::FormShow() {}
void TF_Print_Form5::B_VisualizaClick() {}
void TF_Print_Form5::B_ImprimeClick() {}

void TF_Print_Form5::FormKeyPress(char16_t& key) {
    if (key == u'\r') EnterAsTab(key);
}

void TF_Print_Form5::B_ConfiguraClick() { ui::PrinterSetup(Impressora); }

void TF_Print_Form5::B_SairClick() { Close(); }

void TF_Print_Form5::ToolButton6Click() { Close(); }

ui::Component* DonoDosFormularios(const ui::Component* form) {
    ui::Application* app = AplicacaoBiblioteca();
    // Prefers the library's application and falls back on the one the form belongs to.
    return app ? app : ui::Application::Of(form);
}

void TF_Print_Form5::Preview(ui::Component* /*sender*/, report::Report& relatorio) {
    VisualizaRelatorio(relatorio, DonoDosFormularios(this));
}
