// Bank files at volume: a CNAB 400 remittance of 100,000 titles and a return file of 100,000
// lines, each written or read in one run. Goals: each in at most 0.2 s and at most 100 MB for the
// whole process (what building the titles and writing or reading the file add, in a child process).
#include <benchmark/benchmark.h>
#include "bench/Goals.h"

#include <QDir>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "bankslip/gbCobranca.h"
#include "bankslip/gbTexto.h"
#include "platform/core/DateTime.h"

using namespace bankslip;

namespace {

// The goals in main are worded for the larger size, and the benchmark names keep their 100000 when
// the smaller one is in use.
const int kTitulos = bench::Size(100000, 1000);


// Gives the path only. Each benchmark deletes its own file after the last use.
std::string Arquivo(const char* nome) {
    return (std::filesystem::temp_directory_path() / (std::string("corvanta-bench-") + nome)).string();
}

// Sets the same fields on every call, so one title object can be refilled for the whole run. For i
// = 1234 the house number is 234, the order PED-1234 and NossoNumero 10001234.
void Preencher(TgbTitulo& t, int i) {
    t.Cedente->ContaBancaria->Banco.SetCodigo("341");
    t.Cedente->TipoInscricao = tiPessoaJuridica;
    t.Cedente->NumeroCPFCGC = "12345678000195";
    t.Cedente->Nome = "Frigorífico Exemplo Ltda";
    t.Cedente->ContaBancaria->CodigoAgencia = "57";
    t.Cedente->ContaBancaria->NumeroConta = "12345";
    t.Cedente->ContaBancaria->DigitoConta = "7";
    t.Sacado->Nome = "José da Conceição " + std::to_string(i);
    t.Sacado->NumeroCPFCGC = "12345678909";
    t.Sacado->Endereco.Rua = "Rua das Flores";
    t.Sacado->Endereco.Numero = std::to_string(i % 1000);
    t.Sacado->Endereco.Bairro = "Centro";
    t.Sacado->Endereco.Cidade = "São Paulo";
    t.Sacado->Endereco.Estado = "SP";
    t.Sacado->Endereco.CEP = "01001000";
    t.SeuNumero = "PED-" + std::to_string(i);
    // The base keeps the number at eight digits for all indexes used here: 10000000 up to
    // 10099999.
    t.NossoNumero = std::to_string(10000000 + i);
    t.NumeroDocumento = "NF" + std::to_string(i);
    t.Carteira = "109";
    t.EspecieDocumento = edDuplicataMercantil;
    t.DataDocumento = core::EncodeDate(2026, 12, 1);
    t.DataVencimento = core::EncodeDate(2026, 12, 31);
    // The raw value counts ten-thousandths, so 1234500 is 123.45 and each title adds one cent:
    // title 1234 is worth 1357900, or 135.79.
    t.ValorDocumento = core::Currency::fromRaw(1234500 + i * 100LL);
}

void Remessa(TgbCobranca& cobranca) {
    cobranca.DataArquivo = core::EncodeDate(2026, 12, 1);
    cobranca.NomeArquivo = Arquivo("remessa.txt");
    cobranca.Titulos.Reserve(kTitulos);
    TgbTitulo t;
    for (int i = 0; i < kTitulos; ++i) {
        Preencher(t, i);
        cobranca.Titulos.Add(t);
    }
}

void BM_Remessa341_100000Titulos(benchmark::State& state) {
    // The whole process's share first, from a clean start: titles built and the file written.
    const double pico = bench::PeakMB([] {
        // Built inside the measured function so that the peak includes the titles as well as the
        // writing.
        TgbCobranca cobranca;
        Remessa(cobranca);
        benchmark::DoNotOptimize(cobranca.GerarRemessa());
    });
    TgbCobranca cobranca;
    // Filled before the timed loop, so the time goal covers GerarRemessa alone.
    Remessa(cobranca);
    for (auto _ : state) benchmark::DoNotOptimize(cobranca.GerarRemessa());
    // One line per title plus the header and the trailer, worked out from the size and not counted
    // in the file.
    state.counters["linhas"] = kTitulos + 2;
    state.counters["pico_memoria_MB"] = pico;
    std::filesystem::remove(cobranca.NomeArquivo);
}
BENCHMARK(BM_Remessa341_100000Titulos)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Retorno341_100000Linhas(benchmark::State& state) {
    const std::string caminho = Arquivo("retorno.txt");
    {
        // Binary mode keeps each "\r\n" as written on every platform. The enclosing block closes
        // the stream, which flushes the file before anything reads it.
        std::ofstream f(caminho, std::ios::binary);
        std::string h(400, ' ');
        // Offsets count from zero, so 76 is column 77 of the layout. Each text is exactly as long
        // as the span it replaces, which keeps the line at 400 characters.
        h.replace(0, 19, "02RETORNO01COBRANCA");
        h.replace(46, 24, "FRIGORIFICO EXEMPLO LTDA");
        h.replace(76, 3, "341");
        h.replace(94, 6, "011226");
        h.replace(108, 5, "00001");
        f << h << "\r\n";
        // Two fewer than the size, because the header and trailer count among the 100,000 lines.
        for (int i = 0; i < kTitulos - 2; ++i) {
            std::string l(400, '0');
            l[0] = '1';
            l.replace(1, 2, "02");
            // Formatar must return exactly 25 characters here: replace() with any other length
            // would shift every later field.
            l.replace(37, 25, Formatar("PED-" + std::to_string(i), 25, true, ' '));
            l.replace(62, 8, Formatar(std::to_string(i), 8, false, '0'));
            l.replace(108, 2, "06");
            l.replace(173, 2, "01");
            l.replace(295, 6, "311226");
            l.replace(324, 30, Formatar("JOSE DA CONCEICAO", 30, true, ' '));
            f << l << "\r\n";
        }
        // 1 + 393 + 6 makes 400 characters. The trailer is the last line, so its sequence number
        // equals the line total, which fills all six digits at 100,000.
        f << "9" << std::string(393, ' ') << Formatar(std::to_string(kTitulos), 6, false, '0') << "\r\n";
    }
    const double pico = bench::PeakMB([&] {
        TgbCobranca cobranca;
        cobranca.NomeArquivo = caminho;
        benchmark::DoNotOptimize(cobranca.LerRetorno());
    });
    TgbCobranca cobranca;
    cobranca.NomeArquivo = caminho;
    for (auto _ : state) benchmark::DoNotOptimize(cobranca.LerRetorno());
    state.counters["titulos"] = cobranca.Titulos.Count();
    state.counters["pico_memoria_MB"] = pico;
    std::filesystem::remove(caminho);
}
// With a single pass, LerRetorno is timed on an object whose title list is still empty, and the
// titles counter reflects one reading.
BENCHMARK(BM_Retorno341_100000Linhas)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithGoals(
        argc, argv,
        {{"a remittance of 100,000 titles in at most 0.2 s", "BM_Remessa341_100000Titulos", "", "", 0.2},
         {"a remittance of 100,000 titles in at most 100 MB", "BM_Remessa341_100000Titulos", "", "pico_memoria_MB", 100},
         {"a return file of 100,000 lines read in at most 0.2 s", "BM_Retorno341_100000Linhas", "", "", 0.2},
         {"a return file of 100,000 lines read in at most 100 MB", "BM_Retorno341_100000Linhas", "", "pico_memoria_MB", 100}});
}
