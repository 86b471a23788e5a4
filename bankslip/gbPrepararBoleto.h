// Filling a slip form from a title: the standard preparation and its three variants.
#pragma once
#include "bankslip/gbFormBoleto.h"
#include "bankslip/gbTitulo.h"

namespace bankslip {

// The form a title's slip is printed on: unregistered bank-399 titles, banks 104 and 021 have
// their own; every other title takes the standard form.
ModeloBoleto ModeloDoTitulo(const TgbTitulo& titulo);

void PrepararBoleto(TgbTitulo& titulo, FormBoleto& form);
void PrepararBoleto021(TgbTitulo& titulo, FormBoleto& form);
void PrepararBoleto104(TgbTitulo& titulo, FormBoleto& form);
void PrepararBoletoSemRegistro(TgbTitulo& titulo, FormBoleto& form);
// The preparation that matches the form's model.
void Preparar(TgbTitulo& titulo, FormBoleto& form);

}  // namespace bankslip
