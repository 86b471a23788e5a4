// The demo screens the framework tests run: a customer list over the demo table and its record
// editor, built the way business screens build on the bases.
#pragma once
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Grid.h"

namespace frameworktest {

// A record editor with two bound fields that also notes what the base does to it: how often UF was
// left, and what each commit hook call saw. Created without a data source, the fields start with
// none.
class TF_DemoClienteDetalhe : public TF_DetailGrid5 {
public:
    TF_DemoClienteDetalhe(ui::Component* owner, db::DataSource* source = nullptr)
        : TF_DetailGrid5(owner, "F_DemoClienteDetalhe") {
        SetCaption("Cliente");
        DBGrid1 = new ui::Grid(this, this, "DBGrid1");
        DBGrid1->SetBounds(8, 140, 300, 60);
        E_Nome = new ui::DBEdit(this, this, "E_Nome");
        E_Nome->SetBounds(8, 60, 300, 22);
        E_Nome->SetDataSource(source);
        E_Nome->SetDataField("NOME");
        E_Uf = new ui::DBEdit(this, this, "E_Uf");
        E_Uf->SetBounds(8, 90, 40, 22);
        E_Uf->SetDataSource(source);
        E_Uf->SetDataField("UF");
        E_Uf->OnExit = [this] { E_UfExit(); };
        SetActiveControl(E_Nome);
        OnCreate = [this] { FormCreate(); };
    }
    void FormCreate() {
        // The base's own creation step runs first, so nothing it sets up can replace the hook
        // assigned after it.
        TF_DetailGrid5::FormCreate();
        // Both lists get one entry per call, so the same index in each belongs to the same commit.
        // They are filled before the possible throw, which means a failed attempt is on record
        // too.
        OnCommit = [this](bool deleting) {
            commits.push_back(deleting);
            inTransaction.push_back(MainTable->GetDatabase().InTransaction());
            if (failHook) throw core::Exception("Falha no gancho");
        };
    }
    // A field rule: the state must have two letters.
    void E_UfExit() {
        ++ufExits;
        // With no table, or with the table only browsing, there is no edit to judge. The exit has
        // still been counted.
        if (!MainTable || MainTable->State() == db::DataSetState::Browse) return;
        // Anything but a length of two is refused, so an empty state fails as well.
        if (MainTable->FieldByName("UF").AsString().size() != 2) {
            ui::MessageDlg("UF inválida!", ui::MsgDlgType::Warning, ui::mbOK);
            // The user has already read the message, and the Abort stops the action that was
            // leaving the field.
            throw core::Abort();
        }
    }

    ui::Grid* DBGrid1;
    ui::DBEdit* E_Nome;
    ui::DBEdit* E_Uf;
    std::vector<bool> commits;
    std::vector<bool> inTransaction;
    bool failHook = false;
    int ufExits = 0;
};

class TF_DemoCliente : public TF_EntryGrid5 {
public:
    explicit TF_DemoCliente(ui::Component* owner) : TF_EntryGrid5(owner, "F_DemoCliente") {
        SetCaption("Clientes");
        DBGrid1 = new ui::Grid(this, this, "DBGrid1");
        DBGrid1->SetAlign(ui::Align::Client);
        DBGrid1->SetReadOnly(true);
        DBGrid1->AddColumn("colCodigo", "CODIGO", "Código", 60);
        DBGrid1->AddColumn("colNome", "NOME", "Nome", 200);
        DBGrid1->AddColumn("colUf", "UF", "UF", 40);
        DBGrid1->AddColumn("colLimite", "LIMITE", "Limite", 90);
        DBGrid1->AddColumn("colCadastro", "CADASTRO", "Cadastro", 90);
        DBGrid1->SetDataSource(DS_MainTable);
        // Hands the base the grid that this screen built for itself.
        Grid = DBGrid1;

        // The statement's own SELECT sits in a sub-select, so that a WHERE and an ORDER BY can be
        // put under the markers whatever the inner text holds.
        MainTable.SQL().setText(
            "SELECT * FROM (SELECT CODIGO, NOME, UF, LIMITE, CADASTRO FROM ORVEK_VEN.CLIENTE_DEMO)\n"
            "/* Clausula WHERE */\n"
            "/* Clausula ORDER BY */\n"
            "ORDER BY \"CODIGO\"");
        // The row is found by the key as it was read, and CODIGO is not among the fields written,
        // so an edit cannot move a record to another key.
        UPD_MainTable.ModifySQL.setText(
            "UPDATE ORVEK_VEN.CLIENTE_DEMO SET NOME = :NOME, UF = :UF, LIMITE = :LIMITE, CADASTRO = :CADASTRO\n"
            "WHERE CODIGO = :OLD_CODIGO");
        UPD_MainTable.InsertSQL.setText(
            "INSERT INTO ORVEK_VEN.CLIENTE_DEMO (CODIGO, NOME, UF, LIMITE, CADASTRO)\n"
            "VALUES (:CODIGO, :NOME, :UF, :LIMITE, :CADASTRO)");
        UPD_MainTable.DeleteSQL.setText("DELETE FROM ORVEK_VEN.CLIENTE_DEMO WHERE CODIGO = :OLD_CODIGO");

        // B_Novo goes straight to the editor. The other three button handlers run the base's
        // handler of the same name first, and if that throws, no editor or search opens.
        B_Novo->OnClick = [this] { B_NovoClick(); };
        B_Altera->OnClick = [this] { B_AlteraClick(); };
        B_Exclui->OnClick = [this] { B_ExcluiClick(); };
        B_Localiza->OnClick = [this] { B_LocalizaClick(); };
        DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { CliqueTitulo(DBGrid1, c); };
    }

    void B_NovoClick() { RunEditor([this](TF_DemoClienteDetalhe& e) { e.NovoRegistro(MainTable); }); }
    void B_AlteraClick() {
        TF_EntryGrid5::B_AlteraClick();
        RunEditor([this](TF_DemoClienteDetalhe& e) { e.AlteraRegistro(MainTable); });
    }
    void B_ExcluiClick() {
        TF_EntryGrid5::B_ExcluiClick();
        RunEditor([this](TF_DemoClienteDetalhe& e) { e.ExcluiRegistro(MainTable, true, 0); });
    }
    // Finds a customer through the search dialog and goes to its row.
    void B_LocalizaClick() {
        TF_EntryGrid5::B_LocalizaClick();
        // The dialog hands the chosen key back through this variable. While it is null the list
        // stays on its row.
        core::Variant codigo;
        F_PesquisaGlobal5->Open("SELECT CODIGO, NOME FROM ORVEK_VEN.CLIENTE_DEMO", 1, codigo, "", pgWordSearch, 3, 2);
        if (!codigo.isNull()) MainTable.Locate("CODIGO", codigo);
    }

    // Set only while RunEditor is at work, and null the rest of the time.
    TF_DemoClienteDetalhe* F_DemoClienteDetalhe = nullptr;
    ui::Grid* DBGrid1;

private:
    template <class F>
    void RunEditor(F&& operation) {
        F_DemoClienteDetalhe = ui::CreateForm<TF_DemoClienteDetalhe>(this, DS_MainTable);
        try {
            operation(*F_DemoClienteDetalhe);
        } catch (...) {
            // Without this step a failed operation would leave the editor alive and the pointer
            // set. The error is then passed on unchanged.
            F_DemoClienteDetalhe->Free();
            F_DemoClienteDetalhe = nullptr;
            throw;
        }
        F_DemoClienteDetalhe->Free();
        F_DemoClienteDetalhe = nullptr;
    }
};

}  // namespace frameworktest
