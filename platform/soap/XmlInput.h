// Reading an answer in one pass. No tree is built: the reader pulls start tags, text and end
// tags in document order and fills its objects as they come. Everything XML forbids is refused
// on the way: control characters, malformed UTF-8, undeclared entities, references to characters
// that do not exist, malformed names and tags, end tags that do not match, text or a second
// element outside the document element, DTDs. Encodings a peer may declare are converted into
// UTF-8 (never passing other bytes through), and the answer's namespace declarations and
// attributes are counted against their limits.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "platform/soap/Codec.h"

namespace soap {

// The answer as UTF-8 holding only XML characters: a view of `raw` itself, or of `converted`
// when the answer came in another encoding. Throws MessageError saying what is wrong and where.
std::string_view CheckedUtf8(std::string_view raw, std::string& converted);

class XmlPull {
public:
    struct Attribute {
        std::string_view name;
        std::string_view raw;  // as written: references and line ends not yet expanded
    };

    // `text` must come from CheckedUtf8 and outlive the reader.
    XmlPull(std::string_view text, const Options& o) : t_(text), o_(o) {}

    // Moves to the document element's start tag; throws when the answer has none.
    void root();
    // After the document element: only blanks, comments and processing instructions may follow.
    void end();

    // The start tag read last.
    std::string_view name() const { return name_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    bool selfClosed() const { return selfClosed_; }

    // Inside the element whose start tag was read last (or whose child was left): moves to the
    // next child's start tag and returns true, or past the element's end tag and returns false.
    bool child();
    // Past the end tag of the element whose start tag was read last.
    void skip();
    // The text of the element whose start tag was read last: its text and CDATA parts joined,
    // up to and past its end tag. The view lasts until `scratch` changes. Returns false, at
    // the child's start tag, when the element holds an element.
    bool text(std::string& scratch, std::string_view& out);
    // The first run of text or CDATA directly inside the element, then past its end tag.
    std::string firstText();

    // After a failure of the reader's own, past everything left: a fault in the rest of the
    // answer is reported before what the reader found wrong.
    void drain();
    // Whether the reader refused the answer itself (then it cannot go on).
    bool broken() const { return broken_; }

    // An attribute value or text run with its references and line ends expanded: `raw` itself
    // when it has none, else appended to `scratch`.
    static std::string_view Expand(std::string_view raw, std::string& scratch);

private:
    static void Append(std::string_view raw, bool cdata, std::string& out);
    [[noreturn]] void fail(const std::string& what, std::size_t at) const;
    [[noreturn]] void refuse(const std::string& message) const;
    enum class Token { Start, End, Text, CData, Eof };
    Token next();
    void startTag();
    void endTag();
    void textRun();
    void pi();
    void comment();
    void cdata();
    void attribute();
    void checkDuplicates();
    std::size_t reference(std::size_t k) const;
    std::string_view readName(const char* what);
    void skipSpace();
    bool at(std::string_view s) const { return t_.compare(i_, s.size(), s) == 0; }

    std::string_view t_;
    const Options& o_;
    std::size_t i_ = 0;
    std::size_t roots_ = 0;
    std::size_t attributeCount_ = 0, declarations_ = 0;
    std::vector<std::string_view> open_;  // names of the open elements
    std::string_view name_;
    bool selfClosed_ = false;
    std::vector<Attribute> attributes_;
    std::string_view run_;  // the last text or CDATA token, raw
    bool runPlain_ = true;  // it has no reference and no carriage return
    bool runCData_ = false;
    bool pendingEmpty_ = false;  // the start tag read last closed itself, unconsumed
    mutable bool broken_ = false;
    std::vector<std::string_view> names_;  // scratch of checkDuplicates
};

}  // namespace soap
