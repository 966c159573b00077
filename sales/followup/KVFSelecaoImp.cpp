/*
 * Lets the user pick a printer from a numbered list that is rebuilt whenever the dialog is shown.
 * Clicks and digit keys both go through Marca, which keeps the check mark and the current row
 * together. The printer name is not stored apart: it is cut back out of the current entry's text
 * when the dialog closes, so the entry format and its parsing must change together.
 */
#include "sales/followup/KVFSelecaoImp.h"

#include "platform/rtl/StrUtils.h"
#include "sales/foundation/ImpressoraPadrao.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmSelecaoImp::TfrmSelecaoImp(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmSelecaoImp");
    setWindowTitle(QString::fromUtf8("Seleção de Impressora"));
    setWindowFlag(Qt::Tool);
    auto* l = new QVBoxLayout(this);
    cl_Impressoras = new QListWidget(this);
    cl_Impressoras->setObjectName("cl_Impressoras");
    l->addWidget(cl_Impressoras);
    lbInstrucao = new QLabel(QString::fromUtf8("Digite o nº da impressora e tecle <Enter>"), this);
    lbInstrucao->setObjectName("lbInstrucao");
    QFont negrito = lbInstrucao->font();
    negrito.setBold(true);
    lbInstrucao->setFont(negrito);
    QPalette p = lbInstrucao->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lbInstrucao->setPalette(p);
    l->addWidget(lbInstrucao);
    connect(cl_Impressoras, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* pItem) { Marca(cl_Impressoras->row(pItem)); });
    connect(cl_Impressoras, &QListWidget::itemActivated, this, [this] { accept(); });
}

// Escolhida reads the current row and not the check marks, so both are set here.
void TfrmSelecaoImp::Marca(int pLinha) {
    for (int i = 0; i < cl_Impressoras->count(); ++i)
        cl_Impressoras->item(i)->setCheckState(i == pLinha ? Qt::Checked : Qt::Unchecked);
    cl_Impressoras->setCurrentRow(pLinha);
}

void TfrmSelecaoImp::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // refilling then would lose the user's choice.
    if (pEvento->spontaneous())
        return;
    cl_Impressoras->clear();
    const std::vector<std::string> impressoras = ListaImpressoras();
    const std::string atual = ImpressoraPadrao();
    // -1 means no printers and nothing to mark; otherwise the first entry stands in until the
    // current printer is found.
    int marcada = impressoras.empty() ? -1 : 0;
    for (size_t i = 0; i < impressoras.size(); ++i) {
        auto* item =
            new QListWidgetItem(QString::fromStdString(std::to_string(i + 1) + " - " + impressoras[i]), cl_Impressoras);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        if (impressoras[i] == atual)
            marcada = static_cast<int>(i);
    }
    if (marcada >= 0)
        Marca(marcada);
    cl_Impressoras->setFocus();
}

void TfrmSelecaoImp::keyPressEvent(QKeyEvent* pEvento) {
    const QString texto = pEvento->text();
    // The added space makes "1" match "1 - ..." but not "10 - ...".
    if (!texto.isEmpty() && texto.at(0).isDigit()) {
        // the first entry that begins with the number
        for (int i = 0; i < cl_Impressoras->count(); ++i)
            if (cl_Impressoras->item(i)->text().startsWith(texto + QLatin1Char(' '))) {
                Marca(i);
                break;
            }
        return;
    }
    if (pEvento->key() == Qt::Key_Return || pEvento->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

std::string TfrmSelecaoImp::Escolhida() const {
    const QListWidgetItem* item = cl_Impressoras->currentItem();
    if (!item)
        return {};
    const std::string texto = item->text().toStdString();
    // The number before the separator has digits only, so the first dash is the separator: "2 -
    // A-B" gives "A-B".
    const size_t traco = texto.find('-');
    return traco == std::string::npos ? Trim(texto) : Trim(texto.substr(traco + 1));
}

void TfrmSelecaoImp::done(int pResultado) {
    // closing in any way takes the selected printer
    if (const std::string nome = Escolhida(); !nome.empty())
        DefineImpressoraPadrao(nome);
    QDialog::done(pResultado);
}
