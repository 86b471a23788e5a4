// Base64 (RFC 4648, with padding) for xsd:base64Binary values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace soap {

std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
// Whitespace is skipped; returns false on any other character outside the alphabet.
bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace soap
