// The search dialogs a library creates in its main block, in this order, in front of the
// frame's own long-lived objects: TF_PesquisaGlobal, TF_PesquisaGlobal2, TF_PesquisaGlobal5 and
// TF_PesquisaGlobalXE (DiziviRador's set).
#pragma once
#include <vector>

#include "frame/Biblioteca.h"

std::vector<ObjetoPermanente> ObjetosPermanentesPesquisa();
