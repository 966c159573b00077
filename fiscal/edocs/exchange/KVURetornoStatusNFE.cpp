#include "fiscal/edocs/exchange/KVURetornoStatusNFE.h"

#include "platform/rtl/Format.h"

int TRetornoStatusNFE::GetCodigoSEFAZ() const {
    // a negative code is no SEFAZ code: the answer is malformed
    int codigo = 0;
    return TryStrToInt(XMotivo.substr(0, 3), codigo) && codigo >= 0 && codigo <= 999 ? codigo : 0;
}
