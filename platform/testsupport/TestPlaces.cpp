#include "platform/testsupport/TestPlaces.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace korvel::test {

namespace fs = std::filesystem;

namespace {

// The variables every test gets its own value of, with the subfolder each names.
struct Place {
    const char* Variable;
    const char* Subfolder;
};
constexpr Place Places[] = {{"TMPDIR", "tmp"},
                            {"HOME", "home"},
                            {"XDG_CONFIG_HOME", "config"},
                            {"XDG_DATA_HOME", "data"},
                            {"XDG_CACHE_HOME", "cache"},
                            {"XDG_RUNTIME_DIR", "runtime"}};

std::string MakeFolder(const std::string& parent, const std::string& prefix) {
    std::string tmpl = parent + prefix + "XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("cannot make a test folder under " + parent);
    return tmpl + "/";
}

// Makes the places below folder and points the variables and the working folder at them.
void Enter(const std::string& folder) {
    for (const Place& p : Places) {
        const std::string path = folder + p.Subfolder;
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace); // the runtime folder must be 0700
        ::setenv(p.Variable, path.c_str(), 1);
    }
    fs::create_directories(folder + "work");
    fs::current_path(folder + "work");
}

struct ProcessPlaces {
    std::string Folder;
    std::string Current;
    ProcessPlaces() {
        const char* tmp = std::getenv("TMPDIR");
        Folder = MakeFolder(tmp != nullptr && *tmp != '\0' ? std::string(tmp) + "/" : "/tmp/", "kt-");
        Enter(Folder);
        Current = Folder;
    }
    ~ProcessPlaces() {
        std::error_code ec;
        fs::current_path("/", ec);
        fs::remove_all(Folder, ec);
    }
    ProcessPlaces(const ProcessPlaces&) = delete;
    ProcessPlaces& operator=(const ProcessPlaces&) = delete;
};

ProcessPlaces& Process() {
    static ProcessPlaces places;
    return places;
}

} // namespace

const std::string& ProcessFolder() {
    return Process().Folder;
}

const std::string& TestFolder() {
    return Process().Current;
}

void EnterTestPlaces() {
    ProcessPlaces& p = Process();
    // short names: code under test may refuse a long temporary folder
    p.Current = MakeFolder(p.Folder, "t-");
    Enter(p.Current);
}

void LeaveTestPlaces() {
    ProcessPlaces& p = Process();
    if (p.Current == p.Folder)
        return;
    const std::string test = p.Current;
    p.Current = p.Folder;
    Enter(p.Folder);
    std::error_code ec;
    fs::remove_all(test, ec);
}

} // namespace korvel::test
