/*
 * Turns the sections of the alias INI file into connection profiles. PerfisConexao reads the file
 * anew on each call and keeps no cache, LocalizaPerfilConexao searches that fresh list, and
 * TransportePerfil picks out the transport part of a profile.
 */
#include "sales/shell/PerfisConexao.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"

#include <exception>
#include <utility>

// Every TPerfilConexao starts with these waits, so a key that the file leaves out ends up with
// them; the fields not set here keep the TDbWaits defaults.
TDbWaits EsperasPadraoPerfil() {
    TDbWaits w;
    w.StatementTimeout = 120;
    w.StatementMargin = 5;
    return w;
}

std::string ArquivoPerfisConexao() {
    return ConfigDirectory() + "aliases.ini";
}

std::vector<TPerfilConexao> PerfisConexao() {
    std::vector<TPerfilConexao> perfis;
    const std::string arquivo = ArquivoPerfisConexao();
    if (!FileExists(arquivo))
        return perfis;
    try {
        const TIniFile ini(arquivo);
        TStringList secoes;
        ini.ReadSections(secoes);
        for (const std::string& secao : secoes) {
            TPerfilConexao p;
            p.Nome = secao;
            p.Driver = Trim(ini.ReadString(secao, "driver", ""));
            p.Host = Trim(ini.ReadString(secao, "host", ""));
            p.Porta = ini.ReadInteger(secao, "port", 0);
            p.Banco = Trim(ini.ReadString(secao, "database", ""));
            p.Transporte = Trim(ini.ReadString(secao, "transport", ""));
            p.DriverOdbc = Trim(ini.ReadString(secao, "odbc_driver", ""));
            p.Dsn = Trim(ini.ReadString(secao, "dsn", ""));
            // The current value doubles as the default, so a missing key changes nothing. With 120
            // in place, statement_timeout=0 gives 0 and -3 leaves 120.
            auto espera = [&](const char* chave, int& valor) {
                const int lido = ini.ReadInteger(secao, chave, valor);
                if (lido >= 0)
                    valor = lido;
            };
            // The flag passes through an int so that the same rule covers it: 0 turns it off, a
            // positive number on, and a negative one keeps the default.
            int keepalives = p.Esperas.KeepAlives ? 1 : 0;
            espera("connect_timeout", p.Esperas.ConnectTimeout);
            espera("keepalives", keepalives);
            espera("keepalives_idle", p.Esperas.KeepAliveIdle);
            espera("keepalives_interval", p.Esperas.KeepAliveInterval);
            espera("keepalives_count", p.Esperas.KeepAliveCount);
            espera("statement_timeout", p.Esperas.StatementTimeout);
            espera("statement_margin", p.Esperas.StatementMargin);
            p.Esperas.KeepAlives = keepalives != 0;
            perfis.push_back(std::move(p));
        }
    } catch (const std::exception&) {
        // an unreadable file lists no alias, as a missing one does
        perfis.clear();
    }
    return perfis;
}

// When two sections differ only in case, the first one wins. pPerfil is left untouched when
// nothing matches.
bool LocalizaPerfilConexao(const std::string& pNome, TPerfilConexao& pPerfil) {
    for (const TPerfilConexao& p : PerfisConexao())
        if (SameText(p.Nome, pNome)) {
            pPerfil = p;
            return true;
        }
    return false;
}

TDbTransport TransportePerfil(const TPerfilConexao& pPerfil) {
    TDbTransport t;
    t.Transport = pPerfil.Transporte;
    t.OdbcDriver = pPerfil.DriverOdbc;
    t.Dsn = pPerfil.Dsn;
    return t;
}
