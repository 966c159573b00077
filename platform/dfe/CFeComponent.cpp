/*
 * Carries a sale and its cancellation between the application, the XML writer and the SAT device.
 * InicializaCFe fills a new sale from the configuration, GerarXMLCFe writes it, and
 * EnviarDadosVenda replaces the document with the CF-e the device returns. CFe2CFeCanc then
 * prepares the cancellation from that CF-e. The device's last answer stays in FResposta.
 */
#include "platform/dfe/CFeComponent.h"

#include "platform/dfe/CFeWriter.h"
#include "platform/dfe/DFeError.h"
#include "platform/rtl/Base64.h"

namespace {

// The CF-e a successful answer carries in base64 (field 7).
void CarregaDaResposta(TCFeDocument& pDocumento, const TSATResposta& pResposta, const char* pFuncao) {
    // Decoding and loading fail with separate messages, both as EDFeError and both naming the
    // device function that answered.
    std::string xml;
    try {
        // Campo counts from 0, so 6 is the seventh field.
        xml = DecodeBase64(pResposta.Campo(6));
    } catch (const EConvertError& e) {
        throw EDFeError(std::string("CF-e da resposta de ") + pFuncao + " não está em base64: " + e.Message());
    }
    try {
        pDocumento.LoadFromString(std::move(xml));
    } catch (const EDFeError& e) {
        throw EDFeError(std::string("CF-e da resposta de ") + pFuncao + " inválido: " + e.Message());
    }
}

} // namespace

void TACBrSAT::InicializaCFe() {
    // Clearing must come first, as it would wipe the values set below.
    FCFe.Clear();
    FCFe.infCFe.versaoDadosEnt = FConfig.infCFe_versaoDadosEnt;
    FCFe.ide.CNPJ = FConfig.ide_CNPJ;
    FCFe.ide.numeroCaixa = FConfig.ide_numeroCaixa;
    FCFe.ide.signAC = FDevice.signAC();
    FCFe.Emit.CNPJ = FConfig.emit_CNPJ;
    FCFe.Emit.IE = FConfig.emit_IE;
    FCFe.Emit.IM = FConfig.emit_IM;
    FCFe.Emit.cRegTrib = FConfig.emit_cRegTrib;
    FCFe.Emit.cRegTribISSQN = FConfig.emit_cRegTribISSQN;
    FCFe.Emit.indRatISSQN = FConfig.emit_indRatISSQN;
}

std::string TACBrSAT::GerarXMLCFe() {
    // The leading :: selects the free function; without it the name would find this method, which
    // takes no arguments.
    std::string xml = ::GerarXMLCFe(FCFe, Identacao());
    FCFe.LoadWrittenInput(xml);
    return xml;
}

void TACBrSAT::CFe2CFeCanc() {
    FCFeCanc.Clear();
    const TCFeFields& venda = FCFe.Campos();
    // The sale's CF-e must be loaded before this, since its ID is the key to be cancelled.
    FCFeCanc.ChaveCancelamento = venda.ID;
    FCFeCanc.ide.CNPJ = venda.Ide.CNPJ.empty() ? FConfig.ide_CNPJ : venda.Ide.CNPJ;
    // A till number of 0 counts as not given and falls back to the configuration, as an empty CNPJ
    // does.
    FCFeCanc.ide.numeroCaixa = venda.Ide.numeroCaixa != 0 ? venda.Ide.numeroCaixa : FConfig.ide_numeroCaixa;
    FCFeCanc.ide.signAC = FDevice.signAC();
    FCFeCanc.Dest.CNPJCPF = venda.DestCNPJCPF;
}

std::string TACBrSAT::GerarXMLCFeCanc() {
    std::string xml = ::GerarXMLCFeCanc(FCFeCanc, Identacao());
    FCFeCanc.LoadInputFromString(xml);
    return xml;
}

std::string TACBrSAT::EnviarDadosVenda(const std::string& pDadosVenda) {
    // Emptied before the call, so that an exception from the device does not leave the previous
    // answer standing.
    FResposta = TSATResposta();
    FResposta = FDevice.EnviarDadosVenda(pDadosVenda);
    // With another code the document stays as it was, and the caller learns the outcome from the
    // returned text.
    if (FResposta.codigoDeRetorno == 6000)
        CarregaDaResposta(FCFe, FResposta, "EnviarDadosVenda");
    return FResposta.RetornoStr;
}

std::string TACBrSAT::CancelarUltimaVenda(const std::string& pChave, const std::string& pDadosCancelamento) {
    FResposta = TSATResposta();
    FResposta = FDevice.CancelarUltimaVenda(pChave, pDadosCancelamento);
    // The answer goes into FCFeCanc, so the sale in FCFe is kept.
    if (FResposta.codigoDeRetorno == 7000)
        CarregaDaResposta(FCFeCanc, FResposta, "CancelarUltimaVenda");
    return FResposta.RetornoStr;
}

std::string TACBrSAT::ConsultarSAT() {
    FResposta = TSATResposta();
    FResposta = FDevice.ConsultarSAT();
    return FResposta.RetornoStr;
}

std::string TACBrSAT::ConsultarStatusOperacional() {
    FResposta = TSATResposta();
    // The status is emptied too: after a code other than 10000 it holds defaults, not the values
    // of an earlier query.
    FStatus = TSATStatus();
    FResposta = FDevice.ConsultarStatusOperacional();
    if (FResposta.codigoDeRetorno == 10000)
        FStatus = LerStatusSAT(FResposta);
    return FResposta.RetornoStr;
}
