#pragma once

#include "platform/rtl/TDateTime.h"

#include <string>

// Clock times of the zones of the system's time-zone data (tzdata), by name ("America/Manaus"). An unknown name
// raises EConvertError naming it. Safe from any thread.

// Minutes east of UTC that the zone shows at its own clock time pLocal (the earlier reading of a repeated hour,
// the offset before a skipped one).
int ZoneOffsetAtLocal(const std::string& pZona, TDateTime pLocal);
// The zone's clock time at the UTC instant pUTC.
TDateTime UTCToZoneTime(const std::string& pZona, TDateTime pUTC);
// The UTC instant of the clock time pLocal of this machine's zone.
TDateTime MachineTimeToUTC(TDateTime pLocal);
// "-03:00", "+00:00".
std::string OffsetToText(int pMinutos);
