// The datasets of the second-copy print of an issued document.
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/followup/KVDCONNT.h"
#include "sales/foundation/FuncoesDiversas.h"

namespace {

// The branch with its own partner record ("     0", person type 5) and city.
constexpr const char* kFilial = R"(SELECT FIL.RAZSOC, FIL.CGCFIL,
       COALESCE(FIL.ENDERE, '') || ', ' || COALESCE(FIL.NUMERO, '') AS ENDERECO,
       ENDE.BAIRRO, ENDE.INSEST, ENDE.CODDDD, ENDE.NUMFON, ENDE.SIGEST,
       ENDE.CODCEP || '-' || ENDE.CODLOG AS CEP, MUN.NOMCID
  FROM TD_FIL FIL
  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = FIL.CODFIL AND CLI.CODCLI = '     0' AND CLI.FLGTIP = 5
  LEFT JOIN KV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI
  LEFT JOIN KV_MUN MUN ON MUN.CODIGO = FIL.CODCID
 WHERE FIL.CODFIL = :CODFIL)";

// NOMCLI and ULTNOM are joined only for FLGTIP 0; other types print NOMCLI alone. ENDERECO and CEP
// turn NULL when the street or the postal code is blank, so no stray ", " or "-" is printed. The
// left join keeps a customer who has no address row.
constexpr const char* kCliente = R"(SELECT CLI.*, ENDE.*,
       CASE WHEN CLI.FLGTIP = 0 THEN TRIM(COALESCE(CLI.NOMCLI, '')) || ' ' || TRIM(COALESCE(CLI.ULTNOM, ''))
            ELSE CLI.NOMCLI END AS NOME,
       CASE WHEN TRIM(COALESCE(ENDE.ENDERE, '')) = '' THEN NULL
            ELSE ENDE.ENDERE || ', ' || COALESCE(ENDE.NUMERO, '') || ' - ' || COALESCE(ENDE.COMPLE, '') END AS ENDERECO,
       CASE WHEN TRIM(COALESCE(ENDE.CODCEP, '')) = '' THEN NULL
            ELSE ENDE.CODCEP || '-' || COALESCE(ENDE.CODLOG, '') END AS CEP,
       '(' || COALESCE(ENDE.CODDDD, '') || ')' || COALESCE(ENDE.NUMFON, '') AS FONE
  FROM KV_CLI CLI
  LEFT JOIN KV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI
 WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI)";

// Instalments not cancelled; the condition picks the column of a three-column layout.
std::string Parcelas(const char* pCondicao) {
    // pCondicao lands between the WHERE clause and ORDER BY, so it has to be empty or begin with
    // AND. Empty keeps every instalment that is not cancelled. NUMPAR comes out as two-digit text,
    // 7 as "07", while the sort uses the raw column.
    return std::string(R"(SELECT LPAD(TRIM(CAST(REC.NUMPAR AS VARCHAR)), 2, '0') AS NUMPAR, REC.VLRPAR,
       TO_CHAR(REC.DATVEN, 'DD/MM/YYYY') AS DATVEN, REC.SUBPAR
  FROM KV_REC REC
 WHERE REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN AND COALESCE(REC.FLGEST, '') <> 'C')") +
           pCondicao + "\n ORDER BY REC.NUMPAR, REC.SUBPAR";
}

// Instalment numbers 2, 5, ... 29 or 3, 6, ... 30 of sub-instalment 0.
std::string Coluna(int pPrimeiro) {
    std::string numeros;
    // From 2 the loop ends on 29, as 32 passes the limit; from 3 it ends on 30. That is ten
    // numbers either way, and an instalment above 30 is in neither list.
    for (int n = pPrimeiro; n <= 30; n += 3)
        numeros += (numeros.empty() ? "" : ", ") + std::to_string(n);
    return "\n   AND TRIM(COALESCE(REC.SUBPAR, '0')) IN ('0', '00') AND REC.NUMPAR IN (" + numeros + ")";
}

// Each item is first cut by REDITE percent and then moved by DESCON percent, whose sign gives the
// direction: 200 with REDITE 10 and DESCON -5 becomes 180, then 180 - 9 = 171. Rounding is per
// item, before the sum, and the outer COALESCE gives 0 when no item qualifies. SITKIT '3' marks
// kit components, left out so that a kit counts through its header.
constexpr const char* kBaseICMS = R"(SELECT COALESCE(SUM(ROUND(CAST(
           (IVE.VLRMOV - IVE.VLRMOV * COALESCE(IVE.REDITE, 0) / 100)
           + (IVE.VLRMOV - IVE.VLRMOV * COALESCE(IVE.REDITE, 0) / 100) * COALESCE(VEN.DESCON, 0) / 100
           AS NUMERIC), 2)), 0) AS BASICM
  FROM KV_IVE IVE
 INNER JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN
   AND COALESCE(IVE.ICMTIP, '') <> '3' AND COALESCE(IVE.SITKIT, '') <> '3')";

// The address is an inner join here: a carrier without a KV_END row gives an empty dataset, where
// the customer query would still give a row.
constexpr const char* kTransportadora = R"(SELECT TRA.NUMDOC, TRA.INSEST,
       TRIM(COALESCE(TRA.NOMCLI, '')) || ' ' || TRIM(COALESCE(TRA.ULTNOM, '')) AS NOME,
       CASE WHEN TRIM(COALESCE(ENDE.ENDERE, '')) = '' THEN NULL
            ELSE ENDE.ENDERE || ', ' || COALESCE(ENDE.NUMERO, '') || ' - ' || COALESCE(ENDE.COMPLE, '') END AS ENDERECO,
       ENDE.NOMCID, ENDE.SIGEST
  FROM TV_TRA TRA
 INNER JOIN KV_END ENDE ON ENDE.FILCLI = TRA.FILCLI AND ENDE.CODCLI = TRA.CODCLI
 WHERE TRA.FILCLI = :FILTRA AND TRA.CODCLI = :CODTRA)";

// The items the invoice printed: kit components when the kit prints them, else its header.
const std::string kItensPedido = R"(SELECT IPR.REFPRO, IPR.NOMPRO, IPR.MEDUNI,
       IVE.VLRMOV / NVLZ(IVE.QTDMOV, 1) AS PRECOV, VEN.DESCON, IVE.QTDMOV,
       IVE.VLRDES * 100 / NVLZ(IVE.VLRMOV, 1) AS DESCONTO, COALESCE(IVE.TAXICM, 0) AS ICMS,
       CAST(SIT.DESDOM AS VARCHAR(30)) AS SITUACAO, IVE.VLRMOV AS TOTITE, IOR.FILRES,
       IPR.DESMAT, IPR.ESPMAT, IVE.COMIND,
       COALESCE(IVE.VLRIBP, COALESCE(IVE.VLRIBPFED, 0) + COALESCE(IVE.VLRIBPEST, 0) + COALESCE(IVE.VLRIBPMUN, 0))
           AS VLRIBP,
       IVE.VLRIBPFED, IVE.VLRIBPEST, IVE.VLRIBPMUN, IVE.CODENQ, IVE.PERFCPDES, IVE.VLRICMFCP, IVE.VLRICMDES,
       IVE.VLRICMORI, IVE.BASICMDES, IVE.PERPARICM, IVE.ICMINTDES, IVE.TAXICMDES, IVE.SITIPI, IPR.CODNCM,
       CAST(SUBSTR(IVE.CODCES, 1, 2) || '.' || SUBSTR(IVE.CODCES, 3, 3) || '.' || SUBSTR(IVE.CODCES, 6, 2)
            AS VARCHAR(9)) AS CODCES,
       IVE.BAS_II, IVE.VLR_II, IVE.VLRADU, IVE.PERPISCRE, IVE.VLRPISCRE, IVE.PERCOFCRE, IVE.VLRCOFCRE, IVE.VLRANT,
       IVE.TRAIMP, IVE.VLR_CM, IVE.VLRCMG,
       CAST((SELECT OIP.DOCIMP || ' - ' || TO_CHAR(OIP.DATOPE, 'DD/MM/YYYY') || ' - ' || DOC.CODCHR || '-'
                    || DOC.DESDOM
               FROM KV_OIP OIP
               LEFT JOIN KV_DOM DOC ON DOC.CODARQ = 'OIP' AND DOC.NOMCPO = 'TIPDOC' AND DOC.CODCHR = OIP.TIPDOC
              WHERE OIP.CODFIL = IVE.FILOIP AND OIP.SEQUEN = IVE.SEQOIP) AS VARCHAR(60)) AS DECIMP,
       IPR.MARCA
  FROM KV_IVE IVE
 INNER JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT AND IPR.CODCOR = IVE.CODCOR
                      AND IPR.CODTAM = IVE.CODTAM
  LEFT JOIN KV_DOM SIT ON SIT.CODARQ = 'IVE' AND SIT.NOMCPO = 'SITMOV' AND SIT.CODCHR = IVE.SITMOV
  LEFT JOIN KV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE
 WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN
   AND IVE.SITKIT IN ('2', CASE WHEN IOR.IMPKIT = 'T' THEN '3' ELSE '1' END))";

// Reopens a query for another document: closed first, then text, parameters and open. Each name in
// pParams has to occur as a parameter in pSql, and the values are bound as text.
void Abre(TDbDataSet& pQuery, const std::string& pSql,
          std::initializer_list<std::pair<const char*, std::string>> pParams) {
    pQuery.Close();
    if (pQuery.SQL().Text() != pSql)
        pQuery.SQL().SetText(pSql);
    for (const auto& [nome, valor] : pParams)
        pQuery.ParamByName(nome).SetAsString(valor);
    pQuery.Open();
}

} // namespace

// The branch is given by the caller, not read through Campo like the other keys. A branch without
// partner record or city still gives its row, with those columns NULL.
void TDmConsultaNota::AbreFilial(const std::string& pFilial) {
    Abre(qr_fil, kFilial, {{"CODFIL", pFilial}});
}

void TDmConsultaNota::AbreServicosAdicionais() {
    Abre(qr_Consulta_SAV, "SELECT * FROM TV_SAV WHERE VEN_CODFIL = :CODFIL AND VEN_SEQUEN = :SEQUEN",
         {{"CODFIL", Campo("CODFIL")}, {"SEQUEN", Campo("SEQUEN")}});
}

// Opens the seven datasets of the print body and returns VLRLIQ in words. AbreFilial and
// AbreServicosAdicionais are not called here, so their datasets need calls of their own.
std::string TDmConsultaNota::ConfigRelatorio(bool pAlfabetica) {
    const std::string filial = Campo("CODFIL"), sequen = Campo("SEQUEN");
    Abre(qrCliente, kCliente, {{"FILCLI", Campo("FILCLI")}, {"CODCLI", Campo("CODCLI")}});
    Abre(qrRec1, Parcelas(""), {{"CODFIL", filial}, {"SEQUEN", sequen}});
    // The string from Coluna is a temporary that lives to the end of this statement; Parcelas
    // copies it into its result before that, so passing c_str() holds.
    Abre(qrRec2, Parcelas(Coluna(2).c_str()), {{"CODFIL", filial}, {"SEQUEN", sequen}});
    Abre(qrRec3, Parcelas(Coluna(3).c_str()), {{"CODFIL", filial}, {"SEQUEN", sequen}});
    Abre(qrBaseICMS, kBaseICMS, {{"CODFIL", filial}, {"SEQUEN", sequen}});
    Abre(qrTra, kTransportadora, {{"FILTRA", Campo("FILTRA")}, {"CODTRA", Campo("CODTRA")}});
    // kItensPedido ends inside its WHERE clause, which lets the ORDER BY be appended here.
    Abre(qrItensPedido, kItensPedido + (pAlfabetica ? "\n ORDER BY IPR.NOMPRO" : "\n ORDER BY IVE.NUMITE"),
         {{"CODFIL", filial}, {"SEQUEN", sequen}});
    const std::string valor = FloatToStrF(Venda.FieldByName("VLRLIQ").AsFloat(), ffFixed, 18, 2);
    return AnsiUpperCase(ValorPorExtenso(valor, LeNomesMoeda(conexao_), true));
}
