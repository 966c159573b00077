// The checked-in ERP files, converted and handed to the NF-e generator, give XML that xmllint accepts
// against the installed schema.
#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "fiscal/edocs/nfe/tests/GeradorNfeTeste.h"
#include "fiscal/edocs/nfe/tests/MensageriaTeste.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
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

class ConversorArqErpXml : public mensageriateste::TAmbiente {
protected:
    void SetUp() override {
        TAmbiente::SetUp();
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        const std::string ini = Pasta() + "fiscora.ini";
        std::ofstream(ini, std::ios::trunc) << "[ResponsavelTecnico]\nCNPJ=99888777000166\nContato=Suporte\n"
                                               "Email=suporte@teste.invalid\nFone=5133334444\n";
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, ini.c_str(), 1);
        TConfiguracaoFiscora::Recarrega();
        GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
    }

    // The file converted, its XML generated and checked by xmllint; the XML is returned.
    std::string Gera(const std::string& pNome) {
        auto linhas = std::make_unique<TStringList>();
        linhas->SetText(
            ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/exchange/tests/data/erp/" + pNome));
        TConversorArqErp2DocE conversor("001", "001", "01", std::move(linhas));
        const auto transacao = conversor.NewTransacao();
        auto& doc = dynamic_cast<TDocEmitidoEletronico&>(*transacao->DocEmitido);
        auto gerador = geradorteste::NovoGerador(doc.Modelo);
        const TRetorno r = gerador->GeraXMLDocEmitidoEletronico(doc.Emitente.get(), doc.Emitente->EnderecoList()[0],
                                                                transacao.get(), doc.DataFiscal, doc.DataHora,
                                                                TDateTime(), "", true, false, false, false);
        EXPECT_EQ(r.Tipo, tfOk) << pNome << ": " << r.Mensagem;
        const std::string xml = gerador->Out_XMLDocEmitidoEletronico();
        const std::string arquivo = Pasta() + pNome + ".xml";
        std::ofstream(arquivo, std::ios::binary) << xml;
        const auto lint = korvel::test::RunProgram({"xmllint", "--noout", "--schema", Schema, arquivo});
        EXPECT_EQ(lint.ExitCode, 0) << pNome << ": " << lint.Output;
        return xml;
    }
};

TEST_F(ConversorArqErpXml, NFCeComPartilhaEDoisPagamentos) {
    const std::string xml = Gera("nfce_dois_pagamentos.txt");
    EXPECT_NE(xml.find("<mod>65</mod>"), std::string::npos);
    EXPECT_NE(xml.find("<tBand>02</tBand>"), std::string::npos);
}

TEST_F(ConversorArqErpXml, NFeComDuasParcelas) {
    const std::string xml = Gera("nfe_400_parcelado.txt");
    EXPECT_NE(xml.find("<mod>55</mod>"), std::string::npos);
    EXPECT_NE(xml.find("<dVenc>2027-02-18</dVenc>"), std::string::npos);
    EXPECT_NE(xml.find("<tPag>15</tPag>"), std::string::npos);
}

} // namespace
