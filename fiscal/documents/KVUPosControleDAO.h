#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TLojaneUtilDAO;
class TProduct;

// The back-office side of the exchange with an outside POS controller: the two synchronisation marks of
// KV_ATU, the grade cells changed in a window as TProduct records, and the controller's identifier of a cell.
class TPosControleDAO : public TLojaneDAO {
public:
    explicit TPosControleDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The end of the last window, or the server's time when the mark has none or there is no mark row.
    TDateTime GetDataUltimaSincronizacaoCadastro();
    TDateTime GetDataUltimaSincronizacaoMovimentacao();
    // The old end becomes the start and pDataFinalSincronizacao (zero: NULL) the end; a missing mark row is
    // not created.
    void SetDataUltimaSincronizacaoCadastro(TDateTime pDataFinalSincronizacao);
    void SetDataUltimaSincronizacaoMovimentacao(TDateTime pDataFinalSincronizacao);

    // The priced cells of the branch of pCNPJFilial whose product, configuration row or configuration mark
    // changed inside the window, by cell. The database kind of the middleware configuration picks the form
    // of the statement.
    std::unique_ptr<TKorvelList<TProduct>> ConsultaProdutoServico(const std::string& pCNPJFilial,
                                                                  TDateTime pDataInicialSincronizacao,
                                                                  TDateTime pDataFinalSincronizacao);
    // Stores the controller's identifier of the product's cell; the product's change stamp is kept.
    void SetProductID_KV_GRA(const TProduct& pProduct);

    // The product statement of a database kind (0 Oracle, 1 PostgreSQL); another kind raises.
    static std::string SqlConsultaProdutoServico(int pTipoBanco);

private:
    TLojaneUtilDAO* Util() const;
    TDateTime GetDataUltimaSincronizacao(const std::string& pMarca);
    void SetDataUltimaSincronizacao(const std::string& pMarca, TDateTime pData);
};
