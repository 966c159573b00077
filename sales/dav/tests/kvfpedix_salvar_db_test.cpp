// The conclusion of a DAV on the private cluster, offscreen: the save sequence with its refusals and its one
// transaction, the save command with its modes and report entries, the print-only path, the remote approval
// window, the kit button, the observation tab and the DAV look-ups. Dialogs and boxes answer by script; the print
// and the lost-sale dialog are recorded by the test screen.
#include "sales/dav/tests/PedixVerificacoesTeste.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dialogs/KVFAUTRE.h"
#include "sales/dialogs/kvfautor.h"
#include "sales/dialogs/kvfvpdorc.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/products/KVFDETKIT.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/tests/VigiaModal.h"
#include "signing/ReportSignature.h"
#include "signing/SigningSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using korvel::test::Autorizacao;
using korvel::test::Controle;
using korvel::test::Hoje;
using korvel::test::TPedixVerificacoes;
using korvel::test::VerificacoesPedix;
using ::testing::HasSubstr;

// The text is wrapped in a std::string first, so the literal reaches Variant as a string and not
// as a char pointer.
Variant T(const char* v) {
    return Variant(std::string(v));
}

// The print is recorded and the minimum-quantity promotions left out.
class TPedixSalvar : public TPedixVerificacoes {
public:
    std::vector<std::string> Impressoes;
    // The entry is built when the print is called: the command's mode, the print type, a mark for
    // an edition and the FLGEST the header data set holds at that moment. "modo 1 tipo 0 X"
    // therefore also proves that the header was already given up when the print ran.
    void ImprimeOrcamento(bool pEdicao) override {
        Impressoes.push_back("modo " + std::to_string(OpcaoSalvar) + " tipo " + std::to_string(TipoImpressao) +
                             (pEdicao ? " edição" : "") + " " + Campo(dmPedix().qr_Pedido, "FLGEST"));
    }
    // the fixture's installments are typed for the DAV's totals as they stand, which a repricing would move
    void Aplica_PromocaoQuantidadeMinima() override {}
};

// SetUp leaves DAV 001/O/00000012 in a state the save accepts. A test then changes what it is
// about, runs the command or GravaOrcamento and compares the recorded prints, the messages and the
// stored rows. A refusal must come from the test's own change, so a new rule in the save may need
// a new value in SetUp.
class SalvarPedix : public VerificacoesPedix {
protected:
    // SetUp casts the screen to TPedixSalvar without a check. That cast is valid because the
    // screen is made here, so this type and the one in the cast must change together.
    std::unique_ptr<korvel::test::TPedixCalculo> NovaTela() override { return std::make_unique<TPedixSalvar>(); }

    // The base runs first because the screen, the database and the open DAV used below come from
    // it. The rest adjusts the session, the stored rows and the open data sets, in that order
    // where one reads the other.
    void SetUp() override {
        VerificacoesPedix::SetUp();
        s = static_cast<TPedixSalvar*>(tela.get());
        // The save is the window's and so are its answers.
        s->UsaTela(nullptr);
        TSessao& ses = Sessao();
        ses.OperacoesDisponiveis = "O,S,P,";
        ses.ValidadeOrcamento = 10;
        ses.UsuarioFilial = "001";
        ses.UsuarioCodigo = "000010";
        s->NsuPendente = true;
        s->CarregaComboTipped();
        Controle<TMappedComboBox>(*s, "cbTipOrc").SetValue("O");
        // These are the same ten days as ValidadeOrcamento above, so the two settings cannot
        // disagree. The header gets today + 5 further down, which lets the conclusion test see
        // DATVAL move to today + 10.
        Exec("UPDATE kv_cfg SET vldorc = 10, tipsugpro = NULL");
        // Kind 1 is the wholesale table, which persons may not buy from.
        Exec("UPDATE kv_tpr SET varejo = 2 WHERE codfil = '001' AND codpre = 1");
        Exec("DELETE FROM kv_por WHERE numped = '00000012'");
        // One installment of 100, due in 30 days, replaces whatever the DAV had. The delete comes
        // first so that older rows do not add to the plan's total.
        Exec("INSERT INTO kv_por (codfil, tipped, numped, numpar, datori, datven, vlrpar, jurpar) VALUES"
             " ('001', 'O', '00000012', ' 1', CURRENT_DATE + 30, CURRENT_DATE + 30, 100, 0)");
        // The open data set still holds the installments read before the delete and the insert, so
        // it is closed and queried again.
        dmPedix().qr_Parcelas.Close();
        s->AbreQueryParcelas();
        H().Edit();
        Define(H(), {{"APROVA", T("A")}, {"APRCLI", T("1")}, {"DATVAL", Variant(Hoje(5))}});
        H().Post();
        ini = ObtemArquivoIni();
        TIniFile(ini).WriteString("Mensagem", "MensagemVendedor", "");
        Autorizacao().SolicitacaoRemota = Autorizacao().EnviarTintasFila = false;
        // The demo's item 3 was bought from a supplier who delivered; here no item was.
        TodosItens({{"RECEBEU_ENCOMENDA", T("F")}});
        // The price-table field shows the DAV's table, the workstation's, as the opened screen does.
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        TDbDataSet& tabelas = dmPedix().qr_TabPre;
        // The parameter takes effect when the query is opened, so the data set is closed first.
        // The filter is switched off so that it hides no table of branch 001.
        tabelas.Close();
        tabelas.SetFiltered(false);
        tabelas.ParamByName("CODFIL").SetAsString("001");
        tabelas.Open();
        // The combo is filled by hand with one entry and that entry is selected. An index of -1
        // would count as no price table, which EmptyPriceTableIsRefusedOnlyWhileItsFieldIsVisible
        // uses on purpose.
        Controle<QComboBox>(*s, "cb_TabPre").clear();
        Controle<QComboBox>(*s, "cb_TabPre").addItem("Varejo");
        Controle<QComboBox>(*s, "cb_TabPre").setCurrentIndex(0);
    }

    // The authorisation dialog answers pResultado; the lost-sale dialog confirms its reason when VendaPerdidaOk;
    // the supervisor prompt and the others are rejected.
    std::unique_ptr<TModalDialogScope> Dialogo(int pResultado) {
        // The answers hold while the returned scope lives, so a test must keep it in a local
        // variable. As the tests expect, 1 concludes the DAV, 2 goes back with nothing written and
        // 3 records a giving up. Dialogos counts the authorisation dialog alone; the rejected ones
        // leave no trace in it.
        return std::make_unique<TModalDialogScope>([this, pResultado](QDialog& d) {
            if (dynamic_cast<TfrmAutorizacao*>(&d)) {
                ++Dialogos;
                return pResultado;
            }
            if (auto* perdida = dynamic_cast<TfrmVendasPerdidasOrc*>(&d)) {
                ++VendasPerdidas;
                if (!VendaPerdidaOk)
                    return static_cast<int>(QDialog::Rejected);
                // FormShow is called by hand so that the dialog has its reasons before one is
                // looked for. A reason already set is kept and the first is picked only when there
                // is none. Returning result() leaves the outcome to the dialog's own OK handler.
                perdida->FormShow();
                if (perdida->dbMotivo->Value().empty() && perdida->dbMotivo->count() > 0)
                    perdida->dbMotivo->setCurrentIndex(0);
                perdida->btOkClick();
                return perdida->result();
            }
            return static_cast<int>(QDialog::Rejected);
        });
    }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql, "<nada>"); }
    // The argument is pasted into the SELECT as it stands, so a whole expression such as FLGEST ||
    // '/' || TIPPED works too. In PostgreSQL a NULL part makes the whole concatenation NULL, so a
    // column that may be empty needs COALESCE.
    std::string Orc(const char* coluna) {
        return Texto(std::string("SELECT ") + coluna +
                     " FROM KV_ORC WHERE CODFIL = '001' AND TIPPED = 'O'"
                     " AND NUMPED = '00000012'");
    }
    std::string Nsu() { return Texto("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'NSU'"); }
    // Matches a fragment in whichever message holds it, for texts whose beginning or end the test
    // does not fix. Tests that compare the full Mensagens list also prove that nothing else was
    // shown.
    bool Mostrou(const std::string& trecho) const {
        return std::any_of(Mensagens.begin(), Mensagens.end(),
                           [&](const std::string& m) { return m.find(trecho) != std::string::npos; });
    }
    // Written for the six items of DAV 00000012; a DAV with another number of items needs its own
    // loop. The cursor goes back to the first row, so the save does not start from item 6.
    static void TodosItens(const TValores& v) {
        TDataSet& itens = dmPedix().qr_Item;
        for (int n = 1; n <= 6; ++n)
            korvel::test::Item(n, v);
        itens.First();
    }
    // A delivered DAV of customer 000100 whose delivery and billing addresses are classified: the checks queue
    // two requests for it.
    void EnderecosClassificados(const TValores& pMais) {
        // The class is stored before the three address queries are opened, because rows already
        // read would not show the update.
        Exec("UPDATE kv_end SET codarc = 1, tiparc = 'F' WHERE codcli = '000100' AND numend = 1");
        TdmPedix& dm = dmPedix();
        dm.AbreQueryEndereco("001", "000100");
        dm.AbreQueryEndCob("001", "000100");
        dm.AbreQueryEndFat("001", "000100");
        TValores v = {{"FILCLI", T("001")},        {"CODCLI", T("000100")},     {"TIPENT", T("6")},
                      {"ENDENT", T("0011")},       {"ENDCOB", Variant::Null()}, {"ENDFAT", T("0011")},
                      {"EENT_SIGNAT", Variant(2)}, {"ECOB_SIGNAT", Variant(2)}, {"EFAT_SIGNAT", Variant(-2)}};
        // The caller's values are laid over the defaults, so a field named in both takes the
        // caller's. PrintOnlyPathNeedsAValidApprovedDav adds FLGEST and DATVAL this way.
        for (const auto& [c, valor] : pMais)
            v[c] = valor;
        Define(H(), v);
        H().Post();
    }
    std::string DumpDados() {
        // pg_dump reads over its own connection and so sees committed data only. Two equal dumps
        // around a command prove that it left no row behind in any table, not just in those a test
        // thinks of. A dump taken while the save's transaction was open would miss its writes.
        const auto r = korvel::test::RunProgram(
            {"pg_dump", "--data-only", "-h", db.Host(), "-p", db.Port(), "-U", db.User(), db.Name()});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        // Without the lines that differ on every run.
        std::string dados;
        std::istringstream linhas(r.Output);
        for (std::string l; std::getline(linhas, l);)
            if (l.rfind("\\restrict", 0) != 0 && l.rfind("\\unrestrict", 0) != 0)
                dados += l + "\n";
        return dados;
    }

    // Points to the screen that tela owns, so it must not be deleted here and is valid only as
    // long as tela holds that screen.
    TPedixSalvar* s = nullptr;
    int Dialogos = 0, VendasPerdidas = 0;
    bool VendaPerdidaOk = true;
    std::string ini;
};

TEST_F(SalvarPedix, ConclusionWritesOnceDrawsTheNumberOnceAndShowsTheSellerMessage) {
    // Two requests of the address rules are queued for the dialog.
    EnderecosClassificados({});
    TdmPedix& dm = dmPedix();
    // The helper gave the header delivery type 6. That type may not stand beside others, so all
    // six items get it too; otherwise the save would be refused before the dialog.
    TodosItens({{"TIPENT", T("6")}});
    TIniFile(ini).WriteString("Mensagem", "MensagemVendedor", "Boas vendas!");
    const std::string nsu = Nsu();
    auto dialogo = Dialogo(1);
    s->btnOkClick();

    EXPECT_EQ(Dialogos, 1);
    EXPECT_EQ(s->OpcaoSalvar, 1);
    EXPECT_EQ(Orc("FLGEST || '/' || TIPPED || '/' || PREDAV"), "A/O/D");
    EXPECT_EQ(Orc("TO_CHAR(DATVAL, 'YYYYMMDD')"), FormatDateTime("yyyymmdd", Hoje(10)));
    const std::string codseq = Orc("CODSEQ");
    // The stored number equals the counter and the counter differs from its value before the save.
    // Had the counter moved on again after the number was stored, the two would no longer match.
    EXPECT_EQ(codseq, Texto("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'NSU'"));
    EXPECT_NE(Nsu(), nsu);
    // The two requests queued by the address rules become two rows once the dialog has answered 1.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_AUT WHERE NUMPED = '00000012' AND TIPPED = 'O'"), "2");
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(s->Impressoes, std::vector<std::string>{"modo 1 tipo 0 A"});
    ASSERT_FALSE(Mensagens.empty());
    EXPECT_EQ(Mensagens.back(), "Aviso: Boas vendas!");

    // A second conclusion keeps the number; the screen's copy of the version follows the stored one.
    Mensagens.clear();
    // The flag is raised again and the header read afresh, so the second run starts like the first
    // except that CODSEQ is filled. The DAV must keep that number and the counter must stand
    // still, which the next two checks cover separately.
    s->NsuPendente = true;
    dm.AbreQueryPedido("001", "O", "00000012");
    s->btnOkClick();
    EXPECT_EQ(Orc("CODSEQ"), codseq);
    EXPECT_EQ(Nsu(), codseq);
    // SIGNAT is the row's version. If the screen kept the old one after its own save, its next
    // write could be taken for a conflict with another workstation.
    EXPECT_EQ(H().FieldByName("SIGNAT").AsString(), Orc("SIGNAT"));
    EXPECT_EQ(Mensagens.back(), "Aviso: Boas vendas!");

    // A refusal shows no seller message.
    Mensagens.clear();
    Controle<TMappedComboBox>(*s, "cbTipOrc").SetValue("S");
    s->btnOkClick();
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: Não é permitido editar uma Ordem de Serviço."});

    // The DAV screen after the conclusion, for anyone to look at.
    s->resize(1200, 800);
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    // The folder must exist, because saving a pixmap does not create it. grab() renders the widget
    // without it being shown, which suits an offscreen run.
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(s->grab().save(QString::fromStdString((pasta / "pedix_conclusao.png").string())));
}

TEST_F(SalvarPedix, AnotherScreenAnswersTheSaveInTheWindowsPlace) {
    korvel::test::TTelaPedixRegistrada outra;
    s->UsaTela(&outra);
    // were the window's dialog asked, it would send the save back
    auto dialogo = Dialogo(2);

    // A refusal brings its page and field forward there, and its text is told there.
    s->Precos.ExigeQuantidadeGravacao = true;
    Controle<QLineEdit>(*s, "DBTOTQTDITE").clear();
    s->btnOkClick();
    // The order counts: Destino is asked for first and Outros last, so Outros is the page the user
    // is left on.
    EXPECT_EQ(outra.Paginas, (std::vector<TPaginaPedix>{TPaginaPedix::Destino, TPaginaPedix::Outros}));
    EXPECT_EQ(outra.Campos, std::vector<TCampoPedix>{TCampoPedix::QuantidadeTotal});
    EXPECT_EQ(outra.Avisos, std::vector<std::string>{"Informe a quantidade total de itens do Orçamento."});
    // The quantity rule refuses before the authorisation is asked for. The window's own boxes must
    // stay silent as well, since the other screen has already told the text.
    EXPECT_TRUE(outra.Pedidos.empty());
    EXPECT_TRUE(Mensagens.empty());

    // Its authorisation decides the save: concluded with the items reserved, without the window's dialog.
    s->Precos.ExigeQuantidadeGravacao = false;
    // A fresh recorder keeps the page, field and warning of the refusal out of these checks. The
    // screen is handed over by address, so it has to outlive its use and is taken back before the
    // test ends.
    korvel::test::TTelaPedixRegistrada aceita;
    aceita.Resposta.Resultado = 1;
    aceita.Resposta.ReservaSolicitada = true;
    s->UsaTela(&aceita);
    const char* const itens = "SELECT STRING_AGG(NUMITE || FLGEST, ' ' ORDER BY NUMITE) FROM KV_IOR"
                              " WHERE NUMPED = '00000012' AND TIPPED = 'O'";
    EXPECT_EQ(Texto(itens), "1R 2R 3R 4C 5A 6A");
    s->btnOkClick();
    EXPECT_EQ(Dialogos, 0);
    ASSERT_EQ(aceita.Pedidos.size(), 1u);
    EXPECT_TRUE(aceita.Pedidos[0].PodeGravar);
    EXPECT_FALSE(aceita.Pedidos[0].NovoPedido);
    EXPECT_EQ(Orc("FLGEST"), "A");
    // Compared with the list before the save, the open items 5 and 6 go from A to R. Items 1 to 3
    // were reserved already, and item 4 stays cancelled: a reservation request does not bring a
    // cancelled item back.
    EXPECT_EQ(Texto(itens), "1R 2R 3R 4C 5R 6R");
    EXPECT_TRUE(Mensagens.empty());

    // Given back, the window answers again.
    s->UsaTela(nullptr);
    EXPECT_EQ(&s->Tela(), static_cast<TTelaPedix*>(s));
}

TEST_F(SalvarPedix, AnotherScreenAnswersTheLostSaleDialog) {
    Define(H(), {{"APRCLI", T("2")}, {"CODVPE", Variant(2)}, {"MSGVPE", T("Achou caro")}});
    H().Post();
    // were the window's dialogs asked, the save would go back
    auto dialogo = Dialogo(2);
    korvel::test::TTelaPedixRegistrada outra;
    outra.Resposta.Resultado = 1;
    s->UsaTela(&outra);
    // The state is read before the first run, so the comparison after it shows that the header
    // kept what it had, whatever that was.
    const std::string estado = Orc("FLGEST");

    // Its lost-sale dialog not confirmed: the save ends silently, nothing written.
    s->btnOkClick();
    EXPECT_EQ(VendasPerdidas, 0);
    EXPECT_EQ(Dialogos, 0);
    // The authorisation was already asked for when the lost-sale dialog turned the save down, so
    // that dialog comes second. A run that ends there must still write nothing.
    EXPECT_EQ(outra.Pedidos.size(), 1u);
    EXPECT_TRUE(outra.Avisos.empty());
    EXPECT_TRUE(Mensagens.empty());
    EXPECT_EQ(Orc("FLGEST"), estado);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_VPE WHERE NUMPED = '00000012'"), "0");

    // Confirmed: the DAV is saved with its lost-sale rows, the window's dialog never shown.
    outra.VendaPerdida = true;
    s->btnOkClick();
    EXPECT_EQ(VendasPerdidas, 0);
    EXPECT_EQ(Dialogos, 0);
    EXPECT_EQ(Orc("FLGEST"), "A");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_VPE WHERE FILPED = '001' AND TIPPED = 'O' AND NUMPED = '00000012'"), "6");
    s->UsaTela(nullptr);
}

TEST_F(SalvarPedix, GivingUpCancelsTheOpenItemsPrintsAndRecordsTheLostSale) {
    ItensConhecidos();
    Define(H(), {{"CODVPE", Variant(1)}});
    H().Post();
    auto dialogo = Dialogo(3);
    s->btnOkClick();
    EXPECT_EQ(Orc("FLGEST"), "X");
    // Items 2 and 6 were cancelled and item 3 is invoiced; every other one is given up.
    EXPECT_EQ(Texto("SELECT STRING_AGG(NUMITE || FLGEST || COALESCE(DUMMY, '-'), ' ' ORDER BY NUMITE) FROM KV_IOR"
                    " WHERE NUMPED = '00000012' AND TIPPED = 'O'"),
              "1CB 2C- 3E- 4CB 5CB 6C-");
    // The dialog is counted here although no KV_VPE row is expected further down. Giving up asks
    // for the reason but, unlike the customer's refusal, writes no row per item.
    EXPECT_EQ(VendasPerdidas, 1);
    // The X shows that the print runs after the header has been given up. With the order reversed
    // the entry would end in the earlier state.
    EXPECT_EQ(s->Impressoes, std::vector<std::string>{"modo 1 tipo 0 X"});
    ASSERT_FALSE(Mensagens.empty());
    EXPECT_EQ(Mensagens.back(), "Informação: Desistência registrada com sucesso.");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_VPE WHERE NUMPED = '00000012'"), "0");
}

TEST_F(SalvarPedix, CustomerRefusalWritesOneLostSaleRowPerItem) {
    Define(H(), {{"APRCLI", T("2")}, {"CODVPE", Variant(2)}, {"MSGVPE", T("Achou caro")}});
    H().Post();
    auto dialogo = Dialogo(1);
    s->btnOkClick();
    EXPECT_EQ(VendasPerdidas, 1);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_VPE WHERE FILPED = '001' AND TIPPED = 'O' AND NUMPED = '00000012'"), "6");
    // The rows differ only in product and quantity.
    EXPECT_EQ(Texto("SELECT COUNT(DISTINCT (CODFIL, FILPED, TIPPED, NUMPED, FILCLI, CODCLI, FILVDD, CODVDD, CODVPE,"
                    " OBSERV)) || '/' || MIN(CODVPE) FROM KV_VPE WHERE NUMPED = '00000012'"),
              "1/" + Orc("CODVPE"));
    // Both sides count distinct combinations of product, colour, size and quantity. If the items'
    // quantities were not carried into QTDPER, or one product were written for all of them, the
    // counts would differ.
    EXPECT_EQ(Texto("SELECT COUNT(DISTINCT (FILMAT, CODMAT, CODCOR, CODTAM, QTDPER)) FROM KV_VPE"
                    " WHERE NUMPED = '00000012'"),
              Texto("SELECT COUNT(DISTINCT (FILMAT, CODMAT, CODCOR, CODTAM, QTDITE)) FROM KV_IOR"
                    " WHERE NUMPED = '00000012' AND TIPPED = 'O'"));

    // The lost-sale dialog not confirmed ends the run silently.
    Mensagens.clear();
    // The DAV has already been saved once, so the earlier print and messages are cleared and what
    // remains belongs to this run. The authorisation still answers 1; only the reason dialog now
    // says no.
    VendaPerdidaOk = false;
    s->Impressoes.clear();
    s->btnOkClick();
    EXPECT_TRUE(s->Impressoes.empty());
    EXPECT_TRUE(Mensagens.empty()) << Mensagens.front();
}

TEST_F(SalvarPedix, AbandonedDialogOpenedServiceOrderAndRefusedItemWriteLeaveTheDatabaseAsItWas) {
    const std::string antes = DumpDados();
    {
        auto dialogo = Dialogo(2);
        s->btnOkClick();
        EXPECT_EQ(Dialogos, 1);
        EXPECT_TRUE(Mensagens.empty());
    }
    // The dumps are compared inside EXPECT_TRUE because EXPECT_EQ would print both in full on a
    // failure.
    EXPECT_TRUE(DumpDados() == antes);
    {
        auto dialogo = Dialogo(1);
        Controle<TMappedComboBox>(*s, "cbTipOrc").SetValue("S");
        s->btnOkClick();
        EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: Não é permitido editar uma Ordem de Serviço."});
        // The count is still the 1 of the first block: a service order is refused before the
        // authorisation dialog opens.
        EXPECT_EQ(Dialogos, 1);
        Controle<TMappedComboBox>(*s, "cbTipOrc").SetValue("O");
    }
    EXPECT_TRUE(DumpDados() == antes);
    EXPECT_TRUE(s->Impressoes.empty());

    // Another workstation moved item 1 on: its write is refused, and so is the conclusion.
    Mensagens.clear();
    {
        // The change is made over a connection of its own, as another workstation would make it.
        // The screen's copy of item 1 is not read again and keeps the version it had.
        TDbConnection outra;
        outra.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(outra, db);
        outra.ExecSQL("UPDATE KV_IOR SET SIGNAT = SIGNAT WHERE NUMPED = '00000012' AND NUMITE = 1");
    }
    // The reference is taken after the other connection's update, so that change is not held
    // against the save.
    const std::string depois = DumpDados();
    auto dialogo = Dialogo(1);
    s->btnOkClick();
    EXPECT_TRUE(Mostrou("Erro ao persistir item:1.")) << Mensagens.front();
    EXPECT_TRUE(DumpDados() == depois);
    // The save draws its number within the same transaction as its writes. The refused item undoes
    // both, so CODSEQ stays empty and the equal dumps show the counter where it was.
    EXPECT_EQ(Orc("COALESCE(CODSEQ, '<vazio>')"), "<vazio>");
    EXPECT_TRUE(s->Impressoes.empty());
    EXPECT_FALSE(dmGeral().Db.InTransaction());
}

// The price-table rule reads the field's own visible flag, so it answers alike whether or not the form is on
// screen.
TEST_F(SalvarPedix, EmptyPriceTableIsRefusedOnlyWhileItsFieldIsVisible) {
    // The form is not shown, so isVisible() would be false for its children too. A rule built on
    // it would let the empty price table through in the first case, which expects a refusal.
    ASSERT_FALSE(s->isVisible());
    auto dialogo = Dialogo(2);
    struct TCaso {
        bool Escondido;
        bool Recusa;
    } casos[] = {{false, true}, {true, false}};
    for (const TCaso& c : casos) {
        Mensagens.clear();
        // The empty selection is set again on each pass, so the two cases differ in the hidden
        // flag and in nothing else. The dialog's answer 2 keeps the second pass from meeting a DAV
        // the first one saved.
        Controle<QComboBox>(*s, "cb_TabPre").setCurrentIndex(-1);
        Controle<QComboBox>(*s, "cb_TabPre").setHidden(c.Escondido);
        s->GravaOrcamento();
        EXPECT_EQ(Mostrou("Informe a Tabela de Preços."), c.Recusa) << c.Escondido;
    }
    Controle<QComboBox>(*s, "cb_TabPre").setHidden(false);
}

TEST_F(SalvarPedix, HeaderDeliveryTypeFollowsItemsWhenAllAgree) {
    struct TCaso {
        const char* Itens[6];
        const char* Esperado;
    };
    // With six times 3 or six times 0 the header takes the common type. The mixed row 0, 3, 0, 1,
    // 0, 0 has no common type and the header must read 2.
    const TCaso casos[] = {
        {{"3", "3", "3", "3", "3", "3"}, "3"},
        {{"0", "0", "0", "0", "0", "0"}, "0"},
        {{"0", "3", "0", "1", "0", "0"}, "2"},
    };
    auto dialogo = Dialogo(2);
    for (const TCaso& c : casos) {
        // The header starts each case at 2, so the 3 and the 0 of the first two cases can only
        // come from the save.
        Define(H(), {{"TIPENT", T("2")}});
        H().Post();
        for (int n = 1; n <= 6; ++n)
            korvel::test::Item(n, {{"TIPENT", T(c.Itens[n - 1])}});
        s->GravaOrcamento();
        EXPECT_EQ(H().FieldByName("TIPENT").AsString(), c.Esperado) << c.Itens[3];
    }
    // A quote-only item beside another type.
    Mensagens.clear();
    // Items 2 to 6 still carry the types of the last table row, so a single 6 on item 1 is enough
    // for a forbidden mix.
    korvel::test::Item(1, {{"TIPENT", T("6")}});
    s->GravaOrcamento();
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: O tipo de entrega deve ser exclusivamente \"Não entrega "
                                                  "(Apenas orçamento)\" ou demais tipos de entrega!"});
    // A coupon-series DAV with a future delivery.
    Mensagens.clear();
    // Setting all items to 1 also removes the 6 from item 1; otherwise the earlier refusal would
    // answer in place of the series rule.
    TodosItens({{"TIPENT", T("1")}});
    korvel::test::Item(4, {{"TIPENT", T("5")}});
    Define(H(), {{"CODSER", T("CF")}});
    H().Post();
    s->GravaOrcamento();
    ASSERT_EQ(Mensagens.size(), 1u);
    EXPECT_THAT(Mensagens[0], HasSubstr("Aviso: Série: \"CF/CF-e/SAT\" inválida para os seguintes tipos de entrega:"));
    EXPECT_THAT(Mensagens[0], HasSubstr("Venda >>> Checkout >>> Geral (guia Opções)"));
    // The three table cases reached the dialog. The mixed types and the coupon series were refused
    // before it.
    EXPECT_EQ(Dialogos, 3);

    // A wholesale table for a person.
    Mensagens.clear();
    // The series is cleared so that its rule does not answer first. The update of varejo to 1
    // below then turns back the 2 that SetUp stored to keep this refusal out of the other tests.
    Define(H(), {{"CODSER", Variant::Null()}, {"CODCLI", T("000100")}});
    H().Post();
    Exec("UPDATE kv_tpr SET varejo = 1 WHERE codfil = '001' AND codpre = 1");
    Mensagens.clear();
    s->GravaOrcamento();
    ASSERT_FALSE(Mensagens.empty());
    EXPECT_EQ(Mensagens.back(), "Aviso: Tabela de atacado não pode ser utilizada para pessoa física.");
}

TEST_F(SalvarPedix, SupplierPurchaseOfApprovedTelesaleGoesToTheBackOfficeRoutines) {
    Define(H(), {{"TELEVE", T("T")}, {"APROVA", T("A")}});
    H().Post();
    // The item is already linked to an order, and its quantity goes from 3 to 4. That increase is
    // what the first save must refuse, before a routine is called.
    korvel::test::Item(4, {{"TIPENT", T("7")},
                           {"FLGENC", T("T")},
                           {"OLD_FLGENC", T("T")},
                           {"OLD_QTDITE", Variant(3.0)},
                           {"QTDITE", Variant(4.0)},
                           {"TEM_PEDIDO", T("T")}});
    auto dialogo = Dialogo(1);
    s->GravaOrcamento();
    EXPECT_EQ(Mensagens, std::vector<std::string>{
                             "Aviso: O item 4 não pode ter a quantidade aumentada porque está vinculado a um pedido."});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM DEV_ENCOMENDA_CHAMADA"), "0");

    Mensagens.clear();
    // 2.5 is below the old quantity of 3, so the same linked item may now be saved.
    korvel::test::Item(4, {{"QTDITE", Variant(2.5)}});
    s->GravaOrcamento();
    EXPECT_TRUE(Mensagens.empty()) << Mensagens.front();
    // Each call is flattened to the routine, branch, DAV key and item, in call order. 001, 001, O
    // and 00000012 join to 001001O00000012. The first call carries no quantity, so COALESCE adds
    // nothing; the second carries 2.5 with four decimals.
    EXPECT_EQ(Texto("SELECT STRING_AGG(ROTINA || ' ' || CODFIL || FILPED || TIPPED || NUMPED || ' ' || NUMITE ||"
                    " COALESCE(' ' || QTDITE, ''), ', ' ORDER BY SEQUEN) FROM DEV_ENCOMENDA_CHAMADA"),
              "PROCESSA_ENCOMENDA 001001O00000012 4, ALTERA_ENCOMENDA_PEDIDO 001001O00000012 4 2.5000");
}

TEST_F(SalvarPedix, SaveCommandModes) {
    auto dialogo = Dialogo(1);
    // No save permission at all: F12 only prints, and the DAV is valid and approved.
    s->OpcaoSalvar = 0;
    // With no operation allowed, the plain save command falls back to the print. The dialog count
    // of 0 and mode 0 in the print entry show that nothing was saved on the way.
    Sessao().OperacoesDisponiveis.clear();
    s->btnOkClick();
    EXPECT_EQ(Dialogos, 0);
    EXPECT_EQ(s->Impressoes, std::vector<std::string>{"modo 0 tipo 0 A"});

    // The tint print without tints saves as "Salva DAV".
    Sessao().OperacoesDisponiveis = "O,S,P,";
    s->Impressoes.clear();
    TRBMenuItem* tinta = nullptr;
    // The entry is looked up by Name and taken from the menu itself, so the command receives the
    // real item. The ASSERT below stops the test if the menu no longer has it.
    for (int i = 0; i < Controle<TRBPopupMenu>(*s, "PopupMenuPrincipal").Items().Count(); ++i)
        if (Controle<TRBPopupMenu>(*s, "PopupMenuPrincipal").Items().Items(i).Name == "MenuItemImprimeOrdemTingimento")
            tinta = &Controle<TRBPopupMenu>(*s, "PopupMenuPrincipal").Items().Items(i);
    ASSERT_TRUE(tinta);
    s->btnOkClick(tinta);
    EXPECT_EQ(Dialogos, 1);
    EXPECT_EQ(s->Impressoes, std::vector<std::string>{"modo 1 tipo 0 A"});
    EXPECT_EQ(s->OpcaoSalvar, 1);

    // A menu item the command does not know.
    Mensagens.clear();
    TRBMenuItem estranho;
    estranho.Name = "MenuItemOutro";
    s->btnOkClick(&estranho);
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Erro: Opção de menu não encontrada."});
    // An unknown entry is refused before the mode changes, so the 1 of the previous command is
    // still there.
    EXPECT_EQ(s->OpcaoSalvar, 1);
}

TEST_F(SalvarPedix, PersonalisedReportsNeedThePreferenceAndWhereTheRulesApplyTheirSignature) {
    const std::filesystem::path pasta = std::filesystem::path(TempDirectory()) / "i60_relatorios";
    // A run that stopped at an ASSERT never reaches the removal at the end, so leftovers are
    // cleared first. An old signature file would spoil the case that expects none.
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta / "ORCAMENT");
    const std::string relatorio = (pasta / "ORCAMENT" / "MeuDAV.RTM").string();
    std::ofstream(relatorio) << "modelo 1";
    Exec("UPDATE kv_cfg SET rbpath = '" + pasta.string() + "'");
    // The configuration row was read before rbpath was changed, so it is read again for the screen
    // to find the folder.
    dmPedix().qr_CFG.Close();
    dmPedix().qr_CFG.Open();
    // Adds a report entry under the named menu item, as the screen's generated entries are marked.
    // The path comes from rbpath, ORCAMENT, the caption without its & and the extension: "Meu&DAV"
    // and ".RTM" give ORCAMENT/MeuDAV.RTM. A parent that is not in the menu gives nullptr.
    const auto entrada = [&](const char* pai) {
        TRBMenuItem& raiz = Controle<TRBPopupMenu>(*s, "PopupMenuPrincipal").Items();
        for (int i = 0; i < raiz.Count(); ++i)
            if (raiz.Items(i).Name == pai) {
                TRBMenuItem& e = raiz.Items(i).Add("rb" + std::to_string(raiz.Items(i).Count()), "Meu&DAV");
                e.Tag = TRBMenuItem::TagGerado;
                e.Extensao = ".RTM";
                return &e;
            }
        return static_cast<TRBMenuItem*>(nullptr);
    };
    auto dialogo = Dialogo(1);
    // Preference off and fiscal-printer rules on is the strictest combination. Mode 14 has to pass
    // under it, while mode 10 is stopped by the preference first.
    DefineConfig("Config", "DavConfiguravel", false);
    Sessao().ExigePaf = true;

    // Save and send (mode 14): neither the preference nor a signature file.
    s->btnOkClick(entrada("MenuItemSalvareEnviarDAV"));
    EXPECT_EQ(s->OpcaoSalvar, 14);
    EXPECT_EQ(s->CaminhoRelatorioPersonalizado, relatorio);
    EXPECT_EQ(Dialogos, 1);
    EXPECT_EQ(s->Impressoes, std::vector<std::string>{"modo 14 tipo 1 A"});

    // Save and print (mode 10): the preference off stops.
    Mensagens.clear();
    TRBMenuItem* imprime = entrada("MenuItemSalvaDAVImprime");
    s->btnOkClick(imprime);
    ASSERT_EQ(Mensagens.size(), 1u);
    EXPECT_THAT(Mensagens[0], HasSubstr("Informação: Personalização de DAV não fiscal está desativada."));
    EXPECT_EQ(Dialogos, 1);

    // Without the signature file: refused only under the fiscal-printer rules.
    DefineConfig("Config", "DavConfiguravel", true);
    Mensagens.clear();
    s->btnOkClick(imprime);
    ASSERT_EQ(Mensagens.size(), 1u);
    EXPECT_THAT(Mensagens[0], HasSubstr("Aviso: Para utilizar a impressão de DAV personalizado é necessário"));
    EXPECT_EQ(Dialogos, 1);
    // The report still has no signature file; only the rule is switched off. The dialog count
    // going from 1 to 2 shows that the save now gets through.
    Sessao().ExigePaf = false;
    s->btnOkClick(imprime);
    EXPECT_EQ(Dialogos, 2);
    EXPECT_EQ(s->CaminhoRelatorioPersonalizado, relatorio);

    // A signed report that was changed afterwards.
    Sessao().ExigePaf = true;
    // The signature sits beside the report under the same name, so MeuDAV.RTM gives MeuDAV.ass. An
    // empty string from AdicionaRegistroASS means that it was written.
    const std::string assinatura = ChangeFileExt(relatorio, ".ass");
    ASSERT_EQ(AdicionaRegistroASS(1, HashConexao(1, 0), relatorio, assinatura), "");
    Mensagens.clear();
    s->btnOkClick(imprime);
    EXPECT_EQ(Dialogos, 3);
    // Appending changes the report's content while the signature file stays as it was, so the two
    // no longer agree. The dialog count must remain 3.
    std::ofstream(relatorio, std::ios::app) << " alterado";
    Mensagens.clear();
    s->btnOkClick(imprime);
    ASSERT_EQ(Mensagens.size(), 1u);
    EXPECT_THAT(Mensagens[0], HasSubstr("Informação: Arquivo de assinatura não confere com o relatório selecionado."));
    EXPECT_EQ(Dialogos, 3);
    std::filesystem::remove_all(pasta);
}

TEST_F(SalvarPedix, PrintOnlyPathNeedsAValidApprovedDav) {
    // Expired and open: refused; the same DAV invoiced prints.
    Define(H(), {{"DATVAL", Variant(TDateTime(Hoje(-1)))}});
    H().Post();
    s->SomenteImpressao(false);
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Atenção: Este orçamento passou do prazo de validade.\r\nNão é "
                                                  "permitido utilizar a opção \"Somente Imprimir DAV\""});
    EXPECT_TRUE(s->Impressoes.empty());
    // DATVAL is still yesterday. Only the state changes to E, so the print that follows shows that
    // the expiry rule does not hold for an invoiced DAV.
    Define(H(), {{"FLGEST", T("E")}});
    H().Post();
    s->SomenteImpressao(false);
    EXPECT_EQ(s->Impressoes, std::vector<std::string>{"modo 0 tipo 0 E"});

    // Pending requests: "Em aprovação" and no print.
    s->Impressoes.clear();
    Mensagens.clear();
    // State A and a date three days ahead undo the two changes above. Without them the DAV would
    // be judged by its expiry or its invoiced state and not by its pending requests.
    EnderecosClassificados({{"FLGEST", T("A")}, {"DATVAL", Variant(TDateTime(Hoje(3)))}});
    s->SomenteImpressao(false);
    // SetUp stored A as the approval. The E was set by the print-only path itself, which runs the
    // checks before it looks at the approval.
    EXPECT_EQ(H().FieldByName("APROVA").AsString(), "E");
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: Necessário pedido estar \"Aprovado\" para utilizar a opção "
                                                  "\"Somente Imprimir DAV\"."});
    EXPECT_TRUE(s->Impressoes.empty());
}

TEST_F(SalvarPedix, RemoteApprovalDisablesTheScreenOnEveryPath) {
    std::vector<bool> habilitada;
    TModalDialogScope janela([&](QDialog& d) -> int {
        auto* remota = dynamic_cast<TfrmAutorizacaoRemota*>(&d);
        if (!remota)
            return QDialog::Rejected;
        // The flag is recorded while the dialog is open, the one moment at which the screen must
        // be disabled.
        habilitada.push_back(s->isEnabled());
        EXPECT_EQ(remota->CodFil + remota->TipPed + remota->NumPed, "001O00000012");
        // Leaving by an exception is the hard case: a plain line after the dialog call would be
        // skipped. The screen must be enabled again all the same, and the exception must still
        // reach the caller.
        throw Exception("falha da janela");
    });
    EXPECT_THROW(s->AbreAutorizacaoRemota("001", "O", "00000012"), Exception);
    EXPECT_EQ(habilitada, std::vector<bool>{false});
    EXPECT_TRUE(s->isEnabled());
}

TEST_F(SalvarPedix, KitButtonObservationTabAndLookUps) {
    // A plain product is no kit: the warning, and no window.
    korvel::test::TVigiaModal<TfrmDetKit> vigia({});
    s->btnDETKITClick();
    // Queued events are run first, so a kit window opened with a delay would still be counted by
    // the check below.
    QApplication::processEvents();
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: Produto não é um Kit!"});
    EXPECT_EQ(vigia.Vistos, 0);
    EXPECT_FALSE(dmPedix().qr_KITXGRA.Active());

    // The observation tab in front when the screen closes comes back; a fresh workstation shows the first.
    TIniFile(ini).DeleteKey("CONFIG", "observacaoPadrao");
    // The tab is moved to 2 before loading, so the 0 must come from the missing key and not from
    // where the tab already stood.
    Controle<QTabWidget>(*s, "pcObservacoes").setCurrentIndex(2);
    s->CarregaObservacaoPadrao();
    EXPECT_EQ(Controle<QTabWidget>(*s, "pcObservacoes").currentIndex(), 0);
    Controle<QTabWidget>(*s, "pcObservacoes").setCurrentIndex(2);
    s->GravaObservacaoPadrao();
    // The saved tab is 2 and the one in front is now 1, so neither the current tab nor the default
    // 0 could pass for the loaded value.
    Controle<QTabWidget>(*s, "pcObservacoes").setCurrentIndex(1);
    s->CarregaObservacaoPadrao();
    EXPECT_EQ(Controle<QTabWidget>(*s, "pcObservacoes").currentIndex(), 2);

    // The total quantity over the items that are not cancelled, the grid kept on its item.
    TDataSet& itens = dmPedix().qr_Item;
    // Only items 1 and 3 are open, so the total is 2 + 1.5 = 3.5. Counting the cancelled item 2 as
    // well would give 6.5.
    const double quantidades[] = {2, 3, 1.5, 0, 0, 0};
    const char* estados[] = {"A", "C", "A", "C", "C", "C"};
    for (int n = 1; n <= 6; ++n)
        korvel::test::Item(n, {{"QTDITE", Variant(quantidades[n - 1])}, {"FLGEST", T(estados[n - 1])}});
    // The cursor stands on item 2, neither the first nor the last row, so a loop that did not
    // restore it would be noticed.
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(2)));
    s->CalculaQuantidadeTotal();
    EXPECT_DOUBLE_EQ(s->TotalQuantidade, 3.5);
    EXPECT_EQ(itens.FieldByName("NUMITE").AsInteger(), 2);

    // The retail kind of a price table: no query without a key, none for a deactivated table.
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    // The marker text shows whether the query was touched: if it is unchanged, the empty key was
    // answered without SQL. The "x" in varejo proves that the result is cleared even then.
    q.SQL().SetText("SELECT 'marca' AS M FROM DUAL");
    std::string varejo = "x";
    s->VerificaVarejo("001", "", varejo);
    EXPECT_EQ(varejo, "");
    EXPECT_EQ(Trim(q.SQL().Text()), "SELECT 'marca' AS M FROM DUAL");
    s->VerificaVarejo("001", "1", varejo);
    EXPECT_EQ(varejo, "2");
    Exec("UPDATE kv_tpr SET signat = -1 WHERE codfil = '001' AND codpre = 1");
    s->VerificaVarejo("001", "1", varejo);
    EXPECT_EQ(varejo, "");
}

} // namespace

namespace {

TEST_F(SalvarPedix, ServiceRowDeletedOnTheScreenIsDeletedOnceBySave) {
    // Item 1 is copied through a temporary table so that every column of kv_ior is filled without
    // naming it. Item, order and service numbers are changed there, before the row goes back as
    // item 7, because item 1 still holds the original key.
    Exec("CREATE TEMP TABLE servico AS SELECT * FROM kv_ior WHERE numped = '00000012' AND tipped = 'O' AND numite = 1");
    Exec("UPDATE servico SET numite = 7, ordite = 7, serite = 1");
    Exec("INSERT INTO kv_ior SELECT * FROM servico");
    s->UsaServicos = true;
    TDbDataSet& srv = dmPedix().qr_Servicos;
    srv.Close();
    srv.ParamByName("CODFIL").SetAsString("001");
    srv.ParamByName("TIPPED").SetAsString("O");
    srv.ParamByName("NUMPED").SetAsString("00000012");
    srv.Open();
    ASSERT_EQ(srv.RecordCount(), 1);
    // The row goes from the data set here, and the save has to carry that deletion to the
    // database. The zero count of item 7 after the command checks it.
    srv.Delete();
    auto dialogo = Dialogo(1);
    s->btnOkClick();
    EXPECT_EQ(Dialogos, 1);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '00000012' AND TIPPED = 'O' AND NUMITE = 7"), "0");
    EXPECT_EQ(s->Impressoes, std::vector<std::string>{"modo 1 tipo 0 A"});
    EXPECT_FALSE(Mostrou("Aviso:")) << Mensagens.front();
}

TEST_F(SalvarPedix, PreSaleTakesOnlyTheCounterDeliveryTypes) {
    Controle<QFrame>(*s, "pnEnt").show();
    TodosItens({{"TIPENT", T("0")}});
    korvel::test::Item(4, {{"TIPENT", T("1")}});
    // The cursor is put on item 1, so finding it on item 4 afterwards shows that the refusal moved
    // it to the offending row.
    dmPedix().qr_Item.First();
    TRBMenuItem preVenda;
    preVenda.Name = "MenuItemSalvaPreVenda";
    auto dialogo = Dialogo(2);
    s->btnOkClick(&preVenda);
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: Para gravar uma Pré-venda informe somente os seguintes tipos "
                                                  "de entrega:\r\n- Cliente Leva\r\n- Retira no Depósito\r\n- Loja "
                                                  "Entrega (Sem Televendas)"});
    EXPECT_EQ(dmPedix().qr_Item.FieldByName("NUMITE").AsInteger(), 4);
    // The refusal comes before the dialog and before the DAV changes kind, so TIPPED is still O.
    EXPECT_EQ(Dialogos, 0);
    EXPECT_EQ(H().FieldByName("TIPPED").AsString(), "O");
}

} // namespace

namespace {

// The demo DAV-OS 00000022, created on the screen, with its task of item 1 changed and a new task asked for.
class SalvarOrdemServico : public SalvarPedix {
protected:
    // The inherited SetUp prepares the session, the price table and DAV 00000012. The screen is
    // then moved to DAV 00000022, whose header, single item and installment must be made
    // acceptable in their turn.
    void SetUp() override {
        SalvarPedix::SetUp();
        Exec("UPDATE kv_cfg SET filprj = '001', seqprj = '7'");
        Exec("DELETE FROM kv_por WHERE numped = '00000022'");
        // The final rows cannot show how often a task was written, so a trigger notes the SEQUEN
        // of each updated kv_wor row. It fires on updates alone, so the insert of the new task is
        // not counted.
        Exec("CREATE TABLE escritas_wor (sequen VARCHAR(10))");
        Exec("CREATE FUNCTION conta_wor() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
             " INSERT INTO escritas_wor VALUES (NEW.sequen); RETURN NEW; END $$");
        Exec("CREATE TRIGGER tg_conta_wor AFTER UPDATE ON kv_wor FOR EACH ROW EXECUTE FUNCTION conta_wor()");
        TdmPedix& dm = dmPedix();
        dm.qr_CFG.Close();
        dm.qr_CFG.Open();
        dm.AbreQueryPedido("001", "S", "00000022");
        // The header that passes the checks for the customer 000100.
        Define(H(), {{"FILCLI", T("001")},
                     {"CODCLI", T("000100")},
                     {"APROVA", T("A")},
                     {"APRCLI", T("1")},
                     {"DATVAL", Variant(TDateTime(Hoje(5)))},
                     {"DATPRI", Variant(TDateTime(Hoje(30)))},
                     {"FILPRE", T("001")},
                     {"CODPRE", Variant(1)},
                     {"TIPENT", T("1")},
                     {"ENDENT", T("0011")},
                     {"ENDCOB", T("0011")},
                     {"ENDFAT", T("0011")},
                     {"EENT_SIGNAT", Variant(2)},
                     {"ECOB_SIGNAT", Variant(2)},
                     {"EFAT_SIGNAT", Variant(2)},
                     {"DATENT", Variant(TDateTime(Hoje(1)))},
                     {"FILCODPLA", T("001000010")},
                     {"FILPGT", T("001")},
                     {"CODPGT", T("000010")},
                     {"QTDPAR", Variant(1)},
                     {"SINAL", Variant(0.0)},
                     {"PLA_PARMIN", Variant(0)},
                     {"PLA_PARMAX", Variant(99)},
                     {"PLA_DE1MIN", Variant(-5.0)},
                     {"PLA_DE1MAX", Variant(5.0)},
                     {"PLA_ENTVLR", T("T")},
                     {"PLA_PRIMIN", Variant(0)},
                     {"PLA_PRIMAX", Variant(1000)}});
        H().Post();
        dm.AbreQueryItens("001", "S", "00000022", "001", "1", "001", "IOR.NUMITE", false);
        dm.AbreQueryTarefas("001", "S", "00000022");
        // A failed ASSERT in SetUp keeps the test body from running, so the changes to item 1
        // below can rely on exactly one item.
        ASSERT_EQ(dm.qr_Item.RecordCount(), 1);
        korvel::test::Item(1, {{"FLGSER", T("E")},
                               {"INSTAR", T("T")},
                               {"TECEQP", T("3")},
                               {"TARPRE", Variant(90)},
                               {"COBRAR", Variant(60)},
                               {"RECEBEU_ENCOMENDA", T("F")}});
        // The installment is the header's own total, read after the post, so the plan adds up to
        // the DAV. The number goes into SQL text and therefore needs a point for decimals whatever
        // the station's locale.
        Exec("INSERT INTO kv_por (codfil, tipped, numped, numpar, datori, datven, vlrpar, jurpar) VALUES"
             " ('001', 'S', '00000022', ' 1', CURRENT_DATE + 30, CURRENT_DATE + 30, " +
             FormatFloat("0.00", H().FieldByName("VLRTOT").AsFloat(), FormatoPontoTeste()) + ", 0)");
        dm.qr_Parcelas.Close();
        s->AbreQueryParcelas();
        s->NovoPedido = true;
        Controle<TMappedComboBox>(*s, "cbTipOrc").SetValue("S");
    }
    // A point for decimals and no thousands separator, so that 1234.5 is written as 1234.50, which
    // SQL reads as one number.
    static TFormatSettings FormatoPontoTeste() {
        TFormatSettings fs;
        fs.DecimalSeparator = '.';
        fs.ThousandSeparator = '\0';
        return fs;
    }
};

TEST_F(SalvarOrdemServico, TasksAreWrittenOnceInTheConclusion) {
    TDataSet& tarefas = dmPedix().qr_Tarefas;
    ASSERT_EQ(tarefas.RecordCount(), 1);
    tarefas.Edit();
    tarefas.FieldByName("DESTAR").SetAsString("Instalação revista");
    tarefas.Post();
    TRBMenuItem ordem;
    ordem.Name = "MenuItemSalvaDAVOS";
    auto dialogo = Dialogo(1);
    s->btnOkClick(&ordem);
    EXPECT_EQ(Dialogos, 1) << (Mensagens.empty() ? std::string() : Mensagens.back());
    // One row is the task the DAV already had, the other is the new one asked for by item 1.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_WOR WHERE NUMPED = '00000022' AND TIPPED = 'S' AND ITEPED = 1"), "2")
        << ::testing::PrintToString(Mensagens);
    EXPECT_EQ(Texto("SELECT DESTAR FROM KV_WOR WHERE SEQUEN = '0000000001'"), "Instalação revista");
    // One logged update means that the changed task was not written again later in the same
    // conclusion.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM escritas_wor WHERE sequen = '0000000001'"), "1");
    // AS+ reads as state A, kind S and a CODSEQ that is filled, so the conclusion of a service
    // order draws its number too.
    EXPECT_EQ(Texto("SELECT FLGEST || TIPPED || NVL2(CODSEQ, '+', '-') FROM KV_ORC WHERE NUMPED = '00000022'"
                    " AND TIPPED = 'S'"),
              "AS+");
}

} // namespace
