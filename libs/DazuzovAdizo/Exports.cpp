// The exports of DazuzovAdizo, as the host calls them. They catch nothing: what they raise
// passes back to the host, which shares this runtime and catches the platform's types.
#include "frame/Biblioteca.h"
#include "platform/core/Exceptions.h"
#include "stock/U_ConsultaEstoqueVendas.h"

#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

// The first and third arguments are the host's and are ignored; the second is the address of
// the host's open connection (std::shared_ptr<db::Connection>).
CORVANTA_EXPORT void DBSync(void*, void* handle, void*) { SincronizaBiblioteca(handle); }

// The first argument is the host's and is ignored; the second is the modal flag.
CORVANTA_EXPORT void Ex_F_ConsultaEstoqueVendas(void*, bool modal) {
    if (!AplicacaoBiblioteca()) throw core::Exception("A biblioteca já foi finalizada (LibExit).");
    F_ConsultaEstoqueVendas = AplicacaoBiblioteca()->CreateForm<TF_ConsultaEstoqueVendas>();
    // A modal form is freed after closing: the variable must not outlive it.
    F_ConsultaEstoqueVendas->ClearOnFree(F_ConsultaEstoqueVendas);
    ExibeFormulario(F_ConsultaEstoqueVendas, modal);
}

CORVANTA_EXPORT void LibExit() { FinalizaBiblioteca(); }
