/*
 * Appends remittance lines to memory or straight to a stream, and hands out return-file lines in
 * single-byte form, converting a line only when it holds a byte of 0x80 or more.
 */
#include "bankslip/gbLinhas.h"

#include <cstdint>
#include <cstring>

#include "bankslip/gbTexto.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

void TgbLinhas::push_back(const std::string& linha) {
    ++contadas_;
    if (!destino_) {
        linhas_.push_back(linha);
        return;
    }
    bool ascii = true;
    // Eight bytes at a time: a remittance line is nearly always plain ASCII.
    std::size_t i = 0;
    for (; i + 8 <= linha.size(); i += 8) {
        std::uint64_t oito;
        std::memcpy(&oito, linha.data() + i, 8);
        // Every byte of a non-ASCII UTF-8 character has its top bit set, so one mask tests eight
        // bytes; the next loop takes the remainder.
        ascii &= (oito & 0x8080808080808080ull) == 0;
    }
    for (; i < linha.size(); ++i) ascii &= static_cast<unsigned char>(linha[i]) < 0x80;
    const std::string& bytes = ascii ? linha : (latin1_ = ParaLatin1(linha));
    destino_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    destino_->write("\r\n", 2);
}

void TgbLinhas::clear() {
    if (destino_ && contadas_ > 0)
        throw core::Exception("As linhas já gravadas no arquivo remessa não podem ser descartadas");
    linhas_.clear();
    contadas_ = 0;
}

std::string_view LinhasRetorno::Latin1(std::size_t indice, std::string& auxiliar) const {
    if (fonte_) return fonte_->Latin1(indice, auxiliar);
    const std::string& l = (*linhas_)[indice];
    for (char c : l)
        if (static_cast<unsigned char>(c) >= 0x80) return auxiliar = ParaLatin1(l);
    // A plain line is viewed in the list's own string, a converted one in `auxiliar`, so both must
    // outlive the view.
    return l;
}

}  // namespace bankslip
