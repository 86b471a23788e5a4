// The price-release screens on the demo database: a release inserted and changed through the
// editor with its stored columns, the save checks reached from the screen with their messages,
// the searches (bound, restricted to the row), and the release spreadsheet with its company rule.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "sales/release/U_LiberacaoPreco.h"
#include "sales/release/U_LiberacaoPrecoDetalhe.h"
#include "sales/release/U_LiberacaoPrecoProduto.h"
#include "server/Database.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace {

using Editor = TF_LiberacaoPrecoDetalhe;

core::DateTime Agora() { return core::EncodeDateTime(2026, 3, 18, 10, 30, 0); }

class LiberacaoPrecoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        clock = std::make_unique<core::ScopedClock>(std::make_shared<core::FixedClock>(Agora()));
        server::DatabaseOptions options;
        options.path = dir.filePath(QString("orvek%1.db").arg(++bases)).toStdString();
        server = server::Database::Create(options);
        Conecta("VENDAS01");
        // Payment condition 1 as the main one of active clients, and table 100 as the Bom Preço
        // supermarket's own table: the terms a release proposes for it.
        exec("UPDATE ORVEK_FIN.CONDICAO_SITUACAO SET PRINCIPAL = 1 WHERE SITUACAO = 'A' AND SEQUENCIAL_CONDICAO_PAGAMENTO = 1");
        exec("INSERT INTO ORVEK_FIN.CLIENTE_TABELA_PRECO (CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, PADRAO) VALUES (1, 1, 1)");
        app.OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        script = std::make_unique<testsupport::DialogScript>();
        servico = std::make_unique<ui::ScopedDialogService>(*script);
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    void TearDown() override {
        if (lista) lista->Free();
        lista = nullptr;
        if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
        F_PesquisaGlobal5 = nullptr;
        servico.reset();
        script.reset();
        database.reset();
        server.reset();
        clock.reset();
    }
    void Conecta(const std::string& usuario) {
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "embedded";
        for (const auto& [name, value] : server->params(usuario)) database->Params.add(name + "=" + value);
        database->Open();
    }
    // The hidden list, as the order editor creates it, re-queried for company 1.
    void AbreLista() {
        lista = ui::CreateForm<TF_LiberacaoPreco>(&app);
        F_LiberacaoPreco = lista;
        lista->DBLookupComboBox1->SetKeyValue(core::Variant(1));
        lista->B_LocalizaClick();
    }
    core::Variant scalar(const std::string& sql) {
        db::Query q("Data_Base");
        q.SQL().add(sql);
        q.Open();
        return q.Fields(0).Value();
    }
    void exec(const std::string& sql) { database->Execute(sql); }
    db::Query& Linha() { return lista->MainTable; }
    void Define(const char* campo, const core::Variant& v) { Linha().FieldByName(campo).SetValue(v); }

    // Runs the release editor on a new release; `passo` works it. A refused step (abort) leaves
    // the row in editing: it is cancelled before the editor closes.
    void NovaLiberacao(const std::function<void(Editor&)>& passo) {
        script->Modal("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
            auto& e = dynamic_cast<Editor&>(f);
            try {
                passo(e);
            } catch (const core::Abort&) {
            }
            if (Linha().State() != db::DataSetState::Browse) Linha().Cancel();
            return ui::mrCancel;
        });
        lista->B_NovoClick(lista->B_Novo);
    }
    // Agent 6201, client 5101 (table 100 and condition 1 proposed), product 1001 and a price.
    void PreencheValida(Editor& e, double precoLiberado) {
        Define("CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(6201));
        e.DBEdit3Exit();
        Define("CODIGO_ENTIDADE_CLIENTE", core::Variant(5101));
        e.DBEdit1Exit();
        e.DBEdit5Exit();
        Define("CODIGO_PRODUTO", core::Variant(1001));
        e.DBEdit2Exit();
        Define("Preço Liberado", core::Variant(precoLiberado));
        // The user ends on the released price: leaving it is the last exit before saving.
        if (e.DBEdit4->CanFocus()) e.DBEdit4->SetFocus();
    }
    static void Grava(Editor& e) { e.B_Grava->Click(); }

    QTemporaryDir dir;
    int bases = 0;
    std::unique_ptr<core::ScopedClock> clock;
    std::shared_ptr<server::Database> server;
    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::unique_ptr<testsupport::DialogScript> script;
    std::unique_ptr<ui::ScopedDialogService> servico;
    std::vector<std::string> errors;
    TF_LiberacaoPreco* lista = nullptr;
    testsupport::TempDir imagens{"liberacao-preco"};
};

TEST_F(LiberacaoPrecoTest, TheHiddenListShowsTheCompanysReleasesWithTheirNames) {
    AbreLista();
    ASSERT_EQ(Linha().RecordCount(), 1);
    EXPECT_EQ(Linha().FieldByName("ID_LIBERACAO_PRECO").AsInteger(), 9701);
    EXPECT_EQ(Linha().FieldByName("Cliente").AsString(), "Bom Preço") << "the trade name";
    EXPECT_EQ(Linha().FieldByName("Produto").AsString(), "Alcatra bovina resfriada");
    EXPECT_EQ(Linha().FieldByName("Número Tabela").AsInteger(), 100);
    EXPECT_EQ(Linha().FieldByName("Condição Pagamento").AsString(), "À vista");
    EXPECT_EQ(Linha().FieldByName("Preço Liberado").DisplayText(), "41,0000");
    EXPECT_FALSE(lista->Visible());
    lista->SetClientSize(960, 520);
    EXPECT_TRUE(lista->grab().toImage().save(QString::fromStdString(imagens.file("lista.png"))));
}

TEST_F(LiberacaoPrecoTest, ANewReleaseIsStoredWithItsTwentyColumns) {
    AbreLista();
    std::string tabela, condicao, anterior;
    NovaLiberacao([&](Editor& e) {
        EXPECT_EQ(Linha().FieldByName("Usuário Liberação").AsString(), "VENDAS01");
        PreencheValida(e, 67);
        tabela = Linha().FieldByName("Tabela Preço").AsString();
        condicao = Linha().FieldByName("Condição Pagamento").AsString();
        anterior = Linha().FieldByName("Preço Anterior").DisplayText();
        EXPECT_TRUE(e.grab().toImage().save(QString::fromStdString(imagens.file("editor.png"))));
        Grava(e);
    });
    EXPECT_EQ(tabela, "Tabela Goiás") << "the client's default table is proposed";
    EXPECT_EQ(condicao, "À vista") << "the client situation's main condition is proposed";
    EXPECT_EQ(anterior, "69,9000");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    const std::string linha = scalar(
        "SELECT CODIGO_EMPRESA || '|' || CODIGO_CLIENTE || '|' || CODIGO_REPRESENTANTE || '|' || SEQUENCIAL_TABELA_PRECO || '|' ||"
        " SEQUENCIAL_CONDICAO_PAGAMENTO || '|' || SEQUENCIAL_PRODUTO || '|' || TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') || '|' ||"
        " PRECO_ANTERIOR || '|' || PRECO_LIBERADO || '|' || PRECO_CUSTO_ANTERIOR || '|' || PRECO_CUSTO_LIBERADO || '|' ||"
        " ALTERA_PRECO_CUSTO || '|' || COMISSAO || '|' || ALTERA_COMISSAO || '|' || VENDA_LIBERADA || '|' ||"
        " LIBERADO_PRECO_FORA_ALCADA || '|' || NVL(TO_CHAR(PESO_MINIMO_LIBERACAO), '-') || '|' || REDE || '|' ||"
        " NVL(TO_CHAR(SEQUENCIAL_ITEM_PEDIDO), '-')"
        "  FROM ORVEK_VEN.LIBERACAO_PRECO WHERE ID_LIBERACAO_PRECO = (SELECT MAX(ID_LIBERACAO_PRECO) FROM ORVEK_VEN.LIBERACAO_PRECO WHERE ID_LIBERACAO_PRECO >= 10000)")
                                  .toString();
    EXPECT_EQ(linha, "1|1|1|1|1|1|18/03/2026|69,9|67|52,3|0|0|0|0|1|0|-|0|-");
}

TEST_F(LiberacaoPrecoTest, ChangingAStoredReleaseWritesOnlyItsReleasedValues) {
    AbreLista();
    ASSERT_TRUE(Linha().Locate("ID_LIBERACAO_PRECO", core::Variant(9701)));
    bool produtoSomenteLeitura = false;
    script->Modal("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
        auto& e = dynamic_cast<Editor&>(f);
        produtoSomenteLeitura = e.DBEdit2->ReadOnly() && !e.SpeedButton1->Enabled();
        Define("Preço Liberado", core::Variant(41.5));
        Define("VENDA_LIBERADA", core::Variant(0));
        Grava(e);
        return ui::mrNone;
    });
    lista->B_NovoClick(lista->B_Altera);
    EXPECT_TRUE(produtoSomenteLeitura);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(scalar("SELECT PRECO_LIBERADO || '|' || PRECO_ANTERIOR || '|' || VENDA_LIBERADA || '|' || USUARIO FROM ORVEK_VEN.LIBERACAO_PRECO"
                     " WHERE ID_LIBERACAO_PRECO = 9701")
                  .toString(),
              "41,5|42,5|0|VENDAS01")
        << "a raise needs no band; the previous price stays as stored";
}

TEST_F(LiberacaoPrecoTest, TheSaveChecksRefuseWithTheirMessages) {
    struct Caso {
        std::function<void()> muda;
        std::string mensagem;
        const char* porque;
        std::string previa = {};  // the warning of leaving the released price, before the save's
    };
    const Caso casos[] = {
        {[this] { Define("CODIGO_ENTIDADE_CLIENTE", core::Variant(5104)); },
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", "1: inactive client"},
        {[this] {
             exec("UPDATE ORVEK_VEN.ENTIDADE SET ATIVA = 0 WHERE CODIGO_ENTIDADE = 6202");
             Define("CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(6202));
         },
         "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", "2: inactive agent"},
        {[this] { Define("SEQUENCIAL_PRODUTO", core::Variant()); },
         "Não foi informado o produto. Por favor, verifique!", "3: no product"},
        {[this] { Define("Preço Liberado", core::Variant()); },
         "Não foi informado o Preço Liberado. Por favor, verifique!", "4: no released price",
         "Usuário não tem permissão de liberação de preço de 100%"},
        {[this] { Define("Preço Liberado", core::Variant(50.0)); },
         "Usuário não tem permissão de liberação de preço de 28,47%", "6: past the user's last band",
         "Usuário não tem permissão de liberação de preço de 28,47%"},
        {[this] {
             exec("DELETE FROM ORVEK_VEN.FAIXA_LIBERACAO_PRECO_USER WHERE USUARIO = 'VENDAS01'");
         },
         "Usuário não tem permissão para liberação de preço.", "6: no band and no permission",
         "Usuário não tem permissão para liberação de preço."},
        {[this] { Define("Número Tabela", core::Variant(999)); },
         "Tabela de Preço não existente ou não permitida para a empresa selecionada! ", "7: unknown table"},
        {[this] { Define("SEQUENCIAL_CONDICAO_PAGAMENTO", core::Variant(99)); },
         "Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", "9: condition outside the table"},
        {[this] { Define("VARIACAO_UNIDADE_VENDIDA", core::Variant(1)); },
         "A Tabela de Preço informada exige que seja informado a Quantidade Prevista. Por favor verifique.", "10: no planned quantity"},
    };
    bool primeiro = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porque);
        // Each case on a fresh database: some change the demo rows.
        if (!primeiro) {
            TearDown();
            SetUp();
        }
        primeiro = false;
        AbreLista();
        const auto antes = scalar("SELECT COUNT(*) FROM ORVEK_VEN.LIBERACAO_PRECO").toInt64();
        bool emEdicao = false;
        NovaLiberacao([&](Editor& e) {
            PreencheValida(e, 67);
            c.muda();
            if (!c.previa.empty()) script->Answer(c.previa, ui::mrOk);
            script->Answer(c.mensagem, ui::mrOk);
            Grava(e);
        });
        emEdicao = script->Shown().back().text == c.mensagem;
        EXPECT_TRUE(emEdicao) << script->Shown().back().text;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.LIBERACAO_PRECO").toInt64(), antes);
    }
}

TEST_F(LiberacaoPrecoTest, UnderMetodoCANewReleaseStartsFromTheCompanysLastOne) {
    exec("UPDATE ORVEK.CONFIG_ORVEK SET CALCULO_FATURAMENTO = 'METODO_C'");
    AbreLista();
    std::string copiado;
    NovaLiberacao([&](Editor&) {
        for (const char* c : {"CODIGO_ENTIDADE_REPRESENTANTE", "CODIGO_ENTIDADE_CLIENTE", "Número Tabela", "Condição Pagamento", "Cliente"})
            copiado += Linha().FieldByName(c).AsString() + "|";
        copiado += Linha().FieldByName("CODIGO_PRODUTO").IsNull() ? "sem produto" : "com produto";
    });
    EXPECT_EQ(copiado, "6201|5101|100|À vista|Bom Preço|sem produto");

    exec("DELETE FROM ORVEK_VEN.LIBERACAO_PRECO");
    lista->B_LocalizaClick();
    std::string vazio;
    NovaLiberacao([&](Editor&) {
        vazio = Linha().FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull() ? "só os padrões" : "copiou";
        vazio += "|" + Linha().FieldByName("REDE").AsString() + "|" + Linha().FieldByName("Usuário Liberação").AsString();
    });
    EXPECT_EQ(vazio, "só os padrões|0|VENDAS01") << "no earlier release: only the defaults";
}

TEST_F(LiberacaoPrecoTest, ThePreviewOnLeavingTheReleasedPriceOnlyWarns) {
    AbreLista();
    NovaLiberacao([&](Editor& e) {
        PreencheValida(e, 50);
        script->Answer("Usuário não tem permissão de liberação de preço de 28,47%", ui::mrOk);
        e.DBEdit4Exit();
        EXPECT_EQ(Linha().State(), db::DataSetState::Insert);
        EXPECT_EQ(Linha().FieldByName("LIBERADO_PRECO_FORA_ALCADA").AsInteger(), 0);
    });
}

TEST_F(LiberacaoPrecoTest, TheFieldExitsRefuseUnknownCodes) {
    struct Caso {
        const char* campo;
        core::Variant valor;
        void (Editor::*saida)();
        std::string mensagem;
        core::Variant valido;  // put back, so leaving the edit later refuses nothing
    };
    const Caso casos[] = {
        {"CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(5102), &Editor::DBEdit3Exit, "Representante não cadastrado!", core::Variant(6201)},
        {"CODIGO_ENTIDADE_CLIENTE", core::Variant(6201), &Editor::DBEdit1Exit, "Cliente não cadastrado!", core::Variant(5101)},
        {"CODIGO_ENTIDADE_CLIENTE", core::Variant(5104), &Editor::DBEdit1Exit,
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", core::Variant(5101)},
        {"Número Tabela", core::Variant(555), &Editor::DBEdit5Exit, "Tabela de preço não cadastrada!", core::Variant(100)},
        {"CODIGO_PRODUTO", core::Variant(7777), &Editor::DBEdit2Exit, "Produto não cadastrado!", core::Variant(1001)},
        {"CODIGO_CONDICAO_PAGAMENTO", core::Variant(4242), &Editor::DBEdit6Exit,
         "Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", core::Variant()},
    };
    AbreLista();
    NovaLiberacao([&](Editor& e) {
        PreencheValida(e, 67);
        for (const Caso& c : casos) {
            script->Answer(c.mensagem, ui::mrOk);
            Define(c.campo, c.valor);
            EXPECT_THROW((e.*c.saida)(), core::Abort) << c.mensagem;
            Define(c.campo, c.valido);
        }
        EXPECT_TRUE(Linha().FieldByName("CODIGO_CONDICAO_PAGAMENTO").IsNull()) << "a refused condition is cleared";
    });
}

TEST_F(LiberacaoPrecoTest, TheSearchesBindTheRowsValuesAndFillTheField) {
    AbreLista();
    std::string sqlCliente, sqlProduto;
    std::vector<std::string> clientes, produtos;
    NovaLiberacao([&](Editor& e) {
        PreencheValida(e, 67);
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
            sqlCliente = p.Query.SQL().joined();
            for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) clientes.push_back(p.Query.Fields(0).AsString());
            p.Query.Locate("Código", core::Variant(5102));
            p.B_OK->Click();
            return ui::mrNone;
        });
        e.SpeedButton8->Click();
        EXPECT_EQ(Linha().FieldByName("CODIGO_CLIENTE").AsInteger(), 2) << "the client exit ran";
        EXPECT_EQ(Linha().FieldByName("Cliente").AsString(), "São Jorge");
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
            sqlProduto = p.Query.SQL().joined();
            for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) produtos.push_back(p.Query.Fields(0).AsString());
            p.Query.Locate("Código", core::Variant(1003));
            p.B_OK->Click();
            return ui::mrNone;
        });
        e.SpeedButton1->Click();
        EXPECT_EQ(Linha().FieldByName("Produto").AsString(), "Contrafilé bovino congelado");
        EXPECT_EQ(Linha().FieldByName("Preço Anterior").AsFloat(), 38.9) << "the date exit took the table price";
    });
    EXPECT_NE(sqlCliente.find(":CODIGO_REPRESENTANTE"), std::string::npos) << sqlCliente;
    // The base demo's clients of agent 6201 by trade name (other screens' demo clients, from
    // 9000 up, may come between them).
    std::vector<std::string> base;
    for (const auto& c : clientes)
        if (std::stoi(c) < 9000) base.push_back(c);
    EXPECT_EQ(base, (std::vector<std::string>{"5109", "5101", "5104", "5105", "5102"})) << "agent 6201's clients, by trade name";
    EXPECT_NE(sqlProduto.find(":SEQUENCIAL_TABELA_PRECO"), std::string::npos) << sqlProduto;
    EXPECT_EQ(static_cast<int64_t>(produtos.size()),
              scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = 1").toInt64())
        << "the products of table 100";
}

// ---- The release spreadsheet

class PlanilhaTest : public LiberacaoPrecoTest {
protected:
    using Planilha = TF_LiberacaoPrecoProduto;
    // Runs the spreadsheet with client 5101 chosen (agent, table 100 and condition 1 follow).
    void NaPlanilha(const std::function<void(Planilha&)>& passo) {
        script->Modal("F_LiberacaoPrecoProduto", [&](ui::Form& f) {
            auto& p = dynamic_cast<Planilha&>(f);
            p.NumEdit2->SetValue(5101);
            p.NumEdit2Exit();
            try {
                passo(p);
            } catch (const core::Abort&) {
            }
            if (p.Q_Produtos.State() != db::DataSetState::Browse) p.Q_Produtos.Cancel();
            return ui::mrCancel;
        });
        lista->SpeedButton1Click();
    }
    static std::vector<std::string> Linhas(db::Query& q) {
        std::vector<std::string> r;
        for (q.First(); !q.Eof(); q.Next())
            r.push_back(q.FieldByName("CODIGO_PRODUTO").AsString() + ":" + q.FieldByName("PRECO_ANTERIOR").AsString() + ":" +
                        q.FieldByName("PRECO_LIBERADO").AsString() + ":" + q.FieldByName("PADRAO").AsString());
        return r;
    }
    std::string Liberacoes() {
        return scalar("SELECT NVL(LISTAGG(CODIGO_EMPRESA || '/' || SEQUENCIAL_PRODUTO || '/' || PRECO_LIBERADO || '/' || NVL(TO_CHAR(SEQUENCIAL_CONDICAO_PAGAMENTO), '-'), ' ')"
                      " WITHIN GROUP (ORDER BY ID_LIBERACAO_PRECO), '') FROM ORVEK_VEN.LIBERACAO_PRECO WHERE ID_LIBERACAO_PRECO >= 10000")
            .toString();
    }
};

TEST_F(PlanilhaTest, ARowPostedWritesOneReleaseForThePeriodAndAgainUpdatesIt) {
    AbreLista();
    std::vector<std::string> inicio, depois;
    NaPlanilha([&](Planilha& p) {
        EXPECT_EQ(p.Label6->Caption(), "Tabela Goiás");
        EXPECT_EQ(p.Label9->Caption(), "À vista");
        inicio = Linhas(p.Q_Produtos);
        EXPECT_TRUE(p.grab().toImage().save(QString::fromStdString(imagens.file("planilha.png"))));
        p.Q_Produtos.First();
        p.Q_Produtos.Edit();
        p.Q_Produtos.FieldByName("PRECO_LIBERADO").SetValue(core::Variant(0.0));
        p.Q_Produtos.Post();
        EXPECT_EQ(Liberacoes(), "") << "a default product posted at 0 writes nothing";
        p.B_AdicionaClick();
        p.Q_Produtos.FieldByName("CODIGO_PRODUTO").SetValue(core::Variant(1001));
        EXPECT_EQ(p.Q_Produtos.FieldByName("PRECO_ANTERIOR").AsFloat(), 64.5) << "the table's minimum";
        p.Q_Produtos.FieldByName("PRECO_LIBERADO").SetValue(core::Variant(63.0));
        p.Q_Produtos.Post();
        p.Execute();
        depois = Linhas(p.Q_Produtos);
        p.Q_Produtos.Locate("CODIGO_PRODUTO", core::Variant(1001));
        p.Q_Produtos.Edit();
        p.Q_Produtos.FieldByName("PRECO_LIBERADO").SetValue(core::Variant(62.0));
        p.Q_Produtos.Post();
    });
    EXPECT_EQ(inicio, (std::vector<std::string>{"1003:35:0:1"}));
    EXPECT_EQ(depois, (std::vector<std::string>{"1001:64,5:63:0", "1003:35:0:1"}));
    EXPECT_EQ(Liberacoes(), "1/1/62/1") << "posting the same product again updates its release";
    EXPECT_EQ(scalar("SELECT TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') || '-' || TO_CHAR(DATA_VENCIMENTO_FINAL, 'DD/MM/YYYY')"
                     " FROM ORVEK_VEN.LIBERACAO_PRECO WHERE ID_LIBERACAO_PRECO >= 10000")
                  .toString(),
              "18/03/2026-18/03/2026");
}

TEST_F(PlanilhaTest, WritesUseTheCompanyTheGridShowsAndAllCompaniesIsRefused) {
    AbreLista();
    const std::string recusa = "Escolha uma empresa: com \"<Todas>\" as liberações são apenas consultadas, não gravadas nem excluídas.";
    NaPlanilha([&](Planilha& p) {
        p.cbEmpresa->SetKeyValue(core::Variant(0));
        p.Execute();
        p.B_AdicionaClick();
        p.Q_Produtos.FieldByName("CODIGO_PRODUTO").SetValue(core::Variant(1002));
        p.Q_Produtos.FieldByName("PRECO_LIBERADO").SetValue(core::Variant(42.0));
        script->Answer(recusa, ui::mrOk);
        EXPECT_THROW(p.Q_Produtos.Post(), core::Abort);
        EXPECT_EQ(p.Q_Produtos.State(), db::DataSetState::Insert) << "the row stays for the user to choose a company";
        p.Q_Produtos.Cancel();
        p.cbEmpresa->SetKeyValue(core::Variant(1));
        p.Execute();
        p.B_AdicionaClick();
        p.Q_Produtos.FieldByName("CODIGO_PRODUTO").SetValue(core::Variant(1002));
        p.Q_Produtos.FieldByName("PRECO_LIBERADO").SetValue(core::Variant(42.0));
        p.Q_Produtos.Post();
        p.Execute();
        ASSERT_TRUE(p.Q_Produtos.Locate("CODIGO_PRODUTO", core::Variant(1002)));
        EXPECT_TRUE(p.B_Exclui->Enabled()) << "not a default product";
        p.cbEmpresa->SetKeyValue(core::Variant(0));
        p.Execute();
        ASSERT_TRUE(p.Q_Produtos.Locate("CODIGO_PRODUTO", core::Variant(1002)));
        script->Answer("Deseja excluir registro?", ui::mrYes).Answer(recusa, ui::mrOk);
        EXPECT_THROW(p.B_ExcluiClick(), core::Abort);
        EXPECT_EQ(Liberacoes(), "1/2/42/1") << "nothing deleted for \"<Todas>\"";
        p.cbEmpresa->SetKeyValue(core::Variant(1));
        p.Execute();
        ASSERT_TRUE(p.Q_Produtos.Locate("CODIGO_PRODUTO", core::Variant(1002)));
        script->Answer("Deseja excluir registro?", ui::mrYes);
        p.B_ExcluiClick();
    });
    EXPECT_EQ(Liberacoes(), "");
}

TEST_F(PlanilhaTest, TheProductSearchOffersOtherProductsAndAnUnknownCodeCancelsTheRow) {
    AbreLista();
    std::vector<std::string> oferecidos;
    std::vector<std::string> linhas;
    NaPlanilha([&](Planilha& p) {
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
            for (s.Query.First(); !s.Query.Eof(); s.Query.Next()) oferecidos.push_back(s.Query.Fields(0).AsString());
            s.Query.Locate("Código", core::Variant(1002));
            s.B_OK->Click();
            return ui::mrNone;
        });
        p.B_AdicionaClick();
        p.PesquisaProduto();
        EXPECT_EQ(p.Q_Produtos.FieldByName("DESCRICAO").AsString(), "Alcatra bovina resfriada");
        EXPECT_EQ(p.Q_Produtos.FieldByName("PRECO_ANTERIOR").AsFloat(), 39.0);
        p.Q_Produtos.Cancel();
        p.B_AdicionaClick();
        script->Answer("Produto não encontrado!", ui::mrOk);
        p.Q_Produtos.FieldByName("CODIGO_PRODUTO").SetValue(core::Variant(4321));
        EXPECT_EQ(p.Q_Produtos.State(), db::DataSetState::Browse) << "the row without a product is cancelled";
        linhas = Linhas(p.Q_Produtos);
    });
    EXPECT_EQ(std::count(oferecidos.begin(), oferecidos.end(), "1003"), 0) << "a default product is not offered";
    EXPECT_EQ(std::count(oferecidos.begin(), oferecidos.end(), "1002"), 1);
    EXPECT_EQ(linhas, (std::vector<std::string>{"1003:35:0:1"}));
    EXPECT_EQ(Liberacoes(), "");
}

TEST_F(PlanilhaTest, TheLastGroupOfBandsDecides) {
    // A percentage group (0 to 10) that covers and a value group with a greater minimum that
    // does not: the permission decides, and VENDAS01 has none.
    exec("INSERT INTO ORVEK_VEN.FAIXA_LIBERACAO_PRECO (ID_FAIXA_LIBERACAO_PRECO, PERCENTUAL_MINIMO, PERCENTUAL_MAXIMO, TIPO_FAIXA) VALUES (9701, 20, 30, 'V')");
    exec("INSERT INTO ORVEK_VEN.FAIXA_LIBERACAO_PRECO_USER (ID_FAIXA_LIBERACAO_PRECO_USER, ID_FAIXA_LIBERACAO_PRECO, USUARIO) VALUES (9701, 9701, 'VENDAS01')");
    AbreLista();
    NaPlanilha([&](Planilha& p) {
        p.B_AdicionaClick();
        p.Q_Produtos.FieldByName("CODIGO_PRODUTO").SetValue(core::Variant(1001));
        p.Q_Produtos.FieldByName("PRECO_LIBERADO").SetValue(core::Variant(63.0));
        script->Answer("Usuário não tem permissão de liberação de preço de R$ 63,0000", ui::mrOk);
        EXPECT_THROW(p.Q_Produtos.Post(), core::Abort);
    });
    EXPECT_EQ(Liberacoes(), "");
}

TEST_F(PlanilhaTest, TheDefaultProductsDialogAddsAndRemovesProducts) {
    AbreLista();
    std::vector<std::string> padrao;
    NaPlanilha([&](Planilha& p) {
        script->Modal("F_LiberacaoPrecoProdutoPadrao", [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_LiberacaoPrecoProdutoPadrao&>(f);
            script->Modal("F_PesquisaGlobal5", [](ui::Form& g) {
                auto& s = dynamic_cast<TF_PesquisaGlobal5&>(g);
                s.Query.Locate("Código", core::Variant(1004));
                s.B_OK->Click();
                return ui::mrNone;
            });
            d.B_AdicionaClick();
            EXPECT_TRUE(d.grab().toImage().save(QString::fromStdString(imagens.file("padrao.png"))));
            for (d.Q_ProdutosPadrao.First(); !d.Q_ProdutosPadrao.Eof(); d.Q_ProdutosPadrao.Next())
                padrao.push_back(d.Q_ProdutosPadrao.FieldByName("Código").AsString());
            d.Q_ProdutosPadrao.Locate("Código", core::Variant(1003));
            script->Answer("Deseja excluir registro?", ui::mrYes);
            d.B_ExcluiClick();
            return ui::mrCancel;
        });
        p.b_produtosClick();
        std::vector<std::string> linhas = Linhas(p.Q_Produtos);
        EXPECT_EQ(linhas, (std::vector<std::string>{"1004:22:0:1"}));
    });
    EXPECT_EQ(padrao, (std::vector<std::string>{"1003", "1004"}));
}

}  // namespace
