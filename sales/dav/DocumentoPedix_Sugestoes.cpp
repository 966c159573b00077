// The DAV's product suggestions: whether an item's product has a suggestion rule, and the suggestion dialog the
// screen shows over the items.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"

// Counts the DAV's items that join to a KV_CXG row by FILMAT and CODMAT; items with FLGEST C do
// not count. A pNumIte of zero or less switches the item condition off and asks about the whole
// DAV. The query reads KV_IOR, so it answers from the table and not from the rows held in qr_Item.
bool TDocumentoPedix::ExisteSugestao(int pNumIte) {
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    if (!itens.Active() || itens.IsEmpty())
        return false;
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText(R"(SELECT COUNT(*) AS QTD FROM KV_IOR IOR
  JOIN KV_CXG CXG ON CXG.FILMAT = IOR.FILMAT AND CXG.CODMAT = IOR.CODMAT
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.FLGEST <> 'C'
   AND (:NUMITE <= 0 OR IOR.NUMITE = :NUMITE))");
    q.ParamByName("CODFIL").SetAsString(campos_linha::Texto(cab, "CODFIL"));
    q.ParamByName("TIPPED").SetAsString(campos_linha::Texto(cab, "TIPPED"));
    q.ParamByName("NUMPED").SetAsString(FormataNumPed(cab.FieldByName("NUMPED").AsString()));
    q.ParamByName("NUMITE").SetAsInteger(pNumIte);
    q.Open();
    const bool existe = q.FieldByName("QTD").AsInteger() > 0;
    q.Close();
    return existe;
}

void TDocumentoPedix::SugereProdutos(int pNumIte) {
    EscreveLogPedido("SugereProdutos", "1");
    // A dialog that returns false leaves SugestaoIncluida as it was, so an earlier inclusion is
    // not forgotten.
    if (Tela().MostraSugestaoProdutos(pNumIte))
        SugestaoIncluida = true;
}
