/*
 * Gathers two label-printing choices, a tick box and a format list, and leaves them for the caller
 * to read from its public controls. The constructor creates the list empty, so CarregaFormatos has
 * to fill it before a format can be chosen. The OK handler then accepts the dialog only when the
 * two choices agree.
 */
#include "sales/followup/KVFCfgSeparacaoMer.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kListaEtiquetas = 5;

} // namespace

TfrmCfgSeparacaoMer::TfrmCfgSeparacaoMer(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmCfgSeparacaoMer");
    setWindowTitle(QString::fromUtf8("Configurações de Impressão"));
    auto* l = new QVBoxLayout(this);
    cb_Terminais = new QCheckBox(QString::fromUtf8("Imprimir etiqueta para cada produto separado"), this);
    cb_Terminais->setObjectName("cb_Terminais");
    l->addWidget(cb_Terminais);
    auto* formato = new QHBoxLayout;
    Label2 = new QLabel(QString::fromUtf8("Formato da Etiqueta:"), this);
    Label2->setObjectName("Label2");
    cbFormato = new TMappedComboBox(this);
    cbFormato->setObjectName("cbFormato");
    formato->addWidget(Label2);
    formato->addWidget(cbFormato, 1);
    l->addLayout(formato);
    sb_Ok = new QPushButton(QStringLiteral("O&K"), this);
    sb_Ok->setObjectName("sb_Ok");
    sb_Ok->setAutoDefault(false);
    l->addWidget(sb_Ok, 0, Qt::AlignRight);
    connect(sb_Ok, &QPushButton::clicked, this, [this] { sb_OkClick(); });
}

void TfrmCfgSeparacaoMer::CarregaFormatos() {
    dmDominio().CarregaCombo(*cbFormato, kListaEtiquetas, "ETIATI = 'T'");
}

void TfrmCfgSeparacaoMer::sb_OkClick() {
    // A format is demanded only while the box is ticked, and a value of blanks counts as none. The
    // early return keeps the dialog open with both choices intact.
    if (cb_Terminais->isChecked() && Trim(cbFormato->Value()).empty()) {
        ExibeMensagem("Você deve selecionar um formato de Etiqueta", "Aviso", TTipoMensagem::Erro);
        return;
    }
    accept();
}
