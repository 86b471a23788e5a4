/*
 * Appends XML to a string the caller owns while tracking which namespace prefixes are in scope.
 * Bindings queued by bind() take effect at the next open(), which picks or creates the element's
 * prefix and leaves its start tag unfinished. attribute() and declare() must come while that tag
 * is unfinished, since they append straight into it; the next open(), text() or close() finishes
 * it. Open elements and bindings form parallel stacks linked by depth, so close() ends an element
 * and its bindings together.
 */
#include "platform/soap/XmlWriter.h"

#include "platform/soap/MessageError.h"
#include "platform/soap/XmlChars.h"

namespace soap {

namespace {

// Copies unchanged runs whole and breaks them only at a replaced character: for "a<b" it appends
// "a", then "&lt;", then the remaining "b".
template <bool kAttribute>
void Escape(std::string& out, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* rep = nullptr;
        switch (text[i]) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '"': rep = "&quot;"; break;
            case '\r': rep = "&#13;"; break;  // kept through the peer's line-end normalisation
            case '\t': if (kAttribute) rep = "&#9;"; break;
            case '\n': if (kAttribute) rep = "&#10;"; break;
            default: continue;
        }
        // In text, a tab or newline has no replacement and simply stays in the current run.
        if (!rep) continue;
        out.append(text.data() + start, i - start);
        out.append(rep);
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

}  // namespace

void XmlWriter::EscapeText(std::string& out, std::string_view text) { Escape<false>(out, text); }
void XmlWriter::EscapeAttribute(std::string& out, std::string_view value) { Escape<true>(out, value); }

// During open() the new element is not yet on stack_, so a bad namespace is reported against its
// parent, or "the message" at the root. Throwing does not undo what the caller already appended to
// out_.
void XmlWriter::check(std::string_view value, std::string_view what) const {
    std::size_t bad = FindNonXmlChar(value);
    if (bad == std::string_view::npos) return;
    std::string where = stack_.empty() ? std::string("the message") : "element " + stack_.back().qname;
    throw MessageError("The " + std::string(what) + " of " + where + " holds " + DescribeNonXmlChar(value, bad) +
                       ", which XML cannot carry");
}

// GCC 12 warns falsely (-Wrestrict) on "literal" + std::string temporaries; append instead.
std::string XmlWriter::NewPrefix() {
    std::string prefix = "q";
    prefix += std::to_string(next_++);
    return prefix;
}

// Searches innermost first. The pointer refers into bindings_, so it holds only until that vector
// changes.
const std::string* XmlWriter::prefixOf(std::string_view ns) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
        if (it->ns != ns) continue;
        // A prefix rebound further in scope hides this binding.
        bool hidden = false;
        for (auto in = bindings_.rbegin(); in != it; ++in)
            if (in->prefix == it->prefix) hidden = true;
        if (!hidden) return &it->prefix;
    }
    return nullptr;
}

// The depth 0 is a placeholder that open() replaces.
void XmlWriter::bind(std::string_view prefix, std::string_view ns) {
    pending_.push_back({std::string(prefix), std::string(ns), 0});
}

void XmlWriter::endStartTag() {
    if (!startOpen_) return;
    out_ += '>';
    startOpen_ = false;
}

void XmlWriter::open(std::string_view ns, std::string_view local) {
    endStartTag();
    size_t depth = stack_.size() + 1;
    // Pending bindings enter scope before the lookup, so the element can use a prefix declared on
    // itself.
    for (auto& b : pending_) {
        b.depth = depth;
        bindings_.push_back(b);
    }
    bool declareOwn = false;
    const std::string* prefix = prefixOf(ns);
    std::string fresh;
    static const std::string kNone;
    if (ns.empty() && !prefix) {
        // Unqualified: fine unless a default namespace is in scope, which must be undone.
        const std::string* def = nullptr;
        for (auto it = bindings_.rbegin(); it != bindings_.rend() && !def; ++it)
            if (it->prefix.empty()) def = &it->ns;
        if (def && !def->empty()) {
            bindings_.push_back({"", "", depth});
            // Queued as well, so that the loop below writes xmlns="".
            pending_.push_back({"", "", depth});
        }
        prefix = &kNone;
    } else if (!prefix) {
        fresh = NewPrefix();
        bindings_.push_back({fresh, std::string(ns), depth});
        prefix = &bindings_.back().prefix;
        declareOwn = true;
    }
    std::string qname = prefix->empty() ? std::string(local) : *prefix + ":" + std::string(local);
    out_ += '<';
    out_ += qname;
    for (const auto& b : pending_) {
        out_ += b.prefix.empty() ? " xmlns=\"" : " xmlns:" + b.prefix + "=\"";
        check(b.ns, "namespace");
        EscapeAttribute(out_, b.ns);
        out_ += '"';
    }
    pending_.clear();
    if (declareOwn) {
        out_ += " xmlns:" + bindings_.back().prefix + "=\"";
        check(ns, "namespace");
        EscapeAttribute(out_, ns);
        out_ += '"';
    }
    stack_.push_back({std::move(qname)});
    startOpen_ = true;
}

void XmlWriter::attribute(std::string_view qname, std::string_view value) {
    out_ += ' ';
    check(value, "attribute " + std::string(qname));
    out_ += qname;
    out_ += "=\"";
    EscapeAttribute(out_, value);
    out_ += '"';
}

// An empty result means ns is the default namespace in scope. A new binding gets the open
// element's own depth, so it ends with that element.
std::string XmlWriter::declare(std::string_view ns) {
    if (const std::string* bound = prefixOf(ns)) return *bound;
    std::string prefix = NewPrefix();
    bindings_.push_back({prefix, std::string(ns), stack_.size()});
    check(ns, "namespace");
    out_ += " xmlns:" + prefix + "=\"";
    EscapeAttribute(out_, ns);
    out_ += '"';
    return prefix;
}

// Even an empty value finishes the start tag, giving <a></a> instead of <a/>.
void XmlWriter::text(std::string_view value) {
    check(value, "text");
    endStartTag();
    EscapeText(out_, value);
}

void XmlWriter::close() {
    // Taken before the pop: closing an element at depth 2 drops bindings of depth 2 and keeps
    // those of depth 1.
    size_t depth = stack_.size();
    if (startOpen_) {
        out_ += "/>";
        startOpen_ = false;
    } else {
        out_ += "</";
        out_ += stack_.back().qname;
        out_ += '>';
    }
    stack_.pop_back();
    while (!bindings_.empty() && bindings_.back().depth >= depth) bindings_.pop_back();
}

}  // namespace soap
