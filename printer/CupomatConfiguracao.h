#pragma once

#include "platform/devices/FiscalPrinterTypes.h"

#include <string>

// The settings of the fiscal-printer library (cupomat.ini):
//   [Drivers]            <model enumeration name>=Virtual|Nenhum, for models whose driver differs
//                        from the default (none for ecfNenhum, the virtual printer for every other)
//   [Caminhos]           RaizUnidade: the folder a Windows drive root ("C:\") stands for
//   [ImpressoraVirtual]  Pasta, RelogioFixo (dd/mm/yyyy hh:nn:ss), RegistraEsperas (1 or 0)
// Relative folders are taken from the settings file's folder. A missing file means the defaults.
struct TConfiguracaoCupomat {
    TFiscalPrinterDriverSettings Drivers;
    std::string RaizUnidade; // empty: the current folder
};

// KORVEL_CUPOMAT_SETTINGS, else cupomat.ini beside the library.
std::string ArquivoConfiguracaoCupomat();
// An unknown model or an unreadable value raises an error naming it.
TConfiguracaoCupomat LeConfiguracaoCupomat(const std::string& pArquivo);

// A caller's path in the Windows form ("C:\RETORNO.TXT") as a path of this system: the drive root
// becomes the drive-root folder and "\" reads as "/". Other paths keep their place.
std::string CaminhoLocal(const TConfiguracaoCupomat& pConfiguracao, const std::string& pCaminho);
