/*
 * Defines the defaulted constructor through which descendants build this abstract loader.
 */
#include "fiscal/intake/KVUSolicitaCreditoLoadDAO.h"

TSolicitaCreditoLoadDAO::TSolicitaCreditoLoadDAO() = default;
