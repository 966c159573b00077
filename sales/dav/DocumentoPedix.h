#pragma once

#include "sales/dav/TelaPedix.h"

#include <memory>
#include <string>

class TDataSet;
class TDbConnection;
class TdmPedix;

// The DAV apart from any window: the datasets it is built on, the rules that run over them and what answers
// those rules in a screen's place. The DAV screen is a document that answers itself; a test or another program
// gives a TTelaPedix of its own and, with a connection, a data module of its own.
class TDocumentoPedix {
public:
    // On the screen's data module.
    explicit TDocumentoPedix(TTelaPedix& pTela);
    // On a data module of its own over pConexao.
    TDocumentoPedix(TTelaPedix& pTela, TDbConnection& pConexao);
    virtual ~TDocumentoPedix();
    TDocumentoPedix(const TDocumentoPedix&) = delete;
    TDocumentoPedix& operator=(const TDocumentoPedix&) = delete;

    TdmPedix& Dados() { return *dados_; }
    // What answers the rules; null gives the document's own answerer back.
    TTelaPedix& Tela() { return tela_ ? *tela_ : padrao_; }
    void UsaTela(TTelaPedix* pTela) { tela_ = pTela; }

    // A field of the current row as text; empty without a row or without the field.
    static std::string Campo(TDataSet& pDados, const char* pCampo);

    // Checks of the save over the header: its items, customer, discount and surcharge; then the delivery date,
    // plan, first installment and the value limits.
    void ConfereCabecalhoPedido();
    void ConfereCamposObrigatoriosPedido();

private:
    TTelaPedix& padrao_;
    TTelaPedix* tela_ = nullptr;
    std::unique_ptr<TdmPedix> proprios_;
    TdmPedix* dados_;
};
