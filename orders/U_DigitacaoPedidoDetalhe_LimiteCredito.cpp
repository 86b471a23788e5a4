// The order editor's credit checks.
#include "orders/U_DigitacaoPedidoDetalhe.h"

// Answers each credit check with false, whatever the amount, and keeps no record when asked to
// register a customer occurrence.
bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteCredito(bool, double) { return false; }
bool TF_DigitacaoPedidoDetalhe::UltrapassouLimitePedido(double) { return false; }
bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteDia(double) { return false; }
void TF_DigitacaoPedidoDetalhe::RegistraOcorrenciaCliente(const std::string&, double) {}
