// The remittance and return layouts, shared by the bank classes that have them.
#pragma once
#include <string>
#include <vector>

#include "bankslip/gbLinhas.h"

namespace bankslip {

class TgbCobranca;

// CNAB 400 of banks 341 and 653: the two share layout and behaviour.
bool GerarRemessaCnab400Itau(TgbCobranca& ACobranca, TgbLinhas& Remessa,
                             const std::string& codigo, const std::string& nome);
bool LerRetornoCnab400Itau(TgbCobranca& ACobranca, const LinhasRetorno& Retorno,
                           const std::string& codigo, const std::string& nome);

// Bank 104: CNAB 240 or CNAB 400 by the collection's layout.
bool GerarRemessa104(TgbCobranca& ACobranca, TgbLinhas& Remessa);
bool LerRetorno104(TgbCobranca& ACobranca, const LinhasRetorno& Retorno);

}  // namespace bankslip
