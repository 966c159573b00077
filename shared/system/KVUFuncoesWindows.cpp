/*
 * Answers questions about the machine and runs programs on Linux, using /proc, POSIX calls and the
 * CUPS library. The port check works in steps: InodeDaPorta finds the socket of a local port,
 * DonoDoSocket searches the open descriptors of the processes for that socket, and
 * ServicoDoProcesso names the unit of its holder. Running a command joins its output in a pipe
 * that is read until it closes or the time limit passes. The printer methods speak to the print
 * server and report its failures as exceptions. No state is kept between calls.
 */
#include "shared/system/KVUFuncoesWindows.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <cups/cups.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// An empty Servico means that no service unit was found for the process; PortaEmUsoNoWindows then
// compares the program name instead.
struct TDono {
    std::string Programa;
    std::string Servico;
};

// readlink writes no terminator, so the text is built from the length it returns; a failure gives
// an empty text.
std::string LeLink(const std::string& caminho) {
    char buf[4096];
    const ssize_t n = readlink(caminho.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Socket inode of the first TCP entry (IPv4, then IPv6) whose local port is the given one; 0 when none.
unsigned long InodeDaPorta(const std::string& porta) {
    for (const char* tabela : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(tabela);
        std::string linha;
        std::getline(in, linha); // header
        while (std::getline(in, linha)) {
            std::istringstream campos(linha);
            std::string sl, local, remoto, estado, filas, tempo, tentativas, uid, timeout;
            unsigned long inode = 0;
            // The inode is the tenth blank-separated field, which is why the nine before it are
            // read even though only the local address is used.
            if (!(campos >> sl >> local >> remoto >> estado >> filas >> tempo >> tentativas >> uid >> timeout >> inode))
                continue;
            const auto doisPontos = local.rfind(':');
            if (doisPontos == std::string::npos)
                continue;
            // The table holds ports in hexadecimal: "0100007F:1F90" gives 8080, compared with
            // porta as decimal text. A port written with leading zeros therefore matches nothing.
            const unsigned long numero = std::strtoul(local.c_str() + doisPontos + 1, nullptr, 16);
            if (std::to_string(numero) == porta)
                return inode;
        }
    }
    return 0;
}

// The systemd unit of a process when it runs as a service.
std::string ServicoDoProcesso(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/cgroup");
    std::string linha;
    while (std::getline(in, linha)) {
        const auto barra = linha.rfind('/');
        // The last path element names the unit: "0::/system.slice/cups.service" gives "cups". An
        // element that is just ".service" is refused by the size test.
        const std::string ultimo = barra == std::string::npos ? linha : linha.substr(barra + 1);
        const std::string sufixo = ".service";
        if (ultimo.size() > sufixo.size() && ultimo.compare(ultimo.size() - sufixo.size(), sufixo.size(), sufixo) == 0)
            return ultimo.substr(0, ultimo.size() - sufixo.size());
    }
    return {};
}

// The process holding the socket; empty names when it cannot be seen (another user's process).
TDono DonoDoSocket(unsigned long inode) {
    // This is the text that the links in /proc/<pid>/fd show for a socket.
    const std::string alvo = "socket:[" + std::to_string(inode) + "]";
    DIR* proc = opendir("/proc");
    if (!proc)
        return {};
    TDono dono;
    while (dirent* e = readdir(proc)) {
        const std::string pid = e->d_name;
        // Processes are the entries of /proc named by digits alone; the others are skipped.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string pastaFd = "/proc/" + pid + "/fd";
        DIR* fds = opendir(pastaFd.c_str());
        // The folder cannot be opened when the process has ended or belongs to another user, so
        // the search moves on to the next one.
        if (!fds)
            continue;
        bool achou = false;
        while (dirent* f = readdir(fds)) {
            if (f->d_name[0] != '.' && LeLink(pastaFd + "/" + f->d_name) == alvo) {
                achou = true;
                break;
            }
        }
        closedir(fds);
        if (achou) {
            dono.Programa = ExtractFileName(LeLink("/proc/" + pid + "/exe"));
            if (dono.Programa.empty()) {
                std::ifstream comm("/proc/" + pid + "/comm");
                std::getline(comm, dono.Programa);
            }
            dono.Servico = ServicoDoProcesso(pid);
            break;
        }
    }
    closedir(proc);
    return dono;
}

std::string Aspas(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

std::string TFuncoesWindows::GetSaidaComandoDOS(const std::vector<std::string>& pComando,
                                                const std::string& pDiretorioTrabalho, int pLimiteMs) {
    if (pComando.empty() || pComando[0].empty())
        return {};
    int canal[2];
    // O_CLOEXEC keeps the original pipe ends out of the started program. The copies made by dup2
    // lose that flag, so its output and error stay connected.
    if (pipe2(canal, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDERR_FILENO);
    // The folder changes in the child alone; the current folder of this process, shared by its
    // threads, is not touched.
    if (!pDiretorioTrabalho.empty())
        posix_spawn_file_actions_addchdir_np(&acoes, pDiretorioTrabalho.c_str());
    std::vector<char*> argv;
    // The pointers refer to the strings of pComando, which outlive the spawn call; the list must
    // end with a null pointer.
    for (const std::string& a : pComando)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // The write end has to be closed here, or the read below would never see the end of the output
    // while this process still held it open.
    close(canal[1]);
    if (erro != 0) {
        close(canal[0]);
        return {};
    }

    std::string saida;
    // One deadline for the whole run, not a limit per read; the steady clock keeps it unaffected
    // by changes of the system time.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(pLimiteMs);
    bool estourou = false;
    for (;;) {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
        if (resta <= 0) {
            estourou = true;
            break;
        }
        pollfd p{canal[0], POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(resta));
        // An interrupted wait starts over with the remaining time computed again, so signals do
        // not extend the limit.
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means that the time ran out and leads to the kill below; a negative result is a
        // poll error and just ends the reading.
        if (r <= 0) {
            estourou = r == 0;
            break;
        }
        char buf[255];
        const ssize_t n = read(canal[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        saida.append(buf, static_cast<size_t>(n));
    }
    close(canal[0]);
    if (estourou)
        kill(pid, SIGKILL);
    int status = 0;
    // The child is collected after a kill as well as after a normal end, so that it does not
    // remain as a zombie; an interrupted wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output that is not valid UTF-8 is taken as Windows-1252. The test runs on the joined text
    // because a 255-byte read can split a multibyte character.
    return IsValidUtf8(saida) ? saida : Win1252ToUtf8(saida);
}

std::string TFuncoesWindows::NomeMaquina() {
    // The buffer is zeroed and its last byte is not offered to gethostname, so even a cut name
    // ends properly.
    char buf[101] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return std::string(buf);
}

std::string TFuncoesWindows::UsuarioWindows() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* res = nullptr;
    // The strings of pw live in buf, so the name is copied before returning. An account without an
    // entry gives success with a null res, and the USER variable is tried next.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_name)
        return std::string(res->pw_name).substr(0, 260);
    const char* u = std::getenv("USER");
    return u ? std::string(u).substr(0, 260) : std::string();
}

std::string TFuncoesWindows::TempPath() {
    return TempDirectory();
}

bool TFuncoesWindows::PortaEmUsoNoWindows(const std::string& pPorta, std::string& pExecutavelDeUsoPorta,
                                          std::string& pServiceNameDeUsoPorta, const std::string& pExecutavel,
                                          const std::string& pServiceName) {
    // Cleared before anything can throw or return, so the caller never sees names from an earlier
    // call.
    pExecutavelDeUsoPorta.clear();
    pServiceNameDeUsoPorta.clear();
    const std::string porta = UpperCase(Trim(pPorta));
    if (porta.empty())
        throw Exception("Porta não informada!");
    const unsigned long inode = InodeDaPorta(porta);
    if (inode == 0)
        return false;
    const TDono dono = DonoDoSocket(inode);
    pExecutavelDeUsoPorta = dono.Programa;
    // A holder that runs as a service is judged by the service name alone, even if its program
    // matches pExecutavel.
    if (!dono.Servico.empty()) {
        pServiceNameDeUsoPorta = dono.Servico;
        return UpperCase(Trim(dono.Servico)) != UpperCase(Trim(pServiceName));
    }
    return UpperCase(Trim(dono.Programa)) != UpperCase(Trim(pExecutavel));
}

std::string TFuncoesWindows::PortaEmUsoNoWindows(const std::string& pPorta, const std::string& pExecutavel,
                                                 const std::string& pServiceName) {
    // This overload answers a blank port with a sentence; the one above would throw.
    if (Trim(pPorta).empty())
        return "Porta não informada!";
    std::string programa, servico;
    if (!PortaEmUsoNoWindows(pPorta, programa, servico, pExecutavel, pServiceName))
        return {};
    return "A porta " + Aspas(pPorta) + " informada está em uso pelo" +
           (servico.empty() ? " aplicativo " + Aspas(programa) : " serviço " + Aspas(servico)) + "!";
}

std::string TFuncoesWindows::PortaUtilizadaImpressora(const std::string& pNomeImpressora) {
    if (Trim(pNomeImpressora).empty())
        throw Exception("Nome da Impressora não informado!");
    // The name goes to the print server as a value, never into a command line.
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, pNomeImpressora.c_str(), nullptr);
    if (!destino)
        throw Exception("Impressora " + Aspas(pNomeImpressora) + " não localizada!");
    const char* uri = cupsGetOption("device-uri", destino->num_options, destino->options);
    std::string porta = uri ? Trim(uri) : std::string();
    // uri points into destino, so porta must hold its own copy before the destination is freed.
    cupsFreeDests(1, destino);
    if (porta.empty())
        throw Exception("Porta da Impressora " + Aspas(pNomeImpressora) + " não localizada!");
    return porta;
}

std::vector<std::string> TFuncoesWindows::ImpressorasInstaladas() {
    cups_dest_t* destinos = nullptr;
    const int total = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    // A count of zero can mean no queues or a failed request; the last CUPS status tells them
    // apart.
    if (total == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        throw Exception(cupsLastErrorString());
    }
    std::vector<std::string> nomes;
    for (int i = 0; i < total; ++i) {
        if (destinos[i].instance == nullptr) // instances are option sets of a queue, not queues
            nomes.emplace_back(destinos[i].name);
    }
    cupsFreeDests(total, destinos);
    return nomes;
}

void TFuncoesWindows::AdicionaFilaImpressora(const std::string& pNomeImpressora, const std::string& pDispositivo) {
    char uri[HTTP_MAX_URI];
    // Characters not allowed in an address are percent-encoded, a blank becoming "%20". A result
    // too long for the buffer also gives a status below OK and ends in the exception.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                         pNomeImpressora.c_str()) < HTTP_URI_STATUS_OK)
        throw Exception("Nome de impressora inválido.");
    ipp_t* pedido = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    // The operation attributes come before the printer attributes, the group order that IPP
    // requires.
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(pedido, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, pDispositivo.c_str());
    ippAddInteger(pedido, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddBoolean(pedido, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/admin/")); // the request is freed by cupsDoRequest
    // The reply is already freed, but CUPS keeps the outcome of the last request for this check.
    const ipp_status_t estado = cupsLastError();
    if (estado > IPP_STATUS_OK_CONFLICTING)
        throw Exception("Erro desconhecido ao executar processo de instalação, código do erro:" +
                        std::to_string(static_cast<int>(estado)) + ".\r\n" + cupsLastErrorString());
}
