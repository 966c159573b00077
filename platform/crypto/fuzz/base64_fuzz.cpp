// Both Base64 codecs: the run-time layer's text form and the crypto layer's byte form. They encode
// alike, every encoding decodes back, and where both decode a text they agree.

#include "platform/crypto/Base64Bytes.h"
#include "platform/rtl/Base64.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = AsText(data, size);
    OwnErrorsOnly("EncodeBase64", [&] {
        const std::string text = EncodeBase64(input);
        Check(text == EncodeBase64Bytes(input), "the two codecs encode differently");
        Check(DecodeBase64(text) == input, "DecodeBase64 did not give the encoded bytes back");
        const std::optional<std::string> bytes = DecodeBase64Bytes(text);
        Check(bytes.has_value() && *bytes == input, "DecodeBase64Bytes did not give the encoded bytes back");
    });
    std::string decoded;
    if (OwnErrorsOnly("DecodeBase64", [&] { decoded = DecodeBase64(input); })) {
        std::optional<std::string> bytes;
        OwnErrorsOnly("DecodeBase64Bytes", [&] { bytes = DecodeBase64Bytes(input); });
        if (bytes.has_value())
            Check(*bytes == decoded, "the two codecs decode a text differently");
    }
    return 0;
}
