#pragma once

#include <string>
#include <vector>

namespace korvel::test {

// The private CUPS schedulers the test fixture starts (platform/testsupport/cupsscheduler): "local", the
// workstation's, with the raw queue "BOBINA" on socket://127.0.0.1:<Ouvinte> and "ARQUIVO" on
// file:///dev/null; "servidor", a print server with "REMOTA" on file:///dev/null.
struct CupsSchedulers {
    std::string Local;    // host:port
    std::string Servidor; // host:port
    int Ouvinte = 0;      // the port a test listens on for the jobs of "BOBINA"

    // Reads the fixture's env file; throws with a clear message when the schedulers are not running.
    static const CupsSchedulers& Get();
};

// What a scheduler holds, asked directly (not through the code under test).
std::vector<std::string> CupsQueues(const std::string& pServidor);
// The queue's device URI, empty when the queue does not exist.
std::string CupsDeviceUri(const std::string& pServidor, const std::string& pFila);
// Removes the queue when it exists.
void CupsRemoveQueue(const std::string& pServidor, const std::string& pFila);
// The jobs of the queue in any state, oldest first (their ids).
std::vector<int> CupsJobs(const std::string& pServidor, const std::string& pFila);
// Prints pTexto as a raw job on the queue; the job id.
int CupsPrintRaw(const std::string& pServidor, const std::string& pFila, const std::string& pTexto);

// Accepts one connection on 127.0.0.1:pPorta and returns all it sent (empty after pLimiteMs).
class CupsJobListener {
public:
    explicit CupsJobListener(int pPorta);
    ~CupsJobListener();
    CupsJobListener(const CupsJobListener&) = delete;
    CupsJobListener& operator=(const CupsJobListener&) = delete;

    std::string Receive(int pLimiteMs = 20000);

private:
    int fd_ = -1;
};

} // namespace korvel::test
