// TabelaLayoutsDocumentoSanitario: the sheet of every certificate export, by its exact name.
// The transit guides' sheets join the table with their layouts.
#include <array>

#include "printing/certificates/Sheets.h"

std::span<const TLayoutDocumentoSanitario* const> TabelaLayoutsDocumentoSanitario() {
    static const std::array<const TLayoutDocumentoSanitario*, 18> tabela{
        &LayoutAvulsoRostani(), &LayoutUlvora(),       &LayoutUlvoraNorte(),    &LayoutRostani(),
        &LayoutQuelba(),        &LayoutMavesto(),      &LayoutMavestoNerib(),   &LayoutMavestoOpaleno(),
        &LayoutMavestoGaltera(), &LayoutJastel(),      &LayoutJastelPara(),     &LayoutXarnel(),
        &LayoutWescal(),        &LayoutFenwa(),        &LayoutVendril(),        &LayoutEskaro(),
        &LayoutTelvoriBeef(),   &LayoutAmbrelAlimentos(),
    };
    return tabela;
}

const TLayoutDocumentoSanitario* LayoutDocumentoSanitario(const std::string& nomeExportacao) {
    for (const TLayoutDocumentoSanitario* l : TabelaLayoutsDocumentoSanitario())
        if (nomeExportacao == l->NomeExportacao) return l;
    return nullptr;
}
