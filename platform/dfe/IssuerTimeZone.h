#pragma once

#include "platform/rtl/TDateTime.h"

#include <string>

// The time zone of an issuer (tzdata name): its state's, or its municipality's where that has a zone of its own.
// A state without a zone raises EDFeError naming it.
std::string IssuerTimeZone(const std::string& pUF, int pCodigoMunicipio);
// The issuer's UTC offset ("-04:00") at its own clock time pLocal.
std::string IssuerZoneOffset(const std::string& pUF, int pCodigoMunicipio, TDateTime pLocal);
// The issuer's clock time at the UTC instant pUTC.
TDateTime IssuerTimeFromUTC(const std::string& pUF, int pCodigoMunicipio, TDateTime pUTC);
