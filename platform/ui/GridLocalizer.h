// The grid localizer: the grid's own texts (empty-grid note, group box hint, menu entries) in
// the language chosen from a translation file. The file is an INI file of ours: one section per
// language, in the file's order, each with key=text lines; ';' starts a comment line.
//
//     [Português]
//     GridNoData=<Não há dados para exibir>
//
// A missing file is not an error (the localizer stays inactive and the built-in texts apply),
// nor is a line that is neither a section, a comment nor key=text (it is skipped); an unreadable
// file is.
//
// Each plug-in's application object has its own localizer (Application::Localizer), which its
// grids read.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace ui {

class Component;

class GridLocalizer {
public:
    // The localizer a component's grids read: its application's, else the current
    // application's, else the process's default one (code outside every plug-in).
    static GridLocalizer& For(const Component* c);

    // false when the file does not exist; throws core::Exception when it cannot be read.
    bool LoadFromFile(const std::string& path);
    // Selects a language by its 0-based position in the file (the last one when there are fewer).
    void SelectLanguage(int index);
    void Activate() { active_ = !languages_.empty(); }
    void Deactivate() { active_ = false; }
    bool Active() const { return active_; }
    const std::vector<std::string>& Languages() const { return languages_; }

    // The text of a key in the selected language, or the built-in text when inactive or absent.
    std::string Text(const std::string& key, const std::string& builtIn) const;

private:
    std::vector<std::string> languages_;
    std::vector<std::map<std::string, std::string>> texts_;
    int selected_ = 0;
    bool active_ = false;
};

}  // namespace ui
