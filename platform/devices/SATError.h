#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// Failure of the SAT device binding: the library could not be loaded, lacks a function, or answered in a
// form that cannot be read.
class ESATError final : public Exception {
public:
    explicit ESATError(const std::string& msg) : Exception(msg) {}
    std::string ClassName() const override { return "ESATError"; }
};
