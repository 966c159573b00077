#pragma once

#include "shared/base/KVUMensagemValidacao.h"

#include <memory>
#include <mutex>
#include <string>

class TBase;
class TCfgMiddleware;
class TControles;
class TIniMiddleware;
class TListaCSRT;
class TMensagemValidacaoList;

// The process-wide middleware state the fiscal services share: the loaded configuration, the store's
// version record and controls, the local settings, the codes per state and the messages of the running
// job. The host loads and hands it over; the getters of what it must load refuse while nothing is set.
// One lock guards the message list and every replacement of a held object.
class TMiddleware {
public:
    // Raises "Configurações ainda não foram carregadas." while none is set.
    TCfgMiddleware* Config() const;
    // Frees the previous configuration.
    void SetConfig(std::unique_ptr<TCfgMiddleware> pConfig);
    // Raises "Base ainda não foi carregada." while none is set.
    TBase* Base() const;
    void SetBase(std::unique_ptr<TBase> pBase);
    // Raises "Controles ainda não foram carregados." while none is set.
    TControles* Controles() const;
    void SetControles(std::unique_ptr<TControles> pControles);

    // Possibly none. Setting hands the previous one back to the caller; the current one is freed at unload.
    TIniMiddleware* Ini() const;
    std::unique_ptr<TIniMiddleware> SetIni(std::unique_ptr<TIniMiddleware> pIni);
    TListaCSRT* ListaCSRT() const;
    std::unique_ptr<TListaCSRT> SetListaCSRT(std::unique_ptr<TListaCSRT> pLista);
    TMensagemValidacaoList* MensagemValidacaoList() const;
    std::unique_ptr<TMensagemValidacaoList> SetMensagemValidacaoList(std::unique_ptr<TMensagemValidacaoList> pLista);

    bool Debug() const;
    void SetDebug(bool pDebug);
    bool AcessaBanco() const;
    void SetAcessaBanco(bool pAcessaBanco);
    int MaiorVersaoConsultaRetaguarda() const;
    void SetMaiorVersaoConsultaRetaguarda(int pVersao);

    static std::string VersaoBPL() { return "2.5"; }
    // False while no local settings are set.
    bool GeravIcmsSubstituto() const;
    bool GerainfRespTec() const;

    // Moves every message of the list into the state's list.
    void RegistraLog(TMensagemValidacaoList& pLista);
    // A debug message while Debug is off is dropped.
    void RegistraLog(std::unique_ptr<TMensagemValidacao> pMensagem);
    void RegistraLog(TEnumTipMsg pTipo, const std::string& pMensagem);
    // The error texts in list order, one per line, without a trailing line break.
    std::string RelatorioDeErros() const;
    bool IsExecucaoComErros() const;
};

// The process-wide middleware state, made on the first call.
TMiddleware& GetMiddleware();

// Serialise the document-printing and the PDF-printing tasks.
std::mutex& TravaImpressaoDocumentos();
std::mutex& TravaImpressaoPDF();
