#pragma once

#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// Partners of the back office (KV_CLI) and their relations (KV_REL). Results belong to the caller; database
// errors reach the caller unchanged.
class TParceiroDAO : public TLojaneDAO {
public:
    explicit TParceiroDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // True when found; then pParceiro's FilCli and CodCli are the row's.
    bool BuscaParceiro(TParceiro& pParceiro, TEnumTipoBuscaParceiro pTipoBusca);
    // The keys are padded as stored (branch with "0" to 3, code with blanks to 6); none without a row.
    std::unique_ptr<TParceiro> carregaParceiro(const std::string& pFilcli, const std::string& pCodCli);
    // The first partner whose NUMDOC is exactly pNumdoc.
    std::unique_ptr<TParceiro> carregaParceiroPeloDocumento(const std::string& pNumdoc);
    // Always rpCliente; rpFilial for the branch's own partner; then the kinds of KV_REL.
    TSetOfRelacaoParceiro carregaRelacaoParceiro(const std::string& pFilcli, const std::string& pCodCli);
    // The key as given, unpadded.
    bool ExisteParceiroPelaPK(const std::string& pFilcli, const std::string& pCodCli);
};
