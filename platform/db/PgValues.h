#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between values and PostgreSQL's text forms (DateStyle ISO).
// Reading functions throw EConvertError on a text that is not of the form.
namespace pgtext {

int64_t ToInt64(std::string_view s);
int32_t ToInt32(std::string_view s);
double ToDouble(std::string_view s);
// Exact: a numeric text is read digit by digit, rounded half away from zero at the 4th decimal.
Currency ToCurrency(std::string_view s);
// "t", "true", "1", "T", "y" are true; "f", "false", "0", "F", "n" false.
bool ToBoolean(std::string_view s);
// Date "YYYY-MM-DD", time "HH:MM:SS[.ffffff]" or both; a zone suffix is ignored.
TDateTime ToDateTime(std::string_view s);
// bytea in hex form ("\x...") or escape form to raw bytes.
std::string ByteaToBytes(std::string_view s);

std::string FromInt64(int64_t v);
std::string FromDouble(double v);
std::string FromCurrency(Currency v);
std::string FromBoolean(bool v);
std::string FromDate(TDateTime v);
std::string FromDateTime(TDateTime v);
// The same texts written over out, whose storage is reused.
void FromInt64(int64_t v, std::string& out);
void FromDouble(double v, std::string& out);
void FromCurrency(Currency v, std::string& out);
void FromDate(TDateTime v, std::string& out);
void FromDateTime(TDateTime v, std::string& out);

// Writers into a buffer, each returning the end of what it wrote. A moment's date "YYYY-MM-DD" (room for 26
// characters) and time of day "HH:MM:SS" (room for 8); a non-negative number with at least width digits, zeros in
// front (room for 20, or width).
char* WriteIsoDate(char* p, TDateTime v);
char* WriteIsoTime(char* p, TDateTime v);
char* WriteDigits(char* p, uint64_t v, int width);

} // namespace pgtext
