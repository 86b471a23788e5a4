// The stock inquiry on a fresh demo database: the session of user VENDAS01 in company 1 as the
// library's "Data_Base", the multi-selection search dialog, and the screen shown.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/Database.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/ui/Application.h"
#include "server/Database.h"
#include "stock/C_PesquisaGlobal5Report.h"
#include "stock/U_ConsultaEstoqueVendas.h"
#include "support/DialogScript.h"

namespace estoquefixture {

class Estoque : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        banco_ = server::Database::Create();
        conexao_ = banco_->connect("VENDAS01");
        engine().session().company = 1;
        base_ = std::make_unique<db::Database>("Data_Base");
        base_->SetHandle(conexao_);
        F_PesquisaGlobal5Report = ui::CreateForm<TF_PesquisaGlobal5Report>(nullptr);
    }
    void TearDown() override {
        if (form_) form_->Free();
        form_ = nullptr;
        F_ConsultaEstoqueVendas = nullptr;
        F_PesquisaGlobal5Report->Free();
        F_PesquisaGlobal5Report = nullptr;
        base_.reset();
        conexao_.reset();
    }
    db::oracle::Engine& engine() { return static_cast<db::oracle::EmbeddedConnection&>(*conexao_).engine(); }
    void run(const std::string& sql) { engine().run(sql); }
    core::Variant value(const std::string& sql) { return engine().value(sql); }

    // Creates and shows the screen (its show runs the first search).
    TF_ConsultaEstoqueVendas& Abre() {
        form_ = ui::CreateForm<TF_ConsultaEstoqueVendas>(nullptr);
        F_ConsultaEstoqueVendas = form_;
        form_->Show();
        return *form_;
    }
    // The product codes as the product view lists them, in display order.
    std::vector<std::string> Produtos() const {
        std::vector<std::string> out;
        ui::Grid& g = *form_->DBTVConsulta;
        for (int i = 0; i < g.ViewRowCount(); ++i)
            if (g.ViewRow(i).kind == ui::GridRowKind::Data) out.push_back(g.Value(g.ViewRow(i).record, "CODIGO_PRODUTO").toString());
        return out;
    }
    // Focuses the product row with this code.
    void FocaProduto(const std::string& codigo) {
        ASSERT_TRUE(form_->Q_Consulta.Locate("CODIGO_PRODUTO", core::Variant(std::stoll(codigo)))) << codigo;
    }
    std::vector<bool> BandasVisiveis() const {
        std::vector<bool> out;
        for (int i = 0; i < form_->DBTVConsulta->BandCount(); ++i) out.push_back(form_->DBTVConsulta->Bands(i)->Visible());
        return out;
    }

    std::shared_ptr<server::Database> banco_;
    std::shared_ptr<db::Connection> conexao_;
    std::unique_ptr<db::Database> base_;
    TF_ConsultaEstoqueVendas* form_ = nullptr;
};

}  // namespace estoquefixture
