/*
 * Reuses the search dialog of its base class with another comparison list and button, and replaces
 * two handlers.
 */
#include "framework/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Component* owner, std::string name)
    : TF_PesquisaGlobal5(owner, std::move(name), {&framework::SearchComparisons2(), true, false}, "B_Pesquisa",
                         "&Pesquisar") {
    // The base class creates the button; this is a second pointer to it.
    B_Pesquisa = B_Localiza;
    OnShow = [this] { FormShow(); };
    DBGrid1->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { DBGrid1KeyDown(key, shift); };
}

void TF_PesquisaGlobal2::Open(const std::string& sql, int resultColumn, core::Variant& result, pgStyle style,
                              int defaultComparison, int defaultColumn) {
    RunOpen(sql, resultColumn, result, "", style, defaultComparison, defaultColumn);
}

void TF_PesquisaGlobal2::FormShow() {
    // RunOpen hides the panel holding this box in pgSingle style, hence the test.
    if (Word_Search->CanFocus()) SetActiveControl(Word_Search);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN) B_OK->Click();
}
