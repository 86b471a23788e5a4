// `TF_PesquisaGlobal`: the oldest search dialog, created at load and opened by no screen. The
// caller prepares `Query` (its statement with the parameter :WordSearch), `ResultField`
// (1-based) and `WordSearch`, then calls `Open`; after OK every column of the chosen row can
// be read with `GetResults`.
#pragma once
#include <string>
#include <vector>

#include "framework/ToolBar.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

class TF_PesquisaGlobal : public ui::Form {
public:
    TF_PesquisaGlobal(ui::Component* owner, std::string name = "F_PesquisaGlobal");
    std::string ClassName() const override { return "TF_PesquisaGlobal"; }

    db::Query Query{"Data_Base"};
    ui::DataSource* DataSource1;
    ui::Panel* Panel_ToolBar;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Pesquisa;
    ui::Panel* Panel1;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioConteudo;
    ui::RadioButton* RadioIniciado;
    ui::RadioButton* RadioFinalizado;
    ui::Grid* DBGrid1;

    int ResultField = 1;
    bool WordSearch = false;

    void Open(core::Variant& result);
    core::Variant GetResults(int index) const;

    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(ui::GridColumn* column);
    void QueryAfterOpen();

private:
    std::vector<core::Variant> results_;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
