// The standalone sale of additional services and the additional-services queries on the private cluster,
// offscreen.
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/report/TReport.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dialogs/KVDConsultaServicosAdicionais.h"
#include "sales/dialogs/KVDSERAVU.h"
#include "sales/dialogs/KVFConsultaServicosAdicionais.h"
#include "sales/dialogs/KVFConsultaServicosAdicionaisAvulsos.h"
#include "sales/dialogs/KVFSERAVU.h"
#include "sales/dialogs/tests/ConsultaTeste.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::TAmbienteShell;
using testing::HasSubstr;
using TTextos = std::vector<std::string>;

void SalvaTela(QWidget& pTela, const char* pNome) {
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    if (pTela.layout())
        pTela.layout()->activate();
    EXPECT_TRUE(pTela.grab().toImage().save(QString::fromStdString((pasta / pNome).string())));
}

class ServicosAvulsos : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        frm.DBGeral.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        Exec("SELECT carrega_demo_vendalo()");
        // Ana Souza is the consumer-sale customer
        Exec("UPDATE KV_CFG SET VC_FILCLI = '001', VC_CODCLI = '     1'");
        Exec("INSERT INTO TD_SAD (CODTAB, DESSAD, SADATI, VENAVU, VALSAD, DESMIN, ACRMAX, TIPVAL, VALIDA, PERIOF, "
             "CODRTT) VALUES (801, 'Garantia Avulsa', 'T', 'T', 100, 10, 5, '2', 2, NULL, 1), "
             "(802, 'Seguro Avulso', 'T', 'T', 1500, 0, 0, '0', 0, 0.38, 1), "
             "(803, 'Sem valor', 'T', 'T', 0, 0, 0, '1', 1, NULL, 1)");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000010";
        Sessao().Permissoes[363 - 1] = true;
    }
    void TearDown() override {
        LimpaRegistroFormularios();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& sql) {
        TDbQuery q(&frm.DBGeral);
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    std::string Valor(const std::string& sql) { return korvel::test::Valor(frm.DBGeral, sql); }
    TTextos Textos() {
        TTextos t = korvel::test::Textos(ambiente);
        ambiente.Mensagens.clear();
        return t;
    }
    TDataSet& Venda() { return dmSERAVU().qr_ServicoAdicional; }
    // A new sale to Bruno Lima of the service whose description starts with pServico.
    void NovaVenda(TfrmSERAVU& t, const char* pServico) {
        t.bt_NovoClick();
        t.cb_FilCli->SetValue("002");
        t.cb_CodCli->setText("2");
        t.cb_CodCliExit();
        ASSERT_TRUE(t.lb_CODSAD->isEnabled());
        const int i = t.lb_CODSAD->findText(pServico, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << pServico;
        t.lb_CODSAD->setCurrentIndex(i);
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(ServicosAvulsos, TheValueStaysWithinTheServicesLimitsAndNeedsPermission363) {
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa - 2 meses");
    EXPECT_EQ(Venda().FieldByName("VALSADORI").AsFloat(), 100.0);
    const std::string permissao = "É necessário permissão \"363 - Modificar termos dos serviços adicionais ao vender\" "
                                  "para alterar o valor total do serviço.\n";
    const struct {
        double Valor;
        bool Permitido;
        std::string Mensagens;
    } casos[] = {
        {90.00, true, ""},
        {89.99, true, "Desconto máximo de 10% (R$ 90) excedido.\n"},
        {105.00, true, ""},
        {105.01, true, "Acréscimo máximo de 5% (R$105) excedido.\n"},
        {100.00, false, ""},
        {99.00, false, permissao},
        {89.99, false, "Desconto máximo de 10% (R$ 90) excedido.\n" + permissao},
    };
    for (const auto& c : casos) {
        Sessao().Permissoes[363 - 1] = c.Permitido;
        Venda().FieldByName("VALSAD").SetAsFloat(c.Valor);
        EXPECT_EQ(t.ValidaServicoAvulso(), c.Mensagens) << c.Valor << " " << c.Permitido;
    }
    // every missing value is gathered into one warning and nothing is written
    Venda().FieldByName("VALSAD").Clear();
    Venda().FieldByName("DATFIM").Clear();
    Sessao().Permissoes[363 - 1] = true;
    EXPECT_FALSE(t.GravaServicoAvulso());
    // an empty value counts as 0, below the discount limit
    EXPECT_EQ(Textos(), TTextos{"Período de validade do serviço adicional deve ser informado.\nValor do serviço "
                                "adicional deve ser informado.\nDesconto máximo de 10% (R$ 90) excedido.\n"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SAV"), "0");
}

TEST_F(ServicosAvulsos, TheTermEndsAfterItsUnitsAndTheIofIsTheDefinitionsRate) {
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa");
    Venda().FieldByName("DATINI").SetAsDateTime(EncodeDate(2026, 3, 1));
    EXPECT_EQ(Venda().FieldByName("DATFIM").AsDateTime().Val, EncodeDate(2026, 4, 30).Val);
    EXPECT_EQ(Venda().FieldByName("VALIDADE").AsString(), "2 meses");
    EXPECT_TRUE(t.ed_VALSAD->isEnabled());
    t.bt_DesfazClick(); // asked, and answered OK: the sale stays
    EXPECT_EQ(Textos(), TTextos{"Desfaz este pedido?"});
    EXPECT_EQ(Venda().State(), dsInsert);
    ambiente.Respostas = {6};
    t.bt_DesfazClick();
    EXPECT_TRUE(Venda().IsEmpty());
    Textos();

    NovaVenda(t, "Seguro Avulso");
    EXPECT_EQ(Venda().FieldByName("VLRIOF").AsFloat(), 5.70);
    Venda().FieldByName("DATINI").SetAsDateTime(EncodeDate(2026, 3, 1));
    EXPECT_EQ(Venda().FieldByName("DATFIM").AsDateTime().Val, EncodeDate(2026, 3, 1).Val);
    EXPECT_EQ(Venda().FieldByName("VALIDADE").AsString(), "0Sem Garantia");
    // the IOF follows the value typed
    t.ed_VALSAD->setText("1000,00");
    t.ed_VALSAD->setModified(true);
    t.ed_VALSAD->UpdateRecord();
    t.CalculaIOF();
    EXPECT_EQ(Venda().FieldByName("VALSAD").AsFloat(), 1000.0) << testing::PrintToString(Textos());
    EXPECT_EQ(Venda().FieldByName("VLRIOF").AsFloat(), 3.80);
}

TEST_F(ServicosAvulsos, TheConsumerAndUnknownCustomersAreRefused) {
    TfrmSERAVU t(&frm.DBGeral);
    t.bt_NovoClick();
    EXPECT_FALSE(t.ConfirmaCliente("001", "1"));
    EXPECT_EQ(Textos(), TTextos{"Não é permitida venda de serviço avulso ao consumidor"});
    EXPECT_FALSE(t.lb_CODSAD->isEnabled());
    EXPECT_TRUE(Venda().FieldByName("CODCLI").IsNull());
    t.cb_CodCli->setText("999");
    EXPECT_FALSE(t.ConfirmaCliente("001", "999"));
    EXPECT_TRUE(t.cb_CodCli->text().isEmpty());
    EXPECT_TRUE(Textos().empty());
    EXPECT_TRUE(t.ConfirmaCliente("002", "2"));
    EXPECT_EQ(Venda().FieldByName("NOMCLI").AsString(), "Bruno Lima");
    EXPECT_EQ(Venda().FieldByName("CODCLI").AsString(), "     2");
    EXPECT_TRUE(t.lb_CODSAD->isEnabled());
}

TEST_F(ServicosAvulsos, ASavedSaleHasItsCodeFromTheSequenceAndAnUndoneOneLosesIt) {
    TfrmSERAVU t(&frm.DBGeral);
    t.bt_NovoClick();
    const std::string desfeito = t.ed_CodigoAvulso->text().toStdString();
    EXPECT_EQ(desfeito, Valor("SELECT last_value FROM squid"));
    ambiente.Respostas = {6};
    t.bt_DesfazClick();
    EXPECT_EQ(Textos(), TTextos{"Desfaz este pedido?"});
    EXPECT_TRUE(t.ed_CodigoAvulso->text().isEmpty());
    EXPECT_TRUE(t.bt_Novo->isEnabled());

    NovaVenda(t, "Garantia Avulsa");
    const std::string codigo = t.ed_CodigoAvulso->text().toStdString();
    EXPECT_NE(codigo, desfeito);
    t.ed_NUMSER->setText("SN-778");
    t.ed_NUMSER->setModified(true);
    t.ed_OBSERV->setPlainText("Cliente levou o manual");
    t.ed_OBSERV->document()->setModified(true);
    EXPECT_TRUE(t.GravaServicoAvulso()) << testing::PrintToString(Textos());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SAV WHERE CODAVU = '" + desfeito + "'"), "0");
    EXPECT_EQ(Valor("SELECT CODFIL || '|' || FLGEST || '|' || SOMTOT || '|' || FILCLI || CODCLI || '|' || CODSAD || "
                    "'|' || VALSAD || '|' || NUMSER || '|' || OBSERV || '|' || (DATINC IS NOT NULL) FROM KV_SAV "
                    "WHERE CODAVU = '" + codigo + "'"),
              "001|A|T|002     2|801|100.0000|SN-778|Cliente levou o manual|true");
    EXPECT_TRUE(t.ed_CodigoAvulso->isEnabled());
    EXPECT_FALSE(t.bt_OK->isEnabled());

    // reopened by its code: open, editable, the definition shown in the look-up; a change is written back
    t.ed_CodigoAvulso->setText(QString::fromStdString(codigo));
    t.ed_CodigoAvulsoExit();
    EXPECT_EQ(Venda().State(), dsEdit);
    EXPECT_TRUE(t.ed_VALSAD->isEnabled());
    EXPECT_THAT(t.lb_CODSAD->currentText().toStdString(), HasSubstr("Garantia Avulsa"));
    Venda().FieldByName("NUMSER").SetAsString("SN-779");
    EXPECT_TRUE(t.GravaServicoAvulso());
    EXPECT_EQ(Valor("SELECT NUMSER FROM KV_SAV WHERE CODAVU = '" + codigo + "'"), "SN-779");

    t.ed_CodigoAvulso->setText("99999999");
    t.ed_CodigoAvulsoExit();
    EXPECT_EQ(Textos(), TTextos{"Código Avulso não cadastrado."});
    EXPECT_TRUE(t.ed_CodigoAvulso->text().isEmpty());
}

TEST_F(ServicosAvulsos, AClosedSaleOpensLockedAndIsUndoneWithoutAQuestion) {
    Exec("INSERT INTO KV_SAV (CODFIL, SEQUEN, CODAVU, FLGEST, FILCLI, CODCLI, CODSAD, VALSAD, VALSADORI, TIPVAL, "
         "VALIDA) VALUES ('001', '5001', '77', 'F', '002', '     2', 801, 100, 100, 2, 2)");
    TfrmSERAVU t(&frm.DBGeral);
    t.ed_CodigoAvulso->setText("77");
    t.ed_CodigoAvulsoExit();
    EXPECT_TRUE(t.pn_Dados->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{t.ed_VALSAD, t.ed_NUMSER, t.ed_OBSERV})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(Venda().FieldByName("VALIDADE").AsString(), "2 meses");
    t.bt_DesfazClick();
    EXPECT_TRUE(Textos().empty());
    EXPECT_TRUE(Venda().IsEmpty());
    EXPECT_TRUE(t.bt_Novo->isEnabled());
}

TEST_F(ServicosAvulsos, AFailedSaveRollsBackAndKeepsTheSale) {
    Exec("CREATE FUNCTION recusa_sav() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'gravacao "
         "recusada'; END $$");
    Exec("CREATE TRIGGER tg_recusa_sav AFTER INSERT ON KV_SAV FOR EACH ROW EXECUTE FUNCTION recusa_sav()");
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa");
    EXPECT_FALSE(t.GravaServicoAvulso());
    const TTextos textos = Textos();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_THAT(textos[0], testing::StartsWith("Ocorreu um erro interno, comunique o suporte: "));
    EXPECT_THAT(textos[0], HasSubstr("gravacao recusada"));
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SAV"), "0");
    EXPECT_TRUE(Venda().UpdatesPending());
    EXPECT_TRUE(t.bt_OK->isEnabled());
    // closing asks; cancel stays
    ambiente.Respostas = {2};
    EXPECT_FALSE(t.FormCloseQuery());
    EXPECT_THAT(Textos(), testing::ElementsAre(HasSubstr("Deseja gravar as alterações antes de sair da tela?")));
}

TEST_F(ServicosAvulsos, SaveAndPrintShowsTheBoletoWithTheTypedLine) {
    TfrmSERAVU t(&frm.DBGeral);
    NovaVenda(t, "Garantia Avulsa");
    SalvaTela(t, "venda_servicos_avulsos.png");
    const std::string codigo = t.ed_CodigoAvulso->text().toStdString();
    const std::string pdf = ambiente.Pasta() + "/boleto.pdf";
    std::string relatorio, linha;
    {
        TModalDialogScope modal([&](QDialog& d) {
            auto* janela = dynamic_cast<TFRMRELATORIOS*>(&d);
            EXPECT_NE(janela, nullptr);
            if (!janela)
                return 0;
            relatorio = janela->Relatorio()->Name;
            linha = dmSERAVU().qr_ServicoAdicional.FieldByName("LIN_DIGITAVEL").AsString();
            TReport& r = *janela->Relatorio();
            r.DeviceType = "PDFFile";
            r.TextFileName = pdf;
            r.ShowPrintDialog = false;
            r.Print();
            return 0;
        });
        t.SalvaImprime();
    }
    EXPECT_EQ(relatorio, "rpSERAVU");
    EXPECT_EQ(linha, Valor("SELECT Aux_TrazLinhaDigitavel('000', '00001', '00801', CODAVU, VALSAD, DATINC, "
                           "Aux_TrazCodBarra('000', '00001', '00801', CODAVU, VALSAD, DATINC)) FROM KV_SAV"));
    ASSERT_FALSE(linha.empty());
    const std::string texto = korvel::test::RunProgram({"pdftotext", pdf, "-"}).Output;
    EXPECT_THAT(texto, HasSubstr("Bruno Lima"));
    EXPECT_THAT(texto, HasSubstr(linha));
    EXPECT_THAT(texto, HasSubstr(codigo));
    EXPECT_FALSE(t.bt_OK->isEnabled());
}

} // namespace
