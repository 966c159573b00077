// The DAV document's tint manufacturings: the rows of KV_BSC linked to the DAV's items.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "sales/dav/KVDPEDIX.h"

#include <functional>
#include <string>

namespace {

// A statement on the general-purpose query with its values bound; the query is closed afterwards.
void Executa(TDbDataSet& q, const std::string& pSql, const std::function<void(TDbDataSet&)>& pParametros) {
    q.Close();
    q.SQL().SetText(pSql);
    pParametros(q);
    q.ExecSQL();
}

} // namespace

void TDocumentoPedix::CancelaTinta(const std::string& CodFil, int Id, const std::string& FlgOri) {
    EscreveLogPedido("CancelaTinta", "1");
    Executa(Dados().qr_UsoGeral,
            "UPDATE KV_BSC SET FLGEST = 'C' WHERE CODFIL = :CODFIL AND ID = :ID AND FLGORI = :FLGORI",
            [&](TDbDataSet& q) {
                q.ParamByName("CODFIL").SetAsString(CodFil);
                q.ParamByName("ID").SetAsInteger(Id);
                q.ParamByName("FLGORI").SetAsString(FlgOri);
            });
}
