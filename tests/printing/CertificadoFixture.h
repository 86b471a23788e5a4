// A certificate print as the host prepares it, in-process: the demo database, the host's and
// the plug-in's database on one session, the host's certificate form, a fixed clock, and
// helpers that add orders of chosen items and observations.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/U_CertificadoInspecao.h"
#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "platform/print/TextCapture.h"
#include "platform/ui/Application.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"
#include "server/Database.h"
#include "support/DialogScript.h"

namespace certificado {

// 2026-03-20 10:00, the day the prints say "today".
inline core::DateTime Hoje() { return core::DateTime(46101.0 + 10.0 / 24); }

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        clock_ = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(Hoje()));
        banco_ = server::Database::Create();
        conexao_ = banco_->connect("ORVEK");
        host_ = std::make_unique<db::Database>("Host_Base");
        host_->SetHandle(conexao_);
        plugin_ = std::make_unique<db::Database>("Data_Base");
        plugin_->SetHandle(conexao_);
        form_.reset(new TF_CertificadoInspecao(nullptr, "Host_Base"));
    }
    void TearDown() override {
        form_.reset();
        plugin_.reset();
        host_.reset();
        conexao_.reset();
        banco_.reset();
        clock_.reset();
    }

    void Run(const std::string& sql, db::oracle::Binds binds = {}) {
        static_cast<db::oracle::EmbeddedConnection&>(*conexao_).engine().run(sql, binds);
    }
    core::Variant Value(const std::string& sql, db::oracle::Binds binds = {}) {
        return static_cast<db::oracle::EmbeddedConnection&>(*conexao_).engine().value(sql, binds);
    }

    // A new invoiced order of company 1 on load list 2 with `itens` lines "ITEM 01".. of edible
    // (or inedible) products of their own, quantities 1, 2, ... and weights 10, 20, ...
    int Pedido(int itens, bool comestivel, const std::string& observacao, int cliente = 1) {
        const int pedido = ++ultimoPedido_;
        Run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CODIGO_CLIENTE,"
            " SITUACAO, FECHADO, SEQUENCIAL_ROMANEIO, OBSERVACAO_CERTIFICADO)"
            " VALUES (:P, :P, 1, TO_DATE('2026-03-02', 'YYYY-MM-DD'), :C, 'F', 1, 2, :O)",
            {{"P", core::Variant(pedido)}, {"C", core::Variant(cliente)}, {"O", core::Variant(observacao)}});
        Run("INSERT INTO ORVEK_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO,"
            " CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, DATA_EMISSAO, SITUACAO, MARCA)"
            " VALUES (:P, :P + 100000, 1, :P, :C, 2, TO_DATE('2026-03-02', 'YYYY-MM-DD'), 'I', 'MARCA')",
            {{"P", core::Variant(pedido)}, {"C", core::Variant(cliente)}});
        for (int i = 1; i <= itens; ++i) {
            const int produto = pedido * 100 + i;
            char descricao[16];
            std::snprintf(descricao, sizeof descricao, "ITEM %02d", i);
            Run("INSERT INTO ORVEK_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, DESCRICAO_CERTIFICADO,"
                " ESPECIE_VOLUME, SIF, COMESTIVEL) VALUES (:S, :S, :D, :D, 'CX', 1234, :E)",
                {{"S", core::Variant(produto)}, {"D", core::Variant(std::string(descricao))}, {"E", core::Variant(comestivel ? 1 : 0)}});
            Run("INSERT INTO ORVEK_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO,"
                " QUANTIDADE, PESO) VALUES (:S, :P, :S, :Q, :W)",
                {{"S", core::Variant(produto)}, {"P", core::Variant(pedido)}, {"Q", core::Variant(i)}, {"W", core::Variant(10.0 * i)}});
        }
        return pedido;
    }

    // Prepares the form on the orders with the host's defaults and a typed emission date of
    // 2026-03-15, opens both jobs, runs the layout, and returns the job it printed on.
    const print::Job& Imprime(void (*rotina)(void*), std::vector<int> pedidos, int componente = 1) {
        Prepara(std::move(pedidos));
        return Executa(rotina, componente);
    }
    void Prepara(std::vector<int> pedidos) {
        form_->PreparaImpressao(pedidos, 1, 777);
        form_->edit_data_emissao->SetDate(core::DateTime(46096.0));
    }
    const print::Job& Executa(void (*rotina)(void*), int componente = 1) {
        form_->AbreImpressao(1);
        form_->AbreImpressao(2);
        TF_CertificadoInspecao* variavel = form_.get();
        rotina(&variavel);
        form_->RDprint1->Fechar();
        form_->RDprint2->Fechar();
        return componente == 2 ? form_->RDprint2->Trabalho() : form_->RDprint1->Trabalho();
    }

    std::unique_ptr<core::ScopedClock> clock_;
    std::shared_ptr<server::Database> banco_;
    std::shared_ptr<db::Connection> conexao_;
    std::unique_ptr<db::Database> host_, plugin_;
    std::unique_ptr<TF_CertificadoInspecao> form_;
    int ultimoPedido_ = 9000;
};

// `len` characters of a captured row from column `col` (1-based, counting characters).
inline std::string Em(const std::string& row, int col, int len) { return Texto::Copia(row, col, len); }

// Compares a capture with its golden file in tests/printing/golden; with CORVANTA_REGRAVAR set
// the file is written instead (then read it by hand before committing it).
inline void ConfereGolden(const std::string& nome, const std::string& texto) {
    const std::string path = std::string(CORVANTA_SOURCE_DIR) + "/tests/printing/golden/" + nome + ".txt";
    if (std::getenv("CORVANTA_REGRAVAR")) {
        std::ofstream(path) << texto;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "golden missing: " << path;
    std::stringstream esperado;
    esperado << in.rdbuf();
    EXPECT_EQ(texto, esperado.str()) << nome;
}

// Rows first .. first + n - 1 of a page as a budget: "I" item, "x"/"*"/"X" fill, "O" observation,
// "." empty, run-length coded ("I10 x6 O2").
inline std::string Orcamento(const print::TextCapture& c, int pagina, int first, int n, char fill = 'x') {
    std::string out;
    char anterior = 0;
    int conta = 0;
    auto fecha = [&] {
        if (!conta) return;
        if (!out.empty()) out += ' ';
        out += anterior;
        out += std::to_string(conta);
    };
    for (int r = first; r < first + n; ++r) {
        const std::string row = c.Row(pagina, r);
        const std::size_t at = row.find_first_not_of(' ');
        char k = '.';
        if (at != std::string::npos) {
            if (row.compare(at, 5, "ITEM ") == 0) k = 'I';
            else if (row[at] == fill) k = fill;
            else k = 'O';
        }
        if (k != anterior) {
            fecha();
            anterior = k;
            conta = 0;
        }
        ++conta;
    }
    fecha();
    return out;
}

}  // namespace certificado
