// `TF_DetailGrid5`: the base of every record editor. The editor does not own its data: the
// screen that opens it hands over one of its cached-update queries, and the editor inserts
// into, edits, shows or deletes that query's current row. Saving posts, applies the cached
// updates, runs the commit hook and commits in one transaction on "Data_Base"; any failure
// rolls back, puts the row back into editing and passes on to the error form. A save inside a
// transaction the caller opened posts and applies within it and leaves commit or rollback to it.
//
// Rights come from the server package at each opening: without the update right the editor
// opens locked (read-only); without the insert right "&Novo" is disabled and refused; without
// the delete right ExcluiRegistro refuses.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/ReadOnlyLock.h"
#include "framework/ToolBar.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Translation.h"

class TF_DetailGrid5 : public ui::Form {
public:
    TF_DetailGrid5(ui::Component* owner, std::string name = "F_DetailGrid5");
    std::string ClassName() const override { return "TF_DetailGrid5"; }

    // Components
    ui::Panel* Panel_ToolBar;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* N1;
    ui::MenuItem* Sair1;
    ui::PopupMenu* PopupMenu2;  // for descendants' grids; the base binds nothing to it
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    ui::TextTable* siLang_F_DetailGrid5;

    // Fields
    db::Query* MainTable = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    ui::Control* FirstTabField = nullptr;
    std::function<void(bool deleting)> OnCommit;
    std::function<void()> OnCancel;
    bool SaveObjectsNow = false;

    // Opening operations: the caller creates the editor, calls one, and releases the editor.
    void NovoRegistro(db::Query& query);
    void AlteraRegistro(db::Query& query);
    void ConsultaRegistro(db::Query& query);
    void ExcluiRegistro(db::Query& query, bool ask, int answer);

    // Data operations
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    // Reads the edited record again by its key (another user's save), whatever search brought
    // it, puts it back into editing and runs the screen's opening steps again (the after-scroll
    // and show handlers); what this screen changed is dropped. A record no longer stored closes
    // the screen with the message a save gives.
    void RecarregaRegistro();
    // After a block of the screen's own committed changes to the record: what is stored is taken
    // as read, so only another session's change is ever refused as one. The screen's unsaved
    // changes stay.
    void RelerRegistro();
    // Other datasets the screen edits besides MainTable (the close question counts their
    // changes; OnCommit saves them, Cancela drops them).
    std::vector<db::DataSet*> OutrasTabelas;
    // The screen has opened its record (or started a new one in the same run): what it wrote so
    // far is its own, no change the close question asks about.
    void Aberto();

    // Handlers
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(ui::CloseAction& action);
    // FormClose after the focused edit's exit ran: the question about unsaved changes.
    void PerguntaAoFechar(ui::CloseAction& action);
    void FormKeyPress(char16_t& key);
    void B_NovoClick();
    void B_GravaClick();
    void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();
    // Title-click ordering of a grid's query; no screen binds it.
    void CliqueTitulo(db::Query& query, const std::string& fieldName);

    // Whether the read-only lock holds saved states (the form is locked).
    bool Locked() const { return !savedObjects_.Empty(); }

private:
    void LeDireitos();
    void AplicaDireitoInclusao();
    void DesfazBloqueio();
    void Bloqueia();
    // Runs the record's change and applies it. Without an open transaction it starts one, commits
    // it, and on an error rolls it back; inside a caller's transaction it leaves the ending to the
    // caller. On an error it runs `recover` and lets the error go on.
    bool AlteradoPeloUsuario() const;
    void AplicaEmTransacao(const std::function<void()>& change, bool deleting, const std::function<void()>& recover);

    framework::ReadOnlyLock savedObjects_;
    ui::NotifyEvent savedOnShow_;
};
