// The exports of DiziviRador, as the host calls them. They catch nothing: what they raise
// passes back to the host, which shares this runtime and catches the platform's types.
#include "frame/Biblioteca.h"
#include "sales/Vendas.h"

#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

// The first and third arguments are the host's and are ignored; the second is the address of
// the host's open connection (std::shared_ptr<db::Connection>).
CORVANTA_EXPORT void DBSync(void*, void* handle, void*) { SincronizaBiblioteca(handle); }

CORVANTA_EXPORT void LibExit() { FinalizaBiblioteca(); }

// ---- print exports: one argument, the address of the host's variable that holds its open
// certificate form; no result. ----
#include "platform/core/Exceptions.h"
#include "printing/certificates/U_ImpressoesCertificado.h"

CORVANTA_EXPORT void ex_impressao_certificado_sanitario_avulso_rostani(void* f) { Impressao_Certificado_Sanitario_Avulso_Rostani(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_ulvora(void* f) { Impressao_Certificado_Sanitario_Ulvora(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_ulvoranorte(void* f) { Impressao_Certificado_Sanitario_UlvoraNorte(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_rostani(void* f) { Impressao_Certificado_Sanitario_Rostani(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_quelba(void* f) { ImpressaoCertificadoSanitarioQuelba(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_mavesto(void* f) { Impressao_Certificado_Sanitario_Mavesto(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_mavesto_nerib(void* f) { Impressao_Certificado_Sanitario_Mavesto_Nerib(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_mavesto_opaleno(void* f) { Impressao_Certificado_Sanitario_Mavesto_Opaleno(f); }
CORVANTA_EXPORT void ex_ImpressaoCertificadoSanitarioMavestoGaltera(void* f) { ImpressaoCertificadoSanitarioMavestoGaltera(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_jastel(void* f) { Impressao_Certificado_Sanitario_Jastel(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_jastel_para(void* f) { Impressao_Certificado_Sanitario_Jastel_Para(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_xarnel(void* f) { Impressao_Certificado_Sanitario_Xarnel(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_wescal(void* f) { Impressao_Certificado_Sanitario_Wescal(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_fenwa(void* f) { ImpressaoCertificadoSanitarioFenwa(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_vendril(void* f) { Impressao_Certificado_Sanitario_Vendril(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_eskaro(void* f) { Impressao_Certificado_Sanitario_Eskaro(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_telvoribeef(void* f) { ImpressaoCertificadoSanitarioTelvoriBeef(f); }
CORVANTA_EXPORT void ex_impressao_certificado_sanitario_ambrel_alimentos(void* f) { ImpressaoCertificadoSanitarioAmbrelAlimentos(f); }

#include "printing/guides/U_ImpressoesGuia.h"

CORVANTA_EXPORT void ex_impressao_guia_transito_avulso_rostani(void* f) { Impressao_Guia_Transito_Avulso_Rostani(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_ulvora(void* f) { Impressao_Guia_Transito_Ulvora(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_ulvoranorte(void* f) { Impressao_Guia_Transito_UlvoraNorte(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_tesvar(void* f) { Impressao_Guia_Transito_Tesvar(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_rostanibeef(void* f) { Impressao_Guia_Transito_Rostani(f); }
CORVANTA_EXPORT void ex_ImpressaoGuiaTransitoQuelba(void* f) { ImpressaoGuiaTransitoQuelba(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_pirvel(void* f) { Impressao_Guia_Transito_Pirvel(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_mavesto(void* f) { Impressao_Guia_Transito_Mavesto(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_mavesto_nerib(void* f) { Impressao_Guia_Transito_Mavesto_Nerib(f); }
CORVANTA_EXPORT void ex_ImpressaoGuiaTransitoMavestoGaltera(void* f) { ImpressaoGuiaTransitoMavestoGaltera(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_lumbra(void* f) { Impressao_Guia_Transito_Lumbra(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_jastel(void* f) { Impressao_Guia_Transito_Jastel(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_jastel_para(void* f) { Impressao_Guia_Transito_Jastel_Para(f); }
CORVANTA_EXPORT void ex_ImpressaoGuiaTransitoHosmar(void* f) { ImpressaoGuiaTransitoHosmar(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_hosmar_ivreta(void* f) { ImpressaoGuiaTransitoHosmarIvreta(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_galtera(void* f) { Impressao_Guia_Transito_Galtera(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_fenwa(void* f) { ImpressaoGuiaTransitoFenWa(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_eskaro(void* f) { Impressao_Guia_Transito_Eskaro(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_telvoribeef(void* f) { ImpressaoGuiaTransitoTelvoriBeef(f); }
CORVANTA_EXPORT void ex_impressao_guia_transito_ambrel_alimentos(void* f) { ImpressaoGuiaTransitoAmbrelAlimentos(f); }
// Creates the order list through the library's application object and shows it (modal: runs
// it and frees it afterwards).
CORVANTA_EXPORT void Ex_F_DigitacaoPedido(void*, bool modal) {
    F_DigitacaoPedido = AplicacaoBiblioteca()->CreateForm<TF_DigitacaoPedido>();
    ExibeFormulario(F_DigitacaoPedido, modal);
}
