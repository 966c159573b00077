// The label screen headless on the demo rows of the labels: the inputs of every mode, the sorting entry of modes 0
// and 4, the lock of a search and its release, the class names, the checks and messages of a search, the DAV number
// and the print set.
#include "sales/products/KVFETQPR.h"
#include "sales/products/tests/ServicosProdutosTeste.h"

#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/shell/kvcFiltroData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include <map>
#include <string>
#include <vector>

namespace {

// Fixture of the label screen tests. Each test builds its own form over the demo rows that SetUp
// loads, changes controls in code, calls the matching click or exit handler itself and reads back
// widget state, messages or the result set.
class EtiquetasTela : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_etiquetas()");
    }
    void TearDown() override {
        // Takes back the DAV search answer that one test installs, so that it does not outlive
        // that test.
        korvel::test::RespondePesquisaDavEtiquetas(nullptr);
        ProdutosBanco::TearDown();
    }
    // Both conditions must hold: an enabled input still painted clBtnFace is neither Verde nor
    // Cinza, which lets Estado tell a forgotten colour from a wrong state.
    static bool Verde(QWidget* w) { return w->isEnabled() && ControlColor(w) == clWindow; }
    static bool Cinza(QWidget* w) { return !w->isEnabled() && ControlColor(w) == clBtnFace; }
    // Enabled state and colour of every input the mode table names, by name.
    static std::map<std::string, std::string> Estado(TfrmEtiquetasProd& t) {
        std::map<std::string, std::string> e;
        // Check boxes and radio buttons are judged by their enabled state alone; the colour counts
        // only for the inputs read through campo.
        auto caixa = [&](const char* n, QWidget* w) { e[n] = w->isEnabled() ? "S" : "N"; };
        // A "?" stands for an input whose colour contradicts its enabled state. No letter of the
        // mode table equals it, so such an input fails the comparison in every mode.
        auto campo = [&](const char* n, QWidget* w) { e[n] = Verde(w) ? "S" : Cinza(w) ? "N" : "?"; };
        caixa("Comprada", t.rbQTDcomprada);
        campo("Periodo", t.DateDe);
        caixa("Horas", t.chkHoras);
        caixa("Estoque", t.rbQTDestoque);
        caixa("Menor", t.rbQTDmenorvalor);
        campo("Informada", t.QtdInformada);
        caixa("SomenteFilial", t.chkFilial);
        campo("ListaFilial", t.edFilial);
        caixa("Formato", t.ckFormato);
        campo("Tabelas", t.luTabelaPreco);
        caixa("Produtor", t.CheckBoxMarca);
        caixa("Departamento", t.CheckBoxDepto);
        caixa("Classes", t.CheckBoxClasse[2]);
        caixa("Natureza", t.ch_Natureza);
        campo("NFEmitida", t.ed_NumNot);
        campo("NFCompra", t.ed_com_NumNot);
        campo("DAV", t.DBNUMORC);
        caixa("CodigoProduto", t.ch_CodPro);
        campo("Textos", t.edProdutoInicia);
        return e;
    }
    // Returns the sorting entries in list order with their full text, including the tab and the
    // number behind it, so callers must compare against the whole string.
    std::vector<std::string> Ordens(TfrmEtiquetasProd& t) {
        std::vector<std::string> o;
        for (int i = 0; i < t.cb_Ordena->Items().Count(); ++i)
            o.push_back(t.cb_Ordena->Items()[i]);
        return o;
    }
};

TEST_F(EtiquetasTela, EveryModeEnablesAndColoursItsInputs) {
    TfrmEtiquetasProd t;
    // The form is never shown here, so its show handler is called by hand before any mode is
    // chosen.
    t.FormShow();
    // the mode table, one letter per mode 0 to 6 ("Somente Filial" of mode 1 only when ticked: unticked here)
    const std::map<std::string, std::string> tabela = {
        {"Comprada", "SNNNNNN"},      {"Periodo", "SSSSSNN"},     {"Horas", "SSSSSNN"},
        {"Estoque", "SSSSNNN"},       {"Menor", "SSSSNNN"},       {"Informada", "SSSSNSN"},
        {"SomenteFilial", "SNSSNNN"}, {"ListaFilial", "NNNNNNN"}, {"Formato", "SSSSNSN"},
        {"Tabelas", "SSSSSSS"},       {"Produtor", "SSSSNSN"},    {"Departamento", "SSSSNSN"},
        {"Classes", "SSSSNSS"},       {"Natureza", "NNNSNNN"},    {"NFEmitida", "NNNSNNN"},
        {"NFCompra", "SSNNNNN"},      {"DAV", "NNNNSNN"},         {"CodigoProduto", "NNNNNSS"},
        {"Textos", "SSSSNSN"},
    };
    // One form goes through all the modes in turn, so each mode must also undo what the one before
    // it left. "Natureza", with NNNSNNN, has to be enabled in mode 3 and disabled again in mode 4.
    for (int modo = 0; modo <= 6; ++modo) {
        t.SelecionaModo(modo);
        const auto e = Estado(t);
        // The letter at position modo is the expected state: for "Periodo", SSSSSNN gives S in
        // mode 4 and N in mode 5. A table name that Estado does not fill makes at() throw, but a
        // name only in Estado goes unchecked.
        for (const auto& [entrada, modos] : tabela)
            EXPECT_EQ(e.at(entrada), std::string(1, modos[modo])) << entrada << " in mode " << modo;
    }
    // behind its box: the branch list follows "Somente Filial"; mode 1 keeps a ticked box enabled
    t.SelecionaModo(0);
    // setChecked emits toggled but not clicked in Qt, so the test calls the click handler itself
    // after ticking the box.
    t.chkFilial->setChecked(true);
    t.chkFilialClick();
    EXPECT_TRUE(Verde(t.edFilial));
    t.SelecionaModo(1);
    EXPECT_TRUE(t.chkFilial->isEnabled());
    EXPECT_TRUE(Verde(t.edFilial));
    // The tick made in mode 0 is still there, yet mode 4 must grey the branch list: the mode
    // overrules the box.
    t.SelecionaModo(4);
    EXPECT_TRUE(Cinza(t.edFilial));
}

TEST_F(EtiquetasTela, SortingEntryOfModesZeroAndFourAndTheHoursOfModeSix) {
    TfrmEtiquetasProd t;
    t.FormShow();
    // Looks for an exact entry and rereads the combo at each call, so it can be asked again after
    // every change of mode.
    auto tem = [&](const std::string& s) {
        const auto o = Ordens(t);
        return std::find(o.begin(), o.end(), s) != o.end();
    };
    EXPECT_TRUE(tem("Número do Item\t2"));
    EXPECT_FALSE(tem("Itens do Orçamento\t2"));
    t.SelecionaModo(4);
    EXPECT_FALSE(tem("Número do Item\t2"));
    EXPECT_TRUE(tem("Itens do Orçamento\t2"));
    EXPECT_EQ(Ordens(t).back(), "Itens do Orçamento\t2");
    // Going back must swap the entries again. A mode change that only added its own entry would
    // leave both in the list.
    t.SelecionaModo(0);
    EXPECT_TRUE(tem("Número do Item\t2"));
    EXPECT_FALSE(tem("Itens do Orçamento\t2"));
    // the hours: 82 pixels with, 146 without; mode 6 unticks them
    t.chkHoras->setChecked(true);
    t.chkHorasClick();
    EXPECT_EQ(t.DateDe->width(), 82);
    // No chkHorasClick follows here, so SelecionaModo itself has to untick the box and also bring
    // the date field back to its full width.
    t.SelecionaModo(6);
    EXPECT_FALSE(t.chkHoras->isChecked());
    EXPECT_EQ(t.DateDe->width(), 146);
}

TEST_F(EtiquetasTela, ASearchLocksTheInputsAndCancelRestoresThem) {
    TfrmEtiquetasProd t;
    t.FormShow();
    t.ckREFBAS->setChecked(true);
    t.ckREFBASClick();
    t.edREFBAS->setText("REG");
    // The snapshot is taken after the filter is filled in and before the search, as this is the
    // state that cancelling must bring back.
    const auto antes = Estado(t);
    t.btPesquisaClick();
    // Stops the test if the search opened nothing, since the checks below read this set.
    ASSERT_TRUE(t.dm.DinProduto.Active());
    EXPECT_FALSE(t.dm.DinProduto.IsEmpty());
    EXPECT_FALSE(t.btPesquisa->isEnabled());
    EXPECT_TRUE(t.btImprime->isEnabled() && t.btCancela->isEnabled() && t.pnlGrid->isEnabled());
    EXPECT_EQ(ControlColor(t.cbFormato), clInfoBk);
    EXPECT_FALSE(t.rbSelecao->isEnabled());
    EXPECT_FALSE(t.edREFBAS->isEnabled());
    EXPECT_FALSE(t.rbQTDinformada->isEnabled());
    EXPECT_TRUE(t.ToolBar3->isEnabled());
    // the print set (on the print connection): the label rows' columns and no row
    t.dm.ConectaImpressao();
    ASSERT_NO_THROW(t.dm.qrImpressao.Open());
    EXPECT_TRUE(t.dm.qrImpressao.IsEmpty());
    // The print set opens without rows but must offer as many columns as the searched set, so the
    // two field lists have to change together.
    EXPECT_EQ(t.dm.qrImpressao.FieldCount(), t.dm.DinProduto.FieldCount());
    t.dm.DesconectaImpressao();
    t.btCancelaClick();
    EXPECT_EQ(Estado(t), antes);
    // edREFBAS is not among the inputs of Estado, so its return to enabled and white is checked on
    // its own.
    EXPECT_TRUE(Verde(t.edREFBAS));
    EXPECT_TRUE(t.btPesquisa->isEnabled());
    EXPECT_FALSE(t.btImprime->isEnabled() || t.btCancela->isEnabled() || t.ToolBar3->isEnabled());
    EXPECT_FALSE(t.dm.DinProduto.Active());
    // Neither the search, the print connection nor the cancel may have left a message.
    EXPECT_TRUE(Textos().empty());
}

TEST_F(EtiquetasTela, ClassNamesWithTheirDefaults) {
    // The names are changed before the form is built, because the constructor alone must fill the
    // labels: this test never calls FormShow. A NULL name falls back to its position, so class2
    // becomes "2ª CLASSE".
    Exec("UPDATE kv_cfg SET class1 = 'Coleção', class2 = NULL, class3 = NULL, class4 = 'Linha'");
    TfrmEtiquetasProd t;
    EXPECT_EQ(t.DBTextClass[0]->text().toStdString(), "Coleção");
    EXPECT_EQ(t.DBTextClass[1]->text().toStdString(), "2ª CLASSE");
    EXPECT_EQ(t.DBTextClass[2]->text().toStdString(), "3ª CLASSE");
    EXPECT_EQ(t.DBTextClass[3]->text().toStdString(), "Linha");
}

TEST_F(EtiquetasTela, ChecksAndMessagesOfASearch) {
    // One row a case: Prepara sets up the form after FormShow, Mensagens holds the exact messages
    // in order, and Selecionado tells whether the search ends with the grid open.
    struct Caso {
        const char* Prova;
        std::function<void(TfrmEtiquetasProd&)> Prepara;
        std::vector<std::string> Mensagens;
        bool Selecionado;
    };
    const std::vector<Caso> casos = {
        {"mode 5 with only the reference kind",
         [](TfrmEtiquetasProd& t) {
             t.SelecionaModo(5);
             t.cbReferencia->setCurrentIndex(1);
         },
         {"Para a seleção \"Cadastro\" deve ser informado pelo menos um filtro da aba Produtos"},
         false},
        {"the promotion branch without a validity line",
         [](TfrmEtiquetasProd& t) {
             t.ChkFilPromo->setChecked(true);
             t.ChkFilPromoClick();
             t.DBFilialPromo->SetValue("001");
         },
         {"Para filtrar promoções é necessário informar o período da validade."},
         false},
        {"hours that do not convert",
         [](TfrmEtiquetasProd& t) {
             t.chkHoras->setChecked(true);
             t.chkHorasClick();
             // The hours box is ticked first so that the search reads the hour fields; "99:99" is
             // no time of day.
             t.HoraDe->setText("99:99");
         },
         {"Intervalo de Horas Inválido..."},
         false},
        {"mode 1 with a purchase number and no programmed price",
         [](TfrmEtiquetasProd& t) {
             t.SelecionaModo(1);
             t.ed_com_NumNot->setText("9999");
         },
         {"Nenhuma situação foi encontrada. Verifique a data das compras e se a mesmas possuem itens.",
          "Verifique se os preços dos produtos das compras seleciondas foram programados."},
         false},
        {"mode 6 without product, validity or class: no rows, no message, the grid open",
         [](TfrmEtiquetasProd& t) { t.SelecionaModo(6); },
         {},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Prova);
        // The message list outlives each form, so it is emptied here; otherwise a case would also
        // see the messages of the one before.
        ambiente.Mensagens.clear();
        TfrmEtiquetasProd t;
        t.FormShow();
        c.Prepara(t);
        t.btPesquisaClick();
        EXPECT_EQ(Textos(), c.Mensagens);
        EXPECT_EQ(t.pnlGrid->isEnabled(), c.Selecionado);
        // The search button and the grid are opposites: a refused search leaves the button enabled
        // for another try.
        EXPECT_EQ(t.btPesquisa->isEnabled(), !c.Selecionado);
        if (c.Selecionado) {
            EXPECT_TRUE(t.dm.DinProduto.IsEmpty());
            // Even without rows the set must accept a new line, and Cancel drops that line again
            // before the form goes.
            EXPECT_NO_THROW(t.dm.DinProduto.Append());
            t.dm.DinProduto.Cancel();
        }
    }
}

TEST_F(EtiquetasTela, DavNumberAndLookUpPadding) {
    TfrmEtiquetasProd t;
    t.FormShow();
    t.SelecionaModo(4);
    t.DBNUMORC->setText("1234");
    t.DBNUMORCExit();
    // The exit pads with zeros to 8 characters, so "1234" gains four of them.
    EXPECT_EQ(t.DBNUMORC->text().toStdString(), "00001234");
    t.btPesquisaClick();
    // On failure this prints the first message and the branch. The empty() test comes first
    // because front() on an empty vector is undefined.
    ASSERT_TRUE(t.dm.DinProduto.Active()) << (Textos().empty() ? "" : Textos().front()) << t.cbFilOrc->Value();
    EXPECT_EQ(t.dm.DinProduto.RecordCount(), 2);
    // Locate also moves to the row it finds, so the quantity below is read from REG-BR-M.
    EXPECT_TRUE(t.dm.DinProduto.Locate("REFPRO", Variant(std::string("REG-BR-M"))));
    EXPECT_DOUBLE_EQ(t.dm.DinProduto.FieldByName("QTDETI").AsFloat(), 2);
    t.btCancelaClick();
    // a typed number of 9 or more characters keeps its characters 3 to 10; the number exits align right
    t.DBNUMORC->setText("0100004321");
    t.DBNUMORCExit();
    // "0100004321" has 10 characters: the first two, "01", are dropped and the other eight stay.
    EXPECT_EQ(t.DBNUMORC->text().toStdString(), "00004321");
    t.ed_NumNot->setText("77");
    t.ed_NumNotExit();
    // Padded with spaces to 6 characters, four before "77"; the purchase number below is padded to
    // 9, five before "5001".
    EXPECT_EQ(t.ed_NumNot->text().toStdString(), "    77");
    t.ed_com_NumNot->setText("5001");
    t.ed_com_NumNotExit();
    EXPECT_EQ(t.ed_com_NumNot->text().toStdString(), "     5001");
    // the DAV search comes from the follow-up searches; without them the button names what is missing
    EXPECT_THROW(t.DBNUMORCCustomDlg(), std::exception);
    korvel::test::RespondePesquisaDavEtiquetas([](std::string& f, std::string& n) {
        f = "001";
        n = "00001234";
        return true;
    });
    // Emptied first, so the number read below can only come from the search answer.
    t.DBNUMORC->clear();
    t.DBNUMORCCustomDlg();
    EXPECT_EQ(t.DBNUMORC->text().toStdString(), "00001234");
    EXPECT_EQ(t.cbFilOrc->Value(), "001");
}

TEST_F(EtiquetasTela, CheckBoxRules) {
    TfrmEtiquetasProd t;
    t.FormShow();
    // a class box enables its combo; unticking clears the choice
    t.CheckBoxClasse[0]->setChecked(true);
    t.CheckBoxClick(t.CheckBoxClasse[0]);
    EXPECT_TRUE(Verde(t.ComboClasse[0]));
    // A choice is made so that the index of -1 below proves that unticking cleared it.
    t.ComboClasse[0]->setCurrentIndex(0);
    t.CheckBoxClasse[0]->setChecked(false);
    t.CheckBoxClick(t.CheckBoxClasse[0]);
    EXPECT_EQ(t.ComboClasse[0]->currentIndex(), -1);
    EXPECT_TRUE(Cinza(t.ComboClasse[0]));
    // the two promotion boxes exclude each other
    t.ChkFilPromo->setChecked(true);
    t.ChkFilPromoClick();
    t.ck_PromoSemFilial->setChecked(true);
    t.ChkFilPromoClick();
    // ChkFilPromo is still ticked when its handler runs again, so it wins: the other box is
    // unticked and disabled.
    EXPECT_FALSE(t.ck_PromoSemFilial->isChecked());
    EXPECT_FALSE(t.ck_PromoSemFilial->isEnabled());
    t.ChkFilPromo->setChecked(false);
    // Runs the handler with the box unticked to release the other one before the rule is tried in
    // the opposite direction.
    t.ChkFilPromoClick();
    t.ck_PromoSemFilial->setChecked(true);
    t.ck_PromoSemFilialClick();
    EXPECT_FALSE(t.ChkFilPromo->isChecked());
    EXPECT_FALSE(t.ChkFilPromo->isEnabled());
    // "Informada" and "Até saldo de estoque" exclude each other across the two groups
    t.rbQTDestoque->setChecked(true);
    // Qt makes radio buttons exclusive only within one parent or button group, so across the two
    // groups the handlers must clear the other button themselves.
    t.rbQTDestoqueClick();
    EXPECT_FALSE(t.rbQTDinformada->isChecked());
    t.rbQTDinformada->setChecked(true);
    t.rbQTDinformadaClick();
    EXPECT_FALSE(t.rbQTDestoque->isChecked());
}

} // namespace
