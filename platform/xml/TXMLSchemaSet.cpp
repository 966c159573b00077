/*
 * Compiles XSD schemas from disk and checks XML documents against them. Load keeps each compiled
 * set in a process-wide cache under its canonical path, guarded by a mutex, and hands out shared
 * pointers to it. Validate makes its own libxml2 context per call and leaves the compiled schema
 * as it is, so one set can serve several callers. In both, libxml2 reports problems through a
 * callback that fills a local list or string, which is examined once the call returns.
 */
#include "platform/xml/TXMLSchemaSet.h"

#include "platform/xml/XmlLibrary.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <mutex>

struct TXMLSchemaSet::TImpl {
    xmlSchemaPtr Schema = nullptr;
    ~TImpl() {
        if (Schema != nullptr)
            xmlSchemaFree(Schema);
    }
};

namespace {

std::string Trimmed(const char* msg) {
    std::string s = msg != nullptr ? msg : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

void CollectParseError(void* userData, xmlErrorPtr error) {
    auto* errors = static_cast<std::string*>(userData);
    // Warnings are dropped here, so a non-empty text means a real error and Load can reject the
    // schema on that alone.
    if (error == nullptr || error->level < XML_ERR_ERROR)
        return;
    if (!errors->empty())
        *errors += "\n";
    if (error->file != nullptr)
        *errors += std::string(error->file) + ":" + std::to_string(error->line) + ": ";
    *errors += Trimmed(error->message);
}

void CollectValidationError(void* userData, xmlErrorPtr error) {
    auto* errors = static_cast<std::vector<TXMLValidationError>*>(userData);
    if (error == nullptr)
        return;
    TXMLValidationError e;
    e.Line = error->line;
    e.Message = Trimmed(error->message);
    // The reported node may be something other than an element; name and path then stay empty and
    // the line is the one libxml2 gave.
    if (auto* node = static_cast<xmlNodePtr>(error->node); node != nullptr && node->type == XML_ELEMENT_NODE) {
        TXMLElement element(node);
        e.Element = element.Name();
        e.Path = element.Path();
        if (e.Line == 0)
            e.Line = element.Line();
    }
    errors->push_back(std::move(e));
}

} // namespace

TXMLSchemaSet::TXMLSchemaSet(std::string path, std::unique_ptr<TImpl> impl)
    : FPath(std::move(path)), FImpl(std::move(impl)) {}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TXMLSchemaSet::~TXMLSchemaSet() = default;

std::shared_ptr<const TXMLSchemaSet> TXMLSchemaSet::Load(const std::string& mainXsdPath) {
    EnsureXmlLibrary();
    std::error_code ec;
    // Different spellings of one path, such as "a/../b.xsd" and "b.xsd", share a cache entry. If
    // the path cannot be resolved, the text as given is the key.
    std::string key = std::filesystem::weakly_canonical(mainXsdPath, ec).string();
    if (ec || key.empty())
        key = mainXsdPath;

    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TXMLSchemaSet>> cache;
    // Held through the whole compilation, so two threads asking for the same new schema compile it
    // once; loads of other schemas wait too.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    if (!std::filesystem::is_regular_file(key, ec))
        throw EXMLError("Arquivo de esquema não encontrado: \"" + mainXsdPath + "\"");

    // Has to be alive during the parse, since Refused() is read afterwards for what was turned
    // down meanwhile.
    TLocalFilesAllowed files;
    std::string errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(key.c_str());
    if (parser == nullptr)
        throw EXMLError("Erro de memória ao ler o esquema \"" + mainXsdPath + "\"");
    xmlSchemaSetParserStructuredErrors(parser, CollectParseError, &errors);
    auto impl = std::make_unique<TImpl>();
    impl->Schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // Tested before the parse errors, so that the message names the refused resource rather than
    // the errors that follow from it. impl already owns the schema, which is freed on either
    // throw.
    if (!files.Refused().empty())
        throw EXMLError("O esquema \"" + mainXsdPath +
                        "\" pede um recurso fora do disco, recusado: " + Trimmed(files.Refused().c_str()));
    if (impl->Schema == nullptr || !errors.empty())
        throw EXMLError("Erro ao ler o esquema \"" + mainXsdPath + "\"" + (errors.empty() ? "" : ": " + errors));
    std::shared_ptr<const TXMLSchemaSet> set(new TXMLSchemaSet(key, std::move(impl)));
    // Reached only on success: a failed load leaves no entry and is tried again on the next call.
    cache.emplace(key, set);
    return set;
}

std::vector<TXMLValidationError> TXMLSchemaSet::Validate(const TXMLDocument& document) const {
    EnsureXmlLibrary();
    std::vector<TXMLValidationError> errors;
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(FImpl->Schema);
    if (ctxt == nullptr)
        throw EXMLError("Erro de memória ao validar o XML");
    xmlSchemaSetValidStructuredErrors(ctxt, CollectValidationError, &errors);
    int rc = xmlSchemaValidateDoc(ctxt, document.Handle());
    xmlSchemaFreeValidCtxt(ctxt);
    if (rc < 0)
        throw EXMLError("Erro interno ao validar o XML com o esquema \"" + FPath + "\"");
    // A positive result means invalid. The general entry keeps an empty list from being taken for
    // a valid document when the callback reported nothing.
    if (rc > 0 && errors.empty())
        errors.push_back(TXMLValidationError{"", "", 0, "Documento inválido segundo o esquema"});
    return errors;
}
