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

// PostgreSQL's type of a bound value: its OID, which the libpq driver declares, and its name, to which the ODBC
// driver casts each marker so that the server sees the same types. 0 and null for a type the server infers.
struct TPgParamType {
    unsigned Oid = 0;
    const char* Name = nullptr;
};
TPgParamType PgParamType(TFieldType t) noexcept;
