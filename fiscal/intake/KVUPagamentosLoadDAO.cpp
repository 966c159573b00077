/*
 * Supplies the protected constructor for concrete payment loaders; it adds no work.
 */
#include "fiscal/intake/KVUPagamentosLoadDAO.h"

TPagamentosLoadDAO::TPagamentosLoadDAO() = default;
