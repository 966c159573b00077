// The save of the document maintenance against the private cluster with the demo documents: the checks that stop
// it, the one transaction of commissions, document, entries and items, a row changed by another user, a failure
// forced in the item update, and the IPI legal-framework table.
#include "sales/followup/KVFCONNT.h"

#include "platform/data/TField.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

class NotasGravacaoDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_notas_manutencao()");
        Sessao().FilialAtual = "001";
    }
    static bool Carrega(TFrmConNot& f, const char* pSerie, const char* pNumero) {
        f.Prepara();
        f.Edfilial->SetValue("001");
        f.cb_Serie->setEditText(QString::fromLatin1(pSerie));
        f.EdECF->setText("001");
        f.Ednota->setText(QString::fromLatin1(pNumero));
        return f.Carrega();
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<none>"); }
    static void Altera(TDataSet& d, const char* pCampo, const std::string& pValor) {
        if (d.State() == dsBrowse)
            d.Edit();
        d.FieldByName(pCampo).SetAsString(pValor);
    }
};

TEST_F(NotasGravacaoDb, TheEmptyScreenOnlyWarnsAndAnObservationWritesTheDocumentAlone) {
    TFrmConNot f;
    EXPECT_FALSE(f.Grava());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Informe os dados do cliente"});
    ambiente.Mensagens.clear();

    ASSERT_TRUE(Carrega(f, "1", "4801"));
    Altera(f.Dm().Venda, "OBSERV", "Cliente retira na doca 2.");
    EXPECT_TRUE(f.Grava());
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Valor("SELECT OBSERV FROM KV_VEN WHERE SEQUEN = '      4801'"), "Cliente retira na doca 2.");
    // the write sent the stored version, which the server moved on
    EXPECT_EQ(Valor("SELECT SIGNAT FROM KV_VEN WHERE SEQUEN = '      4801'"), "2");
    EXPECT_EQ(Valor("SELECT FLGEST FROM KV_CMS WHERE SEQREC = '      4801'"), "A");
    EXPECT_FALSE(f.Dm().Venda.Active());
}

TEST_F(NotasGravacaoDb, ARowChangedByAnotherUserFailsAndKeepsTheEdits) {
    TFrmConNot f;
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    Altera(f.Dm().Venda, "OBSERV", "Minha alteração");
    TDbConnection outra;
    outra.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(outra, db);
    outra.ExecSQL("UPDATE KV_VEN SET OBSFIS = 'Alterada no caixa' WHERE SEQUEN = '      4801'");
    EXPECT_FALSE(f.Grava());
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "Erro na gravação dos dados. Erro: Falha na atualização");
    EXPECT_EQ(Valor("SELECT OBSERV FROM KV_VEN WHERE SEQUEN = '      4801'"), "Cliente retira no balcão.");
    // the document and its edit stay on the screen
    ASSERT_TRUE(f.Dm().Venda.Active());
    EXPECT_EQ(f.Dm().Venda.FieldByName("OBSERV").AsString(), "Minha alteração");
    EXPECT_TRUE(f.HaAlteracoes());
    EXPECT_TRUE(f.btOk->isEnabled());
}

TEST_F(NotasGravacaoDb, CommissionsAreReopenedInTheSaveAndKeptWhenItFails) {
    TFrmConNot f;
    // a sale whose commission is paid refuses a seller change and writes nothing
    ASSERT_TRUE(Carrega(f, "CC", "4806"));
    Altera(f.Dm().Venda, "CODVEN", "000001");
    EXPECT_FALSE(f.Grava());
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "Não é permitido alterar os vendedores/indicador dessa venda porque existem comissões já pagas ou "
              "autorizadas.\r\nVerifique em Principal->A Pagar->Comissões");
    EXPECT_EQ(Valor("SELECT CODVEN FROM KV_VEN WHERE SEQUEN = '      4806'"), "000092");
    ambiente.Mensagens.clear();

    // a failure forced in the item update leaves commissions, document and entries as they were
    Exec("CREATE FUNCTION falha_ive() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'item recusado'; "
         "END $$");
    Exec("CREATE TRIGGER tg_falha_ive BEFORE UPDATE ON KV_IVE FOR EACH ROW EXECUTE FUNCTION falha_ive()");
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    Altera(f.Dm().Venda, "CMSIND", "25");
    Altera(f.Dm().qrDin_Itens, "CODENQ", "999");
    f.Dm().qrDin_Itens.Post();
    EXPECT_FALSE(f.Grava());
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text.rfind("Erro na gravação dos dados. Erro: ", 0), 0u);
    EXPECT_EQ(Valor("SELECT FLGEST FROM KV_CMS WHERE SEQREC = '      4801'"), "A");
    EXPECT_EQ(Valor("SELECT CMSIND FROM KV_VEN WHERE SEQUEN = '      4801'"), "7,6");
    EXPECT_DOUBLE_EQ(f.Dm().Venda.FieldByName("CMSIND").AsFloat(), 25);
    ambiente.Mensagens.clear();

    // saved again without the failure: commission 25 stored, the open commission cancelled
    Exec("DROP TRIGGER tg_falha_ive ON KV_IVE");
    EXPECT_TRUE(f.Grava());
    EXPECT_EQ(Textos(), std::vector<std::string>{"As comissões relacionadas a esta venda serão reabertas na tela de "
                                                 "comissões!"});
    EXPECT_EQ(Valor("SELECT FLGEST FROM KV_CMS WHERE SEQREC = '      4801'"), "C");
    EXPECT_EQ(Valor("SELECT CMSIND FROM KV_VEN WHERE SEQUEN = '      4801'"), "25");
    EXPECT_EQ(Valor("SELECT CODENQ FROM KV_IVE WHERE SEQUEN = '      4801' AND NUMITE = 1"), "999");
}

TEST_F(NotasGravacaoDb, EntriesAndIpiCodesAreCheckedBeforeAnythingIsWritten) {
    TFrmConNot f;
    ASSERT_TRUE(Carrega(f, "1", "4803"));
    TDataSet& lanca = f.Dm().qrLanca;
    ASSERT_EQ(lanca.RecordCount(), 1);
    if (lanca.State() == dsBrowse)
        lanca.Edit();
    lanca.FieldByName("VLRLAN").SetValue(Variant());
    lanca.Post();
    EXPECT_FALSE(f.Grava());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Existem lançamentos em conta corrente sem um valor definido"});
    EXPECT_EQ(Valor("SELECT VLRLAN FROM KV_CCC WHERE SEQUEN = '     48031'"), "60");

    struct TCaso {
        const char* Sitipi;
        const char* Codenq; // empty: none
        bool Recusado;
    };
    const TCaso casos[] = {{"52", "999", true}, {"52", "301", false}, {"02", "400", true},  {"50", "999", false},
                           {"54", "", false},   {"54", "150", true},  {"55", "150", false}, {"5", "99", true}};
    TDataSet itens;
    itens.AddField("NUMITE", ftInteger);
    itens.AddField("SITIPI", ftString, 2);
    itens.AddField("CODENQ", ftString, 3);
    itens.Open();
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.Sitipi) + "/" + c.Codenq);
        while (!itens.IsEmpty())
            itens.Delete();
        itens.Append();
        itens.FieldByName("NUMITE").SetAsInteger(7);
        itens.FieldByName("SITIPI").SetAsString(c.Sitipi);
        if (*c.Codenq)
            itens.FieldByName("CODENQ").SetAsString(c.Codenq);
        itens.Post();
        const std::string linhas = TFrmConNot::IncompatibilidadesIPI(itens);
        EXPECT_EQ(!linhas.empty(), c.Recusado) << linhas;
    }
    // two faulty items: one warning of two lines, each naming its item
    while (!itens.IsEmpty())
        itens.Delete();
    for (int n : {3, 8}) {
        itens.Append();
        itens.FieldByName("NUMITE").SetAsInteger(n);
        itens.FieldByName("SITIPI").SetAsString("52");
        itens.FieldByName("CODENQ").SetAsString("999");
        itens.Post();
    }
    EXPECT_EQ(TFrmConNot::IncompatibilidadesIPI(itens),
              "\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção no Item: 3"
              "\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção no Item: 8");
}

} // namespace

namespace {

TEST_F(NotasGravacaoDb, InstalmentsShowTheirPaymentAndTheEntryRuleHoldsOnEveryRow) {
    TFrmConNot f;
    ASSERT_TRUE(Carrega(f, "1", "4803"));
    TDataSet& parcelas = f.Dm().qrDin_Parcelas;
    ASSERT_EQ(parcelas.RecordCount(), 2);
    // paid by cheque: the cheques page; the next instalment: the current account
    parcelas.First();
    f.gd_Parcelas->OnRowChanged(*f.gd_Parcelas);
    EXPECT_EQ(f.pcPagamento->currentWidget(), f.tsCheques);
    EXPECT_EQ(f.Dm().qrCheques.RecordCount(), 1);
    parcelas.Next();
    f.gd_Parcelas->OnRowChanged(*f.gd_Parcelas);
    EXPECT_EQ(f.pcPagamento->currentWidget(), f.tsContaCorrente);
    ASSERT_EQ(f.Dm().qrLanca.RecordCount(), 1);
    // without 196 and 197 nothing of the entry may change, on this row as on any other
    EXPECT_TRUE(f.gd_Lanca->ColumnReadOnly("VLRLAN"));
    EXPECT_TRUE(f.gd_Lanca->ColumnReadOnly("TIPCCC"));
    f.DetalhesCheque();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Meio de Pagamento não é cheque!"});

    // 197 opens the values but not the type; an entry of status "P" stays locked even with 196
    Sessao().Permissoes[197 - 1] = true;
    f.AplicaRegraLancamentos();
    EXPECT_FALSE(f.gd_Lanca->ColumnReadOnly("VLRLAN"));
    EXPECT_TRUE(f.gd_Lanca->ColumnReadOnly("TIPCCC"));
    EXPECT_TRUE(f.gd_Lanca->ColumnReadOnly("SITUACAO"));
    Sessao().Permissoes[196 - 1] = true;
    ASSERT_TRUE(Carrega(f, "CC", "4806"));
    ASSERT_TRUE(Carrega(f, "1", "4807"));
    Exec("UPDATE KV_CCC SET STATUS = 'P' WHERE SEQUEN = '     48031'");
    ASSERT_TRUE(Carrega(f, "1", "4803"));
    EXPECT_TRUE(f.gd_Lanca->ColumnReadOnly("VLRLAN"));
    EXPECT_TRUE(f.gd_Lanca->ColumnReadOnly("TIPCCC"));

    // "Financeiro" hands the document to the financial postings
    std::vector<std::string> chamada;
    korvel::test::RespondeLancamentos([&](const std::string& o, const std::string& fil, const std::string& seq,
                                          const std::string& par, const std::string& sub) {
        chamada = {o, fil, seq, par, sub};
    });
    f.Financeiro();
    korvel::test::RespondeLancamentos(nullptr);
    EXPECT_EQ(chamada, (std::vector<std::string>{"REC", "001", "      4803", "", ""}));
}

} // namespace

namespace {

TEST_F(NotasGravacaoDb, EditableFieldsFollowPermissionsAndModel) {
    Exec("UPDATE KV_VEN SET VLRLIQ = 250 WHERE SEQUEN = '      4801'");
    Exec("UPDATE KV_VEN SET DOCNFP = '12345678909' WHERE SEQUEN = '      4807'");
    TFrmConNot f;
    // without 195, 260 and 331 the customer, the sellers and the indicator stay locked
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    EXPECT_FALSE(f.Maskcli->isEnabled());
    EXPECT_FALSE(f.cb_apeven->isEnabled());
    EXPECT_FALSE(f.DBCMSIND->isEnabled());
    for (int p : {195, 260, 331})
        Sessao().Permissoes[p - 1] = true;
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    EXPECT_TRUE(f.Maskcli->isEnabled());
    EXPECT_TRUE(f.cb_apeven->isEnabled());
    ASSERT_TRUE(f.DBCMSIND->isEnabled());
    // commission 10 on a net value of 250.00: CMSIND 25, saved with the open commission cancelled
    f.AlteraComissaoIndicador(10);
    EXPECT_DOUBLE_EQ(f.Dm().Venda.FieldByName("CMSIND").AsFloat(), 25);
    EXPECT_TRUE(f.Grava());
    EXPECT_EQ(Valor("SELECT CMSIND FROM KV_VEN WHERE SEQUEN = '      4801'"), "25");
    EXPECT_EQ(Valor("SELECT FLGEST FROM KV_CMS WHERE SEQREC = '      4801'"), "C");
    ambiente.Mensagens.clear();

    // FINANC other than 'T' locks the indicator even with 331
    Exec("UPDATE KV_VEN SET FINANC = 'F' WHERE SEQUEN = '      4807'");
    ASSERT_TRUE(Carrega(f, "1", "4807"));
    EXPECT_FALSE(f.DBCMSIND->isEnabled());
    // the consumer-document box restores a stored CPF; the SAT cancellation fields only for model 59
    f.MarcaDocumentoConsumidor(true);
    EXPECT_EQ(f.Dm().Venda.FieldByName("DOCNFP").AsString(), "00000000000000");
    f.MarcaDocumentoConsumidor(false);
    EXPECT_EQ(f.Dm().Venda.FieldByName("DOCNFP").AsString(), "12345678909");
    EXPECT_TRUE(f.findChild<TDbEdit*>("DBCHVCAN")->isReadOnly());
    EXPECT_FALSE(f.findChild<TDbEdit*>("DBCHAVEA")->isReadOnly());
    ASSERT_TRUE(Carrega(f, "1", "4808"));
    f.MarcaDocumentoConsumidor(true);
    f.MarcaDocumentoConsumidor(false);
    EXPECT_TRUE(f.Dm().Venda.FieldByName("DOCNFP").IsNull());
    ASSERT_TRUE(Carrega(f, "S1", "4809"));
    EXPECT_FALSE(f.findChild<TDbEdit*>("DBCHVCAN")->isReadOnly());

    // a new customer re-points the three pairs to its first address; a customer without addresses leaves them
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    TDataSet& v = f.Dm().Venda;
    f.AlteraCliente("001", "  4801");
    EXPECT_EQ(v.FieldByName("CODCLI").AsString(), "  4801");
    EXPECT_EQ(v.FieldByName("ENDENT").AsInteger(), 2);
    EXPECT_FALSE(f.cbEndEnt->isEnabled());
    EXPECT_TRUE(f.btDesfaz->isEnabled());
    // leaving it so: the new customer has no addresses to save
    ambiente.Mensagens.clear();
    EXPECT_FALSE(f.Grava());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Informe os endereços do cliente"});
    Exec("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, ENDERE, CODCID, SIGEST, TIPEND, SIGNAT)"
         " VALUES ('001', '  4801', '001', 7, 'Rua Nova', '3550308', 'SP', 1, 0)");
    ASSERT_TRUE(Carrega(f, "S1", "4809"));
    f.AlteraCliente("001", "  4800");
    for (const char* c : {"ENDENT", "ENDCOB", "ENDFAT"})
        EXPECT_EQ(v.FieldByName(c).AsInteger(), 1) << c;
    EXPECT_EQ(v.FieldByName("FILENT").AsString(), "001");
    // the document's own customer changes nothing
    ASSERT_TRUE(Carrega(f, "1", "4801"));
    f.AlteraCliente("001", "  4800");
    EXPECT_FALSE(f.HaAlteracoes() && f.btDesfaz->isEnabled());
    // an entry of status "P" locks the customer even with 195
    Exec("UPDATE KV_CCC SET STATUS = 'P' WHERE SEQUEN = '     48031'");
    ASSERT_TRUE(Carrega(f, "1", "4803"));
    EXPECT_FALSE(f.Maskcli->isEnabled());
}

} // namespace

namespace {

std::set<std::string> Codigos(const TMappedComboBox& c) {
    std::set<std::string> v;
    for (int i = 0; i < c.Items().Count(); ++i) {
        const std::string& item = c.Items()[i];
        v.insert(item.substr(item.find('\t') + 1));
    }
    return v;
}

TEST_F(NotasGravacaoDb, CestListFollowsTheItemsNcm) {
    TFrmConNot f;
    ASSERT_TRUE(Carrega(f, "1", "4808"));
    TDataSet& itens = f.Dm().qrDin_Itens;
    // an item without NCM cannot get a CEST
    ASSERT_TRUE(itens.Locate("Item", {Variant(1)}));
    f.AtualizaItemAtual();
    EXPECT_FALSE(f.DBCODCES->isEnabled());
    // the NCM 22021000 item: the codes of "*", "2202" and "22021000", not "2203"
    ASSERT_TRUE(itens.Locate("Item", {Variant(2)}));
    f.AtualizaItemAtual();
    EXPECT_TRUE(f.DBCODCES->isEnabled());
    f.CestDropDown();
    const std::set<std::string> filtrados = Codigos(*f.DBCODCES);
    EXPECT_EQ(filtrados, (std::set<std::string>{"0300100", "0300200", "0300300", "0300500"}));
    // an inactive code is refused and cleared
    f.DBCODCES->SetValue("0300500");
    f.CestCloseUp();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Este código está desativado!"});
    EXPECT_TRUE(itens.FieldByName("CODCES").IsNull());
    EXPECT_TRUE(Codigos(*f.DBCODCES).count("0300400"));
    f.CestDropDown();
    f.DBCODCES->SetValue("0300300");
    f.CestCloseUp();
    EXPECT_EQ(itens.FieldByName("CODCES").AsString(), "0300300");
    // an NCM holding a quote still loads the list
    Exec("UPDATE KV_PRO SET CODNCM = '2202''1' WHERE CODMAT = '004804'");
    ambiente.Mensagens.clear();
    ASSERT_TRUE(Carrega(f, "1", "4808"));
    ASSERT_TRUE(itens.Locate("Item", {Variant(2)}));
    f.CestDropDown();
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Codigos(*f.DBCODCES), (std::set<std::string>{"0300100", "0300200", "0300500"}));
}

// While "O&K" is enabled the seller (with 260), IPI-framework and CEST cells are the writable ones, each edited
// through its list; the rest is painted button face and read-only.
TEST_F(NotasGravacaoDb, TheItemGridPaintsAndUnlocksItsEditableCells) {
    TFrmConNot f;
    TDbGrid& g = *f.gd_Itens;
    for (bool vendedor : {false, true}) {
        SCOPED_TRACE(vendedor);
        Sessao().Permissoes[260 - 1] = vendedor;
        ASSERT_TRUE(Carrega(f, "1", "4808"));
        TDataSet& itens = f.Dm().qrDin_Itens;
        EXPECT_EQ(g.CellControl("USUVDD"), f.DBUSUVDD);
        EXPECT_EQ(g.CellControl("CODENQ"), f.DBCODENQ);
        EXPECT_EQ(g.CellControl("CODCES"), f.DBCODCES);
        // item 1 has no NCM, item 2 has one
        ASSERT_TRUE(itens.Locate("Item", {Variant(1)}));
        f.AtualizaItemAtual();
        EXPECT_EQ(g.CellColor(itens.FieldByName("CODENQ")), clInfoBk);
        EXPECT_EQ(g.CellColor(itens.FieldByName("USUVDD")), vendedor ? clInfoBk : clBtnFace);
        EXPECT_EQ(g.CellColor(itens.FieldByName("CODCES")), clBtnFace);
        EXPECT_EQ(g.CellColor(itens.FieldByName("Descrição")), clBtnFace);
        EXPECT_EQ(g.CellColor(itens.FieldByName("SITIPI")), clBtnFace);
        EXPECT_FALSE(g.ColumnReadOnly("CODENQ"));
        EXPECT_EQ(g.ColumnReadOnly("USUVDD"), !vendedor);
        EXPECT_TRUE(g.ColumnReadOnly("CODCES"));
        EXPECT_TRUE(g.ColumnReadOnly("SITIPI"));
        EXPECT_TRUE(g.ColumnReadOnly("TRAIMP"));
        EXPECT_TRUE(g.ColumnReadOnly("Descrição"));
        ASSERT_TRUE(itens.Locate("Item", {Variant(2)}));
        f.AtualizaItemAtual();
        EXPECT_EQ(g.CellColor(itens.FieldByName("CODCES")), clWindow);
        EXPECT_FALSE(g.ColumnReadOnly("CODCES"));
    }
}

} // namespace

namespace {

TEST_F(NotasGravacaoDb, ExtraSellersAreInsertedAndDeleted) {
    Exec("UPDATE KV_CFG SET MULT_VENDEDORES = 'T'");
    Exec("INSERT INTO KV_CFG (MULT_VENDEDORES) SELECT 'T' WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
    Sessao().Permissoes[260 - 1] = true;
    TFrmConNot f;
    EXPECT_NE(f.PageControl1->indexOf(f.tsVendedores), -1);
    ASSERT_TRUE(Carrega(f, "1", "4807"));
    EXPECT_TRUE(f.btIncluiVendedor->isEnabled());
    f.IncluiVendedor();
    f.DBCHAVE_VEN->SetValue("001000001");
    f.EscolheVendedorExtra();
    EXPECT_TRUE(f.Grava());
    EXPECT_EQ(
        Valor("SELECT TIPVDD || '/' || FILVDD || CODVDD || '/' || CASE WHEN SEQUEN IS NULL THEN 'sem' ELSE 'com' END"
              " FROM KV_VDD WHERE SEQVEN = '      4807'"),
        "O/001000001/com");
    ASSERT_TRUE(Carrega(f, "1", "4807"));
    ASSERT_EQ(f.Dm().qrVendedores.RecordCount(), 1);
    f.ExcluiVendedor();
    EXPECT_TRUE(f.Grava());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_VDD WHERE SEQVEN = '      4807'"), "0");
}

} // namespace
