// The order header record: new-order defaults and the posting rules, each refusal with its
// exact message and the record left as it was.
#include <gtest/gtest.h>

#include <functional>

#include "ListaFixture.h"
#include "platform/core/DateTime.h"
#include "sales/rules/U_ServicosPedido.h"

using namespace orderstest;

namespace {

using Campos = std::vector<std::pair<std::string, core::Variant>>;

class RegistroTest : public ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        // The alerts of a new order have their own test.
        exec("UPDATE ORVEK_VEN.PARAMETROS SET EMITIR_ALERTA_PEDIDO_PENDENTE = 0, EMITIR_ALERT_PEDIDO_DT_FUTURA = 0");
    }
    void TearDown() override {
        servicos_pedido::DefineServicosPedido({});
        ListaTest::TearDown();
    }
    // A new order filled with a customer, agent, table, condition and species that pass every
    // rule for VENDAS01 on company 1.
    void NovoPedido() {
        lista->MainTable.Append();
        Preenche({{"SEQUENCIAL_CATEGORIA_PEDIDO", core::Variant(1)},
                  {"CODIGO_CLIENTE", core::Variant(1)},
                  {"CODIGO_ENTIDADE_CLIENTE", core::Variant(5101)},
                  {"RAZAO_SOCIAL_CLIENTE", core::Variant("Supermercado Bom Preço Ltda")},
                  {"CODIGO_REPRESENTANTE", core::Variant(1)},
                  {"CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(6201)},
                  {"NUMERO_TABELA", core::Variant(100)},
                  {"CODIGO_CONDICAO_PAGAMENTO", core::Variant(28)},
                  {"ID_ESPECIE_COBRANCA", core::Variant(1)},
                  {"TIPO_ESPECIE_COBRANCA", core::Variant("BL")},
                  {"SEQUENCIAL_REGIAO_VENDA", core::Variant(1)},
                  {"CODIGO_REGIAO_UF", core::Variant(52)}});
    }
    void AlteraPedido(const std::string& numero) {
        Pesquisa("Número Pedido", "=", numero, 0);
        ASSERT_EQ(lista->MainTable.RecordCount(), 1);
        lista->MainTable.Edit();
        lista->MainTable.FieldByName("CODIGO_REGIAO_UF") = core::Variant(52);
    }
    void Preenche(const Campos& campos) {
        for (const auto& [nome, valor] : campos) lista->MainTable.FieldByName(nome) = valor;
    }
    TEditorCabecalho editor;
};

struct Caso {
    const char* why;
    std::vector<std::string> sql;  // run before the list opens
    const char* pedido;            // nullptr: a new order; else the order changed
    Campos campos;
    std::function<void(TEditorCabecalho&)> tela;
    std::string mensagem;
};

}  // namespace

TEST_F(RegistroTest, EveryPostingRuleRefusesWithItsMessageAndKeepsTheRecord) {
    const std::string g01 = "UPDATE ORVEK_VEN.PRODUTO SET ID_GRUPO_ICMS = 1";
    const std::string grupo = "INSERT INTO ORVEK_VEN.GRUPO_ICMS (ID_GRUPO_ICMS, CODIGO) VALUES (1, 'G01')";
    const Caso casos[] = {
        {"inactive category", {}, nullptr, {{"SEQUENCIAL_CATEGORIA_PEDIDO", core::Variant(3)}}, {}, "Atenção! Esta categoria está desativada!"},
        {"new category without an ICMS group for the items",
         {g01, grupo, "INSERT INTO ORVEK_VEN.ITEM_GRUPO_ICMS (ID_GRUPO_ICMS, DESTINO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (1, 52, 1)"}, "1001",
         {{"SEQUENCIAL_CATEGORIA_PEDIDO", core::Variant(2)}}, {},
         "Operação cancelada! Os seguintes itens não possuem grupo de icms informado para a categoria 2 e destino 52\rGrupo ICMS: "
         "G01\rProdutos: \r1001 Picanha bovina resfr\r1002 Alcatra bovina resfr"},
        {"entity without postal code",
         {"UPDATE ORVEK_VEN.ENTIDADE SET CODIGO_ENTIDADE = 1, CEP = NULL WHERE ID_ENTIDADE = 101"}, nullptr, {}, {},
         "Verifique o cadastro de entidade!\rCEP da entidade do cliente não informado!"},
        {"entity postal code without city",
         {"UPDATE ORVEK_VEN.ENTIDADE SET CODIGO_ENTIDADE = 1, CEP = '99999-999' WHERE ID_ENTIDADE = 101"}, nullptr, {}, {},
         "Verifique o cadastro de CEP!\rCidade não informada para o CEP da entidade do cliente!\rCEP: 99999-999"},
        {"city without IBGE code",
         {"UPDATE ORVEK_VEN.ENTIDADE SET CODIGO_ENTIDADE = 1 WHERE ID_ENTIDADE = 101",
          "UPDATE ORVEK_FIN.CIDADE SET CODIGO_MUNICIPIO_IBGE = NULL WHERE ID_CIDADE = 1"},
         nullptr, {}, {}, "Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: 1 - GOIANIA"},
        {"customer without postal code", {"UPDATE ORVEK_FIN.CLIENTE SET CEP = NULL WHERE CODIGO_CLIENTE = 1"}, nullptr, {}, {},
         "Verifique o detalhe do cliente no cadastro de entidade!\rCEP do cliente não informado!"},
        {"no region anywhere", {"UPDATE ORVEK_FIN.CLIENTE SET SEQUENCIAL_REGIAO_VENDA = NULL WHERE CODIGO_CLIENTE = 1"}, nullptr,
         {{"SEQUENCIAL_REGIAO_VENDA", core::Variant(0)}}, {},
         " Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o cliente ou informe uma região \r na tela de "
         "seleção de pedidos."},
        {"reserved number without series", {}, nullptr, {{"NUMERO_RESERVADO_NOTA", core::Variant(123)}},
         [](TEditorCabecalho& e) { e.painelNumeroReservadoVisivel = true; },
         "O Campo Número Nota  Fiscal Reservado foi preenchido e o campo série está vazio! Por Favor Verifique!"},
        {"number reserved by another order",
         {"INSERT INTO ORVEK_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO, SEQUENCIAL_PEDIDO)"
          " VALUES (90, '1', 123, 123, 'Numeração Reservada para o Pedido 1001', 1001)"},
         nullptr, {{"NUMERO_RESERVADO_NOTA", core::Variant(123)}, {"SERIE_RESERVADO_NOTA", core::Variant("1")}},
         [](TEditorCabecalho& e) { e.painelNumeroReservadoVisivel = true; },
         "Numeração de Nota Fiscal Reservada não permitida! Numeração Reservada para o Pedido 1001! Verifique!"},
        {"region not the user's", {}, nullptr, {{"SEQUENCIAL_REGIAO_VENDA", core::Variant(2)}}, {}, "Região de Venda não permitida para o usuário! "},
        {"team mode without a team", {"UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1"}, nullptr, {}, {},
         "Atenção! É Obrigatório informar a Equipe de Venda. Por favor verifique."},
        {"team the user is not in", {"UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1"}, nullptr,
         {{"CODIGO_EQUIPE_VENDA", core::Variant("20")}}, {},
         "O usuário \"VENDAS01\" não possui permissão de cadastro de pedidos\rna Equipe de Venda informada ou a equipe de venda não "
         "existe.\r\rInforme uma Equipe de Venda válida!"},
        {"agent outside the team", {"UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1"}, nullptr,
         {{"CODIGO_EQUIPE_VENDA", core::Variant("10")}, {"CODIGO_REPRESENTANTE", core::Variant(2)}, {"CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(6202)}},
         {}, "Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !"},
        {"blocked customer", {}, nullptr, {{"CODIGO_CLIENTE", core::Variant(4)}, {"CODIGO_ENTIDADE_CLIENTE", core::Variant(5104)}}, {},
         "Não é possível realizar esta operação com um Cliente Bloqueado!"},
        {"customer of another agent", {"INSERT INTO ORVEK_FIN.REGIAO_REPRESENTANTE VALUES (1, 2)"}, nullptr,
         {{"CODIGO_REPRESENTANTE", core::Variant(2)}, {"CODIGO_ENTIDADE_REPRESENTANTE", core::Variant(6202)}}, {},
         "Esse Cliente não é deste Representante!"},
        {"blocked price table",
         {"INSERT INTO ORVEK_VEN.OCORRENCIA_TABELA_PRECO VALUES (1, 1, TRUNC(SYSDATE) - 5, 'A')",
          "INSERT INTO ORVEK_VEN.OCORRENCIA_TABELA_PRECO VALUES (2, 1, TRUNC(SYSDATE), 'B')"},
         nullptr, {}, {}, "Não é possível realizar esta operação com uma Tabela Bloqueada!"},
        {"price table of another agent", {}, nullptr, {{"NUMERO_TABELA", core::Variant(200)}},
         [](TEditorCabecalho& e) { e.botaoTabelaPrecoHabilitado = true; }, "Essa Tabela de Preço não pertence a este Representante!"},
        {"condition not authorized for the customer",
         {"UPDATE ORVEK_FIN.CONDICAO_SITUACAO SET CODIGO_EMPRESA = 2 WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = 3"}, nullptr,
         {{"CODIGO_CONDICAO_PAGAMENTO", core::Variant(2842)}}, {}, "Esta Condição de Pagamento não é autorizada para este Cliente!"},
        {"condition without instalments (the authorization needs them, so it refuses first)",
         {"DELETE FROM ORVEK_VEN.PARCELA_CONDICAO WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = 2"}, nullptr, {}, {},
         "Esta Condição de Pagamento não é autorizada para este Cliente!"},
        {"condition not in the price table", {}, nullptr, {{"NUMERO_TABELA", core::Variant(200)}, {"CODIGO_CONDICAO_PAGAMENTO", core::Variant(1)}}, {},
         "Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !"},
        {"species not the customer's", {}, nullptr, {}, [](TEditorCabecalho& e) { e.especie_pagamento_cliente = 1; },
         "Essa Espécie Cobrança não é autorizada para este Cliente ou não permitida para a Condição de Pagamento!"},
        {"species not permitted for the condition", {"INSERT INTO ORVEK_FIN.ESPECIE_COBRANCA_CONDICAO VALUES (1, 1)"}, nullptr, {}, {},
         "Essa Espécie Cobrança não é desse Representante ou não permitida para a Condição de Pagamento!"},
        {"species not allowed in the region", {"INSERT INTO ORVEK_FIN.REGIAO_ESPECIE_COBRANCA VALUES (1, 2)"}, nullptr, {}, {},
         "Espécie de Cobrança não permitida para esta Região de Venda! "},
        {"agent not serving the region (user sees every order)",
         {"UPDATE ORVEK_RH.FUNCIONARIO SET VISUALIZAR_PEDIDOS = 1 WHERE USERNAME = 'VENDAS01'", "DELETE FROM ORVEK_FIN.REGIAO_REPRESENTANTE"},
         nullptr, {}, {}, "Este agente não é permitido para a região do cliente!"},
        {"region not the user's without the right to see every region",
         {"UPDATE ORVEK_RH.FUNCIONARIO SET VISUALIZAR_PEDIDOS = 1 WHERE USERNAME = 'VENDAS01'",
          "INSERT INTO ORVEK_FIN.REGIAO_REPRESENTANTE VALUES (2, 1)"},
         nullptr, {{"SEQUENCIAL_REGIAO_VENDA", core::Variant(2)}}, {},
         "Região de Venda não permitida para o usuário!\rUsuário sem permissão de visualizar todas as regiões de venda"},
        {"agent not serving the user's region", {"DELETE FROM ORVEK_FIN.REGIAO_REPRESENTANTE"}, nullptr, {}, {},
         "Este não é um agente válido ou \rRegião de Venda não permitida para o usuário! "},
        {"category not the agent's", {"DELETE FROM ORVEK_VEN.CATEGORIA_PEDIDO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = 1"}, nullptr, {}, {},
         "Categoria de Pedido inválida para o Agente ou não permitida para a empresa do  Pedido!"},
        {"category not the customer's", {"UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_CATEGORIA_PEDIDO = 1 WHERE CODIGO_EMPRESA = 1"}, nullptr,
         {{"SEQUENCIAL_CATEGORIA_PEDIDO", core::Variant(2)}}, {},
         "Categoria de Pedido inválida para o Cliente ou não permitida para a empresa do  Pedido!"},
        {"category not allowed for the company",
         {"UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_CATEGORIA_PEDIDO = 2 WHERE CODIGO_EMPRESA = 1",
          "UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET PERMISSAO_EMPRESA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 1"},
         nullptr, {}, {}, "Categoria de Pedido inválida para o Agente/Cliente! ou não permitida para a empresa do  Pedido!"},
        {"customer entity of another agent", {}, nullptr, {{"CODIGO_ENTIDADE_CLIENTE", core::Variant(5103)}}, {},
         "Este Cliente não pertence ao Agente informado! "},
        {"processing return without a third-party warehouse",
         {"UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET RETORNO_BENEF_TERCEIRO = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 1"}, nullptr, {}, {},
         "Não existe almoxarifado cadastrado com o tipo 'Estoque de Terceiro' para o terceiro 5101 - Supermercado Bom Preço Ltda"},
        {"shipped order changing to a category of another entry rule",
         {g01, grupo, "INSERT INTO ORVEK_VEN.ITEM_GRUPO_ICMS (ID_GRUPO_ICMS, DESTINO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (1, 52, 2)",
          "UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET GERA_CONSISTENCIA_ENTRADA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 2"},
         "1007", {{"SEQUENCIAL_CATEGORIA_PEDIDO", core::Variant(2)}}, {},
         "Não é permitido alterar a Categoria Pedido 1 para categoria 2, pois divergem no parâmetro Gera Consistência Entrada.\rInforme "
         "uma categoria com o parâmetro Gera Consistência Entrada, parametrizado conforme a categoria anterior, ou caso \rseja necessário "
         "gere um novo pedido com a categoria desejada, e transfira as caixas expedidas pelo programa de \"Exportação Produtos Expedidos\"."},
        {"credit limit", {}, nullptr, {{"VALOR_TOTAL", core::Variant(100)}},
         [](TEditorCabecalho& e) { e.UltrapassouLimiteCredito = [] { return true; }; },
         "Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"},
        {"limit per order", {}, nullptr, {}, [](TEditorCabecalho& e) { e.UltrapassouLimitePedido = [] { return true; }; },
         "Valor do Pedido Ultrapassou o limite por pedido do Cliente !"},
        {"promotional discount", {}, nullptr, {{"DESCONTO_PROMOCIONAL", core::Variant(2)}}, [](TEditorCabecalho& e) { e.promocional_ate = 1; },
         "O desconto promocional informado é maior que o desconto promocional máximo permitido."},
        {"special discount", {}, nullptr, {{"DESCONTO_ESPECIAL", core::Variant(2)}}, [](TEditorCabecalho& e) { e.especial_ate = 1; },
         "O desconto especial informado é maior que o desconto especial máximo permitido."},
        {"financial discount", {}, nullptr, {{"DESCONTO_DUPLICATA", core::Variant(2)}}, [](TEditorCabecalho& e) { e.financeiro_ate = 1; },
         "O desconto financeiro informado é maior que o desconto financeiro máximo permitido."},
        {"section not the customer's", {"INSERT INTO ORVEK_VEN.SECAO_COMERCIAL_CLIENTE (ID_SECAO_COMERCIAL, CODIGO_CLIENTE) VALUES (1, 1)"}, nullptr,
         {{"ID_SECAO_COMERCIAL", core::Variant(2)}}, {}, "Seção inválida para o cliente informado !"},
        {"SUFRAMA expired",
         {"UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET VALIDA_SUFRAMA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 1",
          "UPDATE ORVEK_FIN.CLIENTE SET SUFRAMA = '200123', DATA_VALIDADE_SUFRAMA = TO_DATE('01/03/2026', 'DD/MM/YYYY') WHERE CODIGO_CLIENTE = 1"},
         nullptr, {}, {},
         "A data de validade SUFRAMA deste cliente venceu dia 01/03/2026!\r\nAtualize o cadastro do Cliente ou escolha outra Categoria de "
         "Pedido que não valide clientes suframa."},
        {"order grouped by the platform",
         {"UPDATE ORVEK.CONFIG_ORVEK SET UTILIZA_PEDIDO_PLATAFORMA = '1'", "UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_PLATAFORMA = 1 WHERE SEQUENCIAL_PEDIDO = 1001",
          "INSERT INTO ORVEK_VEN.DISTRIBUICAO_PEDIDO VALUES (1, 999)", "INSERT INTO ORVEK_VEN.ITEM_DISTRIBUICAO_PEDIDO VALUES (1, 1001, 1)"},
         "1001", {}, {}, "Alteração não permitida! O Pedido já foi agrupado pelo programa de Agrupamento de Pedidos!"},
        {"invoiced and transmitted",
         {"INSERT INTO ORVEK_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SITUACAO) VALUES (2, 1012, 1, 9, '1', 'F')",
          "INSERT INTO ORVEK_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SEQUENCIAL_NOTA, TIPO_DOCUMENTO, SITUACAO) VALUES (2, 2, 1, 'I')"},
         "1012", {{"SITUACAO", core::Variant("F")}}, {}, "Alteração não permitida! O Pedido já foi faturado e a Nota Fiscal transmitida!"},
        {"port of an indirect export", {"UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET VENDA_EXPORTACAO_INDIRETA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 1"},
         nullptr, {{"SEQUENCIAL_PORTO", core::Variant(99)}},
         [](TEditorCabecalho& e) {
             e.abaExportacaoVisivel = true;
             e.temItens = true;
         },
         "ATENÇÃO: O campo Porto de Origem na aba Exportação precisa ser preenchido com um valor válido! Por favor verifique."},
        {"return note required", {}, nullptr, {}, [](TEditorCabecalho& e) { e.painelNotaDevolucaoVisivel = true; },
         "Atenção! Categoria utilizada exige que a nota de devolução seja informada! Por Favor verifique!"},
        {"delivery date required", {"UPDATE ORVEK_VEN.PARAMETROS SET LAYOUT_EXPORTACAO_DADOS = 3 WHERE CODIGO_EMPRESA = 1"}, nullptr, {}, {},
         "É necessário informar a data de entrega!"},
        {"inactive customer", {"UPDATE ORVEK_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 101"}, nullptr, {}, {},
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"inactive agent", {"UPDATE ORVEK_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 201"}, nullptr, {}, {},
         "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"freight charged on modality 2", {}, nullptr, {{"CODIGO_MODALIDADE_FRETE", core::Variant(2)}, {"COBRAR_FRETE_VENDA", core::Variant(1)}}, {},
         "Atenção! Só é permitido cobrar frete do cliente caso a modalidade for ZERO ou TRÊS! "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        for (const auto& s : c.sql) exec(s);
        AbreLista();
        Pesquisa("Número Pedido", "=", "", 0);
        if (c.pedido) AlteraPedido(c.pedido);
        else NovoPedido();
        Preenche(c.campos);
        editor = TEditorCabecalho();
        if (c.tela) c.tela(editor);
        lista->F_DigitacaoPedidoDetalhe = &editor;
        const core::Variant chave = lista->MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value();
        const auto estado = lista->MainTable.State();
        script->Answer(c.mensagem, ui::mrOk);
        EXPECT_THROW(lista->MainTable.Post(), core::Abort);
        EXPECT_EQ(lista->MainTable.State(), estado) << "the record stays in editing";
        EXPECT_FALSE(lista->MainTable.UpdatesPending() && !c.pedido);
        if (!c.pedido) {
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + chave.toString()).toInt64(), 0);
        }
        lista->MainTable.Cancel();
        lista->F_DigitacaoPedidoDetalhe = nullptr;
    }
}

TEST_F(RegistroTest, ANewOrderStartsWithItsDefaultsAndPassesTheRules) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    NovoPedido();
    auto& m = lista->MainTable;
    const std::int64_t chave = m.FieldByName("SEQUENCIAL_PEDIDO").AsInteger();
    EXPECT_EQ(m.FieldByName("NUMERO_PEDIDO").AsInteger(), chave);
    EXPECT_EQ(m.FieldByName("CODIGO_EMPRESA").AsInteger(), 1);
    EXPECT_EQ(m.FieldByName("USUARIO_DIGITACAO").AsString(), "VENDAS01");
    EXPECT_EQ(m.FieldByName("SITUACAO").AsString(), "A");
    EXPECT_EQ(m.FieldByName("MERCADO").AsString(), "I");
    EXPECT_EQ(m.FieldByName("SITUACAO_PED").AsString(), "Incompleto");
    EXPECT_EQ(m.FieldByName("DESCRICAO_CARTAO_SITUACAO").AsString(), "Aguardando geração do link.");
    EXPECT_EQ(core::DateToStr(m.FieldByName("DATA_EMISSAO").AsDateTime()), "18/03/2026");
    // The occurrence row is written at once, outside the header's transaction.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.OCORRENCIA_PEDIDO WHERE SEQUENCIAL_PEDIDO = " + std::to_string(chave)).toInt64(), 1);
    Preenche({{"SEQUENCIAL_REGIAO_VENDA", core::Variant(0)}, {"CODIGO_MODALIDADE_FRETE", core::Variant(3)}, {"COBRAR_FRETE_VENDA", core::Variant(1)},
              {"ID_SECAO_COMERCIAL", core::Variant(1)}});
    exec("INSERT INTO ORVEK_VEN.CONDICAO_DESCONTO (ID_CONDICAO_DESCONTO, CODIGO_CLIENTE, DESCONTO_FINANCEIRO, DESCONTO_FINANCEIRO_ACRESCIDO)"
         " VALUES (1, 1, 2.5, 1)");
    lista->F_DigitacaoPedidoDetalhe = &editor;
    editor.botaoTabelaPrecoHabilitado = true;
    m.Post();
    EXPECT_FALSE(editor.botaoTabelaPrecoHabilitado) << "a posted header keeps its price table";
    EXPECT_EQ(m.FieldByName("TIPO_FRETE").AsString(), "C") << "modality 3 is paid by the seller and may charge the customer";
    EXPECT_EQ(m.FieldByName("SEQUENCIAL_REGIAO_VENDA").AsInteger(), 1) << "the customer's region";
    EXPECT_EQ(m.FieldByName("SEQUENCIAL_TABELA_PRECO").AsInteger(), 1);
    EXPECT_EQ(m.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").AsInteger(), 2);
    EXPECT_TRUE(m.FieldByName("ID_SECAO_COMERCIAL").IsNull()) << "a customer without sections takes none";
    EXPECT_EQ(m.FieldByName("SITUACAO_SINTEGRA").AsString(), "N") << "the registry gave no definite answer";
    EXPECT_EQ(m.FieldByName("CONDICAO_DESCONTO_VALOR").AsFloat(), 2.5);
    EXPECT_EQ(m.FieldByName("SEQUENCIAL_SETOR_VENDA").AsInteger(), 1);
    m.ApplyUpdates();
    m.CommitUpdates();
    EXPECT_EQ(scalar("SELECT PEDIDO_CLIENTE || '/' || SITUACAO || '/' || FECHADO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " +
                     std::to_string(chave))
                  .toString(),
              "S/N/A/0");
}

TEST_F(RegistroTest, ANewOrderIsIssuedOnTheFirstDayOfAFuturePeriod) {
    AbreLista();
    lista->Data->SetText("20/03/2026");
    lista->MainTable.Append();
    EXPECT_EQ(core::DateToStr(lista->MainTable.FieldByName("DATA_EMISSAO").AsDateTime()), "20/03/2026");
}

TEST_F(RegistroTest, TheSequenceNameMustBeAnIdentifier) {
    struct Caso {
        const char* nome;
        bool aceito;
    };
    const Caso casos[] = {{"ORVEK_VEN.SQ_PEDIDO", true}, {"", true}, {"SQ_PEDIDO", true}, {"ORVEK_VEN.SQ_PEDIDO FROM DUAL; --", false},
                          {"A.B.C", false}, {"1SEQ", false}, {"SQ_PEDIDO.NEXTVAL, (SELECT 1", false}};
    AbreLista();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(std::string("UPDATE ORVEK_VEN.PARAMETROS SET SQ_PEDIDO = '") + c.nome + "' WHERE CODIGO_EMPRESA = 1");
        if (c.aceito) {
            EXPECT_NO_THROW(lista->MainTable.Append());
        } else {
            try {
                lista->MainTable.Append();
                ADD_FAILURE() << "accepted";
            } catch (const core::Exception& e) {
                EXPECT_NE(std::string(e.what()).find("não é válido"), std::string::npos) << e.what();
            }
        }
        if (lista->MainTable.State() == db::DataSetState::Insert) lista->MainTable.Cancel();
    }
}

TEST_F(RegistroTest, AnErrorReadingALimitAbortsTheSaveWithThatError) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    NovoPedido();
    editor.UltrapassouLimitePedido = []() -> bool { throw core::DatabaseError(20001, "ORA-20001: limite ilegível"); };
    lista->F_DigitacaoPedidoDetalhe = &editor;
    EXPECT_THROW(lista->MainTable.Post(), core::DatabaseError);
    EXPECT_EQ(lista->MainTable.State(), db::DataSetState::Insert);
}

TEST_F(RegistroTest, TheDeliveryDateLimitCountsCalendarOrBusinessDays) {
    struct Caso {
        const char* tipo;
        int dias;
        const char* entrega;
        const char* mensagem;  // empty: accepted
    };
    const Caso casos[] = {
        {"C", 5, "23/03/2026", ""},
        {"C", 5, "24/03/2026", "Data de Entrega ultrapassou o limite permitido de 5 dias! Verificar o Parametro \"Dias Máximo Entrega\" nos cadastro de Parametro Comercial!"},
        {"U", 3, "23/03/2026", ""},  // Wednesday + 3 business days is Monday
        {"U", 3, "24/03/2026", "Data de Entrega ultrapassou o limite permitido de 3 dias úteis! Verificar o Parametro \"Dias Máximo Entrega\" nos cadastro de Parametro Comercial!"},
        {"C", 5, "17/03/2026", "Data de Entrega ultrapassou o limite permitido de 5 dias!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.entrega);
        TearDown();
        SetUp();
        exec(std::string("UPDATE ORVEK_VEN.PARAMETROS SET TIPO_DIAS_MAXIMO_ENTREGA = '") + c.tipo + "', DIAS_MAXIMO_ENTREGA = " +
             std::to_string(c.dias) + " WHERE CODIGO_EMPRESA = 1");
        AbreLista();
        NovoPedido();
        lista->MainTable.FieldByName("DATA_ENTREGA") = core::Variant(core::StrToDate(c.entrega));
        editor = TEditorCabecalho();
        editor.dataEntregaMarcada = true;
        lista->F_DigitacaoPedidoDetalhe = &editor;
        if (*c.mensagem) {
            script->Answer(c.mensagem, ui::mrOk);
            EXPECT_THROW(lista->MainTable.Post(), core::Abort);
        } else {
            EXPECT_NO_THROW(lista->MainTable.Post());
        }
        lista->F_DigitacaoPedidoDetalhe = nullptr;
    }
}

TEST_F(RegistroTest, TheRegistryAnswerGivesTheOrdersSituation) {
    struct Caso {
        int resultado;
        bool lanca;
        const char* situacao;
        int ocorrencias, bloqueios;
        const char* why;
    };
    const Caso casos[] = {
        {0, false, "H", 1, 0, "enabled"},
        {1, false, "B", 1, 1, "not enabled blocks the customer"},
        {2, false, "H", 1, 0, "several registrations"},
        {-1, false, "H", 1, 0, "no usable answer counts as enabled"},
        {9, false, "N", 0, 0, "no definite answer is never 'H'"},
        {0, true, "N", 0, 0, "an error during the consult"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        servicos_pedido::Servicos s;
        s.consultaCNPJ = [c](const std::string& cnpj, const std::string&, double, std::string& xml) -> int {
            if (c.lanca) throw std::runtime_error("Conexão com eDoc falhou");
            EXPECT_EQ(cnpj, "23.456.789/0001-01");
            xml = "<retConsCad>\n<cSit>1</cSit>\n</retConsCad>";
            return c.resultado;
        };
        servicos_pedido::DefineServicosPedido(s);
        AbreLista();
        NovoPedido();
        lista->F_DigitacaoPedidoDetalhe = &editor;
        lista->MainTable.Post();
        EXPECT_EQ(lista->MainTable.FieldByName("SITUACAO_SINTEGRA").AsString(), c.situacao);
        EXPECT_EQ(editor.btnHabilitaPedidoHabilitado, std::string(c.situacao) == "N");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 1 AND TIPO_CONSULTA = 'Z'").toInt64(), c.ocorrencias);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = 1 AND TIPO_MOTIVO = 7").toInt64(), c.bloqueios);
        if (c.ocorrencias) {
            EXPECT_EQ(scalar("SELECT NOME_ARQUIVO FROM ORVEK_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 1").toString(), "23.456.789/0001-0118032026.xml");
        }
        lista->F_DigitacaoPedidoDetalhe = nullptr;
    }
}

TEST_F(RegistroTest, NaturalPersonsAndUncheckedCategoriesAreNotLookedUp) {
    int chamadas = 0;
    servicos_pedido::Servicos s;
    s.consultaCNPJ = [&chamadas](const std::string&, const std::string&, double, std::string&) {
        ++chamadas;
        return 1;
    };
    servicos_pedido::DefineServicosPedido(s);
    exec("UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 0 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 2");
    AbreLista();
    EXPECT_EQ(lista->ConsultaSituacaoClienteSefaz(5, 1), "H") << "natural person";
    EXPECT_TRUE(lista->ativaConsultaSEFAZ(0));
    EXPECT_TRUE(lista->ativaConsultaSEFAZ(1)) << "empty switch takes part";
    EXPECT_FALSE(lista->ativaConsultaSEFAZ(2));
    EXPECT_FALSE(lista->ativaConsultaSEFAZ(77)) << "unknown category";
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_FIN.OCORRENCIA_CLIENTE").toInt64(), 0);
}
