// The DAV screen's customer checks and the writing of its service rows, offscreen on the private cluster.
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

#include <algorithm>

namespace {

using korvel::test::Controle;

// Records the history it is asked to open.
class TPedixCliente : public TfrmPedix {
public:
    std::vector<std::string> Historicos;
    void MostraHistorico(const std::string& pFilAtu, const std::string& pFilCli, const std::string& pCodCli) override {
        Historicos.push_back(pFilAtu + "|" + pFilCli + "|" + pCodCli);
    }
};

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
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        frm.LeIniFile();
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        tela = std::make_unique<TPedixCliente>();
        tela->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        for (TDataSet* d : dmPedix().DataSets())
            d->Close();
        tela.reset();
        dmGeral().Db.Close();
        DefineRelogioLogPedix({});
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    int Conta(const std::string& sql) { return korvel::test::ScalarInt(dmGeral().Db, sql); }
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

TEST_F(ClientePedix, ConsumerCustomerAndSalesRestriction) {
    TPedixCliente& t = *tela;
    TDataSet& cabecalho = dmPedix().qr_Pedido;
    cabecalho.Append();
    struct Caso {
        const char* FilCli;
        const char* CodCli;
        const char* Restricao;
        bool Consumidor, Restrito;
    } casos[] = {
        {"001", "000001", "T", true, false}, // the consumer-sale customer is never restricted
        {"001", "000100", "T", false, true},      {"001", "000100", "F", false, false},
        {"001", "000100", nullptr, false, false}, {"002", "000001", "T", false, true}, // same code of another branch
    };
    for (const Caso& c : casos) {
        Exec(std::string("UPDATE KV_CFG SET RESTRICAO_VINCULO = ") +
             (c.Restricao ? std::string("'") + c.Restricao + "'" : std::string("NULL")));
        dmPedix().qr_CFG.Close();
        dmPedix().qr_CFG.Open();
        cabecalho.FieldByName("FILCLI").SetAsString(c.FilCli);
        cabecalho.FieldByName("CODCLI").SetAsString(c.CodCli);
        EXPECT_EQ(t.EhClienteConsumidor(), c.Consumidor) << c.FilCli << c.CodCli;
        EXPECT_EQ(t.RestricaoCliente(c.FilCli, c.CodCli), c.Restrito) << c.FilCli << c.CodCli << " " << c.Restricao;
    }
    cabecalho.Cancel();
}

TEST_F(ClientePedix, DebtAndExemptEntityLabel) {
    TPedixCliente& t = *tela;
    TdmPedix& dm = dmPedix();
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").text().toStdString(), "Registro no \"SPC\"");
    EXPECT_TRUE(Controle<QLabel>(t, "lb_spc").isHidden());
    Exec("INSERT INTO KV_DEV (CODFIL, SEQUEN, FILCLI, CODCLI, VLRDEV, REGEXC) VALUES"
         " ('001', 1, '001', '000100', 50, NULL), ('001', 2, '001', '000200', 80, AGORA())");
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, DETTIP, ENTISE, SIGNAT) VALUES"
         " ('001', '000200', 'Secretaria', 2, 'E', 'T', 2)");
    Exec("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, CODCID, SIGEST, USA_NF, ENDCOB, SIGNAT)"
         " VALUES ('001', '000200', '001', 1, 1, 'Praça', '3550308', 'SP', 'T', 'T', 2)");

    // An open debt shows the label; a written-off one or a quote in the key do not; a blank key leaves it as it was.
    struct Caso {
        const char* FilCli;
        const char* CodCli;
        bool Antes, Depois;
    } casos[] = {{"001", "000100", false, true},
                 {"001", "000200", true, false},
                 {"001", "000100' OR '1'='1", true, false},
                 {"   ", "000100", true, true},
                 {"001", "", false, false}};
    for (const Caso& c : casos) {
        Controle<QLabel>(t, "lb_spc").setVisible(c.Antes);
        t.VerificaDivida(c.FilCli, c.CodCli);
        EXPECT_EQ(!Controle<QLabel>(t, "lb_spc").isHidden(), c.Depois) << c.FilCli << "/" << c.CodCli;
        EXPECT_FALSE(dm.qr_UsoGeral.Active());
    }

    // The exempt entity of the branch's state turns the label blue; the label follows whichever ran last.
    EXPECT_FALSE(dm.qr_Cliente.Active());
    t.ChecaEntidade();
    EXPECT_FALSE(t.EntidadeIsenta);
    Cliente("001", "000200");
    dm.AbreQueryEndereco("001", "000200");
    t.ChecaEntidade();
    EXPECT_TRUE(t.EntidadeIsenta);
    EXPECT_FALSE(Controle<QLabel>(t, "lb_spc").isHidden());
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").text().toStdString(), "Entidade com Isenção de ICMS");
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").palette().color(QPalette::WindowText), QColor(Qt::blue));
    t.VerificaDivida("001", "000200");
    EXPECT_TRUE(Controle<QLabel>(t, "lb_spc").isHidden());

    // Another destination state, or a customer that is not an exempt entity, brings back the debt caption.
    Exec("UPDATE KV_END SET SIGEST = 'RJ' WHERE FILCLI = '001' AND CODCLI = '000200'");
    dm.AbreQueryEndereco("001", "000200");
    Controle<QLabel>(t, "lb_spc").show();
    t.ChecaEntidade();
    EXPECT_FALSE(t.EntidadeIsenta);
    EXPECT_TRUE(Controle<QLabel>(t, "lb_spc").isHidden());
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").text().toStdString(), "Registro no \"SPC\"");
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").palette().color(QPalette::WindowText), QColor(Qt::red));
    Cliente("001", "000100");
    dm.AbreQueryEndereco("001", "000100");
    t.ChecaEntidade();
    EXPECT_FALSE(t.EntidadeIsenta);
    t.VerificaDivida("001", "000100");
    EXPECT_FALSE(Controle<QLabel>(t, "lb_spc").isHidden());
    EXPECT_EQ(Controle<QLabel>(t, "lb_spc").palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(ClientePedix, EntryKeyAndHistoryButtonNeedsPermission) {
    TPedixCliente& t = *tela;
    Controle<TMappedComboBox>(t, "cb_FilCli").SetValue("001");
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

    Sessao().Permissoes[371 - 1] = true;
    t.btnBuscaHistoricoVendaSimplificadoClick();
    Controle<TMappedComboBox>(t, "cb_FilCli").SetValue("");
    t.btnBuscaHistoricoVendaSimplificadoClick();
    EXPECT_EQ(avisos.size(), 1u);
    EXPECT_EQ(t.Historicos, (std::vector<std::string>{"001|001|   123", "001||"}));
}

TEST_F(ClientePedix, PendingServiceRowsWrittenDeletedOnesIncluded) {
    TPedixCliente& t = *tela;
    TdmPedix& dm = dmPedix();
    Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRITE,"
         " FLGEST, SERITE, SIGNAT) VALUES"
         " ('001', 'O', '00000012', 11, 11, '001', '000020', '00', 'UN', 1, 10, 'R', 1, 1),"
         " ('001', 'O', '00000012', 12, 12, '001', '000020', '00', 'UN', 1, 10, 'R', 1, 1),"
         " ('001', 'O', '00000012', 13, 13, '001', '000020', '00', 'UN', 1, 10, 'R', 2, 1)");
    TDbDataSet& q = dm.qr_Servicos;
    const auto abre = [&] {
        q.Close();
        q.ParamByName("CODFIL").SetAsString("001");
        q.ParamByName("TIPPED").SetAsString("O");
        q.ParamByName("NUMPED").SetAsString("00000012");
        q.Open();
    };
    abre();
    ASSERT_TRUE(q.Locate("NUMITE", 11));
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
    t.UsaServicos = false;
    t.PersisteServicos();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '00000012' AND SERITE IS NOT NULL"), 3);

    t.UsaServicos = true;
    dmGeral().Db.StartTransaction();
    t.PersisteServicos();
    dmGeral().Db.Commit();
    EXPECT_EQ(q.RecordCount(), 3); // the deleted row stays hidden
    q.CommitUpdates();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 11"), 0);
    EXPECT_EQ(Conta("SELECT CAST(QTDITE AS INTEGER) FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 12"), 3);
    EXPECT_EQ(Conta("SELECT CAST(QTDITE AS INTEGER) FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 14"), 2);
    abre();
    std::vector<int> itens;
    for (q.First(); !q.Eof(); q.Next())
        itens.push_back(q.FieldByName("NUMITE").AsInteger());
    std::sort(itens.begin(), itens.end());
    EXPECT_EQ(itens, (std::vector<int>{12, 13, 14}));
}

} // namespace
