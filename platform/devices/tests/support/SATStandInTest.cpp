#include "platform/devices/tests/support/SATStandInTest.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korvel::test {

std::string SATStandInPath() {
    return KORVEL_SAT_STANDIN;
}

bool MappedByProcess(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    // The comparison is by suffix, so pass a full path: "b.so" would also match a mapping of
    // "/x/b.so".
    while (std::getline(maps, line))
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0)
            return true;
    return false;
}

TSATStandIn::TSATStandIn() : FFolder("satstandin") {
    ::setenv("KORVEL_SAT_CENARIO", (Folder() + "cenario.txt").c_str(), 1);
    ::setenv("KORVEL_SAT_REGISTRO", (Folder() + "registro.txt").c_str(), 1);
    Scenario("");
}

TSATStandIn::~TSATStandIn() {
    ::unsetenv("KORVEL_SAT_CENARIO");
    ::unsetenv("KORVEL_SAT_REGISTRO");
}

std::string TSATStandIn::Install(const std::string& relative) const {
    const std::string target = Folder() + relative;
    ForceDirectories(ExtractFilePath(target));
    CopyFile(SATStandInPath(), target, false);
    return target;
}

// The dados line follows a line break of its own, so the caller's text needs no final newline.
void TSATStandIn::Scenario(const std::string& lines) const {
    WriteFileBytes(Folder() + "cenario.txt", lines + "\ndados=" + Folder() + "dados.txt\n");
}

std::vector<TSATCall> TSATStandIn::Calls() const {
    std::vector<TSATCall> calls;
    // No record file yet means no calls, not an error.
    if (!FileExists(Folder() + "registro.txt"))
        return calls;
    std::istringstream text(ReadFileBytes(Folder() + "registro.txt"));
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string kind, word;
        TSATCall c;
        // These four words are positional; a shorter line leaves the remaining fields empty.
        words >> kind >> c.Library >> c.Function >> c.Session;
        c.Start = kind == "inicio";
        while (words >> word) {
            if (word.rfind("codigo=", 0) == 0)
                c.Code = word.substr(7);
            else if (word.rfind("chave=", 0) == 0)
                c.Key = word.substr(6);
        }
        calls.push_back(c);
    }
    return calls;
}

std::string TSATStandIn::LastData() const {
    return FileExists(Folder() + "dados.txt") ? ReadFileBytes(Folder() + "dados.txt") : std::string();
}

} // namespace korvel::test
