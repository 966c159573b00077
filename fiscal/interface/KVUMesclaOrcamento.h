#pragma once

#include <string>
#include <vector>

// The key of a source DAV in the item list file.
struct TChaveOrcamento {
    std::string Filial;
    std::string Tipo;
    std::string Numero;
    bool operator==(const TChaveOrcamento&) const = default;
};

// One chosen item: its DAV and its item number.
struct TItemEscolhido {
    TChaveOrcamento Origem;
    int Item = 0;
};

// The item list file read: the chosen items in file order and the distinct sources in first-seen order
// (the first one is the DAV the new quote copies).
struct TListaOrcamentos {
    std::vector<TItemEscolhido> Itens;
    std::vector<TChaveOrcamento> Origens;
};

// One line by character positions: branch 1-3, kind 5, number 7-14, item from 16 with one, two or three
// digits. Raises a conversion error for an item that is no number.
TItemEscolhido LeLinhaOrcamento(const std::string& pLinha);

// The whole file (Windows-1252); blank lines are skipped.
TListaOrcamentos LeArquivoOrcamentos(const std::string& pArquivo);

// Merges the chosen items of the file into one new quote copied from the first source; answers "00" and
// the new eight-digit number, or the failure text of the failing step (logged). The caller's frame holds
// the connection lock and disconnects.
std::string MesclarOrc(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                       const std::string& pUsuario, const std::string& pSenha, const std::string& pArquivo);
