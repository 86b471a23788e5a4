// `TF_EntryGrid5`: the base of every list screen: a grid over the cached-update query
// `MainTable`, a tool strip to create, change, delete, find, filter, print and leave, the
// session's record rights applied to it, the criteria filter and ordering by a clicked title.
//
// A descendant gives `MainTable` its SQL before the base show handler runs. The SQL is a
// complete statement followed by the marker lines, nothing after them but ORDER BY:
//
//     SELECT * FROM (SELECT ... FROM ... WHERE <the list's own conditions>)
//     /* Clausula WHERE */
//     /* Clausula ORDER BY */
//     ORDER BY "CODIGO"
//
// The filter writes "WHERE ..." under the first marker. A statement with a WHERE (or a grouping,
// a set operator) of its own, like the order list's, is made a sub-select by the filter itself,
// so its criteria compare the statement's result columns.
// Title clicks replace everything from the ORDER BY marker on.
#pragma once
#include <string>

#include "framework/C_FiltroGlobal2.h"
#include "framework/ToolBar.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Translation.h"

class TF_EntryGrid5 : public ui::Form {
public:
    TF_EntryGrid5(ui::Component* owner, std::string name = "F_EntryGrid5");
    ~TF_EntryGrid5() override;
    std::string ClassName() const override { return "TF_EntryGrid5"; }

    // Components
    db::Query MainTable{"Data_Base"};
    db::UpdateSql UPD_MainTable;
    ui::DataSource* DS_MainTable;
    db::Query Q_Criterio_Filtro2{"Data_base"};
    db::UpdateSql Upd_Criterio;
    ui::Panel* Panel_ToolBar;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Pesquisa_Principal;
    ui::SpeedButton* B_Filtro;
    ui::SpeedButton* B_Print;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    ui::MenuItem* N1;
    ui::MenuItem* Filtro1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;
    ui::TextTable* siLang_F_EntryGrid5;

    // Fields
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid the listing prints; a descendant sets the one it shows.
    ui::Grid* Grid = nullptr;
    ui::Grid* cxGridTV = nullptr;
    ui::Grid* cxGridBandTV = nullptr;

    void Ativa_Desativa_Botoes();

    // Handlers
    void FormCreate();
    void FormShow();
    void FormClose(ui::CloseAction& action);
    void FormDestroy();
    void FormKeyPress(char16_t& key);
    void MainTableAfterOpen();
    void MainTableAfterPost();
    void MainTableAfterDelete();
    void B_AlteraClick();
    void B_ExcluiClick();
    void B_LocalizaClick();
    void B_FiltroClick();
    void B_PrintClick();
    void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();
    // Title-click ordering of the grid's query by a column.
    void CliqueTitulo(ui::Grid* grid, ui::GridColumn* column);
    void CliqueTituloCxGrid(const std::string& viewName, ui::GridColumn* column);
};
