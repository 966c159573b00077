#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string LogAplicacao() {
    const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
    return FileExists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
}

} // namespace

TEST(EtiquetaDAO, OnlyXMLLabelsAreMadeAndARefusedTextRaises) {
    for (TEnumTipoConexao tipo : {TEnumTipoConexao::tcBancoDados, TEnumTipoConexao::tcJSON}) {
        try {
            TFabricaMiddlewareDAO::GetEtiquetaDAO(nullptr, tipo, "<Etiqueta/>");
            ADD_FAILURE() << TEnum::TipoConexaoToInt(tipo);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Tipo Não Implementado.(FabricaMiddlewareDAO)");
        }
    }
    for (const char* recusado : {"", "<Etiqueta><Avanco>3</Etiqueta>", "não é XML"}) {
        try {
            TFabricaMiddlewareDAO::GetEtiquetaDAO(nullptr, TEnumTipoConexao::tcXML, recusado);
            ADD_FAILURE() << recusado;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Formato de XML inválido");
        }
    }
    auto dao = TFabricaMiddlewareDAO::GetEtiquetaDAO(nullptr, TEnumTipoConexao::tcXML,
                                                     "<Etiqueta xmlns=\"urn:etiqueta\"><Avanco>3</Avanco></Etiqueta>");
    ASSERT_TRUE(dao->Documento());
    EXPECT_EQ(dao->Documento()->DocumentElement().FirstElement("Avanco").Text(), "3");
}

TEST(EtiquetaDAO, ARefusedTextIsLoggedWithItsReason) {
    TEtiquetaLoadXMLDAO dao;
    EXPECT_FALSE(dao.addXML(""));
    EXPECT_EQ(dao.Documento(), nullptr);
    EXPECT_NE(LogAplicacao().find("ERRO Ao ler XML: Conteúdo vazio\r\n"), std::string::npos);
    EXPECT_FALSE(dao.addXML("<Etiqueta>quebrada"));
    const std::string log = LogAplicacao();
    EXPECT_NE(log.find("ERRO Ao ler XML: "), std::string::npos);
    EXPECT_NE(log.find("\r\n<Etiqueta>quebrada"), std::string::npos);
    EXPECT_TRUE(dao.addXML("<Etiqueta/>"));
    EXPECT_TRUE(dao.Documento());
}
