// The salesperson's road through the payment plans: one DAV of 358,00 (the putty at its promotion, the sandpaper
// from 5 units, the roller) typed in the real window and sold under a plan without an entry, three equal
// payments, cash and a plan with an entry. Each plan is chosen in its list with the keyboard; the list shows the
// plan's own figures, the instalments grid and the stored KV_POR rows pay the DAV's total to the cent, and
// GERENTE is asked no authorisation for the plan's own split.
#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/estrada/EstradaDav.h"
#include "shared/base/KVUFuncoes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace korvel::test::estrada;

struct TCasoPlano {
    const char* Apelido;
    const char* Foto;
    // What the plan list shows on the plan's row.
    const char* TotalParcelas;
    const char* ValorParcela;
    const char* ValorEntrada;
    int DiasPrimeira;
    std::vector<double> Pagamentos;
};

class EstradaPlanos : public TEstradaDav, public ::testing::WithParamInterface<TCasoPlano> {
protected:
    EstradaPlanos() : TEstradaDav(std::string("road-plans-") + GetParam().Foto) {}

    // The cells of the open plan list's row whose nickname is pApelido, by column title; empty when not shown.
    static std::map<std::string, std::string> LinhaDaLista(QAbstractItemView* pLista, const std::string& pApelido) {
        std::map<std::string, std::string> celulas;
        QAbstractItemModel* m = pLista->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (Texto(m->index(r, 0).data().toString()) != pApelido)
                continue;
            for (int c = 0; c < m->columnCount(); ++c)
                celulas[Texto(m->headerData(c, Qt::Horizontal).toString())] = Texto(m->index(r, c).data().toString());
        }
        return celulas;
    }

    // The DAV's items typed by their references (the roller by its code in a new row of the grid), then their
    // quantities in the grid; the customer by its code; the plans
    // page opened.
    std::vector<TPasso> DigitaDav(QWidget*& pedix, const std::string& pNome) {
        auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
        auto grade = [&pedix] { return Acha<TDbGrid>(pedix, "gd_Item"); };
        return {
            // the DAV window opened with Ctrl+O, a DAV of kind "DAV" started
            {pNome + ": janela", [this, semModal] { return semModal() && frmMenu() && Sessao().Conectado && !Pedix(); },
             [this] {
                 Ativa(frmMenu(), "frmMenu");
                 QTest::keyClick(frmMenu(), Qt::Key_O, Qt::ControlModifier);
             }},
            {pNome + ": tela", [this, &pedix, semModal] { return semModal() && (pedix = Pedix()) != nullptr; },
             [this, &pedix] {
                 auto* tipo = Acha<QComboBox>(pedix, "cbTipOrc");
                 Clica(tipo, "cbTipOrc");
                 QTest::keyClicks(QApplication::focusWidget(), "DAV");
                 Tecla(Qt::Key_Return);
             }},
            {pNome + ": novo", [&pedix, semModal] { return semModal() && Acha(pedix, "BtnNovo")->isEnabled(); },
             [this, &pedix] { Clica(Acha(pedix, "BtnNovo"), "BtnNovo"); }},
            {pNome + ": referência", [&pedix, semModal] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled(); },
             [this, &pedix] {
                 Digita(Acha(pedix, "edReferencia"), "edReferencia", "MC25");
                 Tecla(Qt::Key_Return);
             }},
            {pNome + ": item 1", [&pedix, semModal] { return semModal() && Itens(pedix)->RecordCount() == 1; },
             [this, &pedix] {
                 Digita(Acha(pedix, "edReferencia"), "edReferencia", "LX120");
                 Tecla(Qt::Key_Return);
             }},
            {pNome + ": item 2", [&pedix, semModal] { return semModal() && Itens(pedix)->RecordCount() == 2; },
             [grade] {
                 // the roller by its product code in a new row of the grid
                 ClicaCelula(grade(), 1, "Código");
                 Tecla(Qt::Key_Down);
                 Escreve("RDA'9");
                 Tecla(Qt::Key_Return);
             }},
            {pNome + ": item 3", [&pedix, semModal] { return semModal() && Itens(pedix)->RecordCount() == 3; },
             [grade] { DigitaCelula(grade(), 2, "Qtde.", "3"); }},
            {pNome + ": rolo", [&pedix, semModal] { return semModal() && Quantidade(pedix, 3) == 3; },
             [grade] { DigitaCelula(grade(), 1, "Qtde.", "6"); }},
            {pNome + ": lixa", [&pedix, semModal] { return semModal() && Quantidade(pedix, 2) == 6; },
             [grade] { DigitaCelula(grade(), 0, "Qtde.", "2"); }},
            {pNome + ": massa", [&pedix, semModal] { return semModal() && Quantidade(pedix, 1) == 2; },
             [this, &pedix] {
                 ClicaAba(pedix, "FichaDados");
                 auto* filial = Acha<QComboBox>(pedix, "cb_FilCli");
                 if (filial->currentText().trimmed().isEmpty()) {
                     Clica(filial, "cb_FilCli");
                     Escreve("001");
                     Tecla(Qt::Key_Return);
                 }
                 Digita(Acha(pedix, "cb_CodCli"), "cb_CodCli", "000100");
                 Tecla(Qt::Key_Tab);
             }},
            {pNome + ": cliente",
             [&pedix, semModal] { return semModal() && !Acha<QLabel>(pedix, "DBText2")->text().isEmpty(); },
             [this, &pedix] {
                 // leaving the items page gives the sandpaper its price from 5 units
                 ClicaAba(pedix, "FichaParcelas");
                 EXPECT_NEAR(dmPedix().qr_Pedido.FieldByName("TOTITE").AsFloat(), 358.00, 0.001);
                 Clica(Acha(pedix, "cb_Plano"), "cb_Plano");
             }},
        };
    }
};

// The road's DAV typed afresh in the program for each plan, chosen in its list, saved with OK F12.
TEST_P(EstradaPlanos, TheRoadsDavPaysItsTotalWithoutAnAuthorisation) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    const TCasoPlano& c = GetParam();
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* pedix = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    {
        const std::string nome = c.Apelido;
        for (TPasso& p : DigitaDav(pedix, nome))
            passos.push_back(std::move(p));
        passos.push_back(
            {nome + ": lista", [&] { return semModal() && Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); },
             [&, c] {
                 QAbstractItemView* lista = Acha<QComboBox>(pedix, "cb_Plano")->view();
                 Foto(std::string("lista-") + c.Foto);
                 // the plan's own figures, the first due date as a date
                 const auto linha = LinhaDaLista(lista, c.Apelido);
                 ASSERT_FALSE(linha.empty()) << c.Apelido << " is not in the list";
                 EXPECT_EQ(linha.at("Total Parcelas"), c.TotalParcelas) << c.Apelido;
                 EXPECT_EQ(linha.at("Valor Parcela"), c.ValorParcela) << c.Apelido;
                 EXPECT_EQ(linha.at("Valor Entrada"), c.ValorEntrada) << c.Apelido;
                 EXPECT_EQ(linha.at("Data 1ª parcela"),
                           Texto(QDate::currentDate().addDays(c.DiasPrimeira).toString("dd/MM/yyyy")))
                     << c.Apelido;
                 // neither an expired plan nor two plans under one nickname
                 std::map<std::string, int> apelidos;
                 for (int r = 0; r < lista->model()->rowCount(); ++r)
                     ++apelidos[Texto(lista->model()->index(r, 0).data().toString())];
                 EXPECT_EQ(apelidos.count("C2020"), 0u);
                 for (const auto& [apelido, vezes] : apelidos)
                     EXPECT_EQ(vezes, 1) << apelido;
                 // Up to the top, then Down to the plan
                 const auto noPlano = [lista, c] {
                     return Texto(lista->model()->index(lista->currentIndex().row(), 0).data().toString()) == c.Apelido;
                 };
                 for (int i = 0; i < 60 && lista->currentIndex().row() > 0; ++i)
                     QTest::keyClick(lista, Qt::Key_Up);
                 for (int i = 0; i < 60 && !noPlano(); ++i)
                     QTest::keyClick(lista, Qt::Key_Down);
                 ASSERT_TRUE(noPlano()) << c.Apelido;
                 QTest::keyClick(lista, Qt::Key_Return);
             }});
        passos.push_back({nome + ": parcelas",
                          [&] { return semModal() && !Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); },
                          [&, c] {
                              Foto(std::string("parcelas-") + c.Foto);
                              EXPECT_EQ(Texto(Acha<QComboBox>(pedix, "cb_Plano")->currentText()), c.Apelido);
                              TDataSet& h = dmPedix().qr_Pedido;
                              TDataSet* p = Acha<TDbGrid>(pedix, "gd_Parcelas")->DataSet();
                              ASSERT_NE(p, nullptr);
                              std::vector<double> valores;
                              double soma = 0;
                              for (int r = 1; r <= p->RecordCount(); ++r)
                                  p->ReadRecord(r, [&] {
                                      valores.push_back(ArredondaValor(p->FieldByName("VLRPAR").AsFloat(), 2));
                                      soma += p->FieldByName("VLRPAR").AsFloat();
                                      if (r == 1) {
                                          EXPECT_EQ(p->FieldByName("DIAS").AsInteger(), c.DiasPrimeira) << c.Apelido;
                                      }
                                  });
                              EXPECT_EQ(valores, c.Pagamentos) << c.Apelido;
                              EXPECT_NEAR(soma, h.FieldByName("VLRTOT").AsFloat(), 0.001) << c.Apelido;
                              Clica(Acha(pedix, "btnOk"), "btnOk");
                          }});
        passos.push_back(
            {nome + ": gravado", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
             [&, c] {
                 Foto(std::string("gravado-") + c.Foto);
                 const std::string numero = Trim(dmPedix().qr_Pedido.FieldByName("NUMPED").AsString());
                 ASSERT_FALSE(numero.empty());
                 const std::string chave =
                     " WHERE codfil = '001' AND tipped = 'O' AND numped = lpad('" + numero + "', 8, '0')";
                 std::string esperado;
                 for (double v : c.Pagamentos)
                     esperado += (esperado.empty() ? "" : "\n") + Dinheiro(v);
                 EXPECT_EQ(Consulta("SELECT round(vlrpar, 2) FROM kv_por" + chave + " ORDER BY numpar"), esperado)
                     << c.Apelido;
                 EXPECT_EQ(Consulta("SELECT (SELECT round(sum(vlrpar), 2) FROM kv_por" + chave +
                                    ") = (SELECT round(vlrtot, 2) FROM kv_orc" + chave + ")"),
                           "t")
                     << c.Apelido;
             }});
    }
    TRoteiro roteiro(std::move(passos));
    // the customer's commercial agreements offered for an item when the plan changes: the salesperson keeps the
    // item's price
    RespondeAcordo(roteiro, "Cancelar");
    // the seller confirms the save with the password: nothing to authorise for the plan's own split
    ConfirmaSemAutorizacao(roteiro);
    roteiro.Inicia();
    (void)ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

// 358,00: three payments sharing it, the first at the plan's 30 days taking the remainder; cash at once. The entry
// plan (25 %, a surcharge of 2 %) charges its surcharge on what is neither promoted nor its entry and the promoted
// items (268,50: 5,37), pays the promoted 224,00 with its entry and splits the rest in three. The list computes
// every plan on the DAV as it stands under its plan (cash): the items marked promoted (208,00) and no planned entry
// of the DAV's own plan.
INSTANTIATE_TEST_SUITE_P(
    Planos, EstradaPlanos,
    ::testing::Values(TCasoPlano{"3X", "3x", "2", "119,33", "119,34", 30, {119.34, 119.33, 119.33}},
                      TCasoPlano{"3IG", "3ig", "2", "119,33", "119,34", 30, {119.34, 119.33, 119.33}},
                      TCasoPlano{"AVISTA", "avista", "0", "0,00", "358,00", 0, {358.00}},
                      TCasoPlano{"FLEX", "entrada", "3", "21,96", "299,28", 30, {314.83, 16.18, 16.18, 16.18}}),
    [](const ::testing::TestParamInfo<TCasoPlano>& i) { return std::string(i.param.Foto); });

} // namespace
