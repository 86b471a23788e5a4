#include "platform/ui/GridLocalizer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"

namespace ui {
namespace {
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

GridLocalizer& GridLocalizer::For(const Component* c) {
    if (Application* app = Application::Of(c)) return app->Localizer();
    if (Application* app = Application::Current()) return app->Localizer();
    static GridLocalizer standard;
    return standard;
}

bool GridLocalizer::LoadFromFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec))
        throw core::Exception("Não foi possível ler o arquivo de tradução " + path);
    std::vector<std::string> languages;
    std::vector<std::map<std::string, std::string>> texts;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t.front() == '[' && t.back() == ']') {
            languages.push_back(Trim(t.substr(1, t.size() - 2)));
            texts.emplace_back();
            continue;
        }
        // Like an INI reader: a line that says nothing it understands is passed over.
        size_t eq = t.find('=');
        if (eq == std::string::npos || eq == 0 || texts.empty()) continue;
        texts.back()[Trim(t.substr(0, eq))] = t.substr(eq + 1);
    }
    if (in.bad()) throw core::Exception("Não foi possível ler o arquivo de tradução " + path);
    languages_ = std::move(languages);
    texts_ = std::move(texts);
    selected_ = 0;
    active_ = false;
    return true;
}

void GridLocalizer::SelectLanguage(int index) {
    if (languages_.empty()) return;
    selected_ = std::clamp(index, 0, static_cast<int>(languages_.size()) - 1);
}

std::string GridLocalizer::Text(const std::string& key, const std::string& builtIn) const {
    if (!active_ || texts_.empty()) return builtIn;
    const auto& table = texts_[static_cast<size_t>(selected_)];
    auto it = table.find(key);
    return it == table.end() ? builtIn : it->second;
}

}  // namespace ui
