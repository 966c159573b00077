#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Bases of the register records of the PAF-ECF files.

// Establishment header of a block.
class TRegistroX1 {
public:
    std::string UF; // only for the state-registration check
    std::string CNPJ;
    std::string IE;
    std::string IM;
    std::string RAZAOSOCIAL;
    bool InclusaoExclusao = false; // rows were added to or removed from the signed tables behind the block
};

// Identification of the program.
class TRegistroX3 {
public:
    std::string LAUDO;
    std::string NOME;
    std::string VERSAO;
};

// Block trailer: count of the detail lines.
class TRegistroX9 {
public:
    int32_t TOT_REG = 0;
};

// Owning list of records; setting an item frees the record it replaces.
template <class T> class TRegistroList {
public:
    T& New() {
        FItens.push_back(std::make_unique<T>());
        return *FItens.back();
    }
    T& Items(int Index) const { return *FItens.at(static_cast<size_t>(Index)); }
    void SetItems(int Index, std::unique_ptr<T> Value) { FItens.at(static_cast<size_t>(Index)) = std::move(Value); }
    int Count() const { return static_cast<int>(FItens.size()); }
    void Clear() { FItens.clear(); }

    // Sorts in place by a key built once per record; records with equal keys end in no defined order.
    template <class K, class Less> void SortByKey(K (*Chave)(const T&), Less Menor) {
        std::vector<std::pair<K, std::unique_ptr<T>>> itens;
        itens.reserve(FItens.size());
        for (auto& r : FItens) {
            K chave = Chave(*r);
            itens.emplace_back(std::move(chave), std::move(r));
        }
        std::sort(itens.begin(), itens.end(), [&](const auto& a, const auto& b) { return Menor(a.first, b.first); });
        for (size_t i = 0; i < itens.size(); ++i)
            FItens[i] = std::move(itens[i].second);
    }

    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<std::unique_ptr<T>> FItens;
};
