// The DAV screen's additional services on the private cluster: the value limits with IOF and commission, the
// editable cells and colours, cancellation and writing, and the services added from the suggestion list.
#include "sales/dav/tests/PedixCalculoTeste.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TImageList.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/DocumentoCalculoTeste.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/ImagensCompartilhadas.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using korvel::test::Controle;

namespace fs = std::filesystem;
using korvel::test::TPedixCalculo;

// The suggestion dialog answers with the list the case sets.
class TPedixServicos : public TPedixCalculo {
public:
    // Answer of the suggestion dialog. False stands for an item without linked services, and the
    // screen then reports that instead of adding rows.
    bool Vinculados = true;
    std::vector<std::string> Lista;
    bool SugestaoServicosAdicionais(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODTAM,
                                    const std::string& CODCOR, const std::string& QTDITE,
                                    std::vector<std::string>& pLista) override {
        // The log puts the colour before the size, the reverse of the parameter order, so the
        // expected text ends in "00UN 4": colour, size, then the quantity.
        Chamadas.push_back("Sugestao " + FILMAT + CODMAT + CODCOR + CODTAM + " " + QTDITE);
        // The list is handed over even when the answer is false, so a case that sets both also
        // tests which of the two the caller obeys.
        pLista = Lista;
        return Vinculados;
    }
};

// One suggestion as semicolon-separated text with decimal commas. The first field is the number of
// rows to add; further on come the percentage (10,00), the definition (901), the validity, the
// description, the maximum increase (20,00) and the commission (5,00). Moving a field shifts what
// the document reads.
const std::string kGarantia = "%d;;10,00;901;12;2;;;12 mês(es);Garantia Estendida;20,00;0,00;;001;901;5,00;";
// Same layout as the warranty, but with a fixed value of 100,00 in the second field where the
// warranty has a percentage in the third, plus an IOF rate of 6,38 and an insurance code at the
// end.
const std::string kSeguro = "1;100,00;;902;1;3;;;1 ano(s);Seguro Roubo;10,00;10,00;6,38;001;902;;SEG-01";

std::string Garantia(int linhas) {
    std::string s = kGarantia;
    // Replaces the two characters "%d" at the start; no printf formatting takes place. Garantia(2)
    // therefore begins with "2;;10,00;901". The placeholder must stay at position 0.
    return s.replace(0, 2, std::to_string(linhas));
}

// Services of the demo DAV: a 10 % warranty of item 1 and a 100.00 insurance with IOF of item 3.
void InsereServicos(const char* estadoSeguro) {
    TDbConnection& c = dmGeral().Db;
    // A 10 % maximum increase over 100.00 gives a ceiling of 110.00, which is what lets the limit
    // cases accept 106.38.
    korvel::test::Exec(c, "UPDATE td_sad SET acrmax = 10 WHERE codtab = 902");
    korvel::test::Exec(
        c, std::string("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, valsad, valsadori, persadori, "
                       "periof, flgest, numite, codsad, filsad, seqsad, somtot, tipval, valida) VALUES "
                       "('001', 'S1', '001', '00000012', 'O', 20, NULL, 10, NULL, 'A', 1, 901, '001', '901', 'T', "
                       "2, 12), ('001', 'S2', '001', '00000012', 'O', 100, 100, NULL, 6.38, '") +
               estadoSeguro + "', 3, 902, '001', '902', 'T', 3, 1)");
}

void Permite(bool valor) {
    // Clears the whole list first, so a permission left by an earlier test cannot influence this
    // one.
    Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
    // The list counts from zero, so index 362 is the permission the cell test calls 363.
    Sessao().Permissoes[362] = valor;
}

// Fixture for the tests that go through the real screen. It swaps in a screen with a scripted
// suggestion dialog, collects the message boxes in mensagens, and reads results both from the
// shared datasets and straight from the database.
class ServicosPedix : public korvel::test::TotaisPedix {
protected:
    // The cast in SetUp relies on this returning a TPedixServicos; change both together.
    std::unique_ptr<TPedixCalculo> NovaTela() override { return std::make_unique<TPedixServicos>(); }

    void SetUp() override {
        // The base builds the screen and opens the data, so it has to run before tela is used
        // below.
        TotaisPedix::SetUp();
        t = static_cast<TPedixServicos*>(tela.get());
        Exec("SELECT carrega_demo_dav_servicos()");
        // Tests start without the permission. Those that need it grant it before the services
        // query is opened, or reopen the query afterwards.
        Permite(false);
        respostas_ = RespondeMensagens(mensagens, respostas);
    }
    void TearDown() override {
        // Ends the message answering before the databases and the screen are torn down, while the
        // vector and map given to it still exist.
        respostas_.reset();
        FechaBancosPedix();
        TotaisPedix::TearDown();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // The dataset is the one the screen itself uses. A Locate in a test therefore also moves the
    // current row that the screen's handlers act on.
    static TDataSet& S() { return dmPedix().qr_SrvAdicionais; }
    static TDataSet& H() { return dmPedix().qr_Pedido; }
    static double Num(TDataSet& d, const char* c) { return d.FieldByName(c).AsFloat(); }
    // Queries the table instead of the dataset, which shows what was really written. Rows are
    // joined as "S1|C|F;S2|A|T;", so the SQL needs an ORDER BY for a stable result.
    std::string Armazenado(const std::string& sql) {
        std::string s;
        for (const std::string& linha : korvel::test::Rows(dmGeral().Db, sql))
            s += linha + ";";
        return s;
    }
    // Services of the demo DAV: a 10 % warranty of item 1 and a 100.00 insurance with IOF of item 3.
    void ServicosGravados(const char* estadoSeguro = "A") {
        InsereServicos(estadoSeguro);
        // The warranty is 10 % of the item's value, so 200.00 agrees with the 20.00 stored in S1.
        // It is set before the query opens.
        DefineItem(1, {{"VLRENT", Variant(200.0)}});
        tela->AbreQueryServicosAdicionais();
        // A failed ASSERT leaves this helper only; the calling test carries on and will probably
        // fail again further down.
        ASSERT_EQ(S().RecordCount(), 2);
    }
    // The seller types a value into the row of the service.
    void Digita(const char* sequen, double valor) {
        ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string(sequen))));
        // The field is written in edit mode and the grid's change handler is then called by hand,
        // since no real typing happens. The limits are checked in that handler, so the new value
        // is already in the row when it runs.
        S().Edit();
        TField& f = S().FieldByName("VALSAD");
        EscreveCampo(S(), "VALSAD", Variant(valor));
        tela->gd_SrvAdicionaisFieldChanged(f);
    }

    TPedixServicos* t = nullptr;
    std::vector<std::string> mensagens;
    std::map<std::string, int> respostas;
    std::unique_ptr<TMessageAnswererScope> respostas_;
};

// The cases run in order on the same two rows, and each total includes what the earlier ones left
// behind. Reordering them changes the expected numbers.
TEST_F(ServicosPedix, ValueChangesStayWithinTheLimitsWithIofAndCommission) {
    Permite(true);
    ServicosGravados();
    struct Caso {
        const char* Sequen;
        double Valor;
        const char* Aviso; // empty: accepted
        double Fica, Iof, Comissao, Total;
    };
    // S1 may rise 20 % over 20.00, so 24.00 passes and 24.01 does not; its commission is 5 % of
    // 24.00 = 1.20. S2 may fall 10 % below 100.00, so 90.00 is the floor. IOF is contained in the
    // value, not added to it: 90.00 - 90.00 / 1.0638 = 5.40, and 106.38 - 100.00 = 6.38. Totals
    // add both rows, for example 24.00 + 90.00 = 114.00.
    const Caso casos[] = {
        {"S1", 24.00, "", 24.00, 0, 1.20, 124.00},
        {"S1", 24.01, "Aviso: Valor acima do Acréscimo Máximo de 20,00% estipulado para o Serviço.", 24.00, 0, 1.20,
         124.00},
        {"S2", 90.00, "", 90.00, 5.40, 0, 114.00},
        {"S2", 89.99, "Aviso: Valor acima do Desconto Máximo de 10,00% estipulado para o Serviço.", 90.00, 5.40, 0,
         114.00},
        {"S2", 106.38, "", 106.38, 6.38, 0, 130.38},
    };
    // the chain's steps are recorded, not run
    t->SoRegistra = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.Sequen) + " " + std::to_string(c.Valor));
        mensagens.clear();
        t->Chamadas.clear();
        Digita(c.Sequen, c.Valor);
        EXPECT_EQ(mensagens, *c.Aviso ? std::vector<std::string>{c.Aviso} : std::vector<std::string>{});
        // Finds the row again, so the checks do not depend on where the handler left the cursor.
        ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string(c.Sequen))));
        // A refused value falls back to the last accepted one, not to the original: after 24.01
        // the row holds 24.00, not 20.00.
        EXPECT_DOUBLE_EQ(Num(S(), "VALSAD"), c.Fica);
        EXPECT_DOUBLE_EQ(Num(S(), "VLRIOF"), c.Iof);
        EXPECT_DOUBLE_EQ(Num(S(), "VLRCOM"), c.Comissao);
        EXPECT_DOUBLE_EQ(Num(H(), "VLRSAD"), c.Total);
        // The plan is recalculated only when the total moved.
        EXPECT_EQ(t->Chamadas,
                  (*c.Aviso ? std::vector<std::string>{} : std::vector<std::string>{"FPlanoPendente", "CalculaPlano"}));
        EXPECT_TRUE(S().FieldByName("VALSAD").ReadOnly() == false);
        // The handler must leave the dataset's controls enabled, or the grid would stop following
        // the data.
        EXPECT_FALSE(S().ControlsDisabled());
    }
    // The footer sums the final values of both rows: 24.00 + 106.38.
    EXPECT_EQ(Controle<TDbGrid>(*tela, "gd_SrvAdicionais").FooterValue(vendalo::IdentificadorBanco("VALSAD")),
              "130,38");
}

TEST_F(ServicosPedix, InvoicedServiceRefusesAnyChange) {
    Permite(true);
    ServicosGravados("F");
    // 95 lies inside the 10 % limits of the insurance, so the refusal can come only from its
    // invoiced state.
    Digita("S2", 95);
    EXPECT_EQ(mensagens, std::vector<std::string>{"Aviso: Não é permitido alterar um serviço adicional "
                                                  "Faturado/Vendido."});
    EXPECT_DOUBLE_EQ(Num(S(), "VALSAD"), 100);
    // The refused edit must be cancelled, not left pending on the row, where a later move could
    // post it.
    EXPECT_NE(S().State(), dsEdit);
}

TEST_F(ServicosPedix, EditableCellsAndColoursFollowStateAndPermission) {
    ServicosGravados("C");
    TDbGrid& g = Controle<TDbGrid>(*tela, "gd_SrvAdicionais");
    // Describes the row as two letters per column, in the order of the loop: R or W for read-only
    // or writable, then b or w for the button-face or window colour. An unexpected colour gives
    // "?" and fails the comparison.
    const auto estado = [&](const char* sequen) {
        // EXPECT is needed here because ASSERT returns without a value, which a lambda returning a
        // string does not allow.
        EXPECT_TRUE(S().Locate("SEQUEN", Variant(std::string(sequen))));
        // The read-only flags belong to the fields, not to the rows, so they have to be worked out
        // again after each move.
        tela->gd_SrvAdicionaisCellChanged();
        std::string s;
        // The grid reports its own window colour as no colour of the event.
        for (const char* c : {"VALSAD", "NUMSER", "CDIMEI", "OBSERV", "VALIDADE"}) {
            const QColor cor = g.CellColor(S().FieldByName(c));
            s += std::string(S().FieldByName(c).ReadOnly() ? "R" : "W") + (cor == clBtnFace                    ? "b"
                                                                           : !cor.isValid() || cor == clWindow ? "w"
                                                                                                               : "?");
        }
        return s;
    };
    // Without permission 363: the serial number, IMEI and observation of an active service only.
    EXPECT_EQ(estado("S1"), "RbWwWwWwRb");
    // S2 was stored as cancelled, which locks all five columns. The permission does not change
    // this, as the second round shows.
    EXPECT_EQ(estado("S2"), "RbRbRbRbRb");
    Permite(true);
    // Reopens the services so that the permission just granted takes effect before the cells are
    // checked again.
    tela->AbreQueryServicosAdicionais();
    // Compared with the first round only the value column opens; the validity stays locked.
    EXPECT_EQ(estado("S1"), "WwWwWwWwRb");
    EXPECT_EQ(estado("S2"), "RbRbRbRbRb");
    // The last call of estado left the cursor on the cancelled S2, so the delete button has to be
    // disabled.
    tela->gd_SrvAdicionaisRowChanged();
    EXPECT_FALSE(Controle<QToolButton>(*tela, "bt_ExcluirSrvAdicional").isEnabled());
}

TEST_F(ServicosPedix, ObservationIsEditedInItsDialog) {
    ServicosGravados("C");
    // The old observation is stored as RTF. The dialog must show its plain text, without the
    // control words.
    Exec("UPDATE kv_sav SET observ = '{\\rtf1\\ansi Antiga}' WHERE sequen = 'S1'");
    tela->AbreQueryServicosAdicionais();
    std::vector<std::string> vistos;
    // Both dialogs are accepted, so S2 stays empty because it is cancelled and not because the
    // dialog was dismissed.
    for (const auto& [sequen, resultado] : {std::pair{"S1", QDialog::Accepted}, std::pair{"S2", QDialog::Accepted}}) {
        ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string(sequen))));
        tela->gd_SrvAdicionaisCellChanged();
        // The scope must exist before the dialog opens, since the call below blocks until the
        // dialog closes. The lambda copies resultado into r because C++17 does not allow a
        // structured binding to be captured directly.
        TModalDialogScope modal([&, r = resultado](QDialog& d) {
            auto* texto = d.findChild<QPlainTextEdit*>("edObservacao");
            vistos.push_back(d.windowTitle().toStdString() + ": " + texto->toPlainText().toStdString());
            texto->setPlainText("Nova linha 1\nlinha 2");
            return static_cast<int>(r);
        });
        tela->EditaObservacaoServico();
    }
    // The line break after "Antiga" comes from turning the RTF into text. The second entry shows
    // that the dialog also opens for a cancelled service, with no text.
    EXPECT_EQ(vistos, (std::vector<std::string>{"Observação do Serviço: Antiga\n", "Observação do Serviço: "}));
    ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string("S1"))));
    EXPECT_EQ(S().FieldByName("OBSERV").AsString(), "Nova linha 1\nlinha 2");
    // A cancelled service keeps its observation.
    ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string("S2"))));
    EXPECT_TRUE(S().FieldByName("OBSERV").IsNull());
}

TEST_F(ServicosPedix, TheCancelButtonCancelsTheRowsServiceOfItsItemThenReplansAndWrites) {
    ServicosGravados();
    // The button acts on the current row, so this choice decides which service is cancelled.
    ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string("S1"))));
    // the chain's steps are recorded, not run
    t->SoRegistra = true;
    t->Chamadas.clear();
    t->Editavel = true;
    tela->bt_ExcluirSrvAdicionalClick();
    EXPECT_EQ(t->Chamadas, (std::vector<std::string>{"FPlanoPendente", "CalculaPlano"}));
    // the typed DAV is written with its services
    EXPECT_EQ(Armazenado("SELECT sequen, flgest, somtot FROM kv_sav ORDER BY sequen"), "S1|C|F;S2|A|T;");
    // the written cancelled row leaves the grid
    ASSERT_EQ(S().RecordCount(), 1);
    EXPECT_EQ(S().FieldByName("SEQUEN").AsString(), "S2");
    EXPECT_EQ(S().FieldByName("FLGEST").AsString(), "A");
}

TEST_F(ServicosPedix, NothingIsOfferedForCancelledEmptyOrWholesaleItems) {
    tela->AbreQueryServicosAdicionais();
    TDataSet& itens = dmPedix().qr_Item;
    // Clears both logs, moves to the item and presses the button. A recorded call means the
    // suggestion dialog was reached.
    const auto oferece = [&](int numite) {
        t->Chamadas.clear();
        mensagens.clear();
        EXPECT_TRUE(itens.Locate("NUMITE", Variant(numite)));
        tela->bt_SrvAdicionalClick();
        return !t->Chamadas.empty();
    };
    EXPECT_FALSE(oferece(4)); // cancelled
    EXPECT_TRUE(mensagens.empty());
    // A quantity of zero alone must stop the offer, again without a message.
    DefineItem(5, {{"QTDITE", Variant(0.0)}});
    EXPECT_FALSE(oferece(5));
    EXPECT_TRUE(mensagens.empty());
    // Item 1 is offered services two lines below, so this refusal is due to the wholesale flag
    // alone.
    tela->DigitacaoAtacado = "T";
    EXPECT_FALSE(oferece(1));
    tela->DigitacaoAtacado = "F";
    t->Vinculados = false;
    EXPECT_TRUE(oferece(1));
    // The dialog was asked, with item 1's quantity of 4 at the end. The message that follows
    // results from its negative answer.
    EXPECT_EQ(t->Chamadas, std::vector<std::string>{"Sugestao 001000020" + std::string("00UN 4")});
    EXPECT_EQ(mensagens, std::vector<std::string>{"Informação: Item não possui serviço adicional vinculado."});
    EXPECT_EQ(S().RecordCount(), 0);
}

// The document alone on DAV 00000012 of its own data module.
class ServicosDocumento : public korvel::test::TotaisDocumento {
protected:
    void SetUp() override {
        TotaisDocumento::SetUp();
        Exec("SELECT carrega_demo_dav_servicos()");
        Permite(false);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // Not static here, unlike in the screen fixture, because the data module belongs to the test's
    // own document.
    TDataSet& S() { return Dm().qr_SrvAdicionais; }
    static double Num(TDataSet& d, const char* c) { return d.FieldByName(c).AsFloat(); }
    TDataSet& H() { return Dm().qr_Pedido; }
    void ServicosGravados() {
        InsereServicos("A");
        DefineItem(1, {{"VLRENT", Variant(200.0)}});
        doc->AbreQueryServicosAdicionais();
        ASSERT_EQ(S().RecordCount(), 2);
    }
    std::string Armazenado(const std::string& sql) {
        std::string s;
        for (const std::string& linha : korvel::test::Rows(dmGeral().Db, sql))
            s += linha + ";";
        return s;
    }
    // The messages and questions the screen was told, as "title: text".
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> m;
        for (size_t i = 0; i < tela.Avisos.size(); ++i) {
            const std::string& texto = tela.Avisos[i];
            // Questions are recorded with a leading "? ", which is cut off so that they compare
            // like plain messages. The rfind from position 0 tests for the prefix only. Title and
            // text are matched by index.
            m.push_back(tela.Titulos[i] + ": " + (texto.rfind("? ", 0) == 0 ? texto.substr(2) : texto));
        }
        return m;
    }
    void LimpaMensagens() {
        // Both lists are cleared together, otherwise titles and texts would no longer line up in
        // Mensagens.
        tela.Avisos.clear();
        tela.Titulos.clear();
    }
};

TEST_F(ServicosDocumento, ReadsTheServicesWithTheirDefinitionAndFormats) {
    ServicosGravados();
    ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string("S1"))));
    // The text joins the definition's description with the validity and its unit; the column
    // itself stores just the number 12.
    EXPECT_EQ(S().FieldByName("VALIDADE").AsString(), "Garantia Estendida - 12 mês(es)");
    EXPECT_EQ(S().FieldByName("DOM_FLGPES").AsString(), "Ambas");
    EXPECT_DOUBLE_EQ(Num(S(), "ACRMAX"), 20);
    EXPECT_DOUBLE_EQ(Num(S(), "PERCOM_DSAD"), 5);
    EXPECT_EQ(S().FieldByName("OLD_FLGEST").AsString(), "A");
    EXPECT_EQ(S().FieldByName("OBIMEI").AsString(), "");
    ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string("S2"))));
    EXPECT_EQ(S().FieldByName("VALIDADE").AsString(), "Seguro Roubo - 1 ano(s)");
    EXPECT_EQ(S().FieldByName("OBIMEI").AsString(), "T");
    EXPECT_EQ(S().FieldByName("DSAD_CODSEG").AsString(), "SEG-01");
    // DisplayText applies the field's format with two decimals and a comma, whereas AsString would
    // give the bare number.
    EXPECT_EQ(S().FieldByName("VALSAD").DisplayText(), "100,00");
    EXPECT_EQ(S().FieldByName("PERIOF").DisplayText(), "6,38");
    // Cancelled singly (not counted) the row is left out.
    Exec("UPDATE kv_sav SET somtot = 'F' WHERE sequen = 'S1'");
    doc->AbreQueryServicosAdicionais();
    EXPECT_EQ(S().RecordCount(), 1);
    EXPECT_TRUE(tela.CancelaServico);
}

TEST_F(ServicosDocumento, CancellingRemovesNewRowsAndMarksWrittenOnes) {
    ServicosGravados();
    // New services go to the current item, so item 1 must be selected before the insert.
    ASSERT_TRUE(Dm().qr_Item.Locate("NUMITE", Variant(1)));
    tela.RespostaPergunta = idNo;
    // A new row of another definition on item 1, never written.
    doc->InsereServicosAdicionais({kSeguro});
    ASSERT_EQ(S().RecordCount(), 3);
    // The warranty of item 1: only that definition, the new insurance of item 1 stays.
    doc->CancelaSrvAdicionalItem(1, "901");
    EXPECT_EQ(S().RecordCount(), 3);
    ASSERT_TRUE(S().Locate("SEQUEN", Variant(std::string("S1"))));
    EXPECT_EQ(S().FieldByName("FLGEST").AsString(), "C");
    // An empty definition code means every service of the item. The unwritten insurance row is
    // removed outright, while S1, which exists in the table, stays as cancelled: 3 rows become 2.
    doc->CancelaSrvAdicionalItem(1, "");
    EXPECT_EQ(S().RecordCount(), 2);
    // Writing needs the transaction of the DAV write.
    try {
        doc->PersisteServicosAdicionais();
        // Reached only if no exception came. It records a failure without throwing, so the catch
        // below cannot swallow it.
        ADD_FAILURE() << "written without a transaction";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Erro ao persistir serviços adicionais. Transação não está aberta.");
    }
    // The table still has both services active: the cancellations so far exist in the dataset
    // alone.
    EXPECT_EQ(Armazenado("SELECT sequen, flgest, somtot FROM kv_sav ORDER BY sequen"), "S1|A|T;S2|A|T;");
    dmGeral().Db.StartTransaction();
    doc->PersisteServicosAdicionais();
    dmGeral().Db.Commit();
    // Now S1 is written as cancelled and not counted, and drops out of the reloaded dataset.
    EXPECT_EQ(Armazenado("SELECT sequen, flgest, somtot FROM kv_sav ORDER BY sequen"), "S1|C|F;S2|A|T;");
    EXPECT_EQ(S().RecordCount(), 1);
    // Cancelling all keeps the written rows counted and shown as cancelled.
    doc->CancelaTodosSrvAdicionais();
    dmGeral().Db.StartTransaction();
    doc->PersisteServicosAdicionais();
    dmGeral().Db.Commit();
    ASSERT_EQ(S().RecordCount(), 1);
    EXPECT_EQ(S().FieldByName("FLGEST").AsString(), "C");
    // The difference between the two ways of cancelling: S1, cancelled singly, has somtot F, while
    // S2, cancelled with all the others, keeps T and therefore stays listed.
    EXPECT_EQ(Armazenado("SELECT sequen, flgest, somtot FROM kv_sav ORDER BY sequen"), "S1|C|F;S2|C|T;");
}

TEST_F(ServicosDocumento, ChosenServicesAreAddedValuedAndWritten) {
    doc->AbreQueryServicosAdicionais();
    // Sets the base for the percentage: the warranty costs 10 % of 150.00 = 15.00 a row.
    DefineItem(1, {{"VLRENT", Variant(150.0)}});
    Define(H(), {{"VLRSAD", Variant(0.0)}});
    ASSERT_TRUE(Dm().qr_Item.Locate("NUMITE", Variant(1)));
    // The leading row counts are 0, 2 and 1, so three rows are added and the first entry leaves no
    // trace.
    tela.ServicosEscolhidos = {Garantia(0), Garantia(2), kSeguro};
    tela.ServicosVinculados = true;
    EXPECT_TRUE(doc->SugereServicosAdicionaisItem());
    EXPECT_EQ(doc->Chamadas.back(), "Grava InsereServicosAdicionais");
    ASSERT_EQ(S().RecordCount(), 3);
    std::vector<std::string> linhas;
    for (S().First(); !S().Eof(); S().Next())
        linhas.push_back(S().FieldByName("CODSAD").AsString() + " " + S().FieldByName("VALIDADE").AsString() + " " +
                         S().FieldByName("VALSAD").AsString() + " " + S().FieldByName("VLRIOF").AsString() + " " +
                         S().FieldByName("VLRCOM").AsString() + " [" + S().FieldByName("SEQSAD").AsString() + "] " +
                         S().FieldByName("FLGEST").AsString() + S().FieldByName("NUMITE").AsString());
    // The commission is 5 % of 15 = 0,75. The insurance contains 100 - 100 / 1.0638 = 6.00 of IOF,
    // while the warranty has no rate and its IOF stays empty. SEQSAD comes back padded with blanks
    // to ten characters.
    EXPECT_EQ(linhas, (std::vector<std::string>{"901 Garantia Estendida - 12 mês(es) 15  0,75 [       901] A1",
                                                "901 Garantia Estendida - 12 mês(es) 15  0,75 [       901] A1",
                                                "902 Seguro Roubo - 1 ano(s) 100 6 0 [       902] A1"}));
    // Two warranties of 15 and one insurance of 100.
    EXPECT_DOUBLE_EQ(Num(H(), "VLRSAD"), 130);
    // The same definition again: No keeps the rows, Yes replaces them.
    for (int resposta : {idNo, idYes}) {
        tela.RespostaPergunta = resposta;
        LimpaMensagens();
        doc->InsereServicosAdicionais({Garantia(1)});
        EXPECT_EQ(Mensagens(),
                  std::vector<std::string>{"Aviso: Item já possui Garantia Estendida. Deseja sobrescrever?"});
        EXPECT_EQ(S().RecordCount(), resposta == idNo ? 3 : 2);
    }
    EXPECT_DOUBLE_EQ(Num(H(), "VLRSAD"), 115);
    dmGeral().Db.StartTransaction();
    doc->PersisteServicosAdicionais();
    dmGeral().Db.Commit();
    // SEQUEN is generated, so its length is compared instead of its value. The original terms are
    // kept as a percentage for 901 and as an amount for 902, with NULL shown as nothing between
    // the bars.
    EXPECT_EQ(Armazenado("SELECT codsad, valsad, persadori, valsadori, vlriof, trim(seqsad), codseg, somtot, "
                         "length(sequen) FROM kv_sav ORDER BY codsad"),
              "901|15|10|||901||T|10;902|100||100|6|902|SEG-01|T|10;");
    EXPECT_EQ(S().RecordCount(), 2);
}

// The services page with an active, an invoiced and a cancelled service, saved as a picture under screenshots/.
TEST_F(ServicosPedix, ScreenshotOfTheServicesPage) {
    // The image list is shared between forms, so this test replaces its contents for whatever uses
    // it afterwards in the same process.
    TImageList& imagens = ImagensFormularios16();
    imagens.Clear();
    for (int i = 0; i <= 60; ++i) {
        QPixmap p(16, 16);
        // Three indexes get their own colours so that they stand out in the picture; the grey ones
        // fill the list up to index 60.
        p.fill(i == 9 ? Qt::red : i == 24 ? Qt::green : i == 55 ? Qt::blue : Qt::gray);
        imagens.Add(p);
    }
    Permite(true);
    ServicosGravados("F");
    // S3 is cancelled but keeps somtot T, so it still appears in the grid, unlike a service
    // cancelled singly.
    Exec("INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, valsad, persadori, flgest, numite, codsad, "
         "somtot, tipval, valida) VALUES ('001', 'S3', '001', '00000012', 'O', 30, 10, 'C', 5, 901, 'T', 2, 12)");
    tela->AbreQueryServicosAdicionais();
    tela->TotalizaServicosAdicionais();
    tela->resize(1280, 720);
    Controle<QTabWidget>(*tela, "Fichario").setCurrentWidget(&Controle<QWidget>(*tela, "ts_SrvAdicionais"));
    // Lets the pending resize and page change take effect before the page is grabbed.
    QApplication::processEvents();
    // 20.00 + 100.00: the cancelled S3 with its 30.00 is listed but not added up, whereas the
    // invoiced S2 is.
    EXPECT_EQ(Controle<TDbGrid>(*tela, "gd_SrvAdicionais").FooterValue(vendalo::IdentificadorBanco("VALSAD")),
              "120,00");
    const fs::path pasta = fs::path(KORVEL_BINARY_DIR) / "screenshots";
    fs::create_directories(pasta);
    // Only the saving is checked; the picture is meant to be looked at and is not compared with
    // anything.
    ASSERT_TRUE(Controle<QWidget>(*tela, "ts_SrvAdicionais")
                    .grab()
                    .save(QString::fromStdString((pasta / "pedix_servicos.png").string())));
}

} // namespace
