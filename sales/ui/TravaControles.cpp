#include "sales/ui/TravaControles.h"

#include "platform/ui/Controls.h"
#include "platform/ui/TRecordView.h"
#include "shared/base/KVUFuncoes.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kSlots = 15;
constexpr int kTamanhoNome = 30;

// Slots 1 to 15; index 0 unused. A slot is free while its name is empty.
struct TTravas {
    std::array<std::string, kSlots + 1> containers;
    std::array<QPointer<QWidget>, kSlots + 1> objetos;              // the locked container, gone with its form
    std::array<std::vector<std::string>, kSlots + 1> desabilitados; // names padded to 30
    int atual = 0;
};

TTravas& Travas() {
    static TTravas travas;
    return travas;
}

// Qt's enabled state also follows the parents; the lock works on each control's own state.
bool HabilitadoProprio(const QWidget* w) {
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

std::string NomePreenchido(const QWidget* w) {
    return PreencheEsquerda(ControlName(w), U' ', kTamanhoNome);
}

bool NaLista(const std::vector<std::string>& lista, const std::string& nome) {
    return std::find(lista.begin(), lista.end(), nome) != lista.end();
}

bool EmPainelRegistro(const QWidget* w, const QWidget* ate) {
    for (const QWidget* p = w->parentWidget(); p && p != ate->parentWidget(); p = p->parentWidget())
        if (dynamic_cast<const TRecordViewPanel*>(p))
            return true;
    return false;
}

int ProcuraSlot(const std::string& nome) {
    // a form closed while locked gives its slots up: another form of the same names locks afresh
    TTravas& t = Travas();
    for (int i = 1; i <= kSlots; ++i)
        if (!t.containers[i].empty() && t.objetos[i].isNull()) {
            t.containers[i].clear();
            t.desabilitados[i].clear();
        }
    for (int i = 1; i <= kSlots; ++i)
        if (Travas().containers[i] == nome)
            return i;
    return 0;
}

int SlotLivre() {
    return ProcuraSlot(std::string());
}

void Percorre(QWidget* c, QWidget* raiz, bool trava, int slot) {
    TTravas& t = Travas();
    for (QWidget* filho : ChildControls(c)) {
        if (ControlName(filho).empty() && !IsNotebookPage(filho) && !EmPainelRegistro(filho, raiz))
            continue;
        const bool contem = ContainsControls(filho);
        if (!contem || IsCompositeDataControl(filho)) {
            const std::string nome = NomePreenchido(filho);
            if (trava) {
                if (HabilitadoProprio(filho))
                    filho->setEnabled(false);
                else
                    t.desabilitados[slot].push_back(nome);
            } else if (!NaLista(t.desabilitados[slot], nome)) {
                filho->setEnabled(true);
            }
        }
        if (contem)
            Percorre(filho, raiz, trava, slot);
    }
}

} // namespace

void TravaControles(QWidget* pContainer, int pHabilita) {
    if (!pContainer)
        return;
    const std::string nome = ControlName(pContainer);
    if (nome.empty())
        return; // a container is known by its name only
    TTravas& t = Travas();
    const bool trava = pHabilita == 0;
    int slot = ProcuraSlot(nome);
    if (trava == (slot != 0))
        return; // locked already, or not locked
    if (slot == 0) {
        slot = SlotLivre();
        if (slot == 0) {
            // slots of containers that are not on this form are given up
            QWidget* form = FormOf(pContainer);
            for (int i = 1; i <= kSlots; ++i)
                if (!FindControl(form, t.containers[i])) {
                    t.containers[i].clear();
                    t.desabilitados[i].clear();
                }
            slot = SlotLivre();
        }
        if (slot == 0)
            return; // fifteen containers of this form are locked: this one is left as it is
    }
    t.containers[slot] = nome;
    t.objetos[slot] = pContainer;
    t.atual = slot;
    if (trava)
        t.desabilitados[slot].clear();
    else
        pContainer->setEnabled(true);
    Percorre(pContainer, pContainer, trava, slot);
    if (!trava) {
        t.containers[slot].clear();
        t.desabilitados[slot].clear();
    }
}
