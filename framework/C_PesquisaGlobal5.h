// `TF_PesquisaGlobal5`: the shared search dialog. `Open` wraps the caller's statement as
// "SELECT * FROM (" ... ")" above the two marker lines, lets the user search one column (the
// typed text always a bound parameter) and order by a clicked title, and returns one column of
// the chosen row, or Null when cancelled. A search that finds exactly one row closes the dialog
// with that row.
#pragma once
#include <utility>
#include <vector>
#include <string>
#include <utility>
#include <vector>

#include "framework/SearchCondition.h"
#include "framework/ToolBar.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal5 : public ui::Form {
public:
    TF_PesquisaGlobal5(ui::Component* owner, std::string name = "F_PesquisaGlobal5");
    std::string ClassName() const override { return "TF_PesquisaGlobal5"; }

    // Components
    db::Query Query{"Data_Base"};
    ui::DataSource* DataSource1;
    ui::Panel* Panel_ToolBar;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::ComboBox* ComboBox1;
    ui::Label* Label2;
    ui::ComboBox* ComboBox2;
    ui::Label* Label3;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::Grid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    // SQL, 1-based result column, result (Null when cancelled), column to order by at opening
    // (may be empty), style, 1-based default comparison and default search column.
    void Open(const std::string& sql, int resultColumn, core::Variant& result, const std::string& orderColumn,
              pgStyle style, int defaultComparison, int defaultColumn);
    // The same over a statement with named parameters: each value is bound, and stays bound
    // while the user searches and orders the rows; a name the statement does not hold is
    // ignored, so one set of values serves statements built in several forms.
    using Binds = std::vector<std::pair<std::string, core::Variant>>;
    void Open(const std::string& sql, const Binds& binds, int resultColumn, core::Variant& result,
              const std::string& orderColumn, pgStyle style, int defaultComparison, int defaultColumn);

    static framework::Predicate Predicado(const std::string& comparison, const std::string& value) {
        return framework::Predicado(comparison, value);
    }

    // Handlers
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(ui::GridColumn* column);
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchKeyDown(ui::Word& key, ui::ShiftState shift);
    void Word_SearchChange();
    void FormShow();
    void QueryAfterOpen();

protected:
    // What the older dialog changes: its comparison list, whether ROWID is kept in the column
    // list and the grid, and whether a single hit closes the dialog.
    struct Flavour {
        const std::vector<std::string>* comparisons;
        bool keepRowid;
        bool closeOnSingleHit;
    };
    TF_PesquisaGlobal5(ui::Component* owner, std::string name, Flavour variant, const char* searchButton,
                       const char* searchCaption);
    void RunOpen(const std::string& sql, int resultColumn, core::Variant& result, const std::string& orderColumn,
                 pgStyle style, int defaultComparison, int defaultColumn, const Binds& binds = {});

private:
    void Build(const char* searchButton, const char* searchCaption);
    framework::SearchCase Casing() const;

    Flavour variant_;
    // The search the text was typed for (statement and search column): the shared instance
    // keeps its text only when opened again for the same one.
    std::string lastSearch_;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
