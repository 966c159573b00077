/*
 * Turns a typed product code into one grade cell that can be sold, either directly or through a
 * modal matrix of colours by sizes. LocalizaProduto runs the whole path: it searches, refuses
 * disabled and contract products, builds the detail query and the matrix, shows the dialog if
 * needed, checks price and stock, then writes the outputs and closes the datasets. The current row
 * of the detail query is what the checks and the outputs read, so a move in the matrix has to
 * locate that row again. FormShow depends on the sizes and the batch flag that LocalizaProduto
 * sets before calling it.
 */
#include "sales/products/KVFLCREF.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLOTPSQ.h"
#include "sales/products/PainelGrade.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Equal to QDialog::Accepted, while Qt's Rejected is 0, the value LocalizaProduto returns for
// nothing found or refused. Cancel therefore has its own code.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// Every row of the find names the first row's grade cell: a grade reference that is also its product's basic
// reference (or its EAN) is found once per branch, and is still one cell.
bool UmaCelula(TDataSet& pBusca) {
    pBusca.First();
    // A tab closes each part so that neighbouring values cannot run together: "1" and "23" give
    // "1\t23\t", "12" and "3" give "12\t3\t".
    const auto chave = [&pBusca] {
        std::string c;
        for (const char* f : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "REFPRO"})
            c += pBusca.FieldByName(f).AsString() + '\t';
        return c;
    };
    const std::string primeira = chave();
    bool uma = true;
    // Stops at the first row with another key; a single row leaves the answer true. The cursor
    // then goes back to the first row, because the caller reads the cell's fields from there.
    for (pBusca.Next(); uma && !pBusca.Eof(); pBusca.Next())
        uma = chave() == primeira;
    pBusca.First();
    return uma;
}

} // namespace

TfrmAchaRef::TfrmAchaRef(QWidget* pParent) : QDialog(pParent), dm(dmAchaRef()) {
    setObjectName("frmAchaRef");
    setWindowTitle(QStringLiteral("Pesquisa Grades"));
    auto* raiz = new QVBoxLayout(this);

    // Carries the widgets made by the two builder calls. The buttons can be copied to the members
    // only after CriaBotoesGrade further down, the rest right after CriaTopoGrade.
    TPainelGrade painel;
    CriaTopoGrade(*this, *raiz, painel, false);
    edDesMat = painel.edDesMat;
    edEspMat = painel.edEspMat;
    pn_Saldo = painel.pn_Saldo;
    lbReferencia = painel.lbReferencia;
    lbPromocional = painel.lbPromocional;
    lbQtdEst = painel.lbQtdEst;
    lbReserv = painel.lbReserv;
    lbSalRea = painel.lbSalRea;
    lbEmbalagens = painel.lbEmbalagens;

    auto* divisor = new QSplitter(Qt::Vertical, this);
    divisor->setObjectName("spLote");
    gd_Referencia = new TDbGrid(divisor);
    gd_Referencia->setObjectName("gd_Referencia");
    gd_Referencia->SetDataSet(&dm.qrDin_Grid);
    gd_Referencia->SetReadOnly(true);
    gd_Referencia->SetEditing(false);
    // Passing true makes a batch product reload its batches for the new cell; btOkClick passes
    // false for the same step.
    gd_Referencia->OnCellChanged = [this](TDbGrid&) { gd_ReferenciaCellChanged(true); };
    connect(gd_Referencia->View(), &QTableView::doubleClicked, this, [this] { gd_ReferenciaDblClick(); });
    pLote = new QWidget(divisor);
    pLote->setObjectName("pLote");
    freLotes1 = new TfreLotes(pLote);
    freLotes1->setObjectName("freLotes1");
    (new QVBoxLayout(pLote))->addWidget(freLotes1);
    divisor->addWidget(gd_Referencia);
    divisor->addWidget(pLote);
    raiz->addWidget(divisor, 1);

    CriaBotoesGrade(*this, *raiz, painel, "O&K");
    btCancela = painel.btCancela;
    btOk = painel.btOk;
    connect(btCancela, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    // Return and Enter are separate keys in Qt, the main one and the keypad one. A shortcut does
    // not look at the button, so the enabled state is tested by hand.
    for (auto tecla : {Qt::Key_F12, Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(tecla), this), &QShortcut::activated, this, [this] {
            if (btOk->isEnabled())
                btOkClick();
        });

    // a batch's and a batch balance's mark are exclusive in their grid
    freLotes1->GridLotes->OnFieldChanged = [this](TDbGrid&, TField& f) {
        // Only a change of the mark itself matters, and a read-only mark is one AjustaMarcasLote
        // has locked because there are no rows.
        if (AnsiUpperCase(f.FieldName()) == "VIRTUAL" && !f.ReadOnly())
            MarcaExclusiva(freLotes1->qr_Lote);
    };
    freLotes1->GridSaldo->OnFieldChanged = [this](TDbGrid&, TField& f) {
        if (AnsiUpperCase(f.FieldName()) == "VIRTUAL" && !f.ReadOnly())
            MarcaExclusiva(freLotes1->qr_SaldoLote);
    };
    // after the frame's own steps the marks stay usable while there are rows
    auto posLinha = freLotes1->GridLotes->OnRowChanged;
    // Assigning OnRowChanged replaces the frame's own handler, so the old one is copied beforehand
    // and called from the new one.
    freLotes1->GridLotes->OnRowChanged = [this, posLinha](TDbGrid& g) {
        if (posLinha)
            posLinha(g);
        AjustaMarcasLote();
    };
    // Qt runs directly connected slots in connection order, so this one comes after any the frame
    // connected to the box in its constructor, and sees the rows they leave.
    connect(freLotes1->ck_SomenteSaldoPositivo, &QCheckBox::toggled, this, [this] { AjustaMarcasLote(); });
    resize(760, 560);
}

TfrmAchaRef::~TfrmAchaRef() = default;

// Fills or clears the labels with the same calls: without a valid row texto gives an empty string,
// so figures of an earlier cell do not stay on screen.
void TfrmAchaRef::MostraDetalhe(bool pLigado) {
    TDataSet& c = dm.qrDin_Consulta;
    const bool ok = pLigado && c.Active() && !c.IsEmpty();
    auto texto = [&](const char* campo) {
        return ok ? QString::fromStdString(c.FieldByName(campo).DisplayText()) : QString();
    };
    lbReferencia->setText(texto("REFPRO"));
    lbPromocional->setText(texto("PROMOC"));
    lbQtdEst->setText(texto("QTDEST"));
    lbReserv->setText(texto("RESERV"));
    lbSalRea->setText(texto("SALREA"));
}

int TfrmAchaRef::LocalizaProduto(std::string& pCodigo, std::string& pFigura, bool pMostraNaoEncontrado,
                                 bool pPulaVerificacoes, const std::string& pCodPgt, const std::string& pFilPgt,
                                 int pCodPre, const std::string& pFilPre, const std::string& pCodFil,
                                 double pQuantidade, std::string& pFilRes, std::string& pCodFor, std::string& pFilFor,
                                 std::string& pNumLot) {
    // Runs on each way out, including an exception. The outputs must be copied before it, since
    // they are read from these open queries.
    auto fecha = [this] {
        for (TDataSet* d : dm.DataSets())
            d->Close();
        freLotes1->qr_SaldoLote.Close();
        freLotes1->qr_Lote.Close();
    };
    // Starts as a refusal. The direct find or the dialog sets it, and the checks after that can
    // only keep it or bring it down to 0.
    int resultado = 0;
    try {
        // 1. and 2.
        pn_Saldo->setVisible(true);
        TDataSet& busca = dm.qrDin_Busca;
        MontaBuscaGrade(dm.qrDin_Busca, pCodigo, false);
        // 3.
        if (busca.IsEmpty()) {
            if (pMostraNaoEncontrado)
                ExibeMensagem("Nenhum produto foi encontrado com este código!", "Informação",
                              TTipoMensagem::Informacao);
            fecha();
            return 0;
        }
        // 4.
        busca.First();
        // A null SIGNAT passes, as do 0 and positive values; only a negative one refuses the
        // product.
        const TField& signat = busca.FieldByName("SIGNAT");
        if (!signat.IsNull() && signat.AsFloat() < 0) {
            ExibeMensagem("Produto está desativado!", "Erro", TTipoMensagem::Erro);
            fecha();
            return 0;
        }
        if (busca.FieldByName("CONTRA").AsString() == "S") {
            ExibeMensagem("Não se pode incluir um produto do tipo contrato!", "Erro", TTipoMensagem::Erro);
            fecha();
            return 0;
        }
        // 5. and 6.
        FILMAT = busca.FieldByName("FILMAT").AsString();
        CODMAT = busca.FieldByName("CODMAT").AsString();
        USALOT = busca.FieldByName("USALOT").AsString();
        // Stays false unless the find names one cell, its REFPRO is not "<...>" and the product is
        // not sold by batch. A batch product needs the dialog because its batch is chosen there.
        bool direto = false;
        std::string codCor, codTam;
        if (UmaCelula(busca) && busca.FieldByName("REFPRO").AsString() != "<...>") {
            pCodigo = busca.FieldByName("REFPRO").AsString();
            codCor = busca.FieldByName("CODCOR").AsString();
            codTam = busca.FieldByName("CODTAM").AsString();
            direto = USALOT != "T";
        }
        // 7. to 9.
        TParametrosGrade g{FILMAT, CODMAT, pCodFil, pFilPre, pFilPgt, pCodPgt, pCodPre, Sessao().VLDESTEXT};
        // Read first because the matrix is built from this list and FormShow makes the grid
        // columns from it; both must use the same sizes for the T_ names to match.
        tamanhos_ = LeTamanhosGrade(dm.qrTitulo, FILMAT, CODMAT);
        MontaConsultaGrade(dm.qrDin_Consulta, g);
        MontaMatrizGrade(dm.qrDin_Grid, g, tamanhos_, true);
        // 10.
        TDataSet& c = dm.qrDin_Consulta;
        if (direto) {
            // Positions the detail query on the cell as the matrix would. If the cell is missing
            // there the result is 0, without a message, and the checks and outputs below are
            // skipped.
            resultado = c.Locate("CODCOR;CODTAM", {Variant(codCor), Variant(codTam)}) ? mrOk : 0;
        } else {
            // An ordinary method, not a Qt event handler, so it is called by hand once the queries
            // are built and before the dialog appears.
            FormShow();
            resultado = ShowModalDialog(*this);
            // A dialog closed with Rejected comes back as 0 and is turned into cancel (2);
            // otherwise the caller would take it for a code that was not found.
            if (resultado != mrOk && resultado != mrCancel)
                resultado = resultado == QDialog::Accepted ? mrOk : mrCancel;
        }
        // 11. and 12.
        const bool aceito = resultado == mrOk;
        // aceito remembers that a cell was chosen even when a check lowers resultado, so the batch
        // outputs are still cleared for a refused cell.
        if (aceito && !pPulaVerificacoes) {
            if (c.FieldByName("FLGEST").AsString() == "F") {
                ExibeMensagem("Produto não está disponível nesta tabela de preços!", "Erro", TTipoMensagem::Erro);
                resultado = 0;
            } else if (!(c.FieldByName("PRECOV").AsFloat() > 0)) {
                ExibeMensagem("Produto não tem um preço cadastrado!", "Erro", TTipoMensagem::Erro);
                resultado = 0;
            } else if (c.FieldByName("TIPPRO").AsInteger() != 1 && c.FieldByName("SALREA").AsFloat() < pQuantidade &&
                       Sessao().VALIDA_ESTOQUE_PEDIX) {
                // Short stock is a question, not a refusal, and is asked only with
                // VALIDA_ESTOQUE_PEDIX on and TIPPRO other than 1. With SALREA 5 and a quantity of
                // 8 the user is asked; with 8 and 8 the cell passes.
                resultado = ExibeMensagem("Não existe estoque suficiente para o produto! Continuar?", "Confirmação",
                                          TTipoMensagem::SimNao) == idYes
                                ? mrOk
                                : 0;
            }
        }
        if (resultado == mrOk) {
            pCodigo = c.FieldByName("REFPRO").AsString();
            pFigura = c.FieldByName("NOMIMG").AsString();
        }
        // 13.
        if (aceito) {
            // Emptied before any batch is read, so a product without batches does not keep the
            // batch or branch of an earlier item.
            pNumLot.clear();
            pFilFor.clear();
            pCodFor.clear();
            pFilRes.clear();
            TDataSet& lotes = freLotes1->qr_Lote;
            TDataSet& saldos = freLotes1->qr_SaldoLote;
            if (USALOT == "T" && lotes.Active()) {
                // Locate stops at the first marked row. That is the user's choice because
                // MarcaExclusiva leaves no more than one row marked.
                if (lotes.Locate("VIRTUAL", Variant(std::string("T")))) {
                    pNumLot = lotes.FieldByName("NUMLOT").AsString();
                    pFilFor = lotes.FieldByName("FILFOR").AsString();
                    pCodFor = lotes.FieldByName("CODFOR").AsString();
                }
                if (saldos.Active() && saldos.Locate("VIRTUAL", Variant(std::string("T")))) {
                    // A reserve branch counts only together with a batch. Without one, answering
                    // yes goes on with pFilRes empty, and any other answer turns the result into
                    // 0.
                    if (!Trim(pNumLot).empty())
                        pFilRes = saldos.FieldByName("CODFIL").AsString();
                    else if (ExibeMensagem("Não existe Lote selecionado Filial de Reserva selecionada será "
                                           "desconsiderada! Continuar?",
                                           "Confirmação", TTipoMensagem::SimNao) != idYes)
                        resultado = 0;
                }
            }
        }
    } catch (...) {
        // A failing query must not leave the others open for the next call, so they are closed
        // before the exception goes on to the caller.
        fecha();
        throw;
    }
    // 14.
    fecha();
    return resultado;
}

void TfrmAchaRef::FormShow() {
    TDataSet& c = dm.qrDin_Consulta;
    edDesMat->setText(c.Active() ? QString::fromStdString(c.FieldByName("DESMAT").AsString()) : QString());
    edEspMat->setText(c.Active() ? QString::fromStdString(c.FieldByName("ESPMAT").AsString()) : QString());
    TStringList& colunas = gd_Referencia->Selected();
    colunas.Clear();
    colunas.Add("ITEDIV\t20\t \tT");
    // A size with CODTAM "04", ITESUB "G" and FATCON 2 becomes the field "T_04", width 22, with
    // the title "G~Fator: 2". gd_ReferenciaCellChanged takes the size code back out of that field
    // name.
    for (const TTamanhoGrade& t : tamanhos_)
        colunas.Add("T_" + t.CODTAM + "\t22\t" + t.ITESUB + "~Fator: " + FormatFloat("0.####", t.FATCON) + "\tT");
    gd_Referencia->ApplySelected();
    gd_Referencia->SetFixedCols(1);
    const bool lote = USALOT == "T";
    pLote->setVisible(lote);
    // The dialog object is used again for other products, so the last cell's validity and an
    // enabled OK must not carry over.
    celulaValida_ = false;
    btOk->setEnabled(false);
    lbEmbalagens->setVisible(false);
    MostraDetalhe(false);
    // Finds a cell at once so that a batch product opens with its batches listed; other products
    // wait for the first move in the grid.
    if (lote)
        gd_ReferenciaCellChanged(true);
}

void TfrmAchaRef::gd_ReferenciaCellChanged(bool pDaGrade) {
    TField* coluna = gd_Referencia->SelectedField();
    // The ITEDIV column holds no size, so stepping on it keeps the last located cell and the
    // button as they were.
    if (coluna && AnsiUpperCase(coluna->FieldName()) == "ITEDIV")
        return;
    TDataSet& c = dm.qrDin_Consulta;
    TDataSet& grade = dm.qrDin_Grid;
    if (!c.Active() || !grade.Active() || grade.IsEmpty()) {
        celulaValida_ = false;
        return;
    }
    // the first size column when the cursor is on none
    std::string nome = coluna ? coluna->FieldName() : std::string();
    // A size field is "T_" plus at least one character, hence the minimum of 3. From "T_04" the
    // code "04" is left after the prefix.
    if (nome.size() < 3 || nome.compare(0, 2, "T_") != 0) {
        if (tamanhos_.empty())
            return;
        nome = "T_" + tamanhos_.front().CODTAM;
    }
    const std::string codTam = nome.substr(2);
    const std::string codCor = grade.FieldByName("CODCOR").AsString();
    // The matrix row gives the colour and the column the size. A pair with no detail row fails
    // here, which clears the labels and disables OK.
    celulaValida_ = c.Locate("CODCOR;CODTAM", {Variant(codCor), Variant(codTam)});
    lbEmbalagens->setVisible(celulaValida_ && c.FieldByName("EMBTEM").AsString() == "T");
    MostraDetalhe(celulaValida_);
    btOk->setEnabled(celulaValida_);
    // When called from btOkClick the batch frame is left alone, so the marks the user made are
    // still there for LocalizaProduto to read.
    if (pDaGrade && USALOT == "T") {
        freLotes1->AbreLotes(FILMAT, CODMAT, codCor, codTam);
        freLotes1->GridLotes->SetReadOnly(false);
        freLotes1->GridLotes->SetEditing(true);
        freLotes1->GridSaldo->SetReadOnly(false);
        freLotes1->GridSaldo->SetEditing(true);
        AjustaMarcasLote();
    }
}

void TfrmAchaRef::AjustaMarcasLote() {
    for (TDataSet* q :
         {static_cast<TDataSet*>(&freLotes1->qr_Lote), static_cast<TDataSet*>(&freLotes1->qr_SaldoLote)}) {
        if (!q->Active())
            continue;
        TField& v = q->FieldByName("VIRTUAL");
        v.SetVisible(true);
        // An empty query has no row to mark, so its mark is locked; it is unlocked again as soon
        // as rows are present.
        v.SetReadOnly(q->IsEmpty());
    }
    freLotes1->GridLotes->ApplySelected();
    freLotes1->GridSaldo->ApplySelected();
}

void TfrmAchaRef::MarcaExclusiva(TDataSet& pDados) {
    // The writes below change VIRTUAL themselves; marcando_ stops a change event they raise from
    // starting the whole pass again.
    if (marcando_ || !pDados.Active() || pDados.IsEmpty())
        return;
    marcando_ = true;
    if (IsEditing(pDados))
        pDados.Post();
    // Saved before the loop clears the column. With row 1 marked and row 3 just ticked, valor is
    // "T" and linha 3; all rows become "F", then row 3 gets "T" back. Unticking a row gives "F"
    // and leaves none marked.
    const std::string valor = pDados.FieldByName("VIRTUAL").AsString() == "T" ? "T" : "F";
    const int linha = pDados.RecNo();
    // Keeps the grid from following the cursor through the rows; the controls are switched on
    // again once the cursor is back on the user's row.
    pDados.DisableControls();
    for (pDados.First(); !pDados.Eof(); pDados.Next()) {
        pDados.Edit();
        pDados.FieldByName("VIRTUAL").SetAsString("F");
        pDados.Post();
    }
    pDados.SetRecNo(linha);
    pDados.Edit();
    pDados.FieldByName("VIRTUAL").SetAsString(valor);
    pDados.Post();
    pDados.EnableControls();
    marcando_ = false;
}

// Locates the cell once more, because the checks and the outputs are read from the detail query's
// current row, and closes only if it exists.
void TfrmAchaRef::btOkClick() {
    gd_ReferenciaCellChanged(false);
    if (celulaValida_)
        done(mrOk);
}

void TfrmAchaRef::gd_ReferenciaDblClick() {
    // a batch product's batch is chosen first
    if (USALOT != "T")
        btOkClick();
}

void RegistraJanelaAchaRef() {
    GaranteJanela<TfrmAchaRef>("TfrmAchaRef");
}

TfrmAchaRef& frmAchaRef() {
    return JanelaPesquisa<TfrmAchaRef>("TfrmAchaRef");
}
