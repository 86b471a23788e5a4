// Server functions the certificate prints call:
//   ORVEK_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO(empresa)  the company's invoicing date: the day of
//                                                       its latest issued or generated invoice
//                                                       (null without one)
//   ORVEK_FRO.DESCRICAO_EQUIPAMENTO(codigo)             the vehicle's description (null when
//                                                       the code names none)
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Routines.h"
#include "server/Packages.h"

namespace server {

namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Engine;

void add(const char* name, int args, std::function<Variant(Engine&, Args&)> call) {
    AddRoutine(name, db::oracle::RoutineKind::Function, args, args, std::move(call));
}

Variant dataFaturamento(Engine& e, Args& a) {
    if (a[0].isNull()) throw db::oracle::OraError(20001, "Empresa não informada!");
    return e.value("SELECT TRUNC(MAX(DATA_EMISSAO)) FROM ORVEK_MAT.NOTA_SAIDA"
                   " WHERE CODIGO_EMPRESA = :E AND SITUACAO IN ('G', 'I')",
                   {{"E", a[0]}});
}

Variant descricaoEquipamento(Engine& e, Args& a) {
    if (a[0].isNull()) return core::Null;
    return e.value("SELECT MAX(DESCRICAO) FROM ORVEK_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :C", {{"C", a[0]}});
}

}  // namespace

void InstallPackagesCertificado() {
    add("ORVEK_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO", 1, dataFaturamento);
    add("ORVEK_FRO.DESCRICAO_EQUIPAMENTO", 1, descricaoEquipamento);
}

}  // namespace server
