#pragma once

// Small pieces shared by the DAV screen's pre-save checks.
#include "sales/dav/CamposLinha.h"
#include "sales/dav/Recusa.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvfautor.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <QTabWidget>
#include <QWidget>

#include <string>

namespace verificacoes_pedix {

using campos_linha::R2;
using campos_linha::R4;

inline TfrmAutorizacao& Autorizacao() {
    return JanelaPesquisa<TfrmAutorizacao>("TfrmAutorizacao");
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
