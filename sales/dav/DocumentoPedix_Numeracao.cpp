// The DAV document's number: a new DAV takes the next number of its type's counter at its first item.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUNovoCodigo.h"
#include "shared/base/KVUFuncoes.h"

#include <string>

// Works only while the header is being inserted, so a header already stored keeps its number when
// this is called again.
void TDocumentoPedix::PreencheNumPed() {
    EscreveLogPedido("PreencheNumPed", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    if (cab.State() != dsInsert)
        return;
    // 1.
    const std::string tipo = Copy(Campo(cab, "TIPPED"), 1, 1);
    // Only the first character of TIPPED counts: "O", "P" and "S" pick a counter. Any other one,
    // or a blank type, throws before a number is taken.
    const char* contador = tipo == "O" ? "ORC" : tipo == "P" ? "PRE" : tipo == "S" ? "DOS" : nullptr;
    if (!contador)
        throw Exception("Tipo de DAV inválido: " + tipo);
    // 2.
    const double numero = NovoCodigoUni(false, contador, "DAV/Pré-Venda", U'0', &dmGeral().Db, "KV_ORC", true, 8,
                                        FilialPedido, "NUMPED", "CODFIL", dm.qr_Pedido);
    // 3.
    if (numero > 0) {
        // Reached only with a number above 0; otherwise number, branch and date stay unwritten. An
        // empty branch is stored as null rather than as empty text.
        if (FilialPedido.empty())
            cab.FieldByName("CODFIL").Clear();
        else
            cab.FieldByName("CODFIL").SetAsString(FilialPedido);
        cab.FieldByName("NUMPED").SetAsString(FormataNumPed(FloatToStr(numero)));
        cab.FieldByName("PED_EM").SetAsDateTime(ObtemDataHoraServidor(dmGeral().Db));
        Tela().MostraNumeroPedido(FloatToStr(numero));
        // the new header's tax configuration of its branch
        AbreQueryConfigImpostos();
    }
    EscreveLogPedido("PreencheNumPed", "2");
}
