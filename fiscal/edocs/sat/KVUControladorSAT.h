#pragma once

#include "fiscal/edocs/sat/KVURetornoSAT.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <mutex>
#include <string>

class TACBrSAT;
class TCfgEmpresa;
class TCfgSAT;

// Drives one configured SAT device for one operation. Every conversation with any device runs under the one
// SAT lock, from before the library is loaded until its answer has been read. The device library is the
// one its settings name, a Windows path whose drive root stands for [Caminhos] RaizUnidade of fiscora.ini.
class TControladorSAT {
public:
    // A blank CNPJ gives a controller without company settings; any other is looked up (LocalizaCfgEmpresa).
    TControladorSAT(const TCfgSAT* pCfgSAT, const std::string& pCNPJ);
    // Both settings are borrowed; the company's may be null. No device settings raise.
    TControladorSAT(const TCfgSAT* pCfgSAT, const TCfgEmpresa* pCfgEmpresa);
    ~TControladorSAT();
    TControladorSAT(const TControladorSAT&) = delete;
    TControladorSAT& operator=(const TControladorSAT&) = delete;

    // Loads the CF-e, sale or the device's signed one, and sets the component for its emitter; always true.
    bool AddCFe(const std::string& pXML);
    TRetornoEnviaVenda EnviaVenda();
    // The cancellation of the CF-e loaded; without one, an empty key and XML go to the device.
    TRetornoCancelaVenda CancelaVenda();
    TRetornoConsultaSAT ConsultaSAT();
    std::unique_ptr<TRetornoConsultaStatusOperacional> ConsultaStatusOperacional();

    // Still owned by the controller.
    TACBrSAT* GetACBrSAT() const { return FACBrSAT.get(); }
    TEnumTipoSAT GetTipoSAT() const { return FTipoSAT; }
    const TCfgEmpresa* GetCfgEmpresa() const { return FCfgEmpresa; }

    // The lock every device conversation takes.
    static std::mutex& TravaSAT();

private:
    // In beta mode the emulator's CNPJ stands for [DFe] CNPJEmpresaTeste of fiscora.ini.
    static const TCfgEmpresa* LocalizaCfgEmpresa(std::string CNPJ);
    std::string XMLVenda() const;
    std::string GeraXMLCancelamento();
    void ObtemCodigoAtivacao(std::string& pCodigo) const;
    void ObtemAssinaturaAC(std::string& pAssinatura) const;
    void RecebeNumeroSessao(int& pNumeroSessao);

    const TCfgSAT* FCfgSAT;
    const TCfgEmpresa* FCfgEmpresa;
    std::string FAssinaturaAC;
    std::string FCodigoAtivacao;
    std::unique_ptr<TACBrSAT> FACBrSAT;
    int FNumeroSAT = 0;
    TEnumTipoSAT FTipoSAT;
    std::string FChaveCancelamento;
    int FNumeroSessao = 0;
};
