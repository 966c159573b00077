#pragma once

#include "fiscal/middleware/KVUInutilizacao.h"
#include "platform/db/TDbQuery.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// The back office's register of voided NF-e and NFC-e number ranges (KV_INU): written once, never changed.
class TInutilizacaoLojaneDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // An identical range of the branch, series (0 included) and model is stored; false without asking for an
    // empty branch, a negative series, numbers not above zero or a model without code.
    bool ExisteInutilizacao(const std::string& pCODFIL, int pSerie, int pNumIni, int pNumFim,
                            TEnumModeloDocumento pModeloFiscal);
    // tfOk, tfJaExiste or tfErro with "Erro ao <verb> o Inutilização (<range>): <message>" (logged); never raises.
    // Without an open transaction on the connection it runs its own; inside the caller's it works under a
    // savepoint and leaves the caller's transaction open.
    TRetorno GravaInutilizacao(TInutilizacao& pInutilizacao, TEnumTipoOperacaoDAO pOperacao);

private:
    static std::string CamposInutilizacao();
    std::unique_ptr<TInutilizacao> CarregaInutilizacao(const std::string& pCODFIL, int pSerie, int pNumIni, int pNumFim,
                                                       TEnumModeloDocumento pModeloFiscal);
    static std::unique_ptr<TInutilizacao> NovaInutilizacao(TDbQuery& pQuery);
    static void ValidaInutilizacao(const TInutilizacao& pInutilizacao);
    static void PreencheParametrosInutilizacao(TDbQuery& pQuery, const TInutilizacao& pInutilizacao);
    void InsereInutilizacao(const TInutilizacao& pInutilizacao);
    TRetorno Grava(TInutilizacao& pInutilizacao, TEnumTipoOperacaoDAO pOperacao);
};
