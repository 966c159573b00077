/*
 * Gives fuzz targets checks that end the process and a scratch folder that shows what a routine
 * left on disk. Failures go through Fail, which does not return. The folder is made at the first
 * call of TScratch::Instance, which also redirects TMPDIR, so that call has to come before the
 * routine under test picks a temporary path.
 */
#include "platform/testsupport/FuzzChecks.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace korvel::fuzz {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    // Abort skips the atexit handlers, so a failed run leaves its scratch folder on disk.
    std::abort();
}

bool OwnErrorsOnly(const char* routine, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const Exception&) {
        return false; // the routine's answer to bad input
    } catch (const std::exception& e) {
        Fail(std::string(routine) + " let a foreign exception escape: " + ExceptionClassName(e) + ": " + e.what());
    } catch (...) {
        Fail(std::string(routine) + " let an exception of unknown type escape");
    }
}

std::vector<std::string> SplitAtZero(std::string_view input, std::size_t maxPieces) {
    std::vector<std::string> pieces;
    // The last slot takes the rest unsplit: "a\0b\0c" with maxPieces 2 gives "a" and "b\0c". Empty
    // input gives one empty piece.
    while (pieces.size() + 1 < maxPieces) {
        std::size_t zero = input.find('\0');
        if (zero == std::string_view::npos)
            break;
        pieces.emplace_back(input.substr(0, zero));
        input.remove_prefix(zero + 1);
    }
    pieces.emplace_back(input);
    return pieces;
}

namespace {

std::vector<std::string> Entries(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(fs::relative(it->path(), root).string());
    // Directory iteration has no fixed order; sorting makes the lists comparable between runs.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TScratch& TScratch::Instance() {
    static TScratch scratch;
    return scratch;
}

TScratch::TScratch() {
    const char* tmp = std::getenv("TMPDIR");
    root_ = (fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / ("korvel_fuzz_" + std::to_string(::getpid())))
                .string();
    // An earlier process with the same pid may have left its folder here.
    fs::remove_all(root_);
    fs::create_directories(fs::path(root_) / "work");
    fs::create_directories(fs::path(root_) / "tmp");
    fs::create_directories(fs::path(root_) / "kept");
    ::setenv("TMPDIR", (fs::path(root_) / "tmp").c_str(), 1);
    // The handler captures nothing, so it needs a static path. This copy is complete before atexit
    // registers the handler and is therefore destroyed after it runs, unlike the instance's own
    // root_.
    static const std::string removed = root_;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(removed, ec);
    });
}

std::string TScratch::Work(const std::string& name) const {
    return (fs::path(root_) / "work" / name).string();
}

std::string TScratch::Kept(const std::string& name) const {
    return (fs::path(root_) / "kept" / name).string();
}

std::vector<std::string> TScratch::WorkEntries() const {
    return Entries(fs::path(root_) / "work");
}

std::vector<std::string> TScratch::TemporaryEntries() const {
    return Entries(fs::path(root_) / "tmp");
}

void TScratch::Clear() const {
    for (const char* sub : {"work", "tmp"}) {
        fs::path p = fs::path(root_) / sub;
        // permissions a routine may have set must not stop the next run
        std::error_code ec;
        fs::remove_all(p, ec);
        fs::create_directories(p);
    }
}

void TScratch::CheckOnly(const std::vector<std::string>& allowed, const std::string& routine) const {
    // Folders are entries too: a file "a/b" passes when both "a" and "a/b" are allowed.
    for (const std::string& e : WorkEntries())
        if (std::find(allowed.begin(), allowed.end(), e) == allowed.end())
            Fail(routine + " left an unexpected file: " + e);
    for (const std::string& e : TemporaryEntries())
        Fail(routine + " left a temporary file behind: " + e);
}

} // namespace korvel::fuzz
