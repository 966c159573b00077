#pragma once

#include "platform/net/HttpComponent.h"

#include <string>

// The system's HTTP client: a GET is the client's generic call with the method "GET", its answer kept.
class TKorvelACBrHTTP : public TACBrHTTP {
public:
    void HTTPGet(const std::string& AURL) override;
};
