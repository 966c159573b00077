// A stand-in for the outside BI module, for the tests: it records every call with its arguments, one line
// each ("Name|arg|arg..."), in the file named by KORVEL_BI_REGISTRO; answers the version of KORVEL_BI_VERSAO
// (3 when unset) and the INI name of KORVEL_BI_INI ("KorvelBI.ini" when unset).

#include "platform/rtl/Export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Connect sets this whatever arguments it gets and Disconnect clears it, so Connected() tells
// which of the two ran last, not whether a session exists.
bool conectado = false;

// Opens, appends and closes on every call, so a test can read the lines while the module is still
// loaded. With the variable unset or empty, or a file that cannot be opened, the call goes
// unrecorded and the export still does its work.
void Registra(const std::string& pLinha) {
    const char* arquivo = std::getenv("KORVEL_BI_REGISTRO");
    if (!arquivo || !*arquivo)
        return;
    if (std::FILE* f = std::fopen(arquivo, "ab")) {
        std::fputs((pLinha + "\n").c_str(), f);
        std::fclose(f);
    }
}

// A std::string cannot be built from a null pointer. Null is recorded as "(null)", which keeps it
// apart from an empty text, seen as nothing between two bars.
std::string T(const char* s) {
    return s ? s : "(null)";
}

} // namespace

extern "C" {

KORVEL_EXPORT int ObtemVersao() {
    Registra("ObtemVersao");
    const char* versao = std::getenv("KORVEL_BI_VERSAO");
    // atoi gives 0 for text that does not start with a number, so "abc" answers 0; the 3 is for an
    // unset or empty variable.
    return versao && *versao ? std::atoi(versao) : 3;
}

KORVEL_EXPORT void PrepareAmbiente() {
    Registra("PrepareAmbiente");
}

KORVEL_EXPORT void ObtemFileIni(char* pResultado) {
    Registra("ObtemFileIni");
    const char* nome = std::getenv("KORVEL_BI_INI");
    // The caller's buffer must hold 256 bytes; a longer name is cut to 255 characters and the
    // closing null.
    std::snprintf(pResultado, 256, "%s", nome && *nome ? nome : "KorvelBI.ini");
}

KORVEL_EXPORT void Connect(const char* pModulo, const char* pAlias, const char* pServidor, const char* pUsuario,
                           const char* pBcoUsuario, const char* pBcoSenha, unsigned char pTipo) {
    Registra("Connect|" + T(pModulo) + "|" + T(pAlias) + "|" + T(pServidor) + "|" + T(pUsuario) + "|" + T(pBcoUsuario) +
             "|" + T(pBcoSenha) + "|" + std::to_string(pTipo));
    conectado = true;
}

KORVEL_EXPORT void Disconnect() {
    Registra("Disconnect");
    conectado = false;
}

// Writes no line to the record, so asking for the state does not disturb the sequence of calls a
// test compares.
KORVEL_EXPORT unsigned char Connected() {
    return conectado ? 1 : 0;
}

KORVEL_EXPORT void MenuClick(const char* pArquivo, const char* pTitulo, int pFlags, int pLeft, int pTop, int pWidth,
                             int pHeight) {
    Registra("MenuClick|" + T(pArquivo) + "|" + T(pTitulo) + "|" + std::to_string(pFlags) + "|" +
             std::to_string(pLeft) + "|" + std::to_string(pTop) + "|" + std::to_string(pWidth) + "|" +
             std::to_string(pHeight));
}

KORVEL_EXPORT void AbrirConfiguracoes() {
    Registra("AbrirConfiguracoes");
}

KORVEL_EXPORT void SobreKorvelBI() {
    Registra("SobreKorvelBI");
}

KORVEL_EXPORT void SetNomeProduto(const char* pNome) {
    Registra("SetNomeProduto|" + T(pNome));
}
}
