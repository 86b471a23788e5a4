// A streaming XML writer with namespace scopes: an element in a namespace bound in scope takes
// its prefix, otherwise it binds a new one ("q1", "q2" ...) on itself. Text and attribute values
// are escaped so that a reader gets them back exactly; what XML cannot carry at all (control
// characters, malformed UTF-8) raises MessageError naming the element.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace soap {

class XmlWriter {
public:
    explicit XmlWriter(std::string& out) : out_(out) {}

    // Binds a prefix ("" for the default namespace) on the element about to be opened.
    void bind(std::string_view prefix, std::string_view ns);
    void open(std::string_view ns, std::string_view local);
    void attribute(std::string_view qname, std::string_view value);
    // Binds ns on the open element (for its children) unless it is bound already; returns
    // its prefix.
    std::string declare(std::string_view ns);
    void text(std::string_view value);
    void close();

    static void EscapeText(std::string& out, std::string_view text);
    // Tabs and line ends too: a reader would turn them into blanks.
    static void EscapeAttribute(std::string& out, std::string_view value);

private:
    void check(std::string_view value, std::string_view what) const;
    struct Binding {
        std::string prefix, ns;
        size_t depth;
    };
    struct Open {
        std::string qname;
    };
    const std::string* prefixOf(std::string_view ns) const;
    void endStartTag();
    std::string NewPrefix();

    std::string& out_;
    std::vector<Binding> bindings_;
    std::vector<Binding> pending_;
    std::vector<Open> stack_;
    bool startOpen_ = false;
    int next_ = 1;
};

}  // namespace soap
