// Writing and reading a load message of 1,000 products with the SOAP runtime, next to
// pugixml's bare parse of the same text (the floor any reader of that text pays); then answers
// of 32 MB in the shapes an attacker or a broken peer would send, each read or refused with the
// default limits (the first two with their limits raised, as a caller would). Goals: reading an
// answer at most 2x pugixml's bare parse of it, at a peak memory (the answer's bytes and what
// reading them adds) at most 1.5x pugixml's.
#include <benchmark/benchmark.h>
#include "bench/Goals.h"

#include <cstdlib>

#include <pugixml.hpp>

#include "platform/soap/Codec.h"
#include "tms/generated/CargasTypes.h"

namespace {

constexpr int kItems = 1000;


std::unique_ptr<tms::CargaIntegracao2> LoadMessage() {
    auto carga = std::make_unique<tms::CargaIntegracao2>();
    carga->NumeroCarga.set("CARGA-2026-000123");
    carga->Observacao.set("Carga refrigerada & paletizada");
    carga->CargaPaletizada.set(true);
    auto& produtos = carga->Produtos.edit();
    for (int i = 0; i < kItems; ++i) {
        auto p = std::make_unique<tms::Produto3>();
        p->Codigo.set(i);
        p->CodigoProduto.set("PRD" + std::to_string(100000 + i));
        p->DescricaoProduto.set("Corte bovino congelado <tipo " + std::to_string(i % 7) + ">");
        p->Quantidade.set(soap::XsDecimal(std::to_string(i) + ".125"));
        p->PesoUnitario.set(soap::XsDecimal("18.3750"));
        p->ValorUnitario.set(soap::XsDecimal("1234567.89"));
        p->QuantidadeCaixa.set(i % 40);
        p->PalletFechado.set(i % 2 == 0);
        p->UnidadeMedida.set("KG");
        auto marca = std::make_unique<tms::MarcaProduto2>();
        std::string code = "M";
        code += std::to_string(i % 13);
        marca->CodigoIntegracao.set(code);
        marca->Descricao.set("Marca");
        p->MarcaProduto.set(std::move(marca));
        produtos.push_back(std::move(p));
    }
    return carga;
}

const std::string& LoadXml() {
    static const std::string xml = [] {
        auto carga = LoadMessage();
        return soap::WriteElement(tms::types::CargaIntegracao2, carga.get(), "http://tempuri.org/", "cargaIntegracao");
    }();
    return xml;
}

void BM_WriteLoad(benchmark::State& state) {
    auto carga = LoadMessage();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string xml =
            soap::WriteElement(tms::types::CargaIntegracao2, carga.get(), "http://tempuri.org/", "cargaIntegracao");
        bytes += xml.size();
        benchmark::DoNotOptimize(xml.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteLoad);

void BM_ReadLoad(benchmark::State& state) {
    const std::string& xml = LoadXml();
    for (auto _ : state) {
        auto obj = soap::ReadElement(xml, tms::types::CargaIntegracao2);
        benchmark::DoNotOptimize(obj.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_ReadLoad);

void BM_PugixmlBareParse(benchmark::State& state) {
    const std::string& xml = LoadXml();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_PugixmlBareParse);

// ---------------------------------------------------------------- 32 MB answers of any shape

const size_t kBig = bench::Smoke() ? (256u << 10) : (32u << 20);
const std::string kCarga = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga";
const std::string kPedido = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Pedido";

// The load element with `extra` declarations on it and `body` repeated until 32 MB.
std::string Big(const std::string& extra, const std::string& head, const std::string& body, const std::string& tail) {
    std::string xml = "<cargaIntegracao xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns=\"http://tempuri.org/\" xmlns:q1=\"" + kCarga + "\" xmlns:q2=\"" + kPedido + "\"" +
                      extra + ">" + head;
    std::string end = tail + "</cargaIntegracao>";
    xml.reserve(kBig);
    while (xml.size() + body.size() + end.size() <= kBig) xml += body;
    return xml + end;
}

std::string ManyDeclarations(size_t n) {
    std::string decls;
    for (size_t k = 0; k < n; ++k) decls += " xmlns:p" + std::to_string(k) + "=\"urn:p" + std::to_string(k) + "\"";
    return decls;
}

const std::string& Shape(int which) {
    static std::string shapes[8];
    std::string& xml = shapes[which];
    if (!xml.empty()) return xml;
    switch (which) {
        case 0: {  // the realistic load, 60 times over
            const std::string& one = LoadXml();
            size_t open = one.find("<q2:Produto>"), close = one.rfind("</q1:Produtos>");
            xml = Big("", one.substr(one.find('>') + 1, open - one.find('>') - 1), one.substr(open, close - open),
                      one.substr(close, one.rfind("</") - close));
            break;
        }
        case 1:  // the most declarations allowed, then items whose attributes all need resolving
            xml = Big(ManyDeclarations(99990), "<q1:Produtos>",
                      "<q2:Produto p1:a=\"1\" p2:b=\"2\" p3:c=\"3\" xsi:nil=\"false\"><q2:CodigoProduto>c"
                      "</q2:CodigoProduto></q2:Produto>",
                      "</q1:Produtos>");
            break;
        case 2:  // one element with millions of attributes
            xml = Big("", "<q1:NumeroCarga", " a=\"\"", ">n</q1:NumeroCarga>");
            break;
        case 3:  // empty items
            xml = Big("", "<q1:Produtos>", "<q2:Produto/>", "</q1:Produtos>");
            break;
        case 4:  // a declaration on every item
            xml = Big("", "<q1:Produtos>", "<x:Produto xmlns:x=\"" + kPedido + "\"/>", "</q1:Produtos>");
            break;
        case 5:  // one text value of 32 MB
            xml = Big("", "<q1:Observacao>", "texto &amp; mais ", "</q1:Observacao>");
            break;
        case 6:  // a text cut by comments and CDATA sections
            xml = Big("", "<q1:Observacao>", "ab<!-- c --><![CDATA[d]]>", "</q1:Observacao>");
            break;
        case 7:  // unknown elements, nested and skipped
            xml = Big("", "", "<q1:Desconhecido><q1:Outro a=\"1\">x</q1:Outro></q1:Desconhecido>", "");
            break;
    }
    return xml;
}

void BM_Read32MB(benchmark::State& state) {
    const std::string& xml = Shape(static_cast<int>(state.range(0)));
    soap::Options options;
    // The realistic load, and the declarations shape read through to its end, with the limits
    // raised as a caller expecting such answers would raise them.
    if (state.range(0) <= 1) options.maxObjects = options.maxAttributes = 10000000;
    std::string outcome = "read";
    for (auto _ : state) {
        try {
            auto obj = soap::ReadElement(xml, tms::types::CargaIntegracao2, options);
            benchmark::DoNotOptimize(obj.get());
        } catch (const soap::MessageError& e) {
            outcome = e.what();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.SetLabel(outcome.substr(0, 60));
    if (state.range(0) == 0)
        state.counters["peak_MB"] = xml.size() / 1048576.0 + bench::PeakMB([&] { benchmark::DoNotOptimize(soap::ReadElement(xml, tms::types::CargaIntegracao2, options)); });
}

// The floor for the realistic 32 MB load: pugixml's parse of the same bytes.
void BM_PugixmlBareParse32MB(benchmark::State& state) {
    const std::string& xml = Shape(0);
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
    state.counters["peak_MB"] = xml.size() / 1048576.0 + bench::PeakMB([&] {
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(doc.first_child());
    });
}
BENCHMARK(BM_PugixmlBareParse32MB)->Unit(benchmark::kMillisecond)->Iterations(2);
// 0 realistic load, 1 declarations and attributes, 2 one element's attributes, 3 empty items,
// 4 a declaration per item, 5 one long text, 6 text cut by comments, 7 unknown elements
BENCHMARK(BM_Read32MB)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // glibc raises its trim threshold the first time it frees a block it had mapped (to twice
    // the block's size, up to 64 MB); until then the heap's top goes back to the system after
    // each iteration and the next one faults its pages in again. Which case first freed such a
    // block depended on the shuffled order, and pugixml's figure for the load swung between
    // 0.39 and 1.3 ms with it. One freed here puts every round in the state of the later ones.
    void* block = std::malloc(24u << 20);
    benchmark::DoNotOptimize(block);
    std::free(block);
    return bench::RunWithGoals(
        argc, argv,
        {{"reading the 1,000-product load at most 2x pugixml's bare parse", "BM_ReadLoad", "BM_PugixmlBareParse", "", 2.0},
         {"reading the 32 MB load at most 2x pugixml's bare parse", "BM_Read32MB/0", "BM_PugixmlBareParse32MB", "", 2.0},
         {"peak memory reading the 32 MB load at most 1.5x pugixml's", "BM_Read32MB/0", "BM_PugixmlBareParse32MB", "peak_MB", 1.5}});
}
