// The load-list builder: creating a load list, including, numbering, moving, removing and
// sending, with the database checked after each step.
#include "RomaneioFixture.h"

#include "platform/core/Exceptions.h"

using namespace romaneiotest;

namespace {
using Strings = std::vector<std::string>;
const char* kNovo = "Deseja gerar um novo romaneio? ";

bool Contem(const Strings& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
}  // namespace

TEST_F(RomaneioTest, BuildsOrdersAndSendsALoadList) {
    AbreMontagem();
    const Strings candidatos = Candidatos();
    for (const char* n : {"4001", "4002", "4003", "4004", "4005", "4006"}) EXPECT_TRUE(Contem(candidatos, n)) << n;
    EXPECT_FALSE(Contem(candidatos, "4007")) << "already on a load list";
    EXPECT_FALSE(tela->b_enviar->Enabled());

    // Two orders on a new load list: numbered 1, 2 by order number.
    Seleciona(tela->grid_Pedidos, {4005, 4001});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    ASSERT_FALSE(romaneio.empty());
    EXPECT_EQ(linhas("SELECT CODIGO_EMPRESA, USUARIO_VISTO, CODIGO_OBJETO_CUSTO, CODIGO_MODALIDADE_FRETE, EXPEDIDO FROM ORVEK_VEN.ROMANEIO"
                     " WHERE SEQUENCIAL_ROMANEIO = " + romaneio),
              "1 VENDAS01 410 0 0");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO, USUARIO_INCLUSAO_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " +
                     romaneio + " ORDER BY 1"),
              "4001 1 VENDAS01,4005 2 VENDAS01");
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4005:2"}));
    EXPECT_FALSE(Contem(Candidatos(), "4001"));
    EXPECT_TRUE(tela->b_enviar->Enabled());
    EXPECT_FALSE(tela->B_Sair->Enabled());
    EXPECT_EQ(tela->gbRomaneio->Caption(), " Romaneio Número - " + romaneio);
    EXPECT_EQ(tela->txtQuantidadePedidos->Caption(), "2");

    // A third order follows the ones already numbered.
    Seleciona(tela->grid_Pedidos, {4006});
    tela->b_Adiciona->Click();
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4005:2", "4006:3"}));

    // Moving 4006 up swaps it with 4005.
    Seleciona(tela->grid_Romaneio, {4006});
    tela->Q_Pedido_Romaneio.Locate("SEQUENCIAL_PEDIDO", core::Variant(4006.0));
    tela->b_Sobe->Click();
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio +
                     " ORDER BY 2"),
              "4001 1,4006 2,4005 3");
    tela->b_Desce->Click();
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4005:2", "4006:3"}));

    // Removing 4001: off the load list with order 0, the others renumbered.
    Seleciona(tela->grid_Romaneio, {4001});
    tela->b_Remove->Click();
    EXPECT_EQ(linhas("SELECT NVL(SEQUENCIAL_ROMANEIO, 0), ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4001"), "0 0");
    EXPECT_EQ(NoRomaneio(), (Strings{"4005:1", "4006:2"}));
    EXPECT_TRUE(Contem(Candidatos(), "4001"));

    // Sending with the delivery order inverts the sequence and marks the load list sent.
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_ORDEM_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    tela->edtObservacoes->SetText("Carga seca");
    tela->b_enviar->Click();
    EXPECT_EQ(linhas("SELECT EXPEDIDO, OBSERVACOES FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "1 Carga seca");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio +
                     " ORDER BY 1"),
              "4005 2,4006 1");
    EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
    EXPECT_TRUE(tela->B_Sair->Enabled());
    EXPECT_FALSE(tela->b_enviar->Enabled());
    EXPECT_EQ(tela->edtObservacoes->Text(), "");
    EXPECT_TRUE(errors.empty());
}
