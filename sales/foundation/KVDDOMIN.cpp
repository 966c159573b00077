/*
 * Builds the SQL of the numbered look-up lists and loads their rows into combo boxes as text, tab
 * and code. Three constant tables describe the lists: two hold the parts of regular statements,
 * the third holds finished ones. On first use Comandos() turns them into one array indexed by list
 * number. A load takes the statement by number, puts the caller's condition into the %MACRO% slot
 * if there is one, runs it on the chosen connection and reads the first three columns by position,
 * so each statement must keep the order text, flag, code.
 */
#include "sales/foundation/KVDDOMIN.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"

#include <algorithm>
#include <array>

namespace {

// Lists of the plain form: text, flag (a column or 'T') and code of one table, the condition behind the
// table name, sorted by the first column unless another one is named.
struct TListaSimples {
    // Index of the list in the shared array and the number callers pass. It must be unique across
    // the three tables, because a later entry with the same number would silently replace the
    // earlier one.
    int Numero;
    const char* Nome;
    const char* Tabela;
    const char* Texto;
    // Goes into the SELECT as written, so 'T' with its quotes becomes a constant and no row of
    // such a list is marked as switched off; a bare name is read as a column.
    const char* Ativo;
    // Value the combo stores. It need not be CODTAB: list 63 stores CBANCO, 82 stores TIPENT, and
    // 39 uses APEUSU both as text and as code.
    const char* Codigo;
    // Null sorts by column 1, which is Texto. Each name given in the table is that same Texto
    // column, so both forms yield the same order.
    const char* Ordem;
};

constexpr TListaSimples ListasSimples[] = {
    {0, "Classe1", "TD_CL1", "CLASS1", "CL1ATI", "CODTAB", nullptr},
    {1, "Classe2", "TD_CL2", "CLASS2", "CL2ATI", "CODTAB", nullptr},
    {2, "Classe3", "TD_CL3", "CLASS3", "CL3ATI", "CODTAB", nullptr},
    {3, "Classe4", "TD_CL4", "CLASS4", "CL4ATI", "CODTAB", nullptr},
    {4, "Departamento", "TD_DEP", "DESDEP", "DEPATI", "CODTAB", nullptr},
    {5, "Etiqueta", "TD_ETI", "DESETI", "ETIATI", "CODTAB", nullptr},
    {6, "Sazonalidade", "TD_SAZ", "DESSAZ", "SAZATI", "CODTAB", nullptr},
    {7, "UniMedida", "TD_MED", "UNIMED", "MEDATI", "CODTAB", nullptr},
    {8, "ICMS", "TD_ICM", "RESICM", "ICMATI", "CODTAB", nullptr},
    {9, "IPI", "TD_IPI", "RESIPI", "IPIATI", "CODTAB", nullptr},
    {10, "ISS", "TD_ISS", "RESISS", "ISSATI", "CODTAB", nullptr},
    {11, "IRRF", "TD_IRR", "RESIRR", "IRRATI", "CODTAB", nullptr},
    {12, "ICMS_CE", "TD_IES", "ICMSES", "ES_ATI", "CODTAB", nullptr},
    {13, "ICMS_ME", "TD_IME", "ICMSME", "ME_ATI", "CODTAB", nullptr},
    {14, "ICMS_BR", "TD_IRE", "ICMSRE", "RE_ATI", "CODTAB", nullptr},
    {16, "ICMS_7", "TD_IR1", "ICMSR1", "R1_ATI", "CODTAB", nullptr},
    {17, "ICMS_12", "TD_IR2", "ICMSR2", "R2_ATI", "CODTAB", nullptr},
    {18, "Tributario", "TD_TRI", "CODTRI", "TRIATI", "CODTAB", nullptr},
    {19, "Fiscal", "TD_FIS", "CODFIS", "FISATI", "CODTAB", nullptr},
    {21, "Moeda", "TD_MOE", "DESMOE", "MOEATI", "CODTAB", nullptr},
    {22, "ListaGrade", "TD_GRA", "NOMGRA", "GRAATI", "CODTAB", nullptr},
    {23, "Categ1", "TD_CT1", "NOMCT1", "CT1ATI", "CODTAB", "NOMCT1"},
    {24, "Setor", "TD_SET", "DESSET", "SETATI", "CODTAB", nullptr},
    {25, "Categ2", "TD_CT2", "NOMCT2", "CT2ATI", "CODTAB", "NOMCT2"},
    {26, "Categ3", "TD_CT3", "NOMCT3", "CT3ATI", "CODTAB", "NOMCT3"},
    {33, "Cartao", "TD_CAR", "DESOUT", "CARATI", "CODTAB", nullptr},
    {34, "Concor", "TD_CNC", "NOMCNC", "CNCATI", "CODTAB", nullptr},
    {37, "Grupo", "TD_GRU", "DESGRU", "GRUATI", "CODTAB", nullptr},
    {38, "CentroResultado", "TD_CTR", "DESCTR", "CTRATI", "CODTAB", nullptr},
    {39, "Usuario", "KV_USU", "APEUSU", "'T'", "APEUSU", nullptr},
    {40, "Coletor", "TD_COL", "NOMCOL", "COLATI", "CODTAB", nullptr},
    {41, "DocPagar", "TD_DOP", "DESDOP", "DOPATI", "CODTAB", nullptr},
    {42, "DocReceber", "TD_CTR", "DESCTR", "CTRATI", "CODTAB", nullptr},
    {43, "DCLATAR", "TD_CLT", "DESCLT", "'T'", "CODTAB", "DESCLT"},
    {44, "DJusAtr", "TD_JUS", "DESJUS", "'T'", "CODTAB", "DESJUS"},
    {45, "Modulo", "TD_MOD", "MODULO", "'T'", "CODTAB", "MODULO"},
    {46, "Financeira", "TD_FIN", "DESFIN", "FINATI", "CODTAB", nullptr},
    {49, "TipoVeiculo", "TD_VTP", "DESVTP", "VTPATI", "CODTAB", nullptr},
    {50, "CorVeiculo", "TD_VCR", "DESCOR", "CORATI", "CODTAB", nullptr},
    {51, "DDesconto", "TD_DES", "TIPDES", "'T'", "CODTAB", "TIPDES"},
    {52, "Liberacao", "TD_LIB", "DESLIB", "'T'", "CODTAB", "DESLIB"},
    {54, "VendasPerdidas", "TD_VPE", "MOTVPE", "VPEATI", "CODTAB", nullptr},
    {59, "Homologacao", "TD_HOM", "DESHOM", "'T'", "CODHOM", "DESHOM"},
    {60, "Natureza", "TD_NAT", "NATURE", "NATATI", "CODTAB", "NATURE"},
    {61, "Fluxo", "KV_DOM", "DESDOM", "'T'", "CODCHR", "DESDOM"},
    {63, "Banco", "TD_BCO", "NBANCO", "BCOATI", "CBANCO", nullptr},
    {64, "Carteira", "TD_CCB", "DESCCB", "CCBATI", "CODTAB", nullptr},
    {65, "CarteiraBancos", "KV_CRB", "DESCRB", "'T'", "CODTAB", nullptr},
    {66, "Especie", "TD_ECB", "DESECB", "ECBATI", "CODTAB", nullptr},
    {67, "Instrucoes", "TD_INS", "DESINS", "INSATI", "CODTAB", nullptr},
    {68, "SubEstoque", "TD_MUL", "DESMUL", "MULATI", "CODTAB", nullptr},
    {69, "Severidade", "TD_PRI", "DESPRI", "PRIATI", "CODTAB", "DESPRI"},
    {70, "Funcionalidade", "TD_FUN", "DESFUN", "FUNATI", "CODTAB", "DESFUN"},
    {73, "TipoConta", "TD_CCC", "DESCCC", "CCCATI", "CODTAB", "DESCCC"},
    {77, "Situacao", "TD_SIT", "DESSIT", "SITATI", "CODTAB", "DESSIT"},
    {79, "LPC", "TD_LPC", "DESLPC", "LPCATI", "CODTAB", nullptr},
    {82, "TipoEntrega", "TD_ENT", "DESENT", "ENTATI", "TIPENT", "DESENT"},
    {85, "Regiao", "TD_REG", "REGIAO", "REGATI", "CODTAB", nullptr},
    {89, "TipoMon", "TD_MON", "DESMON", "MONATI", "CODTAB", "DESMON"},
    {90, "TipTed", "TD_TED", "DESTED", "TEDATI", "CODTAB", nullptr},
    {99, "Pais", "TD_PAI", "DESPAI", "'T'", "CODPAI", "DESPAI"},
    {145, "SangriaReforca", "TD_CAI", "CX_DES", "CX_ATI", "CODTAB", "CX_DES"},
    {147, "TipoOutros", "TD_OUT", "DESCAR", "OUTATI", "CODTAB", "DESCAR"},
    {151, "GrupoImagem", "TD_IMG", "DESIMG", "IMGATI", "CODTAB", "DESIMG"},
};

// Lists over KV_DOM: DESDOM (or the text given), 'T' and a code of the rows of one file and column; the
// condition, where the list takes one, behind that filter.
struct TListaDominio {
    int Numero;
    const char* Nome;
    // Arquivo and Campo together pick the rows: FLGEST occurs with IOR, ROM and IVO in 80, 83 and
    // 84, which are three different lists. Both are pasted between single quotes, so neither may
    // contain one.
    const char* Arquivo;
    const char* Campo;
    // Null selects DESDOM. Otherwise it is an SQL expression, even with an alias as in list 121,
    // because the loader reads by position and not by name.
    const char* Texto;
    const char* Codigo;
    // Null leaves out ORDER BY altogether, unlike in TListaSimples, so lists 107 and 109 come in
    // whatever order the database returns.
    const char* Ordem;
    // False leaves out the %MACRO% slot, and then a condition passed for the list has no effect:
    // the load returns its full set of rows.
    bool Condicao;
};

// The casts limit the text shown: lists 133 and 134 keep one character of DESDOM, others 20, 30 or
// 254. A longer text is cut, so check the cast before lengthening a description.
constexpr TListaDominio ListasDominio[] = {
    {80, "SituacaoItemOrcamento", "IOR", "FLGEST", nullptr, "CODCHR", "DESDOM", false},
    {81, "UsoCta", "CTA", "USOCTA", nullptr, "CODCHR", "1", true},
    {83, "SitRom", "ROM", "FLGEST", nullptr, "CODCHR", "1", true},
    {84, "SitIvo", "IVO", "FLGEST", nullptr, "CODCHR", "1", true},
    {86, "Operadora", "IITF", "OPERAD", nullptr, "CODCHR", "1", true},
    {88, "SitFat", "RAT", "SITFAT", nullptr, "CODCHR", "1", true},
    {92, "SITIPI", "PRO", "SITIPI", nullptr, "CODSTR", "CODSTR", false},
    {93, "SITPIS", "PRO", "SITPIS", "CODSTR||' - '||DESDOM", "CODSTR", "CODSTR", false},
    {94, "SITCOF", "PRO", "SITCOF", "CODSTR||' - '||DESDOM", "CODSTR", "CODSTR", false},
    {104, "ORIPRO", "PRO", "ORIPRO", nullptr, "CODCHR", "DESDOM", false},
    {106, "LAYPAD", "BXC", "LAYPAD", nullptr, "CODINT", "DESDOM", false},
    {107, "Protocolo", "PTC", "TIPPTC", nullptr, "CODCHR", nullptr, false},
    {109, "MVA", "MVA", "TIPOPE", nullptr, "CODCHR", nullptr, false},
    {111, "SitECo", "ORC", "FLGECO", nullptr, "CODCHR", "DESDOM", false},
    {112, "SitRDV", "RDV", "TIPRDV", nullptr, "CODCHR", "DESDOM", false},
    {115, "SITPIS_NAT", "DNAT", "SITPIS", "CODSTR||' - '||DESDOM", "CODSTR", "CODSTR", false},
    {116, "SITCOF_NAT", "DNAT", "SITCOF", "CODSTR||' - '||DESDOM", "CODSTR", "CODSTR", false},
    {117, "SITPIS_ICO", "ICO", "SITPIS", "CODSTR||' - '||DESDOM", "CODSTR", "CODSTR", false},
    {118, "SITCOF_ICO", "ICO", "SITCOF", "CODSTR||' - '||DESDOM", "CODSTR", "CODSTR", false},
    {119, "TipoEntidade", "CLI", "DETTIP", nullptr, "CODCHR", "CODSTR", false},
    {121, "NATBCC", "PRO", "NATBCC", "CAST(CODSTR || ' - ' || DESDOM AS VARCHAR(254)) AS NOME", "CODSTR", "CODSTR",
     false},
    {123, "ProdutosPorCartoes", "GRAC", "TIPCAR", nullptr, "CODCHR", "DESDOM", false},
    {132, "SUBTRI", "IUF", "SUBTRI", "CODCHR||' - '||DESDOM", "CODCHR", "CODSTR", false},
    {133, "Classe_ABC", "PRO", "CLSABC", "CAST(DESDOM AS CHAR(1))", "CODINT", "CODINT", false},
    {134, "Classe_XYZ", "PRO", "CLSXYZ", "CAST(DESDOM AS CHAR(1))", "CODINT", "CODINT", false},
    {135, "RegraClasseABC", "CFG", "REGRA_CLSABC", "Cast(DESDOM as VARCHAR(20))", "CODINT", "CODINT", false},
    {136, "RegraClasseXYZ", "CFG", "REGRA_CLSXYZ", "Cast(DESDOM as VARCHAR(20))", "CODINT", "CODINT", false},
    {137, "TIPDIA_FLUXO", "CFG", "TIPDIA_FLUXO", "CAST(DESDOM AS varCHAR(20))", "CODCHR", "CODSTR", false},
    {138, "GIRO_ESTOQUE", "CFG", "GIRO_ESTOQUE", "CAST(DESDOM AS varCHAR(30))", "CODCHR", "CODSTR", false},
    {140, "TIPDIA_ELASTICIDADE", "CFG", "TIPDIA_ELASTICIDADE", "CAST(DESDOM AS varCHAR(30))", "CODCHR", "CODSTR",
     false},
    {141, "TIPDIA_VDU_PP", "CFG", "TIPDIA_VDU_PP", "CAST(DESDOM AS varCHAR(30))", "CODCHR", "CODSTR", false},
    {142, "REGRA_MEDIA_VENDAS", "CFG", "REGRA_MEDIA_VENDAS", "CAST(DESDOM AS varCHAR(30))", "CODCHR", "CODCHR", false},
    {143, "VQ7T_REGRA_ATUALIZACAO", "CFG", "VQ7T_REGRA_ATUALIZACAO", "CAST(DESDOM AS varCHAR(30))", "CODCHR", "CODCHR",
     false},
    {144, "SEMESTLOTE", "CFG", "SEMESTLOTE", "Cast(DESDOM as VARCHAR(30))", "CODINT", "CODINT", false},
    {146, "TipoSUGPRO", "CFG", "TIPSUGPRO", "Cast(DESDOM as VARCHAR(30))", "CODINT", "CODCHR", false},
    {148, "NivelTela", "DCOB", "COBNIV", "Cast(CODINT||' - '||DESDOM as VARCHAR(30))", "CODINT", "CODCHR", false},
    {149, "SAD_FLGPES", "DSAD", "FLGPES", "Cast(DESDOM as VARCHAR(30))", "CODCHR", "CODCHR", false},
    {150, "CKNEGATIVO", "CFG", "CKNEGATIVO", "Cast(DESDOM as VARCHAR(30))", "CODINT", "CODINT", false},
    {152, "TipoComercio", "DFIL", "TIPCOM", nullptr, "CODCHR", "CODCHR", false},
    {160, "qr_PeriodoEntrega", "IOR", "PERENT", nullptr, "CODCHR", "DESDOM", true},
    {162, "qr_REGRA_CODFIS", "CFG", "REGRA_CODFIS", "Cast(DESDOM as VARCHAR(30))", "CODINT", "CODINT", false},
    {163, "qr_FLGCFE", "DECF", "FLGCFE", "CAST(DESDOM AS VARCHAR(30))", "CODSTR", "CODTAB", false},
};

// Lists with a statement of their own. In 29, 71, 72 and 122 the condition goes behind the list's own
// WHERE, so that a condition gives a valid statement.
struct TListaComando {
    int Numero;
    const char* Nome;
    // Complete statement, used unchanged. A top-level WHERE has to stand before the slot, and the
    // slot before GROUP BY or ORDER BY, because the condition is inserted exactly there.
    const char* Comando;
};

// Columns past the third are not loaded: lists 27 and 28 store CODITE, not the CODTAB behind it,
// and use column 5 for sorting. In list 125 ORDEM is 1 only for code 2, which therefore comes
// last. List 120 groups codes by their first four characters and takes the name of the lowest:
// from 84710000 X and 84714900 Y, MIN picks "84710000X", SUBSTR from 9 leaves X, and the item
// reads "8471 (X)". Its MAX(FLGATI) gives 'T' once one code of the group has 'T' and the others
// 'F'.
constexpr TListaComando ListasComando[] = {
    {15, "ICMS_BR_2",
     "SELECT ICMSRE|| ' (revenda) ' || REDCON || ' (cons. final)', RE_ATI,CODTAB FROM TD_IRE %MACRO% ORDER BY 1"},
    {20, "Cobranca", "SELECT DESCOB, COBATI, CODTAB, TIPCOB FROM TD_COB %MACRO% ORDER BY 1"},
    {27, "Divisao",
     "SELECT DIV.NOMEXT, GRA.GRAATI, DIV.CODITE, GRA.CODTAB, DIV.ORDDIV FROM TD_GRA GRA, KV_DIV DIV WHERE DIV.CODDIV = "
     "GRA.CODDIV %MACRO% ORDER BY 5,1"},
    {28, "Subdivisao",
     "SELECT SUB.NOMEXT, GRA.GRAATI, SUB.CODITE, GRA.CODTAB, SUB.ORDSUB FROM TD_GRA GRA, KV_SUB SUB WHERE SUB.CODSUB = "
     "GRA.CODSUB %MACRO% ORDER BY 5,1"},
    {29, "CentroCusto", "SELECT CENCUS, CUSATI, CODTAB FROM TD_CUS WHERE CUSATI = 'T' %MACRO% ORDER BY 1"},
    {30, "Serie", "SELECT CODSER || ' - ' || DESSER,SERATI,CODSER FROM TD_SER %MACRO% ORDER BY 1"},
    {31, "Filial", "SELECT CODFIL||' ('||NOMFIL||')' AS NOMFIL,FILATI,CODFIL FROM TD_FIL %MACRO% ORDER BY 3,1"},
    {32, "Lancamento", "SELECT DESLAN||' ('||SINLAN||')' AS DESLAN,LANATI,CODTAB FROM TD_LAN %MACRO% ORDER BY 1"},
    {35, "Resultado", "SELECT RESULT,ROSATI,CODTAB FROM TD_ROS ORDER BY RESULT"},
    {36, "TipDoc", "SELECT TIPDOC||' ('||DESDOC||')' AS DESDOC,DOCATV,TIPDOC FROM TD_DOC %MACRO% ORDER BY 3,1"},
    {47, "Conta",
     "SELECT CTA.TITCTA,'T', CTB.FILCTA||CTB.SEQCTA||CTB.TIPCTA FROM KV_CTA CTA, KV_CTB CTB WHERE CTB.FILCTA = "
     "CTA.CODFIL AND CTB.SEQCTA = CTA.SEQUEN AND CTB.TIPCTA = CTA.TIPCTA %MACRO% ORDER BY 1"},
    {48, "GrauJuridicoFinanceiro", "SELECT DESCON, CONATI, CODTAB FROM TD_CON WHERE TIPCON = 'J' %MACRO% ORDER BY 1"},
    {53, "UF", "SELECT NOMEST,ESTATI,ESTADO,PERREP FROM TD_EST %MACRO% ORDER BY 1"},
    {55, "Vendedor", "SELECT APEUSU, 'T',FILUSU||CODUSU FROM KV_USU %MACRO% ORDER BY 1"},
    {56, "ContasNum",
     "SELECT TITCTA,'T',CODFIL||'*'||SEQUEN||'*'||TIPCTA AS XUNXO FROM KV_CTA WHERE TIPCTA = 'N' order by titcta"},
    {57, "ContasGer", "SELECT TITCTA,'T',CODFIL||'*'||SEQUEN||'*'||TIPCTA AS XUNXO FROM KV_CTA WHERE TIPCTA = 'G'"},
    {58, "ContasGerNum",
     "SELECT TITCTA,'T',CODFIL||'*'||SEQUEN||'*'||TIPCTA AS CODTAB FROM KV_CTA WHERE TIPCTA IN ('N','G') ORDER BY 1"},
    {62, "Portador", "SELECT DESCOB, COBATI, CODTAB FROM TD_COB WHERE GERTIT = 'T' %MACRO% ORDER BY 1"},
    {71, "ClassifChamado",
     "SELECT DESCWS, CWSATI,CODTAB FROM TD_CWS WHERE TIPCWS in ('A','S') %MACRO% ORDER BY DESCWS"},
    {72, "ClassifWorkflow",
     "SELECT DESCWS, CWSATI,CODTAB FROM TD_CWS WHERE TIPCWS in ('A','W') %MACRO% ORDER BY DESCWS"},
    {74, "Bico",
     "SELECT ('Filial '||BIC.FILBIC||' - Bomba '||BOM.NUMBOM||' - Bico '||BIC.SEQBOM) AS DESBIC, BIC.BICATV, "
     "BIC.CODTAB FROM TD_BIC BIC INNER JOIN TD_BOM BOM ON BOM.CODTAB = BIC.CODBOM ORDER BY BIC.FILBIC, BOM.NUMBOM, "
     "BIC.SEQBOM"},
    {75, "ECF", "SELECT NUMECF, ECFATI, CODTAB FROM TD_ECF %MACRO%"},
    {76, "CFP", "SELECT DESCFP, CFPATI, CODTAB FROM TD_CFP %MACRO%"},
    {78, "CFO", "SELECT DESCFO, CFOATI, CODTAB FROM TD_CFO %MACRO%"},
    {87, "PlanoPgto",
     "SELECT pla.DESPGT, 'T' AS ATIVO, COALESCE(pla.FILPGT,'')||COALESCE(pla.CODPGT,'') as FILCODPLA FROM KV_PLA pla "
     "WHERE COALESCE(pla.SIGNAT,0) >= 0 AND pla.APLICA IN (0,2) AND (pla.PROPOR IS NULL OR pla.PROPOR = 'F') AND "
     "pla.renego = 'F' ORDER BY pla.APEPGT"},
    {91, "CNAE", "SELECT CODNAE||' - '||NOMNAE AS NOME, 'T', SECNAE FROM KV_NAE %MACRO% ORDER BY CODNAE"},
    {95, "NCM", "SELECT CODNCM||' ('||NOMNCM||')' AS NOME, FLGATI, CODNCM FROM KV_NCM %MACRO% ORDER BY CODNCM"},
    {96, "CODSRV",
     "SELECT CODSRV||' - '||DESSRV AS NOME, 'T', CODSRV FROM KV_SRV WHERE SRVATI <> 'F' AND NIVSRV <> 1 ORDER BY "
     "CODSRV"},
    {97, "CODBOM",
     "SELECT CAST(NUMBOM ||CASE WHEN MODELO IS NOT NULL THEN ' - ' || MODELO ELSE '' END AS VARCHAR(254)), BOMATI, "
     "CODTAB FROM TD_BOM ORDER BY CODTAB"},
    {98, "CODFCE", "SELECT CAST(CODFCE || ' - ' || DESFCE AS VARCHAR(254)) AS NOME,'T',CODFCE FROM TD_FCE"},
    {100, "CODFPS", "SELECT CAST(CODFPS || ' - ' || DESFPS AS VARCHAR(254)) AS NOME,'T',CODFPS FROM TD_FPS"},
    {101, "CODMNF",
     "SELECT CAST(CODMNF || ' - ' || DESMNF AS VARCHAR(254)) AS NOME,'T',CODMNF FROM TD_MNF WHERE 1=1 %MACRO% ORDER BY "
     "CODMNF"},
    {102, "CODTRI", "SELECT CODTRI,'T',CODTAB FROM TD_TRI ORDER BY CODTRI"},
    {103, "CODANP", "SELECT NOMANP || ' - (' || CODANP|| ')' AS NOME_ANP,'T', CODANP FROM KV_ANP"},
    {105, "TarefaModelo",
     "SELECT DESTAR, 'T', CODFIL || SEQUEN AS CODIGO FROM KV_WOR WHERE MODELO = 'T' ORDER BY DESTAR"},
    {108, "UF2", "SELECT NOMEST, ESTATI, ESTADO FROM TD_EST ORDER BY NOMEST"},
    {110, "DESRTT", "SELECT DESRTT, 'T',CODTAB FROM TD_RTT WHERE TIPCTA_DRTT = 'G' ORDER BY DESRTT"},
    {113, "MEIO_ESTAC", "SELECT DESCAR,'T',CODTAB FROM TD_OUT ORDER BY CODTAB"},
    {114, "IUF", "SELECT ESTADO, ESTATI, ESTADO AS CODIGO FROM TD_EST %MACRO% ORDER BY ESTADO"},
    {120, "NCM2",
     "SELECT SUBSTR(CODNCM,1,4)||' ('||SUBSTR(MIN(RPAD(TO_CHAR(CODNCM),8,' ')||NOMNCM),9)||')' AS NOME, MAX(FLGATI) AS "
     "FLGATI, SUBSTR(CODNCM,1,4) AS CODNCM FROM KV_NCM %MACRO% GROUP BY SUBSTR(CODNCM,1,4) ORDER BY "
     "SUBSTR(CODNCM,1,4)"},
    {122, "NATFRE",
     "SELECT CAST(CODCHR || ' - ' || DESDOM AS VARCHAR(254)) AS NOME, 'T', CODCHR FROM KV_DOM WHERE CODARQ = 'COM' AND "
     "NOMCPO = 'NATFRE' %MACRO% ORDER BY CODCHR"},
    {124, "DSAD", "SELECT DESSAD, 'T', CODTAB FROM TD_SAD WHERE SADATI = 'T' %MACRO% ORDER BY DESSAD"},
    {125, "FinalidadeTblPrc",
     "SELECT DESDOM, 'T', CODINT, (CASE WHEN CODINT = 2 THEN 1 ELSE 0 END) AS ORDEM FROM KV_DOM WHERE CODARQ = 'TPR' "
     "AND NOMCPO = 'VAREJO' ORDER BY ORDEM, CODINT"},
    {126, "VendedorSituacao",
     "SELECT CAST(CASE WHEN COALESCE(SIGNAT,0) >= 0 THEN APEUSU ELSE APEUSU||' --> Desativado' END AS VARCHAR(25)) AS "
     "APEUSU, 'T', FILUSU||CODUSU||CAST(CASE WHEN COALESCE(SIGNAT,0) >= 0 THEN 'T' ELSE 'F' END AS CHAR(1)) AS CHAVE "
     "FROM KV_USU ORDER BY 1"},
    {127, "DSTF", "SELECT DESSTF, 'T', CODTAB FROM TD_STF WHERE STFATI = 'T' ORDER BY DESSTF"},
    {128, "DRGC",
     "SELECT CAST(CODTAB || ' - ' || DESRGC AS VARCHAR(254)) AS NOME, RGCATI, CODTAB FROM TD_RGC WHERE RGCATI = 'T' "
     "ORDER BY 1"},
    {129, "PoliticaFrete", "SELECT DESFRE, 'T', CODTAB FROM TD_FRE WHERE FREATI = 'T' %MACRO% ORDER BY DESFRE"},
    {130, "DPES", "SELECT DESPES, 'T', CODTAB FROM TD_PES WHERE PESATI = 'T' %MACRO% ORDER BY DESPES"},
    {131, "DVEI", "SELECT PLACAS, 'T', CODTAB FROM TD_VEI WHERE VEIATI = 'T' %MACRO% ORDER BY PLACAS"},
    {139, "DNIV", "SELECT DESNIV, NIVATI, CODTAB AS CODNIV FROM TD_NIV WHERE NIVATI = 'T' %MACRO% ORDER BY DESNIV"},
    {153, "DominioInt", "select CAST(DESDOM as VARCHAR(30)), 'T',CODINT from KV_DOM %MACRO% order by CODINT"},
    {154, "DominioCodInt",
     "select CAST(TRIM(TO_CHAR(CODINT, '9999999990'))||' - '||DESDOM as VARCHAR(50)), 'T',CODINT from KV_DOM %MACRO% "
     "order by CODINT"},
    {155, "DominioChr", "select CAST(DESDOM as VARCHAR(30)), 'T',CODCHR from KV_DOM %MACRO% order by CODCHR"},
    {156, "DominioCodChr",
     "select CAST(CODCHR||' - '||DESDOM as VARCHAR(30)), 'T',CODCHR from KV_DOM %MACRO% order by CODCHR"},
    {157, "DominioStr", "select CAST(DESDOM AS VARCHAR(30)), 'T',CODSTR from KV_DOM %MACRO% order by CODSTR"},
    {158, "DominioCodStr",
     "select CAST(CODSTR||' - '||DESDOM AS VARCHAR(30)), 'T',CODSTR from KV_DOM %MACRO% order by CODSTR"},
    {159, "TabelaPreco",
     "SELECT DESPRE, CASE WHEN SIGNAT >= 0 THEN 'T' ELSE 'F' END,CODFIL||TRIM(TO_CHAR(CODPRE)) FROM KV_TPR %MACRO% "
     "ORDER BY 1"},
    {161, "qr_CODENQ", "SELECT CODENQ || ' - ' || DESENQ, 'T', CODENQ FROM KV_ENQ ORDER BY CODENQ"},
    {164, "qrCESxNCM",
     "SELECT SUBSTR(CES.CODCES,1,2)||'.'||SUBSTR(CES.CODCES,3,3)||'.'||SUBSTR(CES.CODCES,6,2) || ' - ' || CES.DESCES "
     "AS CEST, CES.CESATI, CES.CODCES FROM KV_CESxNCM CXN JOIN KV_CES CES ON CES.CODCES = CXN.CODCES %MACRO% ORDER BY "
     "CES.CODCES"},
    {165, "qrConsultaDinamica",
     "SELECT TAB.DESDOM, TAB.DOMATI, TAB.CODDOM FROM ( SELECT CAST('Desconto no Item' AS VARCHAR(30)) AS DESDOM, "
     "CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('DESCONTO_ITEM' AS VARCHAR(30)) AS CODDOM FROM DUAL UNION ALL SELECT "
     "CAST('Desconto na Venda' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('DESCONTO_VENDA' AS "
     "VARCHAR(30)) AS CODDOM FROM DUAL UNION ALL SELECT CAST('Preço do Item' AS VARCHAR(30)) AS DESDOM, CAST('T' AS "
     "VARCHAR(1)) AS DOMATI, CAST('PRECO_ITEM' AS VARCHAR(30)) AS CODDOM FROM DUAL UNION ALL SELECT CAST('Rodapé do "
     "Cupom' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('RODAPE_CUPOM' AS VARCHAR(30)) AS "
     "CODDOM FROM DUAL UNION ALL SELECT CAST('Bônus' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, "
     "CAST('BONUS' AS VARCHAR(30)) AS CODDOM FROM DUAL ) TAB %MACRO% ORDER BY TAB.DESDOM"},
};

// Each list of this form takes a condition, since the slot is always written. List 0 becomes
// "SELECT CLASS1, CL1ATI, CODTAB FROM TD_CL1 %MACRO% ORDER BY 1".
std::string ComandoSimples(const TListaSimples& l) {
    return std::string("SELECT ") + l.Texto + ", " + l.Ativo + ", " + l.Codigo + " FROM " + l.Tabela +
           " %MACRO% ORDER BY " + (l.Ordem ? l.Ordem : "1");
}

// The fixed filter always brings a WHERE, so a condition is later joined with AND. List 81 becomes
// "SELECT DESDOM, 'T', CODCHR FROM KV_DOM WHERE CODARQ = 'CTA' AND NOMCPO = 'USOCTA' %MACRO% ORDER
// BY 1".
std::string ComandoDominio(const TListaDominio& l) {
    std::string s = std::string("SELECT ") + (l.Texto ? l.Texto : "DESDOM") + ", 'T', " + l.Codigo +
                    " FROM KV_DOM WHERE CODARQ = '" + l.Arquivo + "' AND NOMCPO = '" + l.Campo + "'";
    // The slot has to come before ORDER BY, or the condition would land behind the sort and make
    // the statement invalid.
    if (l.Condicao)
        s += " %MACRO%";
    if (l.Ordem)
        s += std::string(" ORDER BY ") + l.Ordem;
    return s;
}

// The 166 statements by number, built once.
const std::array<std::string, TdmDominio::QuantidadeListas>& Comandos() {
    // Initialised by the first call, and only once even when threads arrive together, as the
    // language guarantees for local statics. Callers may keep the reference for the rest of the
    // run.
    static const auto comandos = [] {
        // Starts as empty strings. A number that no table fills would stay empty, and a load would
        // treat it like an unknown one; the tables as they stand fill 0 to 165 exactly once each.
        std::array<std::string, TdmDominio::QuantidadeListas> c;
        // at() checks the range, so an entry numbered 166 or above throws std::out_of_range
        // instead of writing past the array. A new list at the end needs QuantidadeListas raised
        // along with it.
        for (const auto& l : ListasSimples)
            c.at(l.Numero) = ComandoSimples(l);
        for (const auto& l : ListasDominio)
            c.at(l.Numero) = ComandoDominio(l);
        for (const auto& l : ListasComando)
            c.at(l.Numero) = l.Comando;
        return c;
    }();
    return comandos;
}

} // namespace

// The connection is not owned: nothing here deletes it, and it has to outlive this object.
TdmDominio::TdmDominio(TDbConnection* pConexao) : conexao_(pConexao) {}

// Decided on every call, not in the constructor, so an object made with null can exist before
// dmGeral() does and follows whatever that connection is currently set to.
TDbConnection& TdmDominio::Conexao() const {
    return conexao_ ? *conexao_ : dmGeral().Db;
}

std::string TdmDominio::ComandoLista(int pNumero) {
    // Needed because operator[] below does no range check. -1 and 166 give an empty string, which
    // CarregaCombo reads as no such list.
    if (pNumero < 0 || pNumero >= QuantidadeListas)
        return "";
    return Comandos()[pNumero];
}

// Expects the condition without a leading keyword. With "CODTAB = 5", list 0 gets "WHERE CODTAB =
// 5" and list 29 gets "WHERE CUSATI = 'T' AND CODTAB = 5". A condition containing OR needs its own
// brackets for lists with a WHERE, as AND binds tighter: CUSATI = 'T' AND a OR b would also return
// rows with another CUSATI that meet b.
std::string TdmDominio::ComandoComCondicao(int pNumero, const std::string& pCondicao) {
    const std::string comando = ComandoLista(pNumero);
    std::string condicao = pCondicao;
    // The word is looked for anywhere in the statement, in either case. That fits list 165, whose
    // inner selects have no WHERE, so its condition opens one on the outer query; a new statement
    // with a WHERE only inside a subquery would get AND where WHERE is needed.
    if (!condicao.empty())
        condicao = (Pos("WHERE", UpperCase(comando)) > 0 ? "AND " : "WHERE ") + condicao;
    // An empty condition just removes the slot; a statement without one comes back unchanged.
    return SubstituiTexto(comando, "%MACRO%", condicao, true);
}

void TdmDominio::CarregaCombo(TStringList& pItens, int pNumero, const std::string& pCondicao) {
    // Cleared before the number is checked and before the query runs, so neither an unknown number
    // nor a failed Open leaves old items behind.
    pItens.Clear();
    if (ComandoLista(pNumero).empty())
        return;
    TDbQuery q(&Conexao());
    q.SetReadOnly(false);
    q.SetRequiredCheck(false);
    q.SpecificOptions().Add("PostgreSQL.ExtendedFieldsInfo=False");
    q.SpecificOptions().Add("PostgreSQL.UnknownAsString=True");
    // The condition is the caller's filter text, put into the statement as it is given.
    q.SetParamCheck(false);
    // Comes after parameter parsing is switched off, so that a colon in the condition, as in
    // '10:30', is not taken for the start of a parameter.
    q.SQL().SetText(ComandoComCondicao(pNumero, pCondicao));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // Columns are read by position, because their names and aliases differ from list to list.
        std::string texto = q.Fields(0).AsString();
        // Anything but exactly "T" counts as switched off, so 'F' and 't' both get the mark. The
        // row stays in the list, so its code can still be matched to a text.
        if (q.Fields(1).AsString() != "T")
            texto += " --> Desativado";
        // A row Azul, F, 3 becomes "Azul --> Desativado", a tab and 3. The mark stands before the
        // tab and so never becomes part of the code.
        pItens.Add(texto + "\t" + q.Fields(2).AsString());
    }
}

void TdmDominio::CarregaComboPadrao(TStringList& pItens, int pNumero) {
    CarregaCombo(pItens, pNumero, "");
}

// Loads into a local list first and hands the finished items to the box in one go. The inner call
// passes a TStringList and so picks the other overload; it is not a recursion.
void TdmDominio::CarregaCombo(TMappedComboBox& pCombo, int pNumero, const std::string& pCondicao) {
    TStringList itens;
    // Emptied before the load: if the query throws, the box is left empty and not with the items
    // of an earlier list.
    pCombo.SetItems(itens);
    CarregaCombo(itens, pNumero, pCondicao);
    pCombo.SetItems(itens);
}

void TdmDominio::CarregaComboPadrao(TMappedComboBox& pCombo, int pNumero) {
    CarregaCombo(pCombo, pNumero, "");
}

// Built on first use with a null connection, so it reads through dmGeral().Db. The object keeps
// nothing from a load, so callers sharing it can fetch different lists one after another without
// affecting each other.
TdmDominio& dmDominio() {
    static TdmDominio instance;
    return instance;
}
