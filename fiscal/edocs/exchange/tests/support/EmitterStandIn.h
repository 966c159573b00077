#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvel::test {

// The external NF-e emitter for tests: a thread that takes every ".erp" request of an exchange folder,
// deletes it as the emitter does, records its bytes and writes the answer the test's scenario gives.
class EmitterStandIn {
public:
    enum class Kind { Consulta, Cancelamento, Inutilizacao, Correcao, Autorizacao };

    struct Request {
        Kind Of;
        std::string BaseName; // the file name without folder and ".erp"
        std::string Bytes;
    };

    // The answer's text (UTF-8 lines), or none to leave the request unanswered.
    using Scenario = std::function<std::optional<std::string>(const Request&)>;

    EmitterStandIn(std::string folder, Scenario scenario);
    ~EmitterStandIn();
    EmitterStandIn(const EmitterStandIn&) = delete;
    EmitterStandIn& operator=(const EmitterStandIn&) = delete;

    std::vector<Request> Requests() const;

    // An answer file: "<cstat>", "<xmotivo>" and any further tagged lines, CR LF ended.
    static std::string Answer(const std::string& cstat, const std::string& motivo,
                              const std::vector<std::pair<std::string, std::string>>& more = {});
    static const char* AnswerExtension(Kind kind);

private:
    void Run();
    void Take(const std::string& name);

    std::string folder_;
    Scenario scenario_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace korvel::test
