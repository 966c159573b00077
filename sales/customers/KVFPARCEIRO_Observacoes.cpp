// The partner's notes: free editing with permission 393 or for a new partner, otherwise lines appended through
// "Adicionar Obs."; the note of a credit reference kept as plain text.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/RichEditTools.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TDbRichEdit.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/ui/FuncoesTela.h"

#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>

namespace {

// The line the user typed in a modal input box; empty when cancelled.
std::string CaixaEntrada(QWidget* pPai, const char* pTitulo, const char* pPergunta) {
    QInputDialog caixa(pPai);
    caixa.setObjectName("InputBox");
    caixa.setWindowTitle(QString::fromUtf8(pTitulo));
    caixa.setLabelText(QString::fromUtf8(pPergunta));
    caixa.setTextValue({});
    // Pressing OK on a blank box gives the same empty string as cancelling, so the caller has one
    // case to test for both.
    return caixa.exec() == QDialog::Accepted ? caixa.textValue().toStdString() : std::string();
}

// The character format of the editor's selection changed by pMuda.
void Formata(QTextEdit* pEditor, const std::function<void(QTextCharFormat&)>& pMuda) {
    // The format starts with no properties set, so the merge touches only what pMuda sets. Making
    // a word bold therefore keeps its font, size and colour.
    QTextCharFormat f;
    pMuda(f);
    QTextCursor c = pEditor->textCursor();
    // Without a selection the word under the cursor is taken. Only the copy c is selected, so the
    // cursor the user sees does not move.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    // Text typed next takes the same format, which matters when there was no word to change. The
    // modified flag is then set by hand, because merging over nothing leaves the document
    // untouched.
    pEditor->mergeCurrentCharFormat(f);
    pEditor->document()->setModified(true);
}

} // namespace

// Works around controls that must already exist: DBOBSERV is placed and becomes the owner of the
// menu, and gd_RefCredito gives the parent for the second editor.
void TfrmParceiro::MontaObservacoes() {
    QWidget* p = Paginas[pgObservacoes];
    tbObs = new QFrame(p);
    tbObs->setObjectName("tbObs");
    tbObs->setGeometry(8, 4, 200, 30);
    auto* linha = new QHBoxLayout(tbObs);
    linha->setContentsMargins(0, 0, 0, 0);
    btnAddObs = new QToolButton(tbObs);
    btnAddObs->setObjectName("btnAddObs");
    btnAddObs->setText("Adicionar Obs.");
    btnAddObs->setToolTip(QString::fromUtf8("Adicionar Observação"));
    linha->addWidget(btnAddObs);
    linha->addStretch();
    auto* titulo = new QLabel(QString::fromUtf8("Observação do Participante"), p);
    titulo->setGeometry(220, 8, 300, 22);
    DBOBSERV->setGeometry(8, 38, 760, 214);
    auto* lbOBSOUT = new QLabel(QString::fromUtf8("Observações para CheckOut"), p);
    lbOBSOUT->setGeometry(8, 258, 300, 20);
    edOBSOUT = new TDbEdit(p);
    edOBSOUT->setObjectName("edOBSOUT");
    edOBSOUT->SetDataField(&dm.Clientes, "OBSOUT");
    edOBSOUT->setGeometry(8, 280, 760, 24);

    pmObs = new QMenu(DBOBSERV);
    pmObs->setObjectName("pmObs");
    // A plain QTextEdit pointer lets the actions connect straight to the editor's own slots. The
    // lambdas below copy it, since this local ends with the method.
    QTextEdit* e = DBOBSERV;
    pmObs->addAction("Desfazer", e, &QTextEdit::undo);
    pmObs->addSeparator();
    pmObs->addAction("Recortar", e, &QTextEdit::cut);
    pmObs->addAction("Copiar", e, &QTextEdit::copy);
    pmObs->addAction("Colar", e, &QTextEdit::paste);
    pmObs->addSeparator();
    pmObs->addAction("Negrito", e, [e] {
        // The state is read at the cursor before anything changes and then applied to the whole
        // selection. A selection of mixed weight thus comes out uniform, all bold or all normal.
        const bool negrito = e->currentCharFormat().fontWeight() >= QFont::Bold;
        Formata(e, [negrito](QTextCharFormat& f) { f.setFontWeight(negrito ? QFont::Normal : QFont::Bold); });
    });
    pmObs->addAction(QString::fromUtf8("Itálico"), e, [e] {
        const bool italico = e->currentCharFormat().fontItalic();
        Formata(e, [italico](QTextCharFormat& f) { f.setFontItalic(!italico); });
    });
    pmObs->addAction("Sublinhado", e, [e] {
        const bool sublinhado = e->currentCharFormat().fontUnderline();
        Formata(e, [sublinhado](QTextCharFormat& f) { f.setFontUnderline(!sublinhado); });
    });
    pmObs->addAction("Fonte...", e, [e] {
        bool ok = false;
        // A cancelled dialog leaves ok false and nothing is merged. An accepted font carries all
        // its properties, so it also replaces the bold, italic and underline set before.
        const QFont fonte = QFontDialog::getFont(&ok, e->currentFont(), e);
        if (ok)
            Formata(e, [&fonte](QTextCharFormat& f) { f.setFont(fonte); });
    });
    pmObs->addAction("Marcadores", e, [e] {
        // Works as a switch on the paragraph holding the cursor: one already in a list leaves it,
        // otherwise a new bulleted list is started.
        QTextCursor c = e->textCursor();
        if (QTextList* lista = c.currentList())
            lista->remove(c.block());
        else
            c.createList(QTextListFormat::ListDisc);
        e->document()->setModified(true);
    });
    pmObs->addAction(QString::fromUtf8("Parágrafo..."), e, [e] { ParagraphDialog(*e); });
    pmObs->addAction(QString::fromUtf8("Tabulações..."), e, [e] { TabStopsDialog(*e); });
    pmObs->addSeparator();
    pmObs->addAction("Localizar...", e, [e] { FindDialog(*e); });
    pmObs->addAction("Substituir...", e, [e] { ReplaceDialog(*e); });
    pmObs->addSeparator();
    pmObs->addAction("Inserir Objeto...", e, [e] { InsertObjectDialog(*e); });
    // Qt emits this signal only under the CustomContextMenu policy, which HabilitaObservacoes
    // switches on and off; the connection itself can stay for the life of the form.
    connect(DBOBSERV, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pPonto) { pmObs->popup(DBOBSERV->mapToGlobal(pPonto)); });
    connect(btnAddObs, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnAddObsClick(); }); });

    // the note of a credit reference, below its grid
    QWidget* referencias = gd_RefCredito->parentWidget();
    // The grid ends at 4 + 200 = 204 and the note starts at 208, which leaves a gap of 4 between
    // them. Change both rectangles together.
    gd_RefCredito->setGeometry(4, 4, 690, 200);
    DBOBSERV_RFC = new TDbRichEdit(referencias);
    DBOBSERV_RFC->setObjectName("DBOBSERV_RFC");
    DBOBSERV_RFC->setGeometry(4, 208, 690, 86);
    DBOBSERV_RFC->SetDataField(&dm.qr_RFC, "OBSERV");
    // Despite its name, DBOBSERVExit serves this editor, DBOBSERV_RFC, and not the partner's own
    // note in DBOBSERV.
    DBOBSERV_RFC->OnExit = [this] { RunGuarded([this] { DBOBSERVExit(); }); };
}

// Switches between two exclusive ways of working: with pPode the note is edited in place and the
// toolbar is hidden, without it the text is locked and btnAddObs is the way to add a line.
void TfrmParceiro::HabilitaObservacoes(bool pPode) {
    DBOBSERV->setReadOnly(!pPode);
    SetControlColor(DBOBSERV, pPode ? clWindow : clBtnFace);
    // Read-only stops typing but not edits made through a QTextCursor, which is how Formata works.
    // The menu must go too, or a locked note could still be reformatted.
    DBOBSERV->setContextMenuPolicy(pPode ? Qt::CustomContextMenu : Qt::NoContextMenu);
    tbObs->setVisible(!pPode);
}

void TfrmParceiro::btnAddObsClick() {
    const std::string linha = CaixaEntrada(this, "Nova linha de Observação do Parceiro", "");
    // Trim serves only the test: a line of blanks is dropped, while an accepted line is stored
    // with its spaces as typed. A row must exist, as the text goes into its note.
    if (Trim(linha).empty() || !dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    // The line is written through the document, because the editor is read-only whenever this
    // button is visible.
    QTextDocument* doc = DBOBSERV->document();
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    // An empty document already holds one empty paragraph, so the first line goes straight into
    // it. With "A" present, adding "B" gives two paragraphs; with nothing present it gives just
    // "B". The default formats keep the new line from inheriting a bullet or bold from the last
    // one.
    if (!doc->isEmpty())
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QString::fromStdString(linha), QTextCharFormat());
    // The flag is set before UpdateRecord is called, so the record is updated from a document
    // already marked as changed.
    doc->setModified(true);
    DBOBSERV->UpdateRecord();
}

void TfrmParceiro::DBOBSERVExit() {
    TDataSet& r = dm.qr_RFC;
    // Leaving the editor while merely browsing must not change the record, so nothing is converted
    // then.
    if (!IsEditing(r))
        return;
    TField& f = r.FieldByName("OBSERV");
    const std::string texto = RtfParaTexto(f.AsString(), this);
    // Written only when the conversion changed something; a note that is already plain text does
    // not touch the field.
    if (texto != f.AsString())
        f.SetAsString(texto);
}
