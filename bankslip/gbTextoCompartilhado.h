// A text property of the slip data model. A batch holds the same assignor, account and address
// texts in every title, so copies share one buffer and an empty text holds none: a title costs
// one pointer per text instead of a whole string. Reads as a const std::string; assigning a value
// equal to the current one keeps the shared buffer.
#pragma once
#include <atomic>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace bankslip {

class TextoCompartilhado {
public:
    TextoCompartilhado() = default;
    TextoCompartilhado(std::string_view s) { Trocar(s); }  // NOLINT: assigns like a plain text
    TextoCompartilhado(const std::string& s) { Trocar(s); }  // NOLINT
    TextoCompartilhado(std::string&& s) { Trocar(std::move(s)); }  // NOLINT
    TextoCompartilhado(const char* s) { Trocar(std::string_view(s)); }  // NOLINT
    TextoCompartilhado(const TextoCompartilhado& o) noexcept : rep_(o.rep_) { Reter(); }
    TextoCompartilhado(TextoCompartilhado&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
    ~TextoCompartilhado() { Soltar(); }

    TextoCompartilhado& operator=(const TextoCompartilhado& o) noexcept {
        if (rep_ != o.rep_) {
            Soltar();
            rep_ = o.rep_;
            Reter();
        }
        return *this;
    }
    TextoCompartilhado& operator=(TextoCompartilhado&& o) noexcept {
        if (this != &o) {
            Soltar();
            rep_ = std::exchange(o.rep_, nullptr);
        }
        return *this;
    }
    TextoCompartilhado& operator=(std::string_view s) { Trocar(s); return *this; }
    TextoCompartilhado& operator=(const std::string& s) { Trocar(std::string_view(s)); return *this; }
    TextoCompartilhado& operator=(std::string&& s) { Trocar(std::move(s)); return *this; }
    TextoCompartilhado& operator=(const char* s) { Trocar(std::string_view(s)); return *this; }

    const std::string& str() const { return rep_ ? rep_->texto : Vazio(); }
    operator const std::string&() const { return str(); }  // NOLINT: reads like a plain text
    operator std::string_view() const { return str(); }    // NOLINT

    bool empty() const { return rep_ == nullptr; }
    std::size_t size() const { return str().size(); }
    std::size_t length() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    char operator[](std::size_t i) const { return str()[i]; }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return str().substr(pos, n); }
    std::size_t find(std::string_view s, std::size_t pos = 0) const { return str().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const { return str().find(c, pos); }
    TextoCompartilhado& operator+=(std::string_view s) { return *this = str() + std::string(s); }
    void clear() { Soltar(); rep_ = nullptr; }

    // Whether two texts share one buffer (for tests of the sharing itself).
    bool MesmoBuffer(const TextoCompartilhado& o) const { return rep_ == o.rep_; }

    // Hidden friends: found only for a shared text, so they never compete with the standard ones.
    friend bool operator==(const TextoCompartilhado& a, const TextoCompartilhado& b) {
        return a.rep_ == b.rep_ || a.str() == b.str();
    }
    friend bool operator==(const TextoCompartilhado& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const TextoCompartilhado& a, const char* b) { return a.str() == b; }
    friend std::string operator+(const TextoCompartilhado& a, const TextoCompartilhado& b) { return a.str() + b.str(); }
    friend std::string operator+(const TextoCompartilhado& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const TextoCompartilhado& b) { return a + b.str(); }
    friend std::string operator+(const TextoCompartilhado& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const char* a, const TextoCompartilhado& b) { return a + b.str(); }
    friend std::string operator+(const TextoCompartilhado& a, char b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& o, const TextoCompartilhado& t) { return o << t.str(); }

private:
    struct Rep {
        std::atomic<long> usos{1};
        std::string texto;
    };
    static const std::string& Vazio() {
        static const std::string vazio;
        return vazio;
    }
    void Reter() const noexcept {
        if (rep_) rep_->usos.fetch_add(1, std::memory_order_relaxed);
    }
    void Soltar() noexcept {
        if (rep_ && rep_->usos.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep_;
    }
    template <class S>
    void Trocar(S&& s) {
        const std::string_view v(s);
        if (v.empty()) {
            clear();
            return;
        }
        if (rep_ && rep_->texto == v) return;
        if (rep_ && rep_->usos.load(std::memory_order_acquire) == 1) {
            rep_->texto = std::forward<S>(s);
            return;
        }
        auto* novo = new Rep;
        novo->texto = std::forward<S>(s);
        Soltar();
        rep_ = novo;
    }
    Rep* rep_ = nullptr;
};

}  // namespace bankslip
