// Blocks P (price list), C (fuellings), E (stock) and H (change handed on to a card, a title or a donation).
#include "fiscal/dataaccess/signatures/KVUAssinaturaSQL.h"
#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_assina.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_comum.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using registrosfiscora::TConexaoPropria;

namespace {

// Builds the records of four report blocks from the store's database and marks each P2, C2, E2, E3
// and H2 record with whether its source rows still match their stored signatures. PAF_P, PAF_C and
// PAF_E take their header from PAF_X1 and then call the record methods; PAF_H has records alone. A
// record method runs a read-only query on its own connection, whose select list carries the
// printed columns together with the signed columns, signatures and access rows. TLinhaConferida
// recomputes the check while the cursor stands on the row, whereas PAF_P2 copies the values out so
// that TDivisaoP2 can check them on other threads.
int Inteiro(const TDbField& f) {
    // Null, blank and non-numeric text all give 0, so a row missing from an outer join reads as
    // zeros instead of raising a conversion error.
    return f.IsNull() ? 0 : StrToIntDef(Trim(f.Text()), 0);
}

// The access-register row of a signed row, read from the columns named pPrefixo + column ("UID_PRO" + "CODUID",
// "UID_DECF_" + "CODUID"), found once.
class TColunasAcesso {
public:
    // Keeps pointers to the query's own fields, so Le returns the row the cursor stands on when it
    // is called. The query must already be open and must outlive this object; PAF_P2 builds these
    // anew after every Open for that reason.
    TColunasAcesso(TDbQuery& q, const std::string& pPrefixo)
        : FCodUid(&q.FieldByName(pPrefixo + "CODUID")), FUserOs(&q.FieldByName(pPrefixo + "USEROS")),
          FDatOpe(&q.FieldByName(pPrefixo + "DATOPE")), FNomMaq(&q.FieldByName(pPrefixo + "NOMMAQ")),
          FVerBas(&q.FieldByName(pPrefixo + "VERBAS")), FVerSis(&q.FieldByName(pPrefixo + "VERSIS")),
          FNomSis(&q.FieldByName(pPrefixo + "NOMSIS")), FSessionId(&q.FieldByName(pPrefixo + "SESSION_ID")),
          FCodEmp(&q.FieldByName(pPrefixo + "CODEMP")), FAssina(&q.FieldByName(pPrefixo + "ASSINA")) {}

    // Copies the values out, so the result stays usable after the cursor moves on. PAF_P2 depends
    // on this when it passes the access rows to the workers.
    TAcessoAssinatura Le() const {
        TAcessoAssinatura a;
        a.CodUid = Inteiro(*FCodUid);
        a.UserOs = FUserOs->AsString();
        a.DatOpe = FDatOpe->AsDateTime();
        a.NomMaq = FNomMaq->AsString();
        a.VerBas = Inteiro(*FVerBas);
        a.VerSis = FVerSis->AsString();
        a.NomSis = FNomSis->AsString();
        a.SessionId = Inteiro(*FSessionId);
        a.CodEmp = FCodEmp->AsString();
        a.Assina = FAssina->AsString();
        return a;
    }

private:
    const TDbField *FCodUid, *FUserOs, *FDatOpe, *FNomMaq, *FVerBas, *FVerSis, *FNomSis, *FSessionId, *FCodEmp,
        *FAssina;
};

// One signed row behind a query row: the table's fields in its row-text order, each from the column pColuna
// names, the stored signature and the access row; checked as the signed-table list says.
class TLinhaConferida {
public:
    // Looks the columns up once, so that Confere can run on row after row without searching by
    // name. The query must be open with every needed column in its select list. pAcesso is joined
    // to the column names as it stands, so the caller supplies the underscore where the statement
    // uses one: "UID_PRO" in one query, "UID_DECF_" in another.
    TLinhaConferida(TDbQuery& q, const char* pTabela, const std::string& pAssina, const std::string& pAcesso,
                    const std::function<std::string(std::string_view)>& pColuna)
        : FTabela(TabelaAssinada(pTabela)), FAcesso(q, pAcesso), FAssina(&q.FieldByName(pAssina)) {
        // A table absent from the signed-table list is a programming error, hence logic_error. The
        // test must come before the loop, which reads the table's field list through this pointer.
        if (!FTabela)
            throw std::logic_error(std::string("tabela sem assinatura: ") + pTabela);
        // Keeps the order of the table's field list. Confere pairs FCampos[i] with Campos[i] by
        // position, so nothing may be skipped or sorted here.
        for (const TCampoAssinado& campo : FTabela->Campos)
            FCampos.push_back(&q.FieldByName(pColuna(campo.Nome)));
    }
    // Every field as the prefix and its own name ("ABA_" + "CODFIL").
    TLinhaConferida(TDbQuery& q, const char* pTabela, const std::string& pAssina, const std::string& pAcesso,
                    const std::string& pPrefixo)
        : TLinhaConferida(q, pTabela, pAssina, pAcesso,
                          [&pPrefixo](std::string_view n) { return pPrefixo + std::string(n); }) {}

    // Converts each column of the current row to the form the signed-table list gives for it, in
    // list order, and passes the values with the access row and the stored signature to
    // ConfereAssinaturaTabela. It changes nothing in the object, so one instance serves the whole
    // loop over the query.
    bool Confere() const {
        std::vector<std::string> textos;
        // This reserve is needed for correctness, not just speed. The entries in valores are views
        // into the strings held here; if the vector grew, it would move the strings, and the views
        // of short ones, whose characters lie inside the string object, would dangle.
        textos.reserve(FCampos.size());
        std::vector<TValorAssinado> valores;
        valores.reserve(FCampos.size());
        for (size_t i = 0; i < FCampos.size(); ++i) {
            const TDbField& f = *FCampos[i];
            switch (FTabela->Campos[i].Forma) {
            case TFormaAssinatura::Texto:
                textos.push_back(f.AsString());
                // The view must be taken from the stored copy in textos, which lives until the
                // check returns, and not from the temporary that AsString gives.
                valores.emplace_back(std::string_view(textos.back()));
                break;
            case TFormaAssinatura::Inteiro:
                // Widened to 64 bits, so both integer forms reach the check as the same type.
                valores.emplace_back(std::int64_t{Inteiro(f)});
                break;
            case TFormaAssinatura::Inteiro64:
                // Read through the text because Inteiro would be limited to the range of int. Null
                // and unreadable text become 0 here as well.
                valores.emplace_back(f.IsNull() ? std::int64_t{0} : StrToInt64Def(Trim(f.Text()), 0));
                break;
            case TFormaAssinatura::DataHora:
                valores.emplace_back(f.AsDateTime());
                break;
            case TFormaAssinatura::Valor:
                valores.emplace_back(f.AsFloat());
                break;
            }
        }
        return ConfereAssinaturaTabela(*FTabela, FAcesso.Le(), FAssina->AsString(), valores);
    }

private:
    // Points at the entry in the signed-table list and does not own it. It is never null once the
    // constructor has finished.
    const TTabelaAssinada* FTabela;
    TColunasAcesso FAcesso;
    const TDbField* FAssina;
    // Parallel to FTabela->Campos: the same length and the same order.
    std::vector<const TDbField*> FCampos;
};

// The select-list items of a signed row read with CamposUidSQL and CampoAssinaturaSQL: its signature as alias +
// "ASSINA", its access row's signature and columns as "UID_" + alias + column.
std::string AssinaturasSQL(const std::string& pAlias) {
    // For "ABA" the names are ABAASSINA, UID_ABAASSINA and UID_ABACODUID, with no underscore
    // before the column; the readers build the same names. The callers write the next select item
    // straight after this text, with no comma of their own, so it must not end a select list.
    return CampoAssinaturaSQL(pAlias, "ASSINA", false) + CampoAssinaturaSQL("UID_" + pAlias, "ASSINA", false) +
           CamposUidSQL("UID_" + pAlias, false) + " ";
}

// The state of a fuelling by its KV_ABA.FLGEST. A coupon sale takes the coupon form the C2 line prints the
// sale's serial, date and time for.
struct TStatusAbastecimento {
    // Compared as a whole string, case included; PAF_C2 trims the column before the lookup.
    const char* Flag;
    const char* Status;
};
// The flags C and N do more than choose the text: PAF_C2 tests them again to decide whether the
// coupon data, the note number and the volume are filled. A new sold state would need changes in
// both places.
constexpr TStatusAbastecimento StatusAbastecimento[] = {
    {"P", "PENDENTE"}, {"C", "EMITIDOCFN"}, {"N", "EMITIDA NF"}, {"A", "AFERICAO"}};

// A flag that is not in the table gives an empty status and no error, so the fuelling is still
// listed.
std::string StatusDe(const std::string& pFlag) {
    for (const TStatusAbastecimento& s : StatusAbastecimento)
        if (pFlag == s.Flag)
            return s.Status;
    return std::string();
}

// The nine signed rows of a fuelling, in the order they are checked.
constexpr const char* TabelasC2[][2] = {{"TD_TAN", "TAN"}, {"KV_ABA", "ABA"}, {"TD_BOM", "BOM"},
                                        {"TD_BIC", "BIC"}, {"TD_FIL", "FIL"}, {"KV_PRO", "PRO"},
                                        {"KV_IVE", "IVE"}, {"KV_VEN", "VEN"}, {"TD_ECF", "ECF"}};

std::string SqlPAF_C2(const std::string& pPeriodo) {
    // Some columns appear twice on purpose. Those prefixed with the table's alias feed the
    // signature check, while ENCINI, ENCFIM, DESMAT and SERECF feed the printed record. The meter
    // readings are texts that may hold a decimal comma, so the numeric copy swaps it for a point
    // first: "1234,56" becomes 1234.56. The prefixed copies stay text, cut to 15 characters.
    std::string sql =
        "SELECT ABA.CODFIL || ABA.CODABA AS ABA_CHAVE_, ABA.CODFIL AS ABA_CODFIL, ABA.CODABA AS ABA_CODABA,"
        " SUBSTR(ABA.ENCINI, 1, 15) AS ABA_ENCINI, SUBSTR(ABA.ENCFIM, 1, 15) AS ABA_ENCFIM,"
        " TO_NUMBER(REPLACE(ABA.ENCINI, ',', '.'), '9999999999999999999.99') AS ENCINI,"
        " TO_NUMBER(REPLACE(ABA.ENCFIM, ',', '.'), '9999999999999999999.99') AS ENCFIM,"
        " ABA.FLGEST AS ABA_FLGEST, TO_NUMBER(SUBSTR(TO_CHAR(ABA.CODTAN), 1, 3)) AS ABA_CODTAN,"
        " TO_NUMBER(SUBSTR(TO_CHAR(ABA.CODBIC), 1, 3)) AS ABA_CODBIC,"
        " TO_NUMBER(SUBSTR(TO_CHAR(ABA.CODBOM), 1, 3)) AS ABA_CODBOM, ABA.VOLABS AS ABA_VOLABS,"
        " ABA.DATABE AS ABA_DATABE, ABA.CODTAN, ABA.CODBIC, ABA.CODBOM,"
        " FIL.CODFIL AS FIL_CODFIL, FIL.CGCFIL AS FIL_CGCFIL, FIL.IE_FIL AS FIL_IE_FIL, FIL.INSMUN AS FIL_INSMUN,"
        " FIL.RAZSOC AS FIL_RAZSOC, FIL.DATEST AS FIL_DATEST,"
        " PRO.FILMAT AS PRO_FILMAT, PRO.CODMAT AS PRO_CODMAT, PRO.DESMAT AS PRO_DESMAT, PRO.ARRTRU AS PRO_ARRTRU,"
        " PRO.IIPTPR AS PRO_IIPTPR, PRO.TIPPRO AS PRO_TIPPRO, SUBSTR(PRO.DESMAT, 1, 20) AS DESMAT,"
        " IVE.FILMAT AS IVE_FILMAT, IVE.CODMAT AS IVE_CODMAT, IVE.TIPPRO AS IVE_TIPPRO, IVE.ICMTIP AS IVE_ICMTIP,"
        " IVE.NUMITE AS IVE_NUMITE, IVE.CODCOR AS IVE_CODCOR, IVE.CODTAM AS IVE_CODTAM, IVE.SITMOV AS IVE_SITMOV,"
        " IVE.VEN_DATHOR AS IVE_VEN_DATHOR, IVE.QTDMOV AS IVE_QTDMOV, IVE.VLRORI AS IVE_VLRORI,"
        " IVE.VLRMOV AS IVE_VLRMOV, IVE.TAX001 AS IVE_TAX001, IVE.VLRDES AS IVE_VLRDES,"
        " VEN.CODFIL AS VEN_CODFIL, VEN.NUMECF AS VEN_NUMECF, VEN.CODSER AS VEN_CODSER, VEN.NUMNOT AS VEN_NUMNOT,"
        " VEN.FLGEST AS VEN_FLGEST, VEN.SEREXT AS VEN_SEREXT, VEN.MODNOT AS VEN_MODNOT, VEN.CHAVEA AS VEN_CHAVEA,"
        " VEN.FILUSU AS VEN_FILUSU, VEN.CODUSU AS VEN_CODUSU, VEN.DOCNFP AS VEN_DOCNFP, VEN.CNT_RO AS VEN_CNT_RO,"
        " VEN.VLRLIQ AS VEN_VLRLIQ, VEN.VLRNOT AS VEN_VLRNOT, VEN.DATHOR AS VEN_DATHOR, VEN.NOTMAN AS VEN_NOTMAN,"
        " ECF.FILECF AS ECF_FILECF, ECF.NUMECF AS ECF_NUMECF, SUBSTR(ECF.SERECF, 1, 20) AS ECF_SERECF,"
        " ECF.SERECF AS SERECF, ECF.ECFMFA AS ECF_ECFMFA, ECF.ECFTIP AS ECF_ECFTIP, ECF.MARECF AS ECF_MARECF,"
        " ECF.MODECF AS ECF_MODECF, ECF.VSWECF AS ECF_VSWECF, ECF.DSWECF AS ECF_DSWECF, ECF.CODORI AS ECF_CODORI, ";
    // The select list so far ends in a comma, and each pass adds the signature and access columns
    // of one table. PAF_C2 builds its checkers from the same TabelasC2, so the statement and the
    // checks keep in step.
    for (const auto& t : TabelasC2)
        sql += AssinaturasSQL(t[1]);
    // Only TD_FIL is an inner join, so a fuelling without a sale, or without a matching tank, pump
    // or nozzle, still comes out. The test SITMOV <> 'C' has to stay in the ON clause: in WHERE it
    // would also drop fuellings that have no sale item, since comparing null is not true. The
    // product is reached through the tank (GRAFIL, GRACOD), not through the sale item. A fuelling
    // with two matching items gives two rows.
    sql += "TAN.TANQUE AS TAN_TANQUE, TAN.CODTAB AS TAN_CODTAB, TAN.TANQUE,"
           " BOM.CODTAB AS BOM_CODTAB, BOM.NUMBOM AS BOM_NUMBOM, BOM.NUMBOM,"
           " BIC.CODTAB AS BIC_CODTAB, BIC.SEQFIL AS BIC_SEQFIL, BIC.SEQBOM AS BIC_SEQBOM, BIC.SEQBOM"
           " FROM KV_ABA ABA"
           " INNER JOIN TD_FIL FIL ON FIL.CODFIL = ABA.CODFIL"
           " LEFT JOIN KV_IVE IVE ON IVE.CODFIL = ABA.CODFIL AND IVE.CODABA = ABA.CODABA AND IVE.SITMOV <> 'C'"
           " LEFT JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"
           " LEFT JOIN TD_ECF ECF ON ECF.FILECF = VEN.CODFIL AND ECF.NUMECF = VEN.NUMECF"
           " LEFT JOIN TD_TAN TAN ON TAN.CODTAB = ABA.CODTAN"
           " LEFT JOIN TD_BOM BOM ON BOM.CODTAB = ABA.CODBOM"
           " LEFT JOIN TD_BIC BIC ON BIC.CODTAB = ABA.CODBIC"
           " LEFT JOIN KV_PRO PRO ON PRO.FILMAT = TAN.GRAFIL AND PRO.CODMAT = TAN.GRACOD";
    // Joins the access row of each of the nine tables. It comes after the table joins because the
    // join condition refers to their aliases.
    for (const char* alias : {"ABA", "FIL", "PRO", "IVE", "VEN", "ECF", "TAN", "BOM", "BIC"})
        sql += JoinUidSQL(alias, "CODUID");
    // The period is joined in as ready-made SQL text, while the store is a bound parameter. The
    // order by date and time is also the order of the C2 records.
    return sql + " WHERE ABA.CODFIL = :CODFIL AND " + pPeriodo + " ORDER BY ABA.DATABE";
}

// The stock's statement; pFiltro limits the cells (its parameters bound by the caller).
std::string SqlPAF_E2(const std::string& pFiltro) {
    // The inner query gives one row for each stock cell and active TD_MUL row, so 10 cells and 2
    // such rows give 20. Cells with a KV_KIT row are left out by the outer join and the IS NULL
    // test. The date limit is "before the day after DATFIM", so a movement at any hour of the last
    // day counts: for 31/01 it is anything before 01/02 at midnight.
    std::string interna =
        "SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO, GRA.CODFIS, DMED.UNIMED,"
        " DMED.UNIMED AS DMEDUNIMED, DMED.CODTAB AS DMEDCODTAB, PRO.DESMAT, PRO.ARRTRU, PRO.IIPTPR, PRO.TIPPRO,"
        " PRO.CODCES, PRO.CODNCM, DMUL.CODTAB AS CODMUL, " +
        AssinaturasSQL("GRA") + AssinaturasSQL("PRO") + AssinaturasSQL("DMED") +
        // The day of the cell's last movement up to the period's end; none when it has no movement by then.
        "(SELECT MAX(MOV.DATMOV) FROM TR_MOV MOV WHERE MOV.CODFIL = :CODFIL_MOV AND MOV.FILMAT = GRA.FILMAT"
        " AND MOV.CODMAT = GRA.CODMAT AND MOV.CODCOR = GRA.CODCOR AND MOV.CODTAM = GRA.CODTAM"
        " AND MOV.CODMUL = DMUL.CODTAB AND MOV.DATMOV < ADD_DAY(TO_DATE(:DATFIM, 'DD/MM/YYYY'), 1)) AS MAX_DATMOV"
        " FROM KV_GRA GRA"
        " INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"
        " INNER JOIN TD_MED DMED ON DMED.CODTAB = GRA.UNIDAD"
        " LEFT JOIN KV_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT AND KIT.CODCOR = GRA.CODCOR"
        " AND KIT.CODTAM = GRA.CODTAM"
        " CROSS JOIN TD_MUL DMUL" +
        JoinUidSQL("PRO", "CODUID") + JoinUidSQL("GRA", "CODUID") + JoinUidSQL("DMED", "CODUID") +
        " WHERE PRO.TIPPRO = 0 AND PRO.SIGNAT >= 0 AND GRA.GRAATI = 'T' AND KIT.FILMAT IS NULL"
        " AND DMUL.MULATI = 'T'" +
        pFiltro;
    // The outer query fetches the movement row of the day found inside and works out the balance
    // as SALANT - VENFIS - QTDVEN + QTDCOM + QTDOUT: 100 - 10 - 5 + 20 + 0 gives 105. NVL is
    // needed because one null would make the whole sum null. A cell with no movement has a null
    // MAX_DATMOV, matches no TR_MOV row and comes out with balance 0.
    return "SELECT E2.*, RMOV.DATMOV, RMOV.SALANT, RMOV.VENFIS, RMOV.QTDVEN, NVL(RMOV.QTDCOM, 0) AS QTDCOM,"
           " NVL(RMOV.QTDOUT, 0) AS QTDOUT, NVL(RMOV.SALANT, 0) - NVL(RMOV.VENFIS, 0) - NVL(RMOV.QTDVEN, 0)"
           " + NVL(RMOV.QTDCOM, 0) + NVL(RMOV.QTDOUT, 0) AS SALDO, " +
           AssinaturasSQL("RMOV") +
           "RMOV.CODFIL AS RMOV_CODFIL, RMOV.SEQUEN AS RMOV_SEQUEN"
           " FROM (" +
           interna +
           ") E2"
           " LEFT JOIN TR_MOV RMOV ON RMOV.CODFIL = :CODFIL AND RMOV.FILMAT = E2.FILMAT AND RMOV.CODMAT = E2.CODMAT"
           " AND RMOV.CODCOR = E2.CODCOR AND RMOV.CODTAM = E2.CODTAM AND RMOV.CODMUL = E2.CODMUL"
           " AND RMOV.DATMOV = E2.MAX_DATMOV" +
           JoinUidSQL("RMOV", "CODUID") + " ORDER BY E2.FILMAT, E2.CODMAT, E2.CODCOR, E2.CODTAM, E2.CODMUL";
}

// The product filter of the stock: the cells of the products given by codes or, when none is, by keys.
std::string FiltroProdutos(TKorvelList<TProdutoServico>* pProdutos,
                           std::vector<std::pair<std::string, std::string>>& pParametros) {
    // No list, or an empty one, means no restriction: the statement then covers the whole stock.
    if (!pProdutos || pProdutos->Count() == 0)
        return std::string();
    // Holds pointers into pProdutos, so the list must not change while the filter is being built.
    std::vector<const TProdutoServico*> porCodigo;
    std::vector<std::string> chaves;
    for (const auto& item : *pProdutos) {
        const TProdutoServico& p = *item;
        // Both FILMAT and CODMAT must be filled for a product to go by codes; with one of them
        // blank it falls back to its key.
        if (!Trim(p.Filmat).empty() && !Trim(p.Codmat).empty())
            porCodigo.push_back(&p);
        else if (!Trim(p.Chave).empty())
            chaves.push_back(p.Chave);
    }
    std::string filtro;
    if (!porCodigo.empty()) {
        // The index makes the parameter names unique: the first product uses :FILMAT0, :CODMAT0,
        // :CODCOR0 and :CODTAM0, the second the same names with 1, and the groups are joined by
        // OR.
        for (size_t i = 0; i < porCodigo.size(); ++i) {
            const std::string n = std::to_string(i);
            filtro += std::string(i ? " OR " : "") + "(GRA.FILMAT = :FILMAT" + n + " AND GRA.CODMAT = :CODMAT" + n +
                      " AND GRA.CODCOR = :CODCOR" + n + " AND GRA.CODTAM = :CODTAM" + n + ")";
            // Only collected here, since the statement does not exist yet. PAF_E2 binds the pairs
            // once it has set the SQL, so these names must match the ones written into the text.
            pParametros.emplace_back("FILMAT" + n, porCodigo[i]->Filmat);
            pParametros.emplace_back("CODMAT" + n, porCodigo[i]->Codmat);
            // The colour and size codes are texts in KV_GRA.
            pParametros.emplace_back("CODCOR" + n, IntToStr(porCodigo[i]->Codcor));
            pParametros.emplace_back("CODTAM" + n, IntToStr(porCodigo[i]->Codtam));
        }
    } else if (!chaves.empty()) {
        for (size_t i = 0; i < chaves.size(); ++i) {
            filtro += std::string(i ? ", " : "") + ":CHAVE" + std::to_string(i);
            pParametros.emplace_back("CHAVE" + std::to_string(i), chaves[i]);
        }
        // A key is the text of FILMAT followed by SEQUEN, so a cell with FILMAT "001" and SEQUEN
        // 57 is found by "00157".
        filtro = "GRA.FILMAT || GRA.SEQUEN IN (" + filtro + ")";
    }
    // The parentheses matter because AND binds tighter than OR: without them, the second product
    // onwards would escape the other conditions of the WHERE clause. An empty filter stays empty,
    // so the statement gets no bare AND ().
    return filtro.empty() ? filtro : " AND (" + filtro + ")";
}

} // namespace

// Lists the items of every price table, one query run per table. With pNaThread the signatures are
// checked right here in the calling thread; otherwise TDivisaoP2 receives a copy of each row's
// data, and the result comes back through the record's address. For this the list must keep its
// records at fixed addresses while it grows.
void TRegistrosFiscora::PAF_P2(TRegistroP2List& pLista, bool pNaThread) {
    ComPrefixo("ERRO ao gerar relatório Registro P2:", [&] {
        TConexaoPropria cloneLinhas(fDBLojane);
        TConexaoPropria cloneTabelas(fDBLojane);
        auto linhas = cloneLinhas.Query();
        auto tabelas = cloneTabelas.Query();
        linhas->SetReadOnly(true);

        // The price tables are read into memory first, so the main loop walks a plain list and the
        // item query is the one cursor in use there.
        std::vector<std::pair<std::string, int>> precos;
        ComPrefixo("ERRO ao buscar tabelas de preço:", [&] {
            tabelas->SQL().Add("SELECT * FROM KV_TPR");
            tabelas->Open();
            // Having no price table at all is reported as an error, so the block never comes out
            // silently empty for that reason.
            if (tabelas->IsEmpty())
                throw Exception("ERRO ao buscar tabelas de preço:\r\nNenhum dado encontrado!");
            for (; !tabelas->Eof(); tabelas->Next())
                precos.emplace_back(tabelas->FieldByName("CODFIL").AsString(),
                                    tabelas->FieldByName("CODPRE").AsInteger());
        });

        // The text and the store are set once; inside the loop just FILPRE and CODPRE change.
        linhas->SQL().Add(SqlPAF_P2());
        linhas->ParamByName("CODFIL").SetAsString(fFilial);
        // Freed before the records on a failure: it waits for the workers already started.
        std::optional<TDivisaoP2> divisao;
        if (!pNaThread)
            divisao.emplace();
        for (const auto& [filial, tabela] : precos) {
            try {
                // The same statement runs again for each price table, so the previous result is
                // closed before the new parameters are bound.
                linhas->Close();
                linhas->ParamByName("FILPRE").SetAsString(filial);
                linhas->ParamByName("CODPRE").SetAsInteger(tabela);
                linhas->Open();
                // The fields are looked up after each Open, as they belong to that result, and
                // then reused for all its rows.
                auto f = [&linhas](const char* n) { return &linhas->FieldByName(n); };
                const TColunasAcesso uidPro(*linhas, "UID_PRO"), uidGra(*linhas, "UID_GRA"), uidPre(*linhas, "UID_PRE"),
                    uidIuf(*linhas, "UID_IUF"), uidIcm(*linhas, "UID_ICM"), uidImu(*linhas, "UID_IMU"),
                    uidIss(*linhas, "UID_ISS"), uidDmed(*linhas, "UID_DMED");
                const TDbField *codfis = f("CODFIS"), *desmat = f("DESMAT"), *unimed = f("UNIMED"),
                               *arrtru = f("ARRTRU"), *iiptpr = f("IIPTPR"), *sittri = f("SITTRI"),
                               *pericm = f("PERICM"), *precov = f("PRECOV"), *codces = f("CODCES"),
                               *codncm = f("CODNCM"), *proAssina = f("PRO_ASSINA"), *filmat = f("FILMAT"),
                               *codmat = f("CODMAT"), *tippro = f("TIPPRO"), *graAssina = f("GRA_ASSINA"),
                               *refpro = f("REFPRO"), *codcor = f("CODCOR"), *codtam = f("CODTAM"),
                               *preAssina = f("PREASSINA"), *filpre = f("FILPRE"), *codpre = f("CODPRE"),
                               *preFilmat = f("PREFILMAT"), *preCodmat = f("PRECODMAT"), *preCodcor = f("PRECODCOR"),
                               *preCodtam = f("PRECODTAM"), *prePrecov = f("PREPRECOV"), *iufAssina = f("IUFASSINA"),
                               *iufFilmat = f("IUFFILMAT"), *iufCodmat = f("IUFCODMAT"), *estado = f("ESTADO"),
                               *regesp = f("REGESP"), *subtri = f("SUBTRI"), *iufResicm = f("IUF_RESICM"),
                               *icmAssina = f("ICMASSINA"), *codtab = f("CODTAB"), *resicm = f("RESICM"),
                               *imuAssina = f("IMUASSINA"), *imuFilmat = f("IMUFILMAT"), *imuCodmat = f("IMUCODMAT"),
                               *imuCodcid = f("IMUCODCID"), *imuResiss = f("IMURESISS"), *issAssina = f("ISSASSINA"),
                               *issCodtab = f("ISSCODTAB"), *issResiss = f("ISSRESISS"), *dmedAssina = f("DMEDASSINA"),
                               *dmedUnimed = f("DMEDUNIMED"), *dmedCodtab = f("DMEDCODTAB");
                // Announces the table and its row count before any row is handed over;
                // FinalizaTabela closes what this begins.
                if (divisao)
                    divisao->IniciaTabela(linhas->RecordCount());
                for (linhas->First(); !linhas->Eof(); linhas->Next()) {
                    TRegistroP2& p2 = pLista.New();
                    // The printed code is cut to 14 characters, while vCODFIS further down carries
                    // the full text for the check.
                    p2.COD_MERC_SERV = Copy(codfis->AsString(), 1, 14);
                    p2.DESC_MERC_SERV = desmat->AsString();
                    p2.UN_MED = unimed->AsString();
                    p2.IAT = arrtru->AsString();
                    p2.IPPT = iiptpr->AsString();
                    p2.ST = sittri->AsString();
                    p2.ALIQ = Currency(pericm->AsFloat());
                    const Currency valor(precov->AsFloat());
                    // The price is printed without a sign: -12.34 would become 12.34.
                    p2.VL_UNIT = valor < Currency() ? -valor : valor;
                    p2.CEST = codces->AsString();
                    p2.NCM = codncm->AsString();
                    // Must be set before the data is handed over. A worker may store its verdict
                    // at any moment after that, and a later assignment here would overwrite it.
                    p2.RegistroValido = true;

                    // A self-contained copy of everything the check needs. Workers cannot read the
                    // query's fields, because the cursor has moved on to other rows by the time
                    // they run.
                    auto d = std::make_unique<TDadosP2>();
                    d->UID_PRO = uidPro.Le();
                    d->vPRO_ASSINA = proAssina->AsString();
                    d->vFILMAT = filmat->AsString();
                    d->vCODMAT = codmat->AsString();
                    // The description, like IAT and IPPT below, is copied uncut into the record,
                    // so it can be taken from there without reading the field again.
                    d->vDESMAT = p2.DESC_MERC_SERV;
                    d->vARRTRU = p2.IAT;
                    d->vIIPTPR = p2.IPPT;
                    d->vTIPPRO = Inteiro(*tippro);
                    d->UID_GRA = uidGra.Le();
                    d->vGRA_ASSINA = graAssina->AsString();
                    d->vCODFIS = codfis->AsString();
                    d->vREFPRO = refpro->AsString();
                    d->vCODCOR = Inteiro(*codcor);
                    d->vCODTAM = Inteiro(*codtam);
                    d->UID_PRE = uidPre.Le();
                    d->vPREASSINA = preAssina->AsString();
                    d->vFILPRE = filpre->AsString();
                    d->vCODPRE = Inteiro(*codpre);
                    d->vPREFILMAT = preFilmat->AsString();
                    d->vPRECODMAT = preCodmat->AsString();
                    d->vPRECODCOR = Inteiro(*preCodcor);
                    d->vPRECODTAM = Inteiro(*preCodtam);
                    // This is the price as stored in KV_PRE, not the printed one. With a stored
                    // price of 10.00 and RESIPI of 5, the record shows 10.50 while this value
                    // stays 10.00.
                    d->vPREPRECOV = prePrecov->AsFloat();
                    d->UID_IUF = uidIuf.Le();
                    d->vIUFASSINA = iufAssina->AsString();
                    d->vIUFFILMAT = iufFilmat->AsString();
                    d->vIUFCODMAT = iufCodmat->AsString();
                    d->vESTADO = estado->AsString();
                    d->vREGESP = Inteiro(*regesp);
                    d->vSUBTRI = subtri->AsString();
                    d->vIUF_RESICM = Inteiro(*iufResicm);
                    d->UID_ICM = uidIcm.Le();
                    d->vICMASSINA = icmAssina->AsString();
                    d->vCODTAB = Inteiro(*codtab);
                    d->vRESICM = resicm->AsFloat();
                    d->UID_IMU = uidImu.Le();
                    d->vIMUASSINA = imuAssina->AsString();
                    d->vIMUFILMAT = imuFilmat->AsString();
                    d->vIMUCODMAT = imuCodmat->AsString();
                    d->vIMUCODCID = imuCodcid->AsString();
                    d->vIMURESISS = Inteiro(*imuResiss);
                    d->UID_ISS = uidIss.Le();
                    d->vISSASSINA = issAssina->AsString();
                    d->vISSCODTAB = Inteiro(*issCodtab);
                    // Kept as text as well, because the integer alone cannot tell a missing TD_ISS
                    // row from a stored code of 0.
                    d->vISSCODTABStr = issCodtab->AsString();
                    d->vISSRESISS = issResiss->AsFloat();
                    d->UID_DMED = uidDmed.Le();
                    d->vDMEDASSINA = dmedAssina->AsString();
                    d->vDMEDUNIMED = dmedUnimed->AsString();
                    d->vDMEDCODTAB = Inteiro(*dmedCodtab);
                    // The way back to the record: a worker has no other link between this data and
                    // the list.
                    d->RegP2 = &p2;
                    // Ownership passes to the division, so d must not be touched afterwards. On
                    // the direct path it is freed at the end of this pass.
                    if (divisao)
                        divisao->Adiciona(std::move(d));
                    else
                        p2.RegistroValido = ConfereDadosP2(*d);
                }
                // Called after the last row of the table has been added, once for each
                // IniciaTabela.
                if (divisao)
                    divisao->FinalizaTabela();
            } catch (const std::exception& e) {
                // Any standard exception goes on as Exception with the same text, which the
                // enclosing ComPrefixo then reports under its own heading.
                throw Exception(e.what());
            }
        }
        // The method must not return earlier: RegistroValido is final only when the workers have
        // finished, and until then they still write into pLista.
        if (divisao)
            divisao->Aguarda();
    });
}

// One row per active stock cell that has a price above zero in the given price table. The tax data
// starts from KV_IUF rows that match the store's state (UFLOJA) and regime (REGESP), so a product
// without a row for that pair is not listed.
std::string TRegistrosFiscora::SqlPAF_P2() {
    std::string sql =
        "SELECT SUBSTR(FIL.CGCFIL, 1, 14) AS CGCFIL, GRA.REFPRO, GRA.CODFIS, DMED.UNIMED, DMED.UNIMED AS DMEDUNIMED,"
        " DMED.CODTAB AS DMEDCODTAB, PRO.ARRTRU, PRO.IIPTPR, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,"
        " PRE.FILPRE, PRE.CODPRE, PRE.FILMAT AS PREFILMAT, PRE.CODMAT AS PRECODMAT, PRE.CODCOR AS PRECODCOR,"
        " PRE.CODTAM AS PRECODTAM, ICM.CODTAB, ICM.RESICM, PRE.PRECOV AS PREPRECOV, " +
        CampoAssinaturaSQL("UID_PRO", "ASSINA", false) + CampoAssinaturaSQL("UID_GRA", "ASSINA", false) +
        "IUF.FILMAT AS IUFFILMAT, IUF.CODMAT AS IUFCODMAT, IUF.ESTADO, IUF.REGESP, IUF.SUBTRI,"
        " ISS.RESISS AS ISSRESISS, IMU.RESISS AS IMURESISS, IMU.FILMAT AS IMUFILMAT, IMU.CODMAT AS IMUCODMAT,"
        " IMU.CODCID AS IMUCODCID, ISS.CODTAB AS ISSCODTAB, ";
    // Gives names such as IUFASSINA, which PAF_P2 looks up. PRO and GRA are not in this list
    // because their own signatures are selected at the end as PRO_ASSINA and GRA_ASSINA.
    for (const char* alias : {"IUF", "ICM", "PRE", "IMU", "ISS", "DMED"})
        sql += CampoAssinaturaSQL(alias, "ASSINA", false);
    for (const char* alias : {"IUF", "ICM", "PRE", "IMU", "ISS", "DMED"})
        sql += CampoAssinaturaSQL(std::string("UID_") + alias, "ASSINA", false);
    // The access columns of the eight signed tables are split between this loop and the one after
    // the price. An alias belongs in one of them only, or its columns would be selected twice.
    for (const char* alias : {"UID_IUF", "UID_ICM", "UID_PRE"})
        sql += CamposUidSQL(alias, false) + " ";
    // For TIPPRO 0, SUBTRI '0' with RESICM 18 gives 'T' and rate 18, whereas the same SUBTRI with
    // RESICM 0 falls through to 'I' and rate 0. For any other TIPPRO, an ISS rate of 5 gives 'S'
    // and 5, and a missing one gives 'I' and 0. The two CASE expressions must change together, or
    // the letter and the rate would disagree. The price adds IPI before rounding: 10.00 at 5 per
    // cent becomes 10.50.
    sql += "CASE WHEN PRO.TIPPRO = 0 THEN"
           " CASE WHEN IUF.SUBTRI = '0' AND ICM.RESICM > 0 THEN 'T' WHEN IUF.SUBTRI = '1' THEN 'N'"
           " WHEN IUF.SUBTRI IN ('2', '4') THEN 'I' WHEN IUF.SUBTRI = '3' THEN 'F' ELSE 'I' END"
           " ELSE CASE WHEN NVL(ISS.RESISS, 0) > 0 THEN 'S' ELSE 'I' END END AS SITTRI,"
           " CASE WHEN PRO.TIPPRO = 0 AND IUF.SUBTRI = '0' AND ICM.RESICM > 0 THEN ICM.RESICM"
           " WHEN PRO.TIPPRO <> 0 THEN NVL(ISS.RESISS, 0) ELSE 0 END AS PERICM,"
           " PRO.TIPPRO, PRO.CODCES, PRO.CODNCM,"
           // Four decimals where the configuration gives none, as everywhere prices are shown.
           " ROUND(PRE.PRECOV * (1 + NVL(IPI.RESIPI, 0) / 100),"
           " CASE WHEN CFG.CKPAPREDEC > 0 THEN CFG.CKPAPREDEC ELSE 4 END) AS PRECOV, ";
    for (const char* alias : {"UID_GRA", "UID_PRO", "UID_IMU", "UID_ISS", "UID_DMED"})
        sql += CamposUidSQL(alias, false) + " ";
    // KV_IMU and TD_ISS are outer joins, so goods with no row for the store's city stay in the
    // list. KV_CFG is cross joined and therefore has to hold exactly one row: two would list each
    // item twice, and none would empty the result.
    sql += "PRO.DESMAT, PRO.ASSINA AS PRO_ASSINA, GRA.ASSINA AS GRA_ASSINA, IUF.RESICM AS IUF_RESICM"
           " FROM KV_IUF IUF"
           " INNER JOIN TD_FIL FIL ON FIL.UFLOJA = IUF.ESTADO AND FIL.REGESP = IUF.REGESP"
           " INNER JOIN KV_PRO PRO ON PRO.FILMAT = IUF.FILMAT AND PRO.CODMAT = IUF.CODMAT"
           " INNER JOIN KV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"
           " INNER JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"
           " INNER JOIN KV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR"
           " AND PRE.CODTAM = GRA.CODTAM"
           " INNER JOIN TD_MED DMED ON GRA.UNIDAD = DMED.CODTAB"
           " LEFT JOIN TD_IPI IPI ON PRO.RESIPI = IPI.CODTAB" +
           JoinUidSQL("PRO", "CODUID") + JoinUidSQL("GRA", "CODUID") +
           " LEFT JOIN KV_IMU IMU ON IMU.FILMAT = PRO.FILMAT AND IMU.CODMAT = PRO.CODMAT AND FIL.CODCID = IMU.CODCID"
           " LEFT JOIN TD_ISS ISS ON IMU.RESISS = ISS.CODTAB"
           " CROSS JOIN KV_CFG CFG";
    // The access rows of PRO and GRA were joined further up; these are the other six.
    for (const char* alias : {"ICM", "PRE", "IUF", "IMU", "ISS", "DMED"})
        sql += JoinUidSQL(alias, "CODUID");
    // The order holds within one price table. As PAF_P2 runs this once per table, the full list is
    // ordered by table first and by CODFIS inside it.
    return sql + " WHERE FIL.CODFIL = :CODFIL AND PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE AND PRO.SIGNAT >= 0"
                 " AND GRA.GRAATI = 'T' AND PRE.PRECOV > 0 ORDER BY GRA.CODFIS";
}

// Builds the header and then the items; the caller owns the returned block. If either step throws,
// the half-built block is freed and the error goes out with this block's prefix.
std::unique_ptr<TPAF_P> TRegistrosFiscora::PAF_P(const TRegistroX1& pRegistroX1) {
    return ComPrefixo("ERRO ao gerar relatório Bloco P:", [&] {
        auto w = std::make_unique<TPAF_P>();
        // The cast makes the assignment fill just the TRegistroX1 part of the header record.
        static_cast<TRegistroX1&>(w->RegistroP1()) = PAF_X1(pRegistroX1);
        PAF_P2(w->RegistroP2());
        return w;
    });
}

// Lists the fuellings of the store in the period, sold or not, with sale data where their state
// calls for it, and checks up to nine signed rows for each.
void TRegistrosFiscora::PAF_C2(TRegistroC2List& pLista) {
    ComPrefixo("ERRO ao gerar relatório Registro C2:", [&] {
        TConexaoPropria clone(fDBLojane);
        // Worked out before the query is created, so bad dates are reported as an input error with
        // its own prefix and not as a database error.
        const std::string periodo = ComPrefixo("ERRO ao interpretar parâmetros de entrada:",
                                               [&] { return PeriodoPAF("DATABE", fDataInicial, fDataFinal); });
        auto q = clone.Query();
        q->SQL().Add(SqlPAF_C2(periodo));
        q->ParamByName("CODFIL").SetAsString(fFilial);
        q->SetReadOnly(true);
        q->Open();
        auto f = [&q](const char* n) { return &q->FieldByName(n); };
        const TDbField *chave = f("ABA_CHAVE_"), *tanque = f("TANQUE"), *numbom = f("NUMBOM"), *seqbom = f("SEQBOM"),
                       *desmat = f("DESMAT"), *databe = f("ABA_DATABE"), *encini = f("ENCINI"), *encfim = f("ENCFIM"),
                       *flgest = f("ABA_FLGEST"), *serecf = f("SERECF"), *dathor = f("IVE_VEN_DATHOR"),
                       *numnot = f("VEN_NUMNOT"), *volabs = f("ABA_VOLABS"), *proFilmat = f("PRO_FILMAT"),
                       *iveFilmat = f("IVE_FILMAT"), *venCodfil = f("VEN_CODFIL"), *ecfFilecf = f("ECF_FILECF");
        // One checker per entry of TabelasC2, in that order. For "ABA" it reads the fields as ABA_
        // plus name, the signature from ABAASSINA and the access row from the columns starting
        // with UID_ABA.
        std::vector<TLinhaConferida> linhas;
        for (const auto& t : TabelasC2)
            linhas.emplace_back(*q, t[0], std::string(t[1]) + "ASSINA", std::string("UID_") + t[1],
                                std::string(t[1]) + "_");
        // The product, sale item, sale and printer rows may be missing: no fuel, or not sold.
        const TDbField* ausente[std::size(TabelasC2)] = {nullptr,   nullptr,   nullptr,   nullptr,  nullptr,
                                                         proFilmat, iveFilmat, venCodfil, ecfFilecf};
        // The query is opened once, so the field pointers and the checkers above serve every row.
        for (; !q->Eof(); q->Next()) {
            TRegistroC2& c2 = pLista.New();
            c2.ID_ABASTECIMENTO = chave->AsString();
            c2.TANQUE = tanque->AsString();
            c2.BOMBA = numbom->AsString();
            c2.BICO = seqbom->AsString();
            c2.COMBUSTIVEL = desmat->AsString();
            c2.DATA_ABASTECIMENTO = databe->AsDateTime();
            // Both fields receive the same complete date and time; nothing is split here.
            c2.HORA_ABASTECIMENTO = c2.DATA_ABASTECIMENTO;
            c2.ENCERRANTE_INICIAL = Currency(encini->AsFloat());
            c2.ENCERRANTE_FINAL = Currency(encfim->AsFloat());
            const std::string flag = Trim(flgest->AsString());
            c2.STATUS_ABASTECIMENTO = StatusDe(flag);
            // Comes from the sale's note number and is 0 when there is no sale. It lands in COO
            // for flag C and in NRO_NOTA_FISCAL for flag N, never in both.
            const int numero = StrToIntDef(Trim(numnot->AsString()), 0);
            // For any other state the coupon fields keep the values the new record starts with,
            // even if the query row carries sale data.
            if (flag == "C") {
                c2.NRO_SERIE_ECF = serecf->AsString();
                c2.DATA = dathor->AsDateTime();
                c2.HORA = c2.DATA;
                c2.COO = numero;
            }
            c2.NRO_NOTA_FISCAL = flag == "N" ? numero : 0;
            // A volume is shown for the sold states alone; a pending fuelling (P) or one flagged A
            // shows zero.
            c2.VOLUME = flag == "C" || flag == "N" ? Currency(volabs->AsFloat()) : Currency();
            c2.RegistroValido = true;
            // Stops at the first row that fails. ausente runs parallel to TabelasC2: positions 5
            // to 8 (PRO, IVE, VEN, ECF) name a key column, and a blank key means the row is not
            // there and counts as good. The first five have no such column and are checked every
            // time. Reordering TabelasC2 means reordering ausente too.
            for (size_t i = 0; i < linhas.size() && c2.RegistroValido; ++i)
                c2.RegistroValido = (ausente[i] && Trim(ausente[i]->Text()).empty()) || linhas[i].Confere();
        }
    });
}

// Follows the same pattern as PAF_P: header first, then the fuellings, which take their store and
// period from the object itself.
std::unique_ptr<TPAF_C> TRegistrosFiscora::PAF_C(const TRegistroX1& pRegistroX1) {
    return ComPrefixo("ERRO ao gerar relatório Bloco C:", [&] {
        auto w = std::make_unique<TPAF_C>();
        static_cast<TRegistroX1&>(w->RegistroC1()) = PAF_X1(pRegistroX1);
        PAF_C2(w->RegistroC2());
        return w;
    });
}

// Gives the stock as it stands at the end of pDatFim. The query returns one row per cell, and rows
// sharing the same printed code are added into a single record, so a product with several colours
// or sizes under one code appears once.
void TRegistrosFiscora::PAF_E2(TKorvelList<TProdutoServico>* pProdutos, TDateTime, TDateTime pDatFim, bool,
                               TRegistroE2List& pLista) {
    ComPrefixo("ERRO ao gerar relatório Registro E2:", [&] {
        TConexaoPropria clone(fDBLojane);
        auto q = clone.Query();
        // Errors in building, binding or opening the query get this extra prefix; errors while
        // reading the rows get the outer one alone.
        ComPrefixo("ERRO ao carregar arquivo de Saldo: ", [&] {
            std::vector<std::pair<std::string, std::string>> parametros;
            const std::string filtro = FiltroProdutos(pProdutos, parametros);
            // The text must be set before the parameters can be bound by name. FiltroProdutos has
            // already filled parametros with the names it wrote into this text.
            q->SQL().Add(SqlPAF_E2(filtro));
            q->ParamByName("CODFIL").SetAsString(fFilial);
            q->ParamByName("CODFIL_MOV").SetAsString(fFilial);
            // Sent as text because the statement applies TO_DATE with DD/MM/YYYY, so the two
            // formats must stay the same.
            q->ParamByName("DATFIM").SetAsString(FormatDateTime("dd/mm/yyyy", pDatFim));
            for (const auto& [nome, valor] : parametros)
                q->ParamByName(nome).SetAsString(valor);
            q->SetReadOnly(true);
            q->Open();
        });
        auto f = [&q](const char* n) { return &q->FieldByName(n); };
        const TDbField *codfis = f("CODFIS"), *desmat = f("DESMAT"), *unimed = f("UNIMED"), *codces = f("CODCES"),
                       *codncm = f("CODNCM"), *saldo = f("SALDO"), *sequen = f("RMOV_SEQUEN");
        // The inner query selects the product and cell columns under their own names, so these two
        // tables need no prefix.
        const auto proprio = [](std::string_view n) { return std::string(n); };
        const TLinhaConferida pro(*q, "KV_PRO", "PROASSINA", "UID_PRO", proprio);
        const TLinhaConferida gra(*q, "KV_GRA", "GRAASSINA", "UID_GRA", proprio);
        const TLinhaConferida dmed(*q, "TD_MED", "DMEDASSINA", "UID_DMED", "DMED");
        // Only CODFIL and SEQUEN are selected under an RMOV_ name; the other fields of the
        // movement are found in the result by their own names.
        const TLinhaConferida rmov(*q, "TR_MOV", "RMOVASSINA", "UID_RMOV", [](std::string_view n) {
            return n == "CODFIL" || n == "SEQUEN" ? "RMOV_" + std::string(n) : std::string(n);
        });
        // Finds the record already made for a code. It stores addresses of records in pLista, so
        // they have to stay put when New adds more.
        std::unordered_map<std::string, TRegistroE2*> indice;
        for (; !q->Eof(); q->Next()) {
            bool valido = pro.Confere() && gra.Confere() && dmed.Confere();
            // A blank RMOV_SEQUEN means that the cell has no movement up to the date. There is no
            // row to check then, and the cell is judged by the other three.
            if (valido && !Trim(sequen->Text()).empty())
                valido = rmov.Confere();
            // The shortened code is also the grouping key, so codes that differ only after the
            // 14th character end up in the same record.
            std::string chave = Copy(codfis->AsString(), 1, 14);
            const Currency quantidade(saldo->AsFloat());
            if (auto achado = indice.find(chave); achado != indice.end()) {
                TRegistroE2& e2 = *achado->second;
                // Cells with 10 and 5 under one code give 15. Description, unit, CEST and NCM stay
                // as the first row gave them, and the first row is settled by the statement's
                // ORDER BY.
                e2.QTDE_EST += quantidade;
                // One bad row spoils the record for good: good, bad, good ends as invalid, since a
                // later good row may not overwrite the result.
                if (e2.RegistroValido)
                    e2.RegistroValido = valido;
                continue;
            }
            TRegistroE2& e2 = pLista.New();
            e2.COD_MERC = chave;
            e2.DESC_MERC = desmat->AsString();
            e2.UN_MED = unimed->AsString();
            e2.CEST = codces->AsString();
            e2.NCM = codncm->AsString();
            e2.QTDE_EST = quantidade;
            e2.RegistroValido = valido;
            // The key is moved away last, after COD_MERC has taken its copy.
            indice.emplace(std::move(chave), &e2);
        }
    });
}

// Finds one KV_LID row of type CXABRE with its printer. The subquery takes the latest day, up to
// DATFIM, that has such a row for a printer present in TR_ECF; the outer part takes the earliest
// row of that day. With rows on 29/01 at 09:00 and on 30/01 at 08:00 and 14:00, the result is
// 30/01 at 08:00.
std::string TRegistrosFiscora::SqlPAF_E3(bool pOracle) {
    const std::string sql =
        "SELECT DECF.SERECF AS DECF_SERECF, DECF.ECFMFA AS DECF_ECFMFA, DECF.ECFTIP AS DECF_ECFTIP,"
        " DECF.MARECF AS DECF_MARECF, DECF.MODECF AS DECF_MODECF, DECF.FILECF AS DECF_FILECF,"
        " DECF.NUMECF AS DECF_NUMECF, DECF.VSWECF AS DECF_VSWECF, DECF.DSWECF AS DECF_DSWECF,"
        " DECF.CODORI AS DECF_CODORI, " +
        AssinaturasSQL("LID") + AssinaturasSQL("DECF") +
        "LID.CODFIL AS LID_CODFIL, LID.NUMECF AS LID_NUMECF, LID.TIPDOC AS LID_TIPDOC, LID.TRN_ID AS LID_TRN_ID,"
        " LID.CONCCF AS LID_CONCCF, LID.CONCOO AS LID_CONCOO, LID.CONGNF AS LID_CONGNF, LID.CONCDC AS LID_CONCDC,"
        " LID.CONGRG AS LID_CONGRG, LID.DATFIS AS LID_DATFIS, LID.DATHOR AS LID_DATHOR"
        " FROM KV_LID LID"
        " CROSS JOIN (SELECT TRUNC(MAX(ABE.DATHOR)) AS MAX_DATA FROM KV_LID ABE"
        " WHERE ABE.CODFIL = :CODFIL AND ABE.TIPOPE = 'CXABRE'"
        " AND ABE.DATHOR < ADD_DAY(TO_DATE(:DATFIM, 'DD/MM/YYYY'), 1)"
        " AND EXISTS (SELECT 1 FROM TR_ECF RECF WHERE RECF.CODFIL = ABE.CODFIL AND RECF.NUMECF = ABE.NUMECF)) ULT"
        " INNER JOIN TD_ECF DECF ON DECF.FILECF = LID.CODFIL AND DECF.NUMECF = LID.NUMECF" +
        JoinUidSQL("LID", "CODUID") + JoinUidSQL("DECF", "CODUID") +
        " WHERE LID.CODFIL = :CODFIL AND LID.TIPOPE = 'CXABRE' AND LID.DATHOR >= ULT.MAX_DATA"
        " AND LID.DATHOR < ADD_DAY(ULT.MAX_DATA, 1)"
        " AND EXISTS (SELECT 1 FROM TR_ECF RECF WHERE RECF.CODFIL = LID.CODFIL AND RECF.NUMECF = LID.NUMECF)"
        " ORDER BY LID.DATHOR";
    // Oracle assigns ROWNUM before it sorts, so the limit has to sit outside the ordered query;
    // placed inside, it would keep an arbitrary row and not the earliest.
    if (pOracle)
        return "SELECT * FROM (" + sql + ") WHERE ROWNUM <= 1";
    return sql + " LIMIT 1";
}

// Fills the single E3 record, the printer's data and the date and time of the row found, from the
// latest day up to pDatFim.
void TRegistrosFiscora::PAF_E3(TDateTime, TDateTime pDatFim, bool, TRegistroE3& pRegistro) {
    ComPrefixo("ERRO ao gerar relatório Registro E3:", [&] {
        TConexaoPropria clone(fDBLojane);
        auto q = clone.Query();
        // The row limit is written differently per database, so the dialect is taken from the very
        // connection that will run the statement.
        q->SQL().Add(SqlPAF_E3(TFuncoesUniDAC::IsOracle(clone.Conn.get())));
        q->ParamByName("CODFIL").SetAsString(fFilial);
        q->ParamByName("DATFIM").SetAsString(FormatDateTime("dd/mm/yyyy", pDatFim));
        q->SetReadOnly(true);
        q->Open();
        // Starts from a blank record, so nothing from an earlier use of pRegistro remains.
        pRegistro = TRegistroE3();
        pRegistro.NUM_FAB = q->FieldByName("DECF_SERECF").AsString();
        pRegistro.MF_ADICIONAL = q->FieldByName("DECF_ECFMFA").AsString();
        pRegistro.TIPO_ECF = q->FieldByName("DECF_ECFTIP").AsString();
        pRegistro.MARCA_ECF = q->FieldByName("DECF_MARECF").AsString();
        pRegistro.MODELO_ECF = q->FieldByName("DECF_MODECF").AsString();
        pRegistro.DT_EST = q->FieldByName("LID_DATHOR").AsDateTime();
        // Both the KV_LID row and the printer row must match. The checkers are built on the spot
        // because a single row is read.
        pRegistro.RegistroValido = TLinhaConferida(*q, "KV_LID", "LIDASSINA", "UID_LID", "LID_").Confere() &&
                                   TLinhaConferida(*q, "TD_ECF", "DECFASSINA", "UID_DECF", "DECF_").Confere();
    });
}

// Builds the header, then the stock, then E3, all against the same pDatFim. A null or empty
// pProdutos puts the whole stock in E2.
std::unique_ptr<TPAF_E> TRegistrosFiscora::PAF_E(const TRegistroX1& pRegistroX1,
                                                 TKorvelList<TProdutoServico>* pProdutos, TDateTime pDatIni,
                                                 TDateTime pDatFim, bool pReducaoZ) {
    return ComPrefixo("ERRO ao gerar relatório Bloco E:", [&] {
        auto w = std::make_unique<TPAF_E>();
        static_cast<TRegistroX1&>(w->RegistroE1()) = PAF_X1(pRegistroX1);
        PAF_E2(pProdutos, pDatIni, pDatFim, pReducaoZ, w->RegistroE2());
        PAF_E3(pDatIni, pDatFim, pReducaoZ, w->RegistroE3());
        return w;
    });
}

// Lists the change handed on in other forms during the period, one record per row of the view,
// with four signed rows checked for each.
void TRegistrosFiscora::PAF_H2(TRegistroH2List& pLista) {
    // A failed clone reaches the block with its own message; a failed period is not wrapped again.
    TConexaoPropria clone(fDBLojane);
    const std::string periodo = ComPrefixo("ERRO ao interpretar parâmetros de entrada:",
                                           [&] { return PeriodoPAF("DATFIS", fDataInicial, fDataFinal); });
    ComPrefixo("ERRO ao gerar relatório Registro H2: ", [&] {
        auto q = clone.Query();
        // The view already does the joins and names the signed columns, so only the store and the
        // period are added here. The period text is built on the view's DATFIS column.
        q->SQL().Add("SELECT * FROM TV_REGISTROSFISCORA_H2 WHERE CODFIL = :CODFIL AND " + periodo +
                     " ORDER BY CODFIL, NUMECF, DATOPE");
        q->ParamByName("CODFIL").SetAsString(fFilial);
        q->SetReadOnly(true);
        q->Open();
        auto f = [&q](const char* n) { return &q->FieldByName(n); };
        const TDbField *cartao = f("CNPJ_CRED_CARTAO"), *serecf = f("SERECF"), *ecfmfa = f("ECFMFA"),
                       *ecftip = f("ECFTIP"), *marecf = f("MARECF"), *modecf = f("MODECF"), *concoo = f("CONCOO"),
                       *conccf = f("CONCCF"), *vlrtrc = f("VLRTRC"), *dattrc = f("DATTRC"),
                       *cpf = f("CPF_ADQUIRENTE_DOADOR"), *titulo = f("TITULO_CAPITALIZACAO"),
                       *entidade = f("CNPJ_ENTIDADE_RECEB_DOACAO");
        // The view's names carry an underscore after the alias, as in DECF_ASSINA and
        // UID_DECF_CODUID, so the access prefixes here end in one, unlike those of the statements
        // built in code.
        const TLinhaConferida linhas[] = {TLinhaConferida(*q, "TD_ECF", "DECF_ASSINA", "UID_DECF_", "DECF_"),
                                          TLinhaConferida(*q, "KV_CLI", "CLI_ASSINA", "UID_CLI_", "CLI_"),
                                          TLinhaConferida(*q, "KV_LID", "LID_ASSINA", "UID_LID_", "LID_"),
                                          TLinhaConferida(*q, "KV_OPE", "OPE_ASSINA", "UID_OPE_", "OPE_")};
        for (; !q->Eof(); q->Next()) {
            TRegistroH2& h2 = pLista.New();
            h2.CNPJ_CRED_CARTAO = cartao->AsString();
            h2.NUM_FAB = serecf->AsString();
            h2.MF_ADICIONAL = ecfmfa->AsString();
            h2.TIPO_ECF = ecftip->AsString();
            h2.MARCA_ECF = marecf->AsString();
            h2.MODELO_ECF = modecf->AsString();
            h2.COO = Inteiro(*concoo);
            h2.CCF = Inteiro(*conccf);
            h2.VLR_TROCO = vlrtrc->AsCurrency();
            h2.DT_TROCO = dattrc->AsDateTime();
            // CPF and CNPJ are trimmed, so padding from a fixed-width column does not reach the
            // record.
            h2.CPF = Trim(cpf->AsString());
            // Goes through Inteiro, so a row without a title number, or with one that is not
            // numeric, gives 0.
            h2.Titulo = Inteiro(*titulo);
            h2.CNPJ = Trim(entidade->AsString());
            h2.RegistroValido = true;
            // Unlike PAF_C2, no row may be missing here: all four are put to the check, and the
            // loop ends at the first that fails.
            for (size_t i = 0; i < std::size(linhas) && h2.RegistroValido; ++i)
                h2.RegistroValido = linhas[i].Confere();
        }
    });
}

// This block has no X1 header, so it needs no argument and holds just the H2 records.
std::unique_ptr<TPAF_H> TRegistrosFiscora::PAF_H() {
    return ComPrefixo("ERRO ao gerar relatório Bloco H: ", [&] {
        auto w = std::make_unique<TPAF_H>();
        PAF_H2(w->RegistroH2());
        return w;
    });
}
