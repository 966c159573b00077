// The sale authorisation dialog, its remote wait and the DAV file name, on the private cluster.
#include "sales/dialogs/ArquivoPedido.h"
#include "sales/dialogs/KVFAUTRE.h"
#include "sales/dialogs/TSequence.h"
#include "sales/dialogs/kvfautor.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"
#include "shared/log/KVULogErro.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;
using TResposta = std::function<void(TfrmAutorizacao&)>;

// Every name here becomes a 12 character text column of the order, flags and numbers included, so
// the tests write and compare plain strings such as "T" or "000042". A test that touches another
// order field has to add its name here first.
const char* const kCamposPedido[] = {
    "CODFIL", "TIPPED", "NUMPED", "FLGEST", "APROVA",         "CHVAPR",         "APRCLI",
    "SEPARA", "PREDAV", "TIPENT", "TELEVE", "VEND_APEUSU",    "FILVEN",         "CODVEN",
    "FILUSU", "CODUSU", "NUMBLO", "NUMRES", "ESTA_RESERVADO", "NOVO_ORCAMENTO", "ADIANTAMENTO_PAGO",
    "FILCLI", "CODCLI"};

// Binary mode keeps the bytes as stored, line ends included. A file that cannot be opened gives an
// empty string instead of an error, so a check that some text is absent proves nothing until
// another check has found text in the same result.
std::string Ler(const std::string& pArquivo) {
    std::ifstream f(pArquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The folder is created on demand and the result of the save is ignored, so a picture that cannot
// be written does not fail a test.
void SalvaTela(QWidget& pTela, const std::string& pNome) {
    const QString pasta = QString(KORVEL_BINARY_DIR) + "/screenshots";
    QDir().mkpath(pasta);
    pTela.grab().save(pasta + "/" + QString::fromStdString(pNome) + ".png");
}

// Shared setting of the dialog tests. The order and its items are in-memory datasets handed to the
// dialog by pointer, while the requests and the sellers are the dialog's own queries on the test
// database. A test adds rows, shows the dialog with scripted answers, then checks the modal
// result, the order fields and the recorded messages. Changes to the requests and sellers stay in
// the datasets until a test calls ApplyUpdates.
class Autorizacao : public ::testing::Test {
protected:
    // The SQL dialect is chosen before anything touches the connection, and the demo data is
    // loaded before the dialog's queries open.
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        frm.DBGeral.ExecSQL("SELECT carrega_demo_dav_autorizacao()");
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000001";
        // This state is reached through a static call and outlives the dialog, so a supervisor
        // accepted in one test would still be there in the next without this reset.
        TfrmAutorizacao::Estado() = {};
        for (const char* c : kCamposPedido)
            pedido.AddField(c, ftString, 12);
        pedido.Open();
        itens.AddField("NUMITE", ftInteger);
        itens.AddField("VINCULO_COMPRA", ftString, 1);
        itens.AddField("OLD_FLGEST", ftString, 1);
        itens.Open();
        // A DAV made by the New command, sold by VENDE, nothing reserved.
        Pedido({{"CODFIL", "001"},
                {"TIPPED", "O"},
                {"NUMPED", "0000000501"},
                {"FLGEST", "A"},
                {"APROVA", "A"},
                {"CHVAPR", "1"},
                {"APRCLI", "1"},
                {"SEPARA", "F"},
                {"TIPENT", "1"},
                {"VEND_APEUSU", "VENDE"},
                {"ESTA_RESERVADO", "F"},
                {"NOVO_ORCAMENTO", "F"},
                {"FILCLI", "001"},
                {"CODCLI", "000100"}});
        dialogo.Pedido = &pedido;
        dialogo.Itens = &itens;
        dialogo.NovoPedido = true;
        dialogo.TextoTipoEntrega = "Entrega Futura";
        // Both queries are opened for the same order, 001 O 0000000501, but name the branch
        // parameter differently: CODFIL for the requests, FILPED for the sellers. They read the
        // tables here, so rows a test inserts later by SQL show only after a close and a new open.
        for (TDbDataSet* q : {&dialogo.qrAUT, &dialogo.qr_Vdd}) {
            const bool aut = q == &dialogo.qrAUT;
            q->ParamByName(aut ? "CODFIL" : "FILPED").SetAsString("001");
            q->ParamByName("TIPPED").SetAsString("O");
            q->ParamByName("NUMPED").SetAsString("0000000501");
            q->Open();
        }
    }
    // The dialect is global to the process. It goes back to Oracle as a fixed value, not to
    // whatever was set before SetUp.
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }

    // The first call creates the single order row and later calls edit it, so fields not named
    // keep what SetUp, an earlier call or an earlier showing of the dialog left in them.
    void Pedido(std::initializer_list<std::pair<const char*, const char*>> pValores) {
        if (pedido.IsEmpty())
            pedido.Append();
        else
            pedido.Edit();
        for (auto [campo, valor] : pValores)
            pedido.FieldByName(campo).SetAsString(valor);
        pedido.Post();
    }
    // Adds a pending request. FLGEST is the state it came with and FLGEST_NOVO the proposed one
    // that approval changes, both starting at P. A rate of 0 leaves TAXDES unset instead of
    // storing a zero; Solicitacao(2, -12.5) gives type 2, message "Regra 2" and rate -12.5.
    void Solicitacao(int pTipo, double pTaxa = 0) {
        TDataSet& q = dialogo.qrAUT;
        q.Append();
        for (auto [campo, valor] : {std::pair{"CODFIL", "001"},
                                    {"TIPPED", "O"},
                                    {"NUMPED", "0000000501"},
                                    {"MODULO", "OR"},
                                    {"FLGEST", "P"},
                                    {"FLGEST_NOVO", "P"}})
            q.FieldByName(campo).SetAsString(valor);
        q.FieldByName("TIPAUT").SetAsInteger(pTipo);
        q.FieldByName("COMPLE").SetAsString("Regra " + std::to_string(pTipo));
        if (pTaxa != 0)
            q.FieldByName("TAXDES").SetAsFloat(pTaxa);
        q.Post();
    }
    // The state goes to OLD_FLGEST, which the partial reservation notice depends on. The new item
    // becomes the current one.
    void Item(int pNumero, const char* pEstado, const char* pVinculo = "F") {
        itens.Append();
        itens.FieldByName("NUMITE").SetAsInteger(pNumero);
        itens.FieldByName("OLD_FLGEST").SetAsString(pEstado);
        itens.FieldByName("VINCULO_COMPRA").SetAsString(pVinculo);
        itens.Post();
    }
    // The watcher has to exist before the dialog is shown, because ShowModalDialog returns only
    // once the dialog has closed. An answer must therefore end by closing it. The tests expect 1
    // for an accepted dialog, 2 for a cancelled one and 3 for an order given up.
    int Mostra(std::vector<TResposta> pRespostas) {
        TVigiaModal<TfrmAutorizacao> vigia(std::move(pRespostas));
        return ShowModalDialog(dialogo);
    }
    // Gives all messages recorded so far in the order they came. Tests that show the dialog
    // several times clear the record first, or the older texts would be compared too.
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }
    // The name of the database owner is asked from the server, since it depends on the cluster the
    // tests run on.
    std::string Dono() {
        TDbQuery q(&frm.DBGeral);
        q.SQL().SetText("SELECT QUALDONO() AS DONO FROM DUAL");
        q.Open();
        return q.FieldByName("DONO").AsString();
    }
    std::string Campo(const char* pCampo) { return pedido.FieldByName(pCampo).AsString(); }
    // Lists type and proposed state in dataset order, for example "2:P" for a type 2 request still
    // waiting. The walk leaves the dialog's own query at its end, so code that needs a current
    // request must position it again.
    std::vector<std::string> Propostas() {
        std::vector<std::string> p;
        for (dialogo.qrAUT.First(); !dialogo.qrAUT.Eof(); dialogo.qrAUT.Next())
            p.push_back(dialogo.qrAUT.FieldByName("TIPAUT").AsString() + ":" +
                        dialogo.qrAUT.FieldByName("FLGEST_NOVO").AsString());
        return p;
    }

    // The order of these members matters. Members are destroyed in reverse, so the dialog goes
    // first, while the connection in frm and the two datasets it points to are still alive.
    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    TDataSet pedido, itens;
    TfrmAutorizacao dialogo{&frm.DBGeral};
};

// Builds an answer that types the name, runs the exit handler, types the password and clicks the
// given button. The handler is called by hand because setText moves no focus, and without it the
// supervisor would never be looked up. The strings are kept as pointers, so pass literals or text
// that outlives the dialog.
TResposta Supervisor(const char* pNome, const char* pSenha, QPushButton* TfrmAutorizacao::*pBotao) {
    return [=](TfrmAutorizacao& d) {
        d.edSupervisor->setText(pNome);
        d.edSupervisorExit();
        d.edSenha->setText(pSenha);
        (d.*pBotao)->click();
    };
}

// SUPERV may approve request 8, but the 12.5 discount of request 2 is beyond him; the permissions
// test shows him approving the same type at 5. Answering Yes stores the order as "E" with request
// 2 still waiting.
TEST_F(Autorizacao, ASupervisorApprovesWhatHisPermissionsCoverAndTheRestWaits) {
    Solicitacao(2, -12.5);
    Solicitacao(8);
    std::vector<std::string> propostas;
    std::string rotulo;
    ambiente.Respostas = {idYes};
    const int resultado = Mostra({[&](TfrmAutorizacao& d) {
        EXPECT_TRUE(d.edSupervisor->isVisibleTo(&d));
        EXPECT_EQ(d.height(), 595);
        EXPECT_EQ(d.ednomven->text().toStdString(), "Vendedor Autorizado");
        SalvaTela(d, "autorizacao_595");
        // The name is typed in lower case on purpose: the look-up has to find SUPERV all the same.
        d.edSupervisor->setText("superv");
        d.edSupervisorExit();
        rotulo = d.lbsenha->text().toStdString();
        // Called directly to see the proposals before any password is typed. Nothing is confirmed
        // until OK is clicked below.
        d.AprovaSolicitacoes();
        propostas = Propostas();
        d.edSenha->setText("Super41x");
        d.BtnOk->click();
    }});
    EXPECT_EQ(rotulo, "Senha Supervisor");
    EXPECT_EQ(propostas, (std::vector<std::string>{"2:P", "8:A"}));
    EXPECT_EQ(resultado, 1);
    // An assertion that stops the test, because the next lines index the first message.
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "DAV/Pré-venda não pode ser aprovado porque o % de desconto está acima do permitido para o supervisor "
              "ou por não possuir todas as permissões\r\nDAV/Pré-venda será gravado como \"Em Aprovação\", "
              "Continuar?");
    EXPECT_EQ(ambiente.Mensagens[0].Buttons, mbYesNoCancel);
    EXPECT_EQ(Campo("APROVA"), "E");
    // Authoriser and salesman are kept apart: FILUSU and CODUSU name the supervisor, 000041, while
    // FILVEN and CODVEN name the seller, 000042.
    EXPECT_EQ(Campo("FILUSU") + Campo("CODUSU"), "001000041");
    EXPECT_EQ(Campo("FILVEN") + Campo("CODVEN"), "001000042");

    // Only now do the requests reach KV_AUT. The checks below read them back with a separate
    // query, so they see what was stored and not what the dataset holds.
    dialogo.qrAUT.ApplyUpdates();
    TDbQuery q(&frm.DBGeral);
    q.SQL().SetText("SELECT TIPAUT, FLGEST, SEQUEN, FILUSU, CODUSU FROM KV_AUT ORDER BY TIPAUT DESC");
    q.Open();
    // Each line joins type, state, a blank and the approving user. "8A 001000041" is approved by
    // user 000041 of branch 001; "2P " ends at the blank because a waiting request has no
    // approver.
    std::vector<std::string> linhas;
    for (; !q.Eof(); q.Next()) {
        linhas.push_back(q.FieldByName("TIPAUT").AsString() + q.FieldByName("FLGEST").AsString() + " " +
                         q.FieldByName("FILUSU").AsString() + q.FieldByName("CODUSU").AsString());
        // The test never fills SEQUEN, so a non-blank value shows that the rows get their number
        // on the way to the table, the waiting one included.
        EXPECT_FALSE(Trim(q.FieldByName("SEQUEN").AsString()).empty());
    }
    EXPECT_EQ(linhas, (std::vector<std::string>{"8A 001000041", "2P "}));
}

// A request's message longer than the grid is wide shows whole: wrapped over a taller row, no column past the
// grid's edge.
TEST_F(Autorizacao, ALongMessageShowsWholeWrappedInTheGrid) {
    // The long request is added first and the short one second, so they are rows 0 and 1 and the
    // short row serves as the measure of a normal height.
    Solicitacao(73);
    dialogo.qrAUT.Edit();
    dialogo.qrAUT.FieldByName("COMPLE").SetAsString(
        "O prazo médio das datas de vencimento 52,5 está fora dos limites do plano (0 a 0) e deve ser autorizado "
        "por um supervisor antes de o DAV seguir para o caixa");
    dialogo.qrAUT.Post();
    Solicitacao(3);
    int alturaLonga = 0, alturaCurta = 0, direita = 0, largura = 0;
    Mostra({[&](TfrmAutorizacao& d) {
        // Pending layout and resize events are run first; otherwise the widths and heights could
        // be read before the grid has adapted them.
        QApplication::processEvents();
        QTableView* v = d.GridErros->View();
        QHeaderView* h = v->horizontalHeader();
        // The last column is taken by its place on screen, as columns can be moved. Its left edge
        // plus its width gives the right edge of the grid's content: a column starting at 400 and
        // 200 wide ends at 600, which must not pass the viewport.
        const int ultima = h->logicalIndex(h->count() - 1);
        direita = h->sectionViewportPosition(ultima) + h->sectionSize(ultima);
        largura = v->viewport()->width();
        alturaLonga = v->rowHeight(0);
        alturaCurta = v->rowHeight(1);
        SalvaTela(d, "autorizacao_mensagem_longa");
        d.BtnCancelar->click();
    }});
    EXPECT_LE(direita, largura);
    EXPECT_GT(alturaLonga, alturaCurta);
}

// Answering No keeps the dialog open and undoes the attempt: request 8, which SUPERV could
// approve, goes back to P, and the typed name and password are emptied. The Cancel click then
// closes it with 2.
TEST_F(Autorizacao, ASupervisorOfTheCancelledQuestionLeavesEverythingPending) {
    Solicitacao(2, -12.5);
    Solicitacao(8);
    ambiente.Respostas = {idNo};
    std::vector<std::string> depois;
    std::string supervisor;
    const int resultado = Mostra({[&](TfrmAutorizacao& d) {
        Supervisor("SUPERV", "Super41x", &TfrmAutorizacao::BtnOk)(d);
        depois = Propostas();
        supervisor = d.edSupervisor->text().toStdString() + d.edSenha->text().toStdString();
        d.BtnCancelar->click();
    }});
    EXPECT_EQ(resultado, 2);
    EXPECT_EQ(depois, (std::vector<std::string>{"2:P", "8:P"}));
    EXPECT_EQ(supervisor, "");
    EXPECT_EQ(Campo("APROVA"), "A");
}

// Covers both steps of the decision: whether the named user is accepted as supervisor for the
// requests at hand, and which of them he then approves.
TEST_F(Autorizacao, PermissionsDecideWhoIsAcceptedAndWhatHeApproves) {
    // a plain supervisor with 25 and nothing else approves only what needs no permission
    frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, NOMUSU, CSENHA, PERMIS, SIGNAT, SUPMAX) "
                        "VALUES ('001', '000044', 'CHEFE', '0000000123', 'Chefe', UPPER(MD5('Chefe1')), "
                        "RPAD('N', 24, 'N') || 'S' || RPAD('N', 975, 'N'), 2, 0)");
    // ANTIGO has every permission and no CSENHA, only the two older password fields, so in the
    // password cases below nothing but the password can turn him away.
    frm.DBGeral.ExecSQL(
        "INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, NOMUSU, SENHA1, SENHA2, PERMIS, SIGNAT) "
        "VALUES ('001', '000045', 'ANTIGO', '0000000045', 'Antigo', '1', '2', RPAD('S', 1000, 'S'), 2)");
    const std::string dono = Dono();
    // An empty aceito means the user was refused. All proposals then stay at P and a message gives
    // the reason.
    struct Caso {
        std::vector<int> tipos;
        std::string supervisor;
        std::string aceito; // edNomSup after the look-up
        std::vector<std::string> propostas;
        std::vector<std::string> mensagens;
    };
    // The requests themselves affect who is accepted: SUPERV passes for 2, 8 and 16, though 16
    // stays waiting, yet with 13 in place of 16 he is refused outright. CHEFE gets everything but
    // 99. The two refused users come last, so the state checked after the loop also shows that a
    // refusal does not replace the last accepted supervisor.
    const std::vector<Caso> casos = {
        {{1, 2, 6, 12, 31, 55}, dono, "Dono do Banco", {"1:A", "2:A", "6:A", "12:A", "31:A", "55:A"}, {}},
        {{2, 8, 16}, "SUPERV", "Supervisor da Loja", {"2:A", "8:A", "16:P"}, {}},
        {{2, 8, 13}, "SUPERV", "", {"2:P", "8:P", "13:P"}, {"O usuário não é supervisor"}},
        {{13, 67, 69, 70, 101, 102, 103, 104, 6, 17, 18, 99},
         "123",
         "Chefe",
         {"13:A", "67:A", "69:A", "70:A", "101:A", "102:A", "103:A", "104:A", "6:A", "17:A", "18:A", "99:P"},
         {}},
        {{8}, "INATIVO", "", {"8:P"}, {"O usuário não está ativo"}},
        {{8}, "NINGUEM", "", {"8:P"}, {"Usuário não encontrado"}},
    };
    for (const Caso& c : casos) {
        // Drops the requests of the previous case. They were never applied to the database, so
        // cancelling the pending changes is enough to empty the list.
        dialogo.qrAUT.CancelUpdates();
        // Only type 2 carries a rate, 5 here, which SUPERV is allowed to approve.
        for (int t : c.tipos)
            Solicitacao(t, t == 2 ? -5 : 0);
        ambiente.Mensagens.clear();
        std::vector<std::string> propostas;
        std::string aceito;
        Mostra({[&](TfrmAutorizacao& d) {
            d.edSupervisor->setText(QString::fromStdString(c.supervisor));
            d.edSupervisorExit();
            aceito = d.edNomSup->text().toStdString();
            // Approval is run only for an accepted user, as there is no supervisor to judge by
            // after a refusal.
            if (!aceito.empty())
                d.AprovaSolicitacoes();
            propostas = Propostas();
            d.BtnCancelar->click();
        }});
        EXPECT_EQ(aceito, c.aceito) << c.supervisor;
        EXPECT_EQ(propostas, c.propostas) << c.supervisor;
        EXPECT_EQ(Textos(), c.mensagens) << c.supervisor;
    }
    // the typed 123 was looked up as the external code 0000000123
    EXPECT_EQ(TfrmAutorizacao::Estado().Supervisor.Apelido, "CHEFE");

    // passwords: wrong, wrong of a user in the older codes, empty on OK
    dialogo.qrAUT.CancelUpdates();
    // One request is enough for all three passwords, since none of them gets as far as approving
    // it.
    Solicitacao(8);
    // The texts differ by a full stop: an empty password gives "Senha inválida." and a wrong one
    // "Senha inválida". The comparison is exact, so the two must not be merged.
    const struct {
        const char* supervisor;
        const char* senha;
        const char* mensagem;
    } senhas[] = {{"SUPERV", "errada", "Senha inválida"},
                  {"ANTIGO", "errada", "Senha do sistema difere da senha do banco"},
                  {"SUPERV", "", "Senha inválida."}};
    for (const auto& s : senhas) {
        ambiente.Mensagens.clear();
        // Starts at -1 so that the check for 1 proves two things: the answer ran, and the dialog
        // was still open after OK was refused.
        int aberto = -1;
        EXPECT_EQ(Mostra({[&](TfrmAutorizacao& d) {
                      Supervisor(s.supervisor, s.senha, &TfrmAutorizacao::BtnOk)(d);
                      aberto = d.isVisible();
                      d.BtnCancelar->click();
                  }}),
                  2)
            << s.senha;
        EXPECT_EQ(aberto, 1);
        EXPECT_EQ(Textos(), std::vector<std::string>{s.mensagem}) << s.supervisor << s.senha;
    }
    // the refusals went to the error log, the typed passwords never
    const std::string log = Ler(ArquivoLogErro());
    // This check must stay beside the next one. If the log were missing or empty, the search for
    // the typed password would find nothing and pass for the wrong reason.
    EXPECT_NE(log.find("Senha do sistema difere"), std::string::npos);
    EXPECT_EQ(log.find("errada"), std::string::npos);
}

// Both sellers are tried in one showing, the owner first. CAIXA, with no permission at all, is
// refused, and the expected "|" shows that both his code and the owner's name left from before are
// cleared.
TEST_F(Autorizacao, TheOwnerAsSalesmanNeedsNoPermission29AndOthersDo) {
    const std::string dono = Dono();
    frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, NOMUSU, CSENHA, PERMIS, SIGNAT) "
                        "VALUES ('001', '000046', 'CAIXA', '0000000046', 'Caixa', UPPER(MD5('Caixa1')), "
                        "RPAD('N', 1000, 'N'), 2)");
    std::vector<std::string> nomes;
    Mostra({[&](TfrmAutorizacao& d) {
        for (const std::string& v : {dono, std::string("CAIXA")}) {
            d.edVendedor->setText(QString::fromStdString(v));
            d.edVendedorExit();
            nomes.push_back(d.ednomven->text().toStdString() + "|" + d.edVendedor->text().toStdString());
        }
        d.BtnCancelar->click();
    }});
    EXPECT_EQ(nomes, (std::vector<std::string>{"Dono do Banco|" + dono, "|"}));
    EXPECT_EQ(Textos(), std::vector<std::string>{"O usuário não tem permissão!"});
}

// Shows the dialog twice for the same order. The first time no supervisor is needed and the
// session user is stored as authoriser; the second time the reservation box comes ticked and a
// supervisor has to sign.
TEST_F(Autorizacao, ADavWithoutRequestsOpensSmallAndTheSalesmanIsEnough) {
    Item(1, "R");
    Item(2, "C");
    Item(3, "A");
    DefineConfig("Config", "Bloco", true);
    DefineConfig("Config", "Separa", std::string("3"));
    Pedido({{"TIPENT", "1"}, {"ESTA_RESERVADO", "T"}});
    // Permissions are numbered from 1 and the array from 0, so permission 75 is at index 74.
    Sessao().Permissoes[75 - 1] = true;
    // The starting values are the opposite of what is expected, so an answer that never ran cannot
    // pass the checks.
    struct {
        bool supervisor = true, inferior = true, separa = false, separaAtivo = true, reservado = true;
        int altura = 0;
        std::string parcial;
    } visto;
    const int resultado = Mostra({[&](TfrmAutorizacao& d) {
        // Read before anything is typed, so these are the values the dialog itself chose on
        // opening. The separation box is ticked and locked under these settings although the order
        // came with SEPARA at "F".
        visto = {d.edSupervisor->isVisibleTo(&d),
                 d.pnlInferior->isVisibleTo(&d),
                 d.ch_Separa->isChecked(),
                 d.ch_Separa->isEnabled(),
                 d.ckRes->isChecked(),
                 d.height(),
                 d.lb_AvisoReservaParcial->text().toStdString()};
        SalvaTela(d, "autorizacao_320");
        d.edBloco->setText("15");
        d.edReserva->setText("77");
        d.edSenha->setText("Vende42y");
        d.BtnOk->click();
    }});
    EXPECT_EQ(resultado, 1);
    EXPECT_EQ(visto.altura, 320);
    EXPECT_FALSE(visto.supervisor);
    EXPECT_FALSE(visto.inferior);
    EXPECT_TRUE(visto.separa);
    EXPECT_FALSE(visto.separaAtivo);
    EXPECT_FALSE(visto.reservado);
    EXPECT_EQ(visto.parcial, "Parcialmente reservado.");
    EXPECT_EQ(Campo("SEPARA"), "T");
    // Both numbers are stored 8 wide but filled differently: 77 gets blanks in front and block 15
    // gets zeros. Code that compares or searches them has to keep the right filling.
    EXPECT_EQ(Campo("NUMRES"), "      77");
    EXPECT_EQ(Campo("NUMBLO"), "00000015");
    EXPECT_EQ(Campo("ESTA_RESERVADO"), "F");
    // With no supervisor involved, the authoriser is the session user set in SetUp, 001 and
    // 000001.
    EXPECT_EQ(Campo("FILUSU") + Campo("CODUSU"), "001000001");
    EXPECT_FALSE(dialogo.ReservaSolicitada);

    // without a block number the reservation number is not kept; both live items reserved is no partial notice
    itens.First();
    // Two steps from the first item lead to item 3. Setting it to R leaves items 1 and 3 reserved,
    // and item 2, in state C, does not count against a full reservation.
    itens.Next();
    itens.Next();
    itens.Edit();
    itens.FieldByName("OLD_FLGEST").SetAsString("R");
    itens.Post();
    // a reservation by a salesman without permission 75 asks for the supervisor
    Pedido({{"ESTA_RESERVADO", "T"}});
    // The start value "x" tells an empty notice read from the dialog apart from an answer that
    // never ran.
    std::string parcial = "x";
    bool reservado = false, supervisor = false;
    EXPECT_EQ(Mostra({[&](TfrmAutorizacao& d) {
                  parcial = d.lb_AvisoReservaParcial->text().toStdString();
                  reservado = d.ckRes->isChecked();
                  supervisor = d.edSupervisor->isVisibleTo(&d);
                  // The first showing stored block 00000015 in the order, so the field is emptied
                  // by hand to test a reservation number typed without a block.
                  d.edBloco->clear();
                  d.edReserva->setText("77");
                  Supervisor("SUPERV", "Super41x", &TfrmAutorizacao::BtnOk)(d);
              }}),
              1);
    EXPECT_EQ(parcial, "");
    EXPECT_TRUE(reservado);
    EXPECT_TRUE(supervisor);
    EXPECT_EQ(Campo("FILUSU") + Campo("CODUSU"), "001000041");
    // Both fields must be null and not merely blank: the 77 typed here is dropped, and the values
    // stored by the first showing are removed as well.
    EXPECT_TRUE(pedido.FieldByName("NUMRES").IsNull());
    EXPECT_TRUE(pedido.FieldByName("NUMBLO").IsNull());
    EXPECT_EQ(Campo("ESTA_RESERVADO"), "T");
    EXPECT_TRUE(dialogo.ReservaSolicitada);
}

TEST_F(Autorizacao, GivingUpNeedsOpenItemsAndTheSalesmansPassword) {
    bool abertos = true;
    // The handler receives number, type and branch in that order and joins them the other way
    // round, giving 001, O and 0000000501. It captures the flag by reference, so each case below
    // can change the answer without a new handler.
    dialogo.OnPossuiItensEmAberto = [&](const std::string& n, const std::string& t, const std::string& f) {
        EXPECT_EQ(f + t + n, "001O0000000501");
        return abertos;
    };
    dialogo.OnItemEmCargaFechada = [](const std::string&, const std::string&, const std::string&, int) {
        return false;
    };
    dialogo.NovoPedido = false;
    Pedido({{"NOVO_ORCAMENTO", "F"}, {"FILVEN", "001"}, {"CODVEN", "000042"}});
    Item(1, "A", "T");
    Item(2, "A");
    // The current item is left on 2 so that the last check means something: finding item 1 there
    // shows that the dialog moved through the items.
    itens.Last();
    // Cancel is clicked only if the dialog is still open. A refused attempt thus ends with 2,
    // while an accepted one keeps its own result of 3.
    const auto desiste = [](const char* pSenha) {
        return [=](TfrmAutorizacao& d) {
            d.edSenha->setText(pSenha);
            d.BtnCancelarPedido->click();
            if (d.isVisible())
                d.BtnCancelar->click();
        };
    };
    struct Caso {
        const char* predav;
        bool abertos;
        const char* senha;
        int resultado;
        std::vector<std::string> mensagens;
    };
    const std::string recebidos = "Esta DAV possui itens que já foram recebidos.\n\rDesistindo desta DAV fará com "
                                  "que estes produtos não fiquem mais reservados para o cliente.\n\rDeseja desistir "
                                  "do pedido?";
    // Each case gets one check further than the one before: a pre-sale is refused at once, then an
    // order without open items, and only after the question about received goods is the password
    // looked at. Only the last case passes them all.
    const std::vector<Caso> casos = {
        {"P",
         true,
         "Vende42y",
         2,
         {"Não se pode desistir de uma pré-venda. \r\nResgate a mesma no Checkout e cancele a venda.\r\n(PAF_ECF Req "
          "V item 5 - Teste 005)"}},
        {"", false, "Vende42y", 2, {"Este pedido não possui itens em aberto. Desistência não pode ser realizada."}},
        {"", true, "", 2, {recebidos, "Senha inválida."}},
        {"", true, "errada", 2, {recebidos, "Senha inválida"}},
        {"", true, "Vende42y", 3, {recebidos}},
    };
    for (const Caso& c : casos) {
        Pedido({{"PREDAV", c.predav}});
        abertos = c.abertos;
        // Messages and answers are set afresh for each case, so an answer left unused by an early
        // refusal cannot be taken by a later question.
        ambiente.Mensagens.clear();
        ambiente.Respostas = {idYes};
        EXPECT_EQ(Mostra({desiste(c.senha)}), c.resultado) << c.senha;
        EXPECT_EQ(Textos(), c.mensagens) << c.senha;
    }
    EXPECT_EQ(itens.FieldByName("NUMITE").AsInteger(), 1);
    EXPECT_EQ(Campo("FILVEN") + Campo("CODVEN"), "001000042");
}

// The button is clicked twice in one showing. In state "A" it only gives a message and leaves the
// dialog open; in state "E", with supervisor and password filled in, it closes the dialog with 1.
// As OK gives 1 too, the caller has to read SolicitacaoRemota to tell them apart.
TEST_F(Autorizacao, TheRemoteRequestNeedsAnApprovalInProgress) {
    Solicitacao(8);
    ambiente.Respostas = {idYes};
    int antes = -1;
    const int resultado = Mostra({[&](TfrmAutorizacao& d) {
        d.bt_SolicitacaoRemota->click();
        antes = d.SolicitacaoRemota;
        d.edSupervisor->setText("SUPERV");
        d.edSupervisorExit();
        d.edSenha->setText("Super41x");
        // The state is set in both the combo and the order field, because setting the combo from
        // code does not count as a choice by the user.
        d.cbAprova->SetValue("E");
        pedido.FieldByName("APROVA").SetAsString("E");
        d.bt_SolicitacaoRemota->click();
    }});
    EXPECT_EQ(antes, 0);
    EXPECT_EQ(resultado, 1);
    EXPECT_TRUE(dialogo.SolicitacaoRemota);
    EXPECT_EQ(Textos(), std::vector<std::string>{
                            "Só é permitido solicitar autorização remota se o orçamento estiver \"Em Aprovação\"."});
}

TEST_F(Autorizacao, TheSellersListGetsTheSalesmanOnceAndWarnsOfDeactivatedOnes) {
    frm.DBGeral.ExecSQL("INSERT INTO KV_CFG (MULT_VENDEDORES) VALUES ('T')");
    frm.DBGeral.ExecSQL("INSERT INTO KV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVDD, CODVDD) VALUES "
                        "('001', '001', 'O', '0000000501', '001', '000043'), "
                        "('001', '001', 'O', '0000000501', '001', '000043')");
    // SetUp opened this query before the two sellers were inserted, so it has to be read again.
    dialogo.qr_Vdd.Close();
    dialogo.qr_Vdd.Open();
    // without permission 260 the list stays as it is
    ambiente.Respostas = {idOK, idNo};
    bool painel = false;
    std::string combo;
    EXPECT_EQ(Mostra({[&](TfrmAutorizacao& d) {
                  painel = d.pn_Vdd->isVisibleTo(&d);
                  combo = d.cb_Vdd->Items().Text();
                  d.bt_IncluirVdd->click();
                  d.edSenha->setText("Vende42y");
                  d.BtnOk->click();
                  d.BtnCancelar->click();
              }}),
              2);
    EXPECT_TRUE(painel);
    // An entry shows nickname and name, then a tab and the key: branch 001, seller 000043 and a
    // flag, F for this deactivated one.
    EXPECT_NE(combo.find("INATIVO --> Desativado\t001000043F"), std::string::npos);
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "Vendedor sem permissão [260] Realizar Troca de Vendedor!",
                            "Existem vendedores desativados vinculados a esta DAV/Pré-venda.\rDeseja continuar?"}));
    // Refusing to go on changes nothing: the repeated seller is still there twice and the salesman
    // has not been added.
    EXPECT_EQ(dialogo.qr_Vdd.RecordCount(), 2);

    // going on: the salesman joins the list once and the repeated seller goes
    ambiente.Mensagens.clear();
    ambiente.Respostas = {idYes, idYes};
    EXPECT_EQ(Mostra({[&](TfrmAutorizacao& d) {
                  d.edSenha->setText("Vende42y");
                  d.BtnOk->click();
              }}),
              1);
    std::vector<std::string> chaves;
    for (dialogo.qr_Vdd.First(); !dialogo.qr_Vdd.Eof(); dialogo.qr_Vdd.Next())
        chaves.push_back(dialogo.qr_Vdd.FieldByName("CHAVE").AsString());
    EXPECT_EQ(chaves, (std::vector<std::string>{"001000043F", "001000042T"}));
    dialogo.qr_Vdd.ApplyUpdates();
    TDbQuery q(&frm.DBGeral);
    // COUNT(DISTINCT) skips nulls, so 2 means that both rows have a number of their own, even the
    // seller inserted above without one. The lowest code, 000042, shows that the salesman was
    // stored.
    q.SQL().SetText("SELECT COUNT(*) AS N, COUNT(DISTINCT SEQUEN) AS S, MIN(CODVDD) AS V FROM KV_VDD");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("S").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("V").AsString(), "000042");
}

TEST_F(Autorizacao, TheReservationFollowsTheDeliveryTypeAndTheTeleSale) {
    struct Caso {
        const char* tipent;
        const char* televe;
        const char* reservaFutura;
        bool marcadoAoMostrar;
        std::string aviso;
        bool marcadoDepois; // after the user ticks the box
        std::vector<std::string> mensagens;
    };
    // The delivery type decides before the tele-sale: type 7 is refused even with TELEVE at "T",
    // while type 1 with TELEVE at "T" comes ticked with the notice. Type 5 follows
    // RESERVA_ENT_FUT: with "F" the tick is refused and taken back, with "T" the box is already
    // ticked on opening.
    const std::vector<Caso> casos = {
        {"5", "F", "F", false, "", false, {"Não é permitido reserva de mercadorias para \"Entrega Futura\"."}},
        {"5", "F", "T", true, "", true, {}},
        {"1", "T", "F", true, "Só será reservado após ser aprovado.", true, {}},
        {"7", "T", "F", false, "", false, {"Não é permitido reserva de mercadorias para \"Entrega Futura\"."}},
    };
    for (const Caso& c : casos) {
        // The table is emptied first so that each case has exactly one configuration row.
        frm.DBGeral.ExecSQL("DELETE FROM KV_CFG");
        frm.DBGeral.ExecSQL(std::string("INSERT INTO KV_CFG (RESERVA_ENT_FUT) VALUES ('") + c.reservaFutura + "')");
        Pedido({{"TIPENT", c.tipent}, {"TELEVE", c.televe}, {"ESTA_RESERVADO", "F"}});
        ambiente.Mensagens.clear();
        bool antes = false, depois = false;
        std::string aviso;
        Mostra({[&](TfrmAutorizacao& d) {
            antes = d.ckRes->isChecked();
            aviso = d.lb_AvisoReserva->text().toStdString();
            // Ticking a box that is already ticked sends no toggle signal in Qt, so the second and
            // third cases expect no message here.
            d.ckRes->setChecked(true);
            depois = d.ckRes->isChecked();
            d.BtnCancelar->click();
        }});
        EXPECT_EQ(antes, c.marcadoAoMostrar) << c.tipent << c.televe;
        EXPECT_EQ(aviso, c.aviso) << c.tipent << c.televe;
        EXPECT_EQ(depois, c.marcadoDepois) << c.tipent << c.televe;
        EXPECT_EQ(Textos(), c.mensagens) << c.tipent << c.televe;
    }
}

TEST_F(Autorizacao, TheApprovalStateOffersItsReasons) {
    Solicitacao(8);
    // The reason is emptied so that any value found later was put there by the dialog.
    Pedido({{"CHVAPR", ""}});
    struct Visto {
        std::string aprova, chvapr;
        bool motivo;
        int motivos;
    };
    std::vector<Visto> vistos;
    Mostra({[&](TfrmAutorizacao& d) {
        for (const char* estado : {"R", "A", "E"}) {
            d.cbAprova->SetValue(estado);
            // Qt sends activated only when a user picks an entry. Without sending it here, the
            // dialog's reaction to the new state would not run.
            Q_EMIT d.cbAprova->activated(d.cbAprova->currentIndex());
            vistos.push_back(
                {Campo("APROVA"), Campo("CHVAPR"), d.lcDescAprov->isVisibleTo(&d), d.lcDescAprov->count()});
        }
        d.BtnCancelar->click();
    }});
    ASSERT_EQ(vistos.size(), 3u);
    // Joined to "R" alone, the reason must be empty: with two reasons on offer none is chosen for
    // the user.
    EXPECT_EQ(vistos[0].aprova + vistos[0].chvapr, "R");
    EXPECT_EQ(vistos[0].motivos, 2);
    EXPECT_TRUE(vistos[0].motivo);
    // one reason only: it is taken
    EXPECT_EQ(vistos[1].aprova + vistos[1].chvapr, "A1");
    EXPECT_TRUE(vistos[1].motivo);
    EXPECT_EQ(vistos[2].aprova, "E");
    EXPECT_FALSE(vistos[2].motivo);
}

TEST_F(Autorizacao, TheRemoteWaitEndsWhenTheStoredStateLeavesE) {
    frm.DBGeral.ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, APROVA) VALUES ('001', 'O', '0000000777', 'E')");
    // The state is changed through a second connection, as it would be from another workstation,
    // so the wait has to notice it by reading the table.
    TDbConnection outra;
    korvel::test::OpenTestConnection(outra, db);
    TfrmAutorizacaoRemota espera(&frm.DBGeral);
    espera.CodFil = "001";
    espera.TipPed = "O";
    espera.NumPed = "0000000777";
    TDateTime agora = EncodeDate(2026, 3, 2) + EncodeTime(10, 0, 0, 0);
    // The clock is replaced by a variable captured by reference, so moving that variable forward
    // lets time pass without waiting.
    espera.Agora = [&] { return agora; };
    // The casts give both entries the same type, which the list needs. The null entry stands for a
    // state emptied in the table, which must end the wait just as "A" does.
    for (const char* novo : {static_cast<const char*>("A"), static_cast<const char*>(nullptr)}) {
        // The previous round left another state behind, and with it the wait would end at the
        // first reading.
        frm.DBGeral.ExecSQL("UPDATE KV_ORC SET APROVA = 'E'");
        std::vector<std::string> vistos;
        bool ativos = false;
        TVigiaModal<TfrmAutorizacaoRemota> vigia({[&](TfrmAutorizacaoRemota& d) {
            // The timers are only checked for running, the label every second and the query every
            // 5 seconds. Their handlers are called by hand below to avoid real waiting.
            ativos = d.Timer.isActive() && d.TimerConsulta.isActive() && d.Timer.interval() == 1000 &&
                     d.TimerConsulta.interval() == 5000;
            vistos.push_back(d.lb_Tempo->text().toStdString());
            d.TimerConsultaTimer();
            // After 65 minutes the label reads "05:00", as it shows minutes and seconds without
            // the hour. The clock is not set back for the second round, so the "00:00" expected
            // there shows that each showing counts from its own start.
            agora = IncMinute(agora, 65);
            d.TimerTimer();
            vistos.push_back(d.lb_Tempo->text().toStdString());
            SalvaTela(d, "autorizacao_remota");
            if (novo)
                outra.ExecSQL("UPDATE KV_ORC SET APROVA = 'A'");
            else
                outra.ExecSQL("UPDATE KV_ORC SET APROVA = NULL");
            d.TimerConsultaTimer();
        }});
        // The result is 1 for "A" and for an emptied state alike. It says only that the state is
        // no longer "E", so a caller that needs the decision must read it.
        EXPECT_EQ(ShowModalDialog(espera), 1);
        EXPECT_TRUE(ativos);
        EXPECT_FALSE(espera.Timer.isActive());
        EXPECT_EQ(vistos, (std::vector<std::string>{"00:00", "05:00"}));
    }
    TVigiaModal<TfrmAutorizacaoRemota> vigia({[](TfrmAutorizacaoRemota& d) { d.bt_CancelarClick(); }});
    EXPECT_EQ(ShowModalDialog(espera), 2);
}

TEST(ArquivoPedido, TheNameTakesTheTypeAndTheBlockWhenOpenedByComanda) {
    TAmbienteShell ambiente;
    // The name is the type letter, left out for "O" and for no type, followed by the number. With
    // Comanda on, the block takes the number's place: P with block 00000015 gives P00000015.txt. A
    // block of blanks counts as none, and the number is used again.
    struct Caso {
        bool comanda;
        const char* tipo;
        const char* numero;
        const char* bloco;
        const char* nome;
    } casos[] = {{false, "O", "0000000501", "00000015", "0000000501.txt"},
                 {false, "S", "0000000501", "", "S0000000501.txt"},
                 {false, "", "0000000501", "", "0000000501.txt"},
                 {true, "P", "0000000501", "00000015", "P00000015.txt"},
                 {true, "O", "0000000501", "   ", "0000000501.txt"}};
    for (const Caso& c : casos) {
        Sessao().Comanda = c.comanda;
        EXPECT_EQ(NomeArquivoPedido(c.tipo, c.numero, c.bloco), c.nome);
    }
    // The session is shared, so the flag left on by the last case is switched off before the
    // deletion below and for later tests.
    Sessao().Comanda = false;
    const std::string arquivo = ambiente.Pasta() + "/S0000000501.txt";
    // The temporary stream closes at the end of the statement, so the file is complete and no
    // longer open when it is to be deleted.
    std::ofstream(arquivo) << "x";
    // The first argument is the path of a program, not a folder: the file deleted is the one lying
    // beside it. The repeated call further down finds no file and must not throw.
    ApagaArquivoPedido(ambiente.Pasta() + "/programa", "S", "0000000501", "");
    EXPECT_FALSE(FileExists(arquivo));
    EXPECT_NO_THROW(ApagaArquivoPedido(ambiente.Pasta() + "/programa", "S", "0000000501", ""));
}

// Proximo adds one and then returns, so a start of 5 gives 6 first, while Atual reads without
// advancing. Define sets the current value and not the next one: after -2 comes -1.
TEST(Sequencia, CountsFromItsStart) {
    TSequence s(5);
    EXPECT_EQ(s.Atual(), 5);
    EXPECT_EQ(s.Proximo(), 6);
    EXPECT_EQ(s.Proximo(), 7);
    s.Define(-2);
    EXPECT_EQ(s.Proximo(), -1);
    s.Zera();
    EXPECT_EQ(s.Atual(), 0);
    EXPECT_EQ(TSequence().Proximo(), 1);
}

} // namespace
