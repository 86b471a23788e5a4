/*
 * Turns the tokens of a PL/SQL block into a tree of Block, Decl, Handler and Stmt objects by
 * recursive descent, without running it. ParseBlock builds one Parser, takes a block from it and
 * then insists that nothing but closing punctuation is left. The parse methods share one position:
 * accept calls move it on a match and peek calls leave it alone, so alternatives can be tried in
 * turn. Conditions, values and SQL are cut out as token ranges up to a stop word, not parsed
 * further. Syntax errors throw ORA-06550 and recognised but unhandled constructs throw
 * Unsupported; either one abandons the whole parse.
 */
#include "platform/db/oracle/PlSql.h"

#include <set>
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {

// Judged by content, not by token count: a range that holds nothing but trivia is empty too. The
// parser leaves an Expr empty to mean "absent", as for ELSE, a plain EXIT or a RETURN without a
// value.
bool Expr::empty() const {
    for (const auto& t : tokens)
        if (!t.isTrivia()) return false;
    return true;
}

namespace {

// Keeps a reference to the caller's tokens, so they must outlive it. The position may rest on
// trivia, which is why lookups go through NextSig before they compare anything.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, std::string tag) : t_(tokens), tag_(std::move(tag)) {}

    // DECLARE is optional here. A subprogram has no such keyword before its declarations, so
    // subprogram() calls declarations() and body() itself instead of coming through this method.
    std::shared_ptr<Block> block() {
        auto b = std::make_shared<Block>();
        if (acceptWord("DECLARE")) declarations(*b);
        return body(b);
    }

    // BEGIN ... [EXCEPTION ...] END [name];
    std::shared_ptr<Block> body(std::shared_ptr<Block> b) {
        expectWord("BEGIN");
        // statements() stops in front of EXCEPTION, WHEN or END without consuming it, so the same
        // call can read the main body and each handler's body.
        b->body = statements();
        if (acceptWord("EXCEPTION")) {
            while (acceptWord("WHEN")) {
                Handler h;
                // One handler can cover several exceptions: WHEN NO_DATA_FOUND OR TOO_MANY_ROWS
                // THEN gives a single Handler with two names. Handlers keep their source order.
                do {
                    h.names.push_back(name());
                } while (acceptWord("OR"));
                expectWord("THEN");
                h.body = statements();
                b->handlers.push_back(std::move(h));
            }
        }
        expectWord("END");
        // A name after END is read and dropped; it is not compared with the name the block or
        // subprogram was declared under.
        if (isName(peekTok())) name();
        expectSymbol(";");
        return b;
    }

    // A run of ";" and "/" may follow the block, since scripts end it with a slash. The first
    // other significant token is a syntax error.
    void expectEnd() {
        std::size_t k = NextSig(t_, i_);
        while (k < t_.size() && (t_[k].isSymbol(";") || t_[k].isSymbol("/"))) k = NextSig(t_, k + 1);
        if (k < t_.size()) error(t_[k]);
    }

private:
    // The limit applies to subprogram() and statements() together through depth_, so a procedure
    // inside a procedure and an IF inside a loop draw on the same 200 levels; the 201st throws.
    static constexpr int kMaxNesting = 200;
    int depth_ = 0;
    static bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted; }

    // The reference points into the token vector or at a static end marker, so it stays valid
    // after the position moves. statement() depends on this: it tests its first token again after
    // accepting it.
    const Token& peekTok() {
        static const Token eof{TokenKind::Symbol, "<end of input>", 0};
        std::size_t k = NextSig(t_, i_);
        return k < t_.size() ? t_[k] : eof;
    }
    // Looks one significant token past peekTok(), without moving. The FOR branch needs it to tell
    // a cursor name followed by LOOP from the low bound of a range.
    const Token& peekTok2() {
        static const Token eof{TokenKind::Symbol, "<end of input>", 0};
        std::size_t k = NextSig(t_, NextSig(t_, i_) + 1);
        return k < t_.size() ? t_[k] : eof;
    }
    // The kind is checked as well as the text, so a quoted name spelled like a keyword is not
    // taken for one. On a mismatch the position is untouched, trivia included.
    bool acceptWord(std::string_view w) {
        std::size_t k = NextSig(t_, i_);
        if (k < t_.size() && t_[k].kind == TokenKind::Word && t_[k].is(w)) {
            i_ = k + 1;
            return true;
        }
        return false;
    }
    bool acceptSymbol(std::string_view s) {
        std::size_t k = NextSig(t_, i_);
        if (k < t_.size() && t_[k].isSymbol(s)) {
            i_ = k + 1;
            return true;
        }
        return false;
    }
    [[noreturn]] void error(const Token& at) {
        throw OraError(6550, "PLS-00103: Encountered the symbol \"" + at.text + "\"" + (tag_.empty() ? "" : " in " + tag_));
    }
    void expectWord(std::string_view w) {
        if (!acceptWord(w)) error(peekTok());
    }
    void expectSymbol(std::string_view s) {
        if (!acceptSymbol(s)) error(peekTok());
    }
    // Reads a dotted name as one string: the tokens PKG, "." and PROC give "PKG.PROC". Trivia is
    // skipped before the first part only; the dot and the next part must follow directly,
    // otherwise the name ends there.
    std::string name() {
        std::size_t k = NextSig(t_, i_);
        if (k >= t_.size() || !isName(t_[k])) error(peekTok());
        i_ = k + 1;
        std::string n = t_[k].name();
        while (i_ + 1 < t_.size() && t_[i_].isSymbol(".") && isName(t_[i_ + 1])) {
            n += "." + t_[i_ + 1].name();
            i_ += 2;
        }
        return n;
    }

    // Tokens from here to the first stop at parenthesis depth 0 (not consumed); never empty.
    Expr until(std::initializer_list<std::string_view> stops) {
        Expr e = upTo(stops);
        // Rejecting an empty range here is what lets an empty Expr stand for "absent" elsewhere:
        // IF THEN fails instead of producing a branch that looks like ELSE.
        if (e.empty()) error(peekTok());
        return e;
    }

    // Like until(), but an empty range is allowed. Running out of tokens before a stop is an
    // error, so on return the position is on the stop itself and the caller can expect it.
    Expr upTo(std::initializer_list<std::string_view> stops) {
        Expr e;
        int depth = 0;
        for (; i_ < t_.size(); ++i_) {
            const Token& k = t_[i_];
            // Stops are tested before the depth changes, so ")" can be a stop itself. Inside an
            // argument list already opened, "F(a, b), c)" with the stops "," and ")" yields "F(a,
            // b)": its inner comma and parenthesis are met at depth 1.
            if (depth == 0 && !k.isTrivia())
                for (auto s : stops)
                    if (k.is(s) || k.isSymbol(s)) return e;
            if (k.isSymbol("(")) ++depth;
            if (k.isSymbol(")")) --depth;
            e.tokens.push_back(k);
        }
        error(Token{TokenKind::Symbol, "<end of input>", 0});
    }

    // Reads up to BEGIN and leaves it for body(). If the tokens run out first, the loop still
    // ends, because name() throws on the end marker.
    void declarations(Block& b) {
        while (!(peekTok().is("BEGIN"))) {
            if (acceptWord("PRAGMA")) {
                if (acceptWord("AUTONOMOUS_TRANSACTION")) {
                    expectSymbol(";");
                    b.autonomous = true;
                    continue;
                }
                expectWord("EXCEPTION_INIT");
                expectSymbol("(");
                std::string exc = name();
                expectSymbol(",");
                bool neg = acceptSymbol("-");
                std::size_t k = NextSig(t_, i_);
                int code = std::stoi(t_[k].text);
                i_ = k + 1;
                expectSymbol(")");
                expectSymbol(";");
                for (auto& d : b.decls)
                    if (d.name == exc) d.errorCode = neg ? code : -code;
                continue;
            }
            const Token& first = peekTok();
            if (first.is("PROCEDURE") || first.is("FUNCTION")) {
                b.decls.push_back(subprogram());
                continue;
            }
            if (first.is("TYPE") || first.is("SUBTYPE"))
                throw Unsupported("local " + Upper(first.text) + " declaration in a block", tag_);
            Decl d;
            if (acceptWord("CURSOR")) {
                d.name = name();
                if (acceptSymbol("(")) {
                    // (name [IN] type [:= default], ...): the names; the values come with OPEN.
                    do {
                        // The parameter's mode, type and default are skipped up to the next comma
                        // or closing parenthesis at this level, so a default such as NVL(a, b)
                        // does not split the list.
                        d.params.push_back(name());
                        (void)upTo({",", ")"});
                    } while (acceptSymbol(","));
                    expectSymbol(")");
                }
                expectWord("IS");
                d.type = "CURSOR";
                d.init = until({";"});
                expectSymbol(";");
                b.decls.push_back(std::move(d));
                continue;
            }
            d.name = name();
            if (acceptWord("CONSTANT")) d.constant = true;
            if (acceptWord("EXCEPTION")) {
                d.type = "EXCEPTION";
                expectSymbol(";");
                b.decls.push_back(std::move(d));
                continue;
            }
            // The type and the table or column before % look alike until the % is seen, so both
            // are read as a name first. With %TYPE the name goes to typeOf and type stays empty.
            std::string type = name();
            if (acceptSymbol("%")) {
                if (acceptWord("ROWTYPE")) {
                    d.type = "ROWTYPE";  // a record with the columns of a table or a cursor
                    d.typeOf = type;
                    expectSymbol(";");
                    b.decls.push_back(std::move(d));
                    continue;
                }
                expectWord("TYPE");
                d.typeOf = type;
            } else {
                d.type = type;
                if (acceptSymbol("(")) {
                    // These lookups do not move the position; until() then consumes the whole
                    // list. NUMBER(10, 2) gives length 10 and scale 2, while VARCHAR2(20 CHAR)
                    // gives length 20 and no scale, since no comma follows the 20.
                    std::size_t k = NextSig(t_, i_);
                    if (k < t_.size() && t_[k].kind == TokenKind::Number) d.length = std::stoi(t_[k].text);
                    // NUMBER(p, s): the scale after the comma.
                    std::size_t c = NextSig(t_, k + 1), sc = NextSig(t_, c + 1);
                    if (sc < t_.size() && t_[c].isSymbol(",") && t_[sc].kind == TokenKind::Number) d.scale = std::stoi(t_[sc].text);
                    until({")"});
                    expectSymbol(")");
                }
            }
            if (acceptWord("NOT")) {
                expectWord("NULL");
                d.notNull = true;
            }
            // NOT NULL has to be tested before this, because it stands between the type and the
            // default. The default then runs to the semicolon.
            if (acceptSymbol(":=") || acceptWord("DEFAULT")) d.init = until({";"});
            expectSymbol(";");
            b.decls.push_back(std::move(d));
        }
    }

    // PROCEDURE name [(params)] {IS | AS} declarations BEGIN ... END [name];
    // FUNCTION name [(params)] RETURN type {IS | AS} ...; either ending at ";" is a forward
    // declaration.
    Decl subprogram() {
        if (++depth_ > kMaxNesting) throw OraError(6550, "PLS-00123: program too large (nested deeper than " + std::to_string(kMaxNesting) + " levels)");
        // Gives the level back on every way out, the early return for a forward declaration and
        // exceptions included. Without it, subprograms declared one after another would add up as
        // if they were nested.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        Decl d;
        auto sub = std::make_shared<Subprogram>();
        sub->function = acceptWord("FUNCTION");
        if (!sub->function) expectWord("PROCEDURE");
        d.type = sub->function ? "FUNCTION" : "PROCEDURE";
        d.name = sub->name = name();
        if (acceptSymbol("(")) {
            do {
                Subprogram::Param p;
                p.name = name();
                // With no mode the defaults of Param stand (in, not out). IN OUT sets both flags,
                // and OUT alone clears in.
                bool in = acceptWord("IN");
                if (acceptWord("OUT")) {
                    p.out = true;
                    p.in = in;  // IN OUT, or OUT alone (starts NULL)
                }
                acceptWord("NOCOPY");
                p.type = name();
                if (acceptSymbol("%")) {
                    expectWord("TYPE");
                    p.typeOf = true;
                }
                if (acceptSymbol(":=") || acceptWord("DEFAULT")) p.defaultValue = until({",", ")"});
                sub->params.push_back(std::move(p));
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        if (sub->function) {
            expectWord("RETURN");
            sub->returns = name();
            if (acceptSymbol("%")) expectWord("TYPE");
        }
        // A forward declaration leaves sub->body null, which is how it differs from the full one.
        // Both are added to the declarations as separate entries under the same name.
        if (acceptSymbol(";")) {
            d.subprogram = sub;
            return d;
        }
        if (!acceptWord("IS")) expectWord("AS");
        auto b = std::make_shared<Block>();
        declarations(*b);
        sub->body = body(b);
        d.subprogram = sub;
        return d;
    }

    Stmts statements() {
        // Every nesting (BEGIN, IF, LOOP ...) passes here: deep nesting is an error, not a
        // stack overflow.
        if (++depth_ > kMaxNesting) throw OraError(6550, "PLS-00123: program too large (nested deeper than " + std::to_string(kMaxNesting) + " levels)");
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        Stmts out;
        for (;;) {
            const Token& k = peekTok();
            // These words belong to the enclosing construct, so they are returned unconsumed for
            // the caller to check. The end marker is among them: the loop stops and the caller's
            // expectWord reports the error.
            if (k.is("END") || k.is("ELSIF") || k.is("ELSE") || k.is("EXCEPTION") || k.is("WHEN") || k.is("<end of input>"))
                return out;
            // Taken before statement() moves on, so a statement's offset is that of its first
            // keyword or name and not of the trivia before it.
            std::size_t offset = k.offset;
            out.push_back(statement());
            out.back().offset = offset;
        }
    }

    // A call without parentheses and one with "()" both give an empty list. An empty position, as
    // in F(a,,b), is an error through until().
    std::vector<Expr> arguments() {
        std::vector<Expr> args;
        if (!acceptSymbol("(")) return args;
        if (acceptSymbol(")")) return args;
        for (;;) {
            Expr e = until({",", ")"});
            for (const auto& tk : e.tokens)
                if (tk.isSymbol("=>")) throw Unsupported("named argument notation", tag_);
            args.push_back(std::move(e));
            if (acceptSymbol(")")) return args;
            expectSymbol(",");
        }
    }

    // Keywords are tried one by one, and what matches none of them is read as an assignment or a
    // call at the end. The order matters: a keyword handled below that point would be taken for a
    // procedure name.
    Stmt statement() {
        Stmt s;
        const Token& k = peekTok();
        if (k.isSymbol("<")) throw Unsupported("label", tag_);
        if (acceptWord("NULL")) {
            expectSymbol(";");
            return s;
        }
        if (acceptWord("IF")) {
            s.kind = StmtKind::If;
            Expr c = until({"THEN"});
            expectWord("THEN");
            s.branches.emplace_back(std::move(c), statements());
            for (;;) {
                if (acceptWord("ELSIF")) {
                    Expr c2 = until({"THEN"});
                    expectWord("THEN");
                    s.branches.emplace_back(std::move(c2), statements());
                    continue;
                }
                // ELSE becomes a last branch with an empty condition. It can't be confused with an
                // IF or ELSIF branch, whose condition until() never lets be empty.
                if (acceptWord("ELSE")) s.branches.emplace_back(Expr{}, statements());
                break;
            }
            expectWord("END");
            expectWord("IF");
            expectSymbol(";");
            return s;
        }
        if (acceptWord("CASE")) {
            // CASE [selector] WHEN ... THEN ... [ELSE ...] END CASE: an IF whose conditions
            // compare the selector, failing with ORA-06592 when no branch is taken.
            s.kind = StmtKind::If;
            s.name = "CASE";
            Expr selector;
            if (!peekTok().is("WHEN")) selector = until({"WHEN"});
            auto sym = [](const char* text) { return Token{TokenKind::Symbol, text, 0}; };
            while (acceptWord("WHEN")) {
                Expr c = until({"THEN"});
                expectWord("THEN");
                // CASE x WHEN 1 THEN becomes the condition (x) = (1). The parentheses keep
                // operators inside either side from binding across the comparison. Without a
                // selector each WHEN condition is used as written.
                if (!selector.empty()) {
                    Expr eq;
                    eq.tokens.push_back(sym("("));
                    eq.tokens.insert(eq.tokens.end(), selector.tokens.begin(), selector.tokens.end());
                    eq.tokens.insert(eq.tokens.end(), {sym(")"), sym("="), sym("(")});
                    eq.tokens.insert(eq.tokens.end(), c.tokens.begin(), c.tokens.end());
                    eq.tokens.push_back(sym(")"));
                    c = std::move(eq);
                }
                s.branches.emplace_back(std::move(c), statements());
            }
            if (s.branches.empty()) error(peekTok());
            if (acceptWord("ELSE")) s.branches.emplace_back(Expr{}, statements());
            expectWord("END");
            expectWord("CASE");
            expectSymbol(";");
            return s;
        }
        if (acceptWord("FOR")) {
            s.var = name();
            expectWord("IN");
            if (acceptWord("REVERSE")) s.reverse = true;
            if (acceptSymbol("(")) {
                s.kind = StmtKind::ForQuery;
                s.expr = until({")"});
                expectSymbol(")");
            } else if (peekTok2().is("LOOP") && isName(peekTok())) {
                s.kind = StmtKind::ForQuery;
                s.name = name();  // a declared cursor
            } else {
                s.kind = StmtKind::ForRange;
                s.expr = until({".."});
                expectSymbol("..");
                s.expr2 = until({"LOOP"});
            }
            loopBody(s);
            return s;
        }
        if (acceptWord("WHILE")) {
            s.kind = StmtKind::While;
            s.expr = until({"LOOP"});
            loopBody(s);
            return s;
        }
        // LOOP is tested but not consumed, because loopBody() expects it, as it does after the
        // heads of FOR and WHILE.
        if (k.is("LOOP")) {
            s.kind = StmtKind::Loop;
            loopBody(s);
            return s;
        }
        if (acceptWord("EXIT") || (k.is("CONTINUE") && acceptWord("CONTINUE"))) {
            s.kind = k.is("CONTINUE") ? StmtKind::Continue : StmtKind::Exit;
            if (acceptWord("WHEN")) s.expr = until({";"});
            expectSymbol(";");
            return s;
        }
        if (acceptWord("RETURN")) {
            s.kind = StmtKind::Return;
            if (!peekTok().isSymbol(";")) s.expr = until({";"});  // a function's result
            expectSymbol(";");
            return s;
        }
        if (acceptWord("COMMIT") || acceptWord("ROLLBACK")) {
            s.kind = k.is("COMMIT") ? StmtKind::Commit : StmtKind::Rollback;
            acceptWord("WORK");
            // An empty var means a full rollback; ROLLBACK TO SP and ROLLBACK TO SAVEPOINT SP both
            // store SP.
            if (s.kind == StmtKind::Rollback && acceptWord("TO")) {
                acceptWord("SAVEPOINT");
                s.var = name();
            }
            expectSymbol(";");
            return s;
        }
        if (acceptWord("RAISE")) {
            s.kind = StmtKind::Raise;
            if (!peekTok().isSymbol(";")) s.var = name();
            expectSymbol(";");
            return s;
        }
        if (acceptWord("RAISE_APPLICATION_ERROR")) {
            s.kind = StmtKind::RaiseApplicationError;
            s.args = arguments();
            // The error number and the message are both required; a third argument is accepted and
            // kept with them.
            if (s.args.size() < 2) error(peekTok());
            expectSymbol(";");
            return s;
        }
        if (k.is("DECLARE") || k.is("BEGIN")) {
            s.kind = StmtKind::SubBlock;
            s.block = block();
            return s;
        }
        if (k.is("SELECT") || k.is("WITH")) return selectInto();
        if (k.is("INSERT") || k.is("UPDATE") || k.is("DELETE") || k.is("MERGE")) {
            s.kind = StmtKind::Sql;
            s.name = Upper(k.text);
            // The statement is kept whole, its verb included, because nothing has been consumed
            // yet; name repeats the verb in upper case.
            s.expr = until({";"});
            expectSymbol(";");
            for (const auto& tk : s.expr.tokens)
                if (tk.is("RETURNING")) throw Unsupported("RETURNING INTO", tag_);
            return s;
        }
        if (acceptWord("OPEN")) {
            s.kind = StmtKind::Open;
            s.var = name();
            if (acceptSymbol("(")) {
                // until() refuses an empty range, so parentheses after the cursor name must hold
                // at least one value; a cursor without parameters is opened without them.
                do s.args.push_back(until({",", ")"}));
                while (acceptSymbol(","));
                expectSymbol(")");
            }
            expectSymbol(";");
            return s;
        }
        if (acceptWord("FETCH")) {
            s.kind = StmtKind::Fetch;
            s.var = name();
            expectWord("INTO");
            do {
                std::size_t at = NextSig(t_, i_);
                if (at < t_.size() && t_[at].kind == TokenKind::Bind) {
                    s.into.push_back(":" + t_[at].name());
                    i_ = at + 1;
                    if (acceptSymbol(".")) s.into.back() += "." + name();  // :NEW.COLUMN
                } else {
                    s.into.push_back(name());
                }
            } while (acceptSymbol(","));
            expectSymbol(";");
            return s;
        }
        if (acceptWord("CLOSE")) {
            s.kind = StmtKind::Close;
            s.var = name();
            expectSymbol(";");
            return s;
        }
        if (acceptWord("SAVEPOINT")) {
            s.kind = StmtKind::Savepoint;
            s.var = name();
            expectSymbol(";");
            return s;
        }
        static const std::set<std::string> kUnsupported{"GOTO", "EXECUTE", "FORALL", "PIPE",
                                                        "LOCK", "SET"};
        // Comes after the supported keywords and before the fallback, so these words are reported
        // by name and not as a malformed call. A quoted name spelled the same passes.
        if (k.kind == TokenKind::Word && kUnsupported.count(Upper(k.text)))
            throw Unsupported(Upper(k.text) + " statement in a block", tag_);
        // assignment or procedure call
        std::string target;
        std::size_t at = NextSig(t_, i_);
        if (at < t_.size() && t_[at].kind == TokenKind::Bind) {
            target = ":" + t_[at].name();
            i_ = at + 1;
            if (acceptSymbol(".")) target += "." + name();  // :NEW.COLUMN in a trigger
        } else {
            target = name();
        }
        if (acceptSymbol(":=")) {
            s.kind = StmtKind::Assign;
            s.target = target;
            s.expr = until({";"});
            expectSymbol(";");
            return s;
        }
        // Without ":=" the name read so far is a procedure, and its argument list may be missing
        // altogether, as in PKG.REFRESH;
        s.kind = StmtKind::Call;
        s.name = target;
        s.args = arguments();
        expectSymbol(";");
        return s;
    }

    // Shared by the FOR, WHILE and plain loops, whose heads stop in front of LOOP. A name after
    // END LOOP is read and dropped.
    void loopBody(Stmt& s) {
        expectWord("LOOP");
        s.body = statements();
        expectWord("END");
        expectWord("LOOP");
        if (isName(peekTok())) name();
        expectSymbol(";");
    }

    // Splits SELECT A, B INTO X, Y FROM T into the query SELECT A, B FROM T and the targets X and
    // Y. INTO has to be cut out because the rest is kept as plain SQL.
    Stmt selectInto() {
        Stmt s;
        s.kind = StmtKind::SelectInto;
        Expr all = until({";"});
        expectSymbol(";");
        int depth = 0;
        std::size_t into = std::string::npos, from = std::string::npos;
        for (std::size_t k = 0; k < all.tokens.size(); ++k) {
            const Token& tk = all.tokens[k];
            // Depth tracking keeps the FROM of a scalar subquery or of a WITH query from being
            // taken for the main one. FROM counts only after INTO, and the first of each wins.
            if (tk.isSymbol("(")) ++depth;
            else if (tk.isSymbol(")")) --depth;
            else if (depth == 0 && tk.is("BULK")) throw Unsupported("BULK COLLECT", tag_);
            else if (depth == 0 && tk.is("INTO") && into == std::string::npos) into = k;
            else if (depth == 0 && tk.is("FROM") && into != std::string::npos) { from = k; break; }
        }
        if (into == std::string::npos || from == std::string::npos)
            throw OraError(6550, "PLS-00428: an INTO clause is expected in this SELECT statement" + (tag_.empty() ? "" : " in " + tag_));
        std::string current;
        for (std::size_t k = into + 1; k < from; ++k) {
            const Token& tk = all.tokens[k];
            if (tk.isTrivia()) continue;
            if (tk.isSymbol(",")) {
                s.into.push_back(current);
                current.clear();
            } else {
                // A target's tokens are joined until the next comma, so ":NEW", "." and COL become
                // ":NEW.COL". The last target has no comma after it and is added after the loop.
                current += tk.kind == TokenKind::Bind ? ":" + tk.name() : tk.isSymbol(".") ? "." : tk.name();
            }
        }
        if (!current.empty()) s.into.push_back(current);
        s.expr.tokens.assign(all.tokens.begin(), all.tokens.begin() + static_cast<long>(into));
        // Keeps the last select item and FROM apart when no space stood before INTO, as in SELECT
        // (A)INTO X FROM T.
        s.expr.tokens.push_back(Token{TokenKind::Space, " ", 0});
        s.expr.tokens.insert(s.expr.tokens.end(), all.tokens.begin() + static_cast<long>(from), all.tokens.end());
        return s;
    }

    const std::vector<Token>& t_;
    std::string tag_;
    std::size_t i_ = 0;
};

}  // namespace

// The tree holds copies of the tokens, so it stays usable after the token vector is gone; the
// parser's reference to it lasts for this call only.
std::shared_ptr<Block> ParseBlock(const std::vector<Token>& tokens, const std::string& tag) {
    Parser p(tokens, tag);
    auto b = p.block();
    p.expectEnd();
    return b;
}

}  // namespace db::oracle
