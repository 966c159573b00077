#pragma once

#include <functional>
#include <string>

// A new empty file in the temporary folder: the folder, a number from 0 to 9999998 and ".TMP". The file
// is made only when no file or link of that name exists (mode 0600), so that no other user can plant or
// read it. After 501 clashes it logs and raises "Não foi possível criar o arquivo Temporário!".
std::string NomeTemporario();

// Where the numbers come from: an unpredictable source unless a test sets one; an empty function
// restores it.
using TSorteioNomeTemporario = std::function<int()>;
void DefineSorteioNomeTemporario(TSorteioNomeTemporario pSorteio);
