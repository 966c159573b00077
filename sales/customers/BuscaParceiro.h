#pragma once

#include <functional>
#include <string>

// The partner searches the sales screens call: a given key is found directly in the view of its kind;
// without a key, or when it is not found, the user chooses a partner from a list filtered by the name typed.
// The full search dialog takes their place through DefineBuscaParceiro.
enum class TTipoBuscaParceiro { Parceiro, Indicador, Transportadora };

// True with the chosen partner's branch and code in FilCli and CodCli; both stay as they were otherwise.
using TBuscaParceiro =
    std::function<bool(TTipoBuscaParceiro pTipo, std::string& FilCli, std::string& CodCli, bool MostraNovo)>;

// Installs the search every call goes through and returns the one before; empty restores the list of this unit.
TBuscaParceiro DefineBuscaParceiro(TBuscaParceiro pBusca);

// Over TV_PAR.
bool PesquisaParceiro(std::string& FilCli, std::string& CodCli, bool MostraNovo);
// Over the referrers of TV_IND.
bool PesquisaIndicador(std::string& FilCli, std::string& CodCli);
// Over the carriers of TV_TRA.
bool PesquisaTransportadora(std::string& FilCli, std::string& CodCli);
