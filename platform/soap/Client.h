// A service client over HTTP (the original's THTTPRIO): posts each call's envelope to the
// service address with its SOAP action and reads the answer. A generated proxy calls `call`.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include "platform/net/HttpClient.h"
#include "platform/soap/Codec.h"

namespace soap {

struct ClientSettings {
    std::string url;              // the service address
    net::HttpSettings http;
    Options message;              // firm segment and answer limits
    // Receives each request and answer for a log, with passwords blanked out.
    std::function<void(const std::string& what, const std::string& xml)> trace;
};

class Client {
public:
    Client(const ServiceInfo& service, ClientSettings settings);
    ~Client();

    // Throws net::HttpError (transport), Fault (SOAP fault) or MessageError (bad answer).
    Result call(const OperationInfo& op, std::span<const void* const> args);

    std::string soapAction(const OperationInfo& op) const;
    const ClientSettings& settings() const { return settings_; }

private:
    const ServiceInfo& service_;
    ClientSettings settings_;
    std::unique_ptr<net::HttpClient> http_;
};

// Checks a client-firm segment: a non-empty NCName. Throws core::Exception saying why.
void CheckFirmSegment(const std::string& firm);

}  // namespace soap
