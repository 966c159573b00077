/*
 * Defines the defaulted constructor through which descendants build this abstract loader.
 */
#include "fiscal/intake/KVUTransacaoLoadDAO.h"

TTransacaoLoadDAO::TTransacaoLoadDAO() = default;
