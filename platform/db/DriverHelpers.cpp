#include "platform/db/DriverHelpers.h"

#include "platform/db/DbDriver.h"

void HostAndPort(const TDbOpenSettings& s, std::string& host, std::string& port) {
    host = s.Server;
    port = s.Port > 0 ? std::to_string(s.Port) : "";
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(':') == colon && colon + 1 < host.size() &&
        host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
}

TPgParamType PgParamType(TFieldType t) noexcept {
    switch (t) {
    case ftString:
        return {1043, "varchar"};
    case ftMemo:
        return {25, "text"};
    case ftSmallint:
    case ftInteger:
        return {23, "int4"};
    case ftLargeint:
        return {20, "int8"};
    case ftFloat:
        return {701, "float8"};
    case ftCurrency:
    case ftBCD:
        return {1700, "numeric"};
    case ftBoolean:
        return {16, "bool"};
    case ftDate:
        return {1082, "date"};
    case ftTime:
        return {1083, "time"};
    case ftDateTime:
        return {1114, "timestamp"};
    case ftBlob:
        return {17, "bytea"};
    default:
        return {};
    }
}

TFieldType NumericFieldType(int precision, int scale) {
    if (precision > 0 && scale == 0 && precision <= 9)
        return ftInteger;
    if (precision > 0 && scale == 0 && precision <= 18)
        return ftLargeint;
    if (precision > 0 && scale <= 4 && precision <= 18)
        return ftBCD;
    return ftFloat;
}
