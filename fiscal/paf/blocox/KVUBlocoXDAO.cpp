/*
 * Reads reductions Z, their totalisers and the products sold or in stock from the database into
 * new lists. The two reduction methods build a loader that runs its query while it is constructed,
 * throw when its list is empty, and otherwise move the records out before the loader is destroyed.
 * The two product methods write different SQL but give the same column aliases, so LeProdutos can
 * read the rows of both. They do not throw when nothing matches; the caller gets an empty list.
 */
#include "fiscal/paf/blocox/KVUBlocoXDAO.h"

#include "fiscal/paf/blocox/KVUReducaoZLoadQueryDAO.h"
#include "fiscal/paf/blocox/KVUReducaoZTotalizadorLoadQueryDAO.h"
#include "platform/rtl/Exception.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// The last instant of a day, to the millisecond.
TDateTime FimDoDia(TDateTime pDia) {
    // The time in pDia is dropped first, so 10 March 15:20 and 10 March 00:00 both give 10 March
    // 23:59:59.999.
    return DateOf(pDia) + EncodeTime(23, 59, 59, 999);
}

// Moves the records out of a loader's list, which the loader then frees empty.
template <class T> std::unique_ptr<TKorvelList<T>> TransfereRegistros(TKorvelList<T>& pOrigem) {
    auto destino = std::make_unique<TKorvelList<T>>();
    // The count is taken before the loop because Extract shortens the source list. Taking index 0
    // on each pass keeps the original order.
    const int n = pOrigem.Count();
    for (int i = 0; i < n; ++i)
        destino->Add(pOrigem.Extract(0));
    return destino;
}

// One record per row, from the first; the columns are those both product statements give.
std::unique_ptr<TListaProdutoServicoBlocoX> LeProdutos(TDbQuery& q) {
    auto lista = std::make_unique<TListaProdutoServicoBlocoX>();
    // The fields are looked up once and then follow the cursor from row to row. A column added
    // here has to be added under the same alias to both product statements.
    TDbField& codfis = q.FieldByName("CODFIS");
    TDbField& refpro = q.FieldByName("REFPRO");
    TDbField& nompro = q.FieldByName("NOMPRO");
    TDbField& qtdtot = q.FieldByName("QTDTOT");
    TDbField& meduni = q.FieldByName("MEDUNI");
    TDbField& vlruni = q.FieldByName("VLRUNI");
    TDbField& sittri = q.FieldByName("SITTRI");
    TDbField& pertax = q.FieldByName("PERTAX");
    TDbField& arrtru = q.FieldByName("ARRTRU");
    TDbField& iiptpr = q.FieldByName("IIPTPR");
    TDbField& tippro = q.FieldByName("TIPPRO");
    TDbField& vlrdes = q.FieldByName("VLRDES");
    TDbField& vlracr = q.FieldByName("VLRACR");
    TDbField& vlrcan = q.FieldByName("VLRCAN");
    TDbField& vlrliq = q.FieldByName("VLRLIQ");
    TDbField& totali = q.FieldByName("TOTALI");
    TDbField& codncm = q.FieldByName("CODNCM");
    TDbField& codces = q.FieldByName("CODCES");
    TDbField& vlrtotCom = q.FieldByName("VLRTOT_COM");
    TDbField& qtdtotCom = q.FieldByName("QTDTOT_COM");
    TDbField& vlricmCom = q.FieldByName("VLRICM_COM");
    TDbField& basStCom = q.FieldByName("BAS_ST_COM");
    TDbField& vlrStCom = q.FieldByName("VLR_ST_COM");
    for (q.First(); !q.Eof(); q.Next()) {
        // The reference is both the record's key and the candidate GTIN: "12345670" passes the
        // check digit and fills both, while "AB-10" stays as the key and leaves the GTIN empty.
        const std::string referencia = refpro.AsString();
        auto p = std::make_unique<TProdutoServicoBlocoX>(referencia);
        p->CodigoProprio = codfis.AsString();
        p->SetCodigoGTIN(referencia);
        p->Descricao = nompro.AsString();
        p->Quantidade = qtdtot.AsCurrency();
        p->Unidade = meduni.AsString();
        p->ValorUnitario = vlruni.AsCurrency();
        p->SituacaoTributaria = sittri.AsString();
        p->Aliquota = pertax.AsCurrency();
        // Just the exact text "A" sets the flag; other values leave it false.
        p->IndicadorArredondamento = arrtru.AsString() == "A";
        p->Ippt = iiptpr.AsString();
        p->TipoProduto = tippro.AsString();
        p->ValorDesconto = vlrdes.AsCurrency();
        p->ValorAcrescimo = vlracr.AsCurrency();
        p->ValorCancelamento = vlrcan.AsCurrency();
        p->ValorTotalLiquido = vlrliq.AsCurrency();
        p->TotalizadorParcial = totali.AsString();
        p->CodigoNCMSH = codncm.AsString();
        p->CodigoCEST = codces.AsString();
        p->ValorTotalAquisicaoMercadoria = vlrtotCom.AsCurrency();
        p->QuantidadeTotalAquisicaoMercadoria = qtdtotCom.AsCurrency();
        p->ValorTotalICMSDebitoFornecedor = vlricmCom.AsCurrency();
        p->ValorBaseCalculoICMSST = basStCom.AsCurrency();
        p->ValorTotalICMSST = vlrStCom.AsCurrency();
        lista->Add(std::move(p));
    }
    q.Close();
    return lista;
}

// The letter of an ICMS kind: taxed, not taxed, exempt, substitution; empty for any other.
std::string SituacaoICMS(const std::string& pColuna) {
    // The column name is pasted into the statement as it stands, so pass fixed text from the code
    // and not input. There is no ELSE, so an unlisted code gives NULL.
    return "CASE " + pColuna +
           " WHEN '0' THEN 'T' WHEN '1' THEN 'N' WHEN '2' THEN 'I' WHEN '4' THEN 'I' WHEN '3' THEN 'F' END";
}

} // namespace

std::unique_ptr<TListaReducaoZ> TBlocoXDAO::LoadListReducaoZ(const std::string& pFilial, const std::string& pNumEcf,
                                                             int pCNT_RZ, int pCNT_RO) {
    // The constructor has already run the query when it returns, so the list can be tested at
    // once.
    TReducaoZLoadQueryDAO dao(FDB->TransacaoBancoDAO(), pFilial, pNumEcf, pCNT_RZ, pCNT_RO);
    if (dao.List->Count() == 0)
        throw Exception("Redução Z não localizado.");
    // The loader is a local that owns its list, so the records have to leave it before this method
    // ends.
    return TransfereRegistros(*dao.List);
}

std::unique_ptr<TListaReducaoZTotalizador> TBlocoXDAO::LoadListReducaoZTotalizador(const std::string& pFilial,
                                                                                   const std::string& pNumEcf,
                                                                                   int pCNT_RZ, int pCNT_RO) {
    TReducaoZTotalizadorLoadQueryDAO dao(FDB->TransacaoBancoDAO(), pFilial, pNumEcf, pCNT_RZ, pCNT_RO);
    // The loader's query leaves out the CANC, DESC and ACRE rows, so a reduction that has just
    // those also ends in this exception.
    if (dao.List->Count() == 0)
        throw Exception("Totalizadores da Redução Z não localizado.");
    return TransfereRegistros(*dao.List);
}

std::unique_ptr<TListaProdutoServicoBlocoX> TBlocoXDAO::LoadListProdutosServicos(const std::string& pFilial,
                                                                                 const std::string& pNumEcf,
                                                                                 int /*pCNT_RZ*/, int pCNT_RO,
                                                                                 TDateTime pDATOPE) {
    // The builder works on q through a raw pointer, so q is declared first and outlives it.
    auto q = FDB->NewQuery();
    auto sql = TSqlAdd::CriaSqlAdd(q.get(), true);
    // An item counts as cancelled when its whole sale is cancelled or when the item alone is. The
    // three amounts below share this test, so a cancelled item adds to VLRCAN and gives zero
    // discount and surcharge.
    const std::string cancelado = "(VEN.FLGEST = 'C' OR IVE.SITMOV = 'C')";
    sql->Add("SELECT X.CODFIS, X.REFPRO, X.NOMPRO, X.ARRTRU, X.IIPTPR, X.MEDUNI, X.DATOPE, X.CODNCM, X.CODCES,");
    // The average is taken over item rows and is not weighted by quantity: a row of 10 units at
    // 2.00 and a row of 1 unit at 4.00 give 3.00.
    sql->Add("       X.TIPPRO, X.ICMTIP, X.SITTRI, X.TOTALI, X.PERTAX, AVG(X.VLRUNI) AS VLRUNI,");
    sql->Add("       SUM(X.QTDMOV) AS QTDTOT, SUM(X.VLRCAN) AS VLRCAN, SUM(X.VLRDES) AS VLRDES,");
    // The purchase columns are constant zeros here; they are present because LeProdutos reads them
    // from both statements.
    sql->Add("       SUM(X.VLRACR) AS VLRACR, SUM(X.VLRMOV) AS VLRLIQ, 0.00 AS VLRTOT_COM, 0.00 AS QTDTOT_COM,");
    sql->Add("       0.00 AS VLRICM_COM, 0.00 AS BAS_ST_COM, 0.00 AS VLR_ST_COM");
    sql->Add("  FROM (SELECT IPR.CODFIS, IPR.REFPRO, IPR.NOMPRO, IPR.ARRTRU, IPR.IIPTPR, IPR.MEDUNI, IPR.CODNCM,");
    sql->Add("               IPR.CODCES, TRUNC(VEN.DATFIS) AS DATOPE, VEN.CODFIL, VEN.NUMECF, VEN.CNT_RO, VEN.NUMNOT,");
    sql->Add("               IVE.TIPPRO, IVE.ICMTIP, IVE.TAX001 AS PERTAX, IVE.VLRUNI, IVE.QTDMOV,");
    sql->Add("               CAST(CASE WHEN IVE.TIPPRO = '0' THEN");
    sql->Add("                      CASE IVE.ICMTIP");
    // The code carries the rate after the reduction, times 100 and padded to four digits. A TAX001
    // of 18 with a REDITE of 33.33 gives 12.0006, rounded to 12.00, hence 'T1200'; a rate of 7
    // with no REDITE gives 'T0700'. PERTAX keeps the unreduced rate, 18 in the first case.
    sql->Add("                        WHEN '0' THEN 'T' || LPAD(TRUNC(ROUND(IVE.TAX001 * (100 - NVL(IVE.REDITE, 0))"
             " / 100, 2) * 100), 4, '0')");
    sql->Add("                        WHEN '1' THEN 'N' WHEN '2' THEN 'I' WHEN '4' THEN 'I' WHEN '3' THEN 'F'");
    sql->Add("                      END");
    // Services ignore REDITE: a rate of 5 gives 'S0500', and a NULL rate gives 'S0000'.
    sql->Add("                    ELSE 'S' || LPAD(TRUNC(NVL(IVE.TAX001, 0) * 100), 4, '0')");
    sql->Add("                    END AS VARCHAR(10)) AS TOTALI,");
    sql->Add("               CAST(CASE WHEN IVE.TIPPRO = '0' THEN " + SituacaoICMS("IVE.ICMTIP") +
             " ELSE 'S' END AS VARCHAR(1)) AS SITTRI,");
    sql->Add("               RATEIO_VALORLIQUIDO_ECF(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) AS VLRMOV,");
    // VLRDES is signed, negative for a discount and positive for a surcharge. Subtracting it
    // undoes the adjustment: a VLRMOV of 50 with a VLRDES of -5 gives 55 cancelled.
    sql->Add("               CASE WHEN " + cancelado +
             " THEN ABS(IVE.VLRMOV) - NVL(IVE.VLRDES, 0) ELSE 0 END AS VLRCAN,");
    sql->Add("               CASE WHEN " + cancelado + " THEN 0");
    // LEAST keeps the negative parts as discount and GREATEST, below, the positive parts as
    // surcharge. The two columns are split separately and do not offset each other: a VLRDES of -5
    // with a DESRAT of 2 gives a discount of 5 and a surcharge of 2.
    sql->Add("                    ELSE ABS(LEAST(NVL(IVE.VLRDES, 0), 0)) + ABS(LEAST(NVL(IVE.DESRAT, 0), 0))");
    sql->Add("               END AS VLRDES,");
    sql->Add("               CASE WHEN " + cancelado + " THEN 0");
    sql->Add("                    ELSE GREATEST(NVL(IVE.VLRDES, 0), 0) + GREATEST(NVL(IVE.DESRAT, 0), 0)");
    sql->Add("               END AS VLRACR");
    sql->Add("          FROM KV_VEN VEN");
    sql->Add("         INNER JOIN KV_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN");
    // This is an inner join, so an item without a matching TV_IPR row does not reach the result.
    sql->Add("         INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT");
    sql->Add("                              AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM");
    sql->Add("         WHERE VEN.CODFIL = :CODFIL");
    sql->Add("           AND VEN.NUMECF = :NUMECF");
    sql->Add("           AND VEN.CNT_RO = :CNT_RO");
    sql->Add("           AND VEN.DATFIS BETWEEN :DATINI AND :DATFIM");
    sql->Add("           AND VEN.CODSER = 'CF') X");
    // A column selected above without an aggregate must also be listed here. Since the rate is
    // part of the grouping, a product sold at two rates on the day gives two records with the same
    // reference.
    sql->Add(" GROUP BY X.CODFIS, X.REFPRO, X.NOMPRO, X.ARRTRU, X.IIPTPR, X.MEDUNI, X.DATOPE, X.CODNCM, X.CODCES,");
    sql->Add("          X.TIPPRO, X.ICMTIP, X.SITTRI, X.TOTALI, X.PERTAX");
    sql->MoveToQuery();
    sql->SetParam("CODFIL", pFilial);
    sql->SetParam("NUMECF", pNumEcf);
    sql->SetParam("CNT_RO", pCNT_RO);
    sql->SetParam("DATINI", DateOf(pDATOPE));
    // The whole day: a sale in its last second belongs to the reduction.
    sql->SetParam("DATFIM", FimDoDia(pDATOPE));
    // The builder is released once the text and parameters are set and before the query opens; the
    // reduction loaders keep the same order with an inner block.
    sql.reset();
    q->Open();
    return LeProdutos(*q);
}

// The inner select works out the balance at the date and joins the month's purchases; the outer
// one then filters on the balance. The two periods differ: for 10 March the balance is that of 10
// March, but the purchases run from 1 to 31 March.
std::unique_ptr<TListaProdutoServicoBlocoX>
TBlocoXDAO::LoadListEstoqueProdutosServicos(const std::string& pFilial, int pEstoque, TDateTime pDataEstoque) {
    auto q = FDB->NewQuery();
    auto sql = TSqlAdd::CriaSqlAdd(q.get(), true);
    sql->Add("SELECT X.CODFIS, X.REFPRO, X.NOMPRO, X.ARRTRU, X.IIPTPR, X.MEDUNI, X.TIPPRO, X.VLRUNI, X.SITTRI,");
    // Stock rows have no sale behind them, so the totaliser is NULL and the sale amounts are zero,
    // which keeps the aliases LeProdutos reads.
    sql->Add("       X.PERICM AS PERTAX, X.QTDEST AS QTDTOT, CAST(NULL AS VARCHAR(10)) AS TOTALI, 0.00 AS VLRDES,");
    sql->Add("       0.00 AS VLRACR, 0.00 AS VLRCAN, 0.00 AS VLRLIQ, X.CODNCM, X.CODCES,");
    sql->Add("       X.VLRTOT_COM, X.QTDTOT_COM, X.VLRICM_COM, X.BAS_ST_COM, X.VLR_ST_COM");
    sql->Add("  FROM (SELECT IPR.CODFIS, IPR.REFPRO, IPR.NOMPRO, IPR.TIPPRO, IPR.CODNCM, IPR.CODCES,");
    sql->Add("               IPR.PRECOV AS VLRUNI, IPR.MEDUNI, IPR.ARRTRU, IPR.IIPTPR,");
    sql->Add("               CAST(CASE WHEN IPR.TIPPRO = 0 THEN " + SituacaoICMS("IUF.SUBTRI") +
             " ELSE 'S' END AS VARCHAR(1)) AS SITTRI,");
    // The rate is given for taxed goods alone: with a SUBTRI of '3' and a RESICM of 18 the result
    // is 0.
    sql->Add("               CASE WHEN IUF.SUBTRI = '0' AND ICM.RESICM > 0 THEN ICM.RESICM ELSE 0 END AS PERICM,");
    sql->Add("               SALDODAFILIAL(:DATEST, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, DFIL.CODFIL,");
    sql->Add("                             :CODMUL) AS QTDEST,");
    sql->Add("               ICO.VLRMOV AS VLRTOT_COM, ICO.QTDMOV AS QTDTOT_COM, ICO.VLRICM AS VLRICM_COM,");
    sql->Add("               ICO.BASSUB AS BAS_ST_COM, ICO.VLR_ST AS VLR_ST_COM");
    sql->Add("          FROM KV_IUF IUF");
    // The branch's state and REGESP choose the KV_IUF rows that apply; a product with no row for
    // that pair is left out.
    sql->Add("         INNER JOIN TD_FIL DFIL ON DFIL.UFLOJA = IUF.ESTADO AND DFIL.REGESP = IUF.REGESP");
    sql->Add("         INNER JOIN TV_IPR IPR ON IPR.FILMAT = IUF.FILMAT AND IPR.CODMAT = IUF.CODMAT");
    // IUF.RESICM is a key into TD_ICM, while ICM.RESICM is the rate itself.
    sql->Add("         INNER JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM");
    // Purchases are summed per product cell before the join, so several purchases cannot multiply
    // a stock row. The left join keeps products that had none in the month.
    sql->Add("          LEFT JOIN (SELECT ICO.CODFIL, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM,");
    sql->Add("                            SUM(ICO.VLRMOV) AS VLRMOV, SUM(ICO.QTDMOV) AS QTDMOV,");
    sql->Add("                            SUM(ICO.VLRICM) AS VLRICM, SUM(ICO.BASSUB) AS BASSUB,");
    sql->Add("                            SUM(ICO.VLR_ST) AS VLR_ST");
    sql->Add("                       FROM KV_ICO ICO");
    sql->Add("                      WHERE ICO.COM_DATOPE BETWEEN :DATINI AND :DATFIM");
    sql->Add("                        AND ICO.SITMOV <> 'C'");
    sql->Add("                      GROUP BY ICO.CODFIL, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM) ICO");
    sql->Add("                 ON ICO.CODFIL = DFIL.CODFIL AND ICO.FILMAT = IPR.FILMAT AND ICO.CODMAT = IPR.CODMAT");
    sql->Add("                AND ICO.CODCOR = IPR.CODCOR AND ICO.CODTAM = IPR.CODTAM");
    sql->Add("         WHERE IPR.SIGNAT >= 0");
    sql->Add("           AND DFIL.CODFIL = :CODFIL");
    sql->Add("           AND IPR.GRAATI = 'T'");
    sql->Add("           AND IPR.TIPPRO = 0");
    // NULL needs its own test because IN does not match it.
    sql->Add("           AND (IPR.CODFPS IS NULL OR IPR.CODFPS IN ('00', '04', '05', '99'))");
    // The offset keeps the inner rows apart on both database kinds: the balance is computed once per cell
    // and the filter on it does not reach into the joins.
    sql->Add("        OFFSET 0 ROWS) X");
    // Negative balances are kept: -3 stays, while 0 and NULL are dropped.
    sql->Add(" WHERE X.QTDEST <> 0");
    sql->MoveToQuery();
    sql->SetParam("CODFIL", pFilial);
    sql->SetParam("DATEST", TDate(DateOf(pDataEstoque)), true);
    sql->SetParam("CODMUL", pEstoque);
    sql->SetParam("DATINI", StartOfTheMonth(DateOf(pDataEstoque)));
    // The whole month, to its last millisecond.
    sql->SetParam("DATFIM", FimDoDia(EndOfTheMonth(pDataEstoque)));
    sql.reset();
    q->Open();
    return LeProdutos(*q);
}
