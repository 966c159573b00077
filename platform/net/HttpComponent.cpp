/*
 * Runs each call through a new THttpClient built from the component's public fields, and stores
 * the answer back in them.
 */
#include "platform/net/HttpComponent.h"

#include "platform/net/NetError.h"

void TACBrHTTP::HTTPGet(const std::string& AURL) {
    HTTPMethod("GET", AURL);
}

void TACBrHTTP::HTTPPost(const std::string& AURL) {
    HTTPMethod("POST", AURL);
}

void TACBrHTTP::HTTPMethod(const std::string& Method, const std::string& AURL) {
    // Cleared before sending, so a call that gets no answer leaves status 0 and not the previous
    // result.
    ResultCode = 0;
    HeaderResp.clear();
    RespHTTP.clear();

    THttpClient client;
    client.Options.TimeoutMs = TimeOut;
    if (!ProxyHost.empty()) {
        client.Options.Proxy = ProxyPort.empty() ? ProxyHost : ProxyHost + ":" + ProxyPort;
        client.Options.ProxyUser = ProxyUser;
        client.Options.ProxyPassword = ProxyPass;
    }
    THttpRequest request;
    request.Method = Method;
    request.Url = AURL;
    request.Headers = HeaderReq;
    if (Method == "POST" || Method == "PUT") {
        request.Body = Document;
        // Added to the copy, so HeaderReq does not grow with each call.
        request.Headers.emplace_back("Content-Type", MimeType);
    }
    // If Send raised for the status, the fields below would never receive the answer; the status
    // is tested after they are filled.
    request.RaiseForStatus = false;

    THttpResponse answer = client.Send(request);
    ResultCode = answer.Status;
    HeaderResp = std::move(answer.Headers);
    RespHTTP = std::move(answer.Body);
    if (ResultCode >= 400)
        throw ENetError("HTTP " + std::to_string(ResultCode), AURL, ResultCode, RespHTTP);
}
