// The header discount and surcharge exits, the direct header update with its row version, the additional-services
// total, the separation questions, and the costs, margins and commercial agreements of the items, on the private
// cluster.
#include "sales/dav/tests/PedixCalculoTeste.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbEdit.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/DocumentoCalculoTeste.h"

#include <gmock/gmock.h>

#include <QLineEdit>

namespace {

using korvel::test::Controle;
using korvel::test::TPedixCalculo;
using korvel::test::TValores;
using ::testing::HasSubstr;

// The taxes, the plan and the item field rules are recorded, on the screen or on a document without a window.
template <class TBase> class TRegistraDesconto : public TBase {
public:
    using TBase::TBase;
    // These overrides note the call and do not run the inherited calculation, so a test sees which
    // recalculations a method asks for, and in what order, while the amounts stay as the tested
    // method left them.
    void CalculaImpostos() override { this->Chamadas.push_back("CalculaImpostos"); }
    void CalculaPlano() override { this->Chamadas.push_back("CalculaPlano"); }
    // The argument is ignored and the answer is true for every call, so the caller goes on along
    // its true branch.
    bool AtualizaPlano(bool) override {
        this->Chamadas.push_back("AtualizaPlano");
        return true;
    }
    // The name is put in upper case so that the expected texts, such as "Reacao VLRDES_DESC",
    // match however the field name was declared.
    void gd_ItemFieldChanged(TField& Field) override {
        this->Chamadas.push_back("Reacao " + UpperCase(Field.FieldName()));
    }
};

using TPedixDesconto = TRegistraDesconto<TPedixCalculo>;
using TDocumentoDesconto = TRegistraDesconto<korvel::test::TDocumentoCalculo>;

// Runs the tests on a real screen object whose recalculations are recorded. The header is changed
// through the dataset or through the edit boxes, and the result is read back from both the dataset
// and the kv_orc row.
class DescontosPedix : public korvel::test::TotaisPedix {
protected:
    // SetUp casts tela to TPedixDesconto without a check, so this must keep creating that type or
    // one derived from it.
    std::unique_ptr<TPedixCalculo> NovaTela() override { return std::make_unique<TPedixDesconto>(); }

    void SetUp() override {
        TotaisPedix::SetUp();
        // Must follow the base SetUp, since it reads tela. The pointer is borrowed; tela keeps the
        // ownership.
        t = static_cast<TPedixDesconto*>(tela.get());
        dmPedix().qr_Parcelas.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql); }
    static TDataSet& H() { return dmPedix().qr_Pedido; }
    // Joins caption and text so that one comparison covers both. The buttons are left out; a test
    // that needs them reads ambiente.Mensagens directly.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> m;
        for (const TMessageRequest& r : ambiente.Mensagens)
            m.push_back(r.Caption + ": " + r.Text);
        return m;
    }

    // One open item of 1,000.00 without promotion, no ideal entry, plan limits of -10 % to +10 %, no discount.
    void ItemDeMil(const char* promoc = "N") {
        // The value given for PROMOC decides whether the item can take a discount: with "Q" its
        // 1,000.00 is counted in TOTPRM.
        DefineItem(1, {{"FLGEST", Variant(std::string("A"))},
                       {"QTDITE", Variant(1.0)},
                       {"VLRITE", Variant(1000.0)},
                       {"VLRENT", Variant(1000.0)},
                       {"VLRCUS", Variant(1000.0)},
                       {"ISEICM", Variant(0.0)},
                       {"PROMOC", Variant(std::string(promoc))}});
        // Cancels the other items so that item 1 alone makes up the total. With a base of exactly
        // 1,000.00 each 10.00 is 1 %, which the expected rates of the tests rely on.
        for (int n = 2; n <= 6; ++n)
            DefineItem(n, {{"FLGEST", Variant(std::string("C"))}});
        tela->CalculeTotal();
        // The limits carry a sign, discounts below zero and surcharges above. The OLD_ fields are
        // zeroed together with the current ones, so a second call within one test does not start
        // from the memory of the case before it.
        Define(H(), {{"PLA_DE1MIN", Variant(-10.0)},
                     {"PLA_DE1MAX", Variant(10.0)},
                     {"PLA_PRIIDE", Variant(0.0)},
                     {"VLRDES", Variant(0.0)},
                     {"OLD_VLRDES", Variant(0.0)},
                     {"OLD_TAXDES", Variant(0.0)},
                     {"TAXDES", Variant(0.0)},
                     {"VLRDES_DESC", Variant(0.0)},
                     {"VLRDES_ACRE", Variant(0.0)},
                     {"TAXDES_DESC", Variant(0.0)},
                     {"TAXDES_ACRE", Variant(0.0)},
                     {"VLRFRE", Variant(0.0)},
                     {"VLRSAD", Variant(0.0)}});
        // Totals again after the header has been reset. The recorded calls and messages are
        // cleared last, because this preparation may add to them and the tests assert on their own
        // calls only.
        tela->TotalGeralPedido();
        t->Chamadas.clear();
        ambiente.Mensagens.clear();
    }
    // Types a value into a header field, as its box writes it, and leaves the box.
    void Digita(const char* campo, double valor, void (TfrmPedix::*saida)()) {
        // The value goes straight into the dataset and the exit handler is called directly, so no
        // focus change is involved. A test about the text of a box must set that box itself.
        Define(H(), {{campo, Variant(valor)}});
        (tela.get()->*saida)();
    }
    // Reads the row in the database, not the screen's copy, so it shows what was really written.
    // The format is discount, bar, row version, for example "-50.0000|2".
    std::string Armazenado() { return Texto("SELECT vlrdes || '|' || signat FROM kv_orc WHERE numped = '00000012'"); }

    // Same object as tela, seen with its recording type; valid only after SetUp.
    TPedixDesconto* t = nullptr;
};

// The rules of the same areas on a document without a window.
class DescontosDocumento : public korvel::test::TotaisDocumento {
protected:
    std::unique_ptr<korvel::test::TDocumentoCalculo> NovoDocumento() override {
        // Here tela is not a form but the object that answers for the screen: it supplies the
        // replies and the agreement found, and keeps the notices shown.
        return std::make_unique<TDocumentoDesconto>(tela, dmGeral().Db);
    }
    void SetUp() override {
        TotaisDocumento::SetUp();
        Dm().qr_Parcelas.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql); }
    TDataSet& H() { return Dm().qr_Pedido; }
};

TEST_F(DescontosPedix, ADiscountValueGivesItsRateAndIsStoredWithTheNextVersion) {
    ItemDeMil();
    // The later version numbers count from 1, one step for each write, so they also show how many
    // writes took place.
    ASSERT_EQ(H().FieldByName("SIGNAT").AsInteger(), 1);
    Digita("VLRDES_DESC", 50, &TfrmPedix::ed_DescontoExit);
    EXPECT_DOUBLE_EQ(Valor("TAXDES_DESC"), 5);
    EXPECT_DOUBLE_EQ(Valor("TAXDES"), -5);
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), -50);
    EXPECT_DOUBLE_EQ(Valor("OLD_VLRDES"), -50);
    EXPECT_EQ(Armazenado(), "-50.0000|2");
    EXPECT_EQ(H().FieldByName("SIGNAT").AsInteger(), 2);
    EXPECT_EQ(t->Chamadas.back(), "CalculaImpostos");
    EXPECT_TRUE(Mensagens().empty());

    // Leaving the box again without a change does nothing.
    t->Chamadas.clear();
    tela->ed_DescontoExit();
    EXPECT_TRUE(t->Chamadas.empty());
    // The version is still 2, so the second exit did not write the same value again.
    EXPECT_EQ(Armazenado(), "-50.0000|2");

    // A No to the limit question puts the previous entry and its memory back.
    ambiente.Respostas = {idNo};
    // 200 of 1,000.00 is 20 %, beyond the 10 % the plan allows, so the question appears and the
    // prepared No answers it.
    Digita("VLRDES_DESC", 200, &TfrmPedix::ed_DescontoExit);
    EXPECT_THAT(Mensagens(), ::testing::ElementsAre(HasSubstr("Confirmação: O valor do desconto/acréscimo")));
    EXPECT_DOUBLE_EQ(Valor("VLRDES_DESC"), 50);
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), -50);
    EXPECT_DOUBLE_EQ(Valor("OLD_VLRDES"), -50);
    EXPECT_DOUBLE_EQ(Valor("TAXDES_DESC"), 5);
    // The amount is the old one but the version has moved from 2 to 3: the No path also writes the
    // header once, with the restored values.
    EXPECT_EQ(Armazenado(), "-50.0000|3");
}

// Follows one header through three writes. The version tells them apart: 2 after the surcharge, 3
// after the direct update, 4 after the discount that replaces it.
TEST_F(DescontosPedix, ASurchargeInForceIsStoredAndADiscountReplacesIt) {
    ItemDeMil();
    Digita("VLRDES_ACRE", 30, &TfrmPedix::ed_AcrescimoExit);
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), 30);
    EXPECT_DOUBLE_EQ(Valor("TAXDES_ACRE"), 3);
    EXPECT_EQ(Armazenado(), "30.0000|2");

    // 0 typed as the discount leaves the surcharge and recomputes nothing.
    t->Chamadas.clear();
    // VLRDES_DESC was already 0 beside the surcharge, so this exit finds no new discount and must
    // not wipe the 30.00 in force.
    Digita("VLRDES_DESC", 0, &TfrmPedix::ed_DescontoExit);
    EXPECT_TRUE(t->Chamadas.empty());
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), 30);
    EXPECT_EQ(Armazenado(), "30.0000|2");

    // The direct update alone stores the surcharge too.
    tela->AtualizaCamposOrc();
    // The amount is unchanged, yet the version rises: AtualizaCamposOrc writes without comparing
    // values first.
    EXPECT_EQ(Armazenado(), "30.0000|3");

    // A discount typed replaces the surcharge.
    Digita("VLRDES_DESC", 20, &TfrmPedix::ed_DescontoExit);
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), -20);
    EXPECT_DOUBLE_EQ(Valor("VLRDES_ACRE"), 0);
    EXPECT_DOUBLE_EQ(Valor("TAXDES_ACRE"), 0);
    EXPECT_DOUBLE_EQ(Valor("TAXDES_DESC"), 2);
    // One step from 3 to 4: replacing the surcharge is a single write, not a removal followed by a
    // new discount.
    EXPECT_EQ(Armazenado(), "-20.0000|4");
}

// An empty box is not the same as a typed 0. The 0 leaves the surcharge in force, while the empty
// text sets VLRDES and TAXDES to zero, keeps 30 in VLRDES_ACRE and returns before any
// recalculation.
TEST_F(DescontosPedix, ClearingADiscountBoxUnderASurchargeZeroesTheHeaderAndStops) {
    ItemDeMil();
    Digita("VLRDES_ACRE", 30, &TfrmPedix::ed_AcrescimoExit);
    t->Chamadas.clear();
    // The text is set in the box itself because a number written to the field could not express an
    // empty entry.
    Controle<QLineEdit>(*tela, "ed_Desconto").setText("");
    tela->ed_DescontoExit();
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), 0);
    EXPECT_DOUBLE_EQ(Valor("TAXDES"), 0);
    EXPECT_DOUBLE_EQ(Valor("VLRDES_ACRE"), 30);
    EXPECT_TRUE(t->Chamadas.empty());
}

TEST_F(DescontosPedix, RefusalsBeforeAndAfterTheLimits) {
    // Every item under a promotion: no base for a discount.
    ItemDeMil("Q");
    // The whole total lies under the promotion, 1,000.00 of 1,000.00, which leaves nothing for a
    // discount to apply to.
    ASSERT_DOUBLE_EQ(Valor("TOTPRM"), 1000);
    Digita("VLRDES_DESC", 50, &TfrmPedix::ed_DescontoExit);
    // An assertion that stops the test, because the next lines read element 0 of the list.
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "Produto em Promoção não aceita desconto. ");
    EXPECT_EQ(ambiente.Mensagens[0].Buttons, mbOK);
    EXPECT_DOUBLE_EQ(Valor("VLRDES_DESC"), 0);
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), 0);

    // 100 % is refused before any other step.
    ItemDeMil();
    // 100 % of 1,000.00 would leave a total of 0. The refusal clears both the rate and the amount,
    // and no recalculation is recorded.
    Digita("TAXDES_DESC", 100, &TfrmPedix::ed_DescontoPerExit);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Erro: Valor total menor, ou igual a zero."});
    EXPECT_DOUBLE_EQ(Valor("TAXDES_DESC"), 0);
    EXPECT_DOUBLE_EQ(Valor("VLRDES_DESC"), 0);
    EXPECT_TRUE(t->Chamadas.empty());

    // A rate within 0.02 beyond the plan's limit passes without the question.
    ItemDeMil();
    // Narrows the limit to 5 %, so that 5.02 lies exactly 0.02 beyond it, on the edge of the
    // tolerance.
    Define(H(), {{"PLA_DE1MIN", Variant(-5.0)}});
    tela->Precos.FRecalcula = true;
    Digita("TAXDES_DESC", 5.02, &TfrmPedix::ed_DescontoPerExit);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(t->Chamadas.back(), "CalculaImpostos");
    // 5.02 % of 1,000.00 is 50.20, compared to within one cent.
    EXPECT_NEAR(Valor("VLRDES"), -50.2, 0.01);
}

TEST_F(DescontosPedix, TheDirectUpdateReadsTheBoxesAndChecksTheRowVersion) {
    ItemDeMil();
    // The header still holds a discount of 0, so a stored -1234.5000 can only come from the box
    // text. The point separates thousands and the comma decimals, and the sign is turned on the
    // way to the database.
    Controle<QLineEdit>(*tela, "ed_Desconto").setText("1.234,50");
    Controle<QLineEdit>(*tela, "DBVLRTOTPAR").setText("0,00");
    tela->AtualizaCamposOrc();
    EXPECT_EQ(Texto("SELECT vlrdes || '|' || vlrtot || '|' || signat FROM kv_orc WHERE numped = '00000012'"),
              "-1234.5000|1000.0000|2");
    // Called without a transaction, the update must end the one it opens itself.
    EXPECT_FALSE(dmGeral().Db.InTransaction());

    // Another workstation wrote the header first: refused, its values stay, the copy's version does not move.
    frm.DBGeral.ExecSQL("UPDATE kv_orc SET vlrdes = -7, signat = 2 WHERE numped = '00000012'");
    // The copy still has version 2. The other write also sent 2, yet the row ends at 3, as the
    // last check shows, so the database raises the version by itself and the copy no longer
    // matches. A refusal must leave the copy at 2; otherwise a later attempt could pass and
    // overwrite the other user's values.
    const auto refusal = [&] {
        try {
            tela->AtualizaCamposOrc();
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr("Registro foi alterado por outro usuário, refaça a consulta e tente "
                                            "gravar novamente."));
        }
        EXPECT_EQ(H().FieldByName("SIGNAT").AsInteger(), 2);
    };
    refusal();
    // With no transaction of the caller's, a refused update must not leave one open.
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    // Inside a caller's transaction the refusal only throws. The transaction stays open, and
    // rolling it back remains the caller's decision.
    dmGeral().Db.StartTransaction();
    refusal();
    EXPECT_TRUE(dmGeral().Db.InTransaction());
    dmGeral().Db.Rollback();
    EXPECT_EQ(Armazenado(), "-7.0000|3");
}

TEST_F(DescontosDocumento, TheServicesTotalIsStoredOnceItChanges) {
    // Two open services, 10 and 5, and a cancelled one of 7 that must not count: the total is 15,
    // not 22.
    Exec("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, valsad, flgest, numite, somtot) VALUES"
         " ('001', '91', '001', '00000012', 'O', 10, 'A', 1, 'T'), ('001', '92', '001', '00000012', 'O', 5, 'A', 2, "
         "'T'),"
         " ('001', '93', '001', '00000012', 'O', 7, 'C', 3, 'T')");
    // Opened after the insert so that the query sees the new rows. VLRSAD is then set to 0 to make
    // the 15 a change.
    doc->AbreQueryServicosAdicionais();
    Define(H(), {{"VLRSAD", Variant(0.0)}});
    doc->TotalizaServicosAdicionais();
    EXPECT_DOUBLE_EQ(Valor("VLRSAD"), 15);
    EXPECT_EQ(doc->Chamadas, std::vector<std::string>{"CalculaPlano"});
    EXPECT_TRUE(doc->PedidoAlterado);
    doc->Chamadas.clear();
    // The total is 15 again and equals the header, so the plan is not calculated a second time.
    doc->TotalizaServicosAdicionais();
    EXPECT_TRUE(doc->Chamadas.empty());
}

// Asks the separation questions about DAV 00000040 from the demo rows. The last argument is the
// item, with 0 for the DAV as a whole; an empty item, type or number gives false instead of an
// error.
TEST_F(DescontosPedix, SeparationQuestionsOfTheDemoDav) {
    Exec("SELECT carrega_demo_separacao()");
    TfrmPedix& p = *tela;
    EXPECT_TRUE(p.VerRegSepara("001", "00000040", "O", "0"));
    EXPECT_TRUE(p.VerRegSepara("001", "00000040", "O", "1"));
    EXPECT_FALSE(p.VerRegSepara("001", "00000040", "O", "3")); // only a cancelled separation
    // The number is given without its leading zeros and must still find DAV 00000040.
    EXPECT_TRUE(p.VerRegSepara("001", "40", "O", "4"));        // through the sold item
    EXPECT_FALSE(p.VerRegSepara("001", "00000012", "O", "0"));
    EXPECT_FALSE(p.VerRegSepara("001", "00000040", "O", ""));

    EXPECT_TRUE(p.ItemEmCargaFechada("00000040", "O", "001", 2));
    EXPECT_FALSE(p.ItemEmCargaFechada("00000040", "O", "001", 1));
    // True because item 2 is in a closed load, although item 1 on its own is not.
    EXPECT_TRUE(p.ItemEmCargaFechada("00000040", "O", "001", 0));
    EXPECT_FALSE(p.ItemEmCargaFechada("00000040", "", "001", 2));

    EXPECT_TRUE(p.PossuiItensEmAberto("00000040", "O", "001"));
    // Leaves item 3 with "C" and the others with "E", so no item of the DAV has the open state "A"
    // any more.
    Exec("UPDATE kv_ior SET flgest = CASE WHEN numite = 3 THEN 'C' ELSE 'E' END WHERE numped = '00000040'");
    EXPECT_FALSE(p.PossuiItensEmAberto("00000040", "O", "001"));
    EXPECT_FALSE(p.PossuiItensEmAberto("", "O", "001"));

    p.btAlteraEntregaClick();
    // The list holds this one message only, so the questions asked above showed nothing to the
    // user.
    EXPECT_THAT(Mensagens(), ::testing::ElementsAre(HasSubstr("Aviso: Operação não permitida devido ao Requisito VI "
                                                              "\r\nItem \"8-Em relação ao DAV")));
}

// An item's order cancelled in the caller's transaction; a second run writes nothing.
TEST_F(DescontosDocumento, TheOrderOfAnItemIsCancelledOnce) {
    Exec("SELECT carrega_demo_separacao()");
    // The rollback must undo the cancellation. If the method committed on its own, the order would
    // already read "C" in the check that follows.
    dmGeral().Db.StartTransaction();
    doc->CancelaEncomendaItem("001", "O", "00000040", "3");
    dmGeral().Db.Rollback();
    EXPECT_EQ(Texto("SELECT flgest FROM kv_ivexipe WHERE numped = '00000040'"), "A");
    doc->CancelaEncomendaItem("001", "O", "00000040", "3");
    // xmin is PostgreSQL's id of the transaction that wrote the current row version. An UPDATE
    // would change it even with equal values, so an unchanged xmin proves that the second run did
    // not touch the row.
    const std::string versao = Texto("SELECT flgest || xmin::text FROM kv_ivexipe WHERE numped = '00000040'");
    EXPECT_EQ(versao.substr(0, 1), "C");
    doc->CancelaEncomendaItem("001", "O", "00000040", "3");
    EXPECT_EQ(Texto("SELECT flgest || xmin::text FROM kv_ivexipe WHERE numped = '00000040'"), versao);
}

// Checks how the cost and the margin base of an item sold by the package are built from the
// settings: a unit amount chosen by each setting, times the package factor of 12.
TEST_F(DescontosDocumento, PackageCostsBySettings) {
    Exec("INSERT INTO td_sub (codtab, nomsub, codsal) VALUES (90, 'CAIXA', 'UN')");
    Exec("INSERT INTO kv_sub (codsub, codite, nomite, fatcon) VALUES (90, 'CX12', 'CAIXA 12', 12)");
    // Setting "0" gives (2.5 + 0.1) x 12 = 31.2. Base "C" builds 100 plus 10 %, plus 5 % on that,
    // which is 115.5 per unit; base "4" adds the 0.1 for 115.6. Base "B" takes the bare 100, and
    // "I" takes 2.5 x 12 = 30.
    Exec("UPDATE kv_gra SET cusrep = 2.5, cusfre = 0.1, precom = 100, daccus = 10, ipicus = 5"
         " WHERE filmat = '001' AND codmat = '000020' AND codcor = '00' AND codtam = 'UN'");
    // A different cost in the price table, so that setting "4" can be told apart: 3 x 12 = 36
    // instead of 30.
    Exec("UPDATE kv_pre SET cusrep = 3 WHERE filpre = '001' AND codpre = 1 AND codmat = '000020' AND codtam = 'UN'");
    // Setting "1" must take the latest cost already in force: 2 from yesterday, neither the older
    // 1.5 nor the 9 dated two days ahead. That gives 2 x 12 = 24.
    Exec("INSERT INTO kv_cdt (filmat, codmat, codcor, codtam, datcus, codfil, cuscom) VALUES"
         " ('001', '000020', '00', 'UN', localtimestamp - interval '3 days', NULL, 1.5),"
         " ('001', '000020', '00', 'UN', localtimestamp - interval '1 day', '001', 2),"
         " ('001', '000020', '00', 'UN', localtimestamp + interval '2 days', '001', 9)");
    std::string codsal;
    double fator = 0;
    doc->VerificaEmbalagem("CX12", codsal, fator);
    EXPECT_EQ(codsal, "UN");
    EXPECT_DOUBLE_EQ(fator, 12);
    // "18L" has no package row in this test, so the code itself comes back with factor 1.
    doc->VerificaEmbalagem("18L", codsal, fator);
    EXPECT_EQ(codsal, "18L");
    EXPECT_DOUBLE_EQ(fator, 1);

    // Each case gives the two settings, the size code and the expected results. An expected 7 or 8
    // means the field was left alone: the setting is unknown, or "UN" is not a package.
    struct Caso {
        const char *Custo, *Base, *CodTam;
        double Cuspro, Cusmar;
    } casos[] = {
        {"0", "C", "CX12", 31.2, 115.5 * 12}, {"4", "I", "CX12", 36, 30}, {"1", "2", "CX12", 24, 31.2},
        {"0", "4", "CX12", 31.2, 115.6 * 12}, {"9", "X", "CX12", 7, 8},   {"0", "C", "UN", 7, 8},
        {"9", "B", "CX12", 7, 1200},
    };
    TDataSet& item = Dm().qr_Item;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.Custo) + c.Base + c.CodTam);
        Exec(std::string("UPDATE kv_cfg SET custo_lucro_markup = '") + c.Custo + "', base_markup = '" + c.Base + "'");
        // Closed so that the settings just written are read again; an open qr_CFG would still hold
        // those of the case before.
        Dm().qr_CFG.Close();
        // 7 and 8 are start values that no formula here yields, so a field that was not written
        // can be recognised.
        DefineItem(1, {{"CUSPRO", Variant(7.0)}, {"CUSMAR", Variant(8.0)}});
        doc->CalculaCustoEmbalagem(item, "001", "001", "000020", "00", c.CodTam, "001", "1");
        EXPECT_NEAR(item.FieldByName("CUSPRO").AsFloat(), c.Cuspro, 1e-9);
        EXPECT_NEAR(item.FieldByName("CUSMAR").AsFloat(), c.Cusmar, 1e-9);
        item.Post();
    }

    // The managerial average of the saleable cell, times the factor.
    Exec("INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, datmov, salant, ger_financ) VALUES"
         " ('001', '001', '000020', '00', 'UN', localtimestamp - interval '1 day', 10, 25)");
    // The 25 is used as it stands, not divided by the balance of 10: 25 x 12 = 300 for the package
    // and 25 for the unit.
    EXPECT_DOUBLE_EQ(doc->VerificaCustoMedio("001", "5", "001", "000020", "00", "CX12"), 25 * 12);
    EXPECT_DOUBLE_EQ(doc->VerificaCustoMedio("001", "5", "001", "000020", "00", "UN"), 25);
}

TEST_F(DescontosDocumento, MarginsAndOperatingExpenses) {
    TDataSet& item = Dm().qr_Item;
    // The quantity of 4 enters the margin value checked below.
    DefineItem(1, {{"QTDITE", Variant(4.0)}});
    TDbDataSet preco(&dmGeral().Db);
    // A query of constants stands in for the price row. The expected margin rate is 20 + 12 = 32,
    // and the margin value is 4 x (1.5 + 3.0) = 18.
    preco.SQL().SetText("SELECT 10.5 AS PRECOV, 30.0 AS PERLUC, 20.0 AS PERLUCPRJ, 12.0 AS PEROPEFIX, 1.5 AS DESFIX,"
                        " 3.0 AS LUCPRJ FROM DUAL");
    preco.Open();
    // Outside edit mode nothing is written.
    doc->CalculaMargemProjetada(item, &preco);
    // The item is not being edited here, so the call must leave it without the 32 it would
    // otherwise receive.
    EXPECT_NE(item.FieldByName("PERMCP").AsFloat(), 32);
    item.Edit();
    doc->CalculaMargemProjetada(item, &preco);
    EXPECT_DOUBLE_EQ(item.FieldByName("PRE_PRECOV").AsFloat(), 10.5);
    EXPECT_DOUBLE_EQ(item.FieldByName("PRE_PERLUC").AsFloat(), 30);
    EXPECT_DOUBLE_EQ(item.FieldByName("PERMCP").AsFloat(), 32);
    EXPECT_DOUBLE_EQ(item.FieldByName("VLRMCP").AsFloat(), 18);

    // One row for class 5 and one with all keys null as the general default. Class 5 must get its
    // own pair although the default exists; class 6 has no row and falls back to 9 and 9.
    Exec("INSERT INTO kv_dop (filpre, codpre, codfil, class1, perfix, pervar) VALUES"
         " ('001', 1, '001', '5', 4.5, 1.25), (NULL, NULL, NULL, NULL, 9, 9)");
    EXPECT_EQ(doc->ObtemDespesaOperacional("001", "1", "5", "", "", "", "", "001"), std::make_pair(4.5, 1.25));
    EXPECT_EQ(doc->ObtemDespesaOperacional("001", "1", "6", "", "", "", "", "001"), std::make_pair(9.0, 9.0));
}

// Applies each kind of agreement to an item and checks which field receives the value. The field
// reaction is only recorded, so the amounts seen are those written by AplicaAcordoComercial
// itself.
TEST_F(DescontosDocumento, CommercialAgreementsByKind) {
    TDataSet& item = Dm().qr_Item;
    TDataSet& cab = H();
    // For kind "V" the sign picks the field: -5 puts 5 in VLRDES_DESC, +5 puts 5 in VLRDES_ACRE,
    // and VLRDXC keeps the sign. "P" fills the rate and "F" replaces the item value. An unknown
    // kind, or a result of 3, leaves the value at 250.
    struct Caso {
        int Resultado;
        const char* Tipo;
        double Valor;
        const char* Reacao;
        double Perdxc, Vlrdxc, Fixdxc;
        const char* Campo;
        double Esperado;
    } casos[] = {
        {1, "V", -5, "Reacao VLRDES_DESC", 0, -5, 0, "VLRDES_DESC", 5},
        {1, "V", 5, "Reacao VLRDES_ACRE", 0, 5, 0, "VLRDES_ACRE", 5},
        {1, "P", 10, "Reacao TAXDES", 10, 0, 0, "TAXDES", 10},
        {1, "F", 99, "Reacao VLRITE", 0, 0, 99, "VLRITE", 99},
        {1, "X", 99, nullptr, 0, 0, 0, "VLRITE", 250},
        {3, "", 0, nullptr, 0, 0, 0, "VLRITE", 250},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.Tipo) + FloatToStr(c.Valor));
        // The three agreement fields start at 1 so that the zeros expected later prove they were
        // cleared, even when no agreement applies.
        DefineItem(
            3,
            {{"PERDXC", Variant(1.0)}, {"VLRDXC", Variant(1.0)}, {"FIXDXC", Variant(1.0)}, {"VLRITE", Variant(250.0)}});
        doc->Chamadas.clear();
        tela.Acordo = {c.Resultado, c.Tipo, c.Valor, "", ""};
        doc->AplicaAcordoComercial(cab, item);
        EXPECT_EQ(doc->Chamadas, c.Reacao ? std::vector<std::string>{c.Reacao} : std::vector<std::string>{});
        EXPECT_DOUBLE_EQ(item.FieldByName("PERDXC").AsFloat(), c.Perdxc);
        EXPECT_DOUBLE_EQ(item.FieldByName("VLRDXC").AsFloat(), c.Vlrdxc);
        EXPECT_DOUBLE_EQ(item.FieldByName("FIXDXC").AsFloat(), c.Fixdxc);
        EXPECT_DOUBLE_EQ(item.FieldByName(c.Campo).AsFloat(), c.Esperado);
        item.Post();
    }
    // Branch 001 and customer 000100 joined into one key.
    EXPECT_EQ(tela.ClienteAcordo, "001000100");

    // An item of quantity 0 is not looked up and keeps its agreement fields.
    const int buscas = tela.BuscasAcordo;
    DefineItem(3, {{"QTDITE", Variant(0.0)}, {"VLRDXC", Variant(1.0)}});
    doc->AplicaAcordoComercial(cab, item);
    EXPECT_EQ(tela.BuscasAcordo, buscas);
    EXPECT_DOUBLE_EQ(item.FieldByName("VLRDXC").AsFloat(), 1);
    item.Post();

    // The agreement's plan is offered only to a DAV without a plan.
    DefineItem(3, {{"QTDITE", Variant(1.0)}});
    tela.Acordo = {1, "V", -5, "002", "000077"};
    doc->Chamadas.clear();
    doc->AplicaAcordoComercial(cab, item);
    // The DAV still has a plan, so the agreement's plan 002/000077 is passed over without a
    // question.
    EXPECT_TRUE(tela.Avisos.empty());
    // Both parts of the plan key are emptied, which makes the same agreement lead to the question;
    // the Yes is prepared before the call.
    Define(cab, {{"FILPGT", Variant::Null()}, {"CODPGT", Variant::Null()}});
    tela.Respostas = {idYes};
    doc->AplicaAcordoComercial(cab, item);
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{"? Deseja informar o Plano do Acordo Comercial?"});
    EXPECT_EQ(tela.Titulos, std::vector<std::string>{"Confirmação"});
    // Accepting fills the joined key as well as its parts, marks EXPIROU and ends with the plan
    // update.
    EXPECT_EQ(cab.FieldByName("FILCODPLA").AsString(), "002000077");
    EXPECT_EQ(cab.FieldByName("CODPGT").AsString(), "000077");
    EXPECT_EQ(cab.FieldByName("EXPIROU").AsString(), "T");
    EXPECT_EQ(doc->Chamadas.back(), "AtualizaPlano");
}

// The screen's own search is the agreement dialog's, which finds no agreement of this customer.
TEST_F(DescontosPedix, TheScreensAgreementSearchFindsNoAgreementOfThisCustomer) {
    std::string tipo, filpgt, codpgt;
    double valor = 0;
    // The qualified name bypasses virtual dispatch, so the form's own search runs and not an
    // override of the test classes. The answer 5 is the result for no agreement found.
    EXPECT_EQ(t->TfrmPedix::BuscaAcordoComercial("001", "000100", "R", "", "", 0, "001", "000020", "00", "UN", "", "",
                                                 "", "", "001", "", "", tipo, valor, filpgt, codpgt),
              5);
}

// The tax attributes of an item leave the package costs as CalculaCustoEmbalagem computes them.
TEST_F(DescontosDocumento, TaxAttributesKeepThePackageCosts) {
    Exec("SELECT carrega_demo_dav_impostos()");
    // The cost is kept for the unit LT, while the item is sold as 18L. The package row below links
    // the two with a factor of 18.
    Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, cusrep, cusfre) VALUES"
         " ('001', '000010', '01', 'LT', 'TINTA-LT', 2.5, 0.1)");
    Exec("INSERT INTO td_sub (codtab, nomsub, codsal) VALUES (91, 'GALAO', 'LT')");
    Exec("INSERT INTO kv_sub (codsub, codite, nomite, fatcon) VALUES (91, '18L', 'GALAO 18L', 18)");
    Exec("UPDATE kv_cfg SET custo_lucro_markup = '0', base_markup = 'I'");
    Dm().qr_CFG.Close();
    TDbDataSet& d = Dm().qr_Detalhe;
    // Closed before the parameters are set, so that opening it runs the query with the new values.
    d.Close();
    const std::pair<const char*, std::string> textos[] = {
        {"FILMAT", "001"},  {"CODMAT", "000010"}, {"CODCOR", "01"},    {"CODTAM", "18L"}, {"FILPRE", "001"},
        {"DCODFIL", "001"}, {"CODFIL", "001"},    {"UFCLIENTE", "SP"}, {"FILPGT", "001"}, {"CODPGT", "000001"}};
    // Names that the query does not have are skipped. CODMUL and CODPRE below are set without that
    // check, so the query must have them.
    for (const auto& [nome, valor] : textos)
        if (TDbParam* p = d.Params().FindParam(nome))
            p->SetAsString(valor);
    d.ParamByName("CODMUL").SetAsInteger(0);
    d.ParamByName("CODPRE").SetAsInteger(1);
    d.Open();
    ASSERT_FALSE(d.IsEmpty());
    TDataSet& item = Dm().qr_Item;
    ASSERT_TRUE(item.Locate("NUMITE", Variant(3)));
    // Runs the whole tax attribute update, not the cost method alone, so a later step that
    // overwrote the costs would show up here.
    doc->AtualizaAtributosFiscaisItem(item, d);
    // Setting "0" gives (2.5 + 0.1) x 18 = 46.8 and base "I" gives 2.5 x 18 = 45.
    EXPECT_NEAR(item.FieldByName("CUSPRO").AsFloat(), 2.6 * 18, 1e-9);
    EXPECT_NEAR(item.FieldByName("CUSMAR").AsFloat(), 2.5 * 18, 1e-9);
}

} // namespace
