// libFuzzer target for the return-file readers: the collection's LerRetorno on a file of the
// input's bytes, and the readers of banks 341, 653 and 104 on its lines handed over as a list.
// Anything but the platform's errors escaping, or a sanitizer report, is a fault. Not part of
// the build (its extension keeps it out of the test glob); from the checkout, after a build:
//
//   clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     $(pkg-config --cflags Qt6Widgets Qt6PrintSupport) -fPIC \
//     tests/bankslip/fuzz/LerRetorno_fuzz.cc bankslip/*.cpp build/platform/libplatform.so \
//     $(pkg-config --libs Qt6Widgets Qt6PrintSupport) -Wl,-rpath,$PWD/build/platform -o /tmp/fuzz_retorno
//   mkdir -p /tmp/corpus && QT_QPA_PLATFORM=offscreen /tmp/fuzz_retorno -max_total_time=600 \
//     -dict=tests/bankslip/fuzz/retorno.dict /tmp/corpus tests/bankslip/data
//
// Each input that finds a fault becomes a case of the return tests (gbArquivos_test.cpp).
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bankslip/gbBancos.h"
#include "bankslip/gbCobranca.h"
#include "platform/core/Exceptions.h"

namespace {

std::string ArquivoTemporario() {
    char nome[] = "/tmp/fuzz_retorno_XXXXXX";
    int fd = mkstemp(nome);
    if (fd >= 0) close(fd);
    return nome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const std::string caminho = ArquivoTemporario();
    const std::string bytes(reinterpret_cast<const char*>(dados), tamanho);
    if (FILE* f = std::fopen(caminho.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    bankslip::TgbCobranca cobranca;
    cobranca.NomeArquivo = caminho;
    try {
        if (cobranca.LerRetorno()) (void)cobranca.Relatorio();
    } catch (const core::Exception&) {
    }
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n') continue;
        std::string l = bytes.substr(inicio, i - inicio);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(std::move(l));
        inicio = i + 1;
    }
    for (const char* banco : {"TgbBanco341", "TgbBanco653", "TgbBanco104"}) {
        try {
            bankslip::CriarBanco(banco)->LerRetorno(cobranca, linhas);
            (void)cobranca.Relatorio();
        } catch (const core::Exception&) {
        }
    }
    return 0;
}
