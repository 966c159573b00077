#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <memory>
#include <string>

class TParceiro;

// Addresses of the partners (KV_END) and the cities of a postal code or IBGE code. Not found is false or an
// empty list; database errors reach the caller unchanged.
class TEnderecoDAO : public TLojaneDAO {
public:
    explicit TEnderecoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // True when found; then the address's CodFil, NumEnd and Documento are the row's.
    bool BuscaEndereco(TEndereco& pEndereco, const TParceiro& pParceiro, TEnumTipoBuscaParceiro pTipoBusca);
    // The partner's addresses (only the one of pCodFil and pNumEnd when pCodFil is not blank).
    std::unique_ptr<TKorvelList<TEndereco>> carregaEnderecos(const std::string& pFilcli, const std::string& pCodCli,
                                                             const std::string& pCodFil, int pNumEnd);
    // The city whose postal-code range holds the first five characters of pCep.
    bool BuscaMunicipioPeloCEP(TEndereco& pEndereco, const std::string& pCep);
    bool BuscaMunicipioPeloIBGE(TEndereco& pEndereco, int64_t pCodIbg);
};
