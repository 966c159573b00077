/*
 * Builds and runs a small frameless box of fixed size that shows the program's title, version and
 * web address. The constructor lays out the fixed texts and leaves the changing ones empty;
 * showEvent has FormShow fill them on each showing, so a changed setting is picked up the next
 * time. Two labels act as links: the constructor routes their events to eventFilter, which closes
 * the box or opens the address.
 */
#include "sales/shell/KVFSOBRE.h"

#include "platform/rtl/TIniFile.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Versao.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>

#include <fmt/printf.h>

namespace {

// The parent owns the label and deletes it. Labels made later lie above earlier ones, so the
// picture must be made first for the credit line to show over it.
QLabel* Rotulo(QWidget* pPai, const char* pNome, const QString& pTexto, const QRect& pLugar) {
    auto* r = new QLabel(pTexto, pPai);
    r->setObjectName(pNome);
    r->setGeometry(pLugar);
    r->setAttribute(Qt::WA_TranslucentBackground);
    return r;
}

} // namespace

TfrmSobre::TfrmSobre(QWidget* pParent) : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmSobre");
    setFixedSize(444, 304);
    // the logo across the top, the texts below it on the logo's own dark blue
    Image1 = Rotulo(this, "Image1", QString(), QRect(0, 0, width(), 146));
    // Scaling to the full width keeps the proportions, so the height depends on the picture; the
    // crop keeps the top 146 pixels and leaves the texts below uncovered.
    Image1->setPixmap(LogoPrograma().scaledToWidth(width(), Qt::SmoothTransformation).copy(0, 0, width(), 146));
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0x1b, 0x2b, 0x55));
    setPalette(fundo);
    setAutoFillBackground(true);
    lbCredito = Rotulo(this, "lbCredito", QString::fromUtf8("Desenvolvido por Korvel"), QRect(16, 12, 412, 18));
    lbSistema = Rotulo(this, "lbSistema", QString(), QRect(16, 150, 412, 22));
    QFont grande = lbSistema->font();
    grande.setPointSize(12);
    grande.setBold(true);
    lbSistema->setFont(grande);
    // with a buddy the label reads a doubled "&" as one
    lbSistema->setBuddy(this);
    Comments =
        Rotulo(this, "Comments", QString::fromUtf8("é um sistema para Automação Comercial"), QRect(16, 174, 412, 18));
    Version = Rotulo(this, "Version", QString(), QRect(16, 200, 412, 18));
    Label1 = Rotulo(this, "Label1", QString::fromUtf8("Visite a nossa página: "), QRect(16, 236, 140, 18));
    lb_Link = Rotulo(this, "lb_Link", QString(), QRect(156, 236, 272, 18));
    Label2 = Rotulo(this, "Label2", QString::fromUtf8("Clique         para sair ou pressione a tecla Esc."),
                    QRect(16, 270, 412, 18));
    lb_Aqui = Rotulo(this, "lb_Aqui", QString::fromUtf8("aqui"), QRect(56, 270, 30, 18));
    for (QLabel* r : {lbCredito, lbSistema, Comments, Version, Label1, Label2})
        r->setStyleSheet("color: white;");
    // "aqui" sits in the middle of the gap of the sentence, as wide as its text
    const QFontMetrics medida(Label2->font());
    // Measured in the sentence's own font, since the width of the blanks changes with the font of
    // the workstation.
    const int inicio = medida.horizontalAdvance(QStringLiteral("Clique"));
    const int vao = medida.horizontalAdvance(QStringLiteral("Clique         ")) - inicio;
    const int largura = QFontMetrics(lb_Aqui->font()).horizontalAdvance(lb_Aqui->text()) + 2;
    // With "Clique" 36 pixels wide, a gap of 27 and a label of 24, the label starts at 16 + 36 +
    // (27 - 24) / 2 = 53.
    lb_Aqui->setGeometry(Label2->x() + inicio + (vao - largura) / 2, Label2->y(), largura, Label2->height());
    for (QLabel* link : {lb_Link, lb_Aqui}) {
        link->setStyleSheet("color: #9fd3ff; text-decoration: underline;");
        link->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so the clicks are caught in eventFilter.
        link->installEventFilter(this);
    }
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

std::string TfrmSobre::TextoVersao(const std::string& pVersaoExecutavel, const std::string& pRelease,
                                   const std::string& pBuild, const std::string& pBase) {
    // "5123" gives "5" and "123", "51234" loses its last digit, and "5" alone gives "5.0". With
    // "R2", "B7" and "10" the first of these reads "Versão:  5.123 R2 B7 10 ", with two blanks
    // after the colon because the first placeholder is filled with nothing.
    const std::string maior = pVersaoExecutavel.substr(0, 1);
    const std::string menor = pVersaoExecutavel.size() > 1 ? pVersaoExecutavel.substr(1, 3) : std::string("0");
    return fmt::sprintf("Versão: %s %s.%s%s %s %s %s %s", "", maior, menor, "", pRelease, pBuild, pBase, "");
}

std::string TfrmSobre::EnderecoFabricante() {
    return TIniFile(ObtemArquivoIni()).ReadString("Links", "Site", "https://www.korvel.com.br/");
}

void TfrmSobre::FormShow() {
    const std::string titulo = IdentidadePrograma().Titulo;
    setWindowTitle(QString::fromStdString("Sobre o " + titulo));
    // doubled, so that the label shows each "&" once
    lbSistema->setText(QString::fromStdString("O \"" + SubstituiTexto(titulo, "&", "&&", false) + "\""));
    // The main window may not exist; its session is then passed as null.
    TfrmMenu* menu = frmMenu();
    Version->setText(QString::fromStdString(TextoVersao(VersaoExecutavel(), ObtemRelease(false), ObtemBuild(),
                                                        ObtemVersaoBase(menu ? &menu->DBGeral : nullptr))));
    lb_Link->setText(QString::fromStdString(EnderecoFabricante()));
}

void TfrmSobre::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}

bool TfrmSobre::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // Acting on the release of the left button and returning true keeps that event from the label;
    // everything else goes on to the base class.
    if (pEvento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(pEvento)->button() == Qt::LeftButton) {
        if (pObjeto == lb_Aqui) {
            reject();
            return true;
        }
        if (pObjeto == lb_Link) {
            // Opens the text on display, so the address opened is the one FormShow read.
            RunGuarded([this] { OpenDocument(lb_Link->text().toStdString()); });
            return true;
        }
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}
