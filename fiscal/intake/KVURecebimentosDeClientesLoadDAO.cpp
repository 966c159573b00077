/*
 * Defines the defaulted constructor through which descendants build this abstract loader.
 */
#include "fiscal/intake/KVURecebimentosDeClientesLoadDAO.h"

TRecebimentosDeClientesLoadDAO::TRecebimentosDeClientesLoadDAO() = default;
