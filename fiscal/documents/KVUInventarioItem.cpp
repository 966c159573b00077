/*
 * Ties an item to its stock count and derives its key; the constructor refuses null or another
 * class before the count's key is read.
 */
#include "fiscal/documents/KVUInventarioItem.h"

#include "fiscal/documents/KVUInventario.h"
#include "shared/base/KVUKorvelException.h"

TInventarioItem::TInventarioItem(int pNumeroItem, TKorvelObject* pInventario) : FInventario(pInventario) {
    if (!dynamic_cast<TInventario*>(pInventario))
        throw TKorvelException("Classe Inválida esperado TInventario");
    SetNumeroItem(pNumeroItem);
}

void TInventarioItem::SetNumeroItem(int pNumeroItem) {
    FNumeroItem = pNumeroItem;
    Chave = FInventario->Chave + std::to_string(pNumeroItem);
}
