// Shipping criteria and indirect-export lines on their own: the criterion dialog's checks, the
// criteria's unit-quantity check, the item's units of a kit, the export-line dialog's invoice
// search and exit, and the exported quantity against the item's at three decimals.
#include <gtest/gtest.h>

#include "ItemDialogosFixture.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Dialogs.h"
#include "sales/items/U_DigitacaoPedidoDetalheProdutoCriterioExpedicao.h"
#include "sales/items/U_DigitacaoPedidoDetalheProdutoExportacao.h"
#include "sales/rules/CriterioExpedicao.h"

namespace itemdialogostest {
namespace {

// Types into a data-aware edit as a user would.
void Digita(ui::DBEdit* e, const std::string& texto) {
    e->setText(QString::fromStdString(texto));
    emit e->textEdited(QString::fromStdString(texto));
}

class CriterioTest : public ItemDialogosTest {
protected:
    void SetUp() override {
        ItemDialogosTest::SetUp();
        Item(10001);
        criterio_expedicao::PreparaCriterios(criterios, upd);
        criterios.AfterInsert = [this](db::DataSet& d) {
            d.FieldByName("ID_CRITERIO_EXPEDICAO") = core::Variant(ProximaSequencia("ORVEK_VEN.SQ_CRITERIO_EXPEDICAO"));
            d.FieldByName("SEQUENCIAL_ITEM_PEDIDO") = core::Variant(static_cast<std::int64_t>(10001));
        };
        criterios.BeforePost = [this](db::DataSet& d) {
            d.FieldByName("CRITERIO") = core::Variant(std::string(porData ? "P" : "L"));
        };
        criterios.ParamByName("sequencial_item_pedido") = core::Variant(static_cast<std::int64_t>(10001));
        criterios.Open();
        fonte = new ui::DataSource(&app, "DS_CriterioExpedicao", &criterios);
    }
    void TearDown() override {
        ItemDialogosTest::TearDown();
    }
    // Runs a new criterion in the dialog; `passo` types and saves.
    void NovoCriterio(const std::function<void(TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao&)>& passo) {
        auto* d = ui::CreateForm<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao>(&app, fonte, [this] { return porData; });
        formularios.push_back(d);
        script->Modal("F_DigitacaoPedidoDetalheProdutoCriterioExpedicao", [&](ui::Form& f) {
            passo(dynamic_cast<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao&>(f));
            return ui::mrNone;
        });
        d->NovoRegistro(criterios);
    }
    std::string Gravados() {
        return linhas("SELECT TO_CHAR(DATA_INICIAL, 'DD/MM/YYYY'), TO_CHAR(DATA_FINAL, 'DD/MM/YYYY'), NUMERO_LOTE, QUANTIDADE, CRITERIO"
                      " FROM ORVEK_VEN.CRITERIO_EXPEDICAO ORDER BY ID_CRITERIO_EXPEDICAO");
    }

    db::Query criterios{"Data_Base"};
    db::UpdateSql upd;
    ui::DataSource* fonte = nullptr;
    bool porData = true;
};

TEST_F(CriterioTest, ANewDateCriterionStartsTodayAndIsSavedWithItsQuantity) {
    std::string inicial, final;
    bool loteVisivel = false;
    NovoCriterio([&](TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao& d) {
        EXPECT_EQ(d.Caption(), "Detalhes Critério Expedição");
        inicial = d.AdrockDBDateTimeEdit1->Text();
        final = d.AdrockDBDateTimeEdit2->Text();
        loteVisivel = d.pnlNumeroLote->isVisibleTo(&d);
        Digita(d.AdrockDBDateTimeEdit2, "25/03/2026");
        Digita(d.DBEdit4, "12");
        Foto(d, "F_DigitacaoPedidoDetalheProdutoCriterioExpedicao");
        Clica(d.B_Grava);
    });
    EXPECT_EQ(inicial, "18/03/2026");
    EXPECT_EQ(final, "18/03/2026");
    EXPECT_TRUE(loteVisivel) << "the lot panel stays visible";
    EXPECT_EQ(Gravados(), "18/03/2026 25/03/2026  12 P");
    EXPECT_TRUE(errors.empty());
}

TEST_F(CriterioTest, MissingOrReversedDatesAndAMissingLotAreRefusedWithTheirMessages) {
    struct Caso {
        bool porData;
        const char* inicial;
        const char* final;
        const char* lote;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {true, "", "20/03/2026", "", "Data Inicial Deve Ser Preenchida.", "AdrockDBDateTimeEdit1"},
        {true, "18/03/2026", "  /  /    ", "", "Data Final Deve Ser Preenchida.", "AdrockDBDateTimeEdit2"},
        {true, "19/03/2026", "18/03/2026", "", "Data Inicial Deve Ser Menor Que a Data Final", "AdrockDBDateTimeEdit1"},
        {false, "", "", "   ", "Número do Lote dev ser Preenchido.", "DBEdit1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        porData = c.porData;
        bool aberto = false;
        NovoCriterio([&](TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao& d) {
            if (c.porData) {
                Digita(d.AdrockDBDateTimeEdit1, c.inicial);
                Digita(d.AdrockDBDateTimeEdit2, c.final);
            }
            Digita(d.DBEdit1, c.lote);
            Digita(d.DBEdit4, "5");
            script->Answer(c.mensagem, ui::mrOk);
            Clica(d.B_Grava);
            aberto = d.ModalResult() == ui::mrNone;
            EXPECT_EQ(script->Last().type, ui::MsgDlgType::Information) << c.mensagem;
            EXPECT_EQ(d.ActiveControl() ? d.ActiveControl()->Name() : std::string(), c.foco) << c.mensagem;
            criterios.Cancel();
            d.B_Sair->Click();
        });
        EXPECT_TRUE(aberto) << c.mensagem;
    }
    EXPECT_EQ(Gravados(), "");
}

TEST_F(CriterioTest, EqualDatesPassAndALotCriterionHidesTheDates) {
    NovoCriterio([&](TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao& d) {
        Digita(d.DBEdit4, "3");
        Clica(d.B_Grava);
    });
    porData = false;
    bool datasVisiveis = true;
    NovoCriterio([&](TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao& d) {
        datasVisiveis = d.pnlData->isVisibleTo(&d);
        Digita(d.DBEdit1, "L-2026-031");
        Digita(d.DBEdit4, "4");
        Clica(d.B_Grava);
    });
    EXPECT_FALSE(datasVisiveis);
    EXPECT_EQ(Gravados(), "18/03/2026 18/03/2026  3 P,18/03/2026 18/03/2026 L-2026-031 4 L");
}

TEST(CriterioQuantidade, TheCriteriaOfAUnitItemMayAddUpToTheItemsUnits) {
    struct Caso {
        double gravado;
        int situacao, anterior;
        double informado, pedido;
        const char* mensagem;  // empty: accepted
        const char* porque;
    } casos[] = {
        {25, 1, 10, 15, 30, "", "25 - 10 + 15 = 30 equals the item"},
        {25, 1, 10, 16, 30,
         "Quantidade do critério(31) deve ser menor ou igual a quantidade do Pedido(30)!!\r\r"
         "Obs: Aqui é considerado a quantidade da composição do produto.",
         "one unit above"},
        {0, 0, 0, 20, 20, "", "a first criterion of the whole item"},
        {12, 0, 7, 9, 20,
         "Quantidade do critério(21) deve ser menor ou igual a quantidade do Pedido(20)!!\r\r"
         "Obs: Aqui é considerado a quantidade da composição do produto.",
         "a new criterion ignores the former quantity"},
        {0, 0, 0, 2.5, 2, "Quantidade do critério(2,5) deve ser menor ou igual a quantidade do Pedido(2)!!\r\r"
                        "Obs: Aqui é considerado a quantidade da composição do produto.",
         "general number format"},
    };
    ui::Application app{"Teste"};
    for (const Caso& c : casos) {
        testsupport::DialogScript script;
        ui::ScopedDialogService servico(script);
        const bool deveRecusar = *c.mensagem != '\0';
        if (deveRecusar) script.Answer(c.mensagem, ui::mrOk);
        bool recusou = false;
        try {
            criterio_expedicao::ValidaQuantidadeCriterio(c.gravado, c.situacao, c.anterior, c.informado, c.pedido);
        } catch (const core::Abort&) {
            recusou = true;
        }
        EXPECT_EQ(recusou, deveRecusar) << c.porque;
        if (deveRecusar) {
            EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning) << c.porque;
        }
    }
}

TEST_F(CriterioTest, AKitCountsTheItemsUnitsTimesEachComponentAndAWeightItemHasNoCriteriaSum) {
    EXPECT_DOUBLE_EQ(criterio_expedicao::QuantidadeUnidades(10001), 20);
    exec("INSERT INTO ORVEK_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE) VALUES (1, 2, 2)");
    exec("INSERT INTO ORVEK_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE) VALUES (1, 3, 3)");
    EXPECT_DOUBLE_EQ(criterio_expedicao::QuantidadeUnidades(10001), 100);
    EXPECT_DOUBLE_EQ(criterio_expedicao::QuantidadeUnidades(10002), 0) << "a weight item has no units";
    exec("INSERT INTO ORVEK_VEN.CRITERIO_EXPEDICAO (ID_CRITERIO_EXPEDICAO, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, CRITERIO) VALUES (1, 10001, 8, 'L')");
    exec("INSERT INTO ORVEK_VEN.CRITERIO_EXPEDICAO (ID_CRITERIO_EXPEDICAO, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, CRITERIO) VALUES (2, 10002, 50, 'L')");
    EXPECT_DOUBLE_EQ(criterio_expedicao::SomaCriterios(10001), 8);
    EXPECT_DOUBLE_EQ(criterio_expedicao::SomaCriterios(10002), 0) << "the check skips weight items";
}

// ---- Indirect export

class ExportacaoTest : public ItemDialogosTest {
protected:
    void SetUp() override {
        ItemDialogosTest::SetUp();
        Item(10001);
        criterio_expedicao::PreparaExportacao(linhasExp, upd);
        linhasExp.ParamByName("sequencial_item_pedido") = core::Variant(static_cast<std::int64_t>(10001));
        linhasExp.Open();
        fonte = new ui::DataSource(&app, "DS_ItemPedidoExportacao", &linhasExp);
        dialogo = ui::CreateForm<TF_DigitacaoPedidoDetalheProdutoExportacao>(&app, fonte, item.get());
        formularios.push_back(dialogo);
    }
    void Linha(int id, int itemPedido, double quantidade) {
        ExecutaComando(
            "INSERT INTO ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_NOTA_ENTRADA,"
            " CODIGO_MATERIAL, QUANTIDADE_EXPORTADA, NUMERO_RE) VALUES (:ID, :ITEM, 9301, 10, :QUANTIDADE, 'RE-' || :ID)",
            {{"ID", core::Variant(static_cast<std::int64_t>(id))},
             {"ITEM", core::Variant(static_cast<std::int64_t>(itemPedido))},
             {"QUANTIDADE", core::Variant(quantidade)}});
    }

    db::Query linhasExp{"Data_Base"};
    db::UpdateSql upd;
    ui::DataSource* fonte = nullptr;
    TF_DigitacaoPedidoDetalheProdutoExportacao* dialogo = nullptr;
};

TEST_F(ExportacaoTest, TheExportedQuantityMustMatchTheItemsAtThreeDecimals) {
    struct Caso {
        double primeira, segunda;
        const char* mensagem;
        const char* porque;
    } casos[] = {
        {600, 400, "", "exactly the item"},
        {600, 399.9995, "", "the stored sum is rounded to three decimals"},
        {600, 399.99,
         "Atenção! Na aba exportação, a quantidade informada que será exportada está menor que a quantidade do item do Pedido! "
         "Quantidade exportada:999,99, Quantidade do pedido:1000.  Por Favor verifique!",
         "ten grams short"},
        {600, 400.5,
         "Atenção! Na aba exportação, a quantidade informada que será exportada está maior que a quantidade do item do Pedido! "
         "Quantidade exportada:1000,5, Quantidade do pedido:1000.  Por Favor verifique!",
         "half a kilo over"},
    };
    for (const Caso& c : casos) {
        exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO");
        Linha(1, 10002, c.primeira);
        Linha(2, 10002, c.segunda);
        EXPECT_EQ(criterio_expedicao::MensagemExportacao(criterio_expedicao::QuantidadeExportada(10002), 1000), c.mensagem) << c.porque;
    }
    // An item quantity with binary noise (a product of units and average weight) still matches.
    EXPECT_EQ(criterio_expedicao::MensagemExportacao(0.3, 0.1 * 3), "");
    EXPECT_EQ(criterio_expedicao::QuantidadeExportada(10001), 0) << "no lines";
}

TEST_F(ExportacaoTest, TheInvoiceSearchOffersInvoicesWithBalanceAndTheExitFillsTheLine) {
    // 300 kg of invoice 9301 already go with item 10005 of order 1003 (not cancelled).
    Linha(7, 10005, 300);
    std::vector<std::string> colunas;
    std::string saldo;
    linhasExp.Insert();
    script->Modal("F_PesquisaGlobal5", [&](ui::Form& f) {
        auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
        for (int i = 0; i < p.Query.FieldCount(); ++i) colunas.push_back(p.Query.Fields(i).FieldName());
        EXPECT_EQ(p.Query.RecordCount(), 1);
        saldo = p.Query.FieldByName("Saldo").AsString();
        return ui::mrOk;
    });
    dialogo->btnNEClick();
    EXPECT_EQ(colunas, (std::vector<std::string>{"Código", "Data Entrada", "Espécie", "Série", "Documento", "Fornecedor",
                                                 "Quantidade Compra", "Unidade Medida", "Saldo"}));
    EXPECT_EQ(saldo, "700");
    EXPECT_EQ(linhasExp.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsString(), "9301");
    EXPECT_EQ(linhasExp.FieldByName("NOTA_ENTRADA").AsString(), "45120");
    EXPECT_EQ(linhasExp.FieldByName("SERIE").AsString(), "1");
    EXPECT_EQ(linhasExp.FieldByName("FORNECEDOR").AsString(), "9301-Frigorífico Parceiro Ltda");
    EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy", linhasExp.FieldByName("DATA_ENTRADA").AsDateTime()), "03/03/2026");
    dialogo->Show();
    Foto(*dialogo, "F_DigitacaoPedidoDetalheProdutoExportacao");
    dialogo->Hide();
    linhasExp.Cancel();
}

TEST_F(ExportacaoTest, AnInvoiceUnknownOrWithoutAnExportItemIsRefused) {
    exec("INSERT INTO ORVEK_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE) VALUES (9302, 500, '2')");
    exec("INSERT INTO ORVEK_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_NATUREZA_OPERACAO, QUANTIDADE)"
         " VALUES (9302, 9302, 10, 1102, 50)");
    for (const char* nota : {"9399", "9302"}) {
        linhasExp.Insert();
        linhasExp.FieldByName("SEQUENCIAL_NOTA_ENTRADA") = core::Variant(std::string(nota));
        script->Answer("Atenção, nota não encontrada no sistema ou já foi exportado todo o saldo deste item! Por favor verifique!", ui::mrOk);
        EXPECT_THROW(dialogo->DBEditnotaExit(), core::Abort) << nota;
        EXPECT_TRUE(linhasExp.FieldByName("NOTA_ENTRADA").IsNull()) << nota;
        linhasExp.Cancel();
    }
}

}  // namespace
}  // namespace itemdialogostest
