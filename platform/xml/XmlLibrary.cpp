/*
 * Sets up libxml2 and xmlsec1 and decides which outside resources a parser may load.
 * EnsureXmlLibrary does the process part once and the error handler once per thread. A
 * TLocalFilesAllowed scope raises a counter that GuardedLoader reads, and CollectXmlSecError
 * gathers messages until TakeXmlSecError takes them. Counter, refused addresses and messages
 * belong to one thread, so they must be read on the thread that did the work.
 */
#include "platform/xml/XmlLibrary.h"

#include "platform/xml/XmlError.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/io.h>
#include <xmlsec/xmlsec.h>

#include <cstring>

namespace {

thread_local int tLocalFilesDepth = 0;
thread_local std::string tRefused;
thread_local std::string tXmlSecError;
// Saved before GuardedLoader takes its place, because that function passes permitted files on to
// it.
xmlExternalEntityLoader gDefaultLoader = nullptr;

bool IsLocalPath(const char* url) {
    if (url == nullptr)
        return false;
    if (std::strncmp(url, "file:", 5) == 0)
        return std::strncmp(url, "file://", 7) != 0 || std::strncmp(url, "file:///", 8) == 0;
    // A scheme is letters, digits, "+", "-" or "." before a colon; anything else is a path.
    const char* p = url;
    while (*p != '\0' && *p != ':' && *p != '/')
        ++p;
    return *p != ':';
}

// A refused address is recorded only inside a scope; outside one it just gets null, so nothing is
// loaded.
xmlParserInputPtr GuardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    if (tLocalFilesDepth > 0 && IsLocalPath(url))
        return gDefaultLoader(url, id, ctxt);
    const char* shown = url != nullptr ? url : (id != nullptr ? id : "");
    if (tLocalFilesDepth > 0) {
        tRefused += shown;
        tRefused += '\n';
    }
    return nullptr;
}

void SilentGenericError(void*, const char*, ...) {}

void CollectXmlSecError(const char*, int, const char*, const char* errorObject, const char* errorSubject, int reason,
                        const char* msg) {
    std::string text = msg != nullptr ? msg : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    (void)reason;
    const char* where = errorSubject != nullptr && *errorSubject != '\0' ? errorSubject : errorObject;
    std::string line = text;
    if (where != nullptr && *where != '\0' && std::strcmp(where, "unknown") != 0)
        line = text.empty() ? std::string(where) : std::string(where) + ": " + text;
    if (line.empty())
        return;
    // Messages are joined with "; ". The length is tested before appending, so the text can pass
    // 4000 by one message; after that the earliest are kept and later ones dropped.
    if (tXmlSecError.size() < 4000) {
        if (!tXmlSecError.empty())
            tXmlSecError += "; ";
        tXmlSecError += line;
    }
}

struct TProcessSetup {
    TProcessSetup() {
        xmlInitParser();
        gDefaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(GuardedLoader);
        if (xmlSecInit() < 0)
            throw EXMLError("Erro ao iniciar a biblioteca de assinaturas XML");
        if (xmlSecCheckVersion() != 1)
            throw EXMLError("Versão da biblioteca de assinaturas XML incompatível");
        // Same-document references need no input callbacks; without them nothing can be fetched.
        xmlSecIOCleanupCallbacks();
        if (xmlSecCryptoAppInit(nullptr) < 0)
            throw EXMLError("Erro ao iniciar a criptografia das assinaturas XML");
        if (xmlSecCryptoInit() < 0)
            throw EXMLError("Erro ao iniciar a criptografia das assinaturas XML");
        // After the crypto set-up, which installs its own default.
        xmlSecErrorsSetCallback(CollectXmlSecError);
        // Fiscal documents carry no line breaks, also not inside Base64 values.
        xmlSecBase64SetDefaultLineSize(1 << 24);
    }
};

// libxml2 keeps this handler per thread, so a new thread would otherwise print its errors to
// stderr.
struct TThreadSetup {
    TThreadSetup() { xmlSetGenericErrorFunc(nullptr, SilentGenericError); }
};

} // namespace

// The language makes concurrent first calls wait until the static is constructed. After that a
// call costs little.
void EnsureXmlLibrary() {
    static TProcessSetup process;
    thread_local TThreadSetup thread;
    (void)process;
    (void)thread;
}

TLocalFilesAllowed::TLocalFilesAllowed() {
    EnsureXmlLibrary();
    // Only the outermost scope clears the list, so a nested scope adds to what the outer one has
    // gathered.
    if (tLocalFilesDepth++ == 0)
        tRefused.clear();
}

TLocalFilesAllowed::~TLocalFilesAllowed() {
    --tLocalFilesDepth;
}

// Refers to the thread's own list, which later loads can still change; copy it to keep it.
const std::string& TLocalFilesAllowed::Refused() const {
    return tRefused;
}

std::string TakeXmlSecError() {
    std::string r;
    r.swap(tXmlSecError);
    return r;
}
