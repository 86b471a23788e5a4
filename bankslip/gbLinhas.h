// The lines of a bank file as a bank's writer appends them. Kept in memory, or, when a
// collection writes its file, each line goes on to the file as it comes (single-byte, CR LF):
// a batch of many titles is never held whole.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace bankslip {

class TgbLinhas {
public:
    TgbLinhas() = default;
    TgbLinhas(std::initializer_list<std::string> linhas) : linhas_(linhas), contadas_(linhas_.size()) {}
    // Every line appended goes to `destino` instead of memory.
    explicit TgbLinhas(std::ostream& destino) : destino_(&destino) {}

    void push_back(const std::string& linha);
    void reserve(std::size_t n) {
        if (!destino_) linhas_.reserve(n);
    }
    std::size_t size() const { return contadas_; }
    bool empty() const { return contadas_ == 0; }
    // Starting over is only possible while nothing went to the file yet.
    void clear();
    // The lines kept in memory (none when they went to a file).
    const std::vector<std::string>& Linhas() const { return linhas_; }

private:
    std::ostream* destino_ = nullptr;
    std::vector<std::string> linhas_;
    std::size_t contadas_ = 0;
    std::string latin1_;
};

// Where the lines of a return file come from when they are not a list in memory: the file
// itself, read as its lines are asked for.
class FonteLinhas {
public:
    virtual ~FonteLinhas() = default;
    virtual std::size_t Quantas() const = 0;
    // Line `indice` (from 0) in its single-byte form; the view lasts until the next call, and
    // `auxiliar` may hold it.
    virtual std::string_view Latin1(std::size_t indice, std::string& auxiliar) const = 0;
};

// The lines of a return file as the bank readers take them: a list of UTF-8 texts (what a
// caller hands over) or a source that reads them one by one, so a large file is never held
// whole.
class LinhasRetorno {
public:
    LinhasRetorno(const std::vector<std::string>& linhas) : linhas_(&linhas) {}  // NOLINT: a list is lines
    explicit LinhasRetorno(const FonteLinhas& fonte) : fonte_(&fonte) {}

    std::size_t size() const { return fonte_ ? fonte_->Quantas() : linhas_->size(); }
    bool empty() const { return size() == 0; }
    // Line `indice` (from 0) in its single-byte form; the view lasts until the next call.
    std::string_view Latin1(std::size_t indice, std::string& auxiliar) const;

private:
    const std::vector<std::string>* linhas_ = nullptr;
    const FonteLinhas* fonte_ = nullptr;
};

}  // namespace bankslip
