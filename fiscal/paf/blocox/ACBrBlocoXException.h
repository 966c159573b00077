#pragma once

#include "platform/rtl/Exception.h"

// Errors of the Bloco X component and its documents.
KORVEL_EXCEPTION_CLASS(EACBrBlocoXException, Exception);
