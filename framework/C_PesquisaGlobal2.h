// `TF_PesquisaGlobal2`: the earlier search dialog, created at load and opened by no screen. It
// searches like `TF_PesquisaGlobal5` but has no order column at opening, lists "Contendo"
// first, keeps ROWID in its column list and grid, never closes by itself after a search, and
// takes Enter in the grid as OK.
#pragma once
#include "framework/C_PesquisaGlobal5.h"

class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
public:
    TF_PesquisaGlobal2(ui::Component* owner, std::string name = "F_PesquisaGlobal2");
    std::string ClassName() const override { return "TF_PesquisaGlobal2"; }

    ui::SpeedButton* B_Pesquisa;  // the search button ("&Pesquisar")

    void Open(const std::string& sql, int resultColumn, core::Variant& result, pgStyle style,
              int defaultComparison, int defaultColumn);

    void FormShow();
    void DBGrid1KeyDown(ui::Word& key, ui::ShiftState shift);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
