/*
 * Defines the defaulted constructor through which descendants build this abstract loader.
 */
#include "fiscal/intake/KVUReducaoZLoadDAO.h"

TReducaoZLoadDAO::TReducaoZLoadDAO() = default;
