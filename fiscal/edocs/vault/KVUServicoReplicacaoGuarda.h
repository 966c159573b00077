#pragma once

#include "fiscal/middleware/KVUServicoMiddleware.h"
#include "shared/base/KVURetorno.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <cstddef>
#include <functional>
#include <string>

class TAPIResult;

// Replication of the vault (guarda, inutilizacao, email, evento) to another middleware, block by block
// through its REST service, and the receiving side that stores what it gets as foreign rows.
class TServicoReplicacaoGuarda : public TServicoMiddleware {
public:
    TServicoReplicacaoGuarda(TConexaoMiddlewareBancoDAO* In_DB, TIniGuardaLocal* In_GuardaLocal);
    ~TServicoReplicacaoGuarda() override;

    // Sends the rows not yet exported; a block the receiver accepted is marked exported, one it refused
    // stays for a later run. A block size below 1 sends everything in one call. Always returns "".
    std::string EnviarReplicacao(TEnumTabelaReplicacao pTabela, int pTamanhoBloco);
    // Each list may be null. The first save that fails ends the batch with its message; the saves before
    // it stay, since the vault commits each write.
    TRetorno ReceberReplicacao(TListaGuarda* pListaGuarda, TListaInutilizacao* pListaInut,
                               TListaEmailGuarda* pListaEmail, TListaEventoNfe* pListaEvento);

private:
    // What the sender needs of one table: how many rows it has, the member that carries them, a row's
    // JSON and the store of its mark.
    struct TTabela {
        const char* Membro;
        int Quantidade;
        std::function<TJSONValue(int)> ParaJSON;
        std::function<void(int)> MarcaExportado;
    };

    void EnviaBlocos(const TTabela& pTabela);
    // Steps 2.4 and 2.5 of one block of rows [pInicio, pFim).
    void EnviaBloco(const TTabela& pTabela, int pInicio, int pFim);

    TEnumTabelaReplicacao FTabela = TEnumTabelaReplicacao::trGuarda;
    int FTamanhoBloco = 0;
};
