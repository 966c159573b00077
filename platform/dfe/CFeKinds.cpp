/*
 * Turns the payment and tax-regime kinds into their layout codes through compile-time tables;
 * codes stand in enumerator order, so both lists must change together.
 */
#include "platform/dfe/CFeKinds.h"

#include "platform/dfe/KindCodes.h"

namespace {

constexpr TKindCodes<TpcnCodigoMP, 10> CodigosTpcnCodigoMP{{"01", "02", "03", "04", "05", "10", "11", "12", "13", "99"},
                                                           "TpcnCodigoMP"};
// Checks the last enumerator, so one appended after it needs this line moved on.
static_assert(CodigosTpcnCodigoMP.Cobre(TpcnCodigoMP::mpOutros));

constexpr TKindCodes<TpcnRegTrib, 2> CodigosTpcnRegTrib{{"1", "3"}, "TpcnRegTrib"};
static_assert(CodigosTpcnRegTrib.Cobre(TpcnRegTrib::RTRegimeNormal));

} // namespace

std::string TpcnCodigoMPToCodigo(TpcnCodigoMP pValor) {
    return CodigosTpcnCodigoMP(pValor);
}
std::string TpcnRegTribToCodigo(TpcnRegTrib pValor) {
    return CodigosTpcnRegTrib(pValor);
}
