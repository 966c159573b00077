/*
 * Lets tests work with private CUPS schedulers: it finds them through an environment file, lists,
 * inspects and removes their queues, submits raw jobs, and receives what a queue sends to a local
 * port. Each CUPS call opens its own connection and closes it on return. A CupsJobListener has to
 * exist before the job is submitted; a connection made before Receive is called then waits in the
 * socket's queue.
 */
#include "platform/testsupport/CupsTestScheduler.h"

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace korvel::test {

namespace {

// The environment variable wins over the default path in the build directory.
std::string EnvFile() {
    if (const char* p = std::getenv("KORVEL_CUPS_ENV"))
        return p;
    return std::string(KORVEL_BINARY_DIR) + "/cups/env";
}

// Reads key=value lines, skipping unknown keys and lines without an equals sign. A repeated key
// overrides the earlier one, and a port that is not a number makes std::stoi throw.
CupsSchedulers Load() {
    std::ifstream in(EnvFile());
    if (!in)
        throw std::runtime_error("the private CUPS schedulers are not running (no " + EnvFile() +
                                 "); run the tests through ctest");
    CupsSchedulers s;
    std::string line;
    while (std::getline(in, line)) {
        // The first equals sign splits the line, so a value may contain more of them.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "KORVEL_CUPS_LOCAL")
            s.Local = value;
        else if (key == "KORVEL_CUPS_SERVIDOR")
            s.Servidor = value;
        else if (key == "KORVEL_CUPS_OUVINTE")
            s.Ouvinte = std::stoi(value);
    }
    // Port 0 stands for a key that was not found, as the empty strings do.
    if (s.Local.empty() || s.Servidor.empty() || s.Ouvinte == 0)
        throw std::runtime_error(EnvFile() + " is incomplete");
    return s;
}

// Closes the connection on every way out, including exceptions.
struct HttpClose {
    void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

// Expects host:port and splits at the last colon, so "localhost:8631" gives port 8631 and colons
// within the host stay with it.
Http Connect(const std::string& pServidor) {
    const auto colon = pServidor.rfind(':');
    const std::string host = pServidor.substr(0, colon);
    const int port = std::stoi(pServidor.substr(colon + 1));
    // Blocking mode, giving up on the connection after 10000 ms.
    Http http(httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr));
    if (!http)
        throw std::runtime_error("cannot reach the CUPS scheduler " + pServidor);
    return http;
}

// The host is localhost whichever scheduler is asked, because the open connection decides where
// the request goes and the path names the queue. Special characters are escaped: "Fila 1" ends in
// /printers/Fila%201.
std::string PrinterUri(const std::string& pFila) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     pFila.c_str());
    return uri;
}

} // namespace

const CupsSchedulers& CupsSchedulers::Get() {
    // Loaded once, even with several threads calling. If Load throws, the static stays
    // uninitialised and the next call tries again.
    static const CupsSchedulers s = Load();
    return s;
}

std::vector<std::string> CupsQueues(const std::string& pServidor) {
    Http http = Connect(pServidor);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    // cupsDoRequest frees the request, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(http.get(), request, "/");
    std::vector<std::string> names;
    // The response carries one printer-name per queue. With no response the search finds nothing
    // and the list is empty.
    for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
        names.emplace_back(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return names;
}

// Gives an empty string when the response holds no device-uri, for instance for an unknown queue.
std::string CupsDeviceUri(const std::string& pServidor, const std::string& pFila) {
    Http http = Connect(pServidor);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(pFila).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
    ipp_t* response = cupsDoRequest(http.get(), request, "/");
    std::string uri;
    if (ipp_attribute_t* a = ippFindAttribute(response, "device-uri", IPP_TAG_URI))
        uri = ippGetString(a, 0, nullptr);
    ippDelete(response);
    return uri;
}

void CupsRemoveQueue(const std::string& pServidor, const std::string& pFila) {
    Http http = Connect(pServidor);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(pFila).c_str());
    ippDelete(cupsDoRequest(http.get(), request, "/admin/"));
}

std::vector<int> CupsJobs(const std::string& pServidor, const std::string& pFila) {
    Http http = Connect(pServidor);
    cups_job_t* jobs = nullptr;
    // Asks for the jobs of all users, finished ones included. On failure the count is not
    // positive, so the loop adds nothing and the result is empty.
    const int n = cupsGetJobs2(http.get(), &jobs, pFila.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(jobs[i].id);
    cupsFreeJobs(n, jobs);
    return ids;
}

// Goes through a temporary file because cupsDoFileRequest sends the document from a path. Returns
// the new job's id, which is positive.
int CupsPrintRaw(const std::string& pServidor, const std::string& pFila, const std::string& pTexto) {
    Http http = Connect(pServidor);
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(pFila).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // The raw format makes CUPS pass the bytes on without filtering them.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_RAW);
    char arquivo[] = "/tmp/korvel-cups-job.XXXXXX";
    const int fd = ::mkstemp(arquivo);
    if (fd < 0 || ::write(fd, pTexto.data(), pTexto.size()) != static_cast<ssize_t>(pTexto.size()))
        throw std::runtime_error("cannot write the job's file");
    ::close(fd);
    const std::string resource = "/printers/" + pFila;
    ipp_t* response = cupsDoFileRequest(http.get(), request, resource.c_str(), arquivo);
    ::unlink(arquivo);
    // Stays 0 when the response has no job-id, which the test below treats as a refusal.
    int id = 0;
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
        id = ippGetInteger(a, 0);
    ippDelete(response);
    if (id <= 0)
        throw std::runtime_error(std::string("the job was refused: ") + cupsLastErrorString());
    return id;
}

CupsJobListener::CupsJobListener(int pPorta) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets a listener take the port again while an earlier connection on it is still in TIME_WAIT.
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(pPorta));
    // Reachable from this machine alone.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is closed before throwing because the destructor does not run for an object whose
    // constructor failed.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd_, 1) != 0) {
        ::close(fd_);
        throw std::runtime_error("cannot listen on port " + std::to_string(pPorta));
    }
}

CupsJobListener::~CupsJobListener() {
    ::close(fd_);
}

// Takes one connection and reads until the sender closes it or the time runs out, returning what
// has arrived by then. An empty string means no connection, or one without data. The limit covers
// the whole call: with 5000 ms and a connection after 2000, 3000 remain for reading.
std::string CupsJobListener::Receive(int pLimiteMs) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(pLimiteMs);
    // Cut off at 0, because poll takes a negative timeout as wait forever.
    auto resta = [&] {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now()).count()));
    };
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, resta()) <= 0)
        return "";
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0)
        return "";
    std::string data;
    char buf[4096];
    for (;;) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, resta()) <= 0)
            break;
        const ssize_t n = ::read(c, buf, sizeof(buf));
        // Zero is the sender's end of stream and a negative value an error; both end the reading
        // and keep the data so far.
        if (n <= 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(c);
    return data;
}

} // namespace korvel::test
