#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"

#include <memory>
#include <string>

class TDbQuery;
class TFreteDAO;
class TLojaneUtilDAO;

// The import declarations (KV_OIP), their additions (KV_ADI) and goods lines (KV_MER); the volumes (KV_VOT) go
// through FreteDAO. Statements run in the caller's transaction, which it never starts or ends.
class TDeclaracaoImportacaoDAO : public TLojaneDAO {
public:
    explicit TDeclaracaoImportacaoDAO(TConexaoLojaneBancoDAO* pDB);
    ~TDeclaracaoImportacaoDAO() override;

    // Refuses an unset value: "Propriedade FreteDAO não configurada para o objeto da classe
    // TDeclaracaoImportacaoDAO.".
    TFreteDAO* FreteDAO() const;
    void SetFreteDAO(std::unique_ptr<TFreteDAO> Value);

    // Null when not found. pLoadMercadorias has no effect: additions always carry their goods lines.
    std::unique_ptr<TDeclaracaoImportacao> carregaDeclaracaoImportacao(const std::string& pCodfil,
                                                                       const std::string& pSequen, bool pLoadAdicoes,
                                                                       bool pLoadMercadorias, bool pLoadVolumes);
    // The declarations of one import file, without additions or volumes.
    std::unique_ptr<TKorvelList<TDeclaracaoImportacao>> carregaDeclaracoesArquivo(const std::string& pCodfilArquivo,
                                                                                  const std::string& pSequenArquivo);
    // Each addition with its goods lines and pDI as its declaration.
    std::unique_ptr<TKorvelList<TAdicaoDeclaracaoImportacao>>
    carregaAdicoesDI(const std::string& pCodfilDI, const std::string& pSequenDI, TDeclaracaoImportacao* pDI);
    std::unique_ptr<TKorvelList<TMercadoriaDI>> carregaMercadoriasDaAdicao(const std::string& pCodfilAdicao,
                                                                           const std::string& pSequenAdicao,
                                                                           int pNumiteAdicao,
                                                                           TAdicaoDeclaracaoImportacao* pAdicaoDI);
    // The goods line an imported item came from, without its addition; null when not found.
    std::unique_ptr<TMercadoriaDI> carregaMercadorias(const std::string& pCodfilDI, const std::string& pSequenDI,
                                                      int pNumiteAdicao, int pSequenMercadoria);

    // Writes the declaration, then its additions with their goods lines, then its volumes, each updated when it
    // exists and inserted otherwise; pForcaInsert inserts every row without asking, so that a stored one is
    // refused by the database. A declaration without a sequence takes the next KV_OIP code of its branch, and
    // children without one inherit their parent's.
    void PersisteDI(TDeclaracaoImportacao& pDI, bool pForcaInsert, bool pIgnoreAdicao, bool pIgnoreMercadoria,
                    bool pIgnoreVolume);

    bool ExistePK(const std::string& pCodfil, const std::string& pSequen);
    bool ExistePKAdicao(const std::string& pCodfilAdicao, const std::string& pSequenAdicao, int pNumiteAdicao);
    bool ExistePKMercadoria(const std::string& pCodfilMerc, const std::string& pSequenMerc, int pNumiteMerc,
                            int pNumeroSequencial);

private:
    TLojaneUtilDAO* Util() const;
    void PersisteAdicao(TAdicaoDeclaracaoImportacao& pAdicao, bool pForcaInsert, bool pIgnoreMercadoria);

    std::unique_ptr<TFreteDAO> FFreteDAO;
    // The goods line of a document item, read for every item.
    std::unique_ptr<TDbQuery> FConsultaMercadoria;
};
