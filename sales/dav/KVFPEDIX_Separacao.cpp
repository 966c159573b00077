// What the DAV screen and its authorisation dialog ask of the goods separation of a DAV, the cancellation of an
// item's supplier purchases and the refusal of delivery changes after the sale.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFPRINC.h"

namespace {

// The older connection of the main window, which the authorisation dialog uses while the DAV screen is busy.
TDbConnection& ConexaoPrincipal() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("A janela principal não está aberta");
    return menu->DBGeral;
}

} // namespace

bool TfrmPedix::PossuiItensEmAberto(const std::string& NumPed, const std::string& TipPed, const std::string& CodFil) {
    if (IsBlank(NumPed) || IsBlank(TipPed) || IsBlank(CodFil))
        return false;
    TDbQuery UsoGeral(&ConexaoPrincipal());
    UsoGeral.SQL().SetText("SELECT COUNT(*) AS QTD FROM KV_IOR WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED"
                           " AND NUMPED = :NUMPED AND NVL(FLGEST, ' ') NOT IN ('E', 'C')");
    UsoGeral.ParamByName("CODFIL").SetAsString(CodFil);
    UsoGeral.ParamByName("TIPPED").SetAsString(TipPed);
    UsoGeral.ParamByName("NUMPED").SetAsString(FormataNumPed(NumPed));
    UsoGeral.Open();
    return UsoGeral.FieldByName("QTD").AsInteger() > 0;
}

void TfrmPedix::btAlteraEntregaClick() {
    EscreveLogPedido("btAlteraEntregaClick", "1");
    if (QWidget* ativo = Foco())
        ativo->clearFocus();
    ExibeMensagem("Operação não permitida devido ao Requisito VI \r\nItem \"8-Em relação ao DAV, é vedado: b) "
                  "qualquer tipo de alteração após a impressão do Cupom Fiscal a ele correspondente\" do PAF-ECF.",
                  "Aviso", TTipoMensagem::Aviso);
}
