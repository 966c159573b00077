#pragma once

#include "platform/devices/VirtualPrinterFiles.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TempFile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// A test's working folder: the current folder while the test runs (the log goes under it), a
// settings file named by the environment that puts the virtual printer in "ecf/" with a fixed
// clock and recorded waits.
class CupomatTestFolder {
public:
    CupomatTestFolder() : previous_(GetCurrentDir()) {
        if (chdir(dir_.Path().c_str()) != 0)
            throw std::runtime_error("chdir " + dir_.Path());
        std::ofstream(Path("cupomat.ini")) << "[ImpressoraVirtual]\nPasta=ecf\nRelogioFixo=15/03/2024 10:30:00\n"
                                              "RegistraEsperas=1\n";
        ::setenv("KORVEL_CUPOMAT_SETTINGS", Path("cupomat.ini").c_str(), 1);
    }
    ~CupomatTestFolder() {
        ::unsetenv("KORVEL_CUPOMAT_SETTINGS");
        if (chdir(previous_.c_str()) != 0)
            std::perror("chdir");
    }

    std::string Path(const std::string& name) const { return dir_.Path() + name; }
    std::string Printer(std::string_view name) const { return Path("ecf/" + std::string(name)); }
    std::vector<TVirtualRecord> Journal() const { return ReadVirtualRecords(Printer(VirtualJournalFile)); }
    // The journal's last record of the command.
    TVirtualRecord LastCommand(const std::string& command) const {
        const auto j = Journal();
        for (auto it = j.rbegin(); it != j.rend(); ++it)
            if (VirtualField(*it, "COMANDO") == command)
                return *it;
        return {};
    }
    void Script(const std::string& text) const {
        ForceDirectories(Path("ecf"));
        std::ofstream(Printer(VirtualScriptFile)) << text;
    }

    // Lines of today's Cupomat.LOG, without their line ends.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(Path("Logs/" + FormatDateTime("yyyy/mm/dd", Date()) + "/Cupomat.LOG"), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string previous_;
    TTempDirectory dir_{"cupomat"};
};
