/*
 * Adapts the issued-document writer to the NFC-e: the base class fills the sale's parameters, then
 * series and number are set again in their stored form. The existence check must use that same
 * form to find the sale.
 */
#include "fiscal/documents/KVUNFCeSaveDAO.h"

#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUDocEmitido.h"

void TNFCeSaveDAO::PreencheParametrosVenda(TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd, TDocEmitido& Documento,
                                           const TConfiguracoes* Configuracoes, const TTransacao* Transacao) {
    TDocEmitidoSaveDAO::PreencheParametrosVenda(TransacaoBanco, SqlAdd, Documento, Configuracoes, Transacao);
    // Whatever the document's class: the series as it is, the number padded.
    SqlAdd.SetParam("CODSER", Documento.SerieInterna.Texto());
    SqlAdd.SetParam("SEREXT", Documento.SerieFiscal.Texto());
    // Document 123 becomes three blanks and "123"; ExisteDocumentoEmitido pads alike.
    SqlAdd.SetParam("NUMNOT", PreencheEsquerda(IntToStr(Documento.Documento), U' ', 6));
}

bool TNFCeSaveDAO::ExisteDocumentoEmitido(const TDocEmitido& documento) {
    return ExisteVenda(documento.Filial, documento.SerieInterna, documento.NumeroECF,
                       PreencheEsquerda(IntToStr(documento.Documento), U' ', 6), 0);
}
