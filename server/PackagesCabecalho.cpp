// Stand-in bodies of the customer routines the order header's delivery box reads.
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Routines.h"
#include "server/Packages.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Engine;
using db::oracle::RoutineKind;

// PKG_CLIENTE.RETORNA_LOCAL_ENTREGA(customer, place): one line describing where the order
// goes: the place's street, number and city when the place is the customer's, else the
// customer's own address.
Variant retornaLocalEntrega(Engine& e, Args& a) {
    if (!a[1].isNull()) {
        Variant local = e.value("SELECT ENDERECO || ' ' || NUMERO || ' - ' || CIDADE || '/' || UF FROM ORVEK_FIN.LOCAL_ENTREGA"
                                " WHERE SEQUENCIAL_LOCAL_ENTREGA = :L AND CODIGO_CLIENTE = :C",
                                {{"L", a[1]}, {"C", a[0]}});
        if (!local.isNull()) return local;
    }
    return e.value("SELECT ENDERECO || ' ' || NUMERO || ' - ' || CIDADE || '/' || UF FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C",
                   {{"C", a[0]}});
}

}  // namespace

void InstallPackagesCabecalho() {
    AddRoutine("ORVEK_FIN.PKG_CLIENTE.RETORNA_LOCAL_ENTREGA", RoutineKind::Function, 2, 2, retornaLocalEntrega);
}

}  // namespace server
