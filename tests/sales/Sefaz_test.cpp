// Releasing an order whose registry check could not be completed.
#include "services/U_MotivoSintegra.h"
#include <gtest/gtest.h>

#include "ListaFixture.h"
#include "framework/U_Login_Confirmacao.h"

using namespace orderstest;

namespace {

class LiberacaoTest : public ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        editor.Grava = [this] { ++gravacoes; };
        editor.txtSituacaoConsultaSefaz = "Não foi possível consultar...";
        editor.btnHabilitaPedidoHabilitado = true;
    }
    void Abre(const std::string& numero) {
        AbreLista();
        Pesquisa("Número Pedido", "=", numero, 0);
        ASSERT_EQ(lista->MainTable.RecordCount(), 1);
    }
    void LoginConfirmado(bool confirmado) {
        script->Modal("F_Login_Confirmacao", [confirmado](ui::Form& f) {
            dynamic_cast<TF_Login_Confirmacao&>(f).conectou = confirmado;
            return confirmado ? ui::mrOk : ui::mrCancel;
        });
    }
    // The reason dialog: `motivo` typed and confirmed, or (empty) the window closed.
    void Motivo(const std::string& motivo) {
        script->Modal("F_MotivoSintegra", [motivo](ui::Form& f) {
            auto& dialogo = dynamic_cast<TF_MotivoSintegra&>(f);
            dialogo.Memo1->SetText(motivo);
            if (motivo.empty()) return ui::mrCancel;
            dialogo.B_SairClick();
            return ui::mrNone;
        });
    }
    int ocorrencias() { return static_cast<int>(scalar("SELECT COUNT(*) FROM ORVEK_FIN.OCORRENCIA_CLIENTE WHERE TIPO_CONSULTA = 'O'").toInt64()); }
    TEditorCabecalho editor;
    int gravacoes = 0;
};

}  // namespace

TEST_F(LiberacaoTest, AUserWithoutTheRightCannotRelease) {
    Abre("1010");
    script->Answer("Usuário sem permissão para Habilitar o Pedido", ui::mrOk);
    EXPECT_THROW(lista->btnHabilitaPedidoClick(editor), core::Abort);
    EXPECT_EQ(gravacoes, 0);
}

TEST_F(LiberacaoTest, AnEnabledOrderIsRefusedWithItsLabel) {
    Abre("1011");
    editor.txtSituacaoConsultaSefaz = "HABILITADO";
    script->Answer("Não é possivel Habilitar o pedido por que o pedido esta com a situação: HABILITADO", ui::mrOk);
    lista->btnHabilitaPedidoClick(editor);
    EXPECT_EQ(gravacoes, 0);
}

TEST_F(LiberacaoTest, AConfirmedReasonReleasesAndSaves) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET LIBERA_PEDIDO_SEM_SINTEGRA = 1 WHERE USERNAME = 'VENDAS01'");
    Abre("1010");
    LoginConfirmado(true);
    Motivo("Cliente regularizado na SEFAZ");
    lista->btnHabilitaPedidoClick(editor);
    EXPECT_EQ(lista->MainTable.FieldByName("SITUACAO_SINTEGRA").AsString(), "F");
    EXPECT_EQ(editor.txtSituacaoConsultaSefaz, "HABILITADO PELO USUÁRIO");
    EXPECT_FALSE(editor.btnHabilitaPedidoHabilitado);
    EXPECT_EQ(gravacoes, 1);
    EXPECT_EQ(lista->MainTable.State(), db::DataSetState::Edit);
    EXPECT_EQ(scalar("SELECT HISTORICO FROM ORVEK_FIN.OCORRENCIA_CLIENTE WHERE TIPO_CONSULTA = 'O' AND CODIGO_CLIENTE = 2").toString(),
              "Cliente regularizado na SEFAZ");
}

TEST_F(LiberacaoTest, ACancelledReasonSavesTheOrderAsItStands) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET LIBERA_PEDIDO_SEM_SINTEGRA = 1 WHERE USERNAME = 'VENDAS01'");
    Abre("1010");
    LoginConfirmado(true);
    Motivo("");
    lista->btnHabilitaPedidoClick(editor);
    EXPECT_EQ(lista->MainTable.FieldByName("SITUACAO_SINTEGRA").AsString(), "N");
    EXPECT_EQ(ocorrencias(), 0);
    EXPECT_EQ(gravacoes, 1);
}

TEST_F(LiberacaoTest, ALoginNotConfirmedChangesNothing) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET LIBERA_PEDIDO_SEM_SINTEGRA = 1 WHERE USERNAME = 'VENDAS01'");
    Abre("1010");
    LoginConfirmado(false);
    lista->btnHabilitaPedidoClick(editor);
    EXPECT_EQ(gravacoes, 0);
    EXPECT_EQ(ocorrencias(), 0);
}
