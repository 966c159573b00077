#pragma once

#include "platform/rtl/Exception.h"

#include <memory>
#include <string>
#include <vector>

// An owning list of document records: Add and Insert make the item, Items reads it and SetItems copies
// a given item into the one at that index. Copying the list copies every item.
template <class T> class TACBrBlocoX_Colecao {
public:
    TACBrBlocoX_Colecao() = default;
    TACBrBlocoX_Colecao(const TACBrBlocoX_Colecao& pOutra) { *this = pOutra; }
    TACBrBlocoX_Colecao& operator=(const TACBrBlocoX_Colecao& pOutra) {
        if (this != &pOutra) {
            std::vector<std::unique_ptr<T>> itens;
            itens.reserve(pOutra.FItens.size());
            for (const auto& i : pOutra.FItens)
                itens.push_back(std::make_unique<T>(*i));
            FItens = std::move(itens);
        }
        return *this;
    }
    TACBrBlocoX_Colecao(TACBrBlocoX_Colecao&&) noexcept = default;
    TACBrBlocoX_Colecao& operator=(TACBrBlocoX_Colecao&&) noexcept = default;

    T& Add() { return *FItens.emplace_back(std::make_unique<T>()); }
    T& Insert(int pIndex) {
        if (pIndex < 0 || pIndex > Count())
            throw EListError("Índice fora dos limites da lista (" + std::to_string(pIndex) + ")");
        return **FItens.insert(FItens.begin() + pIndex, std::make_unique<T>());
    }
    T& Items(int pIndex) const { return *FItens.at(Checked(pIndex)); }
    void SetItems(int pIndex, const T& pItem) { *FItens.at(Checked(pIndex)) = pItem; }
    int Count() const { return static_cast<int>(FItens.size()); }
    bool Empty() const { return FItens.empty(); }
    void Clear() { FItens.clear(); }
    void Reserve(int pQuantidade) { FItens.reserve(static_cast<size_t>(pQuantidade)); }

    // Range access to the items, in list order.
    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    size_t Checked(int pIndex) const {
        if (pIndex < 0 || pIndex >= Count())
            throw EListError("Índice fora dos limites da lista (" + std::to_string(pIndex) + ")");
        return static_cast<size_t>(pIndex);
    }
    std::vector<std::unique_ptr<T>> FItens;
};
