// Starting, loading, numbering and undoing a DAV: the new DAV's start, its number and the look-ups of the load on a
// document alone answered by a recording screen, the screen's handlers offscreen; on the private cluster with the demo
// DAVs, the questions answered by script.
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVULogPedix.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/log/KVULogErro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using korvel::test::Controle;
using korvel::test::TTelaPedixRegistrada;

// The taxes, the repricing of every item and the manual freight's handler are recorded as they run, and the focus is
// the test's when it gives one.
class TPedixInicio : public TfrmPedix {
public:
    std::vector<std::string> Chamadas;
    QWidget* FocoTeste = nullptr;

    void CalculaImpostos() override {
        Chamadas.push_back("CalculaImpostos");
        TfrmPedix::CalculaImpostos();
    }
    void AtualizaTodosPrecos(const std::string& pCampo, bool pVerifica, bool pIdeal) override {
        Chamadas.push_back("AtualizaTodosPrecos " + pCampo);
        TfrmPedix::AtualizaTodosPrecos(pCampo, pVerifica, pIdeal);
    }
    void ck_FreteManualClick() override {
        Chamadas.push_back("ck_FreteManualClick");
        TfrmPedix::ck_FreteManualClick();
    }

protected:
    QWidget* Foco() const override { return FocoTeste ? FocoTeste : TfrmPedix::Foco(); }
};

int Conta(const std::vector<std::string>& lista, const std::string& trecho) {
    int n = 0;
    for (const std::string& s : lista)
        n += s.find(trecho) != std::string::npos ? 1 : 0;
    return n;
}

// The session of a salesperson of branch 001 with the demo DAVs valid for a week, the workstation's table 001/1 and a
// second table.
class InicioBanco : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000010";
        s.VendedorFilial = "001";
        s.VendedorCodigo = "000010";
        s.ConsumidorFilial = "001";
        s.ConsumidorCodigo = "000001";
        s.ConsumidorPlanoFilial.clear();
        s.ConsumidorPlanoCodigo.clear();
        s.OperacoesDisponiveis = "O,S,P,";
        s.VLDCLIEXT = false;
        s.Comanda = false;
        s.BancoPostgreSQL = true;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        frm.LeIniFile();
        // The terminal's price settings pass their check.
        s.ConfiguracaoAlterada = false;
        s.ValidadeOrcamento = 10;
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        // Tables without categories, the customer of the demo DAVs without them too, and a second table.
        Exec("UPDATE kv_cli SET categ1 = NULL");
        Exec("INSERT INTO kv_tpr (codfil, codpre, despre, signat) VALUES ('001', 4, 'Tabela Atacado', 2)");
        // Valid for a week unless a case says otherwise.
        Exec("UPDATE kv_orc SET datval = localtimestamp + interval '7 days'");
        respostas = RespondeMensagens(mensagens, Respostas);
    }
    void TearDown() override {
        respostas.reset();
        FechaBancosPedix();
        DefineRelogioLogPedix({});
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql, "<nenhum>"); }
    // The consumer's plan is the cash plan, valid in 2020 only, and the module is the DAV's: a new DAV asks about it.
    void PlanoConsumidorExpirado() {
        Exec("UPDATE kv_pla SET datmin = DATE '2020-01-01', datmax = DATE '2020-12-31'"
             " WHERE filpgt = '001' AND codpgt = '000001'");
        DefineConfig("Config", "Modulo", std::string("O"));
        Sessao().ConsumidorPlanoFilial = "001";
        Sessao().ConsumidorPlanoCodigo = "000001";
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TMessageAnswererScope> respostas;
    std::vector<std::string> mensagens;
    std::map<std::string, int> Respostas;
};

// A document of its own datasets over the test database, answered by a recording screen.
class InicioDocumento : public InicioBanco {
protected:
    void SetUp() override {
        InicioBanco::SetUp();
        Novo();
    }
    // A document of its own over a screen of its own.
    void Novo() {
        doc.reset();
        tela = std::make_unique<TTelaPedixRegistrada>();
        doc = std::make_unique<TDocumentoPedix>(*tela, dmGeral().Db);
    }
    void TearDown() override {
        doc.reset();
        tela.reset();
        InicioBanco::TearDown();
    }

    // A new DAV of kind pTipo started as the window's "Novo" starts it: the branch and kind boxes, the table box on
    // the workstation's table, the configuration, the branch, the plans without categories and the branch's tables
    // open, the document's start, then the header's defaults. False when the start stopped.
    bool Inicia(const std::string& pTipo) {
        TdmPedix& dm = doc->Dados();
        doc->TipoEscolhido = pTipo;
        doc->FilialPedido = "001";
        doc->NovoPedido = doc->Editavel = true;
        doc->Precos.FilialPrecoTela = "001";
        doc->Precos.CodigoPrecoTela = doc->Precos.CodigoTabelaMostrada = "1";
        dm.qr_CFG.Open();
        dm.qr_fil.ParamByName("CODFIL").SetAsString("001");
        dm.qr_fil.Open();
        dm.qr_TabPre.ParamByName("CODFIL").SetAsString("001");
        dm.qr_TabPre.Open();
        if (dm.qr_TabPre.Locate("CODFIL;CODPRE", {Variant(std::string("001")), Variant(1)}))
            doc->Precos.DescricaoTabelaMostrada = TDocumentoPedix::Campo(dm.qr_TabPre, "DESPRE");
        dm.qr_Plano.SetFilter(TDocumentoPedix::PlanosSemCategoria);
        dm.qr_Plano.SetFiltered(true);
        dm.qr_Plano.Open();
        std::string filPre, codPre;
        doc->TabelaUtilizada(filPre, codPre);
        if (!doc->IniciaNovoPedido(filPre, codPre))
            return false;
        doc->IniciaDav();
        return true;
    }
    std::string Cab(const char* campo) { return TDocumentoPedix::Campo(doc->Dados().qr_Pedido, campo); }

    std::unique_ptr<TTelaPedixRegistrada> tela;
    std::unique_ptr<TDocumentoPedix> doc;
};

class InicioPedix : public InicioBanco {
protected:
    void SetUp() override {
        InicioBanco::SetUp();
        tela = std::make_unique<TPedixInicio>();
        tela->show();
        QApplication::processEvents();
        tela->CarregaComboTipped();
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
    }
    void TearDown() override {
        tela.reset();
        InicioBanco::TearDown();
    }

    // Types the number and leaves the field.
    void Abre(const std::string& numero, const std::string& tipo = "O") {
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue(tipo);
        Controle<QLineEdit>(*tela, "EditCodigo").setText(QString::fromStdString(numero));
        tela->EditCodigoExit();
    }
    static std::string Cab(const char* campo) { return dmPedix().qr_Pedido.FieldByName(campo).AsString(); }
    bool Ocioso() const {
        return Controle<QToolButton>(*tela, "BtnNovo").isEnabled() &&
               Controle<QLineEdit>(*tela, "EditCodigo").isEnabled();
    }

    std::unique_ptr<TPedixInicio> tela;
};

// A new DAV's header on the document: an insert without a number, with the state, marks and table of a new DAV, the
// consumer customer, the seller and user of the login, the validity and the delivery date by the 24-hour preference,
// the customer's approval by the configuration and the pad of a comanda; the screen told of the start, the pharmacy
// panel and the table.
TEST_F(InicioDocumento, ANewDavStartsWithItsHeadersDefaults) {
    struct TCaso {
        bool Menu24h, Aprovacao;
        const char* Comanda;
        int DiasEntrega;
        const char *Aprcli, *Numblo;
    } casos[] = {
        {false, false, "", 2, "1", ""},
        {true, true, "00000077", 1, "A", "00000077"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Menu24h ? "24h" : "48h");
        Novo();
        if (c.Menu24h)
            tela->Menus.push_back("mn24h");
        DefineConfig("Config", "ControlaAprovacaoCliente", c.Aprovacao);
        doc->ComandaNova = c.Comanda;
        ASSERT_TRUE(Inicia("O"));
        TDataSet& cab = doc->Dados().qr_Pedido;
        EXPECT_EQ(cab.State(), dsInsert);
        EXPECT_TRUE(doc->NumeroPendente);
        EXPECT_EQ(Cab("NUMPED"), "");
        EXPECT_EQ(Cab("CODFIL"), "001");
        EXPECT_EQ(Cab("TIPPED"), "O");
        for (auto [campo, valor] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"INSERINDO", "T"},      {"NOVO_ORCAMENTO", "T"},
                 {"FLGEST", "A"},         {"EXPIROU", "T"},
                 {"SIGNAT", "2"},         {"DAV_GRAVAR", "T"},
                 {"APROVA", "E"},         {"SEPARA", "F"},
                 {"ESTA_RESERVADO", "F"}, {"EMIDES", "F"},
                 {"TELEVE", "F"},         {"NATURE", "0"},
                 {"ONEXPANDIDO", "]E["},  {"ONSEXTOS", "]6["},
                 {"FILCLI", "001"},       {"CODCLI", "000001"},
                 {"NUMENT", "1"},         {"CODFIN", "0"},
                 {"FILVEN", "001"},       {"CODVEN", "000010"},
                 {"CODUSU", "000010"},    {"VEND_NOMUSU", "Maria Vendedora"},
                 {"SUP_APEUSU", "MARIA"}, {"FILPRE", "001"},
                 {"CODPRE", "1"},         {"FILALC", "001"},
                 {"TIPENT", "0"}})
            EXPECT_EQ(Cab(campo), valor) << campo;
        EXPECT_EQ(Cab("APRCLI"), c.Aprcli);
        EXPECT_EQ(Cab("NUMBLO"), c.Numblo);
        EXPECT_EQ(DateOf(cab.FieldByName("DATVAL").AsDateTime()), Date() + 10);
        EXPECT_EQ(DateOf(cab.FieldByName("DATENT").AsDateTime()), Date() + c.DiasEntrega);
        EXPECT_EQ(doc->Dados().qr_Item.State(), dsInsert);
        EXPECT_EQ(tela->NovosPedidos, 1);
        EXPECT_FALSE(tela->Farmacia);
        EXPECT_EQ(tela->TabelasListadas, 1);
        ASSERT_FALSE(tela->Tabelas.empty());
        EXPECT_EQ(tela->Tabelas.front(), doc->Precos.DescricaoTabelaMostrada);
        EXPECT_EQ(tela->Avisos, std::vector<std::string>{});
    }
    EXPECT_EQ(mensagens, std::vector<std::string>{});
}

// With the customer restriction check, the customer it accepted comes into the new header in the consumer's place.
TEST_F(InicioDocumento, TheCustomerOfTheRestrictionCheckStartsTheDav) {
    Sessao().VLDCLIEXT = true;
    doc->ClienteRestricaoFilial = "001";
    doc->ClienteRestricaoCodigo = "000100";
    ASSERT_TRUE(Inicia("O"));
    EXPECT_EQ(Cab("FILCLI") + Cab("CODCLI"), "001000100");
    EXPECT_EQ(Cab("NOMCLI"), "Ana");
    EXPECT_EQ(tela->Parceiros, std::vector<std::string>{"001000100"});
}

// An expired plan refused while a DAV starts stops the start: the plan list's question, and no item row.
TEST_F(InicioDocumento, ARefusedPlanStopsTheStart) {
    PlanoConsumidorExpirado();
    EXPECT_FALSE(Inicia("O"));
    EXPECT_EQ(tela->Avisos, std::vector<std::string>{"? Este plano expirou, Continuar?"});
    EXPECT_FALSE(doc->NumeroPendente);
    EXPECT_FALSE(IsEditing(doc->Dados().qr_Item));
    EXPECT_TRUE(tela->Tabelas.empty());
}

// "Novo" and a typed "0" start the same new DAV on the screen: an insert with the login's seller, no number, the
// editing screen with the new DAV's state picture.
TEST_F(InicioPedix, NovoAndZeroStartTheSameNewDav) {
    for (bool zero : {false, true}) {
        SCOPED_TRACE(zero ? "0 typed" : "Novo");
        if (dmPedix().qr_Pedido.Active() && !dmPedix().qr_Pedido.IsEmpty())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
        if (zero) {
            Controle<QLineEdit>(*tela, "EditCodigo").setText("0");
            tela->EditCodigoExit();
        } else {
            tela->BtnNovoClick();
        }
        TDataSet& cab = dmPedix().qr_Pedido;
        EXPECT_EQ(cab.State(), dsInsert);
        EXPECT_TRUE(tela->NovoPedido);
        EXPECT_TRUE(tela->NumeroPendente);
        EXPECT_TRUE(tela->NsuPendente);
        EXPECT_TRUE(tela->Precos.FRecalcula);
        EXPECT_FALSE(tela->PedidoCopiavel);
        EXPECT_EQ(Cab("NUMPED"), "");
        EXPECT_EQ(Cab("CODFIL"), "001");
        EXPECT_EQ(Cab("TIPPED"), "O");
        EXPECT_EQ(Cab("CODVEN"), "000010");
        EXPECT_EQ(DateOf(cab.FieldByName("DATENT").AsDateTime()),
                  Date() + (frm.Componente("mn24h")->isChecked() ? 1 : 2));
        EXPECT_EQ(dmPedix().qr_Item.State(), dsInsert);
        // The editing screen, with the new DAV's state picture and table.
        EXPECT_FALSE(Controle<QToolButton>(*tela, "BtnNovo").isEnabled());
        EXPECT_TRUE(Controle<QToolButton>(*tela, "BtnDesfaz").isEnabled());
        EXPECT_EQ(tela->FiguraDoEstado(), 24);
        EXPECT_EQ(Controle<QLabel>(*tela, "FlagPed").toolTip().toStdString(), "Este DAV/Pré-Venda está ativo.");
        EXPECT_TRUE(Controle<QLineEdit>(*tela, "EditCodigo").text().isEmpty());
        EXPECT_EQ(Controle<QComboBox>(*tela, "cb_TabPre").currentText().toStdString(), "Varejo");
    }
    EXPECT_EQ(mensagens, std::vector<std::string>{});
}

TEST_F(InicioPedix, NovoWithoutTypeIsRefused) {
    Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("");
    tela->BtnNovoClick();
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: O campo: Tipo, não foi informado."});
    EXPECT_TRUE(dmPedix().qr_Pedido.IsEmpty());
    EXPECT_TRUE(Ocioso());
    // A number typed without a type is not looked up either.
    mensagens.clear();
    Controle<QLineEdit>(*tela, "EditCodigo").setText("13");
    tela->EditCodigoExit();
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    EXPECT_TRUE(dmPedix().qr_Pedido.IsEmpty());
    EXPECT_EQ(Controle<QLineEdit>(*tela, "EditCodigo").text().toStdString(), "13");
}

TEST_F(InicioPedix, ChangedConfigurationLoadsAndStartsNothing) {
    Sessao().ConfiguracaoAlterada = true;
    tela->BtnNovoClick();
    Abre("13");
    EXPECT_EQ(mensagens,
              std::vector<std::string>(2, "Erro: O arquivo de configuração não foi encontrado ou foi alterado"));
    EXPECT_TRUE(dmPedix().qr_Pedido.IsEmpty());
    EXPECT_TRUE(Ocioso());
    std::ifstream log(ArquivoLogErro(), std::ios::binary);
    std::stringstream texto;
    texto << log.rdbuf();
    EXPECT_NE(texto.str().find("O arquivo de configura"), std::string::npos);
}

TEST_F(InicioPedix, ComandaStartsOrOpensItsPreSale) {
    Sessao().Comanda = true;
    Controle<QLineEdit>(*tela, "edNumBlo").setText("77");
    tela->EditCodigoExit(&Controle<QLineEdit>(*tela, "edNumBlo"));
    EXPECT_EQ(dmPedix().qr_Pedido.State(), dsInsert);
    EXPECT_EQ(Cab("NUMBLO"), "00000077");
    EXPECT_EQ(Cab("TIPPED"), "P");
    EXPECT_EQ(Controle<QLineEdit>(*tela, "edNumBlo").text().toStdString(), "77");

    tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
    Exec("UPDATE kv_orc SET numblo = '00000078' WHERE numped = '00000023'");
    Controle<QLineEdit>(*tela, "edNumBlo").setText("78");
    tela->EditCodigoExit(&Controle<QLineEdit>(*tela, "edNumBlo"));
    EXPECT_EQ(Cab("NUMPED"), "00000023");
    EXPECT_EQ(Cab("TIPPED"), "P");
    EXPECT_EQ(Controle<QLineEdit>(*tela, "EditCodigo").text().toStdString(), "00000023");
    EXPECT_FALSE(tela->NovoPedido);
}

// A plan refused while a DAV starts: undone without the undo's question, idle again, nothing initialised.
TEST_F(InicioPedix, RefusedPlanReturnsToIdle) {
    PlanoConsumidorExpirado();
    Respostas["plano expirou"] = idNo;
    tela->BtnNovoClick();
    EXPECT_EQ(mensagens, std::vector<std::string>{"Confirmação: Este plano expirou, Continuar?"});
    EXPECT_TRUE(Ocioso());
    EXPECT_FALSE(tela->NumeroPendente);
    EXPECT_TRUE(dmPedix().qr_Pedido.IsEmpty());
    EXPECT_TRUE(tela->updatesEnabled());
}

TEST_F(InicioPedix, TypedNumberOpensTheDavOfBranchAndType) {
    Abre("12");
    TDataSet& cab = dmPedix().qr_Pedido;
    ASSERT_FALSE(cab.IsEmpty());
    EXPECT_EQ(Cab("NUMPED"), "00000012");
    EXPECT_EQ(Cab("CODFIL"), "001");
    EXPECT_EQ(Cab("TIPPED"), "O");
    EXPECT_EQ(dmPedix().qr_Item.RecordCount(), 6);
    EXPECT_FALSE(tela->NovoPedido);
    EXPECT_TRUE(tela->PedidoCopiavel);
    EXPECT_TRUE(tela->Editavel);
    EXPECT_TRUE(tela->Precos.FRecalcula);
    EXPECT_FALSE(Ocioso());
    EXPECT_TRUE(Controle<QToolButton>(*tela, "btnOk").isEnabled());
    EXPECT_TRUE(tela->updatesEnabled());
    EXPECT_EQ(tela->FiguraDoEstado(), 24);
    EXPECT_TRUE(dmPedix().qr_Item.FieldByName("ORDITE").ReadOnly());
    EXPECT_TRUE(dmPedix().qr_Item.FieldByName("VLRICM").ReadOnly());
    EXPECT_EQ(Conta(tela->Chamadas, "ck_FreteManualClick"), 1);
    EXPECT_TRUE(Controle<QCheckBox>(*tela, "ck_FreteManual").isChecked());
    EXPECT_GE(Conta(tela->Chamadas, "CalculaImpostos"), 1);
    EXPECT_EQ(Conta(tela->Chamadas, "AtualizaTodosPrecos"), 0);
    EXPECT_FALSE(tela->DavImpresso);

    // A printed DAV opens read-only: nothing to save, no new rows, no copy, no table change.
    tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
    Exec("UPDATE kv_orc SET orcimp = 'T' WHERE codfil = '001' AND tipped = 'O' AND numped = '00000012'");
    Abre("12");
    ASSERT_FALSE(cab.IsEmpty());
    EXPECT_TRUE(tela->DavImpresso);
    EXPECT_FALSE(Controle<QToolButton>(*tela, "btnOk").isEnabled());
    EXPECT_FALSE(Controle<QToolButton>(*tela, "btnCopia").isEnabled());
    EXPECT_FALSE(Controle<QComboBox>(*tela, "cb_TabPre").isEnabled());
    EXPECT_FALSE(Controle<TDbGrid>(*tela, "gd_Item").AllowInsert);
    EXPECT_TRUE(Controle<TDbGrid>(*tela, "gd_Item").ReadOnly());
}

TEST_F(InicioPedix, FailedLoadsLeaveTheScreenIdle) {
    Exec("UPDATE kv_orc SET codven = '000011' WHERE numped = '00000017'");
    struct TCaso {
        const char* Numero;
        std::vector<int> Permissoes;
        const char* Mensagem;
    } casos[] = {
        {"99", {}, "Aviso: Código não existe."},
        {"17",
         {},
         "Aviso: Usuário sem permissão para abrir orçamento de outro vendedor\r\nPermissão: 262 - Abrir orçamentos "
         "de outros vendedores"},
        {"17", {262}, nullptr},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Numero);
        if (!Ocioso())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        mensagens.clear();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int p : c.Permissoes)
            Sessao().Permissoes[p - 1] = true;
        Abre(c.Numero);
        if (c.Mensagem) {
            EXPECT_EQ(mensagens, std::vector<std::string>{c.Mensagem});
            EXPECT_TRUE(Ocioso());
            EXPECT_TRUE(Controle<QLineEdit>(*tela, "EditCodigo").text().isEmpty());
        } else {
            EXPECT_EQ(mensagens, std::vector<std::string>{});
            EXPECT_FALSE(Ocioso());
            EXPECT_EQ(Cab("CODVEN"), "000011");
        }
        EXPECT_TRUE(tela->updatesEnabled());
    }
}

TEST_F(InicioPedix, ReadOnlyForAnotherBranchOrASeparation) {
    // Another branch: read-only without permission 168.
    Sessao().FilialAtual = "002";
    for (bool permitido : {false, true}) {
        SCOPED_TRACE(permitido);
        if (!Ocioso())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        Sessao().Permissoes[167] = permitido;
        Abre("13");
        EXPECT_EQ(tela->SomenteLeitura, !permitido);
        EXPECT_EQ(Controle<QToolButton>(*tela, "btnOk").isEnabled(), permitido);
        EXPECT_EQ(Controle<QLineEdit>(*tela, "edReferencia").isEnabled(), permitido);
        EXPECT_EQ(Controle<TDbGrid>(*tela, "gd_Item").AllowInsert, permitido);
    }
    tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
    // Separation rows ask; "no" opens read-only, "yes" editable.
    Sessao().FilialAtual = "001";
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest)"
         " VALUES ('001', '001', '0000000001', '001', 'O', '00000013', 1, 'P')");
    for (int resposta : {idNo, idYes}) {
        if (!Ocioso())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        mensagens.clear();
        Respostas["possui separação"] = resposta;
        Abre("13");
        EXPECT_EQ(mensagens,
                  std::vector<std::string>{"Aviso: Este pedido possui separação. Deseja alterar o orçamento?"});
        EXPECT_EQ(tela->SomenteLeitura, resposta != idYes);
    }
}

// Invoiced, in a cargo, with an invoiced item, cancelled: opened locked, without the two questions.
TEST_F(InicioPedix, LockedDavs) {
    DefineConfig("Preco", "CodigoPreco", std::string("4"));
    Exec("UPDATE kv_orc SET datval = localtimestamp - interval '3 days'");
    Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite,"
         " vlrent, flgest, tipent, filres, codmul, signat) VALUES"
         " ('001', 'O', '00000013', 1, 1, '001', '000020', '00', 'UN', 1, 25, 25, 'E', '1', '001', 0, 1),"
         " ('001', 'O', '00000013', 2, 2, '001', '000020', '00', 'UN', 1, 25, 25, 'A', '1', '001', 0, 1),"
         " ('001', 'O', '00000014', 1, 1, '001', '000020', '00', 'UN', 1, 25, 25, 'A', '1', '001', 0, 1),"
         " ('001', 'O', '00000014', 2, 2, '001', '000020', '00', 'UN', 1, 25, 25, 'A', '1', '001', 0, 1)");
    // Item 2 of 14 is in a cargo (a cancelled cargo row does not count).
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest)"
         " VALUES ('001', '001', '0000000002', '001', 'O', '00000014', 2, 'C'),"
         "        ('001', '001', '0000000003', '001', 'O', '00000014', 2, 'A')");
    Respostas["tabela de preço"] = idNo;
    struct TCaso {
        const char* Numero;
        int Figura;
        const char* Dica;
        bool Carga;
        bool Faturado;
    } casos[] = {
        {"20", 35, "Este DAV/Pré-Venda já foi vendido.", false, true},
        {"13", 24, "Este DAV/Pré-Venda está ativo.", false, false},
        {"14", 24, "Este DAV/Pré-Venda está ativo.", true, false},
        {"21", 9, "Este DAV/Pré-Venda foi cancelado.", false, false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Numero);
        if (!Ocioso())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        mensagens.clear();
        DefineConfig("Preco", "CodigoPreco", std::string("4"));
        Abre(c.Numero);
        EXPECT_EQ(tela->FiguraDoEstado(), c.Figura);
        EXPECT_EQ(Controle<QLabel>(*tela, "FlagPed").toolTip().toStdString(), c.Dica);
        EXPECT_EQ(Conta(mensagens, "tabela de preço"), c.Faturado ? 0 : 1);
        EXPECT_EQ(Conta(mensagens, "prazo de validade"), c.Faturado ? 0 : 1);
        EXPECT_EQ(Conta(mensagens, "separados em uma carga"), c.Carga ? 1 : 0);
        EXPECT_FALSE(Controle<TDbGrid>(*tela, "gd_Item").AllowInsert);
        EXPECT_FALSE(Controle<QToolButton>(*tela, "btnCopia").isEnabled());
        if (c.Faturado) {
            EXPECT_TRUE(tela->Editavel);
            EXPECT_FALSE(Controle<QToolButton>(*tela, "BtnInserir").isEnabled());
            EXPECT_FALSE(Controle<QToolButton>(*tela, "BtnRef").isEnabled());
            EXPECT_FALSE(Controle<QLineEdit>(*tela, "edReferencia").isEnabled());
        } else {
            // BloqueiaOrcamento: printing stays possible, the price table does not change.
            EXPECT_FALSE(tela->Editavel);
            EXPECT_TRUE(Controle<QToolButton>(*tela, "btnOk").isEnabled());
            EXPECT_FALSE(Controle<QComboBox>(*tela, "cb_TabPre").isEnabled());
            EXPECT_TRUE(Controle<TDbGrid>(*tela, "gd_Item").ReadOnly());
        }
    }
}

// Expired DAVs are asked about, except bonus DAVs and online-store DAVs with payments; yes reprices.
TEST_F(InicioPedix, ValidityQuestion) {
    Exec("UPDATE kv_orc SET datval = localtimestamp - interval '3 days'");
    Exec("UPDATE kv_orc SET flgbon = 'T' WHERE numped = '00000014'");
    Exec("UPDATE kv_orc SET flgeco = 'T' WHERE numped IN ('00000015', '00000016')");
    Exec("INSERT INTO kv_rdv (codfil, tipped, numped, vlrdoc) VALUES ('001', 'O', '00000015', 100)");
    struct TCaso {
        const char* Numero;
        int Resposta;
        bool Pergunta;
    } casos[] = {
        {"13", idYes, true}, {"13", idNo, true}, {"14", idYes, false}, {"15", idYes, false}, {"16", idNo, true},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.Numero) + (c.Resposta == idYes ? " yes" : " no"));
        if (!Ocioso())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        mensagens.clear();
        tela->Chamadas.clear();
        Respostas["prazo de validade"] = c.Resposta;
        Abre(c.Numero);
        ASSERT_EQ(Conta(mensagens, "prazo de validade"), c.Pergunta ? 1 : 0);
        if (c.Pergunta) {
            EXPECT_EQ(Conta(mensagens, "Confirmação: Este orçamento passou do prazo de validade.\r\nDeseja editar "
                                       "este orçamento, recalculando os valores?"),
                      1);
        }
        const bool reprecifica = c.Pergunta && c.Resposta == idYes;
        EXPECT_EQ(Conta(tela->Chamadas, "AtualizaTodosPrecos PRECOV"), reprecifica ? 1 : 0);
        EXPECT_EQ(tela->ValidadeRecusada, c.Pergunta && c.Resposta == idNo);
        if (reprecifica) {
            EXPECT_EQ(Cab("EXPIROU"), "T");
        }
    }
}

// The session's table against the DAV's: yes reprices with the session's, no takes the DAV's, cancel leaves
// the screen idle with the number kept, and leaving the field again asks again.
TEST_F(InicioPedix, PriceTableQuestion) {
    const std::string pergunta = "A tabela de preço não é a mesma do pedido.";
    for (int resposta : {idYes, idNo}) {
        if (!Ocioso())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        DefineConfig("Preco", "CodigoPreco", std::string("4"));
        mensagens.clear();
        tela->Chamadas.clear();
        Respostas[pergunta] = resposta;
        Abre("13");
        EXPECT_EQ(Conta(mensagens, pergunta), 1);
        EXPECT_EQ(ConfigTexto("Preco", "CodigoPreco"), resposta == idYes ? "4" : "1");
        EXPECT_EQ(Controle<QComboBox>(*tela, "cb_TabPre").currentText().toStdString(),
                  resposta == idYes ? "Tabela Atacado" : "Varejo");
        EXPECT_EQ(Conta(tela->Chamadas, "AtualizaTodosPrecos"), resposta == idYes ? 1 : 0);
        EXPECT_EQ(tela->Precos.FilialPrecoComparar + tela->Precos.CodigoPrecoComparar, "0014");
    }
    tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
    DefineConfig("Preco", "CodigoPreco", std::string("4"));
    mensagens.clear();
    Respostas[pergunta] = idCancel;
    Abre("13");
    EXPECT_EQ(Conta(mensagens, pergunta), 1);
    EXPECT_TRUE(Ocioso());
    EXPECT_EQ(Controle<QLineEdit>(*tela, "EditCodigo").text().toStdString(), "13");
    EXPECT_TRUE(tela->updatesEnabled());
    tela->EditCodigoExit();
    EXPECT_EQ(Conta(mensagens, pergunta), 2);
}

TEST_F(InicioPedix, SignedDiscountIsSplit) {
    for (auto [vlrdes, desconto, acrescimo] :
         std::initializer_list<std::tuple<const char*, double, double>>{{"-5", 5, 0}, {"3", 0, 3}}) {
        SCOPED_TRACE(vlrdes);
        if (!Ocioso())
            tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
        Exec(std::string("UPDATE kv_orc SET vlrdes = ") + vlrdes + " WHERE numped = '00000013'");
        Abre("13");
        EXPECT_DOUBLE_EQ(dmPedix().qr_Pedido.FieldByName("VLRDES_DESC").AsFloat(), desconto);
        EXPECT_DOUBLE_EQ(dmPedix().qr_Pedido.FieldByName("VLRDES_ACRE").AsFloat(), acrescimo);
    }
}

// The first item numbers a new DAV on the screen: the grade-cell search of F4 gets the header's plan as branch and
// code, the number field shows the number, and a second item keeps it.
TEST_F(InicioPedix, NumberingAtTheFirstItem) {
    Exec("DELETE FROM kv_cod WHERE filcod = '001'");
    Exec("INSERT INTO kv_orc (codfil, tipped, numped, flgest, signat) VALUES ('001', 'O', '00000041', 'A', 1)");
    Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("P");
    tela->BtnNovoClick();
    tela->FocoTeste = &Controle<QLineEdit>(*tela, "edReferencia");
    // The grade search finds RL23 by its reference and takes one; the plan it searched with is its query's. It lists
    // the active cells priced in the company's default table.
    Exec("UPDATE kv_cfg SET filpre = '001', codpre = 1");
    Exec("UPDATE kv_pro SET signat = 1 WHERE filmat = '001' AND codmat = '000020'");
    Exec("UPDATE kv_pre SET flgest = 'T' WHERE filpre = '001' AND codpre = 1 AND codmat = '000020'");
    std::string planoGrade;
    TModalDialogScope grade([&](QDialog& d) {
        auto& busca = dynamic_cast<TfrmAchaGra&>(d);
        busca.FormShow();
        busca.CheckBoxRef->setChecked(true);
        busca.edReferencia->setText("RL23");
        busca.btPesquisarClick();
        TDbDataSet& linhas = busca.dm.qrDin_Grade;
        planoGrade = linhas.ParamByName("FILPGT").AsString() + "|" + linhas.ParamByName("CODPGT").AsString();
        if (linhas.Active() && linhas.Locate("REFPRO", Variant(std::string("RL23")))) {
            linhas.Edit();
            linhas.FieldByName("VIRTUAL").SetAsString("T");
            linhas.FieldByName("QTDITE").SetAsFloat(1);
            linhas.Post();
            busca.btOKClick();
        }
        busca.FormClose();
        return busca.result();
    });
    for (int item = 1; item <= 2; ++item) {
        SCOPED_TRACE(item);
        Controle<QLineEdit>(*tela, "edReferencia").setText("RL23");
        auto& cab = dmPedix().qr_Pedido;
        if (cab.State() == dsBrowse)
            cab.Edit();
        cab.FieldByName("FILPGT").SetAsString("002");
        cab.FieldByName("CODPGT").SetAsString("007");
        int tecla = Qt::Key_F4;
        tela->FormKeyDown(tecla, Qt::NoModifier);
        EXPECT_EQ(planoGrade, "002|007");
        EXPECT_EQ(dmPedix().qr_Item.FieldByName("REFPRO").AsString(), "RL23");
        EXPECT_EQ(Cab("NUMPED"), "00000042");
        EXPECT_EQ(Controle<QLineEdit>(*tela, "EditCodigo").text().toStdString(), "42");
        EXPECT_FALSE(tela->NumeroPendente);
        EXPECT_EQ(Texto("SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'PRE'"), "42");
    }
}

// A new DAV takes the next number of its type's counter, checked against every DAV of the branch, with its branch
// and date of inclusion, the screen told and the branch's tax configuration read: a pre-sale after the quote 41 gets
// 42; a quote after the pre-sale 51 gets 52 though its counter stands at 50; one that another workstation stored
// meanwhile is skipped.
TEST_F(InicioDocumento, ANewDavIsNumberedFromTheCounterOfItsType) {
    Exec("DELETE FROM kv_cod WHERE filcod = '001'");
    Exec("INSERT INTO kv_orc (codfil, tipped, numped, flgest, signat) VALUES ('001', 'O', '00000041', 'A', 1)");
    ASSERT_TRUE(Inicia("P"));
    EXPECT_EQ(Cab("DFIL_UFLOJA"), "");
    doc->PreencheNumPed();
    EXPECT_EQ(Cab("NUMPED"), "00000042");
    EXPECT_EQ(Cab("CODFIL"), "001");
    EXPECT_EQ(tela->Numeros, std::vector<std::string>{"42"});
    EXPECT_EQ(Texto("SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'PRE'"), "42");
    EXPECT_FALSE(doc->Dados().qr_Pedido.FieldByName("PED_EM").IsNull());
    EXPECT_NE(Cab("DFIL_UFLOJA"), "");

    for (auto [outro, esperado] :
         std::initializer_list<std::pair<const char*, const char*>>{{nullptr, "00000052"}, {"00000053", "00000054"}}) {
        SCOPED_TRACE(esperado);
        Novo();
        Exec("DELETE FROM kv_cod WHERE filcod = '001'");
        Exec("INSERT INTO kv_cod (filcod, codtab, ultcod) VALUES ('001', 'ORC', 50)");
        Exec("INSERT INTO kv_orc (codfil, tipped, numped, flgest, signat) VALUES ('001', 'P', '00000051', 'A', 1)"
             " ON CONFLICT DO NOTHING");
        if (outro) {
            Exec("UPDATE kv_cod SET ultcod = 52 WHERE filcod = '001' AND codtab = 'ORC'");
            frm.DBGeral.ExecSQL(std::string("INSERT INTO kv_orc (codfil, tipped, numped, flgest, signat) VALUES"
                                            " ('001', 'S', '") +
                                outro + "', 'A', 1)");
        }
        ASSERT_TRUE(Inicia("O"));
        doc->PreencheNumPed();
        EXPECT_EQ(Cab("NUMPED"), esperado);
    }
}

// Without a number the header stays a new one, empty, with the error told: no number shown, no tax configuration.
TEST_F(InicioDocumento, NoNumberLeavesANewEmptyHeader) {
    Exec("DELETE FROM kv_cod");
    Exec("ALTER TABLE kv_cod ADD CONSTRAINT ck_cod_teste CHECK (ultcod < 0)");
    ASSERT_TRUE(Inicia("O"));
    doc->PreencheNumPed();
    EXPECT_EQ(mensagens, std::vector<std::string>{"Erro nº 0: Não foi possível encontrar o próximo código para "
                                                  "DAV/Pré-Venda"});
    TDataSet& cab = doc->Dados().qr_Pedido;
    EXPECT_EQ(cab.State(), dsInsert);
    EXPECT_TRUE(cab.FieldByName("NUMPED").IsNull());
    EXPECT_TRUE(cab.FieldByName("FLGEST").IsNull());
    EXPECT_EQ(tela->Numeros, std::vector<std::string>{});
    EXPECT_EQ(Cab("DFIL_UFLOJA"), "");
}

// "Desfaz" asks; yes rolls the open transaction back and returns to idle, no keeps the DAV.
TEST_F(InicioPedix, UndoAsksAndRollsBack) {
    Abre("13");
    dmGeral().Db.StartTransaction();
    Exec("UPDATE kv_orc SET obsorc = 'desfeito' WHERE numped = '00000013'");
    Respostas["Desfaz este pedido?"] = idNo;
    tela->BtnDesfazClick();
    EXPECT_EQ(mensagens, std::vector<std::string>{"Confirmação: Desfaz este pedido?"});
    EXPECT_FALSE(Ocioso());
    EXPECT_TRUE(dmGeral().Db.InTransaction());
    Respostas["Desfaz este pedido?"] = idYes;
    tela->BtnDesfazClick();
    EXPECT_EQ(mensagens.size(), 2u);
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(Texto("SELECT COALESCE(obsorc, '-') FROM kv_orc WHERE numped = '00000013'"), "-");
    EXPECT_TRUE(Ocioso());
    EXPECT_TRUE(dmPedix().qr_Pedido.IsEmpty());
    EXPECT_TRUE(Controle<QLineEdit>(*tela, "EditCodigo").text().isEmpty());
    EXPECT_FALSE(Controle<QToolButton>(*tela, "BtnLuc").isEnabled());
    // Text in the reference field is only emptied.
    Abre("13");
    mensagens.clear();
    Controle<QLineEdit>(*tela, "edReferencia").setText("RL23");
    tela->BtnDesfazClick();
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    EXPECT_TRUE(Controle<QLineEdit>(*tela, "edReferencia").text().isEmpty());
    EXPECT_FALSE(Ocioso());
}

// The typing writes the items of a stored DAV as they change; "Desfaz" puts them back as they were opened, with
// the header, so that both agree again. Undoing an untouched DAV writes nothing.
TEST_F(InicioPedix, UndoPutsBackWhatTheTypingWroteOfAStoredDav) {
    const std::string chave = " WHERE codfil = '001' AND tipped = 'O' AND numped = '00000012'";
    const std::string itens =
        "SELECT string_agg(numite || ':' || round(qtdite, 2) || ':' || flgest, ' ' ORDER BY numite)"
        " FROM kv_ior" +
        chave;
    const std::string cabecalho = "SELECT round(vlrtot, 2) || ':' || signat FROM kv_orc" + chave;
    const std::string vinculo = "SELECT count(*) FROM kv_ivexipe" + chave + " AND numite = 3";
    const std::string itensAntes = Texto(itens), cabecalhoAntes = Texto(cabecalho);
    ASSERT_EQ(Texto(vinculo), "1");
    Respostas["Desfaz este pedido?"] = idYes;

    Abre("12");
    tela->BtnDesfazClick();
    EXPECT_EQ(Texto(itens), itensAntes);
    EXPECT_EQ(Texto(cabecalho), cabecalhoAntes);

    Abre("12");
    // Each change committed on its own, as the typing writes it.
    Exec("UPDATE kv_ior SET qtdite = 9, flgest = 'C'" + chave + " AND numite = 1");
    Exec("CREATE TEMP TABLE ior_novo AS SELECT * FROM kv_ior" + chave + " AND numite = 5");
    Exec("UPDATE ior_novo SET numite = 7, ordite = 7");
    Exec("INSERT INTO kv_ior SELECT * FROM ior_novo");
    Exec("DELETE FROM kv_ior" + chave + " AND numite = 3");
    Exec("UPDATE kv_orc SET vlrtot = 1, obsorc = 'digitado'" + chave);
    ASSERT_NE(Texto(itens), itensAntes);
    tela->BtnDesfazClick();
    EXPECT_TRUE(Ocioso());
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(Texto(itens), itensAntes);
    EXPECT_EQ(Texto("SELECT round(vlrtot, 2) || ':' || COALESCE(obsorc, '-') FROM kv_orc" + chave),
              cabecalhoAntes.substr(0, cabecalhoAntes.find(':')) + ":-");
    EXPECT_EQ(Texto(vinculo), "1");

    // A new DAV has nothing stored to go back to.
    Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
    tela->BtnNovoClick();
    tela->BtnDesfazClick();
    EXPECT_EQ(Texto(itens), itensAntes);
}

TEST_F(InicioDocumento, LeastFormsOfTheLookUps) {
    TDocumentoPedix& t = *doc;
    EXPECT_FALSE(t.VerRegSepara("001", "00000013", "O", "0"));
    Exec("INSERT INTO kv_ivo (filvol, filrom, seqrom, filped, tipped, numped, numite, flgest)"
         " VALUES ('001', '001', '0000000001', '001', 'O', '00000013', 2, 'D'),"
         "        ('001', '001', '0000000001', '001', 'O', '00000013', 3, 'C')");
    EXPECT_TRUE(t.VerRegSepara("001", "00000013", "O", "0"));
    EXPECT_TRUE(t.VerRegSepara("001", "13", "O", "2"));
    EXPECT_FALSE(t.VerRegSepara("001", "00000013", "O", "3"));
    EXPECT_FALSE(t.VerRegSepara("001", "00000013", "", "0"));
    EXPECT_FALSE(t.ContaRdvPedido("001", "00000013", "O"));
    Exec("INSERT INTO kv_rdv (codfil, tipped, numped, vlrdoc) VALUES ('001', 'O', '00000013', 10)");
    EXPECT_TRUE(t.ContaRdvPedido("001", "00000013", "O"));
    EXPECT_FALSE(t.TintasEnviadasFila("001", "00000013", "O"));
    Exec("INSERT INTO kv_bsc (codfil, id, filped, tipped, numped, flgori, flgest) VALUES"
         " ('001', 1, '001', 'O', '00000013', 'O', 'A'), ('001', 2, '001', 'O', '00000013', 'M', 'F')");
    EXPECT_FALSE(t.TintasEnviadasFila("001", "00000013", "O"));
    Exec("INSERT INTO kv_bsc (codfil, id, filped, tipped, numped, flgori, flgest) VALUES"
         " ('001', 3, '001', 'O', '00000013', 'O', 'F')");
    EXPECT_TRUE(t.TintasEnviadasFila("001", "00000013", "O"));
    // Without a gift-list table the answer is false, and an open transaction stays usable.
    dmGeral().Db.StartTransaction();
    EXPECT_FALSE(t.ExisteListaPresente());
    EXPECT_FALSE(t.ExisteSistemaTintometrico());
    Exec("INSERT INTO kv_tin (codfil, sequen, desmat) VALUES ('001', '1', 'Branco Gelo')");
    EXPECT_TRUE(t.ExisteSistemaTintometrico());
    dmGeral().Db.Rollback();
}

// A started and numbered DAV is written as a new row while typed and opens again by its number, cancelled once
// it was given up before a save.
TEST_F(InicioPedix, NewDavIsSavedAndOpensAgain) {
    tela->BtnNovoClick();
    tela->PreencheNumPed();
    const std::string numero = Cab("NUMPED");
    ASSERT_FALSE(numero.empty());
    dmPedix().qr_Item.Cancel();
    tela->GravaDavPreVenda("teste");
    EXPECT_EQ(Texto("SELECT codven || '|' || signat || '|' || flgest FROM kv_orc WHERE codfil = '001'"
                    " AND tipped = 'O' AND numped = '" +
                    numero + "'"),
              "000010|2|A");
    // given up before its first save: the number stays taken by a cancelled DAV, never an open sale
    tela->BtnDesfazClick(&Controle<TDbGrid>(*tela, "gd_Item"));
    EXPECT_EQ(Texto("SELECT flgest FROM kv_orc WHERE codfil = '001' AND tipped = 'O' AND numped = '" + numero + "'"),
              "C");
    Abre(tela->FormataNumPed(numero));
    EXPECT_EQ(Cab("NUMPED"), numero);
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    EXPECT_FALSE(tela->Editavel);
}

} // namespace
