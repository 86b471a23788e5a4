// The roundings the order screens apply to prices and totals.
#pragma once

// Rounds to `casas` (2 or 4) decimals, ties to even.
double ArredondaValor(int casas, double valor);
// Cuts to `casas` decimals.
double TruncaCasasDecimais(int casas, double valor);
