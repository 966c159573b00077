/*
 * Exercises the operating system helpers against the real machine: running commands, naming the
 * host and user, finding who holds a TCP port and looking up a printer's device. Escuta supplies a
 * port that this very process holds, so the expected holder is the test program itself. Results
 * that depend on the machine are compared with what the system reports or with the outcome of an
 * earlier call.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "shared/system/KVUFuncoesWindows.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using W = TFuncoesWindows;

// A listening TCP socket of this process on a free port.
class Escuta {
public:
    // Binds to port 0, which lets the system pick a free port, and then reads the chosen number
    // back with getsockname.
    Escuta() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
    }
    ~Escuta() { close(fd_); }
    std::string Porta() const { return std::to_string(porta_); }
    // Resetting fd_ keeps the destructor from closing a descriptor number that may have been
    // handed out again meanwhile.
    void Fecha() { close(fd_), fd_ = -1; }

private:
    int fd_ = -1;
    int porta_ = 0;
};

TEST(FuncoesWindows, CommandOutputWithoutAShell) {
    // The arguments reach the program as they are: "$(id)" and ";" come back as plain text because
    // no shell reads them.
    EXPECT_EQ(W::GetSaidaComandoDOS({"printf", "%s|%s", "a b", "$(id) ; rm -rf x"}, ""), "a b|$(id) ; rm -rf x");
    // Standard output and error output arrive in one text, in the order written.
    EXPECT_EQ(W::GetSaidaComandoDOS({"sh", "-c", "echo saida; echo erro >&2"}, ""), "saida\nerro\n");
    EXPECT_EQ(W::GetSaidaComandoDOS({"pwd"}, "/tmp"), "/tmp\n");
    // A program that can't be started and an empty command both give an empty text, not an
    // exception.
    EXPECT_EQ(W::GetSaidaComandoDOS({"programa-que-nao-existe-kv"}, ""), "");
    EXPECT_EQ(W::GetSaidaComandoDOS({}, ""), "");
}

TEST(FuncoesWindows, CommandThatHangsIsStoppedAtItsLimit) {
    const auto inicio = std::chrono::steady_clock::now();
    // With exec the sleep takes the place of the shell, so the process to stop is the sleep
    // itself. What was printed before the limit is kept.
    EXPECT_EQ(W::GetSaidaComandoDOS({"sh", "-c", "echo antes; exec sleep 60"}, "", 300), "antes\n");
    // Thirty seconds lies well above the limit and below the 60 of the sleep, so a slow machine
    // passes but waiting for the command to end does not.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
}

TEST(FuncoesWindows, MachineUserAndTemporaryFolder) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(W::NomeMaquina(), std::string(host));
    EXPECT_FALSE(W::UsuarioWindows().empty());
    EXPECT_EQ(W::TempPath(), TempDirectory());
    EXPECT_EQ(W::TempPath().back(), '/');
}

TEST(FuncoesWindows, PortHolder) {
    Escuta escuta;
    std::string programa, servico;
    EXPECT_TRUE(W::PortaEmUsoNoWindows(escuta.Porta(), programa, servico, "outro", "outro"));
    EXPECT_EQ(programa, ExecutableName());
    // held by the named program (or, when it runs as a service, by the named service): not in use
    std::string p2, s2;
    // The names found by the first call are passed back as the accepted holder; the blanks around
    // the port must not matter.
    EXPECT_FALSE(W::PortaEmUsoNoWindows(" " + escuta.Porta() + " ", p2, s2, programa, servico));
    EXPECT_EQ(W::PortaEmUsoNoWindows(escuta.Porta(), programa, servico), "");
    const std::string frase = W::PortaEmUsoNoWindows(escuta.Porta(), "outro", "outro");
    // The wording depends on how the tests were started: a holder running as a service is named by
    // its service, otherwise by its program.
    if (servico.empty())
        EXPECT_EQ(frase,
                  "A porta \"" + escuta.Porta() + "\" informada está em uso pelo aplicativo \"" + programa + "\"!");
    else
        EXPECT_EQ(frase, "A porta \"" + escuta.Porta() + "\" informada está em uso pelo serviço \"" + servico + "\"!");

    // The same port is asked about again once it is closed; the program name left by the earlier
    // call must then be cleared.
    const std::string livre = escuta.Porta();
    escuta.Fecha();
    EXPECT_FALSE(W::PortaEmUsoNoWindows(livre, programa, servico, "", ""));
    EXPECT_EQ(programa, "");
    EXPECT_EQ(W::PortaEmUsoNoWindows(livre, "", ""), "");

    // A missing port is reported as text by the form that returns a message, and as an exception
    // by the form that fills in the names.
    EXPECT_EQ(W::PortaEmUsoNoWindows(" ", "", ""), "Porta não informada!");
    EXPECT_THROW(W::PortaEmUsoNoWindows("", programa, servico, "", ""), Exception);
}

TEST(FuncoesWindows, PrinterDevice) {
    try {
        W::PortaUtilizadaImpressora(" ");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Nome da Impressora não informado!");
    }
    // no print server answers here, or it has no such queue
    ::setenv("CUPS_SERVER", "/nao/existe/cups.sock", 1);
    try {
        W::PortaUtilizadaImpressora("Fila \"X\"");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Impressora \"Fila \"X\"\" não localizada!");
    }
}

} // namespace
