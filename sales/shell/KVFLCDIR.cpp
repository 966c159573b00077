/*
 * Lets the user pick a folder from a tree and returns it through LocalizaDiretorio, the entry
 * point for callers. That function first asks an installed FolderAnswerer, and without one it runs
 * TfrmDir modally. Inside the dialog the drive combo and the starting path both go through
 * DefinePasta, which moves the tree. The tree's current index is the one record of the choice:
 * PastaAtual reads it for the label and for the result.
 */
#include "sales/shell/KVFLCDIR.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "sales/ui/FuncoesTela.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmDir::TfrmDir(QWidget* pParent) : QDialog(pParent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName("frmDir");
    setWindowTitle(QString::fromUtf8("Localiza Diretório"));
    ComboDrive = new QComboBox(this);
    ComboDrive->setObjectName("ComboDrive");
    for (const QFileInfo& raiz : QDir::drives())
        ComboDrive->addItem(raiz.absoluteFilePath());
    lbPasta = new QLabel(this);
    lbPasta->setObjectName("lbPasta");
    modelo_ = new QFileSystemModel(this);
    modelo_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    modelo_->setRootPath(QDir::rootPath());
    ListaDir = new QTreeView(this);
    ListaDir->setObjectName("ListaDir");
    ListaDir->setModel(modelo_);
    // Column 0 holds the folder name; the file details in the others are of no use here.
    for (int c = 1; c < modelo_->columnCount(); ++c)
        ListaDir->hideColumn(c);
    ListaDir->header()->hide();
    btnOK = new QPushButton(QString::fromUtf8("O&K"), this);
    btnOK->setObjectName("btnOK");
    btnSai = new QPushButton(QString::fromUtf8("&Sai"), this);
    btnSai->setObjectName("btnSai");
    // With auto-default off on both buttons, Enter in the tree or combo does not press one of them
    // and close the dialog.
    btnOK->setAutoDefault(false);
    btnSai->setAutoDefault(false);
    CarregaGlifoBotao(btnOK, 50, 16);
    CarregaGlifoBotao(btnSai, 71, 16);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnSai);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ComboDrive);
    layout->addWidget(lbPasta);
    layout->addWidget(ListaDir, 1);
    layout->addLayout(botoes);
    resize(360, 380);

    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOkClick(); }); });
    connect(btnSai, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaiClick(); }); });
    // The selection model exists once setModel has run, and a new model would replace it, so this
    // connection has to come after that call.
    connect(ListaDir->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { lbPasta->setText(QString::fromStdString(PastaAtual())); });
    // Connected after the drives were added, so filling the combo does not move the tree.
    connect(ComboDrive, &QComboBox::currentTextChanged, this,
            [this](const QString& raiz) { DefinePasta(raiz.toStdString()); });
}

void TfrmDir::DefinePasta(const std::string& pPasta) {
    QString pasta = QString::fromStdString(pPasta);
    // An empty or vanished folder falls back to the process's current directory, so the tree still
    // gets a starting point.
    if (pasta.isEmpty() || !QDir(pasta).exists())
        pasta = QDir::currentPath();
    const QModelIndex indice = modelo_->index(QDir(pasta).absolutePath());
    ListaDir->setCurrentIndex(indice);
    ListaDir->scrollTo(indice);
    // The change signal already updates the label, but it does not fire when the index was current
    // before; this call covers that case.
    lbPasta->setText(QString::fromStdString(PastaAtual()));
}

std::string TfrmDir::PastaAtual() const {
    const QModelIndex indice = ListaDir->currentIndex();
    const std::string pasta = indice.isValid() ? modelo_->filePath(indice).toStdString() : std::string();
    // A lone "/" is kept, since stripping its delimiter would leave an empty path.
    return pasta.size() > 1 ? ExcludeTrailingPathDelimiter(pasta) : pasta;
}

// F12 confirms and Escape cancels through the buttons' own click, so the keys take the same
// guarded path as the mouse. With the matching button disabled, the key goes on to QDialog.
void TfrmDir::keyPressEvent(QKeyEvent* pEvento) {
    if (pEvento->key() == Qt::Key_F12 && btnOK->isEnabled()) {
        btnOK->click();
        return;
    }
    if (pEvento->key() == Qt::Key_Escape && btnSai->isEnabled()) {
        btnSai->click();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

void TfrmDir::btnOkClick() {
    accept();
}

void TfrmDir::btnSaiClick() {
    reject();
}

bool LocalizaDiretorio(std::string& pPath) {
    // The path is trimmed in place before anything is asked, so the caller sees the trimmed text
    // even when the result is false.
    pPath = Trim(pPath);
    if (const TFolderAnswerer& resposta = FolderAnswerer()) {
        std::string escolhida;
        if (!resposta(pPath, escolhida))
            return false;
        pPath = escolhida;
        return true;
    }
    TfrmDir picker(QApplication::activeWindow());
    const QString drive = QString::fromStdString(pPath.empty() ? std::string(" ") : pPath.substr(0, 1));
    if (const int i = picker.ComboDrive->findText(drive); i >= 0) {
        // Blocking the signal keeps the preselected drive from sending the tree to its root;
        // DefinePasta below sets the real starting folder.
        const QSignalBlocker bloqueio(picker.ComboDrive);
        picker.ComboDrive->setCurrentIndex(i);
    }
    picker.DefinePasta(pPath);
    if (picker.exec() != QDialog::Accepted)
        return false;
    pPath = picker.PastaAtual();
    return true;
}
