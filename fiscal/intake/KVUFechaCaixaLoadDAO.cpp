/*
 * Supplies the abstract closing loader's empty constructor, which only descendants can call.
 */
#include "fiscal/intake/KVUFechaCaixaLoadDAO.h"

TFechaCaixaLoadDAO::TFechaCaixaLoadDAO() = default;
