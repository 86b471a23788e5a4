#include "framework/PesquisasPermanentes.h"

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobalXE.h"

std::vector<ObjetoPermanente> ObjetosPermanentesPesquisa() {
    return {Permanente("F_PesquisaGlobal", F_PesquisaGlobal), Permanente("F_PesquisaGlobal2", F_PesquisaGlobal2),
            Permanente("F_PesquisaGlobal5", F_PesquisaGlobal5), Permanente("F_PesquisaGlobalXE", F_PesquisaGlobalXE)};
}
