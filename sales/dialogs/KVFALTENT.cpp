/*
 * Asks for a new delivery type and quantity for one item and checks them against the values the
 * caller put in the labels and in CodigoEntrega. Each showing runs FormShow, which clears the two
 * editors and Confirmado, so a type preselected by the caller is lost while the labels and the
 * code stay. BtnOkClick publishes the results and closes the dialog only when both checks pass.
 */
#include "sales/dialogs/KVFALTENT.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// A null pNome is for fixed captions, which get no object name.
QLabel* Rotulo(QWidget* pPai, const char* pNome, const char* pTexto) {
    auto* l = new QLabel(QString::fromUtf8(pTexto), pPai);
    if (pNome)
        l->setObjectName(pNome);
    return l;
}

} // namespace

TfrmAlteraEntrega::TfrmAlteraEntrega(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmAlteraEntrega");
    setWindowTitle(QString::fromUtf8("Alteração de Entrega"));
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    auto* grade = new QGridLayout();
    lbNUMPED = Rotulo(this, "lbNUMPED", "00000000");
    lbNUMITE = Rotulo(this, "lbNUMITE", "000");
    lbTIPENT = Rotulo(this, "lbTIPENT", "Entrega");
    lbQTDITE = Rotulo(this, "lbQTDITE", "000");
    edTIPENT = new TMappedComboBox(this);
    edTIPENT->setObjectName("edTIPENT");
    edTIPENT->setEditable(false);
    edTIPENT->setMaxVisibleItems(8);
    edQTDITE = new QDoubleSpinBox(this);
    edQTDITE->setObjectName("edQTDITE");
    edQTDITE->setDecimals(4);
    edQTDITE->setSingleStep(1);
    // Qt's default range of 0 to 99.99 would clamp larger quantities. Zero and negative values can
    // be typed here and are refused by BtnOkClick with a message.
    edQTDITE->setRange(-std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    int linha = 0;
    for (auto [titulo, valor] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"DAV", lbNUMPED}, {"Item", lbNUMITE}, {"Entrega", lbTIPENT}, {"Quantidade", lbQTDITE}}) {
        grade->addWidget(Rotulo(this, nullptr, titulo), linha, 0);
        grade->addWidget(valor, linha++, 1);
    }
    // The loop leaves linha at 4, so the headings take row 4 and the editors row 5.
    grade->addWidget(Rotulo(this, nullptr, "Nova Entrega"), linha, 0);
    grade->addWidget(Rotulo(this, nullptr, "Nova Quantidade"), linha++, 1);
    grade->addWidget(edTIPENT, linha, 0);
    grade->addWidget(edQTDITE, linha, 1);
    coluna->addLayout(grade);
    auto* botoes = new QHBoxLayout();
    BtnCancela = new QPushButton("&Cancelar", this);
    BtnCancela->setObjectName("BtnCancela");
    BtnCancela->setToolTip("Cancela. Via teclado use Esc");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an editor
    // would then press one of them.
    BtnCancela->setAutoDefault(false);
    BtnOk = new QPushButton("   &OK", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setToolTip("Confirma. Via teclado use F12");
    BtnOk->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(BtnCancela);
    botoes->addWidget(BtnOk);
    coluna->addLayout(botoes);
    edTIPENT->OnCloseUp = [this](TMappedComboBox&, bool) { RunGuarded([this] { edTIPENTCloseUp(); }); };
    connect(BtnCancela, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnCancelaClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnOkClick(); }); });
}

void TfrmAlteraEntrega::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

void TfrmAlteraEntrega::FormShow() {
    LimpaCampos();
    edTIPENT->setFocus();
}

// CodigoEntrega and QuantidadeEntrega are not touched, so a caller must look at Confirmado before
// reading them.
void TfrmAlteraEntrega::LimpaCampos() {
    Confirmado = false;
    edTIPENT->setCurrentIndex(-1);
    edQTDITE->setValue(0);
}

void TfrmAlteraEntrega::edTIPENTCloseUp() {
    edQTDITE->setFocus();
}

void TfrmAlteraEntrega::BtnCancelaClick() {
    LimpaCampos();
}

void TfrmAlteraEntrega::BtnOkClick() {
    // 1.
    Confirmado = false;
    // Both checks add to this text, so one message can report a wrong type and a wrong quantity
    // together.
    std::string mensagem;
    // 2.
    const std::string codigo = edTIPENT->Value();
    if (codigo == CodigoEntrega)
        mensagem = "O novo tipo de entrega deve ser diferente de " + lbTIPENT->text().toStdString();
    // 3. The available quantity is shown with a decimal point or comma.
    const double nova = ArredondaValor(edQTDITE->value(), 4);
    bool quantidadeErrada = nova <= 0;
    if (!quantidadeErrada) {
        // A label of "12.5" is turned into "12,5" before it is parsed.
        const double disponivel =
            ArredondaValor(StrToFloat(StringReplace(lbQTDITE->text().toStdString(), ".", ",", 0)), 4);
        quantidadeErrada = disponivel < nova;
    }
    if (quantidadeErrada)
        mensagem +=
            "\n\rA nova quantidade de entrega deve ser maior que ZERO e, menor ou igual a quantidade disponível";
    // 4.
    if (!mensagem.empty()) {
        ExibeMensagem(mensagem, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 5.
    CodigoEntrega = codigo;
    QuantidadeEntrega = nova;
    Confirmado = true;
    accept();
}
