/*
 * Gives the look-up dialogs their common helpers for criteria, search patterns and row marks. The
 * marks live in the VIRTUAL column of a dataset: the three bulk actions go through MarcaLinhas,
 * which walks the rows and calls Marca on each, and TBarraMarcacao ties those actions to its
 * buttons.
 */
#include "sales/dialogs/PadraoPesquisa.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"

#include <QDialog>
#include <QToolButton>

void HabilitaCriterio(QWidget* pCampo, bool pHabilita) {
    pCampo->setEnabled(pHabilita);
    SetControlColor(pCampo, pHabilita ? clInfoBk : clBtnFace);
}

std::string PadraoIniciaCom(const std::string& pValor) {
    return pValor + "%";
}

std::string PadraoContem(const std::string& pValor) {
    return "%" + pValor + "%";
}

// Trims before padding, so " 42 " becomes four blanks and "42".
std::string CodigoParceiro(const std::string& pCodigo) {
    return PadLeft(Trim(pCodigo), 6);
}

void TiraFoco(QWidget* pForm) {
    if (QWidget* w = pForm->focusWidget())
        w->clearFocus();
}

bool Marcado(TDataSet& pDados) {
    return pDados.FieldByName("VIRTUAL").AsString() == "T";
}

// The field may be read-only to the user, so the flag is lifted for the write and put back before
// the row is posted.
void Marca(TDataSet& pDados, bool pMarcado) {
    EnsureEditing(pDados);
    TField& f = pDados.FieldByName("VIRTUAL");
    const bool somenteLeitura = f.ReadOnly();
    f.SetReadOnly(false);
    f.SetAsString(pMarcado ? "T" : "F");
    f.SetReadOnly(somenteLeitura);
    pDados.Post();
}

namespace {

// pNovaMarca receives the present mark of a row and returns the new one; with marks T, F, F the
// inversion leaves F, T, T. A closed or empty dataset is left alone. A pending edit is posted
// before the walk moves off its row, and the current row and the controls are restored even when a
// row fails.
void MarcaLinhas(TDataSet& pDados, const std::function<bool(bool)>& pNovaMarca) {
    if (!pDados.Active() || pDados.IsEmpty())
        return;
    if (IsEditing(pDados))
        pDados.Post();
    const int atual = pDados.RecNo();
    pDados.DisableControls();
    try {
        for (pDados.First(); !pDados.Eof(); pDados.Next())
            Marca(pDados, pNovaMarca(Marcado(pDados)));
        pDados.SetRecNo(atual);
    } catch (...) {
        pDados.SetRecNo(atual);
        pDados.EnableControls();
        throw;
    }
    pDados.EnableControls();
}

} // namespace

void MarcaTodos(TDataSet& pDados) {
    MarcaLinhas(pDados, [](bool) { return true; });
}

void DesmarcaTodos(TDataSet& pDados) {
    MarcaLinhas(pDados, [](bool) { return false; });
}

void InverteSelecao(TDataSet& pDados) {
    MarcaLinhas(pDados, [](bool m) { return !m; });
}

TBarraMarcacao::TBarraMarcacao(QWidget* pPai, std::function<TDataSet*()> pDados, const std::string& pDicaInverte,
                               const std::string& pDicaMarca, const std::string& pDicaDesmarca)
    : QToolBar(pPai) {
    auto botao = [this, pDados](const char* pNome, const char* pTexto, const std::string& pDica,
                                void (*pAcao)(TDataSet&)) {
        auto* b = new QToolButton(this);
        b->setObjectName(pNome);
        b->setText(QString::fromUtf8(pTexto));
        b->setToolTip(QString::fromStdString(pDica));
        addWidget(b);
        // The dataset is asked for at each click, so it may change or be missing when the bar is
        // built. With none, the action is skipped but OnMarcacao still runs.
        QObject::connect(b, &QToolButton::clicked, this, [this, pDados, pAcao] {
            if (TDataSet* d = pDados())
                pAcao(*d);
            if (OnMarcacao)
                OnMarcacao();
        });
        return b;
    };
    bt_InvSelecao = botao("bt_InvSelecao", "Inverte", pDicaInverte, &InverteSelecao);
    bt_MarcaTodos = botao("bt_MarcaTodos", "Todos", pDicaMarca, &MarcaTodos);
    bt_DesmarcaTodos = botao("bt_DesmarcaTodos", "Nenhum", pDicaDesmarca, &DesmarcaTodos);
}

int ExibeDialogo(QDialog& pDialogo) {
    return ShowModalDialog(pDialogo);
}
