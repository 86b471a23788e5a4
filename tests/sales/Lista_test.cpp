#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include "ListaFixture.h"
#include "platform/ui/Grid.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "sales/rules/ConfiguracaoVendas.h"

using namespace orderstest;
using Strings = std::vector<std::string>;

namespace {

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

}  // namespace

TEST_F(ListaTest, OpensEmptyAndFillsAtTheFirstSearch) {
    AbreLista();
    EXPECT_TRUE(Numeros().empty());
    Pesquisa("Número Pedido", "=", "", 0);  // this month
    EXPECT_EQ(Numeros(), (Strings{"1012", "1011", "1010", "1008", "1007", "1006", "1009"}));
    EXPECT_EQ(lista->view_Pedido->FooterValue(lista->view_Pedido->ColumnByFieldName("NUMERO_PEDIDO")), "7 Pedidos");
}

TEST_F(ListaTest, SearchesBindTheValueAndWriteOnlyTheFixedOperator) {
    struct Case {
        const char* campo;
        const char* operador;
        const char* texto;
        const char* clausula;
        core::Variant valor;
        const char* why;
    };
    const Case cases[] = {
        {"Número Pedido", "=", "1007", " AND PEDIDO.NUMERO_PEDIDO  = :VALOR_PESQUISA", core::Variant("1007"), "order number compared as text"},
        {"Número Pedido", "Contendo", "100", " AND PEDIDO.NUMERO_PEDIDO  LIKE '%' || :VALOR_PESQUISA || '%'", core::Variant("100"), "contains"},
        {"Categoria", ">=", "2", " AND SEQUENCIAL_CATEGORIA_PEDIDO >= :VALOR_PESQUISA", core::Variant(2.0), "category as a number"},
        {"Romaneio", "=", "1", " AND ROMANEIO.SEQUENCIAL_ROMANEIO = :VALOR_PESQUISA", core::Variant(1.0), "load list"},
        {"Cliente", "Iniciado", "2", " AND CODIGO_CLIENTE LIKE :VALOR_PESQUISA || '%'", core::Variant("2"), "starts with"},
        {"CNPJ/CPF Cliente", "Finalizado", "0001-12", " AND CGC_CLIENTE  LIKE '%' || :VALOR_PESQUISA", core::Variant("0001-12"), "ends with"},
        {"CNPJ/CPF Cliente", "=", "D'ÁVILA", " AND CGC_CLIENTE  = :VALOR_PESQUISA", core::Variant("D'ÁVILA"), "apostrophe stays in the value"},
        {"Equipe de Venda", "=", "EQ 10", " AND CODIGO_EQUIPE_VENDA = :VALOR_PESQUISA", core::Variant(10.0), "team keeps its digits"},
        {"Região de Venda", "<>", "2", " AND SEQUENCIAL_REGIAO_VENDA <> :VALOR_PESQUISA", core::Variant(2.0), "region"},
    };
    AbreLista();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Pesquisa(c.campo, c.operador, c.texto, 5);
        EXPECT_TRUE(Contem(SqlTexto(), c.clausula)) << SqlTexto();
        EXPECT_EQ(lista->MainTable.ParamByName("VALOR_PESQUISA").Value().toString(), c.valor.toString());
        EXPECT_FALSE(Contem(SqlTexto(), std::string("'") + c.texto + "'"));
    }
}

TEST_F(ListaTest, InjectionTextsAreFoundLiterallyOrNotAtAll) {
    const auto pedidos = scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64();
    const std::string longo(5000, 'X');
    const Strings textos = {"'", "--", "; DROP TABLE ORVEK_VEN.PEDIDO", "%", "_", "' OR 1=1 --", longo};
    AbreLista();
    for (const auto& campo : kCamposPesquisa) {
        for (const auto& operador : Strings{"Contendo", "=", "Iniciado"}) {
            for (const auto& texto : textos) {
                SCOPED_TRACE(campo + " " + operador + " " + texto.substr(0, 30));
                const bool numerico = campo != "CNPJ/CPF Cliente" && campo != "Equipe de Venda" && operador == "=";
                if (numerico) {
                    script->Answer("não é numérico", ui::mrOk);
                    EXPECT_THROW(Pesquisa(campo, operador, texto, 0), core::Abort);
                    continue;
                }
                EXPECT_NO_THROW(Pesquisa(campo, operador, texto, 0));
                EXPECT_FALSE(Contem(SqlTexto(), texto.substr(0, 200)) && texto.size() > 2) << "the text entered the statement";
                // With "=" the texts are values, never patterns: no order has them.
                // (a team keeps only the digits of the text: none here, so no condition at all)
                if (operador == "=" && campo != "Equipe de Venda") { EXPECT_TRUE(Numeros().empty()); }
            }
        }
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64(), pedidos) << "no order was changed or lost";
}

TEST_F(ListaTest, ANonNumericValueIsRefusedBeforeAnySqlRuns) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    const std::string antes = SqlTexto();
    script->Answer("O valor \"ABC\" não é numérico! A pesquisa por \"Região de Venda\" aceita somente números.", ui::mrOk);
    EXPECT_THROW(Pesquisa("Região de Venda", "=", "ABC", 0), core::Abort);
    EXPECT_EQ(SqlTexto(), antes);
    EXPECT_EQ(Numeros().size(), 7u);
}

TEST_F(ListaTest, PeriodsStartWeeksOnMondayAndUseTheServerDay) {
    using core::EncodeDate;
    struct Case {
        core::DateTime hoje;
        int periodo;
        core::DateTime de, ate;
        const char* why;
    };
    const core::DateTime quarta = EncodeDate(2026, 3, 18), segunda = EncodeDate(2026, 3, 16), domingo = EncodeDate(2026, 3, 22);
    const Case cases[] = {
        {quarta, 0, quarta, quarta, "today"},
        {quarta, 1, quarta - 1, quarta - 1, "yesterday"},
        {quarta, 2, segunda, quarta, "this week from Monday"},
        {segunda, 2, segunda, segunda, "this week on a Monday is Monday to Monday"},
        {domingo, 2, segunda, domingo, "Sunday belongs to the week that began on Monday"},
        {quarta, 3, EncodeDate(2026, 3, 9), EncodeDate(2026, 3, 15), "last week Monday to Sunday"},
        {EncodeDate(2026, 3, 31), 4, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), "this month on its last day"},
        {EncodeDate(2026, 1, 10), 5, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31), "last month in January"},
        {EncodeDate(2024, 3, 5), 5, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), "last month ends on the leap day"},
        {quarta, 6, EncodeDate(2026, 1, 2), EncodeDate(2026, 2, 3), "custom range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto p = TF_DigitacaoPedido::Periodo(c.periodo, c.hoje + 0.75, EncodeDate(2026, 1, 2), EncodeDate(2026, 2, 3));
        EXPECT_EQ(core::DateToStr(p.first), core::DateToStr(c.de));
        EXPECT_EQ(core::DateToStr(p.second), core::DateToStr(c.ate));
    }
}

TEST_F(ListaTest, SituationBoxesFilterOnlyWhenSomeAreTicked) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    EXPECT_FALSE(Contem(SqlTexto(), "SITUACAO_PED IN"));
    lista->cbSituacoes->SetChecked(false);
    for (auto* c : {lista->cbIncompletos, lista->cbPendentes, lista->cbExpedidos, lista->cbEmExpedicao, lista->cbAprovados,
                    lista->cbCancelados, lista->cbFaturados, lista->cbReprovados})
        EXPECT_FALSE(c->Checked());
    Pesquisa("Número Pedido", "=", "", 0);
    EXPECT_FALSE(Contem(SqlTexto(), "SITUACAO_PED IN")) << "no box ticked means no filter";
    lista->cbPendentes->SetChecked(true);
    lista->cbAprovados->SetChecked(true);
    Pesquisa("Número Pedido", "=", "", 0);
    EXPECT_TRUE(Contem(SqlTexto(), " AND (SITUACAO_PED IN ( 'Pendente','Aprovado' ) ) "));
    EXPECT_EQ(Numeros(), (Strings{"1012", "1011", "1009"}));
    for (auto* c : {lista->cbIncompletos, lista->cbExpedidos, lista->cbEmExpedicao, lista->cbCancelados, lista->cbFaturados})
        c->SetChecked(true);
    EXPECT_FALSE(lista->cbSituacoes->Checked());
    lista->cbReprovados->SetChecked(true);
    EXPECT_TRUE(lista->cbSituacoes->Checked()) << "all eight ticked tick the group box again";
    lista->cbReprovados->SetChecked(false);
    Pesquisa("Número Pedido", "=", "", 0);
    EXPECT_TRUE(Contem(SqlTexto(), "'Incompleto','Pendente','Expedido','Em Expedição','Aprovado','Cancelado','Faturado' )"));
}

TEST_F(ListaTest, AnOrderNumberIgnoresPeriodAndSituationsAndOpensASingleHit) {
    AbreLista();
    lista->cbSituacoes->SetChecked(false);
    lista->cbCancelados->SetChecked(true);
    for (int i = 0; i < static_cast<int>(kCamposPesquisa.size()); ++i)
        if (kCamposPesquisa[i] == "Número Pedido") lista->ComboCampo->SetItemIndex(i);
    lista->ComboOperador->SetItemIndex(3);
    lista->Word_Search->SetText("1001");
    EXPECT_FALSE(lista->gbSituacoes->isEnabled());
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form&) {
        EXPECT_EQ(lista->MainTable.FieldByName("NUMERO_PEDIDO").AsString(), "1001") << "the editor opens on the single hit";
        return ui::mrCancel;
    });
    ui::Word enter = ui::VK_RETURN;
    lista->Word_Search->OnKeyDown(enter, {});
    EXPECT_EQ(Numeros(), Strings{"1001"});
    EXPECT_FALSE(Contem(SqlTexto(), "DATA_EMISSAO), TRUNC"));
}

TEST_F(ListaTest, AWeightItemWhoseProductHasNoWeightDoesNotStopTheSearch) {
    // Order 1001's item becomes a weight item of a product without net or average weight: its
    // quantity cannot be turned into units, so it adds nothing to the mix remainder.
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET TIPO_UNIDADE_MEDIDA = 'P', EXPEDIDO = 0 WHERE SEQUENCIAL_PEDIDO = 1001");
    exec("UPDATE ORVEK_VEN.PRODUTO SET PESO_LIQUIDO = 0, PESO_MEDIO_ESTOQUE = NULL"
         " WHERE SEQUENCIAL_PRODUTO IN (SELECT SEQUENCIAL_PRODUTO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001)");
    exec("UPDATE ORVEK_VEN.PEDIDO SET ID_EQUIPE_VENDA = 1, QUANTIDADE_PREVISTA = 50 WHERE SEQUENCIAL_PEDIDO = 1001");
    for (const char* modo : {"R", "E"}) {
        SCOPED_TRACE(std::string("filter mode ") + modo);
        exec(std::string("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = '") + modo + "' WHERE CODIGO_EMPRESA = 1");
        AbreLista();
        Pesquisa("Número Pedido", "=", "1001");
        ASSERT_EQ(Numeros(), Strings{"1001"});
        EXPECT_EQ(lista->MainTable.FieldByName("RESTANTE_MIX_PRODUTO").AsFloat(), 50.0);
        lista->Free();
        lista = nullptr;
        F_DigitacaoPedido = nullptr;
    }
}

TEST_F(ListaTest, TheFilterModeAndTheNameColumnFollowTheChosenCompany) {
    exec("INSERT INTO ORVEK.EMPRESAS_PERMITIDAS (USERNAME, CODIGO_EMPRESA) VALUES ('VENDAS01', 2)");
    AbreLista();
    struct Caso {
        int empresa;
        const char* modo;
        const char* titulo;
    };
    for (const Caso& c : {Caso{2, "E", "Razão Social"}, Caso{1, "R", "Nome Fantasia"}}) {
        SCOPED_TRACE(c.empresa);
        lista->ComboEmpresa->SetKeyValue(core::Variant(c.empresa));
        lista->ComboEmpresaCloseUp();
        EXPECT_EQ(lista->vFiltro_digitacao_pedido, c.modo);
        EXPECT_EQ(lista->view_Pedido->ColumnByFieldName("NOME_CLIENTE")->Caption(), c.titulo);
    }
}

TEST_F(ListaTest, ColoursFollowTheSituation) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    auto cor = [&](const std::string& numero) {
        for (int r : lista->view_Pedido->ShownRecords()) {
            if (lista->view_Pedido->Value(r, "NUMERO_PEDIDO").toString() != numero) continue;
            ui::GridCell cell;
            cell.row = r;
            lista->view_PedidoCustomDrawCell(cell);
            return cell.fontColor.name().toStdString();
        }
        return std::string();
    };
    EXPECT_EQ(cor("1010"), "#ff0000");
    EXPECT_EQ(cor("1011"), "#1e90ff");
    EXPECT_EQ(cor("1012"), "#0000ff");
    EXPECT_EQ(cor("1008"), "#00ff80");
    EXPECT_EQ(cor("1007"), "#008000");
    EXPECT_EQ(cor("1006"), "#ff6f28");
}

TEST_F(ListaTest, RightsDecideWhetherAnOrderOpens) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET ALTERAR_PEDIDOS = 0 WHERE USERNAME = 'VENDAS01'");
    AbreLista();
    Pesquisa("Número Pedido", "=", "1007");
    script->Answer("ATENÇÃO! Usuário sem permissão para alterar pedido Expedido! Verifique as permissões do funcionário!", ui::mrOk);
    lista->B_Altera->Click();
    EXPECT_FALSE(lista->B_Altera->Enabled());
}

TEST_F(ListaTest, ADoubleClickOpensAnOrderUnderContractWhoseAlterButtonIsDisabled) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET ALTERA_PEDIDO_APROVADO = 1 WHERE USERNAME = 'VENDAS01'");
    AbreLista();
    Pesquisa("Número Pedido", "=", "1012");
    lista->view_PedidoFocusedRecordChanged();
    EXPECT_FALSE(lista->B_Altera->Enabled());
    bool aberto = false;
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form&) {
        aberto = lista->MainTable.FieldByName("NUMERO_PEDIDO").AsString() == "1012";
        return ui::mrCancel;
    });
    lista->view_PedidoCellDblClick();
    EXPECT_TRUE(aberto) << "the double click opened order 1012";
}

TEST_F(ListaTest, RightsAreReadForTheUserNameExactlyAndTheCompanyListHoldsNoSecrets) {
    AbreLista();
    EXPECT_TRUE(Contem(lista->Q_VerificaPermissao.SQL().text(), "F.USERNAME = :USUARIO"));
    EXPECT_EQ(lista->Q_VerificaPermissao.RecordCount(), 1);
    EXPECT_EQ(lista->Q_Empresa.FindField("SENHA_SINTEGRA"), nullptr);
    EXPECT_EQ(lista->Q_Empresa.FindField("USUARIO_SINTEGRA"), nullptr);
    EXPECT_EQ(lista->Q_Empresa.FieldByName("RAZAO_SOCIAL").AsString(), "( 01) Frigorífico Corvanta Ltda");
}

TEST_F(ListaTest, LaterScreensAnswerThroughTheirEntries) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    script->Answer("A tela \"Montagem de Romaneio\" ainda não está disponível nesta versão.", ui::mrOk);
    lista->B_Carregamento->Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toInt64(), 7);
    script->Modal("F_DigitacaoPedidoParametroRelatorio", ui::mrCancel);
    lista->B_Print->Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toInt64(), 1) << "no ticks: the current order";
    script->Modal("F_DigitacaoPedidoConsultaSaldo", ui::mrOk);
    lista->B_Pesquisa_Principal->Click();
    lista->MarcaTodosPedidos(1);
    EXPECT_EQ(lista->QuantidadePedidosMarcados(), 7);
    lista->InverteSelecaoPedidos();
    EXPECT_EQ(lista->QuantidadePedidosMarcados(), 0);
}

TEST_F(ListaTest, AlertsOfPendingAndFutureOrders) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET DATA_EMISSAO = TRUNC(SYSDATE) - 3, DATA_ENTREGA = TRUNC(SYSDATE) + 2,"
         " DATA_CRIACAO = TRUNC(SYSDATE) - 3 WHERE SEQUENCIAL_PEDIDO = 1008");
    AbreLista();
    script->Answer("Atenção! Existem pedidos pendentes digitados em dias anteriores, verifique para atualizar as infromações. "
                   "Não havendo atualizações o pedido será cancelado em 13 dias!",
                   ui::mrOk);
    lista->verificaPedidoPedentes();
    script->Answer("Atenção! Existem pedidos digitados em dias anteriores com data entrega futura, verifique os pedidos para evitar "
                   "futuros problemas!",
                   ui::mrOk);
    lista->verificaPedidoEntregaFutura();
}

TEST_F(ListaTest, ANewOrderLeftWithoutSavingLeavesOnlyItsOccurrence) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET EMITIR_ALERTA_PEDIDO_PENDENTE = 0, EMITIR_ALERT_PEDIDO_DT_FUTURA = 0");
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    const auto antes = scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64();
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form&) {
        EXPECT_EQ(lista->MainTable.State(), db::DataSetState::Insert) << "the editor works on the list's new row";
        return ui::mrCancel;
    });
    lista->B_Novo->Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64(), antes);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.OCORRENCIA_PEDIDO").toInt64(), 1) << "written when the order was started";
    EXPECT_EQ(lista->MainTable.State(), db::DataSetState::Browse);
    EXPECT_EQ(Numeros().size(), 7u);
}

TEST_F(ListaTest, ATickInImprimeSkipsThePostingRulesAndPrintsTheTickedOrders) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    auto* imprime = lista->view_Pedido->ColumnByFieldName("SELECIONA");
    lista->view_Pedido->ToggleCheck(1, imprime);
    lista->view_Pedido->ToggleCheck(3, imprime);
    EXPECT_EQ(lista->QuantidadePedidosMarcados(), 2);
    EXPECT_EQ(lista->vSelecao, 0);
    script->Modal("F_DigitacaoPedidoParametroRelatorio", ui::mrCancel);
    lista->B_Print->Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO IN (1011, 1008)").toInt64(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toInt64(), 2);
}

// The first order listed totals a whole 492 and the last 3250.30: the computed columns of the
// list and of its items stay decimal fields and keep every cent.
TEST_F(ListaTest, ComputedColumnsKeepTheirCentsWhenTheFirstOrderIsWhole) {
    const std::string itens = "UPDATE ORVEK_VEN.ITEM_PEDIDO SET TIPO_UNIDADE_MEDIDA = 'P', EXPEDIDO = 0, QUANTIDADE_EXPEDIDO = 0, ";
    const std::string doPedido = " WHERE SEQUENCIAL_PEDIDO = (SELECT SEQUENCIAL_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE NUMERO_PEDIDO = ";
    exec(itens + "QUANTIDADE = 2, VALOR_UNITARIO = 0, QUANTIDADE_PESO = 10" + doPedido + "1012)");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 246 WHERE SEQUENCIAL_ITEM_PEDIDO = (SELECT MIN(SEQUENCIAL_ITEM_PEDIDO)"
         " FROM ORVEK_VEN.ITEM_PEDIDO" + doPedido + "1012))");
    exec(itens + "QUANTIDADE = 1, VALOR_UNITARIO = 0, QUANTIDADE_PESO = 7.125" + doPedido + "1009)");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 3250.3 WHERE SEQUENCIAL_ITEM_PEDIDO = (SELECT MIN(SEQUENCIAL_ITEM_PEDIDO)"
         " FROM ORVEK_VEN.ITEM_PEDIDO" + doPedido + "1009))");
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    const auto numeros = Numeros();
    ASSERT_FALSE(numeros.empty());
    ASSERT_EQ(numeros.front(), "1012");
    ASSERT_EQ(numeros.back(), "1009");
    db::Query& m = lista->MainTable;
    for (const char* campo : {"VALOR_TOTAL", "VALOR_TOTAL_GRID", "PESO", "QUANTIDADE_PESO", "QUANTIDADE_EXPEDIDO", "VALOR_TOTAL_GERAL",
                              "TOTAL_PESO"})
        EXPECT_EQ(m.FieldByName(campo).DataType(), db::FieldType::Float) << campo;
    EXPECT_EQ(m.FieldByName("TOTAL_PEDIDO").DataType(), db::FieldType::Integer) << "a count is whole by type";
    ASSERT_TRUE(m.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1009})));
    EXPECT_EQ(m.FieldByName("VALOR_TOTAL").AsCurrency(), core::Currency::fromString("3250.30"));
    EXPECT_EQ(m.FieldByName("QUANTIDADE_PESO").AsCurrency(), core::Currency::fromString("7.125"));
    ASSERT_TRUE(m.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1012})));
    EXPECT_EQ(m.FieldByName("VALOR_TOTAL").AsCurrency(), core::Currency::fromString("492"));
    db::Query& it = lista->Q_ItemPedido;
    ASSERT_TRUE(it.Active());
    for (const char* campo : {"QUANTIDADE_UND_PEDIDO", "QUANTIDADE_PESO_PEDIDO", "PESO", "PESADO_UND", "PESADO_PESO", "PESO_LIQUIDO",
                              "VALOR_TOTAL", "PESO_BRUTO", "FAIXA_LIMITE", "QUANTIDADE_ORIGINAL", "QUANTIDADE_CORTE"})
        EXPECT_EQ(it.FieldByName(campo).DataType(), db::FieldType::Float) << campo;
}

// The fixed bands of the list: "Nº Pedido" on the left and "Imprime" on the right stay in sight
// while the other columns scroll sideways, and ticking an order moves nothing.
TEST_F(ListaTest, TheOrderNumberAndImprimeStayWhileTheListScrollsSideways) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    ui::Application::ProcessMessages();
    ui::Grid* grade = lista->view_Pedido;
    ui::GridColumn* numero = grade->ColumnByFieldName("NUMERO_PEDIDO");
    ui::GridColumn* imprime = grade->ColumnByFieldName("SELECIONA");
    const QRect inteira(QPoint(0, 0), grade->size());
    const QRect noInicio = grade->ColumnRect(numero);
    const QRect marca = grade->ColumnRect(imprime);
    ASSERT_EQ(noInicio.width(), grade->ShownWidth(numero));
    ASSERT_EQ(marca.width(), grade->ShownWidth(imprime)) << "\"Imprime\" shows whole before any scrolling";
    EXPECT_TRUE(inteira.contains(noInicio));
    EXPECT_TRUE(inteira.contains(marca));

    grade->ScrollHorizontally(grade->View()->horizontalScrollBar()->maximum());
    ui::Application::ProcessMessages();
    EXPECT_EQ(grade->ColumnRect(numero), noInicio);
    EXPECT_EQ(grade->ColumnRect(imprime), marca);
    EXPECT_TRUE(grade->ColumnRect(grade->ColumnByFieldName("DESCRICAO_CATEGORIA_GRID")).isEmpty());

    grade->ToggleCheck(1, imprime);
    ui::Application::ProcessMessages();
    EXPECT_EQ(grade->ColumnRect(numero), noInicio);
    EXPECT_EQ(lista->QuantidadePedidosMarcados(), 1);
}

// ---- a search that brings more orders than the setting allows asks first

namespace {

struct Limite {
    explicit Limite(long n) {
        TConfiguracaoVendas c;
        c.limiteLinhasLista = n;
        DefineConfiguracaoVendas(c);
    }
    ~Limite() { RestauraConfiguracaoVendas(); }
};

}  // namespace

constexpr const char* kPergunta = "Deseja buscar todos os pedidos?";

TEST_F(ListaTest, TheCountAskedAboutIsTheNumberOfOrdersTheListBrings) {
    // With a limit one below what a search brings the question names that number; with the
    // limit at that number nothing is asked: the count takes the list's own conditions.
    struct Case {
        const char* campo;
        const char* operador;
        const char* texto;
        int periodo;
        std::vector<const char*> caixas;  // the situation boxes left ticked (empty: all)
    };
    const Case cases[] = {
        {"Número Pedido", "=", "", 4, {}},
        {"Número Pedido", "=", "", 5, {}},
        {"Número Pedido", "=", "", 4, {"cbIncompletos"}},
        {"Número Pedido", "=", "", 4, {"cbPendentes", "cbAprovados", "cbFaturados"}},
        {"Número Pedido", "=", "", 5, {"cbCancelados", "cbExpedidos", "cbEmExpedicao", "cbReprovados"}},
        {"Cliente", "=", "1", 4, {}},
        {"Número Pedido", "Contendo", "10", 4, {}},
        {"Região de Venda", "<>", "2", 5, {"cbPendentes"}},
        {"Romaneio", ">", "0", 4, {}},
    };
    AbreLista();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.operador + " " + c.texto + " " + std::to_string(c.periodo));
        for (auto* caixa : {lista->cbIncompletos, lista->cbPendentes, lista->cbExpedidos, lista->cbEmExpedicao, lista->cbAprovados,
                            lista->cbCancelados, lista->cbFaturados, lista->cbReprovados}) {
            bool marcada = c.caixas.empty();
            for (const char* nome : c.caixas) marcada = marcada || caixa->Name() == nome;
            caixa->SetChecked(marcada);
        }
        long n = 0;
        {
            Limite semLimite(1000000);
            Pesquisa(c.campo, c.operador, c.texto, c.periodo);
            n = lista->MainTable.RecordCount();
        }
        if (n == 0) continue;
        const std::size_t mostrados = script->Shown().size();
        {
            Limite limite(n - 1);
            script->Answer(kPergunta, ui::mrNo);
            Pesquisa(c.campo, c.operador, c.texto, c.periodo);
            ASSERT_EQ(script->Shown().size(), mostrados + 1);
            EXPECT_NE(script->Last().text.find(" traz " + core::FormatFloat(",0", static_cast<double>(n)) + " pedidos,"), std::string::npos)
                << script->Last().text;
        }
        {
            Limite limite(n);
            Pesquisa(c.campo, c.operador, c.texto, c.periodo);
            EXPECT_EQ(script->Shown().size(), mostrados + 1) << "asked with the limit at the count";
            EXPECT_EQ(lista->MainTable.RecordCount(), n);
        }
    }
}

TEST_F(ListaTest, AboveTheLimitSimBringsTheOrdersAndNaoKeepsThePreviousList) {
    Limite limite(2);
    AbreLista();
    Pesquisa("Número Pedido", "=", "1007", 4);
    ASSERT_EQ(Numeros(), (Strings{"1007"}));
    const std::string sqlAntes = SqlTexto();

    script->Answer(kPergunta, ui::mrNo);
    Pesquisa("Número Pedido", "=", "", 0);
    const ui::ShownDialog& pergunta = script->Last();
    EXPECT_EQ(pergunta.text,
              "O período escolhido traz 7 pedidos, mais que o limite de 2 da lista.\nBuscar todos pode demorar e ocupar muita "
              "memória.\n\nDeseja buscar todos os pedidos?");
    EXPECT_EQ(pergunta.type, ui::MsgDlgType::Confirmation);
    EXPECT_EQ(pergunta.buttons, (Strings{"&Sim", "&Não"}));
    EXPECT_EQ(Numeros(), (Strings{"1007"})) << "Não keeps the list as it was";
    {
        // The question as the screen shows it, over the list, into build/pictures/.
        QMessageBox caixa(QMessageBox::Question, QString::fromStdString(pergunta.title), QString::fromStdString(pergunta.text));
        for (const auto& b : pergunta.buttons) caixa.addButton(QString::fromStdString(b), QMessageBox::ActionRole);
        caixa.adjustSize();
        QImage foto = lista->grab().toImage();
        const QImage frente = caixa.grab().toImage();
        QPainter pintor(&foto);
        pintor.fillRect(foto.rect(), QColor(0, 0, 0, 60));
        pintor.drawImage((foto.width() - frente.width()) / 2, (foto.height() - frente.height()) / 2, frente);
        pintor.end();
        QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
        EXPECT_TRUE(foto.save(CORVANTA_BINARY_DIR "/pictures/lista-pedidos-pergunta-limite.png"));
    }
    EXPECT_EQ(SqlTexto(), sqlAntes);
    EXPECT_TRUE(lista->MainTable.Active());

    script->Answer(kPergunta, ui::mrYes);
    Pesquisa("Número Pedido", "=", "", 0);
    EXPECT_EQ(Numeros(), (Strings{"1012", "1011", "1010", "1008", "1007", "1006", "1009"}));

    // The same search again (a refresh after the editor) was answered already.
    const std::size_t mostrados = script->Shown().size();
    lista->B_Localiza->Click();
    EXPECT_EQ(script->Shown().size(), mostrados);
    EXPECT_EQ(Numeros().size(), 7u);

    // A search without a period says so.
    script->Answer(kPergunta, ui::mrNo);
    Pesquisa("Número Pedido", "Contendo", "10", 4);
    EXPECT_EQ(script->Last().text.rfind("A pesquisa traz ", 0), 0u) << script->Last().text;
    EXPECT_EQ(Numeros().size(), 7u);
}
