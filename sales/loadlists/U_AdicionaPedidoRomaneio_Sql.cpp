#include "sales/loadlists/U_AdicionaPedidoRomaneio_Sql.h"

namespace romaneio_sql {
namespace {

// The sum of an order's item values (`pedido` names the order's alias): a unit item weighed in
// KG counts by its gross weight, another unit item by `expedido`, any other item by quantity.
// The builder with loading order looks only at the unit of measure.
std::string SomaItens(bool comCarregamento, const std::string& expedido, const char* pedido) {
    const std::string kg = comCarregamento ? "PR.CODIGO_UNIDADE_MEDIDA = 'KG'" : "NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'";
    return "(SELECT SUM(ROUND(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' AND " + kg +
           " THEN IT.QUANTIDADE * NVL(PR.PESO_BRUTO, 0) * IT.VALOR_UNITARIO\n"
           "                          WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN " + expedido + " * IT.VALOR_UNITARIO\n"
           "                          ELSE IT.QUANTIDADE * IT.VALOR_UNITARIO END, 2))\n"
           "          FROM ORVEK_VEN.ITEM_PEDIDO IT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
           "         WHERE IT.SEQUENCIAL_PEDIDO = " + pedido + ".SEQUENCIAL_PEDIDO)";
}

// The shipped quantity of a unit item, the ordered one while nothing shipped.
constexpr const char* kExpedidoOuPedido = "DECODE(NVL(IT.QUANTIDADE_EXPEDIDO, 0), 0, IT.QUANTIDADE, IT.QUANTIDADE_EXPEDIDO)";
// The same with a null shipped quantity as it stands, so such an item adds nothing: the
// minimum-order rule of the builder with loading order.
constexpr const char* kExpedidoSemNulo = "DECODE(IT.QUANTIDADE_EXPEDIDO, 0, IT.QUANTIDADE, IT.QUANTIDADE_EXPEDIDO)";

// The value both builders show reads a null shipped quantity as 0: an order whose items shipped
// nothing yet is worth what was ordered, not nothing. A load list's own orders (`semItensZero`)
// are worth 0 without items.
std::string ValorTotal(bool comCarregamento, bool semItensZero = false) {
    const std::string soma = SomaItens(comCarregamento, kExpedidoOuPedido, "PEDIDO");
    return (semItensZero ? "NVL(" + soma + ", 0)" : soma) + " VALOR_TOTAL";
}

// The Marchant orders of a set of orders (alias PM): agent of composition 'R' who is the
// order's own customer.
constexpr const char* kMarchant =
    "SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO PM\n"
    "          JOIN ORVEK_FIN.REPRESENTANTE RM ON RM.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE\n"
    "          JOIN ORVEK_FIN.TIPO_COMISSAO TM ON TM.ID_TIPO_COMISSAO = RM.ID_TIPO_COMISSAO\n"
    "          JOIN ORVEK_FIN.CLIENTE CM ON CM.CODIGO_CLIENTE = PM.CODIGO_CLIENTE\n"
    "         WHERE TM.COMPOSICAO = 'R' AND RM.ID_ENTIDADE = CM.ID_ENTIDADE";

std::string Colunas(const char* tag, bool comCarregamento, bool semItensZero = false) {
    return std::string("SELECT ") + tag + " PEDIDO.*, C.CGC CGC_CLIENTE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,\n"
           "       NVL(C.NOME_FANTAZIA, E.NOME_FANTASIA) FANTASIA, SC.SITUACAO SEQUENCIAL_SITUACAO_CLIENTE,\n"
           "       SC.DESCRICAO DESCRICAO_SITUACAO_CLIENTE, TP.NUMERO_TABELA, TP.DESCRICAO DESCRICAO_TABELA_PRECO,\n"
           "       CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO, R.NOME RAZAO_SOCIAL_REPRESENTANTE,\n"
           "       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA, CAT.DESCRICAO DESCRICAO_CATEGORIA,\n"
           "       CEP.CEP, CID.DESCRICAO CIDADE, CID.UF, CEP.BAIRRO,\n"
           "       " + ValorTotal(comCarregamento, semItensZero) + ",\n"
           "       NVL((SELECT ECR.PEDIDO_MINIMO FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES ECR\n"
           "             WHERE ECR.CODIGO_REPRESENTANTE = PEDIDO.CODIGO_REPRESENTANTE\n"
           "               AND ECR.ID_ESPECIE_COBRANCA = PEDIDO.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,\n"
           "       TC.COMPOSICAO,\n"
           "       DECODE(PEDIDO.TIPO_FRETE, 'C', 'CIF', 'F', 'FOB', '') FRETE,\n"
           "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.ENDERECO || ' - ' || LE.NUMERO || ' ,' || LE.CIDADE\n"
           "            ELSE C.ENDERECO || ' - ' || C.NUMERO || ' ,' || C.CIDADE END LOCAL_ENTREGA";
}

std::string Juncoes(bool porRegiao, bool situacaoInterna) {
    std::string s =
        "  FROM ORVEK_VEN.PEDIDO PEDIDO\n"
        "  JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = PEDIDO.CODIGO_REPRESENTANTE\n"
        "  JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = PEDIDO.CODIGO_CLIENTE\n"
        "  JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
        "  JOIN ORVEK_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = PEDIDO.SEQUENCIAL_TABELA_PRECO\n"
        "  JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = PEDIDO.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
        "  JOIN ORVEK_VEN.CATEGORIA_PEDIDO CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = PEDIDO.SEQUENCIAL_CATEGORIA_PEDIDO\n"
        "  JOIN ORVEK_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PEDIDO.ID_ESPECIE_COBRANCA\n";
    s += situacaoInterna ? "  JOIN" : "  LEFT JOIN";
    s += " ORVEK_FIN.SITUACAO_CLIENTE SC ON SC.SITUACAO = C.SITUACAO\n"
         "  LEFT JOIN ORVEK_FIN.CEP CEP ON CEP.CEP = E.CEP\n"
         "  LEFT JOIN ORVEK_FIN.CIDADE CID ON CID.ID_CIDADE = CEP.CODIGO_CIDADE\n"
         "  LEFT JOIN ORVEK_FIN.TIPO_COMISSAO TC ON TC.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO\n"
         "  LEFT JOIN ORVEK_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = PEDIDO.SEQUENCIAL_LOCAL_ENTREGA\n";
    if (!porRegiao) s += "  LEFT JOIN ORVEK_VEN.EQUIPE_VENDA EQ ON EQ.ID_EQUIPE_VENDA = PEDIDO.ID_EQUIPE_VENDA\n";
    return s;
}

}  // namespace

std::string ModeloPedidos(const OpcoesModelo& o) {
    // Same company, team or region and emission day; the region templates and the team
    // template with delivery dates also the same delivery day (not so with loading order).
    std::string marchant = std::string("       (") + kMarchant + "\n           AND PM.CODIGO_EMPRESA = PEDIDO.CODIGO_EMPRESA\n" +
                           (o.porRegiao ? "           AND PM.SEQUENCIAL_REGIAO_VENDA = PEDIDO.SEQUENCIAL_REGIAO_VENDA\n"
                                        : "           AND PM.ID_EQUIPE_VENDA = PEDIDO.ID_EQUIPE_VENDA\n") +
                           "           AND TRUNC(PM.DATA_EMISSAO) = TRUNC(PEDIDO.DATA_EMISSAO)\n";
    if (!o.comCarregamento && (o.porRegiao || o.filtroData)) marchant += "           AND TRUNC(PM.DATA_ENTREGA) = TRUNC(PEDIDO.DATA_ENTREGA)\n";
    marchant += "           AND PM.SITUACAO <> 'C' AND PM.SEQUENCIAL_ROMANEIO IS NULL) QTDE_MARCHANT";

    std::string s = std::string("SELECT ") + o.tag + " X.*,\n";
    if (!o.comCarregamento)
        s += "       DECODE(X.COMPOSICAO, 'S', 'Padrão', 'O', 'Sobre Preço', 'R', 'Repasse', 'M', 'Margem') DESCRICAO_COMPOSICAO,\n";
    s += "       ORVEK_VEN.CALCULA_PESO_ITENS_PEDIDO(X.SEQUENCIAL_PEDIDO) PESO_TOTAL_PEDIDO\n  FROM (\n";
    s += Colunas(o.tag, o.comCarregamento) + ",\n" + marchant + "\n";
    s += Juncoes(o.porRegiao, o.comCarregamento || !o.porRegiao);
    s += " WHERE PEDIDO.SEQUENCIAL_ROMANEIO IS NULL\n";
    s += o.comCarregamento ? "   AND PEDIDO.SITUACAO <> 'C'\n" : "   AND PEDIDO.SITUACAO NOT IN ('C', 'R', 'E')\n   AND PEDIDO.FECHADO = 1\n";
    s += "   AND PEDIDO.CODIGO_EMPRESA = :CODIGO_EMPRESA\n";
    s += o.porRegiao ? "   AND (:SEQUENCIAL_REGIAO_VENDA = 0 OR PEDIDO.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA)\n"
                     : "   AND (:CODIGO_EQUIPE_VENDA = '0' OR TO_CHAR(EQ.CODIGO_EQUIPE_VENDA) = :CODIGO_EQUIPE_VENDA)\n";
    if (!o.comCarregamento) s += "   AND (:VISUALIZA_PEDIDOS_USUARIO <> 1 OR PEDIDO.USUARIO_DIGITACAO = USER)\n";
    s += "   AND NVL(PEDIDO.SITUACAO_SINTEGRA, 'X') NOT IN ('N', 'B')\n"
         "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO)\n";
    if (o.filtroData)
        s += "   AND TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN TRUNC(:DATA) AND TRUNC(:DATA_FINAL)\n"
             "   AND TRUNC(PEDIDO.DATA_ENTREGA) BETWEEN TRUNC(:DATA_INICIAL_FILTRO) AND TRUNC(:DATA_FINAL_FILTRO)\n";
    else if (o.comCarregamento)
        s += "   AND TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN TRUNC(:DATA) AND TRUNC(:DATA_FINAL)\n";
    else
        s += "   AND (:FILTRAR_DATA <> 1 OR TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN TRUNC(:DATA) AND TRUNC(:DATA_FINAL))\n";
    if (!o.comCarregamento && !o.filtroData) s += "/*FILTRO_PEDIDOS*/\n";
    if (o.comCarregamento) s += " ORDER BY PEDIDO.NUMERO_PEDIDO\n";
    s += ") X\n"
         " WHERE NVL(" + (o.comCarregamento ? SomaItens(true, kExpedidoSemNulo, "X") : std::string("X.VALOR_TOTAL")) +
         ", X.PEDIDO_MINIMO) >= X.PEDIDO_MINIMO\n"
         "    OR (SELECT COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE ECC WHERE ECC.CODIGO_CLIENTE = X.CODIGO_CLIENTE) = 1\n"
         "/* Clausula ORDER BY */\n"
         "ORDER BY SEQUENCIAL_PEDIDO, DATA_EMISSAO, VALOR_TOTAL, CODIGO_CLIENTE, FANTASIA, LOCAL_ENTREGA";
    return s;
}

std::string PedidoRomaneio(const char* tag, bool comCarregamento) {
    const std::string lotes = "(SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO_LOTE L JOIN ORVEK_VEN.ITEM_PEDIDO IL\n"
                              "            ON IL.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO";
    std::string s = std::string("SELECT ") + tag + " X.*, ORVEK_VEN.CALCULA_PESO_ITENS_PEDIDO(X.SEQUENCIAL_PEDIDO) PESO_TOTAL_PEDIDO\n  FROM (\n";
    s += Colunas(tag, comCarregamento, true) + ",\n";
    s += "       " + lotes + " WHERE IL.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO) ITEM_EXPEDIDO,\n";
    s += "       (SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO P2 WHERE P2.SEQUENCIAL_ROMANEIO = PEDIDO.SEQUENCIAL_ROMANEIO\n"
         "           AND P2.CODIGO_EMPRESA = PEDIDO.CODIGO_EMPRESA) QUANTIDADE_REGISTROS,\n";
    s += std::string("       (") + kMarchant + " AND PM.SEQUENCIAL_ROMANEIO = PEDIDO.SEQUENCIAL_ROMANEIO) MARCHANT,\n";
    // The builder with loading order counts the shipped lots of each order; the other one those
    // of the whole load list.
    s += comCarregamento ? "       " + lotes + " WHERE IL.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO) QDTE_EXPEDIDO\n"
                         : "       " + lotes + "\n          JOIN ORVEK_VEN.PEDIDO PL ON PL.SEQUENCIAL_PEDIDO = IL.SEQUENCIAL_PEDIDO\n"
                                             "         WHERE PL.SEQUENCIAL_ROMANEIO = PEDIDO.SEQUENCIAL_ROMANEIO) QDTE_EXPEDIDO\n";
    s += Juncoes(true, false);
    s += " WHERE PEDIDO.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
         "   AND PEDIDO.SEQUENCIAL_ROMANEIO > 0\n"
         "   AND PEDIDO.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
         ") X\n"
         "/* Clausula ORDER BY */\n";
    s += comCarregamento ? "ORDER BY ORDEM_CARREGAMENTO, NUMERO_PEDIDO, DATA_EMISSAO, VALOR_TOTAL, CODIGO_CLIENTE, FANTASIA, LOCAL_ENTREGA"
                         : "ORDER BY DECODE(ORDEM_CARREGAMENTO, 0, 9999, ORDEM_CARREGAMENTO), NUMERO_PEDIDO, DATA_EMISSAO, VALOR_TOTAL,"
                           " CODIGO_CLIENTE, LOCAL_ENTREGA";
    return s;
}

}  // namespace romaneio_sql
