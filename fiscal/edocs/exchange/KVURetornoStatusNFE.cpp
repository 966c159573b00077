#include "fiscal/edocs/exchange/KVURetornoStatusNFE.h"

#include "platform/rtl/Format.h"

int TRetornoStatusNFE::GetCodigoSEFAZ() const {
    int codigo = 0;
    return TryStrToInt(XMotivo.substr(0, 3), codigo) ? codigo : 0;
}
