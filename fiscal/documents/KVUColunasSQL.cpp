/*
 * Turns one column value into a typed statement parameter; a NULL still goes out with the type the
 * column's rule chose.
 */
#include "fiscal/documents/KVUColunasSQL.h"

void SetParamColuna(TSqlAdd& pSqlAdd, const std::string& pNome, const TValorColuna& pValor, TNuloColuna pNulo) {
    const bool nulo = pValor.EhNulo();
    const bool anulaZero = nulo || pNulo == TNuloColuna::QuandoZero;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // QuandoZero has no effect on text.
            if constexpr (std::is_same_v<T, std::string>)
                pSqlAdd.SetParam(pNome, nulo ? std::string() : v);
            else
                pSqlAdd.SetParam(pNome, nulo ? T{} : v, anulaZero);
        },
        pValor.Valor());
}
