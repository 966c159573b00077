/*
 * Tests the NF-e and NFC-e generator from the domain objects to the signed XML. A test fills a
 * TNotaTeste, generates it and looks at single elements of the answer, while xmllint, xmlsec1 and
 * openssl confirm schema, signature and hashes independently of the generator. The fixture adds
 * the settings that the generator needs to the messaging environment. Refusals take two forms:
 * inconsistent input data raises an exception, whereas a failure to sign or validate comes back as
 * a tfErro answer.
 */
#include "fiscal/edocs/nfe/KVUDescricaoANP.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "fiscal/edocs/nfe/tests/GeradorNfeTeste.h"
#include "fiscal/edocs/nfe/tests/MensageriaTeste.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeWriter.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"
#include "shared/domain/KVUPagamento.h"
#include "signing/SigningSettings.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

using namespace geradorteste;
using mensageriateste::Erro;

namespace {

// An absolute path, because the tests run with a temporary folder as the current one.
const std::string Schema = std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/nfe_v4.00.xsd";
constexpr const char* CNPJResponsavel = "99888777000166";

// The text of the first element of that name, "" when there is none.
std::string Tag(const std::string& xml, const std::string& nome) {
    // The optional part accepts attributes but needs a space first, so searching for vFCP does not
    // stop at vFCPST. An element with children never matches, because the content may hold no "<".
    // As the first match in the text wins, callers narrow the text with Grupo when a name occurs
    // in several groups.
    const std::regex re("<" + nome + "(?: [^>]*)?>([^<]*)</" + nome + ">");
    std::smatch m;
    return std::regex_search(xml, m, re) ? m[1].str() : std::string();
}
// The name must be followed by ">" or a space, so ICMS does not match ICMS60. An element written
// in the short form <x/> is not found.
bool Tem(const std::string& xml, const std::string& nome) {
    return xml.find("<" + nome + ">") != std::string::npos || xml.find("<" + nome + " ") != std::string::npos;
}
// Returns the text from the opening tag up to the closing tag, which is left out. The opening tag
// must have no attributes, and only the first group of that name is seen; when either tag is
// absent the result is empty, so a later Tag on it is empty too.
std::string Grupo(const std::string& xml, const std::string& nome) {
    const size_t a = xml.find("<" + nome + ">");
    const size_t b = xml.find("</" + nome + ">");
    return a == std::string::npos || b == std::string::npos ? std::string() : xml.substr(a, b - a);
}

// The folder must end with a separator. The temporary stream is closed at the end of its
// statement, so an outside program started afterwards finds the whole text, and binary mode keeps
// the bytes exact for hashing and signature checks.
std::string Arquivo(const std::string& pasta, const std::string& nome, const std::string& texto) {
    const std::string caminho = pasta + nome;
    std::ofstream(caminho, std::ios::binary) << texto;
    return caminho;
}

// With -r, openssl prints the digest, a space and the file name, so the text before the first
// space is the lowercase hexadecimal digest. The same input file is overwritten on every call.
std::string OpenSSL(const std::string& digest, const std::string& pasta, const std::string& texto) {
    const std::string f = Arquivo(pasta, "entrada.txt", texto);
    auto r = korvel::test::RunProgram({"openssl", digest, "-r", f});
    return r.Output.substr(0, r.Output.find(' '));
}

class GeradorNfe : public mensageriateste::TAmbiente {
protected:
    // The base SetUp must come first: it creates the folder and writes a fiscora.ini of its own,
    // which Config then replaces with the one that names the technical responsible.
    void SetUp() override {
        TAmbiente::SetUp();
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        Config();
        GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
    }

    // fiscora.ini of the test: the technical responsible and what the test adds.
    void Config(const std::string& pExtra = "") {
        // The whole file is rewritten, so settings from an earlier call are dropped and Config()
        // alone returns to the basic ones. The extra text lands after the keys of
        // [ResponsavelTecnico], so it has to open a section of its own.
        const std::string arquivo =
            Arquivo(Pasta(), "fiscora.ini",
                    "[ResponsavelTecnico]\nCNPJ=" + std::string(CNPJResponsavel) +
                        "\nContato=Suporte\nEmail=suporte@teste.invalid\nFone=5133334444\n" + pExtra);
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, arquivo.c_str(), 1);
        TConfiguracaoFiscora::Recarrega();
    }

    // xmllint with the installed schema and xmlsec1 with the test CA accept the note.
    void Aceita(const std::string& xml, const std::string& nome) {
        // The name becomes the file name and labels the failure messages. Both programs run even
        // if the first one refuses the note, so that a failure shows both verdicts.
        const std::string f = Arquivo(Pasta(), nome + ".xml", xml);
        auto lint = korvel::test::RunProgram({"xmllint", "--noout", "--schema", Schema, f});
        EXPECT_EQ(lint.ExitCode, 0) << nome << ": " << lint.Output;
        // Without a DTD, xmlsec1 does not know that Id on infNFe is an identifier. The --id-attr
        // option tells it so, and only then can it resolve the signature's reference to that
        // element.
        auto sig = korvel::test::RunProgram({"xmlsec1", "--verify", "--trusted-pem",
                                             korvel::test::TestCertificates::Get().CaCert, "--id-attr:Id",
                                             "http://www.portalfiscal.inf.br/nfe:infNFe", f});
        EXPECT_EQ(sig.ExitCode, 0) << nome << ": " << sig.Output;
    }

    // A failed generation is recorded but does not stop the test; the returned text is then the
    // error message, and the checks on its elements fail too. Each call builds a new generator.
    std::string GeraOk(TNotaTeste& n, TEnumModeloDocumento modelo = TEnumModeloDocumento::mdNFe,
                       bool infRespTec = false) {
        auto g = NovoGerador(modelo);
        const TRetorno r = n.Gera(*g, infRespTec);
        EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
        return r.Mensagem;
    }
};

// The checked documents: each one schema-valid and its signature verified by the independent tools.
TEST_F(GeradorNfe, DocumentosValidosEAssinados) {
    {
        // A note with goods whose ST was already collected, a service and three instalments, but
        // with no payment.
        TNotaTeste n;
        auto& st = n.Item("1", Currency(2), 10.0);
        st.CST_ICMS = "060";
        st.BaseStCompra = Currency(20);
        st.ValorStCompra = Currency(3.6);
        st.PercetualConsumidorST = Currency(18);
        n.Servico("2", "14.01", 50.0);
        n.Doc->Recebimentos = std::make_unique<TListaRecebimento>();
        // The instalments are added in reverse, March first. The checks below expect January as
        // 001 and March as 003, which proves that the generator orders them by due date. Three
        // times 30.00 gives the original value of 90.00.
        for (int i = 3; i >= 1; --i) {
            auto r = std::make_unique<TRecebimento>();
            r->DataVencimento = EncodeDate(2027, i, 10);
            r->ValorParcela = Currency(30);
            n.Doc->Recebimentos->Add(std::move(r));
        }
        const std::string xml = GeraOk(n, TEnumModeloDocumento::mdNFe, true);
        Aceita(xml, "nfe_st_servico_carne");
        EXPECT_FALSE(Tem(Grupo(xml, "ide"), "indPag"));
        // With no payment in the transaction, the note carries type 90 with value zero. The
        // generator also adds that payment to the transaction itself, which is why the count is 1
        // afterwards.
        EXPECT_EQ(Tag(Grupo(xml, "pag"), "tPag"), "90");
        EXPECT_EQ(Tag(Grupo(xml, "pag"), "vPag"), "0.00");
        EXPECT_EQ(n.Transacao->ListaPagamentos.Count(), 1);
        EXPECT_EQ(Tag(xml, "cListServ"), "14.01");
        // Generation changes the caller's item: the XML shows the service code as 14.01, while the
        // product is left with 1401, without the dot.
        EXPECT_EQ(n.Doc->Itens()->operator[](1)->Produto->CodSrv, "1401");
        const std::string cobr = Grupo(xml, "cobr");
        EXPECT_NE(cobr.find("<nDup>001</nDup><dVenc>2027-01-10</dVenc>"), std::string::npos) << cobr;
        EXPECT_NE(cobr.find("<nDup>003</nDup><dVenc>2027-03-10</dVenc>"), std::string::npos) << cobr;
        EXPECT_EQ(Tag(cobr, "vOrig"), "90.00");
        EXPECT_EQ(Tag(cobr, "nFat"), "1234");
        const std::string icms = Grupo(xml, "ICMS60");
        EXPECT_EQ(Tag(icms, "vBCSTRet"), "20.00");
        EXPECT_FALSE(Tem(icms, "vFCP"));
        EXPECT_EQ(Tag(Grupo(xml, "infRespTec"), "CNPJ"), CNPJResponsavel);
    }
    {
        // A consumer note paid partly in cash and partly by card, 10.00 and 15.00 for goods of
        // 25.00, with home delivery.
        TNotaTeste n(TEnumModeloDocumento::mdNFCe, 77);
        n.Item("1", Currency(1), 25.0);
        n.Pagamento(TEnumTipoPagamento::tfDinheiro, Currency(10));
        n.Pagamento(TEnumTipoPagamento::tfCartaoCredito, Currency(15));
        auto& cartao = *n.Transacao->ListaPagamentos[1];
        cartao.BandeiraCartao = TEnumBandeiraCartao::bcVisa;
        cartao.CNPJCredenciadoraCartao = "11222333000181";
        cartao.AutorizacaoCartao = "123456";
        n.Doc->IndicadorPresenca = TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio;
        n.Frete = std::make_unique<TFrete>();
        n.Frete->ValorFrete = Currency(5);
        // The freight is the issuer's and names no carrier, so the transporta group checked below
        // comes from what the generator fills in itself.
        n.Frete->FreteModalidade = TEnumModalidadeFrete::tfEmitente;
        n.Doc->Frete = n.Frete.get();
        const std::string xml = GeraOk(n, TEnumModeloDocumento::mdNFCe);
        Aceita(xml, "nfce_entrega");
        EXPECT_EQ(Tag(xml, "indPres"), "4");
        EXPECT_EQ(Tag(Grupo(xml, "transporta"), "UF"), "SP");
        EXPECT_EQ(Tag(xml, "tBand"), "01");
    }
    {
        // The recipient still has the São Paulo municipality code and name from the constructor.
        // The generator must replace them with 9999999 and EXTERIOR for a foreign customer.
        TNotaTeste n(TEnumModeloDocumento::mdNFe, 78);
        n.Item("1", Currency(1), 100.0).Cfop = "7102";
        n.Destinatario.ClienteEstrangeiro = true;
        n.Destinatario.Documento = "P1234567";
        n.Destinatario.CodigoPais = 1600;
        n.Destinatario.NomePais = "CHINA";
        n.Destinatario.SiglaUF = "EX";
        const std::string xml = GeraOk(n);
        Aceita(xml, "nfe_estrangeiro");
        const std::string dest = Grupo(xml, "enderDest");
        EXPECT_EQ(Tag(dest, "UF"), "EX");
        EXPECT_EQ(Tag(dest, "cMun"), "9999999");
        EXPECT_EQ(Tag(dest, "xMun"), "EXTERIOR");
    }
    {
        // An imported item with its declaration, one addition and both foreign partners.
        TNotaTeste n(TEnumModeloDocumento::mdNFe, 81);
        auto& imp = n.Item("1", Currency(10), 50.0);
        imp.Cfop = "3102";
        imp.BaseII = Currency(500);
        imp.ValorII = Currency(60);
        n.Doc->TipoDocumentoFiscal = TEnumTipoDocumentoFiscal::tpNaoInformado;
        auto di = std::make_unique<TDeclaracaoImportacao>();
        di->Numero = "2612345678";
        di->DataOperacao = EncodeDate(2026, 12, 1);
        di->Desembaraco.SetLocal("SANTOS");
        di->Desembaraco.SetUF("SP");
        di->Desembaraco.SetData(EncodeDate(2026, 12, 5));
        di->ViaTransporte = TEnumViaTransporteDI::tiMaritima;
        di->ValorAFRMM = Currency(12.5);
        di->Intermediacao = TEnumIntermediacaoDI::inContaPropria;
        auto adicao = std::make_unique<TAdicaoDeclaracaoImportacao>();
        adicao->Numite = 1;
        adicao->Sequenciador = 1;
        adicao->Fornecedor = std::make_unique<TParceiro>();
        adicao->Fornecedor->FilCli = "001";
        adicao->Fornecedor->CodCli = "42";
        adicao->Fabricante = std::make_unique<TParceiro>();
        adicao->Fabricante->FilCli = "001";
        adicao->Fabricante->CodCli = "43";
        adicao->DeclaracaoImportacao = di.get();
        auto mercadoria = std::make_unique<TMercadoriaDI>();
        // The item takes ownership of the goods entry alone. The addition and the declaration are
        // reached through plain pointers and remain owned by this block, so both must live until
        // the generator has read them.
        mercadoria->AdicaoDI = adicao.get();
        imp.MercadoriaDI = std::move(mercadoria);
        const std::string xml = GeraOk(n);
        Aceita(xml, "nfe_importacao");
        const std::string grupo = Grupo(xml, "DI");
        // The partner codes join branch and customer: "001" and "42" give 00142, and "001" and
        // "43" give 00143.
        EXPECT_EQ(Tag(grupo, "cExportador"), "00142");
        EXPECT_EQ(Tag(grupo, "cFabricante"), "00143");
        EXPECT_EQ(Tag(grupo, "tpViaTransp"), "1");
        EXPECT_EQ(Tag(Grupo(xml, "II"), "vII"), "60.00");
    }
    {
        // Unlike the delivery note above, this one names its carrier with address, vehicle and
        // volumes. Gross weight is written with three decimals, so 12.5 becomes 12.500.
        TNotaTeste n(TEnumModeloDocumento::mdNFe, 82);
        n.Item("1", Currency(3), 20.0);
        n.Frete = std::make_unique<TFrete>();
        n.Frete->FreteModalidade = TEnumModalidadeFrete::tfDestinatario;
        n.Frete->ValorFrete = Currency(15);
        n.Frete->Transportador = std::make_unique<TParceiro>();
        n.Frete->Transportador->Documento = "11222333000181";
        n.Frete->Transportador->RazaoSocial = "TRANSPORTES TESTE";
        n.Frete->Transportador->CodRNTC = "12345678";
        auto endereco = std::make_unique<TEndereco>();
        endereco->Logradouro = "RODOVIA 1";
        endereco->Cidade = "CAMPINAS";
        endereco->SiglaUF = "SP";
        n.Frete->Transportador->EnderecoList().Add(std::move(endereco));
        n.Frete->Veiculo = std::make_unique<KVUFrete::TVeiculo>();
        n.Frete->Veiculo->Placa = "ABC1D23";
        n.Frete->Veiculo->UF = "SP";
        auto volume = std::make_unique<TVolume>();
        volume->Quantidade = 2;
        volume->Marca = "TESTE";
        volume->PesoBruto = Currency(12.5);
        n.Frete->VolumeList.Add(std::move(volume));
        n.Doc->Frete = n.Frete.get();
        const std::string xml = GeraOk(n);
        Aceita(xml, "nfe_transporte");
        const std::string transp = Grupo(xml, "transp");
        EXPECT_EQ(Tag(transp, "modFrete"), "1");
        EXPECT_EQ(Tag(transp, "xMun"), "CAMPINAS");
        EXPECT_EQ(Tag(transp, "RNTC"), "12345678");
        EXPECT_EQ(Tag(transp, "pesoB"), "12.500");
    }
    {
        // The item gives only the ANP code; the description GLP comes from the generator's table.
        // As the item has no import data, no II group may appear.
        TNotaTeste n(TEnumModeloDocumento::mdNFe, 79);
        auto& comb = n.Item("1", Currency(13), 8.5);
        comb.CodigoANP = 210203001;
        comb.UFConsumoCombustivel = "SP";
        const std::string xml = GeraOk(n);
        Aceita(xml, "nfe_combustivel");
        EXPECT_EQ(Tag(xml, "descANP"), "GLP");
        EXPECT_FALSE(Tem(xml, "II"));
    }
    {
        // The returned share is the quantity over the original quantity: 2 of 8 gives 25.00
        // percent. The item's IPI of 1.50 is reported as returned IPI.
        TNotaTeste n(TEnumModeloDocumento::mdNFe, 80);
        n.Doc->FinalidadeNfe = TEnumFinalidadeNfe::fnDevolucao;
        auto& it = n.Item("1", Currency(2), 10.0);
        it.OrigemQtd = Currency(8);
        it.Cfop = "5202";
        it.ValorIPI = Currency(1.5);
        const std::string xml = GeraOk(n);
        Aceita(xml, "nfe_devolucao");
        EXPECT_EQ(Tag(xml, "pDevol"), "25.00");
        EXPECT_EQ(Tag(xml, "vIPIDevol"), "1.50");
        EXPECT_EQ(Tag(xml, "finNFe"), "4");
        EXPECT_EQ(Tag(xml, "tpNF"), "0");
    }
}

// The expected numeric code is computed here with openssl, from the note number followed by the
// key in the test key file, and so does not rely on the generator's own hashing.
TEST_F(GeradorNfe, CodigoNumericoEDatas) {
    std::string chave0;
    for (const std::string& linha : {ReadFileBytes(KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys")}) {
        // The search includes the preceding line break, so only a line that begins with CHAVE0=
        // matches. The searched text has 8 characters, hence p + 8 is where the value starts; it
        // ends at the next line break.
        const size_t p = linha.find("\nCHAVE0=");
        chave0 = linha.substr(p + 8, linha.find('\n', p + 8) - p - 8);
    }
    for (int numero : {1, 1234, 999999999}) {
        const std::string md5 = OpenSSL("md5", Pasta(), std::to_string(numero) + chave0);
        // The first six hexadecimal digits give a number from 0 to 16777215, which fits in the
        // eight digits of cNF. The second comparison checks that the same number always gives the
        // same code, so that a note generated again keeps its access key.
        const int esperado = std::stoi(md5.substr(0, 6), nullptr, 16);
        EXPECT_EQ(TGeradorNfe::GeraCodigoNumerico(numero), esperado) << numero;
        EXPECT_EQ(TGeradorNfe::GeraCodigoNumerico(numero), TGeradorNfe::GeraCodigoNumerico(numero));
        EXPECT_LT(TGeradorNfe::GeraCodigoNumerico(numero), 16777216);
    }

    TNotaTeste meiaNoite;
    meiaNoite.Item("1", Currency(1), 1.0);
    auto g = NovoGerador();
    // A date without a time is midnight, and the generator writes it as 03:00:00 in the issuer's
    // zone. The second note shows that a real time of day is written unchanged.
    TRetorno r = meiaNoite.Gera(*g, false, false, true, EncodeDate(2026, 12, 18));
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Tag(r.Mensagem, "dhEmi"), "2026-12-18T03:00:00-03:00");
    // Compared as numbers, so leading zeros in cNF make no difference.
    EXPECT_EQ(std::stoi(Tag(r.Mensagem, "cNF")), TGeradorNfe::GeraCodigoNumerico(1234));

    TNotaTeste comHora;
    comHora.Item("1", Currency(1), 1.0);
    r = comHora.Gera(*g, false, false, true, EncodeDate(2026, 12, 18) + EncodeTime(14, 5, 6, 0));
    EXPECT_EQ(Tag(r.Mensagem, "dhEmi"), "2026-12-18T14:05:06-03:00");
}

// Every date in the issuer's own zone at that moment, read from the system's zone data: by state, and by city
// for the one municipality with a zone of its own; the contingency date too.
TEST_F(GeradorNfe, DatasNoFusoDoEmitente) {
    struct Caso {
        const char* uf;
        int cMun;
        const char* cidade;
        const char* zona;
    };
    const Caso casos[] = {
        {"PR", 4106902, "CURITIBA", "-03:00"},   {"AM", 1302603, "MANAUS", "-04:00"},
        {"AC", 1200401, "RIO BRANCO", "-05:00"}, {"PE", 2605459, "FERNANDO DE NORONHA", "-02:00"},
        {"PE", 2611606, "RECIFE", "-03:00"},
    };
    auto g = NovoGerador(TEnumModeloDocumento::mdNFe, "", "", true); // beta: the test IE is SP's
    int numero = 300;
    for (const Caso& c : casos) {
        TNotaTeste n(TEnumModeloDocumento::mdNFe, ++numero);
        // The clock time stays 10:30 for every city and only the offset changes. Recife and
        // Fernando de Noronha share the state PE, so the state alone cannot give both -03:00 and
        // -02:00.
        n.EmitenteEm(c.uf, c.cMun, c.cidade);
        n.Item("1", Currency(1), 10.0);
        const TDateTime emissao = EncodeDateTime(2026, 12, 18, 10, 30, 0, 0);
        // Half an hour before the emission, so that dhCont cannot pass by repeating dhEmi.
        const TDateTime contingencia = EncodeDateTime(2026, 12, 18, 10, 0, 0, 0);
        // Called directly because TNotaTeste::Gera has no parameters for the contingency date and
        // its reason.
        const TRetorno r =
            g->GeraXMLDocEmitidoEletronico(n.Emissor.get(), n.EndEmissor.get(), n.Transacao.get(), emissao, emissao,
                                           contingencia, "SEFAZ FORA DO AR PARA TESTE", true, false, false, false);
        ASSERT_EQ(r.Tipo, tfOk) << c.cidade << ": " << r.Mensagem;
        Aceita(r.Mensagem, std::string("nfe_fuso_") + std::to_string(c.cMun));
        EXPECT_EQ(Tag(r.Mensagem, "dhEmi"), std::string("2026-12-18T10:30:00") + c.zona) << c.cidade;
        EXPECT_EQ(Tag(r.Mensagem, "dhSaiEnt"), std::string("2026-12-18T10:30:00") + c.zona) << c.cidade;
        EXPECT_EQ(Tag(r.Mensagem, "dhCont"), std::string("2026-12-18T10:00:00") + c.zona) << c.cidade;
    }

    // Summer time as it was: the same clock time in São Paulo in December 2018 was 2 hours behind UTC.
    TNotaTeste verao(TEnumModeloDocumento::mdNFe, 399);
    verao.Item("1", Currency(1), 10.0);
    const TRetorno r = verao.Gera(*g, false, false, true, EncodeDateTime(2018, 12, 18, 10, 30, 0, 0));
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Tag(r.Mensagem, "dhEmi"), "2018-12-18T10:30:00-02:00");
}

// Return operations give purpose 4 and all other codes give 1. An empty or incomplete code such as
// "520" also falls back to 1 and raises no error.
TEST_F(GeradorNfe, FinalidadePorCFOP) {
    for (const char* cfop : {"1201", "2919", "5202", "6918", "7556", "3211"})
        EXPECT_EQ(TGeradorNfe::FinalidadePorCFOP(cfop), 4) << cfop;
    for (const char* cfop : {"5102", "6102", "1102", "", "520"})
        EXPECT_EQ(TGeradorNfe::FinalidadePorCFOP(cfop), 1) << cfop;

    for (const auto& [cfop, fin] : {std::pair{"5202", "4"}, std::pair{"5102", "1"}}) {
        TNotaTeste n;
        n.Item("1", Currency(1), 1.0);
        // An undefined purpose makes the generator derive it from the fiscal nature. Issuer and
        // recipient are both in SP, so the in-state code counts: "520201" is read as 5202 and
        // gives 4. Had the out-of-state 6102 been used, the first pair would give 1.
        n.Doc->FinalidadeNfe = TEnumFinalidadeNfe::fnNaoDefinido;
        n.Doc->NaturezaFiscal = std::make_unique<TNatureza>();
        n.Doc->NaturezaFiscal->Nature = "VENDA DE MERCADORIA";
        n.Doc->NaturezaFiscal->NatDen = std::string(cfop) + "01";
        n.Doc->NaturezaFiscal->NatFor = "6102";
        EXPECT_EQ(Tag(GeraOk(n), "finNFe"), fin) << cfop;
    }
}

TEST_F(GeradorNfe, Destinatario) {
    // Phone numbers of 6 to 14 digits are written; 5 and 15 lie just outside the limits and are
    // left out without refusing the note. For a number left out Tag returns an empty text, so the
    // comparison is false as expected.
    for (const auto& [fone, escrito] : {std::pair{"12345", false}, std::pair{"123456", true},
                                        std::pair{"12345678901234", true}, std::pair{"123456789012345", false}}) {
        TNotaTeste n;
        n.Item("1", Currency(1), 1.0);
        n.Destinatario.Telefone = fone;
        EXPECT_EQ(Tag(Grupo(GeraOk(n), "enderDest"), "fone") == fone, escrito) << fone;
    }
    {
        // For a foreign customer an NFC-e carries the identification but no address group, in
        // contrast to the NF-e tested above.
        TNotaTeste n(TEnumModeloDocumento::mdNFCe);
        n.Item("1", Currency(1), 1.0);
        n.Destinatario.ClienteEstrangeiro = true;
        n.Destinatario.Documento = "P1234567";
        n.Destinatario.SiglaUF = "EX";
        const std::string xml = GeraOk(n, TEnumModeloDocumento::mdNFCe);
        Aceita(xml, "nfce_estrangeiro");
        EXPECT_FALSE(Tem(xml, "enderDest"));
        EXPECT_EQ(Tag(xml, "idEstrangeiro"), "P1234567");
    }
    {
        TNotaTeste n;
        n.Item("1", Currency(1), 1.0);
        // The delivery street equals the recipient's once spaces and letter case are ignored, and
        // the municipality is the same, so no delivery group is written. Another municipality code
        // is enough to make it a separate address.
        n.Entrega = std::make_unique<TEndereco>();
        n.Entrega->Documento = "12345678909";
        n.Entrega->Logradouro = " avenida paulista ";
        n.Entrega->CodIbg = 3550308;
        n.Entrega->SiglaUF = "SP";
        n.Doc->EnderecoDeEntrega = n.Entrega.get();
        EXPECT_FALSE(Tem(GeraOk(n), "entrega"));
        n.Entrega->CodIbg = 3509502;
        n.Entrega->Cidade = "CAMPINAS";
        n.Entrega->Bairro = "CENTRO";
        const std::string xml = GeraOk(n);
        EXPECT_EQ(Tag(Grupo(xml, "entrega"), "xMun"), "CAMPINAS");
        // The delivery address has no name of its own, so the recipient's is used.
        EXPECT_EQ(Tag(Grupo(xml, "entrega"), "xNome"), "CLIENTE DE TESTE");
        Aceita(xml, "nfe_entrega");
    }
    {
        TNotaTeste n(TEnumModeloDocumento::mdNFCe);
        n.Item("1", Currency(1), 1.0);
        n.Doc->IndicadorPresenca = TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio;
        // Home delivery without a street cannot be written as such. The generator turns it into a
        // sale in person, indPres 1, with no freight, modFrete 9.
        n.Destinatario.Logradouro.clear();
        const std::string xml = GeraOk(n, TEnumModeloDocumento::mdNFCe);
        EXPECT_EQ(Tag(xml, "indPres"), "1");
        EXPECT_EQ(Tag(xml, "modFrete"), "9");
    }
}

TEST_F(GeradorNfe, EmpresaTesteEmHomologacao) {
    Config("[DFe]\nCNPJEmpresaTeste=" + korvel::test::TestCertificates::Get().CompanyCnpj + "\n");
    TNotaTeste n;
    n.Item("1", Currency(1), 1.0);
    auto g = NovoGerador();
    // The last argument asks for production, yet the issuer is the configured test company, so the
    // note must still go to environment 2.
    const TRetorno r = n.Gera(*g, false, false, false);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Tag(r.Mensagem, "tpAmb"), "2");
    // The setting is removed but the generator is kept. The answer changes to 1, which shows that
    // the test company is looked up at each generation and not stored when the generator is built.
    Config();
    TNotaTeste p;
    p.Item("1", Currency(1), 1.0);
    EXPECT_EQ(Tag(p.Gera(*g, false, false, false).Mensagem, "tpAmb"), "1");
}

// In beta mode the test company's NF-e carries the test issuer; its NFC-e the fixed location in RS.
TEST_F(GeradorNfe, EmitenteTeste) {
    Config("[DFe]\nCNPJEmpresaTeste=" + korvel::test::TestCertificates::Get().CompanyCnpj +
           "\n[EmitenteTeste]\nCNPJ=99888777000166\nIE=2243658792\nIM=12345\nxNome=EMITENTE TESTE\n"
           "xFant=TESTE\nFone=5130303030\nCEP=90010000\nxLgr=RUA DOS ANDRADAS\nnro=1\nxCpl=SALA 2\n"
           "xBairro=CENTRO HISTORICO\ncMun=4314902\nxMun=PORTO ALEGRE\nUF=RS\n");
    TNotaTeste n;
    n.Item("1", Currency(1), 1.0);
    // The state code and the municipality of the taxable event must follow the replaced issuer as
    // well, or the note would mix SP with RS.
    auto g = NovoGerador(TEnumModeloDocumento::mdNFe, "", "", true);
    TRetorno r = n.Gera(*g);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    const std::string emit = Grupo(r.Mensagem, "emit");
    EXPECT_EQ(Tag(emit, "CNPJ"), "99888777000166");
    EXPECT_EQ(Tag(emit, "xNome"), "EMITENTE TESTE");
    EXPECT_EQ(Tag(emit, "cMun"), "4314902");
    EXPECT_EQ(Tag(r.Mensagem, "cUF"), "43");
    EXPECT_EQ(Tag(r.Mensagem, "cMunFG"), "4314902");

    TNotaTeste c(TEnumModeloDocumento::mdNFCe);
    c.Item("1", Currency(1), 1.0);
    // This generator is not in beta mode. The NFC-e keeps the company's own CNPJ, which must match
    // the signing certificate, while the address and state registration become those in RS. The
    // recipient's address is moved there too.
    auto gc = NovoGerador(TEnumModeloDocumento::mdNFCe);
    r = c.Gera(*gc);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    const std::string emitc = Grupo(r.Mensagem, "emit");
    EXPECT_EQ(Tag(emitc, "CNPJ"), korvel::test::TestCertificates::Get().CompanyCnpj);
    EXPECT_EQ(Tag(emitc, "UF"), "RS");
    EXPECT_EQ(Tag(emitc, "IE"), "2243658792");
    EXPECT_EQ(Tag(Grupo(r.Mensagem, "enderDest"), "xMun"), "PORTO ALEGRE");
    Aceita(r.Mensagem, "nfce_teste");
}

// Each case breaks one rule of an otherwise valid note, so the message can be traced to that
// single change. The invalid state registrations differ from the issuer's valid one in the last
// digit only.
TEST_F(GeradorNfe, ValidaParticipantes) {
    const struct {
        const char* Caso;
        void (*Prepara)(TNotaTeste&);
        const char* Mensagem;
    } casos[] = {
        {"interestadual estrangeiro",
         [](TNotaTeste& n) {
             n.Destinatario.ClienteEstrangeiro = true;
             n.Destinatario.Documento = "P1";
             n.Destinatario.SiglaUF = "RJ";
         },
         "Não é permitido realizar venda interestadual para cliente estrangeiro (Rejeição 771)."},
        {"estrangeiro não final",
         [](TNotaTeste& n) {
             n.Destinatario.ClienteEstrangeiro = true;
             n.Destinatario.Documento = "P1";
             n.Doc->ConsumidorFinal = false;
         },
         "Cliente estrangeiro deve ser Consumidor Final (Rejeição 721)."},
        {"sem documento", [](TNotaTeste& n) { n.Destinatario.Documento.clear(); },
         "Documento do Destinatário não informado."},
        {"IE inválida",
         [](TNotaTeste& n) {
             n.Doc->Contribuinte = true;
             n.Destinatario.InscricaoEstadual = "110042490115";
         },
         "IE do Destinatário inválida: 110042490115"},
        {"IE do emitente", [](TNotaTeste& n) { n.Emissor->SetDocumento2("110042490115"); },
         "IE do Emitente inválida: 110042490115"},
        {"série", [](TNotaTeste& n) { n.Doc->SerieFiscal = "A"; }, ""},
    };
    for (const auto& c : casos) {
        TNotaTeste n;
        n.Item("1", Currency(1), 1.0);
        c.Prepara(n);
        auto g = NovoGerador();
        const std::string erro = Erro([&] { n.Gera(*g); });
        // An empty expected message means that any error will do, as for a series that is not a
        // number.
        if (*c.Mensagem) {
            EXPECT_EQ(erro, c.Mensagem) << c.Caso;
        } else {
            EXPECT_FALSE(erro.empty()) << c.Caso;
        }
        // These refusals come before any XML is kept, so the generator has nothing to show for the
        // note.
        EXPECT_TRUE(g->Out_XMLDocEmitidoEletronico().empty()) << c.Caso;
    }

    Config(""); // no technical responsible
    const std::string semResp = std::string(KORVEL_SOURCE_DIR);
    {
        // Config writes the [ResponsavelTecnico] section on every call, so the case without one
        // needs a file of its own. Only a note generated with the technical responsible requested
        // runs into the error.
        const std::string arquivo = Pasta() + "vazio.ini";
        std::ofstream(arquivo) << "[DFe]\n";
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, arquivo.c_str(), 1);
        TConfiguracaoFiscora::Recarrega();
        TNotaTeste n;
        n.Item("1", Currency(1), 1.0);
        auto g = NovoGerador();
        EXPECT_EQ(Erro([&] { n.Gera(*g, true); }),
                  "Responsável técnico não configurado (fiscora.ini, [ResponsavelTecnico]).");
    }
}

TEST_F(GeradorNfe, Itens) {
    TNotaTeste n;
    // The header line of a kit is not a line of the note. The document holds seven items, but the
    // XML numbers only six, without a gap.
    n.Item("K", Currency(1), 0.0).SitKit = TEnumSitKit::skHeader;
    // The destination rate may come as a percentage or as a factor. A value between 1 and 2 is a
    // factor, so 1.18 gives (1.18 - 1) x 100 = 18.00, while exactly 1 and exactly 2 are plain
    // percentages, as is 18.
    const struct {
        const char* CST;
        double AliqDest;
        const char* pICMSST;
        const char* Grupo;
        const char* Campo;
    } casos[] = {
        {"010", 1.18, "18.00", "ICMS10", "vFCPST"}, {"010", 18, "18.00", "ICMS10", "vFCPST"},
        {"010", 1, "1.00", "ICMS10", "vFCPST"},     {"010", 2, "2.00", "ICMS10", "vFCPST"},
        {"000", 0, "", "ICMS00", "vFCP"},           {"060", 0, "", "ICMS60", "vBCSTRet"},
    };
    for (const auto& c : casos) {
        auto& it = n.Item("P", Currency(1), 100.0);
        it.CST_ICMS = c.CST;
        it.AliquotaICMS_UFDestino = Currency(c.AliqDest);
        it.BaseST = Currency(120);
        it.ValorST = Currency(3.6);
        it.MVA = Currency(20);
        // Every item gets values for FCP and for FCP with ST, whatever its CST. The checks below
        // can thus show that the generator picks the fields by CST and not by which values are
        // filled.
        it.BaseFCP = Currency(100);
        it.PercentualFCP = Currency(2);
        it.ValorFCP = Currency(2);
        it.BaseFcpST = Currency(120);
        it.PercentualFcpST = Currency(2);
        it.ValorFcpST = Currency(0.4);
    }
    // Index 0 is the kit header, so this is the first item that reaches the XML, the one whose
    // cEAN Tag finds first.
    auto& semGtin = *(*n.Doc->Itens())[1];
    semGtin.Produto->SetCodEan("");
    const std::string xml = GeraOk(n);
    Aceita(xml, "nfe_itens");
    EXPECT_EQ(xml.find("nItem=\"7\""), std::string::npos);
    EXPECT_NE(xml.find("nItem=\"6\""), std::string::npos);
    // Each pass cuts the text after the item just read, so the items are met in the order of the
    // cases. This works because the kit header left no det element behind.
    std::string resto = xml;
    for (const auto& c : casos) {
        const size_t a = resto.find("<det ");
        const size_t b = resto.find("</det>", a);
        const std::string det = resto.substr(a, b - a);
        resto = resto.substr(b);
        EXPECT_TRUE(Tem(det, c.Grupo)) << c.CST;
        EXPECT_TRUE(Tem(det, c.Campo)) << c.CST;
        if (*c.pICMSST) {
            EXPECT_EQ(Tag(det, "pICMSST"), c.pICMSST) << c.AliqDest;
        }
        // The item has an FCP value of 2.00, but with tax already collected it must not be
        // written.
        if (std::string(c.CST) == "060") {
            EXPECT_FALSE(Tem(det, "vFCP")) << det;
        }
        if (std::string(c.CST) == "000") {
            EXPECT_FALSE(Tem(det, "vFCPST"));
        }
    }
    EXPECT_EQ(Tag(xml, "cEAN"), "SEM GTIN");
    EXPECT_EQ(Tag(xml, "cEANTrib"), "SEM GTIN");

    // Simples Nacional: CSOSN 500 gets the retained group.
    TNotaTeste sn;
    // Under Simples Nacional the same CST_ICMS field holds the three-digit CSOSN, and the
    // generator chooses the ICMSSN groups from the issuer's tax regime.
    sn.Emissor->RegimeTributario = TEnumRegimeTributario::rtSimplesNacional;
    sn.Item("1", Currency(1), 10.0).CST_ICMS = "500";
    const std::string xmlSN = GeraOk(sn);
    Aceita(xmlSN, "nfe_csosn500");
    EXPECT_TRUE(Tem(Grupo(xmlSN, "ICMSSN500"), "vBCSTRet"));
    EXPECT_FALSE(Tem(xmlSN, "vFCP>"));

    // Layout 3.10: no "SEM GTIN".
    TNotaTeste v310;
    v310.Doc->VersaoSchema = TEnumVersaoNfe::vn310;
    v310.Item("1", Currency(1), 10.0);
    auto g = NovoGerador();
    // The answer is not used, because only the schemas of layout 4.00 are linked in the test
    // folder. The checks read the XML that the generator keeps.
    v310.Gera(*g);
    EXPECT_EQ(Tag(g->Out_XMLDocEmitidoEletronico(), "cEAN"), "");
    EXPECT_EQ(Tag(g->Out_XMLDocEmitidoEletronico(), "indPag"), "1");
}

// The purchase order of an item only when the item came with one.
TEST_F(GeradorNfe, PedidoDoItem) {
    TNotaTeste n;
    auto& comPedido = n.Item("1", Currency(1), 10.0);
    // The order number is padded to eight digits and the item to six, so 1234 and 2 are written as
    // 00001234 and 000002.
    comPedido.OrcamentoItemVinculado->SetNumeroPedido("1234");
    comPedido.OrcamentoItemVinculado->Item = 2;
    n.Item("2", Currency(1), 10.0).OrcamentoItemVinculado->Item = 3; // a DAV item, no order number
    const std::string xml = GeraOk(n);
    Aceita(xml, "nfe_pedido");
    // The text is split at the second item, so that the values of the first cannot be mistaken for
    // those of the second.
    const size_t segundo = xml.find("<det nItem=\"2\"");
    ASSERT_NE(segundo, std::string::npos);
    EXPECT_EQ(Tag(xml.substr(0, segundo), "xPed"), "00001234");
    EXPECT_EQ(Tag(xml.substr(0, segundo), "nItemPed"), "000002");
    EXPECT_FALSE(Tem(xml.substr(segundo), "xPed"));
    EXPECT_FALSE(Tem(xml.substr(segundo), "nItemPed"));
}

// A sale without the buyer present carries the intermediary indicator that layout 4.00 requires: 0 without an
// intermediary, 1 with the intermediary's group; a sale in person carries none unless it names an intermediary.
TEST_F(GeradorNfe, IndicadorDeIntermediador) {
    struct Caso {
        TEnumIndicadorPresenca presenca;
        const char* cnpj;
        const char* indIntermed; // "" : not written
    };
    const Caso casos[] = {
        {TEnumIndicadorPresenca::ipOperacaoPelaInternet, "", "0"},
        {TEnumIndicadorPresenca::ipOperacaoPelaInternet, "11222333000181", "1"},
        {TEnumIndicadorPresenca::ipOperacaoPorTelefone, "", "0"},
        {TEnumIndicadorPresenca::ipOperacaoNaoPresencial, "", "0"},
        {TEnumIndicadorPresenca::ipOperacaoPresencial, "", ""},
        {TEnumIndicadorPresenca::ipOperacaoPresForaEstab, "", ""},
        {TEnumIndicadorPresenca::ipOperacaoPresencial, "11222333000181", "1"},
    };
    int numero = 400;
    for (const Caso& c : casos) {
        // Numbers from 401 on keep the files and the failure messages of the cases apart.
        TNotaTeste n(TEnumModeloDocumento::mdNFe, ++numero);
        n.Doc->IndicadorPresenca = c.presenca;
        n.Doc->IntermediadorCNPJ = c.cnpj;
        n.Doc->IntermediadorIdCadastro = *c.cnpj ? "LOJA-TESTE-01" : "";
        n.Item("1", Currency(1), 10.0);
        const std::string xml = GeraOk(n);
        const std::string caso = std::to_string(numero);
        Aceita(xml, "nfe_intermediador_" + caso);
        // Tag returns an empty text for a missing element, so the cases with "" check that the
        // indicator is absent.
        EXPECT_EQ(Tag(Grupo(xml, "ide"), "indIntermed"), c.indIntermed) << caso;
        EXPECT_EQ(Tem(xml, "infIntermed"), *c.cnpj != 0) << caso;
        if (*c.cnpj) {
            // The comparison has no closing tag because Grupo leaves it out. Comparing the whole
            // group also proves that it holds nothing else.
            EXPECT_EQ(Grupo(xml, "infIntermed"),
                      "<infIntermed><CNPJ>11222333000181</CNPJ><idCadIntTran>LOJA-TESTE-01</idCadIntTran>")
                << caso;
        }
    }

    // Home delivery of an NFC-e asks for it too; once it turns into a sale in person, not any more.
    TNotaTeste entrega(TEnumModeloDocumento::mdNFCe, 450);
    entrega.Doc->IndicadorPresenca = TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio;
    entrega.Item("1", Currency(1), 10.0);
    std::string xml = GeraOk(entrega, TEnumModeloDocumento::mdNFCe);
    Aceita(xml, "nfce_entrega_intermediador");
    EXPECT_EQ(Tag(xml, "indPres"), "4");
    EXPECT_EQ(Tag(xml, "indIntermed"), "0");
    TNotaTeste semEndereco(TEnumModeloDocumento::mdNFCe, 451);
    semEndereco.Doc->IndicadorPresenca = TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio;
    // The missing street is what makes the generator drop the delivery and write a sale in person.
    semEndereco.Destinatario.Logradouro = "";
    semEndereco.Item("1", Currency(1), 10.0);
    xml = GeraOk(semEndereco, TEnumModeloDocumento::mdNFCe);
    EXPECT_EQ(Tag(xml, "indPres"), "1");
    EXPECT_FALSE(Tem(xml, "indIntermed"));
}

// Covers what differs from a plain goods note: IPI on a consumer note, the service code and the
// original quantity of a return.
TEST_F(GeradorNfe, ItensNFCeServicoEDevolucao) {
    TNotaTeste nfce(TEnumModeloDocumento::mdNFCe);
    auto& it = nfce.Item("1", Currency(1), 10.0);
    it.ValorIPI = Currency(1);
    it.BaseIPI = Currency(10);
    it.AliquotaIPI = Currency(10);
    const std::string xml = GeraOk(nfce, TEnumModeloDocumento::mdNFCe);
    Aceita(xml, "nfce_ipi");
    // An NFC-e has no IPI group, so the tax is added to the product value: 10.00 plus 1.00 gives
    // 11.00.
    EXPECT_EQ(Tag(Grupo(xml, "prod"), "vProd"), "11.00");
    EXPECT_FALSE(Tem(xml, "IPI"));

    for (const auto& [codigo, erro] :
         {std::pair{"0", "Código da Lista de Serviços não informado para o [Item 1 - PRODUTO 2]"},
          std::pair{"", "Código da Lista de Serviços não informado para o [Item 1 - PRODUTO 2]"},
          std::pair{"99.99", "Código da Lista de Serviços informado para o [Item 1 - PRODUTO 2] é inválido"}}) {
        TNotaTeste n;
        // The messages name the item by its position and description: the first item, with code 2,
        // appears as "Item 1 - PRODUTO 2". Both "0" and an empty code count as not informed, while
        // 99.99 is well formed but not in the list.
        n.Servico("2", codigo, 10.0);
        auto g = NovoGerador();
        EXPECT_EQ(Erro([&] { n.Gera(*g); }), erro) << codigo;
    }

    TNotaTeste dev;
    dev.Doc->FinalidadeNfe = TEnumFinalidadeNfe::fnDevolucao;
    // OrigemQtd is left unset. The returned percentage divides by it, so the note is refused
    // before any XML is kept.
    dev.Item("1", Currency(2), 10.0);
    auto g = NovoGerador();
    EXPECT_EQ(Erro([&] { dev.Gera(*g); }),
              "Quantidade de origem não informada para o [Item 1 - PRODUTO 1] da devolução.");
    EXPECT_TRUE(g->Out_XMLDocEmitidoEletronico().empty());
}

// The QR code and CSRT hashes against openssl over the published concatenations; neither secret in the log.
TEST_F(GeradorNfe, HashesQRCodeECSRT) {
    const std::string csrt = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    TNotaTeste n(TEnumModeloDocumento::mdNFCe, 55);
    n.Item("1", Currency(1), 10.0);
    auto g = NovoGerador(TEnumModeloDocumento::mdNFCe, "", csrt);
    const TRetorno r = n.Gera(*g, true);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    Aceita(r.Mensagem, "nfce_qrcode");
    std::smatch id;
    // The access key is taken from the generated Id, as the expected hashes depend on it.
    ASSERT_TRUE(std::regex_search(r.Mensagem, id, std::regex("Id=\"NFe([0-9]{44})\"")));
    const std::string chave = id[1].str();
    ASSERT_EQ(chave.size(), 44u);
    // The hashed text is the key, QR code version 2, environment 2 and the CSC id as a plain
    // number, so "000001" becomes 1. The CSC follows directly, without a separator, and does not
    // appear in the address.
    std::string esperado = OpenSSL("sha1", Pasta(), chave + "|2|2|1" + CSC);
    // openssl prints lowercase digits, whereas the QR code carries them in capitals.
    for (char& ch : esperado)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(r.Mensagem.find("?p=" + chave + "|2|2|1|" + esperado + "]]>"), std::string::npos) << r.Mensagem;
    EXPECT_EQ(Tag(r.Mensagem, "urlChave"), "https://nfce.homologacao.sefaz.invalid/consulta");

    const std::string f = Arquivo(Pasta(), "csrt.txt", csrt + chave);
    // The CSRT hash is the base64 of the 20 raw digest bytes, not of their hexadecimal text, hence
    // -binary and the second openssl. The file name reaches the script as $0, so the shell does
    // not interpret it.
    auto b64 = korvel::test::RunProgram({"sh", "-c", "openssl sha1 -binary \"$0\" | openssl base64", f});
    std::string hash = b64.Output;
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    EXPECT_EQ(Tag(r.Mensagem, "hashCSRT"), hash);
    EXPECT_EQ(Tag(r.Mensagem, "idCSRT"), "01");

    // A failing note logs its XML: still no CSRT and no password.
    auto falha = NovoGerador(TEnumModeloDocumento::mdNFCe, "senha-errada", csrt);
    TNotaTeste m(TEnumModeloDocumento::mdNFCe, 56);
    m.Item("1", Currency(1), 10.0);
    m.Gera(*falha, true);
    const std::string log = Log();
    // This check must hold first: it proves that the failure was logged, since on an empty log the
    // three absence checks below would pass without showing anything.
    EXPECT_NE(log.find("**ABORTE**"), std::string::npos);
    EXPECT_EQ(log.find(csrt), std::string::npos);
    EXPECT_EQ(log.find(korvel::test::TestCertificates::Get().CompanyPkcs12Password), std::string::npos);
    EXPECT_EQ(log.find("senha-errada"), std::string::npos);
}

// The deployment's service file ([DFe] ArquivoServicos) reaches the generator: the QR code and urlChave carry the
// state's two addresses; a state without them is an error naming state, model, environment and service.
TEST_F(GeradorNfe, EnderecosNFCeDoArquivoDaImplantacao) {
    // Each line gives state, model, environment, emission type, service and address. AM has the QR
    // code address but lacks the consultation one, so a single missing service is enough for an
    // error.
    const std::string servicos =
        Arquivo(Pasta(), "servicos.txt",
                "PR;65;2;1;QRCodeNFCe;http://www.fazenda.pr.teste.invalid/nfce/qrcode\n"
                "PR;65;2;1;ConsultaNFCe;http://www.fazenda.pr.teste.invalid/nfce/consulta\n"
                "AM;65;2;1;QRCodeNFCe;https://sistemas.sefaz.am.teste.invalid/nfceweb/consultarNFCe.jsp\n");
    Config("[DFe]\nArquivoServicos=" + servicos + "\n");
    auto g = NovoGerador(TEnumModeloDocumento::mdNFCe, "", "", true);

    TNotaTeste pr(TEnumModeloDocumento::mdNFCe, 60);
    pr.EmitenteEm("PR", 4106902, "CURITIBA");
    pr.Item("1", Currency(1), 10.0);
    const TRetorno r = pr.Gera(*g);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    Aceita(r.Mensagem, "nfce_enderecos_pr");
    // The QR code text starts with the configured address followed by "?p=", whereas urlChave
    // holds its address alone.
    EXPECT_NE(r.Mensagem.find("<qrCode><![CDATA[http://www.fazenda.pr.teste.invalid/nfce/qrcode?p="), std::string::npos)
        << r.Mensagem;
    EXPECT_EQ(Tag(r.Mensagem, "urlChave"), "http://www.fazenda.pr.teste.invalid/nfce/consulta");

    TNotaTeste am(TEnumModeloDocumento::mdNFCe, 61);
    am.EmitenteEm("AM", 1302603, "MANAUS");
    am.Item("1", Currency(1), 10.0);
    const TRetorno semEndereco = am.Gera(*g);
    EXPECT_EQ(semEndereco.Tipo, tfErro);
    EXPECT_EQ(semEndereco.Mensagem, "**ABORTE** Erro ao Validar XML: Endereço do serviço ConsultaNFCe não encontrado "
                                    "para a UF AM, modelo 65, ambiente 2, emissão 1 (" +
                                        servicos + ").");
}

// Off-line NFC-e: the QR code carries the day, vNF and the hexadecimal of the signature's DigestValue.
TEST_F(GeradorNfe, QRCodeOffline) {
    TNotaTeste n(TEnumModeloDocumento::mdNFCe, 57);
    n.Item("1", Currency(1), 10.0);
    // The off-line QR code includes the note's total, so the document's total is set to match its
    // single item of 10.00.
    n.Doc->SetTotalDocumento(Currency(10));
    auto g = NovoGerador(TEnumModeloDocumento::mdNFCe);
    // A day below 10 shows that the QR code writes it with two digits, as 08.
    const TDateTime emissao = EncodeDate(2026, 12, 8) + EncodeTime(9, 0, 0, 0);
    const TRetorno r =
        g->GeraXMLDocEmitidoEletronico(n.Emissor.get(), n.EndEmissor.get(), n.Transacao.get(), emissao, emissao,
                                       emissao, "SEFAZ FORA DO AR PARA TESTE", true, false, false, false);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    Aceita(r.Mensagem, "nfce_offline");
    EXPECT_EQ(Tag(r.Mensagem, "tpEmis"), "9");
    std::smatch id;
    ASSERT_TRUE(std::regex_search(r.Mensagem, id, std::regex("Id=\"NFe([0-9]{44})\"")));
    const std::string digest = Tag(r.Mensagem, "DigestValue");
    // The characters of the base64 text are converted, not the bytes it encodes: a digest that
    // begins with "A" gives 41. The 28 characters of a SHA-1 digest thus become 56 digits.
    std::string hex;
    for (unsigned char ch : digest)
        hex += fmt::format("{:02X}", ch);
    // Day, total and digest stand between the environment and the CSC id. As in the on-line form,
    // the CSC is appended for hashing only.
    const std::string base = id[1].str() + "|2|2|08|10.00|" + hex + "|1";
    std::string hash = OpenSSL("sha1", Pasta(), base + CSC);
    for (char& ch : hash)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(r.Mensagem.find("?p=" + base + "|" + hash + "]]>"), std::string::npos) << r.Mensagem;
}

TEST_F(GeradorNfe, FalhaDeAssinatura) {
    TNotaTeste n;
    n.Item("1", Currency(1), 10.0);
    // The wrong password keeps the certificate from being opened, so the failure comes after the
    // XML has been built.
    auto g = NovoGerador(TEnumModeloDocumento::mdNFe, "senha-errada");
    const TRetorno r = n.Gera(*g);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("**ABORTE** Erro ao Validar XML: ", 0), 0u) << r.Mensagem;
    // The unsigned XML stays available in the generator after a failed signature, so the caller
    // can still see what was generated.
    EXPECT_EQ(Tag(g->Out_XMLDocEmitidoEletronico(), "nNF"), "1234");
    EXPECT_FALSE(Tem(g->Out_XMLDocEmitidoEletronico(), "Signature"));
}

TEST_F(GeradorNfe, DescricaoANP) {
    EXPECT_EQ(DescricaoANP(210203001), "GLP");
    EXPECT_EQ(DescricaoANP(820101034), "ÓLEO DIESEL B S10 - COMUM");
    EXPECT_EQ(DescricaoANP(910101001), "ÁGUA");
    // Unknown, zero and negative codes give an empty text and raise no error.
    for (int codigo : {0, -1, 110101058, 999999999, 110101002})
        EXPECT_EQ(DescricaoANP(codigo), "") << codigo;

    // The built-in file holds exactly the codes of the published runs.
    TTabelaANP t;
    t.Carrega(TabelaANPEmbutida(), "anp.txt");
    EXPECT_EQ(t.Count(), 1003);

    // A fuel item whose code has no text is refused by the validation.
    TNotaTeste semTexto;
    // The description is empty for this code, so the refusal comes from the schema validation as a
    // tfErro answer and names descANP.
    semTexto.Item("1", Currency(1), 5.0).CodigoANP = 110101002;
    semTexto.Doc->Itens()->operator[](0)->UFConsumoCombustivel = "SP";
    auto g = NovoGerador();
    const TRetorno r = semTexto.Gera(*g);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_NE(r.Mensagem.find("descANP"), std::string::npos) << r.Mensagem;

    // The deployment file fills it; a malformed line names the file and the line.
    const std::string anp = Arquivo(Pasta(), "anp_local.txt", "# tabela local\n110101002;MARLIM\n");
    Config("[NFe]\nArquivoANP=" + anp + "\n");
    EXPECT_EQ(DescricaoANP(110101002), "MARLIM");
    EXPECT_EQ(DescricaoANP(210203001), "GLP");
    // The second line has a code of five digits instead of nine. The error appears at the lookup
    // even though the code asked for stands on the valid first line, so a bad file is refused as a
    // whole.
    const std::string ruim = Arquivo(Pasta(), "anp_ruim.txt", "110101002;MARLIM\n12345;X\n");
    Config("[NFe]\nArquivoANP=" + ruim + "\n");
    const std::string erro = Erro([] { DescricaoANP(110101002); });
    EXPECT_NE(erro.find("Linha 2"), std::string::npos) << erro;
    EXPECT_NE(erro.find(ruim), std::string::npos) << erro;
    // Takes the broken file out of the configuration again.
    Config();
}

} // namespace
