/*
 * Fills the establishment register, which the W1 and Z1 steps share, from the issuer data of one
 * branch.
 */
#include "fiscal/paf/services/arquivos/KVUEstabelecimentoPAF.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "platform/rtl/Exception.h"
#include "shared/domain/KVUParceiro.h"

void PreencheEstabelecimento(TRegistroX1& pRegistro, TConexaoLojaneBancoDAO& pDB, const std::string& pFilial,
                             const char* pNaoLocalizada) {
    const auto emitente = GetLojaneUtilDAO(pDB.Controlador())->DadosEmitente(pFilial, false);
    if (!emitente)
        throw Exception(pNaoLocalizada);
    pRegistro.CNPJ = emitente->Documento;
    pRegistro.RAZAOSOCIAL = emitente->RazaoSocial;
    pRegistro.IE = emitente->InscricaoEstadual;
    // An issuer without addresses is no error: UF and IM simply keep what the register held. With
    // several addresses, the first one counts.
    if (emitente->EnderecoList().Count() > 0) {
        const TEndereco* endereco = emitente->EnderecoList()[0];
        pRegistro.UF = endereco->SiglaUF;
        pRegistro.IM = endereco->InsMun;
    }
}
