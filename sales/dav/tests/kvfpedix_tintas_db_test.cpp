// Tint formulas and manufacturings on the private cluster with the demo tints: the rows of KV_BSC and KV_CSC and a
// formula's price on a DAV document alone; the manufacturing search of the tint machine and the formula search on
// the screen, their dialogs answered by script and their boxes recorded.
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/DocumentoPedix.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/dialogs/KVFSELFC.h"
#include "sales/foundation/KVDDB.h"
#include "sales/products/KVDLCTIN.h"
#include "sales/products/KVFLCTIN.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;
using korvel::test::Controle;

// The document alone, on a data module of its own over the demo tints; its messages are recorded.
class TintasDocumento : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        Exec("SELECT carrega_demo_dav_tintas()");
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000010";
        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
    }
    void TearDown() override {
        for (TDataSet* d : doc->Dados().DataSets())
            d->Close();
        doc.reset();
        if (dmGeral().Db.InTransaction())
            dmGeral().Db.Rollback();
        dmGeral().Db.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    Linhas Consulta(const std::string& sql) { return korvel::test::Rows(dmGeral().Db, sql); }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    korvel::test::TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoPedix> doc;
};

// The writes on the rows of a manufacturing, and ChecaTinta's padded list of its items.
TEST_F(TintasDocumento, LinhasDaFabricacao) {
    for (int n = 0; n <= 3; ++n)
        doc->GravaTinta(n > 0, "001", n, n + 1, "O", "00000012", "001", 500);
    EXPECT_EQ(Consulta("SELECT iteped FROM kv_bsc WHERE id = 500 UNION ALL"
                       " SELECT iteped FROM (SELECT iteped FROM kv_csc WHERE id = 500 ORDER BY numite) c"),
              (Linhas{"1", "2", "3", "4"}));
    // A colourant item lists all four, base first.
    TStringList lista;
    TRetChecaTinta t = doc->ChecaTinta("001", "00000012", "O", 3, lista);
    ASSERT_TRUE(t.Encontrou);
    EXPECT_EQ(t.ID, 500);
    EXPECT_EQ(t.FLGORI + t.FLGEST + t.CODFIL, "SA001");
    EXPECT_EQ(t.ITEPED, 1);
    EXPECT_EQ(lista.Text(), "1\r\n2\r\n3\r\n4\r\n");
    EXPECT_EQ(t.Produtos, "   1:        BASEA-36 - " + PadRight("Base Acrílica A", 50) + "\r\n" +
                              "   2:           CORAM - " + PadRight("Corante Amarelo", 50) + "\r\n" +
                              "   3:           CORAZ - " + PadRight("Corante Azul", 50) + "\r\n" +
                              "   4:           CORPR - " + PadRight("Corante Preto", 50) + "\r\n");
    // a colourant of quantity 0 is left out of the list
    Exec("UPDATE kv_csc SET qtdite = 0 WHERE id = 500 AND numite = 3");
    doc->ChecaTinta("001", "00000012", "O", 1, lista);
    EXPECT_EQ(lista.Text(), "1\r\n2\r\n3\r\n");

    // The colourant search wins over a base of another manufacturing linked to the same item.
    Exec("INSERT INTO kv_bsc (codfil, id, flgest, flgori, filped, tipped, numped, iteped)"
         " VALUES ('001', 600, 'A', 'O', '001', 'O', '00000012', 2)");
    EXPECT_EQ(doc->ChecaTinta("001", "00000012", "O", 2, lista).ID, 500);
    EXPECT_EQ(doc->ChecaTinta("001", "00000012", "O", 1, lista).ID, 500);

    // Cancelling needs the origin; a cancelled manufacturing is no longer found.
    doc->CancelaTinta("001", 500, "O");
    EXPECT_EQ(Consulta("SELECT flgest FROM kv_bsc WHERE id = 500"), Linhas{"A"});
    doc->CancelaTinta("001", 500, "S");
    EXPECT_FALSE(doc->ChecaTinta("001", "00000012", "O", 3, lista).Encontrou);
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_EQ(doc->ChecaTinta("001", "00000012", "O", 2, lista).ID, 600);

    // Unlinking the base, then the colourants.
    doc->LimpaTinta(false, "001", 500);
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_bsc WHERE id = 500 AND filped IS NULL AND iteped IS NULL"),
              Linhas{"1"});
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_csc WHERE id = 500 AND iteped IS NOT NULL"), Linhas{"3"});
    doc->LimpaTinta(true, "001", 500);
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_csc WHERE id = 500 AND iteped IS NOT NULL"), Linhas{"0"});

    // The quantity of the base at 4 decimals, its value at the row's price; the colourants stay.
    doc->ModificaTinta("001", 500, 2.33335);
    EXPECT_EQ(Consulta("SELECT qtdmov, vlrmov FROM kv_bsc WHERE id = 500"), Linhas{"2,3334|140,004"});
    EXPECT_EQ(Consulta("SELECT SUM(qtdite) FROM kv_csc WHERE id = 500"), Linhas{"1,02"});

    doc->ExcluirTinta("001", 500);
    EXPECT_EQ(Consulta("SELECT (SELECT COUNT(*) FROM kv_bsc WHERE id = 500) + (SELECT COUNT(*) FROM kv_csc"
                       " WHERE id = 500)"),
              Linhas{"0"});
    EXPECT_TRUE(tela.Avisos.empty());
}

// The formula's price: a minimum of 0 raises nothing; colourants add to the price but not to the weights; a colourant
// without a price row and an inactive line are left out.
TEST_F(TintasDocumento, PrecoDaFormula) {
    const struct {
        const char* sequen;
        double minimo, precov, vlrdif, pesbru, pesliq;
    } casos[] = {{"1", 0, 39.7, 0, 4, 3.6},
                 {"1", 50, 50, 10.3, 4, 3.6},
                 // 60 + 30 for the two bases, 0.125 rounded for yellow; red has no price, blue is off
                 {"2", 0, 90.13, 0, 8, 7.2}};
    for (const auto& c : casos) {
        Exec("UPDATE kv_graxsc SET preco_min = " + std::to_string(static_cast<int>(c.minimo)) + " WHERE id = 1");
        const TDadosTinta d = doc->ConsultaPrecoTinta("001", c.sequen, "001", "1");
        EXPECT_NEAR(d.PRECOV, c.precov, 1e-9) << c.sequen << " " << c.minimo;
        EXPECT_NEAR(d.VLRDIF, c.vlrdif, 1e-9) << c.sequen << " " << c.minimo;
        EXPECT_NEAR(d.PESBRU, c.pesbru, 1e-9) << c.sequen;
        EXPECT_NEAR(d.PESLIQ, c.pesliq, 1e-9) << c.sequen;
    }
}

// The screen as it is, but for the formula search, whose lines a test may give instead of the dialog.
class TPedixTintas : public TfrmPedix {
public:
    Linhas LinhasTinta;
    bool SelecionaTintas(TStringList& pReferencias, TStringList& pLinhas, TEnumTintometrico& pSistema,
                         const std::string& pQuantidade, const std::string& pFilPre,
                         const std::string& pCodPre) override {
        if (LinhasTinta.empty())
            return TfrmPedix::SelecionaTintas(pReferencias, pLinhas, pSistema, pQuantidade, pFilPre, pCodPre);
        for (const std::string& l : LinhasTinta) {
            pReferencias.Add(ProdutoPadraoTinta.REFPRO);
            pLinhas.Add(l);
        }
        pSistema = TEnumTintometrico::TEnumTintometrico_SelfColor;
        return true;
    }
};

class TintasPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        Exec("SELECT carrega_demo_dav_tintas()");
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.CodigoLoja = "001";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000010";
        s.VendedorFilial = "001";
        s.VendedorCodigo = "000010";
        s.ConsumidorFilial = "001";
        s.ConsumidorCodigo = "000001";
        s.OperacoesDisponiveis = "O,S,P,";
        s.BancoPostgreSQL = true;
        s.VLDESTEXT = false;
        s.VALIDA_ESTOQUE_PEDIX = true;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        frm.LeIniFile();
        s.ConfiguracaoAlterada = false;
        s.ValidadeOrcamento = 10;
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
        Exec("UPDATE kv_cli SET categ1 = NULL");
        // the items' taxes run under the demo's consumer-sale nature
        Exec("SELECT carrega_demo_dav_impostos()");
        respostas = RespondeMensagens(mensagens, Respostas);
        tela = std::make_unique<TPedixTintas>();
        tela->show();
        QApplication::processEvents();
        tela->CarregaComboTipped();
        Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
        tela->LeProdutoPadraoTinta();
    }
    void TearDown() override {
        respostas.reset();
        tela.reset();
        FechaBancosPedix();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    Linhas Consulta(const std::string& sql) { return korvel::test::Rows(dmGeral().Db, sql); }
    // A new DAV whose first row is being entered.
    void NovoDav() {
        tela->BtnNovoClick();
        ASSERT_EQ(itens().State(), dsInsert);
        if (Controle<TMappedComboBox>(*tela, "cb_Transpor").count() == 0) {
            TStringList tipos;
            for (const char* t : {"Retira\t0", "Entrega\t1"})
                tipos.Add(t);
            Controle<TMappedComboBox>(*tela, "cb_Transpor").SetItems(tipos);
        }
        Controle<TMappedComboBox>(*tela, "cb_Transpor").SetValue("1");
        // the demo's plan prices the tint products
        DefineValores(dmPedix().qr_Pedido,
                      {{"FILPGT", Variant(std::string("001"))}, {"CODPGT", Variant(std::string("000001"))}});
        mensagens.clear();
    }
    std::string NumPed() { return dmPedix().qr_Pedido.FieldByName("NUMPED").AsString(); }
    static TDataSet& itens() { return dmPedix().qr_Item; }

    // The formula search as the user leaves it: pAcao searches and ticks, then OK; a refusal leaves it open and
    // the scope cancels it.
    using TAcaoTinta = std::function<void(TfrmAchaTinta&)>;
    std::unique_ptr<TModalDialogScope> RespondeTintas(TAcaoTinta pAcao) {
        return std::make_unique<TModalDialogScope>([pAcao](QDialog& d) {
            auto* f = dynamic_cast<TfrmAchaTinta*>(&d);
            if (!f)
                return static_cast<int>(QDialog::Rejected);
            f->setResult(QDialog::Rejected);
            pAcao(*f);
            return f->result();
        });
    }
    static void Marca(TfrmAchaTinta& f, const std::string& sequen, double quantidade) {
        TDataSet& q = dmAchaTinta().qr_Tinta;
        ASSERT_TRUE(q.Locate("SEQUEN", Variant(sequen))) << sequen;
        f.MarcaLinha();
        q.Edit();
        q.FieldByName("QTDITE").SetAsFloat(quantidade);
        q.Post();
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixTintas> tela;
    std::unique_ptr<TMessageAnswererScope> respostas;
    std::vector<std::string> mensagens;
    std::map<std::string, int> Respostas;
};

TEST_F(TintasPedix, LinhasDasPesquisas) {
    std::string linha = "001;1;Verde Limão;;2";
    Linhas campos;
    for (int i = 0; i < 6; ++i)
        campos.push_back(TfrmPedix::ProximoCampo(linha));
    EXPECT_EQ(campos, (Linhas{"001", "1", "Verde Limão", "", "2", ""}));

    const std::string cor = "001       500               CORAM                10              0,77001    1    3";
    const TfrmPedix::TRegSelfColor r = TfrmPedix::LeLinhaSelfColor(cor);
    EXPECT_EQ(r.CODFIL + "/" + r.ID + "/" + r.REFPRO + "/" + r.FILPRE + "/" + r.CODPRE, "001/500/CORAM/001/1");
    EXPECT_DOUBLE_EQ(r.PRECOV, 10);
    EXPECT_DOUBLE_EQ(r.Quantidade, 0.77);
    EXPECT_EQ(r.NUMITE, 3);
    EXPECT_EQ(TfrmPedix::LeLinhaSelfColor(cor.substr(0, 77)).NUMITE, 0);
    EXPECT_THROW(TfrmPedix::LeLinhaSelfColor("001       500               CORAM                dez"), std::exception);
}

// The default tint product read by the screen; without one configured the record is empty and the formula button
// refuses; the tint systems enable that button.
TEST_F(TintasPedix, ProdutoPadraoESistemaTintometrico) {
    EXPECT_EQ(tela->ProdutoPadraoTinta.REFPRO, "TINTA");
    Exec("UPDATE kv_cfg SET filmat_tin = NULL, codmat_tin = NULL, codcor_tin = NULL, codtam_tin = NULL");
    tela->LeProdutoPadraoTinta();
    const TProdutoPadraoTinta& p = tela->ProdutoPadraoTinta;
    EXPECT_EQ(p.FILMAT + p.CODMAT + p.CODCOR + p.CODTAM + p.REFPRO, "");
    tela->btnInserirTintaClick();
    EXPECT_EQ(mensagens, Linhas{"Aviso: O produto padrão para tinta não foi definido"});

    EXPECT_TRUE(tela->ExisteSistemaTintometrico());
    Exec("DELETE FROM kv_iti");
    Exec("DELETE FROM kv_tin");
    EXPECT_FALSE(tela->ExisteSistemaTintometrico());
}

// The formula search: ticks of two tint systems are refused as a whole, a formula without price is refused, one
// formula of quantity 2 comes back as one reference and one line, and a formula below its base's minimum lists at
// the minimum.
TEST_F(TintasPedix, PesquisaDeTintas) {
    Exec("INSERT INTO kv_tin (codfil, sequen, desmat, espmat, sistin, flgest) VALUES"
         " ('001', '4', 'Vermelho Sem Preço', NULL, 0, 'A'), ('001', '5', 'Verde Retirado', NULL, 0, NULL)");
    Exec("INSERT INTO kv_iti (codfil, sequen, numite, tipiti, flgati, filcxs, id_cxs, qtdite) VALUES"
         " ('001', '4', 1, 'C', 'T', '001', 5, 1), ('001', '5', 1, 'B', 'T', '001', 1, 1)");
    Exec("UPDATE kv_graxsc SET preco_min = 50 WHERE id = 1");
    TStringList refs, linhas;
    TEnumTintometrico sistema = TEnumTintometrico::TEnumTintometrico_Nenhum;
    auto seleciona = [&](TAcaoTinta pAcao) {
        refs.Add("antiga");
        linhas.Add("antiga");
        auto escopo = RespondeTintas(std::move(pAcao));
        return frmAchaTinta().SelecionaTintas(refs, linhas, sistema, "1", "001", "1");
    };

    // Two tint systems: refused, both lists empty while the dialog stays open.
    EXPECT_FALSE(seleciona([&](TfrmAchaTinta& f) {
        f.ed_DesMatContem->setText("R");
        f.cb_Ordenar->setCurrentText("Descrição");
        f.btPesquisarClick();
        TDataSet& q = dmAchaTinta().qr_Tinta;
        Linhas achadas;
        for (q.First(); !q.Eof(); q.Next())
            achadas.push_back(q.FieldByName("SEQUEN").AsString() + " " + q.FieldByName("PRECOV_TIN").AsString());
        // "Verde Limão" (39.70) lists at its base's minimum, the formula without price at 0; the unavailable one not
        EXPECT_EQ(achadas, (Linhas{"2 90,13", "3 61,2", "1 50", "4 0"}));
        f.ed_DesMatContem->setText("I");
        f.btPesquisarClick();
        Marca(f, "1", 1);
        Marca(f, "3", 3);
        f.resize(820, 300);
        const fs::path pasta = fs::path(KORVEL_BINARY_DIR) / "screenshots";
        fs::create_directories(pasta);
        EXPECT_TRUE(f.grab().save(QString::fromStdString((pasta / "pesquisa_tintas.png").string())));
        f.btOKClick();
        EXPECT_EQ(refs.Count() + linhas.Count(), 0);
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }));
    EXPECT_EQ(mensagens, Linhas{"Aviso: Não é permitido adicionar tintas de dois sistemas tintométricos diferentes no "
                                "mesmo orçamento."});
    EXPECT_EQ(refs.Count() + linhas.Count(), 0);
    mensagens.clear();

    // A formula without a price.
    EXPECT_FALSE(seleciona([&](TfrmAchaTinta& f) {
        f.ed_DesMatContem->clear();
        f.ed_DesMatInicia->setText("VERMELHO");
        f.btPesquisarClick();
        Marca(f, "4", 1);
        f.btOKClick();
        EXPECT_EQ(refs.Count() + linhas.Count(), 0);
    }));
    EXPECT_EQ(mensagens, Linhas{"Aviso: Não é permitido adicionar tintas sem preço de venda definido."});
    mensagens.clear();

    // One formula of quantity 2; a quantity of 0 is refused and 2 stays.
    EXPECT_TRUE(seleciona([&](TfrmAchaTinta& f) {
        f.ed_DesMatInicia->setText("VERDE");
        f.btPesquisarClick();
        Marca(f, "1", 2);
        TDataSet& q = dmAchaTinta().qr_Tinta;
        q.Edit();
        EXPECT_ANY_THROW(q.FieldByName("QTDITE").SetAsFloat(0));
        q.Cancel();
        f.btOKClick();
    }));
    EXPECT_TRUE(mensagens.empty()) << mensagens.front();
    EXPECT_EQ(refs.Text(), "TINTA\r\n");
    EXPECT_EQ(linhas.Text(), "001;1;Verde Limão;Acrílico fosco;2;50;4;3,6\r\n");
    EXPECT_EQ(sistema, TEnumTintometrico::TEnumTintometrico_SelfColor);
    EXPECT_FALSE(dmAchaTinta().qr_Tinta.Active());
    // Esc closes without OK.
    EXPECT_FALSE(seleciona([&](TfrmAchaTinta& f) { f.reject(); }));
    EXPECT_EQ(refs.Count() + linhas.Count(), 0);
}

// A formula item of quantity 3 gets its manufacturing: the first base line only, colourants numbered from 1 with the
// item's quantity; formulas of the other tint system are then refused and named.
TEST_F(TintasPedix, InsereFormulas) {
    NovoDav();
    auto escolhe = [&](const std::string& sequen, double quantidade) {
        return RespondeTintas([=](TfrmAchaTinta& f) {
            f.ed_DesMatContem->setText("U");
            f.btPesquisarClick();
            Marca(f, sequen, quantidade);
            f.btOKClick();
        });
    };
    {
        auto escopo = escolhe("2", 3);
        tela->btnInserirTintaClick();
    }
    EXPECT_TRUE(mensagens.empty()) << mensagens.front();
    const std::string numped = NumPed();
    ASSERT_FALSE(Trim(numped).empty());
    EXPECT_EQ(Consulta("SELECT numite, qtdite FROM kv_ior WHERE numped = '" + numped + "'"), Linhas{"1|3"});
    EXPECT_EQ(Consulta("SELECT codfil, filusu, codusu, filmat, codmat, qtdmov, precov, vlrmov, iteped, flgest,"
                       " tip_formula, flgori, filtin, seqtin FROM kv_bsc WHERE numped = '" +
                       numped + "'"),
              Linhas{"001|001|000010|001|000141|3|60|180|1|A|P|O|001|2"});
    EXPECT_EQ(Consulta("SELECT c.numite, c.codmat, c.qtdite, c.precov, c.iteped FROM kv_csc c JOIN kv_bsc b"
                       " ON b.codfil = c.codfil AND b.id = c.id WHERE b.numped = '" +
                       numped + "' ORDER BY c.numite"),
              (Linhas{"1|000142|0,0375|10|1", "2|000145|0,6|0|1"}));
    EXPECT_TRUE(tela->FormulaComLinhas());

    // The DAV now holds SelfColor tints: a ShotColor formula is not inserted.
    mensagens.clear();
    {
        auto escopo = escolhe("3", 1);
        tela->btnInserirTintaClick();
    }
    EXPECT_EQ(mensagens, Linhas{"Aviso: As seguintes tintas selecionadas do ShotColor não foram inseridas pois já "
                                "existem tintas do SelfColor adicionadas: \r\n\r\n- Cinza Urbano Esmalte\r\n\r\n"
                                "Deverá ser feito um novo orçamento para utilizá-las."});
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_ior WHERE numped = '" + numped + "'"), Linhas{"1"});
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_bsc WHERE numped = '" + numped + "'"), Linhas{"1"});

    // A quantity of 0 counts as 1; the manufacturing of an item of a given-up DAV is born cancelled.
    mensagens.clear();
    tela->LinhasTinta = {"001;1;Verde Limão;Acrílico fosco;0;39,7;4;3,6"};
    DefineValores(dmPedix().qr_Pedido, {{"FLGEST", Variant(std::string("X"))}});
    tela->btnInserirTintaClick();
    EXPECT_TRUE(mensagens.empty()) << mensagens.front();
    EXPECT_EQ(
        Consulta("SELECT i.qtdite, b.qtdmov, b.flgest, b.seqtin FROM kv_ior i JOIN kv_bsc b ON b.filped = i.codfil"
                 " AND b.tipped = i.tipped AND b.numped = i.numped AND b.iteped = i.numite"
                 " WHERE i.numped = '" +
                 numped + "' AND i.numite = 2"),
        Linhas{"1|0,5|C|1"});
}

// A machine manufacturing of a base and three colourants becomes four items that its rows point to.
TEST_F(TintasPedix, FabricacaoSelfColor) {
    NovoDav();
    auto escolhe = [] {
        return std::make_unique<TModalDialogScope>([](QDialog& d) {
            auto& f = dynamic_cast<TfrmSelfColor&>(d);
            f.btPesquisarClick();
            EXPECT_TRUE(f.dm.qr_BaseCor.Locate("ID", Variant(500)));
            f.btOKClick();
            return f.result();
        });
    };
    {
        auto escopo = escolhe();
        tela->BtnSelfColorClick();
    }
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    // the colourants without stock are warned of, and go in all the same
    EXPECT_EQ(mensagens,
              (Linhas{"Aviso: Não existe estoque suficiente para Qtd. [0,25] no produto [Corante Azul].",
                      "Aviso: Não existe estoque suficiente para Qtd. [0,125] no produto [Corante Preto]."}));
    EXPECT_TRUE(Controle<QLineEdit>(*tela, "edReferencia").text().isEmpty());
    const std::string numped = NumPed();
    EXPECT_EQ(Consulta("SELECT i.numite, g.refpro, i.qtdite FROM kv_ior i JOIN kv_gra g ON g.filmat = i.filmat AND"
                       " g.codmat = i.codmat AND g.codcor = i.codcor AND g.codtam = i.codtam WHERE i.numped = '" +
                       numped + "' ORDER BY i.numite"),
              (Linhas{"1|BASEA-36|1", "2|CORAM|0,77", "3|CORAZ|0,25", "4|CORPR|0,125"}));
    EXPECT_EQ(Consulta("SELECT numped, iteped FROM kv_bsc WHERE id = 500"), Linhas{numped + "|1"});
    EXPECT_EQ(
        Consulta("SELECT numite, iteped FROM kv_csc WHERE id = 500 AND numped = '" + numped + "' ORDER BY numite"),
        (Linhas{"1|2", "2|3", "3|4"}));
    TStringList lista;
    const TRetChecaTinta t = tela->ChecaTinta("001", numped, "O", 3, lista);
    EXPECT_TRUE(t.Encontrou);
    EXPECT_EQ(lista.Text(), "1\r\n2\r\n3\r\n4\r\n");
    EXPECT_NE(t.Produtos.find("   3:           CORAZ - Corante Azul"), std::string::npos) << t.Produtos;

    // The search on an item that has a quantity, and on a printed DAV.
    mensagens.clear();
    tela->BtnSelfColorClick();
    EXPECT_EQ(mensagens, Linhas{"Aviso: Não é permitido alterar um item já inserido."});
    mensagens.clear();
    tela->DavImpresso = true;
    tela->BtnSelfColorClick();
    EXPECT_EQ(mensagens, Linhas{"Aviso: Não é permitido alterar um item já impresso."});
    EXPECT_FALSE(tela->SaidaDoCodigoDesligada());
}

// The refusals of the manufacturing search, in their sequence; nothing is shown and the code cell's exit stays.
TEST_F(TintasPedix, RecusasDaFabricacaoSelfColor) {
    NovoDav();
    const struct {
        bool ComRdv, Bonus, Editavel, Impresso;
        const char* Estado;
        Linhas Esperado;
    } casos[] = {
        {true,
         true,
         false,
         true,
         "C",
         {"Aviso: Pedidos do e-commerce não podem ser alterados nesta tela.",
          "Aviso: Pedidos de bônus não podem ser alterados."}},
        {false,
         false,
         false,
         true,
         "C",
         {"Aviso: Não é permitido alterar orçamento que contenha algum item Faturado/Vendido."}},
        {false, false, true, true, "C", {"Aviso: Não é permitido alterar um item já impresso."}},
        {false, false, true, false, "C", {"Aviso: Não é permitido alterar um item cancelado."}},
    };
    int mostrados = 0;
    TModalDialogScope escopo([&](QDialog&) {
        ++mostrados;
        return static_cast<int>(QDialog::Rejected);
    });
    for (const auto& c : casos) {
        mensagens.clear();
        tela->PedidoComRdv = c.ComRdv;
        tela->PedidoBonus = c.Bonus;
        tela->Editavel = c.Editavel;
        tela->DavImpresso = c.Impresso;
        DefineValores(itens(), {{"FLGEST", Variant(std::string(c.Estado))}});
        tela->BtnSelfColorClick();
        EXPECT_EQ(mensagens, c.Esperado);
    }
    EXPECT_EQ(mostrados, 0);
    // an e-commerce DAV without recorded payments may fetch a manufacturing
    tela->PedidoEcommerce = true;
    tela->PedidoComRdv = tela->PedidoBonus = tela->DavImpresso = false;
    DefineValores(itens(), {{"FLGEST", Variant(std::string("A"))}});
    mensagens.clear();
    tela->BtnSelfColorClick();
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(mensagens.empty());
    EXPECT_FALSE(tela->SaidaDoCodigoDesligada());
}

// A failing colourant line rolls the whole insertion back, shows the error and deletes the current item row.
TEST_F(TintasPedix, FalhaNaFabricacaoSelfColor) {
    NovoDav();
    // the link of the second colourant line to its item fails
    Exec("CREATE FUNCTION falha_csc() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.numite = 2 AND NEW.numped IS"
         " NOT NULL THEN RAISE EXCEPTION 'falha no colorante'; END IF; RETURN NEW; END $$");
    Exec("CREATE TRIGGER tg_falha_csc BEFORE UPDATE ON kv_csc FOR EACH ROW EXECUTE FUNCTION falha_csc()");
    {
        TModalDialogScope escopo([](QDialog& d) {
            auto& f = dynamic_cast<TfrmSelfColor&>(d);
            f.btPesquisarClick();
            EXPECT_TRUE(f.dm.qr_BaseCor.Locate("ID", Variant(500)));
            f.btOKClick();
            return f.result();
        });
        tela->BtnSelfColorClick();
    }
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[0], "Aviso: Não existe estoque suficiente para Qtd. [0,25] no produto [Corante Azul].");
    EXPECT_THAT(mensagens[1], testing::StartsWith("Erro: Erro ao incluir a fabricação SELFCOLOR no orçamento.\r\nO "
                                                  "item de orçamento será excluído.\r\n"));
    EXPECT_THAT(mensagens[1], testing::HasSubstr("falha no colorante"));
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_FALSE(tela->SaidaDoCodigoDesligada());
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_ior WHERE numped = '" + NumPed() + "'"), Linhas{"0"});
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_bsc WHERE id = 500 AND numped IS NULL"), Linhas{"1"});
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM kv_csc WHERE id = 500 AND numped IS NULL"), Linhas{"3"});
    // the current row went: the first two items stay in the grid only
    if (itens().State() == dsEdit || itens().State() == dsInsert)
        itens().Post();
    Linhas grade;
    for (itens().First(); !itens().Eof(); itens().Next())
        grade.push_back(itens().FieldByName("NUMITE").AsString());
    EXPECT_EQ(grade, (Linhas{"1", "2"}));
}

} // namespace
