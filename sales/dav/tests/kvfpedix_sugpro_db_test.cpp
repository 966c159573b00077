// Product suggestions of the DAV screen on the private cluster with the suggestion demo rows: the list, its
// prices and quota test, the quantity rules, the insertion through the screen's item entry (the product search and
// the item fill recorded), the filter and stock panel, and the blinking of the suggestion button.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/dialogs/KVFSUGPRO.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::Controle;

// The product search and the item fill of the code entry are the screen's own, recorded as they are called; the
// search fails on FalhaEm, an error the real search cannot be brought to give for one product.
class TPedixSugPro : public TfrmPedix {
public:
    // Both overrides write to this one list, so a test can check how searches and fills alternate.
    std::vector<std::string> Chamadas;
    // The entry of this reference fails.
    std::string FalhaEm;

    // Notes the call first, adding a suffix while MarcaSugestao is set, then fails or hands over
    // to the real search. A failing search is therefore in the list too, and the test of the
    // failure finds it as the last entry.
    int LocalizaProduto(std::string& pCodigo, std::string& pFigura, bool pMostraNaoEncontrado, bool pTinta,
                        const std::string& pCodPgt, const std::string& pFilPgt, int pCodPre, const std::string& pFilPre,
                        const std::string& pFilRes, double pQuantidade, std::string& pLoteFilRes,
                        std::string& pLoteCodFor, std::string& pLoteFilFor, std::string& pNumLot) override {
        Chamadas.push_back("LocalizaProduto " + pCodigo + (MarcaSugestao ? " sugestao" : ""));
        if (pCodigo == FalhaEm)
            throw Exception("falha forçada");
        return TfrmPedix::LocalizaProduto(pCodigo, pFigura, pMostraNaoEncontrado, pTinta, pCodPgt, pFilPgt, pCodPre,
                                          pFilPre, pFilRes, pQuantidade, pLoteFilRes, pLoteCodFor, pLoteFilFor,
                                          pNumLot);
    }
    // Notes code, product, price table and quantity, then runs the real fill. An entry such as
    // "FC-P 001/000071 001/1 3" is the fill by the suggestion; "FC-P / 001/1 0" is the fill by the
    // code entry itself, with no product key and no quantity.
    bool AtualizaGridItens(const std::string& pCodigo, const std::string& pFilMat, const std::string& pCodMat,
                           int pCodCor, int pCodTam, const std::string& pFilPre, const std::string& pCodPre,
                           double pQuantidade, bool pTinta, double pValorTinta, double pPesoBrutoTinta,
                           double pPesoLiquidoTinta, const std::string& pDesMatTinta, const std::string& pEspMatTinta,
                           const std::string& pFilTin, const std::string& pSeqTin, const std::string& pNumLot,
                           const std::string& pFilIli, const std::string& pSeqIli,
                           const std::string& pNumIli) override {
        Chamadas.push_back("AtualizaGridItens " + pCodigo + " " + pFilMat + "/" + pCodMat + " " + pFilPre + "/" +
                           pCodPre + " " + FloatToStr(pQuantidade));
        return TfrmPedix::AtualizaGridItens(pCodigo, pFilMat, pCodMat, pCodCor, pCodTam, pFilPre, pCodPre, pQuantidade,
                                            pTinta, pValorTinta, pPesoBrutoTinta, pPesoLiquidoTinta, pDesMatTinta,
                                            pEspMatTinta, pFilTin, pSeqTin, pNumLot, pFilIli, pSeqIli, pNumIli);
    }
};

// Fixture for the suggestion dialog on DAV 00000032, which holds a putty and a tray. A test
// changes rows with Exec, reopens the DAV with Abre if its queries must see the change, and shows
// the dialog through Sugere. The list is the shared dataset qrPro, which can still be read after
// the dialog has closed.
class SugestaoProdutos : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancosPedix(db, frm);
        SessaoVendedorPedix(frm);
        Exec("SELECT carrega_demo_planos()");
        Exec("SELECT carrega_demo_precos()");
        Exec("SELECT carrega_demo_sugestao_produtos()");
        // Prices start without IPI, so the expected ones are the plain table prices; the test that
        // needs the tax turns this on again.
        Exec("UPDATE td_fil SET desipi = 'F' WHERE codfil = '001'");
        respostas = RespondeMensagens(Mensagens, Respostas);
        tela = std::make_unique<TPedixSugPro>();
        // Opened last, when the demo rows and the branch setting are in place.
        Abre("00000032");
    }
    void TearDown() override {
        respostas.reset();
        tela.reset();
        FechaBancosPedix();
    }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // Also the way to make earlier SQL changes visible: open queries keep their old rows, the
    // configuration among them, so a test calls this again after updating items or settings.
    static void Abre(const std::string& numped) {
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", numped);
        dm.AbreQueryItens("001", "O", numped, "001", "1", "001", "IOR.NUMITE", false);
        dm.qr_CFG.Close();
        dm.qr_CFG.Open();
    }
    // The dialog belongs to the screen and keeps its state between calls, so tests can look at its
    // mode and buttons after it has closed.
    TfrmSugPro& dialogo() { return tela->frmSugPro(); }
    static TDataSet& lista() { return dmPedix().qrPro; }
    // "REFPRO VLRITE" of each row of the list, in its order.
    static std::vector<std::string> Linhas() {
        std::vector<std::string> r;
        TDataSet& s = lista();
        // Leaves the cursor at Eof. The numbers come out with a decimal comma, so a price of 12.50
        // reads "PC2 12,5".
        for (s.First(); !s.Eof(); s.Next())
            r.push_back(s.FieldByName("REFPRO").AsString() + " " + FloatToStr(s.FieldByName("VLRITE").AsFloat()));
        return r;
    }
    // Shows the dialog through pAcao, which answers it; the list as it stood when it was shown.
    bool Sugere(int pModo, const std::function<void(TfrmSugPro&)>& pAcao = {}) {
        // Reset here, unlike mostradas, which keeps the list of an earlier call when no dialog
        // appears. Check mostrado before trusting the list.
        mostrado = false;
        TModalDialogScope modal([&](QDialog& d) {
            auto* sugestao = dynamic_cast<TfrmSugPro*>(&d);
            // Some other dialog is turned down and mostrado stays false, so the test notices that
            // the suggestion did not open.
            if (!sugestao)
                return static_cast<int>(QDialog::Rejected);
            auto& f = *sugestao;
            mostrado = true;
            // Taken before pAcao runs, which may type quantities, delete rows or reload the list.
            mostradas = Linhas();
            // The dialog object is reused, and the OK of an earlier call would otherwise still be
            // its result.
            f.setResult(QDialog::Rejected);
            if (pAcao)
                pAcao(f);
            return f.result();
        });
        return dialogo().SugereProdutos(pModo);
    }
    // Types a quantity into the row of the reference as the grid does: stored, then the grid's event.
    void Digita(const std::string& pRef, double pQuantidade) {
        TDataSet& s = lista();
        ASSERT_TRUE(s.Locate("REFPRO", Variant(pRef))) << pRef;
        s.Edit();
        s.FieldByName("QTDITE").SetAsFloat(pQuantidade);
        s.Post();
        // Posting through the dataset does not raise the grid's event, and the quantity rules run
        // in that event, so it is called by hand. They may put another quantity into the row than
        // the one typed.
        dialogo().gdsugproFieldChanged(s.FieldByName("QTDITE"));
    }
    // Moves the cursor to the row of the reference. A missing row is reported with EXPECT, because
    // ASSERT cannot be used in a function that returns a value.
    static double Valor(const std::string& pRef, const char* pCampo) {
        TDataSet& s = lista();
        EXPECT_TRUE(s.Locate("REFPRO", Variant(pRef))) << pRef;
        return s.FieldByName(pCampo).AsFloat();
    }

    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    std::unique_ptr<TPedixSugPro> tela;
    std::vector<std::string> Mensagens;
    std::map<std::string, int> Respostas;
    std::unique_ptr<TMessageAnswererScope> respostas;
    bool mostrado = false;
    std::vector<std::string> mostradas;
};

TEST_F(SugestaoProdutos, TheListLeavesOutTheDavsCellsAndProductsWithoutPrice) {
    // The putty suggests the brush, the roller (no price) and every accessory; the tray is in the DAV.
    EXPECT_FALSE(Sugere(0));
    EXPECT_TRUE(mostrado);
    EXPECT_EQ(mostradas, (std::vector<std::string>{"FC-G 9", "FC-P 6", "PC2 12,5"}));
    EXPECT_FALSE(dialogo().rbItem->isChecked());

    // A cancelled item leaves its cell free; the brush pays IPI where the branch adds it to prices.
    Exec("UPDATE kv_ior SET flgest = 'C' WHERE numped = '00000032' AND numite = 2");
    Exec("UPDATE kv_pro SET codipi = 10 WHERE codmat = '000070'");
    Exec("UPDATE td_fil SET desipi = 'T' WHERE codfil = '001'");
    Sugere(1);
    // The brush at 12.50 plus 10 percent is 13.75; the other products have no tax set here and
    // keep their prices.
    EXPECT_EQ(mostradas, (std::vector<std::string>{"BJ 20", "FC-G 9", "FC-P 6", "PC2 13,75"}));
    EXPECT_TRUE(dialogo().rbItem->isChecked());
    // The button names the item it filters by, number and description.
    EXPECT_EQ(dialogo().rbItem->text().toStdString(), "1 - Massa Corrida 25kg");

    // A rule of one size only; a second rule naming the same product adds no row.
    Exec("INSERT INTO kv_cxg (filmat, codmat, filcxg, codcxg) VALUES ('001', '000050', '001', '000070')");
    Exec("INSERT INTO kv_cxg (filmat, codmat, filcxg, codcxg, corcxg) VALUES ('001', '000050', '001', '000070', '00')");
    Abre("00000031");
    Sugere(0);
    EXPECT_EQ(mostradas, (std::vector<std::string>{"FC-G 9", "PC2 13,75"}));
}

TEST_F(SugestaoProdutos, NoSuggestionsForTheItemOfferTheWholeDav) {
    // The tray has no rule of its own.
    Respostas = {{"Deseja Abrir", idNo}};
    EXPECT_FALSE(Sugere(2));
    EXPECT_FALSE(mostrado);
    EXPECT_EQ(Mensagens, (std::vector<std::string>{
                             "Informação: Não há Sugestão de Produtos para o item selecionado!",
                             "Confirmação: Deseja Abrir a Pesquisa de sugestão para todos os itens da DAV?"}));
    Mensagens.clear();
    Respostas = {{"Deseja Abrir", idYes}};
    Sugere(2);
    EXPECT_TRUE(mostrado);
    // After the yes the dialog has switched from item 2 to the whole DAV, and shows the same three
    // rows as a direct call with mode 0.
    EXPECT_EQ(dialogo().Modo, 0);
    EXPECT_EQ(mostradas.size(), 3u);

    // A DAV without items: nothing is asked of the database.
    Exec("INSERT INTO kv_orc (codfil, tipped, numped, filcli, codcli, flgest, filpgt, codpgt, tipent, filven, codven,"
         " filusu, codusu, filpre, codpre, signat) VALUES ('001', 'O', '00000033', '001', '000100', 'A', '001',"
         " '000001', '1', '001', '000010', '001', '000011', '001', 1, 1)");
    Abre("00000033");
    Mensagens.clear();
    // Without items there is nothing to suggest from: the check answers false, and the dialog call
    // ends in a message.
    EXPECT_FALSE(tela->ExisteSugestao(0));
    EXPECT_FALSE(Sugere(0));
    EXPECT_FALSE(mostrado);
    EXPECT_EQ(Mensagens, (std::vector<std::string>{"Informação: Orçamento não possui itens!"}));
}

// On a document alone: the rules are its own, the dialog its screen's, which takes no suggestion.
TEST_F(SugestaoProdutos, SuggestionsExistForTheProductsOfItemsNotCancelled) {
    // Takes the place of the screen and notes the suggestion requests it receives instead of
    // opening a dialog.
    korvel::test::TTelaPedixRegistrada registrada;
    TDocumentoPedix doc(registrada, dmGeral().Db);
    // The queries are opened on the document's own data, not through the fixture's Abre.
    TdmPedix& dm = doc.Dados();
    dm.AbreQueryPedido("001", "O", "00000032");
    dm.AbreQueryItens("001", "O", "00000032", "001", "1", "001", "IOR.NUMITE", false);
    EXPECT_TRUE(doc.ExisteSugestao(0));
    EXPECT_TRUE(doc.ExisteSugestao(1));
    // Item 2 is the tray, which has no rule.
    EXPECT_FALSE(doc.ExisteSugestao(2));
    doc.SugereProdutos(1);
    EXPECT_EQ(registrada.Sugestoes, std::vector<int>{1});
    // Asking for suggestions is not enough to set the flag; nothing was inserted.
    EXPECT_FALSE(doc.SugestaoIncluida);
    Exec("UPDATE kv_ior SET flgest = 'C' WHERE numped = '00000032' AND numite = 1");
    // With the putty cancelled just the tray is left, so the whole DAV has no suggestion any more.
    EXPECT_FALSE(doc.ExisteSugestao(0));
}

TEST_F(SugestaoProdutos, QuantityRulesOfTheList) {
    const struct {
        const char* Arredonda;
        const char* Ref;
        double Quantidade;
        int Resposta;
        // The quantity left in the row. PC2 is sold in twos: with rounding on, 5 is raised to 6 on
        // a yes and goes back to the earlier 4 on a no, while 8 passes without a question. With
        // rounding off there is no offer, and 5 goes back to 4. For BJ the 3 is the earlier
        // quantity put back, not 2.5 rounded up.
        double Aceita;
        // A piece of the expected message, or null where the quantity must pass in silence.
        const char* Mensagem;
    } casos[] = {
        {"T", "PC2", 5, idYes, 6,
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 2.\r\nO sistema "
         "sugere 6. Deseja adicionar essa quantidade ao item?"},
        {"T", "PC2", 1, idYes, 2, "O sistema sugere 2."},
        {"T", "PC2", 5, idNo, 4, "O sistema sugere 6."},
        {"T", "PC2", 8, idYes, 8, nullptr},
        {"F", "PC2", 5, idYes, 4, "Aviso: A quantidade inserida deve ser um número múltiplo do número: 2."},
        {"F", "PC2", 1, idYes, 4, "múltiplo do número: 2."},
        {"F", "PC2", 6, idYes, 6, nullptr},
        {"F", "FC-G", 10000, idYes, 3, "Aviso: Quantidade inválida para impressoras fiscais."},
        {"F", "FC-G", 9999.99, idYes, 9999.99, nullptr},
        {"F", "FC-G", 2.5, idYes, 2.5, nullptr},
        {"F", "BJ", 2.5, idYes, 3, "Aviso: Quantidade não aceita decimais."},
    };
    // Cancels the tray in the DAV, as otherwise BJ would not be listed for its case.
    Exec("UPDATE kv_ior SET flgest = 'C' WHERE numped = '00000032' AND numite = 2");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Arredonda) + " " + c.Ref + " " + FloatToStr(c.Quantidade));
        Exec(std::string("UPDATE kv_cfg SET arredondam = '") + c.Arredonda + "'");
        // The rounding setting comes from the configuration query, which this reopens.
        Abre("00000032");
        Respostas = {{"O sistema sugere", c.Resposta}};
        Sugere(0, [&](TfrmSugPro&) {
            // The quantity accepted before is what a refusal puts back.
            Digita(c.Ref, c.Ref == std::string("PC2") ? 4 : 3);
            Mensagens.clear();
            Digita(c.Ref, c.Quantidade);
        });
        EXPECT_DOUBLE_EQ(Valor(c.Ref, "QTDITE"), c.Aceita);
        // The amount has to follow the quantity kept, not the one typed: 6 of PC2 at 12.50 make
        // 75.00, also when 5 was entered.
        EXPECT_DOUBLE_EQ(Valor(c.Ref, "VLRMOV"), ArredondaValor(c.Aceita * Valor(c.Ref, "VLRITE"), 2));
        if (c.Mensagem) {
            ASSERT_EQ(Mensagens.size(), 1u);
            EXPECT_NE(Mensagens[0].find(c.Mensagem), std::string::npos) << Mensagens[0];
        } else {
            EXPECT_TRUE(Mensagens.empty());
        }
    }
}

TEST_F(SugestaoProdutos, TheQuotaOfAPromotionDecidesThePriceOfTheRow) {
    // The sandpaper of DAV 00000031 suggests the putty: list price 100, 80 under a quota of 10.
    Exec("INSERT INTO kv_cxg (filmat, codmat, filcxg, codcxg) VALUES ('001', '000050', '001', '000040')");
    Exec("UPDATE kv_pro SET signat = 1 WHERE codmat = '000040'");
    // Another DAV already takes 8 of the quota of 10, which leaves 2 at the promotional price.
    Exec("UPDATE kv_ior SET flgest = 'R', promoc = 'Q', qtdite = 8 WHERE numped = '00000030' AND codmat = '000040'");
    Abre("00000031");
    std::vector<std::pair<double, double>> precos;
    Sugere(0, [&](TfrmSugPro&) {
        precos.emplace_back(0, Valor("MC25", "VLRITE"));
        // 8 plus 2 just fills the quota and keeps 80; 8 plus 3 is 11 and falls back to the list
        // price of 100. The second 2 shows that the promotional price returns when the quantity
        // drops again.
        for (double q : {2.0, 3.0, 2.0}) {
            Digita("MC25", q);
            precos.emplace_back(q, Valor("MC25", "VLRITE"));
        }
        // The last quantity typed was 2, so the amount is 2 times 80.
        EXPECT_DOUBLE_EQ(Valor("MC25", "VLRMOV"), 160);
    });
    EXPECT_EQ(precos, (std::vector<std::pair<double, double>>{{0, 80}, {2, 80}, {3, 100}, {2, 80}}));

    // With the quota taken the list shows the list price at once.
    Exec("UPDATE kv_ior SET qtdite = 10 WHERE numped = '00000030' AND codmat = '000040'");
    Sugere(0);
    EXPECT_EQ(mostradas, (std::vector<std::string>{"FC-G 9", "MC25 100"}));
    ASSERT_TRUE(lista().Locate("REFPRO", Variant(std::string("MC25"))));
    EXPECT_EQ(lista().FieldByName("PROMOC").AsString(), "N");
}

TEST_F(SugestaoProdutos, TheDefaultTintProductIsPricedByTheFormulaOfTheItem) {
    // Names FC-G as the default tint product, the row whose price then comes from the formula
    // instead of the table.
    tela->ProdutoPadraoTinta = {"001", "000071", "00", "G", "FC-G"};
    // Formula 001/1: 6.16 of the putty's cell at 12.50 in table 001/1 is 77.
    Exec("INSERT INTO kv_graxsc (codfil, id, filmat, codmat, codcor, codtam)"
         " SELECT '001', 900, filmat, codmat, codcor, codtam FROM kv_gra WHERE refpro = 'PC2'");
    Exec("INSERT INTO kv_tin (codfil, sequen, desmat) VALUES ('001', '1', 'Fórmula')");
    Exec("INSERT INTO kv_iti (codfil, sequen, numite, tipiti, flgati, filcxs, id_cxs, qtdite)"
         " VALUES ('001', '1', 1, 'B', 'T', '001', 900, 6.16)");
    // Ties the formula to item 1 of the DAV; the rows before it give the brush's cell the number
    // 900 and make it the component of the formula.
    Exec("INSERT INTO kv_bsc (codfil, id, filped, tipped, numped, iteped, filtin, seqtin)"
         " VALUES ('001', 900, '001', 'O', '00000031', 1, '001', '1')");
    // The second sandpaper has no formula: its row would be a second one of the cell.
    Exec("UPDATE kv_ior SET flgest = 'C' WHERE numped = '00000031' AND numite = 2");
    Abre("00000031");
    Sugere(0);
    EXPECT_EQ(mostradas, (std::vector<std::string>{"FC-G 77"}));
    EXPECT_EQ(lista().FieldByName("PROMOC").AsString(), "N");
    // The row carries the key of the formula that priced it.
    EXPECT_EQ(lista().FieldByName("FILTIN").AsString() + "/" + lista().FieldByName("SEQTIN").AsString(), "001/1");
    // The table price of 9 is kept beside the formula price of 77.
    EXPECT_DOUBLE_EQ(lista().FieldByName("PRECOV").AsFloat(), 9);
}

TEST_F(SugestaoProdutos, OkInsertsTheRowsWithAQuantityThroughTheItemEntry) {
    // Sugere is not used here, because it calls the dialog directly and this test goes through the
    // screen's own SugereProdutos.
    TModalDialogScope modal([&](QDialog& d) {
        auto* sugestao = dynamic_cast<TfrmSugPro*>(&d);
        if (!sugestao)
            return static_cast<int>(QDialog::Rejected);
        auto& f = *sugestao;
        // Typed in another order than the list. The rows are inserted in list order, FC-G, FC-P,
        // PC2, as the calls below show.
        Digita("PC2", 2);
        Digita("FC-P", 3);
        Digita("FC-G", 1);
        // the product search no longer finds the listed FC-G
        Exec("UPDATE kv_gra SET refpro = 'FC-G-X' WHERE refpro = 'FC-G'");
        f.BtnOkClick();
        return f.result();
    });
    tela->SugereProdutos(0);
    // Each row is entered by its code (the entry's own fill without a quantity), then filled with its quantity.
    EXPECT_EQ(tela->Chamadas,
              (std::vector<std::string>{"LocalizaProduto FC-G sugestao", "LocalizaProduto FC-P sugestao",
                                        "AtualizaGridItens FC-P / 001/1 0", "AtualizaGridItens FC-P 001/000071 001/1 3",
                                        "LocalizaProduto PC2 sugestao", "AtualizaGridItens PC2 / 001/1 0",
                                        "AtualizaGridItens PC2 001/000070 001/1 2"}));
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Aviso: Nenhum produto foi encontrado com este código!"});
    // The rows inserted started as new items of the suggestion.
    TDataSet& itens = dmPedix().qr_Item;
    std::vector<std::string> refs;
    for (itens.First(); !itens.Eof(); itens.Next())
        refs.push_back(itens.FieldByName("REFPRO").AsString() + " " +
                       FloatToStr(itens.FieldByName("QTDITE").AsFloat()) + " " +
                       itens.FieldByName("NOVO_ITEM").AsString() + itens.FieldByName("PROSUG").AsString());
    // The two items the DAV had come first, with PROSUG F and no new-item mark; the inserted ones
    // carry T in both fields.
    EXPECT_EQ(refs, (std::vector<std::string>{"MC25 1 F", "BJ 1 F", "FC-P 3 TT", "PC2 2 TT"}));
    // The mark applies during the insertion alone, while SugestaoIncluida stays set to tell that
    // rows came in.
    EXPECT_FALSE(tela->MarcaSugestao);
    EXPECT_TRUE(Controle<TDbGrid>(*tela, "gd_Item").AllowInsert);
    EXPECT_TRUE(tela->SugestaoIncluida);
}

TEST_F(SugestaoProdutos, AFailedEntryStopsTheInsertionAndKeepsTheRowsBeforeIt) {
    // PC2 stands after FC-P in the list, so one row has been inserted when the failure comes.
    tela->FalhaEm = "PC2";
    EXPECT_THROW(Sugere(0,
                        [&](TfrmSugPro& f) {
                            Digita("PC2", 2);
                            Digita("FC-P", 3);
                            f.BtnOkClick();
                        }),
                 Exception);
    EXPECT_EQ(tela->Chamadas.back(), "LocalizaProduto PC2 sugestao");
    // The exception passes through the insertion, which must still restore the grid, the mark and
    // the controls of the list on its way out.
    EXPECT_TRUE(Controle<TDbGrid>(*tela, "gd_Item").AllowInsert);
    EXPECT_FALSE(tela->MarcaSugestao);
    EXPECT_FALSE(lista().ControlsDisabled());
    TDataSet& itens = dmPedix().qr_Item;
    // The failed entry may leave a started row behind; it is cancelled before the search for the
    // row that was kept.
    if (itens.State() == dsInsert)
        itens.Cancel();
    EXPECT_TRUE(itens.Locate("REFPRO", Variant(std::string("FC-P"))));
}

TEST_F(SugestaoProdutos, OkWithoutQuantitiesOrCancelInsertNothing) {
    // OK counts as accepted even when no row has a quantity, so true does not mean that something
    // was inserted.
    EXPECT_TRUE(Sugere(0, [](TfrmSugPro& f) { f.BtnOkClick(); }));
    EXPECT_FALSE(Sugere(0, [&](TfrmSugPro& f) {
        Digita("PC2", 2);
        f.BtnCancelaClick();
    }));
    EXPECT_TRUE(tela->Chamadas.empty());
    // The two items the demo DAV started with.
    EXPECT_EQ(dmPedix().qr_Item.RecordCount(), 2);

    // For the save the filter is hidden and the suggestion flag stays set for it; a deleted row is not inserted.
    EXPECT_TRUE(Sugere(-1, [&](TfrmSugPro& f) {
        EXPECT_TRUE(f.pnFiltro->isHidden());
        EXPECT_FALSE(f.pnFiltro->isEnabled());
        Digita("PC2", 2);
        Digita("FC-P", 1);
        // Deletes the row under the cursor, which the last Digita left on FC-P; PC2 keeps its
        // quantity and is the one inserted.
        f.BtnExcluirClick();
        f.BtnOkClick();
    }));
    EXPECT_EQ(tela->Chamadas,
              (std::vector<std::string>{"LocalizaProduto PC2 sugestao", "AtualizaGridItens PC2 / 001/1 0",
                                        "AtualizaGridItens PC2 001/000070 001/1 2"}));
    EXPECT_TRUE(tela->MarcaSugestao);
}

TEST_F(SugestaoProdutos, TheFilterReloadsOnlyWhileShownAndTheStockPanelFollowsTheRow) {
    // Gives the tray a rule for the brush, so that item 2 has a list of its own with one row.
    Exec("INSERT INTO kv_cxg (filmat, codmat, filcxg, codcxg) VALUES ('001', '000072', '001', '000070')");
    ASSERT_TRUE(dmPedix().qr_Item.Locate("NUMITE", Variant(2)));
    std::vector<std::vector<std::string>> listas;
    Sugere(2, [&](TfrmSugPro& f) {
        EXPECT_EQ(f.rbItem->text().toStdString(), "2 - Bandeja de Pintura");
        // While the dialog is shown a click on either button loads the list anew: three rows for
        // the whole DAV, then one for the item.
        f.rbTodos->click();
        listas.push_back(Linhas());
        f.rbItem->click();
        listas.push_back(Linhas());
        EXPECT_TRUE(f.pnSaldo->isHidden());
        f.btMostraSaldoClick();
        EXPECT_FALSE(f.pnSaldo->isHidden());
        EXPECT_TRUE(dmPedix().qrSaldoSugestao.Active());
        // Closed by hand so that the row change has to open it again; otherwise the check after it
        // would pass on the query opened by the button.
        dmPedix().qrSaldoSugestao.Close();
        f.gdsugproRowChanged();
        EXPECT_TRUE(dmPedix().qrSaldoSugestao.Active());
        // Really shown for the screenshot and hidden again afterwards; the test just checks that
        // the picture could be saved.
        f.show();
        QApplication::processEvents();
        const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(pasta);
        EXPECT_TRUE(f.grab().save(QString::fromStdString((pasta / "frmsugpro.png").string())));
        f.hide();
        // The same button hides the panel again.
        f.btMostraSaldoClick();
        EXPECT_TRUE(f.pnSaldo->isHidden());
        f.BtnCancelaClick();
    });
    EXPECT_EQ(mostradas, (std::vector<std::string>{"PC2 12,5"}));
    EXPECT_EQ(listas, (std::vector<std::vector<std::string>>{{"FC-G 9", "FC-P 6", "PC2 12,5"}, {"PC2 12,5"}}));
    // Closed, a click reloads nothing.
    dialogo().rbTodos->click();
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"PC2 12,5"}));
}

TEST_F(SugestaoProdutos, TheSuggestionButtonBlinksEverySecondWhileSuggestionsRemain) {
    ASSERT_NE(&Controle<QTimer>(*tela, "TmrPisca"), nullptr);
    EXPECT_EQ(Controle<QTimer>(*tela, "TmrPisca").interval(), 1000);
    // Opening a DAV that has suggestions does not start the blinking; PiscaBotaoSugestao does.
    EXPECT_FALSE(Controle<QTimer>(*tela, "TmrPisca").isActive());
    tela->PiscaBotaoSugestao(true);
    EXPECT_TRUE(Controle<QTimer>(*tela, "TmrPisca").isActive());
    EXPECT_TRUE(tela->SugestaoPiscando());
    const bool antes = Controle<QToolButton>(*tela, "BtnSugPro").isChecked();
    // Raises the timer's signal directly, so one blink can be checked without waiting a second.
    QMetaObject::invokeMethod(&Controle<QTimer>(*tela, "TmrPisca"), "timeout");
    EXPECT_NE(Controle<QToolButton>(*tela, "BtnSugPro").isChecked(), antes);
    // Stops from the lit state, since stopping has to leave the button released whichever half of
    // the blink it is in.
    Controle<QToolButton>(*tela, "BtnSugPro").setChecked(true);
    tela->PiscaBotaoSugestao(false);
    EXPECT_FALSE(Controle<QTimer>(*tela, "TmrPisca").isActive());
    EXPECT_FALSE(Controle<QToolButton>(*tela, "BtnSugPro").isChecked());
    EXPECT_FALSE(tela->SugestaoPiscando());
}

} // namespace
