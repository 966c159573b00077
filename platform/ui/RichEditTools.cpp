/*
 * Carries out paragraph, tab stop, search and picture operations on a rich text editor and
 * supplies the dialogs for them. The dialogs are thin: they read the current state, collect input
 * while they run modally, and then call the same public functions that other code can call
 * directly. Lengths are centimetres towards the caller and pixels inside the document, converted
 * by Cm and Pixels. Paragraph changes go through ForEachSelectedBlock, and both search dialogs
 * come from BuscaDialogo.
 */
#include "platform/ui/RichEditTools.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Document units are screen pixels at 96 per inch.
constexpr double kPixelsPorCm = 96.0 / 2.54;

// Rounded to the two decimals that the spin boxes show: 1.25 cm is stored as about 47.244 pixels
// and comes back as exactly 1.25. Equal stops can therefore be compared with ==.
double Cm(double pixels) {
    return std::round(pixels / kPixelsPorCm * 100.0) / 100.0;
}
double Pixels(double cm) {
    return cm * kPixelsPorCm;
}

// Runs pChange over the block format of every paragraph the selection touches, as one undo step.
template <typename F> void ForEachSelectedBlock(QTextEdit& editor, F pChange) {
    QTextCursor c = editor.textCursor();
    QTextDocument* doc = editor.document();
    const QTextBlock first = doc->findBlock(c.selectionStart());
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    QTextCursor work(doc);
    // The edit block belongs to the whole document, so the changes made through the other cursors
    // below fall into it too. It must be closed by endEditBlock on every path.
    work.beginEditBlock();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        // Starts from the block's own format, so that properties pChange does not touch are kept.
        QTextBlockFormat f = b.blockFormat();
        pChange(f);
        QTextCursor(b).setBlockFormat(f);
        // Tested after the change, so that the last paragraph is included; without a selection
        // first and last are the same block.
        if (b == last)
            break;
    }
    work.endEditBlock();
    doc->setModified(true);
}

void Informa(const std::string& text, const std::string& caption) {
    ShowMessageBox({text, caption, miInformation, mbOK});
}

QDoubleSpinBox* Medida(QWidget* parent, const char* name, double value, double minimum) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setDecimals(2);
    s->setSingleStep(0.25);
    // The range must be set before the value: under the default minimum of 0 a first-line indent
    // of -1.25 would be cut to 0. Values above 50 cm are cut to 50.
    s->setRange(minimum, 50.0);
    s->setSuffix(" cm");
    s->setValue(value);
    return s;
}

QTextDocument::FindFlags Opcoes(const QCheckBox* caixa, const QCheckBox* palavra) {
    QTextDocument::FindFlags f;
    if (caixa->isChecked())
        f |= QTextDocument::FindCaseSensitively;
    if (palavra->isChecked())
        f |= QTextDocument::FindWholeWords;
    return f;
}

// The dialog of find and of replace: with a replacement field when replacing.
void BuscaDialogo(QTextEdit& editor, bool replacing) {
    QDialog d(&editor);
    d.setObjectName(replacing ? "dlgSubstituir" : "dlgLocalizar");
    d.setWindowTitle(QString::fromUtf8(replacing ? "Substituir" : "Localizar"));
    auto* campos = new QFormLayout;
    auto* texto = new QLineEdit(&d);
    texto->setObjectName("edLocalizar");
    // Text selected in the editor is offered as the text to look for.
    texto->setText(editor.textCursor().selectedText());
    campos->addRow(QString::fromUtf8("Localizar:"), texto);
    QLineEdit* novo = nullptr;
    if (replacing) {
        novo = new QLineEdit(&d);
        novo->setObjectName("edSubstituir");
        campos->addRow(QString::fromUtf8("Substituir por:"), novo);
    }
    auto* caixa = new QCheckBox(QString::fromUtf8("Diferenciar maiúsculas e minúsculas"), &d);
    caixa->setObjectName("cbMaiusculas");
    auto* palavra = new QCheckBox(QString::fromUtf8("Somente palavras inteiras"), &d);
    palavra->setObjectName("cbPalavraInteira");
    campos->addRow(caixa);
    campos->addRow(palavra);
    auto* botoes = new QVBoxLayout;
    auto* proxima = new QPushButton(QString::fromUtf8("Localizar &Próxima"), &d);
    proxima->setObjectName("btProxima");
    proxima->setDefault(true);
    botoes->addWidget(proxima);
    const auto naoAchou = [&] {
        Informa("Não foi possível localizar \"" + texto->text().toStdString() + "\".", d.windowTitle().toStdString());
    };
    // An empty search text does nothing and gives no message. The dialog stays open after a hit,
    // so that the next click goes on from the new selection.
    QObject::connect(proxima, &QPushButton::clicked, &d, [&] {
        if (!texto->text().isEmpty() && !FindInEditor(editor, texto->text(), Opcoes(caixa, palavra)))
            naoAchou();
    });
    if (replacing) {
        auto* um = new QPushButton(QString::fromUtf8("&Substituir"), &d);
        um->setObjectName("btSubstituir");
        auto* todas = new QPushButton(QString::fromUtf8("Substituir &Todas"), &d);
        todas->setObjectName("btSubstituirTodas");
        botoes->addWidget(um);
        botoes->addWidget(todas);
        // tudo is captured by value because the loop variable is gone when a click arrives. The
        // other captures are locals of this function, which live until exec returns.
        for (auto [botao, tudo] : {std::pair{um, false}, std::pair{todas, true}})
            QObject::connect(botao, &QPushButton::clicked, &d, [&, tudo] {
                if (!texto->text().isEmpty() &&
                    ReplaceInEditor(editor, texto->text(), novo->text(), Opcoes(caixa, palavra), tudo) == 0)
                    naoAchou();
            });
    }
    auto* fechar = new QPushButton(QString::fromUtf8("Cancelar"), &d);
    fechar->setObjectName("btCancelar");
    QObject::connect(fechar, &QPushButton::clicked, &d, &QDialog::reject);
    botoes->addWidget(fechar);
    botoes->addStretch();
    // The outer layout belongs to the dialog and takes over the two inner ones, so everything made
    // with new here goes away with d.
    auto* linha = new QHBoxLayout(&d);
    linha->addLayout(campos);
    linha->addLayout(botoes);
    d.exec();
}

} // namespace

TParagraphSettings CurrentParagraph(const QTextEdit& editor) {
    const QTextBlockFormat f = editor.textCursor().blockFormat();
    TParagraphSettings s;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // The document's alignment is reduced to one of the four values that the paragraph dialog
    // offers; with none of them set it counts as left.
    s.Alignment = (a & Qt::AlignHCenter)                       ? Qt::AlignHCenter
                  : (a & (Qt::AlignRight | Qt::AlignTrailing)) ? Qt::AlignRight
                  : (a & Qt::AlignJustify)                     ? Qt::AlignJustify
                                                               : Qt::AlignLeft;
    s.LeftIndent = Cm(f.leftMargin());
    s.RightIndent = Cm(f.rightMargin());
    s.FirstIndent = Cm(f.textIndent());
    return s;
}

// All four settings are written to each paragraph, so a selection with mixed indents comes out
// uniform. Tab stops and other block properties stay as they were.
void ApplyParagraph(QTextEdit& editor, const TParagraphSettings& settings) {
    ForEachSelectedBlock(editor, [&settings](QTextBlockFormat& f) {
        f.setAlignment(settings.Alignment);
        f.setLeftMargin(Pixels(settings.LeftIndent));
        f.setRightMargin(Pixels(settings.RightIndent));
        f.setTextIndent(Pixels(settings.FirstIndent));
    });
}

// Only the positions are returned; the kind of each stop is not. The sort is needed because the
// format may hold them in another order.
std::vector<double> CurrentTabStops(const QTextEdit& editor) {
    std::vector<double> stops;
    for (const QTextOption::Tab& t : editor.textCursor().blockFormat().tabPositions())
        stops.push_back(Cm(t.position));
    std::sort(stops.begin(), stops.end());
    return stops;
}

void ApplyTabStops(QTextEdit& editor, std::vector<double> stops) {
    std::sort(stops.begin(), stops.end());
    // unique drops only neighbouring equals, hence the sort before it. With the filter below, {5,
    // 2.5, 5, 0} becomes stops at 2.5 and 5; an empty list removes all stops.
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    QList<QTextOption::Tab> tabs;
    for (double cm : stops)
        if (cm > 0)
            tabs.append(QTextOption::Tab(Pixels(cm), QTextOption::LeftTab));
    ForEachSelectedBlock(editor, [&tabs](QTextBlockFormat& f) { f.setTabPositions(tabs); });
}

bool FindInEditor(QTextEdit& editor, const QString& text, QTextDocument::FindFlags flags) {
    if (text.isEmpty())
        return false;
    QTextDocument* doc = editor.document();
    // With a selection the search begins behind it, so repeated calls walk from one occurrence to
    // the next.
    QTextCursor achado = doc->find(text, editor.textCursor(), flags);
    // The second search starts at the beginning of the document and may find the occurrence that
    // is selected already. When it fails too, the editor's cursor has not been moved.
    if (achado.isNull())
        achado = doc->find(text, 0, flags);
    if (achado.isNull())
        return false;
    editor.setTextCursor(achado);
    return true;
}

int ReplaceInEditor(QTextEdit& editor, const QString& text, const QString& with, QTextDocument::FindFlags flags,
                    bool all) {
    if (text.isEmpty())
        return 0;
    QTextDocument* doc = editor.document();
    const Qt::CaseSensitivity caso =
        (flags & QTextDocument::FindCaseSensitively) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!all) {
        QTextCursor c = editor.textCursor();
        // A selection counts as the occurrence only when all of it equals the text under the
        // chosen case rule. Otherwise the next occurrence is selected first and replaced in the
        // same call.
        if (!c.hasSelection() || c.selectedText().compare(text, caso) != 0) {
            if (!FindInEditor(editor, text, flags))
                return 0;
            c = editor.textCursor();
        }
        c.insertText(with);
        // Puts the editor's cursor behind the inserted text, from where the search for the next
        // occurrence starts. The result of that search does not matter: one replacement has been
        // made either way.
        editor.setTextCursor(c);
        doc->setModified(true);
        FindInEditor(editor, text, flags);
        return 1;
    }
    int n = 0;
    QTextCursor edicao(doc);
    edicao.beginEditBlock();
    // After insertText the cursor stands behind the new text, so a replacement that contains the
    // search text is not found again: "a" by "aa" turns "aba" into "aabaa" with n = 2. The loop
    // begins at position 0, wherever the user's cursor is.
    for (QTextCursor c = doc->find(text, 0, flags); !c.isNull(); c = doc->find(text, c, flags)) {
        c.insertText(with);
        ++n;
    }
    edicao.endEditBlock();
    if (n > 0)
        doc->setModified(true);
    return n;
}

bool InsertImageFile(QTextEdit& editor, const std::string& path) {
    QImage imagem;
    // The file is decoded before the document is touched, so a failure changes nothing.
    if (!imagem.load(QString::fromStdString(path)))
        return false;
    QTextDocument* doc = editor.document();
    // a name of its own, so that two pictures of one file stay apart in the document
    int n = 1;
    QString nome;
    // Counts up from "objeto1" until the document has no resource under that name, so an earlier
    // picture is not overwritten.
    do
        nome = QStringLiteral("objeto%1").arg(n++);
    while (!doc->resource(QTextDocument::ImageResource, QUrl(nome)).isNull());
    // The text holds just the name and the size of the picture; the pixels are found through this
    // resource.
    doc->addResource(QTextDocument::ImageResource, QUrl(nome), imagem);
    QTextImageFormat f;
    f.setName(nome);
    f.setWidth(imagem.width());
    f.setHeight(imagem.height());
    editor.textCursor().insertImage(f);
    doc->setModified(true);
    return true;
}

void ParagraphDialog(QTextEdit& editor) {
    const TParagraphSettings atual = CurrentParagraph(editor);
    QDialog d(&editor);
    d.setObjectName("dlgParagrafo");
    d.setWindowTitle(QString::fromUtf8("Parágrafo"));
    auto* campos = new QFormLayout(&d);
    auto* esquerda = Medida(&d, "seRecuoEsquerdo", atual.LeftIndent, 0);
    auto* direita = Medida(&d, "seRecuoDireito", atual.RightIndent, 0);
    // A negative value is a hanging indent: the first line starts to the left of the others.
    auto* primeira = Medida(&d, "sePrimeiraLinha", atual.FirstIndent, -50);
    auto* alinhamento = new QComboBox(&d);
    alinhamento->setObjectName("cbAlinhamento");
    const std::pair<const char*, Qt::Alignment> opcoes[] = {{"Esquerda", Qt::AlignLeft},
                                                            {"Direita", Qt::AlignRight},
                                                            {"Centro", Qt::AlignHCenter},
                                                            {"Justificado", Qt::AlignJustify}};
    for (const auto& [nome, valor] : opcoes) {
        // The item's data carries the alignment and is read back when the dialog is accepted, so
        // the order of the items is free.
        alinhamento->addItem(QString::fromUtf8(nome), static_cast<int>(valor));
        if (valor == atual.Alignment)
            alinhamento->setCurrentIndex(alinhamento->count() - 1);
    }
    campos->addRow(QString::fromUtf8("Recuo à esquerda:"), esquerda);
    campos->addRow(QString::fromUtf8("Recuo à direita:"), direita);
    campos->addRow(QString::fromUtf8("Primeira linha:"), primeira);
    campos->addRow(QString::fromUtf8("Alinhamento:"), alinhamento);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botoes->button(QDialogButtonBox::Cancel)->setText("Cancelar");
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    campos->addRow(botoes);
    if (d.exec() != QDialog::Accepted)
        return;
    // The values go in the order of the struct's fields: alignment, left, right and first line.
    ApplyParagraph(editor, {static_cast<Qt::Alignment>(alinhamento->currentData().toInt()), esquerda->value(),
                            direita->value(), primeira->value()});
}

void TabStopsDialog(QTextEdit& editor) {
    QDialog d(&editor);
    d.setObjectName("dlgTabulacoes");
    d.setWindowTitle(QString::fromUtf8("Tabulações"));
    auto* linha = new QHBoxLayout(&d);
    auto* esquerda = new QVBoxLayout;
    auto* posicao = Medida(&d, "sePosicao", 0, 0);
    auto* lista = new QListWidget(&d);
    lista->setObjectName("lbTabulacoes");
    // The list is redrawn from the vector in the same order, so a row number is also an index into
    // paradas. Every change to the vector must be followed by this call.
    const auto mostra = [lista](const std::vector<double>& paradas) {
        lista->clear();
        for (double cm : paradas)
            lista->addItem(QString::number(cm, 'f', 2) + " cm");
    };
    // A working copy: the buttons change just this vector, and the document gets it when OK is
    // pressed.
    std::vector<double> paradas = CurrentTabStops(editor);
    mostra(paradas);
    esquerda->addWidget(new QLabel(QString::fromUtf8("Posição da parada:"), &d));
    esquerda->addWidget(posicao);
    esquerda->addWidget(lista);
    linha->addLayout(esquerda);
    auto* botoes = new QVBoxLayout;
    const auto botao = [&](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), &d);
        b->setObjectName(nome);
        // Buttons in a dialog are auto-default otherwise, and Enter in the position field would
        // press one of them.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    QPushButton* define = botao("btDefinir", "&Definir");
    QPushButton* limpa = botao("btLimpar", "&Limpar");
    QPushButton* limpaTodas = botao("btLimparTodas", "Limpar &Todas");
    QPushButton* ok = botao("btOK", "OK");
    QPushButton* cancela = botao("btCancelar", "Cancelar");
    botoes->addStretch();
    linha->addLayout(botoes);
    QObject::connect(define, &QPushButton::clicked, &d, [&] {
        if (posicao->value() <= 0)
            return;
        paradas.push_back(posicao->value());
        std::sort(paradas.begin(), paradas.end());
        // Defining a stop that is already listed has no effect, as both values are rounded to two
        // decimals.
        paradas.erase(std::unique(paradas.begin(), paradas.end()), paradas.end());
        mostra(paradas);
    });
    QObject::connect(limpa, &QPushButton::clicked, &d, [&] {
        // The row is -1 when none is selected, and then nothing is removed.
        const int i = lista->currentRow();
        if (i >= 0 && i < static_cast<int>(paradas.size())) {
            paradas.erase(paradas.begin() + i);
            mostra(paradas);
        }
    });
    QObject::connect(limpaTodas, &QPushButton::clicked, &d, [&] {
        paradas.clear();
        mostra(paradas);
    });
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancela, &QPushButton::clicked, &d, &QDialog::reject);
    if (d.exec() == QDialog::Accepted)
        ApplyTabStops(editor, paradas);
}

void FindDialog(QTextEdit& editor) {
    BuscaDialogo(editor, false);
}

void ReplaceDialog(QTextEdit& editor) {
    BuscaDialogo(editor, true);
}

void InsertObjectDialog(QTextEdit& editor) {
    std::string arquivo;
    // Without a chosen file the function ends silently; the message below is for a file that was
    // chosen but could not be loaded.
    if (!PromptForOpenFile({"Inserir Objeto", "Imagens|*.png *.jpg *.jpeg *.bmp *.gif"}, arquivo))
        return;
    if (!InsertImageFile(editor, arquivo))
        Informa("O arquivo \"" + arquivo + "\" não é uma imagem e não pode ser inserido no texto.", "Inserir Objeto");
}
