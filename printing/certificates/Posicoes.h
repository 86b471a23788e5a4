// Shorthands of the certificate sheets' position tables.
#pragma once
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace Posicoes {
inline constexpr print::FontSet C17{print::FontMember::Comp17};
inline constexpr print::FontSet NORMAL{print::FontMember::Normal};
inline constexpr print::FontSet EXPANDIDO{print::FontMember::Expandido};
inline constexpr print::FontSet PADRAO{};  // the component's default font (Imp)
}  // namespace Posicoes
