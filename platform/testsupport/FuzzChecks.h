#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Checks shared by the fuzz targets. A failed check prints what broke and aborts, so that the fuzzer
// keeps the input as a reproducer and a replay run fails.
namespace korvel::fuzz {

[[noreturn]] void Fail(const std::string& what);

inline void Check(bool ok, const std::string& what) {
    if (!ok)
        Fail(what);
}

// Runs the work; the project's own errors are an answer to bad input, any other exception is a finding.
// True when the work ended without an error.
bool OwnErrorsOnly(const char* routine, const std::function<void()>& work);

// The input split at zero bytes (a last empty piece included), at most maxPieces pieces.
std::vector<std::string> SplitAtZero(std::string_view input, std::size_t maxPieces);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A private folder for the files of one process: work/ for the target's files, kept/ for files made
// once, and tmp/, which
// becomes $TMPDIR, so that temporary files left behind show. Removed at exit.
class TScratch {
public:
    static TScratch& Instance();

    std::string Work(const std::string& name = "") const;
    // A file beside work/ that Clear keeps (keys, settings made once).
    std::string Kept(const std::string& name) const;
    // Every file and folder under work/ (paths relative to it, sorted).
    std::vector<std::string> WorkEntries() const;
    // Every file left in the temporary folder.
    std::vector<std::string> TemporaryEntries() const;
    // Empties work/ and tmp/.
    void Clear() const;
    // Fails unless work/ holds exactly the allowed entries and tmp/ is empty.
    void CheckOnly(const std::vector<std::string>& allowed, const std::string& routine) const;

private:
    TScratch();
    std::string root_;
};

} // namespace korvel::fuzz
