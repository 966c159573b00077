/*
 * Turns the different ways of naming an item into a grade cell, and loads a cell's full product
 * with its units, packages and, if asked, last purchase figures. Apart from the lookup by unique
 * reference, a method builds its query, opens it through AbreConsultaLojane and reads the result
 * at once, with shared helpers that pad keys on the way in and read text codes as integers on the
 * way out. Two column tables map the wide product query to fields. The unique reference lookup
 * keeps its three queries in the DAO between calls, so they are closed, bound and reopened in that
 * order.
 */
#include "fiscal/dataaccess/KVUProdutoServicoDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUProdutoServico.h"

namespace {

// Keys are stored padded, so an unpadded one would miss its row: branch 1 is bound as 001.
std::string FilMat(const std::string& p) {
    return PreencheEsquerda(p, U'0', 3);
}
// Product codes are padded on the left with blanks, so 123 is bound as two blanks and 123.
std::string CodMat(const std::string& p) {
    return PreencheEsquerda(p, U' ', 5);
}
// Colour and size codes are texts in KV_GRA; the library holds them as integers.
std::string CodGrade(int p) {
    return IntToStr(p);
}
// Blank or non-numeric text gives 0, so a caller cannot tell a missing code from a stored 0. The
// trim lets a code padded with blanks be read as its number.
int Inteiro(const TDbField& f) {
    return StrToIntDef(Trim(f.AsString()), 0);
}

using TCampoProduto = TCampoLojane<TProdutoServico>;

// The four macros exist because a field name has to be written into the lambda's body; they are
// undefined again once both tables are built. A column may have several entries, as CODFIS does,
// when it fills more than one field.
#define CAMPO_TEXTO(coluna, campo)                                                                                     \
    TCampoProduto {                                                                                                    \
        coluna, [](TProdutoServico& p, const TDbField& f) { p.campo = f.AsString(); }                                  \
    }
// The column is read as text and converted, so a blank or unreadable code leaves 0 instead of
// raising.
#define CAMPO_INTEIRO(coluna, campo)                                                                                   \
    TCampoProduto {                                                                                                    \
        coluna, [](TProdutoServico& p, const TDbField& f) { p.campo = Inteiro(f); }                                    \
    }
// Currency holds four decimals, the same precision to which the purchase query rounds its
// divisions.
#define CAMPO_VALOR(coluna, campo)                                                                                     \
    TCampoProduto {                                                                                                    \
        coluna, [](TProdutoServico& p, const TDbField& f) { p.campo = f.AsCurrency(); }                                \
    }
// For flag columns, such as the 'T' or 'F' that the product query computes as GRAKIT.
#define CAMPO_T(coluna, campo)                                                                                         \
    TCampoProduto {                                                                                                    \
        coluna, [](TProdutoServico& p, const TDbField& f) { p.campo = CampoT(f); }                                     \
    }

// Columns of the cell query and the fields they fill; the units and the key are read apart.
const TCampoProduto CamposProduto[] = {
    CAMPO_TEXTO("FILMAT", Filmat),
    CAMPO_TEXTO("CODMAT", Codmat),
    CAMPO_INTEIRO("CODCOR", Codcor),
    CAMPO_INTEIRO("CODTAM", Codtam),
    CAMPO_TEXTO("CODFIS", ReferenciaVenda),
    CAMPO_TEXTO("CODFIS", CodigoFiscal),
    CAMPO_TEXTO("ESPMAT", Espmat),
    CAMPO_TEXTO("DESMAT", Desmat),
    CAMPO_TEXTO("REFPRO", RefPro),
    CAMPO_TEXTO("NOMPRO", NomPro),
    CAMPO_TEXTO("REFBAS", RefBas),
    {"REFPRO", [](TProdutoServico& p, const TDbField& f) { p.SetCodEan(f.AsString()); }},
    {"FATCON", [](TProdutoServico& p, const TDbField& f) { p.FatCon = f.AsFloat(); }},
    {"CODFPS", [](TProdutoServico& p, const TDbField& f) { p.CodFps = TEnum::TipoItemFromStr(f.AsString()); }},
    {"CODNCM",
     [](TProdutoServico& p, const TDbField& f) {
         // GenNcm keeps the column's text as read, next to what the setter makes of the same
         // value.
         p.SetCodNcm(f.AsString());
         p.GenNcm = f.AsString();
     }},
    CAMPO_INTEIRO("COD_EX", Cod_Ex),
    CAMPO_TEXTO("CODSRV", CodSrv),
    CAMPO_TEXTO("CODANP", Codanp),
    CAMPO_TEXTO("SITIPI", SitIpi),
    CAMPO_TEXTO("FILMAR", FilMar),
    CAMPO_TEXTO("CODMAR", CodMar),
    CAMPO_TEXTO("NATBCC", NatBcc),
    CAMPO_TEXTO("IIPTPR", IipTpr),
    CAMPO_TEXTO("CODEXT", CodExt),
    CAMPO_T("GRAKIT", Kit),
    CAMPO_T("USALOT", UsaLote),
    CAMPO_T("LOTONL", LoteIndividualizadoDNA),
    CAMPO_TEXTO("CODCES", CodCEST),
    CAMPO_TEXTO("CODENQ", CodEnqIPI),
    CAMPO_INTEIRO("CLASS1", Classe1),
    CAMPO_INTEIRO("CLASS2", Classe2),
    CAMPO_INTEIRO("CLASS3", Classe3),
    CAMPO_INTEIRO("CLASS4", Classe4),
    CAMPO_INTEIRO("DEPART", Departamento),
    CAMPO_VALOR("PER_II", PercentualImpostoImportacao),
    {"ORIPRO",
     [](TProdutoServico& p, const TDbField& f) { p.OrigemProduto = TEnum::OrigemProdutoFromInt(Inteiro(f)); }},
    CAMPO_VALOR("PESLIQ", PesoLiquido),
    CAMPO_VALOR("PESBRU", PesoBruto),
    CAMPO_TEXTO("DIV_NOMEXT", Divisao),
    CAMPO_TEXTO("SUB_NOMEXT", SubDivisao),
    CAMPO_TEXTO("NOMDIV", NomeDivisao),
    CAMPO_TEXTO("NOMSUB", NomeSubDivisao),
    CAMPO_VALOR("PRECOM", PrecoCompra),
    CAMPO_TEXTO("OBSERV", Observacao),
};

// The unit values of the last purchase, each division already rounded to 4 decimals by the query.
const TCampoProduto CamposUltimaCompra[] = {
    CAMPO_VALOR("UC_BASEST", BaseSTUltimaCompra),     CAMPO_VALOR("UC_PERST", PercentualSTUltimaCompra),
    CAMPO_VALOR("UC_ALIQICMS", AliqICMSUltimaCompra), CAMPO_VALOR("UC_VALORST", ValorSTUltimaCompra),
    CAMPO_VALOR("UC_BASEIPI", BaseIpiUltimaCompra),   CAMPO_VALOR("UC_VALORIPI", ValorIpiUltimaCompra),
    CAMPO_VALOR("UC_FRETE", ValorFreteUltimaCompra),  CAMPO_TEXTO("UC_CODFCI", NumeroFCIUltimaCompra),
    CAMPO_VALOR("UC_BASEFCP", BaseFcpUltimaCompra),   CAMPO_VALOR("UC_PERFCP", PercentualFcpUltimaCompra),
    CAMPO_VALOR("UC_VALORFCP", ValorFcpUltimaCompra), CAMPO_VALOR("UC_VALORICMS", ValorICMSUltimaCompra),
};

#undef CAMPO_TEXTO
#undef CAMPO_INTEIRO
#undef CAMPO_VALOR
#undef CAMPO_T

// A unit of the cell query by its column suffix (_PRO, _VEN, _COM); none when the joined row is missing.
std::unique_ptr<TMedida> LeMedida(TDbQuery& q, const std::string& pSufixo) {
    // The three units come from three joins of the same table, so the suffix picks the join: _VEN
    // reads UNIMED_VEN, DESMED_VEN and MEDATI_VEN.
    const TDbField& unimed = q.FieldByName("UNIMED" + pSufixo);
    // The purchase unit is the one brought in by a LEFT JOIN, so a cell whose UNIFOR has no match
    // arrives here with a null.
    if (unimed.IsNull())
        return nullptr;
    auto m = std::make_unique<TMedida>(unimed.AsString());
    m->Desmed = q.FieldByName("DESMED" + pSufixo).AsString();
    m->Medati = CampoT(q.FieldByName("MEDATI" + pSufixo));
    return m;
}

// The query must stand on a row and offer these five column names; a query over other columns has
// to rename them, as GetGradeProdutoAuxiliar does. Reading just the current row lets
// GetGradePeloRefBas call it in the middle of a scan.
std::unique_ptr<TChaveProdutoGrade> LeChaveGrade(TDbQuery& q) {
    auto c = std::make_unique<TChaveProdutoGrade>();
    c->FilMat = q.FieldByName("FILMAT").AsString();
    c->CodMat = q.FieldByName("CODMAT").AsString();
    c->CodCor = Inteiro(q.FieldByName("CODCOR"));
    c->CodTam = Inteiro(q.FieldByName("CODTAM"));
    c->FatCon = q.FieldByName("FATCON").AsCurrency();
    return c;
}

// A product keyed by the row's CHAVE with its four keys, read by their places in SelecaoChave; an empty product
// when the query has no row.
std::unique_ptr<TProdutoServico> ProdutoDaChave(TDbQuery& q) {
    // An empty result is allowed here: the empty product stands for not found, where the grade
    // lookups return null instead.
    if (q.IsEmpty())
        return std::make_unique<TProdutoServico>();
    // Places 0 to 4 follow the column order of SelecaoChave, so a change to that list must be
    // repeated here.
    auto p = std::make_unique<TProdutoServico>(Variant(q.Fields(0).AsString()));
    p->Filmat = q.Fields(1).AsString();
    p->Codmat = q.Fields(2).AsString();
    p->Codcor = Inteiro(q.Fields(3));
    p->Codtam = Inteiro(q.Fields(4));
    return p;
}

// The cell key as Oracle joins it: a missing sequence leaves the branch alone.
constexpr const char* SelecaoChave =
    "SELECT CONCAT(GRA.FILMAT, GRA.SEQUEN) AS CHAVE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM";

// A row of SelecaoChave with a key (its first column).
bool ChaveDecide(TDbQuery& q) {
    // A cell without a sequence still has its branch, say 001, as key and so ends the search; no
    // row or a wholly blank key sends the search on to the next step.
    return !q.IsEmpty() && !Trim(q.Fields(0).AsString()).empty();
}

} // namespace

// Fetches everything in one row: the cell and its product, three units, colour and size texts and,
// if asked, the purchase item. Inner joins make the product, its own unit, the sale unit and the
// colour and size rows compulsory, so a cell that lacks one of them comes back as null, just like
// an unknown key.
std::unique_ptr<TProdutoServico> TProdutoServicoDAO::carregaProdutoServico(const std::string& pFilMat,
                                                                           const std::string& pCodMat, int pCodCor,
                                                                           int pCodTam,
                                                                           bool pCarregaDadosUltimaCompra) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CONCAT(GRA.FILMAT, GRA.SEQUEN) AS CHAVE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,");
        sql.Add("       DSUB.CODSAL, GRA.CODFIS, PRO.ESPMAT, PRO.DESMAT, GRA.REFPRO, PRO.REFBAS,");
        sql.Add("       CAST(NomeProduto(PRO.DESECF, PRO.DESMAT, GRA.CODCOR, DIV.NOMITE, GRA.CODTAM, SUB.NOMITE,");
        sql.Add("                        PRO.ESPMAT, GRA.DESGRA, DIV.NOMEXT, SUB.NOMEXT) AS VARCHAR(254)) AS NOMPRO,");
        sql.Add("       GRATRIB.REFPRO AS REFPRO_TRIB, SUB.FATCON,");
        sql.Add("       DMED_PRO.UNIMED AS UNIMED_PRO, DMED_PRO.DESMED AS DESMED_PRO, DMED_PRO.MEDATI AS MEDATI_PRO,");
        sql.Add("       DMED_VEN.UNIMED AS UNIMED_VEN, DMED_VEN.DESMED AS DESMED_VEN, DMED_VEN.MEDATI AS MEDATI_VEN,");
        sql.Add("       DMED_COM.UNIMED AS UNIMED_COM, DMED_COM.DESMED AS DESMED_COM, DMED_COM.MEDATI AS MEDATI_COM,");
        sql.Add("       PRO.CODFPS, PRO.CODNCM, PRO.COD_EX, PRO.CODSRV, PRO.CODANP, PRO.SITIPI, PRO.FILMAR,");
        sql.Add("       PRO.CODMAR, PRO.NATBCC, PRO.IIPTPR, GRA.CODEXT,");
        // EXISTS tests the exact cell, colour and size included, while IsProdutoKit asks about the
        // whole product, so the two can differ for the same item.
        sql.Add("       CASE WHEN EXISTS (SELECT 1 FROM KV_KIT KIT");
        sql.Add("                          WHERE KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT");
        sql.Add("                            AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM)");
        sql.Add("            THEN 'T' ELSE 'F' END AS GRAKIT,");
        sql.Add("       PRO.USALOT, PRO.LOTONL, PRO.CODCES, PRO.CODENQ, PRO.CLASS1, PRO.CLASS2, PRO.CLASS3,");
        sql.Add("       PRO.CLASS4, PRO.DEPART, PRO.PER_II, PRO.ORIPRO, GRA.PESLIQ, GRA.PESBRU,");
        sql.Add("       DIV.NOMEXT AS DIV_NOMEXT, SUB.NOMEXT AS SUB_NOMEXT, DDIV.NOMDIV, DSUB.NOMSUB, GRA.PRECOM,");
        sql.Add("       RTF2TXT(PRO.OBSERV) AS OBSERV");
        // These columns exist only when asked for, so the same flag must guard the join to ICO and
        // the reading of CamposUltimaCompra. The rates ICMVENDIF and ICMITEDIF are taken as
        // stored, while the amounts are divided by the quantity moved.
        if (pCarregaDadosUltimaCompra) {
            sql.Add("     , ROUND(ICO.BASSUBDIF / NVLZ(ICO.QTDMOV, 1), 4) AS UC_BASEST,");
            sql.Add("       ICO.ICMVENDIF AS UC_PERST, ICO.ICMITEDIF AS UC_ALIQICMS,");
            sql.Add("       ROUND(ICO.VLR_STDIF / NVLZ(ICO.QTDMOV, 1), 4) AS UC_VALORST,");
            sql.Add("       ROUND(COALESCE(ICO.BASIPI, 0) / NVLZ(ICO.QTDMOV, 1), 4) AS UC_BASEIPI,");
            sql.Add("       ROUND(COALESCE(ICO.VLRIPI, 0) / NVLZ(ICO.QTDMOV, 1), 4) AS UC_VALORIPI,");
            sql.Add("       ROUND(COALESCE(ICO.VLRFRE + ICO.IPIFRE, 0) / NVLZ(ICO.QTDMOV, 1), 4) AS UC_FRETE,");
            sql.Add("       ICO.CODFCI AS UC_CODFCI,");
            // The ST amount wins when positive, else the RET one, else 0: with BASFCP_ST 0 and
            // BASFCP_RET 50 the base to divide is 50. A null fails the comparison and falls
            // through in the same way. The rate and the value below follow the same pattern, each
            // testing its own columns.
            sql.Add("       ROUND(CASE WHEN ICO.BASFCP_ST > 0 THEN ICO.BASFCP_ST WHEN ICO.BASFCP_RET > 0");
            sql.Add("                  THEN ICO.BASFCP_RET ELSE 0 END / NVLZ(ICO.QTDMOV, 1), 4) AS UC_BASEFCP,");
            sql.Add("       CASE WHEN ICO.PERFCP_ST > 0 THEN ICO.PERFCP_ST WHEN ICO.PERFCP_RET > 0");
            sql.Add("            THEN ICO.PERFCP_RET ELSE 0 END AS UC_PERFCP,");
            sql.Add("       ROUND(CASE WHEN ICO.VLRFCP_ST > 0 THEN ICO.VLRFCP_ST WHEN ICO.VLRFCP_RET > 0");
            sql.Add("                  THEN ICO.VLRFCP_RET ELSE 0 END / NVLZ(ICO.QTDMOV, 1), 4) AS UC_VALORFCP,");
            sql.Add("       ROUND(ICO.VLRICMDIF / NVLZ(ICO.QTDMOV, 1), 4) AS UC_VALORICMS");
        }
        sql.Add("  FROM KV_GRA GRA");
        sql.Add("  JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
        sql.Add("  JOIN TD_MED DMED_VEN ON DMED_VEN.CODTAB = GRA.UNIDAD");
        sql.Add("  LEFT JOIN TD_MED DMED_COM ON DMED_COM.CODTAB = GRA.UNIFOR");
        sql.Add("  JOIN TD_MED DMED_PRO ON DMED_PRO.CODTAB = PRO.UNIDAD");
        sql.Add("  JOIN KV_DIV DIV ON DIV.CODITE = GRA.CODCOR");
        sql.Add("  JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV");
        sql.Add("  JOIN KV_SUB SUB ON SUB.CODITE = GRA.CODTAM");
        sql.Add("  JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB");
        // A second look at the grade, for the same product and colour in the size given by CODSAL.
        // It is a left join because a group without CODSAL, or a product that has no cell in that
        // size, must still load.
        sql.Add("  LEFT JOIN KV_GRA GRATRIB ON GRATRIB.FILMAT = GRA.FILMAT AND GRATRIB.CODMAT = GRA.CODMAT");
        sql.Add("                          AND GRATRIB.CODCOR = GRA.CODCOR AND GRATRIB.CODTAM = DSUB.CODSAL");
        // Finds the purchase item through three columns kept in the cell. Being a left join, it
        // leaves the product in the result when there is no such item.
        if (pCarregaDadosUltimaCompra)
            sql.Add("  LEFT JOIN KV_ICO ICO ON ICO.CODFIL = GRA.FILCOM AND ICO.SEQUEN = GRA.SEQCOM"
                    " AND ICO.NUMITE = GRA.ITECOM");
        sql.Add(
            " WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM");
        sql.SetParam("FILMAT", FilMat(pFilMat));
        sql.SetParam("CODMAT", CodMat(pCodMat));
        sql.SetParam("CODCOR", CodGrade(pCodCor));
        sql.SetParam("CODTAM", CodGrade(pCodTam));
    });
    if (q->IsEmpty())
        return nullptr;

    auto p = std::make_unique<TProdutoServico>(Variant(q->FieldByName("CHAVE").AsString()));
    // Must come before the lines below, which use the Codtam and FatCon filled here.
    LeCamposLojane(*p, *q, CamposProduto);
    const TDbField& codsal = q->FieldByName("CODSAL");
    // A cell is a package when its group's sold size is not its own: CODSAL 1 with CODTAM 12 gives
    // true, CODSAL 1 with CODTAM 1 gives false, and so does a null CODSAL.
    // ProdutoTemControleEmbalgem applies the same rule in SQL.
    p->UsaEmbalagem = !codsal.IsNull() && Inteiro(codsal) != p->Codtam;
    const TDbField& refTrib = q->FieldByName("REFPRO_TRIB");
    // Takes the reference of the sold size's cell; without such a cell, or when its REFPRO is
    // null, the cell's own REFPRO is used.
    p->SetCodEanTrib(refTrib.IsNull() ? q->FieldByName("REFPRO").AsString() : refTrib.AsString());

    if (auto m = LeMedida(*q, "_PRO")) {
        // One object serves both as the product's unit and as its package's unit, whereas the two
        // units below get separate copies.
        p->Medida = std::shared_ptr<TMedida>(std::move(m));
        p->addEmbalagem(p->Medida, p->FatCon);
    }
    // The sale and purchase units are owned by the product; their packages share a copy.
    if (auto m = LeMedida(*q, "_VEN")) {
        // The copy has to be taken before m is moved into the product, because the move leaves m
        // null.
        p->addEmbalagem(std::make_shared<TMedida>(*m), p->FatCon);
        p->SetMedidaVenda(std::move(m));
    }
    if (auto m = LeMedida(*q, "_COM")) {
        p->addEmbalagem(std::make_shared<TMedida>(*m), p->FatCon);
        p->SetMedidaCompra(std::move(m));
    }
    if (pCarregaDadosUltimaCompra)
        LeCamposLojane(*p, *q, CamposUltimaCompra);
    return p;
}

// Cuts the joined key by position, counting from 1: 0010000012345 gives FILMAT 001 and SEQUEN
// 0000012345. Neither part is padded, so the key must come as stored.
std::unique_ptr<TProdutoServico> TProdutoServicoDAO::CodigoProduto(const std::string& pChave) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(SelecaoChave);
        sql.Add("  FROM KV_GRA GRA WHERE GRA.FILMAT = :FILMAT AND GRA.SEQUEN = :SEQUEN");
        sql.SetParam("FILMAT", Copy(pChave, 1, 3));
        sql.SetParam("SEQUEN", Copy(pChave, 4, 10));
    });
    // Keyed by the argument and not by the row, so the object carries pChave even when nothing is
    // found; an empty Filmat shows that case.
    auto p = std::make_unique<TProdutoServico>(Variant(pChave));
    if (!q->IsEmpty()) {
        p->Filmat = q->FieldByName("FILMAT").AsString();
        p->Codmat = q->FieldByName("CODMAT").AsString();
        p->Codcor = Inteiro(q->FieldByName("CODCOR"));
        p->Codtam = Inteiro(q->FieldByName("CODTAM"));
    }
    return p;
}

// Tests the cell alone, without the joins of carregaProdutoServico, so it can be true for a cell
// which that method returns as null.
bool TProdutoServicoDAO::ExisteProdutoServico(const std::string& pFilMat, const std::string& pCodMat, int pCodCor,
                                              int pCodTam) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT 1 FROM KV_GRA");
        sql.Add(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM");
        sql.SetParam("FILMAT", FilMat(pFilMat));
        sql.SetParam("CODMAT", CodMat(pCodMat));
        sql.SetParam("CODCOR", CodGrade(pCodCor));
        sql.SetParam("CODTAM", CodGrade(pCodTam));
    });
    return !q->IsEmpty();
}

namespace {

// pColuna becomes part of the SQL text, so it must be a column name fixed in the code; the value
// is bound. When several cells share the value, the first row returned is taken, and the query
// asks for no order. The join to KV_SUB supplies FATCON and drops a cell whose size has no row
// there.
std::unique_ptr<TChaveProdutoGrade> GradePelaColuna(TConexaoLojaneBancoDAO* pDB, const char* pColuna,
                                                    const std::string& pValor) {
    auto q = AbreConsultaLojane(pDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, SUB.FATCON");
        sql.Add("  FROM KV_GRA GRA JOIN KV_SUB SUB ON SUB.CODITE = GRA.CODTAM");
        sql.Add(std::string(" WHERE GRA.") + pColuna + " = :VALOR");
        sql.SetParam("VALOR", pValor);
    });
    return q->IsEmpty() ? nullptr : LeChaveGrade(*q);
}

} // namespace

// The code is bound as given, with no padding; GetGradePeloRefPro does the same with the REFPRO
// column.
std::unique_ptr<TChaveProdutoGrade> TProdutoServicoDAO::GetGradePeloCodFis(const std::string& pCodFis) {
    return GradePelaColuna(FDB, "CODFIS", pCodFis);
}

std::unique_ptr<TChaveProdutoGrade> TProdutoServicoDAO::GetGradePeloRefPro(const std::string& pRefPro) {
    return GradePelaColuna(FDB, "REFPRO", pRefPro);
}

// A basic reference belongs to the product, so one value can bring back several colours and sizes.
// With cells of factors 1, 6 and 12, asking for 6 gives the second, and asking for 24 falls back
// to the one of factor 1. A lone cell is taken whatever its factor.
std::unique_ptr<TChaveProdutoGrade> TProdutoServicoDAO::GetGradePeloRefBas(const std::string& pRefBas,
                                                                           Currency pFatCon) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, SUB.FATCON");
        sql.Add("  FROM KV_PRO PRO");
        sql.Add("  JOIN KV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT");
        sql.Add("  JOIN KV_SUB SUB ON SUB.CODITE = GRA.CODTAM");
        sql.Add(" WHERE PRO.REFBAS = :REFBAS");
        // Fixes which cell counts as first. The codes are compared as texts, so colour 10 comes
        // ahead of colour 2, unlike in the last step of PassoReferenciaUnica, which casts them.
        sql.Add(" ORDER BY GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM");
        sql.SetParam("REFBAS", pRefBas);
    });
    if (q->RecordCount() == 1)
        return LeChaveGrade(*q);
    // The asked factor first, then the sold unit's.
    for (const Currency fator : {pFatCon, Currency(1)}) {
        // First rewinds the rows for the second factor, since the pass for the first one ends at
        // Eof.
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName("FATCON").AsCurrency() == fator)
                return LeChaveGrade(*q);
    }
    return nullptr;
}

// The item is named in KV_CFG, whose columns are renamed to those LeChaveGrade reads. The result
// is null when CODTAM_AUX matches no size.
std::unique_ptr<TChaveProdutoGrade> TProdutoServicoDAO::GetGradeProdutoAuxiliar() {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CFG.FILMAT_AUX AS FILMAT, CFG.CODMAT_AUX AS CODMAT, CFG.CODCOR_AUX AS CODCOR,");
        sql.Add("       CFG.CODTAM_AUX AS CODTAM, SUB.FATCON");
        sql.Add("  FROM KV_CFG CFG JOIN KV_SUB SUB ON SUB.CODITE = CFG.CODTAM_AUX");
    });
    return q->IsEmpty() ? nullptr : LeChaveGrade(*q);
}

// ProdutoDaChave fills just the key and the four cell codes, so a caller who needs the rest must
// pass those codes to carregaProdutoServico.
std::unique_ptr<TProdutoServico> TProdutoServicoDAO::GetProdutoByCodigoExterno(const std::string& pCodExt) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add(SelecaoChave);
        sql.Add("  FROM KV_GRA GRA WHERE GRA.CODEXT = :CODEXT");
        sql.SetParam("CODEXT", pCodExt);
    });
    return ProdutoDaChave(*q);
}

// The header only forward-declares TDbQuery, and deleting the cached queries needs the full type,
// so the destructor is defined here.
TProdutoServicoDAO::~TProdutoServicoDAO() = default;

// Returns the cached query of a step, writing its text on the first request. pPasso indexes an
// array of three, so it must be 0 to 2. The code searched for is not part of the text: the caller
// binds :REFUNI before opening.
TDbQuery& TProdutoServicoDAO::PassoReferenciaUnica(int pPasso) {
    auto& q = FPassosReferenciaUnica[pPasso];
    if (q)
        return *q;
    q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add(SelecaoChave);
    switch (pPasso) {
    case 0:
        sql.Add("  FROM KV_GRA GRA WHERE GRA.REFPRO = :REFUNI");
        break;
    case 1:
        sql.Add("  FROM KV_EAN EAN");
        sql.Add("  JOIN KV_GRA GRA ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT");
        sql.Add("                 AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM");
        sql.Add(" WHERE EAN.CODEAN = :REFUNI");
        break;
    default:
        // Colour and size codes are decimal texts: they sort as numbers.
        sql.Add("  FROM KV_PRO PRO");
        sql.Add("  JOIN KV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT");
        sql.Add(" WHERE PRO.REFBAS = :REFUNI");
        sql.Add(" ORDER BY CAST(GRA.CODCOR AS INTEGER), CAST(GRA.CODTAM AS INTEGER)");
        break;
    }
    q->SetAutoPrepare(true);
    return *q;
}

std::unique_ptr<TProdutoServico> TProdutoServicoDAO::GetProdutoByReferenciaUnica(const std::string& pRefUni) {
    // Asked for every bar code read: the three steps are built once per DAO and prepared once per session; a
    // call only binds the code and runs them again.
    for (int passo = 0; passo < 3; ++passo) {
        TDbQuery& q = PassoReferenciaUnica(passo);
        // A call that raised between Open and the later Close leaves the query open, so it is
        // closed before its parameter is touched.
        q.Close();
        // Each of the three texts holds exactly one parameter, :REFUNI, so place 0 is enough; a
        // step with a second one would need its own binding.
        TDbParam& refUni = q.Params()[0];
        refUni.SetDataType(ftString);
        // An empty code is bound as null. Equality with null is never true in SQL, so the three
        // steps find nothing and the result is the empty product.
        if (pRefUni.empty())
            refUni.Clear();
        else
            refUni.SetAsString(pRefUni);
        q.Open();
        // Steps 0 and 1 answer only with a usable key; step 2 answers in any case, with the empty
        // product when it has no row.
        if (passo == 2 || ChaveDecide(q)) {
            auto p = ProdutoDaChave(q);
            // The values are already copied into p, so the rows can be released while the query
            // object stays for the next code.
            q.Close();
            return p;
        }
    }
    return std::make_unique<TProdutoServico>();
}

// Looks in TM_GRA for the cell a reference used to have, taking the newest DATOPE when there are
// several rows and leaving out rows without one. Only the four cell codes are filled, and the
// product gets no key, so Filmat tells whether a row was found.
std::unique_ptr<TProdutoServico>
TProdutoServicoDAO::GetProdutoByRefeferenciaUnicaAntesUniaoGrade(const std::string& pRefUni) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT FILOLD, CODOLD, COROLD, TAMOLD FROM TM_GRA");
        sql.Add(" WHERE REFPRO = :REFPRO AND DATOPE IS NOT NULL");
        sql.Add(" ORDER BY DATOPE DESC");
        sql.SetParam("REFPRO", pRefUni);
    });
    auto p = std::make_unique<TProdutoServico>();
    if (!q->IsEmpty()) {
        p->Filmat = q->FieldByName("FILOLD").AsString();
        p->Codmat = q->FieldByName("CODOLD").AsString();
        p->Codcor = Inteiro(q->FieldByName("COROLD"));
        p->Codtam = Inteiro(q->FieldByName("TAMOLD"));
    }
    return p;
}

// The database function ValoresProduto does the calculation; this method pads and binds its
// arguments. The branch pCodFil gets the same three-character padding as the product's own branch.
Currency TProdutoServicoDAO::GetValorProduto(const std::string& pCodFil, const std::string& pFilMat,
                                             const std::string& pCodMat, int pCodCor, int pCodTam,
                                             TEnumTipoValorProduto pTipoValorProduto) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT ValoresProduto(:TIPO, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :CODFIL) AS VLRPRO FROM DUAL");
        sql.SetParam("TIPO", TEnum::TipoValorProdutoToStr(pTipoValorProduto));
        sql.SetParam("FILMAT", FilMat(pFilMat));
        sql.SetParam("CODMAT", CodMat(pCodMat));
        sql.SetParam("CODCOR", CodGrade(pCodCor));
        sql.SetParam("CODTAM", CodGrade(pCodTam));
        sql.SetParam("CODFIL", FilMat(pCodFil));
    });
    return q->IsEmpty() ? Currency() : q->FieldByName("VLRPRO").AsCurrency();
}

// Asks about the product as a whole: one KV_KIT row of whatever colour or size is enough. pProduto
// must not be null. COUNT gives a row even when nothing matches, so no empty check is needed.
bool TProdutoServicoDAO::IsProdutoKit(const TProdutoServico* pProduto) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_KIT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
        sql.SetParam("FILMAT", FilMat(pProduto->Filmat));
        sql.SetParam("CODMAT", CodMat(pProduto->Codmat));
    });
    return q->FieldByName("QTD").AsInteger() > 0;
}

// Counts the cell only when its group's CODSAL differs from its own size. COALESCE replaces a
// missing CODSAL by the size itself, which makes the comparison false: CODTAM 12 with CODSAL 1
// counts, with a null CODSAL it does not. pProduto must not be null and must have its four cell
// codes filled.
bool TProdutoServicoDAO::ProdutoTemControleEmbalgem(const TProdutoServico* pProduto) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT COUNT(*) AS QTD");
        sql.Add("  FROM TV_IPR GRA");
        sql.Add("  JOIN KV_SUB SUB ON GRA.CODTAM = SUB.CODITE");
        sql.Add("  JOIN TD_SUB DSUB ON SUB.CODSUB = DSUB.CODTAB");
        sql.Add(" WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR");
        sql.Add("   AND GRA.CODTAM = :CODTAM AND COALESCE(DSUB.CODSAL, GRA.CODTAM) <> GRA.CODTAM");
        sql.SetParam("FILMAT", FilMat(pProduto->Filmat));
        sql.SetParam("CODMAT", CodMat(pProduto->Codmat));
        sql.SetParam("CODCOR", CodGrade(pProduto->Codcor));
        sql.SetParam("CODTAM", CodGrade(pProduto->Codtam));
    });
    return q->FieldByName("QTD").AsInteger() > 0;
}
