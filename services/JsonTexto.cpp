#include "services/JsonTexto.h"

#include <cstdio>

std::string JsonTexto(const TJSONObject& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string DataHoraIso8601(core::DateTime valor) {
    const auto d = core::DecodeDate(valor);
    const auto t = core::DecodeTime(valor);
    char texto[40];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year, d.month, d.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return texto;
}

namespace {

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
    if (!core::TryEncodeDate(ano, mes, dia, data) || hora > 23 || minuto > 59 || segundo > 59) return std::nullopt;
    return data + core::EncodeTime(hora, minuto, segundo, ms).value - deslocamento / 1440.0;
}

std::string ValorTexto(const TJSONObject& objeto, const char* nome) {
    if (!objeto.is_object()) return {};
    auto it = objeto.find(nome);
    if (it == objeto.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return JsonTexto(*it);
}
