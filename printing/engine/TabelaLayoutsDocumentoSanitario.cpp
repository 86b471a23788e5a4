// TabelaLayoutsDocumentoSanitario: the sheet of every certificate export, by its exact name.
// The transit guides' sheets join the table with their layouts.
#include <array>

#include "printing/certificates/Sheets.h"
#include "printing/guides/Guias.h"

std::span<const TLayoutDocumentoSanitario* const> TabelaLayoutsDocumentoSanitario() {
    static const std::array<const TLayoutDocumentoSanitario*, 38> tabela{
        &LayoutAvulsoRostani(), &LayoutUlvora(),       &LayoutUlvoraNorte(),    &LayoutRostani(),
        &LayoutQuelba(),        &LayoutMavesto(),      &LayoutMavestoNerib(),   &LayoutMavestoOpaleno(),
        &LayoutMavestoGaltera(), &LayoutJastel(),      &LayoutJastelPara(),     &LayoutXarnel(),
        &LayoutWescal(),        &LayoutFenwa(),        &LayoutVendril(),        &LayoutEskaro(),
        &LayoutTelvoriBeef(),   &LayoutAmbrelAlimentos(),
        // The transit guides.
        &LayoutGuiaAvulsoRostani(), &LayoutGuiaUlvora(),     &LayoutGuiaUlvoraNorte(),    &LayoutGuiaTesvar(),
        &LayoutGuiaRostani(),       &LayoutGuiaQuelba(),     &LayoutGuiaPirvel(),         &LayoutGuiaMavesto(),
        &LayoutGuiaMavestoNerib(),  &LayoutGuiaMavestoGaltera(), &LayoutGuiaLumbra(),     &LayoutGuiaJastel(),
        &LayoutGuiaJastelPara(),    &LayoutGuiaHosmar(),     &LayoutGuiaHosmarIvreta(),   &LayoutGuiaGaltera(),
        &LayoutGuiaFenWa(),         &LayoutGuiaEskaro(),     &LayoutGuiaTelvoriBeef(),    &LayoutGuiaAmbrelAlimentos(),
    };
    return tabela;
}

const TLayoutDocumentoSanitario* LayoutDocumentoSanitario(const std::string& nomeExportacao) {
    for (const TLayoutDocumentoSanitario* l : TabelaLayoutsDocumentoSanitario())
        if (nomeExportacao == l->NomeExportacao) return l;
    return nullptr;
}
