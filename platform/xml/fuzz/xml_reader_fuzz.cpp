// The XML reader over outside text: a document that parses is walked whole (names, paths, attributes,
// namespaces, texts) and saved, and what it saved parses again to the same text; the group reader of
// small answers takes the same text with the names that follow it.

#include "platform/testsupport/FuzzChecks.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/TXMLGroupReader.h"

using namespace korvel::fuzz;

namespace {

void Percorre(const TXMLElement& e, int profundidade) {
    e.Name();
    e.LocalName();
    e.NamespaceURI();
    e.Path();
    e.Attributes();
    e.Namespaces();
    e.HoldsSingleText();
    if (profundidade == 0)
        e.Text();
    // deep documents are walked down to a depth that keeps the run short
    if (profundidade > 64)
        return;
    for (const TXMLElement& filho : e.Elements())
        Percorre(filho, profundidade + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // the text, then the names the group reader looks for, apart by zero bytes
    const std::vector<std::string> partes = SplitAtZero(AsText(data, size), 4);
    const std::string& texto = partes[0];

    OwnErrorsOnly("TXMLDocument::Parse", [&] {
        const TXMLDocument doc = TXMLDocument::Parse(texto, true);
        const TXMLElement raiz = doc.DocumentElement();
        if (raiz)
            Percorre(raiz, 0);
        const std::string salvo = doc.SaveToText();
        std::string denovo;
        Check(OwnErrorsOnly("TXMLDocument::Parse", [&] { denovo = TXMLDocument::Parse(salvo).SaveToText(); }),
              "a saved document does not parse again: " + salvo);
        Check(denovo == salvo, "a saved document changed when read again");
    });

    TXMLGroupReader leitor(texto);
    for (size_t i = 1; i < partes.size(); ++i) {
        const std::string& nome = partes[i];
        // callers name their fields; an empty name is no outside input
        if (nome.empty())
            continue;
        leitor.HasField(nome);
        OwnErrorsOnly("TXMLGroupReader", [&] {
            leitor.ReadText(nome);
            leitor.ReadInteger(nome);
        });
        OwnErrorsOnly("TXMLGroupReader", [&] { leitor.ReadCurrency(nome); });
        OwnErrorsOnly("TXMLGroupReader", [&] { leitor.ReadDateTime(nome); });
        OwnErrorsOnly("TXMLGroupReader", [&] { leitor.ReadBoolean(nome); });
        if (leitor.FindGroup(nome, 1)) {
            leitor.Group();
            leitor.GroupAttribute(nome);
        }
    }
    leitor.GoUp();
    return 0;
}
