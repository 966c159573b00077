/*
 * Checks the serial device in two ways: its settings are turned into termios flags without opening
 * a port, and real bytes pass through a pseudo-terminal whose master side plays the attached
 * equipment. Failures are compared by their full message, which names the port whenever one was
 * given.
 */
#include "platform/devices/SerialDevice.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace {

// Gives the message of the exception raised by the call, or an empty text when none was raised.
template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(SerialDevice, LineSettingsBecomeTermiosFlags) {
    struct TCaso {
        TACBrSerialParity Parity;
        TACBrSerialStop Stop;
        int Data;
        tcflag_t Esperado; // of PARENB, PARODD, CMSPAR, CSTOPB, CSIZE
    };
    // With CMSPAR the parity bit is fixed: PARODD makes it mark, and its absence makes it space.
    // Termios has no flag for one and a half stop bits, so that setting shares CSTOPB with two.
    const TCaso casos[] = {
        {TACBrSerialParity::pNone, TACBrSerialStop::s1, 8, CS8},
        {TACBrSerialParity::pOdd, TACBrSerialStop::s1, 7, PARENB | PARODD | CS7},
        {TACBrSerialParity::pEven, TACBrSerialStop::s2, 7, PARENB | CSTOPB | CS7},
        {TACBrSerialParity::pMark, TACBrSerialStop::s1, 8, PARENB | PARODD | CMSPAR | CS8},
        {TACBrSerialParity::pSpace, TACBrSerialStop::s1eMeio, 5, PARENB | CMSPAR | CSTOPB | CS5},
    };
    for (const TCaso& c : casos) {
        TACBrDevice d;
        d.Parity = c.Parity;
        d.Stop = c.Stop;
        d.Data = c.Data;
        termios t{};
        d.Atributos(t);
        // The mask leaves out flags that these settings do not decide, such as those for the
        // speed.
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR | CSTOPB | CSIZE), c.Esperado) << static_cast<int>(c.Parity);
    }

    struct TFluxo {
        TACBrHandShake HandShake;
        bool SoftFlow, HardFlow, Xon, Rts;
    };
    // Flow control can come from HandShake or from the separate SoftFlow and HardFlow switches, as
    // the last row shows with hsNenhum. DTR/DSR sets neither flag checked here.
    const TFluxo fluxos[] = {
        {TACBrHandShake::hsNenhum, false, false, false, false}, {TACBrHandShake::hsXON_XOFF, false, false, true, false},
        {TACBrHandShake::hsRTS_CTS, false, false, false, true}, {TACBrHandShake::hsDTR_DSR, false, false, false, false},
        {TACBrHandShake::hsNenhum, true, true, true, true},
    };
    for (const TFluxo& f : fluxos) {
        TACBrDevice d;
        d.HandShake = f.HandShake;
        d.SoftFlow = f.SoftFlow;
        d.HardFlow = f.HardFlow;
        termios t{};
        d.Atributos(t);
        EXPECT_EQ((t.c_iflag & IXON) != 0, f.Xon) << static_cast<int>(f.HandShake);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, f.Rts) << static_cast<int>(f.HandShake);
    }

    TACBrDevice d;
    d.Porta = "/dev/ttyS3";
    d.Baud = 12345;
    termios t{};
    // The speed is refused while the flags are being built, so the error appears although the port
    // was never opened.
    EXPECT_EQ(Erro([&] { d.Atributos(t); }), "Velocidade 12345 não suportada pela porta /dev/ttyS3");
}

TEST(SerialDevice, BytesGoOutInBlocksAndComeBack) {
    int mestre = -1, escravo = -1;
    char nome[256] = {};
    ASSERT_EQ(::openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    {
        TACBrDevice d;
        d.Porta = nome;
        d.Baud = 115200;
        d.SendBytesCount = 3;
        d.SendBytesInterval = 1;
        d.TimeOut = 1;
        d.Ativar();
        EXPECT_TRUE(d.Ativo());
        d.EnviaString("PESO?\r");
        std::string lido(16, '\0');
        // The six bytes leave in blocks of 3, so the first read may return only part of them.
        const ssize_t n = ::read(mestre, lido.data(), lido.size());
        ASSERT_GT(n, 0);
        lido.resize(static_cast<std::size_t>(n));
        // the rest may still be on its way
        while (lido.size() < 6) {
            char c;
            ASSERT_EQ(::read(mestre, &c, 1), 1);
            lido += c;
        }
        EXPECT_EQ(lido, "PESO?\r");

        // No line end is sent, so the reply can be read only if the port is not in the terminal's
        // line-by-line mode.
        ASSERT_EQ(::write(mestre, "001.250", 7), 7);
        // Asking for 32 bytes when 7 arrive returns those 7 instead of failing.
        EXPECT_EQ(d.LeString(32), "001.250");
        EXPECT_EQ(d.LeString(32), ""); // nothing more within the time-out
        d.Desativar();
        EXPECT_FALSE(d.Ativo());
    }
    ::close(mestre);
    ::close(escravo);
}

TEST(SerialDevice, PortsThatCannotBeOpened) {
    TACBrDevice d;
    // A name made only of blanks counts as no port and is refused before any attempt to open it.
    d.Porta = "  ";
    EXPECT_EQ(Erro([&] { d.Ativar(); }), "Porta não informado!");
    d.Porta = "/nao/existe/ttyUSB9";
    EXPECT_EQ(Erro([&] { d.Ativar(); }), "Erro ao abrir porta /nao/existe/ttyUSB9: No such file or directory");
    EXPECT_FALSE(d.Ativo());
}

} // namespace
