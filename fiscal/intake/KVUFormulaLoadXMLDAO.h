#pragma once

#include "fiscal/intake/KVUFormulaLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The formula of a "Formula" element of the checkout's document, given with the call. It opens no query;
// the transaction is not its own.
class TFormulaLoadXMLDAO final : public TFormulaLoadDAO {
public:
    explicit TFormulaLoadXMLDAO(TTransacao* pTransacao);

    // A new formula with an authoriser of its own. A use number outside its table raises EEnumeradorInvalido,
    // a value that does not convert its converter's error; no formula then.
    std::unique_ptr<TFormula> NewFormula(IXMLFormulaType* pXmlFormula);

    // Raise: the loader is given its element with the call, and reads no rows.
    std::unique_ptr<TFormula> NewFormula() override;
    void CarregaLista() override;

private:
    [[maybe_unused]] TTransacao* FTransacao;
};
