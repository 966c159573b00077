/*
 * Supplies the protected constructor for concrete pending-item loaders; it adds no work.
 */
#include "fiscal/intake/KVUPendenciasLoadDAO.h"

TPendenciasLoadDAO::TPendenciasLoadDAO() = default;
