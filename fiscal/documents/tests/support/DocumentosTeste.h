#pragma once

#include "shared/dao/KVUConfiguracoes.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUFrete.h"
#include "shared/domain/KVUTabelaDePrecos.h"
#include "shared/domain/KVUUnidadeDeNegocio.h"
#include "shared/domain/KVUUsuario.h"

#include <memory>
#include <vector>

namespace korvel::test {

// Signing and Fiscora settings of the repository's development values, and a middleware configuration whose
// back office is PostgreSQL (the kind that numbering by sequence reads).
void PreparaAmbienteDocumentos();
void LiberaAmbienteDocumentos();

// Branch 001 with its consumer partner ("001", "     1"), the customer "001", "    42" and the settings row
// (sale nature 5).
void CadastroDocumentos(DaoTestDatabase& d);

// What the reader joins the saved fixtures with: a branch "002" in RJ, the series "CF", "1 " and "1", plan,
// business unit, salesmen and price table of the fixtures, the product cells "    10", "    20" and "    30" to
// "    39" (colour and size 1) with their unit, stock location 0, the NF-e's delivery address ("001", 2 in SP) and
// the tax rows of SP (ICMS 18) and RJ (ICMS 20) for every cell.
void CadastroLeitura(DaoTestDatabase& d);

// A document with everything it points to but does not own.
struct TDocumentoTeste {
    std::unique_ptr<TDocEmitido> Doc;
    std::unique_ptr<TTabelaDePrecos> Tabela;
    std::unique_ptr<TUnidadeDeNegocio> Unidade;
    std::unique_ptr<TFrete> Frete;
    std::unique_ptr<TEndereco> Entrega;
    std::vector<std::unique_ptr<TUsuario>> Vendedores;
    TConfiguracoes Configuracoes;

    TDocumentoTeste();
    ~TDocumentoTeste();
    TDocumentoTeste(const TDocumentoTeste&) = delete;
    TDocumentoTeste& operator=(const TDocumentoTeste&) = delete;
    // A commission line of the salesman "001" + pCodigo.
    void AdicionaComissao(const std::string& pCodigo, Currency pValor);
};

// Coupon COO 123, CRO 2 of printer "001" with a nature of its own ("7"): a goods item with IPI and a service item.
std::unique_ptr<TDocumentoTeste> NovoCupom();
// NF-e 456 of series "1" under an import nature, with freight and volumes and pItens goods items.
std::unique_ptr<TDocumentoTeste> NovaNFeImportacao(int pItens = 2);
// A goods item of the document, numbered pNumero.
TDocEmitidoItem& AdicionaItem(TDocEmitido& pDoc, int pNumero, const std::string& pCodmat, Currency pQuantidade,
                              Currency pValor);

} // namespace korvel::test
