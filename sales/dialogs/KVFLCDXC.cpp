/*
 * Finds the commercial agreement that applies to a customer and product and hands its type, value
 * and payment plan back to the caller. BuscaAcordo checks its input, has the data module build the
 * query, opens it and decides by the number of rows whether the dialog is needed. The grid and
 * BuscaAcordo work on the same dataset, so the row the user stops on is the row that is read. The
 * query is open only during a search and is closed on every way out.
 */
#include "sales/dialogs/KVFLCDXC.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/SearchKeys.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The dialog holds a reference to the data module behind dmAchaAcordoComercial(), which must
// therefore outlive it.
TfrmAchaAcordoComercial::TfrmAchaAcordoComercial(QWidget* pParent) : QDialog(pParent), dm_(dmAchaAcordoComercial()) {
    setObjectName("frmAchaAcordoComercial");
    setWindowTitle(QStringLiteral("Pesquisa Acordo Comercial"));
    auto* raiz = new QVBoxLayout(this);
    pnTop = new QWidget(this);
    pnTop->setObjectName("pnTop");
    auto* topo = new QFormLayout(pnTop);
    auto campo = [this](const char* pNome) {
        auto* e = new QLineEdit(pnTop);
        e->setObjectName(pNome);
        e->setReadOnly(true);
        return e;
    };
    edReferencia = campo("edReferencia");
    edDescricao = campo("edDescricao");
    edEspecificacao = campo("edEspecificacao");
    topo->addRow(QStringLiteral("Referência:"), edReferencia);
    topo->addRow(QStringLiteral("Descrição:"), edDescricao);
    topo->addRow(QStringLiteral("Especificação:"), edEspecificacao);
    raiz->addWidget(pnTop);

    gdDXC = new TDbGrid(this);
    gdDXC->setObjectName("gdDXC");
    gdDXC->SetDataSet(&dm_.qrDXC);
    // Each entry is split by tabs: the field name, the column width and the caption come first.
    gdDXC->Selected().Add("DESTIPACO\t20\tTipo de Acordo\tT");
    gdDXC->Selected().Add("ACORDO\t16\tValor do Acordado\tT");
    gdDXC->Selected().Add("DESPGT\t24\tPlano de Pagamento\tT");
    gdDXC->SetReadOnly(true);
    gdDXC->SetRowSelect(true);
    gdDXC->SetEditing(false);
    gdDXC->ApplySelected();
    raiz->addWidget(gdDXC, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btCancela = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancela->setToolTip(QStringLiteral("Cancela Acordo. Via teclado use Esc"));
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setToolTip(QStringLiteral("Confirma Acordo. Via teclado use F12"));
    for (QPushButton* b : {btCancela, btOk}) {
        // Qt makes buttons in a dialog auto-default, so Enter could press one of them by itself;
        // here Enter is left to the search keys.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });

    TSearchKeyActions teclas;
    teclas.Confirm = [this] { btOkClick(); };
    teclas.CanConfirm = [this] { return btOk->isEnabled(); };
    teclas.Close = [this] { btCancelaClick(); };
    // Enter and a double click on the grid confirm
    teclas.ResultView = gdDXC->View();
    // The keys run the same methods as the buttons, and confirming by key is refused while the OK
    // button is disabled.
    InstallSearchKeys(this, std::move(teclas));
    resize(560, 320);
}

void TfrmAchaAcordoComercial::MontaSQLAcordo(const TFiltroAcordo& pFiltro) {
    dm_.MontaSQLAcordo(pFiltro);
}

void TfrmAchaAcordoComercial::AbreAcordos() {
    dm_.qrDXC.Open();
    FormataAcordo();
}

// Sets the display format of the agreement value. It needs the query open, since the field is
// looked up in it, and does nothing when the field is absent.
void TfrmAchaAcordoComercial::FormataAcordo() {
    if (TField* f = dm_.qrDXC.FindField("ACORDO"))
        DefineFormatoCampo(*f, 14, 4, true, 4);
    // A search that finds one agreement or none never shows the grid: it is laid out when the dialog opens.
    if (isVisible())
        gdDXC->ApplySelected();
}

int TfrmAchaAcordoComercial::BuscaAcordo(const std::string& FILCLI, const std::string& CODCLI,
                                         const std::string& REFPRO, const std::string& DESMAT,
                                         const std::string& ESPMAT, Currency VLRVEN, const std::string& FILMAT,
                                         const std::string& CODMAT, const std::string& CODCOR,
                                         const std::string& CODTAM, const std::string& CLASS1,
                                         const std::string& CLASS2, const std::string& CLASS3,
                                         const std::string& CLASS4, const std::string& FILVEN,
                                         const std::string& FILPGT, const std::string& CODPGT, std::string& TIPACO,
                                         Currency& ACORDO, std::string& FILPGTAcordo, std::string& CODPGTAcordo) {
    // The outs are cleared before the checks, so a caller that reuses its variables never sees the
    // values of an earlier search after a failure.
    TIPACO.clear();
    ACORDO = Currency();
    FILPGTAcordo.clear();
    CODPGTAcordo.clear();
    if (Trim(FILCLI).empty() || Trim(CODCLI).empty()) {
        ExibeMensagem("Cliente não Informado.", "Aviso", TTipoMensagem::Aviso);
        return SemCliente;
    }
    // A refused sale value returns the same code as a missing customer; only the message tells
    // them apart.
    if (VLRVEN < Currency()) {
        ExibeMensagem("Valor de Venda não Informado.", "Aviso", TTipoMensagem::Aviso);
        return SemCliente;
    }
    TFiltroAcordo filtro{FILCLI, CODCLI, VLRVEN, FILMAT, CODMAT, CODCOR, CODTAM,
                         CLASS1, CLASS2, CLASS3, CLASS4, FILVEN, FILPGT, CODPGT};
    MontaSQLAcordo(filtro);
    TDataSet& q = dm_.qrDXC;
    int resultado = SemAcordo;
    try {
        AbreAcordos();
        // Copies the dataset's current row into the outs, so the cursor must already be on the
        // wanted agreement.
        auto toma = [&] {
            TIPACO = q.FieldByName("TIPACO").AsString();
            ACORDO = q.FieldByName("ACORDO").AsCurrency();
            FILPGTAcordo = q.FieldByName("FILPGT").AsString();
            CODPGTAcordo = q.FieldByName("CODPGT").AsString();
        };
        // A single agreement is taken without asking, and with no rows at all resultado keeps
        // SemAcordo.
        if (q.RecordCount() == 1) {
            toma();
            resultado = AcordoEscolhido;
        } else if (q.RecordCount() > 1) {
            q.First();
            // The product panel appears only when both reference and description are filled; the
            // specification alone does not bring it up.
            pnTop->setVisible(!Trim(REFPRO).empty() && !Trim(DESMAT).empty());
            edReferencia->setText(QString::fromStdString(REFPRO));
            edDescricao->setText(QString::fromStdString(DESMAT));
            edEspecificacao->setText(QString::fromStdString(ESPMAT));
            // FormataAcordo skipped the layout while the dialog was hidden, so the columns are
            // laid out here, just before it is shown.
            gdDXC->ApplySelected();
            resultado = ExibeDialogo(*this) == QDialog::Accepted ? AcordoEscolhido : Cancelado;
            // Moving in the grid moved the dataset's cursor, so this reads the row the user
            // confirmed. After a cancel the outs stay empty.
            if (resultado == AcordoEscolhido && !q.IsEmpty())
                toma();
        }
    } catch (...) {
        // The query belongs to the data module and would stay open for the next search, so it is
        // closed before the error goes on to the caller.
        q.Close();
        throw;
    }
    q.Close();
    return resultado;
}

// Only ends the dialog; BuscaAcordo reads the chosen row once ExibeDialogo has returned.
void TfrmAchaAcordoComercial::btOkClick() {
    accept();
}

void TfrmAchaAcordoComercial::btCancelaClick() {
    reject();
}

void TfrmAchaAcordoComercial::gdDXCDblClick() {
    if (dm_.qrDXC.Active() && !dm_.qrDXC.IsEmpty())
        btOkClick();
}

TfrmAchaAcordoComercial& frmAchaAcordoComercial() {
    return JanelaPesquisa<TfrmAchaAcordoComercial>("TfrmAchaAcordoComercial");
}
