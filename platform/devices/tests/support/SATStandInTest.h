#pragma once

#include "platform/rtl/TempFile.h"

#include <string>
#include <vector>

namespace korvel::test {

// The built stand-in for a SAT device's library.
std::string SATStandInPath();
// True while the process maps the file (/proc/self/maps).
bool MappedByProcess(const std::string& path);

// One start or end of a call, as the stand-in records it.
struct TSATCall {
    bool Start = false;
    std::string Library, Function, Session, Code, Key;
};

// A temporary folder with a scenario, a record file and a data file for the stand-in; the environment
// points the stand-in at them while the object lives.
class TSATStandIn {
public:
    TSATStandIn();
    ~TSATStandIn();
    TSATStandIn(const TSATStandIn&) = delete;
    TSATStandIn& operator=(const TSATStandIn&) = delete;

    const std::string& Folder() const { return FFolder.Path(); }
    // Copies the stand-in to the path under the folder; returns the copy's full path.
    std::string Install(const std::string& relative) const;
    // The scenario's key=value lines; the data file is added.
    void Scenario(const std::string& lines) const;
    std::vector<TSATCall> Calls() const;
    // The data of the last call.
    std::string LastData() const;

private:
    TTempDirectory FFolder;
};

} // namespace korvel::test
