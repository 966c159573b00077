// The DAV's installments on the document's cached rows and, applied, in KV_POR; the screen's handlers of them.
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/DocumentoCalculoTeste.h"
#include "sales/dav/tests/PedixCalculoTeste.h"
#include "sales/foundation/FuncoesDiversas.h"

#include <QLineEdit>

#include <vector>

namespace {

using korvel::test::Controle;
using namespace korvel::test;

// Checks how a sales document splits its total into installment rows, first on the document alone
// and then through the screen's handlers. A test writes plan and amount fields into the header and
// has the rows rebuilt from it. It then edits a due date or a header field and compares the rows,
// the header totals and the warnings shown. The rows live in one shared dataset with a current
// row, so many steps depend on where the cursor was left. Edits stay in that dataset's cache, and
// only the tests that apply them go on to read the database table.
struct TLinha {
    std::string Numero;
    TDateTime Vencimento;
    double Valor;
    // Dates and amounts are compared exactly, which works because the expected rows use whole days
    // and amounts that need no rounding. Computed interest is checked apart, with a tolerance.
    bool operator==(const TLinha&) const = default;
    // The test framework finds this by argument lookup and uses it when a comparison fails. Only
    // the day is printed, so two rows that differ just in the time of day would look the same in
    // the message.
    friend void PrintTo(const TLinha& l, std::ostream* os) {
        *os << "[" << l.Numero << "] " << FormatDateTime("dd/mm/yyyy", l.Vencimento) << " " << l.Valor;
    }
};

// A header on a plan with its installment values, and the rows regenerated from them.
void GeraParcelasDe(TDocumentoPedix& d, const char* plano, double sinal, int qtdpar, double vlrpar, TDateTime datpri,
                    TDateTime datseg) {
    // The header is the only input of the rebuild. A SINAL above zero gives an entry row due on
    // DATPRI, followed by QTDPAR rows of VLRPAR starting at DATSEG. With 100, 3 and 300 that makes
    // four rows adding up to 1000. The remaining totals are zeroed so that tax, freight and
    // discount do not disturb the amounts, and PLA_JURFLX of 0.1 is the daily percentage used when
    // a due date moves.
    DefineValores(d.Dados().qr_Pedido, {{"FILCODPLA", Variant(std::string(plano))},
                                        {"SINAL", Variant(sinal)},
                                        {"QTDPAR", Variant(qtdpar)},
                                        {"VLRPAR", Variant(vlrpar)},
                                        {"DATPRI", Variant(datpri)},
                                        {"DATSEG", Variant(datseg)},
                                        {"TOTITE", Variant(900.0)},
                                        {"TOTSUB", Variant(0.0)},
                                        {"TOTVLRIPIFRE", Variant(0.0)},
                                        {"VLRDES", Variant(0.0)},
                                        {"VLRFRE", Variant(0.0)},
                                        {"VLRSAD", Variant(0.0)},
                                        {"PLA_DE1IDE", Variant(0.0)},
                                        {"PLA_JURFLX", Variant(0.1)},
                                        {"PLA_FLGESP", Variant(std::string("F"))}});
    // Set by hand because the totals above come from the test and not from a run of CalculaPlano.
    d.FTotaisPlanoOk = true;
    // This combination of flags rebuilds both dates and amounts; other combinations are used
    // further down to update existing rows.
    d.GeraParcelas(true, false, false, false);
}

// Walks the real dataset, so it moves the cursor and then puts it back on the first row. Callers
// rely on that: a single Next after it lands on row 2, and a field read after it belongs to row 1.
std::vector<TLinha> LinhasDe(TDataSet& p) {
    std::vector<TLinha> linhas;
    for (p.First(); !p.Eof(); p.Next())
        linhas.push_back({p.FieldByName("NUMPAR").AsString(), p.FieldByName("DATVEN").AsDateTime(),
                          p.FieldByName("VLRPAR").AsFloat()});
    p.First();
    return linhas;
}

// The rules of the installments on a document without a window.
class ParcelasDocumento : public TotaisDocumento {
protected:
    // The document is used directly here; the fixture for the screen passes the screen itself,
    // which is also a document.
    void Gera(const char* plano, double sinal, int qtdpar, double vlrpar, TDateTime datpri, TDateTime datseg) {
        GeraParcelasDe(*doc, plano, sinal, qtdpar, vlrpar, datpri, datseg);
    }
    std::vector<TLinha> Linhas() { return LinhasDe(Dm().qr_Parcelas); }
    // The current row's due date moved, with its flexible interest.
    void Move(TDateTime data) {
        TDataSet& p = Dm().qr_Parcelas;
        // The row is left in edit state. A test that goes on to another row or applies the rows
        // posts it first, while one that moves the same date again just calls this once more.
        p.Edit();
        p.FieldByName("DATVEN").SetAsDateTime(data);
        doc->CalculaJurosFlexiveis();
    }
    double Parcela(const char* campo) { return Dm().qr_Parcelas.FieldByName(campo).AsFloat(); }
};

// The screen's handlers of the installments: the due-date fields, the grid's edits, the footer and the average term.
class ParcelasPedix : public TotaisPedix {
protected:
    void Gera(const char* plano, double sinal, int qtdpar, double vlrpar, TDateTime datpri, TDateTime datseg) {
        GeraParcelasDe(*tela, plano, sinal, qtdpar, vlrpar, datpri, datseg);
    }
    static std::vector<TLinha> Linhas() { return LinhasDe(dmPedix().qr_Parcelas); }
    // Moves the current row's due date as the grid does.
    void Move(TDateTime data) {
        TDataSet& p = dmPedix().qr_Parcelas;
        p.Edit();
        p.FieldByName("DATVEN").SetAsDateTime(data);
        // The field is written by code and not typed into the grid, so the grid's handler is
        // called by hand with the changed field. The handler uses that field to tell a new due
        // date from a new number of days.
        tela->gd_ParcelasFieldChanged(p.FieldByName("DATVEN"));
    }
    double Parcela(const char* campo) { return dmPedix().qr_Parcelas.FieldByName(campo).AsFloat(); }

    // Declared before the answerer that fills it: members are destroyed in reverse order, so the
    // callback is gone before the list it writes to.
    std::vector<std::string> avisos;
    // Answers OK to every message, so no dialog waits for a user, and keeps caption and text for
    // the test. The list grows until a test clears it, which is why it is emptied between steps.
    TMessageAnswererScope respostas{[this](const TMessageRequest& r) {
        avisos.push_back(r.Caption + ": " + r.Text);
        return idOK;
    }};
};

TEST_F(ParcelasDocumento, RegeneratedRowsReachTheInstallmentTable) {
    Gera("001000011", 100, 3, 300, EncodeDate(2027, 3, 10), EncodeDate(2027, 4, 10));
    TDbDataSet& p = Dm().qr_Parcelas;
    // Applying sends the cached rows to the table, and committing then settles the cache so that
    // they no longer count as pending.
    p.ApplyUpdates();
    p.CommitUpdates();
    TDbQuery q;
    q.SetConnection(&dmGeral().Db);
    // A separate query reads the table, so the result does not come from the cache. NUMPAR is text
    // padded to two characters, which makes the alphabetical order match the numeric one.
    q.SQL().SetText("SELECT NUMPAR, DATORI, DATVEN, VLRPAR, JURPAR FROM KV_POR WHERE CODFIL = '001' AND TIPPED = 'O'"
                    " AND NUMPED = '00000012' ORDER BY NUMPAR");
    q.Open();
    std::vector<std::string> linhas;
    for (; !q.Eof(); q.Next())
        linhas.push_back("[" + q.FieldByName("NUMPAR").AsString() + "] " +
                         FormatDateTime("dd/mm/yyyy", q.FieldByName("DATORI").AsDateTime()) + " " +
                         FormatDateTime("dd/mm/yyyy", q.FieldByName("DATVEN").AsDateTime()) + " " +
                         q.FieldByName("VLRPAR").AsString() + " " + q.FieldByName("JURPAR").AsString());
    EXPECT_EQ(linhas,
              (std::vector<std::string>{"[ 1] 10/03/2027 10/03/2027 100 0", "[ 2] 10/04/2027 10/04/2027 300 0",
                                        "[ 3] 10/05/2027 10/05/2027 300 0", "[ 4] 10/06/2027 10/06/2027 300 0"}));
    // The header total follows the rows: 100 of entry plus 3 times 300.
    EXPECT_DOUBLE_EQ(Valor("VLRTOTPAR"), 1000);
}

// Regenerating as many rows as there are, unsaved or saved, leaves the rows and KV_POR as a fresh set would.
TEST_F(ParcelasDocumento, RegeneratingTheSameNumberOfRowsRewritesThemAll) {
    const auto banco = [] {
        TDbQuery q;
        q.SetConnection(&dmGeral().Db);
        q.SQL().SetText("SELECT NUMPAR, DATORI, DATVEN, VLRPAR, JURPAR FROM KV_POR WHERE CODFIL = '001' AND"
                        " TIPPED = 'O' AND NUMPED = '00000012' ORDER BY NUMPAR");
        q.Open();
        std::vector<std::string> linhas;
        for (; !q.Eof(); q.Next())
            linhas.push_back(q.FieldByName("NUMPAR").AsString() + " " +
                             FormatDateTime("dd/mm/yyyy", q.FieldByName("DATORI").AsDateTime()) + " " +
                             FormatDateTime("dd/mm/yyyy", q.FieldByName("DATVEN").AsDateTime()) + " " +
                             q.FieldByName("VLRPAR").AsString() + " " + q.FieldByName("JURPAR").AsString());
        return linhas;
    };
    TDbDataSet& p = Dm().qr_Parcelas;
    const TDateTime pri = EncodeDate(2027, 3, 10), seg = EncodeDate(2027, 4, 10);
    // The two passes differ in what the rebuild finds: rows still pending insertion in the first,
    // rows already stored in the table in the second. Both must end the same way.
    for (bool gravadas : {false, true}) {
        SCOPED_TRACE(gravadas ? "saved rows" : "unsaved rows");
        Gera("001000011", 100, 2, 300, pri, seg);
        if (gravadas) {
            p.ApplyUpdates();
            p.CommitUpdates();
        }
        // Counts on the rebuild leaving the cursor on the first row.
        p.Next();
        Move(EncodeDate(2027, 4, 20)); // interest and a moved due date on row 2
        p.Post();
        // Three rows again, one entry and two installments, but with other amounts and a later
        // second date. Nothing of the edited row 2 may survive.
        Gera("001000011", 50, 2, 250, pri, EncodeDate(2027, 5, 10));
        EXPECT_EQ(Linhas(),
                  (std::vector<TLinha>{
                      {" 1", pri, 50}, {" 2", EncodeDate(2027, 5, 10), 250}, {" 3", EncodeDate(2027, 6, 10), 250}}));
        for (p.First(); !p.Eof(); p.Next()) {
            // Even rows that were already saved count as new after the rebuild, and the loop also
            // checks that their interest is gone and that the kept original value and date equal
            // the new ones.
            EXPECT_EQ(p.UpdateStatus(), usInserted);
            EXPECT_DOUBLE_EQ(Parcela("JURPAR"), 0);
            EXPECT_DOUBLE_EQ(Parcela("OLD_VLRPAR"), Parcela("VLRPAR"));
            EXPECT_EQ(p.FieldByName("ORI_DATVEN").AsDateTime(), p.FieldByName("DATVEN").AsDateTime());
        }
        // 50 plus 2 times 250.
        EXPECT_DOUBLE_EQ(Valor("VLRTOTPAR"), 550);
        p.ApplyUpdates();
        p.CommitUpdates();
        // Reading the table again shows that the rebuilt rows replaced the saved ones: three rows,
        // with no leftovers or duplicates from the earlier save.
        EXPECT_EQ(banco(), (std::vector<std::string>{" 1 10/03/2027 10/03/2027 50 0", " 2 10/05/2027 10/05/2027 250 0",
                                                     " 3 10/06/2027 10/06/2027 250 0"}));
    }
}

// The same rebuild again leaves the rows as they are, and still rewrites a row changed since.
TEST_F(ParcelasDocumento, RegeneratingWithTheSameValuesRestoresARowChangedSince) {
    TDbDataSet& p = Dm().qr_Parcelas;
    const TDateTime pri = EncodeDate(2027, 3, 10), seg = EncodeDate(2027, 4, 10);
    const std::vector<TLinha> esperadas{{" 1", pri, 100}, {" 2", seg, 300}, {" 3", EncodeDate(2027, 5, 10), 300}};
    Gera("001000011", 100, 2, 300, pri, seg);
    // The second call has exactly the same input and must change nothing.
    Gera("001000011", 100, 2, 300, pri, seg);
    EXPECT_EQ(Linhas(), esperadas);
    p.Next();
    Move(EncodeDate(2027, 4, 20));
    p.Post();
    // Without interest on the row, the zero checked after the next rebuild would prove nothing.
    ASSERT_NE(Parcela("JURPAR"), 0);
    // The header is the same as in the last rebuild, but row 2 is not. Skipping the work because
    // the input did not change would leave the moved date and its interest in place.
    Gera("001000011", 100, 2, 300, pri, seg);
    EXPECT_EQ(Linhas(), esperadas);
    for (p.First(); !p.Eof(); p.Next())
        EXPECT_DOUBLE_EQ(Parcela("JURPAR"), 0);
    EXPECT_DOUBLE_EQ(Valor("VLRTOTPAR"), 700);
}

// Each date is counted from the one before it, not from the first. In a monthly plan, a day cut
// short by February therefore stays short: 31 January gives 28 February, then 28 March and 28
// April, or the 29th throughout in a leap year. The first plan steps by 15 days instead, from 10
// to 25 April and then 10 May.
TEST_F(ParcelasDocumento, DueDatesFollowThePlansPeriodOrTheMonth) {
    struct Caso {
        const char* Plano;
        double Sinal;
        int QtdPar;
        TDateTime Segunda;
        std::vector<TDateTime> Vencimentos;
    } casos[] = {
        {"001000016",
         0,
         3,
         EncodeDate(2027, 4, 10),
         {EncodeDate(2027, 4, 10), EncodeDate(2027, 4, 25), EncodeDate(2027, 5, 10)}},
        {"001000011",
         0,
         4,
         EncodeDate(2027, 1, 31),
         {EncodeDate(2027, 1, 31), EncodeDate(2027, 2, 28), EncodeDate(2027, 3, 28), EncodeDate(2027, 4, 28)}},
        {"001000011",
         0,
         4,
         EncodeDate(2028, 1, 31),
         {EncodeDate(2028, 1, 31), EncodeDate(2028, 2, 29), EncodeDate(2028, 3, 29), EncodeDate(2028, 4, 29)}},
        // No installments: only the entry row.
        {"001000011", 50, 0, EncodeDate(2027, 4, 10), {EncodeDate(2027, 3, 1)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Plano + std::string(" ") + FormatDateTime("dd/mm/yyyy", c.Segunda));
        // DATPRI is the same in all cases and shows up only where there is an entry. With SINAL at
        // zero the first row takes the second due date.
        Gera(c.Plano, c.Sinal, c.QtdPar, 100, EncodeDate(2027, 3, 1), c.Segunda);
        std::vector<TDateTime> vencimentos;
        for (const TLinha& l : Linhas())
            vencimentos.push_back(l.Vencimento);
        EXPECT_EQ(vencimentos, c.Vencimentos);
    }
}

TEST_F(ParcelasPedix, FirstDueDateChangeRedatesAndValuesAreRefilled) {
    TDataSet& h = dmPedix().qr_Pedido;
    // The second date starts on 20 May, not one month after the first, so the change made by the
    // handler can be seen.
    Gera("001000011", 100, 2, 300, EncodeDate(2027, 3, 10), EncodeDate(2027, 5, 20));
    h.FieldByName("DATPRI").SetAsDateTime(EncodeDate(2027, 3, 15));
    // Moving the first date to 15 March sets DATSEG to 15 April, one month later, and dates the
    // rows again from there. The amounts stay as they were.
    tela->ed_PriParChange();
    EXPECT_EQ(h.FieldByName("DATSEG").AsDateTime(), EncodeDate(2027, 4, 15));
    EXPECT_EQ(h.FieldByName("OLD_DATPRI").AsDateTime(), EncodeDate(2027, 3, 15));
    EXPECT_EQ(Linhas(), (std::vector<TLinha>{{" 1", EncodeDate(2027, 3, 15), 100},
                                             {" 2", EncodeDate(2027, 4, 15), 300},
                                             {" 3", EncodeDate(2027, 5, 15), 300}}));
    // The generated dates stay the originals.
    EXPECT_EQ(dmPedix().qr_Parcelas.FieldByName("DATORI").AsDateTime(), EncodeDate(2027, 3, 10));

    // Without an entry the first row is the first installment: due on DATSEG, valued VLRPAR.
    Gera("001000011", 0, 2, 300, EncodeDate(2027, 3, 10), EncodeDate(2027, 4, 10));
    Define(h, {{"VLRPAR", Variant(310.0)}, {"DATSEG", Variant(EncodeDate(2027, 4, 12))}, {"PLA_JURFLX", Variant(0.0)}});
    // Two partial updates of existing rows, which between them carry the new DATSEG and VLRPAR
    // over. Row 1 becomes 12 April and 310, and row 2 follows one month later.
    tela->GeraParcelas(true, true, false, false);
    tela->GeraParcelas(true, false, true, false);
    EXPECT_EQ(Linhas(),
              (std::vector<TLinha>{{" 1", EncodeDate(2027, 4, 12), 310}, {" 2", EncodeDate(2027, 5, 12), 310}}));

    // Second due date cleared when there are no installments.
    Define(h, {{"QTDPAR", Variant(0)}});
    // With zero installments a second due date has no meaning, so the handler empties the field
    // and disables its editor.
    tela->ed_VezesChange();
    EXPECT_TRUE(h.FieldByName("DATSEG").IsNull());
    EXPECT_FALSE(Controle<QLineEdit>(*tela, "ed_SegPar").isEnabled());
}

TEST_F(ParcelasPedix, HeaderDueDatesStayWithinThePlansLimit) {
    TDataSet& h = dmPedix().qr_Pedido;
    const TDateTime primeira = Date() + 5, segunda = Date() + 35;
    Gera("001000017", 100, 2, 300, primeira, segunda);
    // The OLD_ fields hold the last accepted dates, which are put back when a change is refused.
    // Flexible interest is switched off so that moving the dates leaves the amounts alone.
    Define(h, {{"OLD_DATPRI", Variant(primeira)}, {"OLD_DATSEG", Variant(segunda)}, {"PLA_JURFLX", Variant(0.0)}});

    // This plan allows 15 days either way, so 20 days later is refused and the old date returns.
    h.FieldByName("DATPRI").SetAsDateTime(primeira + 20);
    tela->ed_PriParExit();
    EXPECT_EQ(avisos, (std::vector<std::string>{"Aviso: O vencimento da 1ª parcela ultrapassou o máximo de dias de "
                                                "antecipação/prorrogação definido para o plano."}));
    EXPECT_EQ(h.FieldByName("DATPRI").AsDateTime(), primeira);

    avisos.clear();
    // Ten days is within the limit, so the date is accepted, becomes the new OLD_DATPRI and
    // reaches the first row.
    h.FieldByName("DATPRI").SetAsDateTime(primeira + 10);
    tela->ed_PriParExit();
    EXPECT_TRUE(avisos.empty());
    EXPECT_EQ(h.FieldByName("OLD_DATPRI").AsDateTime(), primeira + 10);
    EXPECT_EQ(Linhas().front().Vencimento, primeira + 10);

    // One day past the limit in the other direction: bringing a date forward is limited just like
    // postponing it.
    h.FieldByName("DATSEG").SetAsDateTime(segunda - 16);
    tela->ed_SegParExit();
    EXPECT_EQ(avisos, (std::vector<std::string>{"Aviso: O vencimento da 2ª parcela ultrapassou o máximo de dias de "
                                                "antecipação/prorrogação definido para o plano."}));
    EXPECT_EQ(h.FieldByName("DATSEG").AsDateTime(), segunda);

    avisos.clear();
    h.FieldByName("DATSEG").SetAsDateTime(segunda + 3);
    tela->ed_SegParExit();
    EXPECT_TRUE(avisos.empty());
    EXPECT_EQ(h.FieldByName("OLD_DATSEG").AsDateTime(), segunda + 3);
    // Index 1 is the first installment after the entry, the row that is due on DATSEG.
    EXPECT_EQ(Linhas()[1].Vencimento, segunda + 3);
}

TEST_F(ParcelasPedix, FlexibleInterestOfAMovedDueDate) {
    const TDateTime vencimento = Date() + 30;
    Gera("001000017", 0, 1, 1000, Date(), vencimento);
    // Everything below works on the current row and compares the header's interest with that
    // row's, so there must be exactly one.
    ASSERT_EQ(Linhas().size(), 1u);
    struct Caso {
        int Dias;
        double VlrPar, JurPar;
        int DiasAceitos;
        const char* Aviso;
    } casos[] = {
        {10, 1010, 10, 10, nullptr},
        {-10, 990, -10, -10, nullptr},
        {0, 1000, 0, 0, nullptr},
        // Beyond the plan's 15 days the original due date comes back.
        {20, 1000, 0, 0,
         "Aviso: O vencimento da parcela ultrapassou o máximo de dias de antecipação/prorrogação definido para o "
         "plano."},
    };
    TDataSet& p = dmPedix().qr_Parcelas;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Dias);
        avisos.clear();
        Move(vencimento + c.Dias);
        EXPECT_NEAR(Parcela("VLRPAR"), c.VlrPar, 1e-9);
        EXPECT_NEAR(Parcela("JURPAR"), c.JurPar, 1e-9);
        EXPECT_EQ(p.FieldByName("DATVEN").AsDateTime(), vencimento + c.DiasAceitos);
        // The original date is 30 days from today, so the day count moves along with the accepted
        // date.
        EXPECT_EQ(p.FieldByName("DIAS").AsInteger(), 30 + c.DiasAceitos);
        // The header carries the sum of the interest, which here is that of the single row.
        EXPECT_NEAR(Valor("JURPAR"), c.JurPar, 1e-9);
        EXPECT_EQ(avisos, c.Aviso ? std::vector<std::string>{c.Aviso} : std::vector<std::string>{});
    }

    // The installment total may not fall below the gross total less the plan's discount.
    Define(dmPedix().qr_Pedido, {{"TOTITE", Variant(1000.0)}});
    // The totals are worked out again first, so that the limit is checked against the new item
    // total.
    tela->TotalGeralPedido();
    avisos.clear();
    Move(vencimento - 10);
    EXPECT_EQ(avisos, (std::vector<std::string>{"Aviso: O limite de antecipação da parcela foi atingido."}));
    EXPECT_DOUBLE_EQ(Parcela("VLRPAR"), 1000);
    EXPECT_DOUBLE_EQ(Parcela("JURPAR"), 0);
    EXPECT_EQ(p.FieldByName("DATVEN").AsDateTime(), vencimento);

    // Typed days beyond the limit are put back.
    avisos.clear();
    p.Edit();
    // One day past the 15 allowed, this time entered as a number of days. The same handler takes
    // it through another field and shows a message that speaks of postponing only.
    p.FieldByName("DIAS").SetAsInteger(30 + 16);
    tela->gd_ParcelasFieldChanged(p.FieldByName("DIAS"));
    EXPECT_EQ(avisos, (std::vector<std::string>{
                          "Aviso: O vencimento da parcela ultrapassou o máximo de dias de prorrogação definido para o "
                          "plano."}));
    EXPECT_EQ(p.FieldByName("DATVEN").AsDateTime(), vencimento);
}

// With substitution tax in the header the interest is refused but the new due date is kept, so the
// row moves by 7 days and still costs 1000. The warning appears at the first move and stays silent
// at the second.
TEST_F(ParcelasDocumento, SubstitutionTaxRefusesFlexibleInterestOnceUntilTheNextPlanCalculation) {
    const TDateTime vencimento = Date() + 30;
    Gera("001000017", 0, 1, 1000, Date(), vencimento);
    Define(Dm().qr_Pedido, {{"TOTSUB", Variant(5.0)}});
    const std::string recusa = "Não é possível calcular juros flexíveis em orçamentos que tenham substituição "
                               "tributária. Será mantido o valor original da parcela.";
    Move(vencimento + 5);
    Move(vencimento + 7);
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{recusa});
    EXPECT_DOUBLE_EQ(Parcela("VLRPAR"), 1000);
    EXPECT_EQ(Dm().qr_Parcelas.FieldByName("DATVEN").AsDateTime(), vencimento + 7);
    // Calculating the plan makes the warning available again, so the next move adds it a second
    // time.
    doc->CalculaPlano();
    Move(vencimento + 8);
    EXPECT_EQ(tela.Avisos, (std::vector<std::string>{recusa, recusa}));
}

// A new DAV has no due dates until its plan is calculated: the first due date and the number of installments
// written by the calculation give the second due date (the first due date field's change), from which the
// installments are dated.
TEST_F(ParcelasPedix, ThePlanCalculationDatesTheInstallmentsOfANewDav) {
    for (const char* plano : {"001000011", "001000013"}) {
        SCOPED_TRACE(plano);
        TDataSet& h = dmPedix().qr_Pedido;
        // The two plans differ in the entry, which PLA_PRIIDE expresses as -1 with one and 0
        // without.
        const bool entrada = std::string(plano) == "001000013";
        Define(h, {{"FILCODPLA", Variant(std::string(plano))},
                   {"QTDPAR", Variant::Null()},
                   {"DATPRI", Variant::Null()},
                   {"DATSEG", Variant::Null()},
                   {"PLA_PRAIDE", Variant(30)},
                   {"PLA_PARIDE", Variant(3)},
                   {"PLA_PRIIDE", Variant(entrada ? -1.0 : 0.0)},
                   {"PLA_DE1IDE", Variant(0.0)},
                   {"PLA_JURTOT", Variant(0.0)},
                   {"VLRFRE", Variant(0.0)},
                   {"VLRSAD", Variant(0.0)}});
        // Both plans run on the same screen, so the rows and the two flags are put back to a
        // starting state before each calculation.
        tela->ApagaParcelas();
        tela->Precos.FRecalcula = true;
        tela->FPlanoPendente = true;
        tela->CalculaPlano();
        // PLA_PRAIDE of 30 puts the first due date 30 days from today, and the second follows one
        // calendar month after it.
        const TDateTime primeira = Date() + 30;
        EXPECT_EQ(h.FieldByName("DATPRI").AsDateTime(), primeira);
        EXPECT_EQ(h.FieldByName("DATSEG").AsDateTime(), IncrementaMes(primeira));
        // the first payment falls on the first due date: the entry of the plan with one (then three installments),
        // the first of its three payments for the plan without
        std::vector<TDateTime> vencimentos, esperados;
        double soma = 0;
        for (const TLinha& l : Linhas()) {
            vencimentos.push_back(l.Vencimento);
            soma += l.Valor;
        }
        esperados.push_back(primeira);
        // Steps from the previous date, as the rebuild does, so a day cut short in February is
        // expected to stay short. The plan with an entry ends with four dates, the other with
        // three.
        for (TDateTime d = IncrementaMes(primeira); esperados.size() < (entrada ? 4u : 3u); d = IncrementaMes(d))
            esperados.push_back(d);
        EXPECT_EQ(vencimentos, esperados);
        // Installments may be rounded, so the sum has to match the document's total to within half
        // a cent.
        EXPECT_NEAR(soma, h.FieldByName("VLRTOT").AsFloat(), 0.005);
        TDataSet& p = dmPedix().qr_Parcelas;
        for (p.First(); !p.Eof(); p.Next())
            EXPECT_GT(p.FieldByName("DIAS").AsInteger(), 0);
    }
}

TEST_F(ParcelasDocumento, DueRowsAndSums) {
    doc->ApagaParcelas();
    doc->LiberaValorParcela(false);
    // No rows at all counts as up to date.
    EXPECT_TRUE(doc->ParcelasEmDia());
    doc->IncluiParcela("001", "O", "00000012", "1", Date(), Date(), 100, 0);
    doc->IncluiParcela("001", "O", "00000012", "2", Date() + 30, Date() + 30, 300, 0);
    // A row due today is still on time; only an earlier date makes the check fail, as the row
    // added below shows.
    EXPECT_TRUE(doc->ParcelasEmDia());
    TSomaParcelas somas;
    doc->SomaParcelas(somas);
    EXPECT_DOUBLE_EQ(somas.ValorParcelas, 400);
    // The second sum leaves out the first row, so 400 becomes 300.
    EXPECT_DOUBLE_EQ(somas.ValorSemPrimeira, 300);
    doc->IncluiParcela("001", "O", "00000012", "10", Date() - 1, Date() - 1, 50, 0);
    EXPECT_FALSE(doc->ParcelasEmDia());
    // The row has the earliest due date of the three and still comes last, so the rows are not
    // ordered by date.
    EXPECT_EQ(Linhas().back().Numero, "10");
}

TEST_F(ParcelasPedix, AverageTermAndFooter) {
    tela->ApagaParcelas();
    tela->LiberaValorParcela(false);
    // Without rows there is no value to divide by, and the result is zero.
    EXPECT_DOUBLE_EQ(tela->PrazoMedio(), 0);
    tela->IncluiParcela("001", "O", "00000012", "1", Date(), Date(), 100, 0);
    tela->IncluiParcela("001", "O", "00000012", "2", Date() + 30, Date() + 30, 300, 0);
    // The average is weighted by value: (100 * 0 + 300 * 30) / 400 = 22.5 days.
    EXPECT_DOUBLE_EQ(tela->PrazoMedio(), 22.5);
    tela->IncluiParcela("001", "O", "00000012", "10", Date() - 1, Date() - 1, 50, 0);
    tela->UpdateFooterParcelas();
    // The footer adds up all three rows, 100 + 300 + 50, and gives the sum as text with a decimal
    // comma.
    EXPECT_EQ(Controle<TDbGrid>(*tela, "gd_Parcelas").FooterValue(vendalo::IdentificadorBanco("VLRPAR")), "450,00");
}

} // namespace
