// The label options and the printer choice of the goods separation: a workstation without settings, the options
// stored however the dialog closed, labels refused without a format, and the program's own current printer.
#include "sales/followup/tests/SeparacaoTeste.h"

#include "platform/report/ReportPrinting.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/followup/KVFCfgSeparacaoMer.h"
#include "sales/followup/KVFSelecaoImp.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/ImpressoraPadrao.h"
#include "sales/foundation/KVDDB.h"
#include "sales/products/KVFETQPR.h"

#include <QCheckBox>
#include <QListWidget>
#include <QToolButton>

#include <filesystem>

namespace {

class SeparacaoEtiquetas : public korvel::test::SeparacaoBanco {
protected:
    void SetUp() override {
        SeparacaoBanco::SetUp();
        // the domain lists read through the program's main connection
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Exec("INSERT INTO TD_ETI (CODTAB, DESETI, ETIATI) VALUES (1, 'Gôndola', 'T'), (2, 'Antiga', 'F')");
        antes = ProvedorImpressoras();
    }
    void TearDown() override {
        ProvedorImpressoras() = antes;
        DefineImpressoraPadrao("");
        dmGeral().Db.Close();
        SeparacaoBanco::TearDown();
    }
    TProvedorImpressoras antes;
};

TEST_F(SeparacaoEtiquetas, OptionsAreKeptPerWorkstationHoweverTheDialogCloses) {
    std::filesystem::remove(ObtemArquivoIni());
    auto f = Tela();
    f->LeConfiguracaoEtiqueta(nullptr);
    EXPECT_FALSE(f->EtiquetasLigadas());
    EXPECT_FALSE(f->bt_imprime->isEnabled());
    {
        TIniFile ini(ObtemArquivoIni());
        EXPECT_TRUE(ini.ValueExists("Config", "CFG_SM_IMPRIME"));
        EXPECT_TRUE(ini.ValueExists("Config", "CFG_SM_FORMATO"));
    }
    // Esc after checking the box and choosing a format: stored all the same
    {
        TModalDialogScope escopo([](QDialog& d) {
            auto& c = dynamic_cast<TfrmCfgSeparacaoMer&>(d);
            EXPECT_FALSE(c.cb_Terminais->isChecked());
            c.cb_Terminais->setChecked(true);
            c.cbFormato->SetValue("1");
            return static_cast<int>(QDialog::Rejected);
        });
        f->bt_configuraClick();
    }
    EXPECT_TRUE(f->EtiquetasLigadas());
    EXPECT_EQ(f->FormatoEtiqueta(), "1");
    EXPECT_TRUE(f->bt_imprime->isEnabled());
    auto outra = Tela();
    outra->LeConfiguracaoEtiqueta(nullptr);
    EXPECT_TRUE(outra->EtiquetasLigadas());
    // "I" toggles the printer choice while labels are on
    Digita(*outra, "I");
    EXPECT_TRUE(outra->EscolheImpressora());
    EXPECT_TRUE(outra->bt_imprime->isChecked());
    // labels without a format: the dialog stays open with the message
    TfrmCfgSeparacaoMer d;
    d.CarregaFormatos();
    d.cb_Terminais->setChecked(true);
    d.cbFormato->SetValue("");
    d.sb_OkClick();
    EXPECT_EQ(d.result(), 0);
    ASSERT_FALSE(ambiente.Mensagens.empty());
    EXPECT_EQ(ambiente.Mensagens.back().Text, "Você deve selecionar um formato de Etiqueta");
    EXPECT_EQ(ambiente.Mensagens.back().Caption, "Aviso");
}

TEST_F(SeparacaoEtiquetas, ThePrinterChoiceBecomesTheProgramsCurrentPrinter) {
    ProvedorImpressoras() = {[] {
                                 return std::vector<std::string>{"Balcao", "Estoque"};
                             },
                             [] { return std::string("Estoque"); }};
    EXPECT_EQ(ImpressoraPadrao(), "Estoque");
    TfrmSelecaoImp d;
    d.show();
    ASSERT_EQ(d.cl_Impressoras->count(), 2);
    EXPECT_EQ(d.cl_Impressoras->item(0)->text().toStdString(), "1 - Balcao");
    EXPECT_EQ(d.cl_Impressoras->item(1)->checkState(), Qt::Checked);
    QTest::keyClick(&d, Qt::Key_1);
    EXPECT_EQ(d.cl_Impressoras->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(d.cl_Impressoras->item(1)->checkState(), Qt::Unchecked);
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ImpressoraPadrao(), "Balcao");
    // the system's own default is not touched
    EXPECT_EQ(ProvedorImpressoras().Padrao(), "Estoque");
    // no printer: an empty list, closing changes nothing
    ProvedorImpressoras() = {[] { return std::vector<std::string>{}; }, [] { return std::string(); }};
    DefineImpressoraPadrao("");
    EXPECT_EQ(ImpressoraPadrao(), "Nenhuma impressora Padrão foi detectada");
    TfrmSelecaoImp vazia;
    vazia.show();
    EXPECT_EQ(vazia.cl_Impressoras->count(), 0);
    vazia.accept();
    EXPECT_EQ(ImpressoraPadrao(), "Nenhuma impressora Padrão foi detectada");
}

TEST_F(SeparacaoEtiquetas, ACountPrintsItsLabelsOnALabelScreenOfItsOwn) {
    Exec("INSERT INTO TD_ETI (CODTAB, DESETI, ETIATI) VALUES (0, 'Padrão', 'T')");
    std::vector<TRenderedReport> impressos;
    std::vector<TPrintJob> trabalhos;
    TPrintJobObserverScope observador([&](const TRenderedReport& r, const TPrintJob& j) {
        impressos.push_back(r);
        trabalhos.push_back(j);
    });
    std::filesystem::remove(ObtemArquivoIni());
    auto f = Tela();
    f->LeConfiguracaoEtiqueta(nullptr);
    {
        TModalDialogScope escopo([](QDialog& d) {
            auto& c = dynamic_cast<TfrmCfgSeparacaoMer&>(d);
            c.cb_Terminais->setChecked(true);
            c.cbFormato->SetValue("0");
            return static_cast<int>(QDialog::Accepted);
        });
        f->bt_configuraClick();
    }
    ASSERT_TRUE(f->EtiquetasLigadas());
    EXPECT_EQ(f->FormatoEtiqueta(), "0");
    Carrega(*f, korvel::test::TDoc::Pedido, "001O00000174");
    ASSERT_TRUE(f->Carregado()) << Painel(*f);
    Digita(*f, "3XPS840");
    QApplication::processEvents();
    std::string mensagens;
    for (const auto& m : ambiente.Mensagens)
        mensagens += m.Text + " | ";
    ASSERT_EQ(impressos.size(), 1u) << mensagens << Painel(*f);
    EXPECT_FALSE(trabalhos[0].ShowDialog);
    ASSERT_EQ(impressos[0].PageCount(), 1);
    int referencias = 0;
    for (const TDrawOp& op : impressos[0].Pages[0].Ops)
        referencias += op.Text == "Referência:";
    EXPECT_EQ(referencias, 3);
    EXPECT_FALSE(f->EscolheImpressora());
    // a count below zero prints none
    Digita(*f, "-1XPS840");
    QApplication::processEvents();
    EXPECT_EQ(impressos.size(), 1u);
}

} // namespace
