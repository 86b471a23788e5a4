// `TF_FiltroGlobal2`: the criteria filter of a list screen. The user writes criteria (connector,
// field, comparison, one or two values); on OK the list's WHERE block under
// "/* Clausula WHERE */" is rebuilt from them (values bound, never pasted), tried on a probe
// query, and only then the list's query gets the new statement, its own parameter values back,
// and reopens. The list screen copies its remembered criteria in and out around the call.
//
// The original showed one criterion per panel of a control grid; here the criteria are rows
// of a grid, the current one edited in the fields below it, with a small navigator.
#pragma once
#include <string>

#include "framework/CriteriaFilter.h"
#include "framework/ToolBar.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

class TF_FiltroGlobal2 : public ui::Form {
public:
    TF_FiltroGlobal2(ui::Component* owner, std::string name = "F_FiltroGlobal2");
    std::string ClassName() const override { return "TF_FiltroGlobal2"; }

    // Components
    db::Query Q_Criterio{"Data_base"};
    db::UpdateSql Upd_Criterio;
    ui::DataSource* DS_Criterio;
    db::Query QryTeste{"Data_Base"};
    ui::Panel* Panel_ToolBar;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Label* Label1;  // "Critério de Seleção"
    ui::Grid* DBCtrlGrid1;
    ui::Panel* Panel_Criterio;
    ui::Label* Label2;  // "Campo"
    ui::Label* Label3;  // "Operador"
    ui::Label* Label4;  // "Valor"
    ui::DBComboBox* DBComboBox3;  // CONECTOR
    ui::DBComboBox* DBComboBox1;  // CAMPO
    ui::DBComboBox* DBComboBox2;  // OPERADOR
    ui::DBEdit* DBEdit1;          // VALOR1
    ui::DBEdit* DBEdit2;          // VALOR2
    ui::Panel* DBNavigator1;
    ui::SpeedButton* NavAdiciona;
    ui::SpeedButton* NavExclui;
    ui::SpeedButton* NavAnterior;
    ui::SpeedButton* NavProximo;

    // Fields
    bool OK = false;
    std::string CampoDefault;

    // Runs the dialog over the list's query and, on OK with criteria that pass the probe,
    // changes and reopens it.
    void Filtro(db::Query& lista);
    // The probe: true when the statement (with its no-row condition) opens.
    bool TestaCriterio(db::Query& query, const framework::SqlLines& linhas,
                       const std::vector<framework::BoundValue>& valores);

    // Handlers
    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert();
    void DBEdit1Click();
    void DBEdit2Click();
    void DBComboBox2Change();

    // The criteria rows, trimmed, in order.
    std::vector<framework::Criterion> Criterios();

private:
    db::Query* lista_ = nullptr;
    framework::KeptParams ParametersValues;
};

// The criteria buffer's statement: no row from the server, rows are added locally.
void PreparaCriterios(db::Query& criterios, db::UpdateSql& upd);
// `CopiaCriterios`: the target is reopened and gets a copy of every source row.
void CopiaCriterios(db::DataSet& origem, db::DataSet& destino);

extern TF_FiltroGlobal2* F_FiltroGlobal2;
