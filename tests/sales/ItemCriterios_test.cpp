// The item editor's shipping-criteria tab, reservation group and export tab on order 1001:
// criteria added and changed through their dialog against the item's units, automatic criteria
// left alone, a lot criterion's grid, the reservation labels and deletions, and the indirect-
// export tab with its quantity check.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "ItemAbasFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "sales/items/U_DigitacaoPedidoDetalheProdutoCriterioExpedicao.h"

namespace orderstest {
namespace {

using Dialogo = TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao;


void Foto(ui::Form& form, const std::string& nome) {
    QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
    const std::string caminho = std::string(CORVANTA_BINARY_DIR "/pictures/") + nome + ".png";
    EXPECT_TRUE(form.grab().toImage().save(QString::fromStdString(caminho))) << caminho;
}

class ItemCriteriosTest : public ItemAbasTest {
protected:
    void Criterio(int id, double quantidade, const char* criterio, int automatico = 0) {
        exec("INSERT INTO ORVEK_VEN.CRITERIO_EXPEDICAO (ID_CRITERIO_EXPEDICAO, SEQUENCIAL_ITEM_PEDIDO, DATA_INICIAL, DATA_FINAL,"
             " QUANTIDADE, CRITERIO, AUTOMATICO, NUMERO_LOTE) VALUES (" + std::to_string(id) + ", 10001, DATE '2026-03-01', DATE '2026-03-10', " +
             std::to_string(quantidade) + ", '" + criterio + "', " + std::to_string(automatico) + ", " +
             (std::string(criterio) == "L" ? "'L-1'" : "NULL") + ")");
    }
    std::string Quantidades() { return linhas("SELECT QUANTIDADE FROM ORVEK_VEN.CRITERIO_EXPEDICAO ORDER BY ID_CRITERIO_EXPEDICAO"); }
    std::string linhas(const std::string& sql) {
        db::Query q("Data_Base");
        q.SQL().add(sql);
        q.Open();
        std::string out;
        for (; !q.Eof(); q.Next()) out += (out.empty() ? "" : ",") + q.Fields(0).AsString();
        return out;
    }
};

TEST_F(ItemCriteriosTest, ChangingACriterionMayBringTheCriteriaUpToTheItemsUnitsButNotAbove) {
    // Item of 30 units with 25 stored: 10 in the changed criterion, 15 in another.
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 30 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");
    Criterio(1, 10, "P");
    Criterio(2, 15, "P");
    struct Caso {
        const char* quantidade;
        const char* mensagem;
        const char* gravado;
    } casos[] = {
        {"16", "Quantidade do critério(31) deve ser menor ou igual a quantidade do Pedido(30)!!", "10,15"},
        {"15", "", "15,15"},
    };
    for (const Caso& c : casos) {
        NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
            f.Item().Cancel();
            f.CriteriosAoMostrar();
            f.ConfiguraCriterioFIFO();
            EXPECT_FALSE(f.RBDataProducao->Enabled()) << "criteria exist";
            EXPECT_TRUE(f.RBDataProducao->Checked());
            f.Q_CriterioExpedicao.First();
            script->Modal("F_DigitacaoPedidoDetalheProdutoCriterioExpedicao", [&](ui::Form& form) {
                auto& d = dynamic_cast<Dialogo&>(form);
                Digita(d.DBEdit4, c.quantidade);
                if (*c.mensagem) {
                    script->Answer(c.mensagem, ui::mrOk);
                    userClick(d.B_Grava);
                    f.Q_CriterioExpedicao.Cancel();
                    d.B_Sair->Click();
                } else {
                    userClick(d.B_Grava);
                }
                return ui::mrNone;
            });
            f.b_alteraClick();
            EXPECT_EQ(f.situacao_alteracao, 1);
            EXPECT_EQ(f.peso_anterior, 10);
            EXPECT_DOUBLE_EQ(f.quantidade_pedido, 30);
        });
        EXPECT_EQ(Quantidades(), c.gravado) << c.quantidade;
    }
}

TEST_F(ItemCriteriosTest, ANewCriterionIsStoredForTheItemWithItsUserAndKind) {
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        f.Item().Cancel();
        f.CriteriosAoMostrar();
        f.ConfiguraCriterioFIFO();
        EXPECT_TRUE(f.TabSheet2->TabVisible());
        EXPECT_TRUE(f.RBDataProducao->Enabled()) << "no criteria yet";
        f.RbDataValidade->SetChecked(true);
        script->Modal("F_DigitacaoPedidoDetalheProdutoCriterioExpedicao", [&](ui::Form& form) {
            auto& d = dynamic_cast<Dialogo&>(form);
            Digita(d.AdrockDBDateTimeEdit2, "30/03/2026");
            Digita(d.DBEdit1, "ignorado");
            Digita(d.DBEdit4, "20");
            userClick(d.B_Grava);
            return ui::mrNone;
        });
        f.b_adicionaClick();
        EXPECT_FALSE(f.RbDataValidade->Enabled()) << "the kind is fixed by the first criterion";
        EXPECT_TRUE(f.RbDataValidade->Checked());
        f.PageControl1->SetActivePage(f.TabSheet2);
        f.AtualizaDadosReserva();
        Foto(f, "F_DigitacaoPedidoDetalheProduto_CriterioExpedicao");
    });
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ITEM_PEDIDO || ' ' || TO_CHAR(DATA_INICIAL, 'DD/MM/YYYY') || ' ' || TO_CHAR(DATA_FINAL, 'DD/MM/YYYY') || ' ' ||"
                     " NVL(NUMERO_LOTE, '-') || ' ' || QUANTIDADE || ' ' || CRITERIO || ' ' || USUARIO_CRIACAO FROM ORVEK_VEN.CRITERIO_EXPEDICAO"),
              "10001 18/03/2026 30/03/2026 - 20 V VENDAS01");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItemCriteriosTest, AutomaticCriteriaCannotBeChangedNorDeletedAndLotCriteriaShowOnlyTheQuantity) {
    Criterio(1, 5, "L", 1);
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        f.CriteriosAoMostrar();
        f.ConfiguraCriterioFIFO();
        EXPECT_FALSE(f.RBDataProducao->Checked());
        EXPECT_FALSE(f.RbDataValidade->Checked());
        EXPECT_FALSE(f.DBGrid1->ColumnByFieldName("DATA_INICIAL")->Visible());
        EXPECT_TRUE(f.DBGrid1->ColumnByFieldName("QUANTIDADE")->Visible());
        script->Answer("Critério de Expedição incluido automaticamente, não será possível Alterar !", ui::mrYes);
        EXPECT_THROW(f.b_alteraClick(), core::Abort);
        script->Answer("Critério de Expedição incluido automaticamente, não será possível Excluir !", ui::mrYes);
        EXPECT_THROW(f.B_ExcluiClick(), core::Abort);
    });
    EXPECT_EQ(Quantidades(), "5");
}

TEST_F(ItemCriteriosTest, ShippedItemsLockTheCriteriaTab) {
    // A lot read for the item: the item counts as shipped.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE) VALUES (9301, 10001, 1)");
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        f.HabilitaCriteriosPorExpedido();
        for (ui::Control* c : {static_cast<ui::Control*>(f.B_Adiciona), static_cast<ui::Control*>(f.DBEdit9),
                               static_cast<ui::Control*>(f.btnDestinoAbate)})
            EXPECT_FALSE(c->Enabled()) << c->Name();
    });
}

TEST_F(ItemCriteriosTest, TheReservationGroupShowsWhatIsLeftAndDeletesAfterConfirmation) {
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 7 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");
    exec("INSERT INTO ORVEK_VEN.ITEM_RESERVA_PALLET (ID_ITEM_RESERVA_PALLET, SEQUENCIAL_ITEM_PEDIDO, ID_PALLET, QUANTIDADE_RESERVADA) VALUES (1, 10001, 9301, 3)");
    exec("INSERT INTO ORVEK_VEN.ITEM_RESERVA_CAIXA (ID_ITEM_RESERVA_CAIXA, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA) VALUES (1, 10001, 9309)");
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        f.AtualizaDadosReserva();
        EXPECT_EQ(f.lblTotalDoITemValor->Caption(), "07");
        EXPECT_EQ(f.lblFaltamValor->Caption(), "03");
        EXPECT_EQ(f.Q_ReservaPallet.FieldByName("QUANTIDADE").AsString(), "11") << "every picanha lot on pallet 9301";
        EXPECT_EQ(f.Q_ReservaCaixa.FieldByName("ENDERECO_DESCRICAO").AsString(), "Rua B - Nível 2") << "the box's own address";
        script->Answer("Deseja excluir a Caixa da reserva?", ui::mrNo);
        f.btnExcluiReservaCaixaClick();
        script->Answer("Deseja excluir o Pallet da reserva?", ui::mrYes);
        f.btnExcluiReservaPalletClick();
        EXPECT_EQ(f.lblFaltamValor->Caption(), "06");
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_CAIXA").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_RESERVA_PALLET").toInt(), 0);
}

TEST_F(ItemCriteriosTest, AnIndirectExportOrderShowsItsLinesForcesManualShippingAndChecksTheQuantity) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_CATEGORIA_PEDIDO = 9301 WHERE SEQUENCIAL_PEDIDO = 1001");
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_NOTA_ENTRADA,"
         " CODIGO_MATERIAL, QUANTIDADE_EXPORTADA, NUMERO_RE) VALUES (1, 10002, 9301, 10, 350.5, 'RE-1')");
    NaAba("1001", 10002, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        f.ConfiguraAbaExportacao();
        EXPECT_TRUE(f.TabSheetExport->TabVisible());
        EXPECT_TRUE(f.GroupBoxExp->isVisibleTo(f.TabSheetExport));
        EXPECT_EQ(f.Item().FieldByName("MODO_EMBARQUE").AsString(), "B");
        EXPECT_FALSE(f.AdrockDBRadioGroup2->Enabled());
        EXPECT_EQ(f.Q_ItemPedidoExportacao.RecordCount(), 1);
        EXPECT_EQ(f.Q_ItemPedidoExportacao.FieldByName("FORNECEDOR").AsString(), "9301-Frigorífico Parceiro Ltda");
        EXPECT_NO_THROW(f.validaQuantidadeExpIndireta()) << "350,5 kg exported of 350,5";
        f.Item().FieldByName("QUANTIDADE") = core::Variant(400.0);
        script->Answer("Atenção! Na aba exportação, a quantidade informada que será exportada está menor que a quantidade do item do Pedido! "
                       "Quantidade exportada:350,5, Quantidade do pedido:400.  Por Favor verifique!",
                       ui::mrOk);
        EXPECT_THROW(f.validaQuantidadeExpIndireta(), core::Abort);
        EXPECT_EQ(script->Last().type, ui::MsgDlgType::Error);
        f.Item().FieldByName("QUANTIDADE") = core::Variant(350.5);
        f.PageControl1Change();
        EXPECT_EQ(f.lblpesoexpr->Caption(), "Quilos");
        EXPECT_EQ(f.lblQuantExpt->Caption(), "350,5");
        // A line needs its R.E. and a quantity above zero.
        db::Query& linhas = f.Q_ItemPedidoExportacao;
        linhas.Insert();
        EXPECT_EQ(linhas.FieldByName("CODIGO_MATERIAL").AsString(), "10") << "the material of the item's product";
        EXPECT_EQ(linhas.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsString(), "10002");
        script->Answer("Atenção! É obrigatório informar o Número Registro de Exportação (R.E.)! Por favor verifique!", ui::mrOk);
        EXPECT_THROW(linhas.Post(), core::Abort);
        linhas.FieldByName("NUMERO_RE") = core::Variant(std::string("RE-2"));
        linhas.FieldByName("QUANTIDADE_EXPORTADA") = core::Variant(0.0);
        script->Answer("Atenção! A quantidade exportada deve ser maior que zero! Por favor verifique!", ui::mrOk);
        EXPECT_THROW(linhas.Post(), core::Abort);
        EXPECT_EQ(script->Last().type, ui::MsgDlgType::Error);
        linhas.Cancel();
        f.PageControl1->SetActivePage(f.TabSheetExport);
        Foto(f, "F_DigitacaoPedidoDetalheProduto_Exportacao");
    });
}

TEST_F(ItemCriteriosTest, TheSalesOrderAndTheSlaughterDestinationOfTheItem) {
    NaAba("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& f, TF_DigitacaoPedidoDetalhe&) {
        db::Query& item = f.Item();
        script->Modal("F_PesquisaGlobal5", [&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<TF_PesquisaGlobal5&>(p);
            EXPECT_EQ(pesquisa.Query.RecordCount(), 1) << "the sales orders of picanha";
            return ui::mrOk;
        });
        f.b_OrdemVendaClick();
        EXPECT_EQ(item.FieldByName("ID_ORDEM_VENDA").AsString(), "9301");
        EXPECT_EQ(item.FieldByName("DESC_ORDEM_VENDA").AsString(), "Contrato picanha exportação");
        item.FieldByName("ID_ORDEM_VENDA") = core::Variant(static_cast<std::int64_t>(9399));
        f.DBEdit9Exit();
        EXPECT_EQ(item.FieldByName("DESC_ORDEM_VENDA").AsString(), "") << "an unknown sales order has no description";

        f.DBCheckBox2->SetChecked(true);
        f.DBCheckBox2Click();
        EXPECT_FALSE(f.DBEdit9->Enabled());
        EXPECT_FALSE(f.b_OrdemVenda->Enabled());
        EXPECT_TRUE(item.FieldByName("ID_ORDEM_VENDA").IsNull());
        f.DBCheckBox2->SetChecked(false);
        f.DBCheckBox2Click();
        EXPECT_TRUE(f.DBEdit9->Enabled());

        struct Caso {
            core::Variant id;
            const char* mensagem;
            const char* descricao;
        } casos[] = {
            {core::Variant(static_cast<std::int64_t>(9302)), "", "União Europeia"},
            {core::Variant(static_cast<std::int64_t>(9303)), "Destino Abate não cadastrado ou inativo!", ""},
            {core::Variant(static_cast<std::int64_t>(9399)), "Destino Abate não cadastrado ou inativo!", ""},
            {core::Variant(), "", ""},
        };
        for (const Caso& c : casos) {
            item.FieldByName("ID_DESTINO_ABATE") = c.id;
            item.FieldByName("DESCRICAO_DESTINO_ABATE") = core::Variant(std::string("?"));
            if (*c.mensagem) {
                script->Answer(c.mensagem, ui::mrOk);
                EXPECT_THROW(f.dbedtDestinoAbateExit(), core::Abort);
                EXPECT_TRUE(item.FieldByName("ID_DESTINO_ABATE").IsNull()) << "the id is cleared";
            } else {
                f.dbedtDestinoAbateExit();
                EXPECT_EQ(item.FieldByName("DESCRICAO_DESTINO_ABATE").AsString(), c.descricao);
            }
        }
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace orderstest
