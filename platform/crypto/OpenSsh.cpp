/*
 * Writes and reads the one-line OpenSSH form of an RSA public key. PutField and TakeField are
 * mirror images that handle one length-prefixed field at a time, and the key numbers travel as
 * big-endian bytes.
 */
#include "platform/crypto/OpenSsh.h"

#include "platform/crypto/Base64Bytes.h"

#include <cstdint>

namespace {

constexpr const char* kInvalid = "Conteudo de chave Publica de OpenSSH inválido";

// "ssh-rsa" has 7 characters, so it is written as the bytes 00 00 00 07 followed by the text.
void PutField(std::string& out, std::string_view bytes) {
    auto size = static_cast<std::uint32_t>(bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((size >> shift) & 0xFF);
    out += bytes;
}

std::string_view TakeField(std::string_view& in) {
    if (in.size() < 4)
        throw ECryptoError(kInvalid);
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size = (size << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    // Checked before substr, which would quietly shorten the field instead of failing.
    if (size > in.size())
        throw ECryptoError(kInvalid);
    std::string_view field = in.substr(0, size);
    in.remove_prefix(size);
    return field;
}

} // namespace

std::string RsaPublicKeyToOpenSsh(const TRsaKey& key) {
    std::string blob;
    PutField(blob, "ssh-rsa");
    PutField(blob, key.Exponent());
    // SSH integers are signed, so without the zero byte a modulus with its top bit set would read
    // as negative.
    PutField(blob, std::string(1, '\0') + key.Modulus());
    return "ssh-rsa " + EncodeBase64Bytes(blob);
}

TRsaKey RsaPublicKeyFromOpenSsh(std::string_view line) {
    std::size_t first = line.find(' ');
    // A line without a blank is taken to be the Base64 text alone.
    std::string_view encoded = first == std::string_view::npos ? line : line.substr(first + 1);
    std::size_t second = encoded.find(' ');
    if (second != std::string_view::npos)
        encoded = encoded.substr(0, second);
    auto blob = DecodeBase64Bytes(encoded);
    if (!blob)
        throw ECryptoError(kInvalid);
    std::string_view in(*blob);
    if (TakeField(in) != "ssh-rsa")
        throw ECryptoError(kInvalid);
    std::string_view exponent = TakeField(in);
    std::string_view modulus = TakeField(in);
    // The modulus may still carry its leading zero byte; the conversion to a number drops it.
    return TRsaKey::FromModulusExponent(modulus, exponent);
}
