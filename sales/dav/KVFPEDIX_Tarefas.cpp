// The print lock the DAV screen follows.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <QComboBox>
#include <QToolButton>

namespace {

// Hands the caller an unopened query of its own on the data module's connection; parameters and
// Open are left to the caller.
std::unique_ptr<TDbQuery> Consulta(const std::string& sql) {
    std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&dmPedix().Conexao());
    q->SQL().SetText(sql);
    return q;
}

} // namespace

// A closed header leaves pEstado as the caller set it, a blank CODFIL empties it, and otherwise
// ORCIMP is read afresh from KV_ORC, empty when the row is absent.
void TfrmPedix::VerificaEstadoImp(std::string& pEstado) {
    EscreveLogPedido("VerificaEstadoImp", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!cab.Active())
        return;
    if (Trim(Campo(cab, "CODFIL")).empty()) {
        pEstado.clear();
        return;
    }
    auto q = Consulta("SELECT ORCIMP FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
    q->ParamByName("CODFIL").SetAsString(Campo(cab, "CODFIL"));
    q->ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
    q->ParamByName("NUMPED").SetAsString(FormataNumPed(Campo(cab, "NUMPED")));
    q->Open();
    pEstado = q->IsEmpty() ? std::string() : q->FieldByName("ORCIMP").AsString();
}

void TfrmPedix::VerificaEstadoImp() {
    EscreveLogPedido("VerificaEstadoImp", "1");
    TdmPedix& dm = dmPedix();
    HabilitaCor(false);
    HabilitaDados(true, true);
    // Off first, so that without an open, filled header the button stays off.
    btnOk->setEnabled(false);
    if (dm.qr_Pedido.Active() && !dm.qr_Pedido.IsEmpty()) {
        std::string estado;
        VerificaEstadoImp(estado);
        // Only T keeps the button off; an empty state, as for a DAV without a row in KV_ORC, turns
        // it on.
        btnOk->setEnabled(estado != "T");
    }
    btnCopia->setEnabled(false);
    cb_TabPre->setEnabled(false);
    gd_Item->AllowInsert = false;
    if (Campo(dm.qr_Pedido, "FLGEST") == "E") {
        btnCopia->setEnabled(false);
        BtnRef->setEnabled(false);
    }
    // What may still change on a printed DAV.
    for (QWidget* w : std::initializer_list<QWidget*>{ed_Codigo, lc_Estoque, DBCHVEND, lc_ambiente, cb_Filres})
        w->setEnabled(true);
    // A closed item set, or one without MONTAR, gives null and is skipped.
    if (TField* montar = dm.qr_Item.Active() ? dm.qr_Item.FindField("MONTAR") : nullptr)
        montar->SetReadOnly(false);
}
