// Transit guide prints in-process: the certificate fixture plus the stamps of the production
// lots, lots for a test's own orders, and the billing method.
#pragma once
#include <map>
#include <utility>

#include "CertificadoFixture.h"
#include "printing/guides/Guias.h"
#include "printing/guides/U_ImpressoesGuia.h"

namespace guia {

class Fixture : public certificado::Fixture {
protected:
    // TIPO_DOCUMENTO and NUMERO_DOCUMENTO of every production lot that carries a stamp.
    std::map<int, std::pair<std::string, int>> Carimbos() {
        std::map<int, std::pair<std::string, int>> out;
        db::Query q("Data_Base");
        q.SQL().add("SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM ORVEK_PCP.LOTE_ENTRADA"
                    " WHERE TIPO_DOCUMENTO IS NOT NULL ORDER BY 1");
        q.Open();
        for (; !q.Eof(); q.Next())
            out[q.Fields(0).AsInteger()] = {q.Fields(1).AsString(), q.Fields(2).AsInteger()};
        return out;
    }

    // A lot for every item of a fixture order, with production and validity dates.
    void Lotes(int pedido, int itens) {
        for (int i = 1; i <= itens; ++i) {
            const int produto = pedido * 100 + i;
            Run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
                " QUANTIDADE_ORIGINAL, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, EXPEDIDO) VALUES (:S, :P, :S, 1, 1, 1, 'U', 1)",
                {{"S", core::Variant(produto)}, {"P", core::Variant(pedido)}});
            Run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE) VALUES (:S, :S, 1)",
                {{"S", core::Variant(produto)}});
            Run("INSERT INTO ORVEK_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_PRODUTO, CODIGO_SIF, PESO,"
                " DATA_PRODUCAO, DATA_VALIDADE) VALUES (:S, :S, :S, '1234', 1, DATE '2026-03-01', DATE '2026-06-01')",
                {{"S", core::Variant(produto)}});
        }
    }

    void MetodoC(bool sim) {
        Run(std::string("UPDATE ORVEK.CONFIG_ORVEK SET CALCULO_FATURAMENTO = '") + (sim ? "METODO_C" : "METODO_A") + "'");
    }
    // The company's switches; before Prepara, which opens their query.
    void Frete(int imprimeDados, int somaFrete) {
        Run("UPDATE ORVEK_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :I, SOMA_FRETE_NOTA = :S WHERE CODIGO_EMPRESA = 1",
            {{"I", core::Variant(imprimeDados)}, {"S", core::Variant(somaFrete)}});
    }
};

// The page's rows as one text, for "nothing of X on this page" checks.
inline std::string Pagina(const print::TextCapture& c, int pagina) {
    std::string s;
    for (const std::string& r : c.Rows(pagina)) s += r + "\n";
    return s;
}

}  // namespace guia
