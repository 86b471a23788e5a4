// What the Rostani sheet shares with the Ulvora sheets.
#pragma once
#include <string>

#include "printing/engine/U_ImpressaoDocumentoSanitario.h"

// reRemetenteBelcora: sender and shipper from the first row, or company 3's name and the
// Ulvora firm when the first row's sender is exactly "BELCORA".
void RemetenteBelcora(TImpressao& imp);
// reSqlItensPropria: the host's item query takes this SQL (and keeps it) and opens.
void SqlItensPropria(TImpressao& imp, const std::string& sql);
// ConsultaItensPorNota; Rostani's adds QTDE_ITEM_NOTA and the order's observation.
std::string ConsultaItensPorNota(bool rostani);
