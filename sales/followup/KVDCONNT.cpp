/*
 * Holds the queries and write statements behind one sales document and loads each part of it on
 * request. The constructor gives the datasets one shared connection, their SQL and the update
 * statements. AbreVenda must come first: it puts the document row into Venda, and most other
 * openers read their key from that row through Campo, so they follow whatever document is loaded.
 * Edits to the document, items, entries and sellers stay in cached updates, with update objects
 * attached to write them. FechaTudo drops what is pending and closes the datasets listed by
 * DataSets.
 */
#include "sales/followup/KVDCONNT.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVULayout.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// The document with its joined names, addresses and the values the screen computes from the row.
constexpr const char* kVenda = R"(SELECT VEN.*, OPE.APEUSU, VDD.APEUSU AS APEVEN, PLA.APEPGT, CLI.NOMCLI, CLI.ULTNOM,
       NAT.NATURE, SER.MODNOT AS MODSER, CTR.DESCTR,
       CASE WHEN TRIM(ENE.ENDERE) IS NULL THEN NULL
            ELSE ENE.ENDERE || ', ' || COALESCE(ENE.NUMERO, '') || ' - ' || COALESCE(ENE.COMPLE, '') END AS ENDERE_ENT,
       ENE.BAIRRO AS ENT_BAIRRO, MUN.NOMCID AS ENT_CIDADE,
       CASE WHEN TRIM(ENE.CODCEP) IS NULL THEN NULL ELSE ENE.CODCEP || '-' || ENE.CODLOG END AS ENT_CEP,
       ENE.NUMERO AS ENT_NUMERO, ENE.SIGEST AS ENT_ESTADO, ENE.LOCTRA AS ENT_PONTO, ENE.COMPLE AS ENT_COMPLE,
       ENE.ENDERE AS ENT_ENDERECO, TEE.DESEND AS DESENT, TEF.DESEND AS DESFAT, TEC.DESEND AS DESCOB,
       COALESCE(VEN.VLRSEG, 0) AS VLRSEG1, COALESCE(VEN.VLRFRE, 0) AS VLRFRE1, COALESCE(VEN.BASUBS, 0) AS BASUBS1,
       COALESCE(VEN.SUBSTT, 0) AS SUBSTT1, VEN.FILVEN || VEN.CODVEN AS USUVEN, VEN.FILVDP || VEN.CODVDP AS USUVENP,
       VEN.FILVEN AS OLD_FILVEN, VEN.CODVEN AS OLD_CODVEN, VEN.FILVDP AS OLD_FILVDP, VEN.CODVDP AS OLD_CODVDP,
       VEN.FILGUI AS OLD_FILGUI, VEN.CODGUI AS OLD_CODGUI, VEN.CMSIND AS OLD_CMSIND,
       CASE WHEN COALESCE(VEN.VLRLIQ, 0) = 0 THEN 0 ELSE COALESCE(VEN.CMSIND, 0) / VEN.VLRLIQ * 100 END AS CMSIND_PER,
       COALESCE(VEN.DOCNFP, 'NULL') AS OLD_DOCNFP,
       CASE WHEN COALESCE(VEN.VLRNOT, 0) <> 0
            THEN COALESCE(VEN.VLRLIQ, 0) - COALESCE(VEN.VLRSEG, 0) - COALESCE(VEN.OUTTAX, 0) - COALESCE(VEN.VLRFRE, 0)
                 - COALESCE(VEN.SUBSTT, 0) - VEN.VLRNOT
            ELSE 0 END AS DESCONTO_VAL,
       CASE WHEN COALESCE(VEN.VLRNOT, 0) <> 0
            THEN (COALESCE(VEN.VLRLIQ, 0) - COALESCE(VEN.VLRSEG, 0) - COALESCE(VEN.OUTTAX, 0) - COALESCE(VEN.VLRFRE, 0)
                  - COALESCE(VEN.SUBSTT, 0) - VEN.VLRNOT) / VEN.VLRNOT * 100
            ELSE 0 END AS DESCONTO_PER,
       COALESCE((SELECT SUM(IVE.VLR001) FROM KV_IVE IVE
                  WHERE IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN AND IVE.TIP001 = 'M'), 0) AS VALOR_ICMS,
       COALESCE((SELECT SUM(IVE.TAX002) FROM KV_IVE IVE
                  WHERE IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN AND IVE.TIP001 = 'M'), 0) AS VALOR_IPI,
       CASE WHEN VEN.EMIDES = 'T' THEN 1 ELSE 2 END AS FREPOR,
       CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END AS CFOP,
       CASE WHEN VEN.UFLOJA = 'F' THEN NAT.NATFOR ELSE NAT.NATDEN END AS NATUREZA,
       CASE TipoVenda(VEN.CODFIL, VEN.SEQUEN) WHEN '+' THEN 'S' WHEN '-' THEN 'E' ELSE 'T' END AS TIPOVENDA,
       VXP.PLACAS, VXP.QTD_KM,
       CASE WHEN EXISTS (SELECT 1 FROM KV_IVE DEV
                          WHERE DEV.FILORI = VEN.CODFIL AND DEV.NUMORI = VEN.SEQUEN AND DEV.QTDMOV < 0
                            AND DEV.SITKIT IN ('2', '3') AND DEV.SITMOV <> 'C')
            THEN CASE WHEN COALESCE((SELECT SUM(IVE.QTDMOV) FROM KV_IVE IVE
                                      WHERE IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN AND IVE.QTDMOV > 0
                                        AND IVE.SITKIT IN ('2', '3') AND IVE.SITMOV <> 'C'), 0)
                           - COALESCE((SELECT ABS(SUM(DEV.QTDMOV)) FROM KV_IVE DEV
                                        WHERE DEV.FILORI = VEN.CODFIL AND DEV.NUMORI = VEN.SEQUEN AND DEV.QTDMOV < 0
                                          AND DEV.SITKIT IN ('2', '3') AND DEV.SITMOV <> 'C'), 0) = 0
                      THEN 'Devolvida totalmente' ELSE 'Devolvida parcialmente' END
       END AS TIPO_DEVOLUCAO,
       CASE VEN.IMPEST WHEN 'P' THEN 'Estornada Não Impressa' WHEN 'I' THEN 'Estornada Impressa' END AS TIPO_ESTORNO,
       GUI.NOMCLI AS GUI_NOMCLI, GUI.ULTNOM AS GUI_ULTNOM,
       (SELECT MAX(CFG.SISDFE) FROM KV_CFG CFG) AS SISDFE
  FROM KV_VEN VEN
 INNER JOIN KV_USU OPE ON OPE.FILUSU = VEN.FILUSU AND OPE.CODUSU = VEN.CODUSU
 INNER JOIN KV_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN
 INNER JOIN KV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT
 INNER JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
 INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
 INNER JOIN TD_SER SER ON SER.CODSER = VEN.CODSER
 INNER JOIN TD_CTR CTR ON CTR.CODTAB = VEN.CODCTR
  LEFT JOIN KV_END ENE ON ENE.FILCLI = VEN.FILCLI AND ENE.CODCLI = VEN.CODCLI AND ENE.FILEND = VEN.FILENT
                      AND ENE.NUMEND = VEN.ENDENT
  LEFT JOIN KV_MUN MUN ON MUN.CODIGO = ENE.CODCID
  LEFT JOIN TD_END TEE ON TEE.CODTAB = ENE.TIPEND
  LEFT JOIN KV_END ENF ON ENF.FILCLI = VEN.FILCLI AND ENF.CODCLI = VEN.CODCLI AND ENF.FILEND = VEN.FILFAT
                      AND ENF.NUMEND = VEN.ENDFAT
  LEFT JOIN TD_END TEF ON TEF.CODTAB = ENF.TIPEND
  LEFT JOIN KV_END ENC ON ENC.FILCLI = VEN.FILCLI AND ENC.CODCLI = VEN.CODCLI AND ENC.FILEND = VEN.FILCOB
                      AND ENC.NUMEND = VEN.ENDCOB
  LEFT JOIN TD_END TEC ON TEC.CODTAB = ENC.TIPEND
  LEFT JOIN KV_VXP VXP ON VXP.CODFIL = VEN.CODFIL AND VXP.SEQUEN = VEN.SEQUEN
  LEFT JOIN KV_CLI GUI ON GUI.FILCLI = VEN.FILGUI AND GUI.CODCLI = VEN.CODGUI
 WHERE VEN.CODFIL = :CODFIL AND VEN.NUMECF = :NUMECF AND VEN.CODSER = :CODSER AND VEN.NUMNOT = :NUMNOT
   AND VEN.CNT_RO = :CNT_RO)";

// The item list: every column the items tab shows, its domain texts, the DAV item it came from and the
// server's derived quantities (each 0 for an item of quantity 0).
constexpr const char* kItens = R"(SELECT CAST(D_ICMTIP.DESDOM AS VARCHAR(30)) AS "Tipo Tributação",
       IVE.DUMMY AS "Controle Interno", IVE.SEQUEN AS "Número Seq. Venda", IVE.NUMEXT AS "Núm.~Externo",
       IVE.NUMITE AS "Item", IVE.NUMORI AS "Número de Origem", IVE.ITEORI AS "Item de Origem",
       IVE.COMISS AS "Comissão", IVE.EXPORT AS "Exportar?", IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE,
       IVE.FILVDD || IVE.CODVDD AS USUVDD, USU.APEUSU AS APEVDD, IVE.FILVDD, IVE.CODVDD,
       CAST(D_VINCUL.DESDOM AS VARCHAR(30)) AS "Vínculo", CAST(D_SITKIT.DESDOM AS VARCHAR(30)) AS "Kit",
       CAST(D_SITMOV.DESDOM AS VARCHAR(30)) AS "Situação", CAST(D_LANEST.DESDOM AS VARCHAR(30)) AS "Estoque",
       CAST(D_TIPPRO.DESDOM AS VARCHAR(30)) AS "Tipo~Produto", CAST(D_TIP001.DESDOM AS VARCHAR(30)) AS "Tributado",
       FIL.NOMFIL AS "Filial~Produto", IOR.FILRES AS "Filial~Reserva", IOR.CODFIL AS "Filial do~Orçamento",
       IOR.NUMPED AS "Número do~orçamento", IOR.NUMITE AS "Item do~Orçamento",
       SUBSTR(GETORIGEM(IVE.CODFIL, IVE.NUMORI, IVE.ITEORI), 1, 30) AS "Origem",
       (SELECT MAX(SUB.NOMITE) FROM KV_SUB SUB WHERE SUB.CODITE = IVE.EMBORI) AS "Embalagem~Original",
       VEN.DATHOR AS "Data/Hora~Venda", IVE.REDITE AS "Base reduzida~ICMS",
       (COALESCE(VEN.VLRLIQ, 0) - COALESCE(VEN.SUBSTT, 0))
       * CASE WHEN COALESCE(VEN.VLRNOT, 0) = 0 THEN 0 ELSE COALESCE(IVE.VLRMOV, 0) / VEN.VLRNOT END
       + COALESCE(IVE.SUBSTT, 0) AS "Valor Líquido~Proporcional",
       CASE WHEN IVE.TIP001 = 'M' THEN IVE.TAXICM ELSE 0 END AS "% ICMS",
       CASE WHEN IVE.TIP001 = 'M' THEN IVE.VLRICM ELSE 0 END AS "Valor~ICMS",
       CASE WHEN IVE.TIP001 = 'S' THEN IVE.TAXISS ELSE 0 END AS "% ISS",
       CASE WHEN IVE.TIP001 = 'S' THEN IVE.VLRISS ELSE 0 END AS "Valor~ISS",
       MUL.DESMUL AS "Estoque~Multiplo", IVE.QTDMOV AS "Qtde", IVE.EMBQTD AS "Qtde~Original",
       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDCONVERTIDA(IVE.CODTAM, IVE.QTDMOV) END AS "Qtde~Conv.",
       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDPENDENTE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV) END
           AS "Qtde~Pendente",
       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDENTREGUE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS "Qtde~Entregue",
       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDDEVOLVIDA(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS "Qtde~Devolvida",
       COALESCE(IVE.VLRMOV, 0) AS "Valor~Item", IVE.VLRMOV AS "Valor Item~não Totalizável",
       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE ROUND(IVE.VLRMOV / IVE.QTDMOV, 4) END AS "Valor~Unitário",
       IPR.REFPRO AS "Referência", IPR.DESMAT AS "Descrição", IPR.ESPMAT AS "Especificação", IPR.ITEDIV AS "Divisão",
       IPR.ITESUB AS "Subdivisão", IPR.CODNCM, IPR.MARCA,
       CAST(COALESCE(IVE.NATFIS, NaturezaVenda(VEN.UFLOJA, IVE.ICMTIP, NAT.NATDEN, NAT.NATFOR, VEN.SUBSTT))
            AS VARCHAR(6)) AS "CFOP",
       CASE WHEN NAT.TIPNAT = 'D'
            THEN (SELECT ORI.CODFIL || '-' || ORI.NUMECF || '/' || ORI.CODSER || ORI.NUMNOT FROM KV_VEN ORI
                   WHERE ORI.CODFIL = IVE.FILORI AND ORI.SEQUEN = IVE.NUMORI)
            ELSE NotasVinculadas(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS VINCULOS,
       IVE.VLRDES, IVE.COMIND,
       COALESCE(IVE.VLRIBP, COALESCE(IVE.VLRIBPFED, 0) + COALESCE(IVE.VLRIBPEST, 0) + COALESCE(IVE.VLRIBPMUN, 0))
           AS VLRIBP,
       IVE.VLRIBPFED, IVE.VLRIBPEST, IVE.VLRIBPMUN, IVE.CODENQ, IVE.PERFCPDES, IVE.VLRICMFCP, IVE.VLRICMDES,
       IVE.VLRICMORI, IVE.BASICMDES, IVE.PERPARICM, IVE.ICMINTDES, IVE.TAXICMDES, IVE.SITIPI, IVE.CODCES, IVE.BAS_II,
       IVE.VLR_II, IVE.VLRADU, IVE.PERPISCRE, IVE.VLRPISCRE, IVE.PERCOFCRE, IVE.VLRCOFCRE, IVE.VLRANT, IVE.TRAIMP,
       IVE.VLR_CM, IVE.VLRCMG,
       CAST((SELECT OIP.DOCIMP || ' - ' || TO_CHAR(OIP.DATOPE, 'DD/MM/YYYY') || ' - ' || DOC.CODCHR || '-'
                    || DOC.DESDOM
               FROM KV_OIP OIP
               LEFT JOIN KV_DOM DOC ON DOC.CODARQ = 'OIP' AND DOC.NOMCPO = 'TIPDOC' AND DOC.CODCHR = OIP.TIPDOC
              WHERE OIP.CODFIL = IVE.FILOIP AND OIP.SEQUEN = IVE.SEQOIP) AS VARCHAR(60)) AS DECIMP
  FROM KV_IVE IVE
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT AND IPR.CODCOR = IVE.CODCOR
                      AND IPR.CODTAM = IVE.CODTAM
 INNER JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
  LEFT JOIN KV_DOM D_ICMTIP ON D_ICMTIP.CODARQ = 'IVE' AND D_ICMTIP.NOMCPO = 'ICMTIP' AND D_ICMTIP.CODCHR = IVE.ICMTIP
  LEFT JOIN KV_DOM D_VINCUL ON D_VINCUL.CODARQ = 'IVE' AND D_VINCUL.NOMCPO = 'VINCUL' AND D_VINCUL.CODCHR = IVE.VINCUL
  LEFT JOIN KV_DOM D_SITKIT ON D_SITKIT.CODARQ = 'IVE' AND D_SITKIT.NOMCPO = 'SITKIT' AND D_SITKIT.CODCHR = IVE.SITKIT
  LEFT JOIN KV_DOM D_SITMOV ON D_SITMOV.CODARQ = 'IVE' AND D_SITMOV.NOMCPO = 'SITMOV' AND D_SITMOV.CODCHR = IVE.SITMOV
  LEFT JOIN KV_DOM D_LANEST ON D_LANEST.CODARQ = 'IVE' AND D_LANEST.NOMCPO = 'LANEST' AND D_LANEST.CODCHR = IVE.LANEST
  LEFT JOIN KV_DOM D_TIPPRO ON D_TIPPRO.CODARQ = 'IVE' AND D_TIPPRO.NOMCPO = 'TIPPRO' AND D_TIPPRO.CODCHR = IVE.TIPPRO
  LEFT JOIN KV_DOM D_TIP001 ON D_TIP001.CODARQ = 'IVE' AND D_TIP001.NOMCPO = 'TIP001' AND D_TIP001.CODCHR = IVE.TIP001
  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = IVE.FILMAT
  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = IVE.CODMUL
  LEFT JOIN KV_USU USU ON USU.FILUSU = IVE.FILVDD AND USU.CODUSU = IVE.CODVDD
  LEFT JOIN KV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE
 WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN)";

// The kit condition of each mode on SITKIT.
constexpr const char* kCondicoesKit[] = {
    "   AND IVE.SITKIT IN ('2', '3')",
    "   AND IVE.SITKIT IN ('1', '2')",
    "   AND IVE.SITKIT IN ('2', IIF_CHAR_CHAR(IOR.IMPKIT, '3', '1'))",
};

// One row per address of a customer, with a ready-made label in ENDERECO. Each part goes through
// COALESCE because a null operand could turn the whole concatenation null; a missing part leaves
// its slash behind. City Campinas, type Entrega, branch 01, no NUMDOC and state SP give
// 'Campinas/Entrega/01//SP'. A negative SIGNAT keeps the address in the list and appends ' -
// DESATIVADO'. FILEND is exposed as CODFIL, so together with NUMEND it tells the customer's
// addresses apart.
constexpr const char* kEnderecos = R"(SELECT ENDE.FILCLI, ENDE.CODCLI, ENDE.FILEND AS CODFIL, ENDE.SIGNAT, ENDE.NUMEND,
       MUN.NOMCID, ENDE.SIGEST,
       TRIM(COALESCE(MUN.NOMCID, '')) || '/' || TRIM(COALESCE(TEN.DESEND, '')) || '/' || COALESCE(ENDE.FILEND, '')
       || '/' || COALESCE(ENDE.NUMDOC, '') || '/' || COALESCE(ENDE.SIGEST, '')
       || CASE WHEN ENDE.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS ENDERECO
  FROM KV_END ENDE
  LEFT JOIN KV_MUN MUN ON MUN.CODIGO = ENDE.CODCID
  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND
 WHERE ENDE.FILCLI = :FILCLI AND ENDE.CODCLI = :CODCLI
 ORDER BY ENDE.FILEND, ENDE.NUMEND)";

// Starts from the document's instalments and reaches the cheques through FILREC and SEQCHE, so the
// filter is on REC: CHR.SEQUEN is the cheque's own number, not the document's. There is one row
// per instalment, so a cheque that covers two instalments appears twice, with different NUMPAR or
// SUBPAR. MAX keeps the STATUS subquery to a single value, and it is null when KV_LAY has no row
// for CHR and FLGEST.
constexpr const char* kCheques = R"(SELECT CHR.*, CLI.NOMCLI, USU.APEUSU, COB.DESCOB, REC.NUMPAR, REC.SUBPAR,
       (SELECT MAX(DOM.DESDOM) FROM KV_DOM DOM
         INNER JOIN KV_LAY LAY ON LAY.CODTAB = 'CHR' AND LAY.NOMCPO = 'FLGEST'
         WHERE DOM.CODARQ = LAY.CODTAB AND DOM.NOMCPO = LAY.NOMCPO AND DOM.CODCHR = CHR.FLGEST) AS STATUS
  FROM KV_CHR CHR
 INNER JOIN KV_REC REC ON CHR.CODFIL = REC.FILREC AND CHR.SEQUEN = REC.SEQCHE
  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = CHR.FILCLI AND CLI.CODCLI = CHR.CODCLI
  LEFT JOIN KV_USU USU ON USU.FILUSU = CHR.FILUSU AND USU.CODUSU = CHR.CODUSU
  LEFT JOIN TD_COB COB ON COB.CODTAB = CHR.PORTAD
 WHERE REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN)";

// In KV_CCC the pair CODVEN and SEQVEN carries the document's branch and sequence, whereas in
// KV_VEN CODVEN is the seller's code beside FILVEN. That is why CODVEN is compared with :CODFIL
// here. A null CHKFAT falls into the ELSE and shows 'Não'; FATURA depends only on SEQFAT being
// filled. CCC.* has to stay in the list because upLanca writes some of those columns back.
constexpr const char* kLancamentos = R"(SELECT CCC.*, USU.APEUSU, CLI.NOMCLI AS CLIENTE, TCC.DESCCC,
       CASE WHEN CCC.CHKFAT = 'T' THEN 'Sim' ELSE 'Não' END AS FATURAR,
       (SELECT MAX(DOM.DESDOM) FROM KV_DOM DOM
         INNER JOIN KV_LAY LAY ON LAY.CODTAB = 'CCC' AND LAY.NOMCPO = 'STATUS'
         WHERE DOM.CODARQ = LAY.CODTAB AND DOM.NOMCPO = LAY.NOMCPO AND DOM.CODCHR = CCC.STATUS) AS SITUACAO,
       CASE WHEN CCC.SEQFAT IS NULL THEN 'Não' ELSE 'Sim' END AS FATURA
  FROM KV_CCC CCC
  LEFT JOIN KV_USU USU ON USU.FILUSU = CCC.FILUSU AND USU.CODUSU = CCC.CODUSU
  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = CCC.FILCLI AND CLI.CODCLI = CCC.CODCLI
  LEFT JOIN TD_CCC TCC ON TCC.CODTAB = CCC.TIPCCC
 WHERE CCC.CODVEN = :CODFIL AND CCC.SEQVEN = :SEQUEN)";

// Works in two steps: the subquery finds the transactions in KV_OPE linked to the document, then
// the outer query lists every line TV_OPE has for those transactions. A line that is not itself
// linked to the document therefore still appears when another line of the same TRN_ID is. The
// inner join leaves out operations whose customer is not in KV_CLI.
constexpr const char* kOperacoes = R"(SELECT OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID, OPE.CUPFIS, OPE.NUMITE, OPE.VLROPE,
       OPE.DATOPE, OPE.TIPOPE, Rtf2Txt(OPE.DOCUME) AS DOCUME,
       CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, '') AS CLIENTE
  FROM TV_OPE OPE
 INNER JOIN KV_CLI CLI ON CLI.FILCLI = OPE.FILCLI AND CLI.CODCLI = OPE.CODCLI
 WHERE OPE.CODFIL = :CODFIL AND OPE.NUMECF = :NUMECF
   AND (OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID) IN (SELECT LIG.CODFIL, LIG.NUMECF, LIG.TRN_ID FROM KV_OPE LIG
                                                 WHERE LIG.FILREC = :FILREC AND LIG.SEQREC = :SEQREC)
 ORDER BY OPE.DATOPE, OPE.NUMITE)";

// Looks from the billing document back to the sales it billed: the loaded document is matched
// against FILFAT and SEQFAT, and CODVEN and SEQVEN then lead to each sale. Entries whose STATUS is
// neither 'P' nor 'A' are left out. Rows follow the entries, so a sale with two matching entries
// is listed twice.
constexpr const char* kVendasFaturadas =
    R"(SELECT VEN.CODFIL, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT, VEN.DATHOR, VEN.VLRNOT,
       VEN.DESCON, VEN.VLRLIQ
  FROM KV_VEN VEN
 INNER JOIN KV_CCC CCC ON CCC.CODVEN = VEN.CODFIL AND CCC.SEQVEN = VEN.SEQUEN
 WHERE CCC.FILFAT = :CODFIL AND CCC.SEQFAT = :SEQUEN AND CCC.STATUS IN ('P', 'A'))";

// Both joins are outer joins so that a log row still shows when its user or its CODUID has no
// match. The document is matched by FILVEN and SEQVEN, because those are the columns that hold its
// key in this table.
constexpr const char* kLog = R"(SELECT LOG.*, USU.APEUSU, UID.*
  FROM TL_VEN LOG
  LEFT JOIN KV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU
  LEFT JOIN KV_UID UID ON UID.CODUID = LOG.CODUID
 WHERE LOG.FILVEN = :CODFIL AND LOG.SEQVEN = :SEQUEN
 ORDER BY LOG.DATOPE)";

// The sale's own authorisations and those of the DAVs its items came from.
constexpr const char* kAutorizacoes = R"(SELECT CODAUT, APERES, COMAUT, DATAUT FROM (
SELECT CASE WHEN TRIM(COALESCE(AUT.FILUSU, '') || COALESCE(AUT.CODUSU, '')) IS NULL THEN NULL
            ELSE TRIM(COALESCE(AUT.FILUSU, '') || '/' || COALESCE(AUT.CODUSU, '')) END AS CODAUT,
       RES.APEUSU AS APERES, AUT.COMPLE AS COMAUT, AUT.DATOPE AS DATAUT
  FROM KV_VEN VEN
 INNER JOIN KV_AUT AUT ON AUT.CODFIL = VEN.CODFIL AND AUT.SEQVEN = VEN.SEQUEN
  LEFT JOIN KV_USU RES ON RES.FILUSU = AUT.FILUSU AND RES.CODUSU = AUT.CODUSU
 WHERE VEN.CODFIL = :CODFIL AND VEN.NUMECF = :NUMECF AND VEN.CODSER = :CODSER AND VEN.NUMNOT = :NUMNOT
UNION ALL
SELECT CASE WHEN TRIM(COALESCE(AUT.FILUSU, '') || COALESCE(AUT.CODUSU, '')) IS NULL THEN NULL
            ELSE TRIM(COALESCE(AUT.FILUSU, '') || '/' || COALESCE(AUT.CODUSU, '')) END,
       RES.APEUSU, AUT.COMPLE, AUT.DATOPE
  FROM KV_VEN VEN
 INNER JOIN KV_IOR IOR ON IOR.FILIVE = VEN.CODFIL AND IOR.SEQIVE = VEN.SEQUEN
 INNER JOIN KV_AUT AUT ON AUT.CODFIL = IOR.CODFIL AND AUT.TIPPED = IOR.TIPPED AND AUT.NUMPED = IOR.NUMPED
  LEFT JOIN KV_USU RES ON RES.FILUSU = AUT.FILUSU AND RES.CODUSU = AUT.CODUSU
 WHERE VEN.CODFIL = :CODFIL AND VEN.NUMECF = :NUMECF AND VEN.CODSER = :CODSER AND VEN.NUMNOT = :NUMNOT
) AUTS
 GROUP BY CODAUT, APERES, COMAUT, DATAUT
 ORDER BY DATAUT)";

// FILVEN and SEQVEN hold the document's key here, while CODFIL and SEQUEN identify the letter
// itself. SEFAZ is null for an INDEMI other than 'S' or 'R'; the raw INDEMI is selected as well,
// so code can still tell such rows apart.
constexpr const char* kCartas = R"(SELECT CEE.CODFIL, CEE.SEQUEN, CEE.DATINC,
       CASE CEE.INDEMI WHEN 'S' THEN 'SEFAZ' WHEN 'R' THEN 'Receita Federal' END AS SEFAZ,
       CEE.TEXTOC, CEE.DATREG, CEE.PROTOC, CEE.FILVEN, CEE.SEQVEN, CEE.INDEMI
  FROM KV_CEE CEE
 WHERE CEE.FILVEN = :CODFIL AND CEE.SEQVEN = :SEQUEN
 ORDER BY CEE.DATINC)";

// The document columns the save writes, each also compared with the value read.
constexpr const char* kColunasVenda[] = {"FILCLI", "CODCLI", "IMPRIM", "FILENT", "ENDENT", "FILCOB", "ENDCOB", "FILFAT",
                                         "ENDFAT", "FILVEN", "CODVEN", "DOCNFP", "OBSERV", "OBSFIS", "FILVDP", "CODVDP",
                                         "FILGUI", "CODGUI", "CMSIND", "CHAVEA", "CODCTR", "SIGNAT", "PROAUT", "DATAUT",
                                         "PROCAN", "DATCAN", "NUMNFS", "CHVCAN", "SATCAN"};

// Builds the document's UPDATE from kColunasVenda, so that the columns written and the columns
// compared cannot drift apart. For FILCLI and CODCLI it yields "SET FILCLI = :FILCLI, CODCLI =
// :CODCLI" and, after the key, "AND FILCLI IS NOT DISTINCT FROM :OLD_FILCLI AND CODCLI IS NOT
// DISTINCT FROM :OLD_CODCLI". A column added to the array joins both lists, and it must also be a
// column that kVenda returns.
std::string UpdateVenda() {
    std::string sets, iguais;
    for (const char* c : kColunasVenda) {
        // The separator depends on sets still being empty, so the first column gets no leading
        // comma and the list needs no trimming at the end.
        sets += std::string(sets.empty() ? "" : ", ") + c + " = :" + c;
        // IS NOT DISTINCT FROM counts two nulls as equal. With a plain "=", a column that was null
        // when read would never match, and the update would find no row even though nobody had
        // changed it.
        iguais += std::string("\n   AND ") + c + " IS NOT DISTINCT FROM :OLD_" + c;
    }
    // The key finds the row and the comparisons then decide whether it may be written. An update
    // that affects zero rows therefore means that the row is gone or that one of the listed
    // columns no longer holds the value read.
    return "UPDATE KV_VEN SET " + sets + "\n WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN" + iguais;
}

void Nomeia(TDbDataSet& d, const char* pNome) {
    d.Name = pNome;
}

} // namespace

// Members are built in the order the class declares them, not in the order of this list. Venda has
// to stay the first dataset declared, because the others, including those with initialisers in the
// header, ask it for the connection. A null pConexao falls back to the connection of dmGeral().
// conexao_ is a reference, so the connection must outlive this module.
TDmConsultaNota::TDmConsultaNota(TDbConnection* pConexao)
    : Venda(pConexao ? pConexao : &dmGeral().Db), qrDin_Itens(Venda.Connection()), qrDin_Parcelas(Venda.Connection()),
      qrCheques(Venda.Connection()), qrLanca(Venda.Connection()), qrEndEnt(Venda.Connection()),
      qrEndFat(Venda.Connection()), qrEndCob(Venda.Connection()), qrVendedores(Venda.Connection()),
      qr_Parceiro(Venda.Connection()), qu_Serie(Venda.Connection()), qrBusca(Venda.Connection()),
      qrNotaTP(Venda.Connection()), qr_Log(Venda.Connection()), qr_Aut(Venda.Connection()), qr_Ope(Venda.Connection()),
      qrVendasFaturadas(Venda.Connection()), qrCartaConsulta(Venda.Connection()), upVenda(Venda.Connection()),
      upLanca(Venda.Connection()), upVendedores(Venda.Connection()), up_ive(Venda.Connection()),
      conexao_(*Venda.Connection()) {
    // Each name given here is the same as the member's identifier; keep the two together when
    // renaming.
    Nomeia(Venda, "Venda");
    Nomeia(qrDin_Itens, "qrDin_Itens");
    Nomeia(qrDin_Parcelas, "qrDin_Parcelas");
    Nomeia(qrCheques, "qrCheques");
    Nomeia(qrLanca, "qrLanca");
    Nomeia(qrEndEnt, "qrEndEnt");
    Nomeia(qrEndFat, "qrEndFat");
    Nomeia(qrEndCob, "qrEndCob");
    Nomeia(qrVendedores, "qrVendedores");
    Nomeia(qr_Parceiro, "qr_Parceiro");
    Nomeia(qu_Serie, "qu_Serie");
    Nomeia(qrBusca, "qrBusca");
    Nomeia(qrNotaTP, "qrNotaTP");
    Nomeia(qr_Log, "qr_Log");
    Nomeia(qr_Aut, "qr_Aut");
    Nomeia(qr_Ope, "qr_Ope");
    Nomeia(qrVendasFaturadas, "qrVendasFaturadas");
    Nomeia(qrCartaConsulta, "qrCartaConsulta");
    // the edits stay in the buffers until the save applies them
    for (TDbDataSet* d : {&Venda, &qrDin_Itens, &qrLanca, &qrVendedores})
        d->SetCachedUpdates(true);
    // The text is set once and stays the same; AbreVenda only changes the five key parameters.
    Venda.SQL().SetText(kVenda);
    // Must follow the same columns as kVenda, since the statement needs both a current and an old
    // value for each column it writes.
    upVenda.ModifySQL().SetText(UpdateVenda());
    upVenda.SetDataSet(&Venda);
    // Only a modify statement is supplied, for five columns of an existing entry. The row is found
    // by its key alone, without the comparison with the values read that the document's update
    // makes.
    upLanca.ModifySQL().SetText(
        "UPDATE KV_CCC SET NUMDOC = :NUMDOC, VLRLAN = :VLRLAN, TIPCCC = :TIPCCC,"
        " COMPLE = :COMPLE, PLACAS = :PLACAS WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    upLanca.SetDataSet(&qrLanca);
    // new rows take SEQUEN and TIPVDD from the database's defaults
    upVendedores.ModifySQL().SetText("UPDATE KV_VDD SET FILPED = :FILPED, TIPPED = :TIPPED, NUMPED = :NUMPED,"
                                     " FILVEN = :FILVEN, SEQVEN = :SEQVEN, DATINC = :DATINC, FILVDD = :FILVDD,"
                                     " CODVDD = :CODVDD WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    // Because TIPVDD is not in the column list, the stored value comes from the table. The seller
    // query reads only rows with TIPVDD = 'O', so a new row shows up again after reopening only if
    // that is the value it received.
    upVendedores.InsertSQL().SetText("INSERT INTO KV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILVEN, SEQVEN, DATINC,"
                                     " FILVDD, CODVDD) VALUES (:CODFIL, :FILPED, :TIPPED, :NUMPED, :FILVEN, :SEQVEN,"
                                     " :DATINC, :FILVDD, :CODVDD)");
    // The row is found by its old key, the values it was read with, so edits to the row's other
    // fields do not affect which row is deleted.
    upVendedores.DeleteSQL().SetText("DELETE FROM KV_VDD WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    upVendedores.SetDataSet(&qrVendedores);
    // An item is identified by branch, document sequence and item number; without NUMITE the
    // statement would change every item of the sale. The parameters carry the names of the plain
    // columns in kItens, so CODFIL, SEQUEN, NUMITE, FILVDD, CODVDD, CODENQ and CODCES must remain
    // there under those names, even where a captioned column such as "Item" shows the same value.
    up_ive.ModifySQL().SetText("UPDATE KV_IVE SET FILVDD = :FILVDD, CODVDD = :CODVDD, CODENQ = :CODENQ,"
                               " CODCES = :CODCES WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"
                               " AND NUMITE = :OLD_NUMITE");
    up_ive.SetDataSet(&qrDin_Itens);
    // The delivery, billing and collection lists share one text but remain separate datasets, so
    // each can hold its own customer and its own current row.
    for (TDbDataSet* d : {&qrEndEnt, &qrEndFat, &qrEndCob})
        d->SQL().SetText(kEnderecos);
    qrCheques.SQL().SetText(kCheques);
    qrLanca.SQL().SetText(kLancamentos);
    // CHAVE joins branch and seller code into one value, for example '01' and '0007' into
    // '010007'. The outer join keeps a seller whose user row does not exist, with APEUSU null.
    // Ordering by SEQUEN gives the rows a stable order.
    qrVendedores.SQL().SetText("SELECT VDD.*, VDD.FILVDD || VDD.CODVDD AS CHAVE, USU.APEUSU FROM KV_VDD VDD"
                               " LEFT JOIN KV_USU USU ON USU.FILUSU = VDD.FILVDD AND USU.CODUSU = VDD.CODVDD"
                               " WHERE VDD.FILVEN = :CODFIL AND VDD.SEQVEN = :SEQUEN AND VDD.TIPVDD = 'O'"
                               " ORDER BY VDD.SEQUEN");
    // The parameters are FILPAR and CODPAR rather than the column names; AbreIndicador sets them
    // under those names.
    qr_Parceiro.SQL().SetText("SELECT NOMCLI, ULTNOM, NUMDOC, FILCLI, CODCLI FROM TV_PAR"
                              " WHERE FILCLI = :FILPAR AND CODCLI = :CODPAR");
    qu_Serie.SQL().SetText("SELECT CODSER FROM TD_SER");
    qrBusca.SQL().SetText(
        "SELECT FILCLI, CODCLI, NOMCLI, ULTNOM FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    qrNotaTP.SQL().SetText("SELECT * FROM TP_VEN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    qr_Log.SQL().SetText(kLog);
    qr_Aut.SQL().SetText(kAutorizacoes);
    qr_Ope.SQL().SetText(kOperacoes);
    qrVendasFaturadas.SQL().SetText(kVendasFaturadas);
    qrCartaConsulta.SQL().SetText(kCartas);
}

// Reads from the current row of Venda, so AbreVenda must have found a document before any method
// that relies on this is called. The value comes from the dataset buffer, which means an unsaved
// edit to the field is what the caller gets.
std::string TDmConsultaNota::Campo(const char* pNome) {
    return Venda.FieldByName(pNome).AsString();
}

// Reloads Venda for a document key made of five parts. Only Venda is touched: the items,
// instalments and other lists still hold the previous document until their own openers run.
bool TDmConsultaNota::AbreVenda(const std::string& pFilial, const std::string& pSerie, const std::string& pEcf,
                                const std::string& pNumero, int pCro) {
    // Active is tested first so that a closed dataset is not asked about pending updates.
    // Cancelling before Close keeps edits to the previous document from being carried over to the
    // next one.
    if (Venda.Active() && Venda.UpdatesPending())
        Venda.CancelUpdates();
    Venda.Close();
    Venda.ParamByName("CODFIL").SetAsString(pFilial);
    Venda.ParamByName("CODSER").SetAsString(pSerie);
    Venda.ParamByName("NUMECF").SetAsString(pEcf);
    Venda.ParamByName("NUMNOT").SetAsString(pNumero);
    Venda.ParamByName("CNT_RO").SetAsInteger(pCro);
    Venda.Open();
    // kVenda uses inner joins for operator, seller, payment plan, customer, nature, series and
    // CODCTR. The result is therefore false not only for an unknown key but also when the document
    // exists and one of those related rows does not.
    return !Venda.IsEmpty();
}

// Unlike the fixed queries, the text is put together at each call because the kit condition
// changes with the mode. The order of the pieces matters: kItens ends inside its WHERE clause, the
// condition starts with AND, and ORDER BY has to come last.
void TDmConsultaNota::AbreItens(TModoKit pModo) {
    qrDin_Itens.Close();
    TSqlAdd sql(&qrDin_Itens.Query(), false);
    // Clearing first is needed because Add appends; without it a second call would put a new
    // SELECT after the previous one.
    sql.ClearSQL();
    sql.Add(kItens);
    // The enum value is used directly as the array index, without a range check, so TModoKit and
    // kCondicoesKit must keep the same order and length. mkItens (0) selects SITKIT '2' and '3',
    // mkHeaders (1) selects '1' and '2'. mkImpresso (2) also looks at IOR.IMPKIT, so it depends on
    // the join to KV_IOR inside kItens.
    sql.Add(kCondicoesKit[pModo]);
    sql.Add(" ORDER BY IVE.NUMITE");
    // The parameters are set after the text is complete, since they belong to the statement that
    // has just been built.
    sql.SetParam("CODFIL", Campo("CODFIL"));
    sql.SetParam("SEQUEN", Campo("SEQUEN"));
    qrDin_Itens.Open();
}

// Follows SEQFAT of the loaded document to another document of the same branch. For register 001,
// series 1, number 500 and branch 01 the result is "Nota Fiscal 001 - 1/500 emitida na filial 01
// está relacionada a esta".
std::string TDmConsultaNota::TextoNotaRelacionada() {
    const std::string filial = Campo("CODFIL"), seqfat = Campo("SEQFAT");
    // Without a branch or a SEQFAT there is nothing to look up, so the query is skipped.
    if (filial.empty() || seqfat.empty())
        return std::string();
    TDbQuery q(&conexao_);
    q.SQL().SetText("SELECT 'Nota Fiscal ' || NUMECF || ' - ' || CODSER || '/' || NUMNOT || ' emitida na filial '"
                    " || CODFIL || ' está relacionada a esta' AS TEXTO FROM KV_VEN"
                    " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    q.ParamByName("CODFIL").SetAsString(filial);
    q.ParamByName("SEQUEN").SetAsString(seqfat);
    q.Open();
    // A SEQFAT that points to no existing document gives the same empty text as having no link at
    // all.
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

// The column list comes from the REC layout, so it can differ between calls; the extras are handed
// over in addition to it. "Data da Baixa" is the latest PAGAME of the instalment's cheque, counted
// only when FLGEST is 'B' or 'C'. MAX over no rows yields null, so an instalment without such a
// cheque has an empty date.
void TDmConsultaNota::AbreParcelas() {
    TStringList extras;
    for (const char* c : {"REC.CODFIL", "REC.SEQCHE", "REC.NUMPAR", "REC.SEQUEN AS SEQAUX", "REC.SUBPAR AS SUBAUX",
                          "(SELECT MAX(CHR.PAGAME) FROM KV_CHR CHR WHERE CHR.CODFIL = REC.FILREC"
                          " AND CHR.SEQUEN = REC.SEQCHE AND CHR.FLGEST IN ('B', 'C')) AS \"Data da Baixa\""})
        extras.Add(c);
    // The ORDER BY travels inside the filter argument, so it must stay at its end. NUMPAR and then
    // SUBPAR keep the parts of a split instalment next to each other.
    const std::string sql =
        MontaSQLLayout(conexao_, "KV", "REC", extras, "",
                       "REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN ORDER BY REC.NUMPAR, REC.SUBPAR", "");
    if (qrDin_Parcelas.SQL().Text() != sql) {
        // The dataset is closed before its statement is replaced, so the open rows never belong to
        // a different text.
        qrDin_Parcelas.Close();
        qrDin_Parcelas.SQL().SetText(sql);
    }
    // Still needed when the text has not changed: the dataset may be open with the previous
    // document's rows, and it has to be closed before the new parameters can take effect through
    // Open.
    qrDin_Parcelas.Close();
    qrDin_Parcelas.ParamByName("CODFIL").SetAsString(Campo("CODFIL"));
    qrDin_Parcelas.ParamByName("SEQUEN").SetAsString(Campo("SEQUEN"));
    qrDin_Parcelas.Open();
}

namespace {

// Shared by the lists keyed by branch and sequence. The dataset's SQL must contain both :CODFIL
// and :SEQUEN; which columns they are compared with is up to each query, for instance FILFAT and
// SEQFAT in kVendasFaturadas. Closing first makes Open run the query again with the new values.
void AbrePorDocumento(TDbDataSet& d, const std::string& pFilial, const std::string& pSequen) {
    d.Close();
    d.ParamByName("CODFIL").SetAsString(pFilial);
    d.ParamByName("SEQUEN").SetAsString(pSequen);
    d.Open();
}

} // namespace

void TDmConsultaNota::AbreCheques() {
    AbrePorDocumento(qrCheques, Campo("CODFIL"), Campo("SEQUEN"));
}

void TDmConsultaNota::AbreLancamentos() {
    AbrePorDocumento(qrLanca, Campo("CODFIL"), Campo("SEQUEN"));
}

void TDmConsultaNota::AbreVendedores() {
    AbrePorDocumento(qrVendedores, Campo("CODFIL"), Campo("SEQUEN"));
}

// Does not use AbrePorDocumento because the query needs the register as well as the key. The
// document's branch is passed twice: as CODFIL, to limit the operations listed, and as FILREC, to
// find the linked transactions.
void TDmConsultaNota::AbreOperacoes() {
    qr_Ope.Close();
    qr_Ope.ParamByName("CODFIL").SetAsString(Campo("CODFIL"));
    qr_Ope.ParamByName("NUMECF").SetAsString(Campo("NUMECF"));
    qr_Ope.ParamByName("FILREC").SetAsString(Campo("CODFIL"));
    qr_Ope.ParamByName("SEQREC").SetAsString(Campo("SEQUEN"));
    qr_Ope.Open();
}

// The customer comes from the caller instead of from Venda, so the addresses of a customer not yet
// stored in the document can be listed too. pQuery must be one of the datasets that carry
// kEnderecos, as the parameter names belong to that text.
void TDmConsultaNota::AbreEnderecos(TDbDataSet& pQuery, const std::string& pFilCli, const std::string& pCodCli) {
    pQuery.Close();
    pQuery.ParamByName("FILCLI").SetAsString(pFilCli);
    pQuery.ParamByName("CODCLI").SetAsString(pCodCli);
    pQuery.Open();
}

void TDmConsultaNota::AbreNotaTP() {
    AbrePorDocumento(qrNotaTP, Campo("CODFIL"), Campo("SEQUEN"));
}

void TDmConsultaNota::AbreVendasFaturadas() {
    AbrePorDocumento(qrVendasFaturadas, Campo("CODFIL"), Campo("SEQUEN"));
}

void TDmConsultaNota::AbreLog() {
    AbrePorDocumento(qr_Log, Campo("CODFIL"), Campo("SEQUEN"));
}

// The four parameters have the same names as the fields of Venda, so one loop can copy them. In
// the query, two items taken from the same DAV each bring in that DAV's authorisations; the final
// GROUP BY reduces the identical rows to one.
void TDmConsultaNota::AbreAutorizacoes() {
    qr_Aut.Close();
    for (const char* p : {"CODFIL", "NUMECF", "CODSER", "NUMNOT"})
        qr_Aut.ParamByName(p).SetAsString(Campo(p));
    qr_Aut.Open();
}

// Takes the partner's key as arguments, so the lookup does not depend on what Venda holds.
void TDmConsultaNota::AbreIndicador(const std::string& pFilPar, const std::string& pCodPar) {
    qr_Parceiro.Close();
    qr_Parceiro.ParamByName("FILPAR").SetAsString(pFilPar);
    qr_Parceiro.ParamByName("CODPAR").SetAsString(pCodPar);
    qr_Parceiro.Open();
}

void TDmConsultaNota::AbreCartas() {
    AbrePorDocumento(qrCartaConsulta, Campo("CODFIL"), Campo("SEQUEN"));
}

// FILREC and SEQREC hold the sale's branch and sequence in KV_CMS. COUNT returns one row even when
// nothing matches, so the field is read without an Eof test and the result is then 0.
int TDmConsultaNota::ComissoesPagas() {
    TDbQuery q(&conexao_);
    q.SQL().SetText("SELECT COUNT(*) FROM KV_CMS WHERE FILREC = :FILREC AND SEQREC = :SEQREC AND FLGEST IN ('P', '2')");
    q.ParamByName("FILREC").SetAsString(Campo("CODFIL"));
    q.ParamByName("SEQREC").SetAsString(Campo("SEQUEN"));
    q.Open();
    return q.Fields(0).AsInteger();
}

// Paid and authorised commissions are not spared: rows with 'P' or '2' become 'C' as well, after
// which ComissoesPagas no longer counts them. A caller that needs that count must take it before
// this call. Rows with a null FLGEST stay as they are, because a comparison with null is not true
// in SQL.
void TDmConsultaNota::ReabreComissoes() {
    TDbQuery q(&conexao_);
    q.SQL().SetText("UPDATE KV_CMS SET FLGEST = 'C' WHERE FILREC = :FILREC AND SEQREC = :SEQREC AND FLGEST <> 'C'");
    q.ParamByName("FILREC").SetAsString(Campo("CODFIL"));
    q.ParamByName("SEQREC").SetAsString(Campo("SEQUEN"));
    q.ExecSQL();
}

bool TDmConsultaNota::MultiplosVendedores() {
    TDbQuery q(&conexao_);
    q.SQL().SetText("SELECT MULT_VENDEDORES FROM KV_CFG");
    q.Open();
    // Eof is tested before the field is read, so an empty KV_CFG means false. Only the first row
    // counts, and any value other than 'T' is also false.
    return !q.Eof() && q.Fields(0).AsString() == "T";
}

// Copies the codes into a vector, so the caller's list does not depend on the dataset staying
// open. The query has no ORDER BY, so the order is whatever the database returns; sort the result
// where order matters.
std::vector<std::string> TDmConsultaNota::Series() {
    // Closing first makes Open fetch the series again, so the result is not a list left from an
    // earlier opening.
    qu_Serie.Close();
    qu_Serie.Open();
    std::vector<std::string> series;
    for (qu_Serie.First(); !qu_Serie.Eof(); qu_Serie.Next())
        series.push_back(qu_Serie.Fields(0).AsString());
    qu_Serie.Close();
    return series;
}

// Goes through the list from DataSets, so a dataset left out there would stay open. Unsaved
// changes are lost, which means any save has to be done before this call. Afterwards Venda has no
// row for Campo to read until AbreVenda runs again.
void TDmConsultaNota::FechaTudo() {
    for (TDataSet* d : DataSets()) {
        // The order of the tests matters: a closed dataset is skipped first, then one without
        // cached updates, and only the rest are asked whether changes are pending.
        if (d->Active() && d->CachedUpdates() && d->UpdatesPending())
            d->CancelUpdates();
        d->Close();
    }
}

// Lists each dataset the class declares, including those used for printing. A dataset added to the
// class must be added here too, or FechaTudo will not close it. The pointers refer to members of
// this object and are valid only while it exists; the caller must not delete them.
std::vector<TDataSet*> TDmConsultaNota::DataSets() {
    return {&Venda,    &qrDin_Itens,  &qrDin_Parcelas,    &qrCheques,       &qrLanca,       &qrEndEnt,       &qrEndFat,
            &qrEndCob, &qrVendedores, &qr_Parceiro,       &qu_Serie,        &qrBusca,       &qrNotaTP,       &qr_Log,
            &qr_Aut,   &qr_Ope,       &qrVendasFaturadas, &qrCartaConsulta, &qr_fil,        &qrCliente,      &qrRec1,
            &qrRec2,   &qrRec3,       &qrBaseICMS,        &qrTra,           &qrItensPedido, &qr_Consulta_SAV};
}

// The name given here must match the one DmConsultaNota asks for, as it is the key that connects
// the two calls.
void RegistraModuloConsultaNota() {
    GaranteModulo<TModuloDados<TDmConsultaNota>>("TDmConsultaNota");
}

// Returns a reference to the shared instance, so callers work on the same loaded document: one
// that calls AbreVenda changes what the others read from Venda.
TDmConsultaNota& DmConsultaNota() {
    return ModuloDados<TDmConsultaNota>("TDmConsultaNota");
}
