#pragma once

#include "platform/net/HttpClient.h"

#include <optional>
#include <string>

enum class TSoapVersion { Soap11, Soap12 };

struct TSoapRequest {
    TSoapVersion Version = TSoapVersion::Soap11;
    std::string Url;
    std::string Action;
    // The body's XML, placed inside the Body element as given.
    std::string BodyXml;
    // No Header element when absent; an empty element for ""; otherwise the given XML inside it.
    std::optional<std::string> HeaderXml;
    bool RaiseForStatus = true;
};

// The envelope text sent for a request.
std::string SoapEnvelope(const TSoapRequest& request);

// Posts the envelope through the client (its authentication, certificates, proxy and time-outs) and
// returns the answer; reading the answer's XML is the caller's.
THttpResponse SoapCall(const THttpClient& client, const TSoapRequest& request);
