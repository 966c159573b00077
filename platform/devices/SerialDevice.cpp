/*
 * Opens a serial port, puts it in raw mode and moves bytes through its descriptor. FHandle is the
 * shared state: -1 means closed, and sending or reading opens the port first when needed. Ativar
 * calls Configura, which reads the port's attributes, lets Atributos change them and writes them
 * back, so a setting changed while the port is open waits for the next opening. Failed system
 * calls go to Falha, which throws with the system's error text.
 */
#include "platform/devices/SerialDevice.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Pairs a speed with its termios constant, whose value need not equal the number of bauds.
struct TVelocidade {
    int Baud;
    speed_t Codigo;
};

// The speeds termios knows, from 50 to 4 000 000 baud.
constexpr TVelocidade Velocidades[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Values outside 5 to 8 count as 8 and raise nothing.
tcflag_t BitsDeDados(int pData) {
    switch (pData) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

TACBrDevice::~TACBrDevice() {
    Desativar();
}

// The blank test comes before the test for an open port, so clearing Porta makes this raise even
// while the port is open.
void TACBrDevice::Ativar() {
    if (Trim(Porta).empty())
        throw Exception("Porta não informado!");
    if (Ativo())
        return;
    // O_NOCTTY keeps the port from becoming the process's controlling terminal; O_CLOEXEC keeps
    // the descriptor out of programs the process starts.
    FHandle = ::open(Porta.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FHandle < 0)
        Falha("abrir", errno);
    try {
        Configura();
    } catch (const Exception&) {
        // A port that was opened but not set is closed again, so Ativo answers false after a
        // failure.
        Desativar();
        throw;
    }
    GravaLog("Ativar " + Porta + " " + IntToStr(Baud));
}

void TACBrDevice::Desativar() {
    if (FHandle >= 0) {
        ::close(FHandle);
        // Resetting the handle makes a second call do nothing; the system may already have given
        // the same number to another file.
        FHandle = -1;
        GravaLog("Desativar " + Porta);
    }
}

void TACBrDevice::Configura() {
    termios t{};
    if (::tcgetattr(FHandle, &t) != 0)
        Falha("configurar", errno);
    Atributos(t);
    if (::tcsetattr(FHandle, TCSANOW, &t) != 0)
        Falha("configurar", errno);
}

// The speed is looked up before t is touched, so an unsupported one leaves t as it was.
void TACBrDevice::Atributos(termios& t) const {
    const auto velocidade = std::find_if(std::begin(Velocidades), std::end(Velocidades),
                                         [&](const TVelocidade& v) { return v.Baud == Baud; });
    if (velocidade == std::end(Velocidades))
        throw Exception(fmt::format("Velocidade {} não suportada pela porta {}", Baud, Porta));

    ::cfmakeraw(&t);
    // CLOCAL ignores the modem's carrier line and CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // Cleared first because the code below only adds bits: CS7 added to the CS8 that cfmakeraw
    // sets would remain CS8.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= BitsDeDados(Data);
    switch (Parity) {
    case TACBrSerialParity::pNone:
        break;
    case TACBrSerialParity::pOdd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case TACBrSerialParity::pEven:
        t.c_cflag |= PARENB;
        break;
    case TACBrSerialParity::pMark:
        // CMSPAR makes the parity bit constant: 1 together with PARODD, 0 without it.
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case TACBrSerialParity::pSpace:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    // With 5 data bits the line's second stop bit is one and a half.
    if (Stop != TACBrSerialStop::s1)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (SoftFlow || HandShake == TACBrHandShake::hsXON_XOFF)
        t.c_iflag |= IXON | IXOFF;
    // termios has no DTR/DSR flow control: that handshake sets no flag.
    if (HardFlow || HandShake == TACBrHandShake::hsRTS_CTS)
        t.c_cflag |= CRTSCTS;
    // With both at zero a read returns at once with what has arrived; the waiting is done by poll
    // in LeString.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, velocidade->Codigo);
    ::cfsetospeed(&t, velocidade->Codigo);
}

// For example, 25 bytes with SendBytesCount 10 go out as 10, 10 and 5, with two pauses. With
// SendBytesInterval 50 and MaxBandwidth 100, each pause is the larger of 50 and 10 * 1000 / 100,
// so 100 ms.
void TACBrDevice::EnviaString(const std::string& pDados) {
    if (!Ativo())
        Ativar();
    const std::size_t bloco =
        SendBytesCount > 0 ? static_cast<std::size_t>(SendBytesCount) : std::max<std::size_t>(pDados.size(), 1);
    std::size_t enviados = 0;
    while (enviados < pDados.size()) {
        const std::size_t n = std::min(bloco, pDados.size() - enviados);
        std::size_t escritos = 0;
        // write may take fewer bytes than offered, so the rest of the block is offered again; a
        // call interrupted by a signal is repeated.
        while (escritos < n) {
            const ssize_t r = ::write(FHandle, pDados.data() + enviados + escritos, n - escritos);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                Falha("escrever na", errno);
            }
            escritos += static_cast<std::size_t>(r);
        }
        enviados += n;
        if (enviados >= pDados.size())
            break;
        long pausa = SendBytesInterval > 0 ? SendBytesInterval : 0;
        if (MaxBandwidth > 0)
            pausa = std::max(pausa, static_cast<long>(n * 1000 / static_cast<std::size_t>(MaxBandwidth)));
        if (pausa > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
    }
    GravaLog("TX " + IntToStr(static_cast<int>(pDados.size())) + " bytes");
}

std::string TACBrDevice::LeString(int pMaximo) {
    if (!Ativo())
        Ativar();
    if (pMaximo <= 0)
        return {};
    pollfd p{FHandle, POLLIN, 0};
    // poll counts in milliseconds and takes a negative time as no limit, so a negative TimeOut
    // becomes 0.
    const int espera = std::max(TimeOut, 0) * 1000;
    int r;
    do
        r = ::poll(&p, 1, espera);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        Falha("ler da", errno);
    if (r == 0)
        return {};
    std::string dados(static_cast<std::size_t>(pMaximo), '\0');
    // Reads once, so an answer that arrives in pieces may need several calls.
    const ssize_t n = ::read(FHandle, dados.data(), dados.size());
    if (n < 0)
        Falha("ler da", errno);
    dados.resize(static_cast<std::size_t>(n));
    GravaLog("RX " + IntToStr(static_cast<int>(n)) + " bytes");
    return dados;
}

// Opens the log for each line, and a log that cannot be opened loses the line without an error.
void TACBrDevice::GravaLog(const std::string& pLinha) const {
    if (ArqLOG.empty())
        return;
    std::ofstream log(ArqLOG, std::ios::app);
    log << FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) << ' ' << pLinha << '\n';
}

// The caller passes errno at once, before building the message can change it.
void TACBrDevice::Falha(const std::string& pOperacao, int pErro) const {
    throw Exception("Erro ao " + pOperacao + " porta " + Porta + ": " + std::strerror(pErro));
}
