// The bonus DAV of a redemption as products, offscreen over the demo database, the boxes answered by the shell
// environment.
#include "sales/finance/KVFCDBON.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/tests/estrada/Estrada.h"
#include "shared/tax/KVUImpostos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture that drives the redemption screen against a freshly loaded demo database. The tests fill
// the screen through Tela and Produto, confirm, and then read the tables through the same
// connection the screen uses.
class DavBonusDb : public ::testing::Test {
protected:
    // The order matters: the SQL dialect is chosen first, the demo data is loaded next, and
    // dmGeral().Db must point at that database before Exec, which runs on it. The dialect, the
    // connection, the session and the partner search are shared by the whole process, not owned by
    // the fixture.
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        korvel::test::estrada::CarregaDemo(db_);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db_);
        // the cement without IPI, and the black shirt redeemable at 5 of bonus
        Exec("UPDATE kv_pro SET resipi = NULL WHERE codmat IN ('000801', '000802')");
        // Gives the shirt a purchase price of 7.5 and a cost of 5 in bonus, two different numbers,
        // so a mix-up between value and bonus shows in the results.
        Exec("UPDATE kv_gra SET usabon = 'T', qtdbon = 5, precom = 7.5 WHERE refpro = 'CAM-PR-P'");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000001";
        // Days of validity of the new DAV; the first test expects DATVAL to be today plus these
        // 10.
        Sessao().ValidadeOrcamento = 10;
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, true);
        // The replacement accepts the partner without touching the strings it gets, so no search
        // window is needed. The previous function is kept for TearDown to put back.
        anterior_ = DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
    }
    // The screen goes first, while its connection and environment still exist. The partner search
    // and the dialect are then restored, so later tests in the same process don't inherit them.
    void TearDown() override {
        tela_.reset();
        DefineBuscaParceiro(anterior_);
        ambiente_.reset();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    void Exec(const std::string& pSql) { korvel::test::Exec(dmGeral().Db, pSql); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<none>"); }
    // The screen on the customer 001/502, the products page open.
    TfrmResgateBonus& Tela(const char* pCodigo = "502") {
        // Assigning alone would build the new screen before destroying the old one, whose closing
        // would then close the queries the new one had just opened on the shared dm_.
        tela_.reset(); // the screen closing closes the data module's queries
        tela_ = std::make_unique<TfrmResgateBonus>(nullptr, &dm_);
        tela_->DBParFil->SetValue("001");
        tela_->DBParCod->setText(pCodigo);
        // Nothing moves the focus here, so the exit handler is called by hand after the text is
        // set. The code typed as 502 is stored in the tables padded with blanks to six characters.
        tela_->DBParCodExit();
        tela_->btResgateProdutoClick();
        EXPECT_EQ(tela_->Operacao(), "RP");
        return *tela_;
    }
    // Adds one product line as a user would: insert, type the reference, leave the field, give the
    // quantity, post. An ASSERT here ends just this helper, so the calling test goes on with the
    // line still unposted.
    void Produto(const char* pReferencia, double pQuantidade) {
        TDataSet& p = tela_->dm().qrResgateProduto;
        tela_->btInsProClick();
        p.FieldByName("REFPRO").SetAsString(pReferencia);
        tela_->DBREFPROExit();
        // The exit handler looks the reference up and fills the description; an empty one means
        // the product was not found.
        ASSERT_FALSE(p.FieldByName("DESMAT").AsString().empty()) << pReferencia;
        p.FieldByName("QTDREG").SetAsFloat(pQuantidade);
        p.Post();
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente_->Mensagens)
            t.push_back(m.Text);
        return t;
    }
    // Everything a failed redemption must leave as it was.
    std::string Estado() {
        // One string with the counts of DAVs and items, the last numbers of the ORC and NSU
        // counters and the customer's unredeemed bonus. Comparing it before and after shows a
        // change in any of them. The coalesce keeps the text usable when neither counter exists.
        return Valor("SELECT (SELECT COUNT(*) FROM kv_orc) || '|' || (SELECT COUNT(*) FROM kv_ior) || '|' || "
                     "(SELECT coalesce(string_agg(codtab || ultcod, ',' ORDER BY codtab), '-') FROM kv_cod WHERE "
                     "filcod = '001' AND codtab IN ('ORC', 'NSU')) || '|' || (SELECT SUM(vlrlan) FROM kv_bon WHERE "
                     "codcli = '   502' AND datres IS NULL)");
    }

    korvel::test::PgTestDatabase db_;
    std::unique_ptr<korvel::test::TAmbienteShell> ambiente_;
    TBuscaParceiro anterior_;
    // Declared before tela_, which receives its address, so the screen is destroyed first.
    TdmResgateBonus dm_;
    std::unique_ptr<TfrmResgateBonus> tela_;
};

// The DAV is valued at purchase price, 2 x 10 + 1 x 7.50 = 27.50, while the customer pays in
// bonus, 2 x 10 + 1 x 5 = 25. Both products must land in a single DAV.
TEST_F(DavBonusDb, TwoProductsMakeOneBonusDavAtPurchasePrice) {
    // Without this row the redemption has to create the counter itself, which is why the value
    // read later is 1.
    Exec("DELETE FROM kv_cod WHERE filcod = '001' AND codtab = 'NSU'");
    TfrmResgateBonus& t = Tela();
    Produto("CIM-20", 2);
    Produto("CAM-PR-P", 1);
    EXPECT_TRUE(t.ConfirmaResgate());
    const std::string numero = Valor("SELECT numped FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'");
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Resgate de Produto realizado com sucesso.\r\nDAV Bônus Nº: " + numero});
    // The DAV number is the ORC counter filled with zeros to eight digits, so the counter must
    // have stopped at the number just used.
    EXPECT_EQ(Valor("SELECT lpad(ultcod::text, 8, '0') FROM kv_cod WHERE filcod = '001' AND codtab = 'ORC'"), numero);
    // The six leading letters and digits are the flags in the order selected, O, T, A, D, A and 2.
    // SINAL equals the total, and the seller is the session's branch and user.
    EXPECT_EQ(
        Valor("SELECT tipped || flgbon || aprova || predav || flgest || signat || '|' || codseq || '|' || "
              "round(vlrtot, 2) || '|' || round(sinal, 2) || '|' || filcli || codcli || '|' || filven || codven "
              "|| '|' || (TRUNC(datval) = TRUNC(Agora()) + 10) FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'"),
        "OTADA2|1|27.50|27.50|001   502|001000001|true");
    EXPECT_EQ(Valor("SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'NSU'"), "1");
    // Per item: number, unit value, line value and quantity, so the cement reads 10.00 each and
    // 20.00 for two.
    EXPECT_EQ(Valor("SELECT string_agg(numite || ':' || round(vlrite, 2) || '/' || round(vlrpgt, 2) || '/' || "
                    "round(qtdite, 2), ',' ORDER BY numite) FROM kv_ior WHERE tipped = 'O' AND numped = '" +
                    numero + "'"),
              "1:10.00/20.00/2.00,2:7.50/7.50/1.00");
    // 2 x 10 + 1 x 5 of bonus from the 70 of the customer
    EXPECT_EQ(Valor("SELECT SUM(vlrlan) FROM kv_bon WHERE codcli = '   502' AND datres IS NULL"), "45");
}

// Any failure leaves no DAV, no counter moved and the bonus ledger as it was.
TEST_F(DavBonusDb, AFailedBuildWritesNothing) {
    struct TCaso {
        const char* Ajuste;
        const char* Referencia;
        const char* Mensagem;
    };
    // Each case takes away one thing the build needs: the consumer-sale customer, the type of the
    // sale's nature, or the price row of the shirt.
    const TCaso casos[] = {
        {"UPDATE kv_cfg SET vc_filcli = NULL, vc_codcli = NULL", "CIM-20",
         "Informe o código do cliente destinado para Venda Ao Consumidor no KVConfig."},
        {"UPDATE td_nat SET tipnat = NULL WHERE codtab = (SELECT natven FROM kv_cfg)", "CIM-20",
         "Informe a natureza de Venda Ao Consumidor no KVConfig."},
        {"DELETE FROM kv_pre WHERE filmat = '001' AND codmat = '000801' AND codcor = 'PR' AND codtam = 'P'", "CAM-PR-P",
         "Produto CAMISA POLO sem preço na tabela de preços configurada!"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Mensagem);
        Exec(c.Ajuste);
        // Taken after the adjustment, so what is compared is the effect of the redemption alone.
        const std::string antes = Estado();
        // The environment lives through the whole loop, so messages of the earlier case would
        // otherwise count in this one.
        ambiente_->Mensagens.clear();
        TfrmResgateBonus& t = Tela();
        Produto(c.Referencia, 2);
        EXPECT_FALSE(t.ConfirmaResgate());
        EXPECT_EQ(Textos(),
                  std::vector<std::string>{std::string("Erro ao realizar \"Resgate de Produto\": ") + c.Mensagem});
        EXPECT_EQ(ambiente_->Mensagens.back().Caption, "Erro");
        // The counters are part of this string, so a number taken before the failure must have
        // been given back too.
        EXPECT_EQ(Estado(), antes);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'"), "0");
        // Puts back what the case changed, so that the next one fails for its own reason and not
        // for the previous one's.
        Exec("SELECT carrega_demo_bonus()");
        Exec("UPDATE kv_cfg SET vc_filcli = '001', vc_codcli = '000001'");
        Exec("UPDATE td_nat SET tipnat = 'V' WHERE codtab = (SELECT natven FROM kv_cfg) AND tipnat IS NULL");
    }
}

// The next number is 1234567890, too long for the eight digits of a DAV number; the leading 12 is
// cut and 34567890 remains.
TEST_F(DavBonusDb, ATenDigitCounterKeepsItsLastEight) {
    Exec("DELETE FROM kv_cod WHERE filcod = '001' AND codtab = 'ORC'");
    Exec("INSERT INTO kv_cod (filcod, codtab, ultcod) VALUES ('001', 'ORC', 1234567889)");
    TfrmResgateBonus& t = Tela();
    Produto("CIM-20", 2);
    EXPECT_TRUE(t.ConfirmaResgate());
    EXPECT_EQ(Valor("SELECT numped FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'"), "34567890");
}

// An exempt entity in the branch's state: the ICMS of the items comes off their value.
TEST_F(DavBonusDb, AnExemptEntityGetsTheICMSOff) {
    Exec("UPDATE kv_cli SET flgtip = '2', dettip = 'E', entise = 'T' WHERE filcli = '001' AND codcli = '   502'");
    // Two units at 50 make a round 100, so the 18% reads directly as 18.00 off and 82.00 left. One
    // bonus per unit keeps the price change from needing more bonus than the customer has.
    Exec("UPDATE kv_gra SET precom = 50, qtdbon = 1 WHERE refpro = 'CIM-20'");
    TfrmResgateBonus& t = Tela();
    Produto("CIM-20", 2);
    EXPECT_TRUE(t.ConfirmaResgate()) << (Textos().empty() ? "" : Textos().front());
    EXPECT_EQ(Valor("SELECT round(iseicm, 2) || '|' || round(vlrcus, 2) FROM kv_ior WHERE tipped = 'O' AND numped = "
                    "(SELECT numped "
                    "FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502')"),
              "18.00|82.00");
    // Compared as a number inside the query, so the decimals the column is stored with don't
    // matter.
    EXPECT_EQ(Valor("SELECT (vlrtot = 82)::text FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'"), "true");
}

// Delivered to another state the items get no taxes; without an address the branch's state is both ends.
TEST_F(DavBonusDb, TheDeliveryStateDecidesTheTaxes) {
    // The address in RJ puts the delivery outside the branch's state, and the item's ICMS and ST
    // columns are expected to be zero.
    Exec("UPDATE kv_end SET sigest = 'RJ' WHERE filcli = '001' AND codcli = '   502' AND numend = 1");
    TfrmResgateBonus& t = Tela();
    Produto("CIM-20", 2);
    EXPECT_TRUE(t.ConfirmaResgate()) << (Textos().empty() ? "" : Textos().front());
    EXPECT_EQ(Valor("SELECT round(basicm, 2) || '|' || round(vlricm, 2) || '|' || round(taxicm, 2) || '|' || "
                    "round(vlrsub, 2) FROM kv_ior WHERE tipped = 'O' AND numped = (SELECT numped FROM kv_orc WHERE "
                    "flgbon = 'T' AND codcli = '   502')"),
              "0.00|0.00|0.00|0.00");
    // The items go before the header, because their number is found through it. Both must go,
    // since the later query expects a single bonus DAV for this customer.
    Exec(
        "DELETE FROM kv_ior WHERE tipped = 'O' AND numped = (SELECT numped FROM kv_orc WHERE flgbon = 'T' AND codcli = "
        "'   502')");
    Exec("DELETE FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'");
    Exec("DELETE FROM kv_end WHERE filcli = '001' AND codcli = '   502'");
    // On failure the first message is printed; clearing the list keeps the success text of the
    // first redemption from being shown instead.
    ambiente_->Mensagens.clear();
    TfrmResgateBonus& u = Tela();
    Produto("CIM-20", 2);
    EXPECT_TRUE(u.ConfirmaResgate()) << (Textos().empty() ? "" : Textos().front());
    // the engine ran with the rates of the branch's state
    EXPECT_EQ(Valor("SELECT (taxicm = 18)::text FROM kv_ior WHERE tipped = 'O' AND numped = (SELECT numped FROM kv_orc "
                    "WHERE flgbon = 'T' AND codcli = '   502')"),
              "true");
}

// A substituted item of a customer without any address: the rates of the branch's state, no ICMS of its own, the
// last purchase's ST per unit as the engine leaves it, and a total without ST.
TEST_F(DavBonusDb, ASubstitutedItemWithoutAnAddressCarriesTheLastPurchasesST) {
    Exec("DELETE FROM kv_end WHERE filcli = '001' AND codcli = '   502'");
    // Marks the cement as substituted in the branch's state, the one whose rates apply once the
    // customer has no address.
    Exec("UPDATE kv_iuf SET subtri = '3', calsub = 'D', mvaven = 40 WHERE filmat = '001' AND codmat = '000802'"
         " AND estado = (SELECT ufloja FROM td_fil WHERE codfil = '001')");
    Exec("INSERT INTO kv_com (codfil, sequen, flgest) VALUES ('001', '0000080201', 'A')");
    // The purchase of 2 units carries an ST base of 24 and a value of 2.40, which is 12.00 and
    // 1.20 per unit.
    Exec("INSERT INTO kv_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, bassub, vlrsub) VALUES"
         " ('001', '0000080201', 1, '001', '000802', '00', 'UN', 2, 24, 2.40)");
    // Links the product to that purchase item, which is where the last purchase's ST is read from.
    Exec("UPDATE kv_gra SET filcom = '001', seqcom = '0000080201', itecom = 1 WHERE refpro = 'CIM-20'");
    TfrmResgateBonus& t = Tela();
    Produto("CIM-20", 2);
    EXPECT_TRUE(t.ConfirmaResgate()) << (Textos().empty() ? "" : Textos().front());
    const std::string dav = "tipped = 'O' AND numped = (SELECT numped FROM kv_orc WHERE flgbon = 'T' AND codcli = "
                            "'   502')";
    // The last two columns stay per unit, 12.00 and 1.20, even though two units are redeemed. The
    // item's own ICMS and ST are zero, and only the rate of 18 is kept.
    EXPECT_EQ(Valor("SELECT icmtip || '|' || round(taxsub, 2) || '|' || round(basicm, 2) || '|' || round(vlricm, 2) "
                    "|| '|' || round(bassub, 2) || '|' || round(vlrsub, 2) || '|' || round(basstc, 2) || '|' || "
                    "round(vlrstc, 2) FROM kv_ior WHERE " +
                    dav),
              "3|18.00|0.00|0.00|0.00|0.00|12.00|1.20");
    EXPECT_EQ(Valor("SELECT (vlrtot = 20)::text FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'"), "true");
}

// The header's columns reach the engine through the vocabulary's conversions; the consumer-sale customer goes in
// as an exempt Simples person.
TEST_F(DavBonusDb, TheHeaderReachesTheTaxModel) {
    TfrmResgateBonus& t = Tela();
    TDataSet& dav = t.dm().qrDAV;
    // Opens the header query so that a row can be appended to it. The row is filled in memory,
    // reused by both cases and cancelled at the end, never posted.
    t.dm().AbreCabecalhoDAV("001", "O", "00000000");
    dav.Append();
    struct TCaso {
        const char *FilCli, *CodCli;
        bool Simples, Isento;
        const char* InscEstadual;
    };
    // Both cases get the same document type J, partner type 2 and nature V. They differ in the
    // customer alone: the first matches the configured key 001000001, the second doesn't.
    for (const TCaso& c : {TCaso{"001", "000001", true, true, "ISENTO"}, TCaso{"001", "   502", false, false, ""}}) {
        SCOPED_TRACE(c.CodCli);
        dav.FieldByName("FILCLI").SetAsString(c.FilCli);
        dav.FieldByName("CODCLI").SetAsString(c.CodCli);
        // These columns are not open to editing by default, so the flag is lifted before the test
        // writes to them.
        for (const char* f : {"CFG_CHAVEPARCEIRO", "CLI_INSEST", "CLI_TIPDOC", "CLI_FLGTIP", "DNAT_TIPNAT"})
            dav.FieldByName(f).SetReadOnly(false);
        dav.FieldByName("CFG_CHAVEPARCEIRO").SetAsString("001000001");
        dav.FieldByName("CLI_INSEST").Clear();
        dav.FieldByName("CLI_TIPDOC").SetAsString("J");
        dav.FieldByName("CLI_FLGTIP").SetAsString("2");
        dav.FieldByName("DNAT_TIPNAT").SetAsString("V");
        const std::unique_ptr<TImpostos> modelo = t.ModeloImpostosDAV();
        const TImpostosParceiro& p = *modelo->Documento->Parceiro;
        EXPECT_EQ(p.Simples, c.Simples);
        EXPECT_EQ(p.Isento, c.Isento);
        EXPECT_EQ(p.InscEstadual, c.InscEstadual);
        // For the consumer-sale customer the J and the 2 are overridden with RG and a natural
        // person; for anyone else they go through the usual conversions.
        if (c.Simples) {
            EXPECT_EQ(p.TipoDocumento, TEnumTipoDocumento::TEnumTipoDocumento_RG);
            EXPECT_EQ(p.TipoParceiro, TEnumTipoParceiro::TEnumTipoParceiro_Fisica);
        } else {
            EXPECT_EQ(p.TipoDocumento, TEnum::TipoDocumentoFromStr("J"));
            EXPECT_EQ(p.TipoParceiro, TEnum::TipoParceiroFromInt(2));
        }
        EXPECT_EQ(modelo->Documento->Natureza->TipoNatureza, TEnum::TipoNaturezaFromStr("V"));
    }
    dav.Cancel();
}

// The bonus DAV's item is a DAV item row: the DAV's save writes it again with the same columns and the same values
// (the write's time and the row's version apart).
TEST_F(DavBonusDb, TheDavsSaveWritesTheBonusItemAgainAsItIs) {
    TfrmResgateBonus& t = Tela();
    Produto("CIM-20", 2);
    ASSERT_TRUE(t.ConfirmaResgate());
    const std::string numero = Valor("SELECT numped FROM kv_orc WHERE flgbon = 'T' AND codcli = '   502'");
    // Turns the item row into one text of key=value pairs sorted by column name, so a new column
    // is compared without touching the test. Null columns are left out, and a value that becomes
    // null, or stops being null, still changes the text.
    const auto linha = [&] {
        return Valor("SELECT STRING_AGG(C.KEY || '=' || C.VALUE, '|' ORDER BY C.KEY)"
                     "  FROM KV_IOR IOR, JSONB_EACH_TEXT(TO_JSONB(IOR)) C"
                     " WHERE IOR.TIPPED = 'O' AND IOR.NUMPED = '" +
                     numero + "' AND C.VALUE IS NOT NULL AND C.KEY NOT IN ('atu_em', 'signat')");
    };
    const std::string bonus = linha();
    // Guards against a comparison of two empty texts: the row must really be there, with its
    // quantity.
    EXPECT_NE(bonus.find("|qtdite=2.0000|"), std::string::npos) << bonus;
    const std::string consultaVersao =
        "SELECT COALESCE(signat, 0) FROM kv_ior WHERE tipped = 'O' AND numped = '" + numero + "'";
    const std::string versao = Valor(consultaVersao);

    korvel::test::TTelaPedixRegistrada tela;
    // Opens the same item through the DAV's own document class, with the price table taken from
    // the saved header.
    TDocumentoPedix doc(tela, dmGeral().Db);
    doc.Dados().AbreQueryItens("001", "O", numero, Valor("SELECT filpre FROM kv_orc WHERE numped = '" + numero + "'"),
                               Valor("SELECT codpre FROM kv_orc WHERE numped = '" + numero + "'"), "001", "IOR.NUMITE",
                               false);
    ASSERT_EQ(doc.Dados().qr_Item.RecordCount(), 1);
    doc.GravaItens();
    // GravaItens leaves its transaction open, so the commit is up to the caller.
    ASSERT_TRUE(dmGeral().Db.InTransaction());
    dmGeral().Db.Commit();
    EXPECT_EQ(linha(), bonus);
    // The version going from 0 to 1 proves that the row was really written again; equal texts
    // alone would also result from a save that did nothing.
    EXPECT_EQ(versao + "/" + Valor(consultaVersao), "0/1");
}

} // namespace
