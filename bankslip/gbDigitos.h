// Check-digit routines and the due-date factor. Inputs are digit strings; any other character
// raises the platform's conversion error.
#pragma once
#include <string>
#include <string_view>

#include "platform/core/DateTime.h"

namespace bankslip {

std::string Modulo10(std::string_view digitos);
// Weights 2..base from the right; with `resto` the bare remainder (0-10), else the digit.
std::string Modulo11(std::string_view digitos, int base = 9, bool resto = false);
std::string Modulo11Base9(std::string_view digitos);
// Weights 0,1,9,7,3,1,9,7,3... from the left, sum mod 10 (up to 21 digits).
std::string Modulo10Pesos1973(std::string_view digitos);
// As Modulo11, but a remainder of 0 gives 1 and of 1 gives 0.
std::string Modulo11RestoZeroUm(std::string_view digitos, int base = 9, bool resto = false);

// The due-date factor the banks read: days since 1997-10-07, restarting at 1000 after 9999
// (2025-02-22 is 1000 again). A title without due date (0) has factor 0.
std::string CalcularFatorVencimento(core::DateTime data);

// Digit value of a character, or the platform's conversion error naming the text.
int ValorDigito(char c, std::string_view texto);

}  // namespace bankslip
