/*
 * Turns a validation message's kind into the Portuguese label that GetAllMessages prints as a
 * group heading.
 */
#include "shared/base/KVUMensagemValidacao.h"

std::string TMensagemValidacao::TipoToString() const {
    switch (Tipo) {
    case tpErro:
        return "Erro";
    case tpAviso:
        return "Aviso";
    case tpInfo:
        return "Informativo";
    case tpDebug:
        return "Debug";
    }
    return {};
}
