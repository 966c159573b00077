// The salesperson's road through a plan that keeps the table's prices: a pre-sale of the putty, the sandpaper and
// the tape (found by the grade search), two quantities changed and the tape's price typed below its table's,
// then the plan with an entry and three payments chosen. The plan puts the tape back at its price and splits the
// DAV in four payments a month apart; a second pre-sale, its prices untouched, finds every plan with an entry in
// the list with its own payments. Five of the tape, and no putty on the second: a promoted part above what is left
// after the planned entry is paid in the entry whole, by the plan's rule.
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

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace korvel::test::estrada;

class EstradaPlanoPrecoFixo : public TEstradaDav {
protected:
    EstradaPlanoPrecoFixo() : TEstradaDav("road-plan-fixed-price") {}

    // The grid row of the live item of pReferencia; -1 when there is none.
    static int LinhaViva(QWidget* pPedix, const std::string& pReferencia) {
        TDataSet* itens = Itens(pPedix);
        int linha = -1;
        for (int r = 1; itens && r <= itens->RecordCount(); ++r)
            itens->ReadRecord(r, [&] {
                if (Trim(itens->FieldByName("REFPRO").AsString()) == pReferencia &&
                    itens->FieldByName("FLGEST").AsString() != "C")
                    linha = r - 1;
            });
        return linha;
    }

    static double PrecoUnitario(QWidget* pPedix, const std::string& pReferencia) {
        TDataSet* itens = Itens(pPedix);
        double preco = -1;
        for (int r = 1; itens && itens->State() == dsBrowse && r <= itens->RecordCount(); ++r)
            itens->ReadRecord(r, [&] {
                if (Trim(itens->FieldByName("REFPRO").AsString()) == pReferencia &&
                    itens->FieldByName("FLGEST").AsString() != "C")
                    preco = itens->FieldByName("VLRITE").AsFloat();
            });
        return preco;
    }

    // The cells of the open plan list, row by nickname, column by title.
    static std::map<std::string, std::map<std::string, std::string>> Lista(QAbstractItemView* pLista) {
        std::map<std::string, std::map<std::string, std::string>> linhas;
        QAbstractItemModel* m = pLista->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            auto& celulas = linhas[Texto(m->index(r, 0).data().toString())];
            for (int c = 0; c < m->columnCount(); ++c)
                celulas[Texto(m->headerData(c, Qt::Horizontal).toString())] = Texto(m->index(r, c).data().toString());
        }
        return linhas;
    }

    // The plan of nickname pApelido taken in the open list with the keyboard: Up to the top, then Down to it.
    static void EscolhePlano(QAbstractItemView* pLista, const std::string& pApelido) {
        const auto noPlano = [pLista, pApelido] {
            return Texto(pLista->model()->index(pLista->currentIndex().row(), 0).data().toString()) == pApelido;
        };
        for (int i = 0; i < 60 && pLista->currentIndex().row() > 0; ++i)
            QTest::keyClick(pLista, Qt::Key_Up);
        for (int i = 0; i < 60 && !noPlano(); ++i)
            QTest::keyClick(pLista, Qt::Key_Down);
        ASSERT_TRUE(noPlano()) << pApelido;
        QTest::keyClick(pLista, Qt::Key_Return);
    }

    // The entry plans of the list with the number of payments after the entry each shows for the DAV: the plan's
    // own (PARIDE less the entry).
    static void ConfereListaEntradas(QAbstractItemView* pLista, const char* pOnde) {
        const auto linhas = Lista(pLista);
        for (const char* apelido : {"E+3", "1+4A", "FLEX"})
            ASSERT_TRUE(linhas.count(apelido)) << pOnde << ": " << apelido << " is not in the list";
        EXPECT_EQ(linhas.at("E+3").at("Total Parcelas"), "3") << pOnde;
        EXPECT_EQ(linhas.at("1+4A").at("Total Parcelas"), "4") << pOnde;
        EXPECT_EQ(linhas.at("FLEX").at("Total Parcelas"), "3") << pOnde;
        EXPECT_EQ(linhas.at("3X").at("Total Parcelas"), "2") << pOnde;
    }

    // The header and the instalments grid of a DAV under E+3: the entry and three payments, the first at the
    // plan's 30 days, the next a month apart, paying the DAV's total.
    void ConfereQuatroParcelas(QWidget* pPedix, const char* pOnde) {
        TDataSet& h = dmPedix().qr_Pedido;
        EXPECT_EQ(Texto(Acha<QComboBox>(pPedix, "cb_Plano")->currentText()), "E+3") << pOnde;
        EXPECT_EQ(h.FieldByName("QTDPAR").AsInteger(), 3) << pOnde;
        EXPECT_FALSE(h.FieldByName("DATSEG").IsNull()) << pOnde;
        const double total = h.FieldByName("VLRTOT").AsFloat();
        EXPECT_LT(h.FieldByName("SINAL").AsFloat(), total) << pOnde;
        TDataSet* p = Acha<TDbGrid>(pPedix, "gd_Parcelas")->DataSet();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->RecordCount(), 4) << pOnde;
        const QDate primeira = QDate::currentDate().addDays(30);
        double soma = 0;
        for (int r = 1; r <= p->RecordCount(); ++r)
            p->ReadRecord(r, [&] {
                soma += p->FieldByName("VLRPAR").AsFloat();
                const TDateTime v = p->FieldByName("DATVEN").AsDateTime();
                int a = 0, m = 0, d = 0;
                DecodeDate(v, a, m, d);
                const QDate vencimento(a, m, d);
                EXPECT_EQ(vencimento, primeira.addMonths(r - 1)) << pOnde << ": payment " << r;
            });
        EXPECT_NEAR(soma, total, 0.001) << pOnde;
    }
};

TEST_F(EstradaPlanoPrecoFixo, TheFixedPricePlanRestoresAPriceAndSplitsThePreSaleInFourPayments) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* pedix = nullptr;
    const auto grade = [&pedix] { return Acha<TDbGrid>(pedix, "gd_Item"); };
    const auto listaAberta = [&] { return semModal() && Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); };
    const auto listaFechada = [&] { return semModal() && !Acha<QComboBox>(pedix, "cb_Plano")->view()->isVisible(); };
    const auto lista = [&pedix] { return Acha<QComboBox>(pedix, "cb_Plano")->view(); };
    const auto mensagem = [this](const std::string& pTexto) {
        const std::vector<std::string> m = Mensagens();
        return std::find(m.begin(), m.end(), pTexto) != m.end();
    };
    // A new pre-sale's first two items, by their references.
    const auto novaPreVenda = [&](const std::string& pNome, const char* pPrimeiro,
                                  const char* pSegundo) -> std::vector<TPasso> {
        return {
            {pNome + ": tipo", [&] { return semModal() && Acha(pedix, "BtnNovo")->isEnabled(); },
             [&] {
                 auto* tipo = Acha<QComboBox>(pedix, "cbTipOrc");
                 Clica(tipo, "cbTipOrc");
                 QTest::keyClicks(QApplication::focusWidget(), "P");
                 Tecla(Qt::Key_Return);
                 EXPECT_EQ(Texto(tipo->currentText()), "Pré-Venda");
                 Clica(Acha(pedix, "BtnNovo"), "BtnNovo");
             }},
            {pNome + ": nova", [&] { return semModal() && Acha(pedix, "BtnDesfaz")->isEnabled(); },
             [&, pPrimeiro] {
                 Digita(Acha(pedix, "edReferencia"), "edReferencia", pPrimeiro);
                 Tecla(Qt::Key_Return);
             }},
            {pNome + ": item 1", [&] { return semModal() && Itens(pedix) && Itens(pedix)->RecordCount() == 1; },
             [&, pSegundo] {
                 Digita(Acha(pedix, "edReferencia"), "edReferencia", pSegundo);
                 Tecla(Qt::Key_Return);
             }},
        };
    };

    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    std::vector<TPasso> estrada = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("DAV/Pré-Venda"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela do DAV", [&] { return semModal() && (pedix = Pedix()) != nullptr; }, [] {}},
    };
    for (TPasso& p : novaPreVenda("primeira", "MC25", "LX120"))
        estrada.push_back(std::move(p));
    std::vector<TPasso> primeira = {
        {"primeira: item 2", [&] { return semModal() && Itens(pedix)->RecordCount() == 2; },
         [&] {
             Clica(Acha(pedix, "edReferencia"), "edReferencia");
             Tecla(Qt::Key_F4);
         }},
        {"pesquisa grade", [] { return ModalDe("frmAchaGra"); },
         [&] {
             Digita(Acha(QApplication::activeModalWidget(), "edGradeInicia"), "edGradeInicia", "FITA CREPE");
             Tecla(Qt::Key_F4);
         }},
        {"grade achada",
         [] {
             auto* g = ModalDe("frmAchaGra") ? Acha<TDbGrid>(QApplication::activeModalWidget(), "GridItens") : nullptr;
             return g && g->DataSet() && g->DataSet()->Active() && g->DataSet()->RecordCount() > 0;
         },
         [&] {
             auto* g = Acha<TDbGrid>(QApplication::activeModalWidget(), "GridItens");
             TDataSet& d = *g->DataSet();
             int linha = -1;
             for (int r = 1; r <= d.RecordCount(); ++r)
                 d.ReadRecord(r, [&] {
                     if (Trim(d.FieldByName("REFPRO").AsString()) == "FC-G")
                         linha = r - 1;
                 });
             ASSERT_GE(linha, 0) << "the large tape is not in the grade search";
             ClicaCelula(g, linha, "Selecionar");
             Foto("grade-fita");
             Tecla(Qt::Key_F12);
         }},
        // the pre-sale's quantity rule: each line changed is cancelled and made again with its quantity
        {"primeira: item 3", [&] { return semModal() && Itens(pedix)->RecordCount() == 3; },
         [&] {
             EXPECT_GE(LinhaViva(pedix, "FC-G"), 0);
             ambiente_->Respostas = {idYes};
             DigitaCelula(grade(), LinhaViva(pedix, "LX120"), "Qtde.", "2");
         }},
        {"lixa trocada", [&] { return semModal() && Itens(pedix)->RecordCount() == 4; },
         [&] {
             ambiente_->Respostas = {idYes};
             DigitaCelula(grade(), LinhaViva(pedix, "FC-G"), "Qtde.", "5");
         }},
        {"fita trocada", [&] { return semModal() && Itens(pedix)->RecordCount() == 5; },
         [&] {
             Foto("quantidades");
             EXPECT_NEAR(PrecoUnitario(pedix, "FC-G"), 9.0, 0.001);
             ambiente_->Mensagens.clear();
             // below the table's price, beyond the discount allowed: the salesperson accepts it
             ambiente_->Respostas = {idYes};
             DigitaCelula(grade(), LinhaViva(pedix, "FC-G"), "Preço Unitário", "8,00");
         }},
        {"preço digitado", [&] { return semModal() && std::abs(PrecoUnitario(pedix, "FC-G") - 8.0) < 0.001; },
         [&] {
             Foto("preco-digitado");
             const std::vector<std::string> m = Mensagens();
             EXPECT_TRUE(std::any_of(m.begin(), m.end(), [](const std::string& t) {
                 return t.rfind("Desconto maior que o máximo permitido", 0) == 0;
             }));
             ambiente_->Mensagens.clear();
             ClicaAba(pedix, "FichaParcelas");
             Clica(Acha(pedix, "cb_Plano"), "cb_Plano");
         }},
        {"primeira: lista", listaAberta,
         [&] {
             Foto("primeira-lista");
             EscolhePlano(lista(), "E+3");
         }},
        {"primeira: E+3", listaFechada,
         [&] {
             Foto("primeira-parcelas");
             EXPECT_TRUE(mensagem(
                 "Este plano não aceita mudanças no preço, os valores foram alterados para seus preços originais."));
             ambiente_->Mensagens.clear();
             EXPECT_NEAR(PrecoUnitario(pedix, "FC-G"), 9.0, 0.001);
             ConfereQuatroParcelas(pedix, "first pre-sale");
             Clica(Acha(pedix, "cb_Plano"), "cb_Plano");
         }},
        {"primeira: lista outra vez", listaAberta,
         [&] {
             Foto("primeira-lista-outra-vez");
             ConfereListaEntradas(lista(), "first pre-sale");
             QTest::keyClick(lista(), Qt::Key_Escape);
         }},
        // given up, and a new pre-sale whose prices stay the table's
        {"primeira: fechada a lista", listaFechada,
         [&] {
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        {"primeira desfeita", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] { ambiente_->Mensagens.clear(); }},
    };
    for (TPasso& p : primeira)
        estrada.push_back(std::move(p));
    for (TPasso& p : novaPreVenda("segunda", "LX120", "FC-G"))
        estrada.push_back(std::move(p));
    std::vector<TPasso> segunda = {
        {"segunda: item 2", [&] { return semModal() && Itens(pedix)->RecordCount() == 2; },
         [&] {
             ClicaAba(pedix, "FichaParcelas");
             Clica(Acha(pedix, "cb_Plano"), "cb_Plano");
         }},
        {"segunda: lista", listaAberta,
         [&] {
             Foto("segunda-lista");
             ConfereListaEntradas(lista(), "second pre-sale");
             EscolhePlano(lista(), "E+3");
         }},
        {"segunda: E+3", listaFechada,
         [&] {
             Foto("segunda-parcelas");
             ConfereQuatroParcelas(pedix, "second pre-sale");
             ambiente_->Respostas = {idYes};
             Clica(Acha(pedix, "BtnDesfaz"), "BtnDesfaz");
         }},
        {"segunda desfeita", [&] { return semModal() && !Acha(pedix, "BtnDesfaz")->isEnabled(); },
         [&] { ambiente_->Mensagens.clear(); }},
    };
    for (TPasso& p : segunda)
        estrada.push_back(std::move(p));
    passos.insert(passos.end(), estrada.begin(), estrada.end());
    TRoteiro roteiro(std::move(passos));
    // the customer's agreements offered for an item: the salesperson keeps the item's price
    RespondeAcordo(roteiro, "Cancelar");
    roteiro.Inicia();
    (void)ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
