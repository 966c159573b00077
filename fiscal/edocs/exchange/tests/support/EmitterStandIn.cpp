/*
 * Plays the emitter's side of the folder exchange on a thread of its own, so a test can run the
 * ERP side against it. The thread polls the folder for requests, takes each complete one, records
 * it and asks the scenario for an answer to write back. The list of requests is shared with the
 * test's thread and guarded by a mutex. The thread lives from the constructor to the destructor.
 */
#include "fiscal/edocs/exchange/tests/support/EmitterStandIn.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace korvel::test {

namespace fs = std::filesystem;

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The request kind from the base name's prefix ("canc" before "cc" and "cs").
EmitterStandIn::Kind KindOf(const std::string& base) {
    if (StartsWith(base, "canc"))
        return EmitterStandIn::Kind::Cancelamento;
    if (StartsWith(base, "cc"))
        return EmitterStandIn::Kind::Correcao;
    if (StartsWith(base, "cs"))
        return EmitterStandIn::Kind::Consulta;
    if (StartsWith(base, "inut"))
        return EmitterStandIn::Kind::Inutilizacao;
    // A base name with none of the prefixes above counts as an authorisation, which covers "nf"
    // names.
    return EmitterStandIn::Kind::Autorizacao;
}

} // namespace

// The thread starts inside the initialiser list, so thread_ must be declared after the members Run
// uses; otherwise Run could touch them before they exist.
EmitterStandIn::EmitterStandIn(std::string folder, Scenario scenario)
    : folder_(std::move(folder)), scenario_(std::move(scenario)), thread_([this] { Run(); }) {}

EmitterStandIn::~EmitterStandIn() {
    // The flag comes first, or join would wait forever. The round in progress still finishes.
    stop_ = true;
    thread_.join();
}

// Returns a copy made under the lock, which stays valid while the thread goes on adding.
std::vector<EmitterStandIn::Request> EmitterStandIn::Requests() const {
    std::lock_guard<std::mutex> g(mutex_);
    return requests_;
}

const char* EmitterStandIn::AnswerExtension(Kind kind) {
    switch (kind) {
    case Kind::Consulta:
        return ".stat";
    case Kind::Cancelamento:
        return ".canc";
    case Kind::Inutilizacao:
        return ".inut";
    case Kind::Correcao:
        return ".cce";
    case Kind::Autorizacao:
        break;
    }
    return ".aut";
}

// The tags in more come with their brackets: {"<nprot>", "135"} becomes the line <nprot>135,
// between the status and the motive.
std::string EmitterStandIn::Answer(const std::string& cstat, const std::string& motivo,
                                   const std::vector<std::pair<std::string, std::string>>& more) {
    std::string text = "<versao>1.00\r\n<cstat>" + cstat + "\r\n";
    for (const auto& [tag, value] : more)
        text += tag + value + "\r\n";
    return text + "<xmotivo>" + motivo + "\r\n";
}

void EmitterStandIn::Run() {
    while (!stop_) {
        // With an error code, an unreadable folder gives an empty round instead of an exception
        // that would end the process from this thread.
        std::error_code error;
        // Names are collected first because Take removes and creates files in the folder being
        // listed.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_, error))
            if (entry.path().extension() == ".erp")
                names.push_back(entry.path().string());
        for (const std::string& name : names)
            Take(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void EmitterStandIn::Take(const std::string& name) {
    std::string bytes;
    {
        // The inner block closes the file before it is removed, which Windows needs.
        std::ifstream in(name, std::ios::binary);
        if (!in)
            return;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // every request ends with CR LF: anything else is still being written
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return;
    std::error_code error;
    fs::remove(name, error);

    Request request;
    request.BaseName = fs::path(name).stem().string();
    request.Of = KindOf(request.BaseName);
    request.Bytes = std::move(bytes);
    {
        // The lock covers only the insertion, so a scenario may itself call Requests without a
        // deadlock.
        std::lock_guard<std::mutex> g(mutex_);
        requests_.push_back(request);
    }
    // The request is already recorded, so one left without an answer still shows up in Requests.
    const std::optional<std::string> answer = scenario_(request);
    if (!answer)
        return;
    // written beside and renamed, so that the reader never sees half an answer
    const fs::path target = fs::path(folder_) / (request.BaseName + AnswerExtension(request.Of));
    const fs::path part = fs::path(folder_) / (request.BaseName + ".part");
    {
        // The block ends before the rename, so the answer is flushed and closed by then.
        std::ofstream out(part, std::ios::binary);
        out << *answer;
    }
    fs::rename(part, target, error);
}

} // namespace korvel::test
