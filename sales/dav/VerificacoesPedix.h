#pragma once

// Small pieces shared by the DAV screen's pre-save checks.
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvfautor.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <QTabWidget>
#include <QWidget>

#include <string>

namespace verificacoes_pedix {

inline double R2(double v) {
    return ArredondaValor(v, 2);
}

inline double R4(double v) {
    return ArredondaValor(v, 4);
}

inline TfrmAutorizacao& Autorizacao() {
    return JanelaPesquisa<TfrmAutorizacao>("TfrmAutorizacao");
}

[[noreturn]] inline void Recusa(const std::string& pMensagem) {
    throw TKorvelException(pMensagem);
}

// The page of its page control brought forward.
inline void MostraPagina(QTabWidget* pPaginas, QWidget* pPagina) {
    if (pPaginas && pPagina && pPaginas->indexOf(pPagina) >= 0)
        pPaginas->setCurrentWidget(pPagina);
}

inline void Foca(QWidget* pControle) {
    if (pControle && pControle->isEnabled() && pControle->isVisible())
        pControle->setFocus();
}

} // namespace verificacoes_pedix
