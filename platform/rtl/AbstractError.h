#pragma once

#include "platform/rtl/Exception.h"

// A virtual method that no class implements was called.
KORVEL_EXCEPTION_CLASS(EAbstractError, Exception);

// The message of the error raised by such a call.
inline constexpr const char* SAbstractError = "Abstract Error";
