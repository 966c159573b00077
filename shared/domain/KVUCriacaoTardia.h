#pragma once

#include <memory>

// The object of a lazily created property: made empty on first read, the same one afterwards.
template <class T> T* CriaSeAusente(std::unique_ptr<T>& p) {
    if (!p)
        p = std::make_unique<T>();
    return p.get();
}

template <class T> T* CriaSeAusente(std::shared_ptr<T>& p) {
    if (!p)
        p = std::make_shared<T>();
    return p.get();
}

// A shared pointer that refers to an object without owning it: the caller keeps it alive.
template <class T> std::shared_ptr<T> SemPosse(T* p) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), p);
}
