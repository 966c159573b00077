#include "sales/shell/PerfisConexao.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"

#include <exception>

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
        for (const std::string& secao : secoes)
            perfis.push_back({secao, Trim(ini.ReadString(secao, "driver", "")), Trim(ini.ReadString(secao, "host", "")),
                              ini.ReadInteger(secao, "port", 0), Trim(ini.ReadString(secao, "database", ""))});
    } catch (const std::exception&) {
        // an unreadable file lists no alias, as a missing one does
        perfis.clear();
    }
    return perfis;
}

bool LocalizaPerfilConexao(const std::string& pNome, TPerfilConexao& pPerfil) {
    for (const TPerfilConexao& p : PerfisConexao())
        if (SameText(p.Nome, pNome)) {
            pPerfil = p;
            return true;
        }
    return false;
}
