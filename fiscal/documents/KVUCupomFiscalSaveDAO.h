#pragma once

#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"

// Writes a fiscal-printer coupon with the statements of the issued-document writer: its header and goods keep
// the general values except the coupon's own, set over them.
class TCupomFiscalSaveDAO : public TDocEmitidoSaveDAO {
public:
    using TDocEmitidoSaveDAO::TDocEmitidoSaveDAO;

    void PreencheParametrosVenda(TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd, TDocEmitido& Documento,
                                 const TConfiguracoes* Configuracoes, const TTransacao* Transacao) override;
    void PreencheParametrosItem(int NumeroItem, TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd,
                                TDocEmitidoItem& Item, const TConfiguracoes* Configuracoes) override;
};
