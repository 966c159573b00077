#pragma once

#include <functional>
#include <string>

// The partner searches of the DAV screen: the partner search dialog over the view of the kind (a given key is
// found directly, otherwise the user chooses). A replacement may be installed, as the screen's tests do.
enum class TTipoBuscaParceiro { Parceiro, Indicador, Transportadora };

// True with the chosen partner's branch and code in FilCli and CodCli; both stay as they were otherwise.
using TBuscaParceiro =
    std::function<bool(TTipoBuscaParceiro pTipo, std::string& FilCli, std::string& CodCli, bool MostraNovo)>;

// Installs the search every call goes through and returns the one before; empty restores the dialog.
TBuscaParceiro DefineBuscaParceiro(TBuscaParceiro pBusca);

// Over TV_PAR, with the "&Novo" button when asked.
bool PesquisaParceiro(std::string& FilCli, std::string& CodCli, bool MostraNovo);
// Over the referrers of TV_IND.
bool PesquisaIndicador(std::string& FilCli, std::string& CodCli);
// Over the carriers of TV_TRA.
bool PesquisaTransportadora(std::string& FilCli, std::string& CodCli);
