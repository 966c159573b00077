// The additional-service suggestion and the service list of an item on the private cluster, offscreen, the
// dialogs answered through the modal hook.
#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dialogs/KVDSUGSAD.h"
#include "sales/dialogs/KVFSERVICOS.h"
#include "sales/dialogs/KVFSUGSAD.h"
#include "sales/dialogs/tests/DialogosTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using TTextos = std::vector<std::string>;

// Expected dates are built as the same day-first text that DATINI and DATFIM give through
// AsString, so the tests compare strings rather than date values.
std::string Data(TDateTime d) {
    return FormatDateTime("dd/mm/yyyy", d);
}

// Saves under the build directory and creates the folder first, since saving an image does not
// create it. A failed save marks the test as failed but lets it run on.
void Captura(QWidget& w, const char* pNome) {
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(w.grab().toImage().save(QString::fromStdString((pasta / pNome).string())));
}

// Google Test builds a new fixture for each test, so SetUp reloads the demo data and a test may
// change rows freely. The tests install a modal hook, call SugereServicos, and read the open data
// set from inside the hook, because it is closed again once the call returns.
class ServicosSugeridos : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: the Exec calls below run on the connection of dmGeral(), against the
        // rows these scripts load.
        korvel::test::AbreBancosDialogos(db, frm,
                                         {"carrega_demo_vendalo", "carrega_demo_dav", "carrega_demo_dav_servicos"});
        // The roller of 200.00 with a 3-month warranty of its own.
        Exec("UPDATE KV_GRA SET PRECOV = 200 WHERE FILMAT = '001' AND CODMAT = '000020'");
        // TIPVAL '2' counts months, and a month is taken as 30 days. The 3 months set here are the
        // 90 days that the date expectations add to today.
        Exec("UPDATE KV_PRO SET TIPVAL = '2', VALIDA = 3 WHERE FILMAT = '001' AND CODMAT = '000020'");
        // Answers each message with OK so that none waits for a user, and keeps it as "Caption:
        // Text" for the tests to compare.
        respostas = std::make_unique<TMessageAnswererScope>([this](const TMessageRequest& r) {
            Mensagens.push_back(r.Caption + ": " + r.Text);
            return idOK;
        });
    }
    void TearDown() override {
        // The answerer goes first, so nothing is recorded any more while the forms and the
        // connection are taken down.
        respostas.reset();
        LimpaRegistroFormularios();
        dmGeral().Db.Close();
        // The dialect is set through a free function, not on a member of the fixture, so it would
        // carry over into the next test if it were not put back here.
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    static TDataSet& Sugestoes() { return dmSugestaoServicosAdicionais().qr_SugestaoSAV; }

    // Members are built in this order and destroyed in reverse: the environment exists before the
    // forms and outlives them, and the answerer, whose lambda writes to Mensagens, is declared
    // after it.
    korvel::test::TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    TTextos Mensagens;
    std::unique_ptr<TMessageAnswererScope> respostas;
};

TEST_F(ServicosSugeridos, TheTotalTakesTheUnitValueBeforeThePercentageOfThePrice) {
    const struct {
        const char *Valor, *Percentual;
        // The price is 200 and the quantity 2. A unit value of 15 gives 15 * 2 = 30 whatever the
        // percentage; zero or NULL falls back to 10% of 200, so 20 * 2 = 40; with both at zero the
        // total is 0.
        double Total;
    } casos[] = {{"15", "10", 30}, {"0", "10", 40}, {"NULL", "10", 40}, {"0", "0", 0}, {"15", "0", 30}};
    TfrmSugestaoServicosAdicionais& f = frmSugestaoServicosAdicionais();
    for (const auto& c : casos) {
        Exec(std::string("UPDATE KV_SAD SET VALSAD = ") + c.Valor + ", PERSAD = " + c.Percentual +
             " WHERE SEQUEN = '901'");
        // No case expects -1, so a hook that never ran cannot pass for a total.
        double total = -1;
        int vistos = 0;
        // The hook stands in for the user while this scope lives. It is declared after the locals
        // it captures, so it is gone before they are.
        TModalDialogScope escopo([&](QDialog&) {
            ++vistos;
            total = Sugestoes().FieldByName("VLRTOT").AsFloat();
            // The quantity passed to SugereServicos is both the starting value of the editable
            // field and the original kept beside it.
            EXPECT_EQ(Sugestoes().FieldByName("QTDSAD").AsInteger(), 2);
            EXPECT_EQ(Sugestoes().FieldByName("QTDSADORI").AsInteger(), 2);
            return int(QDialog::Rejected);
        });
        bool encontrou = false;
        // A rejected dialog returns no list, yet encontrou still becomes true: it tells whether
        // there was something to suggest, not whether it was accepted.
        EXPECT_EQ(f.SugereServicos("001", "000020", "UN", "00", "2", encontrou), nullptr);
        EXPECT_TRUE(encontrou);
        EXPECT_EQ(vistos, 1);
        EXPECT_DOUBLE_EQ(total, c.Total) << c.Valor << " " << c.Percentual;
    }
    EXPECT_FALSE(Sugestoes().Active());
}

TEST_F(ServicosSugeridos, ValidityStartsAfterTheProductsOwnWarrantyAndEndsAfterTheServiceTerm) {
    const TDateTime hoje = Date();
    // The start is today plus the product's own 90 days, unless SOMGAR is 'F'; NULL acts like 'T'.
    // The term is then added in days: 30 as they are, 12 months as 360, 2 years as 730. Type '0'
    // has no term, so its end date is empty.
    const struct {
        const char *TipVal, *Valida, *SomGar;
        std::string Validade, Inicio, Fim;
    } casos[] = {
        {"'2'", "12", "NULL", "12 mês(es)", Data(hoje + 90), Data(hoje + 90 + 360)},
        {"'2'", "12", "'F'", "12 mês(es)", Data(hoje), Data(hoje + 360)},
        {"'1'", "30", "'T'", "30 dia(s)", Data(hoje + 90), Data(hoje + 120)},
        {"'3'", "2", "'T'", "2 ano(s)", Data(hoje + 90), Data(hoje + 90 + 730)},
        {"'0'", "0", "'T'", "0 Sem Garantia", Data(hoje + 90), ""},
    };
    TfrmSugestaoServicosAdicionais& f = frmSugestaoServicosAdicionais();
    for (const auto& c : casos) {
        // The term belongs to the service in TD_SAD, while the product's own warranty stays in
        // KV_PRO as SetUp left it.
        Exec(std::string("UPDATE TD_SAD SET TIPVAL = ") + c.TipVal + ", VALIDA = " + c.Valida +
             ", SOMGAR = " + c.SomGar + " WHERE CODTAB = 901");
        TTextos lido;
        TModalDialogScope escopo([&](QDialog&) {
            TDataSet& q = Sugestoes();
            lido = {q.FieldByName("VALIDADE").AsString(), q.FieldByName("DATINI").AsString(),
                    q.FieldByName("DATFIM").AsString()};
            return int(QDialog::Rejected);
        });
        bool encontrou = false;
        f.SugereServicos("001", "000020", "UN", "00", "1", encontrou);
        EXPECT_EQ(lido, (TTextos{c.Validade, c.Inicio, c.Fim})) << c.TipVal << c.Valida << c.SomGar;
    }
    // A product without a warranty of its own starts today.
    Exec("UPDATE KV_PRO SET TIPVAL = NULL, VALIDA = NULL WHERE FILMAT = '001' AND CODMAT = '000020'");
    std::string inicio;
    TModalDialogScope escopo([&](QDialog&) {
        inicio = Sugestoes().FieldByName("DATINI").AsString();
        return int(QDialog::Rejected);
    });
    bool encontrou = false;
    f.SugereServicos("001", "000020", "UN", "00", "1", encontrou);
    // The loop left SOMGAR at 'T', which adds the product's warranty to the start. With TIPVAL and
    // VALIDA at NULL there is nothing to add.
    EXPECT_EQ(inicio, Data(hoje));
}

TEST_F(ServicosSugeridos, OkHandsBackARecordOfSeventeenValuesForEachTickedServiceWithAQuantity) {
    // A second service of the roller, sorted before the warranty.
    Exec("INSERT INTO KV_SAD (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, CODSAD, VALSAD, PERSAD, CODSEG)"
         " VALUES ('001', '903', '001', '000020', '00', 'UN', 902, 100, NULL, 'SEG-02')");
    TfrmSugestaoServicosAdicionais& f = frmSugestaoServicosAdicionais();
    EXPECT_EQ(f.windowTitle().toStdString(), "Sugestão de Serviços Adicionais ");
    TModalDialogScope escopo([&](QDialog& d) {
        auto& s = dynamic_cast<TfrmSugestaoServicosAdicionais&>(d);
        s.FormShow();
        TDataSet& q = Sugestoes();
        // The total is derived from the other fields and stays locked, while the tick and the
        // quantity must accept edits.
        EXPECT_TRUE(q.FieldByName("VLRTOT").ReadOnly());
        EXPECT_FALSE(q.FieldByName("QTDSAD").ReadOnly());
        EXPECT_FALSE(q.FieldByName("VIRTUAL").ReadOnly());
        EXPECT_EQ(q.FieldByName("PERSAD").DisplayFormat().empty(), false);
        EXPECT_EQ(q.RecordCount(), 2);
        q.First();
        EXPECT_EQ(q.FieldByName("DESSAD").AsString(), "Garantia Estendida");
        EXPECT_EQ(q.FieldByName("DOM_FLGPES").AsString(), "Ambas");
        // More than the item's 3 is refused and put back to 3.
        q.Edit();
        q.FieldByName("VIRTUAL").SetAsString("T");
        // The check runs when the field is set, before Post: the item has 3, so 5 raises the
        // warning that is compared after the call.
        q.FieldByName("QTDSAD").SetAsInteger(5);
        EXPECT_EQ(q.FieldByName("QTDSAD").AsInteger(), 3);
        q.FieldByName("QTDSAD").SetAsInteger(1);
        // The total follows the quantity before the row is posted: 10% of 200, times 1, is 20.
        EXPECT_DOUBLE_EQ(q.FieldByName("VLRTOT").AsFloat(), 20);
        q.Post();
        // Ticked without quantity: left out.
        q.Next();
        q.Edit();
        q.FieldByName("VIRTUAL").SetAsString("T");
        q.FieldByName("QTDSAD").SetAsInteger(0);
        q.Post();
        s.resize(900, 240);
        Captura(s, "sugestao_servicos_adicionais.png");
        // The click handler sets the dialog's result, and the hook passes that on as the answer of
        // the modal call.
        s.bt_OKClick();
        return s.result();
    });
    bool encontrou = false;
    const auto lista = f.SugereServicos("001", "000020", "UN", "00", "3", encontrou);
    EXPECT_EQ(Mensagens, TTextos{"Aviso: A quantidade do serviço adicional não pode ser maior que a quantidade do "
                                 "item de orçamento."});
    // These two checks stop the test on failure, because the lines below dereference the list and
    // take its first record.
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->size(), 1u);
    const std::string& r = lista->front();
    EXPECT_EQ(r.back(), ';');
    // Each value is closed by a semicolon, the last one included, so 17 values give 17 separators.
    // Empty values keep their place, which lets a reader go by position.
    EXPECT_EQ(std::count(r.begin(), r.end(), ';'), 17);
    // The service starts after the product's 90 days and runs 12 months of 30 days: 90 + 360 =
    // 450.
    const std::string hoje = Data(Date() + 90), fim = Data(Date() + 450);
    // The record carries what was edited in the dialog: quantity 1 at the front and the
    // recalculated total of 20, not the 3 the dialog opened with.
    EXPECT_EQ(r, "1;;10;901;12;2;" + hoje + ";" + fim + ";12 mês(es);Garantia Estendida;20;0;;001;901;5;;");
}

TEST_F(ServicosSugeridos, OnShowTheCursorIsOnTheQuantityAndTheTickColumnStaysInSight) {
    TfrmSugestaoServicosAdicionais& f = frmSugestaoServicosAdicionais();
    std::string marcado, colunaAtual;
    int larguraDialogo = 0, rolagem = -1;
    TModalDialogScope escopo([&](QDialog& d) {
        auto& s = dynamic_cast<TfrmSugestaoServicosAdicionais&>(d);
        s.show();
        // Layout, focus and scrolling settle through pending events, so they are processed before
        // anything is measured.
        QApplication::processEvents();
        larguraDialogo = s.width();
        QTableView* v = s.gd_SugestaoSAV->View();
        rolagem = v->horizontalScrollBar()->value();
        // With no current column the name stays empty and the comparison after the call fails.
        if (TField* c = s.gd_SugestaoSAV->SelectedField())
            colunaAtual = c->FieldName();
        // The salesperson ticks the row with the mouse.
        QStyleOptionViewItem opcao;
        // initFrom also fills in the rectangle of the whole view, so the cell's rectangle has to
        // be set after it. The check indicator feature makes the style reserve room for the box.
        opcao.initFrom(v);
        opcao.rect = v->visualRect(v->model()->index(0, 0));
        opcao.features = QStyleOptionViewItem::HasCheckIndicator;
        EXPECT_GE(opcao.rect.left(), 0);
        const QRect caixa = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, v);
        // visualRect works in viewport coordinates, so the click goes to the viewport and not to
        // the view. It aims at the centre of the box, as a click elsewhere in the cell need not
        // toggle it.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, caixa.center());
        marcado = Sugestoes().FieldByName("VIRTUAL").AsString();
        s.hide();
        return int(QDialog::Rejected);
    });
    bool encontrou = false;
    f.SugereServicos("001", "000020", "UN", "00", "1", encontrou);
    EXPECT_GE(larguraDialogo, 900);
    EXPECT_EQ(QString::fromStdString(colunaAtual).toUpper(), "QTDSAD");
    // Moving the cursor to the quantity must not scroll the grid sideways, or the tick column at
    // the left would leave the view.
    EXPECT_EQ(rolagem, 0);
    EXPECT_EQ(marcado, "T");
}

TEST_F(ServicosSugeridos, NoServiceToSuggestGivesNoDialogAndNoList) {
    TfrmSugestaoServicosAdicionais& f = frmSugestaoServicosAdicionais();
    int vistos = 0;
    TModalDialogScope escopo([&](QDialog&) {
        ++vistos;
        return int(QDialog::Accepted);
    });
    // Starts as true so that the false expected below must have been written by the call.
    bool encontrou = true;
    // The cell of the tint has only a service that quotes do not suggest.
    Exec("UPDATE TD_SAD SET SUGORC = 'F' WHERE CODTAB = 902");
    EXPECT_EQ(f.SugereServicos("001", "000010", "18L", "01", "1", encontrou), nullptr);
    EXPECT_FALSE(encontrou);
    // A blank branch or an empty product code counts as having no service; the last check uses the
    // same cell with full codes and finds one.
    EXPECT_FALSE(f.ExisteServicoSugerido(" ", "000020", "UN", "00"));
    EXPECT_FALSE(f.ExisteServicoSugerido("001", "", "UN", "00"));
    EXPECT_TRUE(f.ExisteServicoSugerido("001", "000020", "UN", "00"));
    // A tie with a negative version is not listed although counted.
    Exec("UPDATE KV_SAD SET SIGNAT = -1 WHERE SEQUEN = '901'");
    encontrou = false;
    EXPECT_EQ(f.SugereServicos("001", "000020", "UN", "00", "1", encontrou), nullptr);
    EXPECT_FALSE(encontrou);
    EXPECT_EQ(vistos, 0);
    // Confirming with nothing ticked is a cancel.
    Exec("UPDATE KV_SAD SET SIGNAT = 1 WHERE SEQUEN = '901'");
    TModalDialogScope ok([&](QDialog& d) {
        auto& s = dynamic_cast<TfrmSugestaoServicosAdicionais&>(d);
        s.bt_OKClick();
        return s.result();
    });
    // A null list together with encontrou as true means the user took nothing, unlike the calls
    // above, where there was nothing to offer.
    EXPECT_EQ(f.SugereServicos("001", "000020", "UN", "00", "1", encontrou), nullptr);
    EXPECT_TRUE(encontrou);
}

TEST_F(ServicosSugeridos, TheServiceListHandsOverExactlyTheTickedProducts) {
    Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, SUGSER, PERSER) VALUES"
         " ('001', '000901', 'MONTAGEM DE MOVEIS', 'T', 5), ('001', '000902', 'entrega expressa', 'T', NULL),"
         " ('001', '000903', 'INSTALACAO', 'T', 2), ('001', '000904', 'NAO SUGERIDO', 'F', NULL)");
    std::vector<TTextos> entregues;
    // The form hands its result to this callback. The strings are copied out, so the checks do not
    // depend on how long the list lives.
    TfrmServicos f([&](TStringList& l) {
        TTextos t;
        for (int i = 0; i < l.Count(); ++i)
            t.push_back(l[i]);
        entregues.push_back(t);
    });
    EXPECT_EQ(f.windowTitle().toStdString(), "Serviços");
    TTextos textos;
    for (int i = 0; i < f.cl_Servicos->count(); ++i)
        textos.push_back(f.cl_Servicos->item(i)->text().toStdString());
    // The constructor has already filled the list, as FormShow has not run yet. The entries follow
    // the product codes, not the alphabet, with each word capitalised, and 000904 is left out for
    // its SUGSER of 'F'.
    EXPECT_EQ(textos, (TTextos{"Montagem De Moveis", "Entrega Expressa", "Instalacao"}));
    f.ServicosMarcados = std::make_unique<TStringList>();
    f.ServicosMarcados->Add("INSTALACAO");
    f.ServicosMarcados->Add("entrega expressa");
    f.FormShow();
    // FormShow uses the preset up and releases it, so it is not applied again on a later show.
    EXPECT_EQ(f.ServicosMarcados, nullptr);
    // Gives one character per entry, X for ticked, and reads the states anew on each call.
    const auto marcados = [&] {
        std::string m;
        for (int i = 0; i < f.cl_Servicos->count(); ++i)
            m += f.cl_Servicos->item(i)->checkState() == Qt::Checked ? 'X' : '-';
        return m;
    };
    // The preset list finds the entry whatever its case.
    EXPECT_EQ(marcados(), "-XX");
    f.bt_InvSelecao->click();
    EXPECT_EQ(marcados(), "X--");
    f.bt_MarcaTodos->click();
    EXPECT_EQ(marcados(), "XXX");
    f.bt_DesmarcaTodos->click();
    EXPECT_EQ(marcados(), "---");
    f.cl_Servicos->item(0)->setCheckState(Qt::Checked);
    f.cl_Servicos->item(2)->setCheckState(Qt::Checked);
    f.resize(360, 220);
    Captura(f, "servicos.png");
    f.btOkClick();
    // What is handed over is branch plus product code, 001 and 000901 joined, not the caption
    // shown. The single inner list also proves that the callback ran once.
    EXPECT_EQ(entregues, (std::vector<TTextos>{{"001000901", "001000903"}}));
    EXPECT_FALSE(f.qr_Serv.Active());
}

TEST_F(ServicosSugeridos, TheServiceListHandsOverAnEmptyListWhenNothingIsTicked) {
    Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, SUGSER) VALUES ('001', '000901', 'MONTAGEM', 'T')");
    std::vector<TTextos> entregues;
    // Keeps just the number of entries, as that many empty strings.
    TfrmServicos f([&](TStringList& l) { entregues.push_back(TTextos(static_cast<size_t>(l.Count()))); });
    f.btOkClick();
    // One empty list differs from no list at all: the callback must still run when nothing is
    // ticked.
    EXPECT_EQ(entregues, (std::vector<TTextos>{TTextos{}}));
}

} // namespace
