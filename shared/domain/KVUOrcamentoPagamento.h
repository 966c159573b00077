/*
 * Holds the data of one payment line as public fields and declares the helper that converts it to
 * and from JSON. The line refers to its quote without owning it: the pointer is set at
 * construction, has no setter, and must stay valid for as long as the result of Orcamento() is
 * used.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// One card or slip payment line of a quote.
class TOrcamentoPagamento : public TKorvelObject {
public:
    // The two flags are accepted and have no effect.
    explicit TOrcamentoPagamento(TKorvelObject* pOrcamento, bool pDestruirObjetos = true,
                                 bool pCriaObjetosVinculados = true);

    // Gives the base type, and null when the line was built without a quote.
    TKorvelObject* Orcamento() const { return FOrcamento; }

    TEnumRecebimentoOrc TipoDeRecebimento = TEnumRecebimentoOrc::TEnumRecebimentoOrc_NaoDefinido;
    TDateTime DataDeVencimento;
    Currency ValorDocumento;
    Currency NumeroDeParcelas;
    Currency ValorJuros;
    TDateTime DataDePagamento;
    int NumeroDeAutorizacao = 0;
    int NumeroDoComprovanteDeVenda = 0;
    std::string NumeroCartao;
    std::string CodigoExternoCartao;
    std::string ValidadeCartao;
    std::string NossoNumeroBoleto;
    std::string CodigoDaNacionalidadeDoEmissor;
    std::string CodigoDoBancoEmissor;
    std::string CidadeDoTitular;
    std::string EnderecoDoTitular;
    std::string CepDoTitular;
    std::string EstadoDoTitular;
    std::string NumeroDaTransacao;
    std::string CodigoDeIdentificacaoDaTransacao;

private:
    TKorvelObject* FOrcamento;
};

class TOrcamentoPagamentoHelper {
public:
    // Returns null when pJsonObj yields no object; otherwise the caller owns the result.
    static std::unique_ptr<TOrcamentoPagamento> fromJSON(const TJSONValue* pJsonObj, TKorvelObject* pOrcamento);
    static TJSONValue toJSON(const TOrcamentoPagamento* pObject);
};
