#pragma once

#include "platform/db/DbTypes.h"

#include <string>

struct TDbOpenSettings;

// What the database drivers read alike from the settings and the column descriptions.

// The server's "host[:port]" split; a port written there wins over the setting's. One colon only: an IPv6 address
// keeps its colons.
void HostAndPort(const TDbOpenSettings& s, std::string& host, std::string& port);

// The field type of an exact numeric column (precision 0 when unknown): whole numbers integers, up to four decimals
// an exact BCD value, the rest floats.
TFieldType NumericFieldType(int precision, int scale);

// Type OIDs of the server's catalogue that fields map.
namespace PgOid {
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
};
} // namespace PgOid

// PostgreSQL's type of a bound value: its OID, which the libpq driver declares, and its name, to which the ODBC
// driver casts each marker so that the server sees the same types. 0 and null for a type the server infers.
struct TPgParamType {
    unsigned Oid = 0;
    const char* Name = nullptr;
};
TPgParamType PgParamType(TFieldType t) noexcept;
