/*
 * Defines the protected constructor that concrete bonus loaders build upon.
 */
#include "fiscal/intake/KVUBonusLoadDAO.h"

TBonusLoadDAO::TBonusLoadDAO() = default;
