#pragma once

#include "platform/data/TDataSet.h"

#include <memory>

class TDbConnection;
class TDbQuery;
class TKORVELUpdateSQL;

// The DAV's item row (KV_IOR), mapped once: the columns the statements of the DAV's items, of the bonus DAV's
// items and of the items' services write, the fields their parameters take, and the binding of a saved item's
// rewrite.
namespace linha_item {

// Whose statements over the row.
enum class TGravacao {
    Pedido,  // the DAV's items, on the screen and on the document
    Bonus,   // the bonus DAV's items: no delete, the row's version left as inserted
    Servico, // the items' services, keyed by SERITE too
};

// The insert, modify and delete statements of pGravacao in the update object.
void DefineSQL(TKORVELUpdateSQL& pUp, TGravacao pGravacao);

// The statement of pTipo of the update object over pDb, its parameters bound from the current row of pItens as a
// saved item is written again (the key from the row's values, the server's time, the item's plain-text note):
// the update object's own query, or one of its own in pPropria when the update object works on another
// connection.
TDbQuery& Regravacao(TKORVELUpdateSQL& pUp, TUpdateKind pTipo, TDataSet& pItens, TDbConnection& pDb,
                     std::unique_ptr<TDbQuery>& pPropria);

} // namespace linha_item
