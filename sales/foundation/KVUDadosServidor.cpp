/*
 * Asks the connected database about itself and, for the clock, the report folder and the schema
 * owner, falls back to a local answer when the query fails. The release number has no such
 * fallback for a failed query. ObtemCaminhoRelatorio builds on the report folder lookup, and
 * ObtemDonoBanco keeps the owner read by ObtemDadosDonoBanco in one process-wide place behind a
 * mutex. The scratch file at the end uses no database.
 */
#include "sales/foundation/KVUDadosServidor.h"

#include "platform/db/DbError.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace {

bool Delimitador(char c) {
    return c == '\\' || c == '/';
}

// The delimiter a folder text uses: the one it ends with, a backslash for a folder written with them.
char DelimitadorDe(const std::string& pPasta) {
    // The last character decides first, so a text with mixed delimiters follows its ending.
    // Without one at the end, only backslashes and no slash give a backslash.
    if (!pPasta.empty() && Delimitador(pPasta.back()))
        return pPasta.back();
    if (pPasta.find('\\') != std::string::npos && pPasta.find('/') == std::string::npos)
        return '\\';
    return PathDelim;
}

} // namespace

TDateTime ObtemDataHoraServidor(TDbConnection& pConexao) {
    try {
        TDbQuery q(&pConexao);
        q.SetAutoPrepare(true); // asked for every item written: planned once per connection
        q.SQL().Add("SELECT Agora() AS DATHOR FROM DUAL");
        q.Open();
        return q.FieldByName("DATHOR").AsDateTime();
    } catch (const std::exception&) {
        return Now(); // the workstation's clock stands in for an unreachable server
    }
}

std::string ObtemDiretorioRelatorios(TDbConnection& pConexao) {
    try {
        TDbQuery q(&pConexao);
        q.SQL().Add("SELECT RBPATH FROM KV_CFG");
        q.Open();
        const std::string pasta = q.FieldByName("RBPATH").AsString();
        // Trim only tests for a blank text here; the folder is returned exactly as stored.
        if (!Trim(pasta).empty())
            return pasta;
    } catch (const std::exception&) {
        // the user's report folder below
    }
    return PastaRelatoriosUsuario();
}

std::string PastaRelatoriosUsuario() {
    const std::string pasta = DataDirectory() + "korvel/vendalo/relatorios/";
    ForceDirectories(pasta);
    return pasta;
}

std::string ObtemCaminhoRelatorio(TDbConnection& pConexao, const std::string& pRelatorio, const std::string& pCaminho) {
    if (!Trim(pCaminho).empty())
        return pCaminho;
    std::string pasta = ObtemDiretorioRelatorios(pConexao);
    const char delim = DelimitadorDe(pasta);
    if (pasta.empty() || !Delimitador(pasta.back()))
        return pasta + delim;
    // With the folder "C:\rel\" and the entry "venda=dav", the ending is dropped, then "\dav" and
    // a last "\" are added: "C:\rel\dav\". A sub-folder that already starts with a delimiter gets
    // no second one, and an entry without "=" gives the report folder itself.
    pasta.pop_back();
    const auto igual = pRelatorio.find('=');
    const std::string sub = igual == std::string::npos ? std::string() : pRelatorio.substr(igual + 1);
    if (!sub.empty() && !Delimitador(sub.front()))
        pasta += delim;
    pasta += sub;
    if (pasta.empty() || !Delimitador(pasta.back()))
        pasta += delim;
    return pasta;
}

void AtivaTraceSQL(TDbConnection& pConexao) {
    if (!FileExists(ExecutableDirectory() + "ALTERSYS.TXT"))
        return;
    try {
        pConexao.ExecSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    } catch (const std::exception&) {
        // a server without the trace goes on without it
    }
}

TDadosDonoBanco ObtemDadosDonoBanco(TDbConnection& pConexao) {
    TDadosDonoBanco d;
    if (QCoreApplication::closingDown())
        return d;
    try {
        TDbQuery q(&pConexao);
        q.SQL().Add("SELECT QUALDONO() as QUALDONO,LOCALDADO() as LOCALDADO,LOCALINDICE() as LOCALINDICE FROM DUAL");
        q.Open();
        if (!q.IsEmpty()) {
            d.Dono = q.FieldByName("QUALDONO").AsString();
            d.Dados = q.FieldByName("LOCALDADO").AsString();
            d.Indice = q.FieldByName("LOCALINDICE").AsString();
        }
    } catch (const std::exception&) {
        // A new object instead of d, because the failure can come after Dono was already assigned;
        // the caller gets either the server's values or the defaults, not a mix.
        return TDadosDonoBanco();
    }
    return d;
}

namespace {

struct TDonoGuardado {
    std::mutex trava;
    std::string dono;
};

// A local static is built at the first call, and the language makes that safe between threads.
TDonoGuardado& DonoGuardado() {
    static TDonoGuardado d;
    return d;
}

} // namespace

std::string ObtemDonoBanco(TDbConnection& pConexao, bool pAtualiza) {
    TDonoGuardado& d = DonoGuardado();
    // The lock also covers the query, so threads that ask together for a still unknown owner wait
    // and share one answer. An empty owner counts as unknown and is asked for again at the next
    // call.
    std::lock_guard<std::mutex> lock(d.trava);
    if (pAtualiza || d.dono.empty())
        d.dono = ObtemDadosDonoBanco(pConexao).Dono;
    return d.dono;
}

void EsqueceDonoBanco() {
    TDonoGuardado& d = DonoGuardado();
    std::lock_guard<std::mutex> lock(d.trava);
    d.dono.clear();
}

// Unlike the lookups above, an error of the query is not caught and reaches the caller, through
// ObtemVersaoBase too. Without a connection the latter gives "base 0".
int ObtemReleaseBase(TDbConnection* pConexao) {
    if (!pConexao || !pConexao->Connected())
        return 0;
    TDbQuery q(pConexao);
    q.SQL().Add("SELECT RELEASE FROM KV_IDF");
    q.Open();
    return q.FieldByName("RELEASE").AsInteger();
}

std::string ObtemVersaoBase(TDbConnection* pConexao) {
    return "base " + IntToStr(ObtemReleaseBase(pConexao));
}

bool VerificaBancoSessao(TDbConnection* pConexao) {
    return pConexao && pConexao->Connected();
}

std::string CriaTabelaTemporaria() {
    Randomize();
    const std::string pasta = TempDirectory();
    // Any failed open uses up an attempt, whether the name is taken or the folder cannot be
    // written.
    for (int tentativa = 0; tentativa < 501; ++tentativa) {
        const std::string nome = pasta + "$" + IntToStr(Random(9999999)) + ".DB";
        // Made only when no file of that name exists, even if another program makes one meanwhile.
        const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        // The descriptor only served to claim the name. The empty file stays on disk and nothing
        // here deletes it.
        if (fd >= 0) {
            ::close(fd);
            return nome;
        }
    }
    ExibeMensagem("Não foi possível criar a tabela Temporária!", "Aviso", TTipoMensagem::Informacao);
    return "";
}
