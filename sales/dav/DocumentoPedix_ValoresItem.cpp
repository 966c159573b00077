// The DAV document's item values: the calculated fields of the current item and its lot discount.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "shared/base/KVUFuncoes.h"

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

using campos_linha::Escreve;

} // namespace

// Works on the current row of qr_Item and first puts it in edit mode, as both this method and
// AplicaAbatimentoLote write to it. With VLRITE 12, VLRENT 10 and QTDITE 3 the row gets TAXDES 20,
// VLRDES 2, VLRCUS 36, VLRPGT 30 and TOTDES 6.
void TDocumentoPedix::CalculaCalcFields() {
    EscreveLogPedido("CalculaCalcFields", "1");
    TDataSet& item = Dados().qr_Item;
    EnsureEditing(item);
    AplicaAbatimentoLote();
    const double vlrite = Numero(item, "VLRITE"), vlrent = Numero(item, "VLRENT"), qtdite = Numero(item, "QTDITE");
    const double r4ite = ArredondaValor(vlrite, 4), r4ent = ArredondaValor(vlrent, 4);
    // Both prices must be non-zero at four decimals, which also keeps the TAXDES division away
    // from a zero VLRENT.
    const bool diferem = r4ite != 0 && r4ent != 0 && r4ite != r4ent;
    const double vlrdes = vlrite - vlrent;
    const double vlrcus = ArredondaValor(vlrite * qtdite, 2), vlrpgt = ArredondaValor(vlrent * qtdite, 2);
    const std::pair<const char*, double> valores[] = {
        {"TAXDES", diferem ? vlrite / vlrent * 100 - 100 : 0},
        {"VLRDES", vlrdes},
        {"VLRCUS", vlrcus},
        {"VLRPGT", vlrpgt},
        {"TOTDES", vlrcus - vlrpgt},
        {"VLRDES_ACRE", ArredondaValor(vlrdes, 4) >= 0 ? vlrdes : 0},
        {"VLRDES_DESC", ArredondaValor(vlrdes, 4) >= 0 ? 0 : -vlrdes},
    };
    for (auto [campo, valor] : valores) {
        TField& f = item.FieldByName(campo);
        // The read-only mark is lifted only for the write and then put back as found.
        const bool somenteLeitura = f.ReadOnly();
        f.SetReadOnly(false);
        f.SetAsFloat(valor);
        f.SetReadOnly(somenteLeitura);
    }
    EscreveLogPedido("CalculaCalcFields", "2");
}

void TDocumentoPedix::AplicaAbatimentoLote() {
    EscreveLogPedido("AplicaAbatimentoLote", "1");
    TDataSet& itens = Dados().qr_Item;
    const double vlrAba = Numero(itens, "VLRABA"), qtdAnterior = Numero(itens, "OLD_QTDITE");
    // The stored total is brought back to a unit value through the old quantity: VLRABA 10 over
    // OLD_QTDITE 4 gives 2.5.
    const double atual = vlrAba > 0 && qtdAnterior > 0 ? R4(vlrAba / qtdAnterior) : 0;
    const double perAba = Numero(itens, "LOT_PERABA");
    // Without USALOT 'T' or a positive LOT_PERABA the new value is 0, which clears an earlier
    // rebate. LOT_PERABA 5 on VLRENT 60 gives 3.
    const double nova = Texto(itens, "USALOT") == "T" && perAba > 0 ? R4(perAba * Numero(itens, "VLRENT") / 100) : 0;
    if (R4(atual) != R4(nova)) {
        Escreve(itens, "VLRABA", Variant(ArredondaValor(nova * Numero(itens, "QTDITE"), 2)));
        Escreve(itens, "UNI_VLRABA", Variant(nova));
    }
    EscreveLogPedido("AplicaAbatimentoLote", "2");
}
