// Leaving the order editor: what the user changed in the header is asked about on every way out
// (Sair, Esc, the window's close), also when the minimum-value check runs to its end; the
// program's own rewrites of the header ask nothing.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "EditorFixture.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"

namespace orderstest {
namespace {

constexpr const char* kPergunta = "Dados alterados. Deseja gravar o registro?";

enum class Saida { Sair, Esc, Janela };

const char* Nome(Saida s) {
    switch (s) {
    case Saida::Sair: return "Sair";
    case Saida::Esc: return "Esc";
    case Saida::Janela: return "janela";
    }
    return "";
}

class SaidaEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Order 1001 is above this minimum: the minimum-value check runs to its end on leaving.
        exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 1 WHERE CODIGO_REPRESENTANTE = 1 AND ID_ESPECIE_COBRANCA = 1");
    }
    // Types the customer order number as the user does; the focus stays in the edit.
    static void DigitaPedidoCliente(TF_DigitacaoPedidoDetalhe& e, const std::string& texto) {
        e.PageControl1->SetActivePage(e.tsEntrega);
        e.SetActiveControl(e.DBEdit12);
        e.DBEdit12->setText(QString::fromStdString(texto));
        Q_EMIT e.DBEdit12->textEdited(e.DBEdit12->text());
    }
    static void Sai(TF_DigitacaoPedidoDetalhe& e, Saida s) {
        switch (s) {
        case Saida::Sair: userClick(e.B_Sair); break;
        case Saida::Esc: ui::PressKey(&e, ui::VK_ESCAPE); break;
        case Saida::Janela: static_cast<QWidget&>(e).close(); break;
        }
    }
};

TEST_F(SaidaEditor, EveryWayOutAsksAboutTheUsersHeaderChange) {
    struct Caso {
        int resposta;
        const char* gravado;  // the customer order number stored afterwards
        bool fica;            // the editor stays open
    };
    const std::string antes = Coluna(1001, "PEDIDO_CLIENTE").toString();
    const Caso respostas[] = {
        {ui::mrYes, "OC-7777", false},
        {ui::mrNo, nullptr, false},
        {ui::mrCancel, nullptr, true},
    };
    for (Saida saida : {Saida::Sair, Saida::Esc, Saida::Janela}) {
        for (const Caso& c : respostas) {
            SCOPED_TRACE(std::string(Nome(saida)) + ", resposta " + std::to_string(c.resposta));
            exec("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = '" + antes + "' WHERE SEQUENCIAL_PEDIDO = 1001");
            NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
                DigitaPedidoCliente(e, "OC-7777");
                Sai(e, saida);
                if (!c.fica) {
                    script->Answer(kPergunta, c.resposta);
                    return ui::mrNone;
                }
                // The close runs when the way out ends the modal run: run it here to see it refused.
                script->Answer(kPergunta, c.resposta);
                EXPECT_FALSE(e.EndModal()) << "Cancelar keeps the editor open";
                EXPECT_EQ(lista->MainTable.FieldByName("PEDIDO_CLIENTE").AsString(), "OC-7777") << "the edit stays on the screen";
                script->Answer(kPergunta, ui::mrNo);
                return ui::mrCancel;
            });
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
            EXPECT_EQ(Coluna(1001, "PEDIDO_CLIENTE").toString(), c.gravado ? std::string(c.gravado) : antes);
            ASSERT_FALSE(HasFailure());
        }
    }
}

// The program's own writes on the header (the posting rules' states and totals) are no change
// of the user's: leaving asks nothing, whichever way out.
TEST_F(SaidaEditor, ProgramRewritesOfTheHeaderAskNothing) {
    const std::string antes = Coluna(1001, "DESCONTO_DUPLICATA || '|' || FECHADO").toString();
    for (Saida saida : {Saida::Sair, Saida::Esc, Saida::Janela}) {
        SCOPED_TRACE(Nome(saida));
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            db::Query& p = lista->MainTable;
            if (p.State() == db::DataSetState::Browse) p.Edit();
            p.FieldByName("DESCONTO_DUPLICATA") = core::Variant(p.FieldByName("DESCONTO_DUPLICATA").AsFloat() + 1);
            p.FieldByName("SITUACAO_PED") = core::Variant("P");
            p.FieldByName("FECHADO") = core::Variant(p.FieldByName("FECHADO").AsInteger() == 1 ? 0 : 1);
            Sai(e, saida);
            return ui::mrNone;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        EXPECT_EQ(Coluna(1001, "DESCONTO_DUPLICATA || '|' || FECHADO").toString(), antes) << "nothing saved";
    }
}

}  // namespace
}  // namespace orderstest
