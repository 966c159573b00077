// The DAV screen's customer label, entry key and history button, offscreen on the private cluster (the customer
// checks and the writing of the service rows run on the document: documentopedix_parceiro_db_test.cpp).
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVULogPedix.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using korvel::test::Controle;

// Records the history it is asked to open.
class TPedixCliente : public TfrmPedix {
public:
    // One entry per call, the three keys joined by "|". Empty keys keep their separators, so a
    // call with only the current branch filled reads "001||".
    std::vector<std::string> Historicos;
    void MostraHistorico(const std::string& pFilAtu, const std::string& pFilCli, const std::string& pCodCli) override {
        Historicos.push_back(pFilAtu + "|" + pFilCli + "|" + pCodCli);
    }
};

// SetUp opens the screen, so a test here can change session values and settings only with the
// screen already alive. Members are destroyed in reverse order, with tela first, and TearDown
// releases it earlier still, while the database and the main window exist.
class ClientePedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.ConsumidorFilial = "001";
        s.ConsumidorCodigo = "000001";
        s.OperacoesDisponiveis = "O,S,P,";
        s.EmiteDavNaoFiscal = true;
        // Each test starts with no permission at all; the history test relies on this to get its
        // refusal before granting one.
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        frm.LeIniFile();
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        tela = std::make_unique<TPedixCliente>();
        tela->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The data sets close first, then the screen goes, and the connection closes last, so
        // nothing is left open on it.
        for (TDataSet* d : dmPedix().DataSets())
            d->Close();
        tela.reset();
        dmGeral().Db.Close();
        // Leaves no clock behind for the next test.
        DefineRelogioLogPedix({});
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // Parameters take effect on opening, so the query is closed, given the new key and opened
    // again. ChecaEntidade takes no key, so this and AbreQueryEndereco have to run before it.
    void Cliente(const std::string& pFilCli, const std::string& pCodCli) {
        TdmPedix& dm = dmPedix();
        dm.qr_Cliente.Close();
        dm.qr_Cliente.ParamByName("FILPAR").SetAsString(pFilCli);
        dm.qr_Cliente.ParamByName("CODPAR").SetAsString(pCodCli);
        dm.qr_Cliente.Open();
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixCliente> tela;
};

TEST_F(ClientePedix, DebtAndExemptEntityLabel) {
    TPedixCliente& t = *tela;
    TdmPedix& dm = dmPedix();
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").text().toStdString(), "Registro no \"SPC\"");
    EXPECT_TRUE(Controle<QLabel>(t, "lb_spc").isHidden());
    // Both customers have a debt row; what separates them is REGEXC, null for 000100 (open) and
    // filled for 000200 (written off).
    Exec("INSERT INTO KV_DEV (CODFIL, SEQUEN, FILCLI, CODCLI, VLRDEV, REGEXC) VALUES"
         " ('001', 1, '001', '000100', 50, NULL), ('001', 2, '001', '000200', 80, AGORA())");
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, DETTIP, ENTISE, SIGNAT) VALUES"
         " ('001', '000200', 'Secretaria', 2, 'E', 'T', 2)");
    Exec("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, CODCID, SIGEST, USA_NF, ENDCOB, SIGNAT)"
         " VALUES ('001', '000200', '001', 1, 1, 'Praça', '3550308', 'SP', 'T', 'T', 2)");

    // An open debt shows the label; a written-off one hides it.
    t.VerificaDivida("001", "000100");
    EXPECT_FALSE(Controle<QLabel>(t, "lb_spc").isHidden());
    t.VerificaDivida("001", "000200");
    EXPECT_TRUE(Controle<QLabel>(t, "lb_spc").isHidden());

    // The exempt entity of the branch's state turns the label blue; the label follows whichever ran last.
    Cliente("001", "000200");
    dm.AbreQueryEndereco("001", "000200");
    // Needs both rows in place: the customer with ENTISE 'T' and the address in SP.
    t.ChecaEntidade();
    EXPECT_FALSE(Controle<QLabel>(t, "lb_spc").isHidden());
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").text().toStdString(), "Entidade com Isenção de ICMS");
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").palette().color(QPalette::WindowText), QColor(Qt::blue));
    // The same customer is still exempt, yet the label goes: the debt check looks at the debt
    // alone and finds only the written-off one.
    t.VerificaDivida("001", "000200");
    EXPECT_TRUE(Controle<QLabel>(t, "lb_spc").isHidden());

    // Another destination state, or a customer that is not an exempt entity, brings back the debt caption.
    Exec("UPDATE KV_END SET SIGEST = 'RJ' WHERE FILCLI = '001' AND CODCLI = '000200'");
    // Read again, because the row opened earlier was fetched before the update to RJ.
    dm.AbreQueryEndereco("001", "000200");
    // The previous step left the label hidden, so it is shown by hand; otherwise the next check
    // would pass even if ChecaEntidade hid nothing.
    Controle<QLabel>(t, "lb_spc").show();
    t.ChecaEntidade();
    EXPECT_TRUE(Controle<QLabel>(t, "lb_spc").isHidden());
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").text().toStdString(), "Registro no \"SPC\"");
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").palette().color(QPalette::WindowText), QColor(Qt::red));
    Cliente("001", "000100");
    dm.AbreQueryEndereco("001", "000100");
    t.ChecaEntidade();
    t.VerificaDivida("001", "000100");
    EXPECT_FALSE(Controle<QLabel>(t, "lb_spc").isHidden());
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(ClientePedix, EntryKeyAndHistoryButtonNeedsPermission) {
    TPedixCliente& t = *tela;
    Controle<TMappedComboBox>(t, "cb_FilCli").SetValue("001");
    // The code is six characters wide, padded with blanks on the left. The key keeps the padding:
    // "001" and "   123" give the nine characters "001   123".
    Controle<QLineEdit>(t, "cb_CodCli").setText("   123");
    t.cb_CodCliEnter();
    EXPECT_EQ(t.ChaveEntrada, "001   123");

    std::vector<std::string> avisos;
    TMessageAnswererScope respostas([&](const TMessageRequest& r) {
        avisos.push_back(r.Caption + ": " + r.Text);
        return idOK;
    });
    t.btnBuscaHistoricoVendaSimplificadoClick();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0], "Aviso: Usuário não tem permissão para acessar a tela de Histórico de vendas simplificado!");
    EXPECT_TRUE(t.Historicos.empty());

    // Permissions are numbered from one and the vector from zero, so number 371 sits at index 370.
    Sessao().Permissoes[371 - 1] = true;
    t.btnBuscaHistoricoVendaSimplificadoClick();
    // Only the branch is emptied here, but the history is then asked for with an empty code too,
    // hence "001||" and not "001||   123".
    Controle<TMappedComboBox>(t, "cb_FilCli").SetValue("");
    t.btnBuscaHistoricoVendaSimplificadoClick();
    // Still the one warning from the first click: neither of the permitted clicks asked anything.
    EXPECT_EQ(avisos.size(), 1u);
    EXPECT_EQ(t.Historicos, (std::vector<std::string>{"001|001|   123", "001||"}));
}

} // namespace
