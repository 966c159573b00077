// The profitability view of the DAV screen on the private cluster: the average term, the grid and its totals over
// the demo DAV 00000047, the variable labels, and the button's prompt and flag.
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/kvdluord.h"
#include "sales/dav/kvfluord.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using korvel::test::TVigiaModal;
using TTextos = std::vector<std::string>;

// Checks the average term as a pure calculation, then the profitability view and the button that
// opens it, over DAV 00000047. The view takes the header through Pedido and tint texts through
// ConsultaTinta, and FormShow fills qrDinLuc, the totals and the labels from them. The button
// first asks for an authorised user, then, for an editable DAV, sums and stores the items before
// opening the view; ModoRentabilidade is raised meanwhile and lowered on every way out tested
// here. TVigiaModal reacts to the modal dialogs and counts them.
TEST(PrazoMedio, WeighsEachPaymentByItsDays) {
    // A time in mid-morning, so the cases show that the hour does not shave a day off: a date 10
    // days ahead counts as 10.
    const TDateTime agora = EncodeDateTime(2026, 12, 18, 10, 30, 0, 0);
    // Dates are built from midnight of the same day. Two installments of 50 on a total of 100 then
    // give 30 x 0.5 + 60 x 0.5 = 45.
    const TDateTime hoje = EncodeDate(2026, 12, 18);
    // one entry of 100.00 due in 10 days
    EXPECT_DOUBLE_EQ(CalculaPrazoMedio(30, 0, hoje + 10, 100, TDateTime(), 0, 100, agora), 10.00);
    // two installments of 50.00, the first in 30 days, every 30 days
    EXPECT_DOUBLE_EQ(CalculaPrazoMedio(30, 2, TDateTime(), 0, hoje + 30, 50, 100, agora), 45.00);
    // an entry today counts no day; a past date counts its whole days back (19 from its last moment)
    EXPECT_DOUBLE_EQ(CalculaPrazoMedio(30, 1, hoje, 50, hoje - 20, 50, 100, agora), 9.50);
    // each step is rounded half to even at four decimals: 1 day x 0.00005 is 0.5 of the unit, kept at 0
    EXPECT_DOUBLE_EQ(CalculaPrazoMedio(30, 0, hoje + 1, 0.00005, TDateTime(), 0, 1, agora), 0.0);
    // 3 x 0.00005 is 1.5 units of the fourth decimal and goes to the even 2. Together with the
    // case before it, this rules out both cutting off and rounding halves up.
    EXPECT_DOUBLE_EQ(CalculaPrazoMedio(30, 0, hoje + 3, 0.00005, TDateTime(), 0, 1, agora), 0.0002);
}

// Opens the demo DAV with its items and captures messages. The two users it adds differ in their
// permissions: GERENTE has S in all 1000 positions and CAIXA2 has N, so one passes the prompt and
// the other is refused.
class LucratividadePedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        for (const char* f : {"carrega_demo_dav_tintas", "carrega_demo_dav_receitas"})
            dmGeral().Db.ExecSQL(std::string("SELECT ") + f + "()");
        dmGeral().Db.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                             "VALUES ('001', '000092', 'GERENTE', '0000000092', UPPER(MD5('Lucro12')), 1, 2, "
                             "RPAD('S', 1000, 'S')), ('001', '000093', 'CAIXA2', '0000000093', "
                             "UPPER(MD5('Caixa12')), 1, 2, RPAD('N', 1000, 'N'))");
        SessaoVendedorPedix(frm);
        respostas = RespondeMensagens(Mensagens, Respostas);
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", "00000047");
        dm.AbreQueryItens("001", "O", "00000047", "001", "1", "001", "IOR.NUMITE", false);
    }
    void TearDown() override {
        // The answerer goes first, then the registered forms, and the databases last, when nothing
        // opened by the test still needs them.
        respostas.reset();
        LimpaRegistroFormularios();
        FechaBancosPedix();
    }
    // Walks the whole dataset and leaves the cursor at its end, so callers must reposition before
    // reading a current row.
    static std::vector<std::string> Coluna(TDataSet& d, const char* pCampo) {
        std::vector<std::string> v;
        for (d.First(); !d.Eof(); d.Next())
            v.push_back(d.FieldByName(pCampo).AsString());
        return v;
    }
    // Gives the same texts for whichever tint is asked for, so the description expected in the
    // grid does not depend on stored formulas.
    static TDadosTinta TintaDemo(const std::string& pFilial, const std::string& pSequen) {
        TDadosTinta t;
        t.CODFIL = pFilial;
        t.SEQUEN = pSequen;
        t.DESMAT = "Verde Limão";
        t.ESPMAT = "Acrílico fosco";
        return t;
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::vector<std::string> Mensagens;
    std::map<std::string, int> Respostas;
    // Declared after the message list it writes to, so it is destroyed before that list.
    std::unique_ptr<TMessageAnswererScope> respostas;
};

TEST_F(LucratividadePedix, TheGridShowsEachOpenItemWithItsFormulasAndTheTotalsUseTheDavTotal) {
    TfrmLucratividade vista(&frm.DBGeral);
    // Both members have to be set before FormShow, which reads them while it builds the rows.
    vista.Pedido = &dmPedix().qr_Pedido;
    vista.ConsultaTinta = TintaDemo;
    // Gives the 54 days checked next: 300 / 1000 x (30 + 60 + 90). The entry paid today adds
    // nothing.
    vista.FormShow();
    // entry today, three installments of 300.00 from 30 days on, every 30 days, on 1000.00
    EXPECT_DOUBLE_EQ(vista.PrazoMedio, 54.0);
    TDataSet& luc = dmLucratividade().qrDinLuc;
    // the cancelled item 4 is left out
    EXPECT_EQ(Coluna(luc, "ORDITE"), (TTextos{"1", "2", "3"}));
    // The third row is the tint; its description is DESMAT and ESPMAT joined by a space.
    EXPECT_EQ(Coluna(luc, "DESCRI")[2], "Verde Limão Acrílico fosco");
    struct TLinha {
        const char* Campo;
        std::vector<double> Valores;
    };
    // Values of items 1 to 3. For item 1, LUCRO is 410 - 40 - 87.2316 - 8 - 25 - 180 - 12 =
    // 57.7684, and PLUCRO is that over 410. MARKUP is (410 - 200) / 410, while VLRMKP subtracts
    // CUSPRO: 410 - 180 = 230. CUSTOT is per unit and leaves out the commission: 340.2316 / 4 =
    // 85.0579.
    const TLinha linhas[] = {
        {"PRECO", {410, 300.5, 60}},
        {"QTDMOV", {4, 2, 1}},
        {"PREUNI", {102.5, 150.25, 60}},
        {"IMPVEN", {40, 42, 0}},
        // PT x (985 / 1000) x 3 / 100 x 54 / 30, then times the quantity
        {"CUSFIN", {87.2316, 31.9672, 3.1914}},
        {"CUSMAR", {200, 200, 30}},
        {"MARKUP", {51.2195, 33.4443, 50}},
        {"VLRMKP", {230, 120.5, 32}},
        {"IMPFED", {8, 4, 0}},
        {"CUSOPE", {25, 0, 0}},
        {"CUSPRO", {180, 180, 28}},
        {"LUCRO", {57.7684, 42.5328, 28.8086}},
        {"PLUCRO", {14.0899, 14.1540, 48.0143}},
        {"COMISS", {12, 0, 0}},
        {"CUSTOT", {85.0579, 128.9836, 31.1914}},
    };
    // The tolerance is half a unit of the fourth decimal, so a wrong rounding in that place fails
    // the check.
    for (const TLinha& l : linhas) {
        SCOPED_TRACE(l.Campo);
        int i = 0;
        for (luc.First(); !luc.Eof(); luc.Next(), ++i)
            EXPECT_NEAR(luc.FieldByName(l.Campo).AsFloat(), l.Valores[i], 0.00005);
    }
    EXPECT_NEAR(vista.Totais.PRECO, 770.5, 1e-9);
    EXPECT_NEAR(vista.Totais.LUCRO, 129.1098, 1e-9);
    // the percentages over VLRTOT 1000.00, not over the rows' 770.50
    EXPECT_NEAR(vista.Totais.PLUCRO, 12.91098, 1e-9);
    // (1000 - 430) / 1000, where 430 is the sum of CUSMAR: 200 + 200 + 30.
    EXPECT_NEAR(vista.Totais.MARKUP, 57.0, 1e-9);
    // The footers have their own precision: LUCRO shows four decimals, while 12.91098 is cut to
    // two for PLUCRO.
    EXPECT_EQ(vista.gd_Luc->FooterValue("PRECO"), "770,50");
    EXPECT_EQ(vista.gd_Luc->FooterValue("LUCRO"), "129,1098");
    EXPECT_EQ(vista.gd_Luc->FooterValue("PLUCRO"), "12,91");

    EXPECT_EQ(vista.lb_InfoCusto->text().toStdString(), "(CP) Configurado como Custo de Compra");
    // The rate, the period and the average term in the caption are the ones CUSFIN was calculated
    // with: 3 / 100 x 54 / 30.
    EXPECT_EQ(vista.lb_InfoCustoFin->text().toStdString(),
              "(CF) Usando a taxa financeira de 3,00% para 30 dia(s). Prazo Médio calculado de 54,00 dia(s).");
    EXPECT_EQ(vista.lb_InfoCustoOpe->text().toStdString(),
              "(CO) Usando o custo de operação de 5,00% da filial ou o cadastrado pela classe/departamento do "
              "produto na tabela de preços selecionada");
    EXPECT_EQ(vista.lb_InfoBaseMarkup->text().toStdString(), "(CB) Configurado como Custo Médio");
    EXPECT_EQ(vista.lb_InfoComissoes->text().toStdString(),
              "(C) Calculado sobre \"Valor da venda\" usando a fórmula \"Preço à vista\"");
    // closing drops the cached tint descriptions, never applied
    EXPECT_TRUE(luc.UpdatesPending());
    vista.FormCloseQuery();
    EXPECT_FALSE(luc.Active());

    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    // Closing emptied the view, so it is filled again before the picture is taken.
    vista.FormShow();
    // The window is not put on screen, so its layout has to be applied by hand before grab.
    vista.layout()->activate();
    EXPECT_TRUE(vista.grab().toImage().save(QString::fromStdString((pasta / "lucratividade.png").string())));
}

TEST_F(LucratividadePedix, AnUnknownSettingLeavesTheDesignCaptions) {
    // Neither code is one the view knows, so it must leave both labels as they were designed.
    dmGeral().Db.ExecSQL("UPDATE KV_CFG SET BASE_MARKUP = 'X', CUSTO_LUCRO_MARKUP = '9'");
    TfrmLucratividade vista(&frm.DBGeral);
    vista.Pedido = &dmPedix().qr_Pedido;
    vista.FormShow();
    EXPECT_EQ(vista.lb_InfoBaseMarkup->text().toStdString(), "(CB) Configurado como Custo Médio");
    // This label carries the proof: the demo's setting shows Custo de Compra, so Custo de
    // Reposição can only be the designed text.
    EXPECT_EQ(vista.lb_InfoCusto->text().toStdString(), "(CP) Configurado como Custo de Reposição");
    dmGeral().Db.ExecSQL("UPDATE KV_CFG SET BASE_MARKUP = 'C'");
    // A second FormShow on the same view picks up the changed setting, so the settings are read at
    // each showing and not just at construction.
    vista.FormShow();
    EXPECT_EQ(vista.lb_InfoBaseMarkup->text().toStdString(), "(CB) Configurado como Preço de Compra + IPI");
}

TEST_F(LucratividadePedix, TheButtonAsksForPermission112AndAlwaysLowersTheFlag) {
    TfrmPedix tela;
    // the screen's creation closes the DAV's queries
    dmPedix().AbreQueryPedido("001", "O", "00000047");
    dmPedix().AbreQueryItens("001", "O", "00000047", "001", "1", "001", "IOR.NUMITE", false);
    TDataSet& pedido = dmPedix().qr_Pedido;
    // the header not being edited: no reaction
    {
        // With no reactions given, the watcher just counts; zero seen means the click returned
        // before the prompt.
        TVigiaModal<TfrmAutoriza> prompt({});
        tela.BtnLucClick();
        EXPECT_EQ(prompt.Vistos, 0);
    }
    pedido.Edit();
    // The item dataset has four rows because it includes the cancelled one, which the view leaves
    // out.
    ASSERT_EQ(dmPedix().qr_Item.RecordCount(), 4) << pedido.FieldByName("VLRTOT").AsString();
    double somado = 0;
    // Builds a reaction that fills in the prompt and confirms it. The pointers are captured by
    // value and must outlive the prompt; the callers pass literals.
    auto digita = [](const char* pNome, const char* pSenha) {
        return [pNome, pSenha](TfrmAutoriza& d) {
            d.edNome->setText(pNome);
            d.edSenha->setText(pSenha);
            d.btnOk->click();
        };
    };
    // cancelled, then refused for lack of 112: the view never opens
    {
        // Lives across both prompts below, so one count at the end covers the cancelled and the
        // refused attempt.
        TVigiaModal<TfrmLucratividade> nenhuma({});
        {
            // plan 000001's formula 0 asks for the salesman
            bool vendedor = false;
            TVigiaModal<TfrmAutoriza> prompt({[&vendedor](TfrmAutoriza& d) {
                // Visibility has to be read inside the reaction, while the prompt is still open.
                vendedor = d.edVendedor->isVisible() && d.lbVendedor->isVisible();
                d.btnSai->click();
            }});
            tela.BtnLucClick();
            EXPECT_EQ(prompt.Vistos, 1);
            EXPECT_TRUE(vendedor);
            EXPECT_FALSE(tela.ModoRentabilidade);
        }
        {
            // a plan formula other than 0, 3, 4 and 6: no salesman field
            dmGeral().Db.ExecSQL("UPDATE KV_PLA SET FORMUL = '2' WHERE FILPGT = '001' AND CODPGT = '000001'");
            // Closing the plan dataset makes the next click read the changed formula instead of
            // the row already loaded.
            dmPedix().qr_Plano.Close();
            tela.Editavel = true;
            // A marker that no real total equals; if it is still there after the click, the totals
            // were not summed.
            pedido.FieldByName("VLRTOT").SetAsFloat(1);
            bool vendedor = true;
            TVigiaModal<TfrmAutoriza> recusa({[&](TfrmAutoriza& d) {
                vendedor = d.edVendedor->isVisible();
                digita("CAIXA2", "Caixa12")(d);
            }});
            tela.BtnLucClick();
            EXPECT_EQ(recusa.Vistos, 1);
            EXPECT_FALSE(vendedor);
            EXPECT_FALSE(tela.ModoRentabilidade);
            // the totals are summed again first, over the marker left in the header
            somado = pedido.FieldByName("VLRTOT").AsFloat();
            EXPECT_GT(somado, 1);
            ASSERT_FALSE(Mensagens.empty());
            EXPECT_NE(Mensagens.back().find("112"), std::string::npos) << Mensagens.back();
        }
        EXPECT_EQ(nenhuma.Vistos, 0);
    }
    // an error on the way (the items' write refused): the flag is lowered all the same
    dmGeral().Db.ExecSQL("CREATE FUNCTION recusa_ior() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                         " RAISE EXCEPTION 'itens indisponíveis'; END $$");
    // Makes the items' write fail after the permission was granted, which is the point where the
    // flag is already up.
    dmGeral().Db.ExecSQL("CREATE TRIGGER tg_recusa_ior BEFORE UPDATE ON kv_ior FOR EACH ROW EXECUTE FUNCTION "
                         "recusa_ior()");
    {
        TVigiaModal<TfrmAutoriza> prompt({digita("GERENTE", "Lucro12")});
        try {
            tela.BtnLucClick();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("itens indisponíveis"), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(tela.ModoRentabilidade);
    // PostgreSQL refuses further commands in a failed transaction, so it is rolled back before the
    // trigger is dropped.
    if (dmGeral().Db.InTransaction())
        dmGeral().Db.Rollback();
    dmGeral().Db.ExecSQL("DROP TRIGGER tg_recusa_ior ON kv_ior");

    // allowed: a read-only DAV opens the view at once, with the flag raised and the tint's description; its totals
    // are not summed again
    tela.Editavel = false;
    // The marker again, this time expected to survive, since a read-only DAV is not summed.
    pedido.FieldByName("VLRTOT").SetAsFloat(1);
    bool modo = false;
    std::string descricao;
    int linhas = 0;
    {
        TVigiaModal<TfrmAutoriza> prompt({digita("GERENTE", "Lucro12")});
        TVigiaModal<TfrmLucratividade> vista({[&](TfrmLucratividade& v) {
            // Read inside the reaction because the flag is up only while the view is open; after
            // the click it is already lowered.
            modo = tela.ModoRentabilidade;
            TDataSet& luc = dmLucratividade().qrDinLuc;
            linhas = luc.RecordCount();
            luc.Last();
            // The test sets no ConsultaTinta on this view, so the text shows that the button
            // supplied one.
            descricao = luc.FieldByName("DESCRI").AsString();
            v.reject();
        }});
        tela.BtnLucClick();
        EXPECT_EQ(vista.Vistos, 1);
        EXPECT_TRUE(modo);
        EXPECT_FALSE(tela.ModoRentabilidade);
        EXPECT_EQ(linhas, 3);
        EXPECT_EQ(descricao, "Verde Limão Acrílico fosco");
        EXPECT_DOUBLE_EQ(pedido.FieldByName("VLRTOT").AsFloat(), 1);
    }

    // an editable DAV: taxes and totals first, the items written and committed before the view opens
    tela.Editavel = true;
    pedido.FieldByName("VLRTOT").SetAsFloat(1);
    // Put on a middle row, so that a pass over the items that failed to restore the position would
    // be noticed.
    dmPedix().qr_Item.SetRecNo(2);
    double totalNaVista = 0;
    TVigiaModal<TfrmAutoriza> outro({digita("GERENTE", "Lucro12")});
    // Starts as true, so the later check for false also fails if the view's reaction did not run.
    bool transacao = true;
    std::string gravado;
    TVigiaModal<TfrmLucratividade> vista2({[&](TfrmLucratividade& v) {
        transacao = dmGeral().Db.InTransaction();
        totalNaVista = dmPedix().qr_Pedido.FieldByName("VLRTOT").AsFloat();
        TDbQuery q(&frm.DBGeral);
        // Joins the stored DUMMY of the items in NUMITE order, with a dash for null. LLL in the
        // first three places shows that those rows had been written before the view opened.
        q.SQL().Add(
            "SELECT STRING_AGG(COALESCE(DUMMY, '-'), '' ORDER BY NUMITE) FROM KV_IOR WHERE NUMPED = '00000047'");
        q.Open();
        gravado = q.Fields(0).AsString();
        v.reject();
    }});
    tela.BtnLucClick();
    EXPECT_EQ(vista2.Vistos, 1) << (Mensagens.empty() ? std::string() : Mensagens.back());
    EXPECT_FALSE(transacao);
    EXPECT_EQ(gravado.substr(0, 3), "LLL");
    EXPECT_EQ(dmPedix().qr_Item.RecNo(), 2);
    // The marker 1 was replaced by the same total as in the earlier click, and this had happened
    // by the time the view opened.
    EXPECT_DOUBLE_EQ(totalNaVista, somado);
    EXPECT_FALSE(tela.ModoRentabilidade);
}

} // namespace
