#include "platform/dfe/TimeZone.h"

#include "platform/rtl/Exception.h"

#include <date/tz.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace {

using Segundos = date::local_time<std::chrono::seconds>;

// The clock reading of v in seconds since 1970-01-01 00:00, with its milliseconds apart.
int64_t SegundosDesde1970(TDateTime v, int* pMs = nullptr) {
    int a, m, d, h, mi, s, ms;
    DecodeDateTime(v, a, m, d, h, mi, s, ms);
    if (pMs)
        *pMs = ms;
    const date::sys_days dia{date::year{a} / static_cast<unsigned>(m) / static_cast<unsigned>(d)};
    return static_cast<int64_t>(dia.time_since_epoch().count()) * 86400 + h * 3600 + mi * 60 + s;
}

// Encoded as EncodeDateTime does, so that equal moments compare equal.
TDateTime DeSegundos(int64_t s, int ms = 0) {
    const date::sys_seconds t{std::chrono::seconds(s)};
    const date::sys_days dia = date::floor<date::days>(t);
    const date::year_month_day ymd{dia};
    const date::hh_mm_ss<std::chrono::seconds> hora{t - dia};
    return EncodeDateTime(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hora.hours().count()),
                          static_cast<int>(hora.minutes().count()), static_cast<int>(hora.seconds().count()), ms);
}

const date::time_zone* Zona(const std::string& pZona) {
    try {
        return date::locate_zone(pZona);
    } catch (const std::runtime_error&) {
        throw EConvertError("Fuso horário desconhecido: \"" + pZona + "\".");
    }
}

int Minutos(std::chrono::seconds s) {
    return static_cast<int>(s.count() / 60);
}

} // namespace

int ZoneOffsetAtLocal(const std::string& pZona, TDateTime pLocal) {
    const Segundos local{std::chrono::seconds(SegundosDesde1970(pLocal))};
    const date::local_info i = Zona(pZona)->get_info(local);
    // A repeated hour reads as its first passage; a skipped one keeps the offset in force before the change.
    return Minutos(i.first.offset);
}

TDateTime UTCToZoneTime(const std::string& pZona, TDateTime pUTC) {
    int ms = 0;
    const int64_t segundos = SegundosDesde1970(pUTC, &ms);
    const date::sys_info i = Zona(pZona)->get_info(date::sys_seconds{std::chrono::seconds(segundos)});
    return DeSegundos(segundos + i.offset.count(), ms);
}

TDateTime MachineTimeToUTC(TDateTime pLocal) {
    // The machine's zone as Now() reads it (the C library's, TZ included).
    int a, m, d, h, mi, s, ms;
    DecodeDateTime(pLocal, a, m, d, h, mi, s, ms);
    std::tm tm{};
    tm.tm_year = a - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return DeSegundos(static_cast<int64_t>(t), ms);
}

std::string OffsetToText(int pMinutos) {
    const int absoluto = pMinutos < 0 ? -pMinutos : pMinutos;
    return fmt::format("{}{:02}:{:02}", pMinutos < 0 ? '-' : '+', absoluto / 60, absoluto % 60);
}
