// A label layout from outside: loaded through the factory and read into the label model. Only the project's
// errors may come out, and every line read is a text or a bar-code line of a Linha of the document.

#include "fiscal/middleware/KVUBarraEtiqueta.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUTextoEtiqueta.h"
#include "platform/testsupport/FuzzChecks.h"

#include <filesystem>

using namespace korvel::fuzz;

namespace {

void Le(const std::string& input) {
    const auto dao = TFabricaMiddlewareDAO::GetEtiquetaDAO(nullptr, TEnumTipoConexao::tcXML, input);
    const auto etiqueta = dao->newEtiqueta();
    if (!etiqueta)
        return;
    const TXMLElement raiz = dao->Documento()->DocumentElement();
    std::size_t linhas = 0;
    for (const TXMLElement& colunas : raiz.Elements("Colunas"))
        for (const TXMLElement& coluna : colunas.Elements("Coluna"))
            for (const TXMLElement& lista : coluna.Elements("Linhas"))
                linhas += lista.Elements("Linha").size();
    std::size_t lidas = 0;
    for (const auto& coluna : etiqueta->Colunas)
        for (const auto& linha : coluna->Linhas) {
            ++lidas;
            Check(dynamic_cast<const TTextoEtiqueta*>(linha.get()) || dynamic_cast<const TBarraEtiqueta*>(linha.get()),
                  "a line that is neither text nor bar code");
        }
    Check(lidas <= 2 * linhas, "more lines than the layout's Linha elements give");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader's log lines go to the scratch folder, emptied after each input.
    static const bool pasta = [] {
        std::filesystem::current_path(TScratch::Instance().Work());
        return true;
    }();
    (void)pasta;
    const std::string input(AsText(data, size));
    OwnErrorsOnly("newEtiqueta", [&] { Le(input); });
    TScratch::Instance().Clear();
    return 0;
}
