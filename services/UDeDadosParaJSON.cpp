/*
 * Builds five lookup lists from constant tables, each entry tying a key to an API field name and a
 * JSON type. CriaMapeamentos passes each table through Cria and stores the result in a global
 * pointer; LiberaMapeamentos frees the lists and sets the pointers back to null. The kCarga object
 * calls the first at load and the second at unload, so other code finds the lists ready in
 * between.
 */
#include "services/UDeDadosParaJSON.h"

// These pointers own their lists. They are null until kCarga is constructed, so static
// initialisers in other source files cannot count on them. A copy of a pointer dangles once
// CriaMapeamentos or LiberaMapeamentos runs again.
TListaMapeamento* MapeamentoTitulo = nullptr;
TListaMapeamento* MapeamentoTipoImpressao = nullptr;
TListaMapeamento* MapeamentoCedente = nullptr;
TListaMapeamento* MapeamentoConta = nullptr;
TListaMapeamento* MapeamentoConvenio = nullptr;

namespace {

using enum TJSONTipoCampo;

// Holds only pointers to string literals, so the tables can be constexpr and are ready before the
// constructor of kCarga reads them.
struct Campo {
    const char* coluna;  // key and dataset column; the API field in the last three lists
    const char* api;
    TJSONTipoCampo tipo;
};

// The column serves both as list key and as the name given to the object: VALOR is the key and
// TituloValor the API field. VALOR is also the only tpMoney row; the dates are typed tpString.
// Rows such as SacadoTelefone have the same name on both sides.
constexpr Campo kTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "TituloValorMultaTaxa", tpString},
    {"TituloCodProtesto", "TituloCodProtesto", tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
};

// A single row still gets a list of its own, so it is built and freed like the others.
constexpr Campo kTipoImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
};

// The last three lists are keyed by the API field; their objects carry no names.
constexpr Campo kCedente[] = {
    {"CedenteRazaoSocial", "", tpString},         {"CedenteNomeFantasia", "", tpString},
    {"CedenteCPFCNPJ", "", tpString},             {"CedenteEnderecoLogradouro", "", tpString},
    {"CedenteEnderecoNumero", "", tpString},      {"CedenteEnderecoComplemento", "", tpString},
    {"CedenteEnderecoBairro", "", tpString},      {"CedenteEnderecoCEP", "", tpString},
    {"CedenteEnderecoCidadeIBGE", "", tpString},  {"CedenteTelefone", "", tpString},
    {"CedenteEmail", "", tpString},
};

constexpr Campo kConta[] = {
    {"ContaCodigoBanco", "", tpString},      {"ContaAgencia", "", tpString},
    {"ContaAgenciaDV", "", tpString},        {"ContaNumero", "", tpString},
    {"ContaNumeroDV", "", tpString},         {"ContaTipo", "", tpString},
    {"ContaCodigoBeneficiario", "", tpString}, {"ContaCodigoEmpresa", "", tpString},
    {"ContaValidacaoAtiva", "", tpBoolean},  {"ContaImpressaoAtualizada", "", tpBoolean},
};

// Three types mix here, so a new row needs its type chosen with care: ConvenioNumero is tpString,
// Conta tpInteger and ConvenioUtilizaVan tpBoolean.
constexpr Campo kConvenio[] = {
    {"ConvenioNumero", "", tpString},
    {"ConvenioDescricao", "", tpString},
    {"ConvenioCarteira", "", tpString},
    {"ConvenioEspecie", "", tpString},
    {"ConvenioPadraoCNAB", "", tpString},
    {"ConvenioReiniciarDiariamente", "", tpBoolean},
    {"ConvenioNumeroRemessa", "", tpString},
    {"ConvenioUtilizaVan", "", tpBoolean},
    {"Conta", "", tpInteger},
    {"ConvenioDensidaDeRemessa", "", tpInteger},
    {"ConvenioApiId", "", tpString},
    {"ConvenioApiKey", "", tpString},
    {"ConvenioApiSecret", "", tpString},
    {"ConvenioEstacao", "", tpString},
    {"ConvenioNossoNumeroBanco", "", tpBoolean},
};

// N is deduced from the array, so a new row needs no count updated. With chaveEhColuna true, the
// VALOR object receives "VALOR" and "TituloValor"; with false, ContaTipo is just the list key and
// the object receives two empty names. The caller owns the returned list and releases it through
// LiberaListaMapeamento.
template <size_t N>
TListaMapeamento* Cria(const Campo (&campos)[N], bool chaveEhColuna) {
    auto* lista = new TListaMapeamento();
    for (const Campo& c : campos)
        lista->Add(c.coluna, std::make_unique<TDeDadosParaJSON>(chaveEhColuna ? c.coluna : "", c.api, c.tipo));
    return lista;
}

// Built at load, freed at unload.
struct Carga {
    Carga() { CriaMapeamentos(); }
    ~Carga() { LiberaMapeamentos(); }
};
const Carga kCarga;

}  // namespace

void CriaMapeamentos() {
    // Releasing first lets a repeated call rebuild the lists without leaking the old ones; on the
    // first call the pointers are null and nothing happens.
    LiberaMapeamentos();
    MapeamentoTitulo = Cria(kTitulo, true);
    MapeamentoTipoImpressao = Cria(kTipoImpressao, true);
    MapeamentoCedente = Cria(kCedente, false);
    MapeamentoConta = Cria(kConta, false);
    MapeamentoConvenio = Cria(kConvenio, false);
}

// Takes the pointer by reference so that the global itself becomes null, which turns a second
// release into a no-op. LiberaObjetos needs the list alive, so it runs before the delete.
void LiberaListaMapeamento(TListaMapeamento*& lista) {
    if (!lista) return;
    lista->LiberaObjetos();
    delete lista;
    lista = nullptr;
}

void LiberaMapeamentos() {
    LiberaListaMapeamento(MapeamentoTitulo);
    LiberaListaMapeamento(MapeamentoTipoImpressao);
    LiberaListaMapeamento(MapeamentoCedente);
    LiberaListaMapeamento(MapeamentoConta);
    LiberaListaMapeamento(MapeamentoConvenio);
}
