// One slip bar code: the 44 digits, the typeable line and the interleaved 2 of 5 bars.
#pragma once
#include <memory>
#include <string>

class QImage;

namespace bankslip {

class TgbCobCodBar {
public:
    std::string Codigo;

    // Five groups: 47 digits, three full stops, four blanks for a 44-digit code.
    std::string LinhaDigitavel() const;
    // A new image, 50 pixels high, one pixel per narrow and three per wide element.
    std::unique_ptr<QImage> Imagem() const;
};

// "0000" + interleaved elements ("1" wide, "0" narrow) + "100", or "Erro" for a non-digit.
std::string GerarPadraoBarras(const std::string& codigo);

}  // namespace bankslip
