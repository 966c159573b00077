/*
 * Applies permission flags to Qt actions by their tag: toolbar actions are hidden, menu actions
 * are disabled, and a toolbar with nothing visible is closed.
 */
#include "sales/foundation/KVUPermissoes.h"

#include "platform/ui/Controls.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

// The flag of the item's permission; -1 when the item is not governed.
int Permissao(const QAction& pItem, const std::vector<bool>& pPermissoes) {
    const int n = Tag(&pItem);
    if (n < 1 || n > static_cast<int>(pPermissoes.size()))
        return -1;
    // Tags count from 1 and flags from 0, so tag 3 reads pPermissoes[2].
    return pPermissoes[n - 1] ? 1 : 0;
}

} // namespace

void AplicaPermissoesBarra(QToolBar& pBarra, const std::vector<bool>& pPermissoes) {
    for (QAction* item : pBarra.actions())
        if (const int p = Permissao(*item, pPermissoes); p >= 0)
            item->setVisible(p == 1);
}

void AplicaPermissoesMenu(QWidget& pMenu, const std::vector<bool>& pPermissoes) {
    for (QAction* item : pMenu.actions()) {
        // A governed item is not searched further; its flag stands for its whole submenu.
        if (const int p = Permissao(*item, pPermissoes); p >= 0)
            item->setEnabled(p == 1);
        else if (item->menu())
            AplicaPermissoesMenu(*item->menu(), pPermissoes);
    }
}

void FechaBarraVazia(QToolBar& pBarra, const std::function<void()>& pFecha) {
    const QList<QAction*> itens = pBarra.actions();
    int ocultos = 0;
    for (const QAction* item : itens)
        if (!item->isVisible())
            ++ocultos;
    // A toolbar without items also qualifies (0 == 0); an empty pFecha is skipped.
    if (ocultos == itens.size() && pFecha)
        pFecha();
}
