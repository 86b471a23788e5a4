// The statements of the order list `TF_DigitacaoPedido` and of its header record, one per query
// component, as text a SQL console takes. Values are always bound.
#pragma once

namespace digitacao_pedido_sql {

extern const char* const MainTable;
extern const char* const Q_ContaPedidos;
extern const char* const Q_Empresa;
extern const char* const Q_VerificaPermissao;
extern const char* const Q_Parametros;
extern const char* const Q_Funcionario;
extern const char* const Q_ItemPedido;
extern const char* const Q_ConfigOrvek;
extern const char* const Q_PedidosPendentes;
extern const char* const Q_PedidosEntregaFutura;
extern const char* const Q_VerificaBoletimOcorrencia;
extern const char* const Q_Nota_Saida;
extern const char* const Q_Observacoes;
extern const char* const UPD_Observacoes;
extern const char* const UPD_MainTable_Insert;
extern const char* const UPD_MainTable_Modify;
extern const char* const UPD_MainTable_Delete;
extern const char* const Q_OcorrenciaPedido;
extern const char* const Q_AcordoComercial;

}  // namespace digitacao_pedido_sql
