// Small helpers the REST clients share: JSON text that never throws on odd bytes, ISO 8601
// dates both ways, and a pair's value as text whatever its JSON type.
#pragma once
#include <nlohmann/json.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/DateTime.h"

using TJSONObject = nlohmann::ordered_json;

// Limits on a JSON text from outside. The nesting is measured on the text before anything is
// built, so a hostile answer can neither exhaust the stack nor the memory.
struct LimitesJson {
    std::size_t maxBytes = 1u << 20;
    int maxProfundidade = 64;
};

// An outside JSON text read within the limits: the value, or a discarded value (is_discarded())
// with the reason in Portuguese in `erro` when the text is too large, nested too deep or no JSON.
TJSONObject LeJsonExterno(std::string_view texto, std::string* erro = nullptr, const LimitesJson& limites = {});

// Compact JSON text; invalid UTF-8 in a string becomes U+FFFD instead of failing the call.
std::string JsonTexto(const TJSONObject& json);

// "2026-12-17T10:30:00.000Z": the date and time as they stand, with milliseconds.
std::string DataHoraIso8601(core::DateTime valor);
// Reads "YYYY-MM-DDTHH:MM[:SS[.fff]]" with an optional "Z" or "+HH:MM" / "-HH:MM" and gives the
// moment in UTC; nullopt for anything else.
std::optional<core::DateTime> LeDataHoraIso8601(std::string_view texto);

// The value of a pair as text: strings as they are, numbers and Booleans in their JSON form,
// null and missing pairs empty.
std::string ValorTexto(const TJSONObject& objeto, const char* nome);

// The value, as text, of the first pair (depth first) whose trimmed name equals `value`
// without regard to case; objects are searched where they stand, arrays through their first
// element only (an array whose first element is not an object makes the result empty). The
// text is reduced to 7-bit ASCII ("?" for every other character) before parsing. Empty when
// nothing matches or the text is not a JSON object.
std::string getCamposJsonString(const std::string& json, const std::string& value);
