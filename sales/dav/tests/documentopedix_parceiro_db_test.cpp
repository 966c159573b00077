// The DAV's customer on a document without a window, over the private cluster: the customer's change (its data,
// the tables and plans of its categories, seller, default plan, payment kind, the destination's taxes), the addresses
// of each kind it takes, the debt and exempt-entity checks, the consumer and restricted customers, the credit
// balance, the header's small look-ups and the writing of the service rows, answered by a recording screen.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::TTelaPedixRegistrada;

// Each test gets its own private database, a recording screen and a document built on both. Tests
// call the document directly, then read the header through Campo, the datasets through Dm and what
// the screen was told through tela. Customer 001/000001 is the consumer-sale customer in every
// test, because SetUp puts that key in the session.
class DocumentoPedixParceiro : public ::testing::Test {
protected:
    // The order counts: the database is opened first, the session and price settings are filled
    // next, and the document is built after them, so nothing it reads while being built is left
    // from an earlier test.
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.ConsumidorFilial = "001";
        s.ConsumidorCodigo = "000001";
        s.OperacoesDisponiveis = "O,S,P,";
        s.VLDCLIEXT = false;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
        TdmPedix& dm = doc->Dados();
        // The configuration stays open for the whole test. A test that needs qr_CFG to show a
        // changed KV_CFG row has to close and open it again, as the restriction test does.
        dm.qr_CFG.Open();
        dm.qr_fil.ParamByName("CODFIL").SetAsString("001");
        dm.qr_fil.Open();
    }
    void TearDown() override {
        // The document goes before the connection is closed, because its datasets were built on
        // dmGeral().Db.
        doc.reset();
        dmGeral().Db.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // The data module belongs to the document, so a reference taken from here is valid only while
    // doc lives.
    TdmPedix& Dm() { return doc->Dados(); }
    // A new DAV being typed: a header row appended to the empty header, in branch 001.
    TDataSet& NovoDav() {
        // The appended row is never posted here, so the header is returned still in insert state.
        // That state is what lets AtualizaParceiro copy a customer into it; a test that posts the
        // row loses it.
        TdmPedix& dm = Dm();
        dm.AbreQueryPedido("001", "O", "");
        TDataSet& cab = dm.qr_Pedido;
        cab.Append();
        cab.FieldByName("CODFIL").SetAsString("001");
        cab.FieldByName("TIPPED").SetAsString("O");
        cab.FieldByName("NUMPED").SetAsString("00000099");
        cab.FieldByName("DFIL_UFLOJA").SetAsString("SP");
        doc->FilialPedido = "001";
        return cab;
    }
    void Itens(const char* pNumPed) {
        // Loads the stored items of the DAV given, whatever the number in the header. Tests pair
        // the typed header 00000099 with the items of 00000012.
        Dm().AbreQueryItens("001", "O", pNumPed, "001", "1", "001", "IOR.NUMITE", false);
    }
    std::string Campo(const char* pCampo) { return Dm().qr_Pedido.FieldByName(pCampo).AsString(); }
    // Reads the customer dataset for checks such as ChecaEntidade, which take no customer key. The
    // query is closed first so that Open runs it again with the new parameters.
    void Cliente(const std::string& pFilCli, const std::string& pCodCli) {
        TdmPedix& dm = Dm();
        dm.qr_Cliente.Close();
        dm.qr_Cliente.ParamByName("FILPAR").SetAsString(pFilCli);
        dm.qr_Cliente.ParamByName("CODPAR").SetAsString(pCodCli);
        dm.qr_Cliente.Open();
    }

    // Members are destroyed in reverse order, so doc must stay last: it is built on tela and on
    // the connection to db, and has to go before them even if a test ends early.
    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoPedix> doc;
};

// Copying needs two things at once: the screen's Gravacao flag and a header row still being
// edited. The test takes away first one and then the other, and checks that the header keeps what
// it had.
TEST_F(DocumentoPedixParceiro, TheCustomerIsCopiedOnlyIntoADavBeingTyped) {
    TDataSet& cab = NovoDav();
    tela.Gravacao = false;
    doc->AtualizaParceiro("001", "000100");
    EXPECT_EQ(Campo("FILCLI") + Campo("CODCLI"), "");
    EXPECT_TRUE(tela.Parceiros.empty());
    tela.Gravacao = true;
    doc->AtualizaParceiro("001", "000100");
    EXPECT_EQ(Campo("ORC_CHAVEPARCEIRO"), "001000100");
    EXPECT_EQ(Campo("NOME_COMPLETO"), "Ana Souza");
    EXPECT_EQ(Campo("CLI_NUMDOC"), "12345678909");
    // The whole list is compared, so this also proves that the refused call told the screen
    // nothing and the accepted one told it once.
    EXPECT_EQ(tela.Parceiros, std::vector<std::string>{"001000100"});
    // Post ends the insert while Gravacao stays true, so the refusal that follows comes from the
    // header's state alone.
    cab.Post();
    doc->AtualizaParceiro("001", "000001");
    EXPECT_EQ(Campo("ORC_CHAVEPARCEIRO"), "001000100");
}

// The header starts each turn with table 7 and plan 000702, both of category 5. Customer 000500
// has category 5 and keeps them; customer 000600 has category 7 and loses both.
TEST_F(DocumentoPedixParceiro, CategoriesFilterTablesAndPlans) {
    // CATEG1 = 5 ties this table to customers of the same category. Plan 000702 below has the same
    // tie, while plan 000705 has no category and differs by APLICA = 5.
    Exec("INSERT INTO KV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT, CATEG1) VALUES ('001', 7, 'Tabela Atacado', 2, 5)");
    Exec("INSERT INTO KV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, CATEG1) VALUES"
         " ('001', '000702', 'Atacado 30', 'ATACADO', 2, 'F', 'F', 2, 5),"
         " ('001', '000705', 'Loja virtual', 'VIRTUAL', 5, 'F', 'F', 2, NULL)");
    // The two customers also differ by seller: 000010 is registered and gives the name MARIA,
    // while 000099 is not and leaves VEND_APEUSU blank.
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, SIGNAT, CATEG1, FILPGT, CODPGT, FILVEN, CODVEN) VALUES"
         " ('001', '000500', 'Atacadista', 1, 2, 5, '001', '000702', '001', '000010'),"
         " ('001', '000600', 'Varejista', 1, 2, 7, NULL, NULL, '001', '000099')");
    TdmPedix& dm = Dm();
    // MantemTabela serves for the table, the plan, the seller and the counts of cleared boxes,
    // since all of them follow the customer. Aplicacao5 follows FLGECO instead: the last two rows
    // have the same customer, and plan 000705 is listed only with "T".
    struct Caso {
        const char* Cliente;
        const char* Flgeco;
        bool MantemTabela, Aplicacao5;
    } casos[] = {{"000500", nullptr, true, false}, {"000600", nullptr, false, false}, {"000600", "T", false, true}};
    for (const Caso& c : casos) {
        TDataSet& cab = NovoDav();
        cab.FieldByName("FILPRE").SetAsString("001");
        cab.FieldByName("CODPRE").SetAsInteger(7);
        cab.FieldByName("FILPGT").SetAsString("001");
        cab.FieldByName("CODPGT").SetAsString("000702");
        cab.FieldByName("FILCODPLA").SetAsString("001000702");
        if (c.Flgeco)
            cab.FieldByName("FLGECO").SetAsString(c.Flgeco);
        // The screen outlives the turn and its records add up, so they are emptied before each
        // call for the counts below to belong to one customer.
        tela.Avisos.clear();
        tela.ListasTabelas.clear();
        tela.PlanosLimpos = 0;
        doc->AtualizaParceiro("001", c.Cliente);
        // The expected text joins branch and code: FILPRE "001" and CODPRE 7 give "0017". When the
        // table is dropped both fields must be empty, as a leftover branch would show as "001".
        EXPECT_EQ(Campo("FILPRE") + Campo("CODPRE"), c.MantemTabela ? "0017" : "") << c.Cliente;
        EXPECT_EQ(Campo("FILPGT") + Campo("CODPGT"), c.MantemTabela ? "001000702" : "") << c.Cliente;
        EXPECT_EQ(dm.qr_Plano.Locate("CODPGT", Variant("000705")), c.Aplicacao5) << c.Cliente;
        // a table or plan the customer's categories leave out is taken out of its box
        EXPECT_EQ(tela.ListasTabelas.size(), c.MantemTabela ? 0u : 1u) << c.Cliente;
        // A failed EXPECT does not stop the test, so the empty check keeps front() from being
        // called on an empty list.
        if (!c.MantemTabela && !tela.ListasTabelas.empty()) {
            const std::vector<std::string>& tabelas = tela.ListasTabelas.front();
            EXPECT_EQ(std::count(tabelas.begin(), tabelas.end(), "Tabela Atacado"), 0) << c.Cliente;
        }
        EXPECT_EQ(tela.PlanosLimpos, c.MantemTabela ? 0 : 1) << c.Cliente;
        EXPECT_TRUE(tela.Avisos.empty()) << c.Cliente; // the customer's plan is the DAV's
        // the customer's seller, when registered
        EXPECT_EQ(Campo("VEND_APEUSU"), c.MantemTabela ? "MARIA" : "") << c.Cliente;
        // Drops the unposted row, so that the next NovoDav does not open the header over a pending
        // insert.
        cab.Cancel();
    }
    // The customer's own plan, when the DAV has another, is offered and taken into the header and its box.
    NovoDav();
    tela.Avisos.clear();
    tela.Planos.clear();
    // (the demo plan has no validity: its expiry is asked and accepted too)
    tela.Respostas = {idYes, idYes};
    doc->AtualizaParceiro("001", "000500");
    // ASSERT rather than EXPECT, because front() on the next line needs at least one message.
    ASSERT_FALSE(tela.Avisos.empty());
    EXPECT_EQ(tela.Avisos.front(), "? Deseja usar o plano padrão do cliente?");
    EXPECT_EQ(Campo("FILCODPLA"), "001000702");
    EXPECT_NE(std::find(tela.Planos.begin(), tela.Planos.end(), "001000702"), tela.Planos.end());
}

// The same open items are seen by two customers in turn: the consumer-sale customer locks the
// payment type of the items, and an ordinary customer must unlock it again.
TEST_F(DocumentoPedixParceiro, ConsumerSaleCustomerItemPaymentTypeAndDestinationTaxes) {
    NovoDav();
    Itens("00000012");
    TField& tipPgt = Dm().qr_Item.FieldByName("TIPPGT");
    // This key equals ConsumidorFilial and ConsumidorCodigo of the session, which is what makes it
    // the consumer-sale customer.
    doc->AtualizaParceiro("001", "000001");
    EXPECT_TRUE(tipPgt.ReadOnly());
    EXPECT_FALSE(tela.TipoPagamento);

    // The lock must not outlast the customer that caused it: both the field and the screen's flag
    // turn back.
    doc->AtualizaParceiro("001", "000100");
    EXPECT_FALSE(tipPgt.ReadOnly());
    EXPECT_TRUE(tela.TipoPagamento);
    // The RJ destination of this customer reads the destination's taxes again; its items lose their delivery
    // address.
    EXPECT_EQ(Campo("EENT_SIGEST"), "RJ");
    EXPECT_EQ(Campo("DEST2_ESTADO"), "RJ");
    EXPECT_TRUE(Dm().qr_Item.FieldByName("FILEND").IsNull());
}

// One header goes through several customers and states, so each step starts from what the step
// before left in it. Steps cannot be reordered without checking the keys ENDENT, ENDCOB and ENDFAT
// they inherit.
TEST_F(DocumentoPedixParceiro, AddressesDefaultedAndChosen) {
    TdmPedix& dm = Dm();
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, SIGNAT) VALUES ('001', '000400', 'Duas Lojas', 1, 2),"
         " ('001', '000410', 'Sem Nota', 1, 2)");
    // For customer 000400 address 2 is inserted before address 1, so taking "Rua A" shows a choice
    // by number and not by insertion. Every row has ENDCOB 'F', so none is marked for billing, and
    // USA_NF 'F' keeps both addresses of 000410 off an invoice.
    Exec("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, CODCID, SIGEST, REGIAO, USA_NF, ENDCOB,"
         " SIGNAT) VALUES ('001', '000400', '001', 2, 2, 'Rua B', '3550308', 'SP', NULL, 'T', 'F', 2),"
         " ('001', '000400', '001', 1, 1, 'Rua A', '3550308', 'SP', NULL, 'T', 'F', -1),"
         " ('001', '000410', '001', 1, 1, 'Rua C', '3550308', 'SP', NULL, 'F', 'F', 2),"
         " ('001', '000410', '001', 2, 2, 'Rua D', '3550308', 'SP', NULL, 'F', 'F', 2),"
         " ('001', '000001', '001', 1, 1, 'Rua E', '3550308', 'SP', NULL, 'T', 'F', 2),"
         " ('001', '000001', '001', 2, 2, 'Rua F', '3550308', 'SP', NULL, 'T', 'F', 2)");
    TDataSet& cab = NovoDav();
    cab.FieldByName("FILCLI").SetAsString("001");
    cab.FieldByName("CODCLI").SetAsString("000400");
    doc->DoMudouCliente();
    // Destination and invoice take the lower number; there is no billing address.
    EXPECT_EQ(Campo("ENDENT"), "0011");
    // An address key is the address branch followed by its number: "001" and 1 give "0011", and
    // the second address is "0012".
    EXPECT_EQ(Campo("ENDFAT"), "0011");
    EXPECT_EQ(Campo("ENDCOB"), "");
    EXPECT_EQ(Campo("EENT_ENDERE"), "Rua A");
    EXPECT_EQ(Campo("NUMENT"), "1");
    // the boxes offer their lists on the row taken, the regions shown
    EXPECT_EQ(tela.Enderecos[TCampoPedix::EnderecoDestino].Lista, &dm.qr_Endereco);
    // Indexes in a box count from 0, and -1 means no choice, while SetRecNo further down counts
    // rows from 1.
    EXPECT_EQ(tela.Enderecos[TCampoPedix::EnderecoDestino].Indice, 0);
    EXPECT_EQ(tela.Enderecos[TCampoPedix::EnderecoCobranca].Lista, &dm.qr_endcob);
    EXPECT_EQ(tela.Enderecos[TCampoPedix::EnderecoCobranca].Indice, -1);
    EXPECT_TRUE(tela.EnderecosHabilitados);
    EXPECT_TRUE(tela.RegioesEndereco);
    EXPECT_EQ(ObtemFilialParceiroAtual() + ObtemCodigoParceiroAtual(), "001000400");

    // Another destination is taken from the row chosen in its box and spreads the typed freight over the items
    // again; another billing or invoice address is taken without it.
    Itens("00000012");
    // Both flags and the typed freight of 9 are in place before any box is left, so an exit that
    // spreads freight would show in the sum.
    doc->UsaFrete = doc->UsaEntrega = true;
    cab.FieldByName("VLRFRE").SetAsFloat(9);
    // Adds the freight of the loaded items, so the check does not depend on how the 9 is divided
    // among them. It walks qr_Item itself and leaves its cursor at the end.
    const auto freteItens = [&dm] {
        double soma = 0;
        for (dm.qr_Item.First(); !dm.qr_Item.Eof(); dm.qr_Item.Next())
            soma += dm.qr_Item.FieldByName("VLRFRE").AsFloat();
        return soma;
    };
    // Row 2 of the invoice list is address 2. Leaving the invoice and billing boxes moves ENDFAT
    // to "0012" but must leave the sum at 0.
    dm.qr_EndFat.SetRecNo(2);
    doc->cb_EndFaturaExit();
    doc->cb_EndCobrancaExit();
    EXPECT_DOUBLE_EQ(freteItens(), 0);
    EXPECT_EQ(Campo("ENDFAT"), "0012");
    dm.qr_Endereco.SetRecNo(2);
    doc->cb_EndDestinoExit();
    EXPECT_DOUBLE_EQ(freteItens(), 9);
    EXPECT_EQ(Campo("ENDENT"), "0012");
    EXPECT_EQ(Campo("EENT_ENDERE"), "Rua B");
    // The invoice text is still the one taken from its own box earlier; the destination, changed
    // only now, happens to be the same street.
    EXPECT_EQ(Campo("EFAT_ENDERE"), "Rua B");

    // The consumer-sale customer bills to any address of an invoice.
    cab.FieldByName("CODCLI").SetAsString("000001");
    // A key already in the header is looked up in the new customer's list and not replaced by a
    // default, so the three are emptied to let DoMudouCliente choose afresh.
    for (const char* c : {"ENDENT", "ENDCOB", "ENDFAT"})
        cab.FieldByName(c).Clear();
    doc->DoMudouCliente();
    // Both rows have ENDCOB 'F' and USA_NF 'T', the same flags that gave customer 000400 no
    // billing address. Here they are both listed, and the first one is taken.
    EXPECT_EQ(dm.qr_endcob.RecordCount(), 2);
    EXPECT_EQ(Campo("ENDCOB"), "0011");

    // A key the customer's list does not hold leaves its box without a choice: the billing fields are cleared.
    cab.FieldByName("ENDCOB").SetAsString("0019");
    doc->DoMudouCliente();
    EXPECT_EQ(tela.Enderecos[TCampoPedix::EnderecoCobranca].Indice, -1);
    doc->cb_EndCobrancaExit();
    EXPECT_EQ(Campo("ENDCOB"), "0011");
    EXPECT_TRUE(cab.FieldByName("ECOB_ENDERE").IsNull());

    // No address for an invoice: the choice is disabled and the regions hidden...
    cab.FieldByName("CODCLI").SetAsString("000410");
    // The header still holds a destination from the customer before. With no address to offer,
    // DoMudouCliente has to empty both the key and its text.
    doc->DoMudouCliente();
    EXPECT_FALSE(tela.EnderecosHabilitados);
    EXPECT_FALSE(tela.RegioesEndereco);
    EXPECT_EQ(Campo("ENDENT"), "");
    EXPECT_TRUE(cab.FieldByName("EENT_ENDERE").IsNull());
    // ... except on a DAV that is only a quote, which offers all of them.
    cab.FieldByName("TIPENT").SetAsString("6");
    doc->DoMudouCliente();
    // The quote has a separate list that does not ask for USA_NF. EscolhaEndereco must name the
    // same list as the box, or the row chosen would be read from another dataset.
    EXPECT_EQ(tela.Enderecos[TCampoPedix::EnderecoDestino].Lista, &dm.qr_Endereco_sem_usa_nf);
    EXPECT_EQ(doc->EscolhaEndereco(TCampoPedix::EnderecoDestino).Lista, &dm.qr_Endereco_sem_usa_nf);
    EXPECT_EQ(Campo("ENDENT"), "0011");
    EXPECT_EQ(Campo("EENT_ENDERE"), "Rua C");

    // An invoiced DAV keeps its choice disabled on a reload.
    cab.FieldByName("TIPENT").SetAsString("1");
    cab.FieldByName("FLGEST").SetAsString("E");
    cab.FieldByName("CODCLI").SetAsString("000400");
    // Customer 000400 has invoice addresses and enabled the choice earlier in this test. The flag
    // is put to false by hand, so a reload that enabled it again would be seen.
    tela.EnderecosHabilitados = false;
    doc->DoMudouCliente();
    EXPECT_FALSE(tela.EnderecosHabilitados);
}

// The address texts join what the address holds: a part it lacks is left out, not the whole text.
TEST_F(DocumentoPedixParceiro, AnAddressTextLeavesOutOnlyThePartsTheAddressLacks) {
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, SIGNAT) VALUES ('001', '000420', 'Sem Fax', 1, 2)");
    // CODLOG and NUMFAX are NULL while the postal code and telephone are filled. In standard SQL,
    // joining texts with || gives NULL as soon as one part is NULL, which would lose the filled
    // parts too.
    Exec("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, CODCEP, CODLOG, CODDDD, NUMFON,"
         " NUMFAX, CODCID, SIGEST, USA_NF, ENDCOB, SIGNAT) VALUES ('001', '000420', '001', 1, 1, 'Rua G',"
         " '20000000', NULL, '21', '2222-0000', NULL, '3550308', 'RJ', 'T', 'T', 2)");
    TDataSet& cab = NovoDav();
    cab.FieldByName("FILCLI").SetAsString("001");
    cab.FieldByName("CODCLI").SetAsString("000420");
    doc->DoMudouCliente();
    // Only the value is left out and the fixed text stays: "20000000" keeps its dash, and the
    // label "Fax: " stands with nothing after it.
    EXPECT_EQ(Campo("EENT_CEPLOG"), "20000000-");
    EXPECT_EQ(Campo("EENT_FONFAX"), "Fone: 21 2222-0000 / Fax: ");
    EXPECT_NE(Campo("EENT_CIDEST"), "");
}

TEST_F(DocumentoPedixParceiro, DebtAndExemptEntity) {
    TdmPedix& dm = Dm();
    // REGEXC marks a debt as written off: customer 000100 has an open debt of 50, and the 80 of
    // customer 000200 no longer counts.
    Exec("INSERT INTO KV_DEV (CODFIL, SEQUEN, FILCLI, CODCLI, VLRDEV, REGEXC) VALUES"
         " ('001', 1, '001', '000100', 50, NULL), ('001', 2, '001', '000200', 80, AGORA())");
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, DETTIP, ENTISE, SIGNAT) VALUES"
         " ('001', '000200', 'Secretaria', 2, 'E', 'T', 2)");
    Exec("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, CODCID, SIGEST, USA_NF, ENDCOB, SIGNAT)"
         " VALUES ('001', '000200', '001', 1, 1, 'Praça', '3550308', 'SP', 'T', 'T', 2)");

    // An open debt is told; a written-off one or a quote in the key are not; a blank key tells nothing.
    struct Caso {
        // Antes is put into the screen's flag before the call and Depois is expected after it. The
        // first three rows start from the opposite value, so the call must write it; the two blank
        // keys must leave true as true and false as false.
        const char* FilCli;
        const char* CodCli;
        bool Antes, Depois;
    } casos[] = {{"001", "000100", false, true},
                 {"001", "000200", true, false},
                 {"001", "000100' OR '1'='1", true, false},
                 {"   ", "000100", true, true},
                 {"001", "", false, false}};
    for (const Caso& c : casos) {
        tela.Divida = c.Antes;
        doc->VerificaDivida(c.FilCli, c.CodCli);
        EXPECT_EQ(tela.Divida, c.Depois) << c.FilCli << "/" << c.CodCli;
        // qr_UsoGeral is shared by several look-ups, so each call has to leave it closed for the
        // next one.
        EXPECT_FALSE(dm.qr_UsoGeral.Active());
    }

    // The exempt entity of the branch's state, without a customer read none.
    doc->ChecaEntidade();
    EXPECT_FALSE(doc->EntidadeIsenta);
    // ChecaEntidade takes no arguments and works from the datasets already open, so the customer
    // and its addresses are both loaded before it is called.
    Cliente("001", "000200");
    dm.AbreQueryEndereco("001", "000200");
    doc->ChecaEntidade();
    EXPECT_TRUE(doc->EntidadeIsenta);
    // The document's flag and the screen's must change together, here to true and further down
    // back to false.
    EXPECT_TRUE(tela.EntidadeIsenta);
    // another destination state, or a customer that is not an exempt entity, is none
    Exec("UPDATE KV_END SET SIGEST = 'RJ' WHERE FILCLI = '001' AND CODCLI = '000200'");
    // An open dataset keeps the rows it has read, so the addresses are opened again for the
    // changed state to reach the check.
    dm.AbreQueryEndereco("001", "000200");
    doc->ChecaEntidade();
    EXPECT_FALSE(doc->EntidadeIsenta);
    EXPECT_FALSE(tela.EntidadeIsenta);
    Cliente("001", "000100");
    dm.AbreQueryEndereco("001", "000100");
    doc->ChecaEntidade();
    EXPECT_FALSE(doc->EntidadeIsenta);
}

// EhClienteConsumidor takes its customer from the header, while RestricaoCliente is given one, so
// each case puts the same key in both places.
TEST_F(DocumentoPedixParceiro, ConsumerCustomerAndSalesRestriction) {
    TDataSet& cabecalho = Dm().qr_Pedido;
    Dm().AbreQueryPedido("001", "O", "");
    cabecalho.Append();
    struct Caso {
        const char* FilCli;
        const char* CodCli;
        // A null pointer here writes SQL NULL into the setting, which must count as no
        // restriction, the same as 'F'.
        const char* Restricao;
        bool Consumidor, Restrito;
    } casos[] = {
        {"001", "000001", "T", true, false}, // the consumer-sale customer is never restricted
        {"001", "000100", "T", false, true},      {"001", "000100", "F", false, false},
        {"001", "000100", nullptr, false, false}, {"002", "000001", "T", false, true}, // same code of another branch
    };
    for (const Caso& c : casos) {
        // There is no WHERE, so all rows of KV_CFG get the value and it does not matter which of
        // them qr_CFG reads.
        Exec(std::string("UPDATE KV_CFG SET RESTRICAO_VINCULO = ") +
             (c.Restricao ? std::string("'") + c.Restricao + "'" : std::string("NULL")));
        Dm().qr_CFG.Close();
        Dm().qr_CFG.Open();
        cabecalho.FieldByName("FILCLI").SetAsString(c.FilCli);
        cabecalho.FieldByName("CODCLI").SetAsString(c.CodCli);
        EXPECT_EQ(doc->EhClienteConsumidor(), c.Consumidor) << c.FilCli << c.CodCli;
        // Restricao may be null in the failure text; a gtest message prints a null character
        // pointer as "(null)".
        EXPECT_EQ(doc->RestricaoCliente(c.FilCli, c.CodCli), c.Restrito) << c.FilCli << c.CodCli << " " << c.Restricao;
    }
    cabecalho.Cancel();
}

// The balance is the customer's limit less its open debts. VALOR1 500 less the open 120 gives 380;
// the 1000 has REGEXC filled and is ignored, otherwise the balance would be negative.
TEST_F(DocumentoPedixParceiro, CreditBalanceByDocument) {
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, SIGNAT, NUMDOC, VALOR1, LIMPAR) VALUES"
         " ('001', '000700', 'Crédito', 1, 2, '55566677000188', 500, NULL)");
    Exec("INSERT INTO KV_DEV (CODFIL, SEQUEN, FILCLI, CODCLI, VLRDEV, REGEXC) VALUES"
         " ('001', 7, '001', '000700', 120, NULL), ('001', 8, '001', '000700', 1000, AGORA())");
    // An unknown document and an empty one both give 0 and raise no error.
    EXPECT_DOUBLE_EQ(doc->SaldoCliente("00000000000000"), 0);
    EXPECT_DOUBLE_EQ(doc->SaldoCliente(""), 0);
    EXPECT_DOUBLE_EQ(doc->SaldoCliente("55566677000188"), 380);
    // Once LIMPAR is filled it takes the place of VALOR1 and is not added to it: 2000 less 120 is
    // 1880, where a sum would give 2380.
    Exec("UPDATE KV_CLI SET LIMPAR = 2000 WHERE CODCLI = '000700'");
    EXPECT_DOUBLE_EQ(doc->SaldoCliente("55566677000188"), 1880);
    EXPECT_FALSE(Dm().qr_UsoGeral.Active());
}

TEST_F(DocumentoPedixParceiro, SmallHeaderRoutines) {
    // The counter goes up by one and returns to 0 after 99999, so it stays within five digits.
    for (auto [antes, depois] : {std::pair{0, 1}, {41, 42}, {99998, 99999}, {99999, 0}})
        EXPECT_EQ(TDocumentoPedix::ProximoSignat(antes), depois) << antes;
    TDataSet& cab = NovoDav();
    // Starts with a text so that the empty result below proves the argument is overwritten even
    // when there is no address to return.
    std::string email = "x";
    doc->GetEmailCli("001", "000100", email);
    EXPECT_EQ(email, "");
    Exec("UPDATE KV_SPC SET E_MAIL = 'ana@exemplo.example' WHERE CODCLI = '000100'");
    doc->GetEmailCli("001", "000100", email);
    EXPECT_EQ(email, "ana@exemplo.example");

    // The stored items of a DAV hold the default tint product.
    Exec("UPDATE KV_CFG SET FILMAT_TIN = '001', CODMAT_TIN = '000010', CODCOR_TIN = '01', CODTAM_TIN = '18L'");
    // The fourth argument picks an item and the last one leaves cancelled items out. Item 4 has
    // the tint product but is cancelled, so it counts only with false; item 1 has another product;
    // 0 searches without naming an item.
    EXPECT_TRUE(doc->PossuiItemTinta("001", "00000012", "O", 0, true));
    EXPECT_FALSE(doc->PossuiItemTinta("001", "00000012", "O", 4, true)); // cancelled
    EXPECT_TRUE(doc->PossuiItemTinta("001", "00000012", "O", 4, false));
    EXPECT_FALSE(doc->PossuiItemTinta("001", "00000012", "O", 1, false));
    EXPECT_FALSE(doc->PossuiItemTinta("001", "00000019", "O", 0, false));

    // Delivery type 6 by the header.
    EXPECT_FALSE(doc->EhApenasOrcamento());
    cab.FieldByName("TIPENT").SetAsString("6");
    EXPECT_TRUE(doc->EhApenasOrcamento());
}

// Prepares one deletion, one change and one new row in the dataset's pending updates, then checks
// that PersisteServicos carries all three to the table and leaves the untouched item 13 in place.
TEST_F(DocumentoPedixParceiro, PendingServiceRowsWrittenDeletedOnesIncluded) {
    TdmPedix& dm = Dm();
    Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRITE,"
         " FLGEST, SERITE, SIGNAT) VALUES"
         " ('001', 'O', '00000012', 11, 11, '001', '000020', '00', 'UN', 1, 10, 'R', 1, 1),"
         " ('001', 'O', '00000012', 12, 12, '001', '000020', '00', 'UN', 1, 10, 'R', 1, 1),"
         " ('001', 'O', '00000012', 13, 13, '001', '000020', '00', 'UN', 1, 10, 'R', 2, 1)");
    const auto conta = [](const std::string& sql) { return korvel::test::ScalarInt(dmGeral().Db, sql); };
    TDbDataSet& q = dm.qr_Servicos;
    // Closing and opening reads the rows from the table again, so the last check sees what was
    // stored and not what the dataset still held.
    const auto abre = [&] {
        q.Close();
        q.ParamByName("CODFIL").SetAsString("001");
        q.ParamByName("TIPPED").SetAsString("O");
        q.ParamByName("NUMPED").SetAsString("00000012");
        q.Open();
    };
    abre();
    // ASSERT stops the test when the row is missing, as Delete would otherwise act on whichever
    // row is current.
    ASSERT_TRUE(q.Locate("NUMITE", 11));
    // The deletion is only pending: the row leaves the visible set but stays in the table until
    // PersisteServicos writes it.
    q.Delete();
    ASSERT_TRUE(q.Locate("NUMITE", 12));
    q.Edit();
    q.FieldByName("QTDITE").SetAsFloat(3);
    q.Post();
    q.Append();
    for (auto [campo, valor] : std::initializer_list<std::pair<const char*, const char*>>{{"CODFIL", "001"},
                                                                                          {"TIPPED", "O"},
                                                                                          {"NUMPED", "00000012"},
                                                                                          {"FILMAT", "001"},
                                                                                          {"CODMAT", "000020"},
                                                                                          {"CODCOR", "00"},
                                                                                          {"CODTAM", "UN"},
                                                                                          {"FLGEST", "R"}})
        q.FieldByName(campo).SetAsString(valor);
    q.FieldByName("NUMITE").SetAsInteger(14);
    q.FieldByName("ORDITE").SetAsInteger(14);
    q.FieldByName("QTDITE").SetAsFloat(2);
    q.FieldByName("SERITE").SetAsInteger(2);
    q.Post();

    // Without the services flag nothing is written.
    doc->UsaServicos = false;
    doc->PersisteServicos();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '00000012' AND SERITE IS NOT NULL"), 3);

    doc->UsaServicos = true;
    // The caller owns the transaction: it starts it, lets PersisteServicos write the rows inside
    // it and commits, so the three kinds of change are stored together.
    dmGeral().Db.StartTransaction();
    doc->PersisteServicos();
    dmGeral().Db.Commit();
    EXPECT_EQ(q.RecordCount(), 3); // the deleted row stays hidden
    // The pending updates are dropped only after the commit. Dropping them earlier would lose the
    // changes if the transaction had to be rolled back.
    q.CommitUpdates();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 11"), 0);
    EXPECT_EQ(conta("SELECT CAST(QTDITE AS INTEGER) FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 12"), 3);
    EXPECT_EQ(conta("SELECT CAST(QTDITE AS INTEGER) FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 14"), 2);
    abre();
    std::vector<int> itens;
    for (q.First(); !q.Eof(); q.Next())
        itens.push_back(q.FieldByName("NUMITE").AsInteger());
    // Sorted so that the comparison does not depend on the order in which the query returns the
    // items.
    std::sort(itens.begin(), itens.end());
    EXPECT_EQ(itens, (std::vector<int>{12, 13, 14}));
}

} // namespace
