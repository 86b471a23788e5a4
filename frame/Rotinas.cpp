/*
 * Text, date and rounding helpers that take values and return new ones. Routines that count
 * characters turn UTF-8 into code points with Decode and back with Encode. Those that only look
 * for blanks or digits work on bytes, because in UTF-8 these are single bytes that never occur
 * inside a longer sequence.
 */
#include "frame/Rotinas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Decodes UTF-8 leniently: a byte that does not start a valid sequence is kept as an escape
// (U+DC80..U+DCFF) and written back as the same byte, so no text is ever refused or altered.
constexpr char32_t kEscape = 0xDC00;

// The lead byte gives the number of continuation bytes, and each of those adds six bits: C3 A7
// starts as 3 and becomes 3 * 64 + 39 = 231, the code point of ç. In a broken or cut-off sequence
// only the first byte is escaped and decoding resumes at the next one, so the text after it is
// still read.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Keeps the value bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation
        // bytes.
        char32_t cp = b & (0x3F >> extra);
        bool ok = extra > 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(kEscape + b);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

// The escape range has to be tested first; otherwise U+DCE7 would go out as three bytes instead of
// the single byte E7.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp >= kEscape + 0x80 && cp <= kEscape + 0xFF) {
        out.push_back(static_cast<char>(cp - kEscape));
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) AppendUtf8(out, cp);
    return out;
}

int Length(std::string_view s) { return static_cast<int>(Decode(s).size()); }

}  // namespace

std::string SomenteNumeros(std::string_view texto) {
    std::string out;
    for (char c : texto)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

// Only the blank U+0020 is trimmed; tabs and line breaks stay.
std::string TiraEspacosDireita(std::string_view texto) {
    std::size_t end = texto.size();
    while (end > 0 && texto[end - 1] == ' ') --end;
    return std::string(texto.substr(0, end));
}

std::string TiraEspacosEsquerda(std::string_view texto) {
    std::size_t start = 0;
    while (start < texto.size() && texto[start] == ' ') ++start;
    return std::string(texto.substr(start));
}

std::string TiraEspacos(std::string_view texto) {
    return TiraEspacosEsquerda(TiraEspacosDireita(texto));
}

std::string ReplicaCaractere(char32_t caractere, int quantidade) {
    std::string one;
    AppendUtf8(one, caractere);
    return ReplicaTexto(one, quantidade);
}

std::string ReplicaTexto(std::string_view texto, int quantidade) {
    std::string out;
    // AlinhaDireita passes a negative count when the text is wider than the column; that must give
    // no padding, and the cast below would turn it into a huge size.
    if (quantidade <= 0) return out;
    out.reserve(texto.size() * static_cast<std::size_t>(quantidade));
    for (int i = 0; i < quantidade; ++i) out.append(texto);
    return out;
}

std::string AlinhaDireita(std::string_view texto, int largura) {
    return ReplicaCaractere(U' ', largura - Length(texto)) + TiraEspacos(texto);
}

// Each pass adds one blank to the next gap. "a b c" at width 7 needs two: the first goes in after
// "a" and the second after "b", giving "a  b  c". Once no blank is left ahead, the remaining ones
// all go in just before the last word, so width 8 puts three blanks before "c".
std::string JustificaTexto(std::string_view texto, int largura) {
    std::u32string s = Decode(texto);
    const int L = static_cast<int>(s.size());
    // The cut counts code points, so an accented letter is not split; a negative width gives an
    // empty text.
    if (L >= largura) return Encode(s.substr(0, static_cast<std::size_t>(std::max(largura, 0))));
    if (s.find(U' ') == std::u32string::npos) return std::string(texto);

    // p is 0-based here; the window is the L characters that start at p.
    std::size_t p = 0;
    for (int i = 0; i < largura - L; ++i) {
        std::size_t found = std::u32string::npos;
        if (p < s.size()) {
            std::size_t found_at = s.substr(p, static_cast<std::size_t>(L)).find(U' ');
            if (found_at != std::u32string::npos) found = p + found_at;
        }
        if (found != std::u32string::npos) {
            s.insert(found + 1, 1, U' ');
            // Steps over the old blank and the new one, so the next pass looks for the following
            // gap.
            p = found + 2;
        } else {
            s.insert(std::min(p, s.size()), 1, U' ');
            p += 1;
        }
    }
    return Encode(s);
}

std::string NomeMes(std::uint8_t mes) {
    static constexpr std::array<const char*, 12> kNomes{
        "Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    if (mes < 1 || mes > 12) return {};
    return kNomes[mes - 1];
}

TDataHoraDecomposta DecompoeDataHora(core::DateTime dataHora) {
    core::DateParts d = core::DecodeDate(dataHora);
    core::TimeParts t = core::DecodeTime(dataHora);
    auto u16 = [](int v) { return static_cast<std::uint16_t>(v); };
    return {u16(d.year), u16(d.month), u16(d.day), u16(t.hour), u16(t.minute), u16(t.second),
            u16(t.millisecond)};
}

// The time of day is dropped, since the result is rebuilt from year and month alone.
core::DateTime PrimeiroDiaMes(core::DateTime data) {
    core::DateParts d = core::DecodeDate(data);
    return core::EncodeDate(d.year, d.month, 1);
}

double ArredondaDecimais(std::uint8_t decimais, double valor) {
    // Extended precision keeps the product's binary excess over an apparent half (0.135 * 100
    // is 13.5000000000000000888...), which a double product would round away.
    long double fator = std::pow(10.0L, static_cast<long double>(decimais));
    // For 1.005 with 2 places the stored value lies just below the half, so the product is
    // 100.4999... and the result is 1.00.
    long double produto = static_cast<long double>(valor) * fator;
    long double inteiro = std::nearbyintl(produto);  // default mode: ties to even
    return static_cast<double>(inteiro / fator);
}
