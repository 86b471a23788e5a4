// Field helpers of the positional bank files: writers refuse values that do not fit a numeric
// field (instead of cutting them), readers never read past a line's end.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "bankslip/gbLinhas.h"
#include "bankslip/gbTitulo.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

namespace bankslip::campos {

// Numeric field (right-aligned, zero fill). A value whose significant characters exceed the
// width raises an error naming the title and the field.
std::string Num(const TgbTitulo& t, std::string_view campo, const std::string& valor, int largura);
// Text field (left-aligned, blank fill); texts longer than the field are cut, as the layouts say.
std::string Alfa(const std::string& valor, int largura);
// Amount in cents, zero-filled; negative amounts or more digits than the width raise.
std::string Valor(const TgbTitulo& t, std::string_view campo, core::Currency v, int largura);
std::string Data6(core::DateTime d);  // ddmmyy
std::string Data8(core::DateTime d);  // ddmmyyyy
std::string Brancos(int n);
std::string Zeros(int n);

// The same fields appended to a line being built: a file of many titles formats millions of
// fields, and a string for each is most of its cost.
void AcrescentarNum(std::string& linha, const TgbTitulo& t, std::string_view campo, std::string_view valor,
                    int largura);
void AcrescentarAlfa(std::string& linha, std::string_view valor, int largura);
void AcrescentarValor(std::string& linha, const TgbTitulo& t, std::string_view campo, core::Currency v,
                      int largura);
void AcrescentarData6(std::string& linha, core::DateTime d);

// A single-byte text fit for a message: control characters as \xNN, the rest as UTF-8.
std::string Visivel(std::string_view latin1);
// A return file's line whose length differs from the header's.
[[noreturn]] void TamanhoDeLinhaInvalido(int numero, std::size_t tamanho, std::size_t cabecalho);

// One line of a return file as its reader sees it: fields by position (from 1) of its
// single-byte form, never past its end. Every failure names the line and the field, and shows a
// value only with its control characters escaped.
class LinhaRetorno {
public:
    // The header (line 1) sets the length every other line must have.
    static LinhaRetorno Cabecalho(const LinhasRetorno& linhas);
    // Line `indice` (from 0); refused, with its number, when its length differs from the header's.
    LinhaRetorno(const LinhasRetorno& linhas, std::size_t indice, const LinhaRetorno& cabecalho);
    LinhaRetorno(const LinhaRetorno& o) : numero_(o.numero_) { Guardar(o.l_); }
    LinhaRetorno& operator=(const LinhaRetorno&) = delete;

    int Numero() const { return numero_; }
    std::size_t Tamanho() const { return l_.size(); }
    std::string Texto(int pos, int len) const;  // as UTF-8
    // The same field without a string of its own (a file of many titles reads millions): the
    // view lasts until the next call on this line.
    std::string_view Campo(int pos, int len) const;
    char Caractere(int pos) const;              // '\0' past the end
    // Optional blanks around digits only; a conversion error otherwise.
    std::int64_t Inteiro(int pos, int len, std::string_view campo) const;
    core::Currency Centavos(int pos, int len, std::string_view campo) const;
    // ddmmyy (a two-digit year above 69 is 19yy) or ddmmyyyy; zeros or blanks mean no date.
    core::DateTime Data6(int pos, std::string_view campo) const;
    core::DateTime Data8(int pos, std::string_view campo) const;

private:
    LinhaRetorno(std::string_view latin1, int numero) : numero_(numero) { Guardar(latin1); }
    void Guardar(std::string_view latin1);
    // The single-byte field, cut at the line's end.
    std::string_view Bytes(int pos, int len) const {
        if (pos < 1 || static_cast<std::size_t>(pos) > l_.size() || len <= 0) return {};
        return l_.substr(pos - 1, static_cast<std::size_t>(len));
    }
    [[noreturn]] void Invalido(int pos, int len, std::string_view campo, const char* oque) const;
    core::DateTime Data(int pos, int len, std::string_view campo) const;
    std::string_view l_;
    // Lines of the CNAB layouts (240 and 400 characters) are kept here; longer ones in `longa_`.
    char curta_[400];
    std::string longa_;
    mutable std::string campo_;
    int numero_;
    bool ascii_ = true;
};

// CNAB 400: the kind of inscription, "01" a person, "02" a company, "03" (read: anything else)
// any other.
std::string Inscricao400(TTipoInscricao tipo);
TTipoInscricao LerInscricao400(std::string_view campo);
// CNAB 400 return detail: the amounts every bank's layout gives at the same positions (document,
// collection expenses, IOF, rebate, discount, interest and other credits, 13 digits each).
void LerValoresRetorno400(const LinhaRetorno& linha, TgbTitulo& t);

}  // namespace bankslip::campos
