#pragma once

#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"

// Writes an NFC-e with the statements of the issued-document writer; only its series and number differ.
class TNFCeSaveDAO : public TDocEmitidoSaveDAO {
public:
    using TDocEmitidoSaveDAO::TDocEmitidoSaveDAO;

    // Under the series as this writer stores it, unpadded.
    bool ExisteDocumentoEmitido(const TDocEmitido& documento) override;
    void PreencheParametrosVenda(TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd, TDocEmitido& Documento,
                                 const TConfiguracoes* Configuracoes, const TTransacao* Transacao) override;
};
