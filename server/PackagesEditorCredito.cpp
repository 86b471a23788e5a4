// Stand-in bodies of the functions the order editor's credit box, discount tab and re-invoicing
// mode call: the instalments' due dates (PKG_PEDIDO.VENCIMENTO_TITULOS), the discounts an agent
// may grant (PKG_CONDICAO_DESCONTO), what is left to re-invoice of a returned product
// (PKG_BOLETIM_PEDIDO_REFATURADO.QUANTIDADEREFATURAMENTO) and a product's gross weight
// (PESO_BRUTO_PRODUTO). Each keeps the contract its callers rely on.
#include <cstdio>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Routines.h"
#include "server/Packages.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Binds;
using db::oracle::Engine;
using db::oracle::RoutineKind;

Variant arg(const Args& a, size_t i) { return i < a.size() ? a[i] : Variant(); }

// VENCIMENTO_TITULOS(delivery date, payment condition, company): the instalments' due dates
// ("dd/mm/yyyy", separated by " - "), counted from the delivery date; empty without a date.
Variant vencimentoTitulos(Engine& e, Args& a) {
    if (arg(a, 0).isNullOrEmpty() || arg(a, 1).isNullOrEmpty()) return Variant(std::string());
    Binds b{{"D", a[0]}, {"C", a[1]}};
    db::oracle::Result r = e.run(
        "SELECT TO_CHAR(TRUNC(:D) + P.DIAS, 'DD/MM/YYYY') FROM ORVEK_VEN.PARCELA_CONDICAO P"
        " WHERE P.SEQUENCIAL_CONDICAO_PAGAMENTO = :C ORDER BY P.PARCELA",
        b);
    std::string texto;
    for (const auto& linha : r.rows) {
        if (!texto.empty()) texto += " - ";
        texto += linha.at(0).toString();
    }
    return Variant(texto);
}

// One column of the most specific discount rule for (company, agent, client, charge species,
// payment condition); 0 without a rule.
Variant desconto(Engine& e, const Args& a, const char* coluna) {
    Binds b{{"E", arg(a, 0)}, {"R", arg(a, 1)}, {"C", arg(a, 2)}, {"S", arg(a, 3)}, {"P", arg(a, 4)}};
    const Variant v = e.value(std::string("SELECT NVL(D.") + coluna +
                                  ", 0) FROM ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO D"
                                  " WHERE (D.CODIGO_EMPRESA IS NULL OR D.CODIGO_EMPRESA = :E)"
                                  "   AND (D.CODIGO_REPRESENTANTE IS NULL OR D.CODIGO_REPRESENTANTE = :R)"
                                  "   AND (D.CODIGO_CLIENTE IS NULL OR D.CODIGO_CLIENTE = :C)"
                                  "   AND (D.ID_ESPECIE_COBRANCA IS NULL OR D.ID_ESPECIE_COBRANCA = :S)"
                                  "   AND (D.SEQUENCIAL_CONDICAO_PAGAMENTO IS NULL OR D.SEQUENCIAL_CONDICAO_PAGAMENTO = :P)"
                                  " ORDER BY D.CODIGO_CLIENTE NULLS LAST, D.CODIGO_REPRESENTANTE NULLS LAST,"
                                  "          D.SEQUENCIAL_CONDICAO_PAGAMENTO NULLS LAST, D.ID_ESPECIE_COBRANCA NULLS LAST,"
                                  "          D.CODIGO_EMPRESA NULLS LAST, D.ID_CONDICAO_DESCONTO_PEDIDO",
                              b);
    return v.isNull() ? Variant(0.0) : v;
}

// PESO_BRUTO_PRODUTO(product, net weight, -, quantity): the net weight plus the packing of each
// unit (gross less net weight of the product), never below the net weight.
Variant pesoBrutoProduto(Engine& e, Args& a) {
    Binds b{{"P", arg(a, 0)}};
    const double tara = e.value("SELECT NVL(MAX(NVL(PESO_BRUTO, 0) - NVL(PESO_LIQUIDO, 0)), 0) FROM ORVEK_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :P", b)
                            .toDouble();
    const double peso = arg(a, 1).isNullOrEmpty() ? 0 : arg(a, 1).toDouble();
    const double quantidade = arg(a, 3).isNullOrEmpty() ? 0 : arg(a, 3).toDouble();
    return Variant(peso + (tara > 0 ? tara * quantidade : 0));
}

// QUANTIDADEREFATURAMENTO(report, product, order being re-invoiced, destination client,
// OUT quantity, OUT weight, OUT gross weight): what the report returned of the product for that
// destination (or for any, when the report's line names none) less what orders related to the
// report already hold of it (the given order left out; cancelled orders count nothing).
Variant quantidadeRefaturamento(Engine& e, Args& a) {
    Binds b{{"B", arg(a, 0)}, {"P", arg(a, 1)}, {"O", arg(a, 2)}, {"D", arg(a, 3)}};
    db::oracle::Result devolvido = e.run(
        "SELECT NVL(SUM(I.QUANTIDADE), 0), NVL(SUM(I.PESO), 0) FROM ORVEK_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I"
        " WHERE I.ID_BOLETIM_OCORRENCIA_DEV = :B AND I.SEQUENCIAL_PRODUTO = :P"
        "   AND (I.CLIENTE_DESTINO_REFATURAMENTO IS NULL OR :D IS NULL OR I.CLIENTE_DESTINO_REFATURAMENTO = :D)",
        b);
    db::oracle::Result refaturado = e.run(
        "SELECT NVL(SUM(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(IT.QUANTIDADE_EXPEDIDO, 0) ELSE IT.QUANTIDADE END), 0),"
        "       NVL(SUM(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN IT.QUANTIDADE ELSE NVL(IT.QUANTIDADE_PESO, 0) END), 0)"
        "  FROM ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO R"
        "  JOIN ORVEK_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO"
        "  JOIN ORVEK_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
        " WHERE R.ID_BOLETIM_OCORRENCIA_DEV = :B AND IT.SEQUENCIAL_PRODUTO = :P AND P.SITUACAO <> 'C'"
        "   AND (NVL(:O, 0) = 0 OR P.SEQUENCIAL_PEDIDO <> :O)",
        b);
    auto num = [](const db::oracle::Result& r, size_t c) { return r.rows.empty() ? 0.0 : r.rows[0].at(c).toDouble(); };
    double quantidade = num(devolvido, 0) - num(refaturado, 0);
    double peso = num(devolvido, 1) - num(refaturado, 1);
    if (quantidade < 0) quantidade = 0;
    if (peso < 0) peso = 0;
    Args bruto{arg(a, 1), Variant(peso), Variant(0.0), Variant(quantidade)};
    if (a.size() > 4) a[4] = Variant(quantidade);
    if (a.size() > 5) a[5] = Variant(peso);
    if (a.size() > 6) a[6] = pesoBrutoProduto(e, bruto);
    return Variant();
}

}  // namespace

void InstallPackagesEditorCredito() {
    AddRoutine("ORVEK_VEN.PKG_PEDIDO.VENCIMENTO_TITULOS", RoutineKind::Function, 3, 3, vencimentoTitulos);
    const char* colunas[] = {"DESCONTO_PROMOCIONAL", "DESCONTO_PROMOCIONAL_ATE", "DESCONTO_ESPECIAL",
                             "DESCONTO_ESPECIAL_ATE", "DESCONTO_FINANCEIRO", "DESCONTO_FINANCEIRO_ATE"};
    for (const char* c : colunas)
        AddRoutine((std::string("ORVEK_VEN.PKG_CONDICAO_DESCONTO.") + c).c_str(), RoutineKind::Function, 5, 5,
                   [c](Engine& e, Args& a) { return desconto(e, a, c); });
    AddRoutine("ORVEK_VEN.PESO_BRUTO_PRODUTO", RoutineKind::Function, 4, 4, pesoBrutoProduto);
    AddRoutine("ORVEK_VEN.PKG_BOLETIM_PEDIDO_REFATURADO.QUANTIDADEREFATURAMENTO", RoutineKind::Procedure, 7, 7,
               quantidadeRefaturamento);
}

}  // namespace server
