#include "framework/C_Consult_Form5.h"

#include <QApplication>
#include "framework/SqlMarkers.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

TF_Consult_Form5::TF_Consult_Form5(ui::Component* owner, std::string name) : TF_Single_Form5(owner, std::move(name)) {
    B_Localiza = AddToolBarButton("B_Localiza", "&Localizar");
    B_Localiza->SetHint("Localiza um registro");
    b_detalhe = AddToolBarButton("b_detalhe", "&Detalhes");
    b_detalhe->SetHint("Exibir detalhes do item selecionado");
    b_imprime = AddToolBarButton("b_imprime", "&Imprime");
    b_imprime->SetHint("Imprimir os dados da consulta");
    b_grafico = AddToolBarButton("b_grafico", "&Gráfico");
    b_grafico->Hide();

    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
}

void TF_Consult_Form5::B_LocalizaClick() { SetActiveControl(nullptr); }

void TF_Consult_Form5::PrintDialog1Execute() { ui::PrinterSetup(Impressora); }

void TF_Consult_Form5::CliqueTitulo(ui::Grid& grid, ui::GridColumn* column) {
    auto* query = dynamic_cast<db::Query*>(grid.DataSet());
    if (!query || !column) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        framework::OrderByTitleDetail(query->SQL(), column->FieldName);
        query->Open();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}
