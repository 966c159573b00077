#pragma once

#include "platform/devices/SATDevice.h"
#include "platform/dfe/CFeDocument.h"
#include "platform/dfe/DFeConfiguration.h"

#include <string>

// What a new CF-e takes (InicializaCFe).
struct TACBrSATConfig {
    Currency infCFe_versaoDadosEnt = Currency::FromRaw(700); // 0.07
    std::string ide_CNPJ;                                    // the software house's
    int ide_numeroCaixa = 1;
    TDFeEnvironment ide_tpAmb = TDFeEnvironment::Production;
    std::string emit_CNPJ, emit_IE, emit_IM;
    TpcnRegTrib emit_cRegTrib = TpcnRegTrib::RTSimplesNacional;
    TpcnRegTribISSQN emit_cRegTribISSQN = TpcnRegTribISSQN::RTISSNenhum;
    TpcnindRatISSQN emit_indRatISSQN = TpcnindRatISSQN::irNao;
};

// Where the documents sent and received are to be kept; held for the component's callers.
struct TACBrSATConfigArquivos {
    bool SalvarCFe = false;
    bool SalvarCFeCanc = false;
    bool SalvarEnvio = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes = false;
    bool SepararPorDia = false;
    std::string PastaCFeVenda, PastaCFeCancelamento, PastaEnvio;
};

// The CF-e SAT component: the sale and the cancellation it holds, their writing, and the conversations with
// the device through its library (Device). A new component has the defaults above and no library.
class TACBrSAT {
public:
    TCFe& CFe() { return FCFe; }
    TCFeCanc& CFeCanc() { return FCFeCanc; }
    TACBrSATConfig& Config() { return FConfig; }
    TACBrSATConfigArquivos& ConfigArquivos() { return FConfigArquivos; }
    // The device library, its access model, encodings and the callbacks.
    TSATDevice& Device() { return FDevice; }
    std::string ArqLOG;
    // Written XML is indented by TamanhoIdentacao blanks a level while IdentarXML is on.
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;

    // Clears the sale and gives it the configured defaults, the AC signature asked through the callback.
    void InicializaCFe();
    // The sale's groups as the device's input; the text becomes the sale held.
    std::string GerarXMLCFe();
    // The cancellation of the sale held: its key as chCanc, the sale's software house, cash register and buyer.
    void CFe2CFeCanc();
    // The cancellation's groups as the device's input; the text becomes the cancellation held.
    std::string GerarXMLCFeCanc();

    void Inicializar() { FDevice.Inicializar(); }
    void DesInicializar() { FDevice.DesInicializar(); }
    bool Inicializado() const { return FDevice.Inicializado(); }

    // Each returns the answer's text and keeps it read in Resposta. The CF-e of a sale sent (6000) becomes
    // the sale held, that of a cancellation done (7000) the cancellation held; the status of a successful
    // status query (10000) goes to Status.
    std::string EnviarDadosVenda(const std::string& pDadosVenda);
    std::string CancelarUltimaVenda(const std::string& pChave, const std::string& pDadosCancelamento);
    std::string ConsultarSAT();
    std::string ConsultarStatusOperacional();
    const TSATResposta& Resposta() const { return FResposta; }
    const TSATStatus& Status() const { return FStatus; }

private:
    int Identacao() const { return IdentarXML ? TamanhoIdentacao : 0; }
    TCFe FCFe;
    TCFeCanc FCFeCanc;
    TACBrSATConfig FConfig;
    TACBrSATConfigArquivos FConfigArquivos;
    TSATDevice FDevice;
    TSATResposta FResposta;
    TSATStatus FStatus;
};
