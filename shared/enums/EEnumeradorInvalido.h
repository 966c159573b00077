#pragma once

#include "shared/base/KVUKorvelException.h"

// A text or number that belongs to no value of an enumeration, or a value that has no such code.
KORVEL_EXCEPTION_CLASS(EEnumeradorInvalido, TKorvelException);
