/*
 * Checks the guard for long commands and the guard around an export by calling the library's
 * functions directly in the test's own process. Each test defines the component and opens the port
 * over a virtual printer in a fresh folder, runs commands inside the guards, and compares the
 * printer's journal with the component's settings afterwards. The component is shared by the whole
 * process, so TearDown has to release it before the next test.
 */
#include "printer/CupomatEstado.h"
#include "printer/CupomatPassos.h"
#include "printer/CupomatPorta.h"
#include "printer/tests/CupomatTestFolder.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

class ComandoLongoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Korvel_DefineModelo("Bematech", "COM1", 60), 1);
        ASSERT_EQ(Korvel_FI_AbrePortaSerial(), 1);
    }
    // Runs before Folder is destroyed, so the component is released while its files still exist.
    void TearDown() override { LiberaEstadoCupomat(); }

    CupomatTestFolder Folder;
};

TEST_F(ComandoLongoTest, RaisesTheTimeOutToTheFloorAndRestoresItAlsoAfterARefusal) {
    auto& ecf = ComponenteECF();
    ExecutaComandoLongo(180, [&] { ecf.Estado(); });
    auto estado = Folder.LastCommand("Estado");
    EXPECT_EQ(VirtualField(estado, "TIMEOUT"), "180");
    EXPECT_EQ(VirtualField(estado, "EXIBEMENSAGEM"), "T");
    EXPECT_EQ(ecf.TimeOut, 60);
    EXPECT_FALSE(ecf.ExibeMensagem);

    Folder.Script("FALHA Estado sem papel\n");
    EXPECT_THROW(ExecutaComandoLongo(480, [&] { ecf.Estado(); }), Exception);
    estado = Folder.LastCommand("Estado");
    EXPECT_EQ(VirtualField(estado, "RESULTADO"), "ERRO");
    EXPECT_EQ(VirtualField(estado, "TIMEOUT"), "480");
    EXPECT_EQ(ecf.TimeOut, 60);
    EXPECT_FALSE(ecf.ExibeMensagem);

    // The value given is a floor, not a setting: 300 is above 180 and stays.
    ecf.TimeOut = 300;
    ExecutaComandoLongo(180, [&] { ecf.Estado(); });
    EXPECT_EQ(VirtualField(Folder.LastCommand("Estado"), "TIMEOUT"), "300");
}

TEST_F(ComandoLongoTest, AFailureInsideTheGuardIsRecordedWithThePrintersAnswer) {
    // The function's own 1 is never reached, because the exception leaves it first and the outer
    // guard turns it into 0.
    Folder.Script("FALHA Estado 0x15 NAK\n");
    const int r = ExecutaProtegido("Korvel_FI_LeituraX", [] {
        ExecutaComandoLongo(180, [] { ComponenteECF().Estado(); });
        return 1;
    });
    EXPECT_EQ(r, 0);
    const auto& retorno = EstadoCupomat().Retorno;
    EXPECT_EQ(retorno.Codigo, 1000);
    EXPECT_EQ(retorno.MensagemIF, "0x15 NAK");
    EXPECT_EQ(retorno.Local, "Korvel_FI_LeituraX");
    EXPECT_NE(retorno.MensagemACBr.find("0x15 NAK"), std::string::npos);
    EXPECT_NE(Folder.LogLines().back().find(" - Korvel_FI_LeituraX - 1000 - 0x15 NAK - "), std::string::npos);
}

} // namespace
