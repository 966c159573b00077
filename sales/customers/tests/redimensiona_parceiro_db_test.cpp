// The partner screen's resize handlers over the demo customers: panels centred in their pages and the spouse
// panel placed beside the spouse code group.
#include "sales/customers/KVFPARCEIRO.h"

#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"

#include <QGroupBox>

namespace {

class RedimensionaParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
    }
    void TearDown() override {
        frm.reset();
        dm.reset();
        PesquisaBanco::TearDown();
    }
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

TEST_F(RedimensionaParceiroDb, PanelsAreCentredInTheirPages) {
    // the identification panel, both ways, in integer halves
    QWidget* pagina = frm->Pagina(pgIdentificacao);
    auto* painel = new QWidget(pagina);
    painel->setObjectName("Pnlident");
    painel->setGeometry(0, 0, 201, 101);
    pagina->resize(600, 400);
    frm->Ficha1Resize();
    EXPECT_EQ(painel->pos(), QPoint((pagina->width() - 201) / 2, (pagina->height() - 101) / 2));

    // the credit-bureau groups only across, each keeping its height
    QGroupBox* conjuge = frm->Controle<QGroupBox>("gbConjugeSPC");
    frm->Controle<QWidget>("pnSPC1")->resize(780, 300);
    conjuge->setGeometry(8, 8, 500, 120);
    frm->TelaSPCResize();
    EXPECT_EQ(conjuge->pos(), QPoint((frm->Controle<QWidget>("pnSPC1")->width() - 500) / 2, 8));
}

TEST_F(RedimensionaParceiroDb, TheSpousePanelSitsBesideTheCodeGroupWhenItShows) {
    for (const bool codigo : {true, false}) {
        frm->Controle<QGroupBox>("gb_CodConjuge")->setHidden(!codigo);
        frm->FormResize();
        EXPECT_EQ(frm->Controle<QWidget>("PnlConjuge")->x(), codigo ? 152 : 80) << codigo;
    }
}

} // namespace
