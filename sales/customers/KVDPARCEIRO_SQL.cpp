// The statements of the customer data module's queries.
#include "sales/customers/KVDPARCEIRO.h"

#include "platform/rtl/StrUtils.h"

namespace {

// The leading blank lets it be joined straight to a table name, and " ORDER BY ..." or " AND ..."
// can follow it. Its columns carry no alias, so it serves statements on a single table; the joins
// write the condition out with their own alias.
const std::string kDoCliente = " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI";

// The relationship kind's text and class, as the contacts and the kinds list show them.
const std::string kClassificacao = "CASE T.CLACON WHEN 'P' THEN 'Rerefência Pessoal' WHEN 'F' THEN "
                                   "'Referência Familiar' WHEN 'D' THEN 'Dependentes' ELSE 'Outros ' END";

// FILCLI, CODCLI, the address's branch and number padded: 20 characters.
std::string CodigoEndereco(const std::string& a, const std::string& pFilial, const std::string& pNumero) {
    // a is the alias with its dot, while pFilial and pNumero come complete with theirs. Fixed
    // widths keep the parts apart without a separator: branch '1', customer '42', address branch
    // '1' and number 2 give "001", "    42", "001" and "    2". A null address branch or number
    // becomes a blank before the padding, since LPAD of null is null.
    return "LPAD(" + a + "FILCLI, 3, '0') || LPAD(" + a + "CODCLI, 6, ' ') || LPAD(NVL(" + pFilial +
           ", ' '), 3, '0') || LPAD(NVL(TO_CHAR(" + pNumero + "), ' '), 5, ' ')";
}

// The customer row: the columns its update object writes, VALOR1 and ESTRAN as computed, and the read-only ones.
std::string SqlClientes() {
    // The select list follows the insert list of the update object, so a column added there is
    // read here without a second edit. Each piece ends in ", ", which the fixed columns appended
    // after the loop rely on.
    std::string colunas;
    // front() needs at least one entry, and the first must be the one for KV_CLI, since its names
    // are prefixed with that table's alias.
    for (const std::string& c : SplitString(TabelaAtualizacoesParceiro().front().Insere, ",")) {
        // The split leaves any blanks beside a comma in the name. They have to go before the
        // comparisons below, or " VALOR1" would be taken for a plain column.
        const std::string nome = Trim(c);
        // With EDICRE = 'T' the stored VALOR1 is returned; any other value, null included, falls
        // to the ELSE and asks CreditScore_Pontos. Both computed columns keep the column's name as
        // alias, so the fields still match the names in the insert list.
        if (nome == "VALOR1")
            colunas += "CASE WHEN CLI.EDICRE = 'T' THEN CLI.VALOR1 ELSE CreditScore_Pontos(CLI.FILCLI, CLI.CODCLI, "
                       "'LIMITE') END AS VALOR1, ";
        else if (nome == "ESTRAN")
            colunas += "NVL(CLI.ESTRAN, 'F') AS ESTRAN, ";
        else
            colunas += "CLI." + nome + ", ";
    }
    // A TOTPAR of null or 0 gives MEDATR 0 instead of a division by zero; TOTATR 30 over TOTPAR 4
    // gives 7.5. DATA_CREDITO is the later of DATCRE and ULTCOM, or the one that is set when the
    // other is null. OLDESTCIV repeats ESTCIV under a second name, so the value as read stays at
    // hand when ESTCIV is edited.
    return "SELECT " + colunas +
           "CLI.TOTPAR, CLI.TOTATR, CLI.MAIATR, CLI.DATCRE, CLI.VENBON, CLI.ESTCIV AS OLDESTCIV, "
           "NVL(CLI.FILVEN, '') || NVL(CLI.CODVEN, '') AS CHAVE_VEN, NVL(CLI.FILPLA, '') || NVL(CLI.CODPLA, '') AS "
           "CHAVE_PLA, CASE WHEN CLI.ULTCOM IS NULL THEN '  /  /  ' ELSE TO_CHAR(CLI.ULTCOM, 'DD/MM/YYYY') END AS "
           "ULTCOMFORMAT, CASE WHEN NVL(CLI.TOTPAR, 0) = 0 THEN 0 ELSE NVL(CLI.TOTATR, 0) / CLI.TOTPAR END AS MEDATR, "
           "CASE WHEN CLI.ULTCOM IS NULL THEN CLI.DATCRE WHEN CLI.DATCRE IS NULL THEN CLI.ULTCOM WHEN CLI.DATCRE > "
           "CLI.ULTCOM THEN CLI.DATCRE ELSE CLI.ULTCOM END AS DATA_CREDITO, " +
           CodigoEndereco("CLI.", "CLI.FILEND", "CLI.NUMEND") + " AS CODENDERECO FROM KV_CLI CLI" +
           " WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI";
}

// Builds its list like SqlClientes, from an insert list plus read-only columns, but returns all
// the addresses of the customer, sorted by the description of their type.
std::string SqlEnderecos() {
    std::string colunas;
    // Position 2 ties this to the order of the entries in TabelaAtualizacoesParceiro(): the third
    // must be the one for KV_END. An entry put in before it would make the loop prefix another
    // table's columns with E.
    for (const std::string& c : SplitString(TabelaAtualizacoesParceiro()[2].Insere, ",")) {
        std::string nome = Trim(c);
        // An item may have the form column=something, and only the part before the sign is a
        // column of KV_END: "A=B" becomes "A". Without a sign find returns npos and substr keeps
        // the whole name.
        nome = nome.substr(0, nome.find('='));
        // The address's branch reaches the dataset as CODFIL, the alias that EnderecoLim and
        // qrLEndPref use as well; code reading this field must ask for CODFIL, not FILEND.
        colunas += nome == "FILEND" ? "E.FILEND AS CODFIL, " : "E." + nome + ", ";
    }
    // The LEFT JOIN keeps an address whose TIPEND has no row in TD_END. MIN holds the KV_LOG
    // subquery to one value when several rows share the code, as a subquery in a select list may
    // not return more. ENDCOMPLETO is for display: 'Casa', 'Rua A', 10 and 'Recife' give "Casa:
    // Rua A,10 - Recife". With DISTINCT the ORDER BY column has to be selected too, as D.DESEND
    // is.
    return "SELECT DISTINCT " + colunas +
           "D.DESEND, D.USOEND, D.DUPEND, 'F' AS NOVO, (SELECT MIN(L.TIPLOG) FROM KV_LOG L WHERE L.CODCEP = "
           "E.CODCEP || E.CODLOG) AS TIPLOG, D.DESEND || ':  ' || E.ENDERE || ',' || E.NUMERO || ' - ' || E.NOMCID AS "
           "ENDCOMPLETO, " +
           CodigoEndereco("E.", "E.FILEND", "E.NUMEND") +
           " AS CODENDERECO FROM KV_END E LEFT JOIN TD_END D ON D.CODTAB = E.TIPEND"
           " WHERE E.FILCLI = :FILCLI AND E.CODCLI = :CODCLI ORDER BY D.DESEND";
}

// pAplica goes into the IN list as SQL text, not as a parameter, so it has to be a non-empty,
// comma-separated list of codes fixed in the program, such as the "0, 1" of qrPlanoVenda.
std::string SqlPlanos(const char* pAplica) {
    // A null SIGNAT counts as 0 and keeps the plan; a negative one, which qr_pgt shows as
    // 'Desativo', drops it. A null PROPOR passes like 'F', but RENEGO has no such test, so a null
    // there leaves the plan out. CHAVE joins the two-part key in one field, in the form of
    // CHAVE_PLA in SqlClientes.
    return std::string("SELECT APEPGT, DESPGT, FILPGT, CODPGT, FILPGT || CODPGT AS CHAVE FROM KV_PLA"
                       " WHERE NVL(SIGNAT, 0) >= 0 AND APLICA IN (") +
           pAplica + ") AND (PROPOR IS NULL OR PROPOR = 'F') AND RENEGO = 'F' ORDER BY APEPGT, FILPGT, CODPGT";
}

// Municipios and qr_IBG both return this as NOMCID_SEM_ACENTO, so that names from the two tables
// come in one form. The cut must stay the same for both: a name of 40 letters is compared by its
// first 35 on either side.
std::string SemAcento(const char* pColuna) {
    return std::string("SUBSTR(UPPER(TiraAcento(") + pColuna + ")), 1, 35)";
}

} // namespace

// Gives the datasets their names and statements; nothing is opened or bound here. The code that
// opens a dataset must set the parameters named in its text, and these are not uniform:
// qrEstrangeiro takes :PFILCLI and :PCODCLI, Rel takes :FILPAR, :CODPAR and :TIPPAR, and
// QryApagaLimite and QrApagaItem take names with OLD_.
void TdmParceiro::MontaConsultas() {
    // Clearing comes first, so that a dataset without a row in the table below ends up nameless
    // instead of keeping an earlier name.
    for (TDataSet* d : DataSets())
        d->Name.clear();
    // DataSet points to a member of the module and owns nothing; Sql holds its own copy, since
    // several statements are put together from temporaries.
    struct TConsulta {
        TDbDataSet* DataSet;
        const char* Nome;
        std::string Sql;
    };
    // Shared by qr_cbp and qr_end, which must both use the aliases D for TD_END and E for KV_END.
    // 'Casa', 'Recife' and 'PE' give "Casa/Recife - PE".
    const std::string endereco = "D.DESEND || '/' || E.NOMCID || ' - ' || E.SIGEST";
    // SPC splits each span of months in two: 30 gives 2 years by TRUNC(30 / 12) and 6 months by
    // MOD(30, 12). Municipios takes, among the ranges that contain :CEP, the smallest end: for
    // 150, the ranges 100 to 199 and 100 to 999 give 199. qrAR's fixed row comes first because its
    // TIPO 0 sorts before 1. Inner joins, as in qrdxc, drop a row whose partner is missing.
    // qrDin_Pontos and qrDin_Funcoes are left without text and need a statement before they are
    // opened.
    const std::vector<TConsulta> consultas = {
        {&Clientes, "Clientes", SqlClientes()},
        {&SPC, "SPC",
         "SELECT S.*, TRUNC(S.ATUMES / 12) AS ANOTRA, MOD(S.ATUMES, 12) AS MESTRA, TRUNC(S.MORMES / 12) AS ANOMOR, "
         "MOD(S.MORMES, 12) AS MESMOR, TRUNC(S.CASMES / 12) AS ANOCAS, MOD(S.CASMES, 12) AS MESCAS, "
         "TRUNC(S.ANTMES / 12) AS ANOANT, MOD(S.ANTMES, 12) AS MESANT FROM KV_SPC S WHERE S.FILCLI = :FILCLI AND "
         "S.CODCLI = :CODCLI"},
        {&Enderecos, "Enderecos", SqlEnderecos()},
        {&Parentes, "Parentes",
         "SELECT C.*, CASE WHEN T.CONATI = 'F' THEN T.DESCON || ' --> DESATIVADO' ELSE T.DESCON END AS "
         "GRAU, " +
             kClassificacao +
             " AS CLASSIFICACAO FROM KV_CON C LEFT JOIN TD_CON T ON T.CODTAB = C.CODREL"
             " WHERE C.FILCLI = :FILCLI AND C.CODCLI = :CODCLI ORDER BY C.CONTAT"},
        {&Veiculo, "Veiculo", "SELECT V.*, V.PLACAS AS OLD_PLACAS FROM KV_VEI V" + kDoCliente + " ORDER BY PLACAS"},
        {&qrlim, "qrlim",
         "SELECT L.*, COB.DESCOB, CCC.DESCCC, PLA.APEPGT, CASE WHEN E.SIGNAT < 0 THEN D.DESEND || ' --> Desativado' "
         "ELSE D.DESEND END AS DESEND, E.TIPEND, 'N' AS EDITAR FROM KV_LIM L"
         " INNER JOIN TD_COB COB ON COB.CODTAB = L.CODCOB AND COB.TIPCOB = L.TIPCOB"
         " INNER JOIN KV_END E ON E.FILCLI = L.FILCLI AND E.CODCLI = L.CODCLI AND E.FILEND = L.FILCOB AND E.NUMEND = "
         "L.ENDCOB INNER JOIN TD_CCC CCC ON CCC.CODTAB = L.TIPCCC"
         " INNER JOIN KV_PLA PLA ON PLA.FILPGT = L.FILPGT AND PLA.CODPGT = L.CODPGT"
         " LEFT JOIN TD_END D ON D.CODTAB = E.TIPEND WHERE L.FILCLI = :FILCLI AND L.CODCLI = :CODCLI ORDER BY "
         "L.TIPCCC"},
        {&qr_limxfil, "qr_limxfil",
         "SELECT X.CODFIL, X.CODFIL AS CODFIL2, X.SEQUEN, X.FILCLI, X.CODCLI, X.TIPCCC, X.CODCOB, X.CODFIL AS "
         "FILIALCONSULTA FROM KV_LIMXFIL X INNER JOIN KV_LIM L ON L.FILCLI = X.FILCLI AND L.CODCLI = X.CODCLI AND "
         "L.TIPCCC = X.TIPCCC WHERE X.FILCLI = :FILCLI AND X.CODCLI = :CODCLI"},
        {&qrdxc, "qrdxc",
         "SELECT X.*, C.DESCCC FROM KV_DXC X INNER JOIN TD_CCC C ON C.CODTAB = X.CODCCC"
         " WHERE X.FILCLI = :FILCLI AND X.CODCLI = :CODCLI"},
        {&qrdoe, "qrdoe",
         "SELECT X.*, C.DESCID FROM KV_DOE X INNER JOIN KV_CID C ON C.CODCID = X.CODCID"
         " WHERE X.FILCLI = :FILCLI AND X.CODCLI = :CODCLI"},
        {&qrdru, "qrdru",
         "SELECT X.*, D.DESDRO FROM KV_DRU X INNER JOIN TV_DRO D ON D.CODDRO = X.CODDRO"
         " WHERE X.FILCLI = :FILCLI AND X.CODCLI = :CODCLI"},
        {&qrBonus, "qrBonus", "SELECT * FROM KV_BONXCLI" + kDoCliente},
        {&qrDesCon, "qrDesCon",
         "SELECT X.*, P.DESMAT, G.REFPRO, PL.APEPGT, X.FILPGT AS OLD_FILPGT, X.CODPGT AS OLD_CODPGT, PL.APEPGT AS "
         "OLD_APEPGT FROM KV_DESXCLI X LEFT JOIN KV_PRO P ON P.FILMAT = X.FILMAT AND P.CODMAT = X.CODMAT"
         " LEFT JOIN KV_GRA G ON G.FILMAT = X.FILMAT AND G.CODMAT = X.CODMAT AND G.CODTAM = X.CODTAM AND G.CODCOR = "
         "X.CODCOR LEFT JOIN KV_PLA PL ON PL.FILPGT = X.FILPGT AND PL.CODPGT = X.CODPGT"
         " WHERE X.FILCLI = :FILCLI AND X.CODCLI = :CODCLI"},
        {&qrEndPref, "qrEndPref",
         "SELECT P.*, D.DESEND FROM KV_ENP P INNER JOIN KV_END E ON E.FILCLI = P.FILCLI AND E.CODCLI = P.CODCLI AND "
         "E.NUMEND = P.NUMEND AND E.FILEND = P.FILEND INNER JOIN TD_END D ON D.CODTAB = E.TIPEND"
         " WHERE P.FILCLI = :FILCLI AND P.CODCLI = :CODCLI"},
        {&qr_clixfil, "qr_clixfil",
         "SELECT FILCLI, CODCLI, CODFIL, MEUCOD, ENDFTP, USUFTP, SENFTP, MASNOT, MASPED, MASRET FROM "
         "KV_CLIXFIL" +
             kDoCliente},
        {&qr_cbp, "qr_cbp",
         "SELECT B.*, " + endereco +
             " AS DESEND, SUBSTR(B.FILEND || TO_CHAR(B.NUMEND), 1, 10) AS CHVEND FROM KV_CBP B"
             " INNER JOIN KV_END E ON E.FILCLI = B.FILCLI AND E.CODCLI = B.CODCLI AND E.FILEND = B.FILEND AND E.NUMEND "
             "= B.NUMEND INNER JOIN TD_END D ON D.CODTAB = E.TIPEND WHERE B.FILCLI = :FILCLI AND B.CODCLI = :CODCLI"},
        {&qr_RFC, "qr_RFC",
         "SELECT FILCLI, CODCLI, NUMRFC, NOMRFC, ENDERE, DDDFON, NUMFON, E_MAIL, OBSERV, DATINC, ATU_EM "
         "FROM KV_RFC" +
             kDoCliente + " ORDER BY NUMRFC"},
        {&Rel, "Rel", "SELECT * FROM KV_REL WHERE FILPAR = :FILPAR AND CODPAR = :CODPAR AND TIPPAR = :TIPPAR"},
        {&ClienteTP, "ClienteTP", "SELECT * FROM TP_CLI" + kDoCliente},
        {&EnderecoTP, "EnderecoTP", "SELECT * FROM TP_END" + kDoCliente},
        {&qr_hre, "qr_hre",
         "SELECT CODFIL, SEQUEN, FILCLI, CODCLI, FILEND, NUMEND, DIASEM, HORINI, HORFIM FROM KV_HRE"
         " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND FILEND = :FILEND AND NUMEND = :NUMEND"},
        {&EnderecoLim, "EnderecoLim",
         "SELECT E.FILCLI, E.CODCLI, E.FILEND AS CODFIL, E.NUMEND, D.DESEND FROM KV_END E LEFT JOIN TD_END D ON "
         "D.CODTAB = E.TIPEND WHERE E.CODCLI IS NULL"},
        {&qrDinVei, "qrDinVei", "SELECT * FROM KV_VEI"},

        {&Municipios, "Municipios",
         "SELECT M.*, " + SemAcento("M.NOMCID") +
             " AS NOMCID_SEM_ACENTO FROM KV_MUN M WHERE M.CODCEP = (SELECT MIN(X.CODCEP) FROM KV_MUN X"
             " WHERE X.CEPINI <= :CEP AND X.CODCEP >= :CEP)"},
        {&Planos, "Planos", SqlPlanos("0, 2, 4")},
        {&qrPlanoVenda, "qrPlanoVenda", SqlPlanos("0, 1")},
        {&qr_pgt, "qr_pgt",
         "SELECT FILPGT, CODPGT, APEPGT, DESPGT, CASE WHEN SIGNAT < 0 THEN 'Desativo' ELSE 'Ativo' END AS STATUS "
         "FROM KV_PLA ORDER BY APEPGT"},
        {&TabParCli, "TabParCli",
         "SELECT T.CODTAB, CASE WHEN T.CONATI = 'F' THEN NVL(T.DESCON, ' ') || ' --> DESATIVADO' ELSE "
         "T.DESCON END AS GRAU, " +
             kClassificacao + " AS CLASSIFICACAO, T.TIPCON, T.DESCON FROM TD_CON T ORDER BY GRAU"},
        {&Vendedor, "Vendedor",
         "SELECT APEUSU, NOMUSU, FILUSU, CODUSU, FILUSU || CODUSU AS CHAVE FROM KV_USU ORDER BY APEUSU"},
        {&Cfg, "Cfg",
         "SELECT CLICODEXT, VALIDA_NUMDOC, CATEG1, CATEG2, CATEG3, DATA1, DATA2, DATA3, CLI_CODSEX, CLI_ESTCIV, "
         "CLI_CATEG1, CLI_CATEG2, CLI_CATEG3, CLI_DATNAS, CLI_DOCCON, CLI_NASCON, CLI_CONJUG, CLI_INSEST, CLI_NUMFON, "
         "CLI_ENDERE, CLI_CODCEP, CLI_CALL_C, VC_FILCLI, VC_CODCLI, CREDIT_SCORE, UNE_NOME_SOBRENOME, "
         "CLIENTE_POR_DOC, USADOC, CLI_NOMCID, CLI_BAIRRO, CLI_REGIAO, LIMCREDITO_SOMALIM, CLASS1, CLASS2, CLASS3, "
         "CLASS4, IMP_CF_NF, CLI_CONTAT, LIMDIA FROM KV_CFG"},
        {&Portador, "Portador", "SELECT * FROM TD_COB WHERE COBATI = 'T' AND TIPCOB IN ('P', 'B') ORDER BY DESCOB"},
        {&qrCOB, "qrCOB", "SELECT * FROM TD_COB WHERE COBATI = 'T' AND TIPCOB IN ('P', 'B')"},
        {&Categ1, "Categ1", "SELECT * FROM TD_CT1 WHERE CT1ATI = 'T' ORDER BY NOMCT1"},
        {&Categ2, "Categ2", "SELECT * FROM TD_CT2 WHERE CT2ATI = 'T' ORDER BY NOMCT2"},
        {&Categ3, "Categ3", "SELECT * FROM TD_CT3 WHERE CT3ATI = 'T' ORDER BY NOMCT3"},
        {&Regiao, "Regiao", "SELECT * FROM TD_REG WHERE REGATI = 'T' ORDER BY REGIAO"},
        {&Usuario, "Usuario", "SELECT * FROM KV_USU" + kDoCliente},
        {&Parceiros, "Parceiros", "SELECT NOMCLI, FLGTIP FROM TV_PAR" + kDoCliente},
        {&qrIndica, "qrIndica", "SELECT NOMCLI, FLGTIP FROM TV_PAR" + kDoCliente},
        {&qrFiador, "qrFiador", "SELECT NOMCLI, FLGTIP FROM TV_PAR" + kDoCliente},
        {&qrdccc, "qrdccc", "SELECT CODTAB, DESCCC FROM TD_CCC"},
        {&qrccc, "qrccc", "SELECT * FROM KV_CCC" + kDoCliente + " AND TIPCCC = :TIPCCC"},
        {&qrfxc, "qrfxc",
         "SELECT C.DESCCC, F.ULTFAT FROM KV_FXC F INNER JOIN TD_CCC C ON C.CODTAB = F.CODCCC"
         " WHERE F.FILCLI = :FILCLI AND F.CODCLI = :CODCLI"},
        {&qrcid, "qrcid", "SELECT * FROM KV_CID"},
        {&qrdro, "qrdro", "SELECT * FROM KV_DRO"},
        {&Fidelizacao, "Fidelizacao",
         "SELECT F.CODTAB, F.DESFID, F.ATIFID, F.PERFID, C.PATH_ARQUIVOS AS PASTA, F.IMGFID AS IMAGEM, "
         "C.PATH_ARQUIVOS || TO_PATH('/') || F.IMGFID AS IMGFID FROM TD_FID F CROSS JOIN KV_CFG C"
         " WHERE F.ATIFID = 'T' ORDER BY F.DESFID"},
        {&qrClienteVendas, "qrClienteVendas",
         "SELECT 1 AS ACHOU FROM DUAL WHERE EXISTS (SELECT 1 FROM KV_VEN WHERE FILCLI = :FILCLI AND CODCLI = "
         ":CODCLI AND NVL(FLGEST, ' ') <> 'C')"},
        {&qrSugestoes, "qrSugestoes", "SELECT CreditScoreCadastro(:FILCLI, :CODCLI) AS VALORES FROM DUAL"},
        {&Ocupacoes, "Ocupacoes", "SELECT * FROM TD_OCU ORDER BY DESOCU"},
        {&Permissao, "Permissao", "SELECT PERMIS FROM KV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"},
        {&qrAtuValor1, "qrAtuValor1", "UPDATE KV_CLI SET VALOR1 = :VALOR1, LIMPAR = :VALOR2" + kDoCliente},
        {&Desativa, "Desativa",
         "SELECT CODTAB, DESINA FROM TD_INA WHERE INAATI = 'T' AND USOINA IN ('Q', 'C') ORDER BY DESINA"},
        {&qr_Dev, "qr_Dev", "SELECT COUNT(*) AS CONTAR FROM KV_DEV WHERE REGEXC IS NULL"},
        {&qrAR, "qrAR",
         "SELECT 0 AS TIPO, CAST(NULL AS INTEGER) AS CODTAB, CAST('<Endereço OK>' AS VARCHAR(60)) AS DESARC FROM DUAL"
         " UNION ALL SELECT 1, CODTAB, DESARC FROM TD_ARC WHERE TIPARC = 'F' ORDER BY 1, 3"},
        {&Tipo_Endereco, "Tipo_Endereco",
         "SELECT T.*, DOM.DESDOM, CASE WHEN T.DUPEND = 'F' THEN 'NÃO' ELSE 'SIM' END AS DUPLICIDADE, CASE WHEN "
         "T.ENDATV = 'F' THEN 'Desativo' ELSE 'Ativo' END AS STATUS FROM TD_END T INNER JOIN KV_DOM DOM ON DOM.NOMCPO "
         "= 'USOEND' AND DOM.CODARQ = 'DEND' AND DOM.CODCHR = T.USOEND ORDER BY T.DESEND"},
        {&qr_VerCon, "qr_VerCon",
         "SELECT TRIM(NOMCLI) || ' ' || TRIM(ULTNOM) || ' (' || FILCLI || '-' || TRIM(CODCLI) || ')' AS NOME FROM "
         "KV_CLI WHERE FILCON = :FILCON AND CODCON = :CODCON AND NOT (FILCLI = :FILCLI AND CODCLI = :CODCLI)"},
        {&qr_DadosCon, "qr_DadosCon",
         "SELECT SUBSTR(TRIM(C.NOMCLI) || ' ' || TRIM(C.ULTNOM), 1, 44) AS CONJUG, C.NUMDOC AS DOCCON, C.CODSEX AS "
         "SEXCON, C.DATNAS AS NASCON, C.INSEST AS RGCONJ, E.CODDDD AS DDDCON, E.NUMFON AS TELEND, S.ATUMES AS CANMES, "
         "S.CONOCU, S.CODOCU, S.CARPRO AS CARPRC, S.FIRATU AS FIRCON, S.SALBAS AS SALBAC, S.ENDERE AS ENDCO1, "
         "S.COMPLE AS ENDCO2, S.NUMCOD AS NUMCOC, S.NUMTEL AS TELCON, S.DDDCEL AS DDCCON, S.NUMCEL AS CELCON, "
         "S.E_MAIL AS E_MCON, S.SERCAR AS SERCAC FROM KV_CLI C"
         " LEFT JOIN KV_END E ON E.FILCLI = C.FILCLI AND E.CODCLI = C.CODCLI AND E.FILEND = C.FILCLI AND E.NUMEND = 1"
         " LEFT JOIN KV_SPC S ON S.FILCLI = C.FILCLI AND S.CODCLI = C.CODCLI"
         " WHERE C.FILCLI = :FILCON AND C.CODCLI = :CODCON"},
        {&BuscaEnd, "BuscaEnd", "SELECT USOEND, DUPEND FROM TD_END WHERE CODTAB = :CODTAB"},
        {&qr_IED, "qr_IED", "SELECT INCLUI, ALTERA, EXCLUI FROM KV_IED WHERE TABELA = 'CLI'"},
        {&qrEstrangeiro, "qrEstrangeiro",
         "SELECT NVL(ESTRAN, 'F') AS ESTRAN FROM KV_CLI WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI"},
        {&qr_end, "qr_end",
         "SELECT SUBSTR(E.FILEND || TO_CHAR(E.NUMEND), 1, 10) AS CHVEND, E.FILEND, E.NUMEND, " + endereco +
             " AS DESEND FROM KV_END E LEFT JOIN TD_END D ON D.CODTAB = E.TIPEND"
             " WHERE E.FILCLI = :FILCLI AND E.CODCLI = :CODCLI"},
        {&qrLEndPref, "qrLEndPref",
         "SELECT E.FILEND AS CODFIL, E.NUMEND, D.DESEND, E.FILCLI, E.CODCLI FROM KV_END E INNER JOIN TD_END D ON "
         "D.CODTAB = E.TIPEND WHERE E.FILCLI = :FILCLI AND E.CODCLI = :CODCLI"},
        {&QryApagaLimite, "QryApagaLimite",
         "DELETE FROM KV_LIM WHERE FILCLI = :OLD_FILCLI AND CODCLI = :OLD_CODCLI AND TIPCCC = :OLD_TIPCCC"},
        {&QrApagaItem, "QrApagaItem",
         "DELETE FROM KV_LIMXFIL WHERE FILCLI = :OLD_FILCLI AND CODCLI = :OLD_CODCLI AND TIPCCC = :OLD_TIPCCC"},
        {&QrApagaItemChv, "QrApagaItemChv", "DELETE FROM KV_LIMXFIL WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"},
        {&qr_IBG, "qr_IBG",
         "SELECT I.NOMMUN AS VIRTUAL, I.CODIBG, E.ESTADO, " + SemAcento("I.NOMMUN") +
             " AS NOMCID_SEM_ACENTO FROM KV_IBG I LEFT JOIN TD_EST E ON E.ESTIBG = SUBSTR(TO_CHAR(I.CODIBG), 1, 2)"
             " ORDER BY TiraAcento(I.NOMMUN)"},
        {&qrDin_Pontos, "qrDin_Pontos", ""},
        {&qrDin_Funcoes, "qrDin_Funcoes", ""},
    };
    for (const TConsulta& c : consultas) {
        c.DataSet->Name = c.Nome;
        // SetText replaces the whole text, so a second call of the method leaves one statement in
        // each dataset and not two.
        c.DataSet->SQL().SetText(c.Sql);
    }
    // Named apart because it gets no statement here, and after the clearing loop, which would wipe
    // the name if DataSets() lists it.
    vtEnderecoPrincipal.Name = "vtEnderecoPrincipal";
}
