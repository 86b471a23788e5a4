/*
 * Turns values into the fixed-width fields of bank files and reads such fields back from return
 * lines. On the writing side the appenders add one field to a growing line, and the
 * string-returning versions of the numeric and amount fields run through them, so both refuse the
 * same values. On the reading side a LinhaRetorno is built first for the header, whose length is
 * then the measure for each later line. Its readers cut fields through Bytes, and numbers, amounts
 * and dates that fail end in Invalido with the line and positions.
 */
#include "bankslip/gbCampos.h"

#include <cstdint>
#include <cstring>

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

// Eight characters in a word (the first in its lowest byte): whether all are digits, and their
// value. A byte of 0xFA or more may carry into the next one, but it fails the check itself.
bool OitoDigitos(std::uint64_t w) {
    // The first test accepts the bytes 0x30 to 0x3F; adding 6 then pushes ':' to '?' into 0x40 and
    // above, so only '0' to '9' pass both.
    return (w & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull &&
           ((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull;
}
// Call it only after OitoDigitos. Neighbours are joined in three rounds: "12345678" becomes 12,
// 34, 56, 78, then 1234 and 5678, then 12345678. Each lane is wide enough for its largest sum (99,
// 9999, 99999999), so nothing spills into the next one.
std::uint64_t Valor8(std::uint64_t w) {
    w -= 0x3030303030303030ull;
    w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFull;
    w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFull;
    return (w * 10000 + (w >> 32)) & 0xFFFFFFFFull;
}

// An empty view also counts as blank, which is why Data reads a field wholly past the line's end
// as no date.
bool SoBrancosOuZeros(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '0') return false;
    return true;
}

}  // namespace

void AcrescentarNum(std::string& linha, const TgbTitulo& t, std::string_view campo, std::string_view valor,
                    int largura) {
    // The trimmed view only serves to measure; FormatarEm receives the value as it came.
    std::string_view v = valor;
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
    // Comprimento counts characters, never more than the bytes.
    if (v.size() > static_cast<std::size_t>(largura) && Comprimento(v) > largura) {
        // Leading zeros may go; any other digit that does not fit is refused.
        const std::size_t z = v.find_first_not_of('0');
        // With width 4, "001234" passes because "1234" fits, while "12345" is refused. A value
        // made of zeros alone has no significant digit and passes at any length.
        if (z != std::string_view::npos && Comprimento(v.substr(z)) > largura)
            NaoCabe(t, campo, std::string(valor), largura);
    }
    FormatarEm(linha, valor, largura, false, '0');
}

void AcrescentarAlfa(std::string& linha, std::string_view valor, int largura) {
    FormatarEm(linha, valor, largura, true, ' ');
}

void AcrescentarValor(std::string& linha, const TgbTitulo& t, std::string_view campo, core::Currency v,
                      int largura) {
    if (v.raw() == 0 && largura > 0) {  // most of a title's amounts
        linha.append(static_cast<std::size_t>(largura), '0');
        return;
    }
    // The digits are taken from the right and written out backwards. At width 13, 123.45 gives
    // 12345 cents, five digits, so eight zeros go first: 0000000012345. The n == 0 test yields one
    // digit even when the cents are zero.
    const std::int64_t c = v.cents();
    char digitos[24];
    int n = 0;
    for (std::int64_t r = c < 0 ? 0 : c; n == 0 || r > 0; r /= 10) digitos[n++] = static_cast<char>('0' + r % 10);
    if (c < 0 || n > largura) NaoCabe(t, campo, v.toString(2, true), largura);
    linha.append(static_cast<std::size_t>(largura - n), '0');
    while (n > 0) linha += digitos[--n];
}

void AcrescentarData6(std::string& linha, core::DateTime d) {
    const core::DateParts p = core::DecodeDate(d);
    // A negative year would leave a negative remainder below and produce characters that are not
    // digits, so that case goes to the general formatter.
    if (p.year < 0) {
        linha += Data6(d);
        return;
    }
    const int partes[3] = {p.day, p.month, p.year % 100};
    for (int v : partes) {
        linha += static_cast<char>('0' + v / 10);
        linha += static_cast<char>('0' + v % 10);
    }
}

std::string Num(const TgbTitulo& t, std::string_view campo, const std::string& valor, int largura) {
    std::string l;
    AcrescentarNum(l, t, campo, valor, largura);
    return l;
}

std::string Alfa(const std::string& valor, int largura) { return Formatar(valor, largura, true, ' '); }

std::string Valor(const TgbTitulo& t, std::string_view campo, core::Currency v, int largura) {
    std::string l;
    AcrescentarValor(l, t, campo, v, largura);
    return l;
}

std::string Data6(core::DateTime d) { return core::FormatDateTime("ddmmyy", d); }
std::string Data8(core::DateTime d) { return core::FormatDateTime("ddmmyyyy", d); }
std::string Brancos(int n) { return std::string(n, ' '); }
std::string Zeros(int n) { return std::string(n, '0'); }

// Works byte by byte, since one Latin-1 byte is one character. A line feed comes out as \x0A, and
// the range 0x80 to 0x9F is escaped as well because it holds control characters too.
std::string Visivel(std::string_view latin1) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        else
            out += DeLatin1(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
    return out;
}

void TamanhoDeLinhaInvalido(int numero, std::size_t tamanho, std::size_t cabecalho) {
    // A line of another length shifts every later field: it would read as someone else's data.
    throw core::Exception(Mensagem("A linha %d do arquivo retorno tem %d caracteres e o cabeçalho tem %d",
                                   {std::to_string(numero), std::to_string(tamanho), std::to_string(cabecalho)}));
}

// An empty file gives a header of length zero instead of failing, so callers test for emptiness
// themselves. The scratch string may die here because the constructor copies the bytes.
LinhaRetorno LinhaRetorno::Cabecalho(const LinhasRetorno& linhas) {
    std::string aux;
    return LinhaRetorno(linhas.empty() ? std::string_view() : linhas.Latin1(0, aux), 1);
}

// An index past the end is treated as an empty line, which the length check then refuses unless
// the header is empty too.
LinhaRetorno::LinhaRetorno(const LinhasRetorno& linhas, std::size_t indice, const LinhaRetorno& cabecalho)
    : numero_(static_cast<int>(indice) + 1) {
    std::string aux;
    Guardar(indice < linhas.size() ? linhas.Latin1(indice, aux) : std::string_view());
    if (l_.size() != cabecalho.Tamanho()) TamanhoDeLinhaInvalido(numero_, l_.size(), cabecalho.Tamanho());
}

// The view `l_` must point into this object's own storage. That is why the copy constructor comes
// through here again and assignment is deleted: a memberwise copy would leave the view on the
// other object's buffer.
void LinhaRetorno::Guardar(std::string_view latin1) {
    if (latin1.size() <= sizeof curta_) {
        std::memcpy(curta_, latin1.data(), latin1.size());
        l_ = std::string_view(curta_, latin1.size());
    } else {
        longa_.assign(latin1);
        l_ = longa_;
    }
    ascii_ = SoAscii(l_);  // whether any field can need converting
}

std::string LinhaRetorno::Texto(int pos, int len) const { return DeLatin1(Bytes(pos, len)); }

// Conversion happens only for a field that really holds a byte of 0x80 or more. The result then
// lives in `campo_`, and the next such field overwrites it.
std::string_view LinhaRetorno::Campo(int pos, int len) const {
    const std::string_view b = Bytes(pos, len);
    if (ascii_) return b;
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) return campo_ = DeLatin1(b);
    return b;
}

char LinhaRetorno::Caractere(int pos) const {
    if (pos < 1 || static_cast<std::size_t>(pos) > l_.size()) return '\0';
    return l_[pos - 1];
}

void LinhaRetorno::Invalido(int pos, int len, std::string_view campo, const char* oque) const {
    // The start is clamped to the line's length, since substr would throw its own exception for a
    // position past the end.
    std::string visivel = Visivel(l_.substr(std::min<std::size_t>(pos - 1, l_.size()), len));
    throw core::ConvertError(Mensagem("Linha %d, posições %d a %d (%s): '%s' não é %s",
                                      {std::to_string(numero_), std::to_string(pos), std::to_string(pos + len - 1),
                                       std::string(campo), visivel, oque}));
}

std::int64_t LinhaRetorno::Inteiro(int pos, int len, std::string_view campo) const {
    // Only blanks may pad a number; a control character is no blank here.
    std::string_view s = Bytes(pos, len);
    if (!s.empty() && s.size() <= 16) {
        // Digits only, as a bank writes its amounts (thirteen): right-aligned among zeros in two
        // words, each checked and summed within itself, without a step per digit.
        char buf[16];
        // Filling with '0' makes a short field a sixteen-digit number: "12345" becomes eleven
        // zeros and 12345. The loads below count on a little-endian machine, where the first
        // character lands in the lowest byte.
        std::memset(buf, '0', sizeof buf);
        std::memcpy(buf + sizeof buf - s.size(), s.data(), s.size());
        std::uint64_t alto, baixo;
        std::memcpy(&alto, buf, 8);
        std::memcpy(&baixo, buf + 8, 8);
        if (OitoDigitos(alto) && OitoDigitos(baixo)) return static_cast<std::int64_t>(Valor8(alto) * 100000000 + Valor8(baixo));
    }
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Eighteen digits always fit in 64 bits, so the loop cannot overflow. A blank field is an
    // error, not zero; a reader that allows blanks must test for them first.
    if (s.empty() || s.size() > 18) Invalido(pos, len, campo, "um número válido");
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') Invalido(pos, len, campo, "um número válido");
        v = v * 10 + (c - '0');
    }
    return v;
}

core::Currency LinhaRetorno::Centavos(int pos, int len, std::string_view campo) const {
    return core::Currency::fromRaw(Inteiro(pos, len, campo) * (core::Currency::kScale / 100));
}

core::DateTime LinhaRetorno::Data(int pos, int len, std::string_view campo) const {
    const std::string_view texto = Bytes(pos, len);
    if (SoBrancosOuZeros(texto)) return {};
    // A field cut by the line's end must stop here, because `dois` indexes the text without a
    // check of its own.
    if (texto.size() != static_cast<std::size_t>(len)) Invalido(pos, len, campo, "uma data válida");
    auto dois = [&](int k) {
        char a = texto[k], b = texto[k + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') Invalido(pos, len, campo, "uma data válida");
        return (a - '0') * 10 + (b - '0');
    };
    int dia = dois(0), mes = dois(2), ano = len == 6 ? dois(4) : dois(4) * 100 + dois(6);
    // Two-digit years split at 69: 69 gives 2069 and 70 gives 1970.
    if (len == 6) ano += ano > 69 ? 1900 : 2000;
    core::DateTime d;
    // Catches digits that form no calendar date, such as 31 February.
    if (!core::TryEncodeDate(ano, mes, dia, d)) Invalido(pos, len, campo, "uma data válida");
    return d;
}

core::DateTime LinhaRetorno::Data6(int pos, std::string_view campo) const { return Data(pos, 6, campo); }
core::DateTime LinhaRetorno::Data8(int pos, std::string_view campo) const { return Data(pos, 8, campo); }

std::string Inscricao400(TTipoInscricao tipo) {
    return tipo == tiPessoaFisica ? "01" : tipo == tiPessoaJuridica ? "02" : "03";
}

TTipoInscricao LerInscricao400(std::string_view campo) {
    return campo == "01" ? tiPessoaFisica : campo == "02" ? tiPessoaJuridica : tiOutro;
}

// All seven amounts are overwritten, so a title reused from line to line keeps none from the line
// before. Positions 189 to 214 and 254 to 266 are not read.
void LerValoresRetorno400(const LinhaRetorno& l, TgbTitulo& t) {
    t.ValorDocumento = l.Centavos(153, 13, "ValorDocumento");
    t.ValorDespesaCobranca = l.Centavos(176, 13, "ValorDespesaCobranca");
    t.ValorIOF = l.Centavos(215, 13, "ValorIOF");
    t.ValorAbatimento = l.Centavos(228, 13, "ValorAbatimento");
    t.ValorDesconto = l.Centavos(241, 13, "ValorDesconto");
    t.ValorMoraJuros = l.Centavos(267, 13, "ValorMoraJuros");
    t.ValorOutrosCreditos = l.Centavos(280, 13, "ValorOutrosCreditos");
}

}  // namespace bankslip::campos
