#pragma once

#include <string>
#include <vector>

class TDataSet;

// The state and federal tax attributes of a product detail row copied into an item row (in edit, its tax columns
// writable): the origin list as it is (IUF_MVAVEN also into MVAVEN), ICMTIP from the destination state's situation
// (else the origin's), the destination set ("_DEST") from the detail's destination columns or, when the product has
// no row for that state, from its origin columns, and the federal list (the columns the detail has).
// The state set of a product, whose destination columns end in "_DEST".
const std::vector<const char*>& ConjuntoEstadual();

void CopiaAtributosFiscais(TDataSet& pItem, TDataSet& pDetalhe, const std::vector<const char*>& pOrigem,
                           const std::vector<const char*>& pFederais);
