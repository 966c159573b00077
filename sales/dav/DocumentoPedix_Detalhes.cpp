// The DAV document's kit and tint detail rows: the component queries of a formula or a kit, the rows' creation,
// recomputation from their item, apportioning and removal, and the tax columns' read-only state.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/ColunasImpostos.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using campos_linha::Numero;

// Shown by IncluirDetalheItem when no detail row of the new item ends up with a value.
constexpr const char* kMensagemPrecoZerado =
    "Item não pode ser inserido, pois está vinculado a um item de kit/tinta que "
    "está com preço zerado na tabela de preços.";

// The columns of both component queries after the grade cell and its own columns.
constexpr const char* kColunasComponente = R"(
       IPR.REFPRO, IPR.REFBAS, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB,
       CAST(NVL(CAST(:QTDVEN AS NUMERIC(12,4)), 0) AS NUMERIC(12,4)) AS QTDVEN,
       CAST(%QTD% * NVL(CAST(:QTDVEN AS NUMERIC(12,4)), 0) AS NUMERIC(15,4)) AS QTDTOT,
       CAST(NVL(SAL.QTDEST, 0) AS NUMERIC(15,4)) AS QTDEST, CAST(NVL(SAL.RESERV, 0) AS NUMERIC(15,4)) AS RESERV,
       CAST(CASE WHEN IPR.CODSAL IS NOT NULL AND NVL(IPR.FATCON, 0) <> 0
                 THEN TRUNC(NVL(SAL.QTDEST, 0) / IPR.FATCON) - TRUNC(NVL(SAL.RESERV, 0) / IPR.FATCON)
                 ELSE NVL(SAL.QTDEST, 0) - NVL(SAL.RESERV, 0) END AS NUMERIC(15,4)) AS ESTOQUE)";

// The 5 is the length of the %QTD% mark and must change with it. The quantity column passed in is
// the one per unit of the item; the SQL multiplies it by :QTDVEN to get QTDTOT.
std::string ColunasComponente(const std::string& pQuantidade) {
    std::string sql = kColunasComponente;
    sql.replace(sql.find("%QTD%"), 5, pQuantidade);
    return sql;
}

// The stock of the component's grade cell (alias CEL) at the DAV's branch and the item's stock location.
std::string JuncaoSaldo(const char* pCelula) {
    // The text brings its own :CODFIL and :CODMUL, so each query that uses it needs
    // ParametrosComponentes before it is opened.
    const std::string c = pCelula;
    return "\n  LEFT JOIN KV_SAL SAL ON SAL.CODFIL = :CODFIL AND SAL.FILMAT = " + c + ".FILMAT AND SAL.CODMAT = " + c +
           ".CODMAT\n                      AND SAL.CODCOR = " + c + ".CODCOR AND SAL.CODTAM = " + c +
           ".CODTAM AND SAL.CODMUL = :CODMUL";
}

// One element of an array text ("{a,b}"), quoted so that commas, braces and quotes stay inside it.
std::string ElementoVetorSql(const std::string& pValor) {
    // The quotes also keep an empty code as an element of its own and preserve leading blanks. A
    // value a"b becomes "a\"b".
    std::string e = "\"";
    for (char c : pValor) {
        if (c == '"' || c == '\\')
            e += '\\';
        e += c;
    }
    return e + "\"";
}

// The filter of the detail query switched off whatever ends the block; a row left half-written is dropped.
// A field against a literal as a dataset filter compares them: a blank (null or empty text) equals only a blank.
bool IgualAoFiltro(const Variant& pCampo, const Variant& pLiteral) {
    // Two blanks match whether each is null or empty text, and a blank against a filled value does
    // not match. Compare is reached only with two filled values.
    const auto branco = [](const Variant& v) {
        return v.IsClear() || (v.VarType() == varString && v.AsString().empty());
    };
    if (branco(pCampo) || branco(pLiteral))
        return branco(pCampo) && branco(pLiteral);
    return pCampo.Compare(pLiteral) == 0;
}

// The edit is cancelled before the filter is touched, so the unfinished row is gone by the time
// the set of visible rows changes.
void DesligaFiltro(TDataSet& d) {
    if (IsEditing(d))
        d.Cancel();
    d.SetFiltered(false);
}

// Runs pCorpo with the filter on and leaves the dataset unfiltered afterwards; a filter the caller
// had on is not put back. On an exception the row in edit is cancelled and the exception goes on.
// On a normal end nothing is cancelled, so the body must post its rows itself.
template <typename F> void ComFiltro(TDataSet& d, const std::string& pFiltro, F&& pCorpo) {
    d.SetFiltered(false);
    d.SetFilter(pFiltro);
    d.SetFiltered(true);
    try {
        pCorpo();
    } catch (...) {
        DesligaFiltro(d);
        throw;
    }
    d.SetFiltered(false);
}

} // namespace

// Looks for KV_KIT rows under the whole four-part key; the same product in another colour or size
// is a separate question.
bool TDocumentoPedix::EhKit(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                            const std::string& CODTAM) {
    TDbDataSet& q = dmGeral().qrGeral;
    // asked for every item change: prepared once per session on this shared dataset, then as it was
    struct TPreparo {
        TDbDataSet& q;
        bool antes;
        // Runs on return and on an exception alike, so qrGeral gets back the AutoPrepare setting
        // it came with.
        ~TPreparo() { q.SetAutoPrepare(antes); }
    } preparo{q, q.AutoPrepare()};
    q.Close();
    q.SetAutoPrepare(true);
    // The one count is read from the dataset's query itself, which is left closed as the dataset is.
    TDbQuery& consulta = q.Query();
    static const std::vector<std::string> texto = {
        "SELECT COUNT(*) AS QTD FROM KV_KIT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
        " AND CODCOR = :CODCOR AND CODTAM = :CODTAM"};
    // Comparing first avoids setting an identical text again, which would undo the gain of keeping
    // the statement prepared between calls.
    if (consulta.SQL().Items() != texto) {
        consulta.SQL().Clear();
        consulta.SQL().Add(texto.front());
    }
    consulta.ParamByName("FILMAT").SetAsString(FILMAT);
    consulta.ParamByName("CODMAT").SetAsString(CODMAT);
    consulta.ParamByName("CODCOR").SetAsString(CODCOR);
    consulta.ParamByName("CODTAM").SetAsString(CODTAM);
    consulta.Open();
    const bool kit = consulta.Fields(0).AsInteger() > 0;
    consulta.Close();
    return kit;
}

// Takes quantity and stock location from the current item row and the branch from the header.
// Without a usable item row both numbers are 0, so the query still opens but its totals are 0.
void TDocumentoPedix::ParametrosComponentes() {
    TdmPedix& dm = Dados();
    TDbDataSet& q = dm.qr_KITXGRA;
    TDataSet& item = dm.qr_Item;
    TField* qtdite = item.Active() ? item.FindField("QTDITE") : nullptr;
    TField* codmul = item.Active() ? item.FindField("CODMUL") : nullptr;
    q.ParamByName("QTDVEN").SetAsFloat(qtdite && !item.IsEmpty() ? qtdite->AsFloat() : 0);
    q.ParamByName("CODFIL").SetAsString(Campo(dm.qr_Pedido, "CODFIL"));
    q.ParamByName("CODMUL").SetAsInteger(codmul && !item.IsEmpty() ? codmul->AsInteger() : 0);
}

// The inner joins drop a formula line whose KV_GRAXSC cell or product row is not found; the stock
// join does not. Lines whose FLGATI is not 'T' are left out as well.
void TDocumentoPedix::AbreComponentesTinta(const std::string& FILTIN, const std::string& SEQTIN) {
    TDbDataSet& q = Dados().qr_KITXGRA;
    q.Close();
    q.SQL().SetText(R"(SELECT GSC.FILMAT, GSC.CODMAT, GSC.CODCOR, GSC.CODTAM, TIN.CODEXT, ITI.NUMITE, ITI.TIPITI,
       CAST(ITI.QTDITE AS NUMERIC(15,4)) AS QTDITE,)" +
                    ColunasComponente("ITI.QTDITE") + R"(,
       CAST(CASE WHEN NVL(GSC.COD_BASE, 0) > 0 THEN 1
                 WHEN NVL(TIN.SISTIN, 0) = 0 THEN TRUNC(NVL(ITI.QTDITE, 0) / 0.154, 2)
                 ELSE TRUNC(NVL(ITI.QTDITE, 0) / 0.308, 2) END AS NUMERIC(15,2)) AS QTDDPS,
       IPR.TIPPRO, IPR.VALEST, IPR.MEDUNI
  FROM KV_ITI ITI
  JOIN KV_TIN TIN ON TIN.CODFIL = ITI.CODFIL AND TIN.SEQUEN = ITI.SEQUEN
  JOIN KV_GRAXSC GSC ON GSC.CODFIL = ITI.FILCXS AND GSC.ID = ITI.ID_CXS
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = GSC.FILMAT AND IPR.CODMAT = GSC.CODMAT AND IPR.CODCOR = GSC.CODCOR
                      AND IPR.CODTAM = GSC.CODTAM)" +
                    JuncaoSaldo("GSC") + R"(
 WHERE ITI.CODFIL = :FILTIN AND ITI.SEQUEN = :SEQTIN AND ITI.FLGATI = 'T'
 ORDER BY ITI.TIPITI, ITI.NUMITE)");
    q.ParamByName("FILTIN").SetAsString(FILTIN);
    q.ParamByName("SEQTIN").SetAsString(SEQTIN);
    ParametrosComponentes();
    q.Open();
}

// SEQUEN is cast to text because the detail rows keep it in SEQKIT, by which ModificaDetalheItem
// finds a component's row again.
void TDocumentoPedix::AbreComponentesKit(const std::string& FILMAT, const std::string& CODMAT,
                                         const std::string& CODCOR, const std::string& CODTAM) {
    TDbDataSet& q = Dados().qr_KITXGRA;
    q.Close();
    q.SQL().SetText(R"(SELECT KIT.FILMAT, KIT.CODMAT, KIT.CODCOR, KIT.CODTAM, CAST(KIT.SEQUEN AS VARCHAR(10)) AS SEQUEN,
       KIT.FILITE, KIT.CODITE, KIT.CORITE, KIT.TAMITE, CAST(NULL AS VARCHAR(20)) AS CODEXT,
       CAST(KIT.QTDITE AS NUMERIC(15,4)) AS QTDITE,)" +
                    ColunasComponente("KIT.QTDITE") + R"(,
       CAST(0 AS NUMERIC(15,2)) AS QTDDPS
  FROM KV_KIT KIT
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = KIT.FILITE AND IPR.CODMAT = KIT.CODITE AND IPR.CODCOR = KIT.CORITE
                      AND IPR.CODTAM = KIT.TAMITE)" +
                    JuncaoSaldo("IPR") + R"(
 WHERE KIT.FILMAT = :FILMAT AND KIT.CODMAT = :CODMAT AND KIT.CODCOR = :CODCOR AND KIT.CODTAM = :CODTAM
 ORDER BY IPR.DESMAT, KIT.SEQUEN)");
    q.ParamByName("FILMAT").SetAsString(FILMAT);
    q.ParamByName("CODMAT").SetAsString(CODMAT);
    q.ParamByName("CODCOR").SetAsString(CODCOR);
    q.ParamByName("CODTAM").SetAsString(CODTAM);
    ParametrosComponentes();
    q.Open();
}

// Leaves qr_KITXGRA open on the item's components when it returns true and pSomenteVerifica is
// false; IncluirDetalheItem and ModificaDetalheItem walk it from there. A caller that only checks
// gets the answer with the query closed.
bool TDocumentoPedix::AbreComponentesItem(const std::string& pFilMat, const std::string& pCodMat, bool pSomenteVerifica,
                                          const std::string& pSeqTin, const std::string& pFilTin,
                                          const std::string& pCodTam, const std::string& pCodCor) {
    TDbDataSet& q = Dados().qr_KITXGRA;
    try {
        if (EhProdutoPadraoTinta(pFilMat, pCodMat, pCodCor, pCodTam))
            AbreComponentesTinta(pFilTin, pSeqTin);
        else if (EhKit(pFilMat, pCodMat, pCodCor, pCodTam))
            AbreComponentesKit(pFilMat, pCodMat, pCodCor, pCodTam);
        else {
            q.Close();
            return false;
        }
        const bool possui = !q.IsEmpty();
        if (pSomenteVerifica) {
            q.Close();
        } else {
            for (const char* c : {"QTDITE", "QTDVEN", "QTDTOT", "QTDEST", "RESERV", "ESTOQUE"})
                if (TField* f = q.FindField(c))
                    DefineFormatoCampo(*f, 12, 4, false, 0);
            if (TField* f = q.FindField("QTDDPS"))
                DefineFormatoCampo(*f, 12, 2, false, 0);
        }
        return possui;
    } catch (const std::exception&) {
        // A failed look-up counts as an item without components; the query is left closed.
        q.Close();
        return false;
    }
}

// Sets what qr_DetalheCelulas and qr_Detalhe have in common, so both must keep these parameter
// names; the four cell parameters are left to the caller. The price table is the one
// TabelaUtilizada hands back, with a code that is not a number going in as 0. CODMUL is fixed at 0
// here, not taken from the item as in the component queries.
void TDocumentoPedix::ParametrosDetalhe(TDbDataSet& pDetalhe) {
    TdmPedix& dm = Dados();
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    const std::string& filial = FilialPedido;
    pDetalhe.ParamByName("FILPRE").SetAsString(filPre);
    pDetalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(codPre), 0));
    pDetalhe.ParamByName("DCODFIL").SetAsString(filial);
    pDetalhe.ParamByName("CODFIL").SetAsString(filial);
    pDetalhe.ParamByName("CODMUL").SetAsInteger(0);
    pDetalhe.ParamByName("UFCLIENTE").SetAsString(Campo(dm.qr_Pedido, "EENT_SIGEST"));
    pDetalhe.ParamByName("FILPGT").SetAsString(Campo(dm.qr_Pedido, "FILPGT"));
    pDetalhe.ParamByName("CODPGT").SetAsString(Campo(dm.qr_Pedido, "CODPGT"));
}

// Reads the product details of all components in one query instead of one per row. The four lists
// run in parallel, the same position in each making up one cell: components (1, A) and (1, B) give
// FILMAT {"1","1"} and CODMAT {"A","B"}. For a kit the cell comes from the FILITE group, since
// FILMAT there is the kit itself.
void TDocumentoPedix::AbreDetalhesComponentes(bool pTinta) {
    TdmPedix& dm = Dados();
    TDbDataSet& comp = dm.qr_KITXGRA;
    TDbDataSet& d = dm.qr_DetalheCelulas;
    const std::array<const char*, 4> colunas = pTinta
                                                   ? std::array<const char*, 4>{"FILMAT", "CODMAT", "CODCOR", "CODTAM"}
                                                   : std::array<const char*, 4>{"FILITE", "CODITE", "CORITE", "TAMITE"};
    std::array<std::string, 4> listas;
    // Leaves qr_KITXGRA at its end, so the callers go back to the first row before their own loop.
    for (comp.First(); !comp.Eof(); comp.Next())
        for (size_t i = 0; i < colunas.size(); ++i)
            listas[i] += (listas[i].empty() ? "" : ",") + ElementoVetorSql(comp.FieldByName(colunas[i]).AsString());
    d.Close();
    const std::array<const char*, 4> parametros = {"FILMAT", "CODMAT", "CODCOR", "CODTAM"};
    for (size_t i = 0; i < parametros.size(); ++i)
        d.ParamByName(parametros[i]).SetAsString("{" + listas[i] + "}");
    ParametrosDetalhe(d);
    d.Open();
}

// Finds the detail by the cell columns of pLinha, which must be written before the call. The
// result is one of two shared datasets, positioned on that cell; the next call may move or reopen
// it, so it must be used up before then.
TDataSet& TDocumentoPedix::DetalheComponente(TDataSet& pLinha) {
    TdmPedix& dm = Dados();
    TDbDataSet& celulas = dm.qr_DetalheCelulas;
    const std::vector<Variant> chave = {pLinha.FieldByName("FILMAT").Value(), pLinha.FieldByName("CODMAT").Value(),
                                        pLinha.FieldByName("CODCOR").Value(), pLinha.FieldByName("CODTAM").Value()};
    // Needs AbreDetalhesComponentes to have run for this item; if the joint query is closed or
    // lacks the cell, the single read below takes over.
    if (celulas.Active() && celulas.Locate("FILMAT;CODMAT;CODCOR;CODTAM", chave))
        return celulas;
    // A cell the joint read did not bring: the product detail of that cell alone, which may well be empty.
    TDbDataSet& d = dm.qr_Detalhe;
    d.Close();
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        d.ParamByName(c).SetAsString(pLinha.FieldByName(c).AsString());
    ParametrosDetalhe(d);
    d.Open();
    return d;
}

// Returns quantity times price for the caller's base, so QTDITE must be on the row already and the
// row in edit. A quantity of 3 at 2.50 returns 7.50; a cell without detail has price 0 and adds
// nothing.
double TDocumentoPedix::PrecoDetalheComponente(TDataSet& pLinha, TDataSet& pDetalhe) {
    const double preco = pDetalhe.IsEmpty() ? 0.0 : pDetalhe.FieldByName("PRECOV").AsFloat();
    // The row's weight in the apportioning is the price its base was built from.
    EscreveCampo(pLinha, "PRE_PRECOV", Variant(preco));
    return pLinha.FieldByName("QTDITE").AsFloat() * preco;
}

// Creates one qr_IORXDET row per component of a new item. The rows are first written without
// amounts while their weights are added up, then the item's amounts are split over them, and the
// taxes come last, on the split amounts.
void TDocumentoPedix::IncluirDetalheItem(const std::string& CodFil, const std::string& NumPed,
                                         const std::string& TipPed, int ItePed, const std::string& FilMat,
                                         const std::string& CodMat, const std::string& CodCor,
                                         const std::string& CodTam, const std::string& FilTin,
                                         const std::string& SeqTin, const std::string& DesMat, double VlrDes,
                                         double DesRat, double VlrFre, double VlrSeg, double VlrCus, double VlrEnt) {
    EscreveLogPedido("IncluirDetalheItem", "Inicio");
    TdmPedix& dm = Dados();
    TDataSet& det = dm.qr_IORXDET;
    if (!det.Active()) {
        EscreveLogPedido("IncluirDetalheItem", "dmPedix.qr_IORXDET.Active=False");
        EscreveLogPedido("IncluirDetalheItem", "Final");
        return;
    }
    if (!AbreComponentesItem(FilMat, CodMat, false, SeqTin, FilTin, CodTam, CodCor)) {
        EscreveLogPedido("IncluirDetalheItem", "Final");
        return;
    }
    TDbDataSet& comp = dm.qr_KITXGRA;
    TDbDataSet& seq = dm.qr_UsoGeral;
    // FilTin decides from here on which columns of qr_KITXGRA are read, so it must be filled for a
    // formula and blank for a kit, in agreement with the query AbreComponentesItem opened.
    const bool tinta = !Trim(FilTin).empty();
    const TSessao& sessao = Sessao();
    AbreDetalhesComponentes(tinta);
    double base = 0;
    for (comp.First(); !comp.Eof(); comp.Next()) {
        seq.Close();
        // Each row takes its own number from the database sequence, padded on the left to 10
        // characters: 42 becomes eight blanks and 42. The same text goes into SEQUEN and, further
        // down, NUMITE.
        seq.SQL().SetText(vendalo::SQLProximoValorSequencia("sqiorxdet"));
        seq.Open();
        const std::string sequen = PreencheEsquerda(seq.FieldByName("SEQUEN").AsString(), U' ', 10);
        seq.Close();

        det.Append();
        // The tax columns are unlocked before the row is filled, as the fiscal attributes are
        // written to it below.
        ImpostosSomenteLeitura(det, false);
        EscreveCampo(det, "CODFIL", Variant(CodFil));
        EscreveCampo(det, "SEQUEN", Variant(sequen));
        EscreveCampo(det, "FILUSU", Variant(sessao.UsuarioFilial));
        EscreveCampo(det, "CODUSU", Variant(sessao.UsuarioCodigo));
        EscreveCampo(det, "FILPED", Variant(CodFil));
        EscreveCampo(det, "NUMPED", Variant(NumPed));
        EscreveCampo(det, "TIPPED", Variant(TipPed));
        EscreveCampo(det, "ITEPED", Variant(ItePed));
        // These link columns are the keys ModificaDetalheItem searches by: FILTIN, SEQTIN and
        // ITETIN for a formula, FILKIT and SEQKIT for a kit. Changing what is stored here means
        // changing the search there.
        if (tinta) {
            EscreveCampo(det, "FILTIN", Variant(FilTin));
            EscreveCampo(det, "SEQTIN", Variant(SeqTin));
            EscreveCampo(det, "ITETIN", comp.FieldByName("NUMITE").Value());
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                EscreveCampo(det, c, comp.FieldByName(c).Value());
        } else {
            EscreveCampo(det, "FILKIT", comp.FieldByName("FILMAT").Value());
            EscreveCampo(det, "SEQKIT", comp.FieldByName("SEQUEN").Value());
            EscreveCampo(det, "FILMAT", comp.FieldByName("FILITE").Value());
            EscreveCampo(det, "CODMAT", comp.FieldByName("CODITE").Value());
            EscreveCampo(det, "CODCOR", comp.FieldByName("CORITE").Value());
            EscreveCampo(det, "CODTAM", comp.FieldByName("TAMITE").Value());
        }
        // The row gets the total for the quantity sold, not the quantity per unit: 2 per kit in a
        // sale of 3 kits gives 6.
        EscreveCampo(det, "QTDITE", comp.FieldByName("QTDTOT").Value());
        // Comes after the cell columns, by which the detail is looked up.
        TDataSet& detalhe = DetalheComponente(det);
        EscreveCampo(det, "HEADER_KIT",
                     detalhe.IsEmpty() ? Variant(std::string("F")) : detalhe.FieldByName("HEADER_KIT").Value());
        EscreveCampo(det, "DESMAT", Variant(DesMat));
        // Adds the row's weight to the base and stores its price on the row, from which the
        // apportioning works the weight out again.
        base += PrecoDetalheComponente(det, detalhe);
        AtualizaAtributosFiscaisItem(det, detalhe);
        ImpostosSomenteLeitura(det, false);
        for (const char* c : {"VLRDES", "DESRAT", "VLRFRE"})
            EscreveCampo(det, c, Variant(0.0));
        CalculaValorDetalheItem();
        EscreveCampo(det, "NUMITE", Variant(sequen));
        EscreveCampo(det, "FLGEST", Variant(std::string("A")));
        EscreveCampo(det, "PROMOC", Variant(std::string("N")));
        det.Post();
    }

    EscreveLogPedido("IncluirDetalheItem", "RateioSimplificadoDetalheItem");
    // Has to wait for the loop to end, as each share is divided by the base of all components.
    RateioSimplificadoDetalheItem(ItePed, VlrDes, DesRat, VlrFre, VlrSeg, VlrCus, VlrEnt, base);

    EscreveLogPedido("IncluirDetalheItem", "CalculaImpostos");
    // Refused when no row of the new item has a value: its components have no price in the table in use.
    bool comValor = false;
    // Walks the rows of the whole DAV and picks out those of this item by ITEPED, stopping at the
    // first with a value. At 2 places a VLRCUS of 0.004 counts as none.
    for (det.First(); !det.Eof() && !comValor; det.Next())
        comValor = det.FieldByName("ITEPED").AsInteger() == ItePed &&
                   ArredondaValor(det.FieldByName("VLRCUS").AsFloat(), 2) != 0;
    if (!comValor) {
        Tela().Informa(kMensagemPrecoZerado, "Aviso", TTipoMensagem::Erro);
        // The item is only marked with ITEM_EXCLUIR; its detail rows are not removed here, and the
        // tax calculation below is skipped.
        EnsureEditing(dm.qr_Item);
        EscreveCampo(dm.qr_Item, "ITEM_EXCLUIR", Variant(std::string("T")));
        return;
    }
    CalculaImpostos(dm.qr_Pedido, det, dm.qr_Plano, false);
    EscreveLogPedido("IncluirDetalheItem", "Final");
}

// Brings the existing detail rows of an item up to date after a change to it. It neither creates
// nor deletes rows: a component without a row is passed over. Weights are collected again in the
// loop, and the amounts are then split anew and taxed, as on inclusion.
void TDocumentoPedix::ModificaDetalheItem(const std::string& CodFil, const std::string& NumPed,
                                          const std::string& TipPed, int ItePed, const std::string& FilMat,
                                          const std::string& CodMat, const std::string& CodCor,
                                          const std::string& CodTam, const std::string& FilTin,
                                          const std::string& SeqTin, double VlrDes, double DesRat, double VlrFre,
                                          double VlrSeg, double VlrCus, double VlrEnt) {
    // The trace setting read once for the whole change, not at every step of every row.
    const TLogPedixLido log;
    EscreveLogPedido("ModificaDetalheItem", "Inicio");
    TdmPedix& dm = Dados();
    TDataSet& det = dm.qr_IORXDET;
    try {
        if (det.Active() && AbreComponentesItem(FilMat, CodMat, false, SeqTin, FilTin, CodTam, CodCor)) {
            TDbDataSet& comp = dm.qr_KITXGRA;
            const bool tinta = !Trim(FilTin).empty();
            const TSessao& sessao = Sessao();
            // Each component's row is the first one a filter on the DAV, item and component keys would show; the
            // keys of the rows are read once and compared as such a filter compares them.
            det.SetFiltered(false);
            // The order here must match the order in which procura is filled, because the two are
            // compared position by position. The first four keys are the same for both kinds.
            const std::vector<const char*> campos =
                tinta ? std::vector<const char*>{"FILPED", "TIPPED", "NUMPED", "ITEPED", "FILTIN", "SEQTIN", "ITETIN"}
                      : std::vector<const char*>{"FILPED", "TIPPED", "NUMPED", "ITEPED", "FILKIT", "SEQKIT"};
            std::vector<TField*> camposLinha;
            for (const char* c : campos)
                camposLinha.push_back(&det.FieldByName(c));
            std::vector<std::vector<Variant>> chaves;
            // Keeps one key list per row in dataset order, so position i in chaves stands for
            // record i + 1.
            PercorreLinhas(det, [&](int) {
                std::vector<Variant>& linha = chaves.emplace_back();
                for (TField* f : camposLinha)
                    linha.push_back(f->Value());
            });
            std::vector<Variant> procura = {Variant(CodFil), Variant(TipPed), Variant(NumPed),
                                            Variant(static_cast<long long>(ItePed))};
            // Makes room for the component's own keys, three for a formula and two for a kit; the
            // loop fills them for each component.
            procura.resize(campos.size());
            AbreDetalhesComponentes(tinta);
            double base = 0;
            for (comp.First(); !comp.Eof(); comp.Next()) {
                if (tinta) {
                    procura[4] = Variant(FilTin);
                    procura[5] = Variant(SeqTin);
                    procura[6] = Variant(static_cast<long long>(comp.FieldByName("NUMITE").AsInteger()));
                } else {
                    procura[4] = Variant(comp.FieldByName("FILMAT").AsString());
                    procura[5] = Variant(comp.FieldByName("SEQUEN").AsString());
                }
                // Takes the first row whose keys all match, with blanks treated as IgualAoFiltro
                // does, so a null key in the row still meets an empty text in the search.
                const auto linha = std::find_if(chaves.begin(), chaves.end(), [&](const std::vector<Variant>& c) {
                    return std::equal(c.begin(), c.end(), procura.begin(), IgualAoFiltro);
                });
                // A component passed over adds nothing to the base either.
                if (linha == chaves.end())
                    continue;
                // Position 0 is record 1. This holds while det stays unfiltered and in the order
                // in which the keys were read, so the loop must not add, delete or reorder rows.
                det.SetRecNo(static_cast<int>(linha - chaves.begin()) + 1);
                det.Edit();
                EscreveCampo(det, "FILUSU", Variant(sessao.UsuarioFilial));
                EscreveCampo(det, "CODUSU", Variant(sessao.UsuarioCodigo));
                EscreveCampo(det, "QTDITE", comp.FieldByName("QTDTOT").Value());
                TDataSet& detalhe = DetalheComponente(det);
                base += PrecoDetalheComponente(det, detalhe);
                AtualizaAtributosFiscaisItem(det, detalhe);
                CalculaValorDetalheItem();
                det.Post();
            }
            // The apportioning sets its own filter on ITEPED, so it is given an unfiltered
            // dataset.
            DesligaFiltro(det);
            EscreveLogPedido("ModificaDetalheItem", "RateioSimplificadoDetalheItem");
            RateioSimplificadoDetalheItem(ItePed, VlrDes, DesRat, VlrFre, VlrSeg, VlrCus, VlrEnt, base);
            EscreveLogPedido("ModificaDetalheItem", "CalculaImpostos");
            CalculaImpostos(dm.qr_Pedido, det, dm.qr_Plano, false);
        }
    } catch (...) {
        // Drops the row in edit and the filter before the exception goes on to the caller; rows
        // posted earlier in the loop keep their new values.
        if (det.Active())
            DesligaFiltro(det);
        throw;
    }
    if (det.Active())
        DesligaFiltro(det);
    EscreveLogPedido("ModificaDetalheItem", "Final");
}

void TDocumentoPedix::RateioSimplificadoDetalheItem(int ItePed, double VlrDes, double DesRat, double VlrFre,
                                                    double VlrSeg, double VlrCus, double VlrEnt, double Base) {
    EscreveLogPedido("RateioSimplificadoDetalheItem", "Inicio");
    TDataSet& det = Dados().qr_IORXDET;
    ImpostosSomenteLeitura(det, false);
    struct TParte {
        const char* coluna;
        double valor;
        int casas;
    };
    // VlrCus goes through VLRTOT and VlrEnt through VLRUNI; CalculaValorDetalheItem then copies
    // those two columns to VLRCUS and VLRENT, so it has to follow each change made to them.
    const std::array<TParte, 6> partes = {{{"VLRDES", VlrDes, 2},
                                           {"DESRAT", DesRat, 2},
                                           {"VLRFRE", VlrFre, 2},
                                           {"VLRSEG", VlrSeg, 2},
                                           {"VLRTOT", VlrCus, 2},
                                           {"VLRUNI", VlrEnt, 4}}};
    bool rateado = false;
    ComFiltro(det, "ITEPED = " + IntToStr(ItePed), [&] {
        EscreveLogPedido("RateioSimplificadoDetalheItem", "Zerar Valores");
        // Zeroing comes first so that nothing of an earlier split is left if the base turns out to
        // be 0.
        for (det.First(); !det.Eof(); det.Next()) {
            det.Edit();
            for (const TParte& p : partes)
                EscreveCampo(det, p.coluna, Variant(0.0));
            CalculaValorDetalheItem();
            det.Post();
        }
        // Avoids dividing by 0. The return leaves only the lambda, so ComFiltro still takes the
        // filter off, and the rows stay at zero, which is what makes IncluirDetalheItem refuse the
        // item.
        if (ArredondaValor(Base, 4) == 0)
            return;
        rateado = true;

        EscreveLogPedido("RateioSimplificadoDetalheItem", "Calcula Valores Rateados");
        std::array<double, 6> somas{};
        for (det.First(); !det.Eof(); det.Next()) {
            // The same product PrecoDetalheComponente added to the base, read back from the row.
            const double peso = Numero(det, "QTDITE") * Numero(det, "PRE_PRECOV");
            det.Edit();
            for (size_t i = 0; i < partes.size(); ++i) {
                const double parte = ArredondaValor(partes[i].valor / Base * peso, partes[i].casas);
                EscreveCampo(det, partes[i].coluna, Variant(parte));
                somas[i] += parte;
            }
            CalculaValorDetalheItem();
            det.Post();
        }

        EscreveLogPedido("RateioSimplificadoDetalheItem", "Aplica Diferença");
        std::array<double, 6> diferencas{};
        bool alguma = false;
        for (size_t i = 0; i < partes.size(); ++i) {
            // Rounded to 2 places for all columns, VLRUNI included, though its shares have 4: a
            // difference of 0.0001 there becomes 0 and is not carried to the first row.
            diferencas[i] = ArredondaValor(partes[i].valor - somas[i], 2);
            alguma = alguma || diferencas[i] != 0;
        }
        det.First();
        // The filter is still on, so the first row is the first of this item. The difference is
        // added to the share already there, and the derived values are worked out again before the
        // post.
        if (alguma && !det.IsEmpty()) {
            EnsureEditing(det);
            for (size_t i = 0; i < partes.size(); ++i)
                if (diferencas[i] != 0)
                    EscreveCampo(det, partes[i].coluna, Variant(Numero(det, partes[i].coluna) + diferencas[i]));
            CalculaValorDetalheItem();
            det.Post();
        }
    });
    if (rateado)
        EscreveLogPedido("RateioSimplificadoDetalheItem", "Final");
}

// Works on the current row of qr_IORXDET, which must be in edit. VLRDES is the discount of the
// whole row, so it is divided by the quantity: VLRUNI 10, VLRDES 3 and QTDITE 4 give a VLRITE of
// 10 - 0.75 = 9.25.
void TDocumentoPedix::CalculaValorDetalheItem() {
    EscreveLogPedido("CalculaValorDetalheItem", "Inicio");
    TDataSet& det = Dados().qr_IORXDET;
    const double qtdite = Numero(det, "QTDITE"), vlruni = Numero(det, "VLRUNI");
    // A row of quantity 0 has no discount per unit to take off.
    const double vlrite = qtdite == 0 ? vlruni : ArredondaValor(vlruni - Numero(det, "VLRDES") / qtdite, 4);
    EscreveCampo(det, "VLRITE", Variant(vlrite));
    EscreveCampo(det, "VLRCUS", det.FieldByName("VLRTOT").Value());
    EscreveCampo(det, "VLRENT", det.FieldByName("VLRUNI").Value());
}

// Removes the detail rows whose ITEPED equals the NUMITE of the current row of pItens, so it must
// be called while pItens still stands on that item.
void TDocumentoPedix::ApagaDetalheItem(TDataSet& pItens) {
    EscreveLogPedido("ApagaDetalheItem", "Inicio");
    TDataSet& det = Dados().qr_IORXDET;
    if (!det.Active()) {
        EscreveLogPedido("ApagaDetalheItem", "Final");
        return;
    }
    ComFiltro(det, "ITEPED = " + IntToStr(pItens.FieldByName("NUMITE").AsInteger()), [&] {
        EscreveLogPedido("ApagaDetalheItem", "DeleteLocal");
        // Goes back to the first row after each deletion instead of stepping on, since deleting
        // already brings another row into place; it ends when the filter shows none.
        for (det.First(); !det.IsEmpty(); det.First())
            det.Delete();
    });
    EscreveLogPedido("ApagaDetalheItem", "Final");
}

// Columns the dataset does not have are passed over, so the same list serves item and detail rows
// alike.
void TDocumentoPedix::ImpostosSomenteLeitura(TDataSet& Itens, bool SomenteLeitura) {
    for (const char* c : colunas_impostos::kColunasSomenteLeitura)
        if (TField* f = Itens.FindField(c))
            f->SetReadOnly(SomenteLeitura);
}
