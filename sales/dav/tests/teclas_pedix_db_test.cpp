// The shortcut help over the DAV screen as the main window's active child: the page of the DAV screen, with the
// pharmacy tab exactly when the screen's pharmacy panel shows.
#include "sales/dav/KVFPEDIX.h"

#include "platform/testsupport/PgTestDatabase.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Uteclas.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

TEST(TeclasPedix, ThePharmacyTabFollowsTheDavScreensPanel) {
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    AbreBancosPedix(db, frm);
    TSessao& s = Sessao();
    s.FilialAtual = "001";
    s.OperacoesDisponiveis = "O,S,P,";
    frm.LeIniFile();
    frm.AtualizaMenuPreferencias();
    frm.MontaMenuColunas();
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    RegistraTelaPedix();
    auto* pedix = dynamic_cast<TfrmPedix*>(CriaFormulario("TfrmPedix").Janela());
    ASSERT_NE(pedix, nullptr);
    QMdiSubWindow* sub = frm.Area->addSubWindow(pedix);
    frm.resize(1000, 700);
    frm.show();
    sub->show();
    frm.Area->setActiveSubWindow(sub);
    QApplication::processEvents();

    for (bool farmacia : {true, false}) {
        pedix->HabilitaFarmacia(farmacia);
        TFormTeclas teclas;
        teclas.SelecionaPagina("Grade");
        teclas.FormShow();
        EXPECT_FALSE(teclas.nbteclas->isHidden());
        EXPECT_EQ(teclas.PaginaAtual(), "Pedidos");
        EXPECT_EQ(teclas.pcOrca->isTabVisible(3), farmacia);
        EXPECT_EQ(teclas.pcOrca->tabText(3).toStdString(), "Farmácias e Drogarias");
    }
    // the screen goes before the main window that holds it
    LimpaRegistroFormularios();
    dmGeral().Db.Close();
}

} // namespace
