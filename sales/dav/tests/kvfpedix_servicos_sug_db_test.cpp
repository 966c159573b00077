// The plan suggestion over the DAV screen, the service list of an item and the item note editor, on the private
// cluster.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/KVFSERVICOS.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/dialogs/KVFSUGSAD.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QAction>
#include <QListWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using TTextos = std::vector<std::string>;

// The fixture drives the screen's dialogs without a user, on the demo DAV 00000012. Suggested
// plans travel from the Sugestao section of the ini file into qrSug, are edited there by the
// dialog and go back to the ini file on closing. The dialog reaches the DAV through the registered
// IDavSugestao, so the registration has to stand before a dialog is shown. Modal dialogs are
// answered from handlers set up beforehand, and message boxes end up in Mensagens, where the tests
// read them.
class SugestoesPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        dmGeral().Db.ExecSQL("SELECT carrega_demo_planos()");
        Sessao().FilialAtual = "001";
        tela = std::make_unique<TfrmPedix>();
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
        // Reopened without its filter, so that the plans just loaded are there and Locate can
        // reach a plan that a filter would hide.
        dm.qr_Plano.Close();
        dm.qr_Plano.SetFiltered(false);
        dm.qr_Plano.Open();
        dav = tela->DavSugestao();
        // The stub keeps a bare pointer and does not own the DAV; dav does.
        sugestao.Dav = dav.get();
        Registra<IDavSugestao>(sugestao);
        respostas = RespondeMensagens(Mensagens, Respostas);
        // The ini file outlives a test, and pairs left by an earlier one would come back as rows
        // of the list.
        std::filesystem::remove(ObtemArquivoIni());
    }
    // The order matters: the registration goes before dav, because the stub would otherwise hand
    // out a dangling pointer, and the screen goes before the databases are closed.
    void TearDown() override {
        respostas.reset();
        Desregistra<IDavSugestao>();
        dav.reset();
        tela.reset();
        LimpaRegistroFormularios();
        dmPedix().qrSug.Close();
        FechaBancosPedix();
    }

    static TDataSet& Sug() { return dmPedix().qrSug; }
    // Walks the dataset under whatever filter is on, so after the dialog has closed it returns the
    // rows left for printing. The cursor ends at Eof; locate a row again before reading its
    // fields.
    static TTextos Linhas() {
        TTextos v;
        TDataSet& s = Sug();
        for (s.First(); !s.Eof(); s.Next())
            v.push_back(s.FieldByName("FILPGT").AsString() + "|" + s.FieldByName("CODPGT").AsString() + "|" +
                        s.FieldByName("APEPGT").AsString());
        return v;
    }
    static std::string Ini() { return TIniFile(ObtemArquivoIni()).Text(); }
    // Writes the keys as an earlier session would have left them, in pairs FILPGTn and CODPGTn
    // counted from 1. Call it before the list is read.
    static void Grava(const std::map<std::string, std::string>& pChaves) {
        TIniFile ini(ObtemArquivoIni());
        for (const auto& [chave, valor] : pChaves)
            ini.WriteString("Sugestao", chave, valor);
    }
    // The dialog shown and closed with pResultado after pAcao.
    static void Mostra(const std::function<void(TfrmSugestao&)>& pAcao, int pResultado) {
        // The handler takes the place of the modal loop, so it calls FormShow itself; that loads
        // the rows pAcao looks at. Its return value is what ShowModal gets.
        TModalDialogScope escopo([&](QDialog& d) {
            auto& s = dynamic_cast<TfrmSugestao&>(d);
            s.FormShow();
            pAcao(s);
            // Closed through accept or reject instead of a bare result, so that whatever the
            // dialog does on closing runs as well.
            if (pResultado == QDialog::Accepted)
                s.accept();
            else
                s.reject();
            return s.result();
        });
        frmSugestao().ShowModal();
    }
    // Puts the plan dataset on the chosen row, as the combo would, and then fires the close-up
    // event that fills the suggestion row. A failed ASSERT leaves this helper but not the calling
    // test.
    static void EscolhePlano(TfrmSugestao& s, const char* pCodigo) {
        ASSERT_TRUE(dmPedix().qr_Plano.Locate("CODPGT", Variant(std::string(pCodigo))));
        s.cbPlanoCloseUp();
    }

    // Members are destroyed in reverse order, so the shell environment declared first outlives the
    // forms and the database after it, and the answerer goes before the message list and answers
    // it was given.
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TfrmPedix> tela;
    std::unique_ptr<TDavSugestao> dav;
    struct TDavAberto final : IDavSugestao {
        TDavSugestao* Dav = nullptr;
        TDavSugestao* DavAberto() override { return Dav; }
    } sugestao;
    std::vector<std::string> Mensagens;
    std::map<std::string, int> Respostas;
    std::unique_ptr<TMessageAnswererScope> respostas;
};

TEST_F(SugestoesPedix, TheListStopsAtTheFirstMissingPairAndIsSavedWithoutGaps) {
    // Pair 2 is absent, so reading ends there and pair 3 is not reached, although its plan is
    // complete.
    Grava({{"FILPGT1", "001"}, {"CODPGT1", "000011"}, {"FILPGT3", "001"}, {"CODPGT3", "000012"}});
    TTextos mostradas;
    Mostra(
        [&](TfrmSugestao& s) {
            mostradas = Linhas();
            EXPECT_EQ(s.windowTitle().toStdString(), "Sugestão de Planos");
        },
        QDialog::Rejected);
    // The first row is the blank one the dialog offers, three spaces for both branch and code; the
    // stored plan follows it.
    EXPECT_EQ(mostradas, (TTextos{"   |   |", "001|000011|3X"}));
    // Cancel saves like OK; the blank row is gone.
    TIniFile ini(ObtemArquivoIni());
    TStringList chaves;
    ini.ReadSection("Sugestao", chaves);
    // The section was rewritten from the rows, not merged: the keys of pair 3, which the list had
    // not read, are gone.
    EXPECT_EQ(chaves.Text(), "FILPGT1\r\nCODPGT1\r\n");
    EXPECT_EQ(ini.ReadString("Sugestao", "CODPGT1", ""), "000011");
    EXPECT_EQ(Linhas(), TTextos{"001|000011|3X"});
}

TEST_F(SugestoesPedix, StoredBranchesAndCodesArePaddedToThree) {
    // Left padding turns both " 1" and "1" into "  1". The second pair has a branch but a blank
    // code, which counts as missing and ends the list. No plan matches the padded key, so the name
    // stays empty.
    Grava({{"FILPGT1", " 1"}, {"CODPGT1", "1"}, {"FILPGT2", "001"}, {"CODPGT2", "  "}});
    // LeSugestoes is called here without FormShow, so the test opens the dataset itself.
    Sug().Open();
    frmSugestao().LeSugestoes();
    EXPECT_EQ(Linhas(), (TTextos{"   |   |", "  1|  1|"}));
}

TEST_F(SugestoesPedix, APlanRowShowsWhatTheDavCostsUnderItAndTheOwnPlanIsSavedButNotPrinted) {
    TDataSet& pedido = dmPedix().qr_Pedido;
    const std::string proprio = pedido.FieldByName("CODPGT").AsString();
    // An empty code would turn the third insertion into a blank row, and the checks on the DAV's
    // own plan would prove nothing.
    ASSERT_FALSE(proprio.empty());
    double parcela = 0, entrada = 0;
    int parcelas = 0;
    Mostra(
        [&](TfrmSugestao& s) {
            s.BtnInserirClick();
            EscolhePlano(s, "000010");
            // Copied while the cursor is still on this row; the insertions below move it, and the
            // comparison comes after the dialog has closed.
            parcelas = Sug().FieldByName("PED_QTDPAR").AsInteger();
            parcela = Sug().FieldByName("PED_VLRPAR").AsFloat();
            entrada = Sug().FieldByName("PED_VLRENT").AsFloat();
            // the same plan again: refused and the row removed
            s.BtnInserirClick();
            EscolhePlano(s, "000010");
            s.BtnInserirClick();
            // The DAV's own plan is accepted without a message, as the single warning checked
            // below shows.
            EscolhePlano(s, proprio.c_str());
            s.resize(720, 200);
            const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
            std::filesystem::create_directories(pasta);
            EXPECT_TRUE(s.grab().toImage().save(QString::fromStdString((pasta / "sugestao_planos.png").string())));
        },
        QDialog::Accepted);
    EXPECT_EQ(Mensagens, TTextos{"Aviso: Esta sugestão já existe!"});

    // The preview of the plan list for the same plan.
    TDataSet& plano = dmPedix().qr_Plano;
    ASSERT_TRUE(plano.Locate("CODPGT", Variant(std::string("000010"))));
    // The calculation writes its results into the fields named in its arguments, so the plan row
    // must be in edit before the call.
    plano.Edit();
    tela->CalculeTotaisPlano(plano, false, true, plano.FieldByName("PRAIDE").AsInteger(),
                             plano.FieldByName("PARIDE").AsInteger(), plano.FieldByName("PRIIDE").AsFloat(),
                             plano.FieldByName("DE1IDE").AsFloat(), plano.FieldByName("JURTOT").AsString() == "T",
                             plano.FieldByName("ENTVLR").AsString() == "T", "PED_QTDPAR", "PED_VLRENT", "PED_DATPRI",
                             "PED_VLRPAR", "", "", "", "", "VLRSAD", true, false, true, {});
    plano.Post();
    EXPECT_EQ(parcelas, plano.FieldByName("PED_QTDPAR").AsInteger());
    EXPECT_DOUBLE_EQ(parcela, plano.FieldByName("PED_VLRPAR").AsFloat());
    EXPECT_DOUBLE_EQ(entrada, plano.FieldByName("PED_VLRENT").AsFloat());
    // Without this, two calculations that both gave zero would pass the comparisons above.
    EXPECT_GT(parcela, 0);

    // Printed: only the other plan; saved: both.
    EXPECT_EQ(Linhas(), TTextos{"001|000010|E+3"});
    TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadString("Sugestao", "CODPGT1", ""), "000010");
    EXPECT_EQ(ini.ReadString("Sugestao", "CODPGT2", ""), proprio);
    // The refused duplicate took no number: the two plans are stored as 1 and 2.
    EXPECT_FALSE(ini.ValueExists("Sugestao", "CODPGT3"));

    // Shown again: both rows come back and are simulated again.
    TTextos linhas;
    Mostra([&](TfrmSugestao&) { linhas = Linhas(); }, QDialog::Rejected);
    // The blank row plus the two stored plans. It is an ASSERT because the next line indexes the
    // vector.
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1], "001|000010|E+3");
}

TEST_F(SugestoesPedix, AQuoteInTheDavsPlanCannotBreakTheClosingFilter) {
    TDataSet& pedido = dmPedix().qr_Pedido;
    pedido.Edit();
    // The closing filter compares against this code as a text literal, where a bare quote would
    // end the literal early. The stored plan is a different one, so it has to survive the filter.
    pedido.FieldByName("CODPGT").SetAsString("0'1");
    pedido.Post();
    Grava({{"FILPGT1", "001"}, {"CODPGT1", "000011"}});
    Mostra([](TfrmSugestao&) {}, QDialog::Accepted);
    EXPECT_TRUE(Sug().Filtered());
    EXPECT_EQ(Linhas(), TTextos{"001|000011|3X"});
}

TEST_F(SugestoesPedix, TheItemNoteEditorWritesItsPlainTextOnlyWhenItChanged) {
    TDataSet& itens = dmPedix().qr_Item;
    itens.First();
    DefineValores(itens, {{"OBSERV_ITEM", Variant(std::string("Entregar pela manhã"))}});
    // Posted so that the test starts from dsBrowse; the state checks below tell an edit from no
    // edit by that.
    itens.Post();
    // The handlers answer the dialogs in the order they open: the first changes the text and
    // saves, the second cancels.
    korvel::test::TVigiaModal<QDialog> vigia({[](QDialog& d) {
                                                  EXPECT_EQ(d.windowTitle().toStdString(), "Observação do Item");
                                                  auto* editor = d.findChild<QTextEdit*>("re_Observ");
                                                  EXPECT_EQ(editor->toPlainText().toStdString(), "Entregar pela manhã");
                                                  editor->setPlainText("Entregar à tarde");
                                                  d.findChild<QAction*>("MenuSaveAndExit")->trigger();
                                              },
                                              [](QDialog& d) { d.reject(); }});
    tela->AbreObservacaoItem();
    EXPECT_EQ(vigia.Vistos, 1);
    // The editor writes the field but leaves the row in edit; posting is up to the caller.
    EXPECT_EQ(itens.State(), dsEdit);
    EXPECT_EQ(itens.FieldByName("OBSERV_ITEM").AsString(), "Entregar à tarde");
    itens.Post();
    // Escape leaves the item alone; an unchanged text does not edit it.
    tela->AbreObservacaoItem();
    EXPECT_EQ(itens.State(), dsBrowse);
    // Saving with the text equal to the field must not put the row into edit.
    tela->re_ObservMenuSaveAndExitClick();
    EXPECT_EQ(itens.State(), dsBrowse);
}

TEST_F(SugestoesPedix, TheServiceListOpensWithTheItemsServicesTicked) {
    // Two products flagged as suggested services, which are the two entries the list is expected
    // to show.
    dmGeral().Db.ExecSQL("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, SUGSER) VALUES"
                         " ('001', '000901', 'MONTAGEM', 'T'), ('001', '000902', 'INSTALACAO', 'T')");
    TDataSet& itens = dmPedix().qr_Item;
    itens.First();
    // An item without a product gets a warning instead of the service list, so the dialog would
    // not open.
    ASSERT_FALSE(Trim(itens.FieldByName("REFPRO").AsString()).empty());
    TTextos marcados;
    korvel::test::TVigiaModal<TfrmServicos> vigia({[&](TfrmServicos& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Serviços");
        for (int i = 0; i < d.cl_Servicos->count(); ++i)
            marcados.push_back(d.cl_Servicos->item(i)->text().toStdString() +
                               (d.cl_Servicos->item(i)->checkState() == Qt::Checked ? "+" : "-"));
        d.reject();
    }});
    tela->bt_InsSrvClick();
    EXPECT_EQ(vigia.Vistos, 1);
    // The minus sign stands for an unticked entry: neither service belongs to the item. The names
    // stored in capitals are shown as Montagem and Instalacao.
    EXPECT_EQ(marcados, (TTextos{"Montagem-", "Instalacao-"}));
    ASSERT_NE(tela->ServicosAoAbrir(), nullptr);
}

TEST_F(SugestoesPedix, TheItemsAdditionalServicesComeFromTheSuggestionDialog) {
    dmGeral().Db.ExecSQL("SELECT carrega_demo_dav_servicos()");
    // The old entry shows that the call replaces the list: one element is left afterwards, not
    // two.
    std::vector<std::string> lista{"antes"};
    TModalDialogScope escopo([](QDialog& d) {
        auto& s = dynamic_cast<TfrmSugestaoServicosAdicionais&>(d);
        TDataSet& q = *s.gd_SugestaoSAV->DataSet();
        q.Edit();
        // Marks the row under the cursor as chosen; OK turns the marked row into an entry of
        // lista.
        q.FieldByName("VIRTUAL").SetAsString("T");
        q.Post();
        s.bt_OKClick();
        return s.result();
    });
    EXPECT_TRUE(tela->SugestaoServicosAdicionais("001", "000020", "UN", "00", "2", lista));
    ASSERT_EQ(lista.size(), 1u);
    // Just the first nine characters are compared, so the rest of the entry is left open.
    EXPECT_EQ(lista[0].substr(0, 9), "2;;10;901");
    // A product without suggested services: no dialog, nothing chosen.
    EXPECT_FALSE(tela->SugestaoServicosAdicionais("001", "000030", "UN", "00", "1", lista));
    EXPECT_TRUE(lista.empty());
}

} // namespace
