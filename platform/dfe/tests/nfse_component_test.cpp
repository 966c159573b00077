/*
 * Covers the NFS-e component from city lookup, through reading notes, to preparing a batch for
 * sending. The city code selects the provider from an ini file, notes are collected from three XML
 * shapes into one list, and TestarEnvio builds the batch from that list before signing it. What
 * was built stays readable in WebServices().Enviar even when a later step raises.
 */
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFSeComponent.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

TEST(NFSeComponent, CidadeDoArquivoInstaladoOuDoProprio) {
    TACBrNFSe nfse;
    auto& geral = nfse.Configuracoes().Geral;
    TTempDirectory pasta("nfse");
    geral.PathIniCidades = pasta.Path(); // no file of its own: the installed one
    geral.CodigoMunicipio = 4314902;
    nfse.SetConfigMunicipio();
    EXPECT_EQ(geral.xMunicipio, "Porto Alegre");
    EXPECT_EQ(geral.xUF, "RS");
    EXPECT_EQ(geral.xProvedor, "ProvedorTesteRS");

    // The file appears between two calls on the same component, so the second call has to look at
    // the folder again rather than reuse the first answer.
    WriteFileBytes(pasta.Path() + "Cidades.ini", "[4314902]\r\nNome=POA\r\nUF=RS\r\nProvedor=Outro\r\n");
    nfse.SetConfigMunicipio();
    EXPECT_EQ(geral.xProvedor, "Outro");

    // A file in the folder replaces the installed one entirely; the two are not merged, so a city
    // missing from it is an error.
    geral.CodigoMunicipio = 3550308; // listed in the installed file only
    try {
        nfse.SetConfigMunicipio();
        FAIL();
    } catch (const EDFeError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Município 3550308 não encontrado no arquivo de cidades " + pasta.Path() + "Cidades.ini.");
    }
}

namespace {

// The outer Rps is the signed unit and the inner one carries its number, series and date, so a
// reader must take the number from the nested element.
constexpr const char* RpsTeste =
    "<Rps xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><InfDeclaracaoPrestacaoServico Id=\"r1\"><Rps>"
    "<IdentificacaoRps><Numero>7</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    "<DataEmissao>2024-03-05</DataEmissao></Rps><Competencia>2024-03-01</Competencia><Servico><Valores>"
    "<ValorServicos>10.00</ValorServicos></Valores><Discriminacao>Conserto</Discriminacao></Servico>"
    "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador></InfDeclaracaoPrestacaoServico></Rps>";

} // namespace

TEST(NFSeComponent, NotesComeFromAnRpsASentBatchOrTheCitysAnswer) {
    const std::string ns = "http://www.abrasf.org.br/nfse.xsd";
    TNotasFiscaisNFSe notas;
    notas.LoadFromString(RpsTeste);
    ASSERT_EQ(notas.Count(), 1);
    EXPECT_EQ(notas.Items(0)->Rps.Numero, "7");
    EXPECT_EQ(notas.Items(0)->Rps.Serie, "A");
    EXPECT_EQ(notas.Items(0)->Rps.Discriminacao, "Conserto");
    // An RPS is only the request: without an answer from the city there is no NFS-e to point to.
    EXPECT_EQ(notas.Items(0)->NFSe(), nullptr);

    notas.LoadFromString("<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps><NumeroLote>3</NumeroLote><ListaRps>" +
                         RpsTeste + RpsTeste + "</ListaRps></LoteRps></EnviarLoteRpsEnvio>");
    // One note from before plus two from the batch; loads append, and equal notes are not merged.
    EXPECT_EQ(notas.Count(), 3);
    // Past the end, Items returns null rather than raising, so callers must check the pointer.
    EXPECT_EQ(notas.Items(3), nullptr);

    notas.Clear();
    notas.LoadFromString("<ConsultarLoteRpsResposta xmlns=\"" + ns +
                         "\"><ListaNfse><CompNfse><Nfse><InfNfse><Numero>55</Numero><CodigoVerificacao>AB12"
                         "</CodigoVerificacao><DataEmissao>2024-03-05T11:30:00</DataEmissao>"
                         "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps>"
                         "<Numero>7</Numero></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
                         "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse></ListaNfse>"
                         "</ConsultarLoteRpsResposta>");
    ASSERT_EQ(notas.Count(), 1);
    // This has to stop the test on failure, as the next lines dereference the pointer.
    ASSERT_NE(notas.Items(0)->NFSe(), nullptr);
    EXPECT_EQ(notas.Items(0)->NFSe()->Numero, "55");
    EXPECT_EQ(notas.Items(0)->NFSe()->CodigoVerificacao, "AB12");
    // In an answer the RPS sits inside the declaration within InfNfse, and it must still fill the
    // same field.
    EXPECT_EQ(notas.Items(0)->Rps.Numero, "7");

    // An element without content, plain text and a list with no notes all raise, and the note
    // already loaded stays.
    for (const std::string& ruim : {std::string("<Rps/>"), std::string("nada"), "<ListaNfse xmlns=\"" + ns + "\"/>"}) {
        EXPECT_THROW(notas.LoadFromString(ruim), EDFeError) << ruim;
        EXPECT_EQ(notas.Count(), 1) << ruim;
    }
}

TEST(NFSeComponent, ABatchThatCannotBeSignedKeepsItsUnsignedXmlAndIsNotSent) {
    TACBrNFSe nfse;
    TTempDirectory pasta("nfse");
    WriteFileBytes(pasta.Path() + "quebrado.pfx", "não é um PKCS #12");
    auto& cfg = nfse.Configuracoes();
    cfg.Certificados.ArquivoPFX = pasta.Path() + "quebrado.pfx";
    cfg.Certificados.Senha = "x";
    // A local address, so that an attempted send would not leave the machine.
    cfg.Geral.URLHomologacao = "https://127.0.0.1:9/nunca";
    cfg.Geral.Emitente.CNPJ = "11222333000181";
    nfse.NotasFiscais.LoadFromString(RpsTeste);
    EXPECT_THROW(nfse.TestarEnvio("12"), EDFeError);
    const TNFSeRetornoEnvio& envio = nfse.WebServices().Enviar;
    // The order is build, sign, send: signing fails, so the unsigned batch is there, the signed
    // text is empty and no reply was stored.
    EXPECT_EQ(envio.XMLLoteAssinado, "");
    EXPECT_NE(envio.XMLLote.find("<NumeroLote>12</NumeroLote>"), std::string::npos);
    EXPECT_NE(envio.XMLLote.find("<Numero>7</Numero>"), std::string::npos);
    EXPECT_EQ(envio.RetornoWS, "");

    cfg.WebServices.Ambiente = TDFeEnvironment::Production;
    EXPECT_THROW(nfse.TestarEnvio("12"), EDFeError);
}
