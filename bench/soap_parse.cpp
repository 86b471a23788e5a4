// Writing and reading a load message of 1,000 products with the SOAP runtime, next to
// pugixml's bare parse of the same text (the floor any reader of that text pays).
#include <benchmark/benchmark.h>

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

}  // namespace
