// `TF_LiberacaoPrecoProduto`: the release spreadsheet ("Planilha de Liberação"): prices for many
// products at once for one company, agent, client, price table, payment condition and validity
// period, one ORVEK_VEN.LIBERACAO_PRECO row per product, written as each grid row is posted.
// `TF_LiberacaoPrecoProdutoPadrao` ("Produtos Padrão") keeps the products it always offers.
// Opened only by the release list's "Planilha de Liberação".
//
// Rows are written for the company the grid shows; "<Todas>" (0) only reads.
#pragma once
#include <string>

#include "frame/C_Form5.h"
#include "framework/NumEdit.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace liberacao_preco_sql {
extern const char* const Q_Produtos;
extern const char* const Q_Atualiza;
extern const char* const Q_Exclui;
extern const char* const QEmpresa;
extern const char* const Q_ProdutosPadrao;
}  // namespace liberacao_preco_sql

class TF_LiberacaoPrecoProduto : public TF_Single_Form5 {
public:
    explicit TF_LiberacaoPrecoProduto(ui::Component* owner);
    ~TF_LiberacaoPrecoProduto() override;
    std::string ClassName() const override { return "TF_LiberacaoPrecoProduto"; }

    db::Query QEmpresa{"Data_Base"};
    ui::DataSource* DS_Empresa;
    db::Query Q_Parametros{"Data_Base"};
    db::Query Q_Produtos{"Data_Base"};
    db::UpdateSql UPD_Produtos;  // no statements: rows are written by Q_Atualiza as they post
    ui::DataSource* DS_Produtos;
    db::Query Q_Atualiza{"Data_Base"};
    ui::LookupComboBox* cbEmpresa;
    TNumEdit* NumEdit1;  // agent (entity code)
    ui::Label* Label2;
    TNumEdit* NumEdit2;  // client (entity code)
    ui::Label* Label5;
    TNumEdit* NumEdit3;  // table number
    ui::Label* Label6;
    TNumEdit* NumEdit4;  // condition code
    ui::Label* Label9;
    ui::DateEdit* AdrockDateTimeEdit1;
    ui::DateEdit* AdrockDateTimeEdit2;
    ui::CheckBox* CheckBox1;  // "Rede"
    ui::GroupBox* gbProdutos;
    ui::Grid* cxGrid1;
    ui::SpeedButton* B_Adiciona;
    ui::SpeedButton* B_Exclui;
    ui::SpeedButton* b_produtos;
    ui::Label* pnlDica;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Incluir1;
    ui::MenuItem* Excluir1;
    ui::MenuItem* ProdutosPadrao1;
    ui::MenuItem* Execute1;

    void FormShow();
    void NumEdit1Exit();
    void NumEdit2Exit();
    void NumEdit3Exit();
    void NumEdit4Exit();
    void Execute();
    void Q_ProdutosAfterOpen();
    void Q_ProdutosAfterScroll();
    void Q_ProdutosBeforePost();
    void CheckBox1Click();
    void B_AdicionaClick();
    void B_ExcluiClick();
    void b_produtosClick();
    void BuscaProdutoPlanilha();
    // F3 on the product code: the products that are not default products.
    void PesquisaProduto();
    // A typed planned quantity for a table that varies by unit sold: the table price for it.
    void QuantidadePrevistaAlterada();
    void B_SairClick();
    void F3(TNumEdit* edit);

    // The company the grid shows (0: "<Todas>").
    double EmpresaGrade();

private:
    void PostaPendente();
    // Refuses (message, abort) a write while the grid shows every company.
    void ExigeEmpresa();

    double v_codigo_empresa = 0;
    double v_codigo_representante = 0;
    double v_codigo_cliente = 0;
    double v_sequencial_tabela_preco = 0;
    double v_sequencial_condicao_pagamento = 0;
    double v_variacao_unidade_vendida = 0;
};

class TF_LiberacaoPrecoProdutoPadrao : public TF_Single_Form5 {
public:
    explicit TF_LiberacaoPrecoProdutoPadrao(ui::Component* owner);
    std::string ClassName() const override { return "TF_LiberacaoPrecoProdutoPadrao"; }

    db::Query Q_ProdutosPadrao{"Data_Base"};
    ui::DataSource* DS_ProdutosPadrao;
    ui::Grid* cxGrid1;
    ui::SpeedButton* B_Adiciona;
    ui::SpeedButton* B_Exclui;

    void FormShow();
    void B_AdicionaClick();
    void B_ExcluiClick();
};

extern TF_LiberacaoPrecoProduto* F_LiberacaoPrecoProduto;
extern TF_LiberacaoPrecoProdutoPadrao* F_LiberacaoPrecoProdutoPadrao;
