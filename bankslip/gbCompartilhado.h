// A sub-object of a title (the assignor, the payer, an account) that copies share: a batch of
// titles carries one assignor and, for every payer, the same empty account, so a title costs one
// pointer for each instead of the whole record. Reading through a const handle never copies; the
// first change through a shared handle gives this holder its own copy. A reference taken through
// a non-const handle is the holder's own only until the holder is copied (a title added to a
// list): take it again after that.
#pragma once
#include <atomic>
#include <utility>

namespace bankslip {

template <class T>
class Compartilhado {
public:
    // Every default handle shares one default-built object until it is changed.
    Compartilhado() noexcept : b_(Padrao()) { Reter(); }
    Compartilhado(const Compartilhado& o) noexcept : b_(o.b_) { Reter(); }
    ~Compartilhado() { Soltar(); }
    Compartilhado& operator=(const Compartilhado& o) noexcept {
        if (b_ != o.b_) {
            o.Reter();
            Soltar();
            b_ = o.b_;
        }
        return *this;
    }

    const T& operator*() const { return b_->valor; }
    const T* operator->() const { return &b_->valor; }
    T& operator*() { return Editar(); }
    T* operator->() { return &Editar(); }
    const T& Ler() const { return b_->valor; }
    // This holder's own object, copied first when others share it.
    T& Editar() {
        if (b_->usos.load(std::memory_order_acquire) != 1) {
            auto* novo = new Bloco{{1}, b_->valor};
            Soltar();
            b_ = novo;
        }
        return b_->valor;
    }

    bool MesmoObjeto(const Compartilhado& o) const { return b_ == o.b_; }
    friend bool operator==(const Compartilhado& a, const Compartilhado& b) {
        return a.b_ == b.b_ || a.b_->valor == b.b_->valor;
    }
    // Shares `o`'s object when both hold equal values, so a batch keeps one of each.
    void CompartilharSeIgual(const Compartilhado& o) {
        if (b_ != o.b_ && b_->valor == o.b_->valor) *this = o;
    }

private:
    struct Bloco {
        std::atomic<long> usos;
        T valor;
    };
    static Bloco* Padrao() {
        // Never freed: the first holder's reference keeps it above one for ever.
        static Bloco* padrao = new Bloco{{1}, T()};
        return padrao;
    }
    void Reter() const noexcept { b_->usos.fetch_add(1, std::memory_order_relaxed); }
    void Soltar() noexcept {
        if (b_->usos.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b_;
    }
    Bloco* b_;
};

}  // namespace bankslip
