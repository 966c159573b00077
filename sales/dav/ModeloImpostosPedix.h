#pragma once

#include "platform/data/TDataSet.h"
#include "shared/domain/KVUComissao.h"
#include "shared/tax/KVUImpostos.h"

#include <memory>
#include <string>
#include <vector>

// The tax engine's input model read from the DAV's rows, and its results written back: each record is a table of
// column, model field and conversion, applied by one routine.
namespace modelo_impostos {

// The key of a row in the model: NUMITE of an item row, SEQUEN of a detail row.
const char* ColunaChave(TDataSet& pItens);

// Configuration, branch, partner (with the consumer-sale override), nature and the two states from the header row.
// The document's own values depend on the run and are set by the caller.
void PreencheCabecalho(TImpostos& pImpostos, TDataSet& pPedido, bool pMajorarBaseICMSProprioPart);

// The plan's commission rule with the seller's percentage; the product's percentage is set per item.
TComissao ComissaoDoPlano(TDataSet* pPlano, TDataSet& pPedido);

// Reads item rows (or detail rows) into model items; the columns are found once.
class TLeitorItens {
public:
    TLeitorItens(TDataSet& pItens, const TComissao& pComissao, bool pRetiraICMSProprioDaBasePisCofins);
    ~TLeitorItens();
    TLeitorItens(const TLeitorItens&) = delete;
    TLeitorItens& operator=(const TLeitorItens&) = delete;

    // The model item of the current row.
    std::unique_ptr<TImpostosItemDocumento> Item() const;

private:
    struct TLigacoes;
    // Bound once per dataset and kept while its fields stay the same.
    std::shared_ptr<const TLigacoes> ligacoes_;
    TComissao comissao_;
    bool retiraICMS_;
};

// Writes an engine item's results into the current row (tax columns writable), each value through EscreveSeMudou; the
// columns are found once. The three rates are clamped to what the columns hold.
class TGravadorResultados {
public:
    explicit TGravadorResultados(TDataSet& pItens);
    void Grava(const TImpostosItemDocumento& pItem, double pPercDespOperacionalFixaFilial);

    // The rules of the three rates, apart for their own tests.
    static double LimitaPercLucro(double pPercLucro);
    static double LimitaPercDespOperacionalFixa(double pPercItem, double pPercFilial);

private:
    struct TCampos;
    // Bound once per dataset and kept while its fields stay the same.
    std::shared_ptr<const TCampos> c_;
};

} // namespace modelo_impostos
