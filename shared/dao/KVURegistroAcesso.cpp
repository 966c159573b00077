/*
 * Records a program's access as a row in KV_UID, signed over its own fields. The three entry
 * points follow one path: get a key, read KV_IDF, open a signing session, sign, insert, and, where
 * it applies, note the key in TMP_UID. RegistraAcesso also marks ended sessions and checks the
 * signing version before it signs. The order is fixed by the signature, which covers the key, the
 * date and the session id and so needs them first. The id of the latest signing session is shared
 * by the whole process and guarded by a mutex.
 */
#include "shared/dao/KVURegistroAcesso.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/dao/KVUFuncaoBanco.h"
#include "shared/dao/KVUTextoAssinatura.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/log/KVULogErro.h"
#include "shared/system/KVUFuncoesWindows.h"
#include "signing/RowSignature.h"
#include "signing/SigningSession.h"

#include <mutex>

namespace {

const char* const CaptionRegistro = "RegistraAcesso:";
const char* const ErroAssinatura = "Erro ao gerar assinatura do registro de acesso [KV_UID]: ";

// The session id as text, empty until the first signing session is opened.
struct TEstado {
    std::string Sessao;
};

// A local static is built on first use and its initialisation is thread-safe, so callers do not
// depend on the initialisation order of other source files.
std::mutex& Trava() {
    static std::mutex m;
    return m;
}

// Returns a bare reference: hold Trava() for as long as it is used.
TEstado& Estado() {
    static TEstado e;
    return e;
}

// Appends to the error log; a log that cannot be written does not hide the failure being reported.
void RegistraErro(const std::string& msg) {
    try {
        GravaLogErro(msg, CaptionRegistro, "");
    } catch (const EInOutError&) {
        // the caller raises the failure itself next
    }
}

// Logs before raising. Being noreturn, it lets ConfereVersaoAssinatura treat each refusal as the
// end of the check.
[[noreturn]] void RecusaVersao(const std::string& msg) {
    RegistraErro(msg);
    throw EDLLError(msg);
}

// False for blank or unreadable text; the decimal sign accepted is the one in the global
// FormatSettings.
bool LeDecimal(const std::string& texto, double& valor) {
    return !Trim(texto).empty() && TryStrToFloat(texto, valor, FormatSettings);
}

struct TDadosIdf {
    int VerBas = 0;
    std::string VerSeg;
    int SessionId = 0;
    TDateTime DatOpe;
};

TDadosIdf LeIdf(TDbConnection& conn) {
    TDbQuery q(&conn);
    // One query brings the versions together with the session id and the date, so both come from
    // the database and not from the workstation.
    q.SQL().Add("SELECT VERBAS, VERSEG, USERENV('SESSIONID') AS SESSION_ID, Agora() AS DATOPE FROM KV_IDF");
    q.Open();
    TDadosIdf d;
    // With no row, the zero and empty defaults go back; RegistraAcesso then refuses the empty
    // VerSeg.
    if (!q.IsEmpty()) {
        d.VerBas = q.FieldByName("VERBAS").AsInteger();
        d.VerSeg = q.FieldByName("VERSEG").AsString();
        d.SessionId = q.FieldByName("SESSION_ID").AsInteger();
        d.DatOpe = q.FieldByName("DATOPE").AsDateTime();
    }
    return d;
}

// Signing and insertion both read from this struct. A field changed between the two would leave a
// stored row that no longer matches its signature.
struct TLinhaUid {
    int CodUid = 0;
    std::string UserOs;
    std::string NomMaq;
    std::string VerSis;
    std::string NomSis;
    TDadosIdf Idf;
    std::string Assina;
};

// comAssins governs the column list, the markers and the binding alike; the three must stay in
// step or the statement fails.
void InsereUid(TDbConnection& conn, const TLinhaUid& l, bool comAssins, const std::string& assins) {
    TDbQuery q(&conn);
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO KV_UID (USEROS, DATOPE, NOMMAQ, VERBAS, VERSIS, NOMSIS, SESSION_ID, CODUID, ASSINA" +
            std::string(comAssins ? ", ASSINS" : "") + ") ");
    sql.Add("SELECT :USEROS, :DATOPE, :NOMMAQ, :VERBAS, :VERSIS, :NOMSIS, :SESSION_ID, :CODUID, :ASSINA" +
            std::string(comAssins ? ", :ASSINS" : "") + " FROM DUAL");
    sql.SetParam("USEROS", l.UserOs);
    sql.SetParam("DATOPE", l.Idf.DatOpe);
    sql.SetParam("NOMMAQ", l.NomMaq);
    sql.SetParam("VERBAS", l.Idf.VerBas);
    sql.SetParam("VERSIS", l.VerSis);
    sql.SetParam("NOMSIS", l.NomSis);
    sql.SetParam("SESSION_ID", l.Idf.SessionId);
    sql.SetParam("CODUID", l.CodUid);
    sql.SetParam("ASSINA", l.Assina);
    if (comAssins)
        sql.SetParam("ASSINS", assins);
    q.ExecSQL();
}

// Type 1 uses PostgreSQL syntax and type 0 Oracle's; any other value creates nothing, and the
// insert that follows then needs a TMP_UID already there.
void CriaTmpUid(TDbConnection& conn, int tipo) {
    if (tipo == 1) {
        conn.ExecSQL("CREATE TEMPORARY TABLE IF NOT EXISTS TMP_UID (CODUID NUMERIC, APEUSU VARCHAR(10), "
                     "ASSINS VARCHAR(1) DEFAULT 'T' )");
    } else if (tipo == 0) {
        TDbQuery q(&conn);
        q.SQL().Add("SELECT COUNT(*) AS C FROM USER_TABLES WHERE TABLE_NAME = 'TMP_UID'");
        q.Open();
        // An Oracle global temporary table is a lasting definition with rows private to each
        // session, so it is created once. PRESERVE ROWS keeps the key past a commit. Oracle
        // commits the open transaction on DDL, so a KV_UID row inserted just before is committed
        // here as well.
        if (q.FieldByName("C").AsInteger() == 0)
            conn.ExecSQL("CREATE GLOBAL TEMPORARY TABLE TMP_UID (CODUID Number, APEUSU VARCHAR2(10), "
                         "ASSINS VARCHAR2(1) DEFAULT 'T') ON COMMIT PRESERVE ROWS");
    }
}

// Without comAssins the column is not named and the table's own default fills it, which is 'T' in
// a table made by CriaTmpUid.
void InsereTmpUid(TDbConnection& conn, int codUid, bool comAssins, const std::string& assins) {
    TDbQuery q(&conn);
    TSqlAdd sql(&q, false);
    sql.Add(comAssins ? "INSERT INTO TMP_UID (CODUID, ASSINS) VALUES (:CODUID, :ASSINS)"
                      : "INSERT INTO TMP_UID (CODUID) VALUES (:CODUID)");
    sql.SetParam("CODUID", codUid);
    if (comAssins)
        sql.SetParam("ASSINS", assins);
    q.ExecSQL();
}

int ChaveConectaUid(TDbConnection& conn) {
    TDbQuery q(&conn);
    q.SQL().Add("SELECT ConectaUid() as CODUID FROM dual");
    q.Open();
    return q.FieldByName("CODUID").AsInteger();
}

// Opens the program's signing session and signs the row.
std::string AssinaNovaSessao(const TLinhaUid& l, const TSigningProfile& perfil) {
    // The id must be stored before the row is signed, because AssinaRegistroUid takes it from the
    // shared state and not from an argument.
    const int id = ConectaEmp(0);
    {
        // The inner block frees the lock before signing. AssinaRegistroUid locks the same mutex
        // through SessaoAssinaturaPrograma, and std::mutex is not recursive, so holding it here
        // would block the thread on itself.
        std::lock_guard<std::mutex> g(Trava());
        Estado().Sessao = std::to_string(id);
    }
    return AssinaRegistroUid(l.CodUid, l.UserOs, l.NomMaq, l.Idf.SessionId, l.NomSis, l.VerSis, l.Idf.VerBas,
                             l.Idf.DatOpe, perfil);
}

} // namespace

// Returns a copy made under the lock, so the caller never reads the shared string while another
// thread replaces it.
std::string SessaoAssinaturaPrograma() {
    std::lock_guard<std::mutex> g(Trava());
    return Estado().Sessao;
}

// These options leave TMP_UID alone, while the Fiscora ones below write to it. The database type
// given counts only when RegistraAcesso runs in mode 5.
TOpcoesRegistroAcesso OpcoesRegistroVendalo(int pTipoBancoLogin) {
    return {&PerfilVendalo(), false, pTipoBancoLogin};
}

TOpcoesRegistroAcesso OpcoesRegistroFiscora(int pTipoBancoLogin) {
    return {&PerfilFiscora(), true, pTipoBancoLogin};
}

// Mode 0 uses Oracle's sequence syntax and mode 1 PostgreSQL's, and both ignore table and series.
// Any other mode asks ProximoCodigo, which receives them.
std::string ProximoIdUid(const std::string& pTabela, const std::string& pSerie, TDbConnection& pConn, int pModo) {
    TDbQuery q(&pConn);
    TSqlAdd sql(&q, false);
    if (pModo == 0) {
        sql.Add("SELECT SQUID.NEXTVAL FROM DUAL");
    } else if (pModo == 1) {
        sql.Add("SELECT NEXTVAL('SQUID') FROM DUAL");
    } else {
        sql.Add("SELECT ProximoCodigo(:TABELA, :SERIE) AS NEXTVAL FROM DUAL");
        sql.SetParam("TABELA", pTabela);
        sql.SetParam("SERIE", pSerie);
    }
    q.Open();
    // Read by position, since the column has an alias only in the ProximoCodigo form.
    return q.Fields(0).AsString();
}

// Rearranges the arguments for the text builder, which takes the date third and the version before
// the system name. Several neighbours share a type, so a swap would compile and change the signed
// text.
std::string TextoRegistroUid(int pCodUid, const std::string& pUserOs, const std::string& pNomMaq, int pSessionId,
                             const std::string& pNomSis, const std::string& pVerSis, int pVerBas, TDateTime pDatOpe) {
    return TextoAcessoAssinatura(pCodUid, pUserOs, pDatOpe, pNomMaq, pVerBas, pVerSis, pNomSis, pSessionId);
}

std::string AssinaRegistroUid(int pCodUid, const std::string& pUserOs, const std::string& pNomMaq, int pSessionId,
                              const std::string& pNomSis, const std::string& pVerSis, int pVerBas, TDateTime pDatOpe,
                              const TSigningProfile& pPerfil) {
    // Falls back to 0 when no signing session has been opened yet. The same id goes into the
    // signature call and into its connection hash, so the two must not be read separately.
    const int id = StrToIntDef(SessaoAssinaturaPrograma(), 0);
    const std::string assinatura =
        AssinaTab("KV_UID", TextoRegistroUid(pCodUid, pUserOs, pNomMaq, pSessionId, pNomSis, pVerSis, pVerBas, pDatOpe),
                  id, CalculaHashConexao(id, pPerfil), ArquivoChavePrivada(), 0, pPerfil);
    // The routine answers its failures as text ("ERRO ..."); such a text must never be stored as a signature.
    if (assinatura.size() != 32 || StartsText("ERRO", assinatura))
        throw Exception(assinatura);
    return assinatura;
}

std::string CalculaHashConexao(int pId, const TSigningProfile& pPerfil) {
    return HashConexao(pId, 0, pPerfil);
}

std::string ObtemUsuarioWindows() {
    return TFuncoesWindows::UsuarioWindows();
}

std::string ObtemNomeComputador() {
    return TFuncoesWindows::NomeMaquina();
}

// Characters outside ASCII change length here: "Ação" takes 6 bytes in UTF-8 and 4 in
// Windows-1252.
std::string ObtemUsuarioWindowsAnsi() {
    return Utf8ToWin1252(ObtemUsuarioWindows());
}

std::string ObtemNomeComputadorAnsi() {
    return Utf8ToWin1252(ObtemNomeComputador());
}

// Each refusal is logged and raised as EDLLError. A missing setting in the database is tested
// first, because the later messages quote it.
void ConfereVersaoAssinatura(const std::string& pVersaoCompilada, const std::string& pVerSeg) {
    if (pVerSeg.empty())
        RecusaVersao("A versão da Guardela.dll não foi configurada no banco de dados.");
    const std::string atualizar = "É necessário atualizar a versão da Guardela.dll para: " + pVerSeg + "!";
    if (pVersaoCompilada.empty())
        RecusaVersao(atualizar);
    // The compiled-in version is written with a point; the workstation reads numbers with a comma.
    const std::string compilada = StringReplace(pVersaoCompilada, ".", ",");
    // A compiled "2.5" is read as "2,5". The database's pVerSeg gets no such replacement and must
    // already use the separator of FormatSettings.
    double vCompilada = 0;
    const bool leuCompilada = LeDecimal(compilada, vCompilada);
    // The lowest version these routines accept, compared as a number (10.0 is not below 2.4).
    if (leuCompilada && vCompilada < 2.4)
        RecusaVersao(atualizar);
    // An unreadable compiled version skips the floor test above and ends here with the conversion
    // message, as does an unreadable minimum.
    double vMinima = 0;
    if (!leuCompilada || !LeDecimal(pVerSeg, vMinima))
        RecusaVersao("Except ao Converte versão para numerico.");
    // An equal version passes: 2.5 against a minimum of 2.6 is refused, 2.6 is accepted.
    if (vCompilada < vMinima)
        RecusaVersao("A Guardela.dll está com uma versão inferior a mínima exigida pelo sistema(" + pVerSeg + ").");
}

void RegistraAcesso(const std::string& pUsuario, const std::string& pComputador, const std::string& pVersao,
                    const std::string& pNomeSistema, TDbConnection& pConn, int pModo, const std::string& pAssins,
                    const TOpcoesRegistroAcesso& pOpcoes) {
    TLinhaUid linha;
    // StrToInt raises if the key is not a number, before anything has been written to KV_UID.
    linha.CodUid = StrToInt(ProximoIdUid("KV_UID", "001", pConn, pModo));
    linha.UserOs = pUsuario;
    linha.NomMaq = pComputador;
    linha.VerSis = pVersao;
    linha.NomSis = pNomeSistema;

    // Mode 5 says how to get the key but not which database this is, so the login's type fills in.
    // Mode 5 with login type 1 takes its key from ProximoCodigo, then uses the PostgreSQL
    // statements below.
    const int tipo = pModo == 5 ? pOpcoes.TipoBancoLogin : pModo;
    // Marks as ended the open rows whose session the server no longer lists. Other types have no
    // statement for this and skip it.
    if (tipo == 0)
        pConn.ExecSQL("UPDATE KV_UID SET TERMIN = 'T' WHERE TERMIN = 'F' "
                      "AND NOT SESSION_ID IN (SELECT audsid FROM v$session)");
    else if (tipo == 1)
        pConn.ExecSQL("UPDATE KV_UID SET TERMIN = 'T' WHERE TERMIN = 'F' "
                      "AND NOT SESSION_ID IN (SELECT PROCPID FROM TV_PG_STAT_ACTIVITY)");

    linha.Idf = LeIdf(pConn);
    // Runs before signing and inserting, so a refused version adds no access row.
    ConfereVersaoAssinatura(pOpcoes.Perfil->Versao, linha.Idf.VerSeg);

    // A signing failure is logged, then raised with the same prefixed text. The insert comes
    // later, so an unsigned row is not stored.
    try {
        linha.Assina = AssinaNovaSessao(linha, *pOpcoes.Perfil);
    } catch (const std::exception& e) {
        const std::string msg = ErroAssinatura + std::string(e.what());
        RegistraErro(msg);
        throw Exception(msg);
    }

    // Asked once and used for both inserts, so KV_UID and TMP_UID agree on whether ASSINS is
    // written.
    const bool comAssins = ExisteFuncaoBanco(pConn, "ASSINS");
    InsereUid(pConn, linha, comAssins, pAssins);
    if (pOpcoes.GravaTmpUid) {
        CriaTmpUid(pConn, tipo);
        InsereTmpUid(pConn, linha.CodUid, comAssins, pAssins);
    }
}

namespace {

// The signed access row of a connection whose key ConectaUid gives, inserted into KV_UID.
TLinhaUid InsereLinhaConectaUid(TDbConnection& pConn, const std::string& pUsuario, const std::string& pComputador,
                                const std::string& pVersao, const std::string& pNomeSistema,
                                const TSigningProfile& pPerfil) {
    // The key comes first because the signature covers it. Unlike RegistraAcesso, this path
    // neither marks old rows nor compares signing versions.
    TLinhaUid linha;
    linha.CodUid = ChaveConectaUid(pConn);
    linha.Idf = LeIdf(pConn);
    linha.UserOs = pUsuario;
    linha.NomMaq = pComputador;
    linha.VerSis = pVersao;
    linha.NomSis = pNomeSistema;
    try {
        linha.Assina = AssinaNovaSessao(linha, pPerfil);
    } catch (const std::exception& e) {
        // Only raises with the prefix; writing to the error log is left to whoever catches it.
        throw Exception(ErroAssinatura + std::string(e.what()));
    }
    InsereUid(pConn, linha, false, "");
    return linha;
}

} // namespace

// Takes the user and computer names from Windows itself, where RegistraAcessoDLL receives them
// from its caller.
void RegistraAcessoConexao(const std::string& pVersao, const std::string& pNomeSistema, TDbConnection& pConn,
                           const TSigningProfile& pPerfil) {
    const TLinhaUid linha =
        InsereLinhaConectaUid(pConn, ObtemUsuarioWindows(), ObtemNomeComputador(), pVersao, pNomeSistema, pPerfil);
    // Only PostgreSQL gets the table created here; with another provider the insert below relies
    // on a TMP_UID that already exists.
    if (SameText(pConn.ProviderName(), "PostgreSQL"))
        CriaTmpUid(pConn, 1);
    InsereTmpUid(pConn, linha.CodUid, false, "");
}

int RegistraAcessoDLL(const std::string& pUsuario, const std::string& pComputador, const std::string& pVersao,
                      int pTipoBanco, TDbConnection& pConn, const std::string& pNomeSistema,
                      const TSigningProfile& pPerfil) {
    // The KV_UID row names no ASSINS column on this path; the feature shows only in the TMP_UID
    // row written below.
    const TLinhaUid linha = InsereLinhaConectaUid(pConn, pUsuario, pComputador, pVersao, pNomeSistema, pPerfil);
    const bool comAssins = ExisteFuncaoBanco(pConn, "ASSINS");
    CriaTmpUid(pConn, pTipoBanco);
    // The column is always named: the table's default would mark every row, feature or not.
    InsereTmpUid(pConn, linha.CodUid, true, comAssins ? "T" : "");
    // Hands back the database version already read for the signed row, which saves the caller a
    // query of KV_IDF.
    return linha.Idf.VerBas;
}
