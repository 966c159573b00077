/*
 * Gives descendants a constructor that starts no loading of its own.
 */
#include "fiscal/intake/KVUDevolucaoLoadDAO.h"

TDevolucaoLoadDAO::TDevolucaoLoadDAO() = default;
