/*
 * Supplies the protected constructor for concrete third-party receipt loaders; it adds no work.
 */
#include "fiscal/intake/KVURecebimentoDeTerceiroLoadDAO.h"

TRecebimentoDeTerceiroLoadDAO::TRecebimentoDeTerceiroLoadDAO() = default;
