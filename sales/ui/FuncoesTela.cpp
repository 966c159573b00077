/*
 * Helpers the forms call to load pictures, enable and colour controls, filter numeric typing,
 * place windows and convert rich text. Nothing is stored between calls: what a control is for is
 * read from the control itself, its Tag choosing a picture or a group and its help context marking
 * a required field. Enabling and colouring are separate steps: HabilitaControles leaves colours
 * alone, so AtualizaCoresCampos has to run after it, while HabilitaCamposPorTag does both for one
 * group. The control version of FiltraTeclaNumerica gathers format and text, then hands the
 * decision to the string version.
 */
#include "sales/ui/FuncoesTela.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/RtfText.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/ui/ImagensCompartilhadas.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace {

// Looks at the control's own disabled mark, because isEnabled() is also false when just a parent
// is disabled; a field in a disabled panel therefore still counts as enabled here.
bool HabilitadoProprio(const QWidget* w) {
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

const TImageList& Lista(int pTamanho) {
    return pTamanho == 16 ? ImagensFormularios16() : ImagensFormularios24();
}

// Every control below the container, depth first.
template <class F> void ParaCada(QWidget* c, const F& f) {
    for (QWidget* filho : ChildControls(c)) {
        f(filho);
        ParaCada(filho, f);
    }
}

QColor CorHabilitado(const QWidget* w) {
    return HelpContext(w) != 0 ? clInfoBk : clWindow;
}

// No field counts as not numeric, so the key filter leaves a control without a field alone.
bool CampoNumerico(const TField* f) {
    if (!f)
        return false;
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
        return true;
    default:
        return false;
    }
}

} // namespace

void CarregaImagemLista(QLabel* pImagem, int pNumero, int pTamanho) {
    // The cast wraps instead of failing: 256 selects picture 0 and -1 selects picture 255.
    pImagem->setPixmap(Lista(pTamanho).GetBitmap(static_cast<uint8_t>(pNumero)));
}

void CarregaGlifoBotao(QAbstractButton* pBotao, int pNumero, int pTamanho) {
    pBotao->setIcon(QIcon(Lista(pTamanho).GetBitmap(static_cast<uint8_t>(pNumero))));
}

void AplicaGlifosBotoes(QWidget* pForm) {
    const TImageList* lista = ListaImagensBotoes();
    if (!lista)
        return;
    for (QWidget* w : pForm->findChildren<QWidget*>()) {
        // An exact type match: classes derived from QToolButton are passed over, which a
        // qobject_cast would not do.
        if (typeid(*w) != typeid(QToolButton))
            continue;
        const int n = Tag(w);
        if (n == 0 || n > lista->Count())
            continue;
        auto* botao = static_cast<QToolButton*>(w);
        botao->setIcon(QIcon());
        // Tags count from 1 and the list from 0, so Tag 3 and Tag -3 both take picture 2.
        botao->setIcon(QIcon(lista->GetBitmap(std::abs(n) - 1)));
    }
}

bool AtivaFilhoMDI(QWidget* pForm) {
    return ActivateMdiChild(MainMdiArea(), pForm);
}

void AjustaSplitters(QWidget* pForm, int pTamanho) {
    for (QSplitter* s : pForm->findChildren<QSplitter*>()) {
        s->setChildrenCollapsible(false);
        for (int i = 0; i < s->count(); ++i) {
            QWidget* painel = s->widget(i);
            // Panes of a horizontal splitter lie side by side, so width is the size a drag can
            // shrink; in a vertical one it is height.
            if (s->orientation() == Qt::Horizontal)
                painel->setMinimumWidth(pTamanho);
            else
                painel->setMinimumHeight(pTamanho);
        }
    }
}

void HabilitaControles(QWidget* pContainer, bool pHabilita) {
    ParaCada(pContainer, [&](QWidget* w) {
        if (!IsLabel(w))
            w->setEnabled(pHabilita);
    });
    if (!pHabilita)
        return;
    // A second pass, run once everything is enabled: a click handler may disable the controls that
    // depend on its box, and a single pass could enable them again afterwards. The box keeps its
    // state, since the signal just repeats the current one.
    ParaCada(pContainer, [](QWidget* w) {
        if (auto* check = qobject_cast<QCheckBox*>(w))
            Q_EMIT check->clicked(check->isChecked());
    });
}

// Works one container level at a time: the two flags describe the direct children, and the
// recursion at the end computes new ones for each nested container. Labels and check boxes do not
// count towards the flags.
void AtualizaCoresCampos(QWidget* pContainer) {
    const std::vector<QWidget*> filhos = ChildControls(pContainer);
    bool algumHabilitado = false, algumDesabilitado = false;
    for (QWidget* w : filhos) {
        if (IsLabel(w) || IsCheckBox(w))
            continue;
        (HabilitadoProprio(w) ? algumHabilitado : algumDesabilitado) = true;
    }
    for (QWidget* w : filhos) {
        if (Tag(w) == 0)
            continue;
        if (HabilitadoProprio(w)) {
            if (algumHabilitado && !IsLabel(w) && !IsCheckBox(w))
                SetControlColor(w, CorHabilitado(w));
        } else if (algumDesabilitado) {
            // Tagged labels and check boxes get here too, but they turn grey just when some other
            // kind of control at this level is disabled.
            SetControlColor(w, clBtnFace);
        }
    }
    for (QWidget* w : filhos)
        if (ContainsControls(w))
            AtualizaCoresCampos(w);
}

// Reaches direct children and does not descend into nested containers, unlike HabilitaControles.
// Tag 0 is refused because it stands for an untagged control.
void HabilitaCamposPorTag(QWidget* pContainer, int pTag, bool pHabilita) {
    if (pTag == 0)
        return;
    for (QWidget* w : ChildControls(pContainer)) {
        if (Tag(w) != pTag || IsCheckBox(w))
            continue;
        w->setEnabled(pHabilita);
        SetControlColor(w, pHabilita ? CorHabilitado(w) : clBtnFace);
    }
}

// Judges digits alone; other keys pass. The format's grouping commas are removed first, and its
// point is matched by a comma in the typed text. With "#,##0.00", reduced to "###0.00" (7 long,
// point at 5), a digit after "123" passes, after "1234" it becomes 7 until a comma is typed, after
// "1234,5" it passes, and after "1234,56" it becomes 0. Without a point the length is the limit:
// "#,##0" takes four digits and drops the fifth.
char32_t FiltraTeclaNumerica(char32_t pTecla, const std::string& pFormato, const std::string& pTexto) {
    if (pTecla < U'0' || pTecla > U'9')
        return pTecla;
    const std::string formato = StringReplace(pFormato, ",", "", rfReplaceAll);
    if (formato.empty())
        return pTecla; // no format, no limit
    const int tamanho = Length(pTexto);
    const int ponto = Pos(".", formato);
    if (ponto > 0) {
        if (tamanho < ponto - 1)
            return pTecla;
        if (Pos(",", pTexto) > 0)
            return tamanho >= Length(formato) ? 0 : pTecla;
        return 7;
    }
    return tamanho >= Length(formato) ? 0 : pTecla;
}

void FiltraTeclaNumerica(char32_t& pTecla, QWidget* pControle) {
    std::string formato, texto;
    if (auto* edit = dynamic_cast<TDbEdit*>(pControle)) {
        if (!CampoNumerico(edit->Field()))
            return;
        formato = edit->Field()->DisplayFormat();
        texto = edit->text().toStdString();
    } else if (auto* grade = dynamic_cast<TDbGrid*>(pControle)) {
        if (!CampoNumerico(grade->SelectedField()))
            return;
        formato = grade->SelectedField()->DisplayFormat();
        texto = grade->EditText();
    } else if (auto* mascara = dynamic_cast<TMaskEdit*>(pControle)) {
        // Just the part of the mask before the first semicolon serves as the format; a mask
        // without one is used whole.
        formato = mascara->EditMask().substr(0, mascara->EditMask().find(';'));
        texto = mascara->text().toStdString();
    } else {
        return;
    }
    pTecla = FiltraTeclaNumerica(pTecla, formato, texto);
}

void HabilitaBotaoFechar(QWidget* pForm, bool pHabilita) {
    QWidget* janela = pForm->window();
    // Must be read before the flags change, as the window is hidden by then and would not be shown
    // again.
    const bool visivel = janela->isVisible();
    Qt::WindowFlags f = janela->windowFlags();
    // without hints of its own a window shows every button: the others are named so that only close goes
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    f.setFlag(Qt::WindowCloseButtonHint, pHabilita);
    janela->setWindowFlags(f);
    if (visivel)
        janela->show(); // changing the flags hides a window
}

std::string LocalizaItemCombo(const std::string& pValor, QComboBox* pCombo) {
    std::vector<std::string> itens;
    if (auto* mapeado = dynamic_cast<TMappedComboBox*>(pCombo))
        itens = mapeado->Items().Items();
    else
        for (int i = 0; i < pCombo->count(); ++i)
            itens.push_back(pCombo->itemText(i).toStdString());
    for (const auto& item : itens) {
        // An item without a tab has no value and cannot match, even if its text equals pValor.
        auto tab = item.find('\t');
        if (tab == std::string::npos || item.substr(tab + 1) != pValor)
            continue;
        const std::string limpo = Trim(item);
        return Copy(limpo, 1, Length(limpo) - 2);
    }
    return std::string();
}

std::string RtfParaTexto(const std::string& pRtf, QWidget*) {
    if (Trim(pRtf).empty())
        return pRtf;
    TStringList linhas;
    for (auto& l : RtfToLines(pRtf))
        linhas.Add(std::move(l));
    return linhas.Text();
}

void ExecutaPrograma(const std::string& pArquivo, QWidget*) {
    OpenDocument(pArquivo);
}

void CampoMaiusculo(QLineEdit* pCampo) {
    // textEdited fires for typing but not for setText, so the correction below does not call this
    // handler again, and text set by the program keeps its case.
    QObject::connect(pCampo, &QLineEdit::textEdited, pCampo, [pCampo](const QString& t) {
        if (t != t.toUpper()) {
            // setText sends the cursor to the end, so its place is kept first and put back
            // afterwards.
            const int p = pCampo->cursorPosition();
            pCampo->setText(t.toUpper());
            pCampo->setCursorPosition(p);
        }
    });
}

void MostraTextoRtf(QPlainTextEdit* pCaixa, const std::string& pRtf) {
    QStringList linhas;
    for (const std::string& l : RtfToLines(pRtf))
        linhas << QString::fromStdString(l);
    pCaixa->setPlainText(linhas.join('\n'));
}

std::string TextoRtf(const QPlainTextEdit* pCaixa) {
    const QString texto = pCaixa->toPlainText();
    if (texto.isEmpty())
        return {};
    std::vector<std::string> linhas;
    for (const QString& l : texto.split('\n'))
        linhas.push_back(l.toStdString());
    return LinesToRtf(linhas);
}

void CabeNaTela(QWidget* pJanela) {
    QScreen* tela = pJanela ? pJanela->screen() : nullptr;
    if (!tela)
        return;
    const QRect area = tela->availableGeometry();
    // The screen area has to hold the frame too, while resize() takes the size without it: with
    // 1280 free pixels and 16 of frame, the width is limited to 1264. The minimum size wins over
    // this limit.
    const QSize moldura = pJanela->frameGeometry().size() - pJanela->size();
    const int largura = std::max(pJanela->minimumWidth(), std::min(pJanela->width(), area.width() - moldura.width()));
    const int altura =
        std::max(pJanela->minimumHeight(), std::min(pJanela->height(), area.height() - moldura.height()));
    if (largura != pJanela->width() || altura != pJanela->height())
        pJanela->resize(largura, altura);
    // Read again because the resize above may have changed the frame.
    const QRect g = pJanela->frameGeometry();
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1279, an 800-pixel
    // window may start at 480 at most. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp does not allow; a window too wide then sits at the left edge.
    const int x = std::clamp(g.left(), area.left(), std::max(area.left(), area.right() + 1 - g.width()));
    const int y = std::clamp(g.top(), area.top(), std::max(area.top(), area.bottom() + 1 - g.height()));
    if (x != g.left() || y != g.top())
        pJanela->move(x, y);
}
