// The characters an XML 1.0 document can carry, in UTF-8: tab, line feed, carriage return and
// everything from U+0020 but surrogates, U+FFFE and U+FFFF. Neither a control character nor a
// malformed UTF-8 sequence can be written in any form, escaped or not.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace soap {

bool IsXmlChar(char32_t c);

// The offset of the first byte that does not start a well-formed UTF-8 sequence of an XML
// character, or npos.
std::size_t FindNonXmlChar(std::string_view text);

// "U+0001" or "byte 0xFF", for a message that must not carry the raw byte.
std::string DescribeNonXmlChar(std::string_view text, std::size_t at);

}  // namespace soap
