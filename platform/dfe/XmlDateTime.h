#pragma once

#include "platform/rtl/TDateTime.h"

#include <string>
#include <string_view>

// Dates of the fiscal layouts: "AAAA-MM-DDThh:mm:ss" with an optional fraction and zone ("-03:00", "Z"), or
// "AAAA-MM-DD". The value is the clock time as written; the zone is not applied.
bool TryXmlToDateTime(std::string_view text, TDateTime& out);
// 0 for an empty or malformed text.
TDateTime XmlToDateTimeDef(std::string_view text);
// The zone part of such a text ("-03:00", "Z"), empty when it has none.
std::string XmlDateTimeZone(std::string_view text);
// "AAAA-MM-DDThh:mm:ss" followed by the zone given.
std::string DateTimeToXml(TDateTime value, std::string_view zone);
