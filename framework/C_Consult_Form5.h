// TF_Consult_Form5: the base of inquiry screens: "&Localizar", "&Detalhes", "&Imprime" and the
// hidden "&Gráfico" for descendants to bind, a printer choice, and ordering a grid's query by a
// clicked column title.
#pragma once
#include <string>
#include "frame/C_Form5.h"

namespace ui {
class Grid;
class GridColumn;
}  // namespace ui

class TF_Consult_Form5 : public TF_Single_Form5 {
public:
    TF_Consult_Form5(ui::Component* owner, std::string name = "F_Consult_Form5");
    std::string ClassName() const override { return "TF_Consult_Form5"; }

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;
    // The printer chosen in the printer dialog (PrintDialog1); empty: the system's default.
    std::string Impressora;

    // Takes the focus from the form's controls (their pending edits); descendants re-query.
    void B_LocalizaClick();
    void PrintDialog1Execute();
    // Orders the query behind the grid by the column's field and reopens it; a statement
    // without an ORDER BY marker also gets the WHERE marker.
    void CliqueTitulo(ui::Grid& grid, ui::GridColumn* column);
};
