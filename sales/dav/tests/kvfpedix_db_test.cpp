// The DAV screen offscreen on the private cluster: pages and screenshot, the key table, closing, the states,
// the trace, the preferences and item columns, the price table in use and the small operations.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ColumnLine.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/ServicosDav.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVULogPedix.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "signing/SigningSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using korvel::test::Controle;
using korvel::test::TAmbienteShell;

// The save stands in for the real one, which needs a typed DAV and prints: it records that it was reached and can
// be told to refuse. The focus stands in for the application's, which an offscreen platform does not move.
class TPedixTeste : public TfrmPedix {
public:
    using TfrmPedix::DefineObservacaoMostrada;
    using TfrmPedix::DefineRepassando;
    // Holds one name per save reached, so a test can tell a save that was refused from one that
    // was never called.
    std::vector<std::string> Chamadas;
    bool SalvaRecusa = true;
    QWidget* FocoTeste = nullptr;

    void btnOkClick() override {
        Chamadas.push_back("btnOkClick");
        if (!SalvaRecusa) {
            // Both calls are needed: Cancel drops the row being edited, CancelUpdates the rows
            // already posted but still held as cached changes.
            dmPedix().qr_Item.Cancel();
            dmPedix().qr_Item.CancelUpdates();
        }
    }

protected:
    QWidget* Foco() const override { return FocoTeste ? FocoTeste : TfrmPedix::Foco(); }
};

// The texts of the messages asked and the titles of the dialogs opened, the dialogs closed as cancelled.
struct TRespostasTela {
    // Clears what earlier steps left in the environment, so Vistos reports only what happens from
    // here on. A test that needs older messages must read them before creating this.
    explicit TRespostasTela(TAmbienteShell& pAmbiente) : ambiente(pAmbiente) { ambiente.Mensagens.clear(); }
    // Dialog titles come first and message texts after them, whatever the order in which they
    // appeared. A test that cares about the order between the two kinds can't take it from this
    // list.
    std::vector<std::string> Vistos() {
        std::vector<std::string> vistos = Dialogos;
        for (const TMessageRequest& m : ambiente.Mensagens)
            vistos.push_back(m.Text);
        return vistos;
    }
    TAmbienteShell& ambiente;
    std::vector<std::string> Dialogos;
    // The answerer captures this object, so the object must stay where it was built. It is
    // declared after Dialogos and is therefore destroyed before the list it writes to.
    TModalDialogScope escopo{[this](QDialog& d) {
        Dialogos.push_back(d.windowTitle().toStdString());
        return static_cast<int>(QDialog::Rejected);
    }};
};

// SetUp prepares the session, the menus and the price settings but opens no screen. A test calls
// Abre when it is ready, which lets it change settings that have to be in place when the screen is
// created.
class TelaPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.OperacoesDisponiveis = "O,S,P,";
        s.EmiteDavNaoFiscal = true;
        // Permission numbers start at one and the vector at zero, so 168 is index 167. The vector
        // must already hold at least 214 entries, since it is not resized here.
        for (int p : {168, 180, 214})
            s.Permissoes[p - 1] = true;
        frm.LeIniFile();
        frm.AtualizaMenuPreferencias();
        frm.MontaMenuColunas();
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
    }
    void TearDown() override {
        // The screen goes before its connection closes; resetting an empty pointer is harmless for
        // tests that never called Abre.
        tela.reset();
        dmGeral().Db.Close();
        DefineRelogioLogPedix({});
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // The new screen is built before the assignment deletes the old one, so two would exist for a
    // moment. A test that opens twice resets tela first. The reference returned is valid until
    // that reset or TearDown.
    TPedixTeste& Abre() {
        tela = std::make_unique<TPedixTeste>();
        tela->show();
        QApplication::processEvents();
        return *tela;
    }
    // A check mark as the preferences hold it, without the main window's reaction to a click.
    void Marca(const char* pItem, bool pMarcado) {
        QAction* item = frm.Componente(pItem);
        // Keeps the previous blocking state and puts it back afterwards, so an item that was
        // already blocked is not unblocked by this.
        const bool antes = item->blockSignals(true);
        item->setChecked(pMarcado);
        item->blockSignals(antes);
    }
    // Reads the visibility of the field in the item query, not of a grid column, so it also works
    // for fields the grid does not show.
    bool Visivel(const char* pCampo) { return dmPedix().qr_Item.FieldByName(pCampo).Visible(); }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixTeste> tela;
};

TEST_F(TelaPedix, OpensWithItsPagesAndAScreenshot) {
    RegistraTelaPedix();
    // The cast gives null if the registry builds some other form under this name, and the
    // assertion stops the test before the pointer is used.
    auto* form = dynamic_cast<TfrmPedix*>(CriaFormulario("TfrmPedix").Janela());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->size(), QSize(850, 540));
    QMdiSubWindow* sub = frm.Area->addSubWindow(form);
    frm.resize(1000, 700);
    frm.show();
    sub->show();
    QApplication::processEvents();
    EXPECT_EQ(Sessao().TelaPedix, form);
    EXPECT_EQ(form->windowTitle().toStdString(), "DAV/Pré-Venda");
    std::vector<std::string> paginas;
    for (int i = 0; i < Controle<QTabWidget>(*form, "Fichario").count(); ++i)
        paginas.push_back(Controle<QTabWidget>(*form, "Fichario").tabText(i).toStdString());
    EXPECT_EQ(paginas, (std::vector<std::string>{"&1 - Itens (Alt + 1)", "&2 - Serviços Adicionais (Alt + 2)",
                                                 "&3 - Geral (Alt + 3)", "&4 - Parcelamentos (Alt + 4)",
                                                 "&Outros dados (Alt + O)", "Alterações"}));
    // The screen opens idle with the default price table chosen: a DAV number can be typed, but
    // there is nothing to save yet.
    EXPECT_EQ(Controle<QComboBox>(*form, "cb_TabPre").currentText().toStdString(), "Varejo");
    EXPECT_TRUE(Controle<QLineEdit>(*form, "EditCodigo").isEnabled());
    EXPECT_FALSE(Controle<QToolButton>(*form, "btnOk").isEnabled());
    // The picture goes to the build directory; the folder is created when missing, and a failed
    // save fails the test.
    const fs::path pasta = fs::path(KORVEL_BINARY_DIR) / "screenshots";
    fs::create_directories(pasta);
    ASSERT_TRUE(form->grab().save(QString::fromStdString((pasta / "frmpedix.png").string())));
    sub->close();
    QApplication::processEvents();
    EXPECT_EQ(Sessao().TelaPedix, nullptr);
    // The registry owns the screen, as the dispatcher leaves it.
    sub->setWidget(nullptr);
    // Deleting a subwindow deletes the widget it holds, so the screen had to be detached first or
    // its owner would be left with a dangling pointer.
    delete sub;
}

TEST_F(TelaPedix, KeyTableSelectsByKeyModifiersFocusAndState) {
    TPedixTeste& t = Abre();
    // The focus is given as a function because the controls belong to the screen opened by this
    // test. The lambdas capture nothing, so they convert to plain function pointers.
    struct Caso {
        const char* Estado; // "idle" or "dav"
        int Tecla;
        Qt::KeyboardModifiers Mods;
        QWidget* (*Foco)(TPedixTeste&);
        const char* Esperado; // null: no entry
    };
    // F4 alone gives four different entries, depending on the state and the focused control.
    // Modifiers must match exactly: Ctrl+F3 has an entry, but adding Shift to it, or using Shift
    // alone, finds none. The Down key counts only in ed_Codigo, and Esc finds nothing there.
    const Caso casos[] = {
        {"idle", Qt::Key_F4, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "EditCodigo"); }, "F4 busca"},
        {"dav", Qt::Key_F4, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "cb_CodCli"); }, "F4 cliente"},
        {"dav", Qt::Key_F4, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "edReferencia"); }, "F4 referencia"},
        {"dav", Qt::Key_F4, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QPlainTextEdit>(x, "meObs"); }, "F4 consumida"},
        {"dav", Qt::Key_Escape, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "edReferencia"); }, "Esc desfaz"},
        {"idle", Qt::Key_Escape, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "EditCodigo"); }, "Esc fecha"},
        {"dav", Qt::Key_Escape, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<TComboDlg>(x, "ed_Codigo"); }, nullptr},
        {"dav", Qt::Key_F3, Qt::ControlModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "edReferencia"); }, "Ctrl+F3"},
        {"dav", Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "edReferencia"); }, nullptr},
        {"dav", Qt::Key_F3, Qt::ShiftModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "edReferencia"); }, nullptr},
        {"dav", Qt::Key_F9, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "edReferencia"); }, "F9"},
        {"dav", Qt::Key_Down, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<TComboDlg>(x, "ed_Codigo"); }, "Seta"},
        {"dav", Qt::Key_Down, Qt::NoModifier,
         [](TPedixTeste& x) -> QWidget* { return &Controle<QLineEdit>(x, "edReferencia"); }, nullptr},
    };
    for (const Caso& c : casos) {
        // The state is set before the focus and the lookup, since the same key and control can
        // select another entry when no DAV is open.
        t.HabilitaDados(std::string(c.Estado) == "dav", false);
        t.FocoTeste = c.Foco(t);
        // This only looks the entry up; no handler runs, so the cases can't disturb one another.
        const TfrmPedix::TTecla* e = t.EntradaTecla(c.Tecla, c.Mods);
        // A missing entry and a null expectation both become "-", so one comparison covers both
        // outcomes and never reads through a null pointer.
        EXPECT_EQ(e ? std::string(e->Nome) : std::string("-"), c.Esperado ? c.Esperado : "-")
            << c.Estado << " " << c.Tecla << " " << c.Foco(t)->objectName().toStdString();
    }

    // Esc with a row edited in the grid cancels the row edit only: no handler asks or opens anything.
    t.HabilitaDados(true, false);
    TRespostasTela respostas(ambiente);
    TDataSet& itens = dmPedix().qr_Item;
    // Puts the data set in insert state, which is what makes Esc belong to the grid here.
    itens.Append();
    t.FocoTeste = Controle<TDbGrid>(t, "gd_Item").View();
    EXPECT_EQ(t.EntradaTecla(Qt::Key_Escape, Qt::NoModifier), nullptr);
    // From here the real focus is used, because the key is sent to the grid as an event instead of
    // being looked up by hand.
    t.FocoTeste = nullptr;
    Controle<TDbGrid>(t, "gd_Item").View()->setFocus();
    QTest::keyClick(Controle<TDbGrid>(t, "gd_Item").View(), Qt::Key_Escape);
    // Back to browse means the grid itself cancelled the new row; the screen is also still open
    // and has asked nothing.
    EXPECT_EQ(itens.State(), dsBrowse);
    EXPECT_TRUE(respostas.Vistos().empty());
    EXPECT_TRUE(t.isVisible());

    // F4 with a DAV open and no control that takes it is consumed; F3 on the last page wraps to the first.
    t.FocoTeste = &Controle<QPlainTextEdit>(t, "meObs");
    int tecla = Qt::Key_F4;
    // The key is passed by reference, and a handler consumes it by setting it to 0, so that
    // nothing after it acts on F4.
    t.FormKeyDown(tecla, Qt::NoModifier);
    EXPECT_EQ(tecla, 0);
    EXPECT_TRUE(respostas.Vistos().empty());
    // Starts on the last page, count() - 1, whose next page by F3 has to be index 0.
    Controle<QTabWidget>(t, "Fichario").setCurrentIndex(Controle<QTabWidget>(t, "Fichario").count() - 1);
    tecla = Qt::Key_F3;
    t.FormKeyDown(tecla, Qt::NoModifier);
    EXPECT_EQ(Controle<QTabWidget>(t, "Fichario").currentIndex(), 0);
    tecla = Qt::Key_Escape;
    t.FocoTeste = &Controle<QLineEdit>(t, "edReferencia");
    // Queues the answer for the question about to come; it must be in place before the key is
    // handled.
    ambiente.Respostas = {idNo};
    t.FormKeyDown(tecla, Qt::NoModifier);
    // the undo asks first; answered no, the DAV stays
    EXPECT_EQ(respostas.Vistos(), std::vector<std::string>{"Desfaz este pedido?"});
    // The number field stays disabled, as it is while a DAV is open, which shows that the undo did
    // not go on.
    EXPECT_FALSE(Controle<QLineEdit>(t, "EditCodigo").isEnabled());
}

TEST_F(TelaPedix, CompletingTheRegistrationOpensThePartnersAddressPage) {
    TPedixTeste& t = Abre();
    // Permission number 1, given before the registration screen opens and taken back at the end of
    // the test.
    Sessao().Permissoes[0] = true;
    // the registration screen's password prompt answered by a user who may register partners
    korvel::test::RespondeAutorizacao([](std::string&, std::string&, std::string& pPermissoes, int, bool) {
        pPermissoes = "S";
        return 0;
    });
    frmParceiro().MostraCliente("001", "12");
    korvel::test::RespondeAutorizacao(nullptr);
    TfrmParceiro* parceiro = frmParceiroExistente();
    ASSERT_NE(parceiro, nullptr);
    ASSERT_TRUE(parceiro->EmEdicao());
    // The flag has to be set before HabilitaDados: leaving the editing state with it on is what
    // takes the partner's screen to its address page.
    t.DefineRepassando(true);
    t.HabilitaDados(false, false);
    EXPECT_EQ(parceiro->Controle<QTabWidget>("Fichario")->currentIndex(), pgEnderecos);
    // A control in a hidden window can't hold the focus, so the field is checked only when the
    // partner's screen is visible; the page is checked either way.
    if (parceiro->isVisible()) {
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(parceiro->Controle<TDbEdit>("DBENDERECli")));
    }
    // No message is expected anywhere in this test; one that did appear fails it and shows its own
    // text.
    for (const TMessageRequest& m : ambiente.Mensagens)
        ADD_FAILURE() << m.Text;
    Sessao().Permissoes[0] = false;
}

TEST_F(TelaPedix, ACustomerSavedWhileTheScreenShowsReachesItsHeader) {
    RegistraTelaPedix();
    // The service has to be registered before it is requested below, as the customer reaches the
    // screen through the interface and not through a direct call.
    Registra<IParceiroDAV>(ParceiroDavTela());
    TPedixTeste& t = Abre();
    t.HabilitaDados(true, false);
    TDataSet& cabecalho = dmPedix().qr_Pedido;
    // Opens a header row for the customer to be written to; it is cancelled at the end and never
    // saved.
    cabecalho.Append();
    const auto cliente = [&] {
        return cabecalho.FieldByName("FILCLI").AsString() + cabecalho.FieldByName("CODCLI").AsString();
    };
    Servico<IParceiroDAV>().AtualizaParceiroDAV("001", "  7001");
    EXPECT_EQ(cliente(), "001  7001");
    EXPECT_EQ(Controle<QLineEdit>(t, "cb_CodCli").text().toStdString(), "  7001");
    // With the screen hidden the service leaves the header alone: 7002 is offered, but 7001 stays.
    t.hide();
    Servico<IParceiroDAV>().AtualizaParceiroDAV("001", "  7002");
    EXPECT_EQ(cliente(), "001  7001");
    cabecalho.Cancel();
}

TEST_F(TelaPedix, Closing) {
    TPedixTeste& t = Abre();
    // Text in the reference field: the first close only empties it.
    Controle<QLineEdit>(t, "edReferencia").setText("123");
    EXPECT_FALSE(t.FormCloseQuery());
    EXPECT_TRUE(Controle<QLineEdit>(t, "edReferencia").text().isEmpty());
    // The second attempt goes through because the field is now empty and no DAV is being edited.
    EXPECT_TRUE(t.FormCloseQuery());

    // Unsaved changes with btnOk disabled: no question.
    t.HabilitaDados(true, true);
    // With the save button off there is no way to answer yes usefully, so the pending row is let
    // go without a question.
    Controle<QToolButton>(t, "btnOk").setEnabled(false);
    dmPedix().qr_Item.Append();
    EXPECT_TRUE(t.FormCloseQuery());
    EXPECT_TRUE(ambiente.Mensagens.empty());

    // Yes with a save that refuses keeps the DAV open; cancel keeps it too; no closes.
    Controle<QToolButton>(t, "btnOk").setEnabled(true);
    Controle<QPlainTextEdit>(t, "meObs").setPlainText("obs");
    // One answer for each of the next three attempts, used in this order: yes, cancel, no.
    ambiente.Respostas = {idYes, idCancel, idNo};
    EXPECT_FALSE(t.FormCloseQuery());
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "Foram alterados dados do pedido. Deseja gravar as alterações antes de sair da tela?");
    EXPECT_EQ(ambiente.Mensagens[0].Buttons, mbYesNoCancel);
    EXPECT_EQ(t.Chamadas, std::vector<std::string>{"btnOkClick"});
    // Cancel refuses the close without another save and leaves the typed observation as it was.
    EXPECT_FALSE(t.FormCloseQuery());
    EXPECT_EQ(Controle<QPlainTextEdit>(t, "meObs").toPlainText().toStdString(), "obs");
    // No lets the close through and discards what was typed, so the observation is empty
    // afterwards.
    EXPECT_TRUE(t.FormCloseQuery());
    EXPECT_TRUE(Controle<QPlainTextEdit>(t, "meObs").toPlainText().isEmpty());
    // Removes the row appended above, so that the next part starts with only its own pending
    // change.
    dmPedix().qr_Item.Cancel();
    dmPedix().qr_Item.CancelUpdates();

    // Yes with a save that goes through closes.
    dmPedix().qr_Item.Append();
    t.SalvaRecusa = false;
    ambiente.Respostas = {idYes};
    EXPECT_TRUE(t.FormCloseQuery());

    // The close gives the screen's price table back and leaves the session.
    t.Precos.FilialPrecoTela = "002";
    t.Precos.CodigoPrecoTela = "7";
    t.FormClose();
    EXPECT_EQ(ConfigTexto("Preco", "CodigoPreco"), "7");
    EXPECT_EQ(Sessao().TelaPedix, nullptr);
    EXPECT_FALSE(dmPedix().qr_CFG.Active());
}

TEST_F(TelaPedix, StatesEnableTheControls) {
    TPedixTeste& t = Abre();
    // One row per state, with one expected value per control in the order they are checked below.
    // A refused load differs from idle only in the grid being read-only. Read-only differs from
    // editing in the reference field, the grid and the observation; the save button stays on in
    // both.
    struct Caso {
        const char* Estado;
        bool Editando, SomenteLeitura;
        bool Codigo, Novo, Desfaz, Referencia, Ok, Grade, GradeLeitura, Tabela, Busca, Observacao, Flag;
    } casos[] = {
        {"idle", false, false, true, true, false, false, false, false, false, false, true, false, false},
        {"refused load", false, true, true, true, false, false, false, false, true, false, true, false, false},
        {"editing", true, false, false, false, true, true, true, true, false, true, false, true, true},
        // the read-only state also locks the items page's own controls
        {"read-only", true, true, false, false, true, false, true, true, true, true, false, false, true},
    };
    for (const Caso& c : casos) {
        t.HabilitaDados(c.Editando, c.SomenteLeitura);
        EXPECT_EQ(Controle<QLineEdit>(t, "EditCodigo").isEnabled(), c.Codigo) << c.Estado;
        EXPECT_EQ(Controle<QToolButton>(t, "BtnNovo").isEnabled(), c.Novo) << c.Estado;
        EXPECT_EQ(Controle<QToolButton>(t, "BtnDesfaz").isEnabled(), c.Desfaz) << c.Estado;
        EXPECT_EQ(Controle<QLineEdit>(t, "edReferencia").isEnabled(), c.Referencia) << c.Estado;
        EXPECT_EQ(Controle<QToolButton>(t, "btnOk").isEnabled(), c.Ok) << c.Estado;
        EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").isEnabled(), c.Grade) << c.Estado;
        EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").ReadOnly(), c.GradeLeitura) << c.Estado;
        EXPECT_EQ(Controle<QComboBox>(t, "cb_TabPre").isEnabled(), c.Tabela) << c.Estado;
        EXPECT_EQ(Controle<QToolButton>(t, "btnBusca").isEnabled(), c.Busca) << c.Estado;
        EXPECT_EQ(Controle<QPlainTextEdit>(t, "meObs").isEnabled(), c.Observacao) << c.Estado;
        // Asks whether the label is shown relative to the screen, so the result does not depend on
        // the screen itself being visible.
        EXPECT_EQ(Controle<QLabel>(t, "FlagPed").isVisibleTo(&t), c.Flag) << c.Estado;
        // Insertion follows the editing flag alone, so it stays allowed in the read-only state,
        // where ReadOnly is what locks the grid.
        EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").AllowInsert, c.Editando) << c.Estado;
    }

    // Only pre-sales on a branch that issues none: nothing to save.
    Sessao().OperacoesDisponiveis = "P,";
    Exec("UPDATE TD_FIL SET PREVEN = 'F' WHERE CODFIL = '001'");
    // Opened again so that the change to PREVEN is read; the rows already fetched would still
    // carry the old value.
    dmPedix().qr_fil.Close();
    dmPedix().qr_fil.Open();
    // The type combo is filled again before the state is applied. "P," is now the only operation,
    // so "P" becomes its value, and btnOk stays off although the screen is in editing state.
    t.CarregaComboTipped();
    t.HabilitaDados(true, false);
    EXPECT_FALSE(Controle<QToolButton>(t, "btnOk").isEnabled());
    EXPECT_EQ(Controle<TMappedComboBox>(t, "cbTipOrc").Value(), "P");
}

TEST_F(TelaPedix, TraceOfTheScreenFollowsGravaLog) {
    // A fixed clock makes both the file name and the line stamps predictable: 14 December 2026
    // gives 14_12_26 in the name and 14/12/2026 in the lines. TearDown removes it.
    DefineRelogioLogPedix([] { return EncodeDateTime(2026, 12, 14, 10, 20, 30, 0); });
    const fs::path pasta = fs::path(ambiente.Pasta()) / "Log";
    DefineConfig("Config", "GravaLog", false);
    Abre();
    // With the trace off, opening the screen does not even create the folder.
    EXPECT_FALSE(fs::exists(pasta));
    // The first screen has to be gone before the setting changes, so that the second one writes
    // its whole creation to the file.
    tela.reset();

    DefineConfig("Config", "GravaLog", true);
    Abre();
    // Binary mode keeps the "\r" of each line ending. getline removes only the "\n", so the first
    // line is compared with its "\r" still there.
    std::ifstream arquivo(pasta / "14_12_26_Pedix.txt", std::ios::binary);
    std::string primeira;
    std::getline(arquivo, primeira);
    EXPECT_EQ(primeira, "14/12/2026 10:20:30 - FormCreate 1\r");
    std::stringstream resto;
    // Reads what follows the first line, and the later entries are searched in it without fixing
    // what lies between them.
    resto << arquivo.rdbuf();
    EXPECT_NE(resto.str().find("FormCreate 2\r\n"), std::string::npos);
    EXPECT_NE(resto.str().find("FormShow 2\r\n"), std::string::npos);
}

TEST_F(TelaPedix, PreferencesAndItemColumns) {
    TPedixTeste& t = Abre();
    // Writes to the same settings file the program uses, so the values reach the screen when it
    // applies its configuration.
    TIniFile ini(ObtemArquivoIni());
    // The first four flags are the inputs, the rest the expected visibility. With DESCRI off, both
    // description fields are hidden whatever the searches say. With it on, a search shows DESMAT
    // and DESFON, and no search shows DESCRI instead. Freight depends only on its own mark.
    struct Caso {
        const char* Nome;
        bool Descri, PesquisaDescricao, PesquisaPalavra, Frete;
        bool Desmat, DescriVisivel, Desfon, VlrFre;
    } casos[] = {
        {"key DESCRI off", false, true, true, false, false, false, false, false},
        {"both searches", true, true, true, true, true, false, true, true},
        {"no search", true, false, false, false, false, true, false, false},
    };
    for (const Caso& c : casos) {
        ini.WriteBool("Colunas", "DESCRI", c.Descri);
        Marca("mnBuscaDescricao", c.PesquisaDescricao);
        Marca("mnBuscaPalavra", c.PesquisaPalavra);
        Marca("mnFrete", c.Frete);
        // The columns and the freight controls change only when the settings are applied, so this
        // follows the writes and marks of each case.
        t.AplicaConfiguracao();
        EXPECT_EQ(Visivel("DESMAT"), c.Desmat) << c.Nome;
        EXPECT_EQ(Visivel("DESCRI"), c.DescriVisivel) << c.Nome;
        EXPECT_EQ(Visivel("DESFON"), c.Desfon) << c.Nome;
        EXPECT_EQ(Visivel("VLRFRE"), c.VlrFre) << c.Nome;
        // Looks at the control's own hidden flag, as a control on a page that is not in front is
        // never visible even when it has not been hidden.
        EXPECT_EQ(!Controle<QLineEdit>(t, "ed_Frete").isHidden(), c.Frete) << c.Nome;
        EXPECT_EQ(!Controle<QGroupBox>(t, "gb_Frete").isHidden(), c.Frete) << c.Nome;
    }
    // Outside a pharmacy branch the pharmacy fields stay hidden; without the photo mode there is no CONCLU.
    ini.WriteBool("Colunas", "NOMDOU", true);
    // The column is switched on in the settings, so it is the branch flag alone that hides it here
    // and shows it again below.
    Sessao().TIPFAR = false;
    t.HabilitaColunas();
    EXPECT_FALSE(Visivel("NOMDOU"));
    EXPECT_FALSE(Visivel("CONCLU"));
    EXPECT_FALSE(Visivel("QTDORI"));
    // Grid lines are split by tabs and begin with the field name. Testing for "CONCLU" followed by
    // the tab avoids matching a longer name with the same beginning.
    for (const std::string& linha : Controle<TDbGrid>(t, "gd_Item").Selected())
        EXPECT_TRUE(linha.rfind("CONCLU\t", 0) != 0 && linha.rfind("QTDORI\t", 0) != 0) << linha;
    Sessao().TIPFAR = true;
    t.HabilitaColunas();
    EXPECT_TRUE(Visivel("NOMDOU"));

    // An empty panel position hides the item panel; "I" shows it at the bottom.
    DefineConfig("Config", "PosicaoPainel", std::string());
    t.AplicaConfiguracao();
    EXPECT_FALSE(Controle<QFrame>(t, "pnItens").isVisibleTo(&t));
    DefineConfig("Config", "PosicaoPainel", std::string("I"));
    t.AplicaConfiguracao();
    EXPECT_TRUE(Controle<QFrame>(t, "pnItens").isVisibleTo(&t));

    // Product combo columns by caption; unknown captions give none.
    Sessao().CamposCbProdutos = {"Marca", "Descrição"};
    t.AplicaConfiguracao();
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_PesDescricao").Selected().Text(),
              "DESMAR\t12\tMarca\tF\r\nDESMAT\t40\tDescrição\tF\r\n");
    Sessao().CamposCbProdutos = {"Cor", "Tamanho"};
    t.AplicaConfiguracao();
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_PesDescricao").Selected().Count(), 0);

    // A banner whose item has no description starts with " - ".
    TDataSet& item = dmPedix().qr_Item;
    item.Append();
    item.FieldByName("NOMITDIV").SetAsString("Azul");
    item.FieldByName("CODCOR").SetAsString("2");
    // The name of the colour follows the separator even when the description passed is empty, so
    // the text is " - " and "Azul".
    t.Banner("");
    EXPECT_EQ(Controle<QLabel>(t, "lb_Produto").text().toStdString(), " - Azul");
    item.Cancel();
}

TEST_F(TelaPedix, PlanSettingZeroKeepsTheDesignTitles) {
    // "0" and blanks both count as no plan. They are set before Abre, because the titles are
    // checked on a freshly opened screen.
    DefineConfig("Config", "PlanoPagamento1", std::string("0"));
    DefineConfig("Config", "PlanoPagamento2", std::string("  "));
    TPedixTeste& t = Abre();
    for (const char* campo : {"VLRPGT1", "DES_VLRPGT1", "VLRPGT2", "DES_VLRPGT2"}) {
        TField& f = dmPedix().qr_Item.FieldByName(campo);
        // The titles still equal the field names, so no plan name was written over them.
        EXPECT_EQ(f.DisplayLabel(), f.FieldName());
    }
    EXPECT_FALSE(Visivel("VLRPGT1"));
    (void)t;
}

TEST_F(TelaPedix, PriceTableInUse) {
    // Three candidates: 12 is active, 13 is deactivated by SIGNAT -1, and 14 is active but tied to
    // branch 002 by the next insert, while the session is on 001.
    Exec("INSERT INTO KV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) VALUES ('001', 12, 'Atacado', 2), ('001', 13, 'Antiga', "
         "-1),"
         " ('001', 14, 'Outra loja', 2)");
    Exec("INSERT INTO KV_TPRXFIL (FILPRE, CODPRE, CODFIL) VALUES ('001', 14, '002')");
    TPedixTeste& t = Abre();
    TDataSet& cabecalho = dmPedix().qr_Pedido;
    // The price table is read from the header, so a row has to be open for its fields to be set;
    // it is cancelled at the end.
    cabecalho.Append();
    std::string fil, cod;
    struct Caso {
        bool Carregado;
        const char* CodPre;
        const char* Esperado;
    } casos[] = {
        {false, "12", "1"}, // while loading: the workstation default
        {true, "12", "12"}, // the header's table
        {true, "13", "1"},  // deactivated
        {true, "14", "1"},  // restricted to another branch
    };
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    for (const Caso& c : casos) {
        cabecalho.FieldByName("FILPRE").SetAsString("001");
        cabecalho.FieldByName("CODPRE").SetAsString(c.CodPre);
        // This flag decides whether the header counts. The first two cases use the same table 12:
        // with the flag off the result is the default 1, with it on it is 12.
        t.Precos.ChecaTabelaPreco = c.Carregado;
        // Both results come back through the arguments, which keep the values of the previous case
        // until this call overwrites them.
        t.TabelaUtilizada(fil, cod);
        EXPECT_EQ(fil + "/" + cod, std::string("001/") + c.Esperado) << c.CodPre << " " << c.Carregado;
        // The lookup leaves the list of tables filtered in each case, whether or not the header's
        // table was accepted.
        EXPECT_TRUE(dmPedix().qr_TabPre.Filtered());
    }
    cabecalho.Cancel();
}

TEST_F(TelaPedix, FootersPanelItemsStockObservationAndComanda) {
    TPedixTeste& t = Abre();
    // The footers are found by the field name as the database spells it, so the names are
    // converted before being used as keys.
    const std::string qtdite = vendalo::IdentificadorBanco("QTDITE"), vlrpgt = vendalo::IdentificadorBanco("VLRPGT"),
                      vlrcus = vendalo::IdentificadorBanco("VLRCUS");
    t.TotalQuantidade = 3;
    t.TotalSemDesconto = 1234.5;
    // The panel position decides which column carries a value. With "N" the cost column shows
    // "0,00" and the price column is empty; with "D" the price column shows the total without
    // discount, 1234.5 as "1.234,50", and the cost column is emptied.
    DefineConfig("Config", "PosicaoPainel", std::string("N"));
    t.UpdateFooterItem();
    EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").FooterValue(vlrcus), "0,00");
    EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").FooterValue(vlrpgt), "");
    EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").FooterValue(qtdite), "3,00");
    DefineConfig("Config", "PosicaoPainel", std::string("D"));
    // Must also clear the text left by the previous position, or both columns would show a value.
    t.UpdateFooterItem();
    EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").FooterValue(vlrpgt), "1.234,50");
    EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").FooterValue(vlrcus), "");

    // Clicking the ticked panel item again unticks all three and keeps the position.
    Marca("mnPainelDireita", true);
    t.ConfigPosicao("mnPainelDireita");
    EXPECT_EQ(ConfigTexto("Config", "PosicaoPainel"), "D");
    EXPECT_FALSE(frm.Componente("mnPainelInferior")->isChecked());
    // A click on a ticked item has already unticked it when the handler runs, so the mark is
    // removed by hand before the second call.
    Marca("mnPainelDireita", false);
    t.ConfigPosicao("mnPainelDireita");
    EXPECT_EQ(ConfigTexto("Config", "PosicaoPainel"), "D");
    for (const char* item : {"mnPainelNaoUsa", "mnPainelDireita", "mnPainelInferior"})
        EXPECT_FALSE(frm.Componente(item)->isChecked()) << item;
    // A name that is not one of the panel items changes nothing.
    t.ConfigPosicao("MenuOutro");
    EXPECT_EQ(ConfigTexto("Config", "PosicaoPainel"), "D");

    // A stock place typed in lower case with trailing blanks finds its code.
    TDataSet& item = dmPedix().qr_Item;
    item.Append();
    Controle<TLookupComboBox>(t, "lc_Estoque").setEditable(true);
    Controle<TLookupComboBox>(t, "lc_Estoque").setEditText("loja   ");
    // Any value other than the expected 0 would do here: it shows that the close-up really wrote
    // the code found for "loja".
    item.FieldByName("CODMUL").SetAsInteger(9);
    t.lc_EstoqueCloseUp(true);
    EXPECT_EQ(item.FieldByName("CODMUL").AsInteger(), 0);
    item.FieldByName("CODMUL").SetAsInteger(9);
    // Closing the list without a choice must leave the code alone, so the 9 set just before stays
    // although the text still names a place.
    t.lc_EstoqueCloseUp(false);
    EXPECT_EQ(item.FieldByName("CODMUL").AsInteger(), 9);
    item.Cancel();

    // A product without observations shows only the line break; the window is built with its caption.
    EXPECT_EQ(t.ObservacaoProduto("SEM-CADASTRO"), "\n\r");
    std::string mostrado;
    // Takes the place of showing the window, so the test can read its title and text and check its
    // size without waiting for a user.
    t.DefineObservacaoMostrada([&](QDialog& d) {
        mostrado =
            d.windowTitle().toStdString() + "|" + d.findChild<QTextEdit*>("re_Observacao")->toPlainText().toStdString();
        EXPECT_EQ(d.size(), QSize(468, 268));
    });
    t.btnObservacaoClick();
    // The "\n\r" of an empty observation reads back as two "\n", because the text control turns
    // each break into a line of its own. An empty string here would mean that the window was never
    // built.
    EXPECT_EQ(mostrado, "Observação do Produto|\n\n");

    // ExisteComanda only finds open DAVs.
    Exec("UPDATE KV_ORC SET NUMBLO = '00000077', FLGEST = 'A' WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = "
         "'00000012'");
    // Starts with a value that is no number, so a call that left the argument untouched would be
    // noticed.
    std::string numped = "x";
    t.ExisteComanda("001", "O", "00000077", numped);
    EXPECT_EQ(numped, "00000012");
    Exec("UPDATE KV_ORC SET FLGEST = 'E' WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000012'");
    // The argument still holds the number found before; with the DAV no longer open, it has to
    // come back empty and not keep the old one.
    t.ExisteComanda("001", "O", "00000077", numped);
    EXPECT_EQ(numped, "");
}

TEST_F(TelaPedix, OpenedThroughTheDispatcherAsFrmpedix) {
    RegistraTelaPedix();
    frm.resize(1000, 700);
    frm.show();
    frm.AbreTela("frmpedix");
    QApplication::processEvents();
    // The registry finds the screen under the same lower-case name it was opened with, which ties
    // the window on display to the registered one.
    TModuloAplicacao* modulo = LocalizaFormulario("frmpedix");
    ASSERT_NE(modulo, nullptr);
    auto* form = dynamic_cast<TfrmPedix*>(modulo->Janela());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Sessao().TelaPedix, form);
    ASSERT_EQ(frm.Area->subWindowList().size(), 1);
    QMdiSubWindow* sub = frm.Area->subWindowList().front();
    EXPECT_EQ(sub->widget(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Controle<QTabWidget>(*form, "Fichario").currentWidget(), &Controle<QWidget>(*form, "FichaItens"));
    EXPECT_TRUE(Controle<TDbGrid>(*form, "gd_Item").isVisible());
    // the items grid shows its designed columns, not every field of the item query
    QAbstractItemModel* m = Controle<TDbGrid>(*form, "gd_Item").View()->model();
    ASSERT_NE(m, nullptr);
    // Columns may be hidden by the settings, so the designed count is a limit and not the exact
    // number.
    EXPECT_LE(m->columnCount(), static_cast<int>(TfrmPedix::ColunasGradeItens().size()));
    // Index 4 is the fifth position on display. It is converted to the model's own column first,
    // since the header may show columns in another order.
    EXPECT_EQ(
        m->headerData(Controle<TDbGrid>(*form, "gd_Item").View()->horizontalHeader()->logicalIndex(4), Qt::Horizontal)
            .toString(),
        "Código");
    const fs::path pasta = fs::path(KORVEL_BINARY_DIR) / "screenshots";
    fs::create_directories(pasta);
    ASSERT_TRUE(sub->grab().save(QString::fromStdString((pasta / "frmpedix_menu.png").string())));
    sub->close();
    QApplication::processEvents();
    // Closing the window also takes the screen out of the registry, so form and sub must not be
    // used after this point.
    EXPECT_EQ(LocalizaFormulario("frmpedix"), nullptr);
    EXPECT_EQ(Sessao().TelaPedix, nullptr);
    EXPECT_TRUE(frm.Area->subWindowList().isEmpty());
}

TEST_F(TelaPedix, ItemsGridColumnsEditorsAndEventsReachTheHandlers) {
    TPedixTeste& t = Abre();
    TDataSet& itens = dmPedix().qr_Item;
    // every designed column is a field of the item query
    for (const std::string& linha : TfrmPedix::ColunasGradeItens())
        EXPECT_NE(itens.FindField(TColumnLine::Parse(linha).FieldName), nullptr) << linha;

    // the editors of the cells
    const std::pair<const char*, QWidget*> editores[] = {
        {"REFPRO", &Controle<TComboDlg>(t, "ed_Codigo")},
        {"DESMAT", &Controle<TLookupComboBox>(t, "cb_PesDescricao")},
        {"CODEQP", &Controle<TComboDlg>(t, "cdEquipamento")},
        {"TIPPGT", &Controle<TMappedComboBox>(t, "cbTipPgt")},
        {"COBRARVIR", &Controle<QLineEdit>(t, "edHorCob")},
        {"TARPREVIR", &Controle<QLineEdit>(t, "edHorPre")},
        {"CODCRM", &Controle<TComboDlg>(t, "dbCODCRM")},
        {"NUMRCT", &Controle<TComboDlg>(t, "dbNUMRCT")},
        {"NUMLOT", &Controle<TComboDlg>(t, "db_NUMLOT")},
        {"DESFON", &Controle<TComboDlg>(t, "dbDESFON")},
        {"DESMUL", &Controle<TLookupComboBox>(t, "lc_Estoque")},
        {"DESAMB", &Controle<TLookupComboBox>(t, "lc_ambiente")},
        {"TIPENT", &Controle<TMappedComboBox>(t, "cb_IorTipent")},
        {"FILRES", &Controle<TMappedComboBox>(t, "cb_Filres")},
        {"TECEQP", &Controle<TMappedComboBox>(t, "cbTecnico")},
        {"PERENT", &Controle<TMappedComboBox>(t, "cb_PERENT")},
    };
    // The grid must return the very control of the screen for each field, not merely one of the
    // same type.
    for (const auto& [campo, editor] : editores)
        EXPECT_EQ(Controle<TDbGrid>(t, "gd_Item").CellControl(campo), editor) << campo;
    EXPECT_EQ(Controle<TMappedComboBox>(t, "cbTipPgt").Items().Text(), "Contrato\tC\r\nFaturamento\tF\r\n");

    t.HabilitaDados(true, false);
    ambiente.Mensagens.clear();
    // the hour editors keep digits and the colon only
    QTest::keyClicks(&Controle<QLineEdit>(t, "edHorPre"), "1a:3h0");
    // The letters are dropped as they are typed: "1a:3h0" leaves "1:30".
    EXPECT_EQ(Controle<QLineEdit>(t, "edHorPre").text().toStdString(), "1:30");
    // the doctor's code is typed in upper case
    ambiente.Mensagens.clear();
    QTest::keyClicks(&Controle<TComboDlg>(t, "dbCODCRM"), "ab1");
    EXPECT_EQ(Controle<TComboDlg>(t, "dbCODCRM").text().toStdString(), "AB1");

    // the grid's events, while attached, on a row of the items: each reaches the screen's handler the grid holds
    itens.Append();
    // Posted so that the grid has a settled row to move along; it is only a cached change and is
    // dropped at the end.
    itens.Post();
    TDbGrid& grade = Controle<TDbGrid>(t, "gd_Item");
    // The wrapped handlers stay in the grid after this function returns and may still fire while
    // TearDown destroys the screen. Each one shares ownership of the list, so it outlives the
    // local variable.
    auto eventos = std::make_shared<std::vector<std::string>>();
    // Replaces an event by one that notes its name and then calls the original, which is moved
    // into the new function. The inner lambda captures by value because it outlives this call;
    // only the outer one may capture by reference. An event without a handler fails before it is
    // wrapped.
    const auto anota = [&](std::function<void(TDbGrid&)>& pEvento, const char* pNome) {
        ASSERT_TRUE(pEvento) << pNome;
        pEvento = [eventos, pNome, real = std::move(pEvento)](TDbGrid& g) {
            eventos->push_back(pNome);
            real(g);
        };
    };
    anota(grade.OnCellChanged, "gd_ItemCellChanged");
    anota(grade.OnColEnter, "gd_ItemColEnter");
    anota(grade.OnColExit, "gd_ItemColExit");
    anota(grade.OnRowChanged, "gd_ItemRowChanged");
    anota(grade.OnExit, "gd_ItemExit");
    QTableView* vista = Controle<TDbGrid>(t, "gd_Item").View();
    auto celula = [&](const char* pCampo) {
        Controle<TDbGrid>(t, "gd_Item").SetSelectedField(pCampo);
        return vista->currentIndex();
    };
    // Taking the second index leaves the grid on UNIMED, so the move to QTDITE below is a real
    // change of cell; the events caused here are cleared first.
    const QModelIndex quantidade = celula("QTDITE"), unidade = celula("UNIMED");
    ASSERT_TRUE(quantidade.isValid() && unidade.isValid());
    eventos->clear();
    vista->setCurrentIndex(quantidade);
    // The order matters as well: the old column is left before the new one is entered, and the
    // cell change comes last.
    EXPECT_EQ(*eventos, (std::vector<std::string>{"gd_ItemColExit", "gd_ItemColEnter", "gd_ItemCellChanged"}));
    eventos->clear();
    Controle<TDbGrid>(t, "gd_Item").SetEventsEnabled(false);
    // The cell does change, but with events off no handler may be called.
    vista->setCurrentIndex(unidade);
    EXPECT_TRUE(eventos->empty());
    Controle<TDbGrid>(t, "gd_Item").SetEventsEnabled(true);

    // a key in a cell editor reaches the key table, and Enter there stays in the grid: Ctrl+F3 over a DAV being
    // typed asks the authorisation of the profitability view
    TDataSet& cabecalho = dmPedix().qr_Pedido;
    // The profitability view needs a DAV with a value, so a header with a total of 10 is opened
    // before the key is sent.
    cabecalho.Append();
    cabecalho.FieldByName("VLRTOT").SetAsFloat(10);
    TRespostasTela respostas(ambiente);
    // The last move left the grid on UNIMED, so the cell to be edited is made current again.
    vista->setCurrentIndex(quantidade);
    vista->edit(quantidade);
    QWidget* editor = Controle<TDbGrid>(t, "gd_Item").CellEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F3, Qt::ControlModifier);
    // The title shows that the key went from the cell editor to the screen's key table; the dialog
    // is answered as cancelled.
    EXPECT_EQ(respostas.Dialogos, std::vector<std::string>{"Autorização"});
    // the profitability view took the focus from the cell: the editor is opened again
    vista->setCurrentIndex(quantidade);
    vista->edit(quantidade);
    editor = Controle<TDbGrid>(t, "gd_Item").CellEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QWidget* foco = QApplication::focusWidget();
    // The focus must rest on a control inside the grid. The null test comes first, because no
    // control at all may have it.
    EXPECT_TRUE(foco && Controle<TDbGrid>(t, "gd_Item").isAncestorOf(foco))
        << (foco ? foco->objectName().toStdString() : "none");

    // the grid paints with the screen's own cell colours without a message
    ambiente.Mensagens.clear();
    // Grabbing the viewport paints it at once, so the colour handlers run here and a message they
    // raised would already be in the list.
    Controle<TDbGrid>(t, "gd_Item").View()->viewport()->grab();
    EXPECT_TRUE(ambiente.Mensagens.empty());
    cabecalho.Cancel();
    itens.Cancel();
    // The posted row is no longer in edit, so Cancel does not reach it; this is what removes it.
    itens.CancelUpdates();
}

} // namespace
