/*
 * Searches DAVs by a set of filters and loads what belongs to the one selected: items, fiscal
 * documents, romaneios and separation lines. ValidaFiltros checks the filters, then MontaPesquisa
 * writes the list query and binds its parameters but leaves qrOrcamento closed for the caller to
 * open. AbreDetalhes takes the key from the current row of that list, so it has to run again
 * whenever the row changes. The detail queries get their SQL once, in the constructor, and
 * afterwards only new parameters. Three of them are built on the same subquery of separation
 * lines, kLinhas.
 */
#include "sales/followup/KVDHIORC.h"

#include "platform/data/TField.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "shared/base/KVUFuncoes.h"

#include <cmath>
#include <set>
#include <tuple>

namespace {

// Spaces alone count as blank, but a code with leading spaces, such as "     0", counts as filled.
bool Preenchido(const std::string& s) {
    return !Trim(s).empty();
}

// One branch of the inner rows; the separation line is reached as the join given.
std::string Ramo(const char* pSeparacao) {
    // pSeparacao has to join a table under the alias IVO, because the select list reads IVO.FLGEST
    // and the closing join to KV_ROM uses IVO.FILROM and IVO.SEQROM. NUMITE is not read by the
    // outer query, yet it must stay: two items of quantity 2 and volume 0.5 would otherwise be
    // equal rows, DISTINCT would keep one, and the volume would sum to 1 instead of 2. Volume and
    // weight come from the item's own product, or from the largest active 'B' component when a
    // KV_BSC row exists.
    return std::string(R"(SELECT DISTINCT ORC.CODFIL, ORC.NUMPED, ORC.FLGEST AS FLGORC, ROM.FLGEST AS FLGROM,
       IVO.FLGEST AS FLGIVO, ORC.FILPRE, ORC.CODPRE,
       CASE ORC.FLGEST WHEN 'A' THEN 'Em Aberto' WHEN 'E' THEN 'Vendido' WHEN 'C' THEN 'Cancelado'
            ELSE 'Concluído' END AS SITUAC,
       PLA.DESPGT, VDD.APEUSU AS APEVEN, ORC.PED_EM, ORC.QTDPAR, ORC.VLRPAR, ORC.VLRTOT, ORC.VLRDES, ORC.DATENT,
       ORC.SINAL, APR.APEUSU AS APEAPR, ORC.FILCLI, ORC.CODCLI, ORC.FILVEN, ORC.CODVEN,
       COALESCE(RGI.REGIAO, RGO.REGIAO) AS DESREG, CLI.NOMCLI,
       CASE WHEN BSC.FILTIN IS NULL THEN GRA.VOLUME ELSE
            (SELECT MAX(GRB.VOLUME) FROM KV_ITI ITI
              INNER JOIN KV_GRAXSC GXS ON GXS.CODFIL = ITI.FILCXS AND GXS.ID = ITI.ID_CXS
              INNER JOIN KV_GRA GRB ON GRB.FILMAT = GXS.FILMAT AND GRB.CODMAT = GXS.CODMAT
                                   AND GRB.CODCOR = GXS.CODCOR AND GRB.CODTAM = GXS.CODTAM
              WHERE ITI.CODFIL = BSC.FILTIN AND ITI.SEQUEN = BSC.SEQTIN AND ITI.TIPITI = 'B' AND ITI.FLGATI = 'T')
       END AS VOLUME,
       CASE WHEN BSC.FILTIN IS NULL THEN GRA.PESBRU ELSE
            (SELECT MAX(GRB.PESBRU) FROM KV_ITI ITI
              INNER JOIN KV_GRAXSC GXS ON GXS.CODFIL = ITI.FILCXS AND GXS.ID = ITI.ID_CXS
              INNER JOIN KV_GRA GRB ON GRB.FILMAT = GXS.FILMAT AND GRB.CODMAT = GXS.CODMAT
                                   AND GRB.CODCOR = GXS.CODCOR AND GRB.CODTAM = GXS.CODTAM
              WHERE ITI.CODFIL = BSC.FILTIN AND ITI.SEQUEN = BSC.SEQTIN AND ITI.TIPITI = 'B' AND ITI.FLGATI = 'T')
       END AS PESBRU,
       IOR.NUMITE, IOR.QTDITE, COALESCE(ENI.REGIAO, ENO.REGIAO) AS REGIAO, ORC.TIPPED,
       CASE ORC.TIPPED WHEN 'O' THEN 'Orçamento' WHEN 'S' THEN 'Ordem de Serviço' END AS TITULO,
       CASE WHEN ORC.FILADI IS NULL THEN NULL ELSE ORC.FILADI || '/' || TRIM(ORC.SEQADI) END AS ADIANTAMENTOCC,
       ORC.VLRADI
  FROM KV_ORC ORC
 INNER JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED
  LEFT JOIN KV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                      AND BSC.ITEPED = IOR.NUMITE
  LEFT JOIN KV_END ENO ON ENO.FILCLI = ORC.FILCLI AND ENO.CODCLI = ORC.CODCLI AND ENO.FILEND = ORC.FILENT
                      AND ENO.NUMEND = ORC.NUMENT
  LEFT JOIN TD_REG RGO ON RGO.CODTAB = ENO.REGIAO
  LEFT JOIN KV_END ENI ON ENI.FILCLI = ORC.FILCLI AND ENI.CODCLI = ORC.CODCLI AND ENI.FILEND = IOR.FILEND
                      AND ENI.NUMEND = IOR.NUMEND
  LEFT JOIN TD_REG RGI ON RGI.CODTAB = ENI.REGIAO
  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
 INNER JOIN KV_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT AND GRA.CODCOR = IOR.CODCOR
                      AND GRA.CODTAM = IOR.CODTAM
 INNER JOIN KV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT
 INNER JOIN KV_USU VDD ON VDD.FILUSU = ORC.FILVEN AND VDD.CODUSU = ORC.CODVEN
  LEFT JOIN KV_USU APR ON APR.FILUSU = ORC.FILAPR AND APR.CODUSU = ORC.CODAPR
)") + pSeparacao +
           R"(
  LEFT JOIN KV_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM)";
}

// The first branch reaches the separation line through the invoice item, the second from the DAV item.
const char* kSeparacaoPelaVenda = R"( INNER JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE
                      AND IVE.NUMITE = IOR.NUMIVE
  LEFT JOIN KV_IVO IVO ON IVO.FILIVE = IOR.FILIVE AND IVO.SEQIVE = IOR.SEQIVE AND IVO.NUMIVE = IOR.NUMIVE)";
// Being a left join, this branch also keeps items that have neither invoice nor separation line;
// the other branch begins with an inner join and gives invoiced items only.
const char* kSeparacaoDireta = R"(  LEFT JOIN KV_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED
                      AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE)";

// Every column of the outer select but the two sums, also its grouping.
const std::string kColunasExternas = R"(CODFIL, NUMPED, LPAD(NUMPED, 10, '0'), FLGORC, SITUAC, DESPGT, APEVEN, PED_EM,
       FILPRE, CODPRE, QTDPAR, SINAL, VLRPAR, VLRTOT, VLRDES, DATENT, APEAPR, FILCLI, CODCLI, FILVEN, CODVEN, DESREG,
       NOMCLI, REGIAO, TIPPED, TITULO, ADIANTAMENTOCC, VLRADI)";

constexpr const char* kItens = R"(SELECT CAST('T' AS CHAR(1)) AS REPLICAR, IOR.ORDITE, IOR.NUMITE,
       CASE IOR.FLGEST WHEN 'A' THEN 'Em Aberto' WHEN 'E' THEN 'Vendido' WHEN 'C' THEN 'Cancelado'
            WHEN 'T' THEN 'Em andamento' WHEN 'R' THEN 'Reservado' ELSE 'Concluído' END AS SITUAC,
       IPR.REFPRO, COALESCE(TIN.DESMAT, IPR.DESMAT) AS DESMAT, COALESCE(TIN.ESPMAT, IPR.ESPMAT) AS ESPMAT,
       IOR.QTDITE, IOR.VLRENT, IOR.VLRITE, IOR.VLRITE - IOR.VLRENT AS VLRDES,
       CASE WHEN COALESCE(IOR.VLRITE, 0) <> 0 AND COALESCE(IOR.VLRENT, 0) <> 0
            THEN IOR.VLRITE / IOR.VLRENT * 100 - 100 ELSE 0 END AS TAXDES,
       ROUND(IOR.QTDITE * IOR.VLRENT, 2) AS VLRPGT, ROUND(IOR.QTDITE * IOR.VLRITE, 2) AS VLRCUS,
       ROUND(IOR.QTDITE * IOR.VLRITE - IOR.QTDITE * IOR.VLRENT, 2) AS TOTDES,
       CASE WHEN EQP.CODFIL IS NULL THEN EQP.SEQUEN ELSE EQP.CODFIL || '/' || EQP.SEQUEN END AS CODEQP, EQP.DESEQP,
       VEN.CODFIL AS FILVEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, IOR.NUMFOR, IPR.ITEDIV, IPR.ITESUB, MAR.DESMAR,
       IOR.ENTREG,
       CASE IOR.PERENT WHEN 1 THEN 'MANHÃ' WHEN 2 THEN 'TARDE' WHEN 3 THEN 'NOITE' END AS PERENT
  FROM KV_IOR IOR
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                      AND IPR.CODTAM = IOR.CODTAM
  LEFT JOIN KV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                      AND BSC.ITEPED = IOR.NUMITE
  LEFT JOIN KV_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN
  LEFT JOIN KV_EQP EQP ON EQP.CODFIL = IOR.FILEQP AND EQP.SEQUEN = IOR.SEQEQP
  LEFT JOIN KV_MAR MAR ON MAR.DESMAR = EQP.DESMAR
  LEFT JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
  LEFT JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
 ORDER BY IOR.ORDITE)";

// The sales documents of the DAV's items, those that refer to their invoice items, and those that refer to these.
constexpr const char* kNotas = R"(WITH VENDAS AS (
       SELECT IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE FROM KV_IOR IOR
        INNER JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
        WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED),
     REFERENTES AS (
       SELECT REF.CODFIL, REF.SEQUEN, REF.NUMITE FROM KV_IVE REF
        INNER JOIN VENDAS V ON REF.FILORI = V.CODFIL AND REF.NUMORI = V.SEQUEN AND REF.ITEORI = V.NUMITE),
     SEGUNDOS AS (
       SELECT REF.CODFIL, REF.SEQUEN FROM KV_IVE REF
        INNER JOIN REFERENTES R ON REF.FILORI = R.CODFIL AND REF.NUMORI = R.SEQUEN AND REF.ITEORI = R.NUMITE),
     DOCUMENTOS AS (
       SELECT CODFIL, SEQUEN FROM VENDAS UNION SELECT CODFIL, SEQUEN FROM REFERENTES
       UNION SELECT CODFIL, SEQUEN FROM SEGUNDOS)
SELECT DISTINCT VEN.CODFIL, VEN.SEQUEN, VEN.CODSER, VEN.NUMNOT, VEN.NUMECF,
       CASE VEN.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'Q' THEN 'Quitado' ELSE 'Cancelado' END AS FLGEST,
       VEN.VLRLIQ, VEN.VLRNOT, VEN.DESCON, VEN.DATHOR, VDD.APEUSU AS APEVDD, USU.APEUSU,
       SUBSTR(CAST(CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END AS VARCHAR(10)), 1, 4) || ' - '
       || NAT.NATURE AS NATURE
  FROM DOCUMENTOS DOC
 INNER JOIN KV_VEN VEN ON VEN.CODFIL = DOC.CODFIL AND VEN.SEQUEN = DOC.SEQUEN
  LEFT JOIN KV_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN
  LEFT JOIN KV_USU USU ON USU.FILUSU = VEN.FILUSU AND USU.CODUSU = VEN.CODUSU
  LEFT JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
 ORDER BY VEN.DATHOR)";

// The separation lines of the DAV's items, directly and through their invoice items.
// A row's quantity is its DAV item's.
const std::string kLinhas =
    R"(SELECT IVO.FILVOL, IVO.SEQUEN AS SEQIVO, IVO.FILROM, IVO.SEQROM, IVO.FLGEST, IVO.CONTEM,
              IVO.QTDFAL, IVO.QTDSEP, IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IOR.QTDITE, IOR.NUMITE AS ITEORC,
              IOR.QTDITE AS QTDORC FROM KV_IOR IOR
        INNER JOIN KV_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMPED = IOR.NUMPED
                             AND IVO.NUMITE = IOR.NUMITE
        WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
       UNION ALL
       SELECT IVO.FILVOL, IVO.SEQUEN, IVO.FILROM, IVO.SEQROM, IVO.FLGEST, IVO.CONTEM, IVO.QTDFAL, IVO.QTDSEP,
              IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IOR.QTDITE, IOR.NUMITE, IOR.QTDITE FROM KV_IOR IOR
        INNER JOIN KV_IVO IVO ON IVO.FILIVE = IOR.FILIVE AND IVO.SEQIVE = IOR.SEQIVE AND IVO.NUMIVE = IOR.NUMIVE
        WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED)";

// One romaneio usually carries several lines of the same DAV, and DISTINCT folds them into one
// row. The inner join drops lines not yet put on a romaneio. Carrier and driver are looked up
// through KV_REL, so a name shows only if the partner has the matching TIPPAR, 'T' or 'O'.
std::string Romaneios() {
    // The raw string starts with a closing parenthesis that ends the LINHAS subquery; the two
    // functions below open the same way. The column names of LINHAS come from its first SELECT and
    // the second is matched by position, so a new column has to be added to both at the same
    // place.
    return "WITH LINHAS AS (" + kLinhas + R"()
SELECT DISTINCT ROM.CODFIL, ROM.SEQUEN, ROM.VLRFRE, ROM.PLACAS, ROM.OBSERV, ROM.DATOPE,
       CASE ROM.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'E' THEN 'Entregue' ELSE 'Fechado' END AS FLGEST,
       USU.APEUSU, TRA.NOMCLI AS NOMTRA, TRA.ULTNOM AS ULTTRA, MOT.NOMCLI AS NOMMOT, MOT.ULTNOM AS ULTMOT
  FROM LINHAS L
 INNER JOIN KV_ROM ROM ON ROM.CODFIL = L.FILROM AND ROM.SEQUEN = L.SEQROM
  LEFT JOIN KV_USU USU ON USU.FILUSU = ROM.FILUSU AND USU.CODUSU = ROM.CODUSU
  LEFT JOIN KV_REL RTR ON RTR.FILPAR = ROM.FILTRA AND RTR.CODPAR = ROM.CODTRA AND RTR.TIPPAR = 'T'
  LEFT JOIN KV_CLI TRA ON TRA.FILCLI = RTR.FILPAR AND TRA.CODCLI = RTR.CODPAR
  LEFT JOIN KV_REL RMO ON RMO.FILPAR = ROM.FILMOT AND RMO.CODPAR = ROM.CODMOT AND RMO.TIPPAR = 'O'
  LEFT JOIN KV_CLI MOT ON MOT.FILCLI = RMO.FILPAR AND MOT.CODCLI = RMO.CODPAR
 ORDER BY ROM.CODFIL, ROM.SEQUEN)";
}

// FILROM and SEQROM are renamed CODFIL and SEQUEN, the names the romaneio query uses for its key.
// QTDITE is the invoiced quantity when the line has an invoice item, else the DAV item's. A line
// with no KV_IRO row counts as 'Aberto', while a separation status outside the listed letters
// gives a NULL SITUACAO.
std::string ItensRomaneio() {
    return "WITH LINHAS AS (" + kLinhas + R"()
SELECT L.FILROM AS CODFIL, L.SEQROM AS SEQUEN, L.FILVOL, L.SEQIVO, IPR.REFPRO, IPR.NOMPRO, IPR.NOMITDIV AS ITEDIV,
       IPR.NOMITSUB AS ITESUB, COALESCE(IVE.QTDMOV, L.QTDORC) AS QTDITE,
       CASE WHEN COALESCE(IRO.ENTREG, 'A') = 'E' THEN 'Entregue' ELSE 'Aberto' END AS ENTREG,
       CASE L.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'C' THEN 'Cancelado' WHEN 'D' THEN 'Devolver' WHEN 'E' THEN 'Entregue'
            WHEN 'F' THEN 'Em Falta' WHEN 'N' THEN 'Não Separar' WHEN 'O' THEN 'Encomendado' WHEN 'P' THEN 'Separado'
       END AS SITUACAO
  FROM LINHAS L
 INNER JOIN KV_IOR IOR ON IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
                      AND IOR.NUMITE = L.ITEORC
 INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                           AND IPR.CODTAM = IOR.CODTAM
  LEFT JOIN KV_IVE IVE ON IVE.CODFIL = L.FILIVE AND IVE.SEQUEN = L.SEQIVE AND IVE.NUMITE = L.NUMIVE
  LEFT JOIN KV_IRO IRO ON IRO.CODFIL = L.FILROM AND IRO.SEQUEN = L.SEQROM AND IRO.FILVOL = L.FILVOL
                       AND IRO.SEQIVO = L.SEQIVO
 ORDER BY L.FILROM, L.SEQROM, L.FILVOL, L.SEQIVO)";
}

// DOCUME follows the invoice recorded on the separation line itself: without one it reads like
// "Orçamento 001-O/00000123", with one it starts with "NF". Stock is summed at the romaneio's
// branch, so QTDEST is NULL while the line has no romaneio. Weight and volume multiply the
// product's unit figure by the DAV item's quantity, not by the quantity separated: 2.5 for 4 units
// gives 10.
std::string Separacoes() {
    return "WITH LINHAS AS (" + kLinhas + R"()
SELECT L.FILROM, L.SEQROM, L.FILVOL, L.SEQIVO, L.FLGEST,
       ROM.PLACAS || '-' || ROM.CODFIL || '/' || ROM.SEQUEN AS CARGAS,
       CASE WHEN VEN.SEQUEN IS NULL THEN 'Orçamento ' || IOR.CODFIL || '-' || IOR.TIPPED || '/' || IOR.NUMPED
            ELSE 'NF ' || VEN.CODSER || '/' || VEN.NUMECF || '-' || VEN.NUMNOT
                 || CASE WHEN COALESCE(VEN.CNT_RO, 0) > 0 THEN ' (' || VEN.CNT_RO || ')' ELSE '' END END AS DOCUME,
       L.ITEORC AS DOCITE, IPR.REFPRO, IPR.DESMAT, IPR.MEDUNI AS UNIMED, L.CONTEM, L.QTDFAL,
       (SELECT SUM(SAL.QTDEST) FROM KV_SAL SAL
         WHERE SAL.CODFIL = L.FILROM AND SAL.FILMAT = IOR.FILMAT AND SAL.CODMAT = IOR.CODMAT
           AND SAL.CODCOR = IOR.CODCOR AND SAL.CODTAM = IOR.CODTAM) AS QTDEST,
       L.QTDSEP AS RESERV, GRA.PESBRU * L.QTDITE AS PESBRU, GRA.VOLUME * L.QTDITE AS VOLUME, ROM.DATROM AS DATSEP
  FROM LINHAS L
 INNER JOIN KV_IOR IOR ON IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
                      AND IOR.NUMITE = L.ITEORC
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                      AND IPR.CODTAM = IOR.CODTAM
 INNER JOIN KV_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT AND GRA.CODCOR = IOR.CODCOR
                      AND GRA.CODTAM = IOR.CODTAM
  LEFT JOIN KV_ROM ROM ON ROM.CODFIL = L.FILROM AND ROM.SEQUEN = L.SEQROM
  LEFT JOIN KV_VEN VEN ON VEN.CODFIL = L.FILIVE AND VEN.SEQUEN = L.SEQIVE
 ORDER BY L.FILROM, L.SEQROM, L.FILVOL, L.SEQIVO)";
}

} // namespace

std::string NumeroDav(const std::string& pTexto) {
    // The length is tested before trimming, so surrounding spaces count. "123" becomes "00000123",
    // and the ten characters "0000000123" lose their first two and give the same number.
    if (pTexto.size() < 9)
        return PreencheEsquerda(Trim(pTexto), U'0', 8);
    return pTexto.substr(2, 8);
}

// Stops at the first check that fails, so one message is returned at a time and the order of the
// tests is the order in which the user meets them. Foco carries the name of the control to go to.
// A value left behind in an unchecked filter is not looked at.
TValidacaoMovimentacao ValidaFiltros(const TFiltrosMovimentacao& f) {
    auto aviso = [](const char* pTexto, const char* pFoco) { return TValidacaoMovimentacao{pTexto, pFoco, false}; };
    if (f.Situacao && !Preenchido(f.CodSituacao))
        return aviso("Selecione a situação do DAV para efetuar a pesquisa.", "cbSituacaoOrc");
    if (f.SituacaoRomaneio && !Preenchido(f.CodSituacaoRomaneio))
        return aviso("Selecione a situação do romaneio para efetuar a pesquisa.", "cbSituacaoRom");
    if (f.SituacaoSeparacao && !Preenchido(f.CodSituacaoSeparacao))
        return aviso("Selecione a situação da separação para efetuar a pesquisa.", "cbSituacaoSep");
    if (f.Vendedor && !Preenchido(f.CodVendedor))
        return aviso("Selecione o vendedor para efetuar a pesquisa.", "cbvendedor");
    if (f.Regiao && !Preenchido(f.CodRegiao))
        return aviso("Selecione a região para efetuar a pesquisa.", "cbregiao");
    // A date value of 0 means not filled in. The focus goes to the first missing end: dtate when
    // only the start is given, dtde when the start or both are missing.
    if (f.Periodo && (f.De.Val == 0 || f.Ate.Val == 0))
        return aviso("Selecione o período para efetuar a pesquisa.", f.De.Val != 0 ? "dtate" : "dtde");
    // Same choice as for the period: with the branch filled in, the number must be the missing
    // part.
    if (f.Orcamento && (!Preenchido(f.FilOrc) || !Preenchido(f.NumPed)))
        return aviso("Selecione o DAV para efetuar a pesquisa.", Preenchido(f.FilOrc) ? "cbNUMPED" : "cbFILORC");
    if (f.Titulo && !Preenchido(f.CodTitulo))
        return aviso("Selecione o título para efetuar a pesquisa.", "cbTitulo");
    // The customer has no check box, so half a key gives no message; it simply does not count as a
    // condition. MontaPesquisa repeats this test, and the two have to stay alike, or a search
    // accepted here for its customer could run without that filter.
    const bool cliente = Preenchido(f.FilCli) && Preenchido(f.CodCli);
    // Without this check MontaPesquisa would produce a query limited only to kinds O and S, which
    // lists the DAVs of every customer and period. Foco stays empty, as no single control is at
    // fault. A new filter has to be added here too, or it could not be used alone.
    if (!cliente && !f.Situacao && !f.Vendedor && !f.Periodo && !f.Orcamento && !f.SituacaoRomaneio &&
        !f.SituacaoSeparacao && !f.Regiao && !f.Titulo)
        return {"Selecione pelo menos uma condição!", "", true};
    return {};
}

// Without a connection the shared one of dmGeral is used. The connection is held by reference, not
// owned, so it has to outlive this object. Members are initialised in the order of the header,
// where qrOrcamento stands first; the print datasets there take their connection from it and would
// read an unbuilt object if they were moved above it.
TdmHistoricoOrcamento::TdmHistoricoOrcamento(TDbConnection* pConexao)
    : qrOrcamento(pConexao ? pConexao : &dmGeral().Db), qrItensOrcamento(pConexao ? pConexao : &dmGeral().Db),
      qrNotas(pConexao ? pConexao : &dmGeral().Db), qrRomaneios(pConexao ? pConexao : &dmGeral().Db),
      qrItemRomaneio(pConexao ? pConexao : &dmGeral().Db), qr_Ivo(pConexao ? pConexao : &dmGeral().Db),
      conexao_(pConexao ? *pConexao : dmGeral().Db) {
    qrOrcamento.Name = "qrOrcamento";
    qrItensOrcamento.Name = "qrItensOrcamento";
    qrNotas.Name = "qrNotas";
    qrRomaneios.Name = "qrRomaneios";
    qrItemRomaneio.Name = "qrItemRomaneio";
    qr_Ivo.Name = "qr_Ivo";
    // These five texts stay the same for the life of the object. qrOrcamento has none until
    // MontaPesquisa writes it, since its text depends on the filters.
    qrItensOrcamento.SQL().SetText(kItens);
    // References are followed for two steps: if B refers to an item of sale A, C to that item of
    // B, and D to that of C, then A, B and C are listed through this chain and D is not. The
    // UNIONs list a document once even when several of its items lead to it.
    qrNotas.SQL().SetText(kNotas);
    qrRomaneios.SQL().SetText(Romaneios());
    qrItemRomaneio.SQL().SetText(ItensRomaneio());
    qr_Ivo.SQL().SetText(Separacoes());
}

std::string TdmHistoricoOrcamento::VinculaRomaneio() {
    try {
        conexao_.StartTransaction();
        conexao_.ExecSQL(vendalo::BlocoProcedimentoSQL("VINCULA_ROMANEIO", ""));
        conexao_.Commit();
    } catch (const std::exception& e) {
        // The failure may come from StartTransaction itself, with nothing open to undo; an
        // exception raised by Rollback here would leave the method and hide the first error.
        if (conexao_.InTransaction())
            conexao_.Rollback();
        return e.what();
    }
    return {};
}

// The filters apply to the inner rows, before grouping, so with a romaneio, separation or region
// filter VOLUME and PESBRU add up only the rows that pass. The two branches are joined by UNION
// and not UNION ALL: an item without a separation line comes out alike from both and would
// otherwise be summed twice. As REGIAO and DESREG can differ by item and are grouped, one DAV may
// fill several rows. With SINAL above 0, a QTDPAR of 3 is shown as 4.
void TdmHistoricoOrcamento::MontaPesquisa(const TFiltrosMovimentacao& f) {
    qrOrcamento.Close();
    // the outer select names LPNPED and counts a down payment as an instalment; the grouping keeps the raw columns
    std::string sql =
        std::string("SELECT CODFIL, NUMPED, LPAD(NUMPED, 10, '0') AS LPNPED, FLGORC, SITUAC, DESPGT, APEVEN, PED_EM, "
                    "FILPRE, CODPRE, CASE WHEN SINAL > 0 THEN QTDPAR + 1 ELSE QTDPAR END AS QTDPAR, VLRPAR, VLRTOT, "
                    "VLRDES, DATENT, APEAPR, FILCLI, CODCLI, FILVEN, CODVEN, DESREG, NOMCLI, "
                    "SUM(VOLUME * QTDITE) AS VOLUME, SUM(PESBRU * QTDITE) AS PESBRU, REGIAO, TIPPED, TITULO, "
                    "ADIANTAMENTOCC, VLRADI\n  FROM (") +
        Ramo(kSeparacaoPelaVenda) + "\nUNION\n" + Ramo(kSeparacaoDireta) + ") DAV\n WHERE 1 = 1";
    const bool cliente = Preenchido(f.FilCli) && Preenchido(f.CodCli);
    if (cliente)
        sql += "\n   AND FILCLI = :FILCLI AND CODCLI = :CODCLI";
    // From here on each condition that adds a clause has a twin below that binds its parameters.
    // Both have to change together, or a parameter is left unset or is set without being in the
    // text.
    if (f.Situacao)
        sql += "\n   AND FLGORC = :FLGORC";
    if (f.Vendedor)
        sql += "\n   AND FILVEN = :FILVEN AND CODVEN = :CODVEN";
    if (f.Periodo)
        // the last day whole: a DATE of the back office keeps the time of day
        sql += "\n   AND PED_EM >= :DATINI AND PED_EM < :DATFIM";
    if (f.Orcamento)
        sql += "\n   AND CODFIL = :CODFIL AND NUMPED = :NUMPED";
    if (f.SituacaoRomaneio)
        sql += "\n   AND FLGROM = :FLGROM";
    if (f.SituacaoSeparacao)
        sql += "\n   AND FLGIVO = :FLGIVO";
    if (f.Regiao)
        sql += "\n   AND REGIAO = :REGIAO";
    // The kind is restricted in either case, so without the filter DAVs of kinds other than O and
    // S never show up.
    sql += f.Titulo ? "\n   AND TIPPED = :TIPPED" : "\n   AND TIPPED IN ('O', 'S')";
    // The grouping repeats the LPAD expression rather than its alias, and holds QTDPAR and SINAL
    // raw because the CASE in the select reads both. A plain column added to the outer select has
    // to go into kColunasExternas as well.
    sql += "\n GROUP BY " + kColunasExternas + ", SINAL\n ORDER BY NUMPED";
    qrOrcamento.SQL().SetText(sql);
    if (cliente) {
        qrOrcamento.ParamByName("FILCLI").SetAsString(f.FilCli);
        qrOrcamento.ParamByName("CODCLI").SetAsString(f.CodCli);
    }
    if (f.Situacao)
        qrOrcamento.ParamByName("FLGORC").SetAsString(f.CodSituacao);
    if (f.Vendedor) {
        // The code is cut by position, three characters for each half: "001042" gives FILVEN "001"
        // and CODVEN "042".
        qrOrcamento.ParamByName("FILVEN").SetAsString(f.CodVendedor.substr(0, 3));
        // The length test matters because substr throws when it starts beyond the end of the text;
        // a code of three characters or fewer binds an empty CODVEN.
        qrOrcamento.ParamByName("CODVEN").SetAsString(f.CodVendedor.size() > 3 ? f.CodVendedor.substr(3, 3) : "");
    }
    if (f.Periodo) {
        qrOrcamento.ParamByName("DATINI").SetAsDate(f.De);
        // The end is exclusive and always a midnight: an Ate of 45000.75 becomes 45001, so an
        // order at 45000.99 is found and one at exactly 45001 is not.
        qrOrcamento.ParamByName("DATFIM").SetAsDate(TDateTime(std::floor(f.Ate.Val) + 1));
    }
    if (f.Orcamento) {
        qrOrcamento.ParamByName("CODFIL").SetAsString(f.FilOrc);
        // The number is bound as it stands, with no padding here; that is the work of NumeroDav,
        // before the filters are filled.
        qrOrcamento.ParamByName("NUMPED").SetAsString(f.NumPed);
    }
    if (f.SituacaoRomaneio)
        qrOrcamento.ParamByName("FLGROM").SetAsString(f.CodSituacaoRomaneio);
    if (f.SituacaoSeparacao)
        qrOrcamento.ParamByName("FLGIVO").SetAsString(f.CodSituacaoSeparacao);
    if (f.Regiao)
        qrOrcamento.ParamByName("REGIAO").SetAsInteger(StrToIntDef(Trim(f.CodRegiao), 0));
    if (f.Titulo)
        qrOrcamento.ParamByName("TIPPED").SetAsString(f.CodTitulo);
}

// Does not move qrOrcamento; it only reads the key of the row the list stands on.
void TdmHistoricoOrcamento::AbreDetalhes() {
    // Closing comes before the test below, so that an empty or closed list leaves no rows of the
    // previous DAV on display.
    for (TDataSet* d : {static_cast<TDataSet*>(&qrItensOrcamento), static_cast<TDataSet*>(&qrNotas),
                        static_cast<TDataSet*>(&qrRomaneios), static_cast<TDataSet*>(&qrItemRomaneio),
                        static_cast<TDataSet*>(&qr_Ivo)})
        d->Close();
    if (!qrOrcamento.Active() || qrOrcamento.IsEmpty())
        return;
    const std::string filial = qrOrcamento.FieldByName("CODFIL").AsString();
    const std::string tipo = qrOrcamento.FieldByName("TIPPED").AsString();
    const std::string numero = qrOrcamento.FieldByName("NUMPED").AsString();
    // These three texts use the same three parameters, and each name is bound once even though
    // LINHAS and the joins after it repeat it.
    for (TDbDataSet* d : {&qrItensOrcamento, &qrRomaneios, &qrItemRomaneio}) {
        d->ParamByName("CODFIL").SetAsString(filial);
        d->ParamByName("TIPPED").SetAsString(tipo);
        d->ParamByName("NUMPED").SetAsString(numero);
    }
    // the separations always ask for kind "O"
    qr_Ivo.ParamByName("CODFIL").SetAsString(filial);
    qr_Ivo.ParamByName("TIPPED").SetAsString("O");
    qr_Ivo.ParamByName("NUMPED").SetAsString(numero);
    // The documents query has no TIPPED parameter, which is why it stays out of the loop above.
    qrNotas.ParamByName("CODFIL").SetAsString(filial);
    qrNotas.ParamByName("NUMPED").SetAsString(numero);
    for (TDbDataSet* d : {&qrItensOrcamento, &qrNotas, &qrRomaneios, &qrItemRomaneio, &qr_Ivo})
        d->Open();
}

// Walks the whole list and then returns to the row it started from. A list that is not open counts
// as 0.
double TdmHistoricoOrcamento::TotalDavs() {
    if (!qrOrcamento.Active())
        return 0;
    std::set<std::tuple<std::string, std::string, std::string>> vistos;
    double total = 0;
    const TBookmark marca = qrOrcamento.GetBookmark();
    // Keeps bound controls from following each step of the walk.
    qrOrcamento.DisableControls();
    for (qrOrcamento.First(); !qrOrcamento.Eof(); qrOrcamento.Next()) {
        auto chave =
            std::make_tuple(qrOrcamento.FieldByName("CODFIL").AsString(), qrOrcamento.FieldByName("TIPPED").AsString(),
                            qrOrcamento.FieldByName("NUMPED").AsString());
        // VLRTOT belongs to the DAV and repeats on each of its rows. insert reports true only for
        // a key not seen before, so a DAV of 500 split over two regions adds 500, not 1000.
        if (vistos.insert(std::move(chave)).second)
            total += qrOrcamento.FieldByName("VLRTOT").AsFloat();
    }
    // The position is restored before the controls are enabled again, so they come back on the
    // original row and not at the end of the list.
    qrOrcamento.GotoBookmark(marca);
    qrOrcamento.EnableControls();
    return total;
}

void TdmHistoricoOrcamento::FechaTudo() {
    // DataSets() returns the list and its five details; the datasets of the DAV print are not
    // among them and stay as they are.
    for (TDataSet* d : DataSets())
        d->Close();
}

bool TdmHistoricoOrcamento::LeCliente(const std::string& pFilCli, const std::string& pCodCli, std::string& pNome,
                                      std::string& pSobrenome) {
    // A query of its own leaves the list and its details untouched.
    TDbQuery q(&conexao_);
    q.SQL().SetText("SELECT NOMCLI, ULTNOM FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    q.ParamByName("FILCLI").SetAsString(pFilCli);
    q.ParamByName("CODCLI").SetAsString(pCodCli);
    q.Open();
    // Nothing has been assigned at this point, so on false the caller's pNome and pSobrenome keep
    // their old values.
    if (q.Eof())
        return false;
    // The fields are read by position and depend on the column order of the SELECT above.
    pNome = q.Fields(0).AsString();
    pSobrenome = q.Fields(1).AsString();
    return true;
}
