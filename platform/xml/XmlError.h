#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// Failure of an XML operation, with the message of libxml2 or xmlsec1 where one of them failed.
KORVEL_EXCEPTION_CLASS(EXMLError, Exception);
