// The customer history over the demo customer 001/"    48" on the private cluster, offscreen: the state tree and
// the events query of the kinds, the search's checks, the lazily loaded tabs, the access check and the closing.
#include "sales/customers/Kvfhipar.h"

#include "platform/db/StatementObserver.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TChart.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "sales/shell/uTreeViewKorvel.h"
#include "signing/TCompactFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Fixture of these tests. It loads the demo customer, fixes the session's user, permissions and
// dates, and opens the form. The helpers then call the form's handlers directly, so a test goes
// through partner, kind, search and, where details matter, the row-change timer in the order a
// user would. Checks read the form's datasets and the messages collected by the base fixture.
class HistoricoParceiroDb : public korvel::test::PesquisaBanco {
protected:
    // The session is filled before the form is built, because opening reads from it: the start
    // date comes from PrimeiroDiaMes, and the remembered kind from an ini section whose name ends
    // in the user's nickname, "_frmHistParcANA".
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_historico_parceiro()");
        Sessao().UsuarioApelido = "ANA";
        // With "0" the access check reads the session's own permissions; with "1" it asks somebody
        // to identify himself, which would need a scripted answer.
        Sessao().Config["CONFIG.SENHAOPERACAO"] = "0";
        // Positions count from zero while the permission numbers in the messages count from one:
        // index 146 is permission 147 and index 160 is permission 161. A test switches on the ones
        // it needs.
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        Sessao().Permissoes[0] = true;
        // Becomes the form's start date when it opens, and closing writes the date back here. A
        // search limited to the period therefore starts on 1 November 2026 unless a test changes
        // it.
        Sessao().PrimeiroDiaMes = EncodeDate(2026, 11, 1);
        Sessao().DataInicial = EncodeDate(2026, 12, 19);
        // Clears the current partner, so that the form opens with none; the test of the search's
        // checks relies on this for its first message.
        DefineParceiroAtual("", "");
        tela = std::make_unique<TfrmHistParc>();
        tela->FormShow();
    }
    void TearDown() override {
        // The observers installed by the tests capture locals of the test body by reference. Those
        // locals are gone when this runs, so the observer must be taken off before another
        // statement reaches the database.
        SetStatementObserver(dmGeral().Db, {});
        // The form is destroyed while the session, the services and the base fixture's environment
        // still stand.
        tela.reset();
        korvel::test::LimpaServicosTelas();
        // The session outlives the fixture, so settings left here would reach the next test.
        Sessao().Config.clear();
        PesquisaBanco::TearDown();
    }
    // The partner typed in, a kind chosen as the user does.
    void Parceiro(const char* pCodigo) {
        // Setting the texts stands for typing, and the exit handler is then called by hand. It
        // resolves the partner and pads the code to six characters: "48" becomes "    48". The
        // branch is fixed at 001.
        tela->edParFil->setEditText("001");
        tela->ComboParCod->setText(pCodigo);
        tela->ComboParCodExit();
    }
    void Tipo(const char* pTexto) {
        // findText gives -1 for a text that is not in the list, and the combo is then left without
        // a choice. A misspelt kind thus shows up later as a search that asks for the event. The
        // texts hold accented letters, hence the conversion from UTF-8.
        tela->ComboEvento->setCurrentIndex(tela->ComboEvento->findText(QString::fromUtf8(pTexto)));
        tela->ComboEventoCloseUp();
    }
    // Finds a root by its text, or a child under a root of that text. If a matching root lacks the
    // child, the search goes on with the next root. The result is null when nothing fits, and the
    // callers use it unchecked, so the texts must match the tree exactly.
    QTreeWidgetItem* No(const char* pRaiz, const char* pFilho = nullptr) {
        for (int r = 0; r < tela->Tree->topLevelItemCount(); ++r) {
            QTreeWidgetItem* raiz = tela->Tree->topLevelItem(r);
            if (raiz->text(0) != QString::fromUtf8(pRaiz))
                continue;
            if (!pFilho)
                return raiz;
            for (int c = 0; c < raiz->childCount(); ++c)
                if (raiz->child(c)->text(0) == QString::fromUtf8(pFilho))
                    return raiz->child(c);
        }
        return nullptr;
    }
    // The key of each event row, in the grid's order.
    std::vector<std::string> Chaves() {
        // Joins kind and key with a colon and keeps the key's padding, as in "MAI:    480001". A
        // closed query gives an empty list, just as one without rows does. The walk moves the
        // cursor to the end, so a test that needs a certain row selects it afterwards.
        std::vector<std::string> c;
        TDataSet& e = tela->Dm().DimEventos;
        if (!e.Active())
            return c;
        for (e.First(); !e.Eof(); e.Next())
            c.push_back(e.FieldByName("TIPEVE").AsString() + ":" + e.FieldByName("CHVEVE").AsString());
        return c;
    }
    std::string Sql() { return tela->Dm().DimEventos.SQL().Text(); }

    // Held by pointer so that a test can replace it with a second form and check what a new
    // opening restores.
    std::unique_ptr<TfrmHistParc> tela;
};

// The event of the kind and key (any key when null) made current.
void VaiParaEvento(TfrmHistParc& pTela, const char* pTipo, const char* pChave) {
    // Leaves the cursor on the first match. Tests that need the detail panes call
    // grdEventosRowChanged and the timer's handler afterwards.
    TDataSet& e = pTela.Dm().DimEventos;
    for (e.First(); !e.Eof(); e.Next())
        if (e.FieldByName("TIPEVE").AsString() == pTipo && (!pChave || e.FieldByName("CHVEVE").AsString() == pChave))
            return;
    // FAIL returns from this helper alone: the test is marked as failed but its body carries on,
    // with the cursor past the last row.
    FAIL() << pTipo << ":" << (pChave ? pChave : "");
}

// Reads one field over the whole dataset, trimmed so that padded numbers compare as "1" and not
// with their blanks. The cursor ends behind the last row.
std::vector<std::string> Coluna(TDataSet& pDados, const char* pCampo) {
    std::vector<std::string> v;
    for (pDados.First(); !pDados.Eof(); pDados.Next())
        v.push_back(Trim(pDados.FieldByName(pCampo).AsString()));
    return v;
}

TEST_F(HistoricoParceiroDb, TheSalesStatesOfTheTreeGiveTheirRows) {
    Parceiro("48");
    EXPECT_EQ(tela->Dm().Parceiro.FieldByName("CODCLI").AsString(), "    48");
    EXPECT_FALSE(tela->lb_spc->isHidden());
    Tipo("Vendas");
    ASSERT_EQ(tela->Tree->topLevelItemCount(), 1);
    // the first entry tags the nodes; "Canceladas" unchecked
    tela->TreeEnter();
    // Four states hang under the sales root. Taking this one off leaves three checked, so the
    // group has to produce a condition instead of letting everything through.
    No("Venda", "Canceladas")->setCheckState(0, Qt::Unchecked);
    const auto grupos = tela->FiltrosArvore();
    ASSERT_EQ(grupos.size(), 1u);
    // Each of the three checked nodes adds its code, and repeated codes are kept: 'A' stands twice
    // because two of the nodes share it. Inside an SQL IN list the repetition does no harm.
    EXPECT_EQ(ListaEstados(grupos[0]), "'A','Q','A'");
    tela->btPesquisarClick();
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Chaves(), (std::vector<std::string>{"VEN:0000048001", "VEN:0000048002", "VEN:0000048004"}));
    EXPECT_NE(Sql().find("EVE_VEN.FLGEST IN ('A','Q','A')"), std::string::npos);
    // "Sem Pagto." alone: the open sale whose open instalment neither a card nor a cheque paid
    for (const char* e : {"Em Aberto", "Quitadas"})
        No("Venda", e)->setCheckState(0, Qt::Unchecked);
    tela->btPesquisarClick();
    // The code 'A' alone would also fit other open sales, so this node needs a condition beyond
    // the state: 0000048004, listed by the previous search, drops out here.
    EXPECT_EQ(Chaves(), (std::vector<std::string>{"VEN:0000048001"}));
    // a product shown for another kind changes nothing; choosing a kind again checks every state untagged
    Tipo("Vendas");
    EXPECT_FALSE(tela->ArvoreIdentificada());
    EXPECT_EQ(No("Venda", "Sem Pagto.")->checkState(0), Qt::Checked);
    EXPECT_EQ(No("Venda", "Canceladas")->checkState(0), Qt::Checked);
    EXPECT_EQ(ObtemFilialClienteHistorico(), "001");
    // The chosen partner can also be read outside the form, with the code in its padded form.
    EXPECT_EQ(ObtemCodigoClienteHistorico(), "    48");
}

// Runs each kind through the same steps: choose it, count the roots built, enter the tree, search,
// then compare the query text and the rows. The last part combines two groups in one search.
TEST_F(HistoricoParceiroDb, KindsComposeTheirStateConditions) {
    Parceiro("48");
    struct TCaso {
        const char* Tipo;
        bool Entra;         // the tree entered (tagged)
        int Grupos;         // roots built
        const char* Trecho; // in the query text; empty: no state condition
        std::vector<std::string> Linhas;
    };
    const TCaso casos[] = {
        {"Cadastros", true, 0, "", {"LOG: "}},
        {"E- Mail", true, 0, "", {"MAI:    480001"}},
        {"Todos os Eventos", true, 10, "", {}},
        {"Títulos a Receber",
         true,
         1,
         "EVE_TRC.FLGEST IN ('D','A','Q') AND EVE_TRC.TIPEVE IN ('TRC')",
         {"TRC:0000048001 1 0", "TRC:0000048001 2 0", "TRC:0000048002 1 0", "TRC:0000048004 1 0"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Tipo);
        Tipo(c.Tipo);
        EXPECT_EQ(tela->Tree->topLevelItemCount(), c.Grupos);
        // The marking button makes sense only when there are nodes to mark, so it follows the
        // number of roots.
        EXPECT_EQ(tela->bt_Marca->isEnabled(), c.Grupos > 0);
        if (c.Entra)
            tela->TreeEnter();
        tela->btPesquisarClick();
        EXPECT_TRUE(Textos().empty());
        // Tests the first character: an empty text means that the query must carry no state
        // condition whatever.
        if (*c.Trecho)
            EXPECT_NE(Sql().find(c.Trecho), std::string::npos) << Sql();
        else
            EXPECT_EQ(Sql().find("FLGEST IN"), std::string::npos) << Sql();
        if (!c.Linhas.empty()) {
            auto linhas = Chaves();
            // Sorted because this test is about which rows come, not their order.
            std::sort(linhas.begin(), linhas.end());
            EXPECT_EQ(linhas, c.Linhas);
        } else {
            // An empty list in the table stands for a count instead: the demo customer has 17
            // events over all kinds. Adding an event for this customer to the demo data changes
            // this number.
            EXPECT_EQ(Chaves().size(), 17u);
        }
    }
    // "Financeiros" with two groups with states: the rows of both
    Tipo("Financeiros");
    tela->TreeEnter();
    // Unchecking a root takes out its whole group. The sales group stays with one state off, so
    // groups with and without a full set of checks meet in one query.
    for (const char* g : {"Compra", "Pagar", "Receber"})
        No(g)->setCheckState(0, Qt::Unchecked);
    No("Venda", "Canceladas")->setCheckState(0, Qt::Unchecked);
    tela->btPesquisarClick();
    auto linhas = Chaves();
    std::sort(linhas.begin(), linhas.end());
    // The groups' conditions must be alternatives. Joined by AND they would ask one row to be of
    // two kinds at once, and the result would be empty.
    EXPECT_EQ(linhas,
              (std::vector<std::string>{"CHR:0000048101", "VEN:0000048001", "VEN:0000048002", "VEN:0000048004"}));
}

// Five searches run and the messages are compared at the end. Four are expected, since the third
// search, the one whose empty end date gets filled in, must pass silently.
TEST_F(HistoricoParceiroDb, TheSearchChecksStopIt) {
    // The kind is chosen first so that the missing partner is what stops the first search.
    Tipo("Cadastros");
    tela->btPesquisarClick();
    // no partner; a start after the end; an empty end becomes today
    Parceiro("48");
    tela->CheckBoxPer->setChecked(true);
    tela->DtInicial->SetDate(EncodeDate(2026, 12, 20));
    tela->DtFinal->SetDate(EncodeDate(2026, 12, 10));
    tela->btPesquisarClick();
    // A default TDateTime is the empty date. The search writes today into the field instead of
    // refusing, which the comparison with Date() below confirms.
    tela->DtFinal->SetDate(TDateTime());
    tela->DtInicial->SetDate(EncodeDate(2026, 10, 1));
    tela->btPesquisarClick();
    EXPECT_EQ(tela->DtFinal->Date().Val, Date().Val);
    tela->CheckBoxPer->setChecked(false);
    // a partner without events
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '    49', 'SEM EVENTOS')");
    Parceiro("49");
    tela->btPesquisarClick();
    // a view that is gone
    Parceiro("48");
    // CASCADE is needed because PostgreSQL refuses to drop a view that other views depend on. The
    // events query then fails in the server, not in one of the form's own checks.
    Exec("DROP VIEW TV_EVE_LOG CASCADE");
    tela->btPesquisarClick();
    const auto t = Textos();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], "Informe o parceiro!");
    EXPECT_EQ(t[1], "Data inicial não pode ser maior que a data final!");
    EXPECT_EQ(t[2], "Não há nenhum evento para este parceiro.");
    // rfind with position 0 tests the beginning of the text: the form puts its own line first and
    // the database's error after it.
    EXPECT_EQ(t[3].rfind("Privilégios insuficientes.\n", 0), 0u) << t[3];
    // In lower case, because PostgreSQL folds unquoted names that way and reports the folded name.
    EXPECT_NE(t[3].find("tv_eve_log"), std::string::npos);
    // A failed search must leave nothing printable and must not count the page as loaded, or a
    // later visit would show it as read.
    EXPECT_FALSE(tela->btImpressao->isEnabled());
    EXPECT_FALSE(tela->PaginaCarregada(1));
}

TEST_F(HistoricoParceiroDb, AnEventKindThatIsNoNumberLeavesTheComboEmpty) {
    {
        // The inner block ends this TIniFile before the new form opens the same file. SelEve
        // normally holds the index of the chosen kind, so "x" cannot be turned into one.
        TIniFile ini(ObtemArquivoIni());
        ini.WriteString("_frmHistParcANA", "SelEve", "x");
    }
    tela = std::make_unique<TfrmHistParc>();
    tela->FormShow();
    // Index -1 means no choice. Without a kind there is nothing to build the tree from, and the
    // search stops at its check for the event even though the partner is valid.
    EXPECT_EQ(tela->ComboEvento->currentIndex(), -1);
    EXPECT_EQ(tela->Tree->topLevelItemCount(), 0);
    Parceiro("48");
    tela->btPesquisarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Informe o evento a considerar!"}));
}

// Counts statements through the observer. Changing tabs loads a page that is not marked as loaded;
// a new search clears the marks and reads the page in front again.
TEST_F(HistoricoParceiroDb, ALoadedTabIsNotReadAgainAndANewSearchReloadsTheActiveOne) {
    Parceiro("48");
    Tipo("Cadastros");
    tela->btPesquisarClick();
    ASSERT_TRUE(tela->PaginaCarregada(1));
    int comandos = 0;
    // Installed after the first search, so that its statements are not counted.
    SetStatementObserver(dmGeral().Db, [&comandos](const std::string&) { ++comandos; });
    // the debts tab reads once; back and forth reads nothing more
    tela->PageControl2->setCurrentWidget(tela->pg_Dividas);
    EXPECT_EQ(comandos, 1);
    tela->PageControl2->setCurrentWidget(tela->tsPrinc);
    tela->PageControl2->setCurrentWidget(tela->pg_Dividas);
    tela->PageControl2->setCurrentWidget(tela->tsPrinc);
    EXPECT_EQ(comandos, 1);
    EXPECT_TRUE(tela->PaginaCarregada(4));
    // a new search reloads the active tab only
    tela->btPesquisarClick();
    // The count goes from 1 to 2: one statement for the events and none for the debts. The debts
    // page loses its mark instead and is read on its next visit.
    EXPECT_EQ(comandos, 2);
    EXPECT_TRUE(tela->PaginaCarregada(1));
    EXPECT_FALSE(tela->PaginaCarregada(4));
    // the log row carries the access register
    EXPECT_NE(tela->DBMemoMSGEVE->toPlainText().toStdString().find(
                  " [Usuarios SO: joana.caixa] [Estação: CAIXA01] [Versão da Base de Dados: 412] [Versão do Sistema: "
                  "7.3.2] [Módulo: Vendalo]"),
              std::string::npos);
}

// Checks both sources of the permission. With the setting at "1" the identified user's permission
// string decides, with "0" the session's list does. In both, index 31 is the one that counts.
TEST_F(HistoricoParceiroDb, TheOperationPasswordSettingDecidesWhoIsAsked) {
    Parceiro("48");
    Tipo("Cadastros");
    std::string permissoes;
    int pedidos = 0;
    // Stands in for the identification dialog. It captures by reference, so changing the string
    // between two calls changes the answer, and the counter shows whether anyone was asked.
    korvel::test::RespondeIdentificacao([&](std::string& f, std::string& c, std::string& p, bool) {
        ++pedidos;
        f = "001";
        c = "000007";
        p = permissoes;
        return 0;
    });
    Sessao().Config["CONFIG.SENHAOPERACAO"] = "1";
    // Forty times 'N' refuses; changing index 31 to 'S' is enough to be let in.
    permissoes = std::string(40, 'N');
    EXPECT_FALSE(tela->VerificaPermissaoCliente());
    permissoes[31] = 'S';
    EXPECT_TRUE(tela->VerificaPermissaoCliente());
    EXPECT_EQ(pedidos, 2);
    Sessao().Config["CONFIG.SENHAOPERACAO"] = "0";
    // Index 0, switched on by the fixture, is taken away first, so that the change at index 31
    // below decides alone.
    Sessao().Permissoes[0] = false;
    EXPECT_FALSE(tela->VerificaPermissaoCliente());
    Sessao().Permissoes[31] = true;
    EXPECT_TRUE(tela->VerificaPermissaoCliente());
    // Still two requests: the checks against the session asked nobody.
    EXPECT_EQ(pedidos, 2);
    // One refusal in each mode gives the same message twice.
    EXPECT_EQ(Textos(), (std::vector<std::string>(2, "Usuário não tem permissão para acessar as informações dos "
                                                     "clientes!")));
}

// Opens the views with LIMIT 0. No row is read, but the server still has to resolve the view and
// its columns, so a missing or renamed one raises an error here.
TEST_F(HistoricoParceiroDb, EveryEventViewOpens) {
    TDbQuery q(&dmGeral().Db);
    // The catalogue holds the folded lower-case names, so the pattern has to be in lower case too.
    q.SQL().Add("SELECT viewname FROM pg_views WHERE viewname LIKE 'tv_eve%' ORDER BY 1");
    q.Open();
    int visoes = 0;
    for (; !q.Eof(); q.Next(), ++visoes) {
        TDbQuery v(&dmGeral().Db);
        // The columns are named one by one because the event views have to share them; SELECT *
        // would open even with one missing.
        v.SQL().Add("SELECT TIPEVE, DESEVE, CODFIL, EVE_ID, DATOPE, SITEVE, FILUSU, CODUSU, FILCLI, CODCLI, CHVEVE, "
                    "VLREVE, FLGEST, MSGEVE, COREVE, DATVEN, PAGAME, DESPGT FROM " +
                    q.FieldByName("viewname").AsString() + " LIMIT 0");
        EXPECT_NO_THROW(v.Open()) << q.FieldByName("viewname").AsString();
    }
    // The other direction: the names in the program's table of kinds must exist as views once TV_
    // is put in front.
    for (const TTipoEvento& t : TiposEvento()) {
        TDbQuery v(&dmGeral().Db);
        v.SQL().Add(std::string("SELECT * FROM TV_") + t.Visao + " LIMIT 0");
        EXPECT_NO_THROW(v.Open()) << t.Visao;
    }
    // Guards the first loop, which would pass without checking anything if the pattern matched no
    // view.
    EXPECT_GE(visoes, 29);
}

TEST_F(HistoricoParceiroDb, ClosingDeletesTheCopiesKeepsThePeriodAndRewritesTheSection) {
    Parceiro("48");
    Tipo("Cadastros");
    tela->DtInicial->SetDate(EncodeDate(2026, 10, 5));
    const std::string copia = ambiente.Pasta() + "/anexo.pdf";
    std::ofstream(copia) << "x";
    // Registers the file as one of the form's temporary copies, which is what makes closing delete
    // it.
    tela->ArquivosTemporarios().Add(copia);
    {
        TIniFile ini(ObtemArquivoIni());
        // A key the form does not write. It must be gone afterwards, which shows that the section
        // is replaced and not merely added to.
        ini.WriteString("_frmHistParcANA", "Velha", "1");
    }
    tela->FormClose();
    EXPECT_FALSE(std::filesystem::exists(copia));
    EXPECT_EQ(Sessao().PrimeiroDiaMes.Val, EncodeDate(2026, 10, 5).Val);
    TIniFile ini(ObtemArquivoIni());
    TStringList chaves;
    ini.ReadSection("_frmHistParcANA", chaves);
    // Exactly the eight keys below, in this order. A ninth would be the old key still standing.
    ASSERT_EQ(chaves.Count(), 8);
    const char* esperadas[] = {"SelEve",      "pn_EventosTop", "pn_ItensTop",  "pn_ParcelasTop",
                               "pn_EventosH", "pn_ItensH",     "pn_ParcelasH", "ComboOrdena"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(chaves[i], esperadas[i]);
    // The index of "Cadastros" in the combo, stored as text; reopening turns it back into the
    // choice.
    EXPECT_EQ(ini.ReadString("_frmHistParcANA", "SelEve", ""), "1");
    // the next opening takes the period back
    tela = std::make_unique<TfrmHistParc>();
    tela->FormShow();
    EXPECT_EQ(tela->DtInicial->Date().Val, EncodeDate(2026, 10, 5).Val);
    EXPECT_EQ(tela->ComboEvento->currentText().toStdString(), "Cadastros");
}

// A product can stay filled in while the kind changes. The test keeps one open throughout and
// checks that it reaches the filter for sales and is left out for other kinds.
TEST_F(HistoricoParceiroDb, TheProductFilterCountsForSalesOnly) {
    Parceiro("48");
    // Gives one sale of the customer an item with the product, so that exactly one of the listed
    // sales can match.
    Exec("INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV) VALUES "
         "('001', '0000048002', 1, '001', '000777', '01', 'M', 1, 99.90)");
    // a product as the grade search leaves it
    TDbDataSet& p = tela->Dm().Produto;
    // A SELECT of constants gives the dataset one row with the key fields and the reference,
    // without needing a product record or the search dialog.
    p.SQL().SetText("SELECT '001' AS FILMAT, '000777' AS CODMAT, '01' AS CODCOR, 'M' AS CODTAM, 'CAM-01-M' AS REFPRO");
    p.Open();
    tela->comboProduto->setText("CAM-01-M");
    for (const char* tipo : {"Todos os Eventos", "Cadastros"}) {
        Tipo(tipo);
        EXPECT_FALSE(tela->Filtro().Produto) << tipo;
    }
    Tipo("Vendas");
    EXPECT_TRUE(tela->comboProduto->isEnabled());
    tela->btPesquisarClick();
    // The product is tested with EXISTS, so a sale with several matching items would still be
    // listed once.
    EXPECT_NE(Sql().find("EXISTS (SELECT 1 AS OK FROM KV_IVE IVE"), std::string::npos);
    EXPECT_EQ(Chaves(), (std::vector<std::string>{"VEN:0000048002"}));
}

// Checks how the debts page widens from the partner to those sharing the document's root, and the
// total in the footer. The loop goes through a company, a person and a partner without a document.
TEST_F(HistoricoParceiroDb, TheDebtsOfTheDocumentsRootAreListedAndTotalled) {
    Exec(
        "INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC) VALUES ('001', '    63', 'OUTRA TEXTIL', "
        "'11222334000100'), ('001', '    49', 'JOANA FILHA', '86288366757'), ('001', '    50', 'SEM DOCUMENTO', NULL)");
    // The values 10, 20 and 30 tell the owners apart. Number 2 belongs to a partner with the same
    // document as customer 48 and must show up there; number 3 belongs to the partner without one;
    // number 1 belongs to another company and is in no expected list.
    Exec("INSERT INTO KV_DEV (CODFIL, SEQUEN, FILCLI, CODCLI, DATVEN, VLRDEV) VALUES "
         "('001', 1, '001', '    63', TIMESTAMP '2026-01-01', 10), ('001', 2, '001', '    49', TIMESTAMP '2026-02-01', "
         "20),"
         " ('001', 3, '001', '    50', TIMESTAMP '2026-03-01', 30)");
    struct TCaso {
        const char* Codigo;
        std::vector<std::string> Documentos; // by due date, the latest first
        const char* Rodape;
    };
    const TCaso casos[] = {
        // a CNPJ: every branch of the company, the written-off debt left out
        {"61", {"48062", "48061"}, "1.550,25"},
        // a CPF: the documents beginning with its 11 characters; the open instalments of the sales come first
        {"48", {"D1/001-4801 2/0", "D1/001-4804 1/0", "48001", "2"}, "409,50"},
        // no document: the partner's own
        {"50", {"3"}, "30,00"},
    };
    Tipo("Cadastros");
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Codigo);
        Parceiro(c.Codigo);
        ambiente.Mensagens.clear();
        tela->btPesquisarClick();
        tela->PageControl2->setCurrentWidget(tela->pg_Dividas);
        ASSERT_TRUE(tela->PaginaCarregada(4));
        std::vector<std::string> documentos;
        TDataSet& d = tela->Dm().qr_Divida;
        for (d.First(); !d.Eof(); d.Next())
            documentos.push_back(d.FieldByName("DOCUME").AsString());
        EXPECT_EQ(documentos, c.Documentos);
        // The footer's text uses the point for thousands and the comma for decimals.
        EXPECT_EQ(tela->gd_Dividas->FooterValue("VLRDIV"), c.Rodape);
        // Going back to the first page makes the next round's switch a real change of tab, which
        // is what loads the debts.
        tela->PageControl2->setCurrentWidget(tela->tsPrinc);
    }
}

// Compares the summary for a customer with movements and for one with none, then takes the
// permission away and checks that the old figures stay.
TEST_F(HistoricoParceiroDb, TheSummaryShowsTheBalancesAndIndicatorsWhenPermitted) {
    Sessao().Permissoes[146] = true;
    // The average delay is TOTATR divided by TOTPAR: 10 / 3 is shown as 3,33.
    Exec("UPDATE KV_CLI SET TOTPAR = 3, TOTATR = 10, MAIATR = 6, VALOR1 = 1500, ULTCOM = TIMESTAMP '2026-12-01' "
         "WHERE CODCLI = '    48'");
    Exec("INSERT INTO KV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, VLRLAN, DATOPE) VALUES "
         "('001', '0000048201', '001', '    48', 25.5, TIMESTAMP '2026-12-02')");
    // This purchase and its single open payable of 60, inserted below, make up the 60,00 expected
    // in RFF_VLRVEN.
    Exec("INSERT INTO KV_COM (CODFIL, SEQUEN, CODSER, NUMNOT, DATOPE, FLGEST, FILFOR, CODFOR, VLRNOT) VALUES "
         "('001', '0000048301', '1', '9001', TIMESTAMP '2026-11-05', 'A', '001', '    48', 60)");
    Exec("INSERT INTO KV_PGT (CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, DATVEN, VLRPAR) VALUES "
         "('001', '0000048301', 1, ' 0', 'A', TIMESTAMP '2026-12-01', 60)");
    // Zero instalments with a delay of 7: the average has to come out as "0" and not as a division
    // by zero. The date of the last purchase stays null and is shown as blanks between the
    // slashes.
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, TOTPAR, TOTATR) VALUES ('001', '    51', 'NOVA', 0, 7)");
    Tipo("Cadastros");
    struct TCaso {
        const char* Codigo;
        std::vector<std::pair<const char*, const char*>> Valores;
        const char* Renegociadas;
    };
    const TCaso casos[] = {
        {"48",
         {{"RFF_VLRVEN", "60,00"},
          {"RFC_VLRAVE", "120,00"},
          {"RFC_VLRPGT", "219,90"},
          {"RFC_VLRCAR", "180,00"},
          {"RFC_VLRCCC", "25,50"},
          {"MEDATR", "3,33"},
          {"ULTCOMFORMAT", "01/12/2026"}},
         "     0"},
        // no payables, no receivables, no instalment count
        {"51",
         {{"RFF_VLRVEN", "0,00"}, {"RFC_VLRVEN", "0,00"}, {"MEDATR", "0"}, {"ULTCOMFORMAT", "  /  /  "}},
         "     0"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Codigo);
        Parceiro(c.Codigo);
        tela->btPesquisarClick();
        tela->PageControl2->setCurrentWidget(tela->tsResumo);
        ASSERT_TRUE(tela->PaginaCarregada(3));
        for (const auto& [campo, valor] : c.Valores)
            EXPECT_EQ(tela->ValorResumo(campo), valor) << campo;
        EXPECT_EQ(tela->grdIndicadores->item(6, 3)->text().toStdString(), c.Renegociadas);
        // isVisibleTo asks whether the panel would be visible if the form were, so the result does
        // not depend on the form being on screen.
        EXPECT_TRUE(tela->pnResumo->isVisibleTo(tela.get()));
        tela->PageControl2->setCurrentWidget(tela->tsPrinc);
    }
    // The grid still holds the last partner of the loop, 51.
    EXPECT_EQ(tela->grdIndicadores->item(4, 3)->text().toStdString(), "0");
    // without 147 the message, and the page keeps what it showed
    Sessao().Permissoes[146] = false;
    Parceiro("48");
    // Earlier searches may have left messages, and the comparison below is over the full list.
    ambiente.Mensagens.clear();
    tela->btPesquisarClick();
    tela->PageControl2->setCurrentWidget(tela->tsResumo);
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Você não tem a permissão \"147 - Ver pagamentos a funcionários\", "
                                                  "alguns dados financeiros não serão exibidos!"}));
    // Still the value of partner 51. Customer 48 was selected again and would give 3,33, so the
    // page was not filled anew.
    EXPECT_EQ(tela->ValorResumo("MEDATR"), "0");
}

// Adds a file store with two attachments to the history fixture and leaves the demo mail listed,
// so that a test can start with the click on the form.
class ReenvioMailDb : public HistoricoParceiroDb {
protected:
    void SetUp() override {
        HistoricoParceiroDb::SetUp();
        pasta = ambiente.Pasta() + "/publico";
        std::filesystem::create_directories(pasta + "/mail");
        // Each file contains its own name, which is enough where its existence matters and not its
        // contents.
        for (const char* a : {"carne.pdf", "recibo.pdf"})
            std::ofstream(pasta + "/mail/" + a) << a;
        // Makes sure there is a configuration row: the UPDATE that follows changes nothing, and
        // raises no error, on an empty table.
        Exec("INSERT INTO KV_CFG (NATVEN) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
        Exec("UPDATE KV_CFG SET PATH_ARQUIVOS = '" + pasta + "'");
        // Stored paths are relative to the store and use backslashes: for carne.pdf this gives
        // mail\carne.pdf.
        Exec("UPDATE KV_ANX SET ANEXO = 'mail\\' || NOMANX WHERE SEQMAI = '    480001'");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000001";
        Parceiro("48");
        Tipo("E- Mail");
        tela->btPesquisarClick();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the mail in the list.
        ASSERT_EQ(Chaves(), (std::vector<std::string>{"MAI:    480001"}));
    }
    // The mails of the partner after the demo's and their attachments, as key: attachment names.
    std::vector<std::string> Reenviados() {
        std::vector<std::string> r;
        TDbQuery q(&dmGeral().Db);
        // RESTO packs the checks into one text. The dashes stand for null in the mail's own
        // attachments field, both copy fields and the sending date, so "----" means four nulls,
        // the last one being a mail not yet sent. The deletion flag and the subject follow.
        // Attachments are joined in name order to make the text predictable.
        q.SQL().Add("SELECT MAI.SEQUEN, COALESCE(MAI.ANEXOS, '-') || COALESCE(MAI.MAI_CC, '-') || COALESCE(MAI.MAI_CB, "
                    "'-') || COALESCE(CAST(MAI.DATENV AS VARCHAR(30)), '-') || MAI.EXCLUI || MAI.ASSUNT AS RESTO, "
                    "(SELECT STRING_AGG(ANX.NOMANX || '=' || COALESCE(ANX.ANEXO, ''), ',' ORDER BY ANX.NOMANX) FROM "
                    "KV_ANX ANX WHERE ANX.CODFIL = MAI.CODFIL AND ANX.SEQMAI = MAI.SEQUEN) AS ANEXOS FROM KV_MAI MAI "
                    "WHERE MAI.CODCLI = '    48' AND MAI.SEQUEN <> '    480001' ORDER BY MAI.SEQUEN");
        q.Open();
        for (; !q.Eof(); q.Next())
            r.push_back(q.FieldByName("SEQUEN").AsString() + "|" + q.FieldByName("RESTO").AsString() + "|" +
                        q.FieldByName("ANEXOS").AsString());
        return r;
    }
    std::string pasta;
};

// Sends the same mail twice and expects two complete copies with consecutive numbers, then answers
// No and expects no third.
TEST_F(ReenvioMailDb, AMailIsQueuedAgainWithItsAttachmentsInOneTransaction) {
    // the confirmation, the closing notice, the confirmation
    ambiente.Respostas = {idYes, idOK, idYes};
    tela->bt_EnviaMailClick();
    tela->bt_EnviaMailClick();
    const auto r = Reenviados();
    ASSERT_EQ(r.size(), 2u);
    // The key fills the first ten characters, and atoi skips the blanks in front of the number.
    const int primeiro = std::atoi(r[0].substr(0, 10).c_str());
    for (size_t i = 0; i < 2; ++i) {
        const std::string numero = std::to_string(primeiro + static_cast<int>(i));
        // The number is padded on the left to ten characters; one of six digits gets four blanks.
        EXPECT_EQ(r[i], std::string(10 - numero.size(), ' ') + numero +
                            "|----FSegunda via do carnê|carne.pdf=mail\\carne.pdf,recibo.pdf=mail\\recibo.pdf");
    }
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Tem certeza de que quer re-enviar este E-Mail?", "E-Mail foi Re-enviado!",
                                        "Tem certeza de que quer re-enviar este E-Mail?", "E-Mail foi Re-enviado!"}));
    // a No sends nothing
    ambiente.Respostas = {7};
    tela->bt_EnviaMailClick();
    EXPECT_EQ(Reenviados().size(), 2u);
}

TEST_F(ReenvioMailDb, AMissingOrEscapingFileIsSentWithoutIt) {
    std::filesystem::remove(pasta + "/mail/recibo.pdf");
    // Resolved on disk, this path leads back to the existing file, but it climbs out of the
    // store's root on the way. It has to be treated like the file deleted above.
    Exec("UPDATE KV_ANX SET ANEXO = '..\\publico\\mail\\carne.pdf' WHERE NOMANX = 'carne.pdf'");
    ambiente.Respostas = {idYes};
    tela->bt_EnviaMailClick();
    const auto r = Reenviados();
    ASSERT_EQ(r.size(), 1u);
    // Both attachment rows are kept with their names and an empty path, and the mail is sent after
    // one notice for each.
    EXPECT_NE(r[0].find("|carne.pdf=,recibo.pdf="), std::string::npos) << r[0];
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Tem certeza de que quer re-enviar este E-Mail?",
                                                  "Arquivo em anexo não existe.", "Arquivo em anexo não existe.",
                                                  "E-Mail foi Re-enviado!"}));
}

// Makes the database refuse an attachment halfway through and checks that the mail and what was
// already inserted are rolled back together. The conversion of stored paths is checked at the end.
TEST_F(ReenvioMailDb, AFailureOnTheSecondAttachmentLeavesNoRow) {
    // The trigger refuses recibo.pdf alone; RETURN NEW lets other attachments be inserted.
    Exec("CREATE FUNCTION falha_anexo() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.NOMANX = 'recibo.pdf' THEN RAISE EXCEPTION 'anexo recusado'; END IF; RETURN NEW; END $$");
    Exec("CREATE TRIGGER tg_falha_anexo BEFORE INSERT ON KV_ANX FOR EACH ROW EXECUTE FUNCTION falha_anexo()");
    ambiente.Respostas = {idYes};
    tela->bt_EnviaMailClick();
    EXPECT_TRUE(Reenviados().empty());
    // The confirmation and the database's error; the closing notice must not appear.
    ASSERT_EQ(Textos().size(), 2u);
    EXPECT_NE(Textos()[1].find("anexo recusado"), std::string::npos) << Textos()[1];
    // A transaction left open would take in later statements on this shared connection.
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    // Backslashes become slashes, and a leading backslash counts from the store's root, not the
    // disk's. A path that climbs above the root, an absolute path, a drive letter and an empty
    // text all give an empty result, which the form reports as a missing file.
    for (const auto& [entrada, esperado] :
         std::vector<std::pair<std::string, std::string>>{{"a\\b.pdf", "/p/a/b.pdf"},
                                                          {"..\\b.pdf", ""},
                                                          // the mail queue stores its files from the store's root
                                                          {"\\Emails\\x.cpt", "/p/Emails/x.cpt"},
                                                          {"\\Emails\\..\\..\\x", ""},
                                                          {"/etc/passwd", ""},
                                                          {"C:\\x.pdf", ""},
                                                          {"", ""}})
        EXPECT_EQ(CaminhoAnexo("/p", entrada), esperado) << entrada;
}

// Replaces the plain files of the base fixture with real containers and records which documents
// the form asks to open, without starting a viewer.
class AnexosMailDb : public ReenvioMailDb {
protected:
    void SetUp() override {
        ReenvioMailDb::SetUp();
        origem = ambiente.Pasta() + "/origem";
        std::filesystem::create_directories(origem);
        // The explicit length matters: the literal has 19 bytes in UTF-8, and 20 takes in the
        // closing zero as well. The comparison thus covers control bytes and a zero byte that text
        // handling could lose.
        Arquivo("carne.pdf", std::string("%PDF-1.4\n\x01\x02 carnê\n", 20));
        Arquivo("script.sh", "#!/bin/sh\necho oi\n");
        // each stored attachment is a container holding the file of its name
        for (const char* a : {"carne.pdf", "script.sh"}) {
            // The version has to be the one the form unpacks with; a container of the other
            // version is refused, as a later test shows.
            TCompactFile c(TCompactFile::VersaoVendalo);
            c.Senha = "0123456789";
            c.Files.Add(origem + "/" + a);
            // Written over the plain file of the same name, so the paths stored in the database
            // remain valid.
            c.CompacteStore(pasta + "/mail/" + a);
        }
        Exec("UPDATE KV_ANX SET ANEXO = 'mail\\script.sh', NOMANX = 'script.sh' WHERE NOMANX = 'recibo.pdf'");
        // The opener is shared by the whole program. The former one is kept for TearDown, because
        // this one holds a pointer to the fixture and must not outlive it.
        anterior = SetDocumentOpener([this](const std::string& p) { abertos.push_back(p); });
    }
    void TearDown() override {
        SetDocumentOpener(std::move(anterior));
        SetFolderAnswerer({});
        ReenvioMailDb::TearDown();
    }
    void Arquivo(const char* pNome, const std::string& pConteudo) {
        // Binary, so that no byte is translated. The temporary stream is closed at the end of the
        // statement, so the file is complete when it is packed.
        std::ofstream(origem + "/" + pNome, std::ios::binary) << pConteudo;
    }
    std::string origem;
    std::vector<std::string> abertos;
    TDocumentOpener anterior;
};

TEST_F(AnexosMailDb, SavingUnpacksEveryAttachmentIntoTheChosenFolder) {
    const std::string destino = ambiente.Pasta() + "/escolhida";
    std::filesystem::create_directories(destino);
    // Starts as a cancelled folder choice. The answerer fills in the folder even then, so the form
    // has to go by the result and not by the path.
    bool resposta = false;
    SetFolderAnswerer([&](const std::string&, std::string& pPasta) {
        pPasta = destino;
        return resposta;
    });
    // The argument selects between saving (false) and viewing (true).
    tela->ime_SalvaAnexosClick(false);
    EXPECT_TRUE(std::filesystem::is_empty(destino));
    resposta = true;
    tela->ime_SalvaAnexosClick(false);
    for (const char* a : {"carne.pdf", "script.sh"}) {
        // cmp compares byte by byte and returns 0 for equal files, so packing and unpacking must
        // give back exactly what went in.
        const auto r = korvel::test::RunProgram({"cmp", origem + "/" + a, destino + "/" + a});
        EXPECT_EQ(r.ExitCode, 0) << a << r.Output;
        const auto p = std::filesystem::status(destino + "/" + a).permissions();
        // Saving a script is allowed, but the file must not come out executable.
        EXPECT_EQ(p & std::filesystem::perms::owner_exec, std::filesystem::perms::none) << a;
    }
    EXPECT_TRUE(abertos.empty());
    EXPECT_TRUE(Textos().empty());
    // No override cursor means that the waiting cursor was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Viewing unpacks into the temporary folder and opens the copy. Doing it twice checks that an
// existing copy does not get in the way and that the script is refused before it is written.
TEST_F(AnexosMailDb, ViewingOpensDocumentsAndRefusesScripts) {
    tela->ime_SalvaAnexosClick(true);
    tela->ime_SalvaAnexosClick(true);
    std::string temporaria = ObtemDiretorioTemp();
    // The folder may come with or without its final slash, and the expected path needs exactly
    // one.
    if (temporaria.back() != '/')
        temporaria += '/';
    const std::string copia = temporaria + "carne.pdf";
    EXPECT_EQ(abertos, (std::vector<std::string>{copia, copia}));
    // The same path is registered twice, so the deletion on closing has to cope with the second
    // entry finding no file.
    EXPECT_EQ(tela->ArquivosTemporarios().Count(), 2);
    EXPECT_EQ(Textos(),
              (std::vector<std::string>(2, "O anexo script.sh não pode ser visualizado: tipo de arquivo executável.")));
    EXPECT_FALSE(std::filesystem::exists(temporaria + "script.sh"));
    // a stored name that leaves the store is a missing file
    Exec("UPDATE KV_ANX SET ANEXO = '..\\mail\\carne.pdf' WHERE NOMANX = 'carne.pdf'");
    ambiente.Mensagens.clear();
    tela->ime_SalvaAnexosClick(true);
    EXPECT_EQ(Textos().front(), "Arquivo em anexo não existe.");
    // Still the two openings from before: the missing file opened nothing.
    EXPECT_EQ(abertos.size(), 2u);
    tela->FormClose();
    EXPECT_FALSE(std::filesystem::exists(copia));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AnexosMailDb, AContainerOfGuardelasVersionIsRefusedAndTheOthersGoOn) {
    // the first attachment packed by the signing library's component instead of the sales program's
    TCompactFile c(TCompactFile::VersaoGuardela);
    c.Senha = "0123456789";
    c.Files.Add(origem + "/carne.pdf");
    // The container made by the fixture is removed first, so that the file read next can only be
    // the one with the other version.
    std::filesystem::remove(pasta + "/mail/carne.pdf");
    c.CompacteStore(pasta + "/mail/carne.pdf");
    const std::string destino = ambiente.Pasta() + "/escolhida";
    std::filesystem::create_directories(destino);
    SetFolderAnswerer([&](const std::string&, std::string& pPasta) {
        pPasta = destino;
        return true;
    });
    tela->ime_SalvaAnexosClick(false);
    // 003 is the version in this container and 002 the one the form expects. One message, and the
    // second attachment is still saved.
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Este formato foi salvo com uma versão: 003, diferente da atual: 002"}));
    EXPECT_FALSE(std::filesystem::exists(destino + "/carne.pdf"));
    EXPECT_TRUE(std::filesystem::exists(destino + "/script.sh"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

// Moving through the grid must not query the database for every row passed. The row change only
// marks the details as pending and starts the timer; the timer's handler reads the panes for the
// row that is current by then.
TEST_F(HistoricoParceiroDb, ABurstOfRowChangesRefreshesTheSalesPanesOnce) {
    Parceiro("48");
    Tipo("Vendas");
    tela->btPesquisarClick();
    VaiParaEvento(*tela, "VEN", "0000048004");
    std::vector<std::string> comandos;
    SetStatementObserver(dmGeral().Db, [&comandos](const std::string& pSql) { comandos.push_back(pSql); });
    // Twenty changes without returning to the event loop, so the timer cannot fire in between and
    // no statement may appear.
    for (int i = 0; i < 20; ++i)
        tela->grdEventosRowChanged();
    EXPECT_TRUE(comandos.empty());
    EXPECT_TRUE(tela->tmrEventos->isActive());
    EXPECT_TRUE(tela->tmrEventos->isSingleShot());
    EXPECT_EQ(tela->tmrEventos->interval(), 300);
    EXPECT_TRUE(tela->DetalhesPendentes());
    // Called directly instead of waiting out the 300 milliseconds.
    tela->tmrEventosTimer();
    EXPECT_FALSE(tela->tmrEventos->isActive());
    // Counts the statements that read items or instalments; others are left out of the count. The
    // expected 2 is one of each, for all twenty changes.
    auto panes = [&comandos] {
        int n = 0;
        for (const std::string& c : comandos)
            n += c.find("From KV_IVE IVE") != std::string::npos || c.find("From KV_REC REC") != std::string::npos;
        return n;
    };
    EXPECT_EQ(panes(), 2);
    VaiParaEvento(*tela, "VEN", "0000048001");
    tela->grdEventosRowChanged();
    tela->tmrEventosTimer();
    // the kit's component stays out of the sale's items; the instalments in their order, with their states
    EXPECT_EQ(Coluna(tela->Dm().Itens, "Item"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Coluna(tela->Dm().Parcelas, "Situação"), (std::vector<std::string>{"Pago", "Aberto"}));
    EXPECT_FALSE(tela->pn_Itens->isHidden());
    EXPECT_FALSE(tela->pn_Parcelas->isHidden());
    EXPECT_TRUE(tela->DBMemoMSGEVE->isHidden());
    EXPECT_TRUE(tela->tb_BtnEmail->isHidden());
    EXPECT_FALSE(tela->tb_Cobranca->isHidden());
    // the timer fired once: firing it again does nothing; a second refresh with the same texts rereads no pane
    comandos.clear();
    tela->tmrEventosTimer();
    EXPECT_TRUE(comandos.empty());
    tela->AtualizaDetalhes();
    // The panes are compared by their query text. The row has not changed, so the texts are the
    // same and the data already open is kept.
    EXPECT_EQ(panes(), 0);
    // The grid's layout is stored by user and kind, because the columns differ from one kind to
    // another.
    EXPECT_EQ(tela->grdItens->IniAttributes().SectionName, "_frmHistParcgrdItensANA_Vendas");
}

TEST_F(HistoricoParceiroDb, TheRecordDialogShowsTheEventsWithADictionaryLayout) {
    Parceiro("48");
    Tipo("Todos os Eventos");
    tela->btPesquisarClick();
    std::string titulo;
    // Starts at -1 so that a dialog that did not open cannot be mistaken for one without rows.
    int linhas = -1;
    // Answers the modal dialog in place of a user. Title and row count are taken while it is open,
    // and the return value closes it without blocking the test.
    TModalDialogScope dialogo([&](QDialog& pDialogo) {
        titulo = pDialogo.windowTitle().toStdString();
        linhas = tela->Dm().Detalhes.RecordCount();
        return QDialog::Accepted;
    });
    // An instalment's key is made of the sequence, the instalment and the sub-instalment separated
    // by blanks: "0000048001 2 0" is instalment 2, sub-instalment 0.
    const struct {
        const char *Tipo, *Chave, *Titulo;
    } casos[] = {
        {"DOS", "00004802", "Detalhes do DAV-OS"},
        {"ORC", "00004801", "Detalhes do DAV"},
        {"VEN", "0000048004", "Detalhes da Venda"},
        {"MAI", "    480001", "Detalhes do E-Mail"},
        {"REC", "0000048001 2 0", "Detalhes do Recebimento"},
        {"COM", "0000048201", "Detalhes da Compra"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Tipo);
        // Cleared before each round, so that the title of the previous dialog cannot satisfy the
        // check.
        titulo.clear();
        VaiParaEvento(*tela, c.Tipo, c.Chave);
        tela->ExibeDetalhesEvento();
        EXPECT_EQ(titulo, c.Titulo);
        EXPECT_EQ(linhas, 1);
    }
    // The last case was the purchase, and its record is still open after the dialog closes.
    EXPECT_EQ(tela->Dm().Detalhes.FieldByName("Data da Compra").AsDateTime().Val, EncodeDate(2026, 11, 4).Val);
    EXPECT_TRUE(Textos().empty());
    // a registration event has no record dialog
    titulo.clear();
    VaiParaEvento(*tela, "LOG", nullptr);
    tela->ExibeDetalhesEvento();
    EXPECT_EQ(titulo, "");
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Não há dados detalhados a visualizar!"}));
    // a payable of the supplier, by its purchase, instalment and sub-instalment
    Parceiro("4850");
    tela->btPesquisarClick();
    VaiParaEvento(*tela, "PAG", "0000048202 2 0");
    tela->ExibeDetalhesEvento();
    EXPECT_EQ(titulo, "Detalhes do Pagamento");
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(tela->Dm().Detalhes.FieldByName("Documento").AsString(), "5001/2");
    // Still the one message from the registration event; the payable added none.
    EXPECT_EQ(Textos().size(), 1u);
    // the kinds this schema keeps no rows of still have their layouts, by the keys the screen looks them up by
    for (const auto& [layout, chave, campo] : {std::tuple{"MON", "MON.SEQUEN", "Situação"},
                                               {"COR", "COR.SEQUEN", "Tipo"},
                                               {"CPE", "CPE.NUMPED", "Parcela"}}) {
        SCOPED_TRACE(layout);
        // A dataset of its own, so the form's details are not disturbed. The condition is built
        // from the layout's name as the alias, for example MON.CODFIL = :CODFIL AND MON.SEQUEN =
        // :CHVEVE.
        TDbDataSet q(&tela->Dm().Conexao());
        ASSERT_TRUE(tela->Dm().AbreDetalhe(q, layout,
                                           std::string(layout) + ".CODFIL = :CODFIL AND " + chave + " = :CHVEVE",
                                           {{"CODFIL", "001"}, {"CHVEVE", "1"}}));
        EXPECT_NE(q.FindField(campo), nullptr);
        // No rows are expected. What matters is that the query opens and has the named column.
        EXPECT_TRUE(q.IsEmpty());
    }
}

// Goes through the refusals in turn: a paid instalment, no manager set, no permission. The dialog
// may be reached just once, for the open instalment with a manager's branch.
TEST_F(HistoricoParceiroDb, ThePromiseDateAsksForAnOpenInstalmentAManagerAndPermission161) {
    Parceiro("48");
    Tipo("Vendas");
    tela->btPesquisarClick();
    VaiParaEvento(*tela, "VEN", "0000048001");
    tela->grdEventosRowChanged();
    tela->tmrEventosTimer();
    std::vector<std::string> chamadas;
    std::function<void()> recarga;
    // Stands in for the promise dialog. It records the key it receives and keeps the reload
    // callback, so that the test can run it later as a saved promise would.
    korvel::test::RespondeDataPromessa([&](const std::string& pCodFil, const std::string& pSequen,
                                           const std::string& pNumPar, const std::string& pSubPar,
                                           std::function<void()> pRecarrega) {
        chamadas.push_back(pCodFil + "|" + pSequen + "|" + Trim(pNumPar) + "|" + pSubPar);
        recarga = std::move(pRecarrega);
        return 1;
    });
    TDataSet& parcelas = tela->Dm().Parcelas;
    // Moves to the instalment and reports the row change, from which the form takes the state of
    // the current instalment.
    auto parcela = [&](int pNumero) {
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
            if (Trim(parcelas.FieldByName("Parcela").AsString()) == IntToStr(pNumero))
                break;
        tela->grdParcelasRowChanged();
    };
    Sessao().Permissoes[160] = true;
    // the paid instalment is refused
    parcela(1);
    tela->bt_CobrancaClick();
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Esta parcela não esta em Aberto. Não é possível alterar Data Promessa"}));
    EXPECT_TRUE(chamadas.empty());
    // the open one: without a manager, then with the manager's branch alone
    parcela(2);
    EXPECT_EQ(tela->SituacaoParcelaAtual(), "Aberto");
    Exec("INSERT INTO kv_cfg (cob_fil_gerente) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM kv_cfg)");
    Exec("UPDATE kv_cfg SET cob_fil_gerente = NULL, cob_cod_gerente = NULL");
    tela->bt_CobrancaClick();
    EXPECT_EQ(Textos().back(),
              "Gerente de Cobrança não cadastrado. Favor atualizar no Config em Outros/Ambiente/Cobrança.");
    Exec("UPDATE kv_cfg SET cob_fil_gerente = '001'");
    tela->bt_CobrancaClick();
    ASSERT_EQ(chamadas, (std::vector<std::string>{"001|0000048001|2| 0"}));
    // a saved promise reopens the instalments
    int comandos = 0;
    SetStatementObserver(dmGeral().Db, [&comandos](const std::string&) { ++comandos; });
    recarga();
    // One statement: the instalments are read again and nothing else is.
    EXPECT_EQ(comandos, 1);
    EXPECT_TRUE(parcelas.Active());
    // without 161 the button and the grid's field change both refuse
    parcela(2);
    Sessao().Permissoes[160] = false;
    // Earlier refusals are in the same list, so only the messages added from here on are compared.
    const size_t antes = Textos().size();
    tela->bt_CobrancaClick();
    tela->grdParcelasFieldChanged();
    const std::string semPermissao =
        "Usuário não tem permissão para gerar ou alterar cobrança para cliente (Cobrança -> 161 Gerar Cobrança).";
    const std::vector<std::string> textos = Textos();
    EXPECT_EQ(std::vector<std::string>(textos.begin() + static_cast<long>(antes), textos.end()),
              (std::vector<std::string>{semPermissao, semPermissao}));
    EXPECT_EQ(chamadas.size(), 1u);
}

// The chart's bars of the partner as label: value.
std::vector<std::string> Barras(const TChart& pGrafico) {
    // Reads the chart's own model, so the checks cover what is drawn and not just the query. The
    // first series is the one used; at() throws if it is missing.
    const TChartData d = pGrafico.Model.Read();
    std::vector<std::string> r;
    for (size_t i = 0; i < d.Labels.size(); ++i)
        r.push_back(d.Labels[i] + ": " + FormatFloat("0.00", d.Values.at(0).at(i)));
    return r;
}

// The label with a dash is the month's sales and the one without is its purchases, so a month can
// have two bars.
TEST_F(HistoricoParceiroDb, TheChartShowsTheSalesAndPurchasesOfAMonthAsTwoBars) {
    // March 2025: a sale in two parts, a purchase, and what the chart leaves out (a cancelled sale, one outside the
    // sales ledger, a returned purchase)
    Exec("INSERT INTO KV_VEN (CODFIL, SEQUEN, DATHOR, VLRLIQ, FLGEST, FILCLI, CODCLI, LANVEN) VALUES "
         "('001', '0000048501', TIMESTAMP '2025-03-02 10:00:00', 10, 'Q', '001', '    48', 'T'), "
         "('002', '0000048502', TIMESTAMP '2025-03-20 10:00:00', 15.5, 'A', '001', '    48', 'T'), "
         "('001', '0000048503', TIMESTAMP '2025-03-21 10:00:00', 1000, 'C', '001', '    48', 'T'), "
         "('001', '0000048504', TIMESTAMP '2025-03-22 10:00:00', 1000, 'Q', '001', '    48', 'F')");
    Exec("INSERT INTO KV_COM (CODFIL, SEQUEN, DATCMP, FLGEST, FILFOR, CODFOR, VLRLIQ) VALUES "
         "('001', '0000048511', TIMESTAMP '2025-03-05 00:00:00', 'A', '001', '    48', 40), "
         "('001', '0000048512', TIMESTAMP '2025-03-06 00:00:00', 'D', '001', '    48', 1000)");
    Parceiro("48");
    Tipo("Vendas");
    struct Caso {
        const char* Nome;
        bool Periodo;
        std::vector<std::string> Barras;
    };
    const std::vector<Caso> casos = {
        {"tudo",
         false,
         {"03/2025 -: 25,50", "03/2025: 40,00", "11/2026 -: 339,90", "11/2026: 75,00", "12/2026 -: 180,00"}},
        {"período", true, {"11/2026 -: 339,90", "11/2026: 75,00", "12/2026 -: 180,00"}},
    };
    for (const Caso& c : casos) {
        // Leaving the chart before the search makes the later switch load it with the new period.
        tela->PageControl2->setCurrentWidget(tela->tsPrinc);
        // The period starts on 1 November 2026, taken from the session, which drops March 2025
        // from the second case.
        tela->CheckBoxPer->setChecked(c.Periodo);
        tela->btPesquisarClick();
        tela->PageControl2->setCurrentWidget(tela->tsGrafico);
        ASSERT_TRUE(tela->Dm().DimGrafico.Active()) << c.Nome;
        EXPECT_EQ(Barras(*tela->DBChartBar), c.Barras) << c.Nome;
        EXPECT_EQ(tela->DBChartBar->Model.Series.at(0).Title, "Movimento Financeiro");
        EXPECT_EQ(tela->Dm().DimGrafico.FieldByName("VALOR").DisplayFormat(), "###,##0.00");
        // the screen's values go as parameters
        EXPECT_EQ(tela->Dm().DimGrafico.SQL().Text().find("    48"), std::string::npos) << c.Nome;
    }
    // the event branch of the filter
    TFiltroHistorico f;
    // Built by hand to limit the chart to branch 002, where just the sale of 15,50 lies. The code
    // is given without padding, as a user might type it.
    f.FilCli = "001";
    f.CodCli = "48";
    f.FilialEvento = "002";
    tela->Dm().AbreGrafico(f);
    EXPECT_EQ(Barras(*tela->DBChartBar), (std::vector<std::string>{"03/2025 -: 15,50"}));
    // The direct call above put other data into the chart. A new search followed by the switch
    // brings it back to the form's own filter.
    tela->PageControl2->setCurrentWidget(tela->tsPrinc);
    tela->btPesquisarClick();
    tela->PageControl2->setCurrentWidget(tela->tsGrafico);
    // back on the loaded tab nothing is read again
    std::vector<std::string> comandos;
    SetStatementObserver(dmGeral().Db, [&comandos](const std::string& pSql) { comandos.push_back(pSql); });
    tela->PageControl2->setCurrentWidget(tela->tsPrinc);
    tela->PageControl2->setCurrentWidget(tela->tsGrafico);
    EXPECT_TRUE(comandos.empty());
}

// Uses the store that comes with the demo data instead of containers packed by the test, so the
// stored paths, the files and the unpacking have to agree.
TEST_F(HistoricoParceiroDb, TheDemoMailsAttachmentsUnpackFromTheShippedStore) {
    Exec("INSERT INTO KV_CFG (NATVEN) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
    Exec("UPDATE KV_CFG SET PATH_ARQUIVOS = '" KORVEL_SOURCE_DIR "/db/demo/arquivos'");
    Parceiro("48");
    Tipo("E- Mail");
    tela->btPesquisarClick();
    ASSERT_EQ(Chaves(), (std::vector<std::string>{"MAI:    480001"}));
    const std::string destino = ambiente.Pasta() + "/anexos";
    std::filesystem::create_directories(destino);
    SetFolderAnswerer([&](const std::string&, std::string& pPasta) {
        pPasta = destino;
        return true;
    });
    tela->ime_SalvaAnexosClick(false);
    // The answerer refers to a local of this test, and this fixture's TearDown does not remove it.
    SetFolderAnswerer({});
    EXPECT_TRUE(Textos().empty());
    // The first text stops before the accented letter, whose bytes depend on the encoding used in
    // the document.
    for (const auto& [arquivo, texto] : std::vector<std::pair<std::string, std::string>>{
             {"carne.pdf", "Segunda via do carn"}, {"recibo.pdf", "Recebemos de JOANA PEREIRA"}}) {
        std::ifstream f(destino + "/" + arquivo, std::ios::binary);
        // The extra parentheses keep the line from being read as the declaration of a function.
        const std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(StartsStr("%PDF-1.4", conteudo)) << arquivo;
        EXPECT_NE(conteudo.find(texto), std::string::npos) << arquivo;
        // The marker stands at the end of a PDF, so finding it rules out a file cut short.
        EXPECT_NE(conteudo.find("%%EOF"), std::string::npos) << arquivo;
    }
}

TEST_F(HistoricoParceiroDb, AMailListedAfterTheSalesShowsItsOwnColumnsAndBars) {
    Parceiro("48");
    Tipo("Vendas");
    tela->btPesquisarClick();
    // Fills the panes with the sales' columns first, so that columns left over from them would
    // show in the lists below.
    tela->tmrEventosTimer();
    Tipo("E- Mail");
    tela->btPesquisarClick();
    // No row change is reported after this search: the search itself has to leave the details of
    // the first event pending.
    tela->tmrEventosTimer();
    for (auto [grade, titulos] : std::vector<std::pair<TDbGrid*, std::vector<std::string>>>{
             {tela->grdItens, {"Número", "Solicitado em", "Enviado em", "Para", "De", "Assunto", "Anexos"}},
             {tela->grdParcelas, {"Número", "Anexo", "Arquivo"}}}) {
        // Reads the headers through the view, which shows the columns as the grid presents them
        // and in their order.
        QAbstractItemModel* m = grade->View()->model();
        std::vector<std::string> r;
        for (int c = 0; c < m->columnCount(); ++c)
            r.push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
        EXPECT_EQ(r, titulos) << grade->objectName().toStdString();
    }
    // the first event's bars without a row change: re-send and attachments, no promise
    EXPECT_FALSE(tela->pn_BtnEnviaMail->isHidden());
    EXPECT_FALSE(tela->tb_BtnEmail->isHidden());
    EXPECT_TRUE(tela->tb_Cobranca->isHidden());
}

// Adds the kinds the demo lacks for this customer, then selects one event of each and compares the
// items and instalments panes. Running the cases on one form also checks that nothing remains from
// the kind before.
TEST_F(HistoricoParceiroDb, PurchaseOrdersCollectionsCallsAndReceiptsShowTheirPanes) {
    Exec("INSERT INTO KV_PED (CODFIL, NUMPED, DATPED, FILFOR, CODFOR, FLGEST) VALUES "
         "('001', '00004850', TIMESTAMP '2026-11-12 08:00:00', '001', '    48', 'A')");
    Exec("INSERT INTO KV_IPE (CODFIL, NUMPED, NUMITE, FLGEST, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRVEN) VALUES "
         "('001', '00004850', 1, 'A', '001', '048103', '00', 'UN', 2, 30)");
    Exec("INSERT INTO KV_SUP (CODFIL, SEQUEN, FILCLI, CODCLI, DATREG, SITUAC, DESSUP) VALUES "
         "('001', '0000004801', '001', '    48', TIMESTAMP '2026-12-10 09:00:00', 'A', 'Pediu a segunda via')");
    // The collection refers to instalment 2, sub-instalment 0, of sale 0000048001 and to the call
    // inserted above; its pane is expected to show that call's number.
    Exec("INSERT INTO KV_COB (FILCLI, CODCLI, FILREC, SEQREC, NUMPAR, SUBPAR, CODFIL, DATVEN, FILSUP, SEQSUP) VALUES "
         "('001', '    48', '001', '0000048001', 2, ' 0', '001', TIMESTAMP '2027-01-03', '001', '0000004801')");
    // A null value means that the items pane opens without rows. For the lists, an absent one
    // differs from an empty one: absent instalments mean a closed dataset, empty ones an open
    // dataset with no rows, and absent states are not checked.
    const struct {
        const char *Parceiro, *Lista, *Tipo, *Chave, *Campo, *Valor;
        // the instalments pane: closed (null), or its column "Parcela" and "Situação" row by row
        std::optional<std::vector<std::string>> Parcelas, Situacoes;
    } casos[] = {
        // a purchase order's instalments pane opens, over no rows in this schema
        {"48", "Todos os Eventos", "PED", "00004850", "Quantidade", "2", std::vector<std::string>{}, {}},
        {"48", "Todos os Eventos", "SUP", "0000004801", "Mensagem", "Pediu a segunda via", {}, {}},
        {"48", "Todos os Eventos", "COB", "0000048001 2 0", "Atendimento", "0000004801", {}, {}},
        {"48", "Títulos a Receber", "TRC", "0000048001 1 0", "Valor Pago", "120", {}, {}},
        // a purchase without items or payables
        {"48", "Todos os Eventos", "COM", "0000048201", "Quantidade", nullptr, std::vector<std::string>{},
         std::vector<std::string>{}},
        // the supplier's purchase: its payables, one paid and one open
        {"4850", "Todos os Eventos", "COM", "0000048202", "Quantidade", nullptr, std::vector<std::string>{"1", "2"},
         std::vector<std::string>{"Pago", "Aberto"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Tipo) + " " + c.Chave);
        Parceiro(c.Parceiro);
        Tipo(c.Lista);
        tela->btPesquisarClick();
        VaiParaEvento(*tela, c.Tipo, c.Chave);
        tela->grdEventosRowChanged();
        tela->tmrEventosTimer();
        EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
        EXPECT_TRUE(tela->Dm().DimEventos.Active());
        // Both directions matter: a kind without instalments has to close the dataset, or the rows
        // of the previous event would remain.
        ASSERT_EQ(tela->Dm().Parcelas.Active(), c.Parcelas.has_value());
        if (c.Parcelas) {
            EXPECT_FALSE(tela->pn_Parcelas->isHidden());
            EXPECT_EQ(Coluna(tela->Dm().Parcelas, "Parcela"), *c.Parcelas);
        }
        if (c.Situacoes) {
            EXPECT_EQ(Coluna(tela->Dm().Parcelas, "Situação"), *c.Situacoes);
        }
        ASSERT_TRUE(tela->Dm().Itens.Active());
        if (!c.Valor) {
            EXPECT_TRUE(tela->Dm().Itens.IsEmpty());
            continue;
        }
        // One item with this value is expected, so a second row would also make the comparison
        // fail.
        EXPECT_EQ(Coluna(tela->Dm().Itens, c.Campo), (std::vector<std::string>{c.Valor}));
    }
}
