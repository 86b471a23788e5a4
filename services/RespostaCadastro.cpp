/*
 * Reads registry answers by plain substring search rather than with an XML parser;
 * RespostaDecisiva combines the other routines, taking the status first and then the situation of
 * each block.
 */
#include "services/RespostaCadastro.h"

std::string ValorTagCadastro(const std::string& tag, const std::string& xml) {
    const std::string abre = "<" + tag + ">", fecha = "</" + tag + ">";
    const size_t i = xml.find(abre);
    const size_t f = xml.find(fecha);
    // A closing tag ahead of the opening one gives empty; without this test the unsigned length
    // below would wrap around.
    if (i == std::string::npos || f == std::string::npos || f < i + abre.size()) return {};
    return xml.substr(i + abre.size(), f - i - abre.size());
}

std::vector<std::string> BlocosCadastroResposta(const std::string& xml) {
    std::vector<std::string> blocos;
    size_t de = 0;
    for (;;) {
        const size_t abre = xml.find("<infCad>", de);
        if (abre == std::string::npos) break;
        const size_t fecha = xml.find("</infCad>", abre + 8);
        if (fecha == std::string::npos) break;
        blocos.push_back(xml.substr(abre + 8, fecha - abre - 8));
        de = fecha + 9;
    }
    return blocos;
}

int SituacaoCadastro(const std::string& cSit) {
    if (cSit.size() != 1 || cSit[0] < '0' || cSit[0] > '9') return 9;
    return cSit == "1" ? 0 : 1;
}

bool RespostaDecisiva(const std::string& xml) {
    const std::string status = ValorTagCadastro("cStat", xml);
    if (status.empty()) return false;
    // Another status decides alone; 111 and 112 need a block with a one-digit cSit, so "10" or an
    // empty one does not count.
    if (status != "111" && status != "112") return true;
    for (const std::string& bloco : BlocosCadastroResposta(xml))
        if (SituacaoCadastro(ValorTagCadastro("cSit", bloco)) != 9) return true;
    return false;
}
