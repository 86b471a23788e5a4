// A page's quantity and weight totals are exact sums: many small values added to a large one
// print the last digit the decimal sum gives, where binary sums fall just below the tie
// (74,250.025 + 8 x 0.4 summed in binary reads 74,253.22499..., printed 74.253,22).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "GuiaFixture.h"
#include "platform/core/Number.h"
#include "printing/certificates/U_ImpressoesCertificado.h"

namespace {

using print::TextCapture;

class TotaisPagina : public guia::Fixture {
protected:
    // An order of 1 + `vezes` items: the first of `primeiro`, the others of `parcela`, both as
    // quantity and as weight.
    int PedidoDeSoma(const std::string& primeiro, const std::string& parcela, int vezes) {
        const int pedido = Pedido(1 + vezes, true, "");
        Run("UPDATE ORVEK_VEN.ITEM_SAIDA_PRODUTO SET QUANTIDADE = " + parcela + ", PESO = " + parcela +
            " WHERE SEQUENCIAL_NOTA_SAIDA = :P", {{"P", core::Variant(pedido)}});
        Run("UPDATE ORVEK_VEN.ITEM_SAIDA_PRODUTO SET QUANTIDADE = " + primeiro + ", PESO = " + primeiro +
            " WHERE SEQUENCIAL_ITEM_SAIDA = :S", {{"S", core::Variant(pedido * 100 + 1)}});
        return pedido;
    }
    // Both jobs' text: each sheet prints on its own component.
    std::string Texto(void (*rotina)(void*)) {
        Executa(rotina);
        return TextCapture(form_->RDprint1->Trabalho()).Text() + TextCapture(form_->RDprint2->Trabalho()).Text();
    }
};

// `numero` printed as a whole number: not a part of a longer one ("74.253,22" is not in
// "74.253,225").
bool MostraNumero(const std::string& texto, const std::string& numero) {
    auto parte = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ','; };
    for (std::size_t at = texto.find(numero); at != std::string::npos; at = texto.find(numero, at + 1)) {
        const bool antes = at > 0 && parte(texto[at - 1]);
        const bool depois = at + numero.size() < texto.size() && std::isdigit(static_cast<unsigned char>(texto[at + numero.size()]));
        if (!antes && !depois) return true;
    }
    return false;
}

TEST_F(TotaisPagina, ManySmallValuesAddedToALargeOnePrintTheExactLastDigit) {
    struct Soma {
        const char* primeiro;
        const char* parcela;
        int vezes;
        const char* duasCasas;   // the exact sum with 2 decimals
        const char* tresCasas;   // and with 3
        const char* errado;      // what the binary sum prints with 2
    };
    const Soma somas[] = {
        {"74250.025", "0.4", 8, "74.253,23", "74.253,225", "74.253,22"},
        {"742500.065", "0.2", 10, "742.502,07", "742.502,065", "742.502,06"},
    };
    struct Folha {
        const char* nome;
        void (*rotina)(void*);
        int itensPorPagina;  // a sum of more items spreads over two pages' totals
    };
    // One sheet of each flow that sums a page.
    const Folha folhas[] = {
        {"large certificate", Impressao_Certificado_Sanitario_Mavesto, 18},
        {"large certificate, Wescal", Impressao_Certificado_Sanitario_Wescal, 11},
        {"memo lines", Impressao_Certificado_Sanitario_Jastel, 10},
        {"memo lines, Ulvora", Impressao_Certificado_Sanitario_Ulvora, 11},
        {"memo lines, Eskaro", Impressao_Certificado_Sanitario_Eskaro, 11},
        {"observation block", Impressao_Certificado_Sanitario_Rostani, 11},
        {"small certificate", ImpressaoCertificadoSanitarioQuelba, 10},
        {"large guide", Impressao_Guia_Transito_Mavesto, 11},
        {"guide lines", Impressao_Guia_Transito_Rostani, 11},
        {"guide lines, small", ImpressaoGuiaTransitoFenWa, 11},
        {"small guide", ImpressaoGuiaTransitoHosmar, 11},
        {"Ulvora guide", Impressao_Guia_Transito_Ulvora, 11},
    };
    for (const Soma& s : somas) {
        for (const Folha& f : folhas) {
            if (1 + s.vezes > f.itensPorPagina) continue;
            SCOPED_TRACE(std::string(f.nome) + ": " + s.primeiro + " + " + std::to_string(s.vezes) + " x " + s.parcela);
            TearDown();
            SetUp();
            Prepara({PedidoDeSoma(s.primeiro, s.parcela, s.vezes)});
            const std::string texto = Texto(f.rotina);
            EXPECT_TRUE(MostraNumero(texto, s.tresCasas)) << "the weight total\n" << texto;
            EXPECT_FALSE(MostraNumero(texto, s.errado)) << texto;
        }
    }
}

// The host's accumulated fields stay Double at the edge, set from the exact sums.
TEST_F(TotaisPagina, TheHostsAccumulatedFieldsComeFromTheExactSums) {
    Prepara({PedidoDeSoma("74250.025", "0.4", 8)});
    Executa(ImpressaoGuiaTransitoHosmar);
    EXPECT_EQ(core::FormatFloat(",0.00", form_->QuantidadeAcumulada), "74.253,23");
    EXPECT_EQ(core::FormatFloat(",0.000", form_->PesoAcumulado), "74.253,225");
}

}  // namespace
