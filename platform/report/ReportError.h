#pragma once

#include "platform/rtl/Exception.h"

// A template that cannot be read, a pipeline or field that is missing, a device that fails.
KORVEL_EXCEPTION_CLASS(EReportError, Exception);
