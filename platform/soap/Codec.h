// Writing and reading registered message types as XML. Document/literal: each property element
// stands in the namespace of its owner's type, array items in the namespace of the array type.
// Rpc/encoded: elements are unqualified and carry xsi:type. Answers are outside input: they are
// checked to be well-formed (XmlInput.h), and every reading failure raises MessageError.
#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include "platform/core/Exceptions.h"
#include "platform/soap/MessageError.h"
#include "platform/soap/Service.h"

namespace soap {

inline constexpr const char* kSoapEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoapEncNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kArraysNs = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
inline constexpr const char* kMessageNs = "http://schemas.microsoft.com/Message";  // byte streams

struct Options {
    std::string firm;                         // the client-firm namespace segment, if any
    std::size_t maxAnswerBytes = 32u << 20;   // larger answers are refused unread
    std::size_t maxDepth = 64;                // deeper nesting is refused
    // Per answer, counted over the whole text: each bounds the work and memory of a reading.
    std::size_t maxNamespaceDeclarations = 100000;
    std::size_t maxAttributes = 1000000;      // namespace declarations included
    std::size_t maxObjects = 100000;          // objects and array items made
};

// A SOAP fault answered by the service (the original's ERemotableException).
class Fault : public core::Exception {
public:
    Fault(std::string code, std::string text, std::string detail)
        : core::Exception(text), code_(std::move(code)), text_(std::move(text)), detail_(std::move(detail)) {}
    const std::string& faultCode() const { return code_; }
    const std::string& faultString() const { return text_; }
    const std::string& detail() const { return detail_; }

private:
    std::string code_, text_, detail_;
};

// The namespace of a type with the firm segment in place; throws when it needs a segment and
// none was given.
std::string NamespaceOf(const TypeInfo& type, const Options& options);

// One object as a standalone element named `element` in `ns`; null writes the nil marker.
std::string WriteElement(const TypeInfo& type, const Remotable* object, std::string_view ns,
                         std::string_view element, const Options& options = {});
// Reads an element written as above: its children fill a new object of `type`. Throws
// MessageError for anything it cannot read.
std::unique_ptr<Remotable> ReadElement(std::string_view xml, const TypeInfo& type,
                                       const Options& options = {});

// One call. Arguments are addressed by the parameters' kinds: Int -> const int32_t*,
// Long -> const int64_t*, Bool -> const bool*, Double -> const double*, String -> const
// std::string*, Decimal/DateTime -> const std::optional<XsDecimal/XsDateTime>*, Enum -> const
// int32_t*, Bytes -> const std::vector<uint8_t>*, Object -> const Remotable* (may be null),
// arrays -> the std::vector holding them.
std::string WriteRequest(const ServiceInfo& service, const OperationInfo& op,
                         std::span<const void* const> args, const Options& options = {});

struct Result {
    bool present = false;   // the result element was there and not nil
    std::unique_ptr<Remotable> object;
    std::vector<std::unique_ptr<Remotable>> objects;  // array results
    std::string text;                                 // simple results
};
// Throws Fault for a SOAP fault, MessageError for anything that is not a SOAP 1.1 answer.
Result ReadResponse(std::string_view xml, const ServiceInfo& service, const OperationInfo& op,
                    const Options& options = {});

// The text of a message for a log: the content of elements whose name speaks of a password, a
// token or an authorization is replaced by "***".
std::string RedactForLog(std::string_view xml);

}  // namespace soap
