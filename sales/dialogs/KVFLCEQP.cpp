/*
 * Looks up a customer's equipment, either directly by key or through a search dialog.
 * LeEquipamento tries the key first and shows the dialog only when nothing is found. There the
 * user settles the customer, may pick an equipment type from a tree, and runs the search. A data
 * link then copies the row under the grid's cursor into EscolhaFilial and EscolhaSequen, which
 * both decide how the dialog closes and become the key handed back. Each showing starts from fresh
 * criteria in FormShow.
 */
#include "sales/dialogs/KVFLCEQP.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SearchKeys.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/TreeComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ImagensCompartilhadas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace {

using TChaveTipo = std::pair<std::string, std::string>;

} // namespace

TfrmBusEqui::TfrmBusEqui(QWidget* pParent) : QDialog(pParent), dm_(dmBusEqui()) {
    setObjectName("frmBusEqui");
    setWindowTitle(QStringLiteral("Busca Equipamento"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;

    auto* gbCliente = new QGroupBox(QStringLiteral("Cliente:"), this);
    auto* lCli = new QGridLayout(gbCliente);
    cb_filcli = new TMappedComboBox(gbCliente);
    cb_filcli->setObjectName("cb_filcli");
    ed_codcli = new TComboDlg(gbCliente);
    ed_codcli->setObjectName("ed_codcli");
    ed_codcli->setMaxLength(6);
    ed_nomcli = new QLineEdit(gbCliente);
    ed_nomcli->setObjectName("ed_nomcli");
    ed_nomcli->setReadOnly(true);
    SetControlColor(ed_nomcli, clBtnFace);
    lCli->addWidget(new QLabel(QStringLiteral("Filial:"), gbCliente), 0, 0);
    lCli->addWidget(cb_filcli, 0, 1);
    lCli->addWidget(new QLabel(QStringLiteral("Código:"), gbCliente), 0, 2);
    lCli->addWidget(ed_codcli, 0, 3);
    lCli->addWidget(ed_nomcli, 1, 0, 1, 4);
    topo->addWidget(gbCliente, 1);

    auto* gbTipo = new QGroupBox(QStringLiteral("Tipo de Equipamento:"), this);
    auto* lTipo = new QGridLayout(gbTipo);
    ck_teq = new QCheckBox(gbTipo);
    ck_teq->setObjectName("ck_teq");
    cb_equi = new TTreeComboBox(gbTipo);
    cb_equi->setObjectName("cb_equi");
    ck_filho = new QCheckBox(QStringLiteral("Buscar Componentes"), gbTipo);
    ck_filho->setObjectName("ck_filho");
    lTipo->addWidget(ck_teq, 0, 0);
    lTipo->addWidget(cb_equi, 0, 1);
    lTipo->addWidget(ck_filho, 1, 1);
    topo->addWidget(gbTipo, 1);

    auto* botoes = new QVBoxLayout;
    bt_pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    bt_pesquisar->setToolTip(QStringLiteral("Localiza Equipamentos. Via teclado use F4."));
    bt_ok = new QPushButton(QStringLiteral("O&K"), this);
    bt_ok->setToolTip(QStringLiteral("Seleciona Equipamento. Via teclado use F12."));
    // Without this Qt could let Enter press one of these buttons on its own, for instance while a
    // criterion is being typed.
    for (QPushButton* b : {bt_pesquisar, bt_ok}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    topo->addLayout(botoes);
    raiz->addLayout(topo);

    auto* resultado = new QHBoxLayout;
    gd_eqp = new TDbGrid(this);
    gd_eqp->setObjectName("gd_eqp");
    gd_eqp->SetDataSet(&dm_.qr_buseqp);
    for (const char* c :
         {"IMGEQP\t3\t \tT", "CODFIL\t4\tFilial\tT", "SEQUEN\t10\tCódigo\tT", "DESEQP\t26\tDescrição\tT",
          "NUMSER\t14\tNº de Série\tT", "DESTIP\t18\tTipo de ~ Equipamento\tT"})
        gd_eqp->Selected().Add(c);
    gd_eqp->SetReadOnly(true);
    gd_eqp->SetRowSelect(true);
    gd_eqp->SetEditing(false);
    gd_eqp->ApplySelected();
    // Draws only the image column and leaves the others to the grid. The cell is filled first, so
    // a row without an image shows an empty cell; otherwise the field holds the index of the
    // picture in the shared image list.
    gd_eqp->OnDrawDataCell = [](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) {
        if (UpperCase(f.FieldName()) != "IMGEQP")
            return;
        c.FillCell();
        if (!f.IsNull())
            c.DrawPicture(ImagensFormularios16().GetBitmap(f.AsInteger()), clOlive);
    };
    resultado->addWidget(gd_eqp, 3);
    mm_observ = new QTextEdit(this);
    mm_observ->setObjectName("mm_observ");
    mm_observ->setReadOnly(true);
    resultado->addWidget(mm_observ, 1);
    raiz->addLayout(resultado, 1);
    // Keeps the choice and the notes in step with the dataset, whether the cursor moves or the
    // rows change. It is linked after gd_eqp and mm_observ are created because the handler writes
    // to the notes box.
    link_ = TDataLink(dm_.qr_buseqp, [this](TDataEvent e, TField*) {
        if (e == deDataSetScroll || e == deDataSetChange)
            gd_eqpCellChanged();
    });

    connect(ck_teq, &QCheckBox::toggled, this, [this] { ck_teqClick(); });
    connect(ed_codcli, &QLineEdit::editingFinished, this, [this] { ed_codcliExit(); });
    ed_codcli->OnCustomDlg = [this](TComboDlg&) { ed_codcliCustomDlg(); };
    connect(bt_pesquisar, &QPushButton::clicked, this, [this] { bt_pesquisarClick(); });
    connect(bt_ok, &QPushButton::clicked, this, [this] { bt_okClick(); });

    TSearchKeyActions teclas;
    teclas.Search = [this] { bt_pesquisarClick(); };
    teclas.CanSearch = [this] { return bt_pesquisar->isEnabled(); };
    teclas.Confirm = [this] { bt_okClick(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = gd_eqp->View();
    InstallSearchKeys(this, std::move(teclas));
    // No toggled signal has been sent yet, so the type controls are brought in line with the
    // unticked box by hand.
    ck_teqClick();
    resize(860, 480);
}

TfrmBusEqui::~TfrmBusEqui() = default;

// Both arguments are input and output. They come back as the key of the row found or, if there was
// none, as the choice left by the dialog, which is blank when nothing was chosen.
bool TfrmBusEqui::LeEquipamento(std::string& CODFIL, std::string& SEQUEN) {
    dm_.AbreEquipamento(CODFIL, SEQUEN);
    gd_eqp->ApplySelected();
    TDataSet& q = dm_.qr_buseqp;
    CODFIL = q.IsEmpty() ? std::string() : q.FieldByName("CODFIL").AsString();
    SEQUEN = q.IsEmpty() ? std::string() : q.FieldByName("SEQUEN").AsString();
    if (q.IsEmpty()) {
        ExibeDialogo(*this);
        CODFIL = EscolhaFilial;
        SEQUEN = EscolhaSequen;
    }
    // The dialog may have run other searches on this same query, and one that finds nothing closes
    // it; hence the test for an open query before the one for rows.
    return q.Active() && !q.IsEmpty();
}

void TfrmBusEqui::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// Resets the criteria and the choice each time the dialog is shown. When there is a current
// partner, with both branch and code filled, it becomes the customer and its fields are locked;
// otherwise they start blank and open to input.
void TfrmBusEqui::FormShow() {
    dmDominio().CarregaComboPadrao(*cb_filcli, 31);
    // The tree is rebuilt from the root, so the old nodes must go first or every type would appear
    // twice.
    cb_equi->Clear();
    CarregaTiposEquipamento(nullptr);
    EscolhaFilial.clear();
    EscolhaSequen.clear();
    const std::string filial = ObtemFilialParceiroAtual(), codigo = ObtemCodigoParceiroAtual();
    const bool atual = !Trim(filial).empty() && !Trim(codigo).empty();
    if (atual) {
        cb_filcli->SetValue(filial);
        ed_codcli->setText(QString::fromStdString(codigo));
        // Fills in the customer's name; if the partner is not found, this opens the partner
        // search.
        ConfirmaClienteEquipamento(filial, CodigoParceiro(codigo));
    } else {
        cb_filcli->setCurrentIndex(-1);
        ed_codcli->clear();
        ed_nomcli->clear();
    }
    HabilitaCriterio(cb_filcli, !atual);
    HabilitaCriterio(ed_codcli, !atual);
    ck_teq->setChecked(false);
    // Called directly because unticking a box that is already unticked sends no toggled signal.
    ck_teqClick();
    if (atual) {
        cb_equi->setEnabled(false);
        SetControlColor(cb_equi, clBtnFace);
    }
}

// Loads the types below pPai, then calls itself for each of them until a type has none. A null
// parent stands for the root and searches with a blank key. The whole tree is read at once, with
// one lookup per node, and the recursion ends only if no type lies below itself.
void TfrmBusEqui::CarregaTiposEquipamento(TTreeComboNode* pPai) {
    TChaveTipo pai;
    if (pPai)
        pai = std::any_cast<TChaveTipo>(pPai->Data);
    const std::vector<TTipoEquipamento> tipos = dm_.TiposEquipamento(pai.first, pai.second);
    if (tipos.empty()) {
        // The node was marked as having children when it was added; now that none were found, the
        // mark is taken back.
        if (pPai)
            pPai->SetHasChildren(false);
        return;
    }
    std::vector<TTreeComboNode*> novos;
    for (const TTipoEquipamento& t : tipos) {
        TTreeComboNode* no =
            cb_equi->AddNode(pPai, t.DesTip, ImagensFormularios16().GetBitmap(t.ImgEqp), t.CodFil + t.Sequen);
        // The key is kept as a pair because the node's text key joins both parts: "01" and "0005"
        // become "010005", which cannot be split reliably. Readers must cast to exactly
        // TChaveTipo, or std::any_cast throws.
        no->Data = TChaveTipo(t.CodFil, t.Sequen);
        no->SetHasChildren(true);
        novos.push_back(no);
    }
    // All siblings are added before any of them is descended into.
    for (TTreeComboNode* no : novos)
        CarregaTiposEquipamento(no);
}

// The tree and the components box count only while the type filter is ticked; the grey colour
// shows the tree as locked.
void TfrmBusEqui::ck_teqClick() {
    const bool marcado = ck_teq->isChecked();
    cb_equi->setEnabled(marcado);
    SetControlColor(cb_equi, marcado ? clWindow : clBtnFace);
    ck_filho->setEnabled(marcado);
}

// Settles the customer and shows branch, code and name. A key that is blank or unknown leads to
// the partner search, which works on the local copies, and those copies are what the fields
// receive at the end.
void TfrmBusEqui::ConfirmaClienteEquipamento(const std::string& pFilial, const std::string& pCodigo) {
    std::string filial = pFilial, codigo = pCodigo;
    // Shows the name of the customer with this key, or blanks it, and reports whether the customer
    // exists.
    auto nome = [this](const std::string& f, const std::string& c) {
        TDbQuery q(&frmMenu()->DBGeral);
        q.SQL().SetText("SELECT NOMCLI FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        q.ParamByName("FILCLI").SetAsString(f);
        q.ParamByName("CODCLI").SetAsString(c);
        q.Open();
        ed_nomcli->setText(q.Eof() ? QString() : QString::fromStdString(q.Fields(0).AsString()));
        return !q.Eof();
    };
    // The blank tests come first, so no query is run for an incomplete key.
    bool achou = !Trim(filial).empty() && !Trim(codigo).empty() && nome(filial, codigo);
    if (!achou) {
        ed_nomcli->clear();
        if (PesquisaParceiro(filial, codigo, false))
            nome(filial, codigo);
    }
    cb_filcli->SetValue(filial);
    ed_codcli->setText(QString::fromStdString(codigo));
}

void TfrmBusEqui::ed_codcliExit() {
    // A disabled field holds the current partner set by FormShow, which must not be looked up or
    // replaced here.
    if (!ed_codcli->isEnabled())
        return;
    ConfirmaClienteEquipamento(cb_filcli->Value(), CodigoParceiro(TextOf(ed_codcli)));
}

// Blank keys skip the lookup and go straight to the partner search.
void TfrmBusEqui::ed_codcliCustomDlg() {
    ConfirmaClienteEquipamento("", "");
}

// Collects every warning instead of stopping at the first, so with both fields blank the user sees
// two lines in one message.
std::string TfrmBusEqui::ValidaClienteEquipamento() const {
    std::string avisos;
    if (Trim(cb_filcli->Value()).empty())
        avisos += "Informe a Filial do Cliente.\r";
    if (Trim(TextOf(ed_codcli)).empty())
        avisos += "Informe o Código do Cliente.\r";
    return avisos;
}

bool TfrmBusEqui::bt_pesquisarClick() {
    const std::string avisos = ValidaClienteEquipamento();
    if (!avisos.empty()) {
        ExibeMensagem(avisos, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    std::string filTeq, seqTeq;
    // The type keys stay blank unless the box is ticked and a node is selected; a node left
    // selected under an unticked box is ignored.
    if (ck_teq->isChecked() && cb_equi->SelectedNode()) {
        const auto chave = std::any_cast<TChaveTipo>(cb_equi->SelectedNode()->Data);
        filTeq = chave.first;
        seqTeq = chave.second;
    }
    // Started by key, the search can run while the code is still being edited. Moving the focus
    // ends that edit, so ed_codcliExit can confirm the customer before the criteria are read
    // below.
    focusNextChild();
    dm_.MontaPesquisa(cb_filcli->Value(), TextOf(ed_codcli), filTeq, seqTeq, ck_filho->isChecked());
    dm_.qr_buseqp.Open();
    gd_eqp->ApplySelected();
    gd_eqpCellChanged();
    if (dm_.qr_buseqp.IsEmpty()) {
        ExibeMensagem("Nenhum equipamento satisfaz a condição.", "Informação", TTipoMensagem::Informacao);
        // Closing the empty query and refreshing leaves no choice behind, and LeEquipamento then
        // reports that nothing was found.
        dm_.qr_buseqp.Close();
        gd_eqpCellChanged();
        return false;
    }
    return true;
}

void TfrmBusEqui::gd_eqpCellChanged() {
    DefineEquipamento();
}

// Takes the key from the current row, or clears it when the query is closed or empty, so no choice
// outlasts its row. The notes are stored as RTF and shown as plain text.
void TfrmBusEqui::DefineEquipamento() {
    TDataSet& q = dm_.qr_buseqp;
    const bool linha = q.Active() && !q.IsEmpty();
    EscolhaFilial = linha ? q.FieldByName("CODFIL").AsString() : std::string();
    EscolhaSequen = linha ? q.FieldByName("SEQUEN").AsString() : std::string();
    mm_observ->setPlainText(linha ? QString::fromStdString(RtfParaTexto(q.FieldByName("OBSERV").AsString(), this))
                                  : QString());
}

// Either part is enough: the two are joined, and only a wholly blank result counts as no choice.
bool TfrmBusEqui::TemEquipamento() const {
    return !Trim(EscolhaFilial + EscolhaSequen).empty();
}

void TfrmBusEqui::bt_okClick() {
    accept();
}

void TfrmBusEqui::FormClose() {
    dm_.qr_eqp.Close();
    if (!TemEquipamento())
        ExibeMensagem("Nenhum equipamento foi selecionado.", "Informação", TTipoMensagem::Informacao);
}

// Confirming and closing both end here. The requested result is ignored: the dialog is accepted
// when a row is chosen and rejected otherwise.
void TfrmBusEqui::done(int) {
    if (fechando_)
        return;
    // FormClose may show a message, during which another close request could arrive; the flag
    // makes that one return at once instead of showing the message again.
    fechando_ = true;
    FormClose();
    fechando_ = false;
    QDialog::done(TemEquipamento() ? QDialog::Accepted : QDialog::Rejected);
}

TfrmBusEqui& frmBusEqui() {
    return JanelaPesquisa<TfrmBusEqui>("TfrmBusEqui");
}
