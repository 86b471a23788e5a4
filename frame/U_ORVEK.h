// U_ORVEK: routines on the current session (user, company, server clock, one-value lookups,
// the configuration row, sequences, the key lists of ORVEK.CLAUSULA_IN, user preferences) and
// a few text helpers that every screen shares. Each routine that needs a query creates its own
// on "Data_Base" (the host's session once DBSync has run) and frees it before returning; none
// opens a transaction or commits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "platform/core/Currency.h"
#include "platform/core/Variant.h"

// --- Text and query text -------------------------------------------------------------------

// Replaces every occurrence left to right; inserted text is not scanned again; an empty old
// part leaves the text unchanged.
std::string SubstituiTexto(std::string_view texto, std::string_view antigo, std::string_view novo);

// Each line trimmed and followed by one blank, joined, the whole trimmed.
std::string JuntaLinhas(std::string_view texto);

// The user's temporary folder, with its trailing separator.
std::string RetornaDiretorioTemporario();

// The integer part, plus one when the fraction is half or more: negative amounts drop their
// fraction (2.5 -> 3, -1.5 -> -1, -1.7 -> -1).
std::int64_t ArredondaInteiro(core::Currency valor);

core::Variant IIf(const core::Variant& condicao, const core::Variant& seVerdadeiro,
                  const core::Variant& seFalso);

// --- Identifiers spliced into SQL ----------------------------------------------------------

// Table, column and sequence names reach SQL as text, so they are checked first: letters,
// digits, _ $ # and the dot between schema and name. A column list ("A, B") is a list of such
// names separated by commas.
bool EhIdentificador(std::string_view nome);
bool EhListaIdentificadores(std::string_view nomes);
// Throws core::Exception "Nome inválido para <papel>: <nome>" when the check fails.
void ExigeIdentificador(std::string_view nome, std::string_view papel);
void ExigeListaIdentificadores(std::string_view nomes, std::string_view papel);

// --- Key lists of ORVEK.CLAUSULA_IN --------------------------------------------------------

// The insert statement for a value of the given type (its column: NUMERO for numbers, DATA for
// dates, CARACTER for texts); throws "Tipo de dado inválido!" for any other type.
std::string ComandoInsereClausulaIn(const core::Variant& valor);

// --- User preferences (INI text of check boxes) --------------------------------------------

struct PreferenciaCheckBox {
    std::string nome;
    bool marcado = false;
};

// One section per check box, key "Checked", value "True" or "False".
std::string MontaIniPreferencia(const std::vector<PreferenciaCheckBox>& caixas);

// The "Checked" value of a section of an INI text (sections and keys without regard to case);
// nullopt when the section or key is missing or the value is not a Boolean text.
std::optional<bool> LeIniChecked(std::string_view ini, std::string_view secao);

// The folder where a user's preference files go: private to the user (created owner-only),
// never a predictable name in a shared temporary folder. Throws when it cannot be made so.
std::string PastaPreferencias();
// PastaPreferencias() + form name + ".INI"; the form name must be a plain name.
std::string ArquivoPreferencia(std::string_view nomeFormulario);
