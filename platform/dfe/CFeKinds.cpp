#include "platform/dfe/CFeKinds.h"

#include "platform/dfe/KindCodes.h"

namespace {

constexpr TKindCodes<TpcnCodigoMP, 10> CodigosTpcnCodigoMP{{"01", "02", "03", "04", "05", "10", "11", "12", "13", "99"},
                                                           "TpcnCodigoMP"};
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

namespace {

constexpr TKindCodes<TpcnRegTribISSQN, 7> CodigosTpcnRegTribISSQN{{"1", "2", "3", "4", "5", "6", ""},
                                                                  "TpcnRegTribISSQN"};
static_assert(CodigosTpcnRegTribISSQN.Cobre(TpcnRegTribISSQN::RTISSNenhum));

constexpr TKindCodes<TpcnindRatISSQN, 2> CodigosTpcnindRatISSQN{{"S", "N"}, "TpcnindRatISSQN"};
static_assert(CodigosTpcnindRatISSQN.Cobre(TpcnindRatISSQN::irNao));

constexpr TKindCodes<TpcnindRegra, 2> CodigosTpcnindRegra{{"A", "T"}, "TpcnindRegra"};
static_assert(CodigosTpcnindRegra.Cobre(TpcnindRegra::irTruncamento));

} // namespace

std::string TpcnRegTribISSQNToCodigo(TpcnRegTribISSQN pValor) {
    return CodigosTpcnRegTribISSQN(pValor);
}
std::string TpcnindRatISSQNToCodigo(TpcnindRatISSQN pValor) {
    return CodigosTpcnindRatISSQN(pValor);
}
std::string TpcnindRegraToCodigo(TpcnindRegra pValor) {
    return CodigosTpcnindRegra(pValor);
}
