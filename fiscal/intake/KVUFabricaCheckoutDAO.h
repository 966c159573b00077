#pragma once

#include "fiscal/intake/KVUTransacaoLoadDAO.h"
#include "shared/dao/KVUFabricaDAO.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// The loaders of the checkout's transactions, chosen by the kind of their source; only the XML source exists.
class TFabricaCheckoutDAO final : public TFabricaDAO {
public:
    TFabricaCheckoutDAO(TEnumTipoConexao pTipo, std::string pDados);

    TEnumTipoConexao Tipo;
    // The source itself: for tcXML the whole document.
    std::string Dados;

    // A new loader holding the parsed source; the caller owns it. Another kind raises
    // "Tipo Não Implementado.(FabricaCheckoutDAO)", an unreadable document "Formato de XML inválido".
    std::unique_ptr<TTransacaoLoadDAO> GetTransacaoDAO();
};
