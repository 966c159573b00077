/*
 * Lets the user pick one of the products similar to a given reference. BuscaSimilar runs the query
 * for that reference, shows the dialog modally and hands back the choice. While the grid is in
 * use, its row, cell and focus events copy the current row's reference into Referencia, and a
 * confirmation tests that string rather than the dataset. Closing the dialog closes the query, so
 * each search has to open it again.
 */
#include "sales/dialogs/kvflcsim.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvdlcsim.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/ui/FuncoesTela.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmAchaSimilar::TFrmAchaSimilar(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmAchaSimilar()) {
    setObjectName("FrmAchaSimilar");
    setWindowTitle(QStringLiteral("Pesquisa de Produtos Similares"));
    auto* raiz = new QVBoxLayout(this);
    gdSimilares = new TDbGrid(this);
    gdSimilares->setObjectName("gdSimilares");
    for (const char* c :
         {"SIMREFPRO\t14\tReferência\tT", "SIMDESMAT\t30\tDescrição\tT", "SIMESPMAT\t20\tEspecificação\tT",
          "SIMITEDIV\t12\tDivisão\tT", "SIMITESUB\t12\tSubDivisão\tT", "SIMUNIDAD\t8\tUnidade de Venda\tT",
          "SIMPRECOV\t12\tPreço de Varejo\tT"})
        gdSimilares->Selected().Add(c);
    gdSimilares->SetReadOnly(true);
    gdSimilares->SetEditing(false);
    gdSimilares->SetRowSelect(true);
    gdSimilares->SetDataSet(&dm_.Similares);
    // Row and cell changes both refresh Referencia, so it follows the cursor however the user
    // moves it.
    gdSimilares->OnRowChanged = [this](TDbGrid&) { gdSimilaresCellChanged(); };
    gdSimilares->OnCellChanged = [this](TDbGrid&) { gdSimilaresCellChanged(); };
    gdSimilares->View()->installEventFilter(this);
    connect(gdSimilares->View(), &QTableView::doubleClicked, this, [this] { btOKClick(); });
    raiz->addWidget(gdSimilares, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    btOK->setObjectName("btOK");
    btOK->setToolTip(QStringLiteral("Escolhe o produto. Via teclado use F12"));
    // Without this, Qt could let Enter press the button from elsewhere in the dialog; Enter is
    // handled by OtherKey below.
    btOK->setAutoDefault(false);
    CarregaGlifoBotao(btOK, 50, 16);
    botoes->addWidget(btOK);
    raiz->addLayout(botoes);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });

    TSearchKeyActions teclas;
    teclas.Confirm = [this] { btOKClick(); };
    teclas.CanConfirm = [this] { return btOK->isEnabled(); };
    teclas.Close = [this] { reject(); };
    teclas.EnterMovesFocus = false;
    // Takes Enter without modifiers and leaves other keys alone. The keypad flag is masked out
    // because the keypad's Enter carries it and would otherwise count as modified.
    teclas.OtherKey = [this](int pTecla, Qt::KeyboardModifiers pMod) {
        if ((pMod & ~Qt::KeypadModifier) != Qt::NoModifier || (pTecla != Qt::Key_Return && pTecla != Qt::Key_Enter))
            return false;
        QWidget* foco = QApplication::focusWidget();
        QTableView* grade = gdSimilares->View();
        // Enter confirms only from the grid or a widget inside it; elsewhere it is reported as
        // handled but does nothing.
        if (foco && (foco == grade || grade->isAncestorOf(foco)) && btOK->isEnabled())
            btOKClick();
        return true;
    };
    InstalaTeclas(std::move(teclas));
    FormCreate();
    resize(760, 420);
}

void TFrmAchaSimilar::FormCreate() {
    Referencia.clear();
}

bool TFrmAchaSimilar::BuscaSimilar(const std::string& REFPRO, std::string& Escolhida) {
    // A choice of an earlier search must not come back from this one.
    Referencia.clear();
    TDbDataSet& q = dm_.Similares;
    q.Close();
    // The parameter is set while the query is closed, so Open fetches the rows of the new
    // reference.
    q.ParamByName("REFPRO").SetAsString(REFPRO);
    q.Open();
    gdSimilares->ApplySelected();
    // Takes the first row's reference explicitly, so OK works before the user has moved in the
    // grid.
    gdSimilaresCellChanged();
    const bool ok = ExibeDialogo(*this) == QDialog::Accepted;
    if (ok)
        Escolhida = Referencia;
    return ok;
}

void TFrmAchaSimilar::gdSimilaresCellChanged() {
    TDataSet& q = dm_.Similares;
    // A closed or empty dataset gives an empty string, which btOKClick refuses.
    Referencia = q.Active() && !q.IsEmpty() ? q.FieldByName("SIMREFPRO").AsString() : std::string();
}

void TFrmAchaSimilar::btOKClick() {
    // A reference of blanks only counts as no choice: the message appears and the dialog stays
    // open.
    if (!Trim(Referencia).empty()) {
        accept();
        return;
    }
    ExibeMensagem("Nenhum item de grade foi selecionado", "Erro", TTipoMensagem::Erro);
}

// Both accept() and reject() end here, so the query is closed whichever way the user leaves.
void TFrmAchaSimilar::done(int pResultado) {
    // FormCloseQuery
    dm_.Similares.Close();
    TDialogoPesquisa::done(pResultado);
}

bool TFrmAchaSimilar::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == gdSimilares->View() && pEvento->type() == QEvent::FocusIn)
        gdSimilaresCellChanged();
    return TDialogoPesquisa::eventFilter(pObjeto, pEvento);
}

TFrmAchaSimilar& FrmAchaSimilar() {
    return JanelaPesquisa<TFrmAchaSimilar>("TFrmAchaSimilar");
}
