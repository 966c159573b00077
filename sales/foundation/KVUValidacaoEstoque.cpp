/*
 * Stores stock-check items in a list that takes ownership of them and finds them again by key.
 */
#include "sales/foundation/KVUValidacaoEstoque.h"

TValidacaoEstoque::TValidacaoEstoque(const std::string& pChave) : TKorvelObject(pChave) {}

void TValidacaoEstoqueList::Adiciona(std::unique_ptr<TValidacaoEstoque> pItem, const std::string& pChave) {
    Add(std::move(pItem), pChave);
}

TValidacaoEstoque* TValidacaoEstoqueList::Localiza(const std::string& pChave) const {
    return GetPelaChave(pChave);
}
