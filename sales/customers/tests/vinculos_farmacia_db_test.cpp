// The partner screen's pharmacy lists, linked partner, indicator and guarantor, billing form, cheque-limit switch
// and loyalty programme against the private cluster with the demo customers, offscreen.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/TreeComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFLCCID.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/ServicosParceiroTeste.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using korvel::test::TVigiaModal;

// Fixture that opens the partner form offscreen on a demo customer. The tests call the form's
// handlers directly, read the result in the widgets or in dm, and after GravaParceiro check the
// stored row with SQL.
class VinculosFarmaciaDb : public korvel::test::PesquisaBanco {
protected:
    // The base SetUp runs first because Exec already needs its database. Partner state lives in
    // globals (session, current partner, services), so each test starts by setting them and
    // TearDown puts them back.
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        // Permissions are numbered from 1 but the vector counts from 0, so permission 159 is
        // element 158.
        for (int n : {1, 2, 45, 152, 159})
            Sessao().Permissoes[n - 1] = true;
        DefineParceiroAtual("", "");
        korvel::test::ParceiroTeste().AtualizaSimulacao = [] {};
        korvel::test::ParceiroTeste().ParceiroDAV = [](const std::string&, const std::string&) {};
    }
    // The form goes before the data module whose pointer it was built with, and the base TearDown
    // runs last.
    void TearDown() override {
        frm.reset();
        dm.reset();
        korvel::test::LimpaServicosParceiro();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Loads a partner as a user would, by typing the code and leaving the field. The old form is
    // dropped first, because replacing dm would otherwise free the module it still points to.
    // Messages from the load are cleared so a test sees just those of its own steps. A reference
    // returned earlier dangles after the next call.
    TfrmParceiro& Carrega(const char* pCodigo) {
        frm.reset();
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        frm->EditCodigoExit();
        ambiente.Mensagens.clear();
        return *frm;
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    std::string Campo(const char* pCampo) { return dm->Clientes.FieldByName(pCampo).AsString(); }
    // Both pictures are brought to the same pixel format, since QImage equality also compares
    // formats.
    static QImage Imagem(const QIcon& pIcone) {
        return pIcone.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static QImage Desativada() {
        return QImage(":/vendalo/imagens/BTDESATIVA.png").convertToFormat(QImage::Format_ARGB32);
    }

    // Declared before frm, so that implicit destruction, which runs in reverse order, also frees
    // the form first.
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

// Partner 7001 starts with one disease and one drug. The steps build on each other: the row counts
// and the final SQL depend on what was posted, taken back or deleted before.
TEST_F(VinculosFarmaciaDb, DiseaseAndDrugCodesAreCheckedAndDuplicatesTakenBack) {
    TfrmParceiro& t = Carrega("7001");
    TDataSet& doe = dm->qrdoe;
    TDataSet& dru = dm->qrdru;
    ASSERT_EQ(doe.RecordCount(), 1);
    EXPECT_EQ(doe.FieldByName("DESCID").AsString(), "HIPERTENSÃO ESSENCIAL");

    // an unknown code is emptied and the code column keeps the current cell
    t.btIncluidoeClick();
    EXPECT_EQ(doe.State(), dsInsert);
    // The new row already carries the partner's key, padded on the left to six characters: 7001 is
    // held as two spaces and 7001.
    EXPECT_EQ(doe.FieldByName("CODCLI").AsString(), "  7001");
    // Another column is selected on purpose, so finding CODCID selected afterwards proves that the
    // exit handler moved it.
    t.Controle<TDbGrid>("grdoe")->SetSelectedField("DESCID");
    doe.FieldByName("CODCID").SetAsString("Z99");
    t.cddoeExit();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Código não existe!"});
    EXPECT_TRUE(doe.FieldByName("CODCID").IsNull());
    ASSERT_NE(t.Controle<TDbGrid>("grdoe")->SelectedField(), nullptr);
    EXPECT_EQ(UpperCase(t.Controle<TDbGrid>("grdoe")->SelectedField()->FieldName()), "CODCID");
    ambiente.Mensagens.clear();
    // The row is still being inserted after the refusal, so a valid code can be typed into it and
    // posted.
    doe.FieldByName("CODCID").SetAsString("E11");
    t.cddoeExit();
    EXPECT_EQ(doe.FieldByName("DESCID").AsString(), "Diabetes mellitus não insulino-dependente");
    doe.Post();
    EXPECT_EQ(doe.RecordCount(), 2);
    // the dialog button: the chosen disease fills a new row
    t.btIncluidoeClick();
    {
        // The watcher must exist before the dialog opens, because cddoeCustomDlg does not return
        // until the modal search is closed. Its action searches by the start of the description
        // and confirms.
        TVigiaModal<Tfrmlccid> escolhe({[](Tfrmlccid& d) {
            d.edInicia->setText("DIABETES MELLITUS NA");
            d.Pesquisa();
            d.Confirma();
        }});
        t.cddoeCustomDlg();
        EXPECT_EQ(escolhe.Vistos, 1);
    }
    EXPECT_EQ(doe.FieldByName("CODCID").AsString(), "O24");
    EXPECT_EQ(doe.FieldByName("DESCID").AsString(), "DIABETES MELLITUS NA GRAVIDEZ");
    doe.Post();
    EXPECT_EQ(doe.RecordCount(), 3);

    // the same drug twice goes back after its post
    t.btIncluidruClick();
    // Drug 3 is the one the partner already has. The exit handler still resolves its name; the
    // duplicate is noticed when the row is posted.
    dru.FieldByName("CODDRO").SetAsInteger(3);
    t.cddruExit();
    EXPECT_EQ(dru.FieldByName("DESDRO").AsString(), "LOSARTANA 50MG");
    dru.Post();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Remédios em Uso já existe! Será apagado."});
    EXPECT_EQ(dru.RecordCount(), 1);
    ambiente.Mensagens.clear();

    // "Exclui" on an empty list does nothing
    t.btExcluidruClick();
    EXPECT_EQ(dru.RecordCount(), 0);
    t.btExcluidruClick();
    EXPECT_EQ(dru.RecordCount(), 0);
    EXPECT_TRUE(ambiente.Mensagens.empty());

    ambiente.Respostas = {idYes, idYes, idYes};
    EXPECT_TRUE(t.GravaParceiro());
    // The codes are I10 from the demo data, E11 typed and O24 chosen in the dialog. Sorting inside
    // the aggregate keeps the text independent of row order.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODCID, ',' ORDER BY CODCID) FROM KV_DOE WHERE CODCLI = '  7001'"),
              "E11,I10,O24");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_DRU WHERE CODCLI = '  7001'"), "0");
}

// The steps share one form and one dialog counter, and their order matters: clearing the link is
// what makes grouped billing fail later.
TEST_F(VinculosFarmaciaDb, LinkedPartnerIndicatorAndGuarantorAreValidatedThroughTheSearches) {
    TfrmParceiro& t = Carrega("7001");
    EXPECT_EQ(t.Controle<QLineEdit>("edNomVin")->text(), "PAPELARIA CAPIXABA LTDA");
    EXPECT_EQ(t.Controle<QLineEdit>("edNomGui")->text(), "ROBERTO CARLOS");
    EXPECT_EQ(t.Controle<TMappedComboBox>("DBGLOBAL")->Value(), "I");
    // Without actions the watcher just cancels a dialog and counts it. The count runs through the
    // whole test: 0 for unchanged codes, 1 after the unknown code, and still 1 after the
    // guarantor.
    TVigiaModal<QDialog> cancela({});

    // leaving the code unchanged opens no search
    t.edCodVinExit();
    t.edCodguiExit();
    t.edFilVinExit();
    // Gives the event loop time to show a dialog that was merely queued; otherwise the zero could
    // be read too early.
    QTest::qWait(30);
    EXPECT_EQ(cancela.Vistos, 0);

    // a code the search cannot resolve, cancelled, clears the pair
    t.Controle<QLineEdit>("edCodVin")->setText("999999");
    t.edCodVinExit();
    EXPECT_EQ(cancela.Vistos, 1);
    EXPECT_TRUE(dm->Clientes.FieldByName("FILVIN").IsNull());
    EXPECT_TRUE(dm->Clientes.FieldByName("CODVIN").IsNull());
    EXPECT_TRUE(t.Controle<QLineEdit>("edNomVin")->text().isEmpty());
    EXPECT_TRUE(t.Controle<QLineEdit>("edCodVin")->text().isEmpty());
    EXPECT_EQ(t.Controle<TMappedComboBox>("edFilVin")->currentIndex(), -1);

    // grouped billing needs a link
    t.Controle<TMappedComboBox>("DBGLOBAL")->SetValue("G");
    // The handler is called by hand, so the box and the field are both set first to the state a
    // choice of "G" leaves.
    dm->Clientes.FieldByName("GLOBAL").SetAsString("G");
    t.DBGLOBALCloseUp();
    EXPECT_EQ(Textos(), std::vector<std::string>{
                            "Para utilizar essa opção, deve-se informar na guia Financeiro a opção Vinculado a."});
    EXPECT_EQ(ambiente.Mensagens.front().Caption, "Erro.");
    EXPECT_EQ(Campo("GLOBAL"), "I");
    EXPECT_EQ(t.Controle<TMappedComboBox>("DBGLOBAL")->currentText(), "Individual");
    ambiente.Mensagens.clear();

    // a key the search finds directly: no dialog, the name shown and the key stored
    t.Controle<TMappedComboBox>("cb_FilFia")->SetValue("001");
    t.Controle<QLineEdit>("cd_CodFia")->setText("7002");
    t.cd_CodFiaExit();
    EXPECT_EQ(cancela.Vistos, 1);
    EXPECT_EQ(t.Controle<QLineEdit>("ed_fiador")->text(), "PAPELARIA CAPIXABA LTDA");
    EXPECT_EQ(Campo("FILFIA"), "001");
    // The code typed as 7002 is stored padded to six characters, as the partner keys are.
    EXPECT_EQ(Campo("CODFIA"), "  7002");

    // unchecking "Não sujeito à restrição" empties the cheque limit
    EXPECT_EQ(dm->Clientes.FieldByName("LIMCHE").AsInteger(), 800);
    // A real click, unlike the direct handler calls above, also exercises the check box's own
    // signals. It starts checked, so one click leaves "F".
    QTest::mouseClick(t.Controle<QCheckBox>("DBNAODIV"), Qt::LeftButton);
    EXPECT_EQ(Campo("NAODIV"), "F");
    // The limit becomes null, not zero, and so the stored row shows "-" for it below.
    EXPECT_TRUE(dm->Clientes.FieldByName("LIMCHE").IsNull());
    EXPECT_TRUE(t.Controle<TDbEdit>("ed_limiteche")->text().isEmpty());
    EXPECT_EQ(ControlColor(t.Controle<TDbEdit>("ed_limiteche")), clBtnFace);

    ambiente.Respostas = {idYes, idYes, idYes};
    EXPECT_TRUE(t.GravaParceiro());
    // One string checks the whole row: "--" for the two null link columns, then the guarantor's
    // branch and padded code, then "I", "F" and "-" for billing, switch and limit. The guarantor
    // columns have no COALESCE, so a null there would make the whole result null.
    EXPECT_EQ(Valor("SELECT COALESCE(FILVIN, '-') || COALESCE(CODVIN, '-') || '|' || FILFIA || CODFIA || '|' || "
                    "GLOBAL || NAODIV || COALESCE(TO_CHAR(LIMCHE), '-') FROM KV_CLI WHERE CODCLI = '  7001'"),
              "--|001  7002|IF-");
}

TEST_F(VinculosFarmaciaDb, LoyaltyProgrammesShowTheirPicturesCutToSixteenPixels) {
    // without the public folder: the built-in picture everywhere and the red memo
    TfrmParceiro& t = Carrega("7001");
    std::vector<TTreeComboNode*> nos = t.Controle<TTreeComboBox>("fcTreeCombo")->Nodes();
    ASSERT_EQ(nos.size(), 2u);
    EXPECT_EQ(nos[0]->text(0), "CLIENTE OURO");
    EXPECT_EQ(nos[1]->text(0), "CLIENTE PRATA");
    for (TTreeComboNode* n : nos)
        EXPECT_EQ(Imagem(n->icon(0)), Desativada());
    EXPECT_EQ(t.Controle<QPlainTextEdit>("MemoFidelizacao")->toPlainText(), "Caminho das imagens não encontrado: ");
    EXPECT_EQ(t.Controle<QPlainTextEdit>("MemoFidelizacao")->palette().color(QPalette::Text), QColor(Qt::red));
    // The partner starts on the second programme, so choosing the first one later is a real
    // change, from 2,5 to 5.
    EXPECT_EQ(t.Controle<TTreeComboBox>("fcTreeCombo")->Text(), "CLIENTE PRATA");
    EXPECT_EQ(t.Controle<QLineEdit>("edPERFID")->text(), "2,5");

    // a 32 x 32 picture for the first programme, none for the second
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Red follows x and green follows y, so each pixel is unique and a shrunken picture could not
    // pass for the cut corner. The largest value is 31 * 8 = 248, within a colour byte.
    QImage grande(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            grande.setPixel(x, y, qRgba(x * 8, y * 8, (x + y) * 4, 255));
    ASSERT_TRUE(grande.save(pasta.filePath("fidelidade_ouro.png")));
    Exec("UPDATE KV_CFG SET PATH_ARQUIVOS = '" + pasta.path().toStdString() + "'");
    // The folder is picked up by loading again. This destroys the first form, so t and the old
    // nodes must not be used from here on; the code goes through frm and fetches nos again.
    Carrega("7001");
    nos = frm->Controle<TTreeComboBox>("fcTreeCombo")->Nodes();
    ASSERT_EQ(nos.size(), 2u);
    EXPECT_EQ(Imagem(nos[0]->icon(0)), grande.copy(0, 0, 16, 16));
    EXPECT_EQ(Imagem(nos[1]->icon(0)), Desativada());
    EXPECT_EQ(frm->Controle<QPlainTextEdit>("MemoFidelizacao")->toPlainText().toStdString(),
              "Caminho das imagens: " + pasta.path().toStdString());
    EXPECT_EQ(frm->Controle<QPlainTextEdit>("MemoFidelizacao")->palette().color(QPalette::Text), QColor(Qt::black));

    // a chosen programme is stored by its code; a description of none leaves it
    frm->Controle<TTreeComboBox>("fcTreeCombo")->SetSelectedNode(nos[0]);
    EXPECT_EQ(dm->Clientes.FieldByName("CODFID").AsInteger(), 1);
    EXPECT_EQ(frm->Controle<QLineEdit>("edPERFID")->text(), "5");
    // No node has this description, so the handler must keep code 1 rather than clear it, and the
    // save then stores 1.
    frm->fcTreeComboChange("NENHUM");
    EXPECT_EQ(dm->Clientes.FieldByName("CODFID").AsInteger(), 1);
    ambiente.Respostas = {idYes, idYes, idYes};
    EXPECT_TRUE(frm->GravaParceiro());
    EXPECT_EQ(Valor("SELECT CODFID FROM KV_CLI WHERE CODCLI = '  7001'"), "1");
}

} // namespace
