// The issued-document search and the document maintenance against the private cluster with the demo documents of
// March 2026, headless: the key search and its dialog, the checks and conditions, the document's computed
// columns, the address proposal, the error guard, the items and the history tabs.
#include "sales/followup/KVFCONNT.h"
#include "sales/followup/KVFLCNOT.h"

#include "platform/data/TField.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using korvel::test::TVigiaModal;

// Fixture of the search and maintenance tests. Each test starts from the reloaded demo documents
// with branch 001 as the current one, and may change rows through Exec before it opens a document.
class NotasManutencaoDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_notas_manutencao()");
        Sessao().FilialAtual = "001";
        pasta_ = std::string(KORVEL_BINARY_DIR) + "/screenshots";
        // QPixmap::save does not create folders and the tests do not check its result, so without
        // this step the pictures would be missing and no test would fail.
        std::filesystem::create_directories(pasta_);
    }

    // Gathers one column as a set, so row order does not matter and repeated values collapse into
    // one. A closed dataset gives an empty set, the same as an open one without rows, so an empty
    // result alone does not show which it was.
    static std::set<std::string> Valores(TDataSet& d, const char* pCampo) {
        std::set<std::string> v;
        if (!d.Active())
            return v;
        for (d.First(); !d.Eof(); d.Next())
            v.insert(d.FieldByName(pCampo).AsString());
        // The loop leaves the cursor past the last row. Going back to the first lets a caller read
        // fields of a real record afterwards.
        d.First();
        return v;
    }
    // The key fields typed and the document loaded as leaving "Nota:" does.
    static bool Carrega(TFrmConNot& f, const char* pSerie, const char* pNumero) {
        f.Prepara();
        f.Edfilial->SetValue("001");
        f.cb_Serie->setEditText(QString::fromLatin1(pSerie));
        f.EdECF->setText("1");
        // Setting text from code does not move the focus, so the exit handler has to be called by
        // hand before the load. The tests type "1" here, while the same key is written "001" where
        // the search or the data module is called directly.
        f.EdECFExit();
        f.Ednota->setText(QString::fromLatin1(pNumero));
        return f.Carrega();
    }
    std::string pasta_;
};

TEST_F(NotasManutencaoDb, AKeyFoundOnceLoadsWithoutTheDialogAndTwoCrosOpenItCollapsed) {
    TfrmLocalizaNF& busca = frmLocalizaNF();
    // The key parts are passed in their stored width: the series filled with blanks to two
    // characters, the number to six. Document 4801 is therefore "  4801".
    std::string filial = "001", serie = "1 ", ecf = "001", numero = "  4801";
    int cro = -1;
    {
        // An empty script list means no dialog is expected, and Vistos still 0 proves the key was
        // resolved without one. The inner block ends this watcher before the next one is created.
        TVigiaModal<TfrmLocalizaNF> vigia({});
        EXPECT_TRUE(busca.LocalizaNota(filial, serie, ecf, numero, cro));
        EXPECT_EQ(vigia.Vistos, 0);
    }
    EXPECT_EQ(cro, 1);

    // the key under two CROs: collapsed filters, both documents, Esc closes without a choice
    std::set<int> cros;
    // What the dialog shows is copied into locals while it is open. By the time LocalizaNota
    // returns, the splitter is visible again and the key filters are cleared, so the checks could
    // no longer see it.
    bool recolhido = false;
    // The watcher has to exist before LocalizaNota is called, because a modal dialog blocks that
    // call. The callback must also end by closing the dialog, which the Esc key does, or the test
    // would hang.
    TVigiaModal<TfrmLocalizaNF> vigia({[&](TfrmLocalizaNF& d) {
        recolhido = d.Splitter->Recolhido() && d.Splitter->isHidden();
        cros = {};
        for (const std::string& c : Valores(dmLocalizaNF().qr_DinLocalizaNF, "CNT_RO"))
            cros.insert(std::stoi(c));
        QPixmap(d.grab()).save(QString::fromStdString(pasta_ + "/busca-notas-resultado.png"));
        // filters ticked meanwhile: the SAT ones survive the reset, the others do not
        d.ck_FiltraSerieSat->setChecked(true);
        d.ed_FiltraSerieSat->setText("900123");
        d.ch_Periodo->setChecked(true);
        QTest::keyClick(d.gd_NF->View(), Qt::Key_Escape);
    }});
    numero = "  4804";
    // The first search left 1 here. Starting again from -1 makes the later check meaningful: a
    // search closed without a choice must not write a CRO.
    cro = -1;
    EXPECT_FALSE(busca.LocalizaNota(filial, serie, ecf, numero, cro));
    EXPECT_EQ(vigia.Vistos, 1);
    EXPECT_TRUE(recolhido);
    EXPECT_EQ(cros, (std::set<int>{1, 2}));
    EXPECT_EQ(cro, -1);
    // the key's filters are cleared, the SAT ones stay
    for (QCheckBox* c :
         {busca.ch_Periodo, busca.ch_Documento, busca.ch_Natureza, busca.ch_Cliente, busca.ch_Vendedor, busca.ch_Valor})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_TRUE(busca.ed_NumDoc->text().isEmpty());
    EXPECT_FALSE(busca.Splitter->isHidden());
    EXPECT_TRUE(busca.ck_FiltraSerieSat->isChecked());
    EXPECT_EQ(busca.ed_FiltraSerieSat->text().toStdString(), "900123");
    EXPECT_TRUE(Textos().empty());
}

TEST_F(NotasManutencaoDb, SearchChecksAndConditions) {
    // The two codes separate "starts with" from "contains": AV-7781 does both for "av-", XAV-12
    // only contains it. Finding both documents with the lower-case text also shows that case is
    // ignored.
    Exec("UPDATE KV_VEN SET CODAVU = 'AV-7781' WHERE SEQUEN = '      4806'");
    Exec("UPDATE KV_VEN SET CODAVU = 'XAV-12' WHERE SEQUEN = '      4807'");
    TfrmLocalizaNF& f = frmLocalizaNF();
    f.Prepara();
    struct TCaso {
        const char* Nome;
        std::function<void(TfrmLocalizaNF&)> Ajusta;
        // Answers given to the questions a case raises, in order. Only the long search asks one,
        // and its "no" must end the search without a result.
        std::vector<int> Respostas;
        const char* Mensagem; // null: none
        // Document numbers expected in the result, in stored width. An empty set means Pesquisa
        // must return false, whether a check stopped it or nothing was found.
        std::set<std::string> Documentos;
    };
    const TCaso casos[] = {
        {"no box", [](TfrmLocalizaNF&) {}, {}, "É necessário pelo menos um filtro para a pesquisa.", {}},
        {"a long search declined",
         [](TfrmLocalizaNF& d) {
             d.ch_Documento->setChecked(true);
             d.cb_FilDoc->SetValue("001");
             d.ed_SerDoc->setText("1");
             d.ed_EcfDoc->setText("001");
         },
         {idNo},
         "Essa pesquisa fará uma busca demorada. Deseja continuar?",
         {}},
        {"SAT series with a letter",
         [](TfrmLocalizaNF& d) {
             d.ck_FiltraSerieSat->setChecked(true);
             d.ed_FiltraSerieSat->setText("1A");
         },
         {},
         "Série do SAT deve conter apenas números.",
         {}},
        {"SAT series restricts to model 59",
         [](TfrmLocalizaNF& d) {
             d.ck_FiltraSerieSat->setChecked(true);
             d.ed_FiltraSerieSat->setText("900123");
         },
         {},
         nullptr,
         {"  4809"}},
        {"both loose-title boxes, only Contém filled",
         [](TfrmLocalizaNF& d) {
             // Both boxes are ticked but the "starts with" text stays empty. It must neither stop
             // the search nor narrow it.
             d.ch_CodAvulsoIniCom->setChecked(true);
             d.ch_CodAvulsoContem->setChecked(true);
             d.ed_CODAVUContem->setText("av-");
         },
         {},
         nullptr,
         {"  4806", "  4807"}},
        {"start after end",
         [](TfrmLocalizaNF& d) {
             d.ch_Periodo->setChecked(true);
             d.dt_PerIni->SetDate(EncodeDate(2026, 3, 21));
             d.dt_PerFim->SetDate(EncodeDate(2026, 3, 20));
         },
         {},
         "Data inicial do campo período não pode ser maior que a final!",
         {}},
        {"period to the end of the last day",
         [](TfrmLocalizaNF& d) {
             d.ch_Periodo->setChecked(true);
             d.dt_PerIni->SetDate(EncodeDate(2026, 3, 18));
             d.dt_PerFim->SetDate(EncodeDate(2026, 3, 20));
         },
         {},
         nullptr,
         {"  4801", "  4804"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // One form serves every case, so the previous result is dropped and every box unticked
        // first. A box left over from an earlier case would add its own filter or message.
        // findChildren also reaches boxes nested inside panels.
        f.Cancela();
        for (QCheckBox* b : f.findChildren<QCheckBox*>())
            b->setChecked(false);
        ambiente.Mensagens.clear();
        // The answers are replaced for each case, so one that was not used cannot reply to a
        // question in a later case.
        ambiente.Respostas = c.Respostas;
        c.Ajusta(f);
        const bool achou = f.Pesquisa();
        std::vector<std::string> esperadas;
        if (c.Mensagem)
            esperadas.push_back(c.Mensagem);
        EXPECT_EQ(Textos(), esperadas);
        EXPECT_EQ(achou, !c.Documentos.empty());
        if (achou)
            EXPECT_EQ(Valores(dmLocalizaNF().qr_DinLocalizaNF, "NUMNOT"), c.Documentos);
        else
            EXPECT_TRUE(f.btPesquisar->isEnabled());
    }
    // the Contém condition alone went out
    const std::string sql = dmLocalizaNF().qr_DinLocalizaNF.SQL().Text();
    EXPECT_EQ(sql.find(":CODAVU_CON"), std::string::npos);

    // choosing with an empty selection keeps the dialog: an empty search empties it
    f.Cancela();
    for (QCheckBox* b : f.findChildren<QCheckBox*>())
        b->setChecked(false);
    f.ck_FiltraSerieSat->setChecked(true);
    // "1" passes the digits-only check, so the search really runs and comes back empty. Confirma
    // then finds nothing selected, which gives the two messages in this order.
    f.ed_FiltraSerieSat->setText("1");
    ambiente.Mensagens.clear();
    EXPECT_FALSE(f.Pesquisa());
    f.Confirma();
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Nenhum registro satisfaz a condição", "Nenhum item foi selecionado"}));
    EXPECT_EQ(TfrmLocalizaNF::FiguraSituacao("Q"), 50);
    EXPECT_EQ(TfrmLocalizaNF::FiguraSituacao("C"), 9);
    EXPECT_EQ(TfrmLocalizaNF::FiguraSituacao("A"), 24);
}

TEST_F(NotasManutencaoDb, ComputedColumnsOfTheDocument) {
    // A net value of zero with a commission of 5 would divide by zero when the percentage is
    // worked out. CMSIND_PER must come out as 0 for this document.
    Exec("UPDATE KV_VEN SET VLRLIQ = 0, CMSIND = 5 WHERE SEQUEN = '      4806'");
    TDmConsultaNota& dm = DmConsultaNota();
    ASSERT_TRUE(dm.AbreVenda("001", "1 ", "001", "  4803", 1));
    EXPECT_EQ(dm.Venda.FieldByName("TIPO_DEVOLUCAO").AsString(), "Devolvida parcialmente");
    EXPECT_EQ(dm.Venda.FieldByName("TIPOVENDA").AsString(), "S");
    // Adds a return line of quantity -1 to document 4802 that points, through FILORI, NUMORI and
    // ITEORI, at item 1 of 4803. That is enough to turn 4803 from partly to fully returned,
    // although no row of 4803 itself changes.
    Exec("INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITKIT, SITMOV,"
         " FILORI, NUMORI, ITEORI) VALUES ('001', '      4802', 2, '001', '004800', '00', 'UN', -1, -60, '2', 'D',"
         " '001', '      4803', 1)");
    // The status is read again only after reopening, since the insert went straight to the
    // database and not through the open dataset.
    ASSERT_TRUE(dm.AbreVenda("001", "1 ", "001", "  4803", 1));
    EXPECT_EQ(dm.Venda.FieldByName("TIPO_DEVOLUCAO").AsString(), "Devolvida totalmente");
    ASSERT_TRUE(dm.AbreVenda("001", "1 ", "001", "  4802", 1));
    EXPECT_EQ(dm.Venda.FieldByName("TIPOVENDA").AsString(), "E");
    EXPECT_TRUE(dm.Venda.FieldByName("TIPO_DEVOLUCAO").IsNull());
    ASSERT_TRUE(dm.AbreVenda("001", "CC", "001", "  4806", 1));
    EXPECT_DOUBLE_EQ(dm.Venda.FieldByName("CMSIND_PER").AsFloat(), 0);
    ASSERT_TRUE(dm.AbreVenda("001", "1 ", "001", "  4801", 1));
    EXPECT_DOUBLE_EQ(dm.Venda.FieldByName("CMSIND_PER").AsFloat(), 2);
    EXPECT_DOUBLE_EQ(dm.Venda.FieldByName("DESCONTO_VAL").AsFloat(), -20);
    // The separator stays at the end even when nothing follows it, so the comparison includes the
    // trailing blank.
    EXPECT_EQ(dm.Venda.FieldByName("ENDERE_ENT").AsString(), "Avenida Paulista, 1500 - ");
    EXPECT_EQ(dm.Venda.FieldByName("PLACAS").AsString(), "FGH4J56");
}

TEST_F(NotasManutencaoDb, LoadingProposesAddressesAndGuardsItsErrors) {
    TFrmConNot f;
    // a delivery branch of blanks takes the customer's first address into the edit buffer
    ASSERT_TRUE(Carrega(f, "1", "4807")) << (Textos().empty() ? std::string() : Textos()[0]);
    // A reference to the form's own dataset, not a copy. After each later load it shows the
    // document loaded last.
    TDataSet& v = f.Dm().Venda;
    EXPECT_EQ(v.FieldByName("FILENT").AsString(), "001");
    EXPECT_EQ(v.FieldByName("ENDENT").AsInteger(), 1);
    EXPECT_EQ(f.cbEndEnt->currentIndex(), 0);
    EXPECT_EQ(f.cbEndEnt->count(), 2);
    // the related-billing line, in the buffer only
    EXPECT_EQ(v.FieldByName("OBSERV").AsString(),
              "Nota Fiscal 001 - CC/  4806 emitida na filial 001 está relacionada a esta");
    // The proposed address and the added line count as changes although the user typed nothing,
    // which is why the kit switch below asks its question.
    EXPECT_TRUE(f.HaAlteracoes());

    // a pending edit is asked about before a kit switch; "no" keeps it
    ambiente.Respostas = {idNo};
    // setChecked emits the toggle signal just as a click does, so the form's handler runs. After
    // the "no" the form must put the radio button back itself, or the screen would show a mode
    // that is not in force.
    f.rbHeaders->setChecked(true);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Foram alterados dados da venda. Deseja abandonar as alterações?"});
    EXPECT_EQ(f.ModoKit(), mkItens);
    EXPECT_TRUE(f.rbItens->isChecked());
    EXPECT_EQ(v.FieldByName("FILENT").AsString(), "001");
    // Cleared so that the later empty-message check covers the next two loads. The first of them
    // replaces a document with pending changes, and so shows that loading a key this way does not
    // ask about them.
    ambiente.Mensagens.clear();

    // a NULL delivery branch gets nothing; a stored related line is not added again
    ASSERT_TRUE(Carrega(f, "1", "4808"));
    EXPECT_TRUE(v.FieldByName("FILENT").IsNull());
    EXPECT_TRUE(f.cbEndEnt->isEnabled());
    EXPECT_EQ(f.cbEndEnt->currentIndex(), -1);
    EXPECT_EQ(v.FieldByName("OBSERV").AsString(),
              "Nota Fiscal 001 - CC/  4806 emitida na filial 001 está relacionada a esta");

    // a customer without addresses: empty lists
    ASSERT_TRUE(Carrega(f, "S1", "4809"));
    for (QComboBox* l : {f.cbEndEnt, f.cbEndFat, f.cbEndCob})
        EXPECT_EQ(l->count(), 0);
    EXPECT_TRUE(Textos().empty());

    // a document whose business unit is missing does not exist
    Exec("UPDATE KV_VEN SET CODCTR = '99' WHERE SEQUEN = '      4806'");
    // The document row still exists, but its unit code no longer matches one. The user gets the
    // same message as for an unknown key, with saving disabled and the dataset closed.
    EXPECT_FALSE(Carrega(f, "CC", "4806"));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Esta nota não existe!"});
    EXPECT_FALSE(f.btOk->isEnabled());
    EXPECT_FALSE(f.Dm().Venda.Active());
    ambiente.Mensagens.clear();

    // an error after the row was read
    Exec("DROP FUNCTION qtdconvertida(VARCHAR, NUMERIC)");
    // Dropping a function that the load needs forces a database error midway. Only the start of
    // the message is compared, because the server's own text follows it. Both datasets must end
    // closed, so no half-loaded document remains.
    EXPECT_FALSE(Carrega(f, "1", "4801"));
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text.rfind("Erro ao abrir nota fiscal.\n\r", 0), 0u) << ambiente.Mensagens[0].Text;
    EXPECT_FALSE(f.Dm().Venda.Active());
    EXPECT_FALSE(f.Dm().qrDin_Itens.Active());
}

TEST_F(NotasManutencaoDb, ItemsKitModesAndHistoryTabs) {
    // Permissions are numbered from 1 and the array from 0, so 195 sits at index 194. It is set
    // before the load, and the customer field is found enabled afterwards.
    Sessao().Permissoes[195 - 1] = true;
    TFrmConNot f;
    f.resize(1100, 700);
    f.show();
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    TDataSet& itens = f.Dm().qrDin_Itens;
    // Item 3 is absent from this list, which is loaded in the mkItens mode.
    EXPECT_EQ(Valores(itens, "Item"), (std::set<std::string>{"1", "2", "4", "5", "6"}));
    // quantity 0: every derived quantity and the unit value are 0
    ASSERT_TRUE(itens.Locate("Item", {Variant(6)}));
    // The unit value is a division by the quantity, so a quantity of 0 needs a defined result
    // instead of an error.
    for (const char* c : {"Qtde~Conv.", "Qtde~Pendente", "Qtde~Entregue", "Qtde~Devolvida", "Valor~Unitário"})
        EXPECT_DOUBLE_EQ(itens.FieldByName(c).AsFloat(), 0) << c;
    ASSERT_TRUE(itens.Locate("Item", {Variant(1)}));
    EXPECT_DOUBLE_EQ(itens.FieldByName("Valor~Unitário").AsFloat(), 150);
    EXPECT_EQ(itens.FieldByName("Kit").AsString(), "Normal");
    // the history tabs
    EXPECT_EQ(f.Dm().qr_Log.RecordCount(), 1);
    EXPECT_EQ(f.Dm().qr_Aut.RecordCount(), 1);
    EXPECT_EQ(f.Dm().qr_Aut.FieldByName("CODAUT").AsString(), "001/000001");
    EXPECT_EQ(f.Dm().qr_Ope.RecordCount(), 1);
    EXPECT_EQ(f.Dm().qr_Ope.FieldByName("TIPOPE").AsString(), "Dinheiro");
    EXPECT_EQ(f.Dm().qrCartaConsulta.RecordCount(), 1);
    EXPECT_TRUE(f.tsCarta->isEnabled());
    // The two tabs are absent in different ways: the billed-sales tab stays in the control and is
    // only hidden, while the sellers tab is not in it at all, so its index is -1.
    EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tsVendasFaturadas)));
    EXPECT_EQ(f.PageControl1->indexOf(f.tsVendedores), -1);
    EXPECT_TRUE(f.Maskcli->isEnabled());
    EXPECT_EQ(f.Dm().qrNotaTP.FieldByName("PEDCLI").AsString(), "PC-7781");
    f.PageControl1->setCurrentWidget(f.tsItens);
    // Lets the pending layout and paint events of the newly chosen tab run before the picture is
    // taken.
    QApplication::processEvents();
    QPixmap(f.grab()).save(QString::fromStdString(pasta_ + "/manutencao-notas-itens.png"));

    f.rbHeaders->setChecked(true);
    EXPECT_EQ(f.ModoKit(), mkHeaders);
    EXPECT_EQ(Valores(itens, "Kit"), (std::set<std::string>{"Kit", "Normal"}));
    f.rbItens->setChecked(true);

    // a return item names its origin
    ASSERT_TRUE(Carrega(f, "1", "4802"));
    // The origin is branch, ECF, series and number joined in stored width: "001", "001", "1 " and
    // "  4803" give "001-001/1   4803", with three blanks before the number.
    EXPECT_EQ(itens.FieldByName("VINCULOS").AsString(), "001-001/1   4803");
    // series CC shows the sales it bills
    ASSERT_TRUE(Carrega(f, "CC", "4806"));
    EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tsVendasFaturadas)));
    // These are the two documents whose observation names 4806 as the related note, seen here from
    // the other side.
    EXPECT_EQ(Valores(f.Dm().qrVendasFaturadas, "NUMNOT"), (std::set<std::string>{"  4807", "  4808"}));
    // without the correction-letter feature the tab stays disabled
    Exec("DELETE FROM KV_FUN WHERE NOMFUN = 'CEE'");
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    EXPECT_FALSE(f.tsCarta->isEnabled());
    // Messages are not cleared anywhere in this test, so this covers every load and both kit
    // switches above.
    EXPECT_TRUE(Textos().empty());
    f.close();
}

} // namespace
