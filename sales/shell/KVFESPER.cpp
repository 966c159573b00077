/*
 * Builds the frameless start-up window, with its title and version line laid over a logo that
 * fills it. The constructor fixes the size and creates the labels before FormCreate, which needs
 * both to fill, place and centre them. The version line comes from TextoVersao, which depends on
 * nothing but its arguments.
 */
#include "sales/shell/KVFESPER.h"

#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/Versao.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TfrmEspera::TfrmEspera(QWidget* pParent) : QWidget(pParent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmEspera");
    setFixedSize(500, 235);
    im_LogoKorvel = new QLabel(this);
    im_LogoKorvel->setObjectName("im_LogoKorvel");
    lb_Titulo = new QLabel(this);
    lb_Titulo->setObjectName("lb_Titulo");
    lb_Versao = new QLabel(this);
    lb_Versao->setObjectName("lb_Versao");
    FormCreate();
}

std::string TfrmEspera::TextoVersao(const std::string& pVersaoExecutavel, const std::string& pDetalhe,
                                    const std::string& pPersonalizada, const std::string& pRelease) {
    // With detail "D", suffix "X" and release "R", version "2512" gives "D 2.512X R", while "25"
    // gives "D 2.5_X R". The underscore parts the suffix from a one-digit minor, and that includes
    // the "0" used when the version has a single character.
    const std::string maior = pVersaoExecutavel.substr(0, 1);
    const std::string menor = pVersaoExecutavel.size() > 1 ? pVersaoExecutavel.substr(1, 3) : std::string(1, '0');
    std::string texto = pDetalhe;
    texto.append(" ").append(maior).append(".").append(menor);
    if (menor.size() == 1 && !pPersonalizada.empty())
        texto.append("_");
    texto.append(pPersonalizada).append(" ").append(pRelease);
    return texto;
}

void TfrmEspera::FormCreate() {
    // a doubled "&" shows as itself instead of underlining the next letter
    lb_Titulo->setText(QString::fromStdString(SubstituiTexto(NomeModulo(), "&", "&&", false)));
    lb_Versao->setText(QString::fromStdString(
        TextoVersao(VersaoExecutavel(), DetalheVersaoSistema, VersaoPersonalizadaSistema, ObtemRelease(false))));

    im_LogoKorvel->setPixmap(LogoPrograma());
    im_LogoKorvel->setGeometry(0, 0, 500, 235);
    // The picture is stretched to the label, whatever its own size.
    im_LogoKorvel->setScaledContents(true);
    im_LogoKorvel->lower();
    QFont titulo = lb_Titulo->font();
    titulo.setPixelSize(28);
    titulo.setBold(true);
    lb_Titulo->setFont(titulo);
    lb_Titulo->setStyleSheet("color: white; background: transparent;");
    lb_Titulo->setGeometry(34, 150, 300, 40);
    lb_Versao->setStyleSheet("color: white; background: transparent;");
    lb_Versao->setGeometry(34, 192, 300, 24);
    // Without a primary screen the window keeps its default position. The available area leaves
    // out taskbars and docks.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}
