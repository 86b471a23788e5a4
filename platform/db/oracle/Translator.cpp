// The translation of one Oracle statement into SQLite's dialect: Translate runs the passes in
// order; each family of constructs has its own file (Translate*.cpp), sharing TranslatorDetail.h.
#include "platform/db/oracle/Translator.h"

#include <algorithm>
#include <array>
#include <string_view>
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/TranslatorDetail.h"

namespace db::oracle {
namespace detail {

// IsSchema compares against these names byte for byte, so they stay upper case. The count in the
// type must follow the list: a count larger than the list leaves empty entries, and IsSchema would
// then accept an empty name.
constexpr std::array<std::string_view, 10> kSchemas{"ORVEK",     "ORVEK_VEN", "ORVEK_FIN", "ORVEK_MAT", "ORVEK_FIS",
                                                    "ORVEK_PCP", "ORVEK_RH",  "ORVEK_PEC", "ORVEK_NFE", "ORVEK_FRO"};

// Tokens made by these three helpers carry offset 0, so their offset says nothing about a place in
// the source statement.
Token word(std::string text) { return Token{TokenKind::Word, std::move(text), 0}; }
Token sym(std::string text) { return Token{TokenKind::Symbol, std::move(text), 0}; }
Token space() { return Token{TokenKind::Space, " ", 0}; }

bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted; }

// Identifiers are written back upper case so result columns carry Oracle's names.
Token nameToken(const std::string& name, bool quoted) {
    // A name that is empty or holds #, a quote or a space cannot stand as a bare word in the
    // output, so it is quoted even when the statement did not quote it: ITEM# comes out as
    // "ITEM#", PEDIDO stays PEDIDO.
    bool plain = !name.empty() && name.find_first_of("#\" ") == std::string::npos;
    if (plain && !quoted) return word(name);
    return Token{TokenKind::Quoted, "\"" + name + "\"", 0};
}

}  // namespace detail

using namespace detail;

namespace {

// Oracle's limit on a literal in SQL, and a nesting depth past which a statement is refused
// rather than run through every rewrite (and SQLite's parser) recursively.
constexpr std::size_t kMaxLiteral = 4000;
constexpr int kMaxParentheses = 200;

// Runs before the rewriting passes, because the nesting limit is there to keep them from recursing
// too deep.
void checkLimits(const Tokens& t, const Ctx& ctx) {
    int depth = 0;
    for (const auto& k : t) {
        // The raw text includes its two quotes, so up to 4002 bytes it cannot hold a value over
        // 4000. Only longer texts are decoded, since doubled quotes can still bring the value
        // under the limit.
        if (k.kind == TokenKind::String && k.text.size() > kMaxLiteral + 2 && k.stringValue().size() > kMaxLiteral)
            throw OraError(1704, "string literal too long");
        // The depth rises only on an opening parenthesis, so 200 open at once pass and the 201st
        // is refused.
        if (k.isSymbol("(") && ++depth > kMaxParentheses)
            throw Unsupported("nesting deeper than " + std::to_string(kMaxParentheses) + " parentheses", ctx.tag);
        if (k.isSymbol(")")) --depth;
    }
}

}  // namespace

bool IsSchema(std::string_view upperName) {
    return std::find(kSchemas.begin(), kSchemas.end(), upperName) != kSchemas.end();
}

// Joins the parts as they come; unlike StoredRoutineName it does not change case, so the caller
// passes upper-case names.
std::string StoredName(std::string_view schema, std::string_view object) {
    return std::string(schema) + "__" + std::string(object);
}

std::string StoredRoutineName(std::string_view qualified) {
    std::string out;
    // Each dot becomes two underscores, however many parts there are: "orvek.pkg.f" gives
    // "ORVEK__PKG__F" after the upper-casing below.
    for (char c : qualified) out += c == '.' ? std::string("__") : std::string(1, c);
    return Upper(out);
}

core::DatabaseError Unsupported(std::string_view construct, std::string_view tag) {
    std::string text = "unimplemented feature: " + std::string(construct);
    text += tag.empty() ? std::string(" (statement without program tag)") : " in " + std::string(tag);
    return OraError(3001, text);
}

// Looks at i itself first, so a caller that wants the token after i passes i + 1. Returns t.size()
// when only trivia is left, which callers must test before indexing.
std::size_t NextSig(const std::vector<Token>& t, std::size_t i) {
    while (i < t.size() && t[i].isTrivia()) ++i;
    return i;
}

// Looks strictly before i, so passing t.size() finds the last significant token. The test precedes
// the decrement, which keeps the unsigned index from being used once it has passed zero.
std::size_t PrevSig(const std::vector<Token>& t, std::size_t i) {
    while (i-- > 0)
        if (!t[i].isTrivia()) return i;
    return npos;
}

// `open` must be the index of an opening parenthesis: the depth starts at zero there and the match
// is where it returns to zero. In "(a(b)c)" the depth goes 1, 2, 1, 0, so the last token is
// returned, not the inner one.
std::size_t MatchClose(const std::vector<Token>& t, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")") && --depth == 0) return i;
    }
    throw OraError(907, "missing right parenthesis");
}

// Leading parentheses are skipped, so "(SELECT ...) UNION ..." is a Query. The verb is stored
// before the kind is decided, so the caller has it even when the statement is then refused.
StatementKind Classify(const std::vector<Token>& t, std::string* verb) {
    std::size_t f = NextSig(t, 0);
    while (f < t.size() && t[f].isSymbol("(")) f = NextSig(t, f + 1);
    if (f >= t.size()) throw OraError(900, "invalid SQL statement");
    std::string v = Upper(t[f].text);
    if (verb) *verb = v;
    std::size_t n = NextSig(t, f + 1);
    std::string second = n < t.size() ? Upper(t[n].text) : "";
    if (v == "SELECT" || v == "WITH") return StatementKind::Query;
    if (v == "INSERT" || v == "UPDATE" || v == "DELETE") return StatementKind::Dml;
    if (v == "MERGE") return StatementKind::Merge;
    if (v == "BEGIN" || v == "DECLARE") return StatementKind::Block;
    if (v == "COMMIT") return StatementKind::Commit;
    if (v == "ROLLBACK") return StatementKind::Rollback;
    if (v == "SAVEPOINT") return StatementKind::Savepoint;
    if (v == "SET" && second == "ROLE") return StatementKind::SetRole;
    if (v == "ALTER" && second == "SESSION") return StatementKind::AlterSession;
    // Sequences and users must be tested before the general CREATE and DROP below, which would
    // take them as Ddl. DROP SEQUENCE has no test of its own and does end up as Ddl.
    if (v == "CREATE" && second == "SEQUENCE") return StatementKind::CreateSequence;
    if ((v == "CREATE" || v == "ALTER" || v == "DROP") && second == "USER") return StatementKind::User;
    if (v == "CREATE" || v == "DROP" || (v == "ALTER" && second == "TABLE")) return StatementKind::Ddl;
    throw OraError(900, "invalid SQL statement (" + v + ")");
}

Translation Translate(std::string_view oracleSql, const Catalog& catalog) {
    Tokens tokens = Tokenize(oracleSql);
    Translation tr;
    tr.tag = ProgramTag(tokens);
    tr.kind = Classify(tokens, &tr.verb);
    // The other kinds return with the kind, verb and tag set and sql empty; a caller must look at
    // the kind before using sql.
    if (tr.kind != StatementKind::Query && tr.kind != StatementKind::Dml && tr.kind != StatementKind::Ddl) return tr;
    // A stored routine or trigger: its body is PL/SQL, read by the engine when it runs.
    if (tr.kind == StatementKind::Ddl && tr.verb == "CREATE") {
        std::size_t k = NextSig(tokens, NextSig(tokens, 0) + 1);
        // The inner call lands on REPLACE and the outer one on the word after it, so k ends on the
        // object type or on an editioning word.
        if (k < tokens.size() && tokens[k].is("OR")) k = NextSig(tokens, NextSig(tokens, k + 1) + 1);
        if (k < tokens.size() && (tokens[k].is("EDITIONABLE") || tokens[k].is("NONEDITIONABLE"))) k = NextSig(tokens, k + 1);
        if (k < tokens.size() && (tokens[k].is("PROCEDURE") || tokens[k].is("FUNCTION") || tokens[k].is("TRIGGER"))) return tr;
    }
    // SQLite cannot add a constraint to a table it has: it is declared in CREATE TABLE.
    if (tr.kind == StatementKind::Ddl && tr.verb == "ALTER") {
        // Works on neighbouring significant tokens, so comments or line breaks between ADD and the
        // next word do not hide the pair.
        const auto sig = significantTokens(tokens);
        for (std::size_t k = 0; k + 1 < sig.size(); ++k) {
            const Token& next = tokens[sig[k + 1]];
            if (tokens[sig[k]].is("ADD") && (next.is("CONSTRAINT") || next.is("PRIMARY") || next.is("UNIQUE") || next.is("FOREIGN") ||
                                              next.is("CHECK")))
                throw Unsupported("ALTER TABLE ... ADD CONSTRAINT", tr.tag);
        }
    }
    // A trailing ";" is allowed on a statement, as SQL*Plus scripts write it.
    std::size_t last = PrevSig(tokens, tokens.size());
    if (last != npos && tokens[last].isSymbol(";")) tokens.erase(tokens.begin() + static_cast<long>(last));
    Ctx ctx{catalog, tr.tag};
    checkLimits(tokens, ctx);
    if (tr.kind == StatementKind::Query) {
        takeForUpdate(tokens, tr);
        addColumnAliases(tokens);
    }
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) expandGroupingSets(tokens, tr.tag);
    rewriteExtract(tokens, ctx);
    // From here on the passes work on t, with names in their stored form; the earlier ones saw the
    // names as written.
    Tokens t = rewriteNames(tokens, ctx);
    oneNextvalPerRow(t);
    if (tr.kind == StatementKind::Query) checkSequenceUse(t);
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) checkGrouping(t);
    rewriteOuterJoins(t, ctx);
    rewriteTrimFrom(t);
    rewriteQuantified(t, ctx);
    if (tr.kind == StatementKind::Ddl) {
        primaryKeysNotNull(t);
        integerKeysAsRowIds(t);
    }
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) rewriteDecodeBetween(t);
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) decodeAsText(t);
    addDeleteFrom(t);
    fixDmlAliases(t);
    if (tr.kind == StatementKind::Dml) {
        dropDefaultValues(t, catalog, tr.tag);
        convertBinds(t, catalog);
        enforceColumnTypes(t, catalog);
    }
    rewriteListagg(t, ctx);
    rewriteRatioToReport(t);
    rewriteRownum(t, ctx);
    if (tr.kind != StatementKind::Ddl) addNullOrdering(t);
    // The passes that need column types reach this object through the thread-local tDates. It
    // lives on this stack frame, so Reset clears the pointer on return and on a throw; being
    // declared later, Reset is destroyed before `dates`.
    DateContext dates{&catalog, {}};
    collectTables(t, dates);
    tDates = &dates;
    struct Reset {
        ~Reset() { tDates = nullptr; }
    } reset;
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) {
        convertComparedBinds(t);
        convertComparedOperands(t);
        exactOrderComparisons(t);
        exactBetween(t);
        positiveFiltersLikely(t);
        typeNvlDefaults(t);
    }
    rewriteDateText(t);
    rewriteConcat(t);
    if (tr.kind == StatementKind::Query) {
        // The three vectors grow together, so one index reads the same result column in each. The
        // kinds are taken before the arithmetic and comparison passes below change the
        // expressions.
        for (const auto& c : resultColumns(t, catalog)) {
            tr.dateColumns.push_back(c.kind == 'D');
            tr.columnKinds.push_back(c.kind);
            tr.columnBinds.push_back(c.bind);
        }
    }
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) {
        exactNumberOrdering(t);
        negateBySubtraction(t);
        rewriteArithmetic(t);
        checkScalarSubqueries(t);
        nullSafeEquality(t);
        evaluateChosenOnly(t);
    }
    if (tr.kind == StatementKind::Dml) readConsistentUpdate(t);
    rewriteLongLiterals(t);
    tr.sql = Join(t, 0, t.size());
    return tr;
}

}  // namespace db::oracle
