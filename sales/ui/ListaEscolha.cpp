/*
 * Lets the user pick a row of a dataset owned by the caller, which must outlive the dialog. Filtra
 * has the caller's function reopen the dataset for a text, then copies the rows into the table;
 * Escolhe turns a table row back into a dataset position. Executa does not load anything itself,
 * so Filtra has to be called beforehand if the list should open with rows.
 */
#include "sales/ui/ListaEscolha.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/EventGuard.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

TListaEscolha::TListaEscolha(const std::string& pTitulo, TDataSet& pDados, std::vector<TColuna> pColunas,
                             std::function<void(const std::string&)> pAbre, QWidget* pParent)
    : QDialog(pParent), dados_(pDados), colunas_(std::move(pColunas)), abre_(std::move(pAbre)) {
    setWindowTitle(QString::fromStdString(pTitulo));
    auto* layout = new QVBoxLayout(this);
    edFiltro = new QLineEdit(this);
    edFiltro->setObjectName("edFiltro");
    layout->addWidget(edFiltro);
    gdLista = new QTableWidget(this);
    gdLista->setObjectName("gdLista");
    gdLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdLista->setSelectionMode(QAbstractItemView::SingleSelection);
    gdLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdLista->setColumnCount(static_cast<int>(colunas_.size()));
    QStringList titulos;
    for (const TColuna& c : colunas_)
        titulos << QString::fromStdString(c.Titulo);
    gdLista->setHorizontalHeaderLabels(titulos);
    gdLista->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(gdLista, 1);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, [this] {
        // With no valid row selected the dialog stays open instead of closing without a choice.
        if (Escolhe(gdLista->currentRow()))
            accept();
    });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edFiltro, &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { Filtra(edFiltro->text().toStdString()); }); });
    connect(gdLista, &QTableWidget::cellDoubleClicked, this, [this](int pLinha, int) {
        if (Escolhe(pLinha))
            accept();
    });
    resize(560, 360);
}

// Empty by default, in which case Executa shows the dialog.
std::function<bool(TListaEscolha&)>& TListaEscolha::Resposta() {
    static std::function<bool(TListaEscolha&)> resposta;
    return resposta;
}

void TListaEscolha::Filtra(const std::string& pTexto) {
    abre_(pTexto);
    // Old rows go before the Active test, so a dataset left closed shows an empty list.
    gdLista->setRowCount(0);
    if (!dados_.Active())
        return;
    int linha = 0;
    gdLista->setRowCount(dados_.RecordCount());
    for (dados_.First(); !dados_.Eof(); dados_.Next(), ++linha)
        for (size_t c = 0; c < colunas_.size(); ++c) {
            // A column whose field is not in the dataset shows blank cells.
            TField* f = dados_.FindField(colunas_[c].Campo);
            gdLista->setItem(linha, static_cast<int>(c),
                             new QTableWidgetItem(QString::fromStdString(f ? f->AsString() : std::string())));
        }
    dados_.First();
    if (linha > 0)
        gdLista->setCurrentCell(0, 0);
}

// Relies on the table keeping dataset order: table row 4 is record 5. The dataset is checked again
// because it may have closed or shrunk since it was listed.
bool TListaEscolha::Escolhe(int pLinha) {
    if (!dados_.Active() || pLinha < 0 || pLinha >= dados_.RecordCount())
        return false;
    dados_.SetRecNo(pLinha + 1);
    return true;
}

bool TListaEscolha::Executa() {
    if (Resposta())
        return Resposta()(*this);
    return exec() == QDialog::Accepted;
}
