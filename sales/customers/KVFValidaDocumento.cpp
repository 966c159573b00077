/*
 * Runs a dialog that takes a document number and a country, checks the number by that country's
 * rule and looks up the customer registered under it. Executa clears the consult results and shows
 * the window; showEvent then resets the fields and the codes found. Confirma validates, looks up
 * and accepts, after which Executa copies the codes and the number out. ConsultaDocumento can run
 * in between and may rewrite the number. Its results stay in ConsultaCPF and ConsultaCNPJ after
 * the window closes.
 */
#include "sales/customers/KVFValidaDocumento.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDValidaDocumento.h"
#include "sales/customers/KVFConsultaDocumento.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "shared/json/KVUJSON.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The one combo value that PaisEstrangeiro does not count as foreign, and the choice preset at
// each showing.
constexpr const char* kBrasil = "1058";
constexpr int kListaPaises = 99;

} // namespace

TfrmValidaDocumento::TfrmValidaDocumento(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmValidaDocumento");
    setWindowTitle(QString::fromUtf8("Validação de Documento"));
    edNUMDOC = new QLineEdit(this);
    edNUMDOC->setObjectName("edNUMDOC");
    // The filter sees each key before the edit does, which is what lets eventFilter drop
    // characters.
    edNUMDOC->installEventFilter(this);
    cb_PaisOrigem = new TMappedComboBox(this);
    cb_PaisOrigem->setObjectName("cb_PaisOrigem");
    btConsulta = new QPushButton("Consulta", this);
    btConsulta->setObjectName("btConsulta");
    btOK = new QPushButton("&OK", this);
    btOK->setObjectName("btOK");
    btCancelar = new QPushButton("&Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    auto* campos = new QFormLayout();
    auto* numero = new QHBoxLayout();
    numero->addWidget(edNUMDOC, 1);
    numero->addWidget(btConsulta);
    campos->addRow("Documento", numero);
    campos->addRow("País de Origem", cb_PaisOrigem);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addLayout(botoes);
    connect(cb_PaisOrigem, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { HabilitaConsulta(); });
    connect(btConsulta, &QPushButton::clicked, this, [this] { ConsultaDocumento(); });
    connect(btOK, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmValidaDocumento::~TfrmValidaDocumento() = default;

bool TfrmValidaDocumento::PaisEstrangeiro() const {
    return cb_PaisOrigem->Value() != kBrasil;
}

// The consult is offered for kBrasil alone; any other country disables the button.
void TfrmValidaDocumento::HabilitaConsulta() {
    btConsulta->setEnabled(!PaisEstrangeiro());
}

void TfrmValidaDocumento::showEvent(QShowEvent* e) {
    // 1.
    FILCLI.clear();
    CODCLI.clear();
    edNUMDOC->clear();
    dmDominio().CarregaComboPadrao(*cb_PaisOrigem, kListaPaises);
    // Set after the list is loaded, so that the value has an entry to select.
    cb_PaisOrigem->SetValue(kBrasil);
    // Called directly because currentIndexChanged stays silent when the index does not change.
    HabilitaConsulta();
    edNUMDOC->setFocus();
    QDialog::showEvent(e);
}

bool TfrmValidaDocumento::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // 2. digits, backspace, tab and Enter only; Ctrl+V takes the whole clipboard text
    if (pObjeto == edNUMDOC && pEvento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(pEvento);
        if (k->matches(QKeySequence::Paste)) {
            edNUMDOC->setText(QApplication::clipboard()->text());
            // Returning true ends the event here; otherwise the edit would paste the same text a
            // second time.
            return true;
        }
        const QString t = k->text();
        // Keys that carry no text, such as the arrows or F12, have to pass or the edit could not
        // be navigated. A "7" passes as a digit, while an "a" is swallowed.
        const bool controle = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return ||
                              k->key() == Qt::Key_Enter || t.isEmpty();
        if (!controle && !(t.size() == 1 && t[0].isDigit()))
            return true;
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

// The foreign test comes first, so an 11-character number from abroad is judged by length alone
// and never as a CPF. At home the check helpers return a text, and an empty one means the number
// passed. A home number of 12 characters fits neither length and is refused, as is an empty one.
bool TfrmValidaDocumento::DocumentoValido(const std::string& pNumero) const {
    const int tamanho = Length(pNumero);
    if (PaisEstrangeiro())
        return tamanho >= 5 && tamanho <= 20;
    if (tamanho == 11)
        return ConsisteCPF(pNumero).empty();
    if (tamanho == 14)
        return ConsisteCNPJ(pNumero).empty();
    return false;
}

void TfrmValidaDocumento::Confirma() {
    // 4.
    const std::string numero = edNUMDOC->text().toStdString();
    if (!DocumentoValido(numero)) {
        ExibeMensagem("Número de documento inválido.", "ERRO!", TTipoMensagem::Erro);
        edNUMDOC->setFocus();
        return;
    }
    // 5.
    if (!Trim(numero).empty())
        dmValidaDocumento().LocalizaDocumento(numero, FILCLI, CODCLI);
    // Accepts whether or not a customer was found. A number of blanks alone is not looked up, so
    // the codes keep the empty values set by showEvent.
    accept();
}

void TfrmValidaDocumento::ConsultaDocumento() {
    // 6.
    const std::string numero = edNUMDOC->text().toStdString();
    if (Trim(numero).empty()) {
        ExibeMensagem("Documento deve ser informado!", "Aviso", TTipoMensagem::Erro);
        return;
    }
    // Cleared before the query, so a consult that is cancelled or returns nothing does not leave
    // the previous document's data behind.
    ConsultaCPF.reset();
    ConsultaCNPJ.reset();
    // The consult window and its results are destroyed when this method ends, hence the copies
    // taken below.
    auto consulta = std::make_unique<TfrmConsultaDocumento>(nullptr, this);
    try {
        // The length picks the kind of query: 11 characters send "0", any other length "1".
        if (consulta->Executa(Sessao().FilialAtual, Length(numero) == 11 ? "0" : "1", numero, TDateTime(), 0)) {
            // copies through JSON: dates at day precision, no key
            ConsultaCPF = TConsultaCPFHelper::fromJSON(TConsultaCPFHelper::toJSON(consulta->ConsultaCPF.get()).get());
            ConsultaCNPJ =
                TConsultaCNPJHelper::fromJSON(TConsultaCNPJHelper::toJSON(consulta->ConsultaCNPJ.get()).get());
            // The same length split decides which result may rewrite the number; if that result is
            // null, the typed text stays.
            if (Length(numero) == 11 && ConsultaCPF)
                edNUMDOC->setText(QString::fromStdString(ConsultaCPF->Documento));
            else if (Length(numero) != 11 && ConsultaCNPJ)
                edNUMDOC->setText(QString::fromStdString(ConsultaCNPJ->Documento));
        }
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Não foi possível realizar a consulta do documento!\nErro: ") + e.what(), "Erro",
                      TTipoMensagem::Erro);
    }
}

// The consult results are cleared here and not on cancel, so they may be filled after a cancelled
// run. Callers should test pDocumento for empty first.
void TfrmValidaDocumento::Executa(std::string& pFilial, std::string& pCodigo, std::string& pDocumento) {
    ConsultaCPF.reset();
    ConsultaCNPJ.reset();
    if (ShowModalDialog(*this) == QDialog::Accepted) {
        pFilial = FILCLI;
        pCodigo = CODCLI;
        pDocumento = edNUMDOC->text().toStdString();
    } else
        pDocumento.clear();
}

// Enter goes straight to Confirma instead of QDialog's default-button handling.
void TfrmValidaDocumento::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            Confirma();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Confirma();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// The name must be the same one that frmValidaDocumento asks for.
void RegistraJanelaValidaDocumento() {
    RegistraModuloValidaDocumento();
    GaranteJanela<TfrmValidaDocumento>("TfrmValidaDocumento");
}

TfrmValidaDocumento& frmValidaDocumento() {
    return JanelaPesquisa<TfrmValidaDocumento>("TfrmValidaDocumento");
}
