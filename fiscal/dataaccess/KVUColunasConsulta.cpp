/*
 * Maps the field names of an open query to its fields, so that row loops need not search by name
 * each time. The pointers belong to the query, and Atual tells whether they still fit it before
 * reuse.
 */
#include "fiscal/dataaccess/KVUColunasConsulta.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

TColunasConsulta::TColunasConsulta(TDbQuery& pQuery) : FQuery(&pQuery), FQuantidade(pQuery.FieldCount()) {
    const int n = FQuantidade;
    if (n > 0)
        FPrimeiro = &pQuery.Fields(0);
    FCampos.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TDbField& f = pQuery.Fields(i);
        FCampos.emplace(UpperCase(f.FieldName()), &f);
    }
}

const TDbField* TColunasConsulta::Busca(std::string_view pNome) const {
    auto it = FCampos.find(pNome);
    return it == FCampos.end() ? nullptr : it->second;
}

const TDbField& TColunasConsulta::operator[](std::string_view pNome) const {
    if (const TDbField* f = Busca(pNome))
        return *f;
    return FQuery->FieldByName(pNome);
}

// The address of the first field stands for the whole set: a different count or address means the
// stored pointers must not be used.
bool TColunasConsulta::Atual() const {
    return FQuery->FieldCount() == FQuantidade && (FQuantidade == 0 || &FQuery->Fields(0) == FPrimeiro);
}

namespace colunas {

bool Logico(const TDbField& f) {
    const std::string_view t = f.Text();
    return !f.IsNull() && !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
}

int Inteiro(const TDbField& f) {
    if (f.IsNull())
        return 0;
    // Numeric columns are cut toward zero, so 2.9 gives 2; other columns go through text, where
    // anything unreadable gives 0.
    switch (f.DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return static_cast<int>(f.AsFloat());
    default:
        return StrToIntDef(Trim(f.Text()), 0);
    }
}

} // namespace colunas
