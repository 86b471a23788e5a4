// The transit guide layout routines the print exports call: each takes the address of the
// host's variable that holds its certificate form and prints that plant's guide.
#pragma once

void Impressao_Guia_Transito_Avulso_Rostani(void* Formulario);
void Impressao_Guia_Transito_Ulvora(void* Formulario);
void Impressao_Guia_Transito_UlvoraNorte(void* Formulario);
void Impressao_Guia_Transito_Tesvar(void* Formulario);
void Impressao_Guia_Transito_Rostani(void* Formulario);
void ImpressaoGuiaTransitoQuelba(void* Formulario);
void Impressao_Guia_Transito_Pirvel(void* Formulario);
void Impressao_Guia_Transito_Mavesto(void* Formulario);
void Impressao_Guia_Transito_Mavesto_Nerib(void* Formulario);
void ImpressaoGuiaTransitoMavestoGaltera(void* Formulario);
void Impressao_Guia_Transito_Lumbra(void* Formulario);
void Impressao_Guia_Transito_Jastel(void* Formulario);
void Impressao_Guia_Transito_Jastel_Para(void* Formulario);
void ImpressaoGuiaTransitoHosmar(void* Formulario);
void ImpressaoGuiaTransitoHosmarIvreta(void* Formulario);
void Impressao_Guia_Transito_Galtera(void* Formulario);
void ImpressaoGuiaTransitoFenWa(void* Formulario);
void Impressao_Guia_Transito_Eskaro(void* Formulario);
void ImpressaoGuiaTransitoTelvoriBeef(void* Formulario);
void ImpressaoGuiaTransitoAmbrelAlimentos(void* Formulario);
