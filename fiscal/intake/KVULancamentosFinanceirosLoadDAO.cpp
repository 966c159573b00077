/*
 * Supplies the abstract postings loader's empty constructor, which only descendants can call.
 */
#include "fiscal/intake/KVULancamentosFinanceirosLoadDAO.h"

TLancamentosFinanceirosLoadDAO::TLancamentosFinanceirosLoadDAO() = default;
