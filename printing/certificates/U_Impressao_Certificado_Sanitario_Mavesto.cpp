// The large certificate sheets of the Mavesto client: Mavesto, Mavesto_Nerib, Mavesto_Opaleno
// and MavestoGaltera.
#include "printing/certificates/Posicoes.h"
#include "printing/certificates/Sheets.h"

using namespace Valores;
using Posicoes::C17;

namespace {

// Reads PLACAS, while the next function reads PLACA_VEICULO; the Nerib frame uses the second, the
// other frames here the first. The two fields are not interchangeable between reports.
std::string RodPlacas(const TImpressao& i) { return "ROD: " + i.Campo("PLACAS"); }
std::string RodPlacaVeiculo(const TImpressao& i) { return "ROD: " + i.Campo("PLACA_VEICULO"); }

// The weight and quantity columns, 80 and 103, are repeated in kMavestoMolduraComestivel so that
// the page totals stand under the items. Move them in both tables.
constexpr TPosicaoValor kItemComestivel[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 80, C17, PESO},
    {"QUANTIDADE", 0, 103, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 122, C17, NATUREZA_VOLUME},
};
// Paired in the same way with kMavestoMolduraNaoComestivel, at columns 78 and 100.
constexpr TPosicaoValor kItemNaoComestivel[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 78, C17, PESO},
    {"QUANTIDADE", 0, 100, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 119, C17, NATUREZA_VOLUME},
};

}  // namespace

// Shared with the Galtera and Wescal sheets.
const TPosicaoValor kMavestoItemComestivel[4] = {kItemComestivel[0], kItemComestivel[1], kItemComestivel[2], kItemComestivel[3]};
// Copied entry by entry: a fifth column needs a new element here and a new size, or the sheets
// won't print it. In C++ a const at namespace scope stays local to its file unless it is declared
// extern, and such a declaration has to agree on the size 4.
const TPosicaoValor kMavestoItemNaoComestivel[4] = {kItemNaoComestivel[0], kItemNaoComestivel[1], kItemNaoComestivel[2],
                                                    kItemNaoComestivel[3]};

// The size must equal the number of entries. More entries than 16 don't compile, but fewer do, and
// leave empty elements at the end with no value function.
const TPosicaoValor kMavestoMolduraComestivel[16] = {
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
// Not a plain shift of the edible table. The rows from the invoice numbers to the destination lie
// one higher, 34 to 42 instead of 35 to 43, while seal and copies stay on 45 and 47. Weight,
// quantity, degrees and copies also have columns of their own.
const TPosicaoValor kMavestoMolduraNaoComestivel[16] = {
    {"NotasImpressas", 34, 30, C17, NotasImpressas},
    {"edSerie", 34, 60, C17, Serie},
    {"PesoPagina", 34, 78, C17, PesoPagina},
    {"QuantidadePagina", 34, 100, C17, QuantidadePagina},
    {"GrausImpressos", 34, 120, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 36, 37, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 36, 106, C17, RemetenteImpresso},
    {"MarcaImpressa", 38, 37, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 38, 106, C17, ConsignatarioImpresso},
    {"OrigemImpressa", 40, 49, C17, OrigemImpressa},
    {"EmbarcadorImpresso", 40, 106, C17, EmbarcadorImpresso},
    {"ROD: PLACAS", 42, 36, C17, RodPlacas},
    {"DestinoImpresso", 42, 106, C17, DestinoImpresso},
    {"HoraLacreImpressa", 45, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 45, 106, C17, NUMERO_LACRE},
    {"ViasImpressas", 47, 95, C17, ViasImpressas, TemVias},
};
// Kept apart from the frame table, with the city and the three parts of the date as separate
// entries on one row.
const TPosicaoValor kMavestoDataComestivel[4] = {
    {"CidadeData", 50, 64, C17, CidadeData},
    {"DiaEmissao", 50, 101, C17, DiaEmissao},
    {"MesEmissao", 50, 115, C17, MesEmissao},
    {"AnoEmissao", 50, 150, C17, AnoEmissao},
};
// One row higher than for edible goods, with the city two columns further left; day, month and
// year keep their columns.
const TPosicaoValor kMavestoDataNaoComestivel[4] = {
    {"CidadeData", 49, 62, C17, CidadeData},
    {"DiaEmissao", 49, 101, C17, DiaEmissao},
    {"MesEmissao", 49, 115, C17, MesEmissao},
    {"AnoEmissao", 49, 150, C17, AnoEmissao},
};

namespace {

// ---- Mavesto_Nerib ----
constexpr TPosicaoValor kNeribItem[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 85, C17, PESO},
    {"QUANTIDADE", 0, 106, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 130, C17, NATUREZA_VOLUME},
};
// Serves both Nerib variants, so a change here moves edible and non-edible sheets alike. The
// totals at 85 and 106 follow the columns of kNeribItem.
constexpr TPosicaoValor kNeribMoldura[] = {
    {"NotasImpressas", 29, 30, C17, NotasImpressas},
    {"edSerie", 29, 60, C17, Serie},
    {"PesoPagina", 29, 85, C17, PesoPagina},
    {"QuantidadePagina", 29, 106, C17, QuantidadePagina},
    {"GrausImpressos", 29, 132, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 33, 37, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 33, 106, C17, RemetenteImpresso},
    {"MarcaImpressa", 35, 37, C17, MarcaImpressa},
    {"ConsignatarioImpresso", 35, 106, C17, ConsignatarioImpresso},
    {"OrigemImpressa", 37, 40, C17, OrigemImpressa},
    {"EmbarcadorImpresso", 37, 106, C17, EmbarcadorImpresso},
    {"ROD: PLACA_VEICULO", 39, 34, C17, RodPlacaVeiculo},
    {"DestinoImpresso", 39, 106, C17, DestinoImpresso},
    {"HoraLacreImpressa", 41, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"NUMERO_LACRE", 41, 106, C17, NUMERO_LACRE},
    {"ViasImpressas", 43, 85, C17, ViasImpressas, TemVias},
};
// The city's column, 64 here and 62 in the next table, is the sole difference between the two
// Nerib variants.
constexpr TPosicaoValor kNeribDataComestivel[] = {
    {"CidadeData", 47, 64, C17, CidadeData},
    {"DiaEmissao", 47, 101, C17, DiaEmissao},
    {"MesEmissao", 47, 117, C17, MesEmissao},
    {"AnoEmissao", 47, 150, C17, AnoEmissao},
};
constexpr TPosicaoValor kNeribDataNaoComestivel[] = {
    {"CidadeData", 47, 62, C17, CidadeData},
    {"DiaEmissao", 47, 101, C17, DiaEmissao},
    {"MesEmissao", 47, 117, C17, MesEmissao},
    {"AnoEmissao", 47, 150, C17, AnoEmissao},
};

// ---- Mavesto_Opaleno ----
bool Ultima(const TImpressao& i) { return i.Ocasiao == TOcasiaoMoldura::omUltima; }
// Tests the text untrimmed, so an edit holding only blanks counts as filled and takes precedence.
bool ConsEdit(const TImpressao& i) { return !i.Form->edit_consignatario->Text().empty(); }
// ConsEdit, ConsDiversos and ConsCabecalho exclude one another and cover all cases, so exactly one
// consignee prints. Any new case has to keep that, because the entries share a position.
bool ConsDiversos(const TImpressao& i) { return !ConsEdit(i) && i.Form->Diversos; }
bool ConsCabecalho(const TImpressao& i) { return !ConsEdit(i) && !i.Form->Diversos; }
// This and the next three split a case by occasion, so that one text can have column 112 in one
// frame and 115 in another.
bool ConsDiversosNaoUltima(const TImpressao& i) { return ConsDiversos(i) && !Ultima(i); }
bool ConsDiversosUltima(const TImpressao& i) { return ConsDiversos(i) && Ultima(i); }
bool ConsCabecalhoNaoUltima(const TImpressao& i) { return ConsCabecalho(i) && !Ultima(i); }
bool ConsCabecalhoUltima(const TImpressao& i) { return ConsCabecalho(i) && Ultima(i); }
// The destination follows the same three-way choice from its own edit. A typed consignee with an
// empty destination can therefore stand beside "DIVERSOS" as the destination.
bool DestEdit(const TImpressao& i) { return !i.Form->edit_destino->Text().empty(); }
bool DestDiversos(const TImpressao& i) { return !DestEdit(i) && i.Form->Diversos; }
bool DestCampo(const TImpressao& i) { return !DestEdit(i) && !i.Form->Diversos; }
bool DestDiversosNaoUltima(const TImpressao& i) { return DestDiversos(i) && !Ultima(i); }
bool DestDiversosUltima(const TImpressao& i) { return DestDiversos(i) && Ultima(i); }
bool DestCampoNaoUltima(const TImpressao& i) { return DestCampo(i) && !Ultima(i); }
bool DestCampoUltima(const TImpressao& i) { return DestCampo(i) && Ultima(i); }
bool NaoUltima(const TImpressao& i) { return !Ultima(i); }
bool QuebraItens(const TImpressao& i) { return i.Ocasiao == TOcasiaoMoldura::omQuebraItens; }
// Holds for the closing frame and for any other occasion except a break between items, so it is
// not the same test as Ultima.
bool NaoQuebraItens(const TImpressao& i) { return !QuebraItens(i); }

// reConsignatario36: the consignee cut to 36 characters; "DIVERSOS" prints whole.
std::string ConsEdit36(const TImpressao& i) { return Texto::Copia(i.Form->edit_consignatario->Text(), 1, 36); }
// The same cut as for the typed consignee, so the length limit doesn't depend on where the name
// comes from.
std::string ConsCabecalho36(const TImpressao& i) { return Texto::Copia(i.ConsignatarioCabecalho, 1, 36); }
std::string Diversos(const TImpressao&) { return "DIVERSOS"; }
// Printed whole; the limit of 36 characters applies to the consignee only.
std::string DestEditTexto(const TImpressao& i) { return i.Form->edit_destino->Text(); }
// Fills the hour's place when no seal hour was given; in both tables it shares row 48, column 49
// with HoraLacreImpressa under the opposite condition.
std::string MarcaHoraLacre(const TImpressao&) { return "XXXXXX"; }

constexpr TPosicaoValor kOpalenoItem[] = {
    {"DESCRICAO", 0, 8, C17, DESCRICAO},
    {"PESO", 0, 77, C17, PESO},
    {"QUANTIDADE", 0, 100, C17, QUANTIDADE},
    {"NATUREZA_VOLUME", 0, 130, C17, NATUREZA_VOLUME},
};
// In the closing frame "DIVERSOS" or DESTINO as the destination and the seal number move from
// column 112 to 115. A typed destination and the consignee stay at 112.
constexpr TPosicaoValor kOpalenoMolduraComestivel[] = {
    {"NotasImpressas", 38, 30, C17, NotasImpressas},
    {"edSerie", 38, 60, C17, Serie},
    {"PesoPagina", 38, 77, C17, PesoPagina},
    {"QuantidadePagina", 38, 100, C17, QuantidadePagina},
    {"GrausImpressos", 38, 132, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 40, 37, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 40, 110, C17, RemetenteImpresso},
    {"MarcaImpressa", 42, 37, C17, MarcaImpressa},
    {"edit_consignatario", 42, 112, C17, ConsEdit36, ConsEdit},
    {"DIVERSOS", 42, 112, C17, Diversos, ConsDiversos},
    {"ConsignatarioCabecalho", 42, 112, C17, ConsCabecalho36, ConsCabecalho},
    {"OrigemImpressa", 44, 40, C17, OrigemImpressa},
    {"EmbarcadorImpresso", 44, 112, C17, EmbarcadorImpresso},
    {"ROD: PLACAS", 46, 34, C17, RodPlacas},
    {"edit_destino", 46, 112, C17, DestEditTexto, DestEdit},
    {"DIVERSOS", 46, 112, C17, Diversos, DestDiversosNaoUltima},
    {"DIVERSOS", 46, 115, C17, Diversos, DestDiversosUltima},
    {"DESTINO", 46, 112, C17, DESTINO, DestCampoNaoUltima},
    {"DESTINO", 46, 115, C17, DESTINO, DestCampoUltima},
    {"HoraLacreImpressa", 48, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"XXXXXX", 48, 49, C17, MarcaHoraLacre, SemHoraLacre},
    {"NUMERO_LACRE", 48, 112, C17, NUMERO_LACRE, NaoUltima},
    {"NUMERO_LACRE", 48, 115, C17, NUMERO_LACRE, Ultima},
    {"ViasImpressas", 50, 90, C17, ViasImpressas, TemVias},
};
// Here the consignee moves to 115 in the closing frame, unless typed, and the destination stays at
// 112. The seal number moves at a break between items instead. In a closing frame with both edits
// empty, consignee, destination and seal stand at 115, 112 and 112; the edible table gives 112,
// 115 and 115.
constexpr TPosicaoValor kOpalenoMolduraNaoComestivel[] = {
    {"NotasImpressas", 38, 30, C17, NotasImpressas},
    {"edSerie", 38, 60, C17, Serie},
    {"PesoPagina", 38, 77, C17, PesoPagina},
    {"QuantidadePagina", 38, 100, C17, QuantidadePagina},
    {"GrausImpressos", 38, 130, C17, GrausImpressos, GrausInformados},
    {"PontoEmbarqueImpresso", 40, 37, C17, PontoEmbarqueImpresso},
    {"RemetenteImpresso", 40, 110, C17, RemetenteImpresso},
    {"MarcaImpressa", 42, 37, C17, MarcaImpressa},
    {"edit_consignatario", 42, 112, C17, ConsEdit36, ConsEdit},
    {"DIVERSOS", 42, 112, C17, Diversos, ConsDiversosNaoUltima},
    {"DIVERSOS", 42, 115, C17, Diversos, ConsDiversosUltima},
    {"ConsignatarioCabecalho", 42, 112, C17, ConsCabecalho36, ConsCabecalhoNaoUltima},
    {"ConsignatarioCabecalho", 42, 115, C17, ConsCabecalho36, ConsCabecalhoUltima},
    {"OrigemImpressa", 44, 40, C17, OrigemImpressa},
    {"EmbarcadorImpresso", 44, 112, C17, EmbarcadorImpresso},
    {"ROD: PLACAS", 46, 34, C17, RodPlacas},
    {"edit_destino", 46, 112, C17, DestEditTexto, DestEdit},
    {"DIVERSOS", 46, 112, C17, Diversos, DestDiversos},
    {"DESTINO", 46, 112, C17, DESTINO, DestCampo},
    {"HoraLacreImpressa", 48, 49, C17, HoraLacreImpressa, TemHoraLacre},
    {"XXXXXX", 48, 49, C17, MarcaHoraLacre, SemHoraLacre},
    {"NUMERO_LACRE", 48, 112, C17, NUMERO_LACRE, NaoQuebraItens},
    {"NUMERO_LACRE", 48, 115, C17, NUMERO_LACRE, QuebraItens},
    {"ViasImpressas", 50, 90, C17, ViasImpressas, TemVias},
};
// Differs from the non-edible table only in the city's column, 64 against 62.
constexpr TPosicaoValor kOpalenoDataComestivel[] = {
    {"CidadeData", 53, 64, C17, CidadeData},
    {"DiaEmissao", 53, 101, C17, DiaEmissao},
    {"MesEmissao", 53, 117, C17, MesEmissao},
    {"AnoEmissao", 53, 150, C17, AnoEmissao2},
};
constexpr TPosicaoValor kOpalenoDataNaoComestivel[] = {
    {"CidadeData", 53, 62, C17, CidadeData},
    {"DiaEmissao", 53, 101, C17, DiaEmissao},
    {"MesEmissao", 53, 117, C17, MesEmissao},
    {"AnoEmissao", 53, 150, C17, AnoEmissao2},
};

// Sets what the four sheets share and returns a copy, so each can override a value without
// touching the others. A setting changed here reaches all four, except where a sheet assigns it
// again, as Galtera does with EtiquetaPrograma.
TLayoutDocumentoSanitario Grande(const char* nome, const char* rotina) {
    TLayoutDocumentoSanitario l;
    l.NomeExportacao = nome;
    l.Rotina = rotina;
    l.VerificacaoComestivel = TVerificacaoComestivel::vcPedidoAtual;
    l.CarimboLotes = TCarimboLotes::clPorItem;
    l.EtiquetaPrograma = "/*PRG# 6111*/";
    l.Driver = DriverGrande;
    return l;
}

}  // namespace

// Variant 0 is for edible goods, variant 1 for the others. Their item rows run from 16 to 33 and
// from 19 to 32, each leaving one row free before its frame at 35 or 34. OrigemDataEmissao keeps
// its default here, unlike in the other three sheets.
const TLayoutDocumentoSanitario& LayoutMavesto() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Grande("ex_impressao_certificado_sanitario_mavesto", "Impressao_Certificado_Sanitario_Mavesto");
        l.Variantes[0] = {16, 18, 0, kMavestoItemComestivel, kMavestoMolduraComestivel, kMavestoDataComestivel};
        l.Variantes[1] = {19, 14, 0, kMavestoItemNaoComestivel, kMavestoMolduraNaoComestivel, kMavestoDataNaoComestivel};
        return l;
    }();
    return l;
}

// The 12 item rows from 17 end at row 28 and the frame starts at 29, so there is no room for
// another item row.
const TLayoutDocumentoSanitario& LayoutMavestoNerib() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Grande("ex_impressao_certificado_sanitario_mavesto_nerib", "Impressao_Certificado_Sanitario_Mavesto_Nerib");
        l.OrigemDataEmissao = TOrigemData::odHoje;
        l.Variantes[0] = {17, 12, 0, kNeribItem, kNeribMoldura, kNeribDataComestivel};
        l.Variantes[1] = {17, 12, 0, kNeribItem, kNeribMoldura, kNeribDataNaoComestivel};
        return l;
    }();
    return l;
}

// Both variants share the item columns and rows, 20 to 35, and differ in their frame and date
// tables. The frame starts at 38.
const TLayoutDocumentoSanitario& LayoutMavestoOpaleno() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Grande("ex_impressao_certificado_sanitario_mavesto_opaleno", "Impressao_Certificado_Sanitario_Mavesto_Opaleno");
        l.OrigemDataEmissao = TOrigemData::odHoje;
        l.Variantes[0] = {20, 16, 0, kOpalenoItem, kOpalenoMolduraComestivel, kOpalenoDataComestivel};
        l.Variantes[1] = {20, 16, 0, kOpalenoItem, kOpalenoMolduraNaoComestivel, kOpalenoDataNaoComestivel};
        return l;
    }();
    return l;
}

// Uses Mavesto's edible tables, so moving a position in them changes this sheet as well.
const TLayoutDocumentoSanitario& LayoutMavestoGaltera() {
    static const TLayoutDocumentoSanitario l = [] {
        auto l = Grande("ex_ImpressaoCertificadoSanitarioMavestoGaltera", "ImpressaoCertificadoSanitarioMavestoGaltera");
        l.OrigemDataEmissao = TOrigemData::odHoje;
        l.EtiquetaPrograma = "/*PRG# 8274*/";
        l.RegrasEspeciais = TRegraEspecial::reEtiquetaNoUpdate;
        const TVarianteLayout comestivel{16, 18, 0, kMavestoItemComestivel, kMavestoMolduraComestivel, kMavestoDataComestivel};
        l.Variantes[0] = comestivel;
        // The second variant gets the same record, so edible and non-edible goods print alike
        // whichever variant is chosen.
        l.Variantes[1] = comestivel;
        return l;
    }();
    return l;
}
