/*
 * Models what an item sells as a common base with two final kinds, goods and service. The item and
 * the document work through the base: EhServico routes the amounts to the right totals, and the
 * virtual Valida lets each kind demand its own records.
 */
#pragma once

#include "shared/enums/KVUEnumeradores.h"
#include "shared/tax/KVUImpostosImportacao.h"
#include "shared/tax/KVUImpostosRevisao.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"
#include "shared/taxrecords/KVUImpostosFederais.h"
#include "shared/taxrecords/KVUImpostosMunicipais.h"
#include "shared/taxrecords/KVUImpostosNaturezaProduto.h"

#include <memory>
#include <string>

// Tax data of the goods or service of one item; owns its federal, state, import and nature records.
class TImpostosProdutoServico {
public:
    // Items own their goods or service through a pointer to this base, so deleting one needs a
    // virtual destructor to release the records of the derived kind.
    virtual ~TImpostosProdutoServico() = default;

    // This record and both state records start null and are required by Valida.
    std::unique_ptr<TImpostosFederais> ImpostosFederais;
    std::unique_ptr<TImpostosEstaduais> ImpIufOrigem;
    std::unique_ptr<TImpostosEstaduais> ImpIufDestino;
    // Valida does not ask for the import or the nature record, so either may still be null after a
    // successful check.
    std::unique_ptr<TImpostosImportacao> ImpImportacao;
    std::unique_ptr<TImpostosNaturezaProduto> NaturezaProduto;
    TEnumOrigemProduto OrigemProduto = TEnumOrigemProduto::TEnumOrigemProduto_0_Nacional;
    bool ProducaoPropria = false;
    std::string CEST;
    bool ForcaSubstituido60 = false;
    double BaseSTUltimaCompra = 0;
    double ValorSTUltimaCompra = 0;
    double BaseIpiUltimaCompra = 0;
    double ValorIpiUltimaCompra = 0;
    double ValorFreteUltimaCompra = 0;
    double ValorICMSUltimaCompra = 0;
    double AliqICMSUltimaCompra = 0;
    double PrecoCompra = 0;

    // False, with a message each, when the federal or the state records the calculation reads are missing.
    virtual bool Valida(TRevisaoImpostos pRevisao = TRevisaoImpostos::Atual) const;
    // Pure, so each kind has to state what it is and the base cannot be created by itself.
    virtual bool EhServico() const = 0;
};

class TImpostosProduto final : public TImpostosProdutoServico {
public:
    bool Valida(TRevisaoImpostos pRevisao = TRevisaoImpostos::Atual) const override;
    bool EhServico() const override { return false; }
};

class TImpostosServico final : public TImpostosProdutoServico {
public:
    // Required by Valida except under the Vendalo revision.
    std::unique_ptr<TImpostosMunicipais> ImpostosMunicipais;

    bool Valida(TRevisaoImpostos pRevisao = TRevisaoImpostos::Atual) const override;
    bool EhServico() const override { return true; }
};
