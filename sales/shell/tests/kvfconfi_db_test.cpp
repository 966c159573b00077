// The terminal settings dialog on the private cluster: supervisor, price table, DAV kinds, OK, Cancel.
#include "sales/shell/KVFCONFI.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::TAmbienteShell;

// Drives the terminal settings dialog through its handlers, keys and menu item, and checks its
// lists, the session, and the ini file it leaves behind. Each test opens a dialog with Abre on the
// fixture's window and connection, fills in a supervisor and a price table where OK is needed,
// then confirms or cancels. Most settings reach the ini file only when the dialog object is
// destroyed, so several tests hold it in an inner block and read the file after that block.
// Reading the file again through the main window then tells whether the settings still count as
// altered.
std::vector<std::string> Itens(const QComboBox* pCombo) {
    std::vector<std::string> itens;
    for (int i = 0; i < pCombo->count(); ++i)
        itens.push_back(pCombo->itemText(i).toStdString());
    return itens;
}

std::vector<std::string> Itens(const QListWidget* pLista) {
    std::vector<std::string> itens;
    for (int i = 0; i < pLista->count(); ++i)
        itens.push_back(pLista->item(i)->text().toStdString());
    return itens;
}

// The dialogs keep to the window and connection owned here, so a test must let them go before it
// ends. Members are destroyed in reverse order: conn closes before db goes, and frm, dummy and
// ambiente outlast both.
class Configura : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument replaces a value already in the environment. Reload has to follow, so
        // that the settings are taken from the test keys.
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(conn, db);
        conn.ExecSQL("SELECT carrega_demo_vendalo()");
        // level 0; permission 194 only; a seller and an operator without it; an unknown level; the schema's name
        conn.ExecSQL(
            "INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, NOMUSU, CSENHA, PERMIS, NIVUSU, SIGNAT) VALUES "
            "('001', '000011', 'CHEFE', '0000000011', 'Chefe da Loja', UPPER(MD5('Chefe12')), REPEAT('N', 1000), 0, 2),"
            "('001', '000012', 'SUPERV', '0000000012', 'Supervisora', UPPER(MD5('Super34')),"
            " REPEAT('N', 193) || 'S' || REPEAT('N', 806), 2, 2),"
            "('001', '000013', 'BALCAO', '0000000013', 'Vendedor', UPPER(MD5('Balc56')),"
            " REPEAT('S', 193) || 'N' || REPEAT('S', 806), 2, 2),"
            "('001', '000014', 'OPERA', '0000000014', 'Operador', UPPER(MD5('Opera9')), REPEAT('N', 1000), 1, 2),"
            "('001', '000015', 'NIVEL5', '0000000015', 'Outro', UPPER(MD5('Nivel5')), REPEAT('N', 1000), 5, 2),"
            "('001', '000016', 'POSTGRES', '0000000016', 'Dono', UPPER(MD5('Dono78')), REPEAT('N', 1000), 2, 2)");
        // The branch and its switches go into the session before the window reads the ini file and
        // builds its menus, the order in which the tests rely on them.
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.EmiteDavNaoFiscal = true;
        s.FilialPreVenda = true;
        frm.LeIniFile();
        frm.AtualizaMenuPreferencias();
        frm.MontaMenuColunas();
    }
    // The database kind is a global setting and not part of the fixture, so it is put back to
    // Oracle for whatever runs next in the process.
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }

    // Shown and activated as the main window does it, without waiting for the user.
    std::unique_ptr<TfrmConfigura> Abre() {
        auto d = std::make_unique<TfrmConfigura>(frm, conn);
        // Unlike exec(), open() returns at once. The pending events are handled before
        // FormActivate is called by hand, so the dialog is already shown by then.
        d->open();
        QApplication::processEvents();
        d->FormActivate();
        return d;
    }
    // The exit handler is called by hand because setText moves no focus. It runs before the
    // password is typed, as a refused user clears both fields.
    static void Supervisor(TfrmConfigura& d, const char* pUsuario, const char* pSenha) {
        d.edSupervisor->setText(pUsuario);
        d.edSupervisorExit();
        d.edSenhaSup->setText(pSenha);
    }
    // A description that is not in the list gives index -1, so an empty text leaves no table
    // chosen; the refusal test uses this.
    static void Tabela(TfrmConfigura& d, const char* pDescricao) {
        d.cbTabPreco->setCurrentIndex(d.cbTabPreco->findText(QString::fromUtf8(pDescricao)));
    }
    // Choosing an item of the drop-down and closing it.
    static void Alterna(TfrmConfigura& d, int pItem) {
        // The item flips only when the list closes. Afterwards no item is current, so closing it
        // again without a choice flips nothing.
        d.cb_OperacoesDisp->setCurrentIndex(pItem);
        d.cb_OperacoesDispChange();
        d.cb_OperacoesDispCloseUp();
    }
    // Gives an empty text when nothing was recorded, so a missing message shows as a failed
    // comparison and not as a read from an empty list.
    std::string Ultima() const { return ambiente.Mensagens.empty() ? "" : ambiente.Mensagens.back().Text; }
    // Each call builds a new object from the current path, so a test can compare the file before
    // and after the dialog is gone.
    TIniFile Ini() const { return TIniFile(ObtemArquivoIni()); }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
};

// Level 0 is enough by itself, while SUPERV gets in by permission alone: 193 N, one S and 806 N
// make 1000 characters with only number 194 set. BALCAO has exactly the opposite string, so
// holding every other permission does not help him. "11" finds the user whose code is 000011.
TEST_F(Configura, WhoMayConfirmTheSettings) {
    const struct {
        const char* Usuario;
        const char* Mensagem; // empty: accepted
        const char* Nome;
    } casos[] = {
        {"CHEFE", "", " Chefe da Loja"},
        {"11", "", " Chefe da Loja"},
        {"SUPERV", "", " Supervisora"},
        {"POSTGRES", "", " Dono"}, // the schema owner: the role that owns the tables
        {"BALCAO", "Seu nível de usuário não é administrador\r\nNível cadastrado: Vendedor", ""},
        {"OPERA", "Seu nível de usuário não é administrador\r\nNível cadastrado: Operador", ""},
        {"NIVEL5", "Seu nível de usuário não é administrador\r\nNível cadastrado: Indefinido", ""},
        {"ANTIGO", "Usuário inválido!", ""},
        {"NINGUEM", "Usuário inválido!", ""},
    };
    auto d = Abre();
    for (const auto& c : casos) {
        ambiente.Mensagens.clear();
        // A password is put in first so that a refusal can be seen to clear it. The same dialog
        // serves all the cases.
        d->edSenhaSup->setText("x");
        d->edSupervisor->setText(c.Usuario);
        d->edSupervisorExit();
        if (*c.Mensagem) {
            ASSERT_EQ(ambiente.Mensagens.size(), 1u) << c.Usuario;
            EXPECT_EQ(ambiente.Mensagens[0].Text, c.Mensagem);
            EXPECT_EQ(ambiente.Mensagens[0].Icon, miError);
            EXPECT_TRUE(d->edSupervisor->text().isEmpty() && d->edSenhaSup->text().isEmpty()) << c.Usuario;
        } else {
            EXPECT_TRUE(ambiente.Mensagens.empty()) << c.Usuario << ": " << Ultima();
            EXPECT_EQ(d->edSupervisor->text().toStdString(), c.Usuario);
        }
        // The name starts with a space when the user is accepted and must be empty after a
        // refusal, so the name of the previous case may not linger.
        EXPECT_EQ(d->edNomSup->text().toStdString(), c.Nome) << c.Usuario;
    }
    // the password: MD5 of the trimmed text, or both older codes when the digest is empty
    const struct {
        const char *Usuario, *Senha;
        bool Aceita;
    } senhas[] = {{"CHEFE", " Chefe12 ", true},
                  {"CHEFE", "chefe12", false},
                  {"CAIXA", "Troco93", true},
                  {"CAIXA", "Troco94", false}};
    // Each pair differs in one detail: the spaces around "Chefe12" are ignored but the lower-case
    // c is not, and CAIXA fails on the last digit.
    for (const auto& c : senhas) {
        Supervisor(*d, c.Usuario, c.Senha);
        EXPECT_EQ(d->ValidaSupervisor(), c.Aceita) << c.Usuario << " " << c.Senha;
    }
    ambiente.Mensagens.clear();
    // The wrong password of the last pair, CAIXA with Troco94, is still in the field, so leaving
    // the field reports it and empties it.
    d->edSenhaSupExit();
    EXPECT_EQ(Ultima(), "Senha inválida");
    EXPECT_TRUE(d->edSenhaSup->text().isEmpty());
}

TEST_F(Configura, TheListsOfTheBranchAndTheSession) {
    {
        auto d = Abre();
        // tables kept for customer categories are left out
        EXPECT_EQ(Itens(d->cbTabPreco), (std::vector<std::string>{"Atacado - DESATIVADA", "Varejo"}));
        // The list is left without a choice instead of falling back to its first entry, which here
        // is a table marked as disabled.
        EXPECT_EQ(d->cbTabPreco->currentIndex(), -1) << "the default table XXX1 is not there";
        EXPECT_EQ(d->dbt_DirCheckout->text().toStdString(), "/srv/checkout/001");
        EXPECT_EQ(Itens(d->cb_OperacoesDisp), (std::vector<std::string>{"DAV", "Pré-Venda"}));
        EXPECT_EQ(d->OperacoesMarcadas(), (std::vector<bool>{true, true}));
        EXPECT_EQ(d->ResumoOperacoes(), "2 itens(s) selecionado(s)");
        Alterna(*d, 1);
        EXPECT_EQ(d->OperacoesMarcadas(), (std::vector<bool>{true, false}));
        EXPECT_EQ(d->ResumoOperacoes(), "1 itens(s) selecionado(s)");
        EXPECT_EQ(d->cb_OperacoesDisp->currentIndex(), -1);
        // closing the list without a choice changes nothing
        d->cb_OperacoesDispCloseUp();
        EXPECT_EQ(d->OperacoesMarcadas(), (std::vector<bool>{true, false}));
        Alterna(*d, 0);
        // With nothing ticked the summary is empty; it does not say that 0 items are selected.
        EXPECT_EQ(d->ResumoOperacoes(), "");
        // delivery types of the condition, plans of sales
        EXPECT_EQ(d->cb_Transpor->count(), 7);
        EXPECT_EQ(d->cb_Transpor->Value(), "0");
        EXPECT_EQ(Itens(d->cb_plano_1), (std::vector<std::string>{"30 dias", "À vista"}));
        // switches the file lacks keep their defaults; "Sugere filial de reserva" its design state
        for (const QCheckBox* c : {d->ch_CalcMan, d->ch_ProDup, d->ch_OcultarComandas, d->ch_FilReserva})
            EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
        for (const QCheckBox* c : {d->ch_AprovCliente, d->ch_TabAtu, d->ck_GravaLog})
            EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_EQ(d->cbModulo->currentData().toString().toStdString(), "O");
        EXPECT_FALSE(d->cbModulo->isEnabled());
        d->reject();
    }
    {
        // a click in the open list flips the item once the list is closed
        auto d = Abre();
        // This goes through the real popup, where Alterna calls the handlers itself. The click is
        // sent to the viewport, the widget that receives the mouse in an item view.
        d->cb_OperacoesDisp->showPopup();
        QAbstractItemView* lista = d->cb_OperacoesDisp->view();
        const QRect item = lista->visualRect(lista->model()->index(0, 0));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, item.center());
        // The flip happens through the event loop after the popup closes, so the loop waits for it
        // up to 100 times 10 ms, about one second, and stops as soon as it is seen.
        for (int i = 0; i < 100 && d->OperacoesMarcadas()[0]; ++i)
            QTest::qWait(10);
        EXPECT_EQ(d->OperacoesMarcadas(), (std::vector<bool>{false, true}));
        EXPECT_EQ(d->cb_OperacoesDisp->currentIndex(), -1);
        d->reject();
    }
    // DAV-OS needs both the branch and the TIPSOFT switch: 002 offers it with the switch on and
    // only DAV with it off. Branch 009 offers nothing, even with the switch on.
    const struct {
        const char* Filial;
        bool Os;
        std::vector<std::string> Itens;
    } filiais[] = {{"002", true, {"DAV", "DAV-OS"}}, {"002", false, {"DAV"}}, {"009", true, {}}};
    for (const auto& f : filiais) {
        Sessao().FilialAtual = f.Filial;
        Sessao().TIPSOFT = f.Os;
        Sessao().OperacoesDisponiveis = "O,S,";
        auto d = Abre();
        EXPECT_EQ(Itens(d->cb_OperacoesDisp), f.Itens) << f.Filial;
        // Every item offered must start ticked, whatever their number; for 009 this compares two
        // empty lists.
        EXPECT_EQ(d->OperacoesMarcadas(), std::vector<bool>(f.Itens.size(), true)) << f.Filial;
        EXPECT_EQ(d->dbt_DirCheckout->text().toStdString(), "");
        // Supervisor and price table are filled in correctly, so the missing operations are the
        // only reason left for OK to refuse.
        if (f.Itens.empty()) {
            Supervisor(*d, "CHEFE", "Chefe12");
            Tabela(*d, "Varejo");
            d->bt_OkClick();
            EXPECT_EQ(Ultima(), "As operações disponíveis não foram informadas!");
            EXPECT_TRUE(d->isVisible());
        }
        d->reject();
    }
}

// The cases follow the order of the checks: user, password, price table, operations. Each one
// fills in correctly what the earlier cases lacked, so the message names the one thing still
// wrong.
TEST_F(Configura, EachRefusalOfOkLeavesTheDialogOpen) {
    const struct {
        const char *Usuario, *Senha, *Tabela;
        bool SemOperacoes;
        const char* Mensagem;
    } casos[] = {
        {"", "", "Varejo", false, "O código do administrador não foi informado"},
        {"CHEFE", "", "Varejo", false, "A senha do administrador não foi informada"},
        {"CHEFE", "Errada1", "Varejo", false, "Senha inválida"},
        {"CHEFE", "Chefe12", "Atacado - DESATIVADA", false,
         "Não é permitido gravar configurações com tabela de preços desativada."},
        {"CHEFE", "Chefe12", "", false, "A tabela de preços não foi informada"},
        {"CHEFE", "Chefe12", "Varejo", true, "As operações disponíveis não foram informadas!"},
    };
    for (const auto& c : casos) {
        auto d = Abre();
        Supervisor(*d, c.Usuario, c.Senha);
        Tabela(*d, c.Tabela);
        // All the operations start ticked, so flipping each one once leaves none.
        if (c.SemOperacoes)
            for (int i = 0; i < d->cb_OperacoesDisp->count(); ++i)
                Alterna(*d, i);
        // Filling in the fields may already have produced messages; after this line only F12 can
        // add one.
        ambiente.Mensagens.clear();
        QTest::keyClick(d.get(), Qt::Key_F12);
        EXPECT_EQ(Ultima(), c.Mensagem);
        EXPECT_TRUE(d->isVisible()) << c.Mensagem;
        // A result of 0 is also what a rejected dialog has, so it is the visibility checked above
        // that shows the dialog was not closed.
        EXPECT_EQ(d->result(), 0);
        EXPECT_TRUE(Sessao().ConfiguracaoAlterada);
        d->reject();
    }
}

TEST_F(Configura, OkStoresTheSettingsAndTheNextReadingTrustsThem) {
    ASSERT_TRUE(Sessao().ConfiguracaoAlterada);
    {
        auto d = Abre();
        Alterna(*d, 1); // no pre-sales
        Supervisor(*d, "CAIXA", "Troco93");
        Tabela(*d, "Varejo");
        d->edMensagemVend->setText("Confira o estoque");
        d->ck_GravaLog->setChecked(true);
        d->ch_OcultarComandas->setChecked(false);
        d->edONSextos->setText("chr(27)||'3'");
        d->cb_plano_1->SetValue("001000002");
        d->bt_OkClick();
        EXPECT_TRUE(ambiente.Mensagens.empty()) << Ultima();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        const TSessao& s = Sessao();
        // Unticking the second item, Pré-Venda, leaves only the letter of DAV, with the comma that
        // ends each entry.
        EXPECT_EQ(s.OperacoesDisponiveis, "O,");
        EXPECT_FALSE(s.ConfiguracaoAlterada);
        EXPECT_EQ(ConfigTexto("Preco", "FilialPreco"), "001");
        EXPECT_EQ(ConfigTexto("Preco", "CodigoPreco"), "1");
        // The supervisor was typed as CAIXA, but the setting holds the user's code.
        EXPECT_EQ(ConfigTexto("Preco", "CodigoUsuario"), "000003");
        EXPECT_EQ(ConfigTexto("Config", "Transportadora"), "0");
        EXPECT_EQ(s.CamposCbProdutos.size(), 7u);
        // the seller message at once, the rest when the dialog is gone
        EXPECT_EQ(Ini().ReadString("Mensagem", "MensagemVendedor", ""), "Confira o estoque");
        // The empty value shows that the file has not been written yet, although the session
        // already holds the new price code. The end of this block destroys the dialog, and the
        // checks after it find the value in the file.
        EXPECT_EQ(Ini().ReadString("Preco", "CodigoPreco", ""), "");
    }
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("Preco", "CodigoPreco", ""), "1");
    // Compared with the value in the settings and not with a literal, so the test does not depend
    // on how it is built.
    EXPECT_EQ(ini.ReadString("Preco", "SenhaFilial", ""), ConfigTexto("Preco", "SenhaFilial"));
    EXPECT_EQ(ini.ReadString("Config", "OperacoesDisp", ""), "O,");
    EXPECT_EQ(ini.ReadString("Config", "GravaLog", ""), "1");
    EXPECT_EQ(ini.ReadString("Config", "OcultarComandas", ""), "0");
    EXPECT_EQ(ini.ReadString("Config", "ONSextos", ""), "chr(27)||'3'");
    EXPECT_EQ(ini.ReadString("Config", "PlanoPagamento1", ""), "001000002");
    EXPECT_EQ(ini.ReadString("Config", "UltFilial", ""), "001");

    // Reading back an untouched file must not mark the settings as altered; otherwise the dialog
    // would be asked for again after every confirmed change.
    frm.LeIniFile();
    frm.AtualizaMenuPreferencias();
    EXPECT_FALSE(Sessao().ConfiguracaoAlterada);
    EXPECT_EQ(Sessao().OperacoesDisponiveis, "O,");
    // Changing the price code from 1 to 2 directly in the file, with every other key left alone,
    // is enough for the next reading to mark the settings as altered.
    TIniFile(ObtemArquivoIni()).WriteString("Preco", "CodigoPreco", "2");
    frm.LeIniFile();
    frm.AtualizaMenuPreferencias();
    EXPECT_TRUE(Sessao().ConfiguracaoAlterada);
}

TEST_F(Configura, ComboFieldsMoveByTheirRules) {
    Sessao().CamposDisponiveis = {"Marca"};
    auto d = Abre();
    QListWidget* disponiveis = d->lstCampos;
    QListWidget* combo = d->lstComboDescricao;
    const std::vector<std::string> todos = {"Descrição", "Especificação", "Ref.Bás.",   "Ref.Prod.",
                                            "Marca",     "Preço",         "Promocional"};
    // "Marca" starts in both lists on purpose, which gives the first move a duplicate to refuse.
    ASSERT_EQ(Itens(combo), todos);
    ASSERT_EQ(Itens(disponiveis), std::vector<std::string>{"Marca"});
    // "Marca" is in both lists: moving it once more is ignored
    disponiveis->setCurrentRow(0);
    d->bt_1Click();
    EXPECT_EQ(Itens(combo), todos);
    EXPECT_EQ(Itens(disponiveis), std::vector<std::string>{"Marca"});

    // "Descrição" stays while the other selected fields go
    combo->clearSelection();
    // Rows 0, 1 and 5 are selected together. Only Especificação and Preço leave; they join the
    // available list after Marca, in the order they had.
    combo->setCurrentRow(1);
    combo->item(0)->setSelected(true);
    combo->item(5)->setSelected(true);
    d->bt_2Click();
    EXPECT_EQ(Itens(combo), (std::vector<std::string>{"Descrição", "Ref.Bás.", "Ref.Prod.", "Marca", "Promocional"}));
    EXPECT_EQ(Itens(disponiveis), (std::vector<std::string>{"Marca", "Especificação", "Preço"}));

    disponiveis->clearSelection();
    // Row 2 of the available list is now Preço. It comes back at the end of the combo list, not at
    // its former place, which makes six fields again.
    disponiveis->setCurrentRow(2);
    d->bt_1Click();
    EXPECT_EQ(Itens(combo).back(), "Preço");

    // the first field never moves, the second never goes up, the last never goes down
    const struct {
        int Linha;
        bool Sobe;
        int Depois;
    } spin[] = {{0, false, 0}, {1, true, 1}, {2, true, 1}, {5, false, 5}, {4, false, 5}};
    for (const auto& c : spin) {
        combo->setCurrentRow(c.Linha);
        // The text is taken before the button is pressed, because it is the field that is followed
        // and not the row.
        const std::string campo = combo->currentItem()->text().toStdString();
        c.Sobe ? d->btn1UpClick() : d->btn1DownClick();
        EXPECT_EQ(Itens(combo)[c.Depois], campo) << c.Linha;
    }
    EXPECT_EQ(Itens(combo)[0], "Descrição");
    d->reject();
}

TEST_F(Configura, CancelKeepsTheSessionAndStillRewritesTheFile) {
    const std::string banner = ConfigTexto("Banner", "Mensagem");
    {
        auto d = Abre();
        Supervisor(*d, "CHEFE", "Chefe12");
        Tabela(*d, "Varejo");
        d->edBanner->setText("Promoção de verão");
        d->ck_Reserva->setChecked(true);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_EQ(d->result(), QDialog::Rejected);
        // The file is deleted while the dialog still exists, so anything read from it afterwards
        // must have been written when the dialog was destroyed.
        std::filesystem::remove(ObtemArquivoIni());
    }
    const TIniFile ini = Ini();
    // The default "?" tells a key that is absent from one stored empty. The value must be the
    // banner read before the dialog, not the text typed into it.
    EXPECT_EQ(ini.ReadString("Banner", "Mensagem", "?"), banner);
    EXPECT_EQ(ini.ReadString("Config", "SempreReserva", "?"), "0");
    EXPECT_EQ(ini.ReadString("Preco", "CodigoPreco", "?"), "1");
    EXPECT_TRUE(Sessao().ConfiguracaoAlterada);
}

TEST_F(Configura, TheMenuItemOpensTheDialogAndAScreenshotIsSaved) {
    // The other tests hand conn to the dialog themselves. Here the window opens it from its own
    // menu, so the window's connection has to be up as well.
    korvel::test::OpenTestConnection(frm.DBGeral, db);
    std::string aberto;
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        if (auto* d = dynamic_cast<TfrmConfigura*>(QApplication::activeModalWidget())) {
            // The timer stops first because qWait below runs the event loop; at 10 ms intervals it
            // would otherwise enter this handler again before the dialog is closed.
            espera.stop();
            aberto = d->objectName().toStdString();
            d->resize(900, 560);
            QTest::qWait(50);
            const std::string pasta = std::string(KORVEL_BINARY_DIR) + "/screenshots";
            std::filesystem::create_directories(pasta);
            EXPECT_TRUE(d->grab().save(QString::fromStdString(pasta + "/frmConfigura.png")));
            // The modal dialog holds up the test until it is closed here.
            d->reject();
        }
    });
    // The timer has to be running before the menu item is triggered, since that call does not come
    // back until the dialog is gone.
    espera.start(10);
    std::filesystem::remove(ObtemArquivoIni());
    frm.Componente("mnConfiguracoes")->trigger();
    EXPECT_EQ(aberto, "frmConfigura");
    // The file was removed before the dialog opened, so finding it again shows that a rejected
    // dialog writes it too.
    EXPECT_TRUE(std::filesystem::exists(ObtemArquivoIni()));
    EXPECT_TRUE(ambiente.Mensagens.empty()) << Ultima();
}

} // namespace
