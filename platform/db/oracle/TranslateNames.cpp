// Names, pseudo-columns and literals: schema-qualified names to the stored names, SYSDATE,
// USER, DUAL, sequences (one NEXTVAL per row), and the literals SQLite reads otherwise.
#include "platform/db/oracle/TranslatorDetail.h"

#include <map>
#include <set>
#include "platform/db/oracle/OraError.h"

namespace db::oracle::detail {

// ---- names, pseudo-columns, literals ----------------------------------------------------

// A schema-qualified table in a FROM list (after FROM, JOIN or a comma, but not DELETE FROM)
// followed by no alias of its own.
bool needsBareAlias(const Tokens& in, std::size_t prev, std::size_t next) {
    if (prev == npos) return false;
    if (in[prev].is("FROM")) {
        std::size_t pp = PrevSig(in, prev);
        if (pp != npos && in[pp].is("DELETE")) return false;
    } else if (!in[prev].is("JOIN") && !in[prev].isSymbol(",")) {
        return false;
    }
    if (next >= in.size()) return true;
    const Token& t = in[next];
    if (t.isSymbol(",") || t.isSymbol(")") || t.isSymbol(";")) return true;
    if (t.kind != TokenKind::Word) return false;
    static constexpr const char* kFollowers[] = {"WHERE", "JOIN",  "LEFT",   "RIGHT", "INNER",   "FULL",  "CROSS",
                                                 "ON",    "GROUP", "ORDER",  "UNION", "HAVING",  "MINUS", "INTERSECT",
                                                 "EXCEPT", "NATURAL", "OUTER", "FOR",  "CONNECT", "START", "LIMIT"};
    for (const char* k : kFollowers)
        if (t.is(k)) return true;
    return false;
}

// The table an UPDATE or DELETE writes, named again further on as `bare.COL` (a correlated
// subquery naming the outer table): the bare name becomes its alias, as Oracle resolves it.
bool dmlTargetNamedAgain(const Tokens& in, std::size_t prev, std::size_t next, const std::string& bare) {
    if (prev == npos) return false;
    bool target = in[prev].is("UPDATE") || in[prev].is("DELETE");
    if (!target && in[prev].is("FROM")) {
        std::size_t pp = PrevSig(in, prev);
        target = pp != npos && in[pp].is("DELETE");
    }
    if (!target) return false;
    if (next < in.size() && !in[next].is("SET") && !in[next].is("WHERE") && !in[next].isSymbol(";")) return false;
    for (std::size_t k = next; k + 1 < in.size(); ++k)
        if (isName(in[k]) && in[k].name() == bare && in[k + 1].isSymbol(".") && (k == 0 || !in[k - 1].isSymbol(".")))
            return true;
    return false;
}

// A name where a table goes: after FROM, JOIN, INTO, UPDATE, DELETE (without FROM), USING,
// TABLE, REFERENCES, INDEX ... ON, or a comma of a FROM list.
bool isTablePosition(const Tokens& in, std::size_t prev) {
    if (prev == npos) return false;
    const Token& p = in[prev];
    if (p.is("FROM") || p.is("JOIN") || p.is("INTO") || p.is("UPDATE") || p.is("USING") || p.is("TABLE") || p.is("DELETE") ||
        p.is("REFERENCES"))
        return true;
    if (p.is("ON")) {
        std::size_t n = PrevSig(in, prev), idx = n == npos ? npos : PrevSig(in, n);
        return idx != npos && in[idx].is("INDEX");
    }
    if (!p.isSymbol(",")) return false;
    int depth = 0;
    for (std::size_t k = prev; k-- > 0;) {
        if (in[k].isSymbol(")")) ++depth;
        else if (in[k].isSymbol("(")) {
            if (depth == 0) return false;
            --depth;
        } else if (depth == 0 && (in[k].is("SELECT") || in[k].is("WHERE") || in[k].is("SET") || in[k].is("BY") || in[k].is("VALUES")))
            return false;
        else if (depth == 0 && in[k].is("FROM")) return true;
    }
    return false;
}

Tokens rewriteNames(const Tokens& in, const Ctx& ctx) {
    const std::string userSchema = ctx.catalog.userSchema();
    Tokens out;
    std::set<std::size_t> drop;  // closing parentheses of TABLE( ... ) to leave out
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        if (drop.count(i)) continue;
        if (t.kind == TokenKind::String) {
            out.push_back(t.text == "''" ? word("NULL") : t);
            continue;
        }
        if (t.kind == TokenKind::Bind) {
            out.push_back(Token{TokenKind::Bind, BindText(t.name()), t.offset});
            continue;
        }
        if (!isName(t)) {
            out.push_back(t);
            continue;
        }
        std::size_t p = PrevSig(in, i);
        if (p != npos && in[p].isSymbol(".")) {  // member of a chain already handled
            out.push_back(t.kind == TokenKind::Word ? word(t.name()) : t);
            continue;
        }
        if (t.is("TABLE")) {
            std::size_t open = NextSig(in, i + 1);
            if (open < in.size() && in[open].isSymbol("(")) {
                std::size_t close = MatchClose(in, open);
                drop.insert(close);
                i = open;
                continue;
            }
        }
        if (t.kind == TokenKind::Word) {
            if (t.is("CONNECT") || t.is("PRIOR")) throw Unsupported("hierarchical query (" + t.name() + ")", ctx.tag);
            if (t.is("MINUS")) { out.push_back(word("EXCEPT")); continue; }
            if (t.is("DATE")) {
                std::size_t n = NextSig(in, i + 1);
                if (n < in.size() && in[n].kind == TokenKind::String) {
                    out.push_back(word("TO_DATE"));
                    out.push_back(sym("("));
                    out.push_back(in[n]);
                    out.push_back(sym(","));
                    out.push_back(Token{TokenKind::String, "'YYYY-MM-DD'", 0});
                    out.push_back(sym(")"));
                    i = n;
                    continue;
                }
            }
            // TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.FF]': a date to the second (fractions dropped).
            if (t.is("TIMESTAMP")) {
                std::size_t n = NextSig(in, i + 1);
                if (n < in.size() && in[n].kind == TokenKind::String) {
                    std::string v = in[n].stringValue();
                    v = v.substr(0, v.find('.'));
                    out.insert(out.end(), {word("TO_DATE"), sym("("), Token{TokenKind::String, "'" + v + "'", 0}, sym(","),
                                           Token{TokenKind::String, "'YYYY-MM-DD HH24:MI:SS'", 0}, sym(")")});
                    i = n;
                    continue;
                }
            }
        }
        // Gather the dotted chain a.b.c (dots written without blanks, as the statements do).
        std::vector<std::string> parts{t.name()};
        std::vector<bool> quoted{t.kind == TokenKind::Quoted};
        std::size_t j = i;
        while (j + 2 < in.size() && in[j + 1].isSymbol(".") && isName(in[j + 2])) {
            j += 2;
            parts.push_back(in[j].name());
            quoted.push_back(in[j].kind == TokenKind::Quoted);
        }
        std::size_t after = NextSig(in, j + 1);
        bool callFollows = after < in.size() && in[after].isSymbol("(");
        std::size_t n = parts.size();
        auto emitCall = [&](const std::string& stored) {
            out.push_back(word(stored));
            if (!callFollows) {
                out.push_back(sym("("));
                out.push_back(sym(")"));
            }
        };
        if (n >= 2 && !quoted.back() && (parts.back() == "NEXTVAL" || parts.back() == "CURRVAL")) {
            std::string seq = n >= 3 && IsSchema(parts[0]) ? StoredName(parts[0], parts[1]) : parts[n - 2];
            out.push_back(word(parts.back() == "NEXTVAL" ? "ORA_NEXTVAL" : "ORA_CURRVAL"));
            out.push_back(sym("("));
            out.push_back(Token{TokenKind::String, "'" + seq + "'", 0});
            out.push_back(sym(")"));
            i = j;
            continue;
        }
        if (n >= 2 && IsSchema(parts[0])) {
            if (n >= 3) {
                std::string q3 = parts[0] + "." + parts[1] + "." + parts[2];
                RoutineKind k = ctx.catalog.routineKind(q3);
                if (k == RoutineKind::Procedure) throw Unsupported("procedure " + q3 + " called in an expression", ctx.tag);
                if (k != RoutineKind::None) {
                    emitCall(StoredRoutineName(q3));
                    i = j;
                    continue;
                }
            }
            std::string q2 = parts[0] + "." + parts[1];
            RoutineKind k = ctx.catalog.routineKind(q2);
            if (k == RoutineKind::Function || k == RoutineKind::Pipelined) {
                emitCall(StoredRoutineName(q2));
                i = j;
                continue;
            }
            if (k == RoutineKind::Procedure) throw Unsupported("procedure " + q2 + " called in an expression", ctx.tag);
            if (n >= 3 && parts[1].rfind("PKG", 0) == 0) throw OraError(904, "\"" + parts[0] + "." + parts[1] + "." + parts[2] + "\": invalid identifier");
            out.push_back(nameToken(StoredName(parts[0], parts[1]), quoted[0] || quoted[1]));
            for (std::size_t k2 = 2; k2 < n; ++k2) {
                out.push_back(sym("."));
                out.push_back(nameToken(parts[k2], quoted[k2]));
            }
            // Oracle lets a query name an unaliased table by its bare name (EMPRESA.CIDADE for
            // ORVEK_FIS.EMPRESA); the stored name differs, so the bare name becomes its alias.
            if (n == 2 && (needsBareAlias(in, p, after) || dmlTargetNamedAgain(in, p, after, parts[1])))
                out.insert(out.end(), {space(), nameToken(parts[1], quoted[1])});
            i = j;
            continue;
        }
        // A stored function called by its bare name.
        if (n == 1 && !quoted[0] && callFollows && !isTablePosition(in, p)) {
            std::string stored = ctx.catalog.storedFunction(parts[0]);
            if (!stored.empty()) {
                out.push_back(word(StoredRoutineName(stored)));
                continue;
            }
        }
        if (n == 1 && !quoted[0] && !callFollows && (parts[0] == "SYSDATE" || parts[0] == "USER" || parts[0] == "UID")) {
            // A column DEFAULT takes an expression only in parentheses.
            bool inDefault = p != npos && in[p].is("DEFAULT");
            if (inDefault) out.push_back(sym("("));
            out.insert(out.end(), {word("ORA_" + parts[0]), sym("("), sym(")")});
            if (inDefault) out.push_back(sym(")"));
            continue;
        }
        // A table named without a schema: the user's own first, as Oracle resolves it.
        if (n == 1 && !userSchema.empty() && isTablePosition(in, p) && parts[0].rfind("ORA_", 0) != 0 &&
            parts[0] != "DUAL") {
            std::size_t pp = PrevSig(in, p);
            bool creating = in[p].is("TABLE") && pp != npos && (in[pp].is("CREATE") || in[pp].is("TEMPORARY"));
            std::string stored = StoredName(userSchema, parts[0]);
            if (creating || !ctx.catalog.columns(stored).empty()) {
                out.push_back(nameToken(stored, quoted[0]));
                if (needsBareAlias(in, p, after) || dmlTargetNamedAgain(in, p, after, parts[0]))
                    out.insert(out.end(), {space(), nameToken(parts[0], quoted[0])});
                continue;
            }
        }
        for (std::size_t k2 = 0; k2 < n; ++k2) {
            if (k2) out.push_back(sym("."));
            out.push_back(nameToken(parts[k2], quoted[k2]));
        }
        i = j;
    }
    return out;
}

// ---- NEXTVAL: one value per row however often the row names it ---------------------------

// Oracle increments a sequence once per row of a statement and gives that value to every
// NEXTVAL (and CURRVAL) of it there: the first reference draws, the others read it back.
void oneNextvalPerRow(Tokens& t) {
    std::map<std::string, std::vector<std::size_t>> uses;  // sequence -> ORA_NEXTVAL/ORA_CURRVAL words
    std::set<std::string> drawn;
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        bool next = t[i].is("ORA_NEXTVAL"), curr = t[i].is("ORA_CURRVAL");
        if ((!next && !curr) || !t[i + 1].isSymbol("(") || t[i + 2].kind != TokenKind::String) continue;
        uses[t[i + 2].text].push_back(i);
        if (next) drawn.insert(t[i + 2].text);
    }
    for (auto& [seq, at] : uses) {
        if (!drawn.count(seq)) continue;
        for (std::size_t k = 0; k < at.size(); ++k) t[at[k]] = word(k == 0 ? "ORA_NEXTVAL" : "ORA_CURRVAL");
    }
}

}  // namespace db::oracle::detail

namespace db::oracle::detail {

// NEXTVAL and CURRVAL have no place in a query that sorts, groups, removes duplicates or joins
// queries: Oracle refuses it (ORA-02287) rather than number rows it then reorders.
void checkSequenceUse(const Tokens& t) {
    bool sequence = false, refused = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Word) continue;
        if (t[i].is("ORA_NEXTVAL") || t[i].is("ORA_CURRVAL")) sequence = true;
        else if (t[i].is("DISTINCT") || t[i].is("UNIQUE") || t[i].is("UNION") || t[i].is("INTERSECT") || t[i].is("EXCEPT"))
            refused = true;
        else if ((t[i].is("ORDER") || t[i].is("GROUP")) && NextSig(t, i + 1) < t.size() && t[NextSig(t, i + 1)].is("BY"))
            refused = true;
    }
    if (sequence && refused) throw OraError(2287, "sequence number not allowed here");
}

}  // namespace db::oracle::detail
