/*
 * A modal search for a product classification, identified by branch and sequence.
 * PesquisaClassificacao first tries the key it is given and opens the dialog only when that key is
 * not found. In the dialog, Pesquisa fills the grid, and AtualizaChave copies the key of the
 * current row to Filial and Sequencia on each move, so the key outlives the query that PassoOk
 * closes. PesquisaClassificacao reads those two fields after the dialog ends.
 */
#include "sales/products/KVFLCCLA.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVDLCCLA.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

Tfrmlccla::Tfrmlccla(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmlccla()) {
    setObjectName("frmlccla");
    auto* raiz = new QVBoxLayout(this);
    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* lf = new QGridLayout(filtros);
    ed_descla = new QLineEdit(filtros);
    ed_descla->setObjectName("ed_descla");
    ed_codext = new QLineEdit(filtros);
    ed_codext->setObjectName("ed_codext");
    lf->addWidget(new QLabel(QStringLiteral("Descrição:"), filtros), 0, 0);
    lf->addWidget(ed_descla, 0, 1);
    lf->addWidget(new QLabel(QStringLiteral("Cod. Externo:"), filtros), 1, 0);
    lf->addWidget(ed_codext, 1, 1);
    bt_pesq = new QPushButton(QStringLiteral("&Pesquisar"), filtros);
    bt_pesq->setToolTip(QStringLiteral("Localiza. Via Teclado F4."));
    bt_ok = new QPushButton(QStringLiteral("O&K"), filtros);
    bt_ok->setToolTip(QStringLiteral("Confirma. Via Teclado F12."));
    for (QPushButton* b : {bt_pesq, bt_ok})
        b->setAutoDefault(false);
    lf->addWidget(bt_pesq, 0, 2);
    lf->addWidget(bt_ok, 1, 2);
    raiz->addWidget(filtros);
    connect(bt_pesq, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(bt_ok, &QPushButton::clicked, this, [this] { Confirma(); });

    // Never shown: it serves as the table from branch code to branch name for the grid's drawing,
    // and showEvent fills it.
    cb_codfil = new TMappedComboBox(this);
    cb_codfil->setObjectName("cb_codfil");
    cb_codfil->hide();

    gd_cla = new TDbGrid(this);
    gd_cla->setObjectName("gd_cla");
    gd_cla->SetDataSet(&dm_.qr_cla);
    for (const char* c : {"CODFIL\t19\tFilial\tT", "DESCLA\t40\tDescrição\tT", "CODEXT\t12\tCod. Externo\tT"})
        gd_cla->Selected().Add(c);
    gd_cla->SetReadOnly(true);
    gd_cla->SetRowSelect(true);
    gd_cla->SetEditing(false);
    gd_cla->ApplySelected();
    gd_cla->OnCalcCellColors = [](TDbGrid&, TField&, TCellStyle& pEstilo, bool pDestaque, TGridDrawState) {
        if (!pDestaque)
            pEstilo.Brush = clBtnFace;
    };
    // the branch's name in place of its code
    gd_cla->OnDrawDataCell = [this](TDbGrid&, TGridCanvas& pCanvas, TField& pCampo, TGridDrawState) {
        if (UpperCase(pCampo.FieldName()) != "CODFIL")
            return;
        // A code without an entry in the combo gives an empty name, and the cell keeps the code
        // itself.
        const std::string nome = LocalizaItemCombo(pCampo.AsString(), cb_codfil);
        if (nome.empty())
            return;
        // The cell is filled first so that the name is not drawn over earlier content. The text
        // keeps 2 pixels free on each side: a cell 100 wide leaves 96.
        pCanvas.FillCell();
        QPainter& p = pCanvas.Painter();
        p.drawText(pCanvas.Rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(nome));
    };
    gd_cla->OnRowChanged = [this](TDbGrid&) { AtualizaChave(); };
    raiz->addWidget(gd_cla, 1);
    // Follows cursor moves made on the dataset itself, besides the row changes that the grid
    // reports.
    link_ = TDataLink(dm_.qr_cla, [this](TDataEvent e, TField*) {
        if (e == deDataSetScroll)
            AtualizaChave();
    });

    TSearchKeyActions teclas;
    teclas.Search = [this] { Pesquisa(); };
    teclas.Confirm = [this] { Confirma(); };
    teclas.Close = [this] { Escape(); };
    teclas.ResultView = gd_cla->View();
    InstalaTeclas(std::move(teclas));
    resize(560, 400);
}

Tfrmlccla::~Tfrmlccla() = default;

// Both arguments are input and output. The result is true only when the given key was found
// directly; after the dialog it is false and the key comes back in the arguments, so callers have
// to look at those as well.
bool Tfrmlccla::PesquisaClassificacao(std::string& pFilial, std::string& pSequencia) {
    dm_.LocalizaChave(pFilial, pSequencia);
    const bool achou = !dm_.qr_uso.IsEmpty();
    pFilial = achou ? dm_.qr_uso.FieldByName("CODFIL").AsString() : std::string();
    pSequencia = achou ? dm_.qr_uso.FieldByName("SEQUEN").AsString() : std::string();
    dm_.qr_uso.Close();
    if (!achou) {
        ExibeModal();
        pFilial = Filial;
        pSequencia = Sequencia;
    }
    return achou;
}

void Tfrmlccla::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    // Spontaneous show events come from the window system, as on restoring a minimised window;
    // resetting then would lose the current choice.
    if (pEvento->spontaneous())
        return;
    dm_.qr_cfg.Close();
    dm_.qr_cfg.Open();
    const std::string nome = dm_.qr_cfg.IsEmpty() ? std::string() : dm_.qr_cfg.Fields(0).AsString();
    dm_.qr_cfg.Close();
    setWindowTitle(QString::fromStdString("Localização de " + nome));
    dmDominio().CarregaComboPadrao(*cb_codfil, 31);
    Filial.clear();
    Sequencia.clear();
}

void Tfrmlccla::Pesquisa() {
    if (QWidget* w = focusWidget())
        w->clearFocus();
    dm_.MontaPesquisa(ed_descla->text().toStdString(), ed_codext->text().toStdString());
    dm_.qr_cla.Open();
    gd_cla->View()->setFocus();
    // Sets the key at once for the first row, or blanks it when nothing was found, without waiting
    // for a cursor move.
    AtualizaChave();
}

void Tfrmlccla::AtualizaChave() {
    TDataSet& q = dm_.qr_cla;
    // A closed query leaves the key as it was; clearing it here would lose the choice once PassoOk
    // closes the query.
    if (!q.Active())
        return;
    Filial = q.IsEmpty() ? std::string() : q.FieldByName("CODFIL").AsString();
    Sequencia = q.IsEmpty() ? std::string() : q.FieldByName("SEQUEN").AsString();
}

bool Tfrmlccla::PassoOk() {
    const bool escolhido = !Trim(Filial + Sequencia).empty();
    if (!escolhido)
        ExibeMensagem("Nenhuma Classificação foi selecionada", "Erro", TTipoMensagem::Erro);
    // The query is closed whether or not a row was chosen, so after the error message a new search
    // is needed.
    dm_.qr_cla.Close();
    return escolhido;
}

bool Tfrmlccla::Confirma() {
    if (!PassoOk())
        return false;
    accept();
    return true;
}

// The first press closes the list and keeps the dialog open for another search; with no list open
// it cancels.
void Tfrmlccla::Escape() {
    if (dm_.qr_cla.Active())
        dm_.qr_cla.Close();
    else
        reject();
}

void Tfrmlccla::done(int pResultado) {
    // Runs for each way of ending the dialog and so leaves the query closed; its result does not
    // hold the dialog open. After Confirma this is the second call, and the key kept from the
    // first lets it pass without a message.
    PassoOk();
    TDialogoPesquisa::done(pResultado);
}

void RegistraJanelaLccla() {
    GaranteJanela<Tfrmlccla>("Tfrmlccla");
}

Tfrmlccla& frmlccla() {
    // The name must be the same as in RegistraJanelaLccla, since the window is looked up by it.
    return JanelaPesquisa<Tfrmlccla>("Tfrmlccla");
}
