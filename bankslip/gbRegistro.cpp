/*
 * Keeps one process-wide table from class name to bank factory and creates bank objects from it by
 * name. Lookups and listings first make sure the built-in banks are registered, which happens
 * once. A small formatter for message templates sits beside it.
 */
#include "bankslip/gbBancos.h"

#include <map>
#include <mutex>

namespace bankslip {

namespace {

struct Registro {
    std::map<std::string, FabricaBanco> porNome;
    // Names in order of registration, which the map, sorted by name, cannot give.
    std::vector<std::string> ordem;
};

Registro& Tabela() {
    static Registro r;
    return r;
}

}  // namespace

bool TgbBancoClasse::Publica(std::string_view operacao) const {
    return operacao == "GetNomeBanco" || operacao == "CalcularDigitoNossoNumero" ||
           operacao == "GetCampoLivreCodigoBarra" || operacao == "FormatarBoleto" ||
           operacao == "GerarRemessa" || operacao == "LerRetorno";
}

void RegistrarBanco(const std::string& nomeClasse, FabricaBanco fabrica) {
    auto& t = Tabela();
    // The first registration of a name wins; a repeated one changes neither the factory nor the
    // order.
    if (t.porNome.emplace(nomeClasse, fabrica).second) t.ordem.push_back(nomeClasse);
}

void RegistrarBancosEmbarcados();  // gbCobBancos.cpp

void RegistrarBancos() {
    static std::once_flag feito;
    std::call_once(feito, RegistrarBancosEmbarcados);
}

std::unique_ptr<TgbBancoClasse> CriarBanco(const std::string& nomeClasse) {
    RegistrarBancos();
    auto& t = Tabela();
    auto it = t.porNome.find(nomeClasse);
    if (it == t.porNome.end()) return nullptr;
    return it->second();
}

std::vector<std::string> BancosRegistrados() {
    RegistrarBancos();
    return Tabela().ordem;
}

std::string Mensagem(std::string_view modelo, const std::vector<std::string>& args) {
    std::string out;
    std::size_t k = 0;
    for (std::size_t i = 0; i < modelo.size(); ++i) {
        // Arguments are used in turn, and placeholders beyond the last one stay as written: "%s:
        // %d" with only "A" gives "A: %d".
        if (modelo[i] == '%' && i + 1 < modelo.size() && (modelo[i + 1] == 's' || modelo[i + 1] == 'd') &&
            k < args.size()) {
            out += args[k++];
            ++i;
        } else {
            out += modelo[i];
        }
    }
    return out;
}

}  // namespace bankslip
