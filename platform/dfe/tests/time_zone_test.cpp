/*
 * Checks the conversions between local time, UTC and offsets against the system's zone data,
 * including hours that a change of summer time repeats or skips. One table of zones, local times
 * and expected offsets serves both the plain test and the one that reads it from several threads.
 */
#include "platform/dfe/TimeZone.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TDateTime Em(int a, int m, int d, int h, int mi) {
    return EncodeDateTime(a, m, d, h, mi, 0, 0);
}

struct CasoZona {
    const char* zona;
    TDateTime local;
    // Minutes to add to UTC to get local time, negative west of Greenwich: -180 is -03:00.
    int minutos;
    const char* porque;
};

// The two odd hours: on 16 February 2019 the clock went back from midnight to 23:00, so 23:30 came
// first at -120 and again at -180; on 4 November 2018 it jumped from 00:00 to 01:00, so 00:30 did
// not exist.
const CasoZona Casos[] = {
    {"America/Sao_Paulo", Em(2026, 12, 18, 10, 30), -180, "no daylight saving since 2019"},
    {"America/Sao_Paulo", Em(2018, 12, 1, 12, 0), -120, "summer time of 2018-2019"},
    {"America/Sao_Paulo", Em(2019, 2, 16, 23, 30), -120, "the repeated hour reads as its first passage"},
    {"America/Sao_Paulo", Em(2018, 11, 4, 0, 30), -180, "the skipped hour keeps the offset before it"},
    {"America/Manaus", Em(2026, 12, 18, 10, 30), -240, "Amazonas"},
    {"America/Rio_Branco", Em(2026, 12, 18, 10, 30), -300, "Acre"},
    {"America/Rio_Branco", Em(2010, 6, 1, 10, 0), -240, "Acre on -04:00 from 2008 to 2013"},
    {"America/Noronha", Em(2026, 12, 18, 10, 30), -120, "Fernando de Noronha"},
    {"UTC", Em(2026, 12, 18, 10, 30), 0, "UTC"},
};

} // namespace

TEST(TimeZone, OffsetsFromTheSystemsZoneData) {
    for (const CasoZona& c : Casos)
        EXPECT_EQ(ZoneOffsetAtLocal(c.zona, c.local), c.minutos) << c.zona << ": " << c.porque;
    EXPECT_EQ(OffsetToText(-180), "-03:00");
    // The sign covers hours and minutes together: 570 minutes are 9 h 30, not -10 h plus 30.
    EXPECT_EQ(OffsetToText(-570), "-09:30");
    EXPECT_EQ(OffsetToText(0), "+00:00");
    EXPECT_EQ(OffsetToText(330), "+05:30");
    EXPECT_THROW(ZoneOffsetAtLocal("America/Nenhuma", Em(2026, 1, 1, 0, 0)), EConvertError);
}

TEST(TimeZone, UtcInstantsAsTheZonesClockShowsThem) {
    const TDateTime utc = Em(2026, 12, 18, 13, 30);
    EXPECT_EQ(UTCToZoneTime("America/Manaus", utc), Em(2026, 12, 18, 9, 30));
    // 01:00 less three hours falls on the day before, so the date has to change as well.
    EXPECT_EQ(UTCToZoneTime("America/Sao_Paulo", Em(2026, 12, 18, 1, 0)), Em(2026, 12, 17, 22, 0));
    EXPECT_EQ(UTCToZoneTime("America/Sao_Paulo", Em(2018, 12, 1, 14, 0)), Em(2018, 12, 1, 12, 0));
    EXPECT_EQ(UTCToZoneTime("UTC", utc), utc);
    // Seconds and milliseconds must come through the conversion unchanged.
    EXPECT_EQ(UTCToZoneTime("America/Manaus", EncodeDateTime(2026, 12, 18, 13, 30, 59, 999)),
              EncodeDateTime(2026, 12, 18, 9, 30, 59, 999));

    // The machine's clock follows TZ, as Now() does.
    korvel::test::ScopedTimeZone tz("UTC0");
    EXPECT_EQ(MachineTimeToUTC(Em(2026, 12, 18, 10, 30)), Em(2026, 12, 18, 10, 30));
    // POSIX counts TZ offsets westwards, so BRT3 is three hours behind UTC and 10:30 becomes
    // 13:30.
    tz.Set("BRT3");
    EXPECT_EQ(MachineTimeToUTC(Em(2026, 12, 18, 10, 30)), utc);
}

TEST(TimeZone, ManyThreadsReadTheZonesAtOnce) {
    // One counter per thread, so the threads share no written element and need no lock; the
    // counters are checked after the joins.
    std::vector<int> erros(8, 0);
    std::vector<std::thread> ts;
    for (size_t t = 0; t < erros.size(); ++t)
        ts.emplace_back([&erros, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread starts at a different entry, so different zones are asked for at the
                // same time.
                const CasoZona& c = Casos[(t + static_cast<size_t>(i)) % std::size(Casos)];
                if (ZoneOffsetAtLocal(c.zona, c.local) != c.minutos)
                    ++erros[t];
            }
        });
    for (auto& t : ts)
        t.join();
    for (int e : erros)
        EXPECT_EQ(e, 0);
}
