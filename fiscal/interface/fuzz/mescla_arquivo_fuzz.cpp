// The item list file of the quote merge: every line a chosen item of a source that the sources list
// holds once, the keys cut to their positions.

#include "fiscal/interface/KVUMesclaOrcamento.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/FuzzChecks.h"

#include <algorithm>
#include <fstream>

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string arquivo = TScratch::Instance().Work("orcamentos.txt");
    std::ofstream(arquivo, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));
    OwnErrorsOnly("LeArquivoOrcamentos", [&] {
        const TListaOrcamentos lista = LeArquivoOrcamentos(arquivo);
        Check(lista.Origens.size() <= lista.Itens.size(), "more sources than items");
        for (std::size_t i = 0; i < lista.Origens.size(); ++i)
            for (std::size_t k = 0; k < i; ++k)
                Check(!(lista.Origens[i] == lista.Origens[k]), "a source listed twice");
        for (const TItemEscolhido& item : lista.Itens) {
            Check(std::find(lista.Origens.begin(), lista.Origens.end(), item.Origem) != lista.Origens.end(),
                  "an item of a source not listed");
            Check(Length(item.Origem.Filial) <= 3 && Length(item.Origem.Tipo) <= 1 && Length(item.Origem.Numero) <= 8,
                  "a key longer than its positions");
            Check(item.Item >= -99 && item.Item <= 999, "an item number of more than three characters");
        }
    });
    TScratch::Instance().Clear();
    return 0;
}
