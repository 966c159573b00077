/*
 * Defines the protected constructor that concrete current-account loaders build upon.
 */
#include "fiscal/intake/KVUContaCorrenteLoadDAO.h"

TContaCorrenteLoadDAO::TContaCorrenteLoadDAO() = default;
