// The partner screen's identity against the private cluster with the demo customers, offscreen: names joined and
// split, the state registration, the document consultation, the person type and its documents, the spouse and
// deactivation.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVUConsultaDocumento.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/ValoresAtuais.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture in which each test owns one data module and one form built on it. Tests drive the form
// through its handlers and widget signals, then compare the datasets in memory, the recorded
// messages or, after Aplica, the stored rows.
class IdentificacaoParceiroDb : public korvel::test::PesquisaBanco {
protected:
    // The base class is set up first because the demo load already runs through its connection.
    // The session is filled before a test builds the form, so the screen starts with branch 001, a
    // user code padded to six characters and just permissions 1 and 148.
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        Permite({1, 148});
        DefineParceiroAtual("", "");
    }
    // The form goes before the data module because it was built on a raw pointer to it. The
    // session is shared by all tests in the process, so permissions and current partner are
    // emptied here rather than left for the next test.
    void TearDown() override {
        frm.reset();
        dm.reset();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Replaces the whole permission set instead of adding to it. Numbers count from 1 while the
    // vector counts from 0, so 148 lands in slot 147; each number must lie between 1 and
    // TSessao::QuantidadePermissoes.
    static void Permite(std::initializer_list<int> pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    // Opens the screen and loads a partner by the same path as typing the code and leaving the
    // field: "7001" finds the row stored as "  7001". A second call in one test needs frm.reset()
    // first, because assigning dm destroys the old data module while the old form would still
    // point to it. References returned earlier die with their form.
    TfrmParceiro& Carrega(const char* pCodigo) {
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        frm->EditCodigoExit();
        return *frm;
    }
    // Reads the current record in memory, including edits not yet applied; Valor below asks the
    // database instead and sees such edits only after Aplica.
    std::string Campo(const char* pNome) { return dm->Clientes.FieldByName(pNome).AsString(); }
    std::string Spc(const char* pNome) { return dm->SPC.FieldByName(pNome).AsString(); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql); }
    // The person-type combo chosen as the user does.
    void EscolheTipo(TfrmParceiro& t, int pIndice) {
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is emitted by hand to run the handler. The other combos in these tests are driven
        // the same way.
        t.Controle<QComboBox>("DBFLGTIP")->setCurrentIndex(pIndice);
        Q_EMIT t.Controle<QComboBox>("DBFLGTIP")->activated(pIndice);
    }
    // Sends pending edits of both datasets to the database. An open edit must be posted first to
    // become part of the pending updates, and CommitUpdates comes last because it drops the change
    // log that ApplyUpdates works from.
    void Aplica() {
        for (TDataSet* d : {static_cast<TDataSet*>(&dm->Clientes), static_cast<TDataSet*>(&dm->SPC)}) {
            if (IsEditing(*d))
                d->Post();
            d->ApplyUpdates();
            d->CommitUpdates();
        }
    }

    std::unique_ptr<TdmParceiro> dm;
    // Declared after dm so that implicit destruction, in reverse order, also removes the form
    // first.
    std::unique_ptr<TfrmParceiro> frm;
};

// One split case: the full name as typed, then the given name and surname expected from it.
struct TCasoNome {
    const char* Completo;
    const char* Nome;
    const char* Sobrenome;
};

// The last word becomes the surname, and a suffix such as Neto, filho or Jr. takes the word before
// it along: "João Pereira Neto" gives "João" and "Pereira Neto". If that would leave no given
// name, as in "José Júnior", nothing is split. Repeated and outer spaces disappear.
TEST_F(IdentificacaoParceiroDb, NamesAreSplitAtTheSurnameWithItsSuffixAndJoinedAgain) {
    const TCasoNome casos[] = {
        {"Maria da Silva", "Maria da", "Silva"},
        {"João Pereira Neto", "João", "Pereira Neto"},
        {"José Júnior", "José Júnior", ""},
        {"Pedro", "Pedro", ""},
        {"Ana  Paula Souza", "Ana Paula", "Souza"},
        {"joão silva filho", "joão", "silva filho"},
        {"  Carlos  Eduardo   Jr. ", "Carlos", "Eduardo Jr."},
    };
    TfrmParceiro& t = Carrega("7001");
    for (const TCasoNome& c : casos) {
        dm->Clientes.FieldByName("NOMCLI").SetAsString(c.Completo);
        // The "X" makes the empty results meaningful: for "Pedro" the surname must be actively
        // emptied, not merely left alone.
        dm->Clientes.FieldByName("ULTNOM").SetAsString("X");
        t.Documento().UnirNome(false);
        EXPECT_EQ(Campo("NOMCLI"), c.Nome) << c.Completo;
        EXPECT_EQ(Campo("ULTNOM"), c.Sobrenome) << c.Completo;
    }
    // 25 words split without fault
    std::string longo;
    for (int i = 1; i <= 25; ++i)
        longo += "Nome" + std::to_string(i) + " ";
    // The third argument picks the part returned: true the surname, false the given names. The
    // text ends in a space, yet the last word is still "Nome25" and not an empty one.
    EXPECT_EQ(TDocumentoParceiro::SeparaNomeSobreNome(longo, ' ', true, true), "Nome25");
    EXPECT_EQ(TDocumentoParceiro::SeparaNomeSobreNome(longo, ' ', false, false).substr(0, 12), "Nome1 Nome2 ");
    EXPECT_EQ(TDocumentoParceiro::SeparaNomeSobreNome("", ' ', false, false), "");
    // Called directly with these flags, a single word comes back as the surname, whereas
    // UnirNome(false) above keeps it in NOMCLI.
    EXPECT_EQ(TDocumentoParceiro::SeparaNomeSobreNome("Pedro", ' ', true, false), "Pedro");

    dm->Clientes.FieldByName("NOMCLI").SetAsString("Maria da");
    dm->Clientes.FieldByName("ULTNOM").SetAsString("Silva");
    t.Documento().UnirNome(true);
    EXPECT_EQ(Campo("NOMCLI"), "Maria da Silva");
    EXPECT_EQ(Campo("ULTNOM"), "");
    dm->Clientes.FieldByName("NOMCLI").SetAsString("Maria");
    // With a null surname the separator is still appended, so the joined name ends in a space.
    // Code that compares joined names has to expect it.
    dm->Clientes.FieldByName("ULTNOM").Clear();
    t.Documento().UnirNome(true);
    EXPECT_EQ(Campo("NOMCLI"), "Maria ");
}

// The checker library is given by path, so the same function runs against two of them. In the SP
// rows the digits typed select the answer: 4 becomes "Caracteres inválidos.", while 8 and 99 have
// no message and yield an empty text, which callers read as accepted.
TEST_F(IdentificacaoParceiroDb, TheStateRegistrationCheckerCodesBecomeTheirMessages) {
    const struct {
        const char* Inscricao;
        const char* UF;
        const char* Mensagem;
    } casos[] = {
        {"12.345.678", "SP", ""},
        {"0", "SP", ""},
        {"99", "SP", ""},
        {"1", "SP", "Resultado inválido."},
        {"2", "SP", "Tipo de documento desconhecido."},
        {"3", "SP", "Sem número do documento."},
        {"4", "SP", "Caracteres inválidos."},
        {"5", "SP", "Número de dígitos inválidos."},
        {"6", "SP", "UF desconhecida."},
        {"7", "SP", "Município desconhecido."},
        {"10", "SP", "Erro de certex.dll desconhecido."},
        {"8", "SP", ""},
        {"4", "", "CEP não informado."},
        {"ISENTO", "", ""},
        {"ISENTO", "SP", ""},
        // the dots go before the checker: "1.2.3" reaches it as "123", five characters would answer 5
        {"1.2.3", "XX", "Sem número do documento."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDocumentoParceiro::ValidaInscricaoEstadual(c.Inscricao, c.UF, KORVEL_ECOINSC_PATH), c.Mensagem)
            << c.Inscricao << " " << c.UF;
    // the shipped checker
    EXPECT_EQ(TDocumentoParceiro::ValidaInscricaoEstadual("251.040.852", "SC", KORVEL_DLLINSC_PATH), "");
    EXPECT_EQ(TDocumentoParceiro::ValidaInscricaoEstadual("251040853", "SC", KORVEL_DLLINSC_PATH),
              "Resultado inválido.");
    EXPECT_EQ(TDocumentoParceiro::ValidaInscricaoEstadual("ISENTO", "SC", KORVEL_DLLINSC_PATH), "");
}

// The handler takes a company answer or a person answer, the other pointer being null. Values that
// carry nothing usable must not overwrite what the partner already has.
TEST_F(IdentificacaoParceiroDb, AConsultationAnswerFillsThePartnerAndItsAddress) {
    TfrmParceiro& t = Carrega("7002");
    TConsultaCNPJ cnpj("");
    cnpj.Documento = "11444777000161";
    cnpj.RazaoSocial = "PAPELARIA NOVA LTDA";
    // A trade name made of asterisks counts as absent, so ULTNOM must keep the "CAPIXABA" set
    // below.
    cnpj.NomeFantasia = "********";
    cnpj.eMail = "contato@papelaria.com.br";
    cnpj.Logradouro = "AV NOVA";
    cnpj.Numero = "";
    // The CEP arrives as an integer and has lost its leading zero. It is padded to eight digits,
    // 01234567, and divided into CODCEP "01234" and CODLOG "567".
    cnpj.CEP = 1234567;
    cnpj.SiglaUF = "SP";
    dm->Clientes.FieldByName("ULTNOM").SetAsString("CAPIXABA");
    const std::string numero = dm->Enderecos.FieldByName("NUMERO").AsString();
    // The answer has an empty house number, so the later comparison proves something only if the
    // address had a number before.
    ASSERT_FALSE(numero.empty());
    t.AplicaConsultaDocumento(&cnpj, nullptr);
    EXPECT_EQ(Campo("NOMCLI"), "PAPELARIA NOVA LTDA");
    EXPECT_EQ(Campo("ULTNOM"), "CAPIXABA");
    EXPECT_EQ(Campo("E_MCON"), "contato@papelaria.com.br");
    EXPECT_EQ(dm->Enderecos.FieldByName("CODCEP").AsString(), "01234");
    EXPECT_EQ(dm->Enderecos.FieldByName("CODLOG").AsString(), "567");
    EXPECT_EQ(dm->Enderecos.FieldByName("ENDERE").AsString(), "AV NOVA");
    EXPECT_EQ(dm->Enderecos.FieldByName("NUMERO").AsString(), numero);
    EXPECT_EQ(dm->Enderecos.FieldByName("SIGEST").AsString(), "SP");

    TConsultaCPF cpf("");
    cpf.Documento = "52998224725";
    // An answer without name or birth date leaves both fields as they were, while the document
    // number is still taken over.
    cpf.Nome = "";
    const std::string nascimento = Campo("DATNAS");
    t.AplicaConsultaDocumento(nullptr, &cpf);
    EXPECT_EQ(Campo("DATNAS"), nascimento);
    EXPECT_EQ(Campo("NOMCLI"), "PAPELARIA NOVA LTDA");
    EXPECT_EQ(Campo("NUMDOC"), "52998224725");
}

TEST_F(IdentificacaoParceiroDb, AConsultationThatCannotReachTheMiddlewareChangesNothing) {
    // Listening on port 0 lets the system pick a free port. Closing the server at once leaves a
    // local port where nobody answers, so the connection fails without any outside network.
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost, 0));
    const int porta = fechado.serverPort();
    fechado.close();
    Exec("UPDATE TD_FIL SET IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = " + std::to_string(porta) +
         ", CGCFIL = '11222333000181' WHERE CODFIL = '001'");
    TfrmParceiro& t = Carrega("7001");
    const std::string nome = Campo("NOMCLI"), documento = Campo("NUMDOC");
    ambiente.Mensagens.clear();
    // A click on a disabled button does nothing, so this check separates a disabled button from a
    // missing message.
    ASSERT_TRUE(t.Controle<QToolButton>("bt_ConsultaDocumento")->isEnabled());
    QTest::mouseClick(t.Controle<QToolButton>("bt_ConsultaDocumento"), Qt::LeftButton);
    ASSERT_EQ(Textos().size(), 1u);
    // Only the beginning is compared, since the text after "Erro: " comes from the failed
    // connection and may vary by system.
    EXPECT_EQ(Textos()[0].rfind("Não foi possível realizar a consulta do documento!\r\nErro: ", 0), 0u) << Textos()[0];
    EXPECT_EQ(Campo("NOMCLI"), nome);
    EXPECT_EQ(Campo("NUMDOC"), documento);
}

TEST_F(IdentificacaoParceiroDb, ChangingThePersonTypeClearsTheSpouseAndTheSameTypeKeepsIt) {
    TfrmParceiro& t = Carrega("7001");
    ASSERT_EQ(Campo("CODCON"), "  7003");
    // The partner is a person already, so index 0 picks the type it has. The handler runs all the
    // same and must notice that nothing changed.
    EscolheTipo(t, 0);
    EXPECT_EQ(Campo("CODCON"), "  7003");
    EXPECT_EQ(Spc("CASMES"), "96");
    EscolheTipo(t, 1);
    Aplica();
    // Joining the columns lets one comparison cover them all: cleared ones add nothing, and the
    // closing 1 is the new FLGTIP.
    EXPECT_EQ(Valor("SELECT CONCAT(FILCON, CODCON, CONJUG, DOCCON, NASCON, E_MCON, DDTCON, TELCON, DDCCON, CELCON, "
                    "SEXCON, FLGTIP) FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '  7001'"),
              "01");
    // The dash divides the spouse's columns, which must be empty, from FIRATU, the partner's own
    // employer, which must survive the change.
    EXPECT_EQ(Valor("SELECT CONCAT(ANTMES, CONOCU, CARPRC, FIRCON, SALBAC, ENDCO1, ENDCO2, TELCON, RGCONJ, NUMCOC, "
                    "SERCAC, CASMES, '-', FIRATU) FROM KV_SPC WHERE FILCLI = '001' AND CODCLI = '  7001'"),
              "-Escola Estadual Centro");
}

TEST_F(IdentificacaoParceiroDb, TheJoinedNameLayoutForAPersonIsSplitForACompany) {
    // The setting is written before the form is built, so the layout is already in effect when the
    // partner loads. For a person NOMCLI then holds the whole name, and the surname field is
    // hidden to make room.
    Exec("UPDATE KV_CFG SET UNE_NOME_SOBRENOME = 'T'");
    TfrmParceiro& t = Carrega("7001");
    t.show();
    EXPECT_EQ(t.Controle<TDbEdit>("DBNOMCLI")->width(), 526);
    EXPECT_TRUE(t.Controle<TDbEdit>("DBULTNOM")->isHidden());
    EXPECT_EQ(Campo("NOMCLI"), "MARIANA D'ÁVILA COSTA");
    EXPECT_EQ(t.Controle<QLabel>("lbNome")->text().toStdString(), "Nome completo (Nome/Sobrenome):");
    t.Controle<QTabWidget>("Fichario")->setCurrentIndex(pgIdentificacao);
    QDir().mkpath("screenshots");
    t.grab().save("screenshots/parceiro-identificacao-pessoa.png");
    // Becoming a company brings back the two fields, so the joined text has to be split again:
    // "MARIANA D'ÁVILA COSTA" becomes "MARIANA D'ÁVILA" and "COSTA".
    EscolheTipo(t, 1);
    EXPECT_EQ(t.Controle<TDbEdit>("DBNOMCLI")->width(), 328);
    EXPECT_FALSE(t.Controle<TDbEdit>("DBULTNOM")->isHidden());
    EXPECT_EQ(Campo("NOMCLI"), "MARIANA D'ÁVILA");
    EXPECT_EQ(Campo("ULTNOM"), "COSTA");
    t.hide();
}

TEST_F(IdentificacaoParceiroDb, TheRegistrationFollowsTheDocumentTypeBetweenPartnerAndAddresses) {
    TfrmParceiro& t = Carrega("7002");
    t.show();
    // a company's state registration goes to its first address
    dm->Clientes.FieldByName("TIPDOC").SetAsString("IE");
    t.Controle<TDbEdit>("DBINSEST")->setFocus();
    t.Controle<TDbEdit>("DBINSEST")->setText("");
    // Real key events are used because setText does not count as user input. The signal sent
    // afterwards stands for leaving the field, which is when the copy to the address happens.
    QTest::keyClicks(t.Controle<TDbEdit>("DBINSEST"), "081234567");
    Q_EMIT t.Controle<TDbEdit>("DBINSEST")->editingFinished();
    dm->Enderecos.First();
    EXPECT_EQ(dm->Enderecos.FieldByName("INSEST").AsString(), "081234567");
    EXPECT_EQ(t.Controle<QLabel>("lbINSESTEND")->text().toStdString(), "Inscr. Estadual:");
    // with "RG" nothing is copied
    dm->Enderecos.Edit();
    // The address is emptied first, since the value copied in the previous step would otherwise
    // hide whether the RG case copies again.
    dm->Enderecos.FieldByName("INSEST").Clear();
    dm->Enderecos.Post();
    dm->Clientes.FieldByName("TIPDOC").SetAsString("RG");
    t.DBFLGTIPExit();
    dm->Enderecos.First();
    EXPECT_EQ(dm->Enderecos.FieldByName("INSEST").AsString(), "");
    t.Controle<QTabWidget>("Fichario")->setCurrentIndex(pgIdentificacao);
    QDir().mkpath("screenshots");
    t.grab().save("screenshots/parceiro-identificacao-empresa.png");

    // a person's RG leaves the address that carries it, the position kept
    dm->Enderecos.Last();
    const int posicao = dm->Enderecos.RecNo();
    dm->Enderecos.First();
    dm->Enderecos.Edit();
    dm->Enderecos.FieldByName("INSEST").SetAsString("MG123");
    dm->Enderecos.Post();
    dm->Enderecos.Last();
    // Partner and first address now carry the same "MG123", the match by which the address is
    // found and cleared once the partner is a person.
    dm->Clientes.FieldByName("INSEST").SetAsString("MG123");
    EscolheTipo(t, 0);
    t.DBFLGTIPExit();
    EXPECT_EQ(dm->Enderecos.RecNo(), posicao);
    dm->Enderecos.First();
    EXPECT_EQ(dm->Enderecos.FieldByName("INSEST").AsString(), "");
    EXPECT_EQ(t.Controle<QLabel>("lbINSESTEND")->text().toStdString(), "Inscrição Rural/Outros");
    t.hide();
}

TEST_F(IdentificacaoParceiroDb, CountryPhoneDigitsRegistrationDateAndDocumentKind) {
    TfrmParceiro& t = Carrega("7001");
    t.show();
    // a foreign country
    t.Controle<TMappedComboBox>("DBCODPAI")->SetValue("2496");
    // The handler derives ESTRAN from the country, and the document consultation is offered only
    // while ESTRAN is "F". Choosing 1058 below restores both.
    Q_EMIT t.Controle<TMappedComboBox>("DBCODPAI")->activated(t.Controle<TMappedComboBox>("DBCODPAI")->currentIndex());
    EXPECT_EQ(Campo("ESTRAN"), "T");
    EXPECT_FALSE(t.Controle<QToolButton>("bt_ConsultaDocumento")->isEnabled());
    t.Controle<TMappedComboBox>("DBCODPAI")->SetValue("1058");
    Q_EMIT t.Controle<TMappedComboBox>("DBCODPAI")->activated(t.Controle<TMappedComboBox>("DBCODPAI")->currentIndex());
    EXPECT_EQ(Campo("ESTRAN"), "F");
    EXPECT_TRUE(t.Controle<QToolButton>("bt_ConsultaDocumento")->isEnabled());
    // digits only in a phone
    t.Controle<TDbEdit>("DBNUMCEL")->setFocus();
    t.Controle<TDbEdit>("DBNUMCEL")->setText("");
    // The letter is swallowed as it is typed and the digits around it stay, so "98a7" leaves
    // "987".
    QTest::keyClicks(t.Controle<TDbEdit>("DBNUMCEL"), "98a7");
    EXPECT_EQ(t.Controle<TDbEdit>("DBNUMCEL")->text().toStdString(), "987");
    // no apostrophe in the city
    t.Controle<TDbEdit>("DBNOMCIDCli")->setText("");
    QTest::keyClicks(t.Controle<TDbEdit>("DBNOMCIDCli"), "D'ALVA");
    EXPECT_EQ(t.Controle<TDbEdit>("DBNOMCIDCli")->text().toStdString(), "DALVA");
    // a future registration date keeps its value
    ambiente.Mensagens.clear();
    // The date is taken from the server clock plus three days, so a difference between the clocks
    // of client and server cannot turn it into a past date.
    dm->Clientes.FieldByName("DATOPE").SetAsDateTime(TDateTime(ObtemDataHoraServidor(dmGeral().Db).Val + 3));
    const std::string futura = Campo("DATOPE");
    // Leaving the field only warns; it neither corrects the date nor clears it.
    t.DBDATOPEExit();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Data de cadastro não pode ser posterior à data atual."});
    EXPECT_EQ(Campo("DATOPE"), futura);
    // the issuer fields for an RG
    t.Controle<TMappedComboBox>("EditDoc")->SetValue("RG");
    Q_EMIT t.Controle<TMappedComboBox>("EditDoc")->activated(t.Controle<TMappedComboBox>("EditDoc")->currentIndex());
    EXPECT_EQ(Campo("TIPDOC"), "RG");
    EXPECT_FALSE(t.Controle<TDbEdit>("DBID_ORG")->isHidden());
    t.Controle<TMappedComboBox>("EditDoc")->SetValue("IE");
    Q_EMIT t.Controle<TMappedComboBox>("EditDoc")->activated(t.Controle<TMappedComboBox>("EditDoc")->currentIndex());
    EXPECT_TRUE(t.Controle<TDbEdit>("DBID_ORG")->isHidden());
    t.hide();
}

TEST_F(IdentificacaoParceiroDb, TheSpouseIsCheckedAndCopied) {
    // another demo person, no address 1 in its branch
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, ESTCIV, SIGNAT) VALUES ('001', '  7004', "
         "'ANA BEATRIZ CAROLINA FERNANDA', 'DOS SANTOS OLIVEIRA MACHADO', 0, 1, 2)");
    Exec("INSERT INTO KV_SPC (FILCLI, CODCLI, FIRATU, NUMTEL) VALUES ('001', '  7004', 'Hospital Central', '3322')");
    TfrmParceiro& t = Carrega("7001");
    EXPECT_FALSE(t.Controle<QGroupBox>("gb_CodConjuge")->isHidden());
    EXPECT_EQ(t.Controle<QWidget>("PnlConjuge")->x(), 152);
    EXPECT_EQ(t.Controle<TMappedComboBox>("cb_FilCon")->Value(), "001");
    // the partner itself
    ambiente.Mensagens.clear();
    // Each refusal has to come before any field is written, so the existing spouse 7003 is still
    // there afterwards.
    t.ConfirmaConjuge("001", "  7001");
    EXPECT_EQ(Textos(), std::vector<std::string>{"O código do cônjuge não pode ser igual ao código do parceiro."});
    EXPECT_EQ(Campo("CODCON"), "  7003");
    // a company
    ambiente.Mensagens.clear();
    t.ConfirmaConjuge("001", "  7002");
    EXPECT_EQ(Textos(), std::vector<std::string>{"O cônjuge deve obrigatoriamente ser uma pessoa física."});
    EXPECT_EQ(Campo("CODCON"), "  7003");
    // 7003 is the spouse of 7001 already: asked from another partner, "No" keeps the spouse it had
    frm.reset();
    TfrmParceiro& u = Carrega("7004");
    EXPECT_TRUE(u.Controle<QGroupBox>("gb_CodConjuge")->isHidden());
    ambiente.Mensagens.clear();
    // Answers are queued before the call, because the question is raised and answered inside
    // ConfirmaConjuge.
    ambiente.Respostas = {idNo};
    u.ConfirmaConjuge("001", "  7003");
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(Textos()[0], "A pessoa informada está registrada como cônjuge de MARIANA D'ÁVILA COSTA (001-7001). "
                           "Confirma vincular a esse cliente?");
    EXPECT_EQ(Campo("CODCON"), "");
    EXPECT_EQ(Campo("CONJUG"), "");
    // The same request with "Yes" goes through and fills the name and phone in the customer record
    // and the employer in the SPC record.
    ambiente.Respostas = {idYes};
    u.ConfirmaConjuge("001", "  7003");
    EXPECT_EQ(Campo("CODCON"), "  7003");
    EXPECT_EQ(Campo("CONJUG"), "ROBERTO CARLOS D'ÁVILA COSTA");
    EXPECT_EQ(Campo("DDTCON"), "27");
    EXPECT_EQ(Campo("TELCON"), "33224466");
    EXPECT_EQ(Spc("FIRCON"), "Comercial Vitória");
    frm.reset();
    // copied from 7004: the name cut to 44 characters, no address 1, so no phone
    TfrmParceiro& v = Carrega("7001");
    ambiente.Mensagens.clear();
    v.ConfirmaConjuge("001", "  7004");
    EXPECT_TRUE(Textos().empty());
    // The limit falls inside the surname, so the stored name ends in "DOS SANTOS OLI".
    EXPECT_EQ(Campo("CONJUG"), std::string("ANA BEATRIZ CAROLINA FERNANDA DOS SANTOS OLIVEIRA MACHADO").substr(0, 44));
    EXPECT_EQ(Campo("DDTCON"), "");
    EXPECT_EQ(Campo("TELCON"), "");
    // Two fields share this name. TELCON in Clientes comes from the spouse's address and is empty
    // here, while TELCON in SPC comes from the spouse's own NUMTEL, "3322".
    EXPECT_EQ(Spc("TELCON"), "3322");
    // the spouse's e-mail
    ambiente.Mensagens.clear();
    v.Controle<TDbEdit>("DBE_MCON")->setText("semarroba");
    v.DBE_MCONExit();
    EXPECT_EQ(Textos(), std::vector<std::string>{"O endereço de e-mail digitado não é válido."});
    // a change of marital status clears the spouse
    v.Controle<QComboBox>("DBESTCIV")->setCurrentIndex(4);
    Q_EMIT v.Controle<QComboBox>("DBESTCIV")->activated(4);
    EXPECT_EQ(Campo("CODCON"), "");
    EXPECT_EQ(Campo("CONJUG"), "");
    EXPECT_EQ(Spc("CASMES"), "");
    EXPECT_EQ(Campo("ESTCIV"), "4");
    EXPECT_TRUE(v.Controle<QGroupBox>("gb_CodConjuge")->isHidden());
    EXPECT_EQ(v.Controle<QWidget>("PnlConjuge")->x(), 80);
}

TEST_F(IdentificacaoParceiroDb, ASpouseSearchLeftWithoutChoiceAndTheCompanySizeCloseUpKeepOrClearTheSpouse) {
    TfrmParceiro& t = Carrega("7001");
    {
        // the search dialog left without a choice
        QTimer fecha;
        // The search dialog runs its own event loop and blocks the call, so a timer started
        // beforehand has to close it from inside. Repeating every 10 ms covers the time until the
        // dialog is up, and the enclosing block ends the timer before it can reject any later
        // dialog.
        fecha.setInterval(10);
        QObject::connect(&fecha, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        fecha.start();
        ambiente.Mensagens.clear();
        t.cd_CodConCustomDlg();
    }
    EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum parceiro foi selecionado."});
    EXPECT_EQ(Campo("FILCON") + Campo("CODCON"), "001  7003");
    // the company-size combo closes up as the marital status does: it looks only at the marital-status combo
    t.Controle<QComboBox>("DBPOREMP")->setCurrentIndex(1);
    Q_EMIT t.Controle<QComboBox>("DBPOREMP")->activated(1);
    EXPECT_EQ(Campo("POREMP"), "M");
    EXPECT_EQ(Campo("CODCON"), "  7003");
    // The marital status is changed without its own signal, so only the company-size handler can
    // notice it. That handler then clears the spouse and stores ESTCIV as well.
    t.Controle<QComboBox>("DBESTCIV")->setCurrentIndex(1);
    // The combo itself still stands at index 1; POREMP becomes "N" because the handler follows the
    // index carried by the signal.
    Q_EMIT t.Controle<QComboBox>("DBPOREMP")->activated(2);
    EXPECT_EQ(Campo("POREMP"), "N");
    EXPECT_EQ(Campo("CODCON"), "");
    EXPECT_EQ(Campo("ESTCIV"), "1");
}

// The sign of SIGNAT tells the state: negative means deactivated. Starting from null, deactivation
// stores -2, and reactivation turns -7 into 7, so the number survives the round trip. CODINA holds
// the reason and is emptied on reactivation.
TEST_F(IdentificacaoParceiroDb, APartnerIsDeactivatedWithAReasonAndReactivated) {
    Exec("UPDATE KV_CLI SET SIGNAT = NULL WHERE FILCLI = '001' AND CODCLI = '  7001'");
    Exec("UPDATE KV_IED SET EXCLUI = 'T' WHERE TABELA = 'CLI'");
    TfrmParceiro& t = Carrega("7001");
    ASSERT_TRUE(t.Controle<QToolButton>("BtnDesativa")->isEnabled());
    EXPECT_EQ(t.Controle<QToolButton>("BtnDesativa")->text().toStdString(), "D&esativa");
    EXPECT_EQ(t.Controle<QToolButton>("BtnDesativa")->toolTip().toStdString(),
              "Desativa o registro. Via teclado use F6");
    const QList<QAction*> motivos = t.Controle<QMenu>("pm_Desativa")->actions();
    // The size is asserted because the entries are then read by index; the second one stores
    // reason 2.
    ASSERT_EQ(motivos.size(), 2);
    EXPECT_EQ(motivos[0]->text().toStdString(), "Falecimento");
    EXPECT_EQ(motivos[1]->text().toStdString(), "Mudou de cidade");
    motivos[1]->trigger();
    EXPECT_EQ(Campo("SIGNAT"), "-2");
    EXPECT_EQ(Campo("CODINA"), "2");
    EXPECT_EQ(t.Controle<QToolButton>("BtnDesativa")->text().toStdString(), "   &Ativa    ");
    EXPECT_EQ(t.Controle<QToolButton>("BtnDesativa")->toolTip().toStdString(), "Ativa o registro. Via teclado use F6");
    EXPECT_EQ(t.Controle<QLabel>("lb_Desativa")->text().toStdString(), "(Mudou de cidade)");
    EXPECT_FALSE(t.Controle<QLabel>("DesativadoCli")->isHidden());
    // An inactive partner needs no reason to come back, so the button loses its menu and a click
    // reactivates directly.
    EXPECT_EQ(t.Controle<QToolButton>("BtnDesativa")->menu(), nullptr);
    frm.reset();

    // with deactivation forbidden the menu stays closed, but reactivation is allowed; a lost reason shows "()"
    Exec("UPDATE KV_IED SET EXCLUI = 'F' WHERE TABELA = 'CLI'");
    // Reason 77 has no description to show, which leaves just the brackets on the label.
    Exec("UPDATE KV_CLI SET SIGNAT = -7, CODINA = 77 WHERE FILCLI = '001' AND CODCLI = '  7001'");
    Exec("UPDATE KV_CLI SET SIGNAT = 5 WHERE FILCLI = '001' AND CODCLI = '  7002'");
    TfrmParceiro& u = Carrega("7001");
    EXPECT_EQ(u.Controle<QLabel>("lb_Desativa")->text().toStdString(), "()");
    u.btnDesativaClick();
    EXPECT_EQ(Campo("SIGNAT"), "7");
    EXPECT_EQ(Campo("CODINA"), "");
    EXPECT_TRUE(u.Controle<QLabel>("DesativadoCli")->isHidden());
    EXPECT_EQ(u.Controle<QToolButton>("BtnDesativa")->text().toStdString(), "D&esativa");
    ambiente.Mensagens.clear();
    // The partner is active again, so F6 now means deactivation and is refused by the 'F' in
    // EXCLUI. The message, the unchanged SIGNAT and the absence of a popup together show that
    // nothing was started.
    QTest::keyClick(u.Controle<TDbEdit>("DBNOMCLI"), Qt::Key_F6);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Não é possível desativar parceiros."});
    EXPECT_EQ(Campo("SIGNAT"), "7");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
