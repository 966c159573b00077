#pragma once

#include <string>

// Key files of the row signatures: the folder + "chvasn1.prv" / "chvasn1.pub", doubled delimiters
// reduced to one. Until set they are taken beside the running program.
void DefineArquivosChave(const std::string& pPasta);
std::string ArquivoChavePrivada();
std::string ArquivoChavePublica();
