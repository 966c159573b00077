/*
 * Turns connection settings and column or parameter types into the forms the database drivers
 * need. The functions keep no state, so their order of calls is free.
 */
#include "platform/db/DriverHelpers.h"

#include "platform/db/DbDriver.h"

void HostAndPort(const TDbOpenSettings& s, std::string& host, std::string& port) {
    host = s.Server;
    port = s.Port > 0 ? std::to_string(s.Port) : "";
    // With Port 5432, "db:5433" gives "db" and "5433". "db:" and "db:x" stay whole and keep the
    // setting's port, since only digits after a single colon count.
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
        return {PgOid::kVarchar, "varchar"};
    case ftMemo:
        return {PgOid::kText, "text"};
    case ftSmallint:
    case ftInteger:
        return {PgOid::kInt4, "int4"};
    case ftLargeint:
        return {PgOid::kInt8, "int8"};
    case ftFloat:
        return {PgOid::kFloat8, "float8"};
    case ftCurrency:
    case ftBCD:
        return {PgOid::kNumeric, "numeric"};
    case ftBoolean:
        return {PgOid::kBool, "bool"};
    case ftDate:
        return {PgOid::kDate, "date"};
    case ftTime:
        return {PgOid::kTime, "time"};
    case ftDateTime:
        return {PgOid::kTimestamp, "timestamp"};
    case ftBlob:
        return {PgOid::kBytea, "bytea"};
    default:
        return {};
    }
}

TFieldType NumericFieldType(int precision, int scale) {
    if (precision > 0 && scale == 0 && precision <= 9)
        return ftInteger;
    if (precision > 0 && scale == 0 && precision <= 18)
        return ftLargeint;
    // The order of tests matters: (9,0) is an integer, (18,0) a large integer, (10,2) BCD; (10,6)
    // and an unknown precision fall through to float.
    if (precision > 0 && scale <= 4 && precision <= 18)
        return ftBCD;
    return ftFloat;
}
