#include "fiscal/edocs/sat/KVURetornoSAT.h"

std::string TMensagemSAT::GetMensagemLog() const {
    if (MensagemSistema.empty())
        return {};
    return MensagemSistema + "\r\ncodigoDeRetorno=\"" + std::to_string(CodigoDeRetorno) + "\"\r\nmensagemDeRetorno=\"" +
           MensagemDeRetorno + "\"\r\ncodigoDeErro=\"" + std::to_string(CodigoDeErro) + "\"\r\nmensagemRetorno=\"" +
           MensagemDeErro + "\"";
}
