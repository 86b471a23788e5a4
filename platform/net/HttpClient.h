// HTTP(S) client over libcurl. Every request has a connect and a total time-out, TLS peers and
// host names are always verified, an answer larger than the limit is cut off and refused, and
// credentials never go over plain http unless the settings allow it for that address.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "platform/core/Exceptions.h"

namespace net {

struct HttpSettings {
    long connectTimeoutMs = 10000;
    long timeoutMs = 60000;              // the whole exchange
    std::size_t maxResponseBytes = 32u << 20;
    std::string caFile;                  // extra trust anchors (PEM); the system's otherwise
    std::string proxy;                   // empty: libcurl's environment rules
    std::string userName, password;      // basic authentication, when the service wants it
    // Credentials (basic authentication, a bearer token, a header carrying a key or token) go
    // in the clear over http, so they go only over https unless the address (a host, a host and
    // port, or a folder of one) is listed here.
    std::vector<std::string> plainHttpCredentialsAllowed;
};

// One request of any method. Credentials given here go only to the host (and port) of `url`:
// libcurl drops them when a redirect leads elsewhere.
struct HttpRequest {
    std::string method = "GET";          // GET, POST, PUT, DELETE, PATCH
    std::string url;
    std::string body;                    // sent for every method but GET
    std::vector<std::pair<std::string, std::string>> headers;
    std::string userName, password;      // basic authentication (else the settings')
    std::string bearerToken;             // Authorization: Bearer
    bool followRedirects = false;
};

struct HttpResponse {
    long status = 0;
    std::string contentType;
    std::string body;
};

// Why a request failed before any answer arrived.
enum class HttpFailure {
    Other,
    Refused,               // nothing listens at the address, or the connection was refused
    Unreachable,           // the host name did not resolve, or the host could not be reached
    TimedOut,
    CertificateUntrusted,  // the peer's certificate chain does not lead to a trusted anchor
    NameMismatch,          // the certificate is not the address's
    Tls,                   // any other TLS refusal
    TooLarge,
    Credentials,           // credentials would have gone over plain http
    Invalid,               // a header or address that cannot be sent
};

// A transport failure: no connection, time-out, TLS refusal, answer too large (the original's
// ESOAPHTTPException). HTTP error statuses are answers, not transport failures. The text names
// the address without its user information and query, so no secret appears in it.
class HttpError : public core::Exception {
public:
    explicit HttpError(const std::string& message, HttpFailure failure = HttpFailure::Other)
        : core::Exception(message), failure_(failure) {}
    HttpFailure failure() const { return failure_; }

private:
    HttpFailure failure_;
};

// The address as messages and logs may show it: without user information and query.
std::string AddressForMessages(std::string_view url);
// Header names that carry credentials: Authorization and Proxy-Authorization, Cookie, and any
// name holding "token", "key", "secret", "auth", "password" or "senha" (case-insensitive).
bool IsCredentialHeader(std::string_view name);

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse post(const std::string& url, const std::string& body,
                      const std::vector<std::pair<std::string, std::string>>& headers);

    // Header names or values holding CR or LF are refused before anything is sent.
    HttpResponse send(const HttpRequest& request);

    const HttpSettings& settings() const { return settings_; }

private:
    HttpSettings settings_;
    void* curl_;
};

// Percent-encoding of a query value (RFC 3986 unreserved characters kept), its reverse ("+" is
// a blank, a stray "%" stays), and the MD5 digest as 32 upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text);
std::string UrlDecode(std::string_view text);
std::string Md5Hex(std::string_view text);

}  // namespace net
