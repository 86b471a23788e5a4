// The main block of DiziviRador: runs when the library is loaded, after every unit's own
// initialisation (this archive is linked last).
#include <cstdio>

#include "frame/Biblioteca.h"

namespace {

struct Carga {
    Carga() {
        // The search dialogs come first in the list, in front of the frame's own objects.
        std::vector<ObjetoPermanente> objetos;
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
