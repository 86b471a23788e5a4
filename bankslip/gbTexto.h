// Text routines shared by the bank rules, the slip forms, the files and the report.
#pragma once
#include <string>
#include <string_view>

namespace bankslip {

// Puts a text into a fixed-width field: upper-cased, trimmed, accented capitals folded to plain
// letters and anything else outside printable ASCII turned into a blank; left-aligned texts are
// cut on the right, right-aligned ones on the left. A fill that is not a digit or an ASCII
// letter pads with blanks.
std::string Formatar(std::string_view texto, int largura, bool esquerda, char preenchimento);
// The same field appended to `destino` (a line being built) instead of a string of its own.
void FormatarEm(std::string& destino, std::string_view texto, int largura, bool esquerda, char preenchimento);

// Applies an edit mask ("!##\.###\.###\/####\-##;0; ") to bare digits. "#" and "0" are input
// positions, "\" makes the next character a literal, any other character is a literal; a leading
// "!" fills the positions from the right.
std::string FormatarMascara(std::string_view mascara, std::string_view texto);

// Everything from the first hyphen or digit 1-9 on; empty when there is none.
std::string TirarZerosEsquerda(std::string_view texto);

// The k characters from position i (from 1); fewer, or none, when the text is shorter.
std::string Copy(std::string_view texto, int i, int k);

// Without leading and trailing blanks and control characters.
std::string Trim(std::string_view texto);

// UTF-8 upper case that also converts Latin-1 accented letters.
std::string UpperCase(std::string_view texto);

// Number of characters of a UTF-8 text.
int Comprimento(std::string_view texto);

}  // namespace bankslip

namespace bankslip {
// Single-byte (Latin-1) form of a UTF-8 text, one byte per character; what has no Latin-1
// form becomes "?". Bank files are positional, so readers and writers work on this form.
std::string ParaLatin1(std::string_view utf8);
std::string DeLatin1(std::string_view latin1);
// Offset of the first byte that breaks UTF-8 (an overlong form, a surrogate, a code point past
// U+10FFFF, a cut sequence), or npos when the bytes are well-formed UTF-8.
std::size_t PosicaoUtf8Invalido(std::string_view bytes);
// Whether every byte is below 0x80 (nothing to convert), read eight bytes at a time.
bool SoAscii(std::string_view bytes);
}  // namespace bankslip
