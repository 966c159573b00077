/*
 * Holds one NF-e component and does the work around it: loading a note from XML, setting the
 * component up for the issuing company, and giving access to the note and to the component's web
 * service objects. addNFe is the usual way in; it replaces the loaded note and passes the issuer's
 * data to ConfiguraEmpresa, which keeps the company in CfgEmpresa. The accessors then read
 * whatever the component holds at that moment. The operations from ServicoOnLine onwards do no
 * work here and end in an exception raised by NaoImplementada.
 */
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUCSRT.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeServiceAddresses.h"
#include "platform/dfe/NFeWebServices.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

// The component starts out set for NF-e; ConfiguraEmpresa later applies the model of the document
// in hand, which may be NFC-e.
TMensageriaDFe::TMensageriaDFe() : FACBrNFe(TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFe)) {}

// Defined here, after the include of NFeComponent.h, where the component to be destroyed is a
// complete type.
TMensageriaDFe::~TMensageriaDFe() = default;

// The path is checked before it is stored, so a refused one leaves the previous path in force.
void TMensageriaDFe::SetPathSalvar(const std::string& pPath) {
    if (!ValidaPath(pPath))
        throw Exception("Diretório para gravação inválido.");
    FPathSalvar = pPath;
}

// Gives the first note of the component, or null when none is loaded. The pointer refers into the
// component's list, so it must not be kept across clearNFe or addNFe.
const TNotaFiscal* TMensageriaDFe::NFe() const {
    return FACBrNFe->NotasFiscais.Count() > 0 ? &FACBrNFe->NotasFiscais[0] : nullptr;
}

// Emission type 1 is normal and every other value counts as contingency. With no note loaded the
// answer is false, not an error.
bool TMensageriaDFe::NFeContingencia() const {
    const TNotaFiscal* nota = NFe();
    return nota != nullptr && nota->NFe().Ide.tpEmis != 1;
}

// This and the next three accessors hand out the component's own service objects, not copies. A
// reference is valid only while this object lives, and a later call to the service may change what
// it shows.
TNFeConsulta& TMensageriaDFe::NFeConsulta() {
    return FACBrNFe->WebServices().Consulta;
}

TNFeInutilizacao& TMensageriaDFe::NFeInutilizacao() {
    return FACBrNFe->WebServices().Inutilizacao;
}

TNFeEnvEvento& TMensageriaDFe::NFeEnvEvento() {
    return FACBrNFe->WebServices().EnvEvento;
}

TNFeRetRecepcao& TMensageriaDFe::NFeRecibo() {
    return FACBrNFe->WebServices().Retorno;
}

// Without a loaded note the result is an empty string, so callers need no null check.
std::string TMensageriaDFe::XMLNota() const {
    const TNotaFiscal* nota = NFe();
    return nota == nullptr ? std::string() : nota->XMLOriginal();
}

// Ends the life of the notes, and with it any pointer obtained earlier from NFe.
void TMensageriaDFe::clearNFe() {
    FACBrNFe->NotasFiscais.Clear();
}

// The address comes from the services file set in the component's configuration, so that must be
// in place before the call. The numeric state code is turned into its abbreviation first; 65 is
// the model code of NFC-e.
std::string TMensageriaDFe::GetURLConsultaNFCe(int CUF, TDFeEnvironment TipoAmbiente) const {
    const auto enderecos = TNFeServiceAddresses::DoArquivo(FACBrNFe->Configuracoes().WebServices.ArquivoServicos);
    return enderecos->Endereco(CodigoParaUF(CUF), 65, TipoAmbiente, 1, TNFeServico::ConsultaNFCe);
}

// Only a blank key raises. A key that is too short, or has no digit from 1 to 9 at position 35,
// counts as normal emission. The position is taken in the key as received, not trimmed, so leading
// spaces would shift it.
TEnumTipoEmissao TMensageriaDFe::GetTipoEmissaoFromChaveDeAcesso(const std::string& pChaveAcesso) const {
    // 1.
    if (Trim(pChaveAcesso).empty())
        throw Exception("Chave de Acesso não informada.");
    // 2. position 35 is the emission-type digit of the 44-digit key
    if (pChaveAcesso.size() < 35 || pChaveAcesso[34] < '1' || pChaveAcesso[34] > '9')
        return TEnumTipoEmissao::TEnumTipoEmissao_Normal;
    // The digits start at 1 and the enumeration at 0: '1' becomes 0 and '9' becomes 8. This holds
    // only while the enumeration keeps the order of the codes.
    return TConvACBr::ConverteTipoEmissao(static_cast<TpcnTipoEmissao>(pChaveAcesso[34] - '1'));
}

// False means that the XML could not be loaded. A company not found is reported differently, by
// the exception of ConfiguraEmpresa, and the new note is then already in the component.
bool TMensageriaDFe::addNFe(const std::string& pXML) {
    // 1, 2
    clearNFe();
    try {
        // The old note is gone by now, so a failed load does not bring it back. Only the
        // component's own error type becomes false; other exceptions reach the caller.
        FACBrNFe->NotasFiscais.LoadFromString(pXML);
    } catch (const EDFeError&) {
        return false;
    }
    // 3, 4
    const TNotaFiscal& nota = *NFe();
    // The arguments come from the note just loaded, and some may be references into it, so
    // ConfiguraEmpresa must not clear the list. The state is that of the issuer's address.
    ConfiguraEmpresa(nota.NFe().Emit.CNPJCPF, TEnum::ModeloDocumentoFromCodigo(std::to_string(nota.NFe().Ide.mod)),
                     nota.NFe().Emit.EnderEmit.UF);
    return true;
}

// Looks up the company, then the CSRT of its state, and only then touches the component, so a
// failure in either lookup leaves the component's configuration as it was.
void TMensageriaDFe::ConfiguraEmpresa(const std::string& pCNPJ, TEnumModeloDocumento pModelo, const std::string& pUF) {
    // 1.
    CfgEmpresa = GetMiddleware().Config()->getCfgEmpresa(pCNPJ);
    // CfgEmpresa has been overwritten by this point, so after this exception it is null and no
    // longer the previous company.
    if (CfgEmpresa == nullptr)
        throw Exception("CNPJ não encontrado!");
    // 2. without a UF no code is looked up
    const TCSRTDocumento csrt = pUF.empty() ? TCSRTDocumento{} : CSRTDaUF(GetMiddleware().ListaCSRT(), pUF);
    // 3.
    TKorvelACBrHelper::ConfiguracaoTACBrNFeCfgEmpresa(FACBrNFe.get(), pModelo, CfgEmpresa, csrt.IdCSRT, csrt.CSRT);
}

// Must always throw: the callers below that return a value have no return statement after it.
void TMensageriaDFe::NaoImplementada(const char* pOperacao) {
    throw Exception(std::string("Operação não implementada: ") + pOperacao);
}

// The exception keeps callers from taking a false result as a service that is offline.
bool TMensageriaDFe::ServicoOnLine(const std::string&, TEnumTipoEmissao, TEnumModeloDocumento, std::string&, int) {
    NaoImplementada("ServicoOnLine");
}
TDateTime TMensageriaDFe::HoraServicoOnline(const std::string&) {
    NaoImplementada("HoraServicoOnline");
}
std::string TMensageriaDFe::AssinarValidarNF() {
    NaoImplementada("AssinarValidarNF");
}
std::string TMensageriaDFe::EnviarNF(int, bool, int&) {
    NaoImplementada("EnviarNF");
}
std::string TMensageriaDFe::CancelarNFe(const std::string&, const std::string&, const std::string&, const std::string&,
                                        TEnumModeloDocumento, int, TDateTime, std::string&) {
    NaoImplementada("CancelarNFe");
}
// The reference parameters are left as the caller passed them, because the exception comes before
// any write.
std::string TMensageriaDFe::CartaCorrecao(const std::string&, const std::string&, TEnumModeloDocumento, int, int,
                                          TDateTime, const std::string&, std::string&, int&, std::string&, TDateTime&) {
    NaoImplementada("CartaCorrecao");
}
// Failure arrives here as an exception and not as a TRetorno with an error state, so checking the
// result alone is not enough.
TRetorno TMensageriaDFe::Inutilizar(const std::string&, const std::string&, int, int, int, TEnumModeloDocumento) {
    NaoImplementada("Inutilizar");
}
TRetorno TMensageriaDFe::ConsultaNota(const std::string&, TEnumModeloDocumento, const std::string&, int) {
    NaoImplementada("ConsultaNota");
}
TRetorno TMensageriaDFe::ConsultaReciboLote(const std::string&, TEnumTipoEmissao, TEnumModeloDocumento,
                                            const std::string&) {
    NaoImplementada("ConsultaReciboLote");
}
std::string TMensageriaDFe::GetChaveAcessoAutorizacao() {
    NaoImplementada("GetChaveAcessoAutorizacao");
}
std::string TMensageriaDFe::GetProtocoloAutorizacao() {
    NaoImplementada("GetProtocoloAutorizacao");
}
TDateTime TMensageriaDFe::GetDhRecebimentoAutorizacao() {
    NaoImplementada("GetDhRecebimentoAutorizacao");
}
// No default number is returned, since 0 could be mistaken for a real status.
int TMensageriaDFe::GetStatusRecepcao() {
    NaoImplementada("GetStatusRecepcao");
}
std::string TMensageriaDFe::GetMotivoRecepcao() {
    NaoImplementada("GetMotivoRecepcao");
}
std::string TMensageriaDFe::GetReciboRecepcao() {
    NaoImplementada("GetReciboRecepcao");
}
int TMensageriaDFe::GetStatusRecibo() {
    NaoImplementada("GetStatusRecibo");
}
int TMensageriaDFe::GetStatusConsulta() {
    NaoImplementada("GetStatusConsulta");
}
std::string TMensageriaDFe::GetXMotivoConsulta() {
    NaoImplementada("GetXMotivoConsulta");
}
std::string TMensageriaDFe::GetMsgConsulta() {
    NaoImplementada("GetMsgConsulta");
}
std::string TMensageriaDFe::GetChaveAcessoConsulta() {
    NaoImplementada("GetChaveAcessoConsulta");
}
std::string TMensageriaDFe::GetProtocoloConsulta() {
    NaoImplementada("GetProtocoloConsulta");
}
TDateTime TMensageriaDFe::GetDhRecebimentoConsulta() {
    NaoImplementada("GetDhRecebimentoConsulta");
}
std::string TMensageriaDFe::GetProtocoloInutilizacao() {
    NaoImplementada("GetProtocoloInutilizacao");
}
int TMensageriaDFe::GetStatusInutilizacao() {
    NaoImplementada("GetStatusInutilizacao");
}
std::string TMensageriaDFe::GetMotivoInutilizacao() {
    NaoImplementada("GetMotivoInutilizacao");
}
TDateTime TMensageriaDFe::GetDhRecebimentoInutilizacao() {
    NaoImplementada("GetDhRecebimentoInutilizacao");
}
std::string TMensageriaDFe::GetXMLInutilizacao() {
    NaoImplementada("GetXMLInutilizacao");
}
// Neither the situation nor the flag passed by reference is changed.
void TMensageriaDFe::TrataRetornoInutilizacao(int, const std::string&, const std::string&, TEnumModeloDocumento,
                                              TEnumSituacaoGuarda&, TEnumFlagNfe&) {
    NaoImplementada("TrataRetornoInutilizacao");
}
int TMensageriaDFe::GetStatusEvento() {
    NaoImplementada("GetStatusEvento");
}
std::string TMensageriaDFe::GetMotivoEvento() {
    NaoImplementada("GetMotivoEvento");
}
std::string TMensageriaDFe::GetProtocoloEvento() {
    NaoImplementada("GetProtocoloEvento");
}
TDateTime TMensageriaDFe::GetDataRegistroEvento() {
    NaoImplementada("GetDataRegistroEvento");
}
int TMensageriaDFe::GetStatusEventoRet() {
    NaoImplementada("GetStatusEventoRet");
}
// Raises although it has no result to give, so a caller cannot go on believing that the web
// service was switched.
void TMensageriaDFe::SetWebServiceLaboratorio(TEnumModeloDocumento) {
    NaoImplementada("SetWebServiceLaboratorio");
}
