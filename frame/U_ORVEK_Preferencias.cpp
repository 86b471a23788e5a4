// User preferences: the INI text stored in ORVEK.PREFERENCIA_USUARIO and the private folder
// through which it is read back.
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PrivateDir.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::optional<bool> BooleanText(std::string_view v) {
    if (SameText(v, "True")) return true;
    if (SameText(v, "False")) return false;
    if (v.empty()) return std::nullopt;
    // Numbers read as Booleans too: 0 is false, any other number true.
    std::size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
    if (i == v.size()) return std::nullopt;
    bool zero = true;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') return std::nullopt;
        if (v[i] != '0') zero = false;
    }
    return !zero;
}

}  // namespace

std::string MontaIniPreferencia(const std::vector<PreferenciaCheckBox>& caixas) {
    std::string ini;
    for (const auto& c : caixas) {
        ini += "[" + c.nome + "]\r\n";
        ini += std::string("Checked=") + (c.marcado ? "True" : "False") + "\r\n";
        ini += "\r\n";
    }
    return ini;
}

std::optional<bool> LeIniChecked(std::string_view ini, std::string_view secao) {
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < ini.size()) {
        std::size_t end = ini.find('\n', pos);
        if (end == std::string_view::npos) end = ini.size();
        std::string_view line = Trim(ini.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            inSection = SameText(Trim(line.substr(1, close - 1)), secao);
            continue;
        }
        if (!inSection) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !SameText(Trim(line.substr(0, eq)), "Checked")) continue;
        return BooleanText(Trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::string PastaPreferencias() { return core::UserPreferencesDir() + "/"; }

std::string ArquivoPreferencia(std::string_view nomeFormulario) {
    if (!EhIdentificador(nomeFormulario) || nomeFormulario.find('.') != std::string_view::npos)
        throw core::Exception("Nome de formulário inválido: " + std::string(nomeFormulario));
    return PastaPreferencias() + std::string(nomeFormulario) + ".INI";
}
