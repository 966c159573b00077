/*
 * Shows the progress of a sending and returns the user's decision as the modal result:
 * QDialog::Rejected to give up, mrRetry to try again. The dialog sends nothing itself. It starts
 * in the sending state with both buttons disabled, and its widgets are public so that the code
 * running the transmission can set texts and enable the choices. DefineEndereco supplies the
 * address behind the link, whose mouse events reach the class through eventFilter.
 */
#include "sales/dialogs/KVFWEBCOM.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/FileDialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Both message panels get stretch 1 and so share the height above the button row equally while
// both are visible. The widgets belong to their Qt parents.
TfrmConsultaLojaneWeb::TfrmConsultaLojaneWeb(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmConsultaLojaneWeb");
    setWindowTitle(QStringLiteral("Sistema Tintométrico"));
    auto* raiz = new QVBoxLayout(this);

    pnMensagemEnvio = new QWidget(this);
    pnMensagemEnvio->setObjectName("pnMensagemEnvio");
    auto* le = new QVBoxLayout(pnMensagemEnvio);
    lbMensagemEnvio = new QLabel(QStringLiteral("Enviando tintas para fila de dispensa"), pnMensagemEnvio);
    lbMensagemEnvio->setObjectName("lbMensagemEnvio");
    lbMensagemEnvio->setAlignment(Qt::AlignCenter);
    lbMensagemEnvio->setWordWrap(true);
    le->addWidget(lbMensagemEnvio);
    raiz->addWidget(pnMensagemEnvio, 1);

    pnMensagemErro = new QWidget(this);
    pnMensagemErro->setObjectName("pnMensagemErro");
    // A plain child widget shows its parent's background unless auto-fill is on; without this the
    // Base colour set below would not appear.
    pnMensagemErro->setAutoFillBackground(true);
    QPalette paleta = pnMensagemErro->palette();
    paleta.setColor(QPalette::Window, palette().color(QPalette::Base));
    pnMensagemErro->setPalette(paleta);
    auto* lr = new QHBoxLayout(pnMensagemErro);
    ImageErro = new QLabel(pnMensagemErro);
    ImageErro->setObjectName("ImageErro");
    lbMensagemErro = new QLabel(pnMensagemErro);
    lbMensagemErro->setObjectName("lbMensagemErro");
    lbMensagemErro->setWordWrap(true);
    lbMensagemErro->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lr->addWidget(ImageErro, 0, Qt::AlignTop);
    lr->addWidget(lbMensagemErro, 1);
    raiz->addWidget(pnMensagemErro, 1);

    auto* botoes = new QHBoxLayout;
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName("btCancelar");
    btCancelar->setToolTip(QStringLiteral("Cancelar transmissão para Tintômetro. Via teclado use Esc."));
    btAtualizar = new QPushButton(QStringLiteral("&Atualizar"), this);
    btAtualizar->setObjectName("btAtualizar");
    btAtualizar->setToolTip(QStringLiteral("Retentar transmissão para Tintômetro."));
    lLinkLojaneWeb = new QLabel(QStringLiteral("Korvel Lojane Web"), this);
    lLinkLojaneWeb->setObjectName("lLinkLojaneWeb");
    lLinkLojaneWeb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lLinkLojaneWeb->setCursor(Qt::PointingHandCursor);
    // A plain-text QLabel has no clicked signal, so hovering and clicking are caught by
    // eventFilter.
    lLinkLojaneWeb->installEventFilter(this);
    for (QPushButton* b : {btCancelar, btAtualizar}) {
        // Keeps Enter from pressing Cancel or Retry by accident.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    botoes->addWidget(lLinkLojaneWeb);
    raiz->addLayout(botoes);
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btAtualizar, &QPushButton::clicked, this, [this] { btAtualizarClick(); });
    // Starts with no address, which hides the link. This call and FormCreate use widgets built
    // above, so they must stay after the layout code.
    DefineEndereco("");
    FormCreate();
    resize(420, 180);
}

void TfrmConsultaLojaneWeb::FormCreate() {
    btCancelar->setEnabled(false);
    btAtualizar->setEnabled(false);
    pnMensagemEnvio->setVisible(true);
    lbMensagemErro->setVisible(false);
    ImageErro->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxCritical));
}

// repaint draws at once, where update would wait for the event loop. The message thus appears even
// if the caller goes straight into blocking work after showing the dialog.
void TfrmConsultaLojaneWeb::FormShow() {
    repaint();
}

void TfrmConsultaLojaneWeb::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// An address of only spaces counts as none and hides the link, though endereco_ keeps the text
// exactly as given.
void TfrmConsultaLojaneWeb::DefineEndereco(const std::string& pEndereco) {
    endereco_ = pEndereco;
    lLinkLojaneWeb->setVisible(!Trim(pEndereco).empty());
}

void TfrmConsultaLojaneWeb::lLinkLojaneWebClick() {
    if (!Trim(endereco_).empty())
        OpenDocument(endereco_);
}

// Hovering colours the text blue; leaving takes the colour from the dialog's own palette, so no
// previous colour has to be remembered.
void TfrmConsultaLojaneWeb::lLinkLojaneWebMouseEnter() {
    QPalette p = lLinkLojaneWeb->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    lLinkLojaneWeb->setPalette(p);
}

void TfrmConsultaLojaneWeb::lLinkLojaneWebMouseLeave() {
    QPalette p = lLinkLojaneWeb->palette();
    p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    lLinkLojaneWeb->setPalette(p);
}

void TfrmConsultaLojaneWeb::btCancelarClick() {
    done(QDialog::Rejected);
}

// mrRetry is 4, distinct from Qt's Rejected (0) and Accepted (1), so the caller can tell a retry
// from the standard results.
void TfrmConsultaLojaneWeb::btAtualizarClick() {
    done(mrRetry);
}

// Hover events are only observed and still go on to the base class, while a release over the link
// is consumed after opening the address. The button is not checked, so a release of any mouse
// button opens it.
bool TfrmConsultaLojaneWeb::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == lLinkLojaneWeb) {
        switch (pEvento->type()) {
        case QEvent::Enter:
            lLinkLojaneWebMouseEnter();
            break;
        case QEvent::Leave:
            lLinkLojaneWebMouseLeave();
            break;
        case QEvent::MouseButtonRelease:
            lLinkLojaneWebClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

void TfrmConsultaLojaneWeb::keyPressEvent(QKeyEvent* pEvento) {
    // Esc gives up the sending whatever the buttons' state, as Cancel does.
    if (pEvento->key() == Qt::Key_Escape && pEvento->modifiers() == Qt::NoModifier) {
        btCancelarClick();
        pEvento->accept();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}
