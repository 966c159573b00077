/*
 * Shows the active lots of one product cell in one grid and the balances of the lot under the
 * cursor in a second one. AbreLotes binds the four key parts, opens the lot query, applies the
 * checkbox filter and loads the balances; after that a row change in the lot grid runs the balance
 * query again through AbreSaldoLote. Until AbreLotes has opened the lot query, the row-change and
 * checkbox handlers return without doing anything. The checkbox works on the rows already fetched,
 * so toggling it does not reopen the lot query.
 */
#include "sales/products/KVFLOTPSQ.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

// Both queries use the shared dmGeral() connection and are only prepared here; no SQL runs until
// AbreLotes is called.
TfreLotes::TfreLotes(QWidget* pParent) : QWidget(pParent), qr_Lote(&dmGeral().Db), qr_SaldoLote(&dmGeral().Db) {
    setObjectName("freLotes");
    qr_Lote.Name = "qr_Lote";
    qr_SaldoLote.Name = "qr_SaldoLote";
    for (TDbDataSet* q : {&qr_Lote, &qr_SaldoLote})
        q->SetCachedUpdates(true);
    // A lot without a registered supplier is listed too, with the supplier's names empty.
    qr_Lote.SQL().SetText(R"(SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT,
       IPR.ITEDIV AS NOMDIV, IPR.ITESUB AS NOMSUB, LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR, LOT.NUMLOT,
       LOT.DATVAL, LOT.TONALI, LOT.TAMANH, LOT.FLGPON, FORN.NOMCLI, FORN.ULTNOM,
       CAST(NVL((SELECT SUM(SLT.QTDEST) FROM TV_SLT SLT WHERE SLT.FILLOT = LOT.CODFIL AND SLT.SEQLOT = LOT.SEQUEN), 0)
            AS NUMERIC(15,4)) AS SALDO
  FROM KV_LOT LOT
  JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT AND IPR.CODMAT = LOT.CODMAT AND IPR.CODCOR = LOT.CODCOR
                 AND IPR.CODTAM = LOT.CODTAM
  LEFT JOIN TV_FOR FORN ON FORN.FILCLI = LOT.FILFOR AND FORN.CODCLI = LOT.CODFOR
 WHERE LOT.FILMAT = :FILMAT AND LOT.CODMAT = :CODMAT AND LOT.CODCOR = :CODCOR AND LOT.CODTAM = :CODTAM
   AND LOT.LOTATI = 'T')");
    // One lot's rows differ by branch and sub-stock.
    qr_SaldoLote.SQL().SetText(R"(SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, SLT.*, MUL.DESMUL
  FROM TV_SLT SLT
  JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL
 WHERE SLT.FILLOT = :CODFIL AND SLT.SEQLOT = :SEQUEN AND SLT.QTDEST <> 0
 ORDER BY SLT.CODFIL, SLT.CODMUL)");

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    ck_SomenteSaldoPositivo =
        new QCheckBox(QString::fromUtf8("Desconsiderar lotes com saldo zerado ou negativo"), this);
    ck_SomenteSaldoPositivo->setObjectName("ck_SomenteSaldoPositivo");
    ck_SomenteSaldoPositivo->setChecked(true);
    raiz->addWidget(ck_SomenteSaldoPositivo);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName("Splitter");
    gbLotes = new QGroupBox(QStringLiteral("&1 - Lote"), Splitter);
    gbLotes->setObjectName("gbLotes");
    GridLotes = new TDbGrid(gbLotes);
    GridLotes->setObjectName("GridLotes");
    (new QVBoxLayout(gbLotes))->addWidget(GridLotes);
    gbSaldo = new QGroupBox(QStringLiteral("&2 - Saldo do Lote"), Splitter);
    gbSaldo->setObjectName("gbSaldo");
    GridSaldo = new TDbGrid(gbSaldo);
    GridSaldo->setObjectName("GridSaldo");
    (new QVBoxLayout(gbSaldo))->addWidget(GridSaldo);
    Splitter->addWidget(gbLotes);
    Splitter->addWidget(gbSaldo);
    raiz->addWidget(Splitter, 1);

    // The text before the first tab is the field name, so it has to match a column of the lot
    // query above.
    for (const char* c :
         {"VIRTUAL\t4\tSel.\tT", "NUMLOT\t15\tNúmero do lote\tT", "TONALI\t12\tTonalidade\tT", "TAMANH\t10\tTamanho\tT",
          "DATVAL\t12\tData de validade\tT", "FILFOR\t6\tFilial~Fornecedor\tT", "CODFOR\t8\tCódigo~Fornecedor\tT",
          "NOMCLI\t25\tNome/Razão Social\tT", "ULTNOM\t25\tSobrenome/Nome fantasia\tT",
          "FLGPON\t8\tPonta de Estoque\tT"})
        GridLotes->Selected().Add(c);
    for (const char* c : {"VIRTUAL\t4\tSel.\tT", "CODFIL\t6\tFilial\tT", "DESMUL\t20\tSubestoque\tT",
                          "QTDEST\t12\tSaldo\tT", "RESERV\t12\tReserva\tT"})
        GridSaldo->Selected().Add(c);
    for (TDbGrid* g : {GridLotes, GridSaldo}) {
        g->SetReadOnly(true);
        g->SetEditing(false);
        g->SetRowSelect(true);
    }
    GridLotes->SetDataSet(&qr_Lote);
    GridSaldo->SetDataSet(&qr_SaldoLote);
    // Keeps the second grid in step with the first: without this callback the balances would stay
    // on the lot that was current when AbreLotes ran.
    GridLotes->OnRowChanged = [this](TDbGrid&) { GridLotesRowChanged(); };
    // Connected after setChecked(true), so the initial tick does not call the handler; AbreLotes
    // applies the filter itself once the query is open.
    connect(ck_SomenteSaldoPositivo, &QCheckBox::toggled, this, [this] { ck_SomenteSaldoPositivoClick(); });
}

// The four key parts identify one cell: product branch, product code, colour code and size code.
// The frame can be refilled for another cell by calling this again, as the lot query is closed
// first.
void TfreLotes::AbreLotes(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                          const std::string& CODTAM) {
    try {
        // 1.
        qr_Lote.Close();
        qr_Lote.ParamByName("FILMAT").SetAsString(FILMAT);
        qr_Lote.ParamByName("CODMAT").SetAsString(CODMAT);
        qr_Lote.ParamByName("CODCOR").SetAsString(CODCOR);
        qr_Lote.ParamByName("CODTAM").SetAsString(CODTAM);
        qr_Lote.Open();
        // 2.
        TornaSomenteLeitura(qr_Lote);
        // VIRTUAL is a constant 'F' in the query, with no lot data behind it. It is made invisible
        // before the column list is applied to the grid.
        qr_Lote.FieldByName("VIRTUAL").SetVisible(false);
        GridLotes->ApplySelected();
        // 3. and 4.
        ck_SomenteSaldoPositivoClick();
        // Called explicitly so that the balances are also refreshed when the filter leaves no lot
        // at all; the second grid then drops the rows of the former cell.
        AbreSaldoLote();
    } catch (const EAbort&) {
        // Must stay ahead of the general handler: a silent abort raised inside the block passes on
        // as it is instead of being shown as a query error.
        throw;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Não foi possível abrir a consulta. Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
        throw EAbort("");
    }
}

void TfreLotes::AbreSaldoLote() {
    qr_SaldoLote.Close();
    // With the lot query closed or empty there is no current row to read, so both key parameters
    // become empty text. The balance query is opened even then, because the lines below need its
    // fields and the grid must not keep another lot's rows.
    const bool lote = qr_Lote.Active() && !qr_Lote.IsEmpty();
    qr_SaldoLote.ParamByName("CODFIL").SetAsString(lote ? qr_Lote.FieldByName("CODFIL").AsString() : std::string());
    qr_SaldoLote.ParamByName("SEQUEN").SetAsString(lote ? qr_Lote.FieldByName("SEQUEN").AsString() : std::string());
    qr_SaldoLote.Open();
    TornaSomenteLeitura(qr_SaldoLote);
    qr_SaldoLote.FieldByName("VIRTUAL").SetVisible(false);
    // RESERV reaches the result through SLT.*, so it depends on TV_SLT having that column;
    // FieldByName is used here without a check.
    for (const char* c : {"QTDEST", "RESERV"})
        DefineFormatoCampo(qr_SaldoLote.FieldByName(c), 12, 4, true, 0);
    GridSaldo->ApplySelected();
}

void TfreLotes::GridLotesRowChanged() {
    if (qr_Lote.Active())
        AbreSaldoLote();
}

void TfreLotes::ck_SomenteSaldoPositivoClick() {
    // Nothing to filter yet. The state of the checkbox is not lost, since AbreLotes calls this
    // method after opening the query.
    if (!qr_Lote.Active())
        return;
    if (ck_SomenteSaldoPositivo->isChecked()) {
        // SALDO is the lot's sum over its balance rows, with 0 for a lot that has none. Of three
        // lots with 5, 0 and -2, just the first stays visible; unticking brings the other two
        // back.
        qr_Lote.SetFilter("SALDO > 0");
        qr_Lote.SetFiltered(true);
    } else {
        qr_Lote.SetFiltered(false);
    }
}
