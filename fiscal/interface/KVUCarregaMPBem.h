#pragma once

#include <string>

// Reads the hardware items of a sale from the fixed-width input file, forms the MP-Bem kits and
// writes them with the items used to pAsta + "RetornoMPBem.txt". Answers "" or the failure text
// (logged); never throws for a failure of its steps.
std::string CarregaMPBemArquivo(const std::string& pArquivo, const std::string& pPastaRetorno,
                                const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                const std::string& pUsuario, const std::string& pSenha);
