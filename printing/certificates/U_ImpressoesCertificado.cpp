#include "printing/certificates/U_ImpressoesCertificado.h"

#include "printing/certificates/Sheets.h"

void Impressao_Certificado_Sanitario_Avulso_Rostani(void* f) { ImprimirDocumentoSanitario(f, LayoutAvulsoRostani()); }
void Impressao_Certificado_Sanitario_Ulvora(void* f) { ImprimirDocumentoSanitario(f, LayoutUlvora()); }
void Impressao_Certificado_Sanitario_UlvoraNorte(void* f) { ImprimirDocumentoSanitario(f, LayoutUlvoraNorte()); }
void Impressao_Certificado_Sanitario_Rostani(void* f) { ImprimirDocumentoSanitario(f, LayoutRostani()); }
void ImpressaoCertificadoSanitarioQuelba(void* f) { ImprimirDocumentoSanitario(f, LayoutQuelba()); }
void Impressao_Certificado_Sanitario_Mavesto(void* f) { ImprimirDocumentoSanitario(f, LayoutMavesto()); }
void Impressao_Certificado_Sanitario_Mavesto_Nerib(void* f) { ImprimirDocumentoSanitario(f, LayoutMavestoNerib()); }
void Impressao_Certificado_Sanitario_Mavesto_Opaleno(void* f) { ImprimirDocumentoSanitario(f, LayoutMavestoOpaleno()); }
void ImpressaoCertificadoSanitarioMavestoGaltera(void* f) { ImprimirDocumentoSanitario(f, LayoutMavestoGaltera()); }
void Impressao_Certificado_Sanitario_Jastel(void* f) { ImprimirDocumentoSanitario(f, LayoutJastel()); }
void Impressao_Certificado_Sanitario_Jastel_Para(void* f) { ImprimirDocumentoSanitario(f, LayoutJastelPara()); }
void Impressao_Certificado_Sanitario_Xarnel(void* f) { ImprimirDocumentoSanitario(f, LayoutXarnel()); }
void Impressao_Certificado_Sanitario_Wescal(void* f) { ImprimirDocumentoSanitario(f, LayoutWescal()); }
void ImpressaoCertificadoSanitarioFenwa(void* f) { ImprimirDocumentoSanitario(f, LayoutFenwa()); }
void Impressao_Certificado_Sanitario_Vendril(void* f) { ImprimirDocumentoSanitario(f, LayoutVendril()); }
void Impressao_Certificado_Sanitario_Eskaro(void* f) { ImprimirDocumentoSanitario(f, LayoutEskaro()); }
void ImpressaoCertificadoSanitarioTelvoriBeef(void* f) { ImprimirDocumentoSanitario(f, LayoutTelvoriBeef()); }
void ImpressaoCertificadoSanitarioAmbrelAlimentos(void* f) { ImprimirDocumentoSanitario(f, LayoutAmbrelAlimentos()); }
