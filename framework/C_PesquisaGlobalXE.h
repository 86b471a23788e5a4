// `TF_PesquisaGlobalXE`: the search dialog of another data-access generation, created at load
// and opened by no screen. It behaves as `TF_PesquisaGlobal5`, but its rows come from the
// connection "DBXConnection" of a module this library does not contain, so opening it fails
// with that database's absence unless a host provides one.
#pragma once
#include "framework/C_PesquisaGlobal5.h"

class TF_PesquisaGlobalXE : public TF_PesquisaGlobal5 {
public:
    TF_PesquisaGlobalXE(ui::Component* owner, std::string name = "F_PesquisaGlobalXE");
    std::string ClassName() const override { return "TF_PesquisaGlobalXE"; }
};

extern TF_PesquisaGlobalXE* F_PesquisaGlobalXE;
