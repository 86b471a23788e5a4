// `TF_LiberacaoPreco`: the price-release list ("Liberação de Preço") over
// ORVEK_VEN.LIBERACAO_PRECO for one company. In order entry it is never shown: the order editor
// creates it hidden with itself, re-queries it for the order's company and runs its release
// editor (`TF_LiberacaoPrecoDetalhe`, created with the list) on one of its rows. Its save checks
// are the release rules (LiberacaoPrecoRegras.h).
//
// `TCF_LiberacaoPreco` carries the layout only: grid, company combo, the list query and its
// update object.
#pragma once
#include <string>

#include "framework/C_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

class TF_LiberacaoPrecoDetalhe;

namespace liberacao_preco_sql {
extern const char* const MainTable;
extern const char* const UPD_MainTable_Insert;
extern const char* const UPD_MainTable_Modify;
extern const char* const UPD_MainTable_Delete;
extern const char* const Q_Empresa;
extern const char* const Q_Parametros;
extern const char* const Q_UltimaLiberacao;
}  // namespace liberacao_preco_sql

class TCF_LiberacaoPreco : public TF_EntryGrid5 {
public:
    TCF_LiberacaoPreco(ui::Component* owner, std::string name);
    std::string ClassName() const override { return "TCF_LiberacaoPreco"; }

    db::Query Q_Empresa{"Data_Base"};
    ui::DataSource* DS_Empresa;
    db::Query Q_Parametros{"Data_Base"};
    ui::Label* lblEmpresa;
    ui::LookupComboBox* DBLookupComboBox1;
    ui::SpeedButton* SpeedButton1;  // "Planilha de Liberação"
    ui::Grid* DBGrid1;
};

class TF_LiberacaoPreco : public TCF_LiberacaoPreco {
public:
    explicit TF_LiberacaoPreco(ui::Component* owner);
    ~TF_LiberacaoPreco() override;
    std::string ClassName() const override { return "TF_LiberacaoPreco"; }

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void B_LocalizaClick();
    // The shared click of B_Novo, B_Altera, B_Exclui and the grid's double click.
    void B_NovoClick(ui::Control* sender);
    void MainTableAfterInsert();
    void MainTableAfterOpen();
    void MainTableBeforePost();
    void DBLookupComboBox1CloseUp();
    void DBGrid1TitleClick(ui::GridColumn* column);
    void B_PrintClick();
    void SpeedButton1Click();

    // tabela_preco_descentralizada of the sales parameters: price tables belong to companies.
    bool TabelaPrecoDescentralizada();
    // The company the combo stands on.
    core::Variant EmpresaSelecionada();

private:
    void AbreParametros();
};

extern TF_LiberacaoPreco* F_LiberacaoPreco;
