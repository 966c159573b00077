/*
 * Runs one calculation over the document the engine holds. Item totals are refreshed first, then
 * the nature picks the import or the sale calculator, which calculates and validates. Pending
 * messages become one exception, so ImpostosCalculados is true only after a run that reached its
 * end; a document with no items returns early and leaves it false.
 */
#include "shared/tax/KVUImpostos.h"

#include "platform/rtl/Exception.h"
#include "shared/tax/KVUCalculoImpostosImportacao.h"
#include "shared/tax/KVUCalculoImpostosVenda.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

TImpostos::TImpostos(TRevisaoImpostos pRevisao) : FRevisao(pRevisao) {
    TImpostosValidacao::GetInstance();
}

TImpostos::~TImpostos() = default;

std::unique_ptr<TCalculoImpostosClass> TImpostos::NovaCalculadora() {
    const bool importacao = Documento && Documento->Natureza &&
                            Documento->Natureza->TipoNatureza == TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
    if (importacao)
        return std::make_unique<TCalculoImpostosImportacao>(this);
    return std::make_unique<TCalculoImpostosVenda>(this);
}

void TImpostos::CalculaImpostos() {
    FImpostosCalculados = false;
    TImpostosValidacao& validacao = *TImpostosValidacao::GetInstance();
    // Without a document there is nothing to count: the calculator's validation reports it.
    if (Documento && Documento->ItemDocumentoList.Count() == 0)
        return;
    if (Documento) {
        Documento->AtualizaTotalItens();
        if (Documento->UsaPoliticaFrete)
            Documento->AtualizaTotalFrete();
    }
    // The old calculator is destroyed before the next one is built, so a pointer taken earlier
    // from Calculadora() dangles from here on.
    FCalculadora.reset();
    FCalculadora = NovaCalculadora();
    FCalculadora->Documento = Documento.get();
    FCalculadora->Configuracoes = Configuracoes.get();
    FCalculadora->CalculaImpostos();
    FCalculadora->ValidaCalculoImpostos();
    if (validacao.TemMensagens())
        throw Exception(validacao.GetMensagens(999));
    FImpostosCalculados = true;
}
