// What an answer must pass before it is parsed. pugixml builds the tree and checks that tags
// nest, but it lets through what XML forbids: control characters, malformed UTF-8, undeclared
// entities, references to characters that do not exist, text or a second element outside the
// document element. This refuses them, converts the encodings a peer may declare into UTF-8
// (never passing other bytes through), and counts the answer's namespace declarations and
// attributes against their limits before any tree is built.
#pragma once
#include <string>
#include <string_view>
#include "platform/soap/Codec.h"

namespace soap {

// The answer as checked UTF-8: a view of `raw` itself, or of `converted` when the answer came
// in another encoding. Throws MessageError saying what is wrong and at which byte.
std::string_view CheckAnswer(std::string_view raw, const Options& options, std::string& converted);

}  // namespace soap
