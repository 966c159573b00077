/*
 * Exercises the screen helpers on small widgets that each test builds for itself; the fixture only
 * makes sure the application object exists first. The numeric key filter is tried at three levels:
 * the bare rule, the format found through a control, and real typing in a grid cell. Several
 * helpers work on process-wide state, namely the main MDI area, the image lists and the document
 * opener. A test that sets one of these resets it before its own local objects go away.
 */
#include "sales/ui/FuncoesTela.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/tests/UiTestApp.h"
#include "sales/ui/ImagensCompartilhadas.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class FuncoesTela : public ::testing::Test {
protected:
    QApplication& app = korvel::test::UiApp();
};

// The filter returns the key to let it pass, 0 to drop it, or 7, the bell character, to drop it
// with a sound.
TEST_F(FuncoesTela, NumericKeyFilterRule) {
    struct Caso {
        const char* formato;
        const char* texto;
        char32_t tecla;
        char32_t resultado;
    };
    // "#,##0.00" has four integer places and two decimals, and the typed text uses a comma as
    // decimal sign. A full integer part gives 7 with this format, but 0 with "0000", which has no
    // decimals.
    const Caso casos[] = {
        {"#,##0.00", "1234", U'5', 7},                                        // four integer digits: a fifth rings
        {"#,##0.00", "1234,56", U'7', 0},                                     // decimals full: dropped
        {"#,##0.00", "1234,5", U'6', U'6'},                                   // room for a decimal
        {"#,##0.00", "123", U'4', U'4'},    {"#,##0.00", "1234", U',', U','}, // only digits are filtered
        {"0000", "1234", U'5', 0},          {"0000", "123", U'4', U'4'},
        {"", "123456789", U'1', U'1'}, // no format, no limit
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.formato) + " / " + c.texto);
        EXPECT_EQ(FiltraTeclaNumerica(c.tecla, c.formato, c.texto), c.resultado);
    }
}

// The format comes from the field behind a TDbEdit or from the mask of a TMaskEdit. NOME has the
// format "0000" and four digits typed, so only its text type lets the key through.
TEST_F(FuncoesTela, NumericKeyFilterTakesTheControlsFormat) {
    TDataSet ds;
    ds.AddField("VALOR", ftFloat).SetDisplayFormat("#,##0.00");
    ds.AddField("NOME", ftString, 10).SetDisplayFormat("0000");
    ds.Open();
    ds.Append();
    TDbEdit valor, nome;
    valor.SetDataField(&ds, "VALOR");
    nome.SetDataField(&ds, "NOME");
    valor.setText("1234");
    nome.setText("1234");
    // The key is changed in place: the first call leaves 7 in it, so it is set again before the
    // next.
    char32_t k = U'5';
    FiltraTeclaNumerica(k, &valor);
    EXPECT_EQ(k, 7u);
    k = U'5';
    FiltraTeclaNumerica(k, &nome); // not a numeric field
    EXPECT_EQ(k, U'5');
    TMaskEdit mascara;
    mascara.SetEditMask("99999;0;_");
    mascara.setText("12345");
    // k is still '5', as the text field left it. The mask has five places and all are taken, so
    // the key is dropped.
    FiltraTeclaNumerica(k, &mascara);
    EXPECT_EQ(k, 0u);
}

TEST_F(FuncoesTela, NumericKeyFilterInAGridCell) {
    TDataSet ds;
    ds.AddField("QTDITE", ftFloat).SetDisplayFormat("#,##0.00");
    ds.Open();
    ds.Append();
    ds.FieldByName("QTDITE").SetAsFloat(1);
    ds.Post();
    TDbGrid grade;
    grade.SetDataSet(&ds);
    // The handler gets the key by reference, so what the filter makes of it is what the cell
    // receives.
    grade.SetKeyPressHandler([](QWidget* c, char32_t& k) { FiltraTeclaNumerica(k, c); });
    QModelIndex celula = grade.View()->model()->index(0, 0);
    grade.View()->setCurrentIndex(celula);
    grade.View()->edit(celula);
    auto* editor = qobject_cast<QLineEdit*>(grade.CellEditor());
    ASSERT_NE(editor, nullptr);
    // The cell opens with the stored value 1, which would count as one of the four integer digits.
    editor->clear();
    QTest::keyClicks(editor, "12345,678");
    // From "12345,678" the fifth integer digit 5 and the third decimal 8 are refused; the comma
    // and the rest pass.
    EXPECT_EQ(editor->text(), "1234,67");
}

// Each item is the shown text, a tab and the stored value. The lookup goes from value to shown
// text, and an unknown value gives an empty string.
TEST_F(FuncoesTela, ComboItemByValue) {
    TMappedComboBox combo;
    TStringList itens;
    itens.Add("Ativo\tA");
    itens.Add("Inativo\tI");
    combo.SetItems(itens);
    EXPECT_EQ(LocalizaItemCombo("I", &combo), "Inativo");
    EXPECT_EQ(LocalizaItemCombo("X", &combo), "");
    EXPECT_EQ(combo.itemText(1).toStdString(), "Inativo");
    combo.SetValue("I");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.Value(), "I");
}

// A tag makes a control subject to these helpers, and help context 1 marks it as required. The
// untagged label and edit must come through unchanged.
TEST_F(FuncoesTela, EnablingAndColouringByTagAndRequiredMark) {
    QWidget form;
    auto* rotulo = new QLabel("Nome", &form);
    auto* obrigatorio = new QLineEdit(&form);
    auto* livre = new QLineEdit(&form);
    auto* semTag = new QLineEdit(&form);
    auto* check = new QCheckBox(&form);
    SetTag(obrigatorio, 5);
    SetHelpContext(obrigatorio, 1);
    SetTag(livre, 5);
    SetTag(check, 5);
    int cliques = 0;
    QObject::connect(check, &QCheckBox::clicked, [&] { ++cliques; });

    HabilitaControles(&form, false);
    EXPECT_TRUE(rotulo->isEnabled());
    EXPECT_FALSE(obrigatorio->isEnabled());
    HabilitaControles(&form, true);
    EXPECT_TRUE(obrigatorio->isEnabled());
    // One click over both calls, the disabling and the enabling.
    EXPECT_EQ(cliques, 1); // dependants follow the check box

    // Kept from before the call, so the check does not depend on the colour a new edit starts
    // with.
    const QColor antes = ControlColor(semTag);
    AtualizaCoresCampos(&form);
    EXPECT_EQ(ControlColor(obrigatorio), clInfoBk);
    EXPECT_EQ(ControlColor(livre), clWindow);
    EXPECT_EQ(ControlColor(semTag), antes);

    HabilitaCamposPorTag(&form, 5, false);
    EXPECT_FALSE(obrigatorio->isEnabled());
    EXPECT_EQ(ControlColor(livre), clBtnFace);
    EXPECT_TRUE(check->isEnabled()); // check boxes are left out
    HabilitaCamposPorTag(&form, 5, true);
    // Enabling gives a required field its own colour back, not the plain window colour.
    EXPECT_EQ(ControlColor(obrigatorio), clInfoBk);
}

// Writes the index into the red channel, so that a picture can be told apart after it has passed
// through a list or an icon. Indexes must stay within 0 to 255.
QPixmap Cor(int i) {
    QPixmap p(16, 16);
    p.fill(QColor(i, 0, 0));
    return p;
}

int CorDe(const QPixmap& p) {
    return p.toImage().pixelColor(0, 0).red();
}

TEST_F(FuncoesTela, PicturesFromTheSharedLists) {
    ImagensFormularios16().Clear();
    for (int i = 0; i < 256; ++i)
        ImagensFormularios16().Add(Cor(i));
    QLabel imagem;
    CarregaImagemLista(&imagem, 300, 16);
    // Index 300 is past the 256 pictures and wraps round: 300 - 256 = 44.
    EXPECT_EQ(CorDe(imagem.pixmap()), 44);

    TImageList botoes;
    for (int i = 0; i < 5; ++i)
        botoes.Add(Cor(100 + i));
    QWidget form;
    auto* b = new QToolButton(&form);
    SetTag(b, -3);
    auto* alto = new QToolButton(&form);
    SetTag(alto, 6);           // above the list's count
    AplicaGlifosBotoes(&form); // no list yet: nothing
    EXPECT_TRUE(b->icon().isNull());
    // The shared pointer refers to a local list, so it is set back to null as soon as the glyphs
    // are applied.
    ListaImagensBotoes() = &botoes;
    AplicaGlifosBotoes(&form);
    ListaImagensBotoes() = nullptr;
    // The sign of the tag is ignored and the count starts at one: -3 is the third picture, 100 + 2
    // = 102.
    EXPECT_EQ(CorDe(b->icon().pixmap(16, 16)), 102);
    EXPECT_TRUE(alto->icon().isNull());
    ImagensFormularios16().Clear();
}

// The lookup takes the inner widget, not its subwindow. It answers false for a widget outside the
// area and when no main area is set.
TEST_F(FuncoesTela, MdiChildIsRestoredAndSplittersKeepTheirSize) {
    QMdiArea area;
    SetMainMdiArea(&area);
    auto* filho = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(filho);
    area.show();
    sub->showMinimized();
    QWidget estranho;
    EXPECT_TRUE(AtivaFilhoMDI(filho));
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_FALSE(AtivaFilhoMDI(&estranho));
    SetMainMdiArea(nullptr);
    EXPECT_FALSE(AtivaFilhoMDI(filho));

    QWidget form;
    auto* s = new QSplitter(Qt::Horizontal, &form);
    s->addWidget(new QWidget);
    s->addWidget(new QWidget);
    AjustaSplitters(&form, 20);
    EXPECT_FALSE(s->childrenCollapsible());
    // The size given becomes the least width of the second pane, which can then no longer be
    // collapsed.
    EXPECT_EQ(s->widget(1)->minimumWidth(), 20);
}

TEST_F(FuncoesTela, CloseCommandOfTheForm) {
    QWidget form;
    form.show();
    HabilitaBotaoFechar(&form, false);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    // Qt hides a window when its flags are changed, so the helper has to show it again.
    EXPECT_TRUE(form.isVisible());
    HabilitaBotaoFechar(&form, true);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
}

// Blank text comes back as it was, and each \par becomes a CR LF pair, the last one included.
TEST_F(FuncoesTela, RichTextAndOpeningFiles) {
    EXPECT_EQ(RtfParaTexto("   "), "   ");
    EXPECT_EQ(RtfParaTexto(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Linha um\par Linha dois\par})"),
              "Linha um\r\nLinha dois\r\n");
    std::vector<std::string> abertos;
    // The opener only records the path, so the file need not exist and nothing is started.
    TDocumentOpener antes = SetDocumentOpener([&](const std::string& p) { abertos.push_back(p); });
    ExecutaPrograma("/tmp/relatorio; rm -rf x.html");
    SetDocumentOpener(std::move(antes));
    EXPECT_EQ(abertos, std::vector<std::string>{"/tmp/relatorio; rm -rf x.html"}); // one argument, no shell
}

} // namespace
