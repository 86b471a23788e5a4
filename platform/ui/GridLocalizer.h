// The grid localizer: the grid's own texts (empty-grid note, group box hint, menu entries) in
// the language chosen from a translation file. The file is an INI file of ours: one section per
// language, in the file's order, each with key=text lines; ';' starts a comment line.
//
//     [Português]
//     GridNoData=<Não há dados para exibir>
//
// A missing file is not an error (the localizer stays inactive and the built-in texts apply); an
// unreadable or malformed one is.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace ui {

class GridLocalizer {
public:
    // The process's localizer, which every grid reads.
    static GridLocalizer& Instance();

    // false when the file does not exist; throws core::Exception when it cannot be read or
    // holds a line that is neither a section, a comment nor key=text.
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
