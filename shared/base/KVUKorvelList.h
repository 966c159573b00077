#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// How a keyed list finds its elements: a linear scan of each element's own key, or (the
// sales program's older list) a sorted index of the keys given when adding.
enum class TKorvelListIndex { Linear, Sorted };

// Owning list of domain records found by key.
template <class T = TKorvelObject> class TKorvelList {
public:
    explicit TKorvelList(TKorvelListIndex index = TKorvelListIndex::Linear) : index_(index) {}
    virtual ~TKorvelList() = default;
    TKorvelList(const TKorvelList&) = delete;
    TKorvelList& operator=(const TKorvelList&) = delete;
    TKorvelList(TKorvelList&&) = default;
    TKorvelList& operator=(TKorvelList&&) = default;

    int Count() const { return static_cast<int>(items_.size()); }
    T* operator[](int i) const { return items_.at(static_cast<size_t>(i)).get(); }
    T* Items(int i) const { return (*this)[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Appends and returns the index. The linear list ignores `chave` and looks up each element's
    // own key; the sorted list indexes the element under `chave` when given, else under its key.
    int Add(std::unique_ptr<T> obj, const Variant& chave = Variant()) {
        T* raw = obj.get();
        items_.push_back(std::move(obj));
        if (index_ == TKorvelListIndex::Sorted && raw) {
            std::string key = chave.IsClear() ? raw->Chave : chave.AsString();
            sorted_.emplace(std::move(key), raw);
        }
        return Count() - 1;
    }

    bool Exists(const Variant& pChave) const { return GetPelaChave(pChave) != nullptr; }

    // First element (in the order added) with the key, or nullptr.
    T* GetPelaChave(const Variant& pChave) const {
        if (index_ == TKorvelListIndex::Sorted) {
            if (pChave.IsNull())
                return nullptr;
            auto it = sorted_.find(pChave.AsString());
            return it == sorted_.end() ? nullptr : it->second;
        }
        for (const auto& item : items_)
            if (item && Variant(item->Chave) == pChave)
                return item.get();
        return nullptr;
    }

    void Delete(int i) {
        T* raw = (*this)[i];
        Unindex(raw);
        items_.erase(items_.begin() + i);
    }

    // Removes the element from the list without freeing it.
    std::unique_ptr<T> Extract(int i) {
        T* raw = (*this)[i];
        Unindex(raw);
        std::unique_ptr<T> out = std::move(items_[static_cast<size_t>(i)]);
        items_.erase(items_.begin() + i);
        return out;
    }

    void Clear() {
        sorted_.clear();
        items_.clear();
        position_ = 0;
    }

    // Cursor of the sorted list.
    void First() { position_ = 0; }
    void Next() { ++position_; }
    bool Eof() const { return position_ >= Count(); }
    T* Current() const { return Eof() ? nullptr : (*this)[position_]; }

private:
    void Unindex(T* raw) {
        for (auto it = sorted_.begin(); it != sorted_.end();) {
            if (it->second == raw)
                it = sorted_.erase(it);
            else
                ++it;
        }
    }

    TKorvelListIndex index_;
    std::vector<std::unique_ptr<T>> items_;
    std::multimap<std::string, T*> sorted_;
    int position_ = 0;
};

namespace vendalo {

// The sales program's keyed list: a sorted index beside the elements and a cursor.
template <class T = TKorvelObject> class TKorvelList : public ::TKorvelList<T> {
public:
    TKorvelList() : ::TKorvelList<T>(TKorvelListIndex::Sorted) {}
};

} // namespace vendalo
