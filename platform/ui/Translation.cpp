#include "platform/ui/Translation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/QtTranslations.h"

namespace ui {
namespace {

int gLanguage = LangPortuguese;

std::vector<TextTable*>& Tables() {
    static std::vector<TextTable*> tables;
    return tables;
}

}  // namespace

int ProcessLanguage() { return gLanguage; }

int ActiveLanguage() {
    if (Application* app = Application::Current()) return app->Language();
    return gLanguage;
}

void SetActiveLanguage(int language) {
    if (Application* app = Application::Current()) {
        app->SetLanguage(language);
        return;
    }
    gLanguage = (language >= LangPortuguese && language <= LangEnglish) ? language : LangPortuguese;
    UseQtTranslations(gLanguage);
    ApplyTextTables();
}

int LanguageOf(const Component* c) {
    if (Application* app = Application::Of(c)) return app->Language();
    return ActiveLanguage();
}

const std::string& Pick(const Texts& texts, int language) {
    const std::string& t = texts[static_cast<size_t>(language - 1)];
    return t.empty() ? texts[0] : t;
}

const std::string& Pick(const Texts& texts) { return Pick(texts, ActiveLanguage()); }

void ApplyTextTables() {
    for (TextTable* t : std::vector<TextTable*>(Tables())) t->Apply();
}

void LangDispatcher::SetActiveLanguage(int language) {
    if (Application* app = Application::Of(this)) app->SetLanguage(language);
    else ui::SetActiveLanguage(language);
}

TextTable::TextTable(Component* owner, std::string name) : Component(owner, std::move(name)) {
    Tables().push_back(this);
}

TextTable::~TextTable() {
    auto& all = Tables();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TextTable::Add(const std::string& key, Texts texts) { strings_[key] = std::move(texts); }

const std::string& TextTable::Text(const std::string& key) const {
    auto it = strings_.find(key);
    if (it == strings_.end()) throw core::Exception(Name() + ": texto '" + key + "' não existe");
    return Pick(it->second, LanguageOf(this));
}

void TextTable::Bind(Control* control, Texts texts) {
    // The control may die before the table; forget it then.
    auto alive = std::make_shared<bool>(true);
    control->FreeNotification([alive] { *alive = false; });
    Bind([control, alive](const std::string& s) {
        if (*alive) control->SetCaption(s);
    }, std::move(texts));
}

void TextTable::Bind(std::function<void(const std::string&)> apply, Texts texts) {
    apply(Pick(texts, LanguageOf(this)));
    bound_.emplace_back(std::move(apply), std::move(texts));
}

void TextTable::Apply() {
    const int language = LanguageOf(this);
    for (auto& [apply, texts] : bound_) apply(Pick(texts, language));
}

}  // namespace ui
