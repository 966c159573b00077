#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// One entry of the ERP file's dictionary: a value line, a group or a counter of numbered groups.
// The key is the path in lower case.
class TTag : public TKorvelObject {
public:
    TTag(const std::string& pPath, const std::string& pConteudo);

    void IncQuantidade() { ++FQuantidade; }

    const std::string& Path() const { return FPath; }
    const std::string& Conteudo() const { return FConteudo; }
    int Quantidade() const { return FQuantidade; }

private:
    std::string FPath;
    std::string FConteudo;
    int FQuantidade = 1;
};
