/*
 * Loads a device library at run time, calls its exported functions and turns the text they return
 * into a TSATResposta. Each device call takes the same path: Funcao finds the function, NovaSessao
 * supplies the session number, Para8Bits encodes the texts to send, if there are some, De8Bits
 * decodes what comes back and LerRespostaSAT splits it. Inicializar has to succeed first, because
 * Funcao raises while FBiblioteca is empty.
 */
#include "platform/devices/SATDevice.h"

#include "platform/devices/SATError.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <random>

namespace {

// The functions every SAT device library exports.
using TEnviarDadosVenda = const char* (*)(int, const char*, const char*);
using TCancelarUltimaVenda = const char* (*)(int, const char*, const char*, const char*);
using TConsultarSAT = const char* (*)(int);
using TConsultarStatusOperacional = const char* (*)(int, const char*);

} // namespace

// Owns the dlopen handle, so destroying it unloads the library. The handle is still null when
// dlopen fails in Inicializar, hence the test in the destructor.
struct TSATDevice::TBiblioteca {
    std::string Caminho;
    void* Handle = nullptr;
    ~TBiblioteca() {
        if (Handle != nullptr)
            dlclose(Handle);
    }
};

// Constructor and destructor are defined here because unique_ptr needs the complete TBiblioteca to
// delete it.
TSATDevice::TSATDevice() = default;
TSATDevice::~TSATDevice() = default;

std::string TSATDevice::CaminhoBiblioteca() const {
    return MapWindowsPath(NomeDLL, RaizUnidade);
}

void TSATDevice::Inicializar() {
    if (FBiblioteca)
        return;
    if (Modelo == TACBrSATModelo::satNenhum)
        throw ESATError("Modelo de acesso à biblioteca do SAT não definido.");
    const std::string caminho = CaminhoBiblioteca();
    // A bare or relative name would be resolved by the loader's search path or the current folder.
    if (caminho.empty() || caminho[0] != '/')
        throw ESATError(Format("Biblioteca do SAT \"%s\" não é um caminho absoluto.", caminho));
    // stat follows symbolic links, so a link to a regular file is accepted.
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0)
        throw ESATError(Format("Biblioteca do SAT \"%s\" não encontrada.", caminho));
    if (!S_ISREG(st.st_mode))
        throw ESATError(Format("Biblioteca do SAT \"%s\" não é um arquivo.", caminho));
    // Kept in a local until the load succeeds: after a failure FBiblioteca stays empty,
    // Inicializado answers false and a later call tries again.
    auto b = std::make_unique<TBiblioteca>();
    b->Caminho = caminho;
    // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of a
    // sale; RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    b->Handle = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (b->Handle == nullptr) {
        // Reading dlerror clears it, so it is read once and kept; it may be null.
        const char* erro = dlerror();
        throw ESATError(
            Format("Não foi possível carregar a biblioteca do SAT \"%s\": %s", caminho, erro != nullptr ? erro : ""));
    }
    FBiblioteca = std::move(b);
}

void TSATDevice::DesInicializar() {
    FBiblioteca.reset();
}

bool TSATDevice::Inicializado() const {
    return FBiblioteca != nullptr;
}

// Without a handler the code is empty, and the calls pass it on that way.
std::string TSATDevice::codigoDeAtivacao() const {
    std::string codigo;
    if (OnGetcodigoDeAtivacao)
        OnGetcodigoDeAtivacao(codigo);
    return codigo;
}

std::string TSATDevice::signAC() const {
    std::string assinatura;
    if (OnGetsignAC)
        OnGetsignAC(assinatura);
    return assinatura;
}

// Draws six digits, 100000 and 999999 included, from a generator each thread seeds once. The
// handler gets the number by reference, and what it leaves there is used without a range check.
int TSATDevice::NovaSessao() const {
    thread_local std::mt19937 gerador{std::random_device{}()};
    int sessao = std::uniform_int_distribution<int>(100000, 999999)(gerador);
    if (OnGetNumeroSessao)
        OnGetNumeroSessao(sessao);
    return sessao;
}

std::string TSATDevice::Para8Bits(const std::string& pTexto) const {
    return EhUTF8 ? pTexto : Utf8ToWin1252(pTexto);
}

// A null answer becomes an empty text. With EhUTF8 set, a lone byte E3 is not valid UTF-8, so the
// whole answer is read as Windows-1252 and the byte becomes "ã".
std::string TSATDevice::De8Bits(const char* pTexto) const {
    const std::string_view bytes = pTexto != nullptr ? std::string_view(pTexto) : std::string_view();
    // A device set for UTF-8 that answers in 8 bits still reads.
    return EhUTF8 && IsValidUtf8(bytes) ? std::string(bytes) : Win1252ToUtf8(bytes);
}

void* TSATDevice::Funcao(TSATFuncao pFuncao) const {
    if (!FBiblioteca)
        throw ESATError("SAT não inicializado.");
    void* f = dlsym(FBiblioteca->Handle, SATFuncaoNome(pFuncao));
    if (f == nullptr)
        throw ESATError(Format("Função %s não encontrada na biblioteca do SAT \"%s\".", SATFuncaoNome(pFuncao),
                               FBiblioteca->Caminho));
    return f;
}

// The function is looked up first, so a missing library or function raises before a handler is
// asked. The encoded texts are named locals because the library receives pointers into them.
TSATResposta TSATDevice::EnviarDadosVenda(const std::string& pDadosVenda) {
    const auto f = reinterpret_cast<TEnviarDadosVenda>(Funcao(TSATFuncao::EnviarDadosVenda));
    const int sessao = NovaSessao();
    const std::string codigo = Para8Bits(codigoDeAtivacao());
    const std::string dados = Para8Bits(pDadosVenda);
    return LerRespostaSAT(TSATFuncao::EnviarDadosVenda, De8Bits(f(sessao, codigo.c_str(), dados.c_str())));
}

TSATResposta TSATDevice::CancelarUltimaVenda(const std::string& pChave, const std::string& pDadosCancelamento) {
    const auto f = reinterpret_cast<TCancelarUltimaVenda>(Funcao(TSATFuncao::CancelarUltimaVenda));
    const int sessao = NovaSessao();
    const std::string codigo = Para8Bits(codigoDeAtivacao());
    const std::string chave = Para8Bits(pChave);
    const std::string dados = Para8Bits(pDadosCancelamento);
    return LerRespostaSAT(TSATFuncao::CancelarUltimaVenda,
                          De8Bits(f(sessao, codigo.c_str(), chave.c_str(), dados.c_str())));
}

// Takes the session number alone, so the activation code is not asked for.
TSATResposta TSATDevice::ConsultarSAT() {
    const auto f = reinterpret_cast<TConsultarSAT>(Funcao(TSATFuncao::ConsultarSAT));
    return LerRespostaSAT(TSATFuncao::ConsultarSAT, De8Bits(f(NovaSessao())));
}

TSATResposta TSATDevice::ConsultarStatusOperacional() {
    const auto f = reinterpret_cast<TConsultarStatusOperacional>(Funcao(TSATFuncao::ConsultarStatusOperacional));
    const int sessao = NovaSessao();
    const std::string codigo = Para8Bits(codigoDeAtivacao());
    return LerRespostaSAT(TSATFuncao::ConsultarStatusOperacional, De8Bits(f(sessao, codigo.c_str())));
}
