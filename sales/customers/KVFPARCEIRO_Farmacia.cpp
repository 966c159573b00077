// The pharmacy page of the customer: the chronic diseases and the drugs in use, each code with its look-up.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFLCCID.h"
#include "sales/customers/KVFLCDRO.h"

#include <QGroupBox>
#include <QToolButton>

namespace {

// Builds two matching panels, one for diseases and one for drugs, each a grid over its own dataset
// with a look-up editor in the code column and buttons that append or delete a row. MontaFarmacia
// creates the controls and wires them to the handlers below it. A code reaches the row either from
// the look-up dialog or by typing, and a typed code is checked when the grid reports the field as
// changed. Both paths write the matching description through PoeDescricao, and the row is left in
// edit state because no handler here posts it.
QToolButton* BotaoFarmacia(QWidget* pPai, const char* pNome, const char* pDica, int pY) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pDica[0] == 'I' ? "Inclui" : "Exclui"));
    b->setToolTip(QString::fromUtf8(pDica));
    b->setGeometry(306, pY, 64, 24);
    return b;
}

// A joined description written into the row being edited.
void PoeDescricao(TDataSet& pDados, const char* pCampo, const std::string& pTexto) {
    TField& f = pDados.FieldByName(pCampo);
    // The earlier lock is remembered and put back, so a description the user may not type into
    // stays locked after this write.
    const bool trava = f.ReadOnly();
    f.SetReadOnly(false);
    f.SetAsString(pTexto);
    f.SetReadOnly(trava);
}

// Brings the dataset into a state that accepts field writes. A row already being edited is left
// alone, so values typed so far are kept, and an empty dataset gets a new row because there is
// none to edit.
void Edita(TDataSet& pDados) {
    if (IsEditing(pDados))
        return;
    if (pDados.IsEmpty())
        pDados.Append();
    else
        pDados.Edit();
}

} // namespace

void TfrmParceiro::MontaFarmacia() {
    // Builds one panel and hands the new grid and editor back through the reference parameters,
    // which are the form's own members. The group box is returned so that the buttons can be
    // placed inside it.
    const auto lista = [this](const char* pTitulo, int pX, TDataSet& pDados, const char* pGrade, const char* pEditor,
                              std::initializer_list<const char*> pColunas, TDbGrid*& pGradeCriada,
                              TComboDlg*& pEditorCriado) {
        auto* caixa = new QGroupBox(QString::fromUtf8(pTitulo), ts_Farmacia);
        caixa->setGeometry(pX, 4, 376, 290);
        pGradeCriada = new TDbGrid(caixa);
        pGradeCriada->setObjectName(pGrade);
        pGradeCriada->setGeometry(6, 20, 294, 264);
        pGradeCriada->SetDataSet(&pDados);
        for (const char* c : pColunas)
            pGradeCriada->Selected().Add(c);
        pGradeCriada->ApplySelected();
        pEditorCriado = new TComboDlg(caixa);
        pEditorCriado->setObjectName(pEditor);
        pEditorCriado->hide();
        return caixa;
    };
    QWidget* doencas = lista("Doenças Crônicas", 4, dm.qrdoe, "grdoe", "cddoe",
                             {"CODCID\t10\tCódigo\tF", "DESCID\t30\tDescrição\tT"}, grdoe, cddoe);
    QWidget* remedios = lista("Medicamentos em Uso", 386, dm.qrdru, "grdru", "cddru",
                              {"CODDRO\t10\tCódigo\tF", "DESDRO\t30\tDescrição\tT"}, grdru, cddru);
    cddoe->setMaxLength(10);
    // The editors are attached by field name, and this needs both panels built first, since the
    // lista calls are what fill grdoe, cddoe, grdru and cddru.
    grdoe->AttachCellControl("CODCID", cddoe);
    grdru->AttachCellControl("CODDRO", cddru);
    btIncluidoe = BotaoFarmacia(doencas, "btIncluidoe", "Incluir doença", 20);
    btExcluidoe = BotaoFarmacia(doencas, "btExcluidoe", "Excluir doença", 48);
    btIncluidru = BotaoFarmacia(remedios, "btIncluidru", "Incluir medicamento", 20);
    btExcluidru = BotaoFarmacia(remedios, "btExcluidru", "Excluir medicamento", 48);

    // Turns a handler into a slot that runs under RunGuarded. The member pointer is captured by
    // value because the slot is called long after this method has returned.
    const auto guarda = [this](void (TfrmParceiro::*pAcao)()) {
        return [this, pAcao] { RunGuarded([this, pAcao] { (this->*pAcao)(); }); };
    };
    connect(btIncluidoe, &QToolButton::clicked, this, guarda(&TfrmParceiro::btIncluidoeClick));
    connect(btExcluidoe, &QToolButton::clicked, this, guarda(&TfrmParceiro::btExcluidoeClick));
    connect(btIncluidru, &QToolButton::clicked, this, guarda(&TfrmParceiro::btIncluidruClick));
    connect(btExcluidru, &QToolButton::clicked, this, guarda(&TfrmParceiro::btExcluidruClick));
    cddoe->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { cddoeCustomDlg(); }); };
    cddru->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { cddruCustomDlg(); }); };
    grdoe->OnKeyDown = [this](TDbGrid&, int& pTecla, Qt::KeyboardModifiers) { cddoeKeyDown(pTecla); };
    grdru->OnKeyDown = [this](TDbGrid&, int& pTecla, Qt::KeyboardModifiers) { cddruKeyDown(pTecla); };
    // the code written by its editor is checked as the editor closes
    grdoe->OnFieldChanged = [this](TDbGrid&, TField& pCampo) {
        // A change reported for DESCID is passed over, so filling in the description does not
        // start another check of the code.
        if (UpperCase(pCampo.FieldName()) == "CODCID")
            RunGuarded([this] { cddoeExit(); });
    };
    grdru->OnFieldChanged = [this](TDbGrid&, TField& pCampo) {
        if (UpperCase(pCampo.FieldName()) == "CODDRO")
            RunGuarded([this] { cddruExit(); });
    };
}

// 1.
void TfrmParceiro::btIncluidoeClick() {
    if (dm.qrdoe.Active())
        dm.qrdoe.Append();
}

// 2.
void TfrmParceiro::btExcluidoeClick() {
    // Deleting needs a current row, so an open but empty list is left as it is.
    if (dm.qrdoe.Active() && !dm.qrdoe.IsEmpty())
        dm.qrdoe.Delete();
}

// 3.
void TfrmParceiro::cddoeCustomDlg() {
    TDataSet& d = dm.qrdoe;
    if (!d.Active())
        return;
    // The dialog runs before Edita, so cancelling it leaves the row and its edit state untouched.
    Tfrmlccid& busca = frmlccid();
    if (busca.ExibeModal() != QDialog::Accepted)
        return;
    Edita(d);
    d.FieldByName("CODCID").SetAsString(busca.Codigo);
    PoeDescricao(d, "DESCID", busca.Descricao);
    // The editor holds its own text, so it gets the same code as the field and the two do not
    // differ while the cell is open.
    cddoe->setText(QString::fromStdString(busca.Codigo));
}

// Opens the look-up on F4 when the code column is selected. The key arrives by reference and is
// set to 0 once taken, while any other key or column passes through unchanged.
void TfrmParceiro::cddoeKeyDown(int& pTecla) {
    if (pTecla != Qt::Key_F4)
        return;
    if (grdoe->SelectedField() && UpperCase(grdoe->SelectedField()->FieldName()) == "CODCID") {
        pTecla = 0;
        RunGuarded([this] { cddoeCustomDlg(); });
    }
}

// 4.
void TfrmParceiro::cddoeExit() {
    TDataSet& d = dm.qrdoe;
    const std::string codigo = Trim(d.FieldByName("CODCID").AsString());
    // Without a code there is nothing to look up, and outside edit state neither the description
    // nor a cleared code could be written.
    if (codigo.empty() || !IsEditing(d))
        return;
    Tfrmlccid& busca = frmlccid();
    if (busca.LocalizaCodigo(codigo)) {
        PoeDescricao(d, "DESCID", busca.Descricao);
        return;
    }
    ShowMessageBox({"Código não existe!", "", miInformation, mbOK});
    // An unknown code is removed together with its description, then the selection goes back to
    // the code column for another try. Should the clearing be reported as a change, this method
    // runs again, finds an empty code and stops.
    d.FieldByName("CODCID").Clear();
    PoeDescricao(d, "DESCID", "");
    cddoe->clear();
    grdoe->SetSelectedField("CODCID");
    if (grdoe->isVisible() && grdoe->isEnabled())
        grdoe->setFocus();
}

// 1.
void TfrmParceiro::btIncluidruClick() {
    if (dm.qrdru.Active())
        dm.qrdru.Append();
}

// 2.
void TfrmParceiro::btExcluidruClick() {
    if (dm.qrdru.Active() && !dm.qrdru.IsEmpty())
        dm.qrdru.Delete();
}

// 3.
void TfrmParceiro::cddruCustomDlg() {
    TDataSet& d = dm.qrdru;
    if (!d.Active())
        return;
    Tfrmlcdro& busca = frmlcdro();
    if (busca.ExibeModal() != QDialog::Accepted)
        return;
    Edita(d);
    // Drug codes are integers, unlike the text codes of the diseases, so the number is converted
    // to text just for the editor.
    d.FieldByName("CODDRO").SetAsInteger(busca.Codigo);
    PoeDescricao(d, "DESDRO", busca.Descricao);
    cddru->setText(QString::number(busca.Codigo));
}

void TfrmParceiro::cddruKeyDown(int& pTecla) {
    if (pTecla != Qt::Key_F4)
        return;
    if (grdru->SelectedField() && UpperCase(grdru->SelectedField()->FieldName()) == "CODDRO") {
        pTecla = 0;
        RunGuarded([this] { cddruCustomDlg(); });
    }
}

// 4.
void TfrmParceiro::cddruExit() {
    TDataSet& d = dm.qrdru;
    // The code is read as text first to tell an empty field from a number; the look-up itself then
    // takes the integer value.
    const std::string codigo = Trim(d.FieldByName("CODDRO").AsString());
    if (codigo.empty() || !IsEditing(d))
        return;
    Tfrmlcdro& busca = frmlcdro();
    if (busca.LocalizaCodigo(d.FieldByName("CODDRO").AsInteger())) {
        PoeDescricao(d, "DESDRO", busca.Descricao);
        return;
    }
    ShowMessageBox({"Código não existe!", "", miInformation, mbOK});
    d.FieldByName("CODDRO").Clear();
    PoeDescricao(d, "DESDRO", "");
    cddru->clear();
    grdru->SetSelectedField("CODDRO");
    // Focus is moved just when the grid can take it, as the check may also run while the page is
    // hidden or disabled.
    if (grdru->isVisible() && grdru->isEnabled())
        grdru->setFocus();
}
