// Taxes of the DAV on the screen: the tax columns' read-only state and the items' tax attributes by state (the engine's
// run is the document's).
#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/AtributosFiscaisItem.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/ColunasImpostos.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/ModeloImpostosPedix.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TabelasModeloImpostos.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUFuncaoBanco.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/tax/KVUImpostos.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using cabecalho::Parametro;

namespace {

using campos_linha::Numero;
using colunas_impostos::ColunasSomenteLeitura;
using colunas_impostos::TImpostosGravaveis;

std::string Texto(TDataSet& d, const char* c) {
    return d.FieldByName(c).AsString();
}

} // namespace

// Fills the "_DEST" tax columns of the item and detail rows for the state in the header's
// EENT_SIGEST. qr_Detalhe is run again for each row with its product, the price table, the branch
// and the plan, and the columns ConjuntoEstadual lists are copied back. The header then gets that
// state's TD_EST row.
void TfrmPedix::AtualizaImpostosDestino() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 1.
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    const std::string filial = EditFilial->Value();
    const std::string uf = Texto(cab, "EENT_SIGEST");
    // Works on one row at a time through the shared qr_Detalhe, so a result must be copied before
    // the next call closes it. The row is put in edit here but not posted by this step.
    auto abreDetalhe = [&](TDataSet& linha, int codmul) {
        detalhe.Close();
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            Parametro(detalhe, c, Texto(linha, c));
        detalhe.ParamByName("CODMUL").SetAsInteger(codmul);
        Parametro(detalhe, "FILPRE", filPre);
        // A blank or non-numeric price table code is sent as 0 instead of raising.
        detalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(codPre, 0));
        Parametro(detalhe, "DCODFIL", filial);
        Parametro(detalhe, "CODFIL", filial);
        Parametro(detalhe, "UFCLIENTE", uf);
        Parametro(detalhe, "FILPGT", Texto(cab, "FILPGT"));
        Parametro(detalhe, "CODPGT", Texto(cab, "CODPGT"));
        detalhe.Open();
        EnsureEditing(linha);
        for (const char* c : ConjuntoEstadual()) {
            // Source and target share the suffixed name, so both datasets must have the "_DEST"
            // field of each listed column.
            const std::string destino = std::string(c) + "_DEST";
            // A row with no result gets nulls; otherwise it would keep the values of the state
            // used before.
            linha.FieldByName(destino).SetValue(detalhe.IsEmpty() ? Variant::Null()
                                                                  : detalhe.FieldByName(destino).Value());
        }
    };
    {
        TControlesDesligados desligados(dm.qr_Item);
        // 2. Item rows, cancelled ones skipped.
        TDataSet& itens = dm.qr_Item;
        // Cancelled items are passed over and keep the values they had.
        if (itens.Active())
            for (itens.First(); !itens.Eof(); itens.Next())
                if (Texto(itens, "FLGEST") != "C")
                    abreDetalhe(itens, itens.FieldByName("CODMUL").AsInteger());
        // 3. Every detail row, with no stock location.
        TDataSet& detalhes = dm.qr_IORXDET;
        if (detalhes.Active())
            for (detalhes.First(); !detalhes.Eof(); detalhes.Next())
                abreDetalhe(detalhes, 0);
        // 4. The delivery state's row into the DEST2_ columns; none leaves them empty.
        TDbDataSet& q = dm.qr_UsoGeral;
        // qr_UsoGeral is also closed first because its SQL text is replaced just below.
        q.Close();
        TSqlAdd sql(&q.Query(), false);
        sql.ClearSQL();
        sql.Add("SELECT PERICM, ICMINT, NORINT, ICMIMP, ESTADO, BASMAR FROM TD_EST WHERE ESTADO = :ESTADO");
        sql.SetParam("ESTADO", uf);
        q.Open();
        EnsureEditing(cab);
        for (const char* c : {"PERICM", "ICMINT", "ICMIMP", "ESTADO", "NORINT", "BASMAR"}) {
            // PERICM of TD_EST lands in DEST2_PERICM, and the others follow the same pattern. A
            // found value is carried as text, while a state with no row writes null.
            TField& f = cab.FieldByName(std::string("DEST2_") + c);
            if (q.IsEmpty())
                f.SetValue(Variant::Null());
            else
                f.SetAsString(q.FieldByName(c).AsString());
        }
    }
}
