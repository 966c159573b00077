// The record detail view over a dataset of the private cluster.
#include "sales/customers/RecordPanelDemo.h"

#include "platform/ui/TDbNavigator.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QRadioButton>
#include <QTest>

namespace {

using korvel::test::TVigiaModal;

// Checks that the record detail dialog hands a dataset back as open or closed as it came. The
// dialog is shown twice over one query, and a watcher step acts inside each modal run, first
// switching layouts and then moving the cursor.
class RegistroDetalheDb : public korvel::test::PesquisaBanco {};

TEST_F(RegistroDetalheDb, ClosedDataSetIsOpenedForTheDialogOnly) {
    TDbDataSet cla(&dmGeral().Db);
    cla.SQL().SetText("SELECT CODFIL, SEQUEN, DESCLA FROM KV_CLA ORDER BY DESCLA");
    TRecordPanelDemo& frm = RecordPanelDemo();
    std::vector<std::string> vistos;
    TVigiaModal<TRecordPanelDemo> vigia({
        [&](TRecordPanelDemo& d) {
            EXPECT_TRUE(cla.Active());
            EXPECT_TRUE(d.AbertoPeloDialogo());
            EXPECT_EQ(d.Panel().Editors().size(), 3u);
            EXPECT_FALSE(d.Navigator().isVisible());
            vistos.push_back(d.windowTitle().toStdString());
            d.rbHorizontal->click();
            EXPECT_EQ(d.Panel().Style, rvsHorizontal);
            d.rbVerticalAjustado->click();
            EXPECT_EQ(d.Panel().Style, rvsVertical);
            EXPECT_TRUE(d.Panel().ConsistentEditWidth);
            QTest::keyClick(&d, Qt::Key_Escape);
        },
        [&](TRecordPanelDemo& d) {
            EXPECT_FALSE(d.AbertoPeloDialogo());
            EXPECT_TRUE(d.Navigator().isVisible());
            vistos.push_back(d.windowTitle().toStdString());
            // Moves `cla` itself, so the new position can still be read from the dataset once the
            // dialog is gone.
            d.Navigator().Click(nbNextPage);
            d.reject();
        },
    });
    // A blank title falls back to "Detalhe", and false hides the navigator.
    frm.ExibeRegistro(&cla, "   ", false);
    EXPECT_FALSE(cla.Active());
    cla.Open();
    frm.ExibeRegistro(&cla, "Classificação", true);
    EXPECT_TRUE(cla.Active());
    EXPECT_EQ(cla.RecNo(), 3); // ten forward stops at the last
    EXPECT_EQ(vistos, (std::vector<std::string>{"Detalhe", "Classificação"}));
}

} // namespace
