#pragma once

#include <functional>
#include <vector>

class QToolBar;
class QWidget;

// Toolbar and menu items governed by the user's permission flags: an item's tag is its permission number
// (flag n - 1); a tag of 0 or less, or beyond the flags, leaves the item alone.

// Shows or hides each governed toolbar item by its flag.
void AplicaPermissoesBarra(QToolBar& pBarra, const std::vector<bool>& pPermissoes);
// Enables or disables the governed items of a menu (or menu bar); items that are not governed are searched
// for governed sub-items.
void AplicaPermissoesMenu(QWidget& pMenu, const std::vector<bool>& pPermissoes);
// Calls the toolbar's close handler when every item of it is hidden.
void FechaBarraVazia(QToolBar& pBarra, const std::function<void()>& pFecha);
