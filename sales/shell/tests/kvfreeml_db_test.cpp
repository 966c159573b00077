// The report mail queue against the private cluster: the rows queued per recipient, the stored attachment,
// the checks before anything is written and the all-or-nothing writing.
#include "sales/shell/kvfreeml.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/FormulariosRelatorio.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/kvdreeml.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"
#include "signing/TCompactFile.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Fixture with two connections to one fresh database. The window under test writes through
// menu->DBGeral, while adm seeds the tables and reads the results back. Because adm is a separate
// session, the rows it counts are committed ones, which is what the rollback test relies on.
class FilaEmails : public ::testing::Test {
protected:
    void SetUp() override {
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        // The dialect is process-wide state, so TearDown sets it back to Oracle. Without that,
        // tests running later in the same process would inherit PostgreSQL.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente = std::make_unique<korvel::test::TAmbienteShell>();
        db = std::make_unique<korvel::test::PgTestDatabase>();
        korvel::test::OpenTestConnection(adm, *db);
        dummy = std::make_unique<TDUMMY>();
        menu = std::make_unique<TfrmMenu>();
        korvel::test::OpenTestConnection(menu->DBGeral, *db);
        RegistraFormulariosRelatorio();

        raiz = ambiente->Pasta() + "/publico";
        // The root is seeded with a final slash and two blanks, while raiz itself has neither. The
        // first test opens the stored file under the plain raiz, so it passes only if the queue
        // cleans the configured value.
        adm.ExecSQL("INSERT INTO KV_CFG (NATVEN, PATH_ARQUIVOS) VALUES (1, '" + raiz + "/  ')");
        // Two senders: 000007 has an address and is the session's user by default. 000008 has NULL
        // and serves the case that must be refused for lack of a sender.
        adm.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, NIVUSU, SIGNAT, E_MAIL) VALUES "
                    "('001', '000007', 'ANA', 1, 1, 'ana@loja.com.br'), ('001', '000008', 'RUI', 1, 1, NULL)");
        // Customer codes are six characters wide and padded on the left, here four blanks and
        // "42". The blanks are part of the key and must be identical in every table and in the
        // code given to the window.
        adm.ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, E_MCON) VALUES ('001', '    42', 'CLIENTE', "
                    "'cliente@casa.com')");
        // The second contact has no address. The customer therefore offers three addresses, one
        // each from KV_CLI, KV_CON and KV_SPC, and not four.
        adm.ExecSQL("INSERT INTO KV_CON (FILCLI, CODCLI, NUMCON, CONTAT, E_MAIL) VALUES ('001', '    42', 1, 'A', "
                    "'contato@casa.com'), ('001', '    42', 2, 'B', NULL)");
        adm.ExecSQL("INSERT INTO KV_SPC (FILCLI, CODCLI, E_MAIL) VALUES ('001', '    42', 'pessoal@casa.com')");
        TSessao& s = Sessao();
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000007";
        s.FilialAtual = "001";

        // Not a readable PDF, just 3016 known bytes (9 + 3000 + 7). That is enough, since the
        // content is compared byte by byte and never rendered.
        pdf = "%PDF-1.4\n" + std::string(3000, 'x') + "\n%%EOF\n";
        EscreveRelatorio();
    }
    // Order matters: the window registry and menu, which holds DBGeral, go before the database
    // they use. adm is a plain member that outlives this method, so it has to be closed by hand
    // before db is released.
    void TearDown() override {
        LimpaRegistroFormularios();
        menu.reset();
        dummy.reset();
        adm.Close();
        db.reset();
        ambiente.reset();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return. A sent or cancelled report deletes this file, so a test with several runs has to
    // write it again before each one.
    void EscreveRelatorio() { std::ofstream(TfrmRelacaoEmails::ArquivoRelatorio(), std::ios::binary) << pdf; }

    // One modal run: the action types into the shown window; a window still open afterwards is cancelled.
    bool Executa(const std::function<void(TfrmRelacaoEmails&)>& pAcao, const std::string& pFilial = "001",
                 const std::string& pCodigo = "    42") {
        TfrmRelacaoEmails& frm = frmRelacaoEmails();
        ficouAberta = false;
        // The action has to be queued before CarregaEmailsCliente, because that call blocks until
        // the window closes. The zero timer fires inside its event loop, with the window already
        // shown. Capturing locals by reference works because they outlive the blocking call.
        QTimer::singleShot(0, &frm, [&] {
            pAcao(frm);
            // Still visible means that OK was refused. Cancelling here ends the modal loop, which
            // would otherwise never return, and ficouAberta lets the test tell a refusal from a
            // window that closed by itself.
            if (frm.isVisible()) {
                ficouAberta = true;
                frm.bt_CancelarClick();
            }
        });
        return frm.CarregaEmailsCliente(pFilial, pCodigo, "frmRelatorioAmostra");
    }

    // Fills the recipient dataset directly, as the grid would. Post raises EAbort for an empty
    // address; catching it inside the loop lets the addresses after it still be added.
    static void Destinatarios(const std::vector<std::string>& pEnderecos) {
        TDataSet& ds = dmRelacaoEmails().qr_RelEmail;
        for (const std::string& e : pEnderecos) {
            ds.Append();
            ds.FieldByName("E_MAIL").SetAsString(e);
            try {
                ds.Post();
            } catch (const EAbort&) {
                // an empty address: dropped
            }
        }
    }

    static void Preenche(TfrmRelacaoEmails& frm, const std::string& pAssunto) {
        frm.edAssunto->setText(QString::fromStdString(pAssunto));
        frm.meCorpo->setPlainText("Segue o relatório.\nAtt.");
    }

    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(adm, pSql, "<nenhum>", "<null>"); }
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente->Mensagens)
            t.push_back(m.Text);
        return t;
    }
    // COUNT(*) yields one row even for an empty table, so stoi gets a number. A failing conversion
    // would mean that the query itself went wrong.
    int Linhas(const std::string& pTabela) { return std::stoi(Valor("SELECT COUNT(*) FROM " + pTabela)); }

    std::unique_ptr<korvel::test::TAmbienteShell> ambiente;
    std::unique_ptr<korvel::test::PgTestDatabase> db;
    TDbConnection adm;
    std::unique_ptr<TDUMMY> dummy;
    std::unique_ptr<TfrmMenu> menu;
    std::string raiz, pdf;
    bool ficouAberta = false;
};

// Five entries are made, two of them empty, and three mails must result. One of the three
// addresses is not among the customer's own, so free typing is covered too.
TEST_F(FilaEmails, ThreeRecipientsQueueThreeMailsOverOneStoredAttachment) {
    std::vector<std::string> enderecos;
    const bool ok = Executa([&](TfrmRelacaoEmails& frm) {
        TDataSet& opcoes = dmRelacaoEmails().qr_Emails;
        for (opcoes.First(); !opcoes.Eof(); opcoes.Next())
            enderecos.push_back(opcoes.FieldByName("E_MAIL").AsString());
        Preenche(frm, "Relatório de vendas");
        Destinatarios({"cliente@casa.com", ""});
        frm.btInsereGradeClick(); // left empty
        Destinatarios({"contato@casa.com", "outro@exemplo.com"});
        frm.bt_OkClick();
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(ficouAberta);
    // The contact with a NULL address is missing, and the list follows the order customer,
    // contact, personal record.
    EXPECT_EQ(enderecos, (std::vector<std::string>{"cliente@casa.com", "contato@casa.com", "pessoal@casa.com"}));
    EXPECT_FALSE(fs::exists(TfrmRelacaoEmails::ArquivoRelatorio()));

    TDbQuery mai(&adm);
    mai.SQL().Add("SELECT CODFIL, SEQUEN, MAI_TO, MAI_FR, MAI_CB, ASSUNT, TEXTOS, FILCLI, CODCLI, FILUSU, CODUSU,");
    mai.SQL().Add("       TIPMSG, EXCLUI, DATSOL, DATENV, MAI_CC, ANEXOS FROM KV_MAI ORDER BY SEQUEN");
    mai.Open();
    std::vector<std::string> destinos;
    int anterior = 0;
    for (; !mai.Eof(); mai.Next()) {
        const std::string seq = mai.FieldByName("SEQUEN").AsString();
        EXPECT_EQ(seq.size(), 10u);
        const int n = std::stoi(seq);
        // Sequence numbers are text, right-aligned in ten characters: 7 must be stored as nine
        // blanks and "7". stoi skips the blanks, and rebuilding the text from the number proves
        // the padding exact.
        EXPECT_EQ(seq, std::string(10 - std::to_string(n).size(), ' ') + std::to_string(n));
        // anterior is 0 on the first row, so the starting number is free. From then on each mail
        // must be numbered one above the mail before it, without gaps.
        if (anterior) {
            EXPECT_EQ(n, anterior + 1);
        }
        anterior = n;
        destinos.push_back(mai.FieldByName("MAI_TO").AsString());
        EXPECT_EQ(mai.FieldByName("CODFIL").AsString(), "001");
        EXPECT_EQ(mai.FieldByName("MAI_FR").AsString(), "ana@loja.com.br");
        EXPECT_EQ(mai.FieldByName("MAI_CB").AsString(), "ana@loja.com.br");
        EXPECT_EQ(mai.FieldByName("ASSUNT").AsString(), "Relatório de vendas");
        EXPECT_EQ(mai.FieldByName("TEXTOS").AsString(), "Segue o relatório.\nAtt.");
        // Joining both columns also checks that the padding survived: "001" plus "    42", not
        // "00142".
        EXPECT_EQ(mai.FieldByName("FILCLI").AsString() + mai.FieldByName("CODCLI").AsString(), "001    42");
        EXPECT_EQ(mai.FieldByName("FILUSU").AsString() + mai.FieldByName("CODUSU").AsString(), "001000007");
        EXPECT_EQ(mai.FieldByName("TIPMSG").AsString(), "T");
        EXPECT_EQ(mai.FieldByName("EXCLUI").AsString(), "F");
        EXPECT_FALSE(mai.FieldByName("DATSOL").IsNull());
        for (const char* vazio : {"DATENV", "MAI_CC", "ANEXOS"})
            EXPECT_TRUE(mai.FieldByName(vazio).IsNull()) << vazio;
    }
    EXPECT_EQ(destinos, (std::vector<std::string>{"cliente@casa.com", "contato@casa.com", "outro@exemplo.com"}));

    // one attachment row per mail, all on the same stored file; the root's final "/" and blanks change nothing
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_ANX ANX JOIN KV_MAI MAI ON MAI.CODFIL = ANX.CODFIL AND MAI.SEQUEN = "
                    "ANX.SEQMAI WHERE ANX.NOMANX = 'Relatorio.pdf' AND ANX.SEQUEN IS NOT NULL"),
              "3");
    // "3/1" means three attachment rows with different numbers that all point to one path, so the
    // file is stored once however many recipients there are. MAX below can then pick any row.
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT SEQUEN) || '/' || COUNT(DISTINCT ANEXO) FROM KV_ANX"), "3/1");
    const std::string anexo = Valor("SELECT MAX(ANEXO) FROM KV_ANX");
    // The path is kept relative to the root, with backslashes and a year, month and day folder,
    // such as \Emails\2026\12\14\Relatorio.pdf.cpt. The pattern leaves the date open because it
    // comes from the clock.
    EXPECT_THAT(anexo,
                ::testing::MatchesRegex(R"(\\Emails\\20[0-9][0-9]\\[01][0-9]\\[0-3][0-9]\\Relatorio\.pdf\.cpt)"));

    std::string relativo = anexo;
    // The stored separators are Windows ones. They have to become slashes before the path can be
    // appended to raiz and opened here.
    std::replace(relativo.begin(), relativo.end(), '\\', '/');
    const std::string saida = ambiente->Pasta() + "/extraido";
    fs::create_directories(saida);
    TCompactFile leitor(TCompactFile::VersaoVendalo);
    leitor.MostreProgresso = false;
    leitor.CriarAquivoTMP = false;
    // ASSERT rather than EXPECT, because the lines below index the extracted list and compare the
    // extracted file.
    ASSERT_TRUE(leitor.Descompacte(raiz + relativo, saida));
    ASSERT_EQ(leitor.FilesExtractOrigem.Count(), 1);
    EXPECT_EQ(leitor.FilesExtractOrigem[0], "Relatorio.pdf");
    const std::string original = ambiente->Pasta() + "/original.pdf";
    std::ofstream(original, std::ios::binary) << pdf;
    EXPECT_EQ(korvel::test::RunProgram({"cmp", original, saida + "/Relatorio.pdf"}).ExitCode, 0);

    // a second report on the same day is numbered beside the first
    EscreveRelatorio();
    EXPECT_TRUE(Executa([&](TfrmRelacaoEmails& frm) {
        Preenche(frm, "De novo");
        Destinatarios({"cliente@casa.com"});
        frm.bt_OkClick();
    }));
    // The first file still holds the plain name, so the counter goes in before the inner
    // extension: Relatorio1.pdf.cpt.
    EXPECT_THAT(Valor("SELECT ANEXO FROM KV_ANX ANX JOIN KV_MAI MAI ON MAI.CODFIL = ANX.CODFIL AND MAI.SEQUEN = "
                      "ANX.SEQMAI WHERE MAI.ASSUNT = 'De novo'"),
                ::testing::EndsWith("\\Relatorio1.pdf.cpt"));
}

TEST_F(FilaEmails, ReportWithoutCustomerQueuesNullCustomer) {
    // Starts at -1 so that the 0 expected later proves that the action ran and found an empty
    // list.
    int opcoes = -1;
    EXPECT_TRUE(Executa(
        [&](TfrmRelacaoEmails& frm) {
            opcoes = dmRelacaoEmails().qr_Emails.RecordCount();
            Preenche(frm, "Sem cliente");
            Destinatarios({"a@b.com"});
            frm.bt_OkClick();
        },
        "", ""));
    EXPECT_EQ(opcoes, 0);
    // An empty branch and code must be stored as NULL, not as empty text. COALESCE makes the two
    // distinguishable: empty strings would give "" here.
    EXPECT_EQ(Valor("SELECT COALESCE(FILCLI, '<null>') || COALESCE(CODCLI, '<null>') FROM KV_MAI"), "<null><null>");
}

TEST_F(FilaEmails, CancelAndRefusedInputWriteNothingAndKeepTheWindow) {
    EXPECT_FALSE(Executa([&](TfrmRelacaoEmails& frm) {
        Preenche(frm, "Cancelado");
        Destinatarios({"a@b.com"});
        frm.bt_CancelarClick();
    }));
    EXPECT_FALSE(ficouAberta);
    EXPECT_FALSE(fs::exists(TfrmRelacaoEmails::ArquivoRelatorio()));

    // Each case breaks one condition and keeps the others valid, so the single message expected
    // identifies the check that refused it.
    struct Caso {
        const char* Nome;
        std::string Assunto, Usuario;
        std::vector<std::string> Enderecos;
        std::string Mensagem;
    } casos[] = {
        {"blank subject", "   ", "000007", {"a@b.com"}, "O assunto é obrigatório e não foi informado!"},
        {"user without address",
         "Assunto",
         "000008",
         {"a@b.com"},
         "E-mail de usuário para remetente deve estar preenchido.\rCadastre o e-mail no cadastro de usuários."},
        {"only empty recipients", "Assunto", "000007", {"", " "}, "Digite pelo menos um email para destino."},
    };
    for (const Caso& c : casos) {
        EscreveRelatorio();
        Sessao().UsuarioCodigo = c.Usuario;
        ambiente->Mensagens.clear();
        EXPECT_FALSE(Executa([&](TfrmRelacaoEmails& frm) {
            Preenche(frm, c.Assunto);
            Destinatarios(c.Enderecos);
            frm.bt_OkClick();
        })) << c.Nome;
        EXPECT_TRUE(ficouAberta) << c.Nome;
        EXPECT_EQ(Mensagens(), std::vector<std::string>{c.Mensagem}) << c.Nome;
    }
    // Counts cannot be negative, so a zero sum proves both tables empty after all the runs. The
    // missing Emails folder shows that the checks come before anything is stored on disk.
    EXPECT_EQ(Linhas("KV_MAI") + Linhas("KV_ANX"), 0);
    EXPECT_FALSE(fs::exists(raiz + "/Emails"));
}

TEST_F(FilaEmails, AnyFailureRollsEverythingBackAndKeepsTheWindow) {
    // The cases build on one another in this order. The first removes the root; the second sets it
    // again, so that storing the file succeeds and the failure comes later, from the constraint on
    // the attachment row. Its name is expected in lower case because PostgreSQL folds unquoted
    // identifiers.
    struct Caso {
        const char* Nome;
        std::string Preparo;
        std::string Mensagem;
    } casos[] = {
        {"no store root", "UPDATE KV_CFG SET PATH_ARQUIVOS = NULL",
         "Informe um caminho público em KV_CFG.PATH_ARQUIVOS."},
        {"attachment row refused by the database",
         "UPDATE KV_CFG SET PATH_ARQUIVOS = '" + raiz +
             "'; "
             "ALTER TABLE KV_ANX ADD CONSTRAINT CK_ANX_TESTE CHECK (NOMANX <> 'Relatorio.pdf')",
         "ck_anx_teste"},
    };
    for (const Caso& c : casos) {
        adm.ExecSQL(c.Preparo);
        EscreveRelatorio();
        ambiente->Mensagens.clear();
        EXPECT_FALSE(Executa([&](TfrmRelacaoEmails& frm) {
            Preenche(frm, "Falha");
            Destinatarios({"a@b.com", "c@d.com"});
            frm.bt_OkClick();
        })) << c.Nome;
        EXPECT_TRUE(ficouAberta) << c.Nome;
        ASSERT_EQ(ambiente->Mensagens.size(), 1u) << c.Nome;
        EXPECT_THAT(ambiente->Mensagens[0].Text, HasSubstr(c.Mensagem)) << c.Nome;
        EXPECT_EQ(Linhas("KV_MAI") + Linhas("KV_ANX"), 0) << c.Nome;
        // A transaction left open would make the user's next attempt in the same window start
        // inside the failed one.
        EXPECT_FALSE(menu->DBGeral.InTransaction()) << c.Nome;
    }
    // the copy stored before the refusal is not left behind
    int arquivos = 0;
    // The folder may be absent or left empty. Only regular files count, so leftover date folders
    // do not fail the test.
    if (fs::exists(raiz + "/Emails"))
        for (const auto& e : fs::recursive_directory_iterator(raiz + "/Emails"))
            arquivos += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(arquivos, 0);
}

} // namespace
