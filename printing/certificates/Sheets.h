// The certificate sheets, one accessor per print export, and the Mavesto positions the other
// large sheets share.
#pragma once
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

extern const TPosicaoValor kMavestoItemComestivel[4];
extern const TPosicaoValor kMavestoItemNaoComestivel[4];
extern const TPosicaoValor kMavestoMolduraComestivel[16];
extern const TPosicaoValor kMavestoMolduraNaoComestivel[16];
extern const TPosicaoValor kMavestoDataComestivel[4];
extern const TPosicaoValor kMavestoDataNaoComestivel[4];

const TLayoutDocumentoSanitario& LayoutMavesto();
const TLayoutDocumentoSanitario& LayoutMavestoNerib();
const TLayoutDocumentoSanitario& LayoutMavestoOpaleno();
const TLayoutDocumentoSanitario& LayoutMavestoGaltera();
const TLayoutDocumentoSanitario& LayoutWescal();
const TLayoutDocumentoSanitario& LayoutVendril();
const TLayoutDocumentoSanitario& LayoutUlvora();
const TLayoutDocumentoSanitario& LayoutUlvoraNorte();
const TLayoutDocumentoSanitario& LayoutRostani();
const TLayoutDocumentoSanitario& LayoutJastelPara();
const TLayoutDocumentoSanitario& LayoutJastel();
const TLayoutDocumentoSanitario& LayoutXarnel();
const TLayoutDocumentoSanitario& LayoutEskaro();
const TLayoutDocumentoSanitario& LayoutQuelba();
const TLayoutDocumentoSanitario& LayoutFenwa();
const TLayoutDocumentoSanitario& LayoutTelvoriBeef();
const TLayoutDocumentoSanitario& LayoutAmbrelAlimentos();
const TLayoutDocumentoSanitario& LayoutAvulsoRostani();
