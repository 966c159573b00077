// The datasets of the DAV print of the movement screen.
#include "sales/followup/KVDHIORC.h"
#include "sales/foundation/KVDPEDIX_SQL.h"

#include <initializer_list>
#include <utility>

namespace {

// The DAV header with the texts the print computes.
std::string Pedido() {
    // The inner statement from pedix_sql supplies P, and the joins around it are LEFT joins, so
    // the DAV keeps its row when the branch, the customer or the delivery address is not found.
    // VLRDES is signed: below zero it is a discount, above zero a surcharge. With VLRTOT 90, no
    // freight and VLRDES -10, TOTITE_DAV is 90 - 0 - (-10) = 100, VLR_DESCONTO is -10 and
    // PER_DESCONTO is (90 / 100 - 1) * 100 = -10, so both discount columns come out negative.
    return R"(SELECT P.*, CAST('00' || P.NUMPED AS VARCHAR(10)) AS NUMPED2,
       COALESCE(P.VLRTOT, 0) - COALESCE(P.VLRFRE, 0) - COALESCE(P.VLRDES, 0) AS TOTITE_DAV,
       CASE P.TIPPED WHEN 'O' THEN 'ORCAMENTO' WHEN 'S' THEN 'ORDEM DE SERVICO' WHEN 'P' THEN 'PRE-VENDA' END
           AS DES_TIPPED,
       FIL.RAZSOC, FIL.CGCFIL, '(' || COALESCE(FEND.CODDDD, '') || ') ' || COALESCE(FIL.NUMFON, '') AS FONFIL,
       (SELECT MAX(CFG.ENVIAR_ENTREGA) FROM KV_CFG CFG) AS ENVIAR_ENTREGA,
       (SELECT MAX(CFG.ENVIAR_ENTREGA) FROM KV_CFG CFG) AS CFG_ENVIAR_ENTREGA,
       EENT.ENDERE AS EENT_ENDERE, EENT.NUMERO AS EENT_NUMERO, EENT.BAIRRO AS EENT_BAIRRO, EENT.COMPLE AS EENT_COMPLE,
       EENT.NOMCID AS EENT_NOMCID, EENT.SIGEST AS EENT_SIGEST,
       TRIM(COALESCE(EENT.ENDERE, '') || ' ' || COALESCE(EENT.COMPLE, '') || ', ' || COALESCE(EENT.NUMERO, '')
            || ', ' || COALESCE(EENT.BAIRRO, '')) AS ENDERECO_ENTREGA,
       COALESCE(EENT.NOMCID, '') || ' - ' || COALESCE(EENT.SIGEST, '') AS CIDADE_ENTREGA,
       CASE WHEN P.VLRDES < 0 THEN P.VLRDES ELSE 0 END AS VLR_DESCONTO,
       CASE WHEN P.VLRDES > 0 THEN P.VLRDES ELSE 0 END AS VLR_ACRESCIMO,
       CASE WHEN P.VLRDES < 0 THEN (P.VLRTOT / NVLZ(COALESCE(P.VLRTOT, 0) - COALESCE(P.VLRFRE, 0) - P.VLRDES, 1) - 1)
            * 100 ELSE 0 END AS PER_DESCONTO,
       CASE WHEN P.VLRDES > 0 THEN (P.VLRTOT / NVLZ(COALESCE(P.VLRTOT, 0) - COALESCE(P.VLRFRE, 0) - P.VLRDES, 1) - 1)
            * 100 ELSE 0 END AS PER_ACRESCIMO,
       CASE P.APROVA WHEN 'A' THEN 'Aprovado' WHEN 'E' THEN 'Em Aberto' WHEN 'R' THEN 'Reprovado' END
           AS APROVACAO_DAV,
       CASE P.TIPENT WHEN '0' THEN 'Cliente Leva' WHEN '1' THEN 'Depósito Entrega' WHEN '5' THEN 'Entrega Futura'
                     WHEN '6' THEN 'Não entrega' END AS ENTREGA_DAV,
       CASE WHEN CLI.FLGTIP = 0 THEN 'CPF:' ELSE 'CNPJ:' END AS TIPO_DOC, CLI.NUMDOC AS CLI_NUMDOC
  FROM ()" +
           pedix_sql::Pedido() + R"() P
  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = P.CODFIL
  LEFT JOIN KV_CLI FCLI ON FCLI.FILCLI = P.CODFIL AND FCLI.CODCLI = '     0' AND FCLI.FLGTIP = 5
  LEFT JOIN KV_END FEND ON FEND.FILCLI = FCLI.FILCLI AND FEND.CODCLI = FCLI.CODCLI
  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = P.FILCLI AND CLI.CODCLI = P.CODCLI
  LEFT JOIN KV_END EENT ON EENT.FILCLI = P.FILCLI AND EENT.CODCLI = P.CODCLI AND EENT.FILEND = P.FILENT
                       AND EENT.NUMEND = P.NUMENT)";
}

// DISTINCT is needed because the path runs through the items: three DAV items sold on one invoice
// would otherwise list that invoice three times. The inner joins drop items that point to no sale
// item, so a DAV with nothing invoiced gives an empty result.
constexpr const char* kDocFis = R"(SELECT DISTINCT VEN.NUMNOT, VEN.CODSER, VEN.NUMECF,
       TRIM(VEN.NUMNOT) || '-' || TRIM(VEN.CODSER) || '-' || TRIM(VEN.NUMECF) AS DOCUMENTO
  FROM KV_IOR IOR
 INNER JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
 INNER JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED)";

// The marked goods items, described with the grade cell's external code; delivery type only when the configuration
// sends deliveries.
std::string Itens(const std::vector<int>& pItens) {
    // The item numbers are written into the text itself, because the length of an IN list changes
    // with the selection: {1, 3} becomes "1, 3".
    std::string lista;
    for (int n : pItens)
        lista += (lista.empty() ? "" : ", ") + std::to_string(n);
    // An empty selection becomes IN (NULL), which matches no row and keeps the statement valid. In
    // DESCRICAO_DAV a blank CODEXT is turned into NULL, which removes its leading blank with it: a
    // cancelled 'MESA' with CODEXT '12' and DESMAR 'X' reads 'Cancelado - MESA 12 X', and without
    // the code 'Cancelado - MESA X'. Rows are sorted by the status text, not by the FLGEST letter,
    // and by ORDITE within one status.
    return R"(SELECT I.*, GRA.CODEXT,
       TRIM(CASE WHEN I.FLGEST = 'C' THEN 'Cancelado - ' ELSE '' END || COALESCE(I.NOMPRO, '')
            || COALESCE(' ' || NULLIF(TRIM(GRA.CODEXT), ''), '') || ' ' || COALESCE(I.DESMAR, '')) AS DESCRICAO_DAV,
       CASE WHEN (SELECT MAX(CFG.ENVIAR_ENTREGA) FROM KV_CFG CFG) = 'T' THEN
            CASE I.TIPENT WHEN '6' THEN 'Apenas Orçamento' WHEN '0' THEN 'Cliente Leva' WHEN '4' THEN 'Em Outra Loja'
                 WHEN '1' THEN 'Entrega Direta' WHEN '5' THEN 'Entrega Futura' WHEN '2' THEN 'Loja Entrega'
                 WHEN '3' THEN 'Retira no Depósito' WHEN '7' THEN 'Venda sob Encomenda' END END AS DESTIPENT_DAV,
       CASE I.FLGEST WHEN 'C' THEN 'Cancelado' WHEN 'O' THEN 'Concluído' WHEN 'A' THEN 'Em aberto'
            WHEN 'T' THEN 'Em andamento' WHEN 'E' THEN 'Faturado/Vendido' WHEN 'R' THEN 'Reservado' END AS SITITE_DAV
  FROM ()" +
           pedix_sql::Itens(false) +
           ") I\n  LEFT JOIN KV_GRA GRA ON GRA.FILMAT = I.FILMAT AND GRA.CODMAT = I.CODMAT AND GRA.CODCOR = I.CODCOR"
           " AND GRA.CODTAM = I.CODTAM\n WHERE I.NUMITE IN (" +
           (lista.empty() ? "NULL" : lista) + ")\n ORDER BY SITITE_DAV, I.ORDITE";
}

// Only item rows with SERITE filled are taken. The LEFT JOIN keeps a line whose product is not
// found in TV_IPR; its DESCRICAO is then null.
constexpr const char* kServicos = R"(SELECT IOR.SERITE, IOR.NUMITE, IPR.DESMAT AS DESCRICAO, IOR.VLRCUS AS TOTAL
  FROM KV_IOR IOR
  LEFT JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                      AND IPR.CODTAM = IOR.CODTAM
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.SERITE IS NOT NULL
 ORDER BY IOR.NUMITE)";

// A null TIPVAL counts as 0, no warranty, and a value other than 0, 1 or 2 is read as years.
// TIPVAL 2 with VALIDA 6 gives the service's name followed by ' - 6 mês(es)'. Rows whose SOMTOT is
// not 'T' are left out.
constexpr const char* kServicosAdicionais = R"(SELECT SAV.*, SAD.DESSAD,
       SAD.DESSAD || ' - ' || CASE COALESCE(SAV.TIPVAL, 0) WHEN 0 THEN 'Sem Garantia'
            WHEN 1 THEN SAV.VALIDA || ' dia(s)' WHEN 2 THEN SAV.VALIDA || ' mês(es)'
            ELSE SAV.VALIDA || ' ano(s)' END AS VALIDADE
  FROM KV_SAV SAV
  LEFT JOIN TD_SAD SAD ON SAD.CODTAB = SAV.CODSAD
 WHERE SAV.FILPED = :CODFIL AND SAV.TIPPED = :TIPPED AND SAV.NUMPED = :NUMPED AND SAV.SOMTOT = 'T'
 ORDER BY SAV.NUMITE)";

// Reopens a query with fresh values. Values are bound as strings, so a statement that needs a
// typed parameter has to be opened by hand, as AbreImpressao does for the items.
void Abre(TDbDataSet& pQuery, const std::string& pSql,
          std::initializer_list<std::pair<const char*, std::string>> pParams) {
    pQuery.Close();
    // The text is replaced only when it differs, so printing another DAV with the same statement
    // just binds new values.
    if (pQuery.SQL().Text() != pSql)
        pQuery.SQL().SetText(pSql);
    // Binding has to follow the text, because the parameters belong to the statement that is set.
    for (const auto& [nome, valor] : pParams)
        pQuery.ParamByName(nome).SetAsString(valor);
    pQuery.Open();
}

} // namespace

namespace {

// Like the two contact queries below, this one is keyed by the customer found in the DAV header,
// not by the DAV itself.
constexpr const char* kIndicadores = "SELECT * FROM TV_IND_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI";
// relatives: the contacts whose relation is of class 'F'; the others are contacts
constexpr const char* kParentes = R"(SELECT CON.*, DCON.DESCON FROM KV_CON CON
  JOIN TD_CON DCON ON DCON.CODTAB = CON.CODREL
 WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI AND DCON.CLACON = 'F' ORDER BY CON.NUMCON)";
// The counterpart of kParentes. A contact without a known relation has a null CLACON, and a plain
// <> 'F' would drop it, since a comparison with null is not true; the LEFT JOIN and the COALESCE
// to a blank keep it in this list.
constexpr const char* kContatos = R"(SELECT CON.*, DCON.DESCON FROM KV_CON CON
  LEFT JOIN TD_CON DCON ON DCON.CODTAB = CON.CODREL
 WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI AND COALESCE(DCON.CLACON, ' ') <> 'F' ORDER BY CON.NUMCON)";
// the DAV's sellers, and its own seller when KV_VDD does not list it
constexpr const char* kVendedores = R"(SELECT VDD.FILUSU, VDD.CODUSU, USU.APEUSU, USU.NOMUSU, VDD.PERCOM
  FROM KV_VDD VDD
  JOIN KV_USU USU ON USU.FILUSU = VDD.FILUSU AND USU.CODUSU = VDD.CODUSU
 WHERE VDD.FILPED = :CODFIL AND VDD.TIPPED = :TIPPED AND VDD.NUMPED = :NUMPED
UNION ALL
SELECT ORC.FILVEN, ORC.CODVEN, USU.APEUSU, USU.NOMUSU, CAST(NULL AS NUMERIC(15,4))
  FROM KV_ORC ORC
  JOIN KV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED
   AND NOT EXISTS (SELECT 1 FROM KV_VDD VDD WHERE VDD.FILPED = ORC.CODFIL AND VDD.TIPPED = ORC.TIPPED
                      AND VDD.NUMPED = ORC.NUMPED AND VDD.FILUSU = ORC.FILVEN AND VDD.CODUSU = ORC.CODVEN))";

} // namespace

// Opens the datasets of one DAV. The order matters: qrPedido comes first because the item query
// and the customer queries read their parameters from its current row. pItens restricts only the
// goods items; the services and additional services are listed whatever was marked.
void TdmHistoricoOrcamento::AbreImpressao(const std::string& pFilial, const std::string& pTipo,
                                          const std::string& pNumero, const std::vector<int>& pItens) {
    Abre(qrPedido, Pedido(), {{"CODFIL", pFilial}, {"TIPPED", pTipo}, {"NUMPED", pNumero}});
    Abre(qrDocFis, kDocFis, {{"CODFIL", pFilial}, {"TIPPED", pTipo}, {"NUMPED", pNumero}});
    // the price table code is a number for the item statement's functions
    qrdyn_Item.Close();
    // The text is set on every call here, because the marked item numbers are part of it.
    qrdyn_Item.SQL().SetText(Itens(pItens));
    // The first element names its pair type so that the loop can deduce the type of the others.
    // The branch is bound twice, as CODFIL and as DCODFIL, and UFCLIENTE is the state of the
    // delivery address, not of the branch.
    for (const auto& [nome, valor] : {std::pair<const char*, std::string>{"CODFIL", pFilial},
                                      {"TIPPED", pTipo},
                                      {"NUMPED", pNumero},
                                      {"FILPRE", qrPedido.FieldByName("FILPRE").AsString()},
                                      {"DCODFIL", pFilial},
                                      {"UFCLIENTE", qrPedido.FieldByName("EENT_SIGEST").AsString()}})
        qrdyn_Item.ParamByName(nome).SetAsString(valor);
    qrdyn_Item.ParamByName("CODPRE").SetAsInteger(qrPedido.FieldByName("CODPRE").AsInteger());
    qrdyn_Item.Open();
    // The constant false condition gives a dataset without rows that still has its five columns,
    // and the CASTs fix their types, so that whatever is bound to these fields finds them.
    Abre(qr_Sug,
         "SELECT CAST(NULL AS VARCHAR(60)) AS DESPGT, CAST(NULL AS TIMESTAMP) AS DATPRI, CAST(NULL AS NUMERIC(15,4))"
         " AS SINAL, CAST(NULL AS INTEGER) AS QTDPAR, CAST(NULL AS NUMERIC(15,4)) AS VLRPAR WHERE 1 = 0",
         {});
    // 5. by the customer, then by the DAV
    const std::string filCli = qrPedido.FieldByName("FILCLI").AsString();
    // Both key parts are copied out of the header once, and the three customer datasets below
    // share them.
    const std::string codCli = qrPedido.FieldByName("CODCLI").AsString();
    Abre(qr_IndCli, kIndicadores, {{"FILCLI", filCli}, {"CODCLI", codCli}});
    Abre(qr_Parentes, kParentes, {{"FILCLI", filCli}, {"CODCLI", codCli}});
    Abre(qr_Contatos, kContatos, {{"FILCLI", filCli}, {"CODCLI", codCli}});
    // The task statement names its branch parameter FILPED where the neighbouring ones use CODFIL;
    // the value is the same pFilial.
    Abre(qr_Tarefas, pedix_sql::Tarefas(), {{"FILPED", pFilial}, {"TIPPED", pTipo}, {"NUMPED", pNumero}});
    Abre(qr_Servicos, kServicos, {{"CODFIL", pFilial}, {"TIPPED", pTipo}, {"NUMPED", pNumero}});
    Abre(qr_SrvAdicionais, kServicosAdicionais, {{"CODFIL", pFilial}, {"TIPPED", pTipo}, {"NUMPED", pNumero}});
    // The DAV's own seller is added by the second half of the union only when KV_VDD lacks that
    // seller, so the person is not shown twice; PERCOM is null on that added row.
    Abre(qr_MultVendedor, kVendedores, {{"CODFIL", pFilial}, {"TIPPED", pTipo}, {"NUMPED", pNumero}});
}
