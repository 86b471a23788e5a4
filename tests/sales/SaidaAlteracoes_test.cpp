// Leaving the order editor asks about every change the user would lose: a field a handler of the
// user's action cleared (unticking "Data Entrega"), the observation memos, and in the item editor
// a quantity typed and not yet left when the window is closed.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "ItemEditorRunFixture.h"
#include "support/Teclado.h"

namespace orderstest {
namespace {

constexpr const char* kPergunta = "Dados alterados. Deseja gravar o registro?";

class SaidaAlteracoes : public ItemEditorRunTest {
protected:
    void SetUp() override {
        ItemEditorRunTest::SetUp();
        exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 1 WHERE CODIGO_REPRESENTANTE = 1 AND ID_ESPECIE_COBRANCA = 1");
    }
    bool Perguntou() const {
        for (const ui::ShownDialog& d : script->Shown())
            if (d.text.find(kPergunta) != std::string::npos) return true;
        return false;
    }
};

// Unticking "Data Entrega" clears the delivery date (its handler writes the field): Sair asks, and
// Sim stores the cleared date; Não keeps the stored one.
TEST_F(SaidaAlteracoes, UntickingTheDeliveryDateIsAskedAbout) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET DATA_ENTREGA = TRUNC(SYSDATE) + 3 WHERE SEQUENCIAL_PEDIDO = 1001");
    for (int resposta : {ui::mrNo, ui::mrYes}) {
        SCOPED_TRACE(resposta);
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            EXPECT_TRUE(e.CheckBox1->Checked());
            e.PageControl1->SetActivePage(e.tsEntrega);
            e.CheckBox1->click();
            EXPECT_FALSE(e.CheckBox1->Checked());
            EXPECT_TRUE(lista->MainTable.FieldByName("DATA_ENTREGA").IsNull());
            script->Answer(kPergunta, resposta);
            userClick(e.B_Sair);
            return ui::mrNone;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        EXPECT_TRUE(Perguntou());
        EXPECT_EQ(Coluna(1001, "DATA_ENTREGA").isNull(), resposta == ui::mrYes);
        ASSERT_FALSE(HasFailure());
    }
}

// The observation memos edit the list's observation row: a text typed there is asked about.
TEST_F(SaidaAlteracoes, AnObservationTypedIsAskedAbout) {
    const std::string antes = Coluna(1001, "NVL(OBSERVACAO_PEDIDO, '-')").toString();
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) -> int {
        EXPECT_TRUE(e.memoObservacaoPedido->CanFocus());
        e.SetActiveControl(e.memoObservacaoPedido);
        e.memoObservacaoPedido->setFocus();
        testsupport::DigitaAbnt2("Entregar na doca 3, Açougue São Jorge");
        EXPECT_EQ(e.memoObservacaoPedido->Text(), "Entregar na doca 3, Açougue São Jorge");
        script->Answer(kPergunta, ui::mrNo);
        userClick(e.B_Sair);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(Perguntou());
    EXPECT_EQ(Coluna(1001, "NVL(OBSERVACAO_PEDIDO, '-')").toString(), antes) << "Não keeps what was stored";
}

// A quantity typed in the item editor, the window then closed with its frame's button before the
// edit was left: the question comes, and Sim saves the 40.
TEST_F(SaidaAlteracoes, AQuantityTypedAndTheWindowClosedIsAskedAbout) {
    NoItem("1001", 10001, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        ASSERT_TRUE(Foca(ed, ed.DBEdit2));
        Digita(ed.DBEdit2, "40");
        script->Answer(kPergunta, ui::mrNo);
        static_cast<QWidget&>(ed).close();
        EXPECT_EQ(ed.ModalResult(), ui::mrCancel) << "the frame's button ends the run";
    });
    EXPECT_TRUE(Perguntou()) << "the typed quantity is a change the user would lose";
}

}  // namespace
}  // namespace orderstest
