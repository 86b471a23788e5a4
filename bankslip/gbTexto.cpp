#include "bankslip/gbTexto.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace bankslip {

namespace {

// Decodes one UTF-8 character; a broken sequence yields its first byte as a Latin-1 code.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return b;
    }
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

char Fold(char32_t c) {
    if (c >= 32 && c <= 126 && c != '?') return static_cast<char>(c);
    if (c >= 192 && c <= 196) return 'A';
    if (c == 199) return 'C';
    if (c >= 200 && c <= 203) return 'E';
    if (c >= 204 && c <= 207) return 'I';
    if (c == 209) return 'N';
    if (c >= 210 && c <= 214) return 'O';
    if (c >= 217 && c <= 220) return 'U';
    return ' ';
}

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

std::string Formatar(std::string_view texto, int largura, bool esquerda, char preenchimento) {
    std::string out;
    FormatarEm(out, texto, largura, esquerda, preenchimento);
    return out;
}

namespace {

// What a field keeps of each ASCII byte: control characters, "?" and DEL are blanks, letters
// upper case; 0 marks a blank, which is also trimmed at either end.
struct TabelaAscii {
    char c[256];
    constexpr TabelaAscii() : c() {
        for (int b = 0; b < 128; ++b)
            c[b] = b <= ' ' || b == '?' || b == 127 ? '\0' : b >= 'a' && b <= 'z' ? static_cast<char>(b - 32)
                                                                                   : static_cast<char>(b);
    }
};
constexpr TabelaAscii kAscii;

// Writes the `n` kept characters of a field, from `de`, into its `largura` positions at
// `out`, already filled: left-aligned keep their start, right-aligned their end.
template <class Pega>
void Posicionar(char* out, std::size_t largura, std::size_t de, std::size_t n, bool esquerda, Pega pega) {
    std::size_t para = 0;
    if (n >= largura) {
        if (!esquerda) de += n - largura;
        n = largura;
    } else if (!esquerda) {
        para = largura - n;
    }
    for (std::size_t k = 0; k < n; ++k) out[para + k] = pega(de + k);
}

}  // namespace

void FormatarEm(std::string& destino, std::string_view texto, int largura, bool esquerda, char preenchimento) {
    if (largura <= 0) return;
    const char fill = IsAlnum(preenchimento) ? UpperAscii(preenchimento) : ' ';
    const auto w = static_cast<std::size_t>(largura);
    const std::size_t inicio = destino.size();
    destino.append(w, fill);
    // Plain ASCII (nearly every bank field) goes straight from the text: kept characters from
    // the first to the last that is no blank.
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const std::size_t tamanho = texto.size();
    unsigned char todos = 0;
    for (std::size_t i = 0; i < tamanho; ++i) todos |= p[i];
    if (todos < 0x80) {
        std::size_t b = 0, e = tamanho;
        while (b < e && kAscii.c[p[b]] == '\0') ++b;
        while (e > b && kAscii.c[p[e - 1]] == '\0') --e;
        Posicionar(destino.data() + inicio, w, b, e - b, esquerda, [p](std::size_t k) {
            const char c = kAscii.c[p[k]];
            return c == '\0' ? ' ' : c;
        });
        return;
    }
    // Upper case and fold in one pass, one byte per character (never more than the text's
    // bytes): on the stack for a field, in a buffer kept per thread for a longer text.
    char pilha[256];
    thread_local std::string longo;
    char* t = pilha;
    if (texto.size() > sizeof pilha) {
        longo.resize(texto.size());
        t = longo.data();
    }
    std::size_t n = 0;
    for (std::size_t i = 0; i < texto.size();) {
        const auto byte = static_cast<unsigned char>(texto[i]);
        if (byte < 0x80) {
            ++i;
            t[n++] = byte < 32 ? '\x01' : byte == '?' || byte == 127 ? ' ' : UpperAscii(static_cast<char>(byte));
            continue;
        }
        char32_t c = Upper(NextCodePoint(texto, i));
        // Control characters count as blanks for trimming, as the platform's Trim does.
        t[n++] = c < 32 ? '\x01' : Fold(c);
    }
    std::size_t de = 0, ate = n;
    while (de < ate && (t[de] == ' ' || t[de] == '\x01')) ++de;
    while (ate > de && (t[ate - 1] == ' ' || t[ate - 1] == '\x01')) --ate;
    Posicionar(destino.data() + inicio, w, de, ate - de, esquerda, [t](std::size_t k) {
        const char c = t[k];
        return c == '\x01' ? ' ' : c;
    });
}

std::string FormatarMascara(std::string_view mascara, std::string_view texto) {
    auto semi = mascara.find(';');
    std::string_view m = mascara.substr(0, semi);
    bool daDireita = !m.empty() && m[0] == '!';
    if (daDireita) m.remove_prefix(1);
    struct Token { bool posicao; char literal; };
    std::vector<Token> tokens;
    int posicoes = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (c == '\\' && i + 1 < m.size()) {
            tokens.push_back({false, m[++i]});
        } else if (c == '#' || c == '0') {
            tokens.push_back({true, 0});
            ++posicoes;
        } else {
            tokens.push_back({false, c});
        }
    }
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t s = i;
        NextCodePoint(texto, i);
        chars.emplace_back(texto.substr(s, i - s));
    }
    auto m_ = static_cast<int>(chars.size());
    std::string antes, depois;
    std::vector<std::string> entra(posicoes, " ");
    if (daDireita) {
        int extra = m_ > posicoes ? m_ - posicoes : 0;
        for (int k = 0; k < extra; ++k) antes += chars[k];
        int usados = m_ - extra;
        for (int k = 0; k < usados; ++k) entra[posicoes - usados + k] = chars[extra + k];
    } else {
        for (int k = 0; k < m_ && k < posicoes; ++k) entra[k] = chars[k];
        for (int k = posicoes; k < m_; ++k) depois += chars[k];
    }
    std::string out = antes;
    int p = 0;
    for (const auto& t : tokens) {
        if (t.posicao) out += entra[p++];
        else out += t.literal;
    }
    return out + depois;
}

std::string TirarZerosEsquerda(std::string_view texto) {
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char c = texto[i];
        if (c == '-' || (c >= '1' && c <= '9')) return std::string(texto.substr(i));
    }
    return {};
}

std::string Copy(std::string_view texto, int i, int k) {
    if (i < 1) i = 1;
    if (k <= 0 || static_cast<std::size_t>(i) > texto.size()) return {};
    return std::string(texto.substr(i - 1, k));
}

std::string Trim(std::string_view texto) {
    std::size_t b = 0, e = texto.size();
    while (b < e && static_cast<unsigned char>(texto[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(texto[e - 1]) <= ' ') --e;
    return std::string(texto.substr(b, e - b));
}

std::string UpperCase(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) AppendUtf8(out, Upper(NextCodePoint(texto, i)));
    return out;
}

int Comprimento(std::string_view texto) {
    int n = 0;
    for (std::size_t i = 0; i < texto.size();) {
        NextCodePoint(texto, i);
        ++n;
    }
    return n;
}

}  // namespace bankslip

namespace bankslip {

bool SoAscii(std::string_view bytes) {
    std::uint64_t todos = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t oito;
        std::memcpy(&oito, bytes.data() + i, 8);
        todos |= oito;
    }
    for (; i < bytes.size(); ++i) todos |= static_cast<unsigned char>(bytes[i]);
    return (todos & 0x8080808080808080ull) == 0;
}

std::string ParaLatin1(std::string_view utf8) {
    if (SoAscii(utf8)) return std::string(utf8);
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = NextCodePoint(utf8, i);
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

std::string DeLatin1(std::string_view latin1) {
    if (SoAscii(latin1)) return std::string(latin1);
    std::string out;
    for (char c : latin1) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::size_t PosicaoUtf8Invalido(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        // Eight ASCII bytes at a time: bank files are nearly all ASCII.
        std::uint64_t oito;
        if (n - i >= 8 && (std::memcpy(&oito, p + i, 8), (oito & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned char menor = 0x80, maior = 0xBF;  // bounds of the second byte
        if (b >= 0xC2 && b <= 0xDF) extra = 1;
        else if (b == 0xE0) extra = 2, menor = 0xA0;
        else if (b == 0xED) extra = 2, maior = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF) extra = 2;
        else if (b == 0xF0) extra = 3, menor = 0x90;
        else if (b >= 0xF1 && b <= 0xF3) extra = 3;
        else if (b == 0xF4) extra = 3, maior = 0x8F;
        else return i;
        if (n - i <= static_cast<std::size_t>(extra)) return i;
        if (p[i + 1] < menor || p[i + 1] > maior) return i;
        for (int k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return i;
        i += extra + 1;
    }
    return std::string_view::npos;
}

}  // namespace bankslip
