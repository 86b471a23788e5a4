// U_ORVEK: routines on the current session (user, company, server clock, one-value lookups,
// the configuration row, sequences, the key lists of ORVEK.CLAUSULA_IN, user preferences) and
// a few text helpers that every screen shares. Each routine that needs a query creates its own
// on "Data_Base" (the host's session once DBSync has run) and frees it before returning; none
// opens a transaction or commits.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "platform/db/Params.h"

class QImage;
namespace db {
class DataSet;
class Query;
}  // namespace db
namespace ui {
class Control;
}  // namespace ui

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
// That column's name alone, with the same refusal.
std::string ColunaClausulaIn(const core::Variant& valor);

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

// --- Session and lookups (each with its own query on "Data_Base") --------------------------

// The connection parameters the host left in ORVEK.ORVEK_SESSION (rows named "*BDE*..."), as
// NAME=VALUE lines in N_VALUE order; deletes those rows without committing.
std::string LeParametrosSessao();

std::string RetornaUsuario();
std::int64_t RetornaCodigoUsuario();
core::Variant RetornaEmpresa();
// "<Todas>" for a code <= 0 (no query); the company's name in upper case; empty when unknown.
std::string RetornaNomeEmpresa(double empresa);
// The current company's logo; nullptr when there is none or anything fails.
std::unique_ptr<QImage> RetornaLogotipoEmpresa();
core::DateTime RetornaDataServidor();

// The first column of the first row of "SELECT column FROM table WHERE keyColumn = :1" (and
// "AND (condition)" on a second line when given); Null when there is no row. The key goes as
// its text form. Table and column names must be identifiers (checked before any SQL runs);
// the condition is written by the calling code, never from typed text.
core::Variant RetornaValorCampo(const std::string& tabela, const std::string& coluna,
                                const std::string& colunaChave, const core::Variant& chave,
                                const std::string& condicao = {});
// The same statement (the column argument may list several columns), the key bound as it is;
// for a row, one parameter per column holding its value as text (null as empty text);
// nullptr when there is no row.
std::unique_ptr<db::Params> RetornaRegistro(const std::string& tabela, const std::string& colunas,
                                            const std::string& colunaChave, const core::Variant& chave,
                                            const std::string& condicao = {});
// Named values for a statement's binds, each name bound as it is written in the statement.
using ValoresParametros = std::vector<std::pair<std::string, core::Variant>>;
// The first column of the first row of a query on "Data_Base", every value bound; an empty
// value when there is no row.
core::Variant ValorConsulta(const std::string& sql, const ValoresParametros& valores);
// Runs a statement or block on "Data_Base" with every value bound.
void ExecutaComando(const std::string& sql, const ValoresParametros& valores);
// The column of the one row of ORVEK.CONFIG_ORVEK; Null when the table has no row.
core::Variant RetornaConfiguracao(const std::string& coluna);
// ATIVA of the entity (0 when there is none).
int EntidadeAtiva(double idEntidade);
// True for category 0 or an active category; otherwise tells the user why and gives false.
bool CategoriaPedidoAtiva(double categoria);
// The next value of a sequence; any failure raises "Sequence <name> não existe!".
double ProximaSequencia(const std::string& sequencia);

// --- Key lists of ORVEK.CLAUSULA_IN (statements run at once, no commit) --------------------

void LimpaClausulaIn(int chave);
// Integer, real and currency values go to NUMERO, dates to DATA, texts to CARACTER, each bound
// with its type; any other type raises "Tipo de dado inválido!" before anything runs.
void InsereClausulaIn(int chave, const core::Variant& valor);
// The same for a whole list, a few hundred values per statement, stored as one by one would
// store them; every value's type is checked before anything runs.
void InsereClausulaIn(int chave, const std::vector<core::Variant>& valores);

// Applies SubstituiTexto to each line of the query's SQL.
void SubstituiTextoSQL(db::Query& query, std::string_view antigo, std::string_view novo);

// --- Screens and records -------------------------------------------------------------------

// Edits become read-only (or editable), buttons, check boxes, radio groups, date edits, lookup
// combos and grids disabled (or enabled), at any depth below the container.
void HabilitaControles(ui::Control* container, bool habilita);
// Whether the current record has a field changed since it went into editing (inserting: a
// field that is not null); false for a missing, closed or empty dataset.
bool RegistroAlterado(const db::DataSet* query);

// The check boxes of a group box (any depth) as the user's preference for the form.
void GravaPreferenciaUsuario(const std::string& nomeFormulario, ui::Control* grupo);
void CarregaPreferenciaUsuario(const std::string& nomeFormulario, ui::Control* grupo);
