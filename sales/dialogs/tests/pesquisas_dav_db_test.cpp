// The look-up dialogs of the DAV screen on the private cluster, offscreen, the dialogs answered through the modal
// hook: commercial agreements, gift lists, vehicles, equipment and CNAE codes.
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/TreeComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dialogs/KVFLCDXC.h"
#include "sales/dialogs/KVFLCEQP.h"
#include "sales/dialogs/KVFLCLIS.h"
#include "sales/dialogs/KVFLCNAE.h"
#include "sales/dialogs/KVFLCVEI.h"
#include "sales/dialogs/tests/DialogosTesteBanco.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::TAmbienteShell;
using TTextos = std::vector<std::string>;

void SalvaTela(QWidget& pTela, const char* pNome) {
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(pTela.grab().toImage().save(QString::fromStdString((pasta / pNome).string())));
}

// The values of one column over every row of the dataset.
std::vector<std::string> Coluna(TDataSet& d, const char* pCampo) {
    std::vector<std::string> v;
    if (!d.Active())
        return v;
    // Remembers the current row and returns to it after the scan, so reading a column does not
    // disturb the dialog's selection. An empty dataset has no row to return to, hence the test for
    // a number above 0.
    const int atual = d.RecNo();
    for (d.First(); !d.Eof(); d.Next())
        v.push_back(d.FieldByName(pCampo).AsString());
    if (atual > 0)
        d.SetRecNo(atual);
    return v;
}

class PesquisasDav : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::AbreBancosDialogos(db, frm,
                                         {"carrega_demo_vendalo", "carrega_demo_dav", "carrega_demo_dav_dialogos"});
        // The nickname becomes part of the section name under which grid layouts are saved, so it
        // is fixed to make that name predictable.
        Sessao().UsuarioApelido = "TESTE";
        korvel::test::PesquisaTeste().Apelido = [] { return std::string("TESTE"); };
        // The image list is shared, so it is cleared before six plain squares are added; otherwise
        // every test would append another six and the indexes would no longer be 0 to 5.
        TImageList& imagens = ImagensFormularios16();
        imagens.Clear();
        for (int i = 0; i <= 5; ++i) {
            QPixmap p(16, 16);
            p.fill(QColor::fromHsv(i * 60, 200, 220));
            imagens.Add(p);
        }
        // Replaces the customer search with one that opens no window: it records the kind asked
        // for and succeeds only when branch and code are both given, leaving them unchanged. The
        // previous handler is kept and put back in TearDown.
        anterior_ =
            DefineBuscaParceiro([this](TTipoBuscaParceiro pTipo, std::string& FilCli, std::string& CodCli, bool) {
                Buscas.push_back(pTipo);
                if (FilCli.empty() || CodCli.empty())
                    return false;
                return true;
            });
    }
    void TearDown() override {
        DefineBuscaParceiro(std::move(anterior_));
        // The current customer is shared state that the equipment dialog reads on opening, so a
        // value left here would fix the customer in the next test.
        DefineParceiroAtual("", "");
        LimpaRegistroFormularios();
        korvel::test::LimpaPesquisaTeste();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    TTextos Textos() const {
        TTextos t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    std::vector<TTipoBuscaParceiro> Buscas;

private:
    TBuscaParceiro anterior_;
};

// --- commercial agreements

struct TResultadoAcordo {
    // Values seen in these tests: 1 an agreement was taken, 2 the dialog was cancelled, 3 the
    // customer or sale value was not acceptable, 5 no agreement applies.
    int Resultado = 0;
    std::string Tipo;
    Currency Acordo;
    std::string FilPgt, CodPgt;
};

// Searches with a fixed product, so that only the customer, the sale value and the DAV's payment
// plan vary between cases.
TResultadoAcordo Busca(const std::string& pCliente, Currency pValor, const std::string& pFilPgt = "",
                       const std::string& pCodPgt = "") {
    TResultadoAcordo r;
    // The outputs start with 'x' and 9, values no agreement here has, so a test can tell an output
    // that was cleared from one that was never touched.
    r.Tipo = "x";
    r.FilPgt = r.CodPgt = "x";
    r.Acordo = Currency(9);
    r.Resultado = frmAchaAcordoComercial().BuscaAcordo("001", pCliente, "TA18-BR", "Tinta Acrílica 18L", "Branca",
                                                       pValor, "001", "000010", "01", "18L", "", "", "", "", "001",
                                                       pFilPgt, pCodPgt, r.Tipo, r.Acordo, r.FilPgt, r.CodPgt);
    return r;
}

TEST_F(PesquisasDav, AgreementOneTakenTwoOfferedCancelAndMissingCustomer) {
    // Counts how often the dialog opens; a single or missing agreement has to be settled without
    // it, so the count matters as much as the result.
    int exibidos = 0;
    std::vector<std::string> oferecidos;
    bool confirma = true;
    TModalDialogScope escopo([&](QDialog& d) {
        ++exibidos;
        auto& f = dynamic_cast<TfrmAchaAcordoComercial&>(d);
        TDataSet& q = *f.gdDXC->DataSet();
        oferecidos = Coluna(q, "TIPACO");
        EXPECT_EQ(f.edReferencia->text().toStdString(), "TA18-BR");
        EXPECT_FALSE(f.pnTop->isHidden());
        // Moves off the first row before confirming, so that returning the first agreement by
        // default would be noticed.
        q.Last();
        SalvaTela(f, "acordo_comercial.png");
        confirma ? f.btOk->click() : f.btCancela->click();
        return f.result();
    });

    // three agreements of the customer, their numbers out of their stored order (as copied from another store):
    // the list in the order of their numbers, whichever way the server reads the table, the last row confirmed
    Exec("DELETE FROM KV_DESXCLI WHERE FILCLI = '001' AND CODCLI = '000100'");
    // Stored as 102, 101, 103 with kinds V, P, F. By number that makes P, V, F, so the last row
    // confirmed in the hook is F.
    Exec("INSERT INTO KV_DESXCLI (SEQUEN, FILCLI, CODCLI, TIPACO, ACORDO, VLRVEN) VALUES "
         "(102, '001', '000100', 'V', -5, 0), (101, '001', '000100', 'P', -3, 0), (103, '001', '000100', 'F', 80, 0)");
    TResultadoAcordo r = Busca("000100", Currency(100));
    EXPECT_EQ(exibidos, 1);
    EXPECT_EQ(oferecidos, (TTextos{"P", "V", "F"}));
    EXPECT_EQ(r.Resultado, 1);
    EXPECT_EQ(r.Tipo, oferecidos.back());
    // The agreement has no payment plan, so both plan outputs must come back empty and not keep
    // their 'x'.
    EXPECT_TRUE(r.FilPgt.empty() && r.CodPgt.empty());

    confirma = false;
    r = Busca("000100", Currency(100));
    EXPECT_EQ(r.Resultado, 2);
    EXPECT_TRUE(r.Tipo.empty());
    // Cancelling clears the kind and sets the amount to zero, so the caller cannot go on with a
    // stale agreement.
    EXPECT_EQ(r.Acordo, Currency());

    // one agreement: taken without the dialog, with its plan
    Exec("DELETE FROM KV_DESXCLI");
    // A least sale value of 50 is set: a sale of 100 qualifies, while the later one of 40 does not
    // and gives 5.
    Exec("INSERT INTO KV_DESXCLI (FILCLI, CODCLI, TIPACO, ACORDO, VLRVEN, FILPGT, CODPGT) "
         "VALUES ('001', '000100', 'V', -5, 50, '001', '000002')");
    r = Busca("000100", Currency(100));
    // The count is still 2 from the earlier calls, so this single agreement was taken without a
    // window.
    EXPECT_EQ(exibidos, 2);
    EXPECT_EQ(r.Resultado, 1);
    EXPECT_EQ(r.Tipo, "V");
    EXPECT_EQ(r.Acordo, Currency(-5));
    EXPECT_EQ(r.FilPgt + r.CodPgt, "001000002");
    // below the agreement's least sale value: none applies
    EXPECT_EQ(Busca("000100", Currency(40)).Resultado, 5);

    // a blank customer and a negative sale value
    EXPECT_TRUE(ambiente.Mensagens.empty());
    // A code made only of blanks counts as missing, just like an empty one.
    r = Busca("   ", Currency(100));
    EXPECT_EQ(r.Resultado, 3);
    EXPECT_TRUE(r.Tipo.empty() && r.FilPgt.empty());
    // Only values below zero are refused; the next test shows that a sale value of 0 is accepted.
    EXPECT_EQ(Busca("000100", Currency(-1)).Resultado, 3);
    EXPECT_EQ(Textos(), (TTextos{"Cliente não Informado.", "Valor de Venda não Informado."}));
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");
    EXPECT_EQ(ambiente.Mensagens[0].Icon, miWarning);
    EXPECT_EQ(exibidos, 2);
    EXPECT_FALSE(dmAchaAcordoComercial().qrDXC.Active());
}

TEST_F(PesquisasDav, AgreementConditionsOnKindAmountValidityAndPlan) {
    struct TCaso {
        const char* Nome;
        const char* Tipo;
        const char* Acordo;
        const char* Validade; // SQL
        const char* FilPgt;
        const char* CodPgt;
        const char* PlanoDav; // code of the DAV's plan of branch 001, "" without plan
        int Resultado;
    };
    // Every case is tried with a sale value of 100. A discount of 100 or more would leave nothing
    // to pay and gives 5, while 99.99 leaves 0.01 and is taken. The validity with a time of 10:00
    // checks that an agreement holds for the whole of its last day, whatever hour the test runs. A
    // plan restricts an agreement only when the DAV itself has a plan.
    const TCaso casos[] = {
        {"discount reaching the sale value", "V", "-100", "NULL", nullptr, nullptr, "", 5},
        {"discount above the sale value", "V", "-150", "NULL", nullptr, nullptr, "", 5},
        {"discount below the sale value", "V", "-99.99", "NULL", nullptr, nullptr, "", 1},
        {"surcharge of any amount", "V", "500", "NULL", nullptr, nullptr, "", 1},
        {"fixed price", "F", "80", "NULL", nullptr, nullptr, "", 1},
        {"fixed price of zero", "F", "0", "NULL", nullptr, nullptr, "", 5},
        {"percentage of zero", "P", "0", "NULL", nullptr, nullptr, "", 5},
        {"valid until today", "P", "-2", "CURRENT_DATE + TIME '10:00'", nullptr, nullptr, "", 1},
        {"expired yesterday", "P", "-2", "CURRENT_DATE - 1", nullptr, nullptr, "", 5},
        {"another plan, the DAV with a plan", "P", "-2", "NULL", "001", "000002", "000001", 5},
        {"the DAV's own plan", "P", "-2", "NULL", "001", "000001", "000001", 1},
        {"any plan's, the DAV without plan", "P", "-2", "NULL", "001", "000002", "", 1},
        {"an agreement of every plan", "P", "-2", "NULL", nullptr, nullptr, "000001", 1},
    };
    int exibidos = 0;
    TModalDialogScope escopo([&](QDialog&) {
        ++exibidos;
        return int(QDialog::Rejected);
    });
    for (const TCaso& c : casos) {
        // Exactly one agreement exists per case, so the search ends in 1 or 5 and the dialog
        // should not appear.
        Exec("DELETE FROM KV_DESXCLI");
        // Quotes a value or writes a bare NULL, since a quoted 'NULL' would be stored as text.
        const auto texto = [](const char* v) { return v ? std::string("'") + v + "'" : std::string("NULL"); };
        Exec(std::string("INSERT INTO KV_DESXCLI (FILCLI, CODCLI, TIPACO, ACORDO, VLRVEN, DATVAL, FILPGT, CODPGT) "
                         "VALUES ('001', '000100', '") +
             c.Tipo + "', " + c.Acordo + ", 0, " + c.Validade + ", " + texto(c.FilPgt) + ", " + texto(c.CodPgt) + ")");
        const std::string plano = c.PlanoDav;
        const TResultadoAcordo r = Busca("000100", Currency(100), plano.empty() ? "" : "001", plano);
        EXPECT_EQ(r.Resultado, c.Resultado) << c.Nome;
    }
    // a sale value of 0 is accepted
    EXPECT_EQ(Busca("000100", Currency()).Resultado, 1);
    EXPECT_EQ(exibidos, 0);
}

// --- gift lists

TEST_F(PesquisasDav, GiftListCriteriaExcessQuantityAndLayout) {
    TfrmAchaLis& f = frmAchaLis();
    TdmAchaLis& dm = dmAchaLis();
    std::function<void(TfrmAchaLis&)> acao;
    // Shows the dialog for real before acting, because the actions read visibility and column
    // widths. If an action leaves it open it is rejected here, so the call under test can return.
    TModalDialogScope escopo([&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        acao(dynamic_cast<TfrmAchaLis&>(d));
        if (d.isVisible())
            d.reject();
        return d.result();
    });
    TStringList lista;

    // no criterion: refused
    acao = [&](TfrmAchaLis& d) { d.btPesquisarClick(); };
    // The action only presses search. The dialog stays open after the refusal, is rejected by the
    // hook, and the call returns false.
    EXPECT_FALSE(f.SelecionaItensLista(lista, "1"));
    EXPECT_EQ(Textos(), TTextos{"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"});
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");
    ambiente.Mensagens.clear();

    // the open lists of the customer; a quantity above the balance is asked about and No keeps the other items
    int largura = 0, padrao = 0, umCaractere = 0;
    acao = [&](TfrmAchaLis& d) {
        d.ckCliente->setChecked(true);
        d.cbFilCli->SetValue("001");
        // Leaving the field pads the code on the left to six characters, so '100' becomes three
        // blanks and 100. That is a different key from '000100', which is the one that finds Ana.
        d.cdCodCli->setText("100");
        d.cdCodCliExit();
        EXPECT_EQ(d.cdCodCli->text().toStdString(), "   100");
        d.cdCodCli->setText("000100");
        d.cdCodCliExit();
        EXPECT_EQ(d.edNomCli->text().toStdString(), "Ana");
        d.rbAbertas->setChecked(true);
        // Typed in lower case while the stored description is in capitals, so the match must
        // ignore case.
        d.edListaContem->setText("casamento");
        d.btPesquisarClick();
        // Inside this action a fatal check leaves only the action, and the hook then closes the
        // dialog; it does not end the test.
        ASSERT_EQ(Coluna(dm.qrDin_Lista, "DESLIS"), TTextos{"CASAMENTO ANA E PEDRO"});
        TDataSet& itens = dm.qrDin_ListaItens;
        ASSERT_EQ(Coluna(itens, "NUMITE"), (TTextos{"1", "2", "3"}));
        EXPECT_EQ(Coluna(itens, "QTD"), (TTextos{"1", "1", "1"}));
        EXPECT_EQ(Coluna(itens, "SALDO"), (TTextos{"2", "5", "3"}));
        itens.First();
        itens.Edit();
        itens.FieldByName("VIRTUAL").SetAsString("T");
        // Item 1 has a balance of 2, so 3 is accepted in the grid and only questioned when OK is
        // pressed.
        itens.FieldByName("QTD").SetAsFloat(3);
        // a quantity of 0 is refused and the previous one stays
        EXPECT_THROW(itens.FieldByName("QTD").SetAsFloat(0), EAbort);
        EXPECT_EQ(itens.FieldByName("QTD").AsString(), "3");
        itens.Post();
        itens.Next();
        itens.Edit();
        itens.FieldByName("VIRTUAL").SetAsString("T");
        // Item 2 stays within its balance of 5 and is the one expected to remain after the
        // question is answered No.
        itens.FieldByName("QTD").SetAsFloat(2);
        itens.Post();
        SalvaTela(d, "lista_presentes.png");
        padrao = d.GridListas->View()->horizontalHeader()->sectionSize(4);
        umCaractere = d.GridListas->PixelsOf(1);
        // Widens the column by twenty characters, far more than rounding could explain, so that
        // the second opening can prove the layout was restored.
        d.GridListas->View()->horizontalHeader()->resizeSection(4, padrao + 20 * umCaractere);
        largura = d.GridListas->View()->horizontalHeader()->sectionSize(4);
        // No means carrying on without the items in excess: the dialog closes and item 1 is
        // dropped.
        ambiente.Respostas = {idNo};
        d.btOkClick();
    };
    EXPECT_TRUE(f.SelecionaItensLista(lista, "1"));
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "Os seguintes itens estão com quantidade selecionada acima da disponível:\n\n"
              "- Tinta Acrílica 18L  (Atual: 3,0000 / Disponível: 2)\n\n"
              "Deseja retornar e alterar estes itens?\n"
              "Caso não sejam informadas quantidades válidas, os itens não serão adicionados.");
    EXPECT_EQ(ambiente.Mensagens[0].Buttons, mbYesNo);
    ASSERT_EQ(lista.Count(), 1);
    // Item 1 is gone. The last two parts are the item and its quantity, here item 2 with 2; in the
    // second search below they read 3 and 1.
    EXPECT_EQ(lista[0], "RL23;001;         1;2;2;");
    EXPECT_FALSE(dm.qrDin_Lista.Active());
    EXPECT_FALSE(dm.qrDin_ListaItens.Active());
    // the list grid's layout is kept under "_" + form + grid + nickname
    TIniFile ini(ObtemArquivoIni());
    // The nickname set in SetUp closes the section name, so each user has a separate layout.
    EXPECT_TRUE(ini.SectionExists("_frmAchaLisGridListasTESTE"));

    // the layout comes back; Yes stays in the dialog; a double click marks the row and confirms
    ambiente.Mensagens.clear();
    int larguraReaberta = 0, abertoAposSim = 0;
    acao = [&](TfrmAchaLis& d) {
        // Read before any search, so the width comes from the restored layout and not from loaded
        // data.
        larguraReaberta = d.GridListas->View()->horizontalHeader()->sectionSize(4);
        d.edListaInicia->setText("casa");
        d.btPesquisarClick();
        TDataSet& itens = dm.qrDin_ListaItens;
        itens.First();
        itens.Edit();
        itens.FieldByName("VIRTUAL").SetAsString("T");
        itens.FieldByName("QTD").SetAsFloat(9);
        itens.Post();
        ambiente.Respostas = {idYes};
        d.btOkClick();
        // Yes must keep the dialog open with the cursor on the item in excess, which is row 1 with
        // 9 against a balance of 2.
        abertoAposSim = d.isVisible() && itens.RecNo() == 1;
        itens.Edit();
        // Unmarks the item in excess; otherwise the double click below would raise the same
        // question again.
        itens.FieldByName("VIRTUAL").SetAsString("F");
        itens.Post();
        // The double click marks the current row and confirms, so item 3 is handed back with its
        // default quantity of 1.
        itens.Last();
        d.GridListaItensDblClick();
    };
    EXPECT_TRUE(f.SelecionaItensLista(lista, "1"));
    // kept in characters
    EXPECT_NEAR(larguraReaberta, largura, umCaractere);
    // Rules out a pass by chance: the column must be clearly wider than its default, not merely
    // close to the stored width.
    EXPECT_GT(larguraReaberta, padrao + 10 * umCaractere);
    EXPECT_TRUE(abertoAposSim);
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista[0], "FC48;001;         1;3;1;");
}

// --- vehicles

TEST_F(PesquisasDav, VehicleSearchListsActiveVehiclesOfCarriersAndEscReturnsToCriteria) {
    TfrmLocalizaVeiculo& f = frmLocalizaVeiculo();
    TTextos placas;
    bool resultadoAntes = false, criteriosDepois = false;
    TModalDialogScope escopo([&](QDialog& d) {
        auto& v = dynamic_cast<TfrmLocalizaVeiculo&>(d);
        d.show();
        QApplication::processEvents();
        // The plate passed by the caller ticks its own criterion, while the empty carrier leaves
        // that box off.
        EXPECT_TRUE(v.ck_Placa->isChecked());
        EXPECT_FALSE(v.ck_Transportadora->isChecked());
        EXPECT_TRUE(v.bt_PesquisarClick());
        placas = Coluna(dmLocalizaVeiculo().qr_Vei, "PLACAS");
        resultadoAntes = v.EmResultado() && !v.ck_Placa->isEnabled() && v.gd_Vei->isEnabled();
        // Escape works in two steps: from the results it closes the query and reopens the
        // criteria, and only from there does a second Escape close the dialog.
        QTest::keyClick(v.gd_Vei->View(), Qt::Key_Escape);
        criteriosDepois = !v.EmResultado() && v.ck_Placa->isEnabled() && !dmLocalizaVeiculo().qr_Vei.Active();
        QTest::keyClick(v.ck_Placa, Qt::Key_Escape);
        return d.result();
    });
    // Starts as 'x' so that the empty plate after cancelling shows that the output was cleared.
    std::string placa = "x";
    f.LocalizaVeiculo("", "", "abc", placa);
    EXPECT_EQ(placas, TTextos{"ABC1D23"});
    EXPECT_TRUE(resultadoAntes);
    EXPECT_TRUE(criteriosDepois);
    EXPECT_EQ(placa, "");
    EXPECT_FALSE(f.isVisible());

    // with the carrier: its name, the required fields and a confirmed plate
    TModalDialogScope confirma([&](QDialog& d) {
        auto& v = dynamic_cast<TfrmLocalizaVeiculo&>(d);
        EXPECT_EQ(v.ed_RazTransp->text().toStdString(), "Transportes Rápidos");
        v.ck_Placa->setChecked(false);
        v.ck_Marca->setChecked(true);
        // The make is ticked but empty, so the search is refused with a message; filling in VOL
        // lets the same button succeed.
        EXPECT_FALSE(v.bt_PesquisarClick());
        v.ed_Marca->setText("VOL");
        EXPECT_TRUE(v.bt_PesquisarClick());
        v.bt_OkClick();
        return d.result();
    });
    f.LocalizaVeiculo("001", "000300", "", placa);
    EXPECT_EQ(placa, "TRA1234");
    EXPECT_EQ(Textos(), TTextos{"Informe a marca!"});
    // Only the second call passed a carrier, so the customer search must have run once and for
    // that kind.
    EXPECT_EQ(Buscas, std::vector<TTipoBuscaParceiro>{TTipoBuscaParceiro::Transportadora});
}

// --- equipment

TEST_F(PesquisasDav, EquipmentByTypeWithAndWithoutComponents) {
    TfrmBusEqui& f = frmBusEqui();
    // Results are kept under the type's name, with ' +' added when its components were included,
    // and compared after the dialog has closed.
    std::map<std::string, TTextos> achados;
    TTextos arvore;
    TModalDialogScope escopo([&](QDialog& d) {
        auto& e = dynamic_cast<TfrmBusEqui&>(d);
        d.show();
        QApplication::processEvents();
        // the customer of the DAV is fixed
        EXPECT_EQ(e.ed_nomcli->text().toStdString(), "Ana");
        EXPECT_FALSE(e.ed_codcli->isEnabled());
        // Turns the type tree into indented text, two blanks per level and at most two levels
        // deep, so one comparison covers both order and parentage.
        for (TTreeComboNode* n : e.cb_equi->Nodes())
            arvore.push_back(std::string(n->parent() ? (n->parent()->parent() ? "    " : "  ") : "") +
                             n->text(0).toStdString());
        e.ck_teq->setChecked(true);
        EXPECT_TRUE(e.ck_filho->isEnabled());
        // the box ticked with no type chosen filters by customer only
        EXPECT_TRUE(e.bt_pesquisarClick());
        achados["sem tipo"] = Coluna(dmBusEqui().qr_buseqp, "SEQUEN");
        // Each of the five types is searched without and with components. Only 'Veículos' finds
        // nothing, once each way, which explains the two messages expected below.
        for (TTreeComboNode* n : e.cb_equi->Nodes()) {
            e.cb_equi->SetSelectedNode(n);
            for (bool componentes : {false, true}) {
                e.ck_filho->setChecked(componentes);
                e.bt_pesquisarClick();
                achados[n->text(0).toStdString() + (componentes ? " +" : "")] = Coluna(dmBusEqui().qr_buseqp, "SEQUEN");
            }
        }
        // The first type, 'Informática', with its components brings back all four rows; moving to
        // the last one is what makes equipment 13 the result.
        e.cb_equi->SetSelectedNode(e.cb_equi->Nodes().front());
        e.ck_filho->setChecked(true);
        e.bt_pesquisarClick();
        dmBusEqui().qr_buseqp.Last();
        SalvaTela(e, "busca_equipamento.png");
        e.cb_equi->ShowPopup();
        e.cb_equi->Tree()->expandAll();
        QApplication::processEvents();
        SalvaTela(*e.cb_equi->Tree()->window(), "busca_equipamento_tipos.png");
        e.cb_equi->HidePopup();
        e.bt_okClick();
        return d.result();
    });
    DefineParceiroAtual("001", "000100");
    // With no branch this key matches no equipment, so the dialog has to open; a key that exists
    // would be returned at once.
    std::string filial, sequen = "        99";
    EXPECT_TRUE(f.LeEquipamento(filial, sequen));
    EXPECT_EQ(filial + sequen, "001        13");
    EXPECT_EQ(arvore, (TTextos{"Informática", "  Computador", "    Placa-mãe", "  Impressora", "Veículos"}));
    const TTextos todos{"        10", "        11", "        12", "        13"};
    EXPECT_EQ(achados["sem tipo"], todos);
    EXPECT_EQ(achados["Informática"], TTextos{"        10"});
    // Components are followed to any depth shown here: 'Informática' reaches 12, which hangs two
    // levels down under 'Placa-mãe'.
    EXPECT_EQ(achados["Informática +"], todos);
    EXPECT_EQ(achados["Computador"], TTextos{"        11"});
    EXPECT_EQ(achados["Computador +"], (TTextos{"        11", "        12"}));
    EXPECT_EQ(achados["Placa-mãe +"], TTextos{"        12"});
    EXPECT_EQ(achados["Veículos +"], TTextos{});
    EXPECT_EQ(Textos(), TTextos(2, "Nenhum equipamento satisfaz a condição."));

    // an existing key is read without the dialog
    ambiente.Mensagens.clear();
    // From here the hook only closes the dialog without searching. If it were opened for the
    // existing key, the message about nothing being selected would appear, so an empty message
    // list shows that it was not.
    TModalDialogScope fecha([&](QDialog& d) {
        d.show();
        d.reject();
        return d.result();
    });
    filial = "001";
    sequen = "        13";
    EXPECT_TRUE(f.LeEquipamento(filial, sequen));
    EXPECT_TRUE(ambiente.Mensagens.empty());
    // closed with nothing chosen
    DefineParceiroAtual("", "");
    sequen = "        77";
    EXPECT_FALSE(f.LeEquipamento(filial, sequen));
    EXPECT_EQ(Textos(), TTextos{"Nenhum equipamento foi selecionado."});
    // When nothing is chosen both halves of the key are cleared, including the unknown 77 that was
    // passed in.
    EXPECT_EQ(filial + sequen, "");
}

TEST_F(PesquisasDav, EquipmentCustomerRequiredAndTypeTreeStatementOfEachKind) {
    TfrmBusEqui& f = frmBusEqui();
    TModalDialogScope escopo([&](QDialog& d) {
        auto& e = dynamic_cast<TfrmBusEqui&>(d);
        d.show();
        QApplication::processEvents();
        // TearDown and the missing DefineParceiroAtual leave no current customer, so here the
        // customer can be entered, and the type list stays disabled until then.
        EXPECT_TRUE(e.ed_codcli->isEnabled());
        EXPECT_FALSE(e.cb_equi->isEnabled());
        // Both missing fields are reported in one message, joined by carriage returns, not one at
        // a time.
        EXPECT_FALSE(e.bt_pesquisarClick());
        e.cb_filcli->SetValue("001");
        e.ed_codcli->setText("000300");
        e.ed_codcliExit();
        EXPECT_EQ(e.ed_nomcli->text().toStdString(), "Transportes Rápidos");
        EXPECT_TRUE(e.bt_pesquisarClick());
        // Closing after a search that found a row still hands that row back, which is why the call
        // below returns true with equipment 14.
        d.reject();
        return d.result();
    });
    std::string filial, sequen;
    EXPECT_TRUE(f.LeEquipamento(filial, sequen));
    EXPECT_EQ(filial + sequen, "001        14");
    EXPECT_EQ(Textos(), TTextos{"Informe a Filial do Cliente.\rInforme o Código do Cliente.\r"});

    // Only the statement's text is compared, so nothing is run in the Oracle dialect; PostgreSQL
    // is selected again right after for its own variant.
    vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    EXPECT_EQ(SQLTiposDescendentes(), "SELECT CODFIL,SEQUEN\r\n  FROM KV_TEQ\r\n"
                                      "CONNECT BY PRIOR (CODFIL||SEQUEN) = (FILTEQ||SEQTEQ)\r\n"
                                      "  START WITH (CODFIL||SEQUEN) = (:INICIO)");
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    EXPECT_NE(SQLTiposDescendentes().find("'ordem',CAST(:INICIO AS TEXT), 0, '~')"), std::string::npos);
}

// --- CNAE

TEST_F(PesquisasDav, CnaeTreeFromSectionAndChoice) {
    TfrmCNAE& f = frmCNAE();
    TTextos recebidos;
    // The callback decides whether a choice is acceptable. In '4751201 - ...' the seven digits and
    // a blank put the hyphen at index 8, whereas '47 - ...' has it at index 3, so only full codes
    // pass. The size is tested first to keep the index in range.
    f.Exibe([&](const std::string& t) {
        recebidos.push_back(t);
        return t.size() > 8 && t[8] == '-';
    });
    ASSERT_EQ(f.db_nivel1->count(), 2);
    f.db_nivel1->setCurrentIndex(f.db_nivel1->findText("47 - Comércio varejista"));
    // Changing the index from code does not run the drop-down's closing handler, so it is called
    // by hand to load the chosen section into the tree.
    f.db_nivel1CloseUp();
    ASSERT_EQ(f.TreeView->topLevelItemCount(), 1);
    QTreeWidgetItem* secao = f.TreeView->topLevelItem(0);
    ASSERT_EQ(secao->childCount(), 1);
    QTreeWidgetItem* grupo = secao->child(0);
    EXPECT_EQ(grupo->childCount(), 2);
    // Goes down to the fourth level, from section through group and class to the full code, whose
    // bare digits are kept in the item's user data while its text shows the description too.
    QTreeWidgetItem* codigo = grupo->child(0)->child(0);
    ASSERT_NE(codigo, nullptr);
    EXPECT_EQ(codigo->data(0, Qt::UserRole).toString().toStdString(), "4751201");

    // a double click on the section hands nothing over; one on a full code hands its text and closes
    f.TreeView->setCurrentItem(secao);
    f.TreeViewDblClick();
    // The double click on a section stops before the callback is called, so nothing was received
    // and no message appears.
    EXPECT_TRUE(recebidos.empty());
    EXPECT_TRUE(f.isVisible());
    f.TreeView->setCurrentItem(codigo);
    f.TreeViewDblClick();
    // The callback gets the full text and not only the digits; returning true is what lets the
    // window close.
    EXPECT_EQ(recebidos,
              TTextos{"4751201 - Comércio varejista especializado de equipamentos e suprimentos de informática"});
    EXPECT_FALSE(f.isVisible());

    // OK on a section is refused by the receiver and the window stays
    f.Exibe([&](const std::string& t) {
        recebidos.push_back(t);
        return false;
    });
    f.TreeView->setCurrentItem(secao);
    f.btOkClick();
    EXPECT_TRUE(f.isVisible());
    f.bt_cancelaClick();
    EXPECT_FALSE(f.isVisible());
    // A single message is expected for the whole test, so the earlier double click on the section
    // was indeed silent.
    EXPECT_EQ(Textos(), TTextos{"Nenhum código de CNAE foi selecionado!"});
}

TEST_F(PesquisasDav, CnaeTreeShapeDoesNotDependOnRowOrder) {
    TfrmCNAE& f = frmCNAE();
    // Each entry gives the text, the code and its level. A parent's code is the beginning of its
    // child's: 4751201 belongs under 4751, that under 475, and that under 47.
    const std::vector<TCodigoNAE> ordenados = {
        {"47 - A", "47", 1},           {"475 - B", "475", 2},   {"4751 - C", "4751", 3},
        {"4751201 - D", "4751201", 4}, {"4752 - E", "4752", 3}, {"4752100 - F", "4752100", 4},
    };
    // Writes the tree as text with two blanks per level, so that a misplaced or repeated node
    // changes the string.
    auto forma = [&] {
        std::string s;
        std::function<void(QTreeWidgetItem*, int)> anda = [&](QTreeWidgetItem* n, int nivel) {
            s += std::string(nivel * 2, ' ') + n->text(0).toStdString() + "\n";
            for (int i = 0; i < n->childCount(); ++i)
                anda(n->child(i), nivel + 1);
        };
        for (int i = 0; i < f.TreeView->topLevelItemCount(); ++i)
            anda(f.TreeView->topLevelItem(i), 0);
        return s;
    };
    f.MontaArvore(ordenados);
    const std::string esperado = forma();
    EXPECT_EQ(esperado, "47 - A\n  475 - B\n    4751 - C\n      4751201 - D\n    4752 - E\n      4752100 - F\n");
    std::vector<TCodigoNAE> invertidos(ordenados.rbegin(), ordenados.rend());
    // In reverse order every child arrives before its parent. The call also has to replace the
    // tree already built, or the nodes would appear twice.
    f.MontaArvore(invertidos);
    EXPECT_EQ(forma(), esperado);
    // Neither sorted nor reversed: a full code comes first, then the section, then the other
    // branch's full code, with the level 3 parents last.
    std::vector<TCodigoNAE> misturados = {ordenados[3], ordenados[0], ordenados[5],
                                          ordenados[1], ordenados[4], ordenados[2]};
    f.MontaArvore(misturados);
    EXPECT_EQ(forma(), esperado);
    f.BtExpandirTudoClick();
    // Checks a node below the root, since expanding only the top level would leave this one
    // closed.
    EXPECT_TRUE(f.TreeView->topLevelItem(0)->child(0)->isExpanded());
    f.BtContrairTudoClick();
    EXPECT_FALSE(f.TreeView->topLevelItem(0)->isExpanded());
}

} // namespace
