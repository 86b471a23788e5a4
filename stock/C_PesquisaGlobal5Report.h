// TF_PesquisaGlobal5Report: the library's search dialog over a caller's statement, returning
// the result column of one or several chosen rows, with an optional active-flag filter.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "frame/C_Form5.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

struct TParametrosPesquisa {
    std::string Sql;
    core::Variant ResultField = core::Variant(std::int64_t{1});
    core::Variant DefaultField = core::Variant(std::int64_t{2});
    core::Variant DefaultOperator = core::Variant(std::int64_t{3});
    std::string nomeCampoAtivo;
    int Style = 1;  // word search; Open always offers it
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public ui::Form {
public:
    TF_PesquisaGlobal5Report(ui::Component* owner, std::string name = "F_PesquisaGlobal5Report");
    std::string ClassName() const override { return "TF_PesquisaGlobal5Report"; }

    TParametrosPesquisa parametrosPesquisa;

    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::Panel* pnlAtivo;
    ui::CheckBox* chkAtivos;
    ui::CheckBox* chkInativos;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Localiza;
    ui::Panel* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::Grid* cxGrid1DBTableView1;
    ui::GridColumn* grdColunSelecionado;
    ui::GridColumn* grdAtivo;
    db::Query Query;
    db::UpdateSql UPD_Query;
    ui::DataSource* DataSource1;

    // The text of the result column of each chosen row (owned by the caller); nothing on cancel
    // or failure.
    std::unique_ptr<std::vector<std::string>> Open();

    void LimpaParametros();
    void MontaConsulta();
    void FormShow();
    void B_LocalizaClick();
    void B_OKClick();
    void B_CancelaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void GridDblClick();
    void GridCustomDraw(ui::GridCell& cell);

private:
    void Marca(int modo);  // 1 all, 0 none, -1 invert
    std::string campoAtivo_;
    bool abertoPorOpen_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
