// The rules of a price release: the reduction, the band walk with its refusals, the table price
// formula, and the readers of bands, permission, table prices and conditions on the demo data.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "sales/rules/LiberacaoPrecoRegras.h"
#include "server/Database.h"

namespace {

using namespace liberacao_preco;

TEST(LiberacaoPrecoRegras, AReleaseThatKeepsOrRaisesThePriceNeedsNoBand) {
    EXPECT_FALSE(CalculaReducao(10, 10).has_value());
    EXPECT_FALSE(CalculaReducao(10, 11).has_value());
    auto r = CalculaReducao(10, 9);
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ(r->percentual, 10);
    EXPECT_DOUBLE_EQ(r->valor, 1);
    r = CalculaReducao(3, 2);
    EXPECT_DOUBLE_EQ(r->percentual, 33.33);
}

TEST(LiberacaoPrecoRegras, TheBandWalk) {
    const Faixa p0a5{0, 5, "P"}, p501a10{5.01, 10, "P"}, v0a050{0, 0.5, "V"}, p0a2{0, 2, "P"}, v01a1{0.1, 1, "V"};
    struct Caso {
        std::vector<Faixa> faixas;
        int permissao;
        double anterior, liberado;
        Decisao decisao;
        std::string mensagem;
        const char* porque;
    };
    const Caso casos[] = {
        {{p0a5, p501a10}, 0, 10, 9, Decisao::DentroDasFaixas, "", "10 % lies in the second band"},
        {{p0a5}, 0, 10, 9, Decisao::Recusada, "Usuário não tem permissão de liberação de preço de 10%", "past the only band"},
        {{v0a050}, 0, 10, 9.5, Decisao::DentroDasFaixas, "", "a value band's bound is inclusive"},
        {{p0a2, v01a1}, 0, 10, 9.5, Decisao::DentroDasFaixas, "", "the value band covers what the percentage band does not"},
        {{p0a2, v01a1}, 0, 10, 8, Decisao::Recusada, "Usuário não tem permissão de liberação de preço de R$ 8,0000",
         "the last band (a value band) words the refusal"},
        {{v01a1, Faixa{1, 2, "P"}}, 0, 10, 8, Decisao::Recusada, "Usuário não tem permissão de liberação de preço de 20%",
         "the last band (a percentage band) words the refusal"},
        {{p0a2, v01a1}, 1, 10, 8, Decisao::ForaDasFaixas, "", "the permission accepts outside the bands"},
        {{}, 0, 10, 9.99, Decisao::Recusada, "Usuário não tem permissão para liberação de preço.", "no band and no permission"},
        {{}, 1, 10, 9, Decisao::ForaDasFaixas, "", "no band, with permission"},
        {{Faixa{0, 12.5, "X"}}, 0, 8, 7, Decisao::DentroDasFaixas, "", "an unknown type is a percentage band (12.5 %)"},
    };
    for (const Caso& c : casos) {
        auto r = CalculaReducao(c.anterior, c.liberado);
        ASSERT_TRUE(r.has_value()) << c.porque;
        Avaliacao a = AvaliaFaixas(c.faixas, c.permissao, *r, c.liberado);
        EXPECT_EQ(a.decisao, c.decisao) << c.porque;
        EXPECT_EQ(a.mensagem, c.mensagem) << c.porque;
    }
}

TEST(LiberacaoPrecoRegras, TheTablePriceFormula) {
    auto linha = [](double preco) {
        LinhaPrecoTabela l;
        l.preco = core::Variant(preco);
        l.precoCusto = core::Variant(40.0);
        return l;
    };
    struct Caso {
        LinhaPrecoTabela linha;
        double quantidade;
        double preco;
        const char* porque;
    };
    std::vector<Caso> casos;
    casos.push_back({linha(100), 0, 100, "no variation: the undiscounted price"});
    {
        auto l = linha(100);
        l.permiteDesconto = core::Variant(1.0);
        l.desconto = core::Variant(10.0);
        casos.push_back({l, 0, 100, "the discount counts only where the table varies by unit sold"});
        l.acrescimo = 3;
        l.precisao = 2;
        l.limiteDesconto = 2;
        casos.push_back({l, 0, 101, "surcharge and discount limit of the condition on the base"});
    }
    {
        auto l = linha(50);
        l.permiteDesconto = core::Variant(1.0);
        l.desconto = core::Variant(10.0);
        l.variacaoUnidadeVendida = core::Variant(1.0);
        l.faixa[0] = core::Variant(10.0);
        l.faixa[1] = core::Variant(20.0);
        l.vlrDescontoFaixa[0] = core::Variant(-1.0);
        l.vlrDescontoFaixa[1] = core::Variant(-2.0);
        l.vlrDescontoFaixa[5] = core::Variant(-5.0);
        casos.push_back({l, 5, 44, "first band: discounted 45 minus 1"});
        casos.push_back({l, 15, 43, "second band"});
        casos.push_back({l, 25, 43, "the third band's missing limit closes the walk at the second"});
        for (int k = 2; k < 6; ++k) l.faixa[k] = core::Variant(10.0 * (k + 1));
        casos.push_back({l, 100, 40, "beyond every band: the sixth adjustment"});
    }
    {
        auto l = linha(33.333);
        l.acrescimo = 1.5;
        l.precisao = 2;
        casos.push_back({l, 0, 33.833, "the surcharge rounded to the condition's precision"});
    }
    {
        // 5 % of 20.10 is 1.005 exactly (1.00499999... in binary): Oracle's ROUND gives 1.01.
        auto l = linha(20.1);
        l.acrescimo = 5;
        l.precisao = 2;
        casos.push_back({l, 0, 21.11, "a surcharge tie rounds away from zero, as the server does"});
        l.acrescimo = 0;
        l.limiteDesconto = 5;
        casos.push_back({l, 0, 19.09, "a discount-limit tie likewise"});
        auto m = linha(10.05);
        m.acrescimo = 5;
        m.precisao = 3;
        casos.push_back({m, 0, 10.553, "0.5025 to three decimals"});
    }
    for (const Caso& c : casos) {
        PrecoTabela p = CalculaPrecoTabela(c.linha, c.quantidade);
        EXPECT_NEAR(p.preco, c.preco, 1e-9) << c.porque;
        EXPECT_DOUBLE_EQ(p.precoCusto, 40) << c.porque;
    }
}

class LiberacaoPrecoBancoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server::DatabaseOptions options;
        options.path = dir.filePath("orvek.db").toStdString();
        server = server::Database::Create(options);
    }
    void Conecta(const std::string& usuario) {
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "embedded";
        for (const auto& [name, value] : server->params(usuario)) database->Params.add(name + "=" + value);
        database->Open();
    }
    QTemporaryDir dir;
    core::ScopedClock clock{std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 18, 10, 30, 0))};
    std::shared_ptr<server::Database> server;
    std::unique_ptr<db::Database> database;
};

TEST_F(LiberacaoPrecoBancoTest, TheUsersBandsAndPermissionOnTheDemoData) {
    Conecta("VENDAS01");
    auto faixas = LeFaixasUsuario();
    ASSERT_EQ(faixas.size(), 2u);
    EXPECT_DOUBLE_EQ(faixas[1].minimo, 5.01);
    EXPECT_EQ(PermissaoForaFaixa(), 0);
    database.reset();
    Conecta("ORVEK");
    faixas = LeFaixasUsuario();
    ASSERT_EQ(faixas.size(), 1u);
    EXPECT_EQ(faixas[0].tipo, "V");
    EXPECT_EQ(PermissaoForaFaixa(), 1);
}

TEST_F(LiberacaoPrecoBancoTest, TablePriceAndConditionsOnTheDemoData) {
    Conecta("VENDAS01");
    auto p = BuscaPrecoTabela(1, 1, core::Variant(1.0), 0);
    ASSERT_TRUE(p.has_value());
    EXPECT_DOUBLE_EQ(p->preco, 69.9);
    EXPECT_DOUBLE_EQ(p->precoCusto, 52.3);
    EXPECT_FALSE(BuscaPrecoTabela(1, 999, core::Variant(1.0), 0).has_value());
    EXPECT_TRUE(CondicaoValidaParaTabela(1, 1, core::Variant(1.0)));
    EXPECT_FALSE(CondicaoValidaParaTabela(4, 1, core::Variant(2.0))) << "a blocked client's situation allows only condition 1";
}

}  // namespace

#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "support/DialogScript.h"

namespace {

// A release row as the release list holds it, checked the way its post runs the checks.
class VerificaLiberacaoTest : public LiberacaoPrecoBancoTest {
protected:
    void SetUp() override {
        LiberacaoPrecoBancoTest::SetUp();
        Conecta("VENDAS01");
        servico = std::make_unique<ui::ScopedDialogService>(script);
        linha.SQL().setText(
            "SELECT L.ID_LIBERACAO_PRECO, L.CODIGO_EMPRESA, L.CODIGO_CLIENTE, 0 CODIGO_ENTIDADE_CLIENTE, 0 CODIGO_ENTIDADE_REPRESENTANTE,"
            " L.SEQUENCIAL_PRODUTO, L.PRECO_ANTERIOR \"Preço Anterior\", L.PRECO_LIBERADO \"Preço Liberado\", L.LIBERADO_PRECO_FORA_ALCADA,"
            " L.USUARIO \"Usuário Liberação\", '' \"Número Tabela\", L.SEQUENCIAL_TABELA_PRECO, L.SEQUENCIAL_CONDICAO_PAGAMENTO,"
            " 0 VARIACAO_UNIDADE_VENDIDA, L.PESO_MINIMO_LIBERACAO, L.PRECO_CUSTO_ANTERIOR"
            " FROM ORVEK_VEN.LIBERACAO_PRECO L WHERE 1 = 0");
        linha.CachedUpdates = true;
        linha.Open();
        linha.Insert();
        auto set = [this](const char* campo, core::Variant v) { linha.FieldByName(campo).SetValue(v); };
        set("CODIGO_EMPRESA", core::Variant(1.0));
        set("CODIGO_CLIENTE", core::Variant(1.0));
        set("CODIGO_ENTIDADE_CLIENTE", core::Variant(5101.0));
        set("CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(6201.0));
        set("SEQUENCIAL_PRODUTO", core::Variant(1.0));
        set("Número Tabela", core::Variant(std::string("100")));
        set("SEQUENCIAL_TABELA_PRECO", core::Variant(1.0));
        set("SEQUENCIAL_CONDICAO_PAGAMENTO", core::Variant(2.0));
        set("Preço Anterior", core::Variant(0.0));  // as the order editor hands it over
        set("Preço Liberado", core::Variant(66.4));
    }
    void TearDown() override {
        linha.Close();
        servico.reset();
    }
    ui::Application app{"Teste"};
    testsupport::DialogScript script;
    std::unique_ptr<ui::ScopedDialogService> servico;
    db::Query linha{"Data_Base"};
};

TEST_F(VerificaLiberacaoTest, ThePreviousPriceIsRefreshedBeforeTheBandsJudgeTheReduction) {
    VerificaLiberacao(linha, false);
    EXPECT_DOUBLE_EQ(linha.FieldByName("Preço Anterior").AsFloat(), 69.9);
    EXPECT_DOUBLE_EQ(linha.FieldByName("PRECO_CUSTO_ANTERIOR").AsFloat(), 52.3);
    EXPECT_EQ(linha.FieldByName("Usuário Liberação").AsString(), "VENDAS01") << "5.01 % lies in the user's second band";
    EXPECT_EQ(linha.FieldByName("LIBERADO_PRECO_FORA_ALCADA").AsInteger(), 0);
    // Against the stale previous price of 0 no band would have been asked: now 28.47 % is refused.
    linha.FieldByName("Preço Anterior").SetValue(core::Variant(0.0));
    linha.FieldByName("Preço Liberado").SetValue(core::Variant(50.0));
    script.Answer("Usuário não tem permissão de liberação de preço de 28,47%", ui::mrOk);
    EXPECT_THROW(VerificaLiberacao(linha, false), core::Abort);
}

TEST_F(VerificaLiberacaoTest, TheChecksInOrderWithTheirMessages) {
    struct Caso {
        std::function<void(db::Query&, db::Database&)> prepara;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[](db::Query& l, db::Database&) { l.FieldByName("CODIGO_ENTIDADE_CLIENTE").SetValue(core::Variant(5104.0)); },
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {[](db::Query&, db::Database& b) { b.Execute("UPDATE ORVEK_VEN.ENTIDADE SET ATIVA = 0 WHERE CODIGO_ENTIDADE = 6201"); },
         "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {[](db::Query& l, db::Database&) { l.FieldByName("SEQUENCIAL_PRODUTO").SetValue(core::Variant()); }, "Não foi informado o produto. Por favor, verifique!"},
        {[](db::Query& l, db::Database&) { l.FieldByName("Preço Liberado").SetValue(core::Variant()); }, "Não foi informado o Preço Liberado. Por favor, verifique!"},
        {[](db::Query& l, db::Database&) { l.FieldByName("Número Tabela").SetValue(core::Variant(std::string("999"))); },
         "Tabela de Preço não existente ou não permitida para a empresa selecionada! "},
        {[](db::Query&, db::Database& b) { b.Execute("DELETE FROM ORVEK_VEN.TABELA_PRECO_CONDICAO WHERE SEQUENCIAL_TABELA_PRECO = 1 AND SEQUENCIAL_CONDICAO_PAGAMENTO = 2"); },
         "Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !"},
        {[](db::Query& l, db::Database&) { l.FieldByName("VARIACAO_UNIDADE_VENDIDA").SetValue(core::Variant(1.0)); },
         "A Tabela de Preço informada exige que seja informado a Quantidade Prevista. Por favor verifique."},
    };
    bool primeiro = true;
    for (const Caso& c : casos) {
        // Each case on a fresh database and row.
        if (!primeiro) {
            TearDown();
            database.reset();
            server.reset();
            SetUp();
        }
        primeiro = false;
        c.prepara(linha, *database);
        script.Answer(c.mensagem, ui::mrOk);
        EXPECT_THROW(VerificaLiberacao(linha, false), core::Abort) << c.mensagem;
    }
}

TEST_F(VerificaLiberacaoTest, AUnitTableSavesWithoutACondition) {
    database->Execute("UPDATE ORVEK_VEN.TABELA_PRECO SET TIPO_PRECO = 'UN' WHERE SEQUENCIAL_TABELA_PRECO = 1");
    linha.FieldByName("Preço Liberado").SetValue(core::Variant(70.0));
    VerificaLiberacao(linha, false);
    EXPECT_TRUE(linha.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").IsNull());
    EXPECT_TRUE(linha.FieldByName("Usuário Liberação").IsNull()) << "a raised price asks no band";
}

}  // namespace
