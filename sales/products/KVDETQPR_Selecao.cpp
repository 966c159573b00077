// The label rows' statements of the seven selection modes over one outer frame. Optional lines are added only when
// their switch is on; every value is a parameter.
#include "sales/products/KVDETQPR.h"

#include "shared/db/KVUSQLAD.h"

#include <string>
#include <vector>

namespace {

// The four columns that identify one grade cell. Joins built through Grade follow this list, but
// the GROUP BY lists and the tuple in SubconsultaPromocao spell the columns out and have to be
// changed by hand.
const char* const kChave[] = {"FILMAT", "CODMAT", "CODCOR", "CODTAM"};

// "A.FILMAT = B.FILMAT AND ..." over the grade key.
std::string Grade(const std::string& a, const std::string& b) {
    std::string s;
    for (const char* c : kChave)
        s += (s.empty() ? "" : " AND ") + a + "." + c + " = " + b + "." + c;
    return s;
}

// An aggregate, so it fits only a grouped select that has joined stock rows as SAL. Each column
// has its own COALESCE: a row with QTDEST 4 and a null RESERV counts 4 instead of dropping out of
// the sum.
const std::string kEstoque = "SUM(COALESCE(SAL.QTDEST,0)+COALESCE(SAL.RESERV,0))";

// Writes one statement into the TSqlAdd it is given, line by line in the order of the SQL text.
// The flags and the kept joins are not reset, so an object serves for a single Monta.
class TMontagem {
public:
    TMontagem(TSqlAdd& pSql, const TFiltrosEtiquetas& pFiltros) : sql_(pSql), f_(pFiltros), modo_(pFiltros.Modo) {}

    // The steps follow the clauses of the statement. Origem has to run before Juncoes because it
    // also fills parte_, which Juncoes writes out last. For purchases the conditions already went
    // into the grouped source during Origem, so the outer frame gets an empty WHERE.
    void Monta() {
        Colunas();
        Origem();
        Juncoes();
        if (modo_ == meCompra)
            L("WHERE 1 = 1");
        else
            Condicoes();
        Parametros();
    }

private:
    // Each line goes either into the statement or into parte_, depending on adiando_; order is
    // kept within both.
    void L(const std::string& s) {
        if (adiando_)
            parte_.push_back(s);
        else
            sql_.Add(s);
    }
    // Keeps the lines of pJuncoes for the end of the frame (Juncoes).
    template <class F> void Adia(F pJuncoes) {
        // pJuncoes runs at once and only its lines wait, so any flag it sets, such as
        // produtorJunto_, already holds for the code that follows. Calls cannot be nested, as the
        // inner one would switch the delay off.
        adiando_ = true;
        pJuncoes();
        adiando_ = false;
    }

    // the source's alias for the price row, the currency and the size
    std::string Fonte() const {
        // The >= test relies on the order of the mode constants: those from meCadastro on read
        // KV_PRE directly and have no grouped source called PRES.
        if (modo_ == meDav)
            return "IOR";
        if (modo_ >= meCadastro)
            return "PRE";
        return "PRES";
    }

    // QTDETI: Q is :QTD; the document quantity and the stock are the source's sums.
    std::string QuantidadeDocumento(const std::string& pDocumento) const {
        // Builds the quantity in two steps. With :QTD = 0 the marker decides: 'T' takes the
        // document quantity, passed through GETMIN with the stock unless Comprada is set, and
        // anything else takes the stock. With another :QTD the marker is not looked at: Informada
        // uses the number as typed, so 5 stays 5, and otherwise GETMIN receives it together with
        // the document quantity.
        const std::string doc = f_.Comprada ? pDocumento : "GETMIN(" + pDocumento + ", " + kEstoque + ")";
        const std::string informada = f_.Informada ? "CAST(:QTD AS NUMERIC)" : "GETMIN(:QTD, " + pDocumento + ")";
        return "CASE WHEN :QTD = 0 THEN CASE WHEN ISNULL(CAST(:MARCADOR AS VARCHAR(1))) = 'T' THEN " + doc + " ELSE " +
               kEstoque + " END ELSE " + informada + " END";
    }
    std::string QuantidadeEstoque() const {
        // The same choice for sources without a document: 0 means the stock, and there is no
        // marker to consult.
        const std::string informada = f_.Informada ? "CAST(:QTD AS NUMERIC)" : "GETMIN(:QTD, " + kEstoque + ")";
        return "CASE WHEN :QTD = 0 THEN " + kEstoque + " ELSE " + informada + " END";
    }

    // The aliases named here are joined later, by Origem and Juncoes, and not in the same way for
    // each mode. A column added here needs its alias joined in the modes that select it.
    void Colunas() {
        const std::string fonte = Fonte();
        // purchases: the grouped rows are one per document and cell and every join below matches at most one row
        // by its key, so they are distinct as they come
        L(modo_ == meCompra ? "SELECT IPR.REFPRO," : "SELECT DISTINCT IPR.REFPRO,");
        // Chooses where QTDETI comes from. The catalogue mode turns a :QTD of 0 into 1 label, and
        // meNenhuma is fixed at 1. The scheduled mode may read ICO only when a purchase filter is
        // on, since OrigemReajuste joins ICO under that same test.
        if (modo_ == meDav)
            L("  ORC.FILCLI, ORC.CODCLI, ORC.ATU_EM AS ATU_EM_ORC, CLI.NOMCLI, CLI.ULTNOM AS ULTNOM_CLI,"
              " IOR.QTDETI, IOR.NUMITE,");
        else if (modo_ == meReajusteProgramado && f_.AlgumaCompra())
            L("  ICO.QTDCOM AS QTDETI,");
        else if (modo_ == meCadastro)
            L("  CASE WHEN :QTD = 0 THEN 1 ELSE :QTD END AS QTDETI,");
        else if (modo_ == meNenhuma)
            L("  1 AS QTDETI,");
        else
            L("  PRES.QTDETI,");
        L("  MAR.DESMAR, CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP, " + fonte + ".PRECOV,");
        if (modo_ == meReajusteProgramado)
            L("  PRES.PRECOV2,");
        L("  " + fonte + ".CODTAM AS TAM, MOE.DESMOE,");
        // A factor of 0 is read as 1, so that a price can be divided by it; a null factor stays
        // null.
        L("  CASE IPR.FATCON WHEN 0 THEN 1 ELSE IPR.FATCON END AS FATCON,");
        // SAL is the login branch's stock row from Juncoes, not the stock summed inside the
        // grouped sources.
        L("  CAST(RPAD(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI),40,' ') AS VARCHAR(40))"
          " AS LOCALI,");
        // OrdenacaoEtiquetas sorts purchases by PRES.NUMITE. The order mode has already selected
        // its NUMITE above.
        if (modo_ == meCompra)
            L("  PRES.NUMITE,");
        else if (modo_ == meReajusteProgramado)
            L("  0 AS NUMITE,");
        Promocional();
        // Leaves the server as 0; MontaImpressao works out a print column of this name from PRECOV
        // and FATCON.
        L("  0 AS VLRUNT,");
        // The three branches yield the same six column names, with blanks where the mode has no
        // such document, so a reader of the rows finds them in any mode.
        if (modo_ == meCompra)
            L("  COM.CODFIL, COM.SEQUEN AS SEQCOM, ' ' AS SEQVEN, ' ' AS NUMECF, COM.NUMNOT, COM.CODSER,");
        else if (modo_ == meVenda)
            L("  VEN.CODFIL, ' '  AS SEQCOM, VEN.SEQUEN AS SEQVEN, VEN.NUMECF, VEN.NUMNOT, VEN.CODSER,");
        else
            L("  ' ' AS CODFIL, ' ' AS SEQCOM, ' ' AS SEQVEN, ' ' AS NUMECF, ' ' AS NUMNOT, ' ' AS CODSER,");
        if (modo_ == meDav)
            L("  ORC.VLRADI,ORC.DDDCLI,ORC.TELCLI,IOR.CONCLU,IOR.QTDORI,");
        // The second price. The scheduled mode is left out because it selected PRES.PRECOV2 above.
        // For the catalogue modes the pieces "PRE" and "2.PRECOV" join up to PRE2.PRECOV, the
        // column of the second price row.
        if (modo_ == meCompra || modo_ == meVenda || modo_ == meDav)
            L("  " + fonte + ".PRECOV2,");
        else if (modo_ != meReajusteProgramado)
            L("  " + fonte + (modo_ >= meCadastro ? "2.PRECOV AS PRECOV2," : ".PRECOV2,"));
        // Ties the list to product and size but not to CODCOR, so it gathers the names over the
        // colours of that size. Line breaks between names become ", ".
        if (modo_ != meCompra)
            L("  (SELECT REPLACE(AGREGATXT(TRIM(DIV.NOMITE)),CHR(13)||CHR(10),', ') FROM KV_GRA TAB"
              " INNER JOIN KV_DIV DIV ON DIV.CODITE = TAB.CODCOR INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV"
              " WHERE TAB.FILMAT = IPR.FILMAT AND TAB.CODMAT = IPR.CODMAT AND TAB.CODTAM = IPR.CODTAM"
              " AND DDIV.DIVATI = 'T') AS DIVISOES_DA_SUBDIVISAO,");
        // MIN keeps the subquery to one value when a cell has several codes; a cell without a code
        // gives null.
        L("  CAST((SELECT MIN(EAN.CODEAN) FROM KV_EAN EAN WHERE " + Grade("EAN", "IPR") +
          ") AS VARCHAR(20))"
          " AS CODEAN,");
        // The wildcards have to match the joins of the mode. Purchases have no CL0 because Juncoes
        // leaves the producer out for them, and the last branch has no CLI because there the
        // producer stands in as the party.
        if (modo_ == meCompra)
            L("  IPR.*, CLI.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*");
        else if (modo_ == meVenda || modo_ == meDav)
            L("  IPR.*, CLI.*, CL0.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*");
        else
            L("  IPR.*, CL0.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*");
    }

    // PRECOP: the lowest promotional price valid now of the row's price row.
    void Promocional() {
        // Without a promotion branch, the promotions of any branch count.
        const std::string filial = f_.FilialPromocao.empty() ? "" : " AND CPM2.FILPRO = :FILPROMO";
        // The grouped order rows carry no SEQUEN of their price row, so the promotion is reached
        // through KV_PRE by price table and grade key. The other sources carry SEQUEN and compare
        // it directly.
        if (modo_ == meDav) {
            L("  (SELECT MIN(CPM2.PRECPM) FROM KV_CPM CPM2 INNER JOIN KV_PRE PRE2 ON PRE2.FILPRE = CPM2.FILPRE"
              " AND PRE2.SEQUEN = CPM2.SEQPRE WHERE PRE2.FILPRE = IOR.FILPRE AND PRE2.CODPRE = IOR.CODPRE AND " +
              Grade("PRE2", "IOR") + " AND agora() BETWEEN CPM2.DATINI AND CPM2.DATFIM" + filial + ") AS PRECOP,");
            return;
        }
        const std::string fonte = Fonte();
        L("  (SELECT MIN(CPM2.PRECPM) FROM KV_CPM CPM2 WHERE CPM2.FILPRE = " + fonte + ".FILPRE AND CPM2.SEQPRE = " +
          fonte + ".SEQUEN AND agora() BETWEEN CPM2.DATINI AND CPM2.DATFIM" + filial + ") AS PRECOP,");
    }

    void Origem() {
        switch (modo_) {
        case meCompra:
            return OrigemCompra();
        case meReajusteProgramado:
        case meReajusteEfetivado:
            return OrigemReajuste();
        case meVenda:
            return OrigemVenda();
        case meDav:
            return OrigemDav();
        default:
            // The price rows are joined by cell alone, which gives a row for each pair of price
            // tables the product is in. The conditions on the two tables, added later, cut this
            // down to the chosen pair.
            L("FROM TV_IPR_FAST IPR");
            L("LEFT JOIN KV_PRE PRE ON " + Grade("PRE", "IPR"));
            L("LEFT JOIN KV_PRE PRE2 ON " + Grade("PRE2", "IPR"));
            return;
        }
    }

    // An empty branch means no restriction. The COALESCE lets a row without stock through, since
    // the left join leaves SAL.CODFIL null there. An empty pItem is for the price changes, which
    // have no item row to test.
    void RestricaoFilial(const std::string& pItem) {
        if (f_.Filial.empty())
            return;
        if (!pItem.empty())
            L("  AND " + pItem + ".CODFIL = :FILIAL");
        L("  AND COALESCE(SAL.CODFIL, :FILIAL) = :FILIAL");
    }

    // One row per purchase document and cell. The catalogue row, and the brand and label format when a condition
    // reads them, meet the items before the grouping, where the conditions on them are applied and the row estimates
    // are the tables' own; the look-ups and the wide rows are joined to the grouped rows.
    void OrigemCompra() {
        // FILCOM and SEQCOM are grouping columns, so their MAX is the value itself under a new
        // name, which the outer frame uses to find the document again.
        L("FROM (SELECT PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM,"
          " PRE.CODMOE, MAX(PRE.PRECOV) AS PRECOV,");
        // Items of one document in the same cell fold together: items 4 and 7 with quantities 2
        // and 3 give a document quantity of 5 and NUMITE 7.
        L("  " + QuantidadeDocumento("SUM(COALESCE(ICO.QTDCOM,0))") + " AS QTDETI,");
        L("  MAX(ICO.NUMITE) AS NUMITE, MAX(COM.CODFIL) AS FILCOM, MAX(COM.SEQUEN) AS SEQCOM,");
        L("  PRE2.FILPRE AS FILPRE2,PRE2.CODPRE AS CODPRE2,MAX(PRE2.PRECOV) AS PRECOV2");
        L("  FROM KV_ICO ICO");
        L("  LEFT JOIN KV_SAL SAL ON " + Grade("SAL", "ICO") +
          " AND ICO.CODFIL = SAL.CODFIL AND ICO.CODMUL = SAL.CODMUL");
        L("  INNER JOIN KV_PRE PRE ON " + Grade("PRE", "ICO"));
        L("  INNER JOIN KV_PRE PRE2 ON " + Grade("PRE2", "ICO"));
        L("  INNER JOIN TV_CMP COM ON ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN");
        L("  INNER JOIN TV_IPR_FAST IPR ON " + Grade("IPR", "ICO"));
        // Textos tests MAR.DESMAR under the same two filters, so the alias has to exist inside the
        // source then. The outer frame joins the brand again for its description.
        if (!f_.MarcaInicia.empty() || !f_.MarcaContem.empty())
            Marca();
        Formato();
        L("  WHERE ICO.SITMOV != 'C' AND ICO.LANEST = 'S'");
        RestricaoFilial("ICO");
        CondicoesCompra();
        L("  AND ICO.COM_DATOPE BETWEEN :DATINI AND :DATFIM");
        // Both price rows are inner joins bound to the two chosen tables, so an item without a
        // price in either of them yields no label.
        L("  AND PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD");
        L("  AND COM.FLGEST != 'C' AND COALESCE(COM.FINNFE,'0') <> '2'");
        // While this is on, Condicoes continues the WHERE above instead of opening one and tests
        // promotions with EXISTS. It must be off again before the outer frame is written, and the
        // call has to stay ahead of the GROUP BY.
        agrupando_ = true;
        Condicoes();
        agrupando_ = false;
        L("  GROUP BY PRE.FILPRE,PRE.SEQUEN,PRE.CODPRE,COM.CODFIL,COM.SEQUEN,ICO.FILMAT,ICO.CODMAT,ICO.CODCOR,"
          "ICO.CODTAM,PRE.CODMOE,");
        L("  PRE2.FILPRE,PRE2.CODPRE) PRES");
        // every grouped row has its catalogue row; as a left join its estimate keeps the grouped rows (an inner join
        // on the four key columns of grouped rows is guessed at one row), so the joins below are not loops
        L("LEFT JOIN TV_IPR_FAST IPR ON " + Grade("IPR", "PRES"));
        Adia([this] {
            L("LEFT JOIN TV_CMP COM ON COM.CODFIL = PRES.FILCOM AND COM.SEQUEN = PRES.SEQCOM");
            // Kept for the end of the frame. The supplier is found through COM, so the document's
            // join has to come first.
            Parte("COM.FILFOR", "COM.CODFOR", "COM.NUMEND");
            L("LEFT JOIN KV_USU USU ON USU.FILUSU = COM.FILUSU AND USU.CODUSU = COM.CODUSU");
        });
    }

    // Serves two places that both know the purchase as COM: the grouped purchase source and the
    // outer conditions of the scheduled price changes. Each line starts with AND, so a WHERE must
    // already be open. AlgumaCompra has to test the same six filters.
    void CondicoesCompra() {
        if (!f_.CompraFilial.empty())
            L("  AND COM.CODFIL = :COMFIL");
        if (!f_.CompraFilialFornecedor.empty())
            L("  AND COM.FILFOR = :COMFILFOR");
        if (!f_.CompraFornecedor.empty())
            L("  AND COM.CODFOR = :COMCODFOR");
        if (!f_.CompraSerie.empty())
            L("  AND COM.CODSER = :COMSER");
        if (!f_.CompraSubSerie.empty())
            L("  AND COM.SUBSER = :COMSUBSER");
        if (!f_.CompraNumero.empty())
            L("  AND COM.NUMNOT = :COMNUMNOT");
    }

    void OrigemReajuste() {
        // Two levels of grouping: the inner one brings the price rows of the period down to one
        // each, the outer one sums their stock. If one price row came out of the inner level
        // twice, its stock would be counted twice.
        const bool programado = modo_ == meReajusteProgramado;
        L("FROM (SELECT PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM,"
          " PRE.CODMOE, PRE.PRECOV, PRE.PRECOV2,");
        L("  " + QuantidadeEstoque() + " AS QTDETI");
        L("  FROM (SELECT PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM,"
          " PRE.CODMOE, PRE.PRECOV,");
        // Scheduled prices come from TW_PRE for both tables. The second is looked up by subquery,
        // so a cell without one in the period stays in the result with PRECOV2 = 0.
        if (programado) {
            L("    COALESCE((SELECT MAX(PRE2.PRECOV) FROM TW_PRE PRE2 WHERE " + Grade("PRE2", "PRE") +
              " AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD AND PRE2.ULTREA BETWEEN :DATINI AND :DATFIM),0)"
              " AS PRECOV2");
            L("    FROM TW_PRE PRE");
            L("    WHERE PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND PRE.ULTREA BETWEEN :DATINI AND :DATFIM");
            L("    GROUP BY PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM,"
              " PRE.CODMOE, PRE.PRECOV) PRE");
        } else {
            // Here the period is tested on TL_PRE while the prices are read from KV_PRE. Three
            // TL_PRE rows for one price row in the period still give one row, thanks to the GROUP
            // BY. The second price is an inner join, so a cell without it drops out.
            L("    PRE2.PRECOV AS PRECOV2");
            L("    FROM TL_PRE LPRE INNER JOIN KV_PRE PRE ON LPRE.FILPRE = PRE.FILPRE AND LPRE.SEQPRE = PRE.SEQUEN");
            L("    INNER JOIN KV_PRE PRE2 ON " + Grade("PRE2", "PRE") +
              " AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD");
            L("    WHERE PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND LPRE.DATOPE BETWEEN :DATINI AND :DATFIM");
            L("    GROUP BY PRE.FILPRE,PRE.SEQUEN,PRE.CODPRE,PRE.FILMAT,PRE.CODMAT,PRE.CODCOR,PRE.CODTAM,PRE.CODMOE,"
              "PRE.PRECOV,PRE2.PRECOV) PRE");
        }
        // Matched by cell only, so the sum runs over the stock rows of the branches together
        // unless a branch filter narrows it.
        L("  LEFT JOIN KV_SAL SAL ON " + Grade("SAL", "PRE"));
        // Gives RestricaoFilial, whose lines begin with AND, a WHERE to follow.
        L("  WHERE 1 = 1");
        RestricaoFilial("");
        L("  GROUP BY PRE.FILPRE,PRE.SEQUEN,PRE.CODPRE,PRE.FILMAT,PRE.CODMAT,PRE.CODCOR,PRE.CODTAM,PRE.CODMOE,"
          "PRE.PRECOV,PRE.PRECOV2) PRES");
        L("INNER JOIN TV_IPR_FAST IPR ON " + Grade("IPR", "PRES"));
        // The producer's join is put off with the rest, but produtorJunto_ is set right away, so
        // the direct call in Juncoes adds nothing and CL0 ends up among the last joins.
        Adia([this] { Produtor(); });
        // Colunas reads ICO and Condicoes reads COM under this same test; the three places have to
        // change together.
        if (programado && f_.AlgumaCompra()) {
            L("LEFT JOIN KV_ICO ICO ON " + Grade("ICO", "PRES"));
            L("LEFT JOIN TV_CMP COM ON ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN");
        }
    }

    // The producer as the row's party, its first address and no user.
    void Produtor() {
        // A join that never matches keeps USU.* in the column list, filled with nulls.
        Parte("CL0.FILCLI", "CL0.CODCLI", "1");
        L("LEFT JOIN KV_USU USU ON 1 = 0");
    }

    void OrigemVenda() {
        // Groups by price row and cell, not by sale: two sales of 2 and 3 pieces of a cell make
        // one row with a sold quantity of 5.
        L("FROM (SELECT PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM,"
          " PRE.CODMOE, PRE.PRECOV,");
        L("  MAX(VEN.CODFIL) AS FILVEN, MAX(VEN.SEQUEN) AS SEQVEN,");
        L("  " + QuantidadeDocumento("SUM(COALESCE(IVE.QTDMOV,0))") + " AS QTDETI,");
        L("  PRE2.FILPRE AS FILPRE2,PRE2.CODPRE AS CODPRE2,PRE2.PRECOV AS PRECOV2");
        L("  FROM KV_IVE IVE");
        // the stock of the item's branch and sub-stock, as for purchases: over every branch's rows the quantity
        // sold would count once per stock row
        L("  LEFT JOIN KV_SAL SAL ON " + Grade("SAL", "IVE") +
          " AND IVE.CODFIL = SAL.CODFIL AND IVE.CODMUL = SAL.CODMUL");
        L("  INNER JOIN KV_PRE PRE ON " + Grade("PRE", "IVE"));
        L("  INNER JOIN KV_PRE PRE2 ON " + Grade("PRE2", "IVE"));
        L("  INNER JOIN KV_VEN VEN ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN");
        L("  WHERE IVE.SITMOV != 'C' AND IVE.LANEST = 'S'");
        RestricaoFilial("IVE");
        L("  AND IVE.VEN_DATHOR BETWEEN :DATINI AND :DATFIM");
        L("  AND PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD");
        if (!f_.NfFilial.empty())
            L("  AND VEN.CODFIL = :NFFIL");
        if (!f_.NfSerie.empty())
            L("  AND VEN.CODSER = :NFSER");
        if (!f_.NfEcf.empty())
            L("  AND VEN.NUMECF = :NFECF");
        if (!f_.NfNumero.empty())
            L("  AND VEN.NUMNOT = :NFNUM");
        // The filter is text and the column is compared as a number, so text that is no integer
        // makes the statement fail.
        if (!f_.Natureza.empty())
            L("  AND VEN.CODNAT = CAST(:CODNAT AS INTEGER)");
        L("  AND VEN.FLGEST != 'C'");
        L("  GROUP BY PRE.FILPRE,PRE.SEQUEN,PRE.CODPRE,IVE.FILMAT,IVE.CODMAT,IVE.CODCOR,IVE.CODTAM,PRE.CODMOE,"
          "PRE.PRECOV,");
        L("  PRE2.FILPRE,PRE2.CODPRE,PRE2.PRECOV) PRES");
        L("INNER JOIN TV_IPR_FAST IPR ON " + Grade("IPR", "PRES"));
        Adia([this] {
            L("LEFT JOIN KV_VEN VEN ON VEN.CODFIL = PRES.FILVEN AND VEN.SEQUEN = PRES.SEQVEN");
            Parte("VEN.FILCLI", "VEN.CODCLI", "VEN.ENDFAT");
            // VEN.FILVEN is the sale's own column, whereas PRES.FILVEN used two lines above is the
            // sale's CODFIL renamed in the source.
            L("LEFT JOIN KV_USU USU ON USU.FILUSU = VEN.FILVEN AND USU.CODUSU = VEN.CODVEN");
        });
    }

    void OrigemDav() {
        // IOR has two meanings here: inside the brackets it is KV_IOR, outside it is the grouped
        // result. Outer lines can use just the columns this select lists.
        L("FROM (SELECT ORC.FILPRE, ORC.CODPRE, ORC.VLRADI, ORC.DDDCLI, ORC.TELCLI, IOR.QTDORI,");
        L("  IOR.CONCLU, IOR.FILMAT, IOR.CODMAT,IOR.CODCOR, IOR.CODTAM, PRE.PRECOV, PLA.CODMOE, SUM(IOR.QTDITE) AS "
          "QTDETI,");
        L("  MAX(IOR.NUMITE) AS NUMITE,MAX(IOR.CODFIL) AS FILPED, MAX(IOR.NUMPED) AS NUMPED, MAX(IOR.TIPPED) AS "
          "TIPPED,");
        L("  PRE2.PRECOV AS PRECOV2");
        L("  FROM KV_ORC ORC");
        L("  INNER JOIN KV_IOR IOR ON ORC.CODFIL = IOR.CODFIL AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED");
        // The first price comes from the order's own price table, the second from the table chosen
        // on the screen. Condicoes later compares the order's table with the first chosen one.
        L("  INNER JOIN KV_PRE PRE ON " + Grade("PRE", "IOR") +
          " AND ORC.FILPRE = PRE.FILPRE AND ORC.CODPRE = PRE.CODPRE");
        L("  INNER JOIN KV_PRE PRE2 ON " + Grade("PRE2", "IOR") + " AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD");
        // The currency is that of the order's payment plan, not of the price row as in the other
        // sources.
        L("  INNER JOIN KV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT");
        L("  WHERE 1 = 1");
        if (!f_.DavFilial.empty())
            L("  AND ORC.CODFIL = :DAVFIL");
        // The type test applies only once some order filter is on; without one, orders of any
        // TIPPED in the period are taken.
        if (f_.AlgumDav())
            L("  AND ORC.TIPPED = 'O'");
        if (!f_.DavNumero.empty())
            L("  AND ORC.NUMPED = :DAVNUM");
        L("  AND ORC.PED_EM BETWEEN :DATINI AND :DATFIM");
        L("  GROUP BY ORC.VLRADI, ORC.DDDCLI, ORC.TELCLI,ORC.FILPRE, ORC.CODPRE,");
        L("  IOR.CONCLU, IOR.QTDORI, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM,");
        L("  PRE.PRECOV, PLA.CODMOE, PRE2.PRECOV) IOR");
        L("INNER JOIN TV_IPR_FAST IPR ON " + Grade("IPR", "IOR"));
        L("LEFT JOIN KV_TPR TPR ON TPR.CODFIL = IOR.FILPRE AND TPR.CODPRE = IOR.CODPRE");
        L("LEFT JOIN KV_PRE PRE ON " + Grade("PRE", "IOR") +
          " AND PRE.FILPRE = IOR.FILPRE AND PRE.CODPRE = IOR.CODPRE");
        L("LEFT JOIN KV_PRE PRE2 ON " + Grade("PRE2", "IOR") + " AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD");
        // The grouped row carries the key of one order as FILPED, NUMPED and TIPPED; it leads back
        // to the order, which then supplies customer, address and user.
        Adia([this] {
            L("LEFT JOIN KV_ORC ORC ON ORC.CODFIL = IOR.FILPED AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = "
              "IOR.TIPPED");
            Parte("ORC.FILCLI", "ORC.CODCLI", "ORC.NUMFAT");
            L("LEFT JOIN KV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN");
        });
    }

    // The row's party P (CLI, or the producer CL0 joined in the common frame) with its address, credit data and free
    // fields.
    void Parte(const std::string& pFilial, const std::string& pCodigo, const std::string& pEndereco) {
        // The prefix of pFilial decides who the party is. "CL0.FILCLI" means the producer, whose
        // join is added if still absent and whose pCodigo is not used; anything else joins CLI by
        // the two expressions given.
        std::string p = "CLI";
        if (StartsWithProdutor(pFilial)) {
            p = "CL0";
            ProdutorJuncao();
        } else {
            L("LEFT JOIN KV_CLI CLI ON CLI.FILCLI = " + pFilial + " AND CLI.CODCLI = " + pCodigo);
        }
        L("LEFT JOIN KV_END ENE ON ENE.FILCLI = " + p + ".FILCLI AND ENE.CODCLI = " + p +
          ".CODCLI AND ENE.NUMEND = " + pEndereco);
        L("LEFT JOIN KV_SPC SPC ON SPC.FILCLI = " + p + ".FILCLI AND SPC.CODCLI = " + p + ".CODCLI");
        // the free fields: the party's row, and the row of the address joined above, so that no row repeats
        L("LEFT JOIN TP_CLI PCLI ON PCLI.FILCLI = " + p + ".FILCLI AND PCLI.CODCLI = " + p + ".CODCLI");
        // Reads ENE, so it has to follow the address join. A party without that address gets no
        // free address fields either.
        L("LEFT JOIN TP_END PEND ON PEND.FILCLI = " + p + ".FILCLI AND PEND.CODCLI = " + p +
          ".CODCLI AND PEND.CODFIL = ENE.FILEND AND PEND.NUMEND = ENE.NUMEND");
    }
    static bool StartsWithProdutor(const std::string& s) { return s.rfind("CL0.", 0) == 0; }
    void ProdutorJuncao() {
        // Both Juncoes and Parte ask for this join, and a second one would repeat the alias CL0
        // and make the statement invalid.
        if (produtorJunto_)
            return;
        produtorJunto_ = true;
        // Leading blanks and zeros are stripped before comparing, so a CODCLI of '000123' meets a
        // CODMAR of 123.
        L("LEFT JOIN KV_CLI CL0 ON IPR.FILMAR = CL0.FILCLI AND LTRIM(CL0.CODCLI, ' 0') = CAST(IPR.CODMAR AS "
          "VARCHAR(6))");
    }

    // Purchases: the producer and the promotions only repeat rows (none of their columns is read), the label format
    // went with the grouped source. The producer and the party come last: theirs are the widest rows, and each join
    // after them would carry every one of their columns.
    void Juncoes() {
        // The table's key is turned into text, not the product's class into a number, so a blank
        // or non-numeric class just finds no match and the product stays.
        L("LEFT JOIN TD_CL1 CL1 ON IPR.CLASS1 = CAST(CL1.CODTAB AS VARCHAR(30))");
        L("LEFT JOIN TD_CL2 CL2 ON IPR.CLASS2 = CAST(CL2.CODTAB AS VARCHAR(30))");
        L("LEFT JOIN TD_CL3 CL3 ON IPR.CLASS3 = CAST(CL3.CODTAB AS VARCHAR(30))");
        L("LEFT JOIN TD_CL4 CL4 ON IPR.CLASS4 = CAST(CL4.CODTAB AS VARCHAR(30))");
        L("LEFT JOIN TD_DEP DEP ON IPR.DEPART = CAST(DEP.CODTAB AS VARCHAR(30))");
        // Each source therefore has to offer a CODMOE column under the alias Fonte returns.
        L("LEFT JOIN TD_MOE MOE ON MOE.CODTAB = " + Fonte() + ".CODMOE");
        Marca();
        // the stock row of the login branch gives the location only
        L("LEFT JOIN KV_SAL SAL ON SAL.CODFIL = :FILLOG AND " + Grade("SAL", "IPR") + " AND SAL.CODMUL = 0");
        // Condicoes tests CPM.FILPRO on this alias. A price row with several promotions repeats
        // its label row here, and SELECT DISTINCT folds the copies again. Orders go through PRE
        // because their grouped row has no SEQUEN.
        if (modo_ != meReajusteProgramado && modo_ != meDav && modo_ != meCompra)
            L("LEFT JOIN KV_CPM CPM ON CPM.FILPRE = " + Fonte() + ".FILPRE AND CPM.SEQPRE = " + Fonte() + ".SEQUEN");
        else if (modo_ == meDav)
            L("LEFT JOIN KV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN");
        L("LEFT JOIN TP_PRO PPRO ON PPRO.FILMAT = IPR.FILMAT AND PPRO.CODMAT = IPR.CODMAT");
        if (modo_ != meCompra) {
            Formato();
            ProdutorJuncao();
        }
        // These modes put nothing off, so the joins go straight into the statement. ProdutorJuncao
        // has already run, which leaves the address, credit and free field joins and the empty
        // user.
        if (modo_ >= meCadastro)
            Produtor();
        // Last of the joins, and ahead of the WHERE that Monta writes next. Going to sql_ directly
        // keeps the order in which the lines were put off.
        for (const std::string& linha : parte_)
            sql_.Add(linha);
    }

    void Marca() {
        L("LEFT JOIN KV_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR"
          " AND IPR.TIPMAR = MAR.TIPMAR");
    }

    // An inner join used as a filter: products with another format disappear. The <= test depends
    // on the order of the mode constants; meCadastro lies beyond it and is filtered in Condicoes
    // instead.
    void Formato() {
        if (!f_.Formato.empty() && modo_ <= meVenda)
            L("INNER JOIN KV_PRO PROD ON PROD.FILMAT = IPR.FILMAT AND PROD.CODMAT = IPR.CODMAT"
              " AND PROD.ETIQUE = CAST(:FORMATO AS INTEGER)");
    }

    void Condicoes() {
        if (modo_ == meNenhuma)
            return CondicoesNenhuma();
        // Opens the WHERE of the outer frame, or carries on the one already open in the grouped
        // purchase source. The lines that follow can then start with AND.
        L(agrupando_ ? "  AND IPR.SIGNAT >=0" : "WHERE IPR.SIGNAT >=0");
        switch (modo_) {
        case meCompra:
        case meVenda:
            // PRES holds only price rows of the two tables (inner joins on them in its own WHERE): a COALESCE test
            // of them here changes no row but is pushed into the grouped source, where its guessed selectivity
            // turns the hash joins into nested loops over every item
            break;
        case meReajusteProgramado:
        case meReajusteEfetivado:
            // A null in the source passes this test, because COALESCE then compares the parameter
            // with itself; any other value has to equal the chosen table.
            L("AND :T1FIL = COALESCE(PRES.FILPRE, :T1FIL) AND :T1COD = COALESCE(PRES.CODPRE, :T1COD)");
            if (modo_ == meReajusteProgramado && f_.AlgumaCompra()) {
                CondicoesCompra();
                L("AND COALESCE(COM.FINNFE,'0') <> '2'");
            }
            break;
        case meDav:
            L("AND :T1FIL = COALESCE(IOR.FILPRE, :T1FIL) AND :T1COD = COALESCE(IOR.CODPRE, :T1COD)");
            break;
        default:
            if (f_.CodigoProdutoLigado())
                L("AND IPR.FILMAT = :FILPRO AND IPR.CODMAT = :CODPRO");
            // A null price row fails these comparisons, so the left joins of Origem act as inner
            // ones here: a product needs a price in both tables to appear.
            L("AND PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD");
            break;
        }
        // Zeros and blanks in front of the typed code are dropped, so '000123' finds 123. The
        // column is turned into text for this, not the parameter into a number.
        if (f_.ProdutorLigado() && modo_ != meDav)
            L("AND IPR.FILMAR = :FILMAR AND CAST(IPR.CODMAR AS VARCHAR(6)) = LTRIM(:CODMAR, ' 0')");
        if (!f_.Departamento.empty() && modo_ != meDav)
            L("AND IPR.DEPART = :DEPART");
        Classes();
        // Inside the grouped source a join to KV_CPM would multiply rows before the sums: a
        // quantity of 5 with two promotions would come out as 10. EXISTS tests without adding
        // rows. The scheduled mode is left out below because Juncoes joins no CPM for it.
        if (!f_.FilialPromocao.empty() && agrupando_)
            L("AND EXISTS (SELECT 1 FROM KV_CPM CPM WHERE CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN"
              " AND CPM.FILPRO = :FILPROMO)");
        else if (!f_.FilialPromocao.empty() && modo_ != meReajusteProgramado)
            L("AND CPM.FILPRO = :FILPROMO");
        if (!f_.Formato.empty() && modo_ == meCadastro)
            L("AND IPR.ETIQUE = CAST(:FORMATO AS INTEGER)");
        Textos(modo_ != meDav);
        SubconsultaPromocao();
    }

    void Classes() {
        if (modo_ == meDav)
            return;
        // Indexes 0 to 3 become CLASS1 to CLASS4, for the column as well as for the parameter set
        // in Parametros.
        for (int i = 0; i < 4; ++i)
            if (!f_.Classe[i].empty())
                L("AND IPR.CLASS" + std::to_string(i + 1) + " = :CLASS" + std::to_string(i + 1));
    }

    void Textos(bool pMarca) {
        // Orders are filtered by the kind of reference alone; name, specification and brand are
        // not applied to them.
        if (modo_ == meDav)
            return TipoReferencia();
        TipoReferencia();
        if (!f_.ReferenciaBasica.empty())
            L("AND IPR.REFBAS = :REFBAS");
        if (!f_.NomeInicia.empty())
            L("AND IPR.DESMAT LIKE :NOMINI");
        if (!f_.NomeContem.empty())
            L("AND IPR.DESMAT LIKE :NOMCON");
        if (!f_.EspecificacaoInicia.empty())
            L("AND IPR.ESPMAT LIKE :ESPINI");
        if (!f_.EspecificacaoContem.empty())
            L("AND IPR.ESPMAT LIKE :ESPCON");
        if (pMarca && !f_.MarcaInicia.empty())
            L("AND MAR.DESMAR LIKE :MARINI");
        if (pMarca && !f_.MarcaContem.empty())
            L("AND MAR.DESMAR LIKE :MARCON");
    }

    void TipoReferencia() {
        // The trimmed length separates the kinds: 1 leaves out references of 13 characters, 2
        // takes just those, and any other value adds no condition.
        if (f_.TipoReferencia == 1)
            L("AND LENGTH(TRIM(IPR.REFPRO))  <> 13");
        else if (f_.TipoReferencia == 2)
            L("AND LENGTH(TRIM(IPR.REFPRO))  =  13");
    }

    void SubconsultaPromocao() {
        // The validity conditions switch the whole subquery on; a promotion branch alone does not.
        if (f_.Validade.empty())
            return;
        // Compares the four key columns as one tuple, so a cell qualifies through a promotion on
        // any of its price rows, not just those of the chosen tables. Inside the brackets pre is
        // the subquery's own alias and hides the outer one.
        L("AND (IPR.filmat, IPR.codmat, IPR.codcor, IPR.codtam)");
        L("IN (select pre.filmat, pre.codmat, pre.codcor, pre.codtam");
        L("from kv_cpm cpm3 inner join kv_pre pre on cpm3.filpre = pre.filpre and cpm3.seqpre = pre.sequen");
        L("where  1=1");
        // The test for promotions without a branch takes precedence over a branch that was also
        // given.
        if (f_.SemFilialPromocao)
            L("AND CPM3.FILPRO IS NULL");
        else if (!f_.FilialPromocao.empty())
            L("AND CPM3.FILPRO = :FILPROMO");
        // Each entry of Validade is a whole SQL condition and goes into the text as it is. Entries
        // A and B give " AND (A OR B) )", or " AND NOT (A OR B) )" with ExcetoValidade; the last
        // bracket closes the IN list opened above.
        std::string grupo = f_.ExcetoValidade ? " AND NOT (" : " AND (";
        for (size_t i = 0; i < f_.Validade.size(); ++i)
            grupo += (i ? " OR " : "") + f_.Validade[i];
        L(grupo + ") )");
    }

    void CondicoesNenhuma() {
        // A product code, a validity condition or a class opens the selection. Failing these, the
        // key must be null, and as the size comparison below is never true for a null CODTAM, the
        // result is empty instead of the whole catalogue.
        if (f_.CodigoProdutoLigado())
            L("WHERE IPR.FILMAT = :FILPRO AND IPR.CODMAT = :CODPRO");
        else if (!f_.Validade.empty() || f_.AlgumaClasse())
            L("WHERE 1=1");
        else
            L("WHERE IPR.FILMAT IS NULL AND IPR.CODMAT IS NULL AND IPR.CODCOR IS NULL AND IPR.CODTAM IS NULL");
        TipoReferencia();
        L("AND :T1FIL = COALESCE(PRE.FILPRE, :T1FIL) AND :T1COD = COALESCE(PRE.CODPRE, :T1COD)");
        L("AND :T2FIL = COALESCE(PRE2.FILPRE, :T2FIL) AND :T2COD = COALESCE(PRE2.CODPRE, :T2COD)");
        // A missing price row passes the two COALESCE tests above but not this one, as a null size
        // equals nothing.
        L("AND PRE.CODTAM = IPR.CODTAM");
        L("AND PRE2.CODTAM = IPR.CODTAM");
        L("AND IPR.SIGNAT >=0");
        if (!f_.ReferenciaBasica.empty())
            L("AND IPR.REFBAS = :REFBAS");
        if (!f_.NomeInicia.empty())
            L("AND IPR.DESMAT LIKE :NOMINI");
        if (!f_.NomeContem.empty())
            L("AND IPR.DESMAT LIKE :NOMCON");
        if (!f_.EspecificacaoInicia.empty())
            L("AND IPR.ESPMAT LIKE :ESPINI");
        if (!f_.EspecificacaoContem.empty())
            L("AND IPR.ESPMAT LIKE :ESPCON");
        if (!f_.MarcaInicia.empty())
            L("AND MAR.DESMAR LIKE :MARINI");
        if (!f_.MarcaContem.empty())
            L("AND MAR.DESMAR LIKE :MARCON");
        SubconsultaPromocao();
        for (int i = 0; i < 4; ++i)
            if (!f_.Classe[i].empty())
                L("AND IPR.CLASS" + std::to_string(i + 1) + " = :CLASS" + std::to_string(i + 1));
        // Relies on the CPM alias that Juncoes joins for this mode.
        if (!f_.FilialPromocao.empty())
            L("AND CPM.FILPRO = :FILPROMO");
    }

    // Sets the full list whatever the mode, so names that the built statement does not contain are
    // set too. A new :NAME in any line above needs its value here.
    void Parametros() {
        TSqlAdd& s = sql_;
        s.SetParam("QTD", f_.Quantidade);
        s.SetParam("MARCADOR", f_.MarcadorEstoque);
        s.SetParam("FILIAL", f_.Filial);
        s.SetParam("FILLOG", f_.FilialLogin);
        s.SetParam("T1FIL", f_.FilialTabela1);
        s.SetParam("T1COD", f_.CodigoTabela1);
        s.SetParam("T2FIL", f_.FilialTabela2);
        s.SetParam("T2COD", f_.CodigoTabela2);
        s.SetParam("DATINI", f_.Inicio);
        s.SetParam("DATFIM", f_.Fim);
        s.SetParam("FILPRO", f_.FilialProduto);
        s.SetParam("CODPRO", f_.CodigoProduto);
        s.SetParam("FILMAR", f_.FilialProdutor);
        s.SetParam("CODMAR", f_.CodigoProdutor);
        s.SetParam("DEPART", f_.Departamento);
        for (int i = 0; i < 4; ++i)
            s.SetParam("CLASS" + std::to_string(i + 1), f_.Classe[i]);
        s.SetParam("REFBAS", f_.ReferenciaBasica);
        // The LIKE patterns are made here: "AB" becomes "AB%" for a beginning and "%AB%" for a
        // part. An empty filter gives "%" or "%%", but its LIKE line is then not in the statement.
        // A % typed by the user keeps its meaning as a wildcard.
        s.SetParam("NOMINI", f_.NomeInicia + "%");
        s.SetParam("NOMCON", "%" + f_.NomeContem + "%");
        s.SetParam("ESPINI", f_.EspecificacaoInicia + "%");
        s.SetParam("ESPCON", "%" + f_.EspecificacaoContem + "%");
        s.SetParam("MARINI", f_.MarcaInicia + "%");
        s.SetParam("MARCON", "%" + f_.MarcaContem + "%");
        s.SetParam("NFFIL", f_.NfFilial);
        s.SetParam("NFSER", f_.NfSerie);
        s.SetParam("NFECF", f_.NfEcf);
        s.SetParam("NFNUM", f_.NfNumero);
        s.SetParam("CODNAT", f_.Natureza);
        s.SetParam("COMFIL", f_.CompraFilial);
        s.SetParam("COMFILFOR", f_.CompraFilialFornecedor);
        s.SetParam("COMCODFOR", f_.CompraFornecedor);
        s.SetParam("COMSER", f_.CompraSerie);
        s.SetParam("COMSUBSER", f_.CompraSubSerie);
        s.SetParam("COMNUMNOT", f_.CompraNumero);
        s.SetParam("DAVFIL", f_.DavFilial);
        s.SetParam("DAVNUM", f_.DavNumero);
        s.SetParam("FILPROMO", f_.FilialPromocao);
        s.SetParam("FORMATO", f_.Formato);
    }

    TSqlAdd& sql_;
    // Held by reference, so the filters must outlive this object.
    const TFiltrosEtiquetas& f_;
    const int modo_;
    // Goes to true once per statement and is never cleared.
    bool produtorJunto_ = false;
    // the party's joins kept for the end of the frame, and whether the lines go there
    std::vector<std::string> parte_;
    bool adiando_ = false;
    // while the conditions go into the purchases' grouped source
    bool agrupando_ = false;
};

} // namespace

bool TFiltrosEtiquetas::AlgumaClasse() const {
    for (const std::string& c : Classe)
        if (!c.empty())
            return true;
    return false;
}

// Has to name the same filters as CondicoesCompra. One added there alone would leave the scheduled
// price changes without the ICO and COM joins when it is the only filter set.
bool TFiltrosEtiquetas::AlgumaCompra() const {
    return !CompraFilial.empty() || !CompraFilialFornecedor.empty() || !CompraFornecedor.empty() ||
           !CompraSerie.empty() || !CompraSubSerie.empty() || !CompraNumero.empty();
}

// True when nothing narrows the catalogue. Format, kind of reference and promotion filters do not
// count, so with those alone it still reports a missing filter.
bool TFiltrosEtiquetas::FaltaFiltroCadastro() const {
    return !CodigoProdutoLigado() && !ProdutorLigado() && Departamento.empty() && !AlgumaClasse() &&
           ReferenciaBasica.empty() && NomeInicia.empty() && NomeContem.empty() && EspecificacaoInicia.empty() &&
           EspecificacaoContem.empty() && MarcaInicia.empty() && MarcaContem.empty();
}

// Adds its lines to pSql without clearing it first; the ORDER BY from OrdenacaoEtiquetas is not
// included.
void MontaSelecaoEtiquetas(TSqlAdd& pSql, const TFiltrosEtiquetas& pFiltros) {
    TMontagem(pSql, pFiltros).Monta();
}

// Returns the clause for the caller to append, or empty text for an unknown code. With SELECT
// DISTINCT the sort columns must also be selected: IPR.* supplies its own and Colunas lists
// IOR.NUMITE.
std::string OrdenacaoEtiquetas(int pCodigo, int pModo) {
    switch (pCodigo) {
    case 1:
        return "ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.REFBAS";
    case 2:
        // Item order exists only where the source keeps an item number, and under that source's
        // alias; in the other modes code 2 leaves the rows unsorted.
        if (pModo == meCompra)
            return "ORDER BY PRES.NUMITE,IPR.DESMAT, IPR.ESPMAT";
        if (pModo == meDav)
            return "ORDER BY IOR.NUMITE, IPR.DESMAT, IPR.ESPMAT";
        return "";
    // Codes 3 and 4 differ only in whether ORDSUB or ORDDIV ranks first; 5 and 6 are the same pair
    // the other way round, with DESMAT in front.
    case 3:
        return "ORDER BY IPR.ESPMAT, IPR.ORDSUB, IPR.ORDDIV";
    case 4:
        return "ORDER BY IPR.ESPMAT, IPR.ORDDIV, IPR.ORDSUB";
    case 5:
        return "ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.ORDDIV, IPR.ORDSUB";
    case 6:
        return "ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.ORDSUB, IPR.ORDDIV";
    default:
        return "";
    }
}
