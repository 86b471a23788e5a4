// The collection: exchanges remittance and return files with a bank through the bank's class,
// and renders a collection as a text report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bankslip/gbTitulo.h"

namespace bankslip {

class TgbCobranca {
public:
    std::string NomeArquivo;
    int NumeroArquivo = 0;
    core::DateTime DataArquivo;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;
    TgbTituloList Titulos;
    // Detail lines of the last return read that were no title (another segment kind).
    int LinhasIgnoradas = 0;
    // A return file larger than this (bytes) is refused before it is read: a bank's file of a
    // hundred thousand titles holds 40 MB.
    std::uintmax_t TamanhoMaximoRetorno = 64u << 20;

    // Writes NomeArquivo through the first title's bank; true when a file was written.
    bool GerarRemessa();
    // Reads NomeArquivo into Titulos through the file's bank; the bank reader's own result.
    bool LerRetorno();
    // A new text report of the collection.
    std::vector<std::string> GerarRelatorio() const;
    std::vector<std::string> Relatorio() const { return GerarRelatorio(); }
};

}  // namespace bankslip
