// Field helpers of the positional bank files: writers refuse values that do not fit a numeric
// field (instead of cutting them), readers never read past a line's end.
#pragma once
#include <string>
#include <string_view>

#include "bankslip/gbTitulo.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

namespace bankslip::campos {

// Numeric field (right-aligned, zero fill). A value whose significant characters exceed the
// width raises an error naming the title and the field.
std::string Num(const TgbTitulo& t, std::string_view campo, const std::string& valor, int largura);
// Text field (left-aligned, blank fill); texts longer than the field are cut, as the layouts say.
std::string Alfa(const std::string& valor, int largura);
// Amount in cents, zero-filled; negative amounts or more digits than the width raise.
std::string Valor(const TgbTitulo& t, std::string_view campo, core::Currency v, int largura);
std::string Data6(core::DateTime d);  // ddmmyy
std::string Data8(core::DateTime d);  // ddmmyyyy
std::string Brancos(int n);
std::string Zeros(int n);

// Reading: the characters at positions [pos, pos+len) (from 1) of a single-byte line, as UTF-8.
std::string Campo(std::string_view linha, int pos, int len);
char Caractere(std::string_view linha, int pos);  // '\0' past the end
// Strict integer: optional blanks around digits only; anything else is a conversion error.
std::int64_t Inteiro(const std::string& texto);
core::Currency Centavos(const std::string& texto);
// ddmmyy (two-digit year: above 69 is 19yy) or ddmmyyyy; all zeros or blanks mean no date.
core::DateTime LerData6(const std::string& texto);
core::DateTime LerData8(const std::string& texto);

// CNAB 400: the kind of inscription, "01" a person, "02" a company, "03" (read: anything else)
// any other.
std::string Inscricao400(TTipoInscricao tipo);
TTipoInscricao LerInscricao400(const std::string& campo);
// CNAB 400 return detail: the amounts every bank's layout gives at the same positions (document,
// collection expenses, IOF, rebate, discount, interest and other credits, 13 digits each).
void LerValoresRetorno400(std::string_view linha, TgbTitulo& t);

}  // namespace bankslip::campos
