#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

// AES-128 (Rijndael with 128-bit blocks and key) in ECB mode.
//
// Key from a passphrase: the 16 bytes of the MD5 digest of the passphrase's bytes (callers hand in
// the Windows-1252 bytes of the key text). This is this system's own derivation; data enciphered
// under another passphrase-to-key scheme cannot be read with it.
//
// Stream, file and string forms pad the last block as PKCS #7 (1 to 16 bytes, each holding the
// pad length), so the cipher text is always a whole number of blocks and at least one block long.
// The string form is the Base64 text of the stream form.

using TRijndaelKey = std::array<std::uint8_t, 16>;

TRijndaelKey RijndaelKeyFromPassphrase(std::string_view passphrase);

class TRijndaelEcb {
public:
    static constexpr std::size_t BlockSize = 16;

    explicit TRijndaelEcb(const TRijndaelKey& key);
    explicit TRijndaelEcb(std::string_view passphrase) : TRijndaelEcb(RijndaelKeyFromPassphrase(passphrase)) {}
    ~TRijndaelEcb();
    TRijndaelEcb(const TRijndaelEcb&) = delete;
    TRijndaelEcb& operator=(const TRijndaelEcb&) = delete;

    // One block, no padding.
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out);
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out);

    // Whole buffers, padded.
    std::string EncryptBytes(std::string_view plain);
    std::string DecryptBytes(std::string_view cipher);

    // Streams read to their end in blocks; the output is written as it is produced.
    void EncryptStream(std::istream& in, std::ostream& out);
    void DecryptStream(std::istream& in, std::ostream& out);

    // Files: the destination is created or replaced.
    void EncryptFile(const std::string& source, const std::string& destination);
    void DecryptFile(const std::string& source, const std::string& destination);

    // Base64 of EncryptBytes, and back.
    std::string EncryptString(std::string_view plain);
    std::string DecryptString(std::string_view base64);

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
