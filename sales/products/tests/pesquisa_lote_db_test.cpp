// The batch search against the private cluster, headless, the dialog answered through the modal shower: the direct
// answers, the dialog preset to the cell, the option boxes, the unknown number, a cancel and the saved settings.
#include "sales/products/KVFLCLOT.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/shell/KVSpliter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class PesquisaLoteDb : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('002', 'Loja Norte', 'T') ON CONFLICT DO NOTHING");
        for (const char* f : {"carrega_demo_dav_estoque"})
            Exec(std::string("SELECT ") + f + "()");
    }

    // What a call answered: the outputs, and the numbers of the batches the dialog listed (none when not shown).
    struct TResposta {
        bool Achou = false;
        std::string CodFil, Sequen, FilFor, CodFor, NomFor, UltNom, FilMat, CodMat, NumLot, CodCor, CodTam, FlgPon;
        double PerAba = -1;
        bool Dialogo = false;
        std::vector<std::string> Listados;
    };
    // The lot cell asked for pNumLot of pFilFor/pCodFor; pNaTela acts in the dialog and returns its result.
    TResposta Pesquisa(const std::string& pNumLot, const std::string& pFilFor, const std::string& pCodFor,
                       std::function<int(TfrmAchaLot&)> pNaTela = nullptr, bool pSempreAbre = true) {
        TResposta r;
        r.FilFor = pFilFor;
        r.CodFor = pCodFor;
        r.NumLot = pNumLot;
        r.FilMat = "001";
        r.CodMat = codMat_;
        r.CodCor = "00";
        r.CodTam = codTam_;
        TfrmAchaLot& f = frmAchaLot();
        TModalDialogScope escopo([&](QDialog&) {
            r.Dialogo = true;
            TDataSet& l = f.dm.qrLotes;
            if (l.Active())
                for (l.First(); !l.Eof(); l.Next())
                    r.Listados.push_back(l.FieldByName("NUMLOT").AsString() + "/" +
                                         Trim(l.FieldByName("SEQUEN").AsString()));
            if (l.Active())
                l.First();
            return pNaTela ? pNaTela(f) : 0;
        });
        r.Achou = f.PesquisaLote(r.CodFil, r.Sequen, r.FilFor, r.CodFor, r.NomFor, r.UltNom, r.FilMat, r.CodMat,
                                 r.NumLot, r.CodCor, r.CodTam, r.FlgPon, r.PerAba, pSempreAbre);
        return r;
    }
    // The cell asked for (CPL-50 unless a case changes it).
    std::string codMat_ = "000710", codTam_ = "UN";
    static int Escolhe(TfrmAchaLot& f, const std::string& pSequen) {
        TDataSet& l = f.dm.qrLotes;
        for (l.First(); !l.Eof(); l.Next())
            if (Trim(l.FieldByName("SEQUEN").AsString()) == pSequen)
                break;
        f.btOKClick();
        return f.result();
    }
};

TEST_F(PesquisaLoteDb, DirectAnswersAndTheDialogPresetToTheCell) {
    struct TCaso {
        const char* Nome;
        const char* NumLot;
        const char* FilFor;
        const char* CodFor;
        bool Dialogo;
        const char* Sequen; // the batch answered; empty: none
        std::vector<std::string> Listados;
    };
    const std::vector<TCaso> casos = {
        // one active batch of the number: at once, whatever supplier was passed
        {"um lote", "L2026-B", "", "", false, "902", {}},
        {"um lote de outro fornecedor", "L2026-B", "001", "000401", false, "902", {}},
        // two batches of the number: the given supplier's one at once (compared without case)
        {"fornecedor dono", "L2026-A", "001", "000401", false, "904", {}},
        // a supplier owning none is dropped: the dialog lists the number's batches with balance
        {"fornecedor sem lote", "L2026-A", "001", "000999", true, "901", {"L2026-A/901", "L2026-A/904"}},
        // an empty number lists every active batch with balance of the reference
        {"sem número", "", "", "", true, "905", {"L2026-A/901", "L2026-A/904", "L2026-C/905"}},
    };
    for (const TCaso& c : casos) {
        const TResposta r = Pesquisa(c.NumLot, c.FilFor, c.CodFor, [&c](TfrmAchaLot& f) {
            EXPECT_EQ(f.cdRefPro->text().toStdString(), "CPL-50") << c.Nome;
            EXPECT_FALSE(f.cdRefPro->isEnabled()) << c.Nome;
            return Escolhe(f, c.Sequen);
        });
        EXPECT_EQ(r.Dialogo, c.Dialogo) << c.Nome;
        EXPECT_EQ(r.Listados, c.Listados) << c.Nome;
        EXPECT_TRUE(r.Achou) << c.Nome;
        EXPECT_EQ(Trim(r.Sequen), c.Sequen) << c.Nome;
        EXPECT_EQ(r.CodFil, "001") << c.Nome;
        if (std::string(c.NumLot) != "") {
            EXPECT_EQ(r.NumLot, c.NumLot) << c.Nome;
        }
    }
    // the dialog as the user sees it, on every batch of the reference
    Pesquisa("", "", "", [](TfrmAchaLot& f) {
        f.resize(1100, 640);
        f.show();
        std::filesystem::create_directories(KORVEL_BINARY_DIR "/screenshots/lote");
        EXPECT_TRUE(f.grab().save(KORVEL_BINARY_DIR "/screenshots/lote/pesquisa-lote.png"));
        f.hide();
        return 0;
    });
    // the supplier's names and the batch's values come along
    const TResposta a = Pesquisa("L2026-A", "001", "000400");
    EXPECT_EQ(a.NomFor, "Cimentos do Vale");
    EXPECT_EQ(a.UltNom, "Vale Cimentos");
    EXPECT_EQ(a.FlgPon, "F");
    EXPECT_DOUBLE_EQ(a.PerAba, 8);
}

TEST_F(PesquisaLoteDb, OptionBoxesUnknownNumberCancelAndRefusals) {
    // the zero-balance batch 902 shows only with the box unticked
    std::vector<std::string> listados;
    Pesquisa("", "", "", [&](TfrmAchaLot& f) {
        f.ck_SomenteSaldoPositivo->setChecked(false);
        f.btPesquisarClick();
        TDataSet& l = f.dm.qrLotes;
        for (l.First(); !l.Eof(); l.Next())
            listados.push_back(Trim(l.FieldByName("SEQUEN").AsString()));
        // the balance grid of the current batch: its rows with a balance, by branch
        f.ck_SomenteSaldoPositivo->setChecked(true);
        f.btPesquisarClick();
        f.AtualizaSelecao();
        EXPECT_EQ(f.dm.qrSaldo.RecordCount(), 2);
        EXPECT_EQ(f.dm.qrSaldo.FieldByName("QTDEST").DisplayText(), "12,0000");
        // a purchase invoice finds the batch it brought
        f.ckCompra->setChecked(true);
        f.edSerie->setText("NF");
        f.edSubSerie->setText("  1");
        f.edNumNota->setText("     4455");
        f.btPesquisarClick();
        EXPECT_EQ(f.dm.qrLotes.RecordCount(), 1);
        EXPECT_EQ(f.dm.qrLotes.FieldByName("NUMLOT").AsString(), "L2026-C");
        // nothing chosen: the refusal keeps the dialog open
        f.Selecao = {};
        f.dm.qrLotes.Close();
        ambiente.Mensagens.clear();
        f.btOKClick();
        EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum lote foi selecionado"});
        return 0;
    });
    EXPECT_EQ(listados, (std::vector<std::string>{"901", "902", "904", "905"}));

    // a number typed in the dialog that does not exist: told, and searched again without it
    ambiente.Mensagens.clear();
    Pesquisa("", "", "", [&](TfrmAchaLot& f) {
        f.ckNumLot->setChecked(true);
        f.edNumLot->setText("NAO-HA");
        f.btPesquisarClick();
        EXPECT_FALSE(f.ckNumLot->isChecked());
        EXPECT_EQ(f.dm.qrLotes.RecordCount(), 3);
        // the checks of the search, each refused with the dialog open
        f.ckValidade->setChecked(true);
        f.btPesquisarClick();
        f.edInicial->SetDate(TDateTime(46100));
        f.edFinal->SetDate(TDateTime(46000));
        f.btPesquisarClick();
        return 0;
    });
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Lote não cadastrado.", "Informe a data inicial e final para o filtro!",
                                        "Data inicial não pode ser maior que a data final"}));

    // cancelled: false with every argument emptied and PerAba 0
    const TResposta c = Pesquisa("L2026-A", "", "", [](TfrmAchaLot&) { return 0; });
    EXPECT_TRUE(c.Dialogo);
    EXPECT_FALSE(c.Achou);
    for (const std::string* s : {&c.CodFil, &c.Sequen, &c.FilFor, &c.CodFor, &c.NomFor, &c.UltNom, &c.FilMat, &c.CodMat,
                                 &c.NumLot, &c.CodCor, &c.CodTam, &c.FlgPon})
        EXPECT_TRUE(s->empty()) << *s;
    EXPECT_DOUBLE_EQ(c.PerAba, 0);
    // without SempreAbre an unknown number answers false at once
    const TResposta n = Pesquisa("NAO-HA", "", "", nullptr, false);
    EXPECT_FALSE(n.Dialogo);
    EXPECT_FALSE(n.Achou);
}

// The bale ACI-FD keeps no stock: its batches are those of the bag ACI-SC, directly and in the dialog.
TEST_F(PesquisaLoteDb, PackagedSizeFindsTheBatchesOfTheSizeThatKeepsItsStock) {
    codMat_ = "000711";
    codTam_ = "FD";
    const TResposta direto = Pesquisa("AC-0426", "", "");
    EXPECT_FALSE(direto.Dialogo);
    EXPECT_TRUE(direto.Achou);
    EXPECT_EQ(Trim(direto.Sequen), "906");
    EXPECT_EQ(direto.CodFor, "000401");
    std::string referencia;
    const TResposta lista = Pesquisa("", "", "", [&](TfrmAchaLot& f) {
        referencia = f.cdRefPro->text().toStdString();
        return Escolhe(f, "906");
    });
    EXPECT_TRUE(lista.Dialogo);
    EXPECT_EQ(referencia, "ACI-SC");
    EXPECT_EQ(lista.Listados, std::vector<std::string>{"AC-0426/906"});
    EXPECT_EQ(lista.NumLot, "AC-0426");
}

TEST_F(PesquisaLoteDb, SettingsRoundTripAndTheNextCallStartsWithEmptyFilters) {
    Pesquisa("", "", "", [](TfrmAchaLot& f) {
        f.dbOrdenar->setCurrentIndex(2);
        f.ck_SomenteSaldoPositivo->setChecked(false);
        f.ckValidade->setChecked(true);
        f.edInicial->SetDate(TDateTime(46023)); // 01/01/2026
        f.edFinal->SetDate(TDateTime(46387));   // 31/12/2026
        f.reject();
        return 0;
    });
    TIniFile ini(ObtemArquivoIni());
    const std::string s = "_frmAchaLot" + Servico<IServicosPesquisa>().ApelidoUsuario();
    EXPECT_EQ(ini.ReadInteger(s, "dbOrdenar", -1), 2);
    EXPECT_EQ(ini.ReadString(s, "ck_SomenteSaldoPositivo", ""), "N");
    EXPECT_EQ(ini.ReadString(s, "ckValidade", ""), "S");
    EXPECT_EQ(ini.ReadString(s, "edInicial", ""), "01/01/2026");
    EXPECT_EQ(ini.ReadString(s, "edFinal", ""), "31/12/2026");
    EXPECT_EQ(ini.ReadString(s, "ckRefPro", ""), "S");
    EXPECT_EQ(ini.ReadString(s, "cdRefPro", ""), "CPL-50");
    // the filter panel collapsed by the user comes back expanded on the next call
    Pesquisa("", "", "", [](TfrmAchaLot& f) {
        f.show();
        QApplication::processEvents();
        f.spFiltros->Recolhe();
        EXPECT_FALSE(f.pnFiltros->isVisible());
        f.hide();
        return 0;
    });
    Pesquisa("", "", "", [](TfrmAchaLot& f) {
        f.show();
        EXPECT_FALSE(f.spFiltros->Recolhido());
        EXPECT_TRUE(f.pnFiltros->isVisible());
        f.hide();
        EXPECT_EQ(f.dbOrdenar->currentIndex(), 2);
        EXPECT_FALSE(f.ck_SomenteSaldoPositivo->isChecked());
        EXPECT_FALSE(f.ckValidade->isChecked()) << "the filters start empty";
        EXPECT_FALSE(f.edInicial->HasDate());
        return 0;
    });
}

} // namespace
