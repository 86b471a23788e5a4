// The five field maps: built at load with their entries in order, freed on request.
#include <gtest/gtest.h>

#include "services/UDeDadosParaJSON.h"

TEST(FieldMaps, BuiltAtLoadInOrderWithTheirTypes) {
    ASSERT_NE(MapeamentoTitulo, nullptr) << "built when the library loaded";
    // Checking the count together with the first and last names catches an entry added, lost or
    // moved at either end without listing the whole map.
    struct Lista {
        TListaMapeamento* lista;
        int entradas;
        const char* primeira;
        const char* ultima;
    } listas[] = {
        {MapeamentoTitulo, 32, "LOCAL_PAGAMENTO", "DIAS_PROTESTO"},
        {MapeamentoTipoImpressao, 1, "TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO"},
        {MapeamentoCedente, 11, "CedenteRazaoSocial", "CedenteEmail"},
        {MapeamentoConta, 10, "ContaCodigoBanco", "ContaImpressaoAtualizada"},
        {MapeamentoConvenio, 15, "ConvenioNumero", "ConvenioNossoNumeroBanco"},
    };
    for (const auto& l : listas) {
        ASSERT_NE(l.lista, nullptr);
        EXPECT_EQ(l.lista->Count(), l.entradas) << l.primeira;
        EXPECT_EQ(l.lista->Strings(0), l.primeira);
        EXPECT_EQ(l.lista->Strings(l.lista->Count() - 1), l.ultima);
    }
    // Positions start at 0, so this is the twenty-third of the 32 entries. Inserting one before it
    // shifts the position and breaks the checks below.
    const TDeDadosParaJSON* valor = MapeamentoTitulo->Objects(22);
    EXPECT_EQ(valor->NomeColunaDataSet(), "VALOR");
    EXPECT_EQ(valor->NomeColunaAPI(), "TituloValor");
    EXPECT_EQ(valor->TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
    EXPECT_EQ(MapeamentoTipoImpressao->Objects(0)->TipoDoCampoJSON(), TJSONTipoCampo::tpInteger);
    EXPECT_EQ(MapeamentoConvenio->Objects(8)->TipoDoCampoJSON(), TJSONTipoCampo::tpInteger) << "Conta";
    EXPECT_EQ(MapeamentoConvenio->Objects(5)->TipoDoCampoJSON(), TJSONTipoCampo::tpBoolean);
    EXPECT_EQ(MapeamentoConta->Objects(0)->NomeColunaAPI(), "") << "keyed by the API field, no names";
}

// The lists are globals shared by the whole test program. Freeing them must also reset the
// pointers to null, and they are built again here so that tests running later still find them.
TEST(FieldMaps, FreedAndBuiltAgain) {
    LiberaMapeamentos();
    EXPECT_EQ(MapeamentoTitulo, nullptr);
    EXPECT_EQ(MapeamentoConvenio, nullptr);
    // A named variable is passed rather than a literal nullptr, and the call must cope with it
    // being null.
    TListaMapeamento* ausente = nullptr;
    LiberaListaMapeamento(ausente);  // a missing list is ignored
    CriaMapeamentos();
    // The full count of 32 shows that a rebuild starts from a fresh list and does not append to
    // old entries.
    EXPECT_EQ(MapeamentoTitulo->Count(), 32);
}
