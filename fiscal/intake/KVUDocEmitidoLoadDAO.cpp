/*
 * Keeps the transaction pointer for descendants and reads nothing from it.
 */
#include "fiscal/intake/KVUDocEmitidoLoadDAO.h"

TDocEmitidoLoadDAO::TDocEmitidoLoadDAO(TTransacao* pTransacao) : FTransacao(pTransacao) {}
