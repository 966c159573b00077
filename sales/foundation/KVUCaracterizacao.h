#pragma once

#include "platform/rtl/TStringList.h"

#include <array>
#include <map>
#include <memory>
#include <string>

class TDbConnection;

// Characterisations of products ("P"), grade cells ("G"), customers ("C") and addresses ("E") as columns
// of a one-row SELECT, one column per characterisation named by its description.

using TChaveCaracterizacao = std::array<std::string, 4>;

// Lines "CODE;description;" (code zero-padded to 5 digits, ";" taken out of the description) of the
// catalogue of one use, in display sequence; none when the use has no characterisation.
std::unique_ptr<TStringList> CarregaListaCaracterizacao(TDbConnection& pConexao, char pUso);

// The four lists of one owner (each label screen holds its own), loaded and freed together.
struct TListasCaracterizacao {
    std::map<char, std::unique_ptr<TStringList>> Listas;
};

// "S" loads the owner's four lists (replacing the ones loaded before), "F" frees them, "G" gives the list of the use
// (null when it has none; an empty list for a letter that is no use).
const TStringList* ListaCaracterizacoes(TListasCaracterizacao& pListas, TDbConnection* pConexao, char pUso,
                                        char pComando);
void CarregaCaracterizacoes(TListasCaracterizacao& pListas, TDbConnection& pConexao);
void LiberaCaracterizacoes(TListasCaracterizacao& pListas);

// The record's characterisation values as columns after its key columns; empty without a loaded list or
// without catalogue rows.
std::string MontaSQLCaracterizacao(TDbConnection& pConexao, const TListasCaracterizacao& pListas, char pUso,
                                   const std::string& pTabela, int pCampos, const TChaveCaracterizacao& pValores,
                                   const TChaveCaracterizacao& pColunas);

// The four uses; the table's empty query when the key is blank or there is nothing to show.
std::string MontaSQLCaracterizacaoProduto(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                          const TChaveCaracterizacao& pValores);
std::string MontaSQLCaracterizacaoGrade(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                        const TChaveCaracterizacao& pValores);
std::string MontaSQLCaracterizacaoCliente(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                          const TChaveCaracterizacao& pValores);
std::string MontaSQLCaracterizacaoEndereco(TDbConnection& pConexao, const TListasCaracterizacao& pListas,
                                           const TChaveCaracterizacao& pValores);
