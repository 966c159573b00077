#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"

#include "platform/rtl/Paths.h"

#include <cstdlib>

std::string CaminhoConfiguracaoFiscora() {
    const char* env = std::getenv(VariavelConfiguracaoFiscora);
    if (env != nullptr && *env != '\0')
        return env;
    return ModuleDirectory() + "fiscora.ini";
}
