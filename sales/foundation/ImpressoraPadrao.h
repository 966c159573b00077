#pragma once

#include <functional>
#include <string>
#include <vector>

// True when the workstation has a default printer that can be reached; false without one.
bool ExisteImpressoraPadrao();

// Where the program learns the printers: their names and the system's default (empty when none). CUPS by
// default; tests install their own.
struct TProvedorImpressoras {
    std::function<std::vector<std::string>()> Impressoras;
    std::function<std::string()> Padrao;
};
TProvedorImpressoras& ProvedorImpressoras();

// The printers of the system, in the provider's order.
std::vector<std::string> ListaImpressoras();
// The program's current printer: the one chosen by DefineImpressoraPadrao, else the system's default, else
// "Nenhuma impressora Padrão foi detectada".
std::string ImpressoraPadrao();
// Makes the printer of that name the program's current printer for the rest of the run; the desktop's default
// is left as it is. An empty name goes back to the system's default.
void DefineImpressoraPadrao(const std::string& pNome);
