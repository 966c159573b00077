/*
 * Resolves an origin code to its constant line of view, kind texts and sources by walking a small
 * table from the top, and throws when no line matches.
 */
#include "sales/finance/OrigensLancamento.h"

#include "platform/rtl/Exception.h"

#include <iterator>

namespace {

using enum TFontesLancamento;

constexpr TOrigemLancamento kOrigens[] = {
    {"REC", "TV_RFIN_REC", "Recebimentos", "Recebimentos", Propria},
    {"CCC", "TV_RFIN_CCC", "Conta Corrente", "Conta Corrente", Propria},
    {"CHR", "TV_RFIN_CHR", "Cheques", "Cheques", Propria},
    {"FIN", "TV_RFIN_FIN", "Financeira Gerencial", "Financeira Numeraria", Propria},
    {"PTR", "TV_RFIN_PTR", "Títulos a Receber", "Títulos a Receber", Propria},
    {"COM", "TV_RFIN_COM", "Compras", "Compras", CompraPagamento},
    {"DOP", "TV_RFIN_DOP", "Documentos", "Documentos", Documento},
    {"PAG", "TV_RFIN_PAG", "Pagamentos", "Pagamentos", CompraPagamento},
    {"TEF", "TV_RFIN_TEF", "Cartão", "Cartão", Propria},
};

} // namespace

// The comparison is exact, so "rec" or "REC " finds nothing. The reference points into the static
// table, so callers may keep it.
const TOrigemLancamento& OrigemLancamento(const std::string& pOrigem) {
    for (const TOrigemLancamento& o : kOrigens)
        if (pOrigem == o.Origem)
            return o;
    throw Exception("Origem de lançamento inválida: " + pOrigem);
}
