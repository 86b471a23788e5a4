#include "framework/C_DetailGrid5.h"

#include "frame/U_ORVEK.h"
#include "framework/RecordRights.h"
#include "framework/SqlMarkers.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"

namespace {

bool Editing(const db::DataSet& d) {
    return d.State() == db::DataSetState::Insert || d.State() == db::DataSetState::Edit;
}

// Every component below `owner`, depth first in order of creation (menu items belong to their
// menus, the menus to the form).
template <class F>
void WalkComponents(const ui::Component* owner, F&& visit) {
    for (ui::Component* c : owner->OwnedComponents()) {
        visit(c);
        WalkComponents(c, visit);
    }
}

}  // namespace

TF_DetailGrid5::TF_DetailGrid5(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    KeyPreview = true;
    Position = ui::Position::ScreenCenter;
    SetBorderStyle(ui::BorderStyle::Single);

    framework::ToolStrip strip = framework::MakeToolStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.bar;
    B_Novo = framework::AddToolButton(this, ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = framework::AddToolButton(this, ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
    B_Sair = framework::AddToolButton(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela");

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Novo1 = new ui::MenuItem(PopupMenu1, "Novo1", "&Novo", ui::TextToShortCut("Ins"));
    Grava1 = new ui::MenuItem(PopupMenu1, "Grava1", "&Grava", ui::TextToShortCut("Ctrl+S"));
    N1 = new ui::MenuItem(PopupMenu1, "N1", "-");
    Sair1 = new ui::MenuItem(PopupMenu1, "Sair1", "&Sair", ui::TextToShortCut("Esc"));
    ui::SetPopupMenu(this, PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    Adiciona1 = new ui::MenuItem(PopupMenu2, "Adiciona1", "&Adiciona", ui::TextToShortCut("Ins"));
    Modifica1 = new ui::MenuItem(PopupMenu2, "Modifica1", "&Modifica", ui::TextToShortCut("Enter"));
    Exclui1 = new ui::MenuItem(PopupMenu2, "Exclui1", "&Exclui", ui::TextToShortCut("Ctrl+Del"));

    siLang_F_DetailGrid5 = new ui::TextTable(this, "siLang_F_DetailGrid5");
    siLang_F_DetailGrid5->Add("IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?",
                                        "Do you delete record?"});
    siLang_F_DetailGrid5->Add("IDS_1", {"Dados alterados. Deseja gravar o registro?",
                                        "Desea gravar el registro?", "Do you save record?"});
    siLang_F_DetailGrid5->Bind(B_Novo, {"&Novo", "&Nuevo", "&New"});
    siLang_F_DetailGrid5->Bind(B_Sair, {"&Sair", "&Salir", "E&xit"});
    siLang_F_DetailGrid5->Bind([this](const std::string& t) { Novo1->SetCaption(t); }, {"&Novo", "&Nuevo", "&New"});
    siLang_F_DetailGrid5->Bind([this](const std::string& t) { Sair1->SetCaption(t); }, {"&Sair", "&Salir", "E&xit"});
    siLang_F_DetailGrid5->Bind([this](const std::string& t) { Adiciona1->SetCaption(t); }, {"&Adiciona", "&Añade", "&Adds"});
    siLang_F_DetailGrid5->Bind([this](const std::string& t) { Exclui1->SetCaption(t); }, {"&Exclui", "&Borra", "&Delete"});

    OnOpened = [this] { Aberto(); };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    Novo1->OnClick = [this] { Novo1Click(); };
    Grava1->OnClick = [this] { Grava1Click(); };
    Sair1->OnClick = [this] { Sair1Click(); };
}

// ---- Opening operations

void TF_DetailGrid5::NovoRegistro(db::Query& query) {
    MainTable = &query;
    LeDireitos();
    DesfazBloqueio();
    AplicaDireitoInclusao();
    if (NO_Insert) {
        framework::ShowRightRefused("incluir registro");
        return;
    }
    Novo();
    ShowModal();
    if (Editing(*MainTable)) MainTable->Cancel();
}

void TF_DetailGrid5::AlteraRegistro(db::Query& query) {
    MainTable = &query;
    LeDireitos();
    if (!OnShow && savedOnShow_) OnShow = savedOnShow_;
    // A locked editor stays locked, "&Novo" included, until the next NovoRegistro.
    if (!Locked()) AplicaDireitoInclusao();
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    if (Editing(*MainTable)) MainTable->Cancel();
}

void TF_DetailGrid5::ConsultaRegistro(db::Query& query) {
    MainTable = &query;
    const bool grava = B_Grava->Enabled(), novo = B_Novo->Enabled();
    const bool grava1 = Grava1->Enabled(), novo1 = Novo1->Enabled();
    B_Grava->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Grava1->SetEnabled(false);
    Novo1->SetEnabled(false);
    auto restore = [&] {
        B_Grava->SetEnabled(grava);
        B_Novo->SetEnabled(novo);
        Grava1->SetEnabled(grava1);
        Novo1->SetEnabled(novo1);
    };
    try {
        ShowModal();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TF_DetailGrid5::ExcluiRegistro(db::Query& query, bool ask, int answer) {
    MainTable = &query;
    LeDireitos();
    if (NO_Delete) {
        framework::ShowRightRefused("excluir registro");
        return;
    }
    if (ask)
        answer = ui::MessageDlg(siLang_F_DetailGrid5->Text("IDS_0"), ui::MsgDlgType::Confirmation, ui::mbYesNo);
    if (answer != ui::mrYes) return;

    AplicaEmTransacao([this] { MainTable->Delete(); }, true, [this] { Cancela(); });
}

// ---- Data operations

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Grava() {
    try {
        AplicaEmTransacao([this] { MainTable->Post(); }, false, [this] {
            try {
                Altera();
            } catch (const std::exception&) {
                // The save's own error is the one the user must see.
            }
        });
    } catch (const core::DatabaseError& e) {
        if (e.code() != db::kRowChanged) throw;
        // Another user saved the record after it was read: nothing was written. The user either
        // takes what is stored now (dropping this screen's changes) or keeps the changes on the
        // screen to look at them.
        if (ui::MessageDlg(std::string(e.what()) + "\n\nRecarregar o registro agora? As alterações desta tela serão descartadas.",
                           ui::MsgDlgType::Warning, ui::mbYesNo) == ui::mrYes)
            RecarregaRegistro();
        throw core::Abort();
    }
}

void TF_DetailGrid5::RecarregaRegistro() {
    // The list's search plays no part: the record is read by its key, and the editor stays on it.
    MainTable->CancelUpdates();
    for (db::DataSet* d : OutrasTabelas)
        if (d->Active()) d->Cancel();
    if (!MainTable->RefreshRecord(false)) {
        ui::MessageDlg(MainTable->UpdateObject ? MainTable->UpdateObject->RowGoneMessage(*MainTable)
                                               : std::string("O registro foi excluído por outro usuário depois de lido."),
                       ui::MsgDlgType::Warning, ui::mbOK);
        Close();
        return;
    }
    Altera();
    // The same steps as opening the record, so the screen shows what opening it afresh shows.
    if (MainTable->AfterScroll) MainTable->AfterScroll(*MainTable);
    if (OnShow) OnShow();
    Aberto();
}

void TF_DetailGrid5::RelerRegistro() {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty() || !MainTable->UpdateObject) return;
    // A record gone meanwhile is left as it is: its save says so.
    MainTable->RefreshRecord(true);
}

void TF_DetailGrid5::Aberto() {
    if (MainTable && MainTable->Active()) MainTable->ForgetUserMarks();
    for (db::DataSet* d : OutrasTabelas)
        if (d->Active()) d->ForgetUserMarks();
}

bool TF_DetailGrid5::AlteradoPeloUsuario() const {
    if (MainTable->UserChanged()) return true;
    for (const db::DataSet* d : OutrasTabelas)
        if (d->UserChanged()) return true;
    return false;
}

void TF_DetailGrid5::AplicaEmTransacao(const std::function<void()>& change, bool deleting,
                                       const std::function<void()>& recover) {
    db::Database& database = MainTable->GetDatabase();
    // Inside a caller's transaction (an item deletion, a refresh inside an item save) the caller
    // owns its ending: committing or rolling it back here would end the caller's work early.
    const bool propria = !database.InTransaction();
    if (propria) database.StartTransaction();
    try {
        change();
        MainTable->ApplyUpdates();
        if (OnCommit) OnCommit(deleting);
        // A hook may have committed by itself.
        if (propria && database.InTransaction()) database.Commit();
    } catch (...) {
        if (propria && database.InTransaction()) database.Rollback();
        recover();
        throw;
    }
    MainTable->CommitUpdates();
}

void TF_DetailGrid5::Cancela() {
    MainTable->CancelUpdates();
    for (db::DataSet* d : OutrasTabelas)
        if (d->Active()) d->Cancel();
}

void TF_DetailGrid5::ExecutaOnExit() {
    ui::Control* focused = ActiveControl();
    ui::NotifyEvent exitHandler;
    if (focused && focused->ClassName() == "TDBEdit") {
        exitHandler = focused->OnExit;
        focused->OnExit = nullptr;
    }
    auto giveBack = [&] {
        if (!focused) return;
        if (exitHandler) focused->OnExit = exitHandler;
        if (focused->CanFocus()) SetActiveControl(focused);
    };
    try {
        SetActiveControl(nullptr);
        if (exitHandler) exitHandler();
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

// ---- Handlers

void TF_DetailGrid5::FormCreate() {
    OnCommit = [](bool) {};
    OnCancel = [] {};
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow() {
    framework::ArrangeToolBar(ToolBar1);
    if (FirstTabField && FirstTabField->CanFocus()) SetActiveControl(FirstTabField);
}

void TF_DetailGrid5::FormActivate() {
    if (SaveObjectsNow) Bloqueia();
}

void TF_DetailGrid5::FormClose(ui::CloseAction& action) {
    if (!MainTable || NO_Update) return;
    bool editando = Editing(*MainTable);
    for (const db::DataSet* d : OutrasTabelas) editando = editando || (d->Active() && Editing(*d));
    if (editando) ExecutaOnExit();
    PerguntaAoFechar(action);
}

void TF_DetailGrid5::PerguntaAoFechar(ui::CloseAction& action) {
    if (!MainTable || NO_Update) return;
    if (!MainTable->CachedUpdates) return;
    // Asked when leaving would lose a change made since the screen opened, by the user's keys or
    // by a handler the user's action ran; what the screen wrote while opening, the program's own
    // rewrites outside any action of the user's and what a save already stored ask nothing.
    if (!AlteradoPeloUsuario()) return;
    switch (ui::MessageDlg(siLang_F_DetailGrid5->Text("IDS_1"), ui::MsgDlgType::Confirmation, ui::mbYesNoCancel)) {
        case ui::mrYes:
            Grava();
            break;
        case ui::mrNo:
            Cancela();
            break;
        default:
            action = ui::CloseAction::None;
            break;
    }
}

void TF_DetailGrid5::FormKeyPress(char16_t& key) { EnterAsTab(key); }

void TF_DetailGrid5::B_NovoClick() {
    if (NO_Insert) {
        framework::ShowRightRefused("incluir registro");
        return;
    }
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) OnShow();
    Aberto();
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::B_SairClick() { Close(); }

void TF_DetailGrid5::Novo1Click() { B_Novo->Click(); }

void TF_DetailGrid5::Grava1Click() { B_Grava->Click(); }

void TF_DetailGrid5::Sair1Click() { B_Sair->Click(); }

void TF_DetailGrid5::CliqueTitulo(db::Query& query, const std::string& fieldName) {
    ui::WaitCursor wait;
    framework::OrderByTitleDetail(query.SQL(), fieldName);
    query.Open();
}

// ---- Rights and the read-only lock

void TF_DetailGrid5::LeDireitos() {
    framework::RecordRights r = framework::ReadRecordRights();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

void TF_DetailGrid5::AplicaDireitoInclusao() {
    B_Novo->SetEnabled(!NO_Insert);
    Novo1->SetEnabled(!NO_Insert);
}

void TF_DetailGrid5::DesfazBloqueio() {
    if (savedOnShow_ && !OnShow) OnShow = savedOnShow_;
    savedOnShow_ = nullptr;
    savedObjects_.Restore();
    SaveObjectsNow = false;
}

void TF_DetailGrid5::Bloqueia() {
    Show();
    // The show logic must not run again while the form is locked.
    if (OnShow) savedOnShow_ = OnShow;
    OnShow = nullptr;
    WalkComponents(this, [this](ui::Component* c) {
        const std::string kind = c->ClassName();
        if (kind == "TSpeedButton" && c != B_Sair) {
            auto* b = static_cast<ui::SpeedButton*>(c);
            savedObjects_.Lock(c, kind, {[b] { return b->Enabled(); }, [b](bool v) { b->SetEnabled(v); }}, false);
        } else if (kind == "TMenuItem" && c != Sair1) {
            auto* m = static_cast<ui::MenuItem*>(c);
            savedObjects_.Lock(c, kind, {[m] { return m->Enabled(); }, [m](bool v) { m->SetEnabled(v); }}, false);
        } else if (kind == "TDBGrid") {
            auto* g = dynamic_cast<ui::Grid*>(c);
            savedObjects_.Lock(c, kind, {[g] { return g->ReadOnly(); }, [g](bool v) { g->SetReadOnly(v); }}, true);
        }
    });
    SaveObjectsNow = false;
}
