#include "platform/net/HttpClient.h"
#include "platform/net/Waiting.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>
#include <utility>

namespace net {

namespace {

WaitHook& Hook() {
    static WaitHook hook;
    return hook;
}

// Nothing may unwind through libcurl: a hook that fails stops the call.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    try {
        return Waiting() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

struct Sink {
    std::string* body;
    std::size_t limit;
    bool overflow = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body->size() + n > sink->limit) {
        sink->overflow = true;
        return 0;  // makes libcurl stop with a write error
    }
    sink->body->append(data, n);
    return n;
}

// The answer's headers together: libcurl takes one line of up to 100 KB and any number of
// lines, so a hostile server could otherwise fill memory with them.
constexpr std::size_t kMaxHeaderBytes = 100u << 10;

struct HeaderSink {
    std::size_t bytes = 0;
    bool overflow = false;
};

size_t Header(char*, size_t size, size_t count, void* user) {
    auto* sink = static_cast<HeaderSink*>(user);
    const size_t n = size * count;
    sink->bytes += n;
    if (sink->bytes > kMaxHeaderBytes) {
        sink->overflow = true;
        return 0;
    }
    return n;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {
    GlobalInit();
    curl_ = curl_easy_init();
    if (!curl_) throw HttpError("The HTTP client could not be created");
}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

HttpResponse HttpClient::post(const std::string& url, const std::string& body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.headers = headers;
    return send(request);
}

namespace {

bool IsHttps(const std::string& url) {
    static constexpr std::string_view kScheme = "https://";
    if (url.size() < kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

// An allowed address covers itself and whatever lies below it: "http://h" covers every port of h,
// "http://h:1/api" covers "http://h:1/api/x?y"; never a longer host name or port ("http://h:1"
// does not cover "http://h:10", "http://h" not "http://hx").
bool CoversAddress(const std::string& allowed, const std::string& url) {
    if (allowed.empty() || url.compare(0, allowed.size(), allowed) != 0) return false;
    if (url.size() == allowed.size() || allowed.back() == '/') return true;
    const char next = url[allowed.size()];
    return next == '/' || next == '?' || (next == ':' && allowed.find('/', allowed.find("//") + 2) == std::string::npos);
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

HttpFailure Classify(CURLcode rc, const std::string& detail) {
    switch (rc) {
        case CURLE_COULDNT_CONNECT: return HttpFailure::Refused;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::Unreachable;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
        case CURLE_PEER_FAILED_VERIFICATION: {
            const std::string d = Lower(detail);
            if (d.find("subject name") != std::string::npos || d.find("does not match") != std::string::npos ||
                d.find("hostname mismatch") != std::string::npos)
                return HttpFailure::NameMismatch;
            return HttpFailure::CertificateUntrusted;
        }
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_ENGINE_INITFAILED: return HttpFailure::Tls;
        default: return HttpFailure::Other;
    }
}

// libcurl names the full address in some texts; only the host part may show.
std::string WithoutAddress(std::string detail, const std::string& url) {
    if (url.empty()) return detail;
    const std::string shown = AddressForMessages(url);
    for (size_t at; (at = detail.find(url)) != std::string::npos;) detail.replace(at, url.size(), shown);
    return detail;
}

}  // namespace

std::string AddressForMessages(std::string_view url) {
    std::string out(url.substr(0, url.find_first_of("?#")));
    const size_t scheme = out.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = out.find('/', hostStart);
    const size_t at = out.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    return out;
}

bool IsCredentialHeader(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "authorization" || n == "proxy-authorization" || n == "cookie") return true;
    for (const char* word : {"token", "key", "secret", "auth", "password", "senha"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

HttpResponse HttpClient::send(const HttpRequest& request) {
    const std::string& url = request.url;
    const std::string shown = AddressForMessages(url);
    // A line break in a header would let a value add headers or a body of its own.
    for (const auto& [name, value] : request.headers)
        if (HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            throw HttpError("Invalid HTTP header '" + name + "' for " + shown, HttpFailure::Invalid);
    if (HasLineBreak(request.bearerToken) || HasLineBreak(request.userName) || HasLineBreak(url))
        throw HttpError("Invalid characters in the request for " + shown, HttpFailure::Invalid);

    // Every credential, however it travels, goes over plain http only where the settings allow.
    const std::string& user = request.userName.empty() ? settings_.userName : request.userName;
    const std::string& password = request.userName.empty() ? settings_.password : request.password;
    const bool credentials =
        !request.bearerToken.empty() || !user.empty() || AddressForMessages(url) != url.substr(0, url.find_first_of("?#")) ||
        std::any_of(request.headers.begin(), request.headers.end(),
                    [](const auto& header) { return !header.second.empty() && IsCredentialHeader(header.first); });
    if (credentials && !IsHttps(url) &&
        std::none_of(settings_.plainHttpCredentialsAllowed.begin(), settings_.plainHttpCredentialsAllowed.end(),
                     [&](const std::string& allowed) { return CoversAddress(allowed, url); }))
        throw HttpError("The credentials for " + shown +
                            " are not sent over plain http: use https, or allow this address in the settings",
                        HttpFailure::Credentials);

    CURL* c = static_cast<CURL*>(curl_);
    curl_easy_reset(c);
    HttpResponse response;
    Sink sink{&response.body, settings_.maxResponseBytes};
    HeaderList list;
    for (const auto& [name, value] : request.headers)
        list.list = curl_slist_append(list.list, (name + ": " + value).c_str());
    // libcurl would otherwise wait for a 100-continue on larger bodies.
    list.list = curl_slist_append(list.list, "Expect:");
    char error[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        if (request.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (request.followRedirects) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Credentials stay with the host they were meant for.
        curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.list);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    HeaderSink headers;
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs > 0 ? settings_.connectTimeoutMs : 10000L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, settings_.timeoutMs > 0 ? settings_.timeoutMs : 60000L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    if (!settings_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings_.caFile.c_str());
    if (!settings_.proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, settings_.proxy.c_str());
    if (!request.bearerToken.empty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BEARER);
        curl_easy_setopt(c, CURLOPT_XOAUTH2_BEARER, request.bearerToken.c_str());
    } else if (!user.empty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    }

    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    CURLcode rc = curl_easy_perform(c);
    if (sink.overflow)
        throw HttpError("The answer from " + shown + " is larger than the limit of " +
                            std::to_string(settings_.maxResponseBytes) + " bytes",
                        HttpFailure::TooLarge);
    // libcurl refuses a single header line past its own limit (100 KB) as "out of memory",
    // once the status line came: the body has a limit of its own above.
    if (headers.overflow || (rc == CURLE_OUT_OF_MEMORY && headers.bytes > 0))
        throw HttpError("The answer from " + shown + " is too large: its headers pass the limit of " +
                            std::to_string(kMaxHeaderBytes) + " bytes",
                        HttpFailure::TooLarge);
    if (rc != CURLE_OK) {
        const std::string detail = WithoutAddress(error[0] ? error : curl_easy_strerror(rc), url);
        if (rc == CURLE_ABORTED_BY_CALLBACK) throw HttpError("The call to " + shown + " was cancelled by the user", HttpFailure::Cancelled);
        const HttpFailure failure = Classify(rc, detail);
        if (failure == HttpFailure::TimedOut) throw HttpError("Time-out calling " + shown + ": " + detail, failure);
        throw HttpError("Could not call " + shown + ": " + detail, failure);
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    if (type) response.contentType = type;
    return response;
}

WaitHook SetWaitHook(WaitHook hook) { return std::exchange(Hook(), std::move(hook)); }

bool Waiting() { return Hook() && Hook()(); }

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text) {
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '+') {
            out += ' ';
        } else if (ch == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 &&
                   digit(text[i + 2]) >= 0) {
            out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            out += ch;  // a stray % stays as it is
        }
    }
    return out;
}

std::string Md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace net
