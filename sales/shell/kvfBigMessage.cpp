/*
 * Shows a message in a dialog that sizes itself around the text and the visible buttons. The
 * constructor places the controls and registers the panel rules that chain each button to the one
 * before. AjustaTamanho then measures the label, fits the window and moves only the first button,
 * and the rules bring the others along. Choosing another font runs the same measuring again and
 * writes the choice to the INI. A button ends the dialog with its number, but done() lets nothing
 * close it while PodeFechar is false.
 */
#include "sales/shell/kvfBigMessage.h"

#include "platform/rtl/TIniFile.h"
#include "platform/ui/ColorName.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/WindowsColor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/LOPanelWidget.h"
#include "sales/ui/FuncoesTela.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The sizes of the window's rules count its frame, which here is outside the widget: 9 pixels across, 21 down.
constexpr int kMolduraLargura = 9, kMolduraAltura = 21;
// These two include the frame, so the widget itself gets 646 - 9 = 637 as its maximum width and
// 108 - 21 = 87 as its minimum height.
constexpr int kLarguraMaxima = 646, kAlturaMinima = 108;
constexpr int kLarguraRotulo = 569, kAlturaRotulo = 41;
constexpr int kLarguraBotao = 97, kAlturaBotao = 22;
const char* const kSecaoFonte = "_ConfigBigMessage";

} // namespace

TFrmBigMessage::TFrmBigMessage(QWidget* pParent) : QDialog(pParent, Qt::Dialog | Qt::WindowSystemMenuHint) {
    setObjectName("FrmBigMessage");
    setMaximumWidth(kLarguraMaxima - kMolduraLargura);
    setMinimumHeight(kAlturaMinima - kMolduraAltura);
    resize(416, 87);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loMensagem = new TLayoutPanelWidget(this);
    loMensagem->setObjectName("loMensagem");
    layout->addWidget(loMensagem);

    FontedaMensagem1 = new QAction(QString::fromUtf8("Fonte da Mensagem"), loMensagem);
    FontedaMensagem1->setObjectName("FontedaMensagem1");
    loMensagem->addAction(FontedaMensagem1);
    loMensagem->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(FontedaMensagem1, &QAction::triggered, this, [this] { RunGuarded([this] { FontedaMensagemClick(); }); });

    laMessage = new QLabel(loMensagem);
    laMessage->setObjectName("laMessage");
    QFont fonte = laMessage->font();
    fonte.setPixelSize(19);
    laMessage->setFont(fonte);
    laMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    laMessage->setGeometry(56, 8, 353, kAlturaRotulo);

    nbIcones = new QStackedWidget(loMensagem);
    nbIcones->setObjectName("nbIcones");
    nbIcones->setGeometry(8, 8, 40, 40);
    // The order fixes the page indexes; page 0 is "Error", which gets the style's own picture
    // below, while showEvent loads the other three by name.
    for (const char* pagina : {"Error", "Information", "Confirmation", "Exclamation"}) {
        auto* icone = new QLabel(nbIcones);
        icone->setObjectName(pagina);
        icone->setAlignment(Qt::AlignCenter);
        nbIcones->addWidget(icone);
    }
    static_cast<QLabel*>(nbIcones->widget(0))->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxCritical));

    QPushButton** botoes[] = {&sb1, &sb2, &sb3, &sb4};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(loMensagem);
        b->setObjectName(QString("sb%1").arg(i + 1));
        // The starting row lies at x = 8, 111, 214 and 317, and at y = 87 - 6 - 22 = 59.
        b->setGeometry(8 + i * (kLarguraBotao + 6), 87 - 6 - kAlturaBotao, kLarguraBotao, kAlturaBotao);
        // The dialog's result is the button's number, 1 to 4, so it never collides with the 0 that
        // QDialog gives for a rejection.
        connect(b, &QPushButton::clicked, this, [this, i] { done(i + 1); });
        *botoes[i] = b;
    }

    // the first button keeps its left, each other starts 6 pixels after the one before; all sit 6 pixels above
    // the panel's bottom; the icons keep their corner
    const TLayoutRegra base{nullptr, lbBase, false, lbBase, ltDepois, -7};
    const TLayoutRegra largura{nullptr, lbLargura, false, lbLargura, ltManter, 0};
    const TLayoutRegra altura{nullptr, lbAltura, false, lbAltura, ltManter, 0};
    const TLayoutRegra primeiro[4] = {{nullptr, lbEsquerda, false, lbEsquerda, ltManter, 0}, base, largura, altura};
    loMensagem->Layout().DefineRegras(loMensagem->Controle(sb1), primeiro);
    for (int i = 1; i < 4; ++i) {
        // Each button is tied to its left neighbour, which is why AjustaTamanho needs to place
        // only sb1 before it realigns the panel.
        const TLayoutRegra depois[4] = {
            {loMensagem->Controle(Botoes()[i - 1]), lbEsquerda, false, lbDireita, ltDepois, 6}, base, largura, altura};
        loMensagem->Layout().DefineRegras(loMensagem->Controle(Botoes()[i]), depois);
    }
    const TLayoutRegra icones[4] = {{nullptr, lbEsquerda, false, lbEsquerda, ltAbsoluto, 8},
                                    {nullptr, lbTopo, false, lbTopo, ltAbsoluto, 8},
                                    largura,
                                    altura};
    loMensagem->Layout().DefineRegras(loMensagem->Controle(nbIcones), icones);

    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// Without wrapping, the text is measured in a practically unlimited area, where only its own line
// breaks count, and the width is capped at 569. With wrapping, the width stays and only the height
// follows the text. In both cases the height never drops below 41.
void TFrmBigMessage::AjustaRotulo() {
    const QFontMetrics medida(laMessage->font());
    const QString texto = laMessage->text();
    if (laMessage->wordWrap()) {
        const int alto = medida.boundingRect(QRect(0, 0, laMessage->width(), 100000), Qt::TextWordWrap, texto).height();
        laMessage->resize(laMessage->width(), std::max(kAlturaRotulo, alto));
        return;
    }
    const QRect uma = medida.boundingRect(QRect(0, 0, 100000, 100000), 0, texto);
    laMessage->resize(std::min(kLarguraRotulo, uma.width() + 2), std::max(kAlturaRotulo, uma.height()));
}

// The row is counted up to the first hidden button, so buttons must be shown from the left without
// gaps. Three visible buttons need 12 + 97 + 2 * 103 = 315; a label 300 wide at x = 56 needs 371,
// so the message decides.
int TFrmBigMessage::LarguraNecessaria() const {
    int botoes = 12 + sb1->width();
    for (QPushButton* b : {sb2, sb3, sb4}) {
        if (b->isHidden())
            break;
        botoes += 6 + b->width();
    }
    return std::max(laMessage->x() + laMessage->width() + 15, botoes);
}

// The label's current width is the starting point, so it must already suit the text. With a label
// 100 wide and four buttons, the row's 418 wins over 171, the window becomes 409 wide and the
// label grows to 409 - 56 - 6 = 347. Only then is wrapping turned on and the height measured,
// because the height depends on that final width.
void TFrmBigMessage::AjustaTamanho() {
    resize(LarguraNecessaria() - kMolduraLargura, height());
    laMessage->resize(std::min(kLarguraRotulo, width() - laMessage->x() - 6), laMessage->height());
    laMessage->setWordWrap(true);
    AjustaRotulo();
    resize(LarguraNecessaria() - kMolduraLargura, laMessage->y() + laMessage->height() + 40);
    // Half the width of the button row: half of each visible button plus half of each 6 pixel gap.
    // Two buttons give 48 + 48 + 3 = 99.
    int meio = sb1->width() / 2;
    for (QPushButton* b : {sb2, sb3, sb4})
        if (!b->isHidden())
            meio += b->width() / 2 + 3;
    // The panel takes the new size at once, since the centring on the next line reads its width.
    loMensagem->resize(size());
    sb1->move(loMensagem->width() / 2 - meio, sb1->y());
    loMensagem->Realinha();
}

void TFrmBigMessage::FontedaMensagemClick() {
    QFont fonte = laMessage->font();
    QColor cor = laMessage->palette().color(QPalette::WindowText);
    if (!PromptForFont(fonte, cor))
        return;
    laMessage->setFont(fonte);
    QPalette paleta = laMessage->palette();
    paleta.setColor(QPalette::WindowText, cor);
    laMessage->setPalette(paleta);
    // AjustaTamanho leaves wrapping on; it is turned off so that AjustaRotulo finds the natural
    // width in the new font instead of keeping the old one.
    laMessage->setWordWrap(false);
    AjustaRotulo();
    AjustaTamanho();
    TIniFile ini(ObtemArquivoIni());
    ini.WriteString(kSecaoFonte, "Fonte", fonte.family().toStdString());
    ini.WriteInteger(kSecaoFonte, "Tamanho", fonte.pointSize());
    ini.WriteBool(kSecaoFonte, "Negrito", fonte.bold());
    ini.WriteBool(kSecaoFonte, "Italico", fonte.italic());
    ini.WriteBool(kSecaoFonte, "Sublinhado", fonte.underline());
    ini.WriteBool(kSecaoFonte, "Riscado", fonte.strikeOut());
    ini.WriteString(kSecaoFonte, "Cor", ColorToString(WindowsFromColor(cor)));
}

// Buttons, Escape and the title bar all come through here, so a single flag keeps the window open.
// It starts false and must be set before the user can leave.
void TFrmBigMessage::done(int pResultado) {
    if (PodeFechar)
        QDialog::done(pResultado);
}

void TFrmBigMessage::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    const std::pair<const char*, int> figuras[] = {{"Information", 35}, {"Confirmation", 2}, {"Exclamation", 97}};
    for (const auto& [pagina, numero] : figuras)
        if (auto* icone = nbIcones->findChild<QLabel*>(pagina))
            CarregaImagemLista(icone, numero, 24);
    // A number outside 1 to 4 leaves the focus where Qt puts it, and a hidden button other than
    // the first does not receive it.
    if (BotaoPadrao >= 1 && BotaoPadrao <= 4) {
        QPushButton* b = Botoes()[BotaoPadrao - 1];
        if (BotaoPadrao == 1 || !b->isHidden())
            b->setFocus();
    }
}
