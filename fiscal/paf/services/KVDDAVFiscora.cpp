/*
 * Builds the three queries behind the DAV print and ties them to its report template. The
 * constructor sets the SQL texts and registers the queries with the report, once per object.
 * Prepara then points them at a connection and one DAV, leaving them closed, and Fecha closes them
 * after use. The three texts end in the same key condition, so one set of parameters serves them
 * all.
 */
#include "fiscal/paf/services/KVDDAVFiscora.h"

#include "platform/report/ReportTemplate.h"

#include <array>
#include <string_view>

namespace {

// One code with its text. Both views point at string literals, which live as long as the program.
struct TTipoEntrega {
    std::string_view Codigo;
    std::string_view Descricao;
};

// The delivery kinds of an item as the print names them.
constexpr std::array<TTipoEntrega, 8> kTiposEntrega{{{"0", "Cliente Leva"},
                                                     {"1", "Entrega Direta"},
                                                     {"2", "Loja Entrega"},
                                                     {"3", "Retira no Depósito"},
                                                     {"4", "Em Outra Loja"},
                                                     {"5", "Entrega Futura"},
                                                     {"6", "Apenas Orçamento"},
                                                     {"7", "Venda sob Encomenda"}}};

// Turns the table into one SQL expression that carries its own END: CASE IOR.TIPENT WHEN '0' THEN
// 'Cliente Leva' and so on. A code that is not in the table gives NULL. The texts go between
// single quotes as they stand, so an entry must not contain an apostrophe.
std::string CasoTipoEntrega() {
    std::string sql = "CASE IOR.TIPENT";
    for (const TTipoEntrega& t : kTiposEntrega)
        sql += " WHEN '" + std::string(t.Codigo) + "' THEN '" + std::string(t.Descricao) + "'";
    return sql + " END";
}

// The parameter names here are the ones Prepara fills; renaming one means changing both places.
// The leading blank separates the condition from the text before it.
const char* const kChave = " WHERE %s.CODFIL = :CODFIL AND %s.TIPPED = :TIPPED AND %s.NUMPED = :NUMPED";

// Puts the alias in front of each key column: Chave("ORC") begins with WHERE ORC.CODFIL = :CODFIL.
// The search starts from the beginning on each pass until no mark is left, so the alias itself
// must not contain the mark.
std::string Chave(const std::string& pAlias) {
    std::string s = kChave;
    for (size_t p; (p = s.find("%s")) != std::string::npos;)
        s.replace(p, 2, pAlias);
    return s;
}

} // namespace

TdmDAVFiscora::TdmDAVFiscora() {
    qrCabecalho.SQL().SetText(SqlCabecalho());
    qrItens.SQL().SetText(SqlItens());
    qrDocumentos.SQL().SetText(SqlDocumentos());
    rpDAV.SetTemplate(ParseReportTemplate(ModeloImprimeDAV(), "ImprimeDAV.rtm"));
    // These names must match the pipelines the template refers to. The queries are declared before
    // the report in the class, so the report is destroyed first.
    rpDAV.AddQuery("CABECALHO", qrCabecalho);
    rpDAV.AddQuery("ITENS", qrItens);
    rpDAV.AddQuery("DOCUMENTOS", qrDocumentos);
}

void TdmDAVFiscora::Prepara(TDbConnection* pConexao, const std::string& pFilial, const std::string& pTipo,
                            const std::string& pNumero) {
    // Each query is closed before its connection and key change, so no rows of the previous DAV
    // stay open under the new key.
    for (TDbQuery* q : {&qrCabecalho, &qrItens, &qrDocumentos}) {
        q->Close();
        q->SetConnection(pConexao);
        q->ParamByName("CODFIL").SetAsString(pFilial);
        q->ParamByName("TIPPED").SetAsString(pTipo);
        q->ParamByName("NUMPED").SetAsString(pNumero);
    }
}

void TdmDAVFiscora::Fecha() noexcept {
    qrDocumentos.Close();
    qrItens.Close();
    qrCabecalho.Close();
}

// One header row per DAV, with its customer, plan, seller and billing address. TAXDES is the
// discount as a percentage. With a total of 1100, freight of 50 and a discount of 50, the net is
// 1000; 180 of promoted items and 2 percent of first-instalment interest, which is 20, leave 800,
// so TAXDES is 50 * 100 / 800 = 6.25.
std::string TdmDAVFiscora::SqlCabecalho() {
    // The discount as a share of what the DAV sells, net of freight, promoted items and the first-instalment
    // interest of a plan that charges it on the first instalment.
    const std::string liquido = "(ORC.VLRTOT - COALESCE(ORC.VLRFRE, 0) - ORC.VLRDES)";
    // Interest counts only when the plan has JURTOT = 0 and a PRIIDE that gives a product other
    // than zero; otherwise it takes nothing from the base.
    const std::string juros = "CASE WHEN PLA.JURTOT = 0 AND " + liquido + " * PLA.PRIIDE <> 0 THEN " + liquido +
                              " * PLA.PRIIDE / 100 ELSE 0 END";
    // Customer, plan and seller are inner joins, so a DAV lacking one of them gives no header. The
    // billing address and its city are left joins and may come back NULL. The second name is
    // wrapped in COALESCE because a NULL there could blank the whole name.
    return "SELECT CASE ORC.TIPPED WHEN 'O' THEN 'ORCAMENTO' WHEN 'S' THEN 'ORDEM DE SERVICO'"
           " WHEN 'P' THEN 'PRE-VENDA' END AS DES_TIPPED,\n"
           "       CASE ORC.TIPPED WHEN 'O' THEN 'DAV: ' WHEN 'S' THEN 'DAV-OS: ' END AS DES_DAV,\n"
           "       ORC.NUMPED, ORC.VLRTOT, ORC.DATPRI, ORC.SINAL, ORC.VLRDES, ORC.QTDPAR, ORC.VLRPAR,\n"
           "       PLA.DESPGT AS PLA_DESPGT,\n"
           "       SUBSTR(TRIM(CLI.NOMCLI) || ' ' || COALESCE(TRIM(CLI.ULTNOM), ''), 1, 254) AS NOME_COMPLETO,\n"
           "       CASE WHEN CLI.FLGTIP = 0 THEN 'CPF:' ELSE 'CNPJ:' END AS DOCUMENTO, CLI.NUMDOC,\n"
           "       ECOB.ENDERE AS ECOB_ENDERE, ECOB.NUMERO AS ECOB_NUMERO, MUN.NOMCID AS ECOB_NOMCID,\n"
           "       ECOB.SIGEST AS ECOB_SIGEST, VEND.NOMUSU AS VEND_NOMUSU, Rtf2Txt(ORC.OBSORC) AS OBSORC,\n"
           "       ORC.VLRDES * 100 / NVLZ(" +
           liquido +
           "\n"
           "           - (SELECT COALESCE(SUM(PRM.VLRCUS), 0) FROM KV_IOR PRM WHERE PRM.CODFIL = ORC.CODFIL\n"
           "                 AND PRM.TIPPED = ORC.TIPPED AND PRM.NUMPED = ORC.NUMPED AND PRM.PROMOC <> 'N')\n"
           "           - " +
           juros +
           ", 1) AS TAXDES\n"
           "  FROM KV_ORC ORC\n"
           " INNER JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI\n"
           " INNER JOIN KV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT\n"
           " INNER JOIN KV_USU VEND ON VEND.FILUSU = ORC.FILVEN AND VEND.CODUSU = ORC.CODVEN\n"
           "  LEFT JOIN KV_END ECOB ON ECOB.FILCLI = CLI.FILCLI AND ECOB.CODCLI = CLI.CODCLI\n"
           "       AND ECOB.FILEND = ORC.FILCOB AND ECOB.NUMEND = ORC.NUMCOB\n"
           "  LEFT JOIN KV_MUN MUN ON MUN.CODIGO = ECOB.CODCID\n" +
           Chave("ORC");
}

// One row per item in print order. Cancelled items stay in the list, marked by a prefix on the
// name. TOTAL_ITEM is the sum over the DAV's items and is repeated in each row. The delivery text
// is NULL unless the configuration switches it on, and the equipment is optional.
std::string TdmDAVFiscora::SqlItens() {
    return "SELECT IOR.ORDITE, EQP.NUMSER, EQP.NUMSER AS SEREQP, IPR.REFPRO, IPR.DESMAT, IOR.QTDITE,\n"
           "       IPR.MEDUNI AS UNIMED, IOR.VLRITE, IOR.VLRCUS,\n"
           "       (SELECT SUM(TOT.VLRCUS) FROM KV_IOR TOT WHERE TOT.CODFIL = IOR.CODFIL AND TOT.TIPPED = IOR.TIPPED\n"
           "           AND TOT.NUMPED = IOR.NUMPED) AS TOTAL_ITEM,\n"
           "       SUBSTR(CASE WHEN IOR.FLGEST = 'C' THEN 'Cancelado - ' ELSE '' END || COALESCE(IPR.NOMPRO, '')\n"
           "           || ' ' || COALESCE(IPR.MARCA, ''), 1, 254) AS NOMPRO,\n"
           "       CASE WHEN (SELECT MAX(CFG.ENVIAR_ENTREGA) FROM KV_CFG CFG) = 'T' THEN " +
           CasoTipoEntrega() +
           " END AS DESTIPENT\n"
           "  FROM KV_IOR IOR\n"
           " INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT\n"
           "       AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM\n"
           "  LEFT JOIN KV_EQP EQP ON EQP.CODFIL = IOR.FILEQP AND EQP.SEQUEN = IOR.SEQEQP\n" +
           Chave("IOR") + "\n ORDER BY IOR.ORDITE, IOR.NUMITE";
}

// Goes from the DAV's items through the sale items to the sales. The inner joins leave out items
// that have no sale yet, and DISTINCT lists a sale once even when it covers several items. With
// DISTINCT, the sort columns have to be among the selected ones.
std::string TdmDAVFiscora::SqlDocumentos() {
    return "SELECT DISTINCT VEN.NUMNOT, VEN.CODSER, VEN.NUMECF\n"
           "  FROM KV_IOR IOR\n"
           " INNER JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE\n"
           " INNER JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n" +
           Chave("IOR") + "\n ORDER BY VEN.NUMNOT, VEN.CODSER, VEN.NUMECF";
}
