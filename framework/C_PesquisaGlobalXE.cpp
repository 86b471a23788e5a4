/*
 * Points the inherited dialog's Query at "DBXConnection" in place of "Data_Base".
 */
#include "framework/C_PesquisaGlobalXE.h"

TF_PesquisaGlobalXE* F_PesquisaGlobalXE = nullptr;

TF_PesquisaGlobalXE::TF_PesquisaGlobalXE(ui::Component* owner, std::string name)
    : TF_PesquisaGlobal5(owner, std::move(name)) {
    Query.DatabaseName = "DBXConnection";
}
