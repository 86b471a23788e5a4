// HTTP(S) client over libcurl. Every request has a connect and a total time-out, TLS peers and
// host names are always verified, an answer larger than the limit is cut off and refused, and
// credentials never go over plain http unless the settings allow it for that address.
#pragma once
#include <cstddef>
#include <string>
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
    // Basic authentication sends the password in the clear, so it goes only over https unless
    // the address (exactly as passed to post) is listed here.
    std::vector<std::string> plainHttpCredentialsAllowed;
};

struct HttpResponse {
    long status = 0;
    std::string contentType;
    std::string body;
};

// A transport failure: no connection, time-out, TLS refusal, answer too large (the original's
// ESOAPHTTPException). HTTP error statuses are answers, not transport failures.
class HttpError : public core::Exception {
public:
    using core::Exception::Exception;
};

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse post(const std::string& url, const std::string& body,
                      const std::vector<std::pair<std::string, std::string>>& headers);

    const HttpSettings& settings() const { return settings_; }

private:
    HttpSettings settings_;
    void* curl_;
};

}  // namespace net
