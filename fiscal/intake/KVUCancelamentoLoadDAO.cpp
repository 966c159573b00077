/*
 * Defines the protected constructor that concrete cancellation loaders build upon.
 */
#include "fiscal/intake/KVUCancelamentoLoadDAO.h"

TCancelamentoLoadDAO::TCancelamentoLoadDAO() = default;
