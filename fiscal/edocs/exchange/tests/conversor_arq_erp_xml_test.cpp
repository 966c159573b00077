// The checked-in ERP files, converted and handed to the NF-e generator, give XML that xmllint accepts
// against the installed schema.
#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "fiscal/edocs/nfe/tests/GeradorNfeTeste.h"
#include "fiscal/edocs/nfe/tests/MensageriaTeste.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string Schema = std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/nfe_v4.00.xsd";

// Each case runs in a prepared environment: signing keys, a configuration file written into the
// test's folder, and a middleware with new settings. Gera and GeraTexto then take ERP text through
// converter, generator and xmllint, and return the XML for the case's own checks.
class ConversorArqErpXml : public mensageriateste::TAmbiente {
protected:
    void SetUp() override {
        // The base set-up runs first, ahead of the Pasta() call below.
        TAmbiente::SetUp();
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        const std::string ini = Pasta() + "fiscora.ini";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the configuration is reloaded from it.
        std::ofstream(ini, std::ios::trunc) << "[ResponsavelTecnico]\nCNPJ=99888777000166\nContato=Suporte\n"
                                               "Email=suporte@teste.invalid\nFone=5133334444\n";
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, ini.c_str(), 1);
        // Must follow the setenv above: the reload is what makes this test's file count in place
        // of a configuration loaded earlier in the process.
        TConfiguracaoFiscora::Recarrega();
        GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
    }

    static std::string Texto(const std::string& pNome) {
        return ReadFileBytes(KORVEL_SOURCE_DIR "/fiscal/edocs/exchange/tests/data/erp/" + pNome);
    }

    // The file converted, its XML generated and checked by xmllint; the XML is returned.
    std::string Gera(const std::string& pNome) { return GeraTexto(Texto(pNome), pNome); }
    // Takes the text itself so that a case can edit it first. pNome names the output file and
    // appears in the failure messages, so two calls in one case need different names or the second
    // overwrites the first. The checks are EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value, so a failed generation still goes on to xmllint.
    std::string GeraTexto(const std::string& pTexto, const std::string& pNome) {
        auto linhas = std::make_unique<TStringList>();
        linhas->SetText(pTexto);
        TConversorArqErp2DocE conversor("001", "001", "01", std::move(linhas));
        const auto transacao = conversor.NewTransacao();
        auto& doc = dynamic_cast<TDocEmitidoEletronico&>(*transacao->DocEmitido);
        auto gerador = geradorteste::NovoGerador(doc.Modelo);
        // The generator receives raw pointers to the issuer, its address and the transaction. The
        // transaction owns the document, so it has to stay alive through this call.
        const TRetorno r = gerador->GeraXMLDocEmitidoEletronico(doc.Emitente.get(), doc.Emitente->EnderecoList()[0],
                                                                transacao.get(), doc.DataFiscal, doc.DataHora,
                                                                TDateTime(), "", true, false, false, false);
        EXPECT_EQ(r.Tipo, tfOk) << pNome << ": " << r.Mensagem;
        const std::string xml = gerador->Out_XMLDocEmitidoEletronico();
        const std::string arquivo = Pasta() + pNome + ".xml";
        // Closed at the end of the statement, so xmllint, a separate process, finds the complete
        // file.
        std::ofstream(arquivo, std::ios::binary) << xml;
        // With --noout the document is not echoed, which keeps Output down to the messages shown
        // on failure. An exit code of 0 means the XML is valid.
        const auto lint = korvel::test::RunProgram({"xmllint", "--noout", "--schema", Schema, arquivo});
        EXPECT_EQ(lint.ExitCode, 0) << pNome << ": " << lint.Output;
        return xml;
    }
};

TEST_F(ConversorArqErpXml, NFCeComPartilhaEDoisPagamentos) {
    const std::string xml = Gera("nfce_dois_pagamentos.txt");
    EXPECT_NE(xml.find("<mod>65</mod>"), std::string::npos);
    // The card payment that PagamentosDoConsumidor reads from this file as bcMastercard.
    EXPECT_NE(xml.find("<tBand>02</tBand>"), std::string::npos);
}

TEST_F(ConversorArqErpXml, NFeComDuasParcelas) {
    const std::string xml = Gera("nfe_400_parcelado.txt");
    EXPECT_NE(xml.find("<mod>55</mod>"), std::string::npos);
    // The second instalment's due date, written year first.
    EXPECT_NE(xml.find("<dVenc>2027-02-18</dVenc>"), std::string::npos);
    EXPECT_NE(xml.find("<tPag>15</tPag>"), std::string::npos);
}

// What the file gives comes out as given: instalments "001" and "002", a sale over the internet through a
// marketplace, and each ISS exigibility code of a service item.
TEST_F(ConversorArqErpXml, ValoresDoArquivoComoDados) {
    std::string texto = Texto("nfe_400_parcelado.txt");
    // Each pair is a text to find and its replacement. The intermediary goes in just before
    // <pag1>, which the replacement repeats to keep it. The last pair turns item 2's ICMS group
    // into an ISS group and spans three lines, so it matches only if the file has bare line feeds.
    for (const auto& [de, para] :
         {std::pair{"<ndup>01", "<ndup>001"},
          {"<ndup>02", "<ndup>002"},
          {"<indpres>1", "<indpres>2\n<indintermed>1"},
          {"<pag1>", "<infintermed>\n<cnpj>11222333000181\n<idcadinttran>LOJA-TESTE-01\n<pag1>"},
          {"<icms>\n<orig>0\n<cst>40", "<issqn>\n<vbc>40,00\n<valiq>5,00\n<vissqn>2,00\n"
                                       "<clistserv>14.01\n<indiss>1"}}) {
        // Without this check, a changed ERP file would leave the text unedited and the cause would
        // surface only later.
        ASSERT_NE(texto.find(de), std::string::npos) << de;
        texto = StringReplace(texto, de, para);
    }
    for (int codigo = 1; codigo <= 7; ++codigo) {
        const std::string nome = "nfe_indiss_" + std::to_string(codigo);
        // texto itself keeps <indiss>1, so each pass replaces that same line and does not build on
        // the pass before.
        const std::string xml = GeraTexto(StringReplace(texto, "<indiss>1", "<indiss>" + std::to_string(codigo)), nome);
        EXPECT_NE(xml.find("<indISS>" + std::to_string(codigo) + "</indISS>"), std::string::npos) << nome;
        // The XML has three digits although the transaction holds two: "001" in the file is "01"
        // in NumeroParcela() and 001 again here.
        EXPECT_NE(xml.find("<nDup>001</nDup>"), std::string::npos) << nome;
        EXPECT_NE(xml.find("<nDup>002</nDup>"), std::string::npos) << nome;
        EXPECT_NE(xml.find("<indIntermed>1</indIntermed>"), std::string::npos) << nome;
        // Looked for as one string, so the order of the two elements and the lack of white space
        // between them are checked too.
        EXPECT_NE(xml.find("<infIntermed><CNPJ>11222333000181</CNPJ><idCadIntTran>LOJA-TESTE-01</idCadIntTran>"),
                  std::string::npos)
            << nome;
    }
}

} // namespace
