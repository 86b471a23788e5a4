// libFuzzer target for the reader of the taxpayer-registry answers: the tags the lookup reads,
// the registration blocks, the situation of each and whether the answer decides anything. An
// answer that decides must hold a status, and a 111 or 112 one a block of definite situation.
// Built and run by tools/fuzz/registry/run.sh, not by the project's build.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/HttpClient.h"
#include "services/RespostaCadastro.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const std::string status = ValorTagCadastro("cStat", xml);
    (void)ValorTagCadastro("xMotivo", xml);
    bool definido = false;
    for (const std::string& bloco : BlocosCadastroResposta(xml)) {
        if (bloco.size() > xml.size()) std::abort();
        const int situacao = SituacaoCadastro(ValorTagCadastro("cSit", bloco));
        if (situacao != 0 && situacao != 1 && situacao != 9) std::abort();
        definido = definido || situacao != 9;
        for (const char* tag : {"xNome", "xFant", "CNPJ", "IE", "UF", "xLgr", "xCpl", "nro", "xBairro", "xMun", "cMun",
                                "CEP", "xRegApur", "CNAE"})
            (void)net::UrlDecode(ValorTagCadastro(tag, bloco));
    }
    const bool decide = RespostaDecisiva(xml);
    if (decide && status.empty()) std::abort();
    if (decide && (status == "111" || status == "112") && !definido) std::abort();
    return 0;
}
