/*
 * Carries one SOAP call over HTTP: the codec writes the request, the HTTP client posts it, and the
 * answer becomes a Result or an exception. The message options shape the request and also limit
 * the answer, both in transport and in the reader.
 */
#include "platform/soap/Client.h"

namespace soap {

void CheckFirmSegment(const std::string& firm) {
    // Always throws, so firm[0] below is never read from an empty segment.
    auto bad = [&](const std::string& why) {
        throw core::Exception("The client-firm segment '" + firm + "' is not valid: " + why);
    };
    if (firm.empty()) bad("it is empty");
    // Takes unsigned char so that bytes from 0x80 up, the parts of UTF-8 letters, compare as such
    // and pass.
    auto nameStart = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; };
    if (!nameStart(static_cast<unsigned char>(firm[0]))) bad("it must begin with a letter or '_'");
    for (unsigned char c : firm)
        if (!nameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            bad("it may hold only letters, digits, '_', '-' and '.'");
}

namespace {
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}
}  // namespace

// The service is kept by reference and must outlive the client.
Client::Client(const ServiceInfo& service, ClientSettings settings)
    : service_(service), settings_(std::move(settings)) {
    if (settings_.url.empty()) throw core::Exception(std::string("No address was given for the service ") + service.name);
    // Must precede the HttpClient's construction, which takes these settings; it overrides any
    // limit the caller put in http.
    settings_.http.maxResponseBytes = settings_.message.maxAnswerBytes;
    http_ = std::make_unique<net::HttpClient>(settings_.http);
}

Client::~Client() = default;

std::string Client::soapAction(const OperationInfo& op) const {
    std::string action = service_.soapAction;
    const std::string placeholder = "%operationName%";
    // Only the first placeholder is replaced: "urn:a#%operationName%" with operation Get becomes
    // "urn:a#Get". An action without one is returned unchanged.
    if (size_t pos = action.find(placeholder); pos != std::string::npos) action.replace(pos, placeholder.size(), op.name);
    return action;
}

Result Client::call(const OperationInfo& op, std::span<const void* const> args) {
    std::string request = WriteRequest(service_, op, args, settings_.message);
    if (settings_.trace) settings_.trace("request", RedactForLog(request));
    net::HttpResponse answer = http_->post(settings_.url, request,
                                           {{"Content-Type", "text/xml; charset=utf-8"},
                                            {"SOAPAction", Quoted(soapAction(op))}});
    // Traced before the status check, so an answer that ends in HttpError is logged too.
    if (settings_.trace) settings_.trace("answer", RedactForLog(answer.body));
    // A fault comes with status 500; any other failure status without an envelope is the
    // transport's.
    bool looksLikeSoap = answer.body.find("Envelope") != std::string::npos;
    // A 500 with an envelope goes on to ReadResponse, which throws its Fault; a 404 raises
    // HttpError even with one.
    if ((answer.status < 200 || answer.status >= 300) && !(answer.status == 500 && looksLikeSoap))
        throw net::HttpError("The service at " + net::AddressForMessages(settings_.url) + " answered HTTP " + std::to_string(answer.status));
    return ReadResponse(answer.body, service_, op, settings_.message);
}

}  // namespace soap
