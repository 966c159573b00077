// The document lists of the issued-document reader: what the electronic-document services must still act on.
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO_campos.h"

using namespace docemitidodao;

namespace {

// The statements below branch on this one value: a branch using it has its NF-e, model 55,
// included in the lists, and with another value they are left out.
constexpr TEnumMensageriaDfe Middleware = TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware;

// With the external emitter the NF-e are its own.
const char* ModelosStatus(TEnumMensageriaDfe pMensageria) {
    return pMensageria == Middleware ? "AND VEN.MODNOT IN ('55','59','65')" : "AND VEN.MODNOT IN ('59','65')";
}

// Model 59 is absent from both variants, unlike in ModelosStatus. The fragment starts with AND, so
// it has to be added after a WHERE.
const char* ModelosInutilizacao(TEnumMensageriaDfe pMensageria) {
    return pMensageria == Middleware ? "AND VEN.MODNOT IN ('55', '65')" : "AND VEN.MODNOT = '65'";
}

// One block of the cancellation statement; pModelo "65" or "55", pInicio the parameter of its window.
void BlocoCancelamento(TSqlAdd& sql, const char* pInicio, const char* pModelo) {
    // The series stored on the document wins over the one of its series record: with VEN.SEREXT
    // "2" and DSER.SEREXT "1" the result is "2". TO_CHAR gives both sides of the MODNOT COALESCE
    // the same type. Both blocks of the union come from this function, which keeps their columns
    // alike.
    sql.Add("SELECT VEN.CODFIL, VEN.SEQUEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, COALESCE(VEN.SEREXT, DSER.SEREXT) AS "
            "SEREXT, COALESCE(VEN.MODNOT,TO_CHAR(DSER.MODNOT)) AS MODNOT");
    sql.Add("FROM KV_VEN VEN INNER JOIN TD_SER DSER ON DSER.CODSER=VEN.CODSER");
    sql.Add("WHERE VEN.CODFIL = :CODFIL");
    // A null flag is read as 'X' and so is left out along with the listed codes; a flag of '5',
    // for example, stays in.
    sql.Add("AND COALESCE(VEN.FLGNFE, 'X') NOT IN ('X', '3', '4', '6', '8')");
    // Numbers containing '#' have to be kept out: the caller converts NUMNOT to an integer, and
    // such a text would raise and lose the whole list.
    sql.Add("AND VEN.FLGEST = 'C' AND VEN.CODSER <> 'CF' AND VEN.NUMNOT NOT LIKE '%#%' AND VEN.FILEST IS NULL");
    // The start is exclusive and the end inclusive. The start has a parameter name per block
    // because the two models have different deadlines, while DATFIM is shared. Name and model
    // become part of the statement text, so pass fixed literals as the callers do.
    sql.Add(std::string("AND VEN.DATHOR > :") + pInicio + " AND VEN.DATHOR <= :DATFIM");
    sql.Add(std::string("AND VEN.MODNOT = '") + pModelo + "'");
}

// A deadline in hours back from pAgora.
TDateTime Antes(TDateTime pAgora, int pHoras) {
    // A TDateTime counts in days, so the hours are turned into days first: 48 hours take 2 from
    // Val.
    return TDateTime(pAgora.Val - pHoras / HoursPerDay);
}

// One block of the ICMS credit statement: transfers out of pFilOri, or returns into it.
void BlocoCreditoICMS(TSqlAdd& sql, bool pDevolucao) {
    // A return subtracts from the credit. The WHERE below admits positive VLRICM_CRE alone, so
    // items of 30 and 20 give 50 for a transfer and -50 for a return.
    sql.Add(pDevolucao ? "SELECT VEN.CODFIL, VEN.SEQUEN, SUM(IVE.VLRICM_CRE * -1) VLRCRE"
                       : "SELECT VEN.CODFIL, VEN.SEQUEN, SUM(IVE.VLRICM_CRE) VLRCRE");
    sql.Add("FROM KV_VEN VEN INNER JOIN KV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN");
    // A return is issued by the destination with the origin as its client, so the two parameters
    // change columns while keeping their names. The sign of VLRNOT separates the two kinds, and no
    // document can satisfy both blocks.
    sql.Add(pDevolucao ? "WHERE VEN.FILCLI = :FILORI AND VEN.CODFIL = :FILDES AND VEN.VLRNOT < 0"
                       : "WHERE VEN.CODFIL = :FILORI AND VEN.FILCLI = :FILDES AND VEN.VLRNOT > 0");
    // A document with either FILCRE or SEQCRE filled is left out. Both ends of the period are
    // included.
    sql.Add("AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM AND VEN.FILCRE IS NULL AND VEN.SEQCRE IS NULL");
    sql.Add("AND IVE.VLRICM_CRE > 0 AND VEN.FLGEST <> 'C' AND IVE.SITKIT IN ('2','3')");
    // The item conditions apply before the grouping, so a document without a qualifying item gives
    // no row instead of a zero credit.
    sql.Add("GROUP BY VEN.CODFIL, VEN.SEQUEN");
}

} // namespace

// Goes through the CNPJs one by one, finds the keys of the pending documents of each branch and
// loads every document found. The result follows the order of pListaCnpj, and a CNPJ given twice
// brings its documents twice.
std::unique_ptr<TKorvelList<TDocEmitido>>
TDocEmitidoDAO::CarregaDocumentosAtualizaStatus(const TStringList& pListaCnpj, TDateTime pDatIni, TDateTime pDatFim) {
    TLojaneUtilDAO& util = *Util();
    auto lista = std::make_unique<TKorvelList<TDocEmitido>>();
    for (int n = 0; n < pListaCnpj.Count(); ++n) {
        // Steps 1 and 2.
        const std::string codfil = util.GetCodFil(pListaCnpj[n]);
        // A CNPJ that matches no branch is passed over, so one unknown entry does not stop the
        // others.
        if (codfil.empty())
            continue;
        // Asked per branch, since the model filter added below depends on it and branches may
        // differ.
        const TEnumMensageriaDfe mensageria = util.GetMensageriaDfe(codfil);
        // Step 3.
        auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
            sql.Add("SELECT VEN.CODFIL, VEN.SEQUEN FROM KV_VEN VEN");
            sql.Add("WHERE VEN.CODFIL = :CODFIL");
            // Here a null flag, read as 'X', is wanted. Without the COALESCE the comparison with
            // null would drop those rows.
            sql.Add("AND COALESCE(VEN.FLGNFE, 'X') IN ('X', '0', '3')");
            // A cancelled document still qualifies as long as it has no CHAVEA; one that is not
            // cancelled qualifies with or without it.
            sql.Add("AND ((VEN.FLGEST <> 'C') OR ((VEN.FLGEST = 'C') AND (VEN.CHAVEA IS NULL)))");
            sql.Add("AND VEN.CODSER <> 'CF'");
            // An exclusive start and inclusive end let consecutive windows join: a row changed at
            // exactly 11:00 falls in the window ending at 11:00 and not in the one starting then.
            sql.Add("AND VEN.ATU_EM > :DATINI AND VEN.ATU_EM <= :DATFIM");
            sql.Add("AND VEN.NUMNOT NOT LIKE '%#%'");
            sql.Add(ModelosStatus(mensageria));
            sql.SetParam("CODFIL", codfil);
            sql.SetParam("DATINI", pDatIni, true);
            sql.SetParam("DATFIM", pDatFim, true);
        });
        // Step 4.
        for (; !q->Eof(); q->Next())
            if (auto doc = CarregaDocumentoEmitido(q->FieldByName("CODFIL").AsString(),
                                                   q->FieldByName("SEQUEN").AsString(), true, false, false, false))
                lista->Add(std::move(doc));
    }
    // Documents for which the loader returned null were skipped, so the list can be shorter than
    // the rows found.
    return lista;
}

std::unique_ptr<TKorvelList<TChaveDocEmitido>>
TDocEmitidoDAO::CarregaDocumentosCancelamento(const std::string& pCodFil) {
    // Steps 1 and 2: the server's clock.
    TLojaneUtilDAO& util = *Util();
    // The clock is read once, so both windows are measured back from the same instant they end at.
    const TDateTime agora = util.GetAgora();
    const std::string uf = util.UFLOJA(pCodFil);
    const TEnumMensageriaDfe mensageria = util.GetMensageriaDfe(pCodFil);
    // The deadline in hours depends on model and state, hence one value per model for the branch's
    // state.
    const int prazoNFCe = TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFCe, uf);
    const int prazoNFe = TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFe, uf);
    // Step 3.
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        BlocoCancelamento(sql, "DATINI_NFCE", "65");
        // NFC-e are listed for any emitter, NF-e just for the middleware. UNION ALL is enough
        // because a document has a single MODNOT and cannot come from both blocks.
        if (mensageria == Middleware) {
            sql.Add("UNION ALL");
            BlocoCancelamento(sql, "DATINI_NFE", "55");
        }
        sql.SetParam("CODFIL", pCodFil);
        sql.SetParam("DATINI_NFCE", Antes(agora, prazoNFCe), true);
        sql.SetParam("DATINI_NFE", Antes(agora, prazoNFe), true);
        sql.SetParam("DATFIM", agora, true);
    });
    // Step 4.
    const TCampos c(*q);
    auto lista = std::make_unique<TKorvelList<TChaveDocEmitido>>();
    for (; !q->Eof(); q->Next()) {
        auto chave = std::make_unique<TChaveDocEmitido>(c.Texto("CODFIL") + c.Texto("SEQUEN"));
        chave->Filial = c.Texto("CODFIL");
        chave->Sequen = c.Texto("SEQUEN");
        chave->NumeroECF = c.Texto("NUMECF");
        chave->SerieInterna = c.Texto("CODSER");
        chave->NumeroNota = InteiroDoTexto(c.Texto("NUMNOT"));
        // Must be set before SerieFiscal, whose choice below reads both ModeloFiscal and
        // NumeroECF.
        chave->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(c.Texto("MODNOT"));
        // An NFC-e of a checkout numbered 500 or above takes the checkout's number as its series.
        chave->SerieFiscal = chave->NumeroECF < "500" || chave->ModeloFiscal != TEnumModeloDocumento::mdNFCe
                                 ? InteiroDoTexto(c.Texto("SEREXT"))
                                 : InteiroDoTexto(chave->NumeroECF);
        lista->Add(std::move(chave));
    }
    return lista;
}

std::unique_ptr<TKorvelList<TChaveDocEmitidoCreditoICMS>>
TDocEmitidoDAO::CarregaDocumentosCreditoICMS(const std::string& pFilOri, const std::string& FilDes,
                                             TDateTime pDataInicial, TDateTime pDataFinal) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        BlocoCreditoICMS(sql, false);
        // The blocks share the four parameters, which are therefore set once for the whole
        // statement.
        sql.Add("UNION ALL");
        BlocoCreditoICMS(sql, true);
        sql.SetParam("FILORI", pFilOri);
        sql.SetParam("FILDES", FilDes);
        // The time of day is dropped, so a start given as 15:00 takes in that day from midnight.
        sql.SetParam("DATINI", DateOf(pDataInicial));
        // The whole final day, to its last millisecond.
        sql.SetParam("DATFIM", TDateTime(DateOf(pDataFinal).Val + EncodeTime(23, 59, 59, 999).Val));
    });
    const TCampos c(*q);
    auto lista = std::make_unique<TKorvelList<TChaveDocEmitidoCreditoICMS>>();
    for (; !q->Eof(); q->Next()) {
        auto chave = std::make_unique<TChaveDocEmitidoCreditoICMS>(c.Texto("CODFIL") + c.Texto("SEQUEN"));
        chave->Filial = c.Texto("CODFIL");
        chave->Sequen = c.Texto("SEQUEN");
        // Positive for a transfer and negative for a return, so adding up the list gives the net
        // credit.
        chave->ValorCreditoICMS = c.Valor("VLRCRE");
        lista->Add(std::move(chave));
    }
    return lista;
}

// The emitter comes from the caller here instead of being looked up for the branch. The query
// gives keys, and the documents themselves are then loaded one by one.
std::unique_ptr<TKorvelList<TDocEmitido>>
TDocEmitidoDAO::CarregaDocumentosInutilizacao(const std::string& pCodfil, TEnumMensageriaDfe pMensageriaDfe) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT VEN.CODFIL, VEN.SEQUEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT FROM KV_VEN VEN");
        sql.Add("WHERE VEN.CODFIL = :CODFIL AND VEN.FLGEST = 'C' AND VEN.CODSER <> 'CF'");
        sql.Add("AND COALESCE(VEN.FLGNFE,'X') IN ('X', '0', '2')");
        // Measured by the database's clock: a document cancelled in the store is listed once its
        // DATHOR is more than two days old.
        sql.Add("AND VEN.DATHOR < ADD_DAY(Agora(),-2)");
        sql.Add(ModelosInutilizacao(pMensageriaDfe));
        sql.SetParam("CODFIL", pCodfil);
    });
    auto lista = std::make_unique<TKorvelList<TDocEmitido>>();
    for (; !q->Eof(); q->Next())
        if (auto doc = CarregaDocumentoEmitido(q->FieldByName("CODFIL").AsString(), q->FieldByName("SEQUEN").AsString(),
                                               true, false, true, true))
            lista->Add(std::move(doc));
    return lista;
}

// Common part of the three NFS-e lists below. The series must have ENVNFS 'T', and VLRLIQ above
// zero keeps returns out.
std::unique_ptr<TKorvelList<TChaveDocEmitido>> TDocEmitidoDAO::ListaDocsNFSe(const std::string& pCodfil,
                                                                             const std::string& pCondicoes,
                                                                             TDateTime pDataInicial,
                                                                             TDateTime pDataFinal) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT ven.codfil, ven.sequen, ven.numecf, ven.codser, ven.numnot");
        sql.Add("FROM KV_VEN ven INNER JOIN TD_SER ser ON ser.codser = ven.codser");
        sql.Add("WHERE ser.envnfs = 'T' AND ven.codfil = :codfil AND ven.vlrliq > 0");
        // The condition is inserted as statement text, so it must start with AND, use the alias
        // ven and name no parameters besides :codfil, :datini and :datfim.
        sql.Add(pCondicoes);
        sql.Add("ORDER BY ven.codfil, ven.numecf, ven.codser, ven.numnot");
        sql.SetParam("codfil", pCodfil);
        sql.SetParam("datini", pDataInicial, true);
        sql.SetParam("datfim", pDataFinal, true);
    });
    const TCampos c(*q);
    auto lista = std::make_unique<TKorvelList<TChaveDocEmitido>>();
    for (; !q->Eof(); q->Next()) {
        // Created without a key, and neither ModeloFiscal nor SerieFiscal is filled; identify
        // these records by Filial and Sequen.
        auto chave = std::make_unique<TChaveDocEmitido>();
        chave->Filial = c.Texto("CODFIL");
        chave->Sequen = c.Texto("SEQUEN");
        chave->NumeroECF = c.Texto("NUMECF");
        chave->SerieInterna = c.Texto("CODSER");
        chave->NumeroNota = InteiroDoTexto(c.Texto("NUMNOT"));
        lista->Add(std::move(chave));
    }
    return lista;
}

std::unique_ptr<TKorvelList<TChaveDocEmitido>>
TDocEmitidoDAO::ListaDocsParaNFSe(const std::string& pCodfil, TDateTime pDataInicial, TDateTime pDataFinal) {
    // TIPPRO "0" is material; one service or outsourced item is enough.
    return ListaDocsNFSe(pCodfil,
                         "AND ven.flgnfe = '0' AND ven.flgest <> 'C' AND ven.atu_em BETWEEN :datini AND :datfim "
                         "AND (SELECT count(*) FROM KV_IVE ive WHERE ive.codfil = ven.codfil AND ive.sequen = "
                         "ven.sequen AND ive.tippro <> '0') > 0",
                         pDataInicial, pDataFinal);
}

// The condition names no date, so documents of any age with flag '5' are returned and the empty
// dates limit nothing.
std::unique_ptr<TKorvelList<TChaveDocEmitido>> TDocEmitidoDAO::ListaDocsParaRetornoNFSe(const std::string& pCodfil) {
    return ListaDocsNFSe(pCodfil, "AND ven.flgnfe = '5' AND ven.flgest <> 'C'", TDateTime(), TDateTime());
}

// Cancelled documents whose flag is other than '3', again without a time limit. A null flag does
// not satisfy the comparison and stays out.
std::unique_ptr<TKorvelList<TChaveDocEmitido>>
TDocEmitidoDAO::ListaDocsParaCancelamentoNFSe(const std::string& pCodfil) {
    return ListaDocsNFSe(pCodfil, "AND ven.flgnfe <> '3' AND ven.flgest = 'C'", TDateTime(), TDateTime());
}
