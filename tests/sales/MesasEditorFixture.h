// The order editor with a second desk: a second connection on the same database file, and the
// customer order number typed as a clerk changes it.
#pragma once
#include <QString>
#include <string>

#include "EditorFixture.h"

namespace orderstest {

class MesasEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Order 1001 is above this minimum: "Grava" saves the header in the minimum-value check.
        exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 1 WHERE CODIGO_REPRESENTANTE = 1 AND ID_ESPECIE_COBRANCA = 1");
    }
    void OutraMesa(const std::string& sql) { server->connect("ORVEK")->engine().run(sql); }
    static void DigitaPedidoCliente(TF_DigitacaoPedidoDetalhe& e, const std::string& texto) {
        e.PageControl1->SetActivePage(e.tsEntrega);
        e.SetActiveControl(e.DBEdit12);
        e.DBEdit12->setText(QString::fromStdString(texto));
        Q_EMIT e.DBEdit12->textEdited(e.DBEdit12->text());
    }
};

}  // namespace orderstest
