// The wholesale entry against the private cluster, headless.
#include "sales/products/KVFDIGAT.h"

#include "platform/ui/TDbGrid.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QPushButton>

namespace {

using korvel::test::TVigiaModal;

class DigitacaoAtacadoDb : public korvel::test::ProdutosBanco {
protected:
    // Besides forwarding fixed branch, price table and customer values, the helper checks on every
    // call, refused or not, that the picture text comes back unchanged.
    bool Digita(std::string& pCodigo, TStringList& pLinhas, bool pAceita = false) {
        std::string figura = "fig";
        const bool r = frmDigitacaoAtacado().DigitaItensAtacado(pCodigo, figura, 1, "001", "001", 1, "001", "000001",
                                                                pAceita, pLinhas);
        EXPECT_EQ(figura, "fig");
        return r;
    }
    // Types through the dataset, not the grid, so the grid's handlers are not called here. A
    // failed ASSERT leaves only this helper and the test goes on.
    static void Digite(TfrmDigitacaoAtacado& d, const std::string& pCor, const std::string& pTam, double pQtd) {
        TDataSet& m = d.dm.qrDin_Grid;
        ASSERT_TRUE(m.Locate("CODCOR", Variant(pCor)));
        m.Edit();
        m.FieldByName("T_" + pTam).SetAsFloat(pQtd);
        m.Post();
    }
};

TEST_F(DigitacaoAtacadoDb, ACodeOfOneCellReturnsAtOnce) {
    TVigiaModal<TfrmDigitacaoAtacado> vigia({});
    for (const char* codigo : {"CAM-PR-P", "7891000000019"}) {
        std::string c = codigo;
        TStringList linhas;
        EXPECT_TRUE(Digita(c, linhas));
        ASSERT_EQ(linhas.Count(), 1);
        // For a single cell the one line is empty and the result is in the code itself: the EAN
        // 7891000000019 comes back as CIM-20.
        EXPECT_EQ(linhas[0], "");
        EXPECT_EQ(c, std::string(codigo) == "CAM-PR-P" ? "CAM-PR-P" : "CIM-20");
    }
    EXPECT_EQ(vigia.Vistos, 0);
}

TEST_F(DigitacaoAtacadoDb, QuantitiesComeBackInMatrixOrder) {
    bool somenteLeitura = false;
    std::string vazia;
    TVigiaModal<TfrmDigitacaoAtacado> vigia({[&](TfrmDigitacaoAtacado& d) {
        // typed out of order: Preta's M, then Branca's P
        Digite(d, "PR", "M", 1.5);
        Digite(d, "BR", "P", 2);
        // Branca's box is no cell of the matrix
        ASSERT_TRUE(d.dm.qrDin_Grid.Locate("CODCOR", Variant(std::string("BR"))));
        d.gd_Referencia->SetSelectedField("T_CX");
        d.gd_ReferenciaCellChanged();
        // Read right after the cell handler because the flag depends on the row: here T_CX is
        // read-only on Branca's row, while the refusal test types into Preta's T_CX.
        somenteLeitura = d.dm.qrDin_Grid.FieldByName("T_CX").ReadOnly();
        // an emptied cell is zero
        TField& p = d.dm.qrDin_Grid.FieldByName("T_M");
        d.dm.qrDin_Grid.Edit();
        p.SetValue(Variant());
        // The handler runs between Edit and Post, so the zero it puts in the emptied cell is
        // posted with the row. The cursor is still on Branca, and her M at zero gives no line
        // below.
        d.gd_Referencia->OnFieldChanged(*d.gd_Referencia, p);
        d.dm.qrDin_Grid.Post();
        vazia = p.DisplayText();
        d.btOk->click();
    }});
    std::string c = "CAM";
    TStringList linhas;
    // One answer is enough: Branca's P asks, as 2 is more than 1 in stock, while Preta's M does
    // not, as 1.5 is within its balance of 9.
    ambiente.Respostas = {6};
    EXPECT_TRUE(Digita(c, linhas));
    EXPECT_TRUE(somenteLeitura);
    EXPECT_EQ(vazia, "0,00");
    ASSERT_EQ(linhas.Count(), 2);
    // A line is the cell's code, a semicolon, the quantity with a decimal comma and a closing
    // semicolon, so 1.5 becomes "1,5". Branca's row comes first although Preta's was typed first.
    EXPECT_EQ(linhas[0], "CAM-BR-P;2;");
    EXPECT_EQ(linhas[1], "CAM-PR-M;1,5;");
    // Branca's P has 1 in stock
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Não existe estoque suficiente para o produto CAM-BR-P! Continuar?"}));
    // the matrix never reached the database
    TDbQuery q(&dmGeral().Db);
    q.SQL().Add("SELECT COUNT(*) AS N FROM kv_gra WHERE codmat = '000801'");
    q.Open();
    // Two colours by three sizes make six cells, counting Branca's inactive box; a posted matrix
    // row that reached the table would change the count.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 6);
}

TEST_F(DigitacaoAtacadoDb, RefusedCellsAndEmptyMatrices) {
    auto digiteRecusadas = [](TfrmDigitacaoAtacado& d) {
        Digite(d, "BR", "M", 1);  // not in this price table
        Digite(d, "PR", "CX", 1); // no price
        d.btOk->click();
    };
    // The first dialog is confirmed with nothing typed. It must return false without a message,
    // since the texts checked after the second call hold only the two refusals.
    TVigiaModal<TfrmDigitacaoAtacado> vigia(
        {[](TfrmDigitacaoAtacado& d) { d.btOk->click(); }, digiteRecusadas, digiteRecusadas});
    std::string c = "CAM";
    TStringList linhas;
    EXPECT_FALSE(Digita(c, linhas));
    EXPECT_EQ(linhas.Count(), 0);
    EXPECT_FALSE(Digita(c, linhas));
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Produto CAM-BR-M não está disponível nesta tabela de preços!",
                                                  "Produto CAM-PR-CX não tem um preço cadastrado!"}));
    // the accept flag takes them after the messages
    EXPECT_TRUE(Digita(c, linhas, true));
    EXPECT_EQ(linhas.Count(), 2);
}

TEST_F(DigitacaoAtacadoDb, WithoutStockValidationNothingIsAsked) {
    Sessao().VALIDA_ESTOQUE_PEDIX = false;
    TVigiaModal<TfrmDigitacaoAtacado> vigia({[](TfrmDigitacaoAtacado& d) {
        // 50 is far above the balance of 3 for Preta's P, so the question would appear if
        // validation were on.
        Digite(d, "PR", "P", 50);
        d.btOk->click();
    }});
    std::string c = "CAM";
    TStringList linhas;
    EXPECT_TRUE(Digita(c, linhas));
    EXPECT_EQ(linhas.Count(), 1);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(DigitacaoAtacadoDb, TheAuxiliaryProductIsNeverFoundAndNoneConfiguredHidesNothing) {
    TVigiaModal<TfrmDigitacaoAtacado> vigia({});
    std::string c = "AUX-01";
    TStringList linhas;
    // The fixture's SetUp clears the auxiliary product in kv_cfg, so AUX-01 is found like any
    // other code here.
    EXPECT_TRUE(Digita(c, linhas));
    // The branch column stays null on purpose of the case: the remaining three columns must be
    // enough to hide the product, and the same code then gives the not-found message.
    Exec("UPDATE kv_cfg SET filmat_aux = NULL, codmat_aux = '000806', codcor_aux = '00', codtam_aux = 'UN'");
    EXPECT_FALSE(Digita(c, linhas));
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Nenhum produto foi encontrado com este código!"}));
    // refusals of the first row
    ambiente.Mensagens.clear();
    // Each code is refused with its own message, so the two texts below follow the order of this
    // list.
    for (const char* codigo : {"CTR-01", "DES-01"}) {
        c = codigo;
        EXPECT_FALSE(Digita(c, linhas));
    }
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Não se pode incluir um produto do tipo contrato!",
                                                  "Produto está desativado!"}));
}

} // namespace
