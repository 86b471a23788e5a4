// The certificate layout routines the print exports call: each takes the address of the
// host's variable that holds its certificate form and prints that plant's layout.
#pragma once

void Impressao_Certificado_Sanitario_Avulso_Rostani(void* Formulario);
void Impressao_Certificado_Sanitario_Ulvora(void* Formulario);
void Impressao_Certificado_Sanitario_UlvoraNorte(void* Formulario);
void Impressao_Certificado_Sanitario_Rostani(void* Formulario);
void ImpressaoCertificadoSanitarioQuelba(void* Formulario);
void Impressao_Certificado_Sanitario_Mavesto(void* Formulario);
void Impressao_Certificado_Sanitario_Mavesto_Nerib(void* Formulario);
void Impressao_Certificado_Sanitario_Mavesto_Opaleno(void* Formulario);
void ImpressaoCertificadoSanitarioMavestoGaltera(void* Formulario);
void Impressao_Certificado_Sanitario_Jastel(void* Formulario);
void Impressao_Certificado_Sanitario_Jastel_Para(void* Formulario);
void Impressao_Certificado_Sanitario_Xarnel(void* Formulario);
void Impressao_Certificado_Sanitario_Wescal(void* Formulario);
void ImpressaoCertificadoSanitarioFenwa(void* Formulario);
void Impressao_Certificado_Sanitario_Vendril(void* Formulario);
void Impressao_Certificado_Sanitario_Eskaro(void* Formulario);
void ImpressaoCertificadoSanitarioTelvoriBeef(void* Formulario);
void ImpressaoCertificadoSanitarioAmbrelAlimentos(void* Formulario);
