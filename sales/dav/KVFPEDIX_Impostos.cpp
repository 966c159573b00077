// Taxes of the DAV on the screen: the tax columns' read-only state, the tax configuration of a new DAV's header,
// and the items' tax attributes by state (the engine's run is the document's).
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

void TfrmPedix::AbreQueryConfigImpostos() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    TSqlAdd sql(&q.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT FIL.UFLOJA, FIL.BASICM_MAJ, FIL.RED_CF, EST.PERICM, EST.ICMINT, EST.ICMIMP, EST.ESTADO,");
    sql.Add("       EST.NORINT, EST.BASMAR, CFG.TRANSPICM AS CFG_TRANSPICM,");
    sql.Add("       CAST(CFG.VC_FILCLI || CFG.VC_CODCLI AS VARCHAR(9)) AS CFG_CHAVEPARCEIRO,");
    sql.Add("       FIL.SUBSTITUTA, FIL.DESIPI AS DFIL_DESIPI,");
    sql.Add("       NAT.TRIBUT AS DNAT_TRIBUT, NAT.SERVIN AS DNAT_SERVIN, NAT.TIPNAT AS DNAT_TIPNAT,");
    sql.Add("       NAT.CSTNOR AS DNAT_CSTNOR, NAT.CST_ST AS DNAT_CST_ST, NAT.NATDEN AS DNAT_NATDEN,");
    sql.Add("       NAT.NATFOR AS DNAT_NATFOR, NAT.FINANC AS DNAT_FINANC, NAT.CONLOC AS DNAT_CONLOC,");
    sql.Add("       NVL(FIL.PEROPE, 0) AS PEROPE, NVL(FIL.PEROPEFIX, 0) AS PEROPEFIX,");
    sql.Add("       CAST(CASE WHEN FIL.REGTRI = 'S' THEN 'S' WHEN FIL.TIPLUC = 'R' THEN 'R' ELSE 'P' END AS CHAR(1))");
    sql.Add("            AS DFIL_REGTRILUC,");
    sql.Add("       USU.PERCOM AS VEND_PERCOM, CFG.PERPARICM AS CFG_PERPARICM, CFG.PERIPITRA AS CFG_PERIPITRA,");
    sql.Add("       CFG.PERIPIATA AS CFG_PERIPIATA, CFG.CLIREVSEMIE AS CFG_CLIREVSEMIE,");
    sql.Add("       CFG.CKPACONSFI AS CFG_CKPACONSFI, FIL.TRISIM AS DFIL_TRISIM, FIL.REGESP AS DFIL_REGESP,");
    sql.Add("       FIL.PERCRE AS DFIL_PERCRE, FIL.VENPIS AS DFIL_VENPIS, FIL.VENCOF AS DFIL_VENCOF,");
    sql.Add("       FIL.ALISIM_ICMS AS DFIL_ALISIM_ICMS, FIL.OBS_DES_ST AS DFIL_OBS_DES_ST,");
    sql.Add("       FIL.TIPCOM AS DFIL_TIPCOM, FIL.DESIPITRA AS DFIL_DESIPITRA");
    sql.Add("  FROM TD_FIL FIL");
    sql.Add("  LEFT JOIN TD_EST EST ON EST.ESTADO = FIL.UFLOJA");
    sql.Add("  LEFT JOIN KV_USU USU ON USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU");
    sql.Add(" CROSS JOIN KV_CFG CFG");
    sql.Add("  LEFT JOIN TD_NAT NAT ON NAT.CODTAB = CFG.NATVEN");
    sql.Add(" WHERE FIL.CODFIL = :CODFIL");
    sql.SetParam("FILUSU", Sessao().UsuarioFilial);
    sql.SetParam("CODUSU", Sessao().UsuarioCodigo);
    sql.SetParam("CODFIL", Texto(cab, "CODFIL"));
    q.Open();
    EnsureEditing(cab);
    auto comoTexto = [&](const char* destino, const char* origem) {
        cab.FieldByName(destino).SetAsString(q.FieldByName(origem).AsString());
    };
    auto comoReal = [&](const char* destino, const char* origem) {
        cab.FieldByName(destino).SetAsFloat(q.FieldByName(origem).AsFloat());
    };
    auto comoLogico = [&](const char* destino, const char* origem) {
        const std::string t = q.FieldByName(origem).AsString();
        GravaLogico(cab.FieldByName(destino), !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'S'));
    };
    comoTexto("DFIL_BASICM_MAJ", "BASICM_MAJ");
    comoTexto("DFIL_RED_CF", "RED_CF");
    comoTexto("DFIL_UFLOJA", "UFLOJA");
    comoLogico("DFIL_SUBSTITUTA", "SUBSTITUTA");
    comoTexto("DEST_PERICM", "PERICM");
    comoTexto("DEST_ICMINT", "ICMINT");
    comoTexto("DEST_ICMIMP", "ICMIMP");
    comoTexto("DEST_ESTADO", "ESTADO");
    comoTexto("DEST_NORINT", "NORINT");
    comoTexto("DEST_BASMAR", "BASMAR");
    for (const char* c :
         {"DFIL_TRISIM", "DFIL_PERCRE", "DFIL_OBS_DES_ST", "DFIL_TIPCOM",       "DFIL_DESIPITRA",  "DNAT_TRIBUT",
          "DNAT_SERVIN", "DNAT_TIPNAT", "DNAT_CSTNOR",     "DNAT_CST_ST",       "DNAT_NATDEN",     "DNAT_NATFOR",
          "DNAT_FINANC", "DNAT_CONLOC", "CFG_TRANSPICM",   "CFG_CHAVEPARCEIRO", "CFG_CLIREVSEMIE", "CFG_CKPACONSFI",
          "PEROPE",      "PEROPEFIX",   "DFIL_REGTRILUC"})
        comoTexto(c, c);
    cab.FieldByName("DFIL_REGESP").SetAsInteger(q.FieldByName("DFIL_REGESP").AsInteger());
    for (const char* c : {"DFIL_VENPIS", "DFIL_VENCOF", "DFIL_ALISIM_ICMS", "CFG_PERPARICM", "CFG_PERIPITRA",
                          "CFG_PERIPIATA", "VEND_PERCOM"})
        comoReal(c, c);
    comoLogico("DFIL_DESIPI", "DFIL_DESIPI");
}

void TfrmPedix::AtualizaImpostosDestino() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 1.
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    const std::string filial = EditFilial->Value();
    const std::string uf = Texto(cab, "EENT_SIGEST");
    auto abreDetalhe = [&](TDataSet& linha, int codmul) {
        detalhe.Close();
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            Parametro(detalhe, c, Texto(linha, c));
        detalhe.ParamByName("CODMUL").SetAsInteger(codmul);
        Parametro(detalhe, "FILPRE", filPre);
        detalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(codPre, 0));
        Parametro(detalhe, "DCODFIL", filial);
        Parametro(detalhe, "CODFIL", filial);
        Parametro(detalhe, "UFCLIENTE", uf);
        Parametro(detalhe, "FILPGT", Texto(cab, "FILPGT"));
        Parametro(detalhe, "CODPGT", Texto(cab, "CODPGT"));
        detalhe.Open();
        EnsureEditing(linha);
        for (const char* c : ConjuntoEstadual()) {
            const std::string destino = std::string(c) + "_DEST";
            linha.FieldByName(destino).SetValue(detalhe.IsEmpty() ? Variant::Null()
                                                                  : detalhe.FieldByName(destino).Value());
        }
    };
    {
        TControlesDesligados desligados(dm.qr_Item);
        // 2. Item rows, cancelled ones skipped.
        TDataSet& itens = dm.qr_Item;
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
        q.Close();
        TSqlAdd sql(&q.Query(), false);
        sql.ClearSQL();
        sql.Add("SELECT PERICM, ICMINT, NORINT, ICMIMP, ESTADO, BASMAR FROM TD_EST WHERE ESTADO = :ESTADO");
        sql.SetParam("ESTADO", uf);
        q.Open();
        EnsureEditing(cab);
        for (const char* c : {"PERICM", "ICMINT", "ICMIMP", "ESTADO", "NORINT", "BASMAR"}) {
            TField& f = cab.FieldByName(std::string("DEST2_") + c);
            if (q.IsEmpty())
                f.SetValue(Variant::Null());
            else
                f.SetAsString(q.FieldByName(c).AsString());
        }
    }
}
