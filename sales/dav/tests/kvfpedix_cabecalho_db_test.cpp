// The DAV header's handlers and widgets offscreen on the private cluster: confirming the customer, the consumer-sale
// fields, the address boxes, the referrer, the carrier and its plate, the vehicle plate and the small header
// routines of the screen (the customer's change and its addresses run on the document:
// documentopedix_parceiro_db_test.cpp).
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/KVFLCVEI.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVULogPedix.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/ui/ListaEscolha.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using korvel::test::Controle;

// Records the carrier's exit the vehicle search hands its owner to.
class TPedixCabecalho : public TfrmPedix {
public:
    // Exits in the order they were called. CustomerKeyPaddedUnchangedAndCleared and CarrierPlate
    // compare it whole, so an unexpected or repeated exit fails them too.
    std::vector<std::string> Chamadas;
    // The inherited exit is not called from here, so whatever carrier key a test finds in the
    // header after a plate search was put there by the search handler itself.
    void DBCODTRAExit() override { Chamadas.push_back("DBCODTRAExit"); }
};

// Enabled by the routines, whatever the idle screen does with the pages holding it.
bool Habilitado(const QWidget* w) {
    // Qt sets this attribute on a widget that was itself disabled. isEnabled() would also answer
    // false when just a parent page is disabled, which says nothing about the routine under test.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// Runs each test on a freshly opened database with its own screen. Partner searches, message boxes
// and their answers are replaced by recorders, so a test sets Escolha or Resposta, calls a handler
// directly and then reads buscas, mensagens and the header fields.
class CabecalhoPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.ConsumidorFilial = "001";
        // Together with the branch above, this makes 001000001 the consumer-sale customer. The
        // tests switch CODCLI between 000001 and a registered code to go from one behaviour to the
        // other.
        s.ConsumidorCodigo = "000001";
        s.OperacoesDisponiveis = "O,S,P,";
        s.EmiteDavNaoFiscal = true;
        s.EmitePreVenda = true;
        s.VLDCLIEXT = false;
        // Replaces the whole list, so no permission granted earlier in the process can reach these
        // tests.
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        frm.LeIniFile();
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        tela = std::make_unique<TPedixCabecalho>();
        tela->show();
        QApplication::processEvents();
        // The partner searches answer with the key they are given, or with Escolha when it is set.
        anterior = DefineBuscaParceiro([this](TTipoBuscaParceiro t, std::string& f, std::string& c, bool) {
            // Indexed by the numeric value of TTipoBuscaParceiro, so the names must stay in the
            // order of its enumerators. A further enumerator needs a name here, or the index runs
            // past the array.
            const char* tipos[] = {"Parceiro", "Indicador", "Transportadora"};
            // Recorded before Escolha overwrites the key, so buscas holds what the handler asked
            // for and not what it was given. The bar keeps the padding of the code visible, as in
            // "Parceiro 001|   123".
            buscas.push_back(std::string(tipos[static_cast<int>(t)]) + " " + f + "|" + c);
            if (!Escolha.empty()) {
                // Escolha is the branch in three characters followed by the code: "001000100"
                // gives 001 and 000100. A value shorter than three characters would make the
                // second substr throw.
                f = Escolha.substr(0, 3);
                c = Escolha.substr(3);
            }
            // A key of nothing but blanks counts as a search without a result. That is how the
            // referrer test gets its empty answer without a separate switch.
            return !Trim(f + c).empty();
        });
        // Resposta is read when the message appears, not when the scope is created, so a test can
        // change the answer between two calls. Button answers are not checked against the buttons
        // offered.
        respostas = std::make_unique<TMessageAnswererScope>([this](const TMessageRequest& r) {
            mensagens.push_back(r.Caption + ": " + r.Text);
            return Resposta;
        });
    }
    void TearDown() override {
        // The answerer and the partner search both capture this fixture, so they are taken out
        // before anything else goes. The search found in SetUp is put back for whatever runs next
        // in the process.
        respostas.reset();
        DefineBuscaParceiro(anterior);
        TListaEscolha::Resposta() = nullptr;
        // Closed while the connection is still open and before the screen is destroyed. dmPedix()
        // is reached without going through the screen, so its data sets are closed explicitly.
        for (TDataSet* d : dmPedix().DataSets())
            d->Close();
        tela.reset();
        dmGeral().Db.Close();
        DefineRelogioLogPedix({});
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // A new DAV: a header row appended to the empty header, the save button enabled.
    TDataSet& NovoDav() {
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", "");
        TDataSet& cab = dm.qr_Pedido;
        // The row is never posted here. It stays in insert state, which is why the tests can write
        // header fields at once without calling Edit.
        cab.Append();
        cab.FieldByName("CODFIL").SetAsString("001");
        cab.FieldByName("TIPPED").SetAsString("O");
        cab.FieldByName("NUMPED").SetAsString("00000099");
        cab.FieldByName("DFIL_UFLOJA").SetAsString("SP");
        Controle<TMappedComboBox>(*tela, "EditFilial").SetValue("001");
        Controle<QToolButton>(*tela, "btnOk").setEnabled(true);
        return cab;
    }
    void Itens(const char* pNumPed) {
        // Opens the items of whatever DAV is named, independently of the header. A test can
        // therefore keep the unsaved header 00000099 and work on the items of the stored DAV
        // 00000012.
        dmPedix().AbreQueryItens("001", "O", pNumPed, "001", "1", "001", "IOR.NUMITE", false);
    }
    // Gives text only, so a test that must tell NULL from an empty string asks IsNull on the field
    // instead.
    std::string Campo(const char* pCampo) { return dmPedix().qr_Pedido.FieldByName(pCampo).AsString(); }
    // Searches the save menu depth first by item name and reports the item's own Visible flag. A
    // hidden parent is not taken into account.
    bool MenuVisivel(const std::string& pNome) {
        std::function<const TRBMenuItem*(const TRBMenuItem&)> acha = [&](const TRBMenuItem& i) -> const TRBMenuItem* {
            if (i.Name == pNome)
                return &i;
            for (int n = 0; n < i.Count(); ++n)
                if (const TRBMenuItem* a = acha(i.Items(n)))
                    return a;
            return nullptr;
        };
        const TRBMenuItem* item = acha(Controle<TRBPopupMenu>(*tela, "PopupMenuPrincipal").Items());
        // A name that is not in the menu fails the test here. Without this, the false returned
        // below would let a misspelled name satisfy an EXPECT_FALSE.
        EXPECT_TRUE(item) << pNome;
        return item && item->Visible;
    }

    // Members are destroyed in reverse order, so the shell environment, declared first, outlives
    // the forms, the database and the screen.
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixCabecalho> tela;
    TBuscaParceiro anterior;
    std::vector<std::string> buscas, mensagens;
    std::string Escolha;
    int Resposta = idYes;
    std::unique_ptr<TMessageAnswererScope> respostas;
};

// Follows one customer key through its three exits: a new key is padded to six characters and
// searched, the key already applied is ignored, and a blank one clears the customer without any
// search.
TEST_F(CabecalhoPedix, CustomerKeyPaddedUnchangedAndCleared) {
    TPedixCabecalho& t = *tela;
    TDataSet& cab = NovoDav();
    // The digits 123 are searched as three blanks and 123.
    Controle<TMappedComboBox>(t, "cb_FilCli").SetValue("001");
    Controle<QLineEdit>(t, "cb_CodCli").setText("123");
    t.cb_CodCliExit();
    EXPECT_EQ(buscas, (std::vector<std::string>{"Parceiro 001|   123"}));

    // A customer applied, then left unchanged: nothing happens.
    Escolha = "001000100";
    // The empty key passed in does not matter, because the search answers with Escolha. The
    // applied key then appears joined in ORC_CHAVEPARCEIRO, branch first: 001 and 000100 give
    // 001000100.
    t.ConfirmaParceiro("", "");
    EXPECT_EQ(Campo("ORC_CHAVEPARCEIRO"), "001000100");
    EXPECT_EQ(Campo("NOME_COMPLETO"), "Ana Souza");
    EXPECT_EQ(Campo("CLI_NUMDOC"), "12345678909");
    EXPECT_EQ(Controle<QLineEdit>(t, "cb_CodCli").text().toStdString(), "000100");
    // A referrer is set so that the last check can show that clearing the customer leaves these
    // two fields alone.
    cab.FieldByName("FILGUI").SetAsString("001");
    cab.FieldByName("CODGUI").SetAsString("    12");
    buscas.clear();
    t.Chamadas.clear();
    t.cb_CodCliExit();
    EXPECT_TRUE(buscas.empty());
    EXPECT_TRUE(t.Chamadas.empty());

    // Left empty: the customer, its name and tax copies go; the referrer stays.
    Controle<QLineEdit>(t, "cb_CodCli").setText("  ");
    // Two blanks in the box count as empty. They are not padded to six and searched, so buscas
    // stays as it was.
    t.cb_CodCliExit();
    EXPECT_TRUE(buscas.empty());
    for (const char* c : {"FILCLI", "CODCLI", "NOMCLI", "ULTNOM", "CLI_NUMDOC", "CLI_FLGTIP", "CATEG1"})
        EXPECT_EQ(Campo(c), "") << c;
    EXPECT_EQ(Campo("FILGUI") + Campo("CODGUI"), "001    12");
}

// Three different keys tell the outcomes apart: 000200 is in the header, 000001 is proposed and
// 000100 is the one in ChaveEntrada. Ending on 000100 shows that a refusal goes back to
// ChaveEntrada, not merely that the proposal was dropped.
TEST_F(CabecalhoPedix, CustomerOfItemsPaidByContractOrBillingStays) {
    TPedixCabecalho& t = *tela;
    TDataSet& cab = NovoDav();
    Itens("00000012");
    TDataSet& itens = dmPedix().qr_Item;
    // The payment type goes on the last item and the cursor then returns to the first. Looking at
    // the current row alone is not enough when the DAV has several items.
    itens.Last();
    // The field is read-only in the item query and would not take the value below otherwise.
    itens.FieldByName("TIPPGT").SetReadOnly(false);
    itens.Edit();
    itens.FieldByName("TIPPGT").SetAsString("f");
    itens.Post();
    itens.First();
    cab.FieldByName("FILCLI").SetAsString("001");
    cab.FieldByName("CODCLI").SetAsString("000200");
    t.ChaveEntrada = "001000100";
    t.ConfirmaParceiro("001", "000001");
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Aviso: Não se pode alterar o cliente de um orçamento que\n\r"
                                                   "contém itens com meio de pagamento definido."}));
    EXPECT_EQ(Campo("FILCLI") + Campo("CODCLI"), "001000100");
    // The refusal comes before the partner search, so the user is not asked to choose a customer
    // who would then be rejected.
    EXPECT_TRUE(buscas.empty());
    // The check must leave the grid as it found it: controls enabled again and the cursor back on
    // the first row.
    EXPECT_FALSE(itens.ControlsDisabled());
    EXPECT_EQ(itens.RecNo(), 1);
}

TEST_F(CabecalhoPedix, ConsumerSaleCustomerFieldsAndPaymentTypeBox) {
    TPedixCabecalho& t = *tela;
    TDataSet& cab = NovoDav();
    cab.FieldByName("CLI_SEM_CADASTRO").SetAsString("JOSE");
    cab.FieldByName("TELCLI").SetAsString("99999-0000");
    cab.FieldByName("FILCLI").SetAsString("001");
    cab.FieldByName("CODCLI").SetAsString("000001");
    // Takes the branch and code joined into nine characters. It sets the payment type box,
    // disabled for the consumer-sale customer and enabled for another, while
    // VerificaVendaConsumidor deals with the four edits.
    t.LiberaTipoPagamento("001000001");
    t.VerificaVendaConsumidor();
    for (TDbEdit* e : {&Controle<TDbEdit>(t, "DBNOMCLI"), &Controle<TDbEdit>(t, "DBTELCLI"),
                       &Controle<TDbEdit>(t, "DBDDDCLI"), &Controle<TDbEdit>(t, "DB_EMAILC")}) {
        EXPECT_TRUE(Habilitado(e)) << e->objectName().toStdString();
        EXPECT_EQ(ControlColor(e), clWindow);
    }
    EXPECT_EQ(Controle<TDbEdit>(t, "DBNOMCLI").text().toStdString(), "JOSE");
    EXPECT_FALSE(Controle<TMappedComboBox>(t, "cbTipPgt").isEnabled());

    cab.FieldByName("CODCLI").SetAsString("000100");
    t.LiberaTipoPagamento("001000100");
    t.VerificaVendaConsumidor();
    for (TDbEdit* e : {&Controle<TDbEdit>(t, "DBNOMCLI"), &Controle<TDbEdit>(t, "DBTELCLI"),
                       &Controle<TDbEdit>(t, "DBDDDCLI"), &Controle<TDbEdit>(t, "DB_EMAILC")}) {
        EXPECT_FALSE(Habilitado(e)) << e->objectName().toStdString();
        EXPECT_TRUE(e->text().isEmpty());
        EXPECT_EQ(ControlColor(e), clBtnFace);
    }
    // The record is checked as well as the edits. An empty edit alone would not show that the name
    // typed for the unregistered customer has left the header.
    EXPECT_TRUE(cab.FieldByName("CLI_SEM_CADASTRO").IsNull());
    EXPECT_TRUE(Controle<TMappedComboBox>(t, "cbTipPgt").isEnabled());
}

TEST_F(CabecalhoPedix, VehiclePlatePointsToItsOwner) {
    TPedixCabecalho& t = *tela;
    // Both tabs are brought to the front because Qt gives the keyboard focus only to a visible
    // widget.
    Controle<QTabWidget>(t, "Fichario").setCurrentWidget(&Controle<QWidget>(t, "FichaDados"));
    Controle<QTabWidget>(t, "pgEndereco").setCurrentWidget(&Controle<QWidget>(t, "ts_Veiculo"));
    TDataSet& cab = NovoDav();
    cab.FieldByName("FILCLI").SetAsString("001");
    cab.FieldByName("CODCLI").SetAsString("000100");
    // Typed in lower case, upper-cased by the edit and accepted: the customer's own car.
    for (QWidget* w = &Controle<QLineEdit>(t, "ed_Placas"); w; w = w->parentWidget())
        w->setEnabled(true);
    // The edit's parents were enabled as well, since a Qt widget under a disabled parent is
    // disabled and would not take the typed keys.
    Controle<QLineEdit>(t, "ed_Placas").setFocus();
    QTest::keyClicks(&Controle<QLineEdit>(t, "ed_Placas"), "ana2024x");
    // Eight characters were typed and seven remain, so this checks the length limit of the edit
    // along with the upper-casing.
    EXPECT_EQ(Controle<QLineEdit>(t, "ed_Placas").text().toStdString(), "ANA2024");
    t.ed_PlacasExit();
    EXPECT_TRUE(mensagens.empty());

    // The cases run in this order on one header and build on each other. TRA1234 answered with No
    // keeps 000100; ANA2024 is then that customer's own plate; TRA1234 answered with Yes moves the
    // DAV to 000300, which the checks after the loop rely on. A null Mensagem means that no
    // message may appear.
    struct Caso {
        const char* Placa;
        const char* Mensagem;
        int Resposta;
        const char* Cliente;
    } casos[] = {
        {"AB12345", "Aviso: Formato de placa inválido", idYes, "001000100"},
        {"ZZZ9999", "Erro: Placa não cadastrada", idYes, "001000100"},
        {"TRA1234",
         "Aviso: A placa não pertence ao cliente deste orçamento e sim ao cliente Rápidos Ltda. Deseja alterar o "
         "cliente deste orçamento?",
         idNo, "001000100"},
        {"ANA2024", nullptr, idYes, "001000100"},
        {"TRA1234",
         "Aviso: A placa não pertence ao cliente deste orçamento e sim ao cliente Rápidos Ltda. Deseja alterar o "
         "cliente deste orçamento?",
         idYes, "001000300"},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        Resposta = c.Resposta;
        // The exit skips a plate equal to UltimaPlaca, as the checks after the loop show. Clearing
        // it makes each case do a full lookup whatever the case before it left.
        t.UltimaPlaca.clear();
        Controle<QLineEdit>(t, "ed_Placas").setText(c.Placa);
        t.ed_PlacasExit();
        EXPECT_EQ(mensagens, c.Mensagem ? std::vector<std::string>{c.Mensagem} : std::vector<std::string>{}) << c.Placa;
        EXPECT_EQ(Campo("FILCLI") + Campo("CODCLI"), c.Cliente) << c.Placa;
        // The owner query must be closed on each outcome, including the refused format and the
        // unknown plate.
        EXPECT_FALSE(dmPedix().qr_ValidaPlaca.Active());
    }
    EXPECT_EQ(Controle<QLineEdit>(t, "cb_CodCli").text().toStdString(), "000300");
    // The consumer-sale customer takes the owner without a question; the same plate again does nothing.
    cab.FieldByName("CODCLI").SetAsString("000001");
    mensagens.clear();
    // UltimaPlaca still holds TRA1234 from the last case, so this exit leaves 000001 in place.
    // Once it is cleared, the same plate brings in its owner 000300, with no question asked.
    t.ed_PlacasExit();
    EXPECT_EQ(Campo("CODCLI"), "000001");
    t.UltimaPlaca.clear();
    t.ed_PlacasExit();
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(Campo("CODCLI"), "000300");
}

// Each customer stands for one situation: 000400 has two invoice addresses, 000410 has two that
// are not for invoices, and 000001 gets a billing key that matches none of its addresses.
TEST_F(CabecalhoPedix, AddressesDefaultedAndChosen) {
    TPedixCabecalho& t = *tela;
    TdmPedix& dm = dmPedix();
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, SIGNAT) VALUES ('001', '000400', 'Duas Lojas', 1, 2),"
         " ('001', '000410', 'Sem Nota', 1, 2)");
    // The addresses of 000400 are inserted with number 2 first, so finding number 1 at the top of
    // the box does not come from insertion order. Its number 1 has SIGNAT -1, and the box shows it
    // with DESATIVADO. ENDCOB is F on every row, so no billing address can be taken by default.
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
    t.DoMudouCliente();
    // The boxes list the customer's addresses, on the one taken (the lower number); there is no billing address.
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_EndDestino").currentIndex(), 0);
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_EndCobranca").currentIndex(), -1);
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_EndDestino").itemText(0).toStdString(), "Residencial - DESATIVADO");
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_EndDestino").itemText(1).toStdString(), "Comercial");
    for (TLookupComboBox* c :
         {&Controle<TLookupComboBox>(t, "cb_EndDestino"), &Controle<TLookupComboBox>(t, "cb_EndCobranca"),
          &Controle<TLookupComboBox>(t, "cb_EndFatura")})
        EXPECT_TRUE(Habilitado(c));
    for (QLabel* l : {&Controle<QLabel>(t, "lblRegiaoTexto"), &Controle<QLabel>(t, "lblRegiao2Texto"),
                      &Controle<QLabel>(t, "lblRegiao3Texto")})
        EXPECT_FALSE(l->isHidden());

    // Another address chosen in a box and closed up is taken.
    Controle<TLookupComboBox>(t, "cb_EndDestino").setCurrentIndex(1);
    // Setting the index from code stands in for the user's pick, so the lookup data set is
    // positioned by hand too. The index counts from 0 and RecNo from 1: index 1 is record 2.
    dm.qr_Endereco.SetRecNo(2);
    t.cb_EndDestinoCloseUp();
    // The stored key is FILEND followed by NUMEND: branch 001 and number 2 give 0012.
    EXPECT_EQ(Campo("ENDENT"), "0012");
    EXPECT_EQ(Campo("EENT_ENDERE"), "Rua B");
    // The invoice box has a data set of its own, so moving qr_Endereco above did not position it.
    dm.qr_EndFat.SetRecNo(2);
    Controle<TLookupComboBox>(t, "cb_EndFatura").setCurrentIndex(1);
    t.cb_EndFaturaCloseUp();
    t.cb_EndCobrancaCloseUp();
    EXPECT_EQ(Campo("ENDFAT"), "0012");

    // A billing key the consumer-sale customer's list lacks leaves its box without a choice, and the billing
    // address empty, until one is chosen in it.
    cab.FieldByName("CODCLI").SetAsString("000001");
    cab.FieldByName("ENDCOB").SetAsString("0019");
    t.DoMudouCliente();
    auto& cobranca = Controle<TLookupComboBox>(t, "cb_EndCobranca");
    EXPECT_EQ(cobranca.currentIndex(), -1);
    EXPECT_TRUE(cab.FieldByName("ECOB_ENDERE").IsNull());
    cobranca.setCurrentIndex(1);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal is
    // sent by hand.
    Q_EMIT cobranca.activated(1);
    t.cb_EndCobrancaCloseUp();
    EXPECT_EQ(Campo("ENDCOB"), "0012");
    EXPECT_EQ(Campo("ECOB_ENDERE"), "Rua F");

    // No address for an invoice: the choice is disabled and the region captions hidden on the three tabs...
    cab.FieldByName("CODCLI").SetAsString("000410");
    t.DoMudouCliente();
    for (TLookupComboBox* c :
         {&Controle<TLookupComboBox>(t, "cb_EndDestino"), &Controle<TLookupComboBox>(t, "cb_EndCobranca"),
          &Controle<TLookupComboBox>(t, "cb_EndFatura")}) {
        EXPECT_FALSE(Habilitado(c));
        EXPECT_EQ(ControlColor(c), clBtnFace);
    }
    for (QLabel* l : {&Controle<QLabel>(t, "lblRegiaoTexto"), &Controle<QLabel>(t, "lblRegiao2Texto"),
                      &Controle<QLabel>(t, "lblRegiao3Texto")})
        EXPECT_TRUE(l->isHidden());
    // ... except on a DAV that is only a quote, which offers all of them.
    cab.FieldByName("TIPENT").SetAsString("6");
    t.DoMudouCliente();
    // The box is switched to another data set, not just enabled. This one lists addresses whatever
    // their USA_NF, so both addresses of 000410 appear although neither is for invoices.
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_EndDestino").LookupTable(), &dm.qr_Endereco_sem_usa_nf);
    EXPECT_EQ(Controle<TLookupComboBox>(t, "cb_EndDestino").count(), 2);

    // An invoiced DAV keeps its combos disabled on a reload.
    cab.FieldByName("TIPENT").SetAsString("1");
    // The customer goes back to 000400, whose addresses do serve for invoices, and TIPENT is no
    // longer 6. The disabled boxes can then come only from the state E of the DAV.
    cab.FieldByName("FLGEST").SetAsString("E");
    cab.FieldByName("CODCLI").SetAsString("000400");
    t.DoMudouCliente();
    for (TLookupComboBox* c :
         {&Controle<TLookupComboBox>(t, "cb_EndDestino"), &Controle<TLookupComboBox>(t, "cb_EndCobranca"),
          &Controle<TLookupComboBox>(t, "cb_EndFatura")})
        EXPECT_FALSE(Habilitado(c));
}

TEST_F(CabecalhoPedix, ReferrerSearchedPaddedAndOnce) {
    TPedixCabecalho& t = *tela;
    TDataSet& cab = NovoDav();
    // The referrer handlers act only while this page is the current one, as the last check of the
    // test shows.
    Controle<QTabWidget>(t, "Fichario").setCurrentWidget(&Controle<QWidget>(t, "FichaOutros"));
    Controle<TMappedComboBox>(t, "DBFILGUI").SetValue("001");
    Controle<QLineEdit>(t, "DBCODGUI").setText("12");
    t.DBCODGUIExit();
    EXPECT_EQ(buscas, (std::vector<std::string>{"Indicador 001|    12"}));
    EXPECT_EQ(Controle<QLineEdit>(t, "ed_NOMGUI").text().toStdString(), "Carlos");
    EXPECT_EQ(Campo("FILGUI") + Campo("CODGUI"), "001    12");
    // Leaving either box again with the same key must not search a second time, so both exits are
    // tried.
    t.DBCODGUIExit();
    t.DBFILGUIExit();
    EXPECT_EQ(buscas.size(), 1u);
    // A search that gives nothing clears the referrer.
    Controle<QLineEdit>(t, "DBCODGUI").setText("   ");
    Controle<TMappedComboBox>(t, "DBFILGUI").SetValue("");
    // Unlike the customer's exit, which clears a blank key by itself, this one goes through the
    // search even when the key is blank. The count therefore rises to 2, and the empty answer
    // clears the referrer.
    t.DBCODGUIExit();
    EXPECT_EQ(buscas.size(), 2u);
    EXPECT_TRUE(cab.FieldByName("FILGUI").IsNull());
    EXPECT_TRUE(Controle<QLineEdit>(t, "ed_NOMGUI").text().isEmpty());
    // Only while the other data page is shown.
    Controle<QTabWidget>(t, "Fichario").setCurrentWidget(&Controle<QWidget>(t, "FichaItens"));
    t.DBCODGUICustomDlg();
    EXPECT_EQ(buscas.size(), 2u);
}

TEST_F(CabecalhoPedix, CarrierPlate) {
    TPedixCabecalho& t = *tela;
    TDataSet& cab = NovoDav();
    Controle<QTabWidget>(t, "Fichario").setCurrentWidget(&Controle<QWidget>(t, "FichaOutros"));
    // The vehicle belongs to the carrier being tested and is active, so the missing state is the
    // one thing that can make it fail.
    Exec("INSERT INTO KV_VEI (PLACAS, FILCLI, CODCLI, VEIATI, SIGEST) VALUES ('SEM0001', '001', '000300', 'T', NULL)");
    cab.FieldByName("FILTRA").SetAsString("001");
    cab.FieldByName("CODTRA").SetAsString("000300");
    // Confirmada separates the two kinds of refusal: a bad format or a missing state leaves
    // PlacaConfirmada alone, while another owner's plate or an unknown one empties it. The
    // accepted plate comes last, so the earlier cases start with PLACAT empty.
    struct Caso {
        const char* Placa;
        const char* Mensagem;
        const char* Confirmada;
    } casos[] = {
        // a letter among the last four is refused before any query
        {"ABC1D23", "Aviso: Formato de placa inválido", "previous"},
        {"ANA2024", "Aviso: A placa não pertence a Transportadora deste orçamento e sim a Transportadora Ana Souza",
         ""},
        {"XYZ0000", "Erro: Placa não cadastrada ou desativada.", ""},
        {"SEM0001",
         "Aviso:  Véiculo não possui Estado cadastrado!\r\n Informe o Estado do Veículo no Korvel Lojane Backoffice "
         "\r\n"
         " em \"Principal >> Parceiro >> Cadastro >>> Veículos\"",
         "previous"},
        {"TRA1234", nullptr, "TRA1234"},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        // A marker that no case can produce, so a value left untouched can be told from one that
        // was cleared.
        t.PlacaConfirmada = "previous";
        t.ConfirmaPlacaTra("001", "000300", c.Placa);
        EXPECT_EQ(mensagens, c.Mensagem ? std::vector<std::string>{c.Mensagem} : std::vector<std::string>{}) << c.Placa;
        EXPECT_EQ(t.PlacaConfirmada, c.Confirmada) << c.Placa;
        EXPECT_EQ(Campo("PLACAT"), c.Mensagem ? "" : c.Placa) << c.Placa;
    }
    // Confirming a plate for a known carrier never passes through the carrier's exit. Only the
    // search below does, when it brings in a new owner.
    EXPECT_TRUE(t.Chamadas.empty());
    // Picked from the vehicle search with no carrier set: its owner becomes the carrier.
    for (const char* c : {"FILTRA", "CODTRA", "PLACAT"})
        cab.FieldByName(c).Clear();
    // The boxes are emptied along with the fields, so no carrier is left on the screen or in the
    // record.
    Controle<TMappedComboBox>(t, "DBFILTRA").SetValue("");
    Controle<QLineEdit>(t, "DBCODTRA").clear();
    // Held in an optional so that it can be ended before the cancelling scope further down takes
    // over. The cast to a reference throws if a dialog other than the vehicle search opens, so a
    // wrong dialog cannot pass unnoticed.
    std::optional<TModalDialogScope> veiculos(std::in_place, [](QDialog& d) {
        auto& busca = dynamic_cast<TfrmLocalizaVeiculo&>(d);
        busca.ck_Placa->setChecked(true);
        busca.ed_Placa->setText("TRA");
        if (busca.bt_PesquisarClick())
            busca.bt_OkClick();
        return busca.result();
    });
    mensagens.clear();
    t.DBPLACATCustomDlg();
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(Campo("FILTRA") + Campo("CODTRA") + Campo("PLACAT"), "001000300TRA1234");
    // The list was empty before the search, so this also shows that the exit ran exactly once.
    EXPECT_EQ(t.Chamadas, (std::vector<std::string>{"DBCODTRAExit"}));
    // A cancelled search clears the plate.
    veiculos.reset();
    TModalDialogScope cancela([](QDialog&) { return int(QDialog::Rejected); });
    t.DBPLACATCustomDlg();
    EXPECT_TRUE(Controle<QLineEdit>(t, "DBPLACAT").text().isEmpty());
    EXPECT_TRUE(t.PlacaConfirmada.empty());
    // The carrier's RNTC code.
    EXPECT_TRUE(t.LeRntcTransportadora("001", "000300"));
    EXPECT_FALSE(t.LeRntcTransportadora("001", "000100"));
    EXPECT_FALSE(t.LeRntcTransportadora("001", "999999"));
}

TEST_F(CabecalhoPedix, SmallHeaderRoutines) {
    TPedixCabecalho& t = *tela;
    // Each row is the key typed, then what the invoice document edit and the volumes edit must
    // turn it into. Digits and backspace pass through both; a refused key becomes 7 in the first
    // and 0 in the second. The later rows take their type from the first tuple, so 7 and 0 are
    // compared as characters.
    for (auto [tecla, nfp, volumes] :
         {std::tuple{U'5', U'5', U'5'}, {U'\b', U'\b', U'\b'}, {U'a', 7, 0}, {U'-', 7, 0}}) {
        char32_t k = tecla;
        t.DBDOCNFPKeyPress(k);
        EXPECT_EQ(k, static_cast<char32_t>(nfp));
        // The handlers take the key by reference and may replace it, so it is restored before the
        // second one.
        k = tecla;
        t.DBNUMVOLKeyPress(k);
        EXPECT_EQ(k, static_cast<char32_t>(volumes));
    }

    TDataSet& cab = NovoDav();
    t.VerificaEmitente();
    // NUMPED2 is the DAV number widened to ten digits: 00000099 becomes 0000000099.
    EXPECT_EQ(Campo("RAZSOC") + "|" + Campo("CGCFIL") + "|" + Campo("NUMPED2"),
              "Comercial Centro Ltda|11222333000181|0000000099");

    // The tint entries of the save menu follow the DAV's stored items.
    Exec("UPDATE KV_CFG SET FILMAT_TIN = '001', CODMAT_TIN = '000010', CODCOR_TIN = '01', CODTAM_TIN = '18L'");
    // The menu looks up the items by the header's NUMPED. DAV 00000099 has none stored, so there
    // is no tint to print; changing the number to 00000012 is enough to bring the entries back.
    t.PopupMenuPrincipalPopup();
    EXPECT_FALSE(t.ImprimeTinta);
    EXPECT_FALSE(MenuVisivel("MenuItemSalvaImprimeOrdemTingimento"));
    cab.FieldByName("NUMPED").SetAsString("00000012");
    t.PopupMenuPrincipalPopup();
    EXPECT_TRUE(MenuVisivel("MenuItemSalvaImprimeOrdemTingimento"));
    EXPECT_TRUE(MenuVisivel("MenuItemImprimeOrdemTingimento"));

    // A comanda number leaves only the pre-sale entries.
    cab.FieldByName("TIPPED").Clear();
    Controle<QLineEdit>(t, "edNumBlo").setText("12");
    EXPECT_TRUE(t.HabilitaOpcoesMenuSalvar(false));
    EXPECT_FALSE(MenuVisivel("MenuItemSalvaDAV"));
    EXPECT_FALSE(MenuVisivel("MenuItemSalvaDAVOS"));
    EXPECT_TRUE(MenuVisivel("MenuItemSalvaPreVenda"));

    // Idle colours leave ed_SegPar as it was.
    SetControlColor(&Controle<QLineEdit>(t, "ed_SegPar"), clInfoBk);
    // The edit was given clInfoBk beforehand because HabilitaCor uses neither that colour for idle
    // nor for active controls here. Finding it afterwards proves the edit was skipped, while
    // cb_CodCli was painted.
    t.HabilitaCor(true);
    EXPECT_EQ(ControlColor(&Controle<QLineEdit>(t, "ed_SegPar")), clInfoBk);
    EXPECT_EQ(ControlColor(&Controle<QLineEdit>(t, "cb_CodCli")), clBtnFace);
    // The exception holds for idle colours only: on activation ed_SegPar is painted clWindow and
    // loses the colour it had.
    t.HabilitaCor(false);
    EXPECT_EQ(ControlColor(&Controle<QLineEdit>(t, "ed_SegPar")), clWindow);
}

} // namespace
