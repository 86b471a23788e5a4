// The large transit guides: Mavesto, Tesvar, Mavesto Nerib and Mavesto Galtera. They run the
// large flow of the certificates and differ from the large certificates in their positions and
// in the stamping: once, before the items, for the first item row's order and product only.
#include "printing/guides/Guias.h"

using namespace Valores;

namespace {

// Every table below prints in this one set, so changing it here changes all four guides at once.
constexpr print::FontSet C17{print::FontMember::Comp17};

// The label is joined to whatever the row holds, so a blank PLACAS still prints "ROD: ". Mavesto,
// Tesvar and Mavesto Galtera use this one.
std::string RodPlacas(const TImpressao& i) { return "ROD: " + i.Campo("PLACAS"); }
// Only the Nerib frames use this one; it reads PLACA_VEICULO where the other three guides read
// PLACAS.
std::string RodPlacaVeiculo(const TImpressao& i) { return "ROD: " + i.Campo("PLACA_VEICULO"); }

// The closing frame of the edible variant moves the year two columns left when the company
// prints certificate data.
bool AnoDeslocado(const TImpressao& i) {
    // All three tests must hold: the last frame, the edible product, and the company's flag equal
    // to 1. The query is read only after the first two have passed, and then its current record
    // counts.
    return i.Ocasiao == TOcasiaoMoldura::omUltima && i.Produto == TVarianteProduto::vpComestivel &&
           i.Form->Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsInteger() == 1;
}
// Kept as the exact negation of AnoDeslocado. The tables list the year twice, once under each
// condition, so just one of the two entries applies. If the two tests drifted apart, the year
// would print twice or not at all.
bool AnoNormal(const TImpressao& i) { return !AnoDeslocado(i); }

// ---- Mavesto ----
constexpr TPosicaoValor kMavestoItem[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 80, C17, PESO},
    {"QUANTIDADE", 0, 103, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 122, C17, NATUREZA_VOLUME},
};
// Rows of the edible frame; the inedible one lies one row higher down to row 40, then the same
// rows, then one row higher again from the seal on.
#define MAVESTO_MOLDURA(r1, r2, r3, rod, r4, r5, r6, r7)                                            \
    {"NotasImpressas", r1, 30, C17, NotasImpressas},                                                \
    {"edSerie", r1, 60, C17, Serie},                                                                \
    {"PesoPagina", r1, 80, C17, PesoPagina},                                                        \
    {"QuantidadePagina", r1, 103, C17, QuantidadePagina},                                           \
    {"GrausImpressos", r1, 122, C17, GrausImpressos, GrausInformados},                              \
    {"PontoEmbarqueImpresso", r2, 37, C17, PontoEmbarqueImpresso},                                  \
    {"RemetenteImpresso", r2, 107, C17, RemetenteImpresso},                                         \
    {"MarcaImpressa", r3, 37, C17, MarcaImpressa},                                                  \
    {"ConsignatarioImpresso", r3, 107, C17, ConsignatarioImpresso},                                 \
    {"OrigemImpressa", 42, 49, C17, OrigemImpressa},                                                \
    {"EmbarcadorImpresso", 42, 107, C17, EmbarcadorImpresso},                                       \
    {"ROD: PLACAS", 44, rod, C17, RodPlacas},                                                       \
    {"DestinoImpresso", 44, 107, C17, DestinoImpresso},                                             \
    {"HoraLacreImpressa", r4, 49, C17, HoraLacreImpressa, TemHoraLacre},                            \
    {"NUMERO_LACRE", r4, 107, C17, NUMERO_LACRE},                                                   \
    {"ViasImpressas", r5, 104, C17, ViasImpressas, TemVias}
// The fourth argument, 37, is the column of the "ROD: " text; the others used in the body are
// rows. Totals land on row 36, embarkation point and sender on 38, mark and consignee on 40, the
// seal on 47 and the copies on 49. Rows 42 and 44 are fixed in the macro and shared by both
// variants.
constexpr TPosicaoValor kMavestoMolduraComestivel[] = {MAVESTO_MOLDURA(36, 38, 40, 37, 47, 49, 0, 0)};
// Besides the higher rows (35, 37, 39, then 46 and 48), the "ROD: " text starts at column 36
// instead of 37.
constexpr TPosicaoValor kMavestoMolduraNaoComestivel[] = {MAVESTO_MOLDURA(35, 37, 39, 36, 46, 48, 0, 0)};
#undef MAVESTO_MOLDURA
// The last two entries are alternatives for one year: column 150 under AnoNormal, 148 under
// AnoDeslocado. Move them together to keep the two-column difference.
constexpr TPosicaoValor kMavestoDataComestivel[] = {
    {"CidadeData", 51, 64, C17, CidadeData},
    {"DiaEmissao", 51, 101, C17, DiaEmissao},
    {"MesEmissao", 51, 115, C17, MesEmissao},
    {"AnoEmissao", 51, 150, C17, AnoEmissao, AnoNormal},
    {"AnoEmissao", 51, 148, C17, AnoEmissao, AnoDeslocado},
};
// One unconditional year is enough here, because AnoDeslocado can hold only for the edible
// product.
constexpr TPosicaoValor kMavestoDataNaoComestivel[] = {
    {"CidadeData", 50, 64, C17, CidadeData},
    {"DiaEmissao", 50, 101, C17, DiaEmissao},
    {"MesEmissao", 50, 115, C17, MesEmissao},
    {"AnoEmissao", 50, 150, C17, AnoEmissao},
};

// ---- Tesvar (columns before the -7 shift) ----
constexpr TPosicaoValor kTesvarItem[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 75, C17, PESO},
    {"QUANTIDADE", 0, 93, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 115, C17, NATUREZA_VOLUME},
};
// Weight and quantity totals use the same columns as in kTesvarItem, 75 and 93, so they stand
// under the figures they add up. A column changed in one table has to change in the other; the
// other guides keep the same rule. After the shift the weight prints at 68.
constexpr TPosicaoValor kTesvarMoldura[] = {
    {"NotasImpressas", 33, 25, C17, NotasImpressas},
    {"edSerie", 33, 48, C17, Serie},
    {"PesoPagina", 33, 75, C17, PesoPagina},
    {"QuantidadePagina", 33, 93, C17, QuantidadePagina},
    {"GrausImpressos", 33, 122, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 36, 29, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 36, 90, C17, RemetenteImpresso},
    {"MarcaImpressa", 38, 29, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 38, 90, C17, ConsignatarioImpresso},
    {"OrigemImpressa", 40, 39, C17, OrigemImpressa},
    {"EmbarcadorImpresso", 40, 90, C17, EmbarcadorImpresso},
    {"ROD: PLACAS", 42, 32, C17, RodPlacas},
    {"DestinoImpresso", 42, 90, C17, DestinoImpresso},
    {"HoraLacreImpressa", 44, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 44, 90, C17, NUMERO_LACRE},
    {"ViasImpressas", 46, 88, C17, ViasImpressas, TemVias},
};
// Both Tesvar variants use this table, and the year has no shifted alternative: it stays at 130,
// which the shift turns into 123.
constexpr TPosicaoValor kTesvarData[] = {
    {"CidadeData", 49, 40, C17, CidadeData},
    {"DiaEmissao", 49, 80, C17, DiaEmissao},
    {"MesEmissao", 49, 90, C17, MesEmissao},
    {"AnoEmissao", 49, 130, C17, AnoEmissao},
};

// ---- Mavesto Nerib and Mavesto Galtera ----
constexpr TPosicaoValor kNeribItem[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 85, C17, PESO},
    {"QUANTIDADE", 0, 106, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 130, C17, NATUREZA_VOLUME},
};
// Only the column of the "ROD: " text differs between the two Nerib frames, so it is the one
// parameter and the rows are fixed in the body. Don't put a line comment inside: the backslashes
// join the lines first, and the comment would swallow the entries after it.
#define NERIB_MOLDURA(rod)                                                                          \
    {"NotasImpressas", 29, 30, C17, NotasImpressas},                                                \
    {"edSerie", 29, 60, C17, Serie},                                                                \
    {"PesoPagina", 29, 85, C17, PesoPagina},                                                        \
    {"QuantidadePagina", 29, 106, C17, QuantidadePagina},                                           \
    {"GrausImpressos", 29, 132, C17, GrausImpressos, GrausInformados},                              \
    {"PontoEmbarqueImpresso", 33, 37, C17, PontoEmbarqueImpresso},                                  \
    {"RemetenteImpresso", 33, 107, C17, RemetenteImpresso},                                         \
    {"MarcaImpressa", 35, 37, C17, MarcaImpressa},                                                  \
    {"ConsignatarioImpresso", 35, 107, C17, ConsignatarioImpresso},                                 \
    {"OrigemImpressa", 37, 40, C17, OrigemImpressa},                                                \
    {"EmbarcadorImpresso", 37, 107, C17, EmbarcadorImpresso},                                       \
    {"ROD: PLACA_VEICULO", 39, rod, C17, RodPlacaVeiculo},                                          \
    {"DestinoImpresso", 39, 107, C17, DestinoImpresso},                                             \
    {"HoraLacreImpressa", 41, 49, C17, HoraLacreImpressa, TemHoraLacre},                            \
    {"NUMERO_LACRE", 41, 107, C17, NUMERO_LACRE},                                                   \
    {"ViasImpressas", 43, 85, C17, ViasImpressas, TemVias}
// The edible frame starts the vehicle plate text at column 34, the inedible one at 37; all else is
// equal.
constexpr TPosicaoValor kNeribMolduraComestivel[] = {NERIB_MOLDURA(34)};
constexpr TPosicaoValor kNeribMolduraNaoComestivel[] = {NERIB_MOLDURA(37)};
#undef NERIB_MOLDURA
// Shared by both variants. An inedible print fails AnoDeslocado, so it takes the year at 150; only
// an edible one can move to 148.
constexpr TPosicaoValor kNeribData[] = {
    {"CidadeData", 47, 64, C17, CidadeData},
    {"DiaEmissao", 47, 101, C17, DiaEmissao},
    {"MesEmissao", 47, 117, C17, MesEmissao},
    {"AnoEmissao", 47, 150, C17, AnoEmissao, AnoNormal},
    {"AnoEmissao", 47, 148, C17, AnoEmissao, AnoDeslocado},
};

// These columns equal those of kMavestoItem but are kept apart, so that either guide can be
// adjusted alone. Row 0 leaves the item on its own current line.
constexpr TPosicaoValor kGalteraItem[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 80, C17, PESO},
    {"QUANTIDADE", 0, 103, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 122, C17, NATUREZA_VOLUME},
};
// One frame serves both variants. The totals repeat the item columns 80 and 103, and the
// right-hand block stands at 106, one column left of Mavesto's 107.
constexpr TPosicaoValor kGalteraMoldura[] = {
    {"NotasImpressas", 35, 30, C17, NotasImpressas},
    {"edSerie", 35, 60, C17, Serie},
    {"PesoPagina", 35, 80, C17, PesoPagina},
    {"QuantidadePagina", 35, 103, C17, QuantidadePagina},
    {"GrausImpressos", 35, 122, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 37, 37, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 37, 106, C17, RemetenteImpresso},
    {"MarcaImpressa", 39, 37, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 39, 106, C17, ConsignatarioImpresso},
    {"OrigemImpressa", 41, 49, C17, OrigemImpressa},
    {"EmbarcadorImpresso", 41, 106, C17, EmbarcadorImpresso},
    {"ROD: PLACAS", 43, 36, C17, RodPlacas},
    {"DestinoImpresso", 43, 106, C17, DestinoImpresso},
    {"HoraLacreImpressa", 45, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 45, 106, C17, NUMERO_LACRE},
    {"ViasImpressas", 47, 99, C17, ViasImpressas, TemVias},
};
// The year pair works as in the Mavesto edible table: exactly one of 150 and 148 applies.
constexpr TPosicaoValor kGalteraData[] = {
    {"CidadeData", 50, 64, C17, CidadeData},
    {"DiaEmissao", 50, 101, C17, DiaEmissao},
    {"MesEmissao", 50, 115, C17, MesEmissao},
    {"AnoEmissao", 50, 150, C17, AnoEmissao, AnoNormal},
    {"AnoEmissao", 50, 148, C17, AnoEmissao, AnoDeslocado},
};

// Sets what the four guides share and returns a copy for the caller to complete. The variants are
// not filled here, so each caller must assign both entries; whatever it sets afterwards replaces
// these defaults.
TLayoutDocumentoSanitario GuiaGrande(const char* nome, const char* rotina) {
    TLayoutDocumentoSanitario l;
    l.NomeExportacao = nome;
    l.Rotina = rotina;
    l.ClasseDocumento = TDocumentoSanitario::dsGuia;
    l.VerificacaoComestivel = TVerificacaoComestivel::vcPedidoAtual;
    // Tesvar replaces this with odPrimeiraLinha; the other three guides keep it.
    l.OrigemDataEmissao = TOrigemData::odHoje;
    l.CarimboLotes = TCarimboLotes::clPrimeiroItem;
    l.Driver = DriverGrande;
    return l;
}

}  // namespace

const TLayoutDocumentoSanitario& LayoutGuiaMavesto() {
    // The lambda runs once, at the first call, and later calls return the same object, so nothing
    // that depends on a single print belongs in it. The inner l is a separate object that hides
    // the static one while it is being built.
    static const TLayoutDocumentoSanitario l = [] {
        auto l = GuiaGrande("ex_impressao_guia_transito_mavesto", "Impressao_Guia_Transito_Mavesto");
        // First item row, number of item lines, column shift, then the three tables. 17 and 18
        // give rows 17 to 34, above the frame at row 36.
        l.Variantes[0] = {17, 18, 0, kMavestoItem, kMavestoMolduraComestivel, kMavestoDataComestivel};
        // The inedible frame starts a row higher, at 35, so this variant takes one line less: rows
        // 17 to 33.
        l.Variantes[1] = {17, 17, 0, kMavestoItem, kMavestoMolduraNaoComestivel, kMavestoDataNaoComestivel};
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaTesvar() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = GuiaGrande("ex_impressao_guia_transito_tesvar", "Impressao_Guia_Transito_Tesvar");
        l.OrigemDataEmissao = TOrigemData::odPrimeiraLinha;
        l.AjustePagina = {48, 136, true, print::LinesPerInch::Oito, true, print::CharSize::S17cpp};
        l.RegrasEspeciais = TRegraEspecial::reAjustePaginaAntesVerificacao;
        // The same width, 131, goes to the observation pieces and to the fill, so that text and
        // filling end at one column. Change both together.
        l.RegraObservacao.LarguraTrecho = 131;
        l.Enchimento.LarguraEnchimento = 131;
        // The shift of -7 belongs to the variant, so the tables keep their unshifted columns: the
        // description at 8 prints at 1, and a larger shift would push it off the left edge. Items
        // take rows 17 to 30 and the frame begins at 33.
        const TVarianteLayout v{17, 14, -7, kTesvarItem, kTesvarMoldura, kTesvarData};
        l.Variantes[0] = v;
        l.Variantes[1] = v;
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaMavestoNerib() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = GuiaGrande("ex_impressao_guia_transito_mavesto_nerib", "Impressao_Guia_Transito_Mavesto_Nerib");
        // Items fill rows 17 to 28 and the frame follows directly on row 29, so a thirteenth line
        // would print over the totals. The two variants differ in their frame table only.
        l.Variantes[0] = {17, 12, 0, kNeribItem, kNeribMolduraComestivel, kNeribData};
        l.Variantes[1] = {17, 12, 0, kNeribItem, kNeribMolduraNaoComestivel, kNeribData};
        return l;
    }();
    return l;
}

const TLayoutDocumentoSanitario& LayoutGuiaMavestoGaltera() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = GuiaGrande("ex_ImpressaoGuiaTransitoMavestoGaltera", "ImpressaoGuiaTransitoMavestoGaltera");
        // Both tags carry the same text, comment delimiters included; reEtiquetaNoUpdate below
        // goes with them.
        l.EtiquetaComestivel = "/*PRG# 8273*/";
        l.EtiquetaPrograma = "/*PRG# 8273*/";
        l.RegrasEspeciais = TRegraEspecial::reEtiquetaNoUpdate;
        // Items take rows 16 to 33, which leaves row 34 free before the frame at 35. The same
        // variant goes into both entries, so edible and inedible prints share their positions.
        const TVarianteLayout v{16, 18, 0, kGalteraItem, kGalteraMoldura, kGalteraData};
        l.Variantes[0] = v;
        l.Variantes[1] = v;
        return l;
    }();
    return l;
}
