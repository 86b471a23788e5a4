#include "bankslip/gbCampos.h"

#include "bankslip/gbBancos.h"
#include "bankslip/gbTexto.h"
#include "platform/core/Exceptions.h"

namespace bankslip::campos {

namespace {

[[noreturn]] void NaoCabe(const TgbTitulo& t, std::string_view campo, const std::string& valor, int largura) {
    throw core::Exception(Mensagem(
        "O valor '%s' de %s não cabe no campo de %s posições do arquivo - Nosso número: %s / Seu número: %s",
        {valor, std::string(campo), std::to_string(largura), t.NossoNumero, t.SeuNumero}));
}

bool SoBrancosOuZeros(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '0') return false;
    return true;
}

}  // namespace

std::string Num(const TgbTitulo& t, std::string_view campo, const std::string& valor, int largura) {
    std::string v = Trim(valor);
    if (Comprimento(v) > largura) {
        std::size_t z = v.find_first_not_of('0');
        if (z == std::string::npos || Comprimento(v.substr(z)) > largura) {
            if (z != std::string::npos) NaoCabe(t, campo, valor, largura);
        }
    }
    return Formatar(valor, largura, false, '0');
}

std::string Alfa(const std::string& valor, int largura) { return Formatar(valor, largura, true, ' '); }

std::string Valor(const TgbTitulo& t, std::string_view campo, core::Currency v, int largura) {
    std::int64_t c = v.cents();
    std::string s = std::to_string(c);
    if (c < 0 || static_cast<int>(s.size()) > largura) NaoCabe(t, campo, v.toString(2, true), largura);
    return std::string(largura - s.size(), '0') + s;
}

std::string Data6(core::DateTime d) { return core::FormatDateTime("ddmmyy", d); }
std::string Data8(core::DateTime d) { return core::FormatDateTime("ddmmyyyy", d); }
std::string Brancos(int n) { return std::string(n, ' '); }
std::string Zeros(int n) { return std::string(n, '0'); }

std::string Campo(std::string_view linha, int pos, int len) {
    if (pos < 1 || static_cast<std::size_t>(pos) > linha.size()) return {};
    return DeLatin1(linha.substr(pos - 1, len));
}

char Caractere(std::string_view linha, int pos) {
    if (pos < 1 || static_cast<std::size_t>(pos) > linha.size()) return '\0';
    return linha[pos - 1];
}

std::int64_t Inteiro(const std::string& texto) {
    std::string s = Trim(texto);
    if (s.empty() || s.size() > 18) throw core::ConvertError("'" + texto + "' is not a valid integer value");
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') throw core::ConvertError("'" + texto + "' is not a valid integer value");
        v = v * 10 + (c - '0');
    }
    return v;
}

core::Currency Centavos(const std::string& texto) {
    return core::Currency::fromRaw(Inteiro(texto) * (core::Currency::kScale / 100));
}

core::DateTime LerData6(const std::string& texto) {
    if (SoBrancosOuZeros(texto)) return {};
    if (texto.size() != 6) throw core::ConvertError("'" + texto + "' is not a valid date");
    int dia = static_cast<int>(Inteiro(texto.substr(0, 2)));
    int mes = static_cast<int>(Inteiro(texto.substr(2, 2)));
    int ano = static_cast<int>(Inteiro(texto.substr(4, 2)));
    ano += ano > 69 ? 1900 : 2000;
    return core::EncodeDate(ano, mes, dia);
}

core::DateTime LerData8(const std::string& texto) {
    if (SoBrancosOuZeros(texto)) return {};
    if (texto.size() != 8) throw core::ConvertError("'" + texto + "' is not a valid date");
    return core::EncodeDate(static_cast<int>(Inteiro(texto.substr(4, 4))), static_cast<int>(Inteiro(texto.substr(2, 2))),
                            static_cast<int>(Inteiro(texto.substr(0, 2))));
}

std::string Inscricao400(TTipoInscricao tipo) {
    return tipo == tiPessoaFisica ? "01" : tipo == tiPessoaJuridica ? "02" : "03";
}

TTipoInscricao LerInscricao400(const std::string& campo) {
    return campo == "01" ? tiPessoaFisica : campo == "02" ? tiPessoaJuridica : tiOutro;
}

void LerValoresRetorno400(std::string_view linha, TgbTitulo& t) {
    t.ValorDocumento = Centavos(Campo(linha, 153, 13));
    t.ValorDespesaCobranca = Centavos(Campo(linha, 176, 13));
    t.ValorIOF = Centavos(Campo(linha, 215, 13));
    t.ValorAbatimento = Centavos(Campo(linha, 228, 13));
    t.ValorDesconto = Centavos(Campo(linha, 241, 13));
    t.ValorMoraJuros = Centavos(Campo(linha, 267, 13));
    t.ValorOutrosCreditos = Centavos(Trim(Campo(linha, 280, 13)));
}

}  // namespace bankslip::campos
