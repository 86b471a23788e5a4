// The order editor's header fields on the demo database: category, price table, payment
// condition and charge species; representative and team; return invoice; the default freight
// modality; the commercial section; the delivery address; the customer's postal data and what
// the customer exit proposes.
// Long (about 1,000 lines): the cases of every header field over one editor fixture.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "EditorFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "support/TempDir.h"

using namespace orderstest;

namespace {

// Drives the order editor's header fields on a seeded database and checks what leaving a field or
// using its search button does to the order row, the editor's _OK flags, the panels and the focus.
// A test usually opens order 1001 with NoEditor, or a new order through B_Novo, writes values
// straight into lista->MainTable and then calls the exit or click handler by hand. Dialogs and
// messages are scripted before the call that raises them, because they run inside it. The row, the
// flags and the database keep their state between the cases of a test, so several case tables
// depend on their order.
class CabecalhoTest : public EditorTest {
protected:
    // The base set-up runs first, because the search dialog is created on top of it with app. The
    // search buttons reach the dialog through the global pointer, so it must exist before a test
    // clicks one.
    void SetUp() override {
        EditorTest::SetUp();
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    // Undoes the set-up in reverse: the dialog goes before the base fixture is torn down. The
    // global is cleared so that no dangling pointer is left for the next test.
    void TearDown() override {
        if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
        F_PesquisaGlobal5 = nullptr;
        EditorTest::TearDown();
    }
    // Leaves an edit as the user does: a refusal's silent abort ends the handler only.
    static void Sai(ui::Control* c, const std::function<void()>& saida) { ui::Application::Dispatch(c, saida); }
    // The values of one column of the rows the search dialog offers.
    static std::set<std::string> Oferecidos(TF_PesquisaGlobal5& p, const std::string& coluna) {
        // Walks the whole result, which leaves the cursor at the end. A caller that wants to pick
        // a row must therefore Locate it after this call and before clicking OK. The set drops
        // duplicates and order, so tests compare which values are offered and not how often.
        std::set<std::string> v;
        for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) v.insert(p.Query.FieldByName(coluna).AsString());
        return v;
    }
    // The row altered elsewhere, so each exit below sees a changed row.
    void Altera(db::Query& p) {
        // A row that is already being inserted or edited keeps its state; Edit is called just for
        // a row that is still being browsed.
        if (p.State() == db::DataSetState::Browse) p.Edit();
        p.FieldByName("PEDIDO_CLIENTE") = core::Variant(std::string("OC-9600"));
    }
    void SemErros() {
        // The first error is read only when there is one, since front() on an empty vector is
        // undefined. Clearing the list afterwards lets a loop call this once per case without
        // reporting an old error again.
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        errors.clear();
    }
};

// The text is shared by the inactive and the unknown category: the exit gives the same message for
// both, so the user is not told which of the two it was.
const std::string kCategoria =
    "Categoria não localizada! Verifique se a Categoria pertence a este Cliente ou Representante, ou se está ativa!";

}  // namespace

TEST_F(CabecalhoTest, TheCategoryExitRefusesCategoriesNotOfferedAndFollowsTheCategorysPanelsAndTabs) {
    struct Caso {
        double categoria;
        std::string mensagem;
        bool notaDevolucao;  // the return-invoice panel shown and the invoice required
        bool exportacao;
        bool remessa;
        const char* why;
    };
    // The order matters for the panel: 9601 shows it and the next case, category 1, must hide it
    // again. The two refused categories come last, where the panels and tabs are not compared.
    const Caso casos[] = {
        {9601.0, "", true, false, false, "a category billing missing goods asks for the return invoice"},
        {1.0, "", false, false, false, "another category hides the panel again"},
        {9602.0, "", false, true, false, "an export category shows the export tab"},
        {9603.0, "", false, false, true, "a remittance category shows the remittance tab"},
        {3.0, kCategoria, false, false, false, "an inactive category"},
        {9999.0, kCategoria, false, false, false, "an unknown category"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            // The port is filled again for each case. Otherwise the category that clears it would
            // leave it null, and a later case could no longer tell whether the exit cleared it.
            p.FieldByName("SEQUENCIAL_PORTO") = core::Variant(2.0);
            p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO") = core::Variant(c.categoria);
            // An answer is scripted just for the cases that expect a refusal, so a message in one
            // of the others has no answer waiting for it.
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            Sai(e.DBEdit3, [&] { e.DBEdit3Exit(); });
            EXPECT_EQ(e.Categoria_OK, c.mensagem.empty());
            EXPECT_EQ(p.State(), db::DataSetState::Edit) << "the row stays in editing";
            EXPECT_EQ(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat(), c.categoria) << "the value stays in the field";
            // After a refusal just the flag, the state and the kept value are checked. The exit
            // ended early, so the panels and tabs still show what an earlier category left.
            if (!c.mensagem.empty()) continue;
            EXPECT_EQ(e.pnlNotaDevolucao->isVisibleTo(&e), c.notaDevolucao);
            // The flag is the reverse of the requirement. A category that asks for a return
            // invoice makes it false until an invoice is given, and another category makes it true
            // at once.
            EXPECT_EQ(e.NotaDevolucao_Ok, !c.notaDevolucao);
            EXPECT_EQ(e.Tab_Exp->TabVisible(), c.exportacao);
            EXPECT_EQ(e.tabRemessaContaOrdem->TabVisible(), c.remessa);
            EXPECT_EQ(p.FieldByName("SEQUENCIAL_PORTO").IsNull(), !c.exportacao) << "the port goes with the export tab";
            EXPECT_FALSE(p.FieldByName("DESCRICAO_CATEGORIA").AsString().empty());
        }
        // The pending change is dropped before the editor closes, so that leaving has nothing to
        // ask about and the demo order stays as it was seeded. The other tests that alter the row
        // end the same way.
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, WithTheSpeciesSearchParameterTheSpeciesFollowsTheCategory) {
    // The first parameter turns the species search on, and the second gives the company's default,
    // 4. That is the last resort the exit falls back to below.
    exec("UPDATE ORVEK_VEN.PARAMETROS SET BUSCA_ESPECIE_COBRANCA_VENDA = 1, ID_ESPECIE_COBRANCA_PADRAO = 4 WHERE CODIGO_EMPRESA = 1");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO") = core::Variant(2.0);
        Sai(e.DBEdit3, [&] { e.DBEdit3Exit(); });
        EXPECT_EQ(p.FieldByName("ID_ESPECIE_COBRANCA").AsInteger(), 4) << "no species of his own, no invoiced order: the company's";
        EXPECT_EQ(p.FieldByName("DESCRICAO_ESPECIE_COBRANCA").AsString(), "Carteira");
        // A species found by this search is not the user's to change: the edit becomes read-only
        // and its button is disabled. The handler is still called directly afterwards, to show
        // that it opens no dialog in this mode.
        EXPECT_TRUE(e.DBEdit11->ReadOnly());
        EXPECT_FALSE(e.B_EspeciePagamento->Enabled());
        // The search button only focuses the field.
        e.B_EspeciePagamentoClick();
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheDefaultChargeSpeciesComesFromTheCustomerHisInvoicedOrdersOrTheCompany) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ID_ESPECIE_COBRANCA_PADRAO = 4 WHERE CODIGO_EMPRESA = 1");
    // Makes order 1002 the customer's latest invoiced one: situation F, species 3, created now.
    // Species 3 differs from the company's 4 and from the first customer's own 2, so the result
    // tells which source answered.
    exec("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'F', ID_ESPECIE_COBRANCA = 3, DATA_CRIACAO = SYSDATE WHERE SEQUENCIAL_PEDIDO = 1002");
    // Customer and category are read from the order itself, so the cases keep matching order 1002
    // if the demo data changes.
    const double clienteFaturado = scalar("SELECT CODIGO_CLIENTE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1002").toDouble();
    const double categoriaFaturada = scalar("SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1002").toDouble();
    struct Caso {
        double cliente, categoria;
        double esperado;
        const char* why;
    };
    // The sources are tried from the most specific to the most general. Customer 9601 gets his own
    // 2 although the company has 4. The invoiced customer gets 3, but just for the category of
    // that order: with 9999 the lookup finds no order and falls to 4.
    const Caso casos[] = {
        {9601, 1, 2, "the customer's own default species"},
        {clienteFaturado, categoriaFaturada, 3, "the species of his latest invoiced order of that category"},
        {clienteFaturado, 9999, 4, "no invoiced order of that category: the company's"},
        {777, 1, 4, "an unknown customer: the company's"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            EXPECT_EQ(e.buscaEspecieCobrancaPadrao(1, c.cliente, c.categoria, 2), c.esperado);
        }
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, ThePriceTableExitRefusesBlockedForeignAndOtherCompaniesTables) {
    // Table 9605 belongs to company 2 but is linked to representative 1, as the next statement
    // does. The company is then the one thing that can refuse it, which separates that rule from
    // the representative's.
    exec("INSERT INTO ORVEK_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, CODIGO_EMPRESA, DESCRICAO, TIPO_PRECO)"
         " VALUES (9605, 9605, 2, 'Tabela Filial', 'CA')");
    exec("INSERT INTO ORVEK_VEN.TABELA_PRECO_REPRESENTANTE (SEQUENCIAL_TABELA_PRECO, CODIGO_REPRESENTANTE) VALUES (9605, 1)");
    const std::string bloqueada = "Não é possível realizar esta operação com uma Tabela Bloqueada!";
    const std::string alheia = "Essa Tabela de Preço não pertence ao Cliente ou ao Representante!";
    struct Caso {
        std::string antes;  // statement run before the exit
        double numero;
        std::string mensagem;
        std::string descricao;
        const char* why;
    };
    // The statements in the first column stay in force for the cases after them. Table 9605 is
    // accepted while tables are shared and refused once they are decentralised. Table 100 is
    // accepted until the customer gets table 9601, which from then on shuts out the
    // representative's tables.
    const Caso casos[] = {
        {"", 9604, bloqueada, "", "the table's latest occurrence blocks it"},
        {"", 200, alheia, "", "another representative's table"},
        {"", 100, "", "Tabela Goiás", "the representative's table"},
        {"", 9605, "", "Tabela Filial", "another company's table while tables are not decentralised"},
        {"UPDATE ORVEK_VEN.PARAMETROS SET TABELA_PRECO_DESCENTRALIZADA = 1", 9605, alheia, "", "decentralised: another company's table"},
        {"INSERT INTO ORVEK_FIN.CLIENTE_TABELA_PRECO (CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO) VALUES (1, 9601)", 100, alheia, "",
         "the representative's table once the customer has one of his own"},
        {"", 9601, "", "Tabela Empório", "the customer's own table"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            if (!c.antes.empty()) exec(c.antes);
            // The flag and the description are reset before each exit, so that a success in the
            // previous case cannot pass for one in this case. After a refusal the description must
            // still be empty, while the typed number stays for the user to correct.
            e.TabelaPreco_OK = false;
            p.FieldByName("DESCRICAO_TABELA_PRECO") = core::Variant(core::Null);
            p.FieldByName("NUMERO_TABELA") = core::Variant(c.numero);
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            Sai(e.DBEdit5, [&] { e.DBEdit5Exit(); });
            EXPECT_EQ(e.TabelaPreco_OK, c.mensagem.empty());
            EXPECT_EQ(p.FieldByName("DESCRICAO_TABELA_PRECO").AsString(), c.descricao);
            EXPECT_EQ(p.FieldByName("NUMERO_TABELA").AsFloat(), c.numero);
            if (c.mensagem.empty()) {
                EXPECT_EQ(p.FieldByName("TIPO_PRECO").AsString(), "CA");
            }
        }
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, ThePriceTableStatementOfTheSearchAndOfTheItemEditor) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        // This local string hides the fixture's lista inside the lambda, so the order table cannot
        // be reached through that name here.
        const std::string lista = e.alimentaSqlTabelaPreco("L");
        EXPECT_NE(lista.find("/*PRG#270*/"), std::string::npos);
        EXPECT_NE(lista.find("TR.Codigo_Representante = 1"), std::string::npos) << lista;
        EXPECT_NE(lista.find(" AND T.Cancelado <> 1"), std::string::npos);
        // While tables are not decentralised, the statement does not filter by company. The filter
        // is looked for again below, after the parameter has changed.
        EXPECT_EQ(lista.find("Codigo_Empresa ="), std::string::npos);
        const std::string produto = e.alimentaSqlTabelaPreco("P");
        EXPECT_EQ(produto.find("/*PRG#270*/"), std::string::npos);
        EXPECT_NE(produto.find("T.variacao_unidade_vendida"), std::string::npos);
        // The parameter changes while the editor is open, and the next call must already follow
        // it. The statement is therefore built from the current setting and not from one kept
        // since the editor opened.
        exec("UPDATE ORVEK_VEN.PARAMETROS SET TABELA_PRECO_DESCENTRALIZADA = 1");
        EXPECT_NE(e.alimentaSqlTabelaPreco("L").find(" AND T.Codigo_Empresa = 1"), std::string::npos);
        // A customer with tables: his statement, upper-cased, with his code in it; it runs.
        exec("INSERT INTO ORVEK_FIN.CLIENTE_TABELA_PRECO (CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO) VALUES (1, 9601)");
        const std::string cliente = e.alimentaSqlTabelaPreco("P");
        EXPECT_NE(cliente.find("C.CODIGO_CLIENTE = 1"), std::string::npos) << cliente;
        EXPECT_EQ(cliente.find("descricao"), std::string::npos) << "letters are upper-cased";
        // Running the statement shows that the upper-casing and the inserted customer code leave
        // it valid. One row comes back because the customer was given a single table, 9601.
        db::Query q("Data_Base");
        q.SQL().setText(cliente);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1);
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, ThePaymentConditionExitChecksTheSituationAndTheTable) {
    const std::string naoAutorizada = "Esta Condição de Pagamento não é autorizada para este Cliente!";
    const std::string foraDaTabela = "Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !";
    struct Caso {
        std::string codigo;
        double tabela;
        std::string mensagem;
        std::string sequencial;  // SEQUENCIAL_CONDICAO_PAGAMENTO afterwards
        const char* why;
    };
    // The situation is checked first and the table second, and the condition is filled in between.
    // That is why 28 with table 200 is refused but still leaves key 2 in the row, while the
    // unknown 99 fails the first check and leaves the key empty.
    const Caso casos[] = {
        {"28", 100, "", "2", "a condition of the customer's situation that the table lists"},
        {"99", 100, naoAutorizada, "", "an unknown condition fails the situation check"},
        {"2842", 100, "", "3", "a condition of the situation for this company only"},
        {"28", 200, foraDaTabela, "2", "a condition the table does not list"},
        {"1", 9602, "", "1", "a table of type UN takes any condition"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            // The flag is cleared by hand, because the previous case may have left it true and the
            // exit must earn it again.
            e.CondicaoPagamento_OK = false;
            p.FieldByName("NUMERO_TABELA") = core::Variant(c.tabela);
            p.FieldByName("CODIGO_CONDICAO_PAGAMENTO") = core::Variant(std::stod(c.codigo));
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            Sai(e.DBEdit6, [&] { e.DBEdit6Exit(); });
            EXPECT_EQ(e.CondicaoPagamento_OK, c.mensagem.empty());
            EXPECT_EQ(p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").AsString(), c.sequencial);
            EXPECT_EQ(p.State(), db::DataSetState::Edit);
        }
        // "0" with no condition of that code is left alone.
        p.FieldByName("CODIGO_CONDICAO_PAGAMENTO") = core::Variant(0.0);
        // The last case left condition key 1 in the row. The exit must neither refuse the code 0
        // nor clear that key, so 1 is still expected.
        Sai(e.DBEdit6, [&] { e.DBEdit6Exit(); });
        EXPECT_EQ(p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").AsString(), "1");
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheConditionSearchBindsTheCustomerTheCompanyAndTheTable) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        // The handler is registered before the click, because the search dialog opens and closes
        // inside B_CondicaoPagamentoClick. By the next line after that call, the choice has
        // already been written to the row.
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
            EXPECT_EQ(Oferecidos(s, "Código"), (std::set<std::string>{"1", "28", "2842"}));
            const std::string sql = s.Query.SQL().text();
            EXPECT_NE(sql.find(":CODIGO_CLIENTE"), std::string::npos);
            EXPECT_NE(sql.find(":NUMERO_TABELA"), std::string::npos);
            // Listing the offered codes moved the cursor to the end, so the wanted row has to be
            // located again before OK takes the current one.
            EXPECT_TRUE(s.Query.Locate("Código", {core::Variant(28)}));
            s.B_OK->Click();
            return ui::mrNone;
        });
        e.B_CondicaoPagamentoClick();
        EXPECT_EQ(p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").AsInteger(), 2) << "the chosen code went through the exit";
        EXPECT_TRUE(e.CondicaoPagamento_OK);
        // A table number with a quote in it finds nothing and breaks nothing.
        bool aceitou = true;
        // Either outcome passes. If the field takes the text, the search must come up empty and
        // cancelling it must leave condition 2 in the row. If the field throws, there is nothing
        // to search for and that part is skipped.
        try {
            p.FieldByName("NUMERO_TABELA") = core::Variant(std::string("100' OR '1'='1"));
        } catch (const std::exception&) {
            aceitou = false;  // the numeric field itself refuses the text
        }
        if (aceitou) {
            script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
                auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
                EXPECT_TRUE(s.Query.IsEmpty());
                return ui::mrCancel;
            });
            e.B_CondicaoPagamentoClick();
            EXPECT_EQ(p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").AsInteger(), 2);
        }
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, ThePaymentConditionIsLockedOnceTheOrderHasItems) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        // Order 1001 has items in the demo data, so both controls must be locked after the first
        // call.
        e.HabilitaCondicaoPagamento();
        EXPECT_FALSE(e.DBEdit6->Enabled());
        EXPECT_FALSE(e.B_CondicaoPagamento->Enabled());
        // The items are deleted straight in the database, behind the open editor. The next call
        // must unlock both controls, which shows that the method counts stored items and not rows
        // the editor holds.
        exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001");
        e.HabilitaCondicaoPagamento();
        EXPECT_TRUE(e.DBEdit6->Enabled());
        EXPECT_TRUE(e.B_CondicaoPagamento->Enabled());
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheSpeciesSearchOffersTheRepresentativesSpeciesAllowedForTheCondition) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        // This field decides whose species the search lists: 0 takes the representative's and 1
        // the customer's. The two refusal messages below differ in just that word, so the test
        // sets the field before each of them.
        e.especie_pagamento_cliente = 0;
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
            EXPECT_EQ(Oferecidos(s, "Código"), (std::set<std::string>{"1", "2", "3"}));
            // The type column shows a short code for two of the species and a full text for the
            // card, so the test compares what the user reads and not one stored format.
            EXPECT_EQ(Oferecidos(s, "Tipo"), (std::set<std::string>{"BL", "DP", "Cartão de Crédito"}));
            EXPECT_TRUE(s.Query.Locate("Código", {core::Variant(2)}));
            s.B_OK->Click();
            return ui::mrNone;
        });
        e.B_EspeciePagamentoClick();
        EXPECT_EQ(p.FieldByName("ID_ESPECIE_COBRANCA").AsInteger(), 2);
        EXPECT_EQ(p.FieldByName("DESCRICAO_ESPECIE_COBRANCA").AsString(), "Depósito em conta");
        // None of them allowed for the order's condition.
        for (int especie : {1, 2, 3}) exec("INSERT INTO ORVEK_FIN.ESPECIE_COBRANCA_CONDICAO VALUES (" + std::to_string(especie) + ", 1)");
        script->Answer("As Espécies de Cobrança permitidas neste Representante não estão cadastradas na Condição, verifique!", ui::mrOk);
        // This click goes through Sai because it ends in a refusal; the successful click above is
        // called directly.
        Sai(e.B_EspeciePagamento, [&] { e.B_EspeciePagamentoClick(); });
        e.especie_pagamento_cliente = 1;
        script->Answer("As Espécies de Cobrança permitidas neste Cliente não estão cadastradas na Condição, verifique!", ui::mrOk);
        Sai(e.B_EspeciePagamento, [&] { e.B_EspeciePagamentoClick(); });
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheRepresentativeExitByRegion) {
    // Two messages that differ in singular and plural: the first is for an order with a region,
    // the second for an order without one. The carriage return, the spaces and the wording are
    // part of the text that the script is given.
    const std::string regiao = std::string("Este representante não está relacionado com pelo a região de venda ou ") + "\r" +
                               "não há permissões nas região de venda para o usuário ! ";
    const std::string nenhuma = std::string("Este representante não está relacionado com pelo menos uma região de venda ou ") + "\r" +
                                "não há permissões nas regiões de venda para o usuário ! ";
    struct Caso {
        double entidade;
        double regiao;
        std::string mensagem;
        const char* why;
    };
    // Entity code and region are tested together. Representative 6202 is refused in both of his
    // cases but with different messages: with region 1 the order's region is compared, and with
    // region 0 his own regions are compared with the user's.
    const Caso casos[] = {
        {6201, 1, "", "the representative of the order's region"},
        {6202, 1, regiao, "a representative of another region"},
        {6202, 0, nenhuma, "no region on the order: none of his regions is the user's"},
        {5104, 1, regiao, "an entity that is no representative"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            p.FieldByName("SEQUENCIAL_REGIAO_VENDA") = core::Variant(c.regiao);
            p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = core::Variant(c.entidade);
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            e.Agente_OK = false;
            Sai(e.DBEdit1, [&] { e.DBEdit1Exit(); });
            EXPECT_EQ(e.Agente_OK, c.mensagem.empty());
            if (c.mensagem.empty()) {
                // The edit takes the entity code, and the exit translates it into the
                // representative's own code: 6201 becomes 1. The two numbers are separate keys and
                // must not be swapped in the statements.
                EXPECT_EQ(p.FieldByName("CODIGO_REPRESENTANTE").AsInteger(), 1);
                EXPECT_FALSE(p.FieldByName("NOME_FANTASIA_REPRESENTANTE").AsString().empty());
            }
        }
        // An inactive agent is refused after the fill.
        exec("UPDATE ORVEK_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 201");
        p.FieldByName("SEQUENCIAL_REGIAO_VENDA") = core::Variant(1.0);
        p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = core::Variant(6201.0);
        script->Answer("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::mrOk);
        Sai(e.DBEdit1, [&] { e.DBEdit1Exit(); });
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheRepresentativeExitByTeamBindsTheTypedTeamCode) {
    // Switches the header from region to team, so that DBEdit1Exit checks the representative
    // against the sales team in the row.
    exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1");
    const std::string foraDaEquipe =
        std::string("Este representante não existe ou não está relacionado") + "\r" + "com a Equipe de Venda informada !";
    struct Caso {
        std::string equipe;
        double entidade;
        std::string mensagem;
        std::string equipeDepois;
        const char* why;
    };
    // A refused team stays in the field as typed, which is why the expected team repeats the input
    // in those cases. In the last case the field starts empty and the exit fills it, which works
    // because a single team of the user contains this representative.
    const Caso casos[] = {
        {"10", 6201, "", "10", "a member of the user's team"},
        {"20", 6201, foraDaEquipe, "20", "a team the user is not in"},
        {"10", 6202, foraDaEquipe, "10", "a representative of another team"},
        {"10' OR '1'='1", 6201, foraDaEquipe, "10' OR '1'='1", "a quote in the typed team finds nothing and breaks nothing"},
        {"", 6201, "", "10", "without a team, his only team of the user's is taken"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            try {
                // An empty string in the case stands for no team, so a null is written and not an
                // empty text.
                p.FieldByName("CODIGO_EQUIPE_VENDA") = c.equipe.empty() ? core::Variant() : core::Variant(c.equipe);
            } catch (const std::exception&) {
                continue;  // the field itself refuses the text
            }
            p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = core::Variant(c.entidade);
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            Sai(e.DBEdit1, [&] { e.DBEdit1Exit(); });
            EXPECT_EQ(p.FieldByName("CODIGO_EQUIPE_VENDA").AsString(), c.equipeDepois);
        }
        // The description belongs to the last case, where the exit found team 10 by itself. This
        // shows that it filled the name along with the code.
        EXPECT_EQ(p.FieldByName("DESCRICAO_EQUIPE_VENDA").AsString(), "Equipe Atacado");
        // Asks directly for the lookup behind the empty-team case. The argument is the
        // representative's own code, 1 or 2, and not the entity code used in the table above; 0
        // stands for no particular one.
        EXPECT_EQ(e.RetornaEquipeVendaUsuario(1), "10");
        EXPECT_EQ(e.RetornaEquipeVendaUsuario(2), "") << "no team of the user has him";
        EXPECT_EQ(e.RetornaEquipeVendaUsuario(0), "10") << "any member: the user's only team";
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheReturnInvoiceMustBeOpenAndOfACategoryThatAsksForIt) {
    const std::string recusa =
        "Atenção! Nota de Devolução não está aberta ou não pertence ao cliente informado neste pedido! Por favor Verifique!";
    struct Caso {
        double chave;
        std::string mensagem;
        std::string descricao;
        const char* why;
    };
    // The open invoice must come first. It fills the description, and the three refusals after it
    // leave that text as it was, which is why they expect the same string although their keys
    // differ.
    const Caso casos[] = {
        {9601, "", "Nota: 4512 Série: 1", "an open return invoice"},
        {9602, recusa, "Nota: 4512 Série: 1", "a closed invoice"},
        {9603, recusa, "Nota: 4512 Série: 1", "an invoice of a category without bulletin"},
        {777, recusa, "Nota: 4512 Série: 1", "an unknown key"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            p.FieldByName("NOTA_DEVOLUCAO") = core::Variant(c.chave);
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            Sai(e.DBNotaDevolucao, [&] { e.DBNotaDevolucaoExit(); });
            // The flag follows each exit: the first case sets it, and a refused invoice after that
            // must take it back.
            EXPECT_EQ(e.NotaDevolucao_Ok, c.mensagem.empty());
            EXPECT_EQ(p.FieldByName("DESC_ENTRADA_DEV").AsString(), c.descricao);
        }
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, ANewOrderTakesTheCustomersFreightModalityOrTheCompanysDefault) {
    struct Caso {
        int fretePadrao;
        std::string versao;
        int modalidade;
        int cobrar;
        bool tresEQuatro;  // modalities 3 and 4 offered
        const char* why;
    };
    // The customer's own modality is 3. Against the company's 9 the result is 3, and against the
    // company's 0 it is 0. With layout 3.10 modality 3 is not offered at all, so the company's 9
    // is used and the customer's freight mark is not carried over.
    const Caso casos[] = {
        {9, "4.00", 3, 1, true, "the customer's own modality (3 before the company's 9) with his freight mark"},
        {0, "4.00", 0, 0, true, "the company's 0 comes before the customer's 3"},
        {9, "3.10", 9, 0, false, "an NF-e layout before 4 offers neither 3 nor 4"},
    };
    AbreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PARAMETROS SET FRETE_PADRAO = " + std::to_string(c.fretePadrao) + " WHERE CODIGO_EMPRESA = 1");
        exec("UPDATE ORVEK_FIS.EMPRESA SET VERSAO_XML_NFE = '" + c.versao + "'");
        // B_Novo opens the editor modally, so this handler has to be in place before the click at
        // the end of the loop. It runs inside that click, while the case is still in scope.
        script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
            auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
            db::Query& p = lista->MainTable;
            // The customer is written straight into the row without his exit, so the modality
            // comes from the call below and not from the other proposals the exit makes.
            p.FieldByName("CODIGO_CLIENTE") = core::Variant(9601.0);
            e.CarregaModalidadeFretePadrao();
            EXPECT_EQ(p.FieldByName("CODIGO_MODALIDADE_FRETE").AsInteger(), c.modalidade);
            EXPECT_EQ(p.FieldByName("COBRAR_FRETE_VENDA").AsInteger(), c.cobrar);
            // The freight mark can be changed for modalities 0 and 3; with 9 the check box must be
            // disabled.
            EXPECT_EQ(e.chkCobrarFrete->Enabled(), c.modalidade == 0 || c.modalidade == 3);
            std::set<int> oferecidas;
            for (e.Q_ModalidadePadrao.First(); !e.Q_ModalidadePadrao.Eof(); e.Q_ModalidadePadrao.Next())
                oferecidas.insert(e.Q_ModalidadePadrao.FieldByName("CODIGO_MODALIDADE_FRETE").AsInteger());
            // Addition binds tighter than the comparison, so this asks whether both 3 and 4 are in
            // the set. If one of them were offered without the other, the sum would be 1 and count
            // as not offered.
            EXPECT_EQ(oferecidas.count(3) + oferecidas.count(4) == 2, c.tresEQuatro);
            EXPECT_EQ(oferecidas.count(9), 1U);
            return ui::mrCancel;
        });
        userClick(lista->B_Novo);
    }
    // An order being altered keeps its stored modality.
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        const int antes = p.FieldByName("CODIGO_MODALIDADE_FRETE").AsInteger();
        // The same method is called on a stored order. It must leave the row alone there, or
        // opening an old order would replace the modality agreed for it.
        e.CarregaModalidadeFretePadrao();
        EXPECT_EQ(p.FieldByName("CODIGO_MODALIDADE_FRETE").AsInteger(), antes);
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, ASectionFillsItsPriceTableAndAnUnknownOneChangesNothing) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        p.FieldByName("CODIGO_CLIENTE") = core::Variant(9601.0);
        const std::string tabelaAntes = p.FieldByName("NUMERO_TABELA").AsString();
        // The unknown section is tried first, while the row still holds its original table, so
        // that a change made by the exit would show against tabelaAntes.
        p.FieldByName("ID_SECAO_COMERCIAL") = core::Variant(9999.0);
        Sai(e.DBEdit9, [&] { e.DBEdit9Exit(); });
        EXPECT_EQ(p.FieldByName("NUMERO_TABELA").AsString(), tabelaAntes) << "an unknown section changes nothing, without a message";
        EXPECT_FALSE(e.Secao_OK);
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
            EXPECT_EQ(Oferecidos(s, "Descrição"), (std::set<std::string>{"Açougue"}));
            // One section is offered to this customer, so OK can take it without a Locate.
            s.B_OK->Click();
            return ui::mrNone;
        });
        e.b_secaoClick();
        EXPECT_EQ(p.FieldByName("ID_SECAO_COMERCIAL").AsInteger(), 9601);
        EXPECT_EQ(p.FieldByName("DESCRICAO_SECAO_COMERCIAL").AsString(), "Açougue");
        // Choosing the section also brings its price table, 9603, and with it the table's own
        // flag. The user has then passed two fields with one choice.
        EXPECT_EQ(p.FieldByName("NUMERO_TABELA").AsInteger(), 9603);
        EXPECT_EQ(p.FieldByName("DESCRICAO_TABELA_PRECO").AsString(), "Tabela Seção Açougue");
        EXPECT_TRUE(e.Secao_OK);
        EXPECT_TRUE(e.TabelaPreco_OK);
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheDeliveryAddressBoxes) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        p.FieldByName("CODIGO_CLIENTE") = core::Variant(9601.0);
        // Setting the box from code runs the same handler as a click. It opens the combo and its
        // button, loads the customer's two places and releases the main address box, which cannot
        // be ticked at the same time.
        e.check_outro->SetChecked(true);
        EXPECT_TRUE(e.DBLookupComboBox2->isEnabled());
        EXPECT_TRUE(e.B_Local_Entrega->isEnabled());
        EXPECT_FALSE(e.check_enderecoprincipal->Checked());
        EXPECT_FALSE(e.check_enderecoprincipal->isEnabled());
        EXPECT_EQ(e.Q_LocalEntrega.RecordCount(), 2);
        p.FieldByName("SEQUENCIAL_LOCAL_ENTREGA") = core::Variant(9601.0);
        // No focus leaves the combo in this test, so its exit is called by hand after the place is
        // written; it fills the four labels.
        e.DBLookupComboBox2Exit();
        EXPECT_EQ(e.lb_bairro_local_entrega->Caption(), "Bairro: Setor Oeste");
        EXPECT_EQ(e.lb_cidade_local_entrega->Caption(), "Cidade: Goiânia");
        EXPECT_EQ(e.lb_cep_local_entrega->Caption(), "Cep: 74110-000");
        EXPECT_EQ(e.lb_uf_local_entrega->Caption(), "UF: GO");
        // Back to the main address: the order's place goes.
        e.check_enderecoprincipal->SetChecked(true);
        // Going back to the main address must null the key in the row and not just empty the
        // labels, or the order would be saved with a place the user no longer sees.
        EXPECT_TRUE(p.FieldByName("SEQUENCIAL_LOCAL_ENTREGA").IsNull());
        EXPECT_FALSE(e.check_outro->Checked());
        EXPECT_FALSE(e.DBLookupComboBox2->isEnabled());
        EXPECT_EQ(e.lb_bairro_local_entrega->Caption(), "");
        // A customer without places shows empty labels after either box.
        p.FieldByName("CODIGO_CLIENTE") = core::Variant(1.0);
        // This customer has no places, so both handlers run against an empty query. They must then
        // blank the labels and not leave the previous customer's town on the screen.
        e.check_outro->SetChecked(true);
        EXPECT_EQ(e.lb_cidade_local_entrega->Caption(), "");
        e.check_enderecoprincipal->SetChecked(true);
        EXPECT_EQ(e.lb_cidade_local_entrega->Caption(), "");
        // The place search needs a customer.
        p.FieldByName("CODIGO_CLIENTE") = core::Variant(core::Null);
        script->Answer("É necessário informar o Cliente!", ui::mrOk);
        Sai(e.B_Local_Entrega, [&] { e.B_Local_EntregaClick(); });
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheCustomersPostalDataIsChecked) {
    struct Caso {
        std::string antes;
        std::string mensagem;
        const char* why;
    };
    // Each statement breaks one link of the chain from postal code to city to IBGE code, first for
    // the entity and then for the customer. A case repairs nothing itself, so its expected message
    // is tied to that single break.
    const Caso casos[] = {
        {"", "", "entity and customer with a postal code of a city with its IBGE code"},
        {"UPDATE ORVEK_VEN.ENTIDADE SET CEP = NULL WHERE ID_ENTIDADE = 9601",
         "Verifique o cadastro de entidade!\rCEP da entidade do cliente não informado!", "entity without postal code"},
        {"UPDATE ORVEK_VEN.ENTIDADE SET CEP = '99999-999' WHERE ID_ENTIDADE = 9601",
         "Verifique o cadastro de CEP!\rCidade não informada para o CEP da entidade do cliente!\rCEP: 99999-999",
         "the entity's postal code without a city"},
        {"UPDATE ORVEK_FIN.CIDADE SET CODIGO_MUNICIPIO_IBGE = NULL WHERE ID_CIDADE = 1",
         "Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: 1 - GOIANIA", "a city without IBGE code"},
        {"UPDATE ORVEK_FIN.CLIENTE SET CEP = NULL WHERE CODIGO_CLIENTE = 9601",
         "Verifique o detalhe do cliente no cadastro de entidade!\rCEP do cliente não informado!", "customer without postal code"},
        {"UPDATE ORVEK_FIN.CLIENTE SET CEP = '99999-999' WHERE CODIGO_CLIENTE = 9601",
         "Verifique o cadastro de CEP!\rCidade não informada para o CEP do cliente!\rCEP: 99999-999", "the customer's postal code without a city"},
    };
    // These statements put back what the cases change. They run before each case, because a break
    // left over from an earlier one would raise its own message first and hide the one being
    // tested.
    const std::string restaura[] = {
        "UPDATE ORVEK_VEN.ENTIDADE SET CEP = '74000-000' WHERE ID_ENTIDADE = 9601",
        "UPDATE ORVEK_FIN.CLIENTE SET CEP = '74000-000' WHERE CODIGO_CLIENTE = 9601",
        "UPDATE ORVEK_FIN.CIDADE SET CODIGO_MUNICIPIO_IBGE = 5208707 WHERE ID_CIDADE = 1",
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        p.FieldByName("CODIGO_CLIENTE") = core::Variant(9601.0);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            for (const std::string& r : restaura) exec(r);
            if (!c.antes.empty()) exec(c.antes);
            if (!c.mensagem.empty()) script->Answer(c.mensagem, ui::mrOk);
            bool recusou = false;
            // A refusal leaves the method by an abort, so the last assignment is skipped and
            // recusou stays true. When the check passes, the line is reached and sets it to false.
            // This is how the test sees an abort that Dispatch otherwise swallows.
            Sai(e.DBEdit4, [&] {
                recusou = true;
                e.VerificaCepCliente();
                recusou = false;
            });
            EXPECT_EQ(recusou, !c.mensagem.empty());
        }
        // A customer whose entity row is missing (the entity is looked up by the client key)
        // passes the entity's tests.
        for (const std::string& r : restaura) exec(r);
        p.FieldByName("CODIGO_CLIENTE") = core::Variant(1.0);
        // Called without Sai, because no refusal is expected here. An abort would leave the lambda
        // and make the test fail.
        e.VerificaCepCliente();
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheCustomerExitProposesTheTermsAndFocusesTheFirstMissingField) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_CATEGORIA_PEDIDO = 1 WHERE CODIGO_EMPRESA = 1");
    struct Caso {
        bool comSecao;
        std::string tabela;     // NUMERO_TABELA proposed
        std::string condicao;   // CODIGO_CONDICAO_PAGAMENTO proposed
        std::string foco;       // the control focused afterwards
        const char* why;
    };
    // The case with sections must run first, since the other one deletes them from the database
    // for good. Without a table no condition can be proposed either, so the first case expects
    // both fields to be empty.
    const Caso casos[] = {
        {true, "", "", "DBEdit4", "a customer with sections gets no table: the focus stays before the section"},
        {false, "9602", "28", "DBEdit5", "his default table; several conditions: the principal one, still to be confirmed"},
    };
    AbreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        if (!c.comSecao) exec("DELETE FROM ORVEK_VEN.SECAO_COMERCIAL_CLIENTE WHERE CODIGO_CLIENTE = 9601");
        script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
            auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
            db::Query& p = lista->MainTable;
            EXPECT_EQ(p.State(), db::DataSetState::Insert);
            // The representative is settled before the customer, as in the form's own field order.
            // The customer exit works from the agent already in the row.
            p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = core::Variant(6201.0);
            Sai(e.DBEdit1, [&] { e.DBEdit1Exit(); });
            EXPECT_TRUE(e.Agente_OK);
            p.FieldByName("CODIGO_ENTIDADE_CLIENTE") = core::Variant(9601.0);
            // This one exit sets off the whole chain: customer, category, section, table,
            // condition and species. The checks below follow that order.
            Sai(e.DBEdit4, [&] { e.DBEdit4Exit(); });
            EXPECT_EQ(p.FieldByName("CODIGO_CLIENTE").AsInteger(), 9601);
            EXPECT_TRUE(e.Cliente_OK);
            EXPECT_EQ(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").AsInteger(), 1) << "the customer's default category";
            EXPECT_TRUE(e.Categoria_OK);
            // A customer without sections has nothing to choose, so his flag is already true. With
            // sections it stays false until one is picked.
            EXPECT_EQ(e.Secao_OK, !c.comSecao);
            EXPECT_EQ(p.FieldByName("NUMERO_TABELA").AsString(), c.tabela);
            EXPECT_EQ(e.TabelaPreco_OK, !c.tabela.empty());
            if (!c.tabela.empty()) {
                EXPECT_TRUE(e.DBEdit5->isEnabled()) << "two tables: the user may choose";
            }
            EXPECT_EQ(p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsString(), c.condicao);
            // Condition 28 is proposed but not accepted: the flag stays false so that the user has
            // to pass through the field. That is also why the focus ends on DBEdit5, the field
            // just before it.
            EXPECT_FALSE(e.CondicaoPagamento_OK);
            EXPECT_EQ(p.FieldByName("ID_ESPECIE_COBRANCA").AsInteger(), 2) << "his only species";
            EXPECT_TRUE(e.DBEdit11->ReadOnly());
            EXPECT_EQ(e.ActiveControl() ? e.ActiveControl()->Name() : std::string(), c.foco);
            EXPECT_EQ(p.FieldByName("CODIGO_MODALIDADE_FRETE").AsInteger(), 0) << "the company's default modality";
            // Left without saving: the row the exits filled is dropped, so leaving asks nothing.
            p.Cancel();
            return ui::mrCancel;
        });
        userClick(lista->B_Novo);
        SemErros();
    }
}

TEST_F(CabecalhoTest, ADeliveryPlaceChosenWithOutroIsSavedAndTheMainAddressClearsIt) {
    // Customer 1 of order 1001 has no delivery places in the demo data, so one is added for the
    // order to point to.
    exec("INSERT INTO ORVEK_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, CIDADE, CEP, UF)"
         " VALUES (9603, 1, 'Rua 96', '3', 'Centro', 'Goiânia', '74000-000', 'GO')");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        if (p.State() == db::DataSetState::Browse) p.Edit();
        e.check_outro->SetChecked(true);
        p.FieldByName("SEQUENCIAL_LOCAL_ENTREGA") = core::Variant(9603.0);
        e.DBLookupComboBox2Exit();
        EXPECT_EQ(e.lb_bairro_local_entrega->Caption(), "Bairro: Centro");
        // The save locks the price table in the editor once the header is posted.
        e.Grava();
        EXPECT_FALSE(e.DBEdit5->isEnabled());
        EXPECT_FALSE(e.B_TabelaPreco->isEnabled());
        return ui::mrCancel;
    });
    SemErros();
    // Read from the database after the editor has closed, so the value checked is the stored one
    // and not the one in the row buffer.
    EXPECT_EQ(Coluna(1001, "SEQUENCIAL_LOCAL_ENTREGA").toInt(), 9603);
    // A second editor is opened to show that the saved place is read back: the box and the labels
    // must be right without any handler being called by the test.
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_TRUE(e.check_outro->Checked()) << "the order's place is shown when it opens";
        EXPECT_EQ(e.lb_cidade_local_entrega->Caption(), "Cidade: Goiânia");
        db::Query& p = lista->MainTable;
        if (p.State() == db::DataSetState::Browse) p.Edit();
        e.check_enderecoprincipal->SetChecked(true);
        // The save button asks whether to close the order. The answer no keeps the order open and
        // lets the save go through, which the null read at the end confirms.
        script->Answer("Fechar o pedido?", ui::mrNo);
        userClick(e.B_Grava);
        return ui::mrNone;
    });
    SemErros();
    EXPECT_TRUE(Coluna(1001, "SEQUENCIAL_LOCAL_ENTREGA").isNull());
}

TEST_F(CabecalhoTest, TheTeamFieldShowsOnlyForTheTeamFilter) {
    struct Caso {
        std::string filtro;
        bool equipe;
        std::string foco;
        const char* why;
    };
    const Caso casos[] = {
        {"R", false, "DBEdit1", "by region the representative is the first field"},
        {"E", true, "dbEquipeVenda", "by team the team comes first"},
    };
    AbreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        // The parameter is changed before the editor is created, since the handler below checks
        // the fields as the form first shows them and calls nothing itself.
        exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = '" + c.filtro + "' WHERE CODIGO_EMPRESA = 1");
        script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
            auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
            EXPECT_EQ(e.dbEquipeVenda->isVisibleTo(&e), c.equipe);
            EXPECT_EQ(e.b_EquipeVenda->isVisibleTo(&e), c.equipe);
            EXPECT_TRUE(e.DBEdit1->isEnabled()) << "a new row takes its agent";
            EXPECT_EQ(e.ActiveControl() ? e.ActiveControl()->Name() : std::string(), c.foco);
            EXPECT_TRUE(e.check_enderecoprincipal->Checked()) << "a new order goes to the main address";
            return ui::mrCancel;
        });
        userClick(lista->B_Novo);
        SemErros();
    }
}

TEST_F(CabecalhoTest, TheCustomerSearchNarrowsByRepresentativeAndRegion) {
    struct Caso {
        std::string filtro;
        double representante;  // entity code, 0 for none
        double regiao;
        bool outroRepresentante;  // 5103, the other representative's customer, offered
        const char* why;
    };
    // Customers 5101 and 9601 must appear in all four cases. Customer 5103 tells the cases apart:
    // he belongs to another representative, so he shows up just where no representative narrows
    // the search.
    const Caso casos[] = {
        {"E", 6201, 1, false, "by team: the active links of the order's representative"},
        {"R", 0, 1, true, "by region without a representative: every link"},
        {"R", 6201, 1, false, "by region: the representative's customers of the order's region"},
        {"R", 6201, 0, false, "by region without one: the customers of the representative's regions"},
    };
    AbreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = '" + c.filtro + "' WHERE CODIGO_EMPRESA = 1");
        script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
            auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
            db::Query& p = lista->MainTable;
            // The representative is held under two keys, the entity code 6201 and his own code 1.
            // The exit that would fill the second is not run here, so both are set, or both
            // nulled, by hand.
            p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = c.representante == 0 ? core::Variant() : core::Variant(c.representante);
            p.FieldByName("CODIGO_REPRESENTANTE") = c.representante == 0 ? core::Variant() : core::Variant(1.0);
            p.FieldByName("SEQUENCIAL_REGIAO_VENDA") = core::Variant(c.regiao);
            std::set<std::string> oferecidos;
            // A second handler is registered from inside the first: the editor is already open,
            // and its customer button opens the search on top of it. The set is declared outside
            // so that it can be checked once the search has closed.
            script->Modal("F_PesquisaGlobal5", [&](ui::Form& s) {
                oferecidos = Oferecidos(dynamic_cast<TF_PesquisaGlobal5&>(s), "Código");
                return ui::mrCancel;
            });
            e.B_ClienteClick();
            EXPECT_EQ(oferecidos.count("5101"), 1U);
            EXPECT_EQ(oferecidos.count("9601"), 1U);
            EXPECT_EQ(oferecidos.count("5103"), c.outroRepresentante ? 1U : 0U);
            return ui::mrCancel;
        });
        userClick(lista->B_Novo);
        SemErros();
    }
}

TEST_F(CabecalhoTest, ACustomerNoRepresentativeServesIsRefused) {
    // The entity and its customer are complete except for a link to a representative. The refusal
    // can therefore come from nothing else.
    exec("INSERT INTO ORVEK_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CEP, UF, ATIVA) VALUES (9602, 9602, 'Cliente Sem Agente', '74000-000', 'GO', 1)");
    exec("INSERT INTO ORVEK_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL, CEP, SEQUENCIAL_REGIAO_VENDA, SITUACAO, UF)"
         " VALUES (9602, 9602, 'Cliente Sem Agente', '74000-000', 1, 'A', 'GO')");
    AbreLista();
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
        auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
        db::Query& p = lista->MainTable;
        // With a representative already in the row, the exit would have one to work with. Both of
        // his keys are nulled so that it has to look for one and find none.
        p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = core::Variant();
        p.FieldByName("CODIGO_REPRESENTANTE") = core::Variant();
        p.FieldByName("CODIGO_ENTIDADE_CLIENTE") = core::Variant(9602.0);
        script->Answer("Não existe Representante relacionado com este cliente!", ui::mrOk);
        Sai(e.DBEdit4, [&] { e.DBEdit4Exit(); });
        // The refusal does not undo what was read before it: customer and region stay in the row,
        // while the representative remains null.
        EXPECT_EQ(p.FieldByName("CODIGO_CLIENTE").AsInteger(), 9602) << "the customer is read before the representatives";
        EXPECT_EQ(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").AsInteger(), 1);
        EXPECT_TRUE(p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").IsNull());
        p.Cancel();  // left without saving
        return ui::mrCancel;
    });
    userClick(lista->B_Novo);
    SemErros();
}

TEST_F(CabecalhoTest, AnImpossibleDeliveryDateIsRefusedAndLosesNothing) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        const std::string antes = p.FieldByName("DATA_ENTREGA").AsString();
        e.CheckBox1->SetChecked(true);
        e.SetActiveControl(e.edtDataEntrega);
        e.edtDataEntrega->setText("31/02/2026");
        // In Qt, setText does not emit textEdited, which is reserved for typing. The test emits it
        // by hand so that the edit counts as changed by the user when it is left.
        emit e.edtDataEntrega->textEdited("31/02/2026");
        script->Answer("Data de Entrega inválida: 31/02/2026! Informe uma data existente no formato dd/mm/aaaa.", ui::mrOk);
        // The exit runs through Dispatch so that its refusal ends there, as it does in the running
        // program. The text, the stored date and the error list are then compared.
        ui::Application::Dispatch(e.edtDataEntrega, [&] { e.edtDataEntrega->DoExit(); });
        EXPECT_EQ(e.edtDataEntrega->Text(), "31/02/2026") << "the edit keeps the text to be corrected";
        EXPECT_EQ(p.FieldByName("DATA_ENTREGA").AsString(), antes) << "the stored date stays";
        EXPECT_TRUE(errors.empty()) << "a message, not an error";
        // A real date goes through.
        e.edtDataEntrega->setText("27/02/2026");
        emit e.edtDataEntrega->textEdited("27/02/2026");
        ui::Application::Dispatch(e.edtDataEntrega, [&] { e.edtDataEntrega->DoExit(); });
        EXPECT_EQ(core::DateToStr(p.FieldByName("DATA_ENTREGA").AsDateTime()), "27/02/2026");
        p.Cancel();
        return ui::mrCancel;
    });
}

TEST_F(CabecalhoTest, PicturesOfTheHeaderTabsACategoryShows) {
    testsupport::TempDir pasta("editor-cabecalho-imagens");
    // Names a folder that should receive a second copy of the pictures for viewing. When the
    // variable is unset or empty, they exist just in the temporary folder.
    const char* destino = std::getenv("CORVANTA_IMAGENS_EDITOR");
    int imagens = 0;
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.show();
        db::Query& p = lista->MainTable;
        Altera(p);
        p.FieldByName("SEQUENCIAL_PORTO") = core::Variant(2.0);
        e.DBEdit14Exit();
        // Each category is paired with the tab it must make visible. The last one, 9601, is the
        // category that asks for a return invoice, so the delivery tab is pictured with that panel
        // on it.
        const std::pair<double, ui::TabSheet*> abas[] = {{9602.0, e.Tab_Exp}, {9603.0, e.tabRemessaContaOrdem}, {9601.0, e.tsEntrega}};
        for (const auto& [categoria, aba] : abas) {
            p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO") = core::Variant(categoria);
            Sai(e.DBEdit3, [&] { e.DBEdit3Exit(); });
            EXPECT_TRUE(aba->TabVisible()) << aba->Name();
            e.PageControl1->SetActivePage(aba);
            QImage imagem = e.grab().toImage();
            const std::string nome = "editor-cabecalho-" + aba->Name() + ".png";
            EXPECT_TRUE(imagem.save(QString::fromStdString(pasta.path + "/" + nome)));
            if (destino && *destino) imagem.save(QString::fromStdString(std::string(destino) + "/" + nome));
            // The picture is read back from the file, so an unreadable or empty image fails here:
            // it would have width 0 and not the editor's.
            EXPECT_EQ(QImage(QString::fromStdString(pasta.path + "/" + nome)).width(), e.width());
            ++imagens;
        }
        p.Cancel();
        return ui::mrCancel;
    });
    // Counted outside the editor, so the test also fails if the handler ended before all three
    // pictures were taken.
    EXPECT_EQ(imagens, 3) << "export, remittance and delivery with the return-invoice panel";
    SemErros();
}

TEST_F(CabecalhoTest, TheFocusGoesBeforeTheFirstMissingFieldAndACompleteHeaderAddsTheFirstItem) {
    struct Caso {
        int falta;  // index of the flag left false, -1 for none
        std::string foco;  // empty: a control that cannot take the focus is left alone
        const char* why;
    };
    // The focus goes to the field before the missing one, so that moving on by Tab enters the
    // missing one. With the table missing, index 3, it lands on the category, DBEdit3. Where that
    // earlier field is hidden, the focus must stay where it was.
    const Caso casos[] = {
        {0, "DBEdit1", "no customer: the representative"},
        {1, "DBEdit4", "no section: the customer"},
        {2, "", "no category: the section, hidden for a customer without sections"},
        {3, "DBEdit3", "no table: the category"},
        {4, "DBEdit5", "no condition: the table"},
        {5, "DBEdit6", "no species: the condition"},
        {6, "DBEdit11", "no return invoice: the species"},
        {7, "", "no delivery date: the return invoice, hidden"},
        {8, "", "no planned quantity: its edit, hidden"},
        {-1, "", "all there: the first item is added"},
    };
    AbreLista();
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
        auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
        int itens = 0;
        // The button's handler is replaced by a counter, so that the call made for a complete
        // header can be seen without opening the item editor.
        e.B_Adiciona->OnClick = [&] { ++itens; };
        // The order of these addresses is the meaning of falta in the table above. A flag inserted
        // in the middle shifts all later cases, and the loop below needs its count of nine to
        // match.
        bool* flags[] = {&e.Cliente_OK,        &e.Secao_OK,           &e.Categoria_OK,   &e.TabelaPreco_OK,       &e.CondicaoPagamento_OK,
                         &e.EspeciePagamento_OK, &e.NotaDevolucao_Ok, &e.DataEntrega_OK, &e.QuantidadePrevista_OK};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            // Sets all flags but one. With falta at -1 no index matches, so all nine become true
            // and the header counts as complete.
            for (int i = 0; i < 9; ++i) *flags[i] = i != c.falta;
            e.Agente_OK = true;
            // The focus is parked on the page control first. If it is still there afterwards, the
            // method did not move it, which is what the cases with an empty name expect.
            e.SetActiveControl(e.PageControl1);
            const int antes = itens;
            e.FocoCabecalho();
            const std::string foco = e.ActiveControl() ? e.ActiveControl()->Name() : std::string();
            if (c.falta >= 0) {
                EXPECT_EQ(itens, antes) << "no item while a field is missing";
                EXPECT_EQ(foco, c.foco.empty() ? "PageControl1" : c.foco);
            } else {
                EXPECT_EQ(itens, antes + 1);
            }
        }
        // Without the agent nothing moves.
        e.Agente_OK = false;
        // The customer is missing too, which with an agent would send the focus to DBEdit1, as in
        // the first case. It must stay put, so the agent is tested before the other flags.
        e.Cliente_OK = false;
        e.SetActiveControl(e.PageControl1);
        e.FocoCabecalho();
        EXPECT_EQ(e.ActiveControl()->Name(), "PageControl1");
        return ui::mrCancel;
    });
    userClick(lista->B_Novo);
    SemErros();
}

TEST_F(CabecalhoTest, TheSearchesOfTheRemainingFieldsOfferWhatTheOrderMayTake) {
    struct Caso {
        const char* botao;
        std::string coluna;
        std::set<std::string> oferecidos;
        std::string escolha;  // what the dialog hands back
        std::string campo;    // where it lands
        const char* why;
    };
    const Caso casos[] = {
        {"b_EquipeVenda", "Código", {"10"}, "10", "CODIGO_EQUIPE_VENDA", "the user's own teams"},
        {"b_nota_dev", "Chave", {"9601"}, "9601", "NOTA_DEVOLUCAO", "open return invoices of a bulletin category of the company"},
        {"b_representante", "Código", {"6201"}, "6201", "CODIGO_ENTIDADE_REPRESENTANTE",
         "by region: the representatives of the order's region linked to its customer"},
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
                auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
                EXPECT_EQ(Oferecidos(s, c.coluna), c.oferecidos);
                // The codes are written as text in the table to be compared with AsString, but the
                // column is searched by number, so the text is converted here.
                EXPECT_TRUE(s.Query.Locate(c.coluna, {core::Variant(std::stod(c.escolha))}));
                s.B_OK->Click();
                return ui::mrNone;
            });
            // The button is found by its component name, so one loop can serve three fields. Click
            // runs the handler wired in the form, which also checks that wiring.
            Sai(e.DBEdit1, [&] { e.Find<ui::SpeedButton>(c.botao)->Click(); });
            EXPECT_EQ(p.FieldByName(c.campo).AsString(), c.escolha);
        }
        // The invoice was picked in the loop and not typed. The flag and the description show that
        // the search passes its choice on to the same check as the field's exit.
        EXPECT_TRUE(e.NotaDevolucao_Ok);
        EXPECT_EQ(p.FieldByName("DESC_ENTRADA_DEV").AsString(), "Nota: 4512 Série: 1");
        // The port and the remittance customer.
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
            EXPECT_TRUE(s.Query.Locate("Código", {core::Variant(2)}));
            EXPECT_EQ(s.Query.FieldByName("UF").AsString(), "PR");
            s.B_OK->Click();
            return ui::mrNone;
        });
        e.b_portoClick();
        EXPECT_EQ(p.FieldByName("DESCRICAO_PORTO").AsString(), "Porto de Paranaguá");
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
            auto& s = dynamic_cast<TF_PesquisaGlobal5&>(f);
            // The offered codes are kept in a set, as the query is walked once and two customers
            // are looked up in it.
            const std::set<std::string> clientes = Oferecidos(s, "Código");
            EXPECT_EQ(clientes.count("2"), 1U) << "the representative's customers";
            EXPECT_EQ(clientes.count("3"), 0U) << "not another representative's";
            EXPECT_TRUE(s.Query.Locate("Código", {core::Variant(2)}));
            s.B_OK->Click();
            return ui::mrNone;
        });
        e.SpeedButton4Click();
        EXPECT_EQ(p.FieldByName("CODIGO_CLIENTE_REMESSA").AsInteger(), 2);
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, ForACompanyOfCountry5860TheTableShowsItsPriceIndexAndTheCategoryItsReservedNumber) {
    exec("UPDATE ORVEK.CONFIG_ORVEK SET CODIGO_PAIS_EMPRESA = 5860");
    exec("INSERT INTO ORVEK_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (9601, 'Dólar')");
    // The table is updated by its key, 1, while the order field takes its number, 100. Both stand
    // for Tabela Goiás, whose description is then expected with the index name behind it.
    exec("UPDATE ORVEK_VEN.TABELA_PRECO SET CODIGO_INDICE = 9601 WHERE SEQUENCIAL_TABELA_PRECO = 1");
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET UTILIZA_NUMERACAO_NF_RESERVADA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 2");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = lista->MainTable;
        Altera(p);
        p.FieldByName("NUMERO_TABELA") = core::Variant(100.0);
        Sai(e.DBEdit5, [&] { e.DBEdit5Exit(); });
        EXPECT_EQ(p.FieldByName("DESCRICAO_TABELA_PRECO").AsString(), "Tabela Goiás - Dólar");
        // A static member, so it belongs to the class and not to this editor, and its value
        // outlives the form.
        EXPECT_EQ(TF_DigitacaoPedidoDetalhe::vIndiceDolar, 9601);
        struct Caso {
            double categoria;
            bool reservado;
        };
        // The category with reserved numbering comes first, so the second pass has a visible panel
        // to hide.
        for (const Caso& c : {Caso{2, true}, Caso{1, false}}) {
            p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO") = core::Variant(c.categoria);
            Sai(e.DBEdit3, [&] { e.DBEdit3Exit(); });
            EXPECT_EQ(e.pnlNumeroReservado->isVisibleTo(&e), c.reservado) << c.categoria;
        }
        p.Cancel();
        return ui::mrCancel;
    });
    SemErros();
}

TEST_F(CabecalhoTest, TheReleaseButtonIsOnlyForAnOrderTheRegistryCouldNotCheck) {
    struct Caso {
        std::string situacao;
        bool habilitado;
    };
    for (const Caso& c : {Caso{"H", false}, Caso{"N", true}}) {
        SCOPED_TRACE(c.situacao);
        // The status is stored before the editor opens and a new editor is opened for each one,
        // because the button is checked as the form sets it on opening. H leaves it disabled and N
        // enables it.
        exec("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO_SINTEGRA = '" + c.situacao + "' WHERE SEQUENCIAL_PEDIDO = 1001");
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.btnHabilitaPedido->isEnabled(), c.habilitado);
            EXPECT_TRUE(e.gbConsultaSefaz->isVisibleTo(&e)) << "category 1 asks for the registry check";
            return ui::mrCancel;
        });
    }
    SemErros();
}
