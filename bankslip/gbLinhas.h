// The lines of a bank file as a bank's writer appends them. Kept in memory, or, when a
// collection writes its file, each line goes on to the file as it comes (single-byte, CR LF):
// a batch of many titles is never held whole.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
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

}  // namespace bankslip
