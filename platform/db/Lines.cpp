/*
 * Keeps an ordered list of strings and runs its owner's hook after an edit. Edits change lines_
 * first and call changed() last, so the hook sees the finished list. NAME=VALUE access is a
 * reading of the same lines, split at the first '=', with no index kept beside them.
 */
#include "platform/db/Lines.h"

#include "platform/core/Exceptions.h"
#include "platform/db/SqlText.h"

namespace db {

// Only the lines are taken; this list keeps its own hook and runs it. Assigning a list to itself
// tells the owner nothing.
Lines& Lines::operator=(const Lines& other) {
    if (this != &other) {
        lines_ = other.lines_;
        changed();
    }
    return *this;
}

const std::string& Lines::operator[](int index) const {
    if (index < 0 || index >= count())
        throw core::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return lines_[index];
}

// The discarded lookup is there for its bounds check, which throws before anything changes.
void Lines::set(int index, std::string line) {
    (void)(*this)[index];
    lines_[index] = std::move(line);
    changed();
}

void Lines::add(std::string line) {
    lines_.push_back(std::move(line));
    changed();
}

// index may equal count(), which appends; operator[] would refuse it.
void Lines::insert(int index, std::string line) {
    if (index < 0 || index > count())
        throw core::Exception("List index out of bounds (" + std::to_string(index) + ")");
    lines_.insert(lines_.begin() + index, std::move(line));
    changed();
}

void Lines::remove(int index) {
    (void)(*this)[index];
    lines_.erase(lines_.begin() + index);
    changed();
}

void Lines::clear() {
    lines_.clear();
    changed();
}

int Lines::indexOf(std::string_view line) const {
    for (int i = 0; i < count(); ++i)
        if (lines_[i] == line) return i;
    return -1;
}

std::string Lines::text() const {
    std::string t;
    for (const auto& l : lines_) {
        t += l;
        t += '\n';
    }
    return t;
}

// A break at the very end adds no line, but one in the middle does: "a\r\n\r\nb" gives "a", "" and
// "b". The hook runs once for the whole text.
void Lines::setText(std::string_view text) {
    lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            break;
        }
        lines_.emplace_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    changed();
}

std::string Lines::joined() const {
    // A line break ends a "--" comment, so lines are kept on their own lines.
    std::string t;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) t += '\n';
        t += lines_[i];
    }
    return t;
}

// A line without '=' is all name, and valueAt gives it an empty value.
std::string Lines::nameAt(int index) const {
    const std::string& l = (*this)[index];
    size_t eq = l.find('=');
    return eq == std::string::npos ? l : l.substr(0, eq);
}

std::string Lines::valueAt(int index) const {
    const std::string& l = (*this)[index];
    size_t eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

// Lines without '=' never match; nullopt means no such name, while "NAME=" gives an empty string.
std::optional<std::string> Lines::value(std::string_view name) const {
    for (int i = 0; i < count(); ++i) {
        size_t eq = lines_[i].find('=');
        if (eq != std::string::npos && SameText(std::string_view(lines_[i]).substr(0, eq), name))
            return lines_[i].substr(eq + 1);
    }
    return std::nullopt;
}

void Lines::setValue(std::string_view name, std::string_view value) {
    std::string line = std::string(name) + "=" + std::string(value);
    for (int i = 0; i < count(); ++i) {
        size_t eq = lines_[i].find('=');
        if (eq != std::string::npos && SameText(std::string_view(lines_[i]).substr(0, eq), name)) {
            set(i, std::move(line));
            return;
        }
    }
    add(std::move(line));
}

void Lines::changed() {
    if (onChange_) onChange_();
}

}  // namespace db
