/*
 * Looks up one vault row by the four public key fields, which the caller sets before the call. The
 * queries about its state go through GuardaExistente, which turns a missing row into an exception
 * naming the key; nothing is cached, so repeated calls load the row again.
 */
#include "fiscal/edocs/vault/KVUServicoConsultaGuarda.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

TServicoConsultaGuarda::TServicoConsultaGuarda(TConexaoMiddlewareBancoDAO* pDB, TGuardaDAO* pGuardaDAO) {
    SetDB(pDB);
    SetGuardaDAO(pGuardaDAO);
}

std::unique_ptr<TGuarda> TServicoConsultaGuarda::Guarda() {
    return GuardaDAO()->LoadGuarda(Filial, NumeroECF, SerieInterna, NumeroNota);
}

std::unique_ptr<TGuarda> TServicoConsultaGuarda::GuardaExistente() {
    auto guarda = Guarda();
    if (!guarda)
        throw Exception("Registro não encontrado na guarda. " + Format("pCodfil=%s pNumecf=%s pCodser=%s pNumNot=%s",
                                                                       Filial, NumeroECF, SerieInterna,
                                                                       std::to_string(NumeroNota)));
    return guarda;
}

std::string TServicoConsultaGuarda::SituacaoGuarda() {
    // The loaded row is a temporary that lives until the end of this statement, long enough to
    // read its state.
    return TEnum::SituacaoGuardaToStr(GuardaExistente()->Situacao);
}

// Gathers from two places: the protocols, dates and state come from the row itself, the numbers
// and codes from its NFS-e part.
std::unique_ptr<TRetornoSituacaoGuardaParaNFSe> TServicoConsultaGuarda::SituacaoGuardaParaNFSe() {
    const auto guarda = GuardaExistente();
    auto r = std::make_unique<TRetornoSituacaoGuardaParaNFSe>();
    r->Situacao = guarda->Situacao;
    r->CodigoVerificacao = guarda->NFSe()->CodigoVerificacao;
    r->Protocolo = guarda->Protocolo;
    r->DataAutorizacao = guarda->DataAutorizacao;
    r->NFSeNumero = guarda->NFSe()->Numero;
    r->CodigoCancelamento = guarda->NFSe()->CodigoCancelamento;
    r->ProtocoloDeCancelamento = guarda->ProtocoloCancelamento;
    r->DataDeCancelamento = guarda->DataCancelamento;
    return r;
}
