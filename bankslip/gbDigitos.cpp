#include "bankslip/gbDigitos.h"

#include <cmath>

#include "platform/core/Exceptions.h"

namespace bankslip {

int ValorDigito(char c, std::string_view texto) {
    if (c < '0' || c > '9')
        throw core::ConvertError("'" + std::string(texto) + "' is not a valid integer value");
    return c - '0';
}

namespace {

int SomaModulo11(std::string_view d, int base) {
    int soma = 0, peso = 2;
    for (auto i = d.size(); i-- > 0;) {
        soma += ValorDigito(d[i], d) * peso;
        peso = peso >= base ? 2 : peso + 1;
    }
    return soma;
}

}  // namespace

std::string Modulo10(std::string_view d) {
    int soma = 0, peso = 2;
    for (auto i = d.size(); i-- > 0;) {
        int p = ValorDigito(d[i], d) * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    int r = 10 - soma % 10;
    return std::to_string(r == 10 ? 0 : r);
}

std::string Modulo11(std::string_view d, int base, bool resto) {
    int r = SomaModulo11(d, base) % 11;
    if (resto) return std::to_string(r);
    int v = 11 - r;
    return std::to_string(v >= 10 ? 0 : v);
}

std::string Modulo11Base9(std::string_view d) { return Modulo11(d, 9, false); }

std::string Modulo10Pesos1973(std::string_view d) {
    static constexpr std::string_view kPesos = "019731973197319731973";
    int soma = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        int peso = kPesos[i % kPesos.size()] - '0';
        soma += ValorDigito(d[i], d) * peso;
    }
    return std::to_string(soma % 10);
}

std::string Modulo11RestoZeroUm(std::string_view d, int base, bool resto) {
    int r = SomaModulo11(d, base) % 11;
    if (resto) return std::to_string(r);
    if (r == 0) return "1";
    if (r == 1) return "0";
    return std::to_string(11 - r);
}

std::string CalcularFatorVencimento(core::DateTime data) {
    if (data.value == 0) return "0";
    static const double kBase = core::EncodeDate(1997, 10, 7).value;
    auto dias = static_cast<long long>(std::trunc(data.value - kBase));
    if (dias > 9999) dias = 1000 + (dias - 10000) % 9000;
    return std::to_string(dias);
}

}  // namespace bankslip
