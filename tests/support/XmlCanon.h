// Namespace-aware canonical text of an XML document, for comparing written messages with
// hand-written fixtures: prefixes and namespace declarations vanish, names become {uri}local,
// xsi:type values are resolved, whitespace-only text is dropped. One line per node.
// Header-only: a test that includes it links pugixml itself.
#pragma once
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <algorithm>

namespace testsupport {

// Walks the tree depth first with the namespace declarations in force kept on a stack; each
// document gets an instance of its own, so no scope carries over.
class XmlCanon {
public:
    static std::string Of(std::string_view xml) {
        pugi::xml_document doc;
        auto r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
        // Malformed input becomes a marker text, so a comparison with a good fixture fails and
        // shows the parser's reason.
        if (!r) return std::string("<<not XML: ") + r.description() + ">>";
        XmlCanon c;
        std::string out;
        for (auto n = doc.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) c.element(n, 0, out);
        return out;
    }

private:
    // Prefix and URI pairs, innermost last; the default namespace has the empty prefix.
    std::vector<std::pair<std::string, std::string>> scopes_;

    // Searches from the back, so an inner redeclaration wins. With a bound to urn:t, "a:X" gives
    // "{urn:t}X"; an undeclared prefix gives "{?a}X", and xmlns="" leaves the bare name.
    std::string resolve(std::string_view qname) const {
        size_t colon = qname.find(':');
        std::string prefix = colon == std::string_view::npos ? "" : std::string(qname.substr(0, colon));
        std::string local(colon == std::string_view::npos ? qname : qname.substr(colon + 1));
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
            if (it->first == prefix) return it->second.empty() ? local : "{" + it->second + "}" + local;
        return prefix.empty() ? local : "{?" + prefix + "}" + local;
    }
    std::string resolveAttr(std::string_view qname) const {
        // Unprefixed attributes are in no namespace.
        return qname.find(':') == std::string_view::npos ? std::string(qname) : resolve(qname);
    }

    void element(pugi::xml_node n, int depth, std::string& out) {
        size_t pushed = 0;
        // Declarations need a pass of their own: the tag's name and earlier attributes may use a
        // prefix declared later in the same tag.
        for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (name == "xmlns") scopes_.emplace_back("", a.value()), ++pushed;
            else if (name.substr(0, 6) == "xmlns:") scopes_.emplace_back(std::string(name.substr(6)), a.value()), ++pushed;
        }
        std::vector<std::string> attrs;
        for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (name == "xmlns" || name.substr(0, 6) == "xmlns:") continue;
            std::string key = resolveAttr(name);
            std::string value = a.value();
            // The value is itself a qualified name. Without a prefix it takes the default
            // namespace, unlike an attribute's name.
            if (key == "{http://www.w3.org/2001/XMLSchema-instance}type") value = resolve(value);
            attrs.push_back(key + "=\"" + value + "\"");
        }
        // Attribute order means nothing in XML, so it must not make two texts differ.
        std::sort(attrs.begin(), attrs.end());
        out.append(depth * 2, ' ');
        out += resolve(n.name());
        for (auto& a : attrs) out += " " + a;
        out += "\n";
        for (auto c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element) {
                element(c, depth + 1, out);
            } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                std::string_view t = c.value();
                // Text with anything else in it is kept whole, its outer spaces included.
                if (t.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
                out.append(depth * 2 + 2, ' ');
                out += "\"" + std::string(t) + "\"\n";
            }
        }
        // Popped only after the children, which inherit these scopes; the next sibling must not
        // see them.
        scopes_.resize(scopes_.size() - pushed);
    }
};

}  // namespace testsupport
