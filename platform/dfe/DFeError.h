#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// Failure of a fiscal-document component. cStat is the authority's status code when an answer gave one,
// 0 for failures found here (loading, signing, validation).
class EDFeError : public Exception {
public:
    explicit EDFeError(const std::string& msg, int cStat = 0) : Exception(msg), FcStat(cStat) {}
    int cStat() const noexcept { return FcStat; }
    std::string ClassName() const override { return "EDFeError"; }

private:
    int FcStat;
};
