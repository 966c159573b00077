/*
 * Turns the checkout's document text into a ready loader: the source kind is checked first, then
 * the text is parsed, so a caller never receives a loader whose document was refused.
 */
#include "fiscal/intake/KVUFabricaCheckoutDAO.h"

#include "fiscal/intake/KVUTransacaoLoadXMLDAO.h"
#include "platform/rtl/Exception.h"

TFabricaCheckoutDAO::TFabricaCheckoutDAO(TEnumTipoConexao pTipo, std::string pDados)
    : Tipo(pTipo), Dados(std::move(pDados)) {}

std::unique_ptr<TTransacaoLoadDAO> TFabricaCheckoutDAO::GetTransacaoDAO() {
    if (Tipo != TEnumTipoConexao::tcXML)
        throw Exception("Tipo Não Implementado.(FabricaCheckoutDAO)");
    auto dao = std::make_unique<TTransacaoLoadXMLDAO>();
    if (!dao->addXML(Dados))
        throw Exception("Formato de XML inválido");
    return dao;
}
