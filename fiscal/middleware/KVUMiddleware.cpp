/*
 * Keeps the state shared by the whole process in one hidden static object and lets TMiddleware
 * reach it. Getters and setters of held objects go through three small templates that take the
 * same lock, while flags and the version number are atomics read without it. Messages from the
 * services are collected in one list, from which the error report and the error test are derived.
 */
#include "fiscal/middleware/KVUMiddleware.h"

#include "fiscal/middleware/KVUBase.h"
#include "fiscal/middleware/KVUCSRT.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUControles.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/base/KVUMensagemValidacaoList.h"

#include <atomic>

namespace {

// The code list and the message list exist from the start; the other objects stay empty until the
// host sets them.
struct TEstadoMiddleware {
    mutable std::mutex Trava;
    std::unique_ptr<TListaCSRT> ListaCSRT = std::make_unique<TListaCSRT>();
    std::unique_ptr<TCfgMiddleware> Config;
    std::unique_ptr<TMensagemValidacaoList> Mensagens = std::make_unique<TMensagemValidacaoList>();
    std::unique_ptr<TBase> Base;
    std::unique_ptr<TIniMiddleware> Ini;
    std::unique_ptr<TControles> Controles;
    std::atomic<bool> Debug{false};
    std::atomic<bool> AcessaBanco{false};
    std::atomic<int> MaiorVersaoConsultaRetaguarda{0};

    // Freed in this order at unload.
    ~TEstadoMiddleware() {
        // Without these resets the members would be destroyed in reverse order of declaration,
        // Controles first.
        ListaCSRT.reset();
        Config.reset();
        Mensagens.reset();
        Base.reset();
        Ini.reset();
        Controles.reset();
    }
};

TEstadoMiddleware& Estado() {
    static TEstadoMiddleware estado;
    return estado;
}

// The lock covers the test and the reading of the pointer. The object stays owned by the state, so
// the pointer is good until the matching setter replaces it.
template <typename T> T* Carregado(const std::unique_ptr<T>& p, const char* pMensagem) {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    if (!p)
        throw TKorvelException(pMensagem);
    return p.get();
}

template <typename T> T* Atual(const std::unique_ptr<T>& p) {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    return p.get();
}

// The old object leaves through the return value. A setter that discards the result therefore
// frees it after the lock is released, so its destructor may itself log a message without waiting
// on a lock its own thread holds.
template <typename T> std::unique_ptr<T> Troca(std::unique_ptr<T>& p, std::unique_ptr<T> pNovo) {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    std::swap(p, pNovo);
    return pNovo;
}

// A date of 0 counts as not set and never passes. With Val 45000, a clock at 45000.5 gives true
// and one at exactly 45000 gives false.
bool DataPassou(TDateTime pData) {
    return pData.Val > 0 && Now().Val > pData.Val;
}

} // namespace

TCfgMiddleware* TMiddleware::Config() const {
    return Carregado(Estado().Config, "Configurações ainda não foram carregadas.");
}

void TMiddleware::SetConfig(std::unique_ptr<TCfgMiddleware> pConfig) {
    Troca(Estado().Config, std::move(pConfig));
}

TBase* TMiddleware::Base() const {
    return Carregado(Estado().Base, "Base ainda não foi carregada.");
}

void TMiddleware::SetBase(std::unique_ptr<TBase> pBase) {
    Troca(Estado().Base, std::move(pBase));
}

TControles* TMiddleware::Controles() const {
    return Carregado(Estado().Controles, "Controles ainda não foram carregados.");
}

void TMiddleware::SetControles(std::unique_ptr<TControles> pControles) {
    Troca(Estado().Controles, std::move(pControles));
}

TIniMiddleware* TMiddleware::Ini() const {
    return Atual(Estado().Ini);
}

std::unique_ptr<TIniMiddleware> TMiddleware::SetIni(std::unique_ptr<TIniMiddleware> pIni) {
    return Troca(Estado().Ini, std::move(pIni));
}

TListaCSRT* TMiddleware::ListaCSRT() const {
    return Atual(Estado().ListaCSRT);
}

std::unique_ptr<TListaCSRT> TMiddleware::SetListaCSRT(std::unique_ptr<TListaCSRT> pLista) {
    return Troca(Estado().ListaCSRT, std::move(pLista));
}

TMensagemValidacaoList* TMiddleware::MensagemValidacaoList() const {
    return Atual(Estado().Mensagens);
}

std::unique_ptr<TMensagemValidacaoList>
TMiddleware::SetMensagemValidacaoList(std::unique_ptr<TMensagemValidacaoList> pLista) {
    return Troca(Estado().Mensagens, std::move(pLista));
}

bool TMiddleware::Debug() const {
    return Estado().Debug;
}

void TMiddleware::SetDebug(bool pDebug) {
    Estado().Debug = pDebug;
}

bool TMiddleware::AcessaBanco() const {
    return Estado().AcessaBanco;
}

void TMiddleware::SetAcessaBanco(bool pAcessaBanco) {
    Estado().AcessaBanco = pAcessaBanco;
}

int TMiddleware::MaiorVersaoConsultaRetaguarda() const {
    return Estado().MaiorVersaoConsultaRetaguarda;
}

void TMiddleware::SetMaiorVersaoConsultaRetaguarda(int pVersao) {
    Estado().MaiorVersaoConsultaRetaguarda = pVersao;
}

// Reads the member directly instead of calling Ini(), which would take the same non-recursive lock
// a second time. Holding it also keeps SetIni from swapping the settings between the test and the
// reading of the date.
bool TMiddleware::GeravIcmsSubstituto() const {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    return Estado().Ini && DataPassou(Estado().Ini->DataNT2018_005_vICMSSubstituto);
}

bool TMiddleware::GerainfRespTec() const {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    return Estado().Ini && DataPassou(Estado().Ini->DataNT2018_005_CSRT);
}

void TMiddleware::RegistraLog(TMensagemValidacaoList& pLista) {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    // Taking from the front keeps the messages in their order and leaves pLista empty. Debug
    // messages are not filtered here, and pLista must not be the state's own list, which would
    // never run empty.
    while (pLista.Count() > 0)
        Estado().Mensagens->Add(pLista.Extract(0));
}

void TMiddleware::RegistraLog(std::unique_ptr<TMensagemValidacao> pMensagem) {
    if (!pMensagem || (pMensagem->Tipo == tpDebug && !Debug()))
        return;
    std::lock_guard<std::mutex> trava(Estado().Trava);
    Estado().Mensagens->Add(std::move(pMensagem));
}

void TMiddleware::RegistraLog(TEnumTipMsg pTipo, const std::string& pMensagem) {
    if (pTipo == tpDebug && !Debug())
        return;
    // Built and stamped before the lock is taken, so the lock covers just the Add; two threads may
    // thus enter their messages in another order than their times.
    auto m = std::make_unique<TMensagemValidacao>(pMensagem);
    m->Tipo = pTipo;
    m->Mensagem = pMensagem;
    m->DataHora = Now();
    std::lock_guard<std::mutex> trava(Estado().Trava);
    Estado().Mensagens->Add(std::move(m));
}

std::string TMiddleware::RelatorioDeErros() const {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    std::string relatorio;
    bool primeira = true;
    for (const auto& m : *Estado().Mensagens)
        if (m && m->Tipo == tpErro) {
            // A flag rather than a test for empty text decides on the separator, so an empty first
            // error still counts as a line: "" and "B" give "\r\nB".
            if (!primeira)
                relatorio += "\r\n";
            relatorio += m->Mensagem;
            primeira = false;
        }
    return relatorio;
}

bool TMiddleware::IsExecucaoComErros() const {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    for (const auto& m : *Estado().Mensagens)
        if (m && m->Tipo == tpErro)
            return true;
    return false;
}

TMiddleware& GetMiddleware() {
    static TMiddleware middleware;
    // TMiddleware has no fields of its own; this call makes the shared state exist as soon as the
    // first caller gets the object.
    Estado();
    return middleware;
}

// Separate from the PDF lock, so a document task and a PDF task do not hold each other up.
std::mutex& TravaImpressaoDocumentos() {
    static std::mutex trava;
    return trava;
}

std::mutex& TravaImpressaoPDF() {
    static std::mutex trava;
    return trava;
}
