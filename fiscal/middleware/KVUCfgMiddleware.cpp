/*
 * Gives the settings classes their starting values and computes the answers that depend on more
 * than one stored field or on the clock. Most constructors hand the new object to their helper's
 * AplicaPadroes, so a default is changed there and not here. The contingency and replication
 * answers are worked out again on each call, so they follow later changes to the fields.
 */
#include "fiscal/middleware/KVUCfgMiddleware.h"

#include "fiscal/middleware/KVUCfgMiddlewareHelper.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

TCfgBancodeDados::TCfgBancodeDados() {
    TCfgBancodeDadosHelper::AplicaPadroes(*this);
}

TCfgCertificado::TCfgCertificado() {
    TCfgCertificadoHelper::AplicaPadroes(*this);
}

std::string TCfgCertificado::NumSerie() const {
    // A serial of only spaces counts as none; any other is returned untrimmed.
    return Trim(FNumSerie).empty() ? "0000000000" : FNumSerie;
}

std::string TCfgCertificado::DataVencimentoStr() const {
    return DataVencimento.Val == 0 ? "00/00/0000" : DateToStr(DataVencimento);
}

TCfgWebService::TCfgWebService() {
    TCfgWebServiceHelper::AplicaPadroes(*this);
}

int TCfgWebService::HorasRestantesSVCNFe() const {
    const TDateTime fim = IncHour(DataInicioSVCNFe, UtilizarSVCNFeHoras);
    const TDateTime agora = Now();
    if (agora.Val >= fim.Val)
        return 0;
    // HoursBetween drops the fraction, so the added one keeps the last partial hour above 0. With
    // a start at 08:00 and 2 hours, 08:30 gives 1 + 1 = 2, 09:45 gives 0 + 1 = 1, and 10:00 has
    // already returned 0.
    return static_cast<int>(HoursBetween(fim, agora)) + 1;
}

bool TCfgWebService::AtivarSVCNFe() const {
    // The flag alone is not enough: it stays set after the window ends, and the hours then turn
    // the answer to false.
    return UtilizarSVCNFe && HorasRestantesSVCNFe() > 0;
}

TCfgWebServiceNFSe::TCfgWebServiceNFSe() {
    TCfgWebServiceNFSeHelper::AplicaPadroes(*this);
}

TCfgEmail::TCfgEmail() {
    TCfgEmailHelper::AplicaPadroes(*this);
}

TCfgImpressaoNFe::TCfgImpressaoNFe() {
    TCfgImpressaoNFeHelper::AplicaPadroes(*this);
}

TCfgImpressaoNFSe::TCfgImpressaoNFSe() {
    TCfgImpressaoNFSeHelper::AplicaPadroes(*this);
}

TCfgBoleto::TCfgBoleto() {
    TCfgBoletoHelper::AplicaPadroes(*this);
}

TCfgDadosNFSe::TCfgDadosNFSe() {
    TCfgDadosNFSeHelper::AplicaPadroes(*this);
}

TCfgPosControle::TCfgPosControle() {
    TCfgPosControleHelper::AplicaPadroes(*this);
}

bool TCfgPosControle::Ativo() const {
    return !Trim(Senha).empty() && !Trim(Usuario).empty() && !Trim(OcpApimSubscriptionKey).empty();
}

TCfgProxy::TCfgProxy() {
    TCfgProxyHelper::AplicaPadroes(*this);
}

TCfgReplicacao::TCfgReplicacao() {
    TCfgReplicacaoHelper::AplicaPadroes(*this);
}

std::string TCfgReplicacao::Host() const {
    // Porta tests the same flag, so host and port come from the same source; FHost keeps its
    // stored value meanwhile.
    return AtivaReplicacaoKorvelMonitor ? TConfiguracaoFiscora::Atual()->MonitorReplicacaoHost() : FHost;
}

int TCfgReplicacao::Porta() const {
    return AtivaReplicacaoKorvelMonitor ? TConfiguracaoFiscora::Atual()->MonitorReplicacaoPorta() : FPorta;
}

TCfgInutilizacao::TCfgInutilizacao() {
    TCfgInutilizacaoHelper::AplicaPadroes(*this);
}

TCfgImportacao::TCfgImportacao() {
    TCfgImportacaoHelper::AplicaPadroes(*this);
}

TCfgImpCanSeg::TCfgImpCanSeg() {
    TCfgImpCanSegHelper::AplicaPadroes(*this);
}

TCfgServicoImpressaoNFe::TCfgServicoImpressaoNFe() {
    TCfgServicoImpressaoNFeHelper::AplicaPadroes(*this);
}

TCfgServicoNFSe::TCfgServicoNFSe() {
    TCfgServicoNFSeHelper::AplicaPadroes(*this);
}

TCfgIntegracaoTabFis::TCfgIntegracaoTabFis() {
    TCfgIntegracaoTabFisHelper::AplicaPadroes(*this);
}

TCfgIntegracaoPosControle::TCfgIntegracaoPosControle() {
    TCfgIntegracaoPosControleHelper::AplicaPadroes(*this);
}

TCfgEmpresa::TCfgEmpresa() {
    TCfgEmpresaHelper::AplicaPadroes(*this);
}

// Needs no helper: its plain fields have initialisers in the class, and its sub-objects are made
// on first use.
TCfgMiddleware::TCfgMiddleware() = default;

TCfgEmpresa* TCfgMiddleware::getCfgEmpresa(const std::string& pCNPJ) const {
    // The text must match exactly, punctuation included. Entries must not be null, and the list
    // keeps ownership of the one returned.
    for (const auto& e : ListaCfgEmpresa)
        if (e->CNPJ == pCNPJ)
            return e.get();
    return nullptr;
}

TCfgSAT* TCfgMiddleware::getCfgSAT(int pNumeroSerie) const {
    for (const auto& s : ListaCfgSAT)
        if (s->NumeroSerie == pNumeroSerie)
            return s.get();
    return nullptr;
}
