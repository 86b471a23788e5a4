#include "sales/rules/Arredondamento.h"

#include <cmath>

#include "frame/Rotinas.h"

double ArredondaValor(int casas, double valor) {
    if (casas == 4) return ArredondaDecimais(4, valor);
    if (casas == 2) return ArredondaDecimais(2, valor);
    return valor;
}

double TruncaCasasDecimais(int casas, double valor) {
    const double fator = std::pow(10.0, casas);
    return std::trunc(valor * fator) * (1 / fator);
}
