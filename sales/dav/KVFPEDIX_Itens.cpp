// Item rows of the DAV screen: the item fill from a product with the screen's fields taken into the document first
// (the fill, the start of a new item, the replacement of a stored item, the display positions, the gift-list link,
// the stock notice on entry and repeated lots are the document's).
#include "sales/dav/KVFPEDIX.h"

#include <string>

bool TfrmPedix::AtualizaGridItens(const std::string& pCodigo, const std::string& pFilMat, const std::string& pCodMat,
                                  int pCodCor, int pCodTam, const std::string& pFilPre, const std::string& pCodPre,
                                  double pQuantidade, bool pTinta, double pValorTinta, double pPesoBrutoTinta,
                                  double pPesoLiquidoTinta, const std::string& pDesMatTinta,
                                  const std::string& pEspMatTinta, const std::string& pFilTin,
                                  const std::string& pSeqTin, const std::string& pNumLot, const std::string& pFilIli,
                                  const std::string& pSeqIli, const std::string& pNumIli) {
    SincronizaDocumento();
    return TDocumentoPedix::AtualizaGridItens(pCodigo, pFilMat, pCodMat, pCodCor, pCodTam, pFilPre, pCodPre,
                                              pQuantidade, pTinta, pValorTinta, pPesoBrutoTinta, pPesoLiquidoTinta,
                                              pDesMatTinta, pEspMatTinta, pFilTin, pSeqTin, pNumLot, pFilIli, pSeqIli,
                                              pNumIli);
}
