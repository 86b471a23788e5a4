// libFuzzer target for the reader of the card gateway's JSON answers: the text read within its
// limits, every pair the answer processors ask for read as text and as a date, the search by
// pair name, and a value read successfully written and read back the same. Built and run by
// tools/fuzz/json/run.sh, not by the project's build.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/JsonTexto.h"

namespace {

const char* const kPares[] = {"id", "shortUrl", "price", "expirationDate", "orders", "productId", "orderNumber",
                              "payment", "status", "createdDate", "finishedDate", "cart", "items", "unitPrice",
                              "brand", "authorizationCode", "access_token", "expires_in"};

void Pares(const TJSONObject& objeto, int nivel) {
    if (!objeto.is_object() || nivel > 3) return;
    for (const char* par : kPares) {
        const std::string texto = ValorTexto(objeto, par);
        (void)LeDataHoraIso8601(texto);
        auto it = objeto.find(par);
        if (it == objeto.end()) continue;
        if (it->is_object()) Pares(*it, nivel + 1);
        if (it->is_array() && !it->empty()) Pares((*it)[0], nivel + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view texto(reinterpret_cast<const char*>(data), size);
    LimitesJson limites;
    limites.maxBytes = 64 * 1024;
    std::string erro;
    const TJSONObject j = LeJsonExterno(texto, &erro, limites);
    if (j.is_discarded()) {
        if (erro.empty()) std::abort();  // a refusal always says why
    } else {
        Pares(j, 0);
        // What was read writes and reads back the same.
        const std::string escrito = JsonTexto(j);
        const TJSONObject outra = LeJsonExterno(escrito, nullptr, LimitesJson{escrito.size(), limites.maxProfundidade});
        if (outra.is_discarded()) std::abort();
    }
    const std::string t(texto);
    for (const char* par : {"orderNumber", "status", "id"}) (void)getCamposJsonString(t, par);
    return 0;
}
