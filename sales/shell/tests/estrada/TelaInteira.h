#pragma once

// The checks that keep a screen whole, run over every visible control of a screen: each on the screen and inside
// the panel that holds it, apart from its siblings; each caption, label, column title and box text fitting its
// width in its font (or elided on purpose with the whole text as its tool tip); and the words of every text, which
// the road checks against the Brazilian Portuguese dictionary. A finding names the screen, the control and the text.
#include "platform/testsupport/RunProgram.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace korvel::test::estrada {

// A text the user reads, where it is shown.
struct TTextoTela {
    std::string Controle;
    std::string Texto;
};

inline std::string NomeControle(const QWidget* pControle) {
    const std::string nome = pControle->objectName().toStdString();
    return std::string(pControle->metaObject()->className()) + (nome.empty() ? "" : " " + nome);
}

// Parts of Qt's own compound controls and the scrolled contents of a scroll area: laid out by Qt, not by the screen.
inline bool ParteInterna(const QWidget* pControle, const QWidget* pTela) {
    if (pControle->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget* p = pControle->parentWidget(); p && p != pTela->parentWidget(); p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QLineEdit*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
            qobject_cast<const QMenuBar*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QScrollBar*>(p) || qobject_cast<const QAbstractButton*>(p) ||
            qobject_cast<const QToolBar*>(p))
            return true;
    }
    return false;
}

// Inside the scrolled contents of a scroll area: what lies beyond the area is reached by scrolling.
inline bool Rolavel(const QWidget* pControle) {
    for (const QWidget* p = pControle->parentWidget(); p; p = p->parentWidget())
        if (p->objectName() == QLatin1String("qt_scrollarea_viewport") && qobject_cast<QScrollArea*>(p->parentWidget()))
            return true;
    return false;
}

inline std::string Retangulo(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

inline std::vector<QWidget*> ControlesVisiveis(QWidget* pTela) {
    std::vector<QWidget*> controles;
    for (QWidget* w : pTela->findChildren<QWidget*>())
        if (w->isVisible() && !w->isWindow() && !ParteInterna(w, pTela))
            controles.push_back(w);
    return controles;
}

// 1. Every visible control inside the screen area and inside the panel that holds it (what lies beyond is cut
// off), and no two visible siblings drawn over each other. A bare panel wholly behind others is a background.
inline std::vector<std::string> ConfereGeometria(QWidget* pTela, const QRect& pAreaTela) {
    std::vector<std::string> achados;
    constexpr int folga = 1;
    const QRect janela(pTela->mapToGlobal(QPoint(0, 0)), pTela->size());
    if (!pAreaTela.adjusted(-folga, -folga, folga, folga).contains(janela))
        achados.push_back("janela fora da tela: " + NomeControle(pTela));
    std::map<QWidget*, std::vector<QWidget*>> irmaos;
    for (QWidget* w : ControlesVisiveis(pTela)) {
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        QWidget* pai = w->parentWidget();
        const bool conteudo = pai && pai->objectName() == QLatin1String("qt_scrollarea_viewport");
        if (!Rolavel(w) && !pAreaTela.adjusted(-folga, -folga, folga, folga).contains(global))
            achados.push_back("fora da tela: " + NomeControle(w));
        else if (pai && !conteudo && !pai->rect().adjusted(-folga, -folga, folga, folga).contains(w->geometry()))
            achados.push_back("fora de " + NomeControle(pai) + ": " + NomeControle(w) + " " + Retangulo(w->geometry()) +
                              " em " + Retangulo(pai->rect()));
        if (pai && !conteudo && !qobject_cast<QSplitter*>(pai) && !qobject_cast<QStackedWidget*>(pai) &&
            !qobject_cast<QMdiArea*>(pai))
            irmaos[pai].push_back(w);
    }
    // a bare panel or a picture wholly behind another control is its background; a label set in the blank gap of
    // another label's text is a part of that text
    const auto fundo = [](const QWidget* a, const QWidget* b) {
        const QString classe = QString::fromLatin1(a->metaObject()->className());
        const auto* figura = qobject_cast<const QLabel*>(a);
        if ((classe == QLatin1String("QWidget") || classe == QLatin1String("QFrame") ||
             (figura && !figura->pixmap().isNull())) &&
            a->geometry().contains(b->geometry()))
            return true;
        if (!figura || !qobject_cast<const QLabel*>(b) || figura->alignment() & ~(Qt::AlignLeft | Qt::AlignVCenter))
            return false;
        const QFontMetrics fm(figura->font());
        const QString t = figura->text();
        const int x0 = b->x() - a->x() - figura->contentsRect().left(), x1 = x0 + b->width();
        for (int i = 0; i < t.size(); ++i) {
            const int c0 = fm.horizontalAdvance(t.left(i)), c1 = fm.horizontalAdvance(t.left(i + 1));
            if (c1 > x0 && c0 < x1 && !t[i].isSpace())
                return false;
        }
        return true;
    };
    // a label with no text and no picture draws nothing
    const auto vazio = [](const QWidget* w) {
        const auto* l = qobject_cast<const QLabel*>(w);
        return l && l->text().trimmed().isEmpty() && l->pixmap().isNull() && l->frameShape() == QFrame::NoFrame;
    };
    for (const auto& [pai, filhos] : irmaos)
        for (size_t i = 0; i < filhos.size(); ++i)
            for (size_t j = i + 1; j < filhos.size(); ++j) {
                if (vazio(filhos[i]) || vazio(filhos[j]))
                    continue;
                const QRect comum = filhos[i]->geometry().intersected(filhos[j]->geometry());
                if (comum.width() > 2 && comum.height() > 2 && !fundo(filhos[i], filhos[j]) &&
                    !fundo(filhos[j], filhos[i]))
                    achados.push_back("sobrepostos em " + NomeControle(pai) + ": " + NomeControle(filhos[i]) + " e " +
                                      NomeControle(filhos[j]));
            }
    return achados;
}

// The text a control draws: a mnemonic "&" is hidden and "&&" shows one "&"; a label without a buddy shows it as is.
inline QString TextoMostrado(const QString& pTexto, bool pMnemonico) {
    if (!pMnemonico)
        return pTexto;
    QString t;
    for (int i = 0; i < pTexto.size(); ++i) {
        if (pTexto[i] == QLatin1Char('&') && i + 1 < pTexto.size()) {
            ++i;
            t += pTexto[i];
        } else {
            t += pTexto[i];
        }
    }
    return t;
}

inline QString TextoPlano(const QString& pTexto) {
    if (!Qt::mightBeRichText(pTexto))
        return pTexto;
    QTextDocument d;
    d.setHtml(pTexto);
    return d.toPlainText();
}

inline int LarguraTexto(const QFontMetrics& pMetricas, const QString& pTexto) {
    int largura = 0;
    for (const QString& linha : pTexto.split(QLatin1Char('\n')))
        largura = std::max(largura, pMetricas.horizontalAdvance(linha));
    return largura;
}

// Every text of the screen the user reads: window title, labels, buttons and their menus, box titles, tabs, column
// titles and tool tips (data in edits, lists and grids is the store's, not the screen's).
inline std::vector<TTextoTela> TextosTela(QWidget* pTela) {
    std::vector<TTextoTela> textos;
    const auto junta = [&](const QWidget* w, const QString& t) {
        if (!t.trimmed().isEmpty())
            textos.push_back({NomeControle(w), t.toStdString()});
    };
    junta(pTela, pTela->windowTitle());
    for (QWidget* w : ControlesVisiveis(pTela)) {
        // the status bar shows the session's data: user, branch, computer, date
        if (qobject_cast<QStatusBar*>(w->parentWidget()))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            junta(w, TextoMostrado(TextoPlano(l->text()), l->buddy() != nullptr));
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            junta(w, TextoMostrado(b->text(), true));
            QMenu* menu = qobject_cast<QPushButton*>(b) ? static_cast<QPushButton*>(b)->menu() : nullptr;
            if (auto* tb = qobject_cast<QToolButton*>(b))
                menu = tb->menu();
            if (menu)
                for (QAction* a : menu->actions())
                    junta(w, TextoMostrado(a->text(), true));
        } else if (auto* g = qobject_cast<QGroupBox*>(w))
            junta(w, TextoMostrado(g->title(), true));
        else if (auto* abas = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < abas->count(); ++i)
                junta(w, TextoMostrado(abas->tabText(i), true));
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            if (auto* tv = v->findChild<QHeaderView*>(); tv && tv->isVisible() && tv->orientation() == Qt::Horizontal)
                for (int c = 0; c < v->model()->columnCount(); ++c)
                    if (!tv->isSectionHidden(c))
                        junta(w, v->model()->headerData(c, Qt::Horizontal).toString());
        } else if (auto* barra = qobject_cast<QToolBar*>(w)) {
            for (QAction* a : barra->actions())
                if (a->isVisible() && !a->isSeparator())
                    junta(w, TextoMostrado(a->text(), true));
        }
        junta(w, TextoPlano(w->toolTip()));
    }
    return textos;
}

// 2. A caption that does not fit its control in its font is cut, unless the control elided it on purpose ("…")
// and shows the whole text as its tool tip.
inline std::vector<std::string> ConfereTextosCortados(QWidget* pTela) {
    std::vector<std::string> achados;
    const auto corta = [&](const QWidget* w, const QString& t) {
        achados.push_back("texto cortado em " + NomeControle(w) + ": \"" + t.toStdString() + "\"");
    };
    const auto elidido = [](const QString& t, const QString& dica) {
        return t.contains(QChar(0x2026)) && dica.startsWith(t.left(t.indexOf(QChar(0x2026))));
    };
    for (QWidget* w : ControlesVisiveis(pTela)) {
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->pixmap().isNull() || l->text().trimmed().isEmpty())
                continue;
            const QRect area = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            const QString t = TextoMostrado(TextoPlano(l->text()), l->buddy() != nullptr);
            if (elidido(t, l->toolTip()))
                continue;
            if (l->wordWrap()) {
                if (l->heightForWidth(l->contentsRect().width()) > l->contentsRect().height() + 1)
                    corta(w, t);
            } else if (Qt::mightBeRichText(l->text())) {
                QTextDocument d;
                d.setDefaultFont(l->font());
                d.setHtml(l->text());
                if (d.idealWidth() - 2 * d.documentMargin() > area.width() + 1)
                    corta(w, t);
            } else if (LarguraTexto(fm, t) > area.width() + 1 ||
                       fm.height() * (t.count(QLatin1Char('\n')) + 1) > area.height() + 2) {
                corta(w, t);
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString t = TextoMostrado(b->text(), true);
            if (t.trimmed().isEmpty() || elidido(t, b->toolTip()))
                continue;
            int precisa = 0;
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
                precisa = b->sizeHint().width();
            else if (auto* tb = qobject_cast<QToolButton*>(b)) {
                if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly)
                    continue;
                precisa = LarguraTexto(fm, t) + 6 +
                          (tb->toolButtonStyle() == Qt::ToolButtonTextOnly || tb->icon().isNull()
                               ? 0
                               : tb->iconSize().width() + 4) +
                          (tb->popupMode() == QToolButton::MenuButtonPopup ? 12 : 0);
            } else
                precisa = LarguraTexto(fm, t) + 8 + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
            if (b->width() + 1 < precisa)
                corta(w, t);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QString t = TextoMostrado(g->title(), true);
            if (!t.isEmpty() && LarguraTexto(fm, t) + (g->isCheckable() ? 24 : 8) > g->width())
                corta(w, t);
        } else if (auto* abas = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < abas->count(); ++i) {
                const QString t = TextoMostrado(abas->tabText(i), true);
                if (abas->isTabVisible(i) && !t.isEmpty() && abas->tabRect(i).width() < LarguraTexto(fm, t) + 4 &&
                    abas->tabToolTip(i) != t)
                    corta(w, t);
            }
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            auto* cabecalho = v->findChild<QHeaderView*>();
            if (!cabecalho || !cabecalho->isVisible() || cabecalho->orientation() != Qt::Horizontal)
                continue;
            const QFontMetrics fc(cabecalho->font());
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                if (cabecalho->isSectionHidden(c) || cabecalho->sectionSize(c) == 0)
                    continue;
                const QString t = v->model()->headerData(c, Qt::Horizontal).toString();
                if (t.trimmed().isEmpty() || v->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString() == t)
                    continue;
                if (cabecalho->sectionSize(c) < LarguraTexto(fc, t) + 8 ||
                    cabecalho->height() < fc.height() * (t.count(QLatin1Char('\n')) + 1))
                    corta(w, t);
            }
        }
    }
    return achados;
}

// The words of a text: runs of letters of two or more (codes with digits are not words).
inline std::vector<std::string> Palavras(const std::string& pTexto) {
    static const QRegularExpression palavra(QStringLiteral("\\p{L}+"));
    // addresses and paths are not words
    static const QRegularExpression endereco(QStringLiteral("\\S*(://|www\\.)\\S*|(?<!\\S)/\\S+"));
    std::vector<std::string> palavras;
    const QString t = QString::fromStdString(pTexto).replace(endereco, QStringLiteral(" "));
    for (auto it = palavra.globalMatch(t); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int fim = m.capturedEnd();
        const bool comDigito =
            (m.capturedStart() > 0 && t[m.capturedStart() - 1].isDigit()) || (fim < t.size() && t[fim].isDigit());
        if (m.capturedLength() >= 2 && !comDigito)
            palavras.push_back(m.captured().toStdString());
    }
    return palavras;
}

// 3. The words no Brazilian Portuguese dictionary (hunspell, pt_BR) nor the allow-list knows.
inline std::set<std::string> PalavrasDesconhecidas(const std::set<std::string>& pPalavras,
                                                   const std::string& pPermitidas, const std::string& pPastaTemp) {
    std::set<std::string> permitidas;
    std::ifstream lista(pPermitidas);
    for (std::string linha; std::getline(lista, linha);)
        if (!linha.empty() && linha[0] != '#')
            permitidas.insert(linha);
    const std::string arquivo = pPastaTemp + "/palavras.txt";
    {
        std::ofstream saida(arquivo);
        for (const std::string& p : pPalavras)
            if (!permitidas.count(p))
                saida << p << '\n';
    }
    const ProgramResult r = RunProgram({"hunspell", "-d", "pt_BR", "-i", "UTF-8", "-l", arquivo});
    std::set<std::string> desconhecidas;
    std::istringstream linhas(r.Output);
    for (std::string linha; std::getline(linhas, linha);)
        if (!linha.empty())
            desconhecidas.insert(linha);
    if (r.ExitCode != 0)
        desconhecidas.insert("(hunspell: " + r.Output + ")");
    return desconhecidas;
}

} // namespace korvel::test::estrada
