// The exports of DiziviRador, as the host calls them. They catch nothing: what they raise
// passes back to the host, which shares this runtime and catches the platform's types.
#include "frame/Biblioteca.h"
#include "orders/U_DigitacaoPedido.h"

#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

// The first and third arguments are the host's and are ignored; the second is the address of
// the host's open connection (std::shared_ptr<db::Connection>).
CORVANTA_EXPORT void DBSync(void*, void* handle, void*) { SincronizaBiblioteca(handle); }

CORVANTA_EXPORT void LibExit() { FinalizaBiblioteca(); }

// Creates the order list through the library's application object and shows it (modal: runs
// it and frees it afterwards).
CORVANTA_EXPORT void Ex_F_DigitacaoPedido(void*, bool modal) {
    F_DigitacaoPedido = AplicacaoBiblioteca()->CreateForm<TF_DigitacaoPedido>();
    ExibeFormulario(F_DigitacaoPedido, modal);
}
