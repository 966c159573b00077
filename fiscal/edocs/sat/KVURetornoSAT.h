#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>

#include <string>

// The device's answer to one SAT operation.
struct TMensagemSAT {
    int CodigoDeRetorno = 0;
    std::string MensagemDeRetorno;
    int CodigoDeErro = 0;
    std::string MensagemDeErro;
    std::string MensagemSistema; // the system's own sentence when the operation failed

    // Empty without MensagemSistema; else it and the four codes and texts, one a line, joined by CR LF.
    std::string GetMensagemLog() const;
};

struct TRetornoEnviaVenda {
    bool EnviadoComSucesso = false;
    TMensagemSAT MensagemSAT;
    int NumeroSAT = 0;
    int NumeroCFe = 0;
    int NumeroSessao = 0;
    std::string XMLRetorno;
    std::string ChaveAcesso;
};

struct TRetornoCancelaVenda {
    bool CanceladoComSucesso = false;
    TMensagemSAT MensagemSAT;
    int NumeroSessao = 0;
    std::string XMLCancelamento;
    std::string XMLRetorno;
};

struct TRetornoConsultaSAT {
    std::string ConsultaSAT;
};

struct TRetornoAutenticaSAT {
    bool Sucesso = false;
    std::string Mensagem;
    TMensagemSAT MensagemSAT;
    std::string XMLImpressao;
    int NumeroSAT = 0;
    int NumeroCFe = 0;
    std::string ChaveAcesso;
};

struct TRetornoCancelaSAT {
    bool Sucesso = false;
    std::string Mensagem;
    TMensagemSAT MensagemSAT;
    std::string XMLImpressao;
    std::string XMLImpressaoVen;
};

// The device's operational status; the caller owns it.
class TRetornoConsultaStatusOperacional : public TKorvelObject {
public:
    bool SATDesbloqueado = false;
    std::string NumeroSerie;
    std::string EnderecoMAC;
    std::string StatusLAN;
    std::string NivelBateria;
    std::string MemoriaDeTrabalhoTotal;
    std::string MemoriaDeTrabalhoUsada;
    TDateTime DataHoraAtual;
    std::string VersaoSoftwareBasico;
    std::string VersaoLayout;
    std::string UltimoCFeEmitido;
    std::string PrimeiroCFeArmazenado;
    std::string UltimoCFeArmazenado;
    TDateTime DataHoraUltimaTransmissaoCFeSEFAZ;
    TDateTime DataHoraUltimaComunicacaoSEFAZ;
    TDateTime DataEmissaoCertificadoInstalado;
    TDateTime DataVencimentoCertificadoInstalado;
    std::string EstadoDeOperacao;
};

// The JSON forms of the answers, as the invoker hands them to a host; absent keys read as empty and a value
// that is no object raises.
class TRetornoSATHelper {
public:
    static TJSONValue toJSON(const TMensagemSAT& pObject);
    static TMensagemSAT MensagemFromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TRetornoAutenticaSAT& pObject);
    static TRetornoAutenticaSAT AutenticaFromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TRetornoCancelaSAT& pObject);
    static TRetornoCancelaSAT CancelaFromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TRetornoConsultaStatusOperacional& pObject);
    static std::unique_ptr<TRetornoConsultaStatusOperacional> StatusFromJSON(const TJSONValue* pJsonObj);
};
