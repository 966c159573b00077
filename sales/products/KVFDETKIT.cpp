/*
 * Shows the components of a kit in a read-only grid inside a modal window. The constructor binds
 * the dataset and lists the columns, Exibe sets the heading, lets FormShow adapt the columns and
 * then blocks in the modal loop, and done closes the dataset on the way out.
 */
#include "sales/products/KVFDETKIT.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/products/ServicosProdutos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDetKit::TfrmDetKit(QWidget* pParent, TDataSet* pItens)
    : QDialog(pParent), itens_(pItens ? pItens : Servico<IValoresPedix>().ItensKit()) {
    setObjectName("frmDetKit");
    setWindowTitle(QStringLiteral("Detalhe do Kit"));
    // Qt deletes the window once it closes, so it has to be created with new and its pointer
    // dropped after Exibe returns.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    pnTexto = new QLabel(QStringLiteral("Descrição do KIT"), this);
    pnTexto->setObjectName("pnTexto");
    raiz->addWidget(pnTexto);
    gdItens = new TDbGrid(this);
    gdItens->setObjectName("gdItens");
    for (const char* c : {"REFPRO\t20\tReferência\tT", "QTDITE\t12\tQtde Unitária\tT", "QTDTOT\t12\tQtde Total\tT",
                          "QTDDPS\t12\tQtde Dispensa\tT", "DESMAT\t35\tDescrição\tT", "ESPMAT\t30\tEspecificação\tT",
                          "ESTOQUE\t10\tSaldo Real\tT", "QTDEST\t10\tSaldo\tT", "RESERV\t10\tReserva Atual\tT",
                          "ITEDIV\t10\tDivisão\tT", "ITESUB\t10\tSubdivisão\tT", "REFBAS\t15\tRef. Básica\tT"})
        gdItens->Selected().Add(c);
    gdItens->SetReadOnly(true);
    gdItens->SetEditing(false);
    if (itens_)
        gdItens->SetDataSet(itens_);
    gdItens->ApplySelected();
    raiz->addWidget(gdItens, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btVoltar = new QPushButton(QStringLiteral("   &Voltar"), this);
    btVoltar->setToolTip(QStringLiteral("Voltar. Via teclado use ESC"));
    btVoltar->setAutoDefault(false);
    botoes->addWidget(btVoltar);
    raiz->addLayout(botoes);
    connect(btVoltar, &QPushButton::clicked, this, [this] { reject(); });
    resize(900, 360);
}

TfrmDetKit::~TfrmDetKit() = default;

int TfrmDetKit::Exibe(const std::string& pTexto) {
    pnTexto->setText(QString::fromStdString(pTexto));
    FormShow();
    return ShowModalDialog(*this);
}

void TfrmDetKit::FormShow() {
    if (!itens_ || !itens_->Active())
        return;
    itens_->DisableControls();
    // the dispensed quantity belongs to tint formulas, whose components carry an external code
    TField* ext = itens_->FindField("CODEXT");
    // Only the current record decides: a CODEXT of blanks, or a list without that field, hides
    // QTDDPS.
    const bool tinta = ext && !Trim(ext->AsString()).empty();
    if (TField* dps = itens_->FindField("QTDDPS"))
        dps->SetVisible(tinta);
    itens_->EnableControls();
    // Applied again because the constructor built the columns before the visibility of QTDDPS was
    // known.
    gdItens->ApplySelected();
}

// The button, ESC and the title bar all arrive here through reject, so the list is closed
// whichever way is used.
void TfrmDetKit::done(int pResultado) {
    if (itens_)
        itens_->Close();
    QDialog::done(pResultado);
}
