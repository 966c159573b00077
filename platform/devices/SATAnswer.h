#pragma once

#include "platform/rtl/TDateTime.h"

#include <string>
#include <string_view>
#include <vector>

// The device functions the system calls, by the names the device library exports.
enum class TSATFuncao { EnviarDadosVenda, CancelarUltimaVenda, ConsultarSAT, ConsultarStatusOperacional };
const char* SATFuncaoNome(TSATFuncao pFuncao);

// One answer of the device: the pipe-separated fields of the device library.
//   sale, cancellation: numeroSessao|EEEEE|CCCC|mensagem|cod|mensagemSEFAZ[|arquivoCFeBase64|timeStamp|
//                       chaveConsulta|valorTotalCFe|CPFCNPJValue|assinaturaQRCODE]
//   query, status:      numeroSessao|EEEEE|mensagem|cod|mensagemSEFAZ[|the status fields]
struct TSATResposta {
    std::string RetornoStr;              // the whole answer
    std::vector<std::string> RetornoLst; // its fields
    int numeroSessao = 0;
    int codigoDeRetorno = 0; // EEEEE
    int codigoDeErro = 0;    // CCCC; 0 where the function has none
    std::string mensagemRetorno;
    int codigoSEFAZ = 0;
    std::string mensagemSEFAZ;

    // Field i, empty beyond the last.
    const std::string& Campo(std::size_t i) const;
};

// Splits and reads an answer. Fewer fields than the function's answer carries (for a success, its
// content too), or a code that is no number, raises ESATError naming the function.
TSATResposta LerRespostaSAT(TSATFuncao pFuncao, std::string_view pTexto);

// The operational status of the device (ConsultarStatusOperacional), in the answer's order.
enum class TSATStatusLan { slConectado, slNaoConectado };
enum class TSATNivelBateria { nbAlto, nbMedio, nbBaixo };
enum class TSATEstadoOperacao {
    eoDesbloqueado,
    eoBloqueioSEFAZ,
    eoBloqueioContribuinte,
    eoBloqueioAutonomo,
    eoBloqueioDesativacao
};
std::string SATStatusLanTexto(TSATStatusLan pValor);
std::string SATNivelBateriaTexto(TSATNivelBateria pValor);
std::string SATEstadoOperacaoTexto(TSATEstadoOperacao pValor);

struct TSATStatus {
    std::string NSERIE, TIPO_LAN, LAN_IP, LAN_MAC, LAN_MASK, LAN_GW, LAN_DNS_1, LAN_DNS_2;
    TSATStatusLan STATUS_LAN = TSATStatusLan::slNaoConectado;
    TSATNivelBateria NIVEL_BATERIA = TSATNivelBateria::nbBaixo;
    std::string MT_TOTAL, MT_USADA;
    TDateTime DH_ATUAL;
    std::string VER_SB, VER_LAYOUT, ULTIMO_CFe, LISTA_INICIAL, LISTA_FINAL;
    TDateTime DH_CFe, DH_ULTIMA, CERT_EMISSAO, CERT_VENCIMENTO; // 0 where the device sent none
    TSATEstadoOperacao ESTADO_OPERACAO = TSATEstadoOperacao::eoDesbloqueado;
};

// The status fields of a successful (10000) status answer; a field that does not read raises ESATError
// naming it.
TSATStatus LerStatusSAT(const TSATResposta& pResposta);
