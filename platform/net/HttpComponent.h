#pragma once

#include "platform/net/HttpClient.h"

#include <string>

// An HTTP client component: proxy settings, a request body and the answer of the last call kept in the
// component. HTTPGet is the one operation a descendant may take over.
class TACBrHTTP {
public:
    virtual ~TACBrHTTP() = default;

    std::string ProxyHost;
    std::string ProxyPort; // decimal text
    std::string ProxyUser;
    std::string ProxyPass;
    long TimeOut = 90000; // milliseconds; 0: no limit

    // Sent with the next call, and the body of POST and PUT.
    THttpHeaders HeaderReq;
    std::string Document;
    std::string MimeType = "application/x-www-form-urlencoded";

    // The answer of the last call.
    long ResultCode = 0;
    THttpHeaders HeaderResp;
    std::string RespHTTP;

    virtual void HTTPGet(const std::string& AURL);
    void HTTPPost(const std::string& AURL);
    // The call with the method (GET, POST, PUT or DELETE). The answer is kept whatever its status; a status
    // of 400 or above then raises ENetError.
    void HTTPMethod(const std::string& Method, const std::string& AURL);
};
