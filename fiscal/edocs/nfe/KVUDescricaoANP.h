#pragma once

#include <map>
#include <string>

// The text of data/anp.txt, built into the library: the ANP product codes, "code;description" a line.
const std::string& TabelaANPEmbutida();

// ANP product codes and their descriptions.
class TTabelaANP {
public:
    // Lines "code;description" (a 9-digit code); blank lines and lines starting with '#' are skipped. A malformed
    // line raises naming pOrigem and the line number. A code given again replaces the earlier description.
    void Carrega(const std::string& pTexto, const std::string& pOrigem);
    // "" for a code outside the table or without a description.
    std::string Descricao(int pCodigo) const;
    int Count() const { return static_cast<int>(FDescricoes.size()); }

private:
    std::map<int, std::string> FDescricoes;
};

// The description of an ANP code: the built-in table, filled or replaced by the file of [NFe] ArquivoANP
// (fiscora.ini), read once per file. "" for a code outside the table or without text.
std::string DescricaoANP(int pCodigo);
