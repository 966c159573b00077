// The disease and medicine look-ups against the private cluster, headless.
#include "sales/customers/KVFLCCID.h"
#include "sales/customers/KVFLCDRO.h"

#include "platform/ui/TDbGrid.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using korvel::test::TVigiaModal;

// Searches the demo diseases and medicines through the look-up forms and compares the rows found,
// the messages given and the choice each form keeps. The forms and their data modules are reached
// through global functions, so the fields a test fills belong to shared objects.
class DoencasRemediosDb : public korvel::test::PesquisaBanco {
protected:
    // A closed query gives an empty list instead of an error. An open one is left at its end.
    std::vector<std::string> Descricoes(TDataSet& q, const char* pCampo) {
        std::vector<std::string> d;
        if (q.Active())
            for (q.First(); !q.Eof(); q.Next())
                d.push_back(q.FieldByName(pCampo).AsString());
        return d;
    }
};

TEST_F(DoencasRemediosDb, DiseaseSearchContainsAnyCaseOfTheStoredText) {
    Tfrmlccid& frm = frmlccid();
    // Without a condition the search is refused before anything is looked up, which gives the
    // first message expected below.
    EXPECT_FALSE(frm.Pesquisa());
    // The blanks around the text are cut and case is ignored, so both "DIABETES" and "Diabetes"
    // are found.
    frm.edContem->setText("  DIAB ");
    ASSERT_TRUE(frm.Pesquisa());
    EXPECT_EQ(Descricoes(dmlccid().qr_pesq, "DESCID"),
              (std::vector<std::string>{"DIABETES MELLITUS INSULINO-DEPENDENTE", "DIABETES MELLITUS NA GRAVIDEZ",
                                        "Diabetes mellitus não insulino-dependente"}));
    frm.edContem->clear();
    frm.edInicia->setText("ZZ");
    EXPECT_FALSE(frm.Pesquisa());
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Selecione pelo menos uma condição!",
                                                  "Nenhum Pedido satisfaz a condição de pesquisa!"}));
}

TEST_F(DoencasRemediosDb, MedicineFieldsGoAsTypedBlanksIncluded) {
    Tfrmlcdro& frm = frmlcdro();
    // Case counts here, unlike in the disease search: small letters find nothing.
    frm.edInicia->setText("insulina");
    EXPECT_FALSE(frm.Pesquisa());
    frm.edInicia->setText("INSULINA");
    ASSERT_TRUE(frm.Pesquisa());
    EXPECT_EQ(Descricoes(dmlcdro().qr_pesq, "DESDRO"), std::vector<std::string>{"INSULINA NPH"});
    // a start of one blank takes part, and no description starts with one
    frm.edInicia->setText(" ");
    EXPECT_FALSE(frm.Pesquisa());
    frm.edInicia->clear();
    frm.edContem->setText("A 5");
    ASSERT_TRUE(frm.Pesquisa());
    EXPECT_EQ(Descricoes(dmlcdro().qr_pesq, "DESDRO"), std::vector<std::string>{"LOSARTANA 50MG"});
    // One message for "insulina" and one for the single blank.
    EXPECT_EQ(Textos(), std::vector<std::string>(2, "Nenhum Pedido satisfaz a condição de pesquisa!"));
}

TEST_F(DoencasRemediosDb, CodesAndChoicesKeepTheEarlierOneUntilANewOne) {
    Tfrmlccid& cid = frmlccid();
    EXPECT_TRUE(cid.LocalizaCodigo("E11"));
    EXPECT_EQ(cid.Descricao, "Diabetes mellitus não insulino-dependente");
    // A failed look-up returns false and leaves the code and description found before.
    EXPECT_FALSE(cid.LocalizaCodigo("E99"));
    EXPECT_EQ(cid.Codigo, "E11");

    Tfrmlcdro& dro = frmlcdro();
    EXPECT_TRUE(dro.LocalizaCodigo(3));
    EXPECT_FALSE(dro.LocalizaCodigo(99));
    EXPECT_EQ(dro.Codigo, 3);
    EXPECT_EQ(dro.Descricao, "LOSARTANA 50MG");

    // Enter in the grid chooses the row; OK without a result cancels
    TVigiaModal<Tfrmlccid> vigia({
        [](Tfrmlccid& d) {
            // Each step is played in its own exec call, the first ending in acceptance and the
            // second in rejection.
            d.edInicia->setText("HIPER");
            ASSERT_TRUE(d.Pesquisa());
            QTest::keyClick(d.gd_pesq->View(), Qt::Key_Return);
        },
        [](Tfrmlccid& d) {
            // With the query closed there is no row to take, so confirming cancels and I10 stays.
            dmlccid().qr_pesq.Close();
            d.Confirma();
        },
    });
    EXPECT_EQ(cid.exec(), QDialog::Accepted);
    EXPECT_EQ(cid.Codigo, "I10");
    EXPECT_EQ(cid.exec(), QDialog::Rejected);
    EXPECT_EQ(cid.Codigo, "I10");
}

} // namespace
