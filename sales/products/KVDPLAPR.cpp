/*
 * Works out what each payment plan costs for one product: entry, instalments and total. The calls
 * have an order: AbreProduto loads the product's cell, AbrePlanos takes its key from the current
 * row and reads the plans with their prices, and CalculaPlanos fills the PED_ columns in the
 * cached result. For each row it hands the plan's terms to CalculeTotaisPlano, which relies on
 * FazDivide and CalcJuros. Selected totals also go into the single ValoresPlanosProduto record,
 * which is shared by all callers.
 */
#include "sales/products/KVDPLAPR.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <memory>

namespace {

double R4(double x) {
    return ArredondaValor(x, 4);
}
double R2(double x) {
    return ArredondaValor(x, 2);
}

// The price row of the product's cell in the price table, as the plan sub-selects name it.
constexpr const char* kPrecoCelula = "PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR "
                                     "AND PRE.CODTAM = :CODTAM AND PRE.CODPRE = :CODPRE AND PRE.FILPRE = :FILPRE";

// A plan switch stored as 'T'/'F' or as a number.
bool Ligado(TField& pCampo) {
    if (pCampo.IsNull())
        return false;
    const std::string s = UpperCase(Trim(pCampo.AsString()));
    if (s == "T" || s == "S" || s == "TRUE")
        return true;
    if (s == "F" || s == "N" || s == "FALSE" || s.empty())
        return false;
    // What is none of the letters or words above is read as a number, so '1' is on and '0' is off.
    return pCampo.AsFloat() != 0;
}

} // namespace

// Answers by how much the total is divided to get the entry, or 0 when PRIIDE is itself a
// percentage or an amount. With three parts, 33 and 34 become an exact third; the test looks at
// PARIDE because pParcelas has already been lowered to 2 by then.
int FazDivide(const TTermosPlano& pPlano, int pParcelas) {
    if (pPlano.PRIIDE == -1)
        return pParcelas;
    if ((pPlano.PRIIDE == 33 || pPlano.PRIIDE == 34) && pPlano.PARIDE == 3)
        return 3;
    return 0;
}

// The divisor comes first, then ENTVLR: a PRIIDE of 20 on a total of 150 is an entry of 20 with
// ENTVLR and of 30 without it. A divisor of 0 passes on to those cases, so it never divides.
void CalcJuros(const TTermosPlano& pPlano, double pTotal, double pPrecoPlano, int pParcelas, int pDivisor,
               double& pEntrada, double& pValorDividir) {
    if (pDivisor > 0)
        pEntrada = pTotal / pDivisor;
    else if (pPlano.ENTVLR)
        pEntrada = pPlano.PRIIDE;
    else
        pEntrada = pTotal * pPlano.PRIIDE / 100;
    pValorDividir = pPlano.JURTOT || pParcelas == 0 ? pTotal : pTotal - pPrecoPlano;
}

TTotaisPlano CalculeTotaisPlano(const TTermosPlano& pPlano, double pBase, double pPrecoPlano, TDateTime pHoje) {
    int n = std::max(0, pPlano.PARIDE);
    if (pPlano.PRIIDE > 0 && n > 0)
        --n; // one instalment is the entry
    const double b4 = R4(pBase), p4 = R4(pPrecoPlano), d = b4 - p4;
    // the entry is not known yet, so a plan without JURTOT takes the increase like every other plan
    const double acrescimo = R4(pPlano.DE1IDE * d / 100);
    // A plan price replaces the base and takes no increase. Without one p4 is 0, so the increase
    // falls on the full base: 100 with DE1IDE 5 gives 105.
    const double total = p4 > 0 ? p4 : b4 + acrescimo;
    const int m = FazDivide(pPlano, n);
    double entrada0 = 0, dividir = 0;
    CalcJuros(pPlano, total, p4, n, m, entrada0, dividir);
    // With no instalments the division is skipped, and the next line makes the whole amount the
    // entry.
    const double parcela = n == 0 || dividir - entrada0 == 0 ? 0 : R2((dividir - entrada0) / n);
    // The entry takes up what rounding leaves. For 100 with PARIDE 3, PRIIDE 33 and no increase, n
    // is 2, the instalment 33.33 and the entry 100 - 66.66 = 33.34. Where rounding goes up, as
    // with three instalments of 66.67 for 200, the remainder of -0.01 is held at 0.
    const double entrada = std::max(0.0, R2(dividir - n * parcela));
    TTotaisPlano v;
    // An entry above the amount to divide, such as 150 on 100, makes the instalment negative; v
    // then goes back before any result is stored in it.
    if (parcela < 0)
        return v;
    v.Grava = true;
    v.QtdParcelas = n;
    v.ValorEntrada = entrada;
    v.PrimeiraParcela = IncDay(DateOf(pHoje), pPlano.PRAIDE);
    v.ValorParcela = R4(parcela);
    return v;
}

// Each category given admits the plans that have it or have none in that column, and the
// conditions are joined by AND. Plans without a category at all are then added by OR, and they are
// the whole filter when the three texts are empty. The values enter unquoted, so they have to be
// numbers.
std::string MontaFiltroCategorias(const std::string& C1, const std::string& C2, const std::string& C3) {
    std::string filtro;
    if (!C1.empty())
        filtro += "(CATEG1 = " + C1 + " OR CATEG1 IS NULL) ";
    if (!C2.empty())
        filtro += std::string(C1.empty() ? "" : " AND ") + "(CATEG2 = " + C2 + " OR CATEG2 IS NULL) ";
    if (!C3.empty())
        filtro += std::string(C1.empty() && C2.empty() ? " " : " AND ") + "(CATEG3 = " + C3 + " OR CATEG3 IS NULL) ";
    const std::string semCategoria = "(CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL)";
    return filtro.empty() ? semCategoria : filtro + " OR " + semCategoria;
}

TValoresPlanosProduto& ValoresPlanosProduto() {
    static TValoresPlanosProduto valores;
    return valores;
}

TdmPlanoseProduto::TdmPlanoseProduto(TDbConnection* pConexao)
    : qr_Produtos(pConexao ? pConexao : &dmGeral().Db), qr_Plano(pConexao ? pConexao : &dmGeral().Db) {
    qr_Produtos.Name = "qr_Produtos";
    qr_Plano.Name = "qr_Plano";
    qr_Produtos.SetCachedUpdates(true);
    qr_Plano.SetCachedUpdates(true);
    qr_Produtos.SQL().SetText("SELECT REFPRO, DESMAT, ESPMAT, ITEDIV, ITESUB, NOMDIV, NOMSUB,\n"
                              "FILMAT, CODMAT, CODCOR, CODTAM\nFROM TV_IPR\nWHERE REFPRO = :REFPRO");
    const std::string celula = kPrecoCelula;
    const std::string validade = "TRUNC(AGORA()) BETWEEN TO_DATE('01/01/1900','DD/MM/YYYY') AND CPM.DATFIM";
    // The PED_ columns are constants here, places for CalculaPlanos to write to. PRECOX is the
    // lowest promotional price open to the plan, and CODPLA is set when the plan has a promotion
    // of its own. PRECOP becomes 0 when no promotion applies, which tells CalculeTotaisPlano to
    // start from the base price.
    qr_Plano.SQL().SetText(
        "SELECT X.*,\n"
        "       CASE WHEN X.PRECOX IS NULL AND X.CODPLA IS NULL THEN 0\n"
        "            WHEN X.PRECOX IS NOT NULL AND X.CODPLA IS NULL THEN X.PRECOX\n"
        "            WHEN X.PRECOX IS NOT NULL AND X.CODPLA = X.FILCODPLA THEN X.PRECOX\n"
        "            ELSE 0 END AS PRECOP\n"
        "FROM (SELECT PLA.*,\n"
        "             COALESCE(PLA.FILPGT,'')||COALESCE(PLA.CODPGT,'') AS FILCODPLA,\n"
        "             AGORA() AS PED_DATPRI, 0.00 AS PED_QTDPAR, 0.00 AS PED_VLRPAR, 0.00 AS PED_VLRENT,\n"
        "             0.00 AS PED_VLRTOT,\n"
        "             (SELECT MIN(CPM.PRECPM)\n"
        "                FROM KV_PRE PRE\n"
        "                LEFT JOIN KV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN\n"
        "                     AND COALESCE(CPM.FILPRO,:FILLOG) = :FILLOG\n"
        "               WHERE " +
        celula +
        "\n"
        "                 AND (CPM.FILPGT||CPM.CODPGT = PLA.FILPGT||PLA.CODPGT OR CPM.CODPGT IS NULL)\n"
        "                 AND " +
        validade +
        ") AS PRECOX,\n"
        "             (SELECT PRE.PRECOV FROM KV_PRE PRE WHERE " +
        celula +
        ") AS PRECOV,\n"
        "             (SELECT MIN(IPLA.FILPGT||IPLA.CODPGT)\n"
        "                FROM KV_PLA IPLA\n"
        "               INNER JOIN KV_CPM CPM ON CPM.FILPGT = IPLA.FILPGT AND CPM.CODPGT = IPLA.CODPGT\n"
        "                LEFT JOIN KV_PRE PRE ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN\n"
        "               WHERE " +
        celula +
        "\n"
        "                 AND IPLA.FILPGT = PLA.FILPGT AND IPLA.CODPGT = PLA.CODPGT\n"
        "                 AND COALESCE(CPM.FILPRO,:FILLOG) = :FILLOG\n"
        "                 AND " +
        validade +
        ") AS CODPLA\n"
        "        FROM KV_PLA PLA\n"
        "       WHERE COALESCE(PLA.SIGNAT,0) >= 0 AND PLA.APLICA IN (0,2)) X\n"
        "ORDER BY X.APEPGT");
}

void TdmPlanoseProduto::AbreProduto(const std::string& pRefPro) {
    qr_Produtos.Close();
    qr_Produtos.ParamByName("REFPRO").SetAsString(pRefPro);
    qr_Produtos.Open();
}

void TdmPlanoseProduto::AbrePlanos(const std::string& pFilPre, const std::string& pCodPre, const std::string& pFilLog) {
    qr_Plano.Close();
    // A filter left from an earlier product would hide rows of the new result.
    qr_Plano.SetFiltered(false);
    qr_Plano.SetFilter("");
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        qr_Plano.ParamByName(c).SetAsString(qr_Produtos.FieldByName(c).AsString());
    qr_Plano.ParamByName("FILPRE").SetAsString(pFilPre);
    qr_Plano.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(pCodPre), 0));
    qr_Plano.ParamByName("FILLOG").SetAsString(pFilLog);
    qr_Plano.Open();
}

void TdmPlanoseProduto::CalculaPlanos(bool pAtualiza, bool pUsaBase, double pBase, const std::string& pTitulo1,
                                      const std::string& pTitulo2) {
    TDataSet& q = qr_Plano;
    TValoresPlanosProduto& valores = ValoresPlanosProduto();
    const TDateTime hoje = Date();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        TTermosPlano plano;
        plano.PARIDE = q.FieldByName("PARIDE").AsInteger();
        plano.PRIIDE = q.FieldByName("PRIIDE").AsFloat();
        plano.DE1IDE = q.FieldByName("DE1IDE").AsFloat();
        plano.JURTOT = Ligado(q.FieldByName("JURTOT"));
        plano.ENTVLR = Ligado(q.FieldByName("ENTVLR"));
        plano.PRAIDE = q.FieldByName("PRAIDE").AsInteger();
        const double base = pUsaBase ? pBase : q.FieldByName("PRECOV").AsFloat();
        // A base passed in sets the plan price to 0, so promotions are left out and the plan's own
        // increase applies to pBase.
        const double precoPlano = pUsaBase ? 0 : q.FieldByName("PRECOP").AsFloat();
        const TTotaisPlano v = CalculeTotaisPlano(plano, base, precoPlano, hoje);
        // Without Grava the PED_ columns keep what they held, which for the amounts is 0 right
        // after AbrePlanos, and the total below is taken from them.
        if (v.Grava) {
            q.FieldByName("PED_QTDPAR").SetAsFloat(v.QtdParcelas);
            q.FieldByName("PED_VLRENT").SetAsFloat(v.ValorEntrada);
            q.FieldByName("PED_DATPRI").SetAsDateTime(v.PrimeiraParcela);
            q.FieldByName("PED_VLRPAR").SetAsFloat(v.ValorParcela);
        }
        const double total = q.FieldByName("PED_VLRPAR").AsFloat() * q.FieldByName("PED_QTDPAR").AsFloat() +
                             q.FieldByName("PED_VLRENT").AsFloat();
        q.FieldByName("PED_VLRTOT").SetAsFloat(total);
        // Plans are matched by description, and the two tests are separate so that one plan can
        // fill both places.
        if (pAtualiza) {
            const std::string descricao = q.FieldByName("DESPGT").AsString();
            if (descricao == pTitulo1) {
                valores.ValorPlano1 = total;
                valores.PercPlano1 = plano.DE1IDE;
            }
            if (descricao == pTitulo2) {
                valores.ValorPlano2 = total;
                valores.PercPlano2 = plano.DE1IDE;
            }
        }
        q.Post();
    }
    q.EnableControls();
    q.First();
    // When the plan isn't found, ValorAVista keeps its earlier value and the query stays on its
    // first row; otherwise the query is left on that plan.
    if (q.Locate("CODEXT", Variant(std::string("0000000001"))))
        valores.ValorAVista = q.FieldByName("PED_VLRENT").AsFloat();
}

// dmPlanoseProduto looks the module up by this same name, so the two strings have to stay equal.
void RegistraModuloPlanoseProduto() {
    GaranteModulo<TModuloDados<TdmPlanoseProduto>>("TdmPlanoseProduto");
}

TdmPlanoseProduto& dmPlanoseProduto() {
    return ModuloDados<TdmPlanoseProduto>("TdmPlanoseProduto");
}
