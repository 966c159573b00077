#pragma once

#include "platform/db/TDbParam.h"
#include "platform/rtl/Variant.h"

// Binds a value to a query parameter with the value's own type; null or empty clears it.
void SetParamValue(TDbParam& param, const Variant& value);
