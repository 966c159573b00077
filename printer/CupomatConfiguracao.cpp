/*
 * Finds and reads the library's settings file and maps callers' paths with the result. Values not
 * set in the file keep the defaults of the settings structure, while an unknown model or a bad
 * clock stops the reading with an error that names the file.
 */
#include "printer/CupomatConfiguracao.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"

#include <cstdlib>

namespace {

// An empty value stays empty, so the caller can tell it from a folder. With base "/etc/k/",
// "dados" gives "/etc/k/dados/", while "/dados" ignores the base.
std::string Pasta(const std::string& pBase, const std::string& pValor) {
    std::string valor = Trim(pValor);
    if (valor.empty())
        return {};
    if (valor[0] != '/')
        valor = pBase + valor;
    return IncludeTrailingPathDelimiter(valor);
}

} // namespace

std::string ArquivoConfiguracaoCupomat() {
    const char* env = std::getenv("KORVEL_CUPOMAT_SETTINGS");
    // A variable that is set but empty counts as not set.
    if (env != nullptr && *env != '\0')
        return env;
    return ModuleDirectory() + "cupomat.ini";
}

TConfiguracaoCupomat LeConfiguracaoCupomat(const std::string& pArquivo) {
    TConfiguracaoCupomat cfg;
    if (!FileExists(pArquivo))
        return cfg;
    const TIniFile ini(pArquivo);
    const std::string base = ExtractFilePath(pArquivo);

    TStringList modelos;
    ini.ReadSection("Drivers", modelos);
    for (int i = 0; i < modelos.Count(); ++i) {
        const std::string nome = modelos[i];
        TFiscalPrinterModel modelo;
        try {
            modelo = FiscalPrinterModelFromName(nome);
        } catch (const Exception&) {
            // Raised again with the file and the entry, so the user can find the wrong line.
            throw Exception(Format("%s: modelo desconhecido em [Drivers]: %s", pArquivo, nome));
        }
        cfg.Drivers.DriverByModel[modelo] = ini.ReadString("Drivers", nome, "");
    }

    cfg.RaizUnidade = Pasta(base, ini.ReadString("Caminhos", "RaizUnidade", ""));
    cfg.Drivers.VirtualFolder = Pasta(base, ini.ReadString("ImpressoraVirtual", "Pasta", ""));
    const std::string relogio = Trim(ini.ReadString("ImpressoraVirtual", "RelogioFixo", ""));
    // Left blank, FixedClock is not touched.
    if (!relogio.empty()) {
        TDateTime momento;
        if (!TryStrToDateTime(relogio, momento))
            throw Exception(Format("%s: RelogioFixo inválido: %s", pArquivo, relogio));
        cfg.Drivers.FixedClock = momento;
    }
    cfg.Drivers.RecordWaits = ini.ReadBool("ImpressoraVirtual", "RegistraEsperas", false);
    return cfg;
}

std::string CaminhoLocal(const TConfiguracaoCupomat& pConfiguracao, const std::string& pCaminho) {
    return MapWindowsPath(pCaminho, pConfiguracao.RaizUnidade);
}
