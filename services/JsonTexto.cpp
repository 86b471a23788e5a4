/*
 * Turns JSON and ISO 8601 text from outside into values and values back into text, reporting bad
 * input through a discarded value, nullopt or an empty string instead of an exception.
 * LeJsonExterno checks the size, then the nesting, and only then builds the value.
 * getCamposJsonString chains the helpers: it reduces the text to ASCII, parses it through
 * LeJsonExterno and walks the result with BuscaValorJson, which renders non-string values through
 * JsonTexto. The functions share no state, so calls need no order.
 */
#include "services/JsonTexto.h"

#include <cctype>
#include <cstdio>

std::string JsonTexto(const TJSONObject& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// The deepest nesting of arrays and objects in the text, strings skipped; stops counting as soon
// as `limite` is passed. For any text the parser accepts (or any prefix it reads before failing)
// this is the depth of what it builds.
int Profundidade(std::string_view t, int limite) {
    int nivel = 0, maximo = 0;
    bool emTexto = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (emTexto) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and brackets after it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') emTexto = false;
        } else if (c == '"') {
            emTexto = true;
        } else if (c == '[' || c == '{') {
            // Returns limite + 1 at the first bracket too many: with a limit of 64, the 65th open
            // level ends the scan.
            if (++nivel > maximo && (maximo = nivel) > limite) return maximo;
        } else if ((c == ']' || c == '}') && nivel > 0) {
            --nivel;
        }
    }
    return maximo;
}

}  // namespace

TJSONObject LeJsonExterno(std::string_view texto, std::string* erro, const LimitesJson& limites) {
    auto recusa = [&](std::string motivo) {
        if (erro) *erro = std::move(motivo);
        return TJSONObject(TJSONObject::value_t::discarded);
    };
    // The size test goes first because it is cheap and bounds the scan that follows.
    if (texto.size() > limites.maxBytes)
        return recusa("o texto JSON tem " + std::to_string(texto.size()) + " bytes, mais que o limite de " +
                      std::to_string(limites.maxBytes) + ".");
    if (Profundidade(texto, limites.maxProfundidade) > limites.maxProfundidade)
        return recusa("o texto JSON tem mais de " + std::to_string(limites.maxProfundidade) + " níveis.");
    // With exceptions switched off, malformed text comes back as a discarded value, which is then
    // turned into a reason.
    TJSONObject j = TJSONObject::parse(texto.begin(), texto.end(), nullptr, false);
    if (j.is_discarded()) return recusa("o texto não é JSON válido.");
    if (erro) erro->clear();
    return j;
}

std::string DataHoraIso8601(core::DateTime valor) {
    const auto d = core::DecodeDate(valor);
    const auto t = core::DecodeTime(valor);
    char texto[40];
    // The Z is a literal and no zone conversion happens, so the value has to be in UTC already for
    // the text to name the right moment.
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year, d.month, d.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return texto;
}

namespace {

// Reads exactly n digits starting at `at`; a sign, a space or too short a text gives false. The
// bounds check comes first, so callers may pass a position past the end.
bool Numero(std::string_view t, size_t at, size_t n, int& out) {
    if (at + n > t.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<core::DateTime> LeDataHoraIso8601(std::string_view t) {
    int ano, mes, dia, hora = 0, minuto = 0, segundo = 0, ms = 0;
    if (!Numero(t, 0, 4, ano) || t.size() < 10 || t[4] != '-' || !Numero(t, 5, 2, mes) || t[7] != '-' ||
        !Numero(t, 8, 2, dia))
        return std::nullopt;
    // A ten-character date alone is accepted and means midnight, since the time parts start at 0.
    size_t p = 10;
    if (p < t.size() && (t[p] == 'T' || t[p] == ' ')) {
        if (!Numero(t, p + 1, 2, hora) || p + 3 >= t.size() || t[p + 3] != ':' || !Numero(t, p + 4, 2, minuto))
            return std::nullopt;
        p += 6;
        if (p < t.size() && t[p] == ':') {
            if (!Numero(t, p + 1, 2, segundo)) return std::nullopt;
            p += 3;
            if (p < t.size() && t[p] == '.') {
                size_t q = p + 1;
                int casas = 0;
                ms = 0;
                while (q < t.size() && t[q] >= '0' && t[q] <= '9') {
                    // Keeps three digits and skips the rest; shorter fractions are then padded
                    // with zeros, so .5 gives 500 ms and .1239 gives 123.
                    if (casas < 3) ms = ms * 10 + (t[q] - '0'), ++casas;
                    ++q;
                }
                if (casas == 0) return std::nullopt;
                while (casas++ < 3) ms *= 10;
                p = q;
            }
        }
    }
    int deslocamento = 0;  // minutes east of UTC
    if (p < t.size()) {
        if (t[p] == 'Z' && p + 1 == t.size()) {
            p += 1;
        } else if ((t[p] == '+' || t[p] == '-') && p + 6 == t.size() && t[p + 3] == ':') {
            int h, m;
            if (!Numero(t, p + 1, 2, h) || !Numero(t, p + 4, 2, m)) return std::nullopt;
            deslocamento = (t[p] == '+' ? 1 : -1) * (h * 60 + m);
            p = t.size();
        } else {
            return std::nullopt;
        }
    }
    core::DateTime data;
    // Numero proves only that the characters are digits, so impossible dates and times are refused
    // here, second 60 included.
    if (!core::TryEncodeDate(ano, mes, dia, data) || hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    // Local time minus its offset is UTC: 10:30-03:00 has an offset of -180 minutes, and
    // subtracting -180/1440 of a day gives 13:30.
    return data + core::EncodeTime(hora, minuto, segundo, ms).value - deslocamento / 1440.0;
}

std::string ValorTexto(const TJSONObject& objeto, const char* nome) {
    if (!objeto.is_object()) return {};
    auto it = objeto.find(nome);
    if (it == objeto.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Nested objects and arrays also end here and come back as compact JSON.
    return JsonTexto(*it);
}

namespace {

std::string Apara(std::string t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    return t.substr(i);
}

std::string MinusculasAparadas(const std::string& t) {
    std::string r = Apara(t);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// Each character outside 7-bit ASCII (a whole UTF-8 sequence, or a stray byte) becomes "?".
std::string SomenteAscii(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) {
        unsigned char c = static_cast<unsigned char>(texto[i]);
        if (c < 0x80) {
            r += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the expected length, but only real continuation bytes are consumed,
        // so a cut sequence cannot swallow the quote that follows it.
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        size_t k = 1;
        while (k < n && i + k < texto.size() && (static_cast<unsigned char>(texto[i + k]) & 0xC0) == 0x80) ++k;
        r += '?';
        i += k;
    }
    return r;
}

enum class Busca { NaoAchou, Achou, Vazio };

// Nesting deeper than this is not a gateway answer; it is refused rather than walked.
constexpr int kProfundidadeMaxima = 200;

// `nome` must arrive trimmed and in lower case, since only the keys are normalised here. Objects
// and arrays are entered but not returned, even when their own name matches. Vazio ends the whole
// search, while NaoAchou lets the caller go on to the next pair: looking for id, {"a":[1],"id":5}
// gives Vazio, but {"a":[],"id":5} gives 5.
Busca BuscaValorJson(const TJSONObject& objeto, const std::string& nome, std::string& valor, int profundidade) {
    if (profundidade > kProfundidadeMaxima) return Busca::Vazio;
    for (const auto& [chave, v] : objeto.items()) {
        if (v.is_object()) {
            Busca b = BuscaValorJson(v, nome, valor, profundidade + 1);
            if (b != Busca::NaoAchou) return b;
        } else if (v.is_array()) {
            if (v.empty()) continue;
            if (!v[0].is_object()) return Busca::Vazio;
            Busca b = BuscaValorJson(v[0], nome, valor, profundidade + 1);
            if (b != Busca::NaoAchou) return b;
        } else if (MinusculasAparadas(chave) == nome) {
            valor = v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : JsonTexto(v);
            return Busca::Achou;
        }
    }
    return Busca::NaoAchou;
}

}  // namespace

std::string getCamposJsonString(const std::string& json, const std::string& value) {
    try {
        const TJSONObject j = LeJsonExterno(SomenteAscii(json));
        if (j.is_discarded() || !j.is_object()) return {};
        std::string valor;
        // An absent name, a null value and an empty string all come back empty, so the caller
        // cannot tell them apart.
        if (BuscaValorJson(j, MinusculasAparadas(value), valor, 0) != Busca::Achou) return {};
        return valor;
    } catch (const std::exception&) {
        return {};
    }
}
