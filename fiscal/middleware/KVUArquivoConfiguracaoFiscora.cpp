/*
 * Finds the settings file and reads the unpacking limits from it, starting from the defaults of
 * TZipLimits and overwriting just those the file sets.
 */
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/TIniFile.h"

#include <cstdlib>

std::string CaminhoConfiguracaoFiscora() {
    const char* env = std::getenv(VariavelConfiguracaoFiscora);
    // A variable set to an empty string counts as unset.
    if (env != nullptr && *env != '\0')
        return env;
    return ModuleDirectory() + "fiscora.ini";
}

TZipLimits LimitesDescompactacaoFiscora() {
    TZipLimits limites;
    const std::string arquivo = CaminhoConfiguracaoFiscora();
    if (!FileExists(arquivo))
        return limites;
    TIniFile ini(arquivo);
    auto le = [&](const char* chave, size_t& valor) {
        // A missing key reads as 0 and so leaves valor alone, as a negative does: LimiteTaxa=-5
        // keeps the default, LimiteTaxa=50 gives 50.
        const int lido = ini.ReadInteger("Descompactacao", chave, 0);
        if (lido > 0)
            valor = static_cast<size_t>(lido);
    };
    le("LimiteTotal", limites.MaxTotalSize);
    le("LimiteEntradas", limites.MaxEntries);
    le("LimiteTaxa", limites.MaxRatio);
    return limites;
}
