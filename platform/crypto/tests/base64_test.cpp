#include "platform/crypto/Base64Bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Bytes, DecodesOnlyWellFormedPadding) {
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {"QUJD\r\nREVG", std::string("ABCDEF")},
        {"AAAA", std::string(3, '\0')},
        {"QQ", std::nullopt},
        {"QQQQ====", std::nullopt},
        {"QQ==QQ==", std::nullopt},
        {"Q===", std::nullopt},
        {"Q=Q=", std::nullopt},
        {"QU*D", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBase64Bytes(c.text), c.bytes) << c.text;
}

} // namespace
