// Every guide routine reaches its sheet the same way: by its export's name in the table of
// sheets, whose row names the driver.
#include "printing/guides/U_ImpressoesGuia.h"

#include "platform/core/Exceptions.h"
#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

namespace {

void Imprime(void* formulario, const char* exportacao) {
    const TLayoutDocumentoSanitario* l = LayoutDocumentoSanitario(exportacao);
    if (!l) throw core::Exception(std::string("Layout de impressão não encontrado: ") + exportacao + ".");
    ImprimirDocumentoSanitario(formulario, *l);
}

}  // namespace

void Impressao_Guia_Transito_Avulso_Rostani(void* f) { Imprime(f, "ex_impressao_guia_transito_avulso_rostani"); }
void Impressao_Guia_Transito_Ulvora(void* f) { Imprime(f, "ex_impressao_guia_transito_ulvora"); }
void Impressao_Guia_Transito_UlvoraNorte(void* f) { Imprime(f, "ex_impressao_guia_transito_ulvoranorte"); }
void Impressao_Guia_Transito_Tesvar(void* f) { Imprime(f, "ex_impressao_guia_transito_tesvar"); }
void Impressao_Guia_Transito_Rostani(void* f) { Imprime(f, "ex_impressao_guia_transito_rostanibeef"); }
void ImpressaoGuiaTransitoQuelba(void* f) { Imprime(f, "ex_ImpressaoGuiaTransitoQuelba"); }
void Impressao_Guia_Transito_Pirvel(void* f) { Imprime(f, "ex_impressao_guia_transito_pirvel"); }
void Impressao_Guia_Transito_Mavesto(void* f) { Imprime(f, "ex_impressao_guia_transito_mavesto"); }
void Impressao_Guia_Transito_Mavesto_Nerib(void* f) { Imprime(f, "ex_impressao_guia_transito_mavesto_nerib"); }
void ImpressaoGuiaTransitoMavestoGaltera(void* f) { Imprime(f, "ex_ImpressaoGuiaTransitoMavestoGaltera"); }
void Impressao_Guia_Transito_Lumbra(void* f) { Imprime(f, "ex_impressao_guia_transito_lumbra"); }
void Impressao_Guia_Transito_Jastel(void* f) { Imprime(f, "ex_impressao_guia_transito_jastel"); }
void Impressao_Guia_Transito_Jastel_Para(void* f) { Imprime(f, "ex_impressao_guia_transito_jastel_para"); }
void ImpressaoGuiaTransitoHosmar(void* f) { Imprime(f, "ex_ImpressaoGuiaTransitoHosmar"); }
void ImpressaoGuiaTransitoHosmarIvreta(void* f) { Imprime(f, "ex_impressao_guia_transito_hosmar_ivreta"); }
void Impressao_Guia_Transito_Galtera(void* f) { Imprime(f, "ex_impressao_guia_transito_galtera"); }
void ImpressaoGuiaTransitoFenWa(void* f) { Imprime(f, "ex_impressao_guia_transito_fenwa"); }
void Impressao_Guia_Transito_Eskaro(void* f) { Imprime(f, "ex_impressao_guia_transito_eskaro"); }
void ImpressaoGuiaTransitoTelvoriBeef(void* f) { Imprime(f, "ex_impressao_guia_transito_telvoribeef"); }
void ImpressaoGuiaTransitoAmbrelAlimentos(void* f) { Imprime(f, "ex_impressao_guia_transito_ambrel_alimentos"); }
