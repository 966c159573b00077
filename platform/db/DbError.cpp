/*
 * Builds database errors, joining message and detail for display.
 */
#include "platform/db/DbError.h"

#include <utility>

namespace {

std::string FullMessage(const TDbErrorInfo& info) {
    if (info.Detail.empty())
        return info.Message;
    return info.Message + "\n" + info.Detail;
}

} // namespace

EDbError::EDbError(const std::string& msg) : Exception(msg) {
    info_.Message = msg;
}

// The base is initialised before info_, so FullMessage reads info before it is moved.
EDbError::EDbError(TDbErrorInfo info) : Exception(FullMessage(info)), info_(std::move(info)) {}
