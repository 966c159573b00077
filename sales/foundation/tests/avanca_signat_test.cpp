/*
 * Pins the counter kept in an integer field. With true, its magnitude grows by one and the sign
 * stays: 5 becomes 6, -2 becomes -3; from 98 on it restarts at 2, and null or 0 gives 3. With
 * false, only the sign turns, and null gives -2.
 */
#include "sales/foundation/AvancaSignat.h"

#include "platform/data/TDataSet.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AvancaSignat, VersionsCycleAndChangeSign) {
    struct Caso {
        bool avanca;
        // An empty optional stands for a null field, which is a different case from 0.
        std::optional<int> antes;
        int depois;
    };
    const Caso casos[] = {
        {true, 98, 2},
        {true, -98, -2},
        {true, std::nullopt, 3},
        {true, 5, 6},
        {true, 0, 3},
        {true, -2, -3},
        {true, 97, 98},
        {true, -97, -98},
        {true, 120, 2},
        {false, 5, -5},
        {false, std::nullopt, -2},
        {false, -7, 7},
    };
    TDataSet ds;
    ds.AddField("SIGNAT", ftInteger);
    ds.Open();
    ds.Append();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.antes ? std::to_string(*c.antes) : "null");
        TField& f = ds.FieldByName("SIGNAT");
        if (c.antes)
            f.SetAsInteger(*c.antes);
        else
            f.Clear();
        AvancaSignat(c.avanca, f);
        EXPECT_EQ(f.AsInteger(), c.depois);
    }
}

} // namespace
