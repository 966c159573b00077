#pragma once

#include <memory>
#include <vector>

// An owning list of plain records: destroying the list destroys its elements.
template <class T> using TListaObjetos = std::vector<std::unique_ptr<T>>;
