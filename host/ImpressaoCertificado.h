// The host's print road for a certificate export: create the certificate form, prepare it on
// chosen orders (or typed items for the stand-alone form), open the print jobs, call the
// export, close the job and preview, print or write it out.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/PluginLibrary.h"

namespace print {
struct Job;
}

namespace host {

struct PedidoImpressao {
    std::string exportacao;        // the export's exact name
    std::vector<int> pedidos;      // empty: the demo's load list
    int empresa = 1;
    std::string pdf;               // write a PDF here
    bool imprimir = false;         // send to a printer
    bool perguntarImpressora = true;  // through the print dialog; false: no display to show it
    bool visualizar = false;       // show the preview window
    std::string pastaSaida;        // text capture and one PNG per page go here when not empty
    // Shows the preview instead of the preview window (a stand-in without a display).
    std::function<void(const print::Job&)> visualizador;
};

// True when the name is one of the print exports this host knows how to prepare for.
bool EhExportacaoImpressao(const std::string& nome);

// Runs the print; returns false when the library lacks the export. A silent abort of the
// layout ends the print with nothing printed or shown; other errors propagate.
bool ExecutaImpressao(const PluginLibrary& lib, const std::string& banco, const PedidoImpressao& pedido);

}  // namespace host
