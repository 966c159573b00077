#include "fiscal/edocs/components/KVUConsultaCadastro.h"
#include "fiscal/edocs/components/KVUContaBancaria.h"
#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/components/KVUKorvelACBrHTTP.h"
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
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
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeDANFeESCPOS.h"
#include "platform/dfe/SATExtratoESCPOS.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/TestHttpServer.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUEndereco.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

const std::string Configuracao = std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/components/tests/data/fiscora.ini";

template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Each test runs in a fresh current directory, with the middleware's proxy and the software house's settings.
class Dispositivos : public ::testing::Test {
protected:
    void SetUp() override {
        FAntes = std::filesystem::current_path();
        std::filesystem::current_path(FPasta.Path());
        auto cfg = std::make_unique<TCfgMiddleware>();
        cfg->Proxy->Host = "127.0.0.1";
        cfg->Proxy->Porta = 3128;
        cfg->Proxy->Usuario = "proxyuser";
        cfg->Proxy->Senha = "proxypass";
        GetMiddleware().SetConfig(std::move(cfg));
        ::setenv(VariavelConfiguracaoFiscora, Configuracao.c_str(), 1);
        TConfiguracaoFiscora::Recarrega();
    }
    void TearDown() override {
        std::filesystem::current_path(FAntes);
        GetMiddleware().SetConfig(nullptr);
        ::unsetenv(VariavelConfiguracaoFiscora);
        TConfiguracaoFiscora::Recarrega();
    }
    std::string Report() const { return FPasta.Path() + "Report/"; }
    void CriaModelo(const std::string& pNome) const {
        std::filesystem::create_directories(Report());
        std::ofstream(Report() + pNome) << "modelo";
    }

    static std::unique_ptr<TContaBancaria> Conta() {
        auto conta = std::make_unique<TContaBancaria>();
        conta->SetCodigoBanco("1");
        conta->NumeroAgencia = "1234";
        conta->ContaCorrente = "98765";
        conta->DigitoContaCorrente = "4";
        conta->Carteira = "17";
        conta->CodigoConvenio = "1234567";
        auto titular = std::make_unique<TParceiro>();
        titular->RazaoSocial = "Loja Exemplo Ltda";
        titular->Documento = "12345678000195";
        titular->TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
        auto e = std::make_unique<TEndereco>();
        e->Logradouro = "Rua A";
        e->Numero = "10";
        e->Comple = "Loja 2";
        e->Bairro = "Centro";
        e->Cidade = "Joinville";
        e->SiglaUF = "SC";
        e->CEP = 89201000;
        e->SetDDD("47");
        e->SetTelefone("3433-1000");
        titular->EnderecoList().Add(std::move(e));
        conta->SetTitular(std::move(titular));
        return conta;
    }

private:
    TTempDirectory FPasta;
    std::filesystem::path FAntes;
};

// A pseudo-terminal pair: the device opens the slave's name, the test reads the line settings back.
class TPty {
public:
    TPty() {
        char nome[256] = {};
        if (::openpty(&FMestre, &FEscravo, nome, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        Nome = nome;
    }
    ~TPty() {
        ::close(FMestre);
        ::close(FEscravo);
    }
    termios Atributos() const {
        termios t{};
        ::tcgetattr(FEscravo, &t);
        return t;
    }
    std::string Nome;

private:
    int FMestre = -1;
    int FEscravo = -1;
};

TEST_F(Dispositivos, BoletoTakesTheAccountAndItsHoldersFirstAddress) {
    auto conta = Conta();
    const auto boleto = TKorvelACBrHelper::ACBrBoletoNew(conta.get());
    EXPECT_EQ(boleto->DirArqRemessa, DiretorioAplicacao("Boleto/Remessa"));
    EXPECT_EQ(boleto->DirArqRetorno, DiretorioAplicacao("Boleto/Retorno"));
    EXPECT_TRUE(DirectoryExists(boleto->DirArqRemessa));
    EXPECT_TRUE(boleto->LeCedenteRetorno && boleto->ImprimirMensagemPadrao && boleto->RemoveAcentosArqRemessa);
    EXPECT_FALSE(boleto->Homologacao);
    const TACBrCedente& c = boleto->Cedente;
    EXPECT_EQ(c.Nome, "Loja Exemplo Ltda");
    EXPECT_EQ(c.CNPJCPF, "12345678000195");
    EXPECT_EQ(c.TipoInscricao, TACBrPessoaCedente::pJuridica);
    EXPECT_EQ(c.Logradouro + "|" + c.NumeroRes + "|" + c.Complemento + "|" + c.Bairro + "|" + c.Cidade + "|" + c.UF,
              "Rua A|10|Loja 2|Centro|Joinville|SC");
    EXPECT_EQ(c.CEP, "89201000");
    EXPECT_EQ(c.Telefone, "(47) 3433-1000");
    EXPECT_EQ(c.Agencia, "1234");
    EXPECT_EQ(c.AgenciaDigito, " ");
    EXPECT_EQ(c.Conta + "-" + c.ContaDigito, "98765-4");
    EXPECT_EQ(c.Convenio, "1234567");
    EXPECT_EQ(boleto->Banco.TipoCobranca, TACBrTipoCobranca::cobBancoDoBrasil);
    EXPECT_EQ(boleto->LayoutRemessa, TACBrLayoutRemessa::c400);
    EXPECT_EQ(Erro([&] { boleto->Imprimir(); }), "Operação não disponível nesta plataforma: TACBrBoleto.Imprimir");
    EXPECT_EQ(Erro([&] { boleto->GerarRemessa(1); }),
              "Operação não disponível nesta plataforma: TACBrBoleto.GerarRemessa");

    // Without a DDD the telephone stands alone.
    conta->Titular()->EnderecoList()[0]->SetDDD("");
    conta->DigitoAgencia = "X";
    TKorvelACBrHelper::ConfiguracaoTACBrBoletoContaBancaria(boleto.get(), conta.get());
    EXPECT_EQ(boleto->Cedente.Telefone, "3433-1000");
    EXPECT_EQ(boleto->Cedente.AgenciaDigito, "X");
}

TEST_F(Dispositivos, BoletoAccountChecksComeInOrder) {
    TACBrBoleto boleto;
    auto conta = Conta();
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrBoletoContaBancaria(nullptr, nullptr); }),
              "ACBrBoleto não informado!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrBoletoContaBancaria(&boleto, nullptr); }),
              "Conta Bancaria não informado!");
    conta->Carteira = " ";
    auto semTitular = std::make_unique<TContaBancaria>();
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrBoletoContaBancaria(&boleto, semTitular.get()); }),
              "Titular da Conta Bancaria não informado!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrBoletoContaBancaria(&boleto, conta.get()); }),
              "Carteira da Conta Bancaria não informada!");
    conta->Carteira = "17";
    conta->Titular()->EnderecoList().Clear();
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrBoletoContaBancaria(&boleto, conta.get()); }),
              "List index out of bounds (0)");
}

TEST_F(Dispositivos, BoletoReportPicksTheBanksTemplateWhenPresent) {
    auto conta = Conta();
    TCfgEmpresa empresa;
    empresa.Boleto->LogoColorido = true;
    const auto arquivo = [&] {
        return TKorvelACBrHelper::ACBrBoletoFCFRNew(conta.get(), &empresa, "")->FastReportFile;
    };

    EXPECT_EQ(arquivo(), Report() + "Boleto.fr3");
    CriaModelo("Boleto_001.fr3");
    EXPECT_EQ(arquivo(), Report() + "Boleto_001.fr3");

    // The carnet's own file is missing: the standard one, then its bank variant.
    conta->LayoutBoleto = TEnumLayoutBoleto::TEnumLayoutBoleto_Carne;
    EXPECT_EQ(arquivo(), Report() + "Boleto_001.fr3");
    CriaModelo("BoletoCarne.fr3");
    EXPECT_EQ(arquivo(), Report() + "BoletoCarne.fr3");

    // A custom layout never looks for a bank variant.
    conta->LayoutBoleto = TEnumLayoutBoleto::TEnumLayoutBoleto_Outro;
    conta->NomeArquivoPersonalizado = "Meu.fr3";
    EXPECT_EQ(arquivo(), Report() + "Boleto.fr3");
    CriaModelo("Meu.fr3");
    CriaModelo("Meu_001.fr3");
    EXPECT_EQ(arquivo(), Report() + "Meu.fr3");
    // Nor a file outside the Report folder.
    conta->NomeArquivoPersonalizado = "../Meu.fr3";
    EXPECT_EQ(arquivo(), Report() + "Boleto.fr3");

    const auto r = TKorvelACBrHelper::ACBrBoletoFCFRNew(conta.get(), &empresa, "");
    EXPECT_EQ(r->DirLogo, DiretorioAplicacao("images/LogoBoleto/Colorido"));
    EXPECT_EQ(r->SoftwareHouse, "Casa de Software Exemplo Ltda");
    EXPECT_EQ(r->NomeImpressora, "");
    EXPECT_EQ(r->LayOut, TConvACBr::ConverteBolLayOut(TEnumLayoutBoleto::TEnumLayoutBoleto_Outro));
    EXPECT_FALSE(r->MostrarPreview || r->MostrarSetup || r->MostrarProgresso);
    EXPECT_TRUE(r->ModoThread && r->ModoSilencioso);
    empresa.Boleto->LogoColorido = false;
    EXPECT_EQ(TKorvelACBrHelper::ACBrBoletoFCFRNew(conta.get(), &empresa, "")->DirLogo,
              DiretorioAplicacao("images/LogoBoleto/PretoBranco"));

    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrBoletoFCFRNew(nullptr, nullptr, ""); }),
              "Conta Bancaria não informado!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrBoletoFCFRNew(conta.get(), nullptr, ""); }),
              "Configurações da empresa não definidas!");
}

TEST_F(Dispositivos, BoletoPDFFolderIsTodaysDatedFolder) {
    const std::string pasta = TKorvelACBrHelper::GetDirBoletoPDF();
    EXPECT_EQ(pasta, DiretorioAplicacao("Arquivos") + "Boleto/PDF/" + FormatDateTime("yyyy/mm/dd/", Date()));
    EXPECT_TRUE(DirectoryExists(pasta));
}

TEST_F(Dispositivos, PosPrinterModels) {
    struct TCaso {
        TEnumModeloImpressora Modelo;
        TACBrPosPrinterModelo Esperado;
        int Pausa;
        int LarguraModulo;
    };
    const TCaso casos[] = {
        {TEnumModeloImpressora::miDaruma, TACBrPosPrinterModelo::ppEscDaruma, 300, 3},
        {TEnumModeloImpressora::miEpson, TACBrPosPrinterModelo::ppEscPosEpson, 100, 4},
        {TEnumModeloImpressora::miBematech, TACBrPosPrinterModelo::ppEscBematech, 100, 4},
    };
    for (const TCaso& c : casos) {
        const auto p = TKorvelACBrHelper::ACBrPosPrinterNew(c.Modelo);
        EXPECT_EQ(p->Modelo, c.Esperado);
        EXPECT_EQ(p->Device().SendBytesInterval, c.Pausa);
        EXPECT_EQ(p->ConfigQRCode.LarguraModulo, c.LarguraModulo);
        EXPECT_EQ(p->Device().Baud, 115200);
        EXPECT_TRUE(p->ConfigBarras.MostrarCodigo);
        EXPECT_EQ(p->ConfigBarras.LarguraLinha, 2);
        EXPECT_EQ(p->ConfigBarras.Altura, 100);
        EXPECT_EQ(p->LinhasEntreCupons, 5);
        EXPECT_EQ(p->ArqLOG, DiretorioLog("") + "ACBrPosPrinter.log");
    }
    EXPECT_EQ(TKorvelACBrHelper::ACBrPosPrinterNew(TEnumModeloImpressora::miDaruma)->PaginaDeCodigo,
              TACBrPosPaginaCodigo::pc1252);

    // No model leaves the printer as it is.
    TACBrPosPrinter p;
    p.Modelo = TACBrPosPrinterModelo::ppEscBematech;
    p.ConfigQRCode.LarguraModulo = 7;
    TKorvelACBrHelper::SetModeloACBrPosPrinter(&p, TEnumModeloImpressora::miNenhuma);
    EXPECT_EQ(p.Modelo, TACBrPosPrinterModelo::ppEscBematech);
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo, 7);
    EXPECT_EQ(TKorvelACBrHelper::ACBrPosPrinterNew(TEnumModeloImpressora::miNenhuma)->Modelo,
              TACBrPosPrinterModelo::ppTexto);
}

TEST_F(Dispositivos, ReceiptsOnThePosPrinter) {
    const auto impressora = TKorvelACBrHelper::ACBrPosPrinterNew(TEnumModeloImpressora::miEpson);
    TACBrNFe nfe;
    {
        const auto danfe = TKorvelACBrHelper::ACBrNFeDANFeESCPOSNew(&nfe, impressora.get());
        EXPECT_EQ(nfe.DANFE, danfe.get());
        EXPECT_EQ(danfe->ACBrNFe(), &nfe);
        EXPECT_EQ(danfe->PosPrinter, impressora.get());
        EXPECT_EQ(danfe->TipoDANFE, TpcnTipoImpressao::tiNFCe);
        EXPECT_DOUBLE_EQ(danfe->MargemDireita, 0.51);
        EXPECT_EQ(danfe->CasasDecimais.Formato, TDetFormato::tdetMascara);
        EXPECT_EQ(danfe->CasasDecimais.MaskqCom, "###,###,###,##0.00##");
        EXPECT_EQ(danfe->Sistema, "Korvel Lojane");
        EXPECT_EQ(danfe->Site, "https://casadesoftware.exemplo");
        EXPECT_EQ(danfe->PathPDF, TKorvelACBrHelper::GetDirArquivos() + "PDF");
        EXPECT_EQ(danfe->ImprimeTributos, TpcnTributos::trbSeparadamente);
        EXPECT_TRUE(danfe->ExibeResumoRodape && danfe->ViaConsumidor && danfe->ImprimeDescAcrescItem);
        EXPECT_FALSE(danfe->Cancelada || danfe->ImprimeEmUmaLinha || danfe->MostraPreview);
        EXPECT_EQ(Erro([&] { danfe->ImprimirDANFE(); }), "Nenhuma nota carregada para imprimir.");
    }
    EXPECT_EQ(nfe.DANFE, nullptr);

    const auto extrato = TKorvelACBrHelper::ACBrSATExtratoESCPOSNew(impressora.get());
    EXPECT_EQ(extrato->PosPrinter, impressora.get());
    EXPECT_TRUE(extrato->ImprimeQRCode);
    EXPECT_FALSE(extrato->ImprimeEmUmaLinha);
    EXPECT_EQ(extrato->CasasDecimais.MaskqCom, "0.00##");
    EXPECT_EQ(extrato->CasasDecimais.MaskvUnCom, "0.00#");
    EXPECT_EQ(extrato->Sistema, "Korvel Lojane");
    EXPECT_EQ(Erro([&] { extrato->ImprimirExtrato("<CFe/>"); }), "XML do CF-e SAT inválido.");
}

TEST_F(Dispositivos, ScaleOpensItsSerialDeviceAsConfigured) {
    struct TCaso {
        int Baud;
        speed_t Esperado;
    };
    const TCaso casos[] = {{0, B9600}, {5000000, B9600}, {19200, B19200}, {49, B9600}, {4000000, B4000000}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Baud);
        TPty pty;
        TCfgDevice cfg;
        cfg.Porta = pty.Nome;
        cfg.Baud = c.Baud;
        const auto bal = TKorvelACBrHelper::ACBrBALNew(TACBrBALModelo::balGenerica, &cfg);
        bal->Ativar();
        const termios t = pty.Atributos();
        EXPECT_EQ(::cfgetospeed(&t), c.Esperado);
    }

    TPty pty;
    TCfgDevice cfg;
    cfg.Porta = pty.Nome;
    cfg.Baud = 4800;
    cfg.Parity = TEnumSerialParity::TEnumSerialParity_Even;
    cfg.Stop = TEnumSerialStop::TEnumSerialStop_2;
    cfg.HandShake = TEnumHandShake::TEnumHandShake_RTS_CTS;
    cfg.Data = 7;
    cfg.SoftFlow = true;
    cfg.TimeOut = 5;
    const auto bal = TKorvelACBrHelper::ACBrBALNew(TACBrBALModelo::balGenerica, &cfg);
    EXPECT_EQ(bal->Porta(), pty.Nome);
    EXPECT_EQ(bal->Device().ArqLOG, DiretorioLog("") + "ACBrDevice.log");
    EXPECT_EQ(bal->Device().TimeOut, 5);
    EXPECT_EQ(bal->Device().Parity, TACBrSerialParity::pEven);
    EXPECT_EQ(bal->Device().Stop, TACBrSerialStop::s2);
    EXPECT_EQ(bal->Device().HandShake, TACBrHandShake::hsRTS_CTS);
    EXPECT_EQ(bal->Device().Data, 7);
    bal->Ativar();
    // A pseudo-terminal forces 8 data bits without parity; the rest reads back.
    const termios t = pty.Atributos();
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_EQ(Erro([&] { bal->LePeso(1000); }), "Operação não disponível nesta plataforma: TACBrBAL.LePeso");
    EXPECT_TRUE(FileExists(bal->Device().ArqLOG));
}

TEST_F(Dispositivos, OnlyPositiveDeviceValuesAreApplied) {
    TCfgDevice cfg;
    cfg.Porta = "/dev/ttyS0";
    cfg.ArqLOG = "/tmp/balanca.log";
    TACBrBAL bal;
    bal.Device().SendBytesInterval = 25;
    bal.Device().TimeOut = 7;
    TKorvelACBrHelper::ConfiguracaoTACBrBALCfgDevice(&bal, TACBrBALModelo::balGenerica, &cfg);
    EXPECT_EQ(bal.Device().SendBytesInterval, 25);
    EXPECT_EQ(bal.Device().TimeOut, 7);
    EXPECT_EQ(bal.Device().Data, 8);
    EXPECT_EQ(bal.Device().ArqLOG, "/tmp/balanca.log");
    cfg.SendBytesInterval = 40;
    cfg.SendBytesCount = 16;
    TKorvelACBrHelper::ConfiguracaoTACBrBALCfgDevice(&bal, TACBrBALModelo::balGenerica, &cfg);
    EXPECT_EQ(bal.Device().SendBytesInterval, 40);
    EXPECT_EQ(bal.Device().SendBytesCount, 16);
}

TEST_F(Dispositivos, DeviceChecksAndTheirMessages) {
    TCfgDevice cfg;
    cfg.Porta = " ";
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrBALNew(TACBrBALModelo::balGenerica, nullptr); }),
              "Configurações do Device não definidas!");
    EXPECT_EQ(
        Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrBALCfgDevice(nullptr, TACBrBALModelo::balGenerica, &cfg); }),
        "ACBrBAL não informado!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrBALNew(TACBrBALModelo::balNenhum, &cfg); }), "Modelo não informado!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrBALNew(TACBrBALModelo::balGenerica, &cfg); }), "Porta não informado!");

    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrCHQNew(TACBrCHQModelo::chqGenerica, nullptr, ""); }),
              "Configurações do Device não definidas!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrCHQNew(TACBrCHQModelo::chqNenhuma, &cfg, ""); }),
              "Modelo não informado!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrCHQNew(TACBrCHQModelo::chqImpressoraECF, &cfg, ""); }),
              "Para Impressão de Cheque em Impressora Fiscal utilize o método \"TKorvelECFWS.ECF_ImprimeCheque\".");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrCHQNew(TACBrCHQModelo::chqGenerica, &cfg, ""); }),
              "Porta não informado!");

    cfg.Porta = "/nao/existe/ttyX";
    const auto chq = TKorvelACBrHelper::ACBrCHQNew(TACBrCHQModelo::chqGenerica, &cfg, "/etc/bemafi.ini");
    EXPECT_EQ(chq->ArquivoBemaFiINI, "/etc/bemafi.ini");
    EXPECT_EQ(chq->Device().Baud, 9600);
    const std::string erro = Erro([&] { chq->Ativar(); });
    EXPECT_EQ(erro.rfind("Erro ao abrir porta /nao/existe/ttyX: ", 0), 0u) << erro;
    EXPECT_FALSE(chq->Ativo());
    EXPECT_EQ(Erro([&] { chq->ImprimirCheque(); }),
              "Operação não disponível nesta plataforma: TACBrCHQ.ImprimirCheque");
}

TEST_F(Dispositivos, LabelPrinterTakesThePrinterRecord) {
    TImpressora imp;
    imp.Porta = "/dev/usb/lp0";
    imp.Temperatura = 12;
    imp.Velocidade = 3;
    imp.DPI = TEnumDPIImpressora::TEnumDPIImpressora_300;
    const auto etq = TKorvelACBrHelper::ACBrETQNew(&imp);
    EXPECT_EQ(etq->Modelo, TConvACBr::ConverteTipoComunicacaoImpressora(imp.Tipo));
    EXPECT_EQ(etq->Porta, "/dev/usb/lp0");
    EXPECT_TRUE(etq->LimparMemoria);
    EXPECT_EQ(etq->Temperatura, 12);
    EXPECT_EQ(etq->Velocidade, 3);
    EXPECT_EQ(etq->DPI, TACBrETQDPI::dpi300);
    EXPECT_EQ(etq->Unidade, TConvACBr::ConverteUnidadeImpressora(imp.Unidade));
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ACBrETQNew(nullptr); }), "Configurações da impressora não definidas!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoACBrETQImpressora(nullptr, &imp); }), "ACBrETQ não informado!");
    EXPECT_EQ(Erro([&] { etq->Imprimir(1, 0); }), "Operação não disponível nesta plataforma: TACBrETQ.Imprimir");
}

TEST_F(Dispositivos, LookUpsTakeTheMiddlewaresProxy) {
    const auto cnpj = TKorvelACBrHelper::ACBrConsultaCNPJNew();
    EXPECT_FALSE(cnpj->PesquisarIBGE);
    EXPECT_EQ(cnpj->ProxyHost + ":" + cnpj->ProxyPort + " " + cnpj->ProxyUser + "/" + cnpj->ProxyPass,
              "127.0.0.1:3128 proxyuser/proxypass");
    const auto cpf = TKorvelACBrHelper::ACBrConsultaCPFNew();
    EXPECT_EQ(cpf->ProxyHost + ":" + cpf->ProxyPort, "127.0.0.1:3128");
    EXPECT_EQ(Erro([] { TKorvelACBrHelper::ConfiguracaoTACBrConsultaCNPJCfgEmpresa(nullptr); }),
              "ACBrConsultaCNPJ não informado!");
    EXPECT_EQ(Erro([] { TKorvelACBrHelper::ConfiguracaoTACBrConsultaCPFCfgEmpresa(nullptr); }),
              "ACBrConsultaCPF não informado!");

    GetMiddleware().SetConfig(nullptr);
    EXPECT_EQ(Erro([] { TKorvelACBrHelper::ACBrConsultaCNPJNew(); }), "Configurações ainda não foram carregadas.");
}

TEST_F(Dispositivos, HttpGetGoesThroughTheMiddlewaresProxy) {
    korvel::test::TestHttpServer proxy;
    proxy.Then({.Status = 200, .ExtraHeaders = {{"X-Loja", "7"}}, .Body = "resposta"});
    GetMiddleware().Config()->Proxy->Porta = proxy.Port();
    TCfgEmpresa empresa;
    TCfgProxy cfgProxy;

    const auto http = TKorvelACBrHelper::KorvelACBrHTTPNew(&empresa, &cfgProxy);
    http->HTTPGet("http://consulta.exemplo/cadastro?doc=1");
    EXPECT_EQ(http->ResultCode, 200);
    EXPECT_EQ(http->RespHTTP, "resposta");
    THttpResponse r{http->ResultCode, http->HeaderResp, http->RespHTTP};
    EXPECT_EQ(r.Header("X-Loja"), "7");
    const auto pedidos = proxy.Requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Method, "GET");
    EXPECT_EQ(pedidos[0].Target, "http://consulta.exemplo/cadastro?doc=1");
    EXPECT_EQ(pedidos[0].Header("Proxy-Authorization"), "Basic cHJveHl1c2VyOnByb3h5cGFzcw==");

    // An error status is kept and raised.
    proxy.Then({.Status = 404, .ExtraHeaders = {}, .Body = "sem cadastro"});
    EXPECT_NE(Erro([&] { http->HTTPGet("http://consulta.exemplo/x"); }), "");
    EXPECT_EQ(http->ResultCode, 404);
    EXPECT_EQ(http->RespHTTP, "sem cadastro");

    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::KorvelACBrHTTPNew(nullptr, &cfgProxy); }),
              "Objeto pCfgEmpresa não instanciado.");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::KorvelACBrHTTPNew(&empresa, nullptr); }),
              "Objeto pCfgProxy não instanciado.");
}

} // namespace
