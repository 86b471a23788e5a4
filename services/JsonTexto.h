// Small helpers the REST clients share: JSON text that never throws on odd bytes, ISO 8601
// dates both ways, and a pair's value as text whatever its JSON type.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/DateTime.h"

using TJSONObject = nlohmann::ordered_json;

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
