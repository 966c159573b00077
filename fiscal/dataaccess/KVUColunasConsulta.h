#pragma once

#include "platform/db/TDbField.h"
#include "platform/db/TDbQuery.h"

#include <string>
#include <string_view>
#include <unordered_map>

// The columns of an open query, found by name once so that every row is read through the same fields.
// Names are looked up in upper case, as the statements write them.
class TColunasConsulta {
public:
    explicit TColunasConsulta(TDbQuery& pQuery);

    TDbQuery& Query() const noexcept { return *FQuery; }
    // nullptr when the query has no such column.
    const TDbField* Busca(std::string_view pNome) const;
    bool Tem(std::string_view pNome) const { return Busca(pNome) != nullptr; }
    // Raises as TDbQuery::FieldByName when the column is missing.
    const TDbField& operator[](std::string_view pNome) const;
    // True while the query keeps the fields this object was made over.
    bool Atual() const;

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    TDbQuery* FQuery;
    int FQuantidade = 0;
    const TDbField* FPrimeiro = nullptr;
    std::unordered_map<std::string, const TDbField*, THash, std::equal_to<>> FCampos;
};

// Readings of a column shared by the DAV loaders.
namespace colunas {

// True when the text begins with "T", "t", "Y" or "y"; NULL is false.
bool Logico(const TDbField& f);
// True only for "T".
inline bool SomenteT(const TDbField& f) {
    return f.Text() == "T" && !f.IsNull();
}
// A whole number kept as text or number; blank or NULL is 0.
int Inteiro(const TDbField& f);

} // namespace colunas
