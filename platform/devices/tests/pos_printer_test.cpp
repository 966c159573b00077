/*
 * Sends a short receipt through the printer class to a pseudo-terminal and to a CUPS raw queue,
 * and compares the bytes that come out with a copy of the buffer. The copy has to be taken before
 * Enviar, because a successful send empties the buffer while a refused one leaves it as it was.
 * Tests that use CUPS first point the client at the local test scheduler, so no real queue is
 * involved.
 */
#include "platform/devices/PosPrinter.h"
#include "platform/testsupport/CupsTestScheduler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cups/cups.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

using korvel::test::CupsSchedulers;

template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A short receipt of the Epson command set.
void Recibo(TACBrPosPrinter& p) {
    p.Modelo = TACBrPosPrinterModelo::ppEscPosEpson;
    p.Inicializa();
    p.Linha("AÇÚCAR", TACBrPosAlinhamento::alCentro, true);
    p.QRCode("https://exemplo/qr?p=1");
    p.Corta();
}

TEST(PosPrinter, PrintsOnASerialPort) {
    int mestre = -1, escravo = -1;
    char nome[256] = {};
    // The test keeps escravo open to the end, so the terminal still has a slave side after the
    // printer closes its own.
    ASSERT_EQ(::openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    TACBrPosPrinter p;
    p.Device().Porta = nome;
    p.Device().Baud = 115200;
    p.Device().SendBytesCount = 16;
    p.Device().SendBytesInterval = 1;
    Recibo(p);
    const std::string esperado = p.Buffer();
    std::string lido;
    // A terminal holds only a limited amount of unread output, so the master is drained while
    // Enviar writes. The loop ends by byte count, since no end of file comes while escravo is
    // open.
    std::thread leitor([&] {
        char b[256];
        while (lido.size() < esperado.size()) {
            const ssize_t n = ::read(mestre, b, sizeof b);
            if (n <= 0)
                break;
            lido.append(b, static_cast<size_t>(n));
        }
    });
    p.Enviar();
    leitor.join();
    EXPECT_EQ(lido, esperado);
    EXPECT_TRUE(p.Buffer().empty());
    EXPECT_FALSE(p.Device().Ativo()); // the port is closed again after the receipt
    ::close(mestre);
    ::close(escravo);
}

TEST(PosPrinter, PrintsOnARawQueue) {
    setenv("CUPS_SERVER", CupsSchedulers::Get().Local.c_str(), 1);
    // A null server makes CUPS go back to its default, which it takes from CUPS_SERVER; the
    // variable must therefore be set first.
    cupsSetServer(nullptr);
    korvel::test::CupsJobListener ouvinte(CupsSchedulers::Get().Ouvinte);
    TACBrPosPrinter p;
    p.Device().Porta = "RAW:BOBINA";
    Recibo(p);
    const std::string esperado = p.Buffer();
    p.Enviar();
    EXPECT_EQ(ouvinte.Receive(), esperado); // byte for byte: no filter touched the raw job
}

TEST(PosPrinter, UnreachablePrinterNamesItAndKeepsTheReceipt) {
    setenv("CUPS_SERVER", CupsSchedulers::Get().Local.c_str(), 1);
    cupsSetServer(nullptr);
    const std::string log = (std::filesystem::temp_directory_path() / ("pos-" + std::to_string(::getpid()) + ".log"));
    struct TCaso {
        const char* Porta;
        std::string Erro;
    };
    const TCaso casos[] = {
        {"  ", "Porta da impressora não informada!"},
        {"/nao/existe/lp0", "Impressora não acessível em /nao/existe/lp0: No such file or directory"},
        {"RAW:NAO_EXISTE", "Impressora não acessível na fila NAO_EXISTE: "},
    };
    for (const TCaso& c : casos) {
        TACBrPosPrinter p;
        p.ArqLOG = log;
        p.Device().Porta = c.Porta;
        Recibo(p);
        const std::string antes = p.Buffer();
        // Only the beginning is compared, because the queue's message goes on with a reason that
        // the expected text leaves out.
        EXPECT_EQ(Erro([&] { p.Enviar(); }).substr(0, c.Erro.size()), c.Erro) << c.Porta;
        EXPECT_EQ(p.Buffer(), antes) << c.Porta; // printable again
    }
    std::ifstream f(log);
    const std::string texto((std::istreambuf_iterator<char>(f)), {});
    EXPECT_NE(texto.find("Impressora não acessível em /nao/existe/lp0"), std::string::npos) << texto;
    std::filesystem::remove(log);
}

} // namespace
