// Translation (the original's language dispatcher and per-form text tables): languages
// 1 Portuguese, 2 Spanish, 3 English. A text table maps a key to its three texts and keeps the
// captions bound to it in step with the active language.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>

#include "platform/ui/Component.h"

namespace ui {

class Control;

enum Language : int { LangPortuguese = 1, LangSpanish = 2, LangEnglish = 3 };
using Texts = std::array<std::string, 3>;  // Portuguese, Spanish, English

// The active language: the current application's (Application::Current), else the process's
// default, which only code outside every plug-in uses. A number outside 1..3 selects Portuguese.
int ActiveLanguage();
void SetActiveLanguage(int language);
// The process's default language, whatever application runs.
int ProcessLanguage();
// The language a component follows: its application's, else the active one.
int LanguageOf(const Component* c);
// Picks the text of a language (Portuguese when that one is empty); without one, the active.
const std::string& Pick(const Texts& texts);
const std::string& Pick(const Texts& texts, int language);
// Every text table takes its language's texts again.
void ApplyTextTables();

// The data module's dispatcher component ("siLangDispatcher_Main"): the language of the
// application that owns it.
class LangDispatcher : public Component {
public:
    using Component::Component;
    std::string ClassName() const override { return "TsiLangDispatcher"; }
    int ActiveLanguage() const { return LanguageOf(this); }
    void SetActiveLanguage(int language);
};

// A form's text table ("siLang_F_DetailGrid5").
class TextTable : public Component {
public:
    TextTable(Component* owner, std::string name);
    ~TextTable() override;
    std::string ClassName() const override { return "TsiLang"; }

    void Add(const std::string& key, Texts texts);
    // The key's text in the active language; an unknown key throws (a programming error).
    const std::string& Text(const std::string& key) const;
    // Keeps the control's caption in the active language from now on.
    void Bind(Control* control, Texts texts);
    // Anything else that follows the language (a menu item, a column title).
    void Bind(std::function<void(const std::string&)> apply, Texts texts);

    void Apply();  // called on every language change

private:
    std::map<std::string, Texts> strings_;
    std::vector<std::pair<std::function<void(const std::string&)>, Texts>> bound_;
};

}  // namespace ui
