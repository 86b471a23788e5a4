// The main block of DazuzovAdizo: runs when the library is loaded, after every unit's own
// initialisation (this archive is linked last).
#include <cstdio>

#include "frame/Biblioteca.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/sheet/GridSnapshotWriter.h"
#include "stock/C_PesquisaGlobal5Report.h"

namespace {

struct Carga {
    Carga() {
        // This library's databases and queries live in a session of its own.
        CriaSessaoBiblioteca();
        sheet::InstallGridExporter();
        // The stock library's multi-selection search takes the place of the order library's
        // fourth search dialog.
        std::vector<ObjetoPermanente> objetos{
            Permanente("F_PesquisaGlobal", F_PesquisaGlobal), Permanente("F_PesquisaGlobal2", F_PesquisaGlobal2),
            Permanente("F_PesquisaGlobal5", F_PesquisaGlobal5),
            Permanente("F_PesquisaGlobal5Report", F_PesquisaGlobal5Report)};
        for (auto& o : ObjetosPermanentesFrame()) objetos.push_back(std::move(o));
        try {
            IniciaBiblioteca("DazuzovAdizo", std::move(objetos));
        } catch (const std::exception& e) {
            // Raising out of the loader would end the host; DBSync reports it instead.
            std::fprintf(stderr, "DazuzovAdizo: %s\n", e.what());
            RegistraFalhaCarga(e.what());
        }
    }
};
const Carga g_carga;

}  // namespace
