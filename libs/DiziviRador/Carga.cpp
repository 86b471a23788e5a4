// The main block of DiziviRador: runs when the library is loaded, after every unit's own
// initialisation (this archive is linked last).
#include <cstdio>

#include "frame/Biblioteca.h"
#include "framework/C_PesquisaGlobal5.h"

namespace {

struct Carga {
    Carga() {
        // The search dialogs come first, in front of the frame's own objects: F_PesquisaGlobal,
        // F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobalXE, as far as they exist.
        std::vector<ObjetoPermanente> objetos;
        objetos.push_back(Permanente("F_PesquisaGlobal5", F_PesquisaGlobal5));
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
