#pragma once

#include "platform/rtl/Exception.h"

#include <exception>
#include <string>

// The business exception. Wrapping another error adds its class name and message:
// pMsg CR LF "Tipo: " class CR LF "Mensagem: " message.
class TKorvelException : public Exception {
public:
    explicit TKorvelException(const std::string& pMsg) : Exception(pMsg) {}
    TKorvelException(const std::string& pMsg, const std::exception& pE);
    std::string ClassName() const override { return "TKorvelException"; }
};
