/*
 * Carries the service-order data as public fields that are stored without checks. Its one method
 * derives a plain form of Barras on each call, so the result follows later changes to that field.
 */
#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

// The service-order data of a document that invoices a repair.
class TOrderServico : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Marca;
    std::string Modelo;
    std::string NumeroDeSerie;
    std::string Acessorios;
    std::string Solicitacao;
    bool Garantia = false;
    TDateTime PrevisaoDeConclusao;
    std::string Situacao;
    std::string Classe1;
    std::string Classe2;
    std::string Responsavel;
    std::string Barras;
    // Barras without ".", ",", "/", "\" and "-".
    std::string BarrasSemFormatacao() const;
    std::string NomeClasse1;
    std::string NomeClasse2;
    std::string Solucao;
};
