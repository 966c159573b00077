#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// Failure of a cryptographic operation or of the file it works on.
KORVEL_EXCEPTION_CLASS(ECryptoError, Exception);

// Throws ECryptoError with context, followed by OpenSSL's queued error text when there is one.
// Empties OpenSSL's error queue of the calling thread.
[[noreturn]] void ThrowOpenSslError(const std::string& context);

// OpenSSL's queued error texts, one per line; empties the queue.
std::string TakeOpenSslErrors();
