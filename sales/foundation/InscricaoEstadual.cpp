/*
 * Validates a state registration number through a shared library that is loaded for one call and
 * unloaded afterwards. The entry without a file name builds the path beside the executable and
 * passes it on to the other, which does the work. A missing library or function raises an
 * exception, so a returned value always comes from the checker.
 */
#include "sales/foundation/InscricaoEstadual.h"

#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

#include <dlfcn.h>

namespace {

using TConsisteInscricaoEstadual = unsigned char (*)(const char*, const char*);

// The library handle, released on every way out.
class Biblioteca {
public:
    explicit Biblioteca(const std::string& arquivo) : handle_(dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Biblioteca() {
        if (handle_)
            dlclose(handle_);
    }
    // A copy would close the same handle a second time.
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;
    bool Carregada() const { return handle_ != nullptr; }
    // Needs Carregada() first: glibc takes a null handle as the global scope and would search the
    // program itself.
    void* Funcao(const char* nome) const { return dlsym(handle_, nome); }

private:
    void* handle_;
};

} // namespace

unsigned char ConsisteInscricaoEstadualArquivo(const std::string& pArquivo, const std::string& pUF,
                                               const std::string& pInscricao, bool pExibe,
                                               const TExibeMensagemIE& pExibeMensagem) {
    Biblioteca dll(pArquivo);
    if (!dll.Carregada())
        throw Exception(" \"DllInscE32.Dll\" não encontrada. Favor copiá-la para a pasta do executável. ");
    auto consiste = reinterpret_cast<TConsisteInscricaoEstadual>(dll.Funcao("ConsisteInscricaoEstadual"));
    if (!consiste)
        throw Exception("Download não encontrado na Dll");
    // The checker takes the number first and the state second, the reverse of this function's
    // parameters. The converted temporaries live until the call returns.
    unsigned char resultado = consiste(Utf8ToWin1252(pInscricao).c_str(), Utf8ToWin1252(pUF).c_str());
    if (pExibe && pExibeMensagem)
        pExibeMensagem(StateRegistrationMessage(static_cast<StateRegistrationAnswer>(resultado)));
    return resultado;
}

unsigned char ConsisteInscricaoEstadualDll(const std::string& pUF, const std::string& pInscricao, bool pExibe,
                                           const TExibeMensagemIE& pExibeMensagem) {
    // only the copy beside the program is loaded, never one found on a search path
    return ConsisteInscricaoEstadualArquivo(ExecutableDirectory() + cDllInscricaoEstadual, pUF, pInscricao, pExibe,
                                            pExibeMensagem);
}
