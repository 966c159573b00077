/*
 * Drives the record panel, its dialog with the navigator, and single bound edits over a data set
 * of twelve records. Text typed in an edit reaches its field when the panel updates the record or
 * the navigator posts, and only if the edit is marked as modified. In the other direction, a field
 * that changes or a move to another record refreshes the text shown. Number texts use the comma as
 * decimal mark and follow the display format of the field.
 */
#include "platform/ui/TRecordView.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbNavigator.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

class RecordView : public ::testing::Test {
protected:
    // VALOR is 1000.5 times the record number, so record 1 shows 1.000,50 and record 11 shows
    // 11.005,50. OBS is never filled. First() leaves each test on record 1.
    void SetUp() override {
        ds.AddField("CODIGO", ftInteger);
        ds.AddField("NOME", ftString, 30);
        ds.AddField("VALOR", ftFloat).SetDisplayFormat("#,##0.00");
        ds.AddField("OBS", ftMemo);
        ds.Open();
        for (int i = 1; i <= 12; ++i) {
            ds.Append();
            ds.FieldByName("CODIGO").SetAsInteger(i);
            ds.FieldByName("NOME").SetAsString("Nome " + std::to_string(i));
            ds.FieldByName("VALOR").SetAsFloat(1000.5 * i);
            ds.Post();
        }
        ds.First();
    }
    // Members are built in the order of declaration, so the application exists before the data set
    // and before the widgets of a test.
    QApplication& app = korvel::test::UiApp();
    TDataSet ds;
};

TEST_F(RecordView, ShowsTheLinesFieldsAndWritesEditsBack) {
    TRecordViewDialog dlg;
    // The tabs part the field name, a number, the caption and a flag. The expectations below show
    // that "~" breaks the caption into two lines and that T makes the editor read-only.
    dlg.Panel().Selected().Add("NOME\t30\tCliente~Nome\tF");
    dlg.Panel().Selected().Add("VALOR\t12\tValor\tF");
    dlg.Panel().Selected().Add("CODIGO\t6\tCódigo\tT");
    dlg.SetDataSet(&ds);
    ASSERT_EQ(dlg.Panel().Editors().size(), 3u);
    EXPECT_EQ(dlg.Panel().LabelOf("NOME")->text(), QString("Cliente\nNome"));
    EXPECT_EQ(dlg.Panel().EditorOf("OBS"), nullptr);
    auto* valor = dynamic_cast<TDbEdit*>(dlg.Panel().EditorOf("VALOR"));
    auto* codigo = dynamic_cast<TDbEdit*>(dlg.Panel().EditorOf("CODIGO"));
    ASSERT_TRUE(valor && codigo);
    EXPECT_EQ(valor->text(), "1.000,50");
    EXPECT_TRUE(codigo->isReadOnly());

    // an untouched edit writes nothing back, even in its display form
    dlg.Panel().UpdateRecord();
    EXPECT_EQ(ds.State(), dsBrowse);
    valor->setText("2,25");
    // QLineEdit::setText clears the modified mark, so it is set by hand to stand for typing;
    // without it the new text would not be written.
    valor->setModified(true);
    dlg.Navigator().SetVisibleButtons({nbPost});
    dlg.Navigator().Click(nbPost);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 2.25);

    // two edits typed before one post: both reach the record
    auto* nome = dynamic_cast<TDbEdit*>(dlg.Panel().EditorOf("NOME"));
    // Storing one edit must not refresh the other from the record, or the typed 3,5 would be lost.
    nome->setText("Ana");
    nome->setModified(true);
    valor->setText("3,5");
    valor->setModified(true);
    dlg.Navigator().Click(nbPost);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Ana");
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 3.5);

    // A page is ten records here: 1 + 10 = 11, and 1000.5 * 11 = 11005.5.
    dlg.Navigator().Click(nbNextPage);
    EXPECT_EQ(ds.RecNo(), 11);
    EXPECT_EQ(valor->text(), "11.005,50");
    dlg.Navigator().Click(nbSaveBookmark);
    // Moves away first, so that landing on 11 again can come only from the bookmark.
    dlg.Navigator().Click(nbFirst);
    dlg.Navigator().Click(nbRestoreBookmark);
    EXPECT_EQ(ds.RecNo(), 11);
}

TEST_F(RecordView, AnEditFollowsItsOwnFieldAndTheCalculatedOnes) {
    ds.AddField("DOBRO", ftFloat, 0, fkCalculated);
    ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("DOBRO").SetAsFloat(2 * d.FieldByName("VALOR").AsFloat()); };
    TDbEdit nome, valor, dobro;
    nome.SetDataField(&ds, "NOME");
    valor.SetDataField(&ds, "VALOR");
    dobro.SetDataField(&ds, "DOBRO");
    // Connected after the edits are bound, so the first filling of the text does not count.
    int nomeMudou = 0;
    QObject::connect(&nome, &QLineEdit::textChanged, [&] { ++nomeMudou; });
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(7);
    EXPECT_EQ(valor.text(), "7,00");
    // 2 * 7 = 14, without decimals because DOBRO has no display format, unlike VALOR.
    EXPECT_EQ(dobro.text(), "14");
    EXPECT_EQ(nome.text(), "Nome 1");
    EXPECT_EQ(nomeMudou, 0);
    ds.FieldByName("NOME").SetAsString("Bia");
    EXPECT_EQ(nome.text(), "Bia");
    ds.Cancel();
    EXPECT_EQ(nome.text(), "Nome 1");
    EXPECT_EQ(valor.text(), "1.000,50");
}

TEST_F(RecordView, ReadOnlyPanelAndEveryFieldWithoutLines) {
    TRecordViewPanel panel;
    panel.SetReadOnly(true);
    panel.SetDataSet(&ds);
    // With no selected lines the panel makes one editor for each of the four fields, the memo
    // field included.
    ASSERT_EQ(panel.Editors().size(), 4u);
    auto* memo = dynamic_cast<TDbMemo*>(panel.EditorOf("OBS"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(dynamic_cast<TDbEdit*>(panel.EditorOf("NOME"))->isReadOnly());
}

TEST_F(RecordView, RefusedTextIsReportedNotThrown) {
    std::vector<std::string> erros;
    // Answers message boxes while in scope, so the refusal is recorded and the test does not wait
    // for a user.
    TMessageAnswererScope respostas([&](const TMessageRequest& r) {
        erros.push_back(r.Text);
        return idOK;
    });
    TRecordViewPanel panel;
    panel.SetDataSet(&ds);
    auto* valor = dynamic_cast<TDbEdit*>(panel.EditorOf("VALOR"));
    valor->setText("abc");
    valor->setModified(true);
    EXPECT_NO_THROW(panel.UpdateRecord());
    EXPECT_EQ(erros.size(), 1u);
    // Refused text must not leave the record in edit state.
    EXPECT_EQ(ds.State(), dsBrowse);
}

} // namespace
