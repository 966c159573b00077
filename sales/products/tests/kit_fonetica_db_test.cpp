// The kit detail and the phonetic product search against the private cluster, headless.
#include "sales/products/KVFDETKIT.h"
#include "sales/products/KVFLCPROFON.h"

#include "platform/ui/TDbGrid.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/products/tests/ServicosProdutosTeste.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using korvel::test::TVigiaModal;

// Drives the kit detail and the phonetic search while their modal calls are blocked: a TVigiaModal
// callback inspects the open dialog, copies what it sees into captured locals and closes it, and
// the test checks the locals afterwards. Inputs reach the dialogs through the shared
// ValoresPedixTeste record, which holds a pointer to a data set and lambdas set by the tests, so
// TearDown clears it before the base fixture's teardown. Other tests go below the dialogs, to the
// SQL text and to the database functions produtos_nomes and chave_fonetica.
class KitFoneticaDb : public korvel::test::ProdutosBanco {
protected:
    void TearDown() override {
        korvel::test::LimpaValoresPedixTeste();
        ProdutosBanco::TearDown();
    }
};

TEST_F(KitFoneticaDb, TheKitDetailShowsTheDispensedQuantityOfTintFormulasOnly) {
    TDbDataSet itens(&dmGeral().Db);
    itens.SQL().Add("SELECT refpro, 2.0 AS qtdite, 4.0 AS qtdtot, 1.0 AS qtddps, desmat, espmat, codext"
                    "  FROM tv_ipr WHERE refpro = :REFPRO");
    korvel::test::ValoresPedixTeste().Kit = &itens;
    // A codext of three blanks counts as no code, so the dispensed quantity must hide; BASE-A must
    // show it.
    for (const auto& [codext, visivel] : {std::pair{"   ", false}, std::pair{"BASE-A", true}}) {
        SCOPED_TRACE(codext);
        Exec(std::string("UPDATE kv_gra SET codext = '") + codext + "' WHERE refpro = 'CIM-20'");
        itens.ParamByName("REFPRO").SetAsString("CIM-20");
        itens.Open();
        // Starts as the opposite of the expected value, so a callback that did not run fails the
        // comparison after Exibe.
        bool mostrada = !visivel;
        TVigiaModal<TfrmDetKit> vigia({[&](TfrmDetKit& d) {
            mostrada = d.gdItens->DataSet()->FieldByName("QTDDPS").Visible();
            EXPECT_EQ(d.pnTexto->text().toStdString(), "Cimento Cola Saco 20 kg");
            d.btVoltar->click();
        }});
        QPointer<TfrmDetKit> janela = new TfrmDetKit;
        janela->Exibe("Cimento Cola Saco 20 kg");
        EXPECT_EQ(mostrada, visivel);
        EXPECT_FALSE(itens.Active());
        // Deferred deletes wait for an event loop, and none runs here; without this push the
        // window would still exist at the isNull check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull());
    }
}

TEST(PesquisaFonetica, TheFunctionIsWrappedInTableOnOracleOnly) {
    EXPECT_EQ(SqlPesquisaFonetica(vendalo::tbOracle),
              "select FILMAT,CODMAT, REFPRO, DESMAT, ESPMAT, NOMDIV, NOMSUB from tv_ipr\n"
              " where (filmat, codmat) in (select filmat, codmat from TABLE ( produtos_nomes(1, :TEXTO) ))\n"
              " order by DESMAT, ESPMAT");
    EXPECT_NE(SqlPesquisaFonetica(vendalo::tbPostgreSQL).find("from produtos_nomes(1, :TEXTO))"), std::string::npos);
}

TEST_F(KitFoneticaDb, AnEmptyTextOpensTheFilterWithoutResults) {
    korvel::test::ValoresPedixTeste().Fonetico = [] { return std::string("simento"); };
    bool expandido = false, vazio = false;
    std::string texto;
    TVigiaModal<TfrmAchaProFon> vigia({[&](TfrmAchaProFon& d) {
        expandido = !d.spFiltro->Recolhido();
        vazio = !d.dm.qrDin_Produto.Active() && !d.gd_Produto->isEnabled();
        texto = d.edNMProduto->text().toStdString();
        // OK without a result leaves its message and keeps the dialog open, so the reject after it
        // is what ends the modal call.
        d.btOk->click();
        d.reject();
    }});
    std::string t;
    // The call returns true even when the dialog was rejected; the empty text is what tells the
    // caller that nothing was chosen.
    EXPECT_TRUE(frmAchaProFon().PesquisaFonetica(t));
    EXPECT_TRUE(expandido);
    EXPECT_TRUE(vazio);
    EXPECT_EQ(texto, "SIMENTO");
    EXPECT_EQ(t, "");
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Nenhum produto foi selecionado"}));
}

TEST_F(KitFoneticaDb, AMisspeltWordFindsTheProductByItsSound) {
    korvel::test::ValoresPedixTeste().Fonetico = [] { return std::string("SIMENTO"); };
    int linhas = -1;
    TVigiaModal<TfrmAchaProFon> vigia({[&](TfrmAchaProFon& d) {
        linhas = d.dm.qrDin_Produto.RecordCount();
        d.btOk->click();
    }});
    std::string t = "SIMENTO";
    EXPECT_TRUE(frmAchaProFon().PesquisaFonetica(t));
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(t, "CIM-20");
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(KitFoneticaDb, TheSoundKeyAndTheWordsAsWritten) {
    TDbDataSet q(&dmGeral().Db);
    auto conta = [&](int modo, const std::string& texto) {
        q.Close();
        q.SQL().Clear();
        q.SQL().Add("SELECT COUNT(*) AS N FROM produtos_nomes(:MODO, :TEXTO) WHERE codmat LIKE '0008%'");
        q.ParamByName("MODO").SetAsInteger(modo);
        q.ParamByName("TEXTO").SetAsString(texto);
        q.Open();
        return q.FieldByName("N").AsInteger();
    };
    EXPECT_EQ(conta(1, "SIMENTO"), 1);
    // Mode 1 compares sound keys, where Cimento and SIMENTO are equal; mode 0 compares the letters
    // as written and finds nothing.
    EXPECT_EQ(conta(0, "SIMENTO"), 0);
    EXPECT_EQ(conta(0, "cim co"), 1);
    EXPECT_EQ(conta(1, "kamiza pólo"), 1);
    // Blanks must match nothing; an empty key that matched every product would give a count above
    // 0 here.
    EXPECT_EQ(conta(1, "   "), 0);
    // a quote is part of the text, not of the statement
    EXPECT_EQ(conta(1, "D'AGUA"), 0);
    TDbDataSet eco(&dmGeral().Db);
    eco.SQL().Add("SELECT chave_fonetica(:TEXTO) AS K");
    eco.ParamByName("TEXTO").SetAsString("Cimento d'água");
    eco.Open();
    EXPECT_EQ(eco.FieldByName("K").AsString(), "SIMENTODAGUA");
}

TEST_F(KitFoneticaDb, NothingFoundKeepsTheDialogOpen) {
    korvel::test::ValoresPedixTeste().Fonetico = [] { return std::string("XYZ'Q"); };
    std::vector<std::string> durante;
    TVigiaModal<TfrmAchaProFon> vigia({[&](TfrmAchaProFon& d) {
        // Read inside the callback, which proves that the message came while the dialog was still
        // open.
        durante = Textos();
        d.reject();
    }});
    std::string t = "XYZ'Q";
    EXPECT_TRUE(frmAchaProFon().PesquisaFonetica(t));
    EXPECT_EQ(durante, (std::vector<std::string>{"Nenhum produto satisfaz a condição"}));
    EXPECT_EQ(t, "");
}

} // namespace
