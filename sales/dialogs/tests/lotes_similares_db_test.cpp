// The lot frame of the product searches and the similar-products search on the private cluster, offscreen, the
// dialog answered through the modal hook.
#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dialogs/kvdlcsim.h"
#include "sales/dialogs/kvflcsim.h"
#include "sales/dialogs/tests/DialogosTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVFLOTPSQ.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QCheckBox>
#include <QImage>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using TTextos = std::vector<std::string>;

// These tests cover two product aids over demo data: a frame that lists a product's lots with
// their balances, and a dialog that offers similar products and hands back the chosen reference.
// The frame is called directly, while the dialog is answered by a modal hook whose action each
// phase replaces. The fixture opens the databases and records messages as caption plus text,
// answering OK to each. Coluna reads one field over all rows and leaves the cursor on the first,
// which the single-field checks after it rely on.
TTextos Coluna(TDataSet& d, const char* pCampo) {
    TTextos v;
    if (!d.Active())
        return v;
    for (d.First(); !d.Eof(); d.Next())
        v.push_back(d.FieldByName(pCampo).AsString());
    d.First();
    return v;
}

class LotesSimilares : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::AbreBancosDialogos(db, frm,
                                         {"carrega_demo_vendalo", "carrega_demo_dav", "carrega_demo_dav_estoque"});
        // The handler captures the fixture and writes to Mensagens, so this scope is declared
        // after that list and is reset first in TearDown.
        respostas = std::make_unique<TMessageAnswererScope>([this](const TMessageRequest& r) {
            Mensagens.push_back(r.Caption + ": " + r.Text);
            return idOK;
        });
    }
    void TearDown() override {
        respostas.reset();
        LimpaRegistroFormularios();
        dmGeral().Db.Close();
        // The dialect is shared by the whole process; Oracle is the state the other fixtures also
        // restore.
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    TTextos Mensagens;
    std::unique_ptr<TMessageAnswererScope> respostas;
};

TEST_F(LotesSimilares, TheLotFrameListsActiveLotsAndTheBalanceFilterStaysOnTheClient) {
    TfreLotes frame;
    EXPECT_TRUE(frame.ck_SomenteSaldoPositivo->isChecked());
    frame.AbreLotes("001", "000710", "00", "UN");
    // 903 is inactive; 902 has nothing; 904 and 905 are the second supplier's
    EXPECT_EQ(Coluna(frame.qr_Lote, "NUMLOT"), (TTextos{"L2026-A", "L2026-A", "L2026-C"}));
    EXPECT_EQ(frame.qr_Lote.FieldByName("NOMCLI").AsString(), "Cimentos do Vale");
    // The lot's balance is the sum of its places: 12 in 'Loja' and 30 in 'Depósito', as the second
    // grid shows below.
    EXPECT_DOUBLE_EQ(frame.qr_Lote.FieldByName("SALDO").AsFloat(), 42);
    EXPECT_TRUE(frame.qr_Lote.FieldByName("NUMLOT").ReadOnly());
    EXPECT_FALSE(frame.qr_Lote.FieldByName("VIRTUAL").Visible());
    // the balance of the lot per branch and sub-stock, never a row of 0
    EXPECT_EQ(Coluna(frame.qr_SaldoLote, "DESMUL"), (TTextos{"Loja", "Depósito"}));
    EXPECT_EQ(Coluna(frame.qr_SaldoLote, "QTDEST"), (TTextos{"12", "30"}));
    EXPECT_TRUE(frame.qr_SaldoLote.FieldByName("RESERV").ReadOnly());
    frame.resize(900, 420);
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(frame.grab().toImage().save(QString::fromStdString((pasta / "quadro_lotes.png").string())));

    // the box off shows 902 again from the rows already read
    dmGeral().Db.ExecSQL("UPDATE KV_LOT SET NUMLOT = 'MUDOU' WHERE SEQUEN = '       902'");
    frame.ck_SomenteSaldoPositivo->setChecked(false);
    EXPECT_EQ(Coluna(frame.qr_Lote, "NUMLOT"), (TTextos{"L2026-A", "L2026-B", "L2026-A", "L2026-C"}));
    ASSERT_TRUE(frame.qr_Lote.Locate("NUMLOT", Variant(std::string("L2026-B"))));
    // Called by hand after Locate so that the balances follow the new current lot. This lot has
    // none, so the grid must empty instead of keeping the 12 and 30 of the previous lot.
    frame.GridLotesRowChanged();
    EXPECT_TRUE(frame.qr_SaldoLote.IsEmpty());
    frame.ck_SomenteSaldoPositivo->setChecked(true);
    EXPECT_EQ(Coluna(frame.qr_Lote, "NUMLOT"), (TTextos{"L2026-A", "L2026-A", "L2026-C"}));

    // a cell with only inactive lots: both grids empty
    dmGeral().Db.ExecSQL("INSERT INTO KV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT, LOTATI)"
                         " VALUES ('001', '       950', '001', '000700', 'BR', 'UN', 'INATIVO', 'F')");
    // The inactive lot gets a balance of 5, so that an empty list can only be due to LOTATI being
    // 'F' and not to the positive-balance filter.
    dmGeral().Db.ExecSQL("INSERT INTO KV_SLT (CODFIL, FILLOT, SEQLOT, CODMUL, QTDEST) VALUES"
                         " ('001', '001', '       950', 0, 5)");
    frame.AbreLotes("001", "000700", "BR", "UN");
    EXPECT_TRUE(frame.qr_Lote.IsEmpty());
    EXPECT_TRUE(frame.qr_SaldoLote.IsEmpty());
    EXPECT_TRUE(Mensagens.empty());
}

TEST_F(LotesSimilares, ALotQueryThatFailsIsShownAndEndsTheEventSilently) {
    TfreLotes frame;
    // The table does not exist, but the four parameters are kept so that AbreLotes can still fill
    // them and the failure comes from opening the query.
    frame.qr_Lote.SQL().SetText("SELECT * FROM KV_LOT_AUSENTE WHERE :FILMAT || :CODMAT || :CODCOR || :CODTAM IS NULL");
    // EAbort is the silent exception: the error has already been shown once, and the caller is
    // only told to stop.
    EXPECT_THROW(frame.AbreLotes("001", "000710", "00", "UN"), EAbort);
    // A fatal check, because the lines below index the first message and would read past an empty
    // list.
    ASSERT_EQ(Mensagens.size(), 1u);
    EXPECT_EQ(Mensagens[0].rfind("Erro: Não foi possível abrir a consulta. Erro: ", 0), 0u) << Mensagens[0];
    // Lower case is needed here: PostgreSQL folds unquoted names, so KV_LOT_AUSENTE comes back as
    // kv_lot_ausente in its error text.
    EXPECT_NE(Mensagens[0].find("kv_lot_ausente"), std::string::npos) << Mensagens[0];
}

TEST_F(LotesSimilares, TheSimilarSearchHandsBackTheChosenSimilarAndNeverAnEarlierChoice) {
    TFrmAchaSimilar& f = FrmAchaSimilar();
    EXPECT_EQ(f.windowTitle().toStdString(), "Pesquisa de Produtos Similares");
    std::string escolha;
    std::function<int(TFrmAchaSimilar&)> acao;
    // The hook holds acao by reference, so each phase assigns a new action before calling
    // BuscaSimilar. The reference cast throws if some other dialog is opened.
    TModalDialogScope escopo([&](QDialog& d) { return acao(dynamic_cast<TFrmAchaSimilar&>(d)); });

    // a double click on EBA-BR gives EBA-BR, not the searched ESM-AZ
    acao = [&](TFrmAchaSimilar& d) {
        TDataSet& q = *d.gdSimilares->DataSet();
        EXPECT_EQ(q.RecordCount(), 2);
        EXPECT_TRUE(q.Locate("SIMREFPRO", Variant(std::string("EBA-BR"))));
        // REFPRO is the product searched for and SIMREFPRO the similar one. The dialog must return
        // the second, which is why the two differ on this row.
        EXPECT_EQ(q.FieldByName("REFPRO").AsString(), "ESM-AZ");
        EXPECT_EQ(q.FieldByName("SIMDESMAT").AsString(), "Esmalte Base Água");
        // Called directly so that the dialog registers the row Locate has just reached, as it
        // would for a cell change in the grid.
        d.gdSimilaresCellChanged();
        d.resize(760, 300);
        const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(pasta);
        EXPECT_TRUE(d.grab().toImage().save(QString::fromStdString((pasta / "similares.png").string())));
        // The index is deliberately empty: the choice comes from the current row, not from the
        // clicked cell.
        Q_EMIT d.gdSimilares->View()->doubleClicked(QModelIndex());
        return d.result();
    };
    EXPECT_TRUE(f.BuscaSimilar("ESM-AZ", escolha));
    EXPECT_EQ(escolha, "EBA-BR");
    EXPECT_FALSE(dmAchaSimilar().Similares.Active());

    // no similar products: OK refuses and the dialog stays; the earlier choice is neither kept nor handed back
    acao = [&](TFrmAchaSimilar& d) {
        EXPECT_TRUE(d.gdSimilares->DataSet()->IsEmpty());
        // The same dialog was accepted in the first search. Resetting the result makes sure that a
        // leftover Accepted is not mistaken for the outcome of this OK.
        d.setResult(QDialog::Rejected);
        d.btOKClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(Mensagens, TTextos{"Erro: Nenhum item de grade foi selecionado"});
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(f.BuscaSimilar("ESM-VM", escolha));
    // A search without a choice returns false and leaves the caller's variable alone, so it still
    // holds the value from the first search; the dialog's own Referencia must be empty.
    EXPECT_EQ(escolha, "EBA-BR");
    EXPECT_TRUE(f.Referencia.empty());
}

} // namespace
