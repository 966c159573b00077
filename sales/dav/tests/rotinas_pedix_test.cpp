/*
 * Checks that order numbers are trimmed, padded with zeros to eight characters, or cut to their
 * last eight when longer.
 */
#include "sales/dav/KVFPEDIX.h"

#include <gtest/gtest.h>

TEST(RotinasPedix, FormataNumPed) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"123", "00000123"},       {"0012345678", "12345678"}, {" 42 ", "00000042"},
        {"123456789", "23456789"}, {"", "00000000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TfrmPedix::FormataNumPed(c.texto), c.esperado) << c.texto;
}
