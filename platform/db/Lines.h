// A list of text lines (the original's string list) as queries hold their SQL and databases
// their NAME=VALUE parameters. Screens rewrite marker lines through these operations; the
// owner hears every change (a query closes and re-reads its parameters).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Lines {
public:
    Lines() = default;
    Lines(std::initializer_list<std::string> lines) : lines_(lines) {}
    Lines(const Lines& other) : lines_(other.lines_) {}  // the owner's hook is not copied
    Lines& operator=(const Lines& other);

    int count() const { return static_cast<int>(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](int index) const;
    void set(int index, std::string line);
    void add(std::string line);
    void insert(int index, std::string line);
    void remove(int index);  // the original's Delete
    void clear();
    int indexOf(std::string_view line) const;  // exact line, -1 when absent

    // All lines, each followed by a line break (the original's Text); setText splits on
    // "\r\n", "\n" or "\r".
    std::string text() const;
    void setText(std::string_view text);
    // Lines joined by a blank: what goes to the database (line breaks are kept inside quotes).
    std::string joined() const;

    // NAME=VALUE access: the first line whose name matches without regard to case.
    std::optional<std::string> value(std::string_view name) const;
    void setValue(std::string_view name, std::string_view value);  // replaces the first or adds
    std::string nameAt(int index) const;
    std::string valueAt(int index) const;

    const std::vector<std::string>& lines() const { return lines_; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    // Runs after every change; one owner only.
    void setOnChange(std::function<void()> hook) { onChange_ = std::move(hook); }

private:
    void changed();

    std::vector<std::string> lines_;
    std::function<void()> onChange_;
};

}  // namespace db
