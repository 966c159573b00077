// The delivery-change dialog of a DAV item, offscreen: the two checks in one message, a confirmed change and the
// cancel that keeps it open.
#include "sales/dialogs/KVFALTENT.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Every test starts with the dialog visible on an item of type 1 with 2.5 available. The labels
// matter as input: the quantity check reads the available amount from the text of lbQTDITE.
class AlteraEntrega : public ::testing::Test {
protected:
    void SetUp() override {
        TStringList tipos;
        for (const char* t : {"Cliente Leva\t0", "Entrega Direta\t1", "Loja Entrega\t2", "Entrega Futura\t5"})
            tipos.Add(t);
        // Each entry is a shown text and a code, parted by a tab. SetValue and Value work with the
        // code, so "5" stands for Entrega Futura.
        d.edTIPENT->SetItems(tipos);
        // Shown before the item's values are set, since a showing resets the choice, the quantity
        // and Confirmado.
        d.show();
        QApplication::processEvents();
        d.lbNUMPED->setText("00000012");
        d.lbNUMITE->setText("002");
        d.lbTIPENT->setText("Entrega Direta");
        d.lbQTDITE->setText("2.5");
        d.CodigoEntrega = "1";
    }
    void TearDown() override { d.hide(); }

    // Chooses a type and a quantity and presses OK; the message shown, if any.
    std::string Ok(const char* tipo, double quantidade) {
        ambiente.Mensagens.clear();
        d.edTIPENT->SetValue(tipo);
        d.edQTDITE->setValue(quantidade);
        d.BtnOk->click();
        if (ambiente.Mensagens.empty())
            return {};
        // Both checks report in a single box, so one message is expected even when both fail.
        EXPECT_EQ(ambiente.Mensagens.size(), 1u);
        EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");
        return ambiente.Mensagens[0].Text;
    }

    // Declared before the dialog, so it exists when the dialog is built and is destroyed after it.
    korvel::test::TAmbienteShell ambiente;
    TfrmAlteraEntrega d;
};

// The leading line break parts this text from the type message when both apply; it stays in place
// when the quantity is the only error.
const std::string kQuantidade =
    "\n\rA nova quantidade de entrega deve ser maior que ZERO e, menor ou igual a quantidade disponível";

// The quantity must be above 0 and at most 2.5: 0 and -1 miss the lower bound, 2.5001 just misses
// the upper one. That case needs a spin box that keeps four decimals, because 2.5001 rounded to
// 2.50 would pass.
TEST_F(AlteraEntrega, WrongTypeAndQuantityAreRefusedInOneMessage) {
    struct Caso {
        const char* Tipo;
        double Quantidade;
        std::string Mensagem;
    } casos[] = {
        {"1", 1, "O novo tipo de entrega deve ser diferente de Entrega Direta"},
        {"2", 0, kQuantidade},
        {"2", -1, kQuantidade},
        {"2", 2.5001, kQuantidade},
        {"1", 3, "O novo tipo de entrega deve ser diferente de Entrega Direta" + kQuantidade},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.Tipo) + " " + std::to_string(c.Quantidade));
        EXPECT_EQ(Ok(c.Tipo, c.Quantidade), c.Mensagem);
        EXPECT_FALSE(d.Confirmado);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.CodigoEntrega, "1");
    }
    // An available quantity that does not read as a number is the conversion's error.
    d.lbQTDITE->setText("2.5x");
    d.edTIPENT->SetValue("2");
    d.edQTDITE->setValue(1);
    // Called directly and not through a click, so that the exception reaches EXPECT_THROW without
    // crossing Qt's signal delivery.
    EXPECT_THROW(d.BtnOkClick(), Exception);
}

// The upper bound is inclusive: taking all of the 2.5 is a valid change. On success the chosen
// code replaces CodigoEntrega, which a refused attempt leaves at "1".
TEST_F(AlteraEntrega, AvailableQuantityWithAPointIsAcceptedWhole) {
    EXPECT_EQ(Ok("5", 2.5), "");
    EXPECT_TRUE(d.Confirmado);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.CodigoEntrega, "5");
    EXPECT_DOUBLE_EQ(d.QuantidadeEntrega, 2.5);
    // Shown again, the dialog starts clean.
    d.show();
    QApplication::processEvents();
    EXPECT_FALSE(d.Confirmado);
    EXPECT_EQ(d.edTIPENT->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(d.edQTDITE->value(), 0);
}

TEST_F(AlteraEntrega, CancelClearsTheChoiceAndKeepsTheDialogOpen) {
    d.edTIPENT->SetValue("2");
    d.edQTDITE->setValue(1);
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(d.grab().save(QString::fromStdString((pasta / "frmalteraentrega.png").string())));
    // The button empties the inputs only; the dialog stays visible and Confirmado stays false.
    d.BtnCancela->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Confirmado);
    EXPECT_EQ(d.edTIPENT->currentIndex(), -1);
    EXPECT_EQ(d.edTIPENT->Value(), "");
    EXPECT_DOUBLE_EQ(d.edQTDITE->value(), 0);
    EXPECT_EQ(d.windowTitle().toStdString(), "Alteração de Entrega");
    EXPECT_EQ(d.BtnOk->toolTip().toStdString(), "Confirma. Via teclado use F12");
}

} // namespace
