// The main block of DiziviRador: runs when the library is loaded, after every unit's own
// initialisation (this archive is linked last).
#include <cstdio>

#include "frame/Biblioteca.h"
#include "framework/PesquisasPermanentes.h"
#include "platform/sheet/GridSnapshotWriter.h"

namespace {

struct Carga {
    Carga() {
        CriaSessaoBiblioteca();
        // The grids' spreadsheet export writes through the platform's sheet writers.
        sheet::InstallGridExporter();
        // The search dialogs come first, in front of the frame's own objects.
        std::vector<ObjetoPermanente> objetos = ObjetosPermanentesPesquisa();
        for (auto& o : ObjetosPermanentesFrame()) objetos.push_back(std::move(o));
        try {
            IniciaBiblioteca("DiziviRador", std::move(objetos));
        } catch (const std::exception& e) {
            // Raising out of the loader would end the host; DBSync reports it instead.
            std::fprintf(stderr, "DiziviRador: %s\n", e.what());
            RegistraFalhaCarga(e.what());
        }
    }
};
const Carga g_carga;

}  // namespace
