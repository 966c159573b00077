// The classification look-up against the private cluster, headless.
#include "sales/products/KVFLCCLA.h"

#include "platform/ui/TDbGrid.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/products/KVDLCCLA.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using korvel::test::TVigiaModal;

class ClassificacaoDb : public korvel::test::PesquisaBanco {};

TEST_F(ClassificacaoDb, AnExistingKeyNeedsNoDialog) {
    TVigiaModal<Tfrmlccla> vigia({});
    // The sequence is ten characters wide, padded on the left: eight spaces and "12". The expected
    // texts below rely on that width.
    std::string filial = "001", sequencia = "        12";
    EXPECT_TRUE(frmlccla().PesquisaClassificacao(filial, sequencia));
    EXPECT_EQ(filial + sequencia, "001        12");
    EXPECT_EQ(vigia.Vistos, 0);
    // the key is compared untrimmed
    filial = "001", sequencia = "12";
    // "12" without its padding matches no key, so the dialog opens; nothing is chosen in it and
    // the result is false.
    EXPECT_FALSE(frmlccla().PesquisaClassificacao(filial, sequencia));
    EXPECT_EQ(vigia.Vistos, 1);
}

TEST_F(ClassificacaoDb, EmptyFiltersListTheActiveClassificationsByDescription) {
    Tfrmlccla& frm = frmlccla();
    TDataSet& q = dmlccla().qr_cla;
    std::vector<std::string> descricoes;
    TVigiaModal<Tfrmlccla> vigia({[&](Tfrmlccla& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Localização de Seção");
        d.Pesquisa();
        for (q.First(); !q.Eof(); q.Next())
            descricoes.push_back(q.FieldByName("DESCLA").AsString());
        q.Last();
        // Lower-case text must find the upper-case FERRAGENS. F12 then takes that single row,
        // whose key is 001 and 12.
        d.ed_descla->setText("ferr");
        d.Pesquisa();
        EXPECT_EQ(q.RecordCount(), 1);
        QTest::keyClick(d.gd_cla->View(), Qt::Key_F12);
    }});
    std::string filial, sequencia;
    // The result is false even though a row is chosen: the choice is read from the two strings,
    // and true is expected only for a key that already existed.
    EXPECT_FALSE(frm.PesquisaClassificacao(filial, sequencia));
    EXPECT_EQ(descricoes, (std::vector<std::string>{"ACABAMENTO", "FERRAGENS"}));
    EXPECT_EQ(filial + sequencia, "001        12");
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(ClassificacaoDb, ClosingWithoutAChoiceSaysSoAndEscClosesTheResultFirst) {
    Tfrmlccla& frm = frmlccla();
    // The first action serves the first call below and the second the next one, so their order
    // must follow the calls.
    TVigiaModal<Tfrmlccla> vigia({
        [](Tfrmlccla& d) { d.reject(); },
        [&](Tfrmlccla& d) {
            d.ed_codext->setText("a-0");
            d.Pesquisa();
            QTest::keyClick(d.gd_cla->View(), Qt::Key_Escape);
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(dmlccla().qr_cla.Active());
            QTest::keyClick(d.ed_codext, Qt::Key_Escape);
        },
    });
    std::string filial = "001", sequencia = "        99";
    EXPECT_FALSE(frm.PesquisaClassificacao(filial, sequencia));
    // Closing without a choice also empties the key that was passed in, here the unknown 99.
    EXPECT_EQ(filial + sequencia, "");
    ASSERT_EQ(Textos(), std::vector<std::string>{"Nenhuma Classificação foi selecionada"});
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Erro");

    // The first Esc closes only the result and the second the dialog. The call still returns key 7
    // and adds no message, so the count stays at the one from the first call.
    EXPECT_FALSE(frm.PesquisaClassificacao(filial, sequencia));
    EXPECT_EQ(filial + sequencia, "001         7");
    EXPECT_EQ(vigia.Vistos, 2);
    EXPECT_EQ(ambiente.Mensagens.size(), 1u);
}

} // namespace
