// The order editor's pages and header as the salesperson sees them on the demo orders: the tabs
// and their order, the delivery page with the redelivery history, the observation boxes by the
// sales parameters, the commission entries of the order, the price-table columns, the company,
// dates and creation of the header, and the credit box refreshed by the delivery-date box and
// the cut buttons. Pictures of each tab go to build/pictures/.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "platform/ui/LayoutCheck.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace orderstest {
namespace {

void Foto(QWidget& w, const std::string& nome) {
    QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
    const std::string caminho = std::string(CORVANTA_BINARY_DIR "/pictures/") + nome + ".png";
    EXPECT_TRUE(w.grab().toImage().save(QString::fromStdString(caminho))) << caminho;
}

// What the layout check finds on the form as it shows now.
std::vector<std::string> Achados(ui::Form& f) {
    std::vector<std::string> out;
    for (const ui::LayoutFinding& a : ui::CheckLayout(&f)) out.push_back(ui::Describe(a));
    return out;
}

std::vector<std::string> Abas(ui::PageControl* pc, bool soVisiveis) {
    std::vector<std::string> out;
    for (int i = 0; i < pc->PageCount(); ++i)
        if (!soVisiveis || pc->Pages(i)->TabVisible()) out.push_back(pc->Pages(i)->Caption());
    return out;
}

class EditorAbasTest : public EditorTest {};

TEST_F(EditorAbasTest, TheTabsComeInTheirOrderEachShownAsItsRuleSays) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_EQ(Abas(e.PageControl1, false),
                  (std::vector<std::string>{"&Produtos", "&Descontos", "&Entrega", "&Fretes", "E&xportação", "Remessa por Conta e Ordem",
                                            "Distribuição Rede", "Comissão"}));
        EXPECT_TRUE(e.tsProdutos->TabVisible());
        EXPECT_TRUE(e.tsEntrega->TabVisible());
        EXPECT_TRUE(e.tsFrete->TabVisible());
        EXPECT_TRUE(e.tsComissao->TabVisible());
        EXPECT_FALSE(e.tsDistribuicao->TabVisible()) << "1001 is not distributed";
        EXPECT_EQ(e.PageControl1->ActivePage(), e.tsProdutos);
        // The redelivery history is a page of the delivery tab, after its "Local" page.
        EXPECT_EQ(e.tsHistoricoReentrega->Pages(), e.pgcEntrega);
        EXPECT_EQ(Abas(e.pgcEntrega, false), (std::vector<std::string>{"Local", "Histórico Reentrega"}));
        EXPECT_EQ(e.pgcEntrega->ActivePage(), e.tabLocal);
        EXPECT_TRUE(e.tsHistoricoReentrega->TabVisible()) << "1001 was redelivered";
        EXPECT_TRUE(e.cxGridHistoricoReentrega->Enabled());
        // The observation boxes stand under the pages, whichever page is shown.
        EXPECT_EQ(e.memoObservacaoPedido->parentWidget(), e.gbObservacaoPedido);
        EXPECT_EQ(e.gbObservacaoPedido->parentWidget(), e.pnlObservacao);
        EXPECT_EQ(e.pnlObservacao->parentWidget(), &e);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorAbasTest, TheRedeliveryHistoryShowsOnlyForARedeliveredOrderWithRedeliveries) {
    struct Caso {
        const char* sql;
        bool mostra;
        const char* why;
    };
    const Caso casos[] = {
        {"UPDATE ORVEK_VEN.PEDIDO SET REENTREGA = 1 WHERE SEQUENCIAL_PEDIDO = 1001", true, "redelivered with a report"},
        {"UPDATE ORVEK_VEN.PEDIDO SET REENTREGA = 0 WHERE SEQUENCIAL_PEDIDO = 1001", false, "reports of an order not marked redelivered"},
        {"DELETE FROM ORVEK_VEN.CONTROLE_PEDIDO_ENTREGAS WHERE SEQUENCIAL_PEDIDO = 1001; "
         "UPDATE ORVEK_VEN.PEDIDO SET REENTREGA = 1 WHERE SEQUENCIAL_PEDIDO = 1001",
         false, "marked redelivered without a report"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        std::string sql = c.sql;
        for (size_t fim; (fim = sql.find("; ")) != std::string::npos; sql.erase(0, fim + 2)) exec(sql.substr(0, fim));
        exec(sql);
        if (lista) lista->Free();
        lista = nullptr;
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_EQ(e.tsHistoricoReentrega->TabVisible(), c.mostra);
            EXPECT_EQ(e.pgcEntrega->ActivePage(), e.tabLocal);
            return ui::mrCancel;
        });
    }
}

TEST_F(EditorAbasTest, TheCommissionTabListsTheAgentsEntriesAndTheirBalance) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.PageControl1->SelectTab(e.tsComissao->PageIndex());
        ui::Grid* g = e.cxGridComissao;
        EXPECT_TRUE(e.Q_ItemComissao.Active());
        std::vector<std::string> titulos;
        for (int i = 0; i < g->ColumnCount(); ++i) titulos.push_back(g->Columns(i)->Caption());
        EXPECT_EQ(titulos, (std::vector<std::string>{"Data Criação", "Data Liberação", "Espécie", "Operação", "Documento", "Título Liberação",
                                                     "Valor Base", "Aliquota (%)", "Valor Comissão"}));
        EXPECT_EQ(g->RowCount(), 2);
        if (g->RowCount() != 2) return ui::mrCancel;
        auto celula = [&](int linha, const char* campo) { return g->CellText(linha, g->ColumnByFieldName(campo)); };
        EXPECT_EQ(celula(0, "NOME"), "Comissão sobre Venda");
        EXPECT_EQ(celula(0, "OPERACAO"), "C");
        EXPECT_EQ(celula(0, "DOCUMENTO"), "OC-7781");
        EXPECT_EQ(celula(0, "SEQUENCIAL_TITULO_LIBERACAO"), "58231");
        EXPECT_EQ(celula(0, "VALOR_BASE"), "16.083,95");
        EXPECT_EQ(celula(0, "ALIQUOTA_COMISSAO"), "2,50");
        EXPECT_EQ(celula(0, "VALOR_COMISSAO"), "402,10");
        EXPECT_EQ(celula(1, "NOME"), "Estorno de Comissão");
        EXPECT_EQ(celula(1, "DATA_LIBERACAO"), "") << "not released yet";
        EXPECT_EQ(celula(1, "VALOR_COMISSAO"), "34,95");
        EXPECT_TRUE(g->ShowFooter());
        EXPECT_EQ(g->FooterValue(g->ColumnByFieldName("VALOR_COMISSAO")), "367,15") << "the credit less what was taken back";
        EXPECT_EQ(e.Q_ItemComissao.FieldByName("VALOR_BASE").DisplayFormat, "###,###0.00");
        e.show();
        Foto(e, "editor-comissao");
        EXPECT_EQ(Achados(e), std::vector<std::string>{});
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorAbasTest, TheCommissionTabOfAnOrderWithoutItemsIsEmpty) {
    exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.PageControl1->SelectTab(e.tsComissao->PageIndex());
        EXPECT_TRUE(e.Q_ItemComissao.Active());
        EXPECT_EQ(e.cxGridComissao->RowCount(), 0);
        EXPECT_EQ(e.cxGridComissao->FooterValue(e.cxGridComissao->ColumnByFieldName("VALOR_COMISSAO")), "");
        return ui::mrCancel;
    });
}

TEST_F(EditorAbasTest, ThePriceTableColumnsShowOnlyWithSeveralTablesPerOrder) {
    for (int multi : {0, 1, 2}) {
        SCOPED_TRACE("MULTI_TABELA_APP_PEDIDO = " + std::to_string(multi));
        exec("UPDATE ORVEK.CONFIG_ORVEK SET MULTI_TABELA_APP_PEDIDO = " + std::to_string(multi));
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            ui::Grid* g = e.cxGridItens;
            EXPECT_EQ(g->ColumnByFieldName("NUMERO_TABELA")->Visible(), multi == 1);
            EXPECT_EQ(g->ColumnByFieldName("DESCRICAO_TABELA")->Visible(), multi == 1);
            EXPECT_EQ(g->BestFit(), multi != 1) << "the columns fit the grid when the table columns are away";
            return ui::mrCancel;
        });
    }
}

TEST_F(EditorAbasTest, TheObservationBoxesFollowTheSalesParametersAndShareThePanel) {
    struct Caso {
        int corpo, faturamento;
        int caixas;
    };
    const Caso casos[] = {{0, 0, 2}, {1, 0, 3}, {0, 1, 3}, {1, 1, 4}};
    for (const Caso& c : casos) {
        SCOPED_TRACE("PED_EXIBIR_OBS_CORPO " + std::to_string(c.corpo) + ", PED_EXIBIR_OBS_FATURAMENTO " + std::to_string(c.faturamento));
        exec("UPDATE ORVEK_VEN.PARAMETROS SET PED_EXIBIR_OBS_CORPO = " + std::to_string(c.corpo) +
             ", PED_EXIBIR_OBS_FATURAMENTO = " + std::to_string(c.faturamento));
        if (lista) lista->Free();
        lista = nullptr;
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            e.show();
            const int largura = e.pnlObservacao->Width() / c.caixas;
            EXPECT_TRUE(e.gbObservacaoPedido->isVisibleTo(e.pnlObservacao));
            EXPECT_TRUE(e.gbObservacaoNota->isVisibleTo(e.pnlObservacao));
            EXPECT_EQ(e.gbObservacaoCorpoNota->isVisibleTo(e.pnlObservacao), c.corpo == 1);
            EXPECT_EQ(e.gbObservacaoFaturamento->isVisibleTo(e.pnlObservacao), c.faturamento == 1);
            for (ui::GroupBox* gb : {e.gbObservacaoPedido, e.gbObservacaoNota, e.gbObservacaoCorpoNota, e.gbObservacaoFaturamento})
                EXPECT_EQ(gb->Width(), largura) << gb->Name();
            EXPECT_EQ(Achados(e), std::vector<std::string>{});
            if (c.corpo == 1 && c.faturamento == 1) Foto(e, "editor-observacoes-quatro");
            // A wider window widens the boxes with it.
            const int antes = e.pnlObservacao->Width();
            e.resize(e.width() + 200, e.height());
            EXPECT_EQ(e.pnlObservacao->Width(), antes + 200);
            EXPECT_EQ(e.gbObservacaoPedido->Width(), e.pnlObservacao->Width() / c.caixas);
            return ui::mrCancel;
        });
    }
}

TEST_F(EditorAbasTest, TheHeaderShowsTheCompanyTheDateAndTheCreation) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET DATA_CRIACAO = TRUNC(SYSDATE) - 2 + 9.5 / 24 WHERE SEQUENCIAL_PEDIDO = 1001");
    const std::string empresa = scalar("SELECT RAZAO_SOCIAL FROM ORVEK_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toString();
    const core::DateTime emissao = scalar("SELECT DATA_EMISSAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toDateTime();
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_FALSE(empresa.empty());
        EXPECT_EQ(e.txtEmpresa->Caption(), empresa);
        EXPECT_EQ(e.txtDataEmissao->Caption(), core::FormatDateTime("dd/mm/yyyy", emissao));
        EXPECT_EQ(e.txtCriacao->Caption(), core::FormatDateTime("dd/mm/yyyy", emissao) + " 09:30");
        e.show();
        Foto(e, "editor-cabecalho");
        EXPECT_EQ(Achados(e), std::vector<std::string>{});
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// A company's full legal name runs longer than its place beside the customer's box: it ends in
// "…" there, whole in the hint, and overlaps nothing.
TEST_F(EditorAbasTest, ALongCompanyNameFitsItsPlaceAndShowsWholeInTheHint) {
    const std::string longo = "Frigorífico Corvanta Indústria e Comércio de Carnes e Derivados Ltda";
    exec("UPDATE ORVEK_FIS.EMPRESA SET RAZAO_SOCIAL = '" + longo + "' WHERE CODIGO_EMPRESA = 1");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.show();
        EXPECT_EQ(e.txtEmpresa->toolTip().toStdString(), longo);
        EXPECT_NE(e.txtEmpresa->Caption(), longo);
        EXPECT_EQ(e.txtEmpresa->Caption().rfind("Frigorífico Corvanta", 0), 0u) << e.txtEmpresa->Caption();
        EXPECT_EQ(Achados(e), std::vector<std::string>{});
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(EditorAbasTest, ANewOrdersHeaderShowsItsCompanyAndToday) {
    const std::string empresa = scalar("SELECT RAZAO_SOCIAL FROM ORVEK_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toString();
    const std::string hoje = core::FormatDateTime("dd/mm/yyyy", scalar("SELECT TRUNC(SYSDATE) FROM DUAL").toDateTime());
    std::string visto, data, criacao;
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
        auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
        visto = e.txtEmpresa->Caption();
        data = e.txtDataEmissao->Caption();
        criacao = e.txtCriacao->Caption();
        return ui::mrCancel;
    });
    AbreLista();
    userClick(lista->B_Novo);
    EXPECT_EQ(visto, empresa);
    EXPECT_EQ(data, hoje);
    EXPECT_EQ(criacao.substr(0, 10), hoje);
}

// The credit box is read again after the delivery-date box and after either cut dialog, also
// when another desk changed the customer's limit meanwhile.
TEST_F(EditorAbasTest, TheDeliveryDateBoxAndTheCutButtonsRefreshTheCreditBox) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET CORTE_AUTOMATICO_PEDIDO = 1");
    // Another desk on the same database file.
    auto limite = [&](int valor) {
        server->connect("ORVEK")->engine().run("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_CREDITO = " + std::to_string(valor) +
                                               " WHERE CODIGO_CLIENTE = 1");
    };
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        auto credito = [&] { return e.Q_Credito_Cliente.FieldByName("VALOR_CREDITO_TOTAL").AsFloat(); };
        EXPECT_DOUBLE_EQ(credito(), 150000);
        limite(175000);
        userClick(e.CheckBox1);
        EXPECT_DOUBLE_EQ(credito(), 175000) << "the delivery-date box";
        limite(180000);
        script->Modal("F_DigitacaoPedidoListaCortesProdutos", ui::mrCancel);
        userClick(e.btnListaCortesProdutos);
        EXPECT_DOUBLE_EQ(credito(), 180000) << "the cut list";
        limite(190000);
        script->Modal("F_DigitacaoPedidoCorteProduto", ui::mrCancel);
        userClick(e.btnCortarProdutoPedido);
        EXPECT_DOUBLE_EQ(credito(), 190000) << "the cut of an item";
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// Every tab of the editor on order 1001, each pictured and checked for overlapping or clipped
// controls.
TEST_F(EditorAbasTest, PicturesOfEveryTabWithTheirLayoutChecked) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET PED_EXIBIR_OBS_CORPO = 1, PED_EXIBIR_OBS_FATURAMENTO = 1");
    exec("UPDATE ORVEK.CONFIG_ORVEK SET MULTI_TABELA_APP_PEDIDO = 1");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        e.show();
        for (int i = 0; i < e.PageControl1->PageCount(); ++i) {
            ui::TabSheet* aba = e.PageControl1->Pages(i);
            if (!aba->TabVisible()) continue;
            SCOPED_TRACE(aba->Name());
            e.PageControl1->SelectTab(i);
            Foto(e, "editor-aba-" + std::to_string(i + 1) + "-" + aba->Name());
            EXPECT_EQ(Achados(e), std::vector<std::string>{});
        }
        e.PageControl1->SelectTab(e.tsEntrega->PageIndex());
        e.pgcEntrega->SelectTab(e.tsHistoricoReentrega->PageIndex());
        Foto(e, "editor-aba-entrega-historico-reentrega");
        EXPECT_EQ(Achados(e), std::vector<std::string>{});
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace orderstest
