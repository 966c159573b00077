// The product finder by code against the private cluster, headless.
#include "sales/products/KVFLCREF.h"

#include "platform/ui/TDbGrid.h"
#include "sales/products/KVFLOTPSQ.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

using korvel::test::TVigiaModal;

class AchaRefDb : public korvel::test::ProdutosBanco {
protected:
    // Resultado starts at -1, which no test expects, so a call that returned nothing useful shows.
    // The tests expect 0 for a refusal, 1 for a cell taken and 2 for the dialog closed by
    // reject().
    struct TSaida {
        int Resultado = -1;
        std::string Codigo, Figura, FilRes, CodFor, FilFor, NumLot;
    };
    TSaida Localiza(const std::string& pCodigo, bool pMostra = true, bool pPula = false, double pQtd = 1,
                    int pCodPre = 1) {
        TSaida s;
        s.Codigo = pCodigo;
        // The "x" is a marker: a test that expects empty outputs then proves that LocalizaProduto
        // cleared them, not that they merely started empty.
        s.FilRes = s.CodFor = s.FilFor = s.NumLot = "x";
        s.Resultado = frmAchaRef().LocalizaProduto(s.Codigo, s.Figura, pMostra, pPula, "000001", "001", pCodPre, "001",
                                                   "001", pQtd, s.FilRes, s.CodFor, s.FilFor, s.NumLot);
        return s;
    }
    // Moves the matrix to the colour row and the size column.
    static void VaiPara(TfrmAchaRef& d, const std::string& pCor, const std::string& pTam) {
        // A failed ASSERT leaves only this helper, not the test that called it, which goes on with
        // its next line.
        ASSERT_TRUE(d.dm.qrDin_Grid.Locate("CODCOR", Variant(pCor)));
        d.gd_Referencia->SetSelectedField("T_" + pTam);
        d.gd_ReferenciaCellChanged(true);
    }
};

TEST_F(AchaRefDb, SingleCellsAreTakenWithoutTheDialog) {
    // With no action listed the watcher still counts the dialogs it sees, so Vistos at 0 below
    // proves that none opened.
    TVigiaModal<TfrmAchaRef> vigia({});
    TSaida s = Localiza("CAM-PR-P");
    EXPECT_EQ(s.Resultado, 1);
    EXPECT_EQ(s.Codigo, "CAM-PR-P");
    EXPECT_EQ(s.Figura, "camisa.png");
    // Joining the four outputs checks in one line that every one of them is empty.
    EXPECT_EQ(s.NumLot + s.FilRes + s.CodFor + s.FilFor, "");
    // basic reference and EAN of the one-cell cement; its picture is the branch's
    s = Localiza("7891000000019");
    EXPECT_EQ(s.Resultado, 1);
    EXPECT_EQ(s.Codigo, "CIM-20");
    EXPECT_EQ(s.Figura, "filial.png");
    // a code that is both the basic reference and the EAN of that one cell finds it twice: still one cell
    Exec("UPDATE kv_pro SET refbas = '7891000000019' WHERE filmat = '001' AND codmat = '000802'");
    s = Localiza("7891000000019");
    EXPECT_EQ(s.Resultado, 1);
    EXPECT_EQ(s.Codigo, "CIM-20");
    EXPECT_EQ(vigia.Vistos, 0);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(AchaRefDb, ABasicReferenceOfSeveralCellsShowsTheMatrix) {
    std::vector<std::string> titulos, celulas;
    TVigiaModal<TfrmAchaRef> vigia({[&](TfrmAchaRef& d) {
        for (const TColumnLine& l : d.gd_Referencia->CurrentLines())
            titulos.push_back(l.FieldName + "|" + l.Title);
        TDataSet& g = d.dm.qrDin_Grid;
        // One text per colour row, its fields joined by colons in the order colour, P, M, box. A
        // cell without text leaves nothing after the last colon, so both expected rows end in ":".
        for (g.First(); !g.Eof(); g.Next())
            celulas.push_back(g.FieldByName("ITEDIV").AsString() + ":" + g.FieldByName("T_P").AsString() + ":" +
                              g.FieldByName("T_M").AsString() + ":" + g.FieldByName("T_CX").AsString());
        QDir().mkpath("screenshots");
        d.grab().save("screenshots/matriz_grade.png");
        // Preta's M is chosen because it has a price and a balance of 9, enough for the quantity
        // of 1 asked below.
        VaiPara(d, "PR", "M");
        EXPECT_TRUE(d.CelulaValida());
        EXPECT_EQ(d.lbPromocional->text().toStdString(), "Sim");
        d.btOk->click();
    }});
    TSaida s = Localiza("CAM", true, false, 1);
    EXPECT_EQ(vigia.Vistos, 1);
    // A size column is named "T_" plus the size code, and its title joins the size's description
    // and its factor with "~": CX gives "T_CX" and "Caixa~Fator: 4".
    EXPECT_EQ(titulos, (std::vector<std::string>{"ITEDIV| ", "T_P|Pequena~Fator: 1", "T_M|Média~Fator: 1",
                                                 "T_CX|Caixa~Fator: 4"}));
    // Branca's box is inactive; Preta's box has no price of its own; the promotion is the price
    EXPECT_EQ(celulas, (std::vector<std::string>{"Branca:R$ 12.90 (SALDO 1.000):R$ 14.00 (SALDO 0.000):",
                                                 "Preta:R$ 12.90 (SALDO 3.000):R$ 13.50 (SALDO 9.000):"}));
    EXPECT_EQ(s.Resultado, 1);
    EXPECT_EQ(s.Codigo, "CAM-PR-M");
}

TEST_F(AchaRefDb, AGradeReferenceThatIsAnotherProductsEanShowsTheFirstRowsProduct) {
    std::string produto;
    TVigiaModal<TfrmAchaRef> vigia({[&](TfrmAchaRef& d) {
        // The product is copied while the dialog is open and compared after the call. 000802 is
        // the cement, whose own EAN led straight to CIM-20 without a dialog in the first test.
        produto = d.CODMAT;
        d.reject();
    }});
    TSaida s = Localiza("CIM-20");
    EXPECT_EQ(produto, "000802");
    // Closing by reject() gives 2, apart from the 0 of a refusal, and the code comes back as it
    // was passed.
    EXPECT_EQ(s.Resultado, 2);
    EXPECT_EQ(s.Codigo, "CIM-20");
}

TEST_F(AchaRefDb, RefusalsOfTheFirstRowAndOfTheCell) {
    TVigiaModal<TfrmAchaRef> vigia({});
    // The two NADA rows differ only in Mostra: without it the result is still 0 but no message
    // appears. CAM-PR-M is refused only because of price table 2; the matrix test takes the same
    // cell with table 1.
    struct TCaso {
        std::string Codigo;
        bool Mostra;
        int CodPre;
        std::string Mensagem;
    } casos[] = {{"CTR-01", true, 1, "Não se pode incluir um produto do tipo contrato!"},
                 {"DES-01", true, 1, "Produto está desativado!"},
                 {"NADA", true, 1, "Nenhum produto foi encontrado com este código!"},
                 {"NADA", false, 1, ""},
                 {"CAM-BR-M", true, 1, "Produto não está disponível nesta tabela de preços!"},
                 {"CAM-PR-M", true, 2, "Produto não tem um preço cadastrado!"}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Codigo);
        ambiente.Mensagens.clear();
        EXPECT_EQ(Localiza(c.Codigo, c.Mostra, false, 1, c.CodPre).Resultado, 0);
        // An empty Mensagem stands for no message at all, not for one message with an empty text.
        EXPECT_EQ(Textos(), c.Mensagem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Mensagem});
    }
    // skip makes none of the cell's checks
    ambiente.Mensagens.clear();
    // The same cell and price table 2 were refused in the last row of the table above; only pPula
    // differs here.
    EXPECT_EQ(Localiza("CAM-PR-M", true, true, 1, 2).Resultado, 1);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(AchaRefDb, TooLittleStockAsksUnlessTheProductIsAService) {
    TVigiaModal<TfrmAchaRef> vigia({});
    const std::string pergunta = "Não existe estoque suficiente para o produto! Continuar?";
    // Answer 6 goes on and 7 refuses. Preta's P shows a balance of 3 in the matrix test, so a
    // quantity of 5 raises the question on both calls.
    ambiente.Respostas = {6};
    EXPECT_EQ(Localiza("CAM-PR-P", true, false, 5).Resultado, 1);
    ambiente.Respostas = {7};
    EXPECT_EQ(Localiza("CAM-PR-P", true, false, 5).Resultado, 0);
    EXPECT_EQ(Textos(), (std::vector<std::string>{pergunta, pergunta}));
    ambiente.Mensagens.clear();
    EXPECT_EQ(Localiza("SRV-01", true, false, 5).Resultado, 1);
    // The flag may stay off at the end, as the fixture's TearDown resets the session and SetUp
    // turns it on again.
    Sessao().VALIDA_ESTOQUE_PEDIX = false;
    EXPECT_EQ(Localiza("CAM-PR-P", true, false, 5).Resultado, 1);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(AchaRefDb, TheBatchProductChoosesItsBatchInTheDialog) {
    std::vector<std::string> marcas;
    TVigiaModal<TfrmAchaRef> vigia({[&](TfrmAchaRef& d) {
        EXPECT_TRUE(d.pLote->isVisibleTo(&d));
        // a double click does not confirm a batch product
        d.gd_ReferenciaDblClick();
        EXPECT_TRUE(d.isVisible());
        TDataSet& lotes = d.freLotes1->qr_Lote;
        TDbGrid& grade = *d.freLotes1->GridLotes;
        ASSERT_EQ(lotes.RecordCount(), 2);
        EXPECT_FALSE(lotes.FieldByName("VIRTUAL").ReadOnly());
        // Both batches are marked in turn, and the grid's handler is called by hand after each
        // Post. Only the last mark may survive: the list read afterwards must be B-001F, B-002T.
        for (const char* lote : {"B-001", "B-002"}) {
            ASSERT_TRUE(lotes.Locate("NUMLOT", Variant(std::string(lote))));
            lotes.Edit();
            lotes.FieldByName("VIRTUAL").SetAsString("T");
            lotes.Post();
            grade.OnFieldChanged(grade, lotes.FieldByName("VIRTUAL"));
        }
        for (lotes.First(); !lotes.Eof(); lotes.Next())
            marcas.push_back(lotes.FieldByName("NUMLOT").AsString() + lotes.FieldByName("VIRTUAL").AsString());
        // Reading the marks left the cursor past the last row, so the batch is located again
        // before the row handler runs and a balance row is marked.
        ASSERT_TRUE(lotes.Locate("NUMLOT", Variant(std::string("B-002"))));
        grade.OnRowChanged(grade);
        TDataSet& saldos = d.freLotes1->qr_SaldoLote;
        saldos.Edit();
        saldos.FieldByName("VIRTUAL").SetAsString("T");
        saldos.Post();
        d.btOk->click();
    }});
    TSaida s = Localiza("LOT-20");
    EXPECT_EQ(marcas, (std::vector<std::string>{"B-001F", "B-002T"}));
    EXPECT_EQ(s.Resultado, 1);
    // The marked batch gives the batch number and its supplier 001/000400; the marked balance row
    // gives the reserve branch 001.
    EXPECT_EQ(s.NumLot + "|" + s.FilFor + "|" + s.CodFor + "|" + s.FilRes, "B-002|001|000400|001");
}

TEST_F(AchaRefDb, AReserveBranchWithoutABatchIsAskedFor) {
    // Marks a balance row but no batch, which is what makes btOk ask the question checked at the
    // end.
    auto marcaSaldo = [](TfrmAchaRef& d) {
        d.freLotes1->GridLotes->OnRowChanged(*d.freLotes1->GridLotes);
        TDataSet& saldos = d.freLotes1->qr_SaldoLote;
        ASSERT_FALSE(saldos.IsEmpty());
        saldos.Edit();
        saldos.FieldByName("VIRTUAL").SetAsString("T");
        saldos.Post();
        d.btOk->click();
    };
    // One action serves one dialog, so the list needs an entry for each of the two calls below.
    TVigiaModal<TfrmAchaRef> vigia({marcaSaldo, marcaSaldo});
    // The first call gets 7 and is refused with 0. The second gets 6 and is accepted, but the
    // reserve branch is dropped, so FilRes is empty like NumLot.
    ambiente.Respostas = {7, 6};
    EXPECT_EQ(Localiza("LOT-20").Resultado, 0);
    TSaida s = Localiza("LOT-20");
    EXPECT_EQ(s.Resultado, 1);
    EXPECT_EQ(s.NumLot + s.FilRes, "");
    EXPECT_EQ(Textos(),
              std::vector<std::string>(
                  2, "Não existe Lote selecionado Filial de Reserva selecionada será desconsiderada! Continuar?"));
}

} // namespace
