/*
 * Supplies the abstract formula loader's empty constructor, which only descendants can call.
 */
#include "fiscal/intake/KVUFormulaLoadDAO.h"

TFormulaLoadDAO::TFormulaLoadDAO() = default;
