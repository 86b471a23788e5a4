#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

namespace net {

namespace {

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

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

bool IsHttps(const std::string& url) {
    static constexpr std::string_view kScheme = "https://";
    if (url.size() < kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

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
    const bool credentials = !settings_.userName.empty();
    if (credentials && !IsHttps(url) &&
        std::find(settings_.plainHttpCredentialsAllowed.begin(), settings_.plainHttpCredentialsAllowed.end(), url) ==
            settings_.plainHttpCredentialsAllowed.end())
        throw HttpError("The user name and password for " + url +
                        " are not sent over plain http: use https, or allow this address in the settings");
    CURL* c = static_cast<CURL*>(curl_);
    curl_easy_reset(c);
    HttpResponse response;
    Sink sink{&response.body, settings_.maxResponseBytes};
    HeaderList list;
    for (const auto& [name, value] : headers)
        list.list = curl_slist_append(list.list, (name + ": " + value).c_str());
    // libcurl would otherwise wait for a 100-continue on larger bodies.
    list.list = curl_slist_append(list.list, "Expect:");
    char error[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.list);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs > 0 ? settings_.connectTimeoutMs : 10000L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, settings_.timeoutMs > 0 ? settings_.timeoutMs : 60000L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings_.caFile.c_str());
    if (!settings_.proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, settings_.proxy.c_str());
    if (credentials) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, settings_.userName.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
    }

    CURLcode rc = curl_easy_perform(c);
    if (sink.overflow)
        throw HttpError("The answer from " + url + " is larger than the limit of " +
                        std::to_string(settings_.maxResponseBytes) + " bytes");
    if (rc != CURLE_OK) {
        std::string detail = error[0] ? error : curl_easy_strerror(rc);
        if (rc == CURLE_OPERATION_TIMEDOUT) throw HttpError("Time-out calling " + url + ": " + detail);
        throw HttpError("Could not call " + url + ": " + detail);
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    if (type) response.contentType = type;
    return response;
}

}  // namespace net
