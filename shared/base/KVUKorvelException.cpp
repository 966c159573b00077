/*
 * Builds the text of a wrapping exception, taking Message() from the runtime's own Exception type
 * and what() from any other.
 */
#include "shared/base/KVUKorvelException.h"

namespace {

std::string WrappedMessage(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return e.what();
}

} // namespace

TKorvelException::TKorvelException(const std::string& pMsg, const std::exception& pE)
    : Exception(pMsg + "\r\nTipo: " + ExceptionClassName(pE) + "\r\nMensagem: " + WrappedMessage(pE)) {}
