// Rotinas: free text and date routines shared by the print layouts, the order list, the price
// release and the registry lookup. No database, no state.
//
// Texts are UTF-8; lengths, widths and positions count characters (code points), so a city
// name with accents lines up in a row-and-column layout like one without.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "platform/core/DateTime.h"

std::string SomenteNumeros(std::string_view texto);
std::string TiraEspacosDireita(std::string_view texto);
std::string TiraEspacosEsquerda(std::string_view texto);
std::string TiraEspacos(std::string_view texto);
std::string ReplicaCaractere(char32_t caractere, int quantidade);
std::string ReplicaTexto(std::string_view texto, int quantidade);

// Pads on the left by (largura - length of the text as given), then appends the text without
// its surrounding blanks: a text with blanks at its ends comes out shorter than the width, and
// a text longer than the width comes back whole.
std::string AlinhaDireita(std::string_view texto, int largura);

// Fits a text to a width by widening its blanks from the left; a longer text is cut, a text
// without a blank comes back unchanged.
std::string JustificaTexto(std::string_view texto, int largura);

// "Janeiro" .. "Dezembro"; empty outside 1..12.
std::string NomeMes(std::uint8_t mes);

struct TDataHoraDecomposta {
    std::uint16_t Ano = 0, Mes = 0, Dia = 0, Hora = 0, Minuto = 0, Segundo = 0, MiliSegundo = 0;
};
TDataHoraDecomposta DecompoeDataHora(core::DateTime dataHora);

core::DateTime PrimeiroDiaMes(core::DateTime data);

// Rounds to `decimais` places with exact halves going to the even neighbour, on the extended
// product: 0.125 gives 0.12, but 0.135 (binary value just above the half) gives 0.14.
double ArredondaDecimais(std::uint8_t decimais, double valor);
