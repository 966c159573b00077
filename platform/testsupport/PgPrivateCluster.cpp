#include "platform/testsupport/PgPrivateCluster.h"

#include "platform/testsupport/RunProgram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korvel::test {

namespace {

const std::string kScript = std::string(KORVEL_SOURCE_DIR) + "/scripts/pgcluster";

void Run(const std::vector<std::string>& argv) {
    const ProgramResult r = RunProgram(argv, 180);
    if (r.ExitCode != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + " failed: " + r.Output);
}

} // namespace

PgPrivateCluster::PgPrivateCluster() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvel-private-pg.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for a private cluster under " + pattern);
    dir_ = pattern;
    // No schema: the cluster's own empty databases are enough for what such a test does.
    std::filesystem::create_directories(dir_ + "/schema");
    Run({kScript, "start", dir_ + "/cluster", dir_ + "/schema"});
    std::ifstream env(dir_ + "/cluster/env");
    std::string line;
    while (std::getline(env, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "KORVEL_PGHOST")
            host_ = value;
        else if (key == "KORVEL_PGPORT")
            port_ = std::stoi(value);
        else if (key == "KORVEL_PGUSER")
            user_ = value;
    }
    if (host_.empty() || port_ == 0)
        throw std::runtime_error("the private cluster in " + dir_ + " wrote no address");
}

PgPrivateCluster::~PgPrivateCluster() {
    try {
        Run({kScript, "stop", dir_ + "/cluster"});
    } catch (const std::exception&) {
        // the folder goes all the same; a server left behind shows in the next run's port search only
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void PgPrivateCluster::Restart() {
    Run({kScript, "restart", dir_ + "/cluster"});
}

} // namespace korvel::test
