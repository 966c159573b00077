// Bank slips, POS printing, scale, cheque and label printers, the look-ups and the HTTP client.
#include "fiscal/edocs/components/KVUConsultaCadastro.h"
#include "fiscal/edocs/components/KVUContaBancaria.h"
#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/components/KVUKorvelACBrHTTP.h"
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/edocs/components/KVUServicoSO.h"

#include "fiscal/middleware/KVUCfgDevice.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUImpressora.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/devices/BankSlip.h"
#include "platform/devices/ChequePrinter.h"
#include "platform/devices/LabelPrinter.h"
#include "platform/devices/PosPrinter.h"
#include "platform/devices/Scale.h"
#include "platform/devices/SerialDevice.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeDANFeESCPOS.h"
#include "platform/dfe/SATExtratoESCPOS.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>

namespace {

// Builds bank-slip components, POS printing objects, serial and label devices, registration
// look-ups and an HTTP client, and hands each new object to the caller as a unique_ptr. The scale,
// cheque, label and look-up factories create a bare component and pass it to a configuration
// method that can also be used on an existing component. Configuration methods check their
// arguments before writing and raise an Exception with a Portuguese message when something
// required is absent. Scale and cheque printer share one serial routine, which needs the port set
// beforehand. Proxy values come from the middleware's configuration, and the software house's name
// and site from fiscora.ini.
constexpr const char* NomeSistema = "Korvel Lojane";

// The software house's name and site, [Desenvolvedor] of fiscora.ini; empty when not set.
std::string SoftwareHouse() {
    return TConfiguracaoFiscora::Atual()->Texto("Desenvolvedor", "RazaoSocial", "");
}

// Goes to the Site field of both the NFC-e DANFE and the SAT extract; the empty default lets
// printing go on when the key is not set.
std::string SiteSoftwareHouse() {
    return TConfiguracaoFiscora::Atual()->Texto("Desenvolvedor", "Site", "");
}

// A template because the look-ups and the HTTP client are handled here through nothing more than
// equally named fields: T must offer ProxyHost, ProxyPort, ProxyUser and ProxyPass. The port is a
// number in the settings and text in the component, so 8080 becomes "8080". The values are read at
// the moment of the call; a component configured earlier must be configured again to pick up
// changed settings.
template <class T> void ProxyDoMiddleware(T& pComponente) {
    const TCfgProxy& proxy = *GetMiddleware().Config()->Proxy.Get();
    pComponente.ProxyHost = proxy.Host;
    pComponente.ProxyPort = IntToStr(proxy.Porta);
    pComponente.ProxyUser = proxy.Usuario;
    pComponente.ProxyPass = proxy.Senha;
}

} // namespace

// ---- Bank slips ----

std::unique_ptr<TACBrBoleto> TKorvelACBrHelper::ACBrBoletoNew(const TContaBancaria* pContaBancaria) {
    // Runs before the component exists, so the default folder tree is in place by the time the
    // remittance and return paths are assigned.
    CriaDiretoriosPadrao();
    auto boleto = std::make_unique<TACBrBoleto>();
    // False selects production, so a caller that wants test slips must change it on the returned
    // component.
    boleto->Homologacao = false;
    boleto->DirArqRemessa = DiretorioAplicacao("Boleto/Remessa");
    boleto->DirArqRetorno = DiretorioAplicacao("Boleto/Retorno");
    boleto->LeCedenteRetorno = true;
    boleto->ImprimirMensagemPadrao = true;
    boleto->RemoveAcentosArqRemessa = true;
    // Without an account the component comes back with folders and general options alone, and the
    // assignor must be filled in before slips are issued. With one, an exception from the
    // configuration passes to the caller and the unique_ptr releases the component.
    if (pContaBancaria)
        ConfiguracaoTACBrBoletoContaBancaria(boleto.get(), pContaBancaria);
    return boleto;
}

// Copies the account and its holder into the component's assignor. Component, account, holder and
// a non-blank wallet are checked before the first assignment, so a refusal by those checks leaves
// the component as it was. The holder's address is checked later, after the layout, name and
// document have been written.
void TKorvelACBrHelper::ConfiguracaoTACBrBoletoContaBancaria(TACBrBoleto* ACBrBoleto,
                                                             const TContaBancaria* pContaBancaria) {
    // 1
    if (!ACBrBoleto)
        throw Exception("ACBrBoleto não informado!");
    if (!pContaBancaria)
        throw Exception("Conta Bancaria não informado!");
    const TParceiro* titular = pContaBancaria->Titular();
    if (!titular)
        throw Exception("Titular da Conta Bancaria não informado!");
    if (Trim(pContaBancaria->Carteira).empty())
        throw Exception("Carteira da Conta Bancaria não informada!");

    // 2
    ACBrBoleto->LayoutRemessa = TConvACBr::ConverteLayoutRemessa(pContaBancaria->LayoutRemessa);

    // 3
    TACBrCedente& cedente = ACBrBoleto->Cedente;
    cedente.Nome = titular->RazaoSocial;
    cedente.CNPJCPF = titular->Documento;
    cedente.TipoInscricao = TConvACBr::ConverteTipoParceiroCedente(titular->TipoPessoa);
    // The assignor's address is taken from entry 0, so a holder needs at least one registered
    // address. Further addresses are ignored, which makes the order of the list significant.
    if (titular->EnderecoList().Count() == 0)
        throw EListError("List index out of bounds (0)");
    const TEndereco& endereco = *titular->EnderecoList()[0];
    cedente.Logradouro = endereco.Logradouro;
    cedente.NumeroRes = endereco.Numero;
    cedente.Complemento = endereco.Comple;
    cedente.Bairro = endereco.Bairro;
    cedente.Cidade = endereco.Cidade;
    cedente.UF = endereco.SiglaUF;
    cedente.CEP = IntToStr(endereco.CEP);
    // The area code is put in parentheses when there is one: DDD 51 with 33334444 gives "(51)
    // 33334444", while an empty DDD leaves the bare number without empty parentheses.
    cedente.Telefone = endereco.DDD().empty() ? endereco.Telefone() : "(" + endereco.DDD() + ") " + endereco.Telefone();

    // 4
    ACBrBoleto->Banco.TipoCobranca =
        TConvACBr::GetTipoCobrancaBancaria(StrParaIntPadrao(pContaBancaria->CodigoBanco(), 0));

    // 5
    cedente.Agencia = pContaBancaria->NumeroAgencia;
    // An agency without a check digit is passed as one blank rather than as empty text. The
    // account's check digit below gets no such replacement.
    cedente.AgenciaDigito = pContaBancaria->DigitoAgencia.empty() ? " " : pContaBancaria->DigitoAgencia;
    cedente.Conta = pContaBancaria->ContaCorrente;
    cedente.ContaDigito = pContaBancaria->DigitoContaCorrente;
    cedente.Modalidade = pContaBancaria->CodigoModalidade;
    cedente.Convenio = pContaBancaria->CodigoConvenio;
    cedente.CodigoCedente = pContaBancaria->CodigoCedente;
    cedente.CodigoTransmissao = pContaBancaria->CodigoTransmissao;

    // 6
    cedente.CaracTitulo = TConvACBr::ConverteCaracteristicaCarteira(pContaBancaria->CaracteristicaCarteira);
    cedente.TipoDocumento = TConvACBr::ConverteTipoDocumento(pContaBancaria->TipoDocumento);
    cedente.TipoCarteira = TConvACBr::ConverteTipoCarteira(pContaBancaria->TipoCarteira);
    cedente.ResponEmissao = TConvACBr::ConverteResponEmissao(pContaBancaria->ResponEmissao);
}

// Prepares the slip report without binding it to a TACBrBoleto; the caller joins the two. The
// account supplies the layout and template, the company's slip settings the logo folder and the
// configured printer. Both are required, and are checked before the report is created.
std::unique_ptr<TACBrBoletoFCFR> TKorvelACBrHelper::ACBrBoletoFCFRNew(const TContaBancaria* pContaBancaria,
                                                                      const TCfgEmpresa* pCfgEmpresa,
                                                                      const std::string& pNomeImpressora) {
    // 1
    if (!pContaBancaria)
        throw Exception("Conta Bancaria não informado!");
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    const TCfgBoleto& cfg = *pCfgEmpresa->Boleto.Get();

    // 2
    auto relatorio = std::make_unique<TACBrBoletoFCFR>();
    relatorio->DirLogo =
        DiretorioAplicacao(cfg.LogoColorido ? "images/LogoBoleto/Colorido" : "images/LogoBoleto/PretoBranco");
    // Preview, setup and progress windows are all switched off, which goes with the threaded,
    // silent mode set at the end: printing is not meant to wait for a user.
    relatorio->MostrarPreview = false;
    relatorio->MostrarSetup = false;
    relatorio->MostrarProgresso = false;
    relatorio->SoftwareHouse = SoftwareHouse();

    // 3
    relatorio->NomeImpressora = TServicoSO::GetNomeImpressoraValida(pNomeImpressora, cfg.Impressora);

    // 4
    relatorio->LayOut = TConvACBr::ConverteBolLayOut(pContaBancaria->LayoutBoleto);
    // The template is chosen from the same LayoutBoleto as LayOut above, so the two must be
    // changed together when an account's layout changes after creation.
    relatorio->FastReportFile = GetArquivoBoletoFR(
        pContaBancaria->LayoutBoleto, pContaBancaria->NomeArquivoPersonalizado, pContaBancaria->CodigoBanco());
    relatorio->ModoThread = true;
    relatorio->ModoSilencioso = true;
    return relatorio;
}

// Picks the template in two steps: first the layout's own file, with Boleto.fr3 as the fallback,
// then a bank-specific variant of whichever name came out. The first step can therefore change
// what the second looks for: if BoletoCarne.fr3 is missing, the variant sought for bank 001 is
// Boleto_001.fr3, not BoletoCarne_001.fr3.
std::string TKorvelACBrHelper::GetArquivoBoletoFR(TEnumLayoutBoleto pLayout,
                                                  const std::string& pNomeArquivoPersonalizado,
                                                  const std::string& pCodigoBanco) {
    std::string nome;
    // There is no default case: a layout value outside this list leaves the name empty, and the
    // check below turns that into Boleto.fr3. A new layout needs its own case here to get its own
    // template.
    switch (pLayout) {
    case TEnumLayoutBoleto::TEnumLayoutBoleto_Padrao:
        nome = "Boleto.fr3";
        break;
    case TEnumLayoutBoleto::TEnumLayoutBoleto_Carne:
        nome = "BoletoCarne.fr3";
        break;
    case TEnumLayoutBoleto::TEnumLayoutBoleto_Fatura:
        nome = "BoletoFatura.fr3";
        break;
    case TEnumLayoutBoleto::TEnumLayoutBoleto_PadraoEntrega:
        nome = "BoletoEntrega.fr3";
        break;
    case TEnumLayoutBoleto::TEnumLayoutBoleto_Outro:
        nome = pNomeArquivoPersonalizado;
        break;
    }
    // File names are appended directly to this folder, so it has to end with a path separator.
    const std::string pasta = DiretorioAplicacao("Report");
    // Only a plain file name of the Report folder is taken: a custom name cannot reach another folder.
    if (nome.empty() || ExtractFileName(nome) != nome || !FileExists(pasta + nome))
        nome = "Boleto.fr3";
    // Custom layouts skip the bank variant, even after falling back to Boleto.fr3. For the others
    // the bank code is padded on the left to three digits: carnê with code "1" has length 1, gets
    // two zeros and looks for BoletoCarne_001.fr3. The max with 0 keeps the padding count from
    // going negative for codes longer than three. If the variant is not on disk, the name from the
    // first step stands.
    if (pLayout != TEnumLayoutBoleto::TEnumLayoutBoleto_Outro) {
        const std::string banco = ChangeFileExt(nome, "") + "_" +
                                  StringOfChar(U'0', std::max(0, 3 - Length(pCodigoBanco))) + pCodigoBanco + ".fr3";
        if (FileExists(pasta + banco))
            nome = banco;
    }
    return pasta + nome;
}

// ---- POS printing ----

std::unique_ptr<TACBrPosPrinter> TKorvelACBrHelper::ACBrPosPrinterNew(TEnumModeloImpressora pModelo) {
    // The port is not assigned here, so the caller must set it before printing. With miNenhuma the
    // model and QR-code width keep the component's own defaults, while the speed, barcode and log
    // settings below still apply.
    auto impressora = std::make_unique<TACBrPosPrinter>();
    SetModeloACBrPosPrinter(impressora.get(), pModelo);
    impressora->Device().Baud = 115200;
    impressora->ConfigBarras.MostrarCodigo = true;
    impressora->ConfigBarras.LarguraLinha = 2;
    impressora->ConfigBarras.Altura = 100;
    impressora->LinhasEntreCupons = 5;
    impressora->ArqLOG = DiretorioLog("") + "ACBrPosPrinter.log";
    // The pause between blocks sent to the device is three times as long for Daruma, 300 against
    // 100 for every other choice, miNenhuma included. It depends on the model given at creation,
    // so a later SetModeloACBrPosPrinter does not adjust it.
    impressora->Device().SendBytesInterval = pModelo == TEnumModeloImpressora::miDaruma ? 300 : 100;
    return impressora;
}

void TKorvelACBrHelper::SetModeloACBrPosPrinter(TACBrPosPrinter* ACBrPosPrinter, TEnumModeloImpressora pModelo) {
    if (!ACBrPosPrinter)
        throw Exception("ACBrPosPrinter não informado!");
    // The code page is assigned for Daruma alone; Epson and Bematech keep the one the component
    // already has. The QR-code module is 3 wide on Daruma and 4 on the other two.
    switch (pModelo) {
    case TEnumModeloImpressora::miDaruma:
        ACBrPosPrinter->Modelo = TACBrPosPrinterModelo::ppEscDaruma;
        ACBrPosPrinter->PaginaDeCodigo = TACBrPosPaginaCodigo::pc1252;
        ACBrPosPrinter->ConfigQRCode.LarguraModulo = 3;
        break;
    case TEnumModeloImpressora::miEpson:
        ACBrPosPrinter->Modelo = TACBrPosPrinterModelo::ppEscPosEpson;
        ACBrPosPrinter->ConfigQRCode.LarguraModulo = 4;
        break;
    case TEnumModeloImpressora::miBematech:
        ACBrPosPrinter->Modelo = TACBrPosPrinterModelo::ppEscBematech;
        ACBrPosPrinter->ConfigQRCode.LarguraModulo = 4;
        break;
    case TEnumModeloImpressora::miNenhuma:
        break;
    }
}

// Both arguments stay the caller's property. The DANFE works through the printer it is given, so
// that printer must outlive it.
std::unique_ptr<TACBrNFeDANFeESCPOS> TKorvelACBrHelper::ACBrNFeDANFeESCPOSNew(TACBrNFe* ACBrNFe,
                                                                              TACBrPosPrinter* ACBrPosPrinter) {
    if (!ACBrNFe)
        throw Exception("ACBrNFe não informado!");
    if (!ACBrPosPrinter)
        throw Exception("ACBrPosPrinter não informado!");
    auto danfe = std::make_unique<TACBrNFeDANFeESCPOS>();
    danfe->SetACBrNFe(ACBrNFe);
    danfe->PosPrinter = ACBrPosPrinter;
    danfe->MostraPreview = false;
    danfe->MostraStatus = true;
    danfe->TipoDANFE = TpcnTipoImpressao::tiNFCe;
    danfe->MargemInferior = 0.8;
    danfe->MargemSuperior = 0.8;
    danfe->MargemEsquerda = 0.6;
    danfe->MargemDireita = 0.51;
    // Mask formatting makes the two masks below count. They show at least two and at most four
    // decimals with thousands grouped: 1234.5 gets a separator and two decimals, while 0.1234
    // keeps all four.
    danfe->CasasDecimais.Formato = TDetFormato::tdetMascara;
    danfe->CasasDecimais.MaskqCom = "###,###,###,##0.00##";
    danfe->CasasDecimais.MaskvUnCom = "###,###,###,##0.00##";
    danfe->ExibeInformacoesAdicionais = TinfAdcProd::infDescricao;
    danfe->Sistema = NomeSistema;
    danfe->Site = SiteSoftwareHouse();
    danfe->UsaSeparadorPathPDF = true;
    // GetDirArquivos already ends with a separator, so the result is <current>/Arquivos/PDF.
    danfe->PathPDF = GetDirArquivos() + "PDF";
    danfe->NumCopias = 1;
    danfe->ImprimeTotalLiquido = true;
    danfe->ExibeResumoRodape = true;
    // The cancelled mark starts off; a caller printing a cancelled document has to set it on the
    // returned object.
    danfe->Cancelada = false;
    danfe->ViaConsumidor = true;
    danfe->ImprimeTributos = TpcnTributos::trbSeparadamente;
    danfe->ImprimeEmUmaLinha = false;
    danfe->ImprimeDescAcrescItem = true;
    return danfe;
}

// Needs no SAT component, just the printer, which the caller keeps alive as long as the extract is
// in use.
std::unique_ptr<TACBrSATExtratoESCPOS> TKorvelACBrHelper::ACBrSATExtratoESCPOSNew(TACBrPosPrinter* ACBrPosPrinter) {
    if (!ACBrPosPrinter)
        throw Exception("ACBrPosPrinter não informado!");
    auto extrato = std::make_unique<TACBrSATExtratoESCPOS>();
    extrato->PosPrinter = ACBrPosPrinter;
    extrato->ImprimeQRCode = true;
    extrato->ImprimeEmUmaLinha = false;
    // Unlike the DANFE masks, these do not group thousands. Quantities show two to four decimals
    // and unit prices two to three, so 2.5 prints with two decimals in either field.
    extrato->CasasDecimais.MaskqCom = "0.00##";
    extrato->CasasDecimais.MaskvUnCom = "0.00#";
    extrato->Sistema = NomeSistema;
    extrato->Site = SiteSoftwareHouse();
    return extrato;
}

// ---- Devices ----

void TKorvelACBrHelper::ConfiguracaoACBrDevice(TACBrDevice* pACBrDevice, const TCfgDevice* pCfgDevice) {
    // 1
    if (!pCfgDevice)
        throw Exception("Configurações do Device não definidas!");
    if (!pACBrDevice)
        throw Exception("ACBrDevice não informado!");
    // The port tested is the one already on the device, not the one in the settings. Callers must
    // therefore set it first, as the scale and cheque methods do with SetPorta; calling this on a
    // fresh device without a port raises the exception.
    if (Trim(pACBrDevice->Porta).empty())
        throw Exception("Porta não informado!");

    // 2
    pACBrDevice->Porta = pCfgDevice->Porta;
    // A speed outside 50 to 4000000 is replaced by 9600 instead of being refused: 0, as in
    // settings never filled in, gives 9600, while 115200 is kept.
    pACBrDevice->Baud = pCfgDevice->Baud >= 50 && pCfgDevice->Baud <= 4000000 ? pCfgDevice->Baud : 9600;
    pACBrDevice->Parity = TConvACBr::ConverteSerialParity(pCfgDevice->Parity);
    pACBrDevice->Stop = TConvACBr::ConverteSerialStop(pCfgDevice->Stop);
    pACBrDevice->HandShake = TConvACBr::ConverteHandShake(pCfgDevice->HandShake);
    pACBrDevice->SoftFlow = pCfgDevice->SoftFlow;
    pACBrDevice->HardFlow = pCfgDevice->HardFlow;

    // 3
    if (pCfgDevice->Data > 0)
        pACBrDevice->Data = pCfgDevice->Data;
    if (pCfgDevice->MaxBandwidth > 0)
        pACBrDevice->MaxBandwidth = pCfgDevice->MaxBandwidth;
    if (pCfgDevice->SendBytesCount > 0)
        pACBrDevice->SendBytesCount = pCfgDevice->SendBytesCount;
    if (pCfgDevice->SendBytesInterval > 0)
        pACBrDevice->SendBytesInterval = pCfgDevice->SendBytesInterval;
    if (pCfgDevice->TimeOut > 0)
        pACBrDevice->TimeOut = pCfgDevice->TimeOut;

    // 4
    pACBrDevice->ArqLOG = Trim(pCfgDevice->ArqLOG).empty() ? DiretorioLog("") + "ACBrDevice.log" : pCfgDevice->ArqLOG;
}

// The component is created before the settings are checked; if the configuration throws, the
// unique_ptr frees it and the caller receives nothing. The cheque and label factories work the
// same way.
std::unique_ptr<TACBrBAL> TKorvelACBrHelper::ACBrBALNew(TACBrBALModelo pModelo, const TCfgDevice* pCfgDevice) {
    auto balanca = std::make_unique<TACBrBAL>();
    ConfiguracaoTACBrBALCfgDevice(balanca.get(), pModelo, pCfgDevice);
    return balanca;
}

void TKorvelACBrHelper::ConfiguracaoTACBrBALCfgDevice(TACBrBAL* ACBrBAL, TACBrBALModelo pModelo,
                                                      const TCfgDevice* pCfgDevice) {
    if (!pCfgDevice)
        throw Exception("Configurações do Device não definidas!");
    if (!ACBrBAL)
        throw Exception("ACBrBAL não informado!");
    if (pModelo == TACBrBALModelo::balNenhum)
        throw Exception("Modelo não informado!");
    // Model and port come before the shared serial routine, which refuses a device whose port is
    // still blank.
    ACBrBAL->Modelo = pModelo;
    ACBrBAL->SetPorta(pCfgDevice->Porta);
    ConfiguracaoACBrDevice(&ACBrBAL->Device(), pCfgDevice);
}

std::unique_ptr<TACBrCHQ> TKorvelACBrHelper::ACBrCHQNew(TACBrCHQModelo pModelo, const TCfgDevice* pCfgDevice,
                                                        const std::string& pArquivoBemaFiINI) {
    auto cheque = std::make_unique<TACBrCHQ>();
    ConfiguracaoTACBrCHQCfgDevice(cheque.get(), pModelo, pCfgDevice, pArquivoBemaFiINI);
    return cheque;
}

// All refusals, including the model for fiscal printers, come before the first assignment, so a
// rejected model leaves an existing cheque printer's settings untouched.
void TKorvelACBrHelper::ConfiguracaoTACBrCHQCfgDevice(TACBrCHQ* ACBrCHQ, TACBrCHQModelo pModelo,
                                                      const TCfgDevice* pCfgDevice,
                                                      const std::string& pArquivoBemaFiINI) {
    if (!pCfgDevice)
        throw Exception("Configurações do Device não definidas!");
    if (!ACBrCHQ)
        throw Exception("ACBrCHQ não informado!");
    if (pModelo == TACBrCHQModelo::chqNenhuma)
        throw Exception("Modelo não informado!");
    // Cheques on the fiscal printer go through the fiscal-printer service.
    if (pModelo == TACBrCHQModelo::chqImpressoraECF)
        throw Exception("Para Impressão de Cheque em Impressora Fiscal utilize o método "
                        "\"TKorvelECFWS.ECF_ImprimeCheque\".");
    ACBrCHQ->Modelo = pModelo;
    ACBrCHQ->SetPorta(pCfgDevice->Porta);
    ConfiguracaoACBrDevice(&ACBrCHQ->Device(), pCfgDevice);
    // An empty path means the caller has no file of its own to name, and the component keeps the
    // path it holds.
    if (!pArquivoBemaFiINI.empty())
        ACBrCHQ->ArquivoBemaFiINI = pArquivoBemaFiINI;
}

std::unique_ptr<TACBrETQ> TKorvelACBrHelper::ACBrETQNew(const TImpressora* pImpressora) {
    auto etiqueta = std::make_unique<TACBrETQ>();
    ConfiguracaoACBrETQImpressora(etiqueta.get(), pImpressora);
    return etiqueta;
}

// Label printers do not pass through ConfiguracaoACBrDevice: the printer record gives the port
// directly, and no speed in baud, parity or log is set here. Model, resolution and unit are
// translated from the record's enumerations by TConvACBr, so a new value there needs a conversion
// too.
void TKorvelACBrHelper::ConfiguracaoACBrETQImpressora(TACBrETQ* ACBrETQ, const TImpressora* pImpressora) {
    if (!pImpressora)
        throw Exception("Configurações da impressora não definidas!");
    if (!ACBrETQ)
        throw Exception("ACBrETQ não informado!");
    ACBrETQ->Modelo = TConvACBr::ConverteTipoComunicacaoImpressora(pImpressora->Tipo);
    ACBrETQ->Porta = pImpressora->Porta;
    ACBrETQ->LimparMemoria = true;
    ACBrETQ->Temperatura = pImpressora->Temperatura;
    ACBrETQ->Velocidade = pImpressora->Velocidade;
    ACBrETQ->DPI = TConvACBr::ConverteDPIImpressora(pImpressora->DPI);
    ACBrETQ->Unidade = TConvACBr::ConverteUnidadeImpressora(pImpressora->Unidade);
}

// ---- Look-ups and HTTP ----

std::unique_ptr<TACBrConsultaCNPJ> TKorvelACBrHelper::ACBrConsultaCNPJNew() {
    auto consulta = std::make_unique<TACBrConsultaCNPJ>();
    ConfiguracaoTACBrConsultaCNPJCfgEmpresa(consulta.get());
    return consulta;
}

// Can be called again on an existing component to refresh its proxy after the middleware's
// settings change.
void TKorvelACBrHelper::ConfiguracaoTACBrConsultaCNPJCfgEmpresa(TACBrConsultaCNPJ* ACBrConsultaCNPJ) {
    if (!ACBrConsultaCNPJ)
        throw Exception("ACBrConsultaCNPJ não informado!");
    ACBrConsultaCNPJ->PesquisarIBGE = false;
    ProxyDoMiddleware(*ACBrConsultaCNPJ);
}

std::unique_ptr<TACBrConsultaCPF> TKorvelACBrHelper::ACBrConsultaCPFNew() {
    auto consulta = std::make_unique<TACBrConsultaCPF>();
    ConfiguracaoTACBrConsultaCPFCfgEmpresa(consulta.get());
    return consulta;
}

// Sets the proxy and nothing else, so other options chosen by the caller survive a repeated call.
void TKorvelACBrHelper::ConfiguracaoTACBrConsultaCPFCfgEmpresa(TACBrConsultaCPF* ACBrConsultaCPF) {
    if (!ACBrConsultaCPF)
        throw Exception("ACBrConsultaCPF não informado!");
    ProxyDoMiddleware(*ACBrConsultaCPF);
}

std::unique_ptr<TKorvelACBrHTTP> TKorvelACBrHelper::KorvelACBrHTTPNew(const TCfgEmpresa* pCfgEmpresa,
                                                                      const TCfgProxy* pCfgProxy) {
    // Both checks precede creation, so a refused call builds no client. The proxy is then filled
    // in by the same helper as for the look-ups, which gives all three the same route out.
    if (!pCfgEmpresa)
        throw Exception("Objeto pCfgEmpresa não instanciado.");
    if (!pCfgProxy)
        throw Exception("Objeto pCfgProxy não instanciado.");
    auto http = std::make_unique<TKorvelACBrHTTP>();
    ProxyDoMiddleware(*http);
    return http;
}
