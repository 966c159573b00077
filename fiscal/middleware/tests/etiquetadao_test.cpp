/*
 * Checks the way from a label layout in XML to the label object. The factory hands the text to a
 * TEtiquetaLoadXMLDAO and raises when it is refused, while addXML called directly answers false
 * and logs the reason. Once a document is held, newEtiqueta turns it into a label with columns,
 * each with its text and bar-code lines. Syntax is thus judged on loading, but wrong numbers or a
 * wrong root element show only in newEtiqueta.
 */
#include "fiscal/middleware/KVUBarraEtiqueta.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUTextoEtiqueta.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The log is read as Windows-1252 and converted, so that its accented messages can match the UTF-8
// literals here. A log that does not exist yet counts as empty.
std::string LogAplicacao() {
    const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
    return FileExists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
}

// No transaction is passed, as the layout comes entirely from the text. A file that is not
// well-formed would already raise here, before newEtiqueta.
std::unique_ptr<TEtiquetaLoadXMLDAO> Carrega(const std::string& pArquivo) {
    const std::string caminho = std::string(KORVEL_SOURCE_DIR) + "/fiscal/middleware/tests/data/etiquetas/" + pArquivo;
    return TFabricaMiddlewareDAO::GetEtiquetaDAO(nullptr, TEnumTipoConexao::tcXML, ReadFileBytes(caminho));
}

} // namespace

TEST(EtiquetaDAO, OnlyXMLLabelsAreMadeAndARefusedTextRaises) {
    for (TEnumTipoConexao tipo : {TEnumTipoConexao::tcBancoDados, TEnumTipoConexao::tcJSON}) {
        try {
            // The text is well-formed, so the refusal can only come from the connection type.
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
            // An empty text, mismatched tags and plain words all give this one message; the actual
            // reason goes to the log.
            EXPECT_EQ(e.Message(), "Formato de XML inválido");
        }
    }
    auto dao = TFabricaMiddlewareDAO::GetEtiquetaDAO(nullptr, TEnumTipoConexao::tcXML,
                                                     "<Etiqueta xmlns=\"urn:etiqueta\"><Avanco>3</Avanco></Etiqueta>");
    ASSERT_TRUE(dao->Documento());
    // The default namespace does not get in the way of finding the element by its plain name.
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
    // The rejected text is logged on a new line after the reason.
    EXPECT_NE(log.find("\r\n<Etiqueta>quebrada"), std::string::npos);
    // A refusal does not spoil the object: the next valid text is accepted.
    EXPECT_TRUE(dao.addXML("<Etiqueta/>"));
    EXPECT_TRUE(dao.Documento());
}

TEST(Etiqueta, ALayoutIsReadIntoColumnsOfTextAndBarCodeLines) {
    // The DAO is a temporary that is gone after this statement, so the label must not depend on
    // the document it was read from.
    const auto etiqueta = Carrega("gondola.xml")->newEtiqueta();
    ASSERT_TRUE(etiqueta);
    EXPECT_EQ(etiqueta->Chave, "");
    EXPECT_EQ(etiqueta->Avanco, 24);
    EXPECT_EQ(etiqueta->Detalhamento, "Gôndola 60x40");
    // Qtd says 5: the Coluna elements count.
    ASSERT_EQ(etiqueta->Colunas.Count(), 2);
    EXPECT_EQ(etiqueta->Colunas[1]->Chave, "2");
    // A column without lines is kept, with an empty list.
    EXPECT_EQ(etiqueta->Colunas[1]->Linhas.Count(), 0);

    const TColunaEtiqueta& coluna = *etiqueta->Colunas[0];
    EXPECT_EQ(coluna.Chave, "1");
    // L1 gives a text line and a bar-code line, L2 (blank font, no bars) nothing.
    ASSERT_EQ(coluna.Linhas.Count(), 4);
    // One element can give two lines, the text first and the bar code after it. The casts give
    // null for the wrong kind, which the assertion catches before they are used.
    const auto* texto = dynamic_cast<const TTextoEtiqueta*>(coluna.Linhas[0]);
    const auto* barra = dynamic_cast<const TBarraEtiqueta*>(coluna.Linhas[1]);
    ASSERT_TRUE(texto && barra);
    // Both lines come from L1 and so share its key, position and text; only the fields checked
    // after this loop differ by kind.
    for (const TLinhaEtiqueta* l :
         {static_cast<const TLinhaEtiqueta*>(texto), static_cast<const TLinhaEtiqueta*>(barra)}) {
        EXPECT_EQ(l->Chave, "L1");
        EXPECT_EQ(l->Orientacao, TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_Normal);
        EXPECT_EQ(l->Vertical, 12);
        EXPECT_EQ(l->Horizontal, 30);
        EXPECT_EQ(l->Texto, "7891000100103");
    }
    EXPECT_EQ(texto->Fonte, "A");
    EXPECT_EQ(texto->MultiplicadorH, 2);
    EXPECT_EQ(texto->MultiplicadorV, 3);
    EXPECT_EQ(texto->SubFonte, 1);
    EXPECT_TRUE(texto->ImprimirReverso);
    EXPECT_EQ(barra->TipoBarras, TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_CODE128);
    EXPECT_EQ(barra->LarguraBarraLarga, 4);
    EXPECT_EQ(barra->LarguraBarraFina, 2);
    EXPECT_EQ(barra->AlturaCodBarras, 50);
    EXPECT_EQ(barra->ExibeCodigo, TEnumExibeCodigoBarraEtiqueta::TEnumExibeCodigoBarraEtiqueta_Sim);

    // L3: orientation 0, absent numbers and flags.
    const auto* l3 = dynamic_cast<const TTextoEtiqueta*>(coluna.Linhas[2]);
    ASSERT_TRUE(l3);
    EXPECT_EQ(l3->Chave, "L3");
    // Orientation 0 has an enumerator of its own, and what is absent becomes 0 or false without an
    // error.
    EXPECT_EQ(l3->Orientacao, TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_Nulo);
    EXPECT_EQ(l3->Vertical, 0);
    EXPECT_EQ(l3->MultiplicadorH, 0);
    EXPECT_FALSE(l3->ImprimirReverso);
    // L4: an unknown bar code and a lower-case display code.
    const auto* l4 = dynamic_cast<const TBarraEtiqueta*>(coluna.Linhas[3]);
    ASSERT_TRUE(l4);
    EXPECT_EQ(l4->Orientacao, TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_270);
    // Neither code is recognised and neither raises: the type falls back to STANDARD and the
    // display to Padrao, so the display code is case-sensitive.
    EXPECT_EQ(l4->TipoBarras, TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_STANDARD);
    EXPECT_EQ(l4->ExibeCodigo, TEnumExibeCodigoBarraEtiqueta::TEnumExibeCodigoBarraEtiqueta_Padrao);

    const auto simples = Carrega("sem_colunas.xml")->newEtiqueta();
    ASSERT_TRUE(simples);
    EXPECT_EQ(simples->Avanco, 0);
    EXPECT_EQ(simples->Detalhamento, "Só o avanço padrão");
    // No columns still makes a valid label, with an empty list and not a null result.
    EXPECT_EQ(simples->Colunas.Count(), 0);
}

TEST(Etiqueta, ANumberThatIsNoIntegerRaisesAndAnotherElementIsLogged) {
    for (const char* arquivo : {"avanco_decimal.xml", "posicao_invalida.xml"}) {
        // Loading stays outside the expectation: the files are well-formed, and the conversion
        // must fail in newEtiqueta.
        const auto dao = Carrega(arquivo);
        EXPECT_THROW(dao->newEtiqueta(), EConvertError) << arquivo;
    }

    const auto dao = Carrega("outro_elemento.xml");
    // Another root element gives null and a log entry, whereas a bad number raises.
    EXPECT_EQ(dao->newEtiqueta(), nullptr);
    const std::string log = LogAplicacao();
    // Takes the last such entry, since the log may hold older ones, and the searches below start
    // from there.
    const auto pos = log.rfind("ERRO ao ler XML de etiquetas: ");
    ASSERT_NE(pos, std::string::npos);
    EXPECT_NE(log.find("\r\n<?xml", pos), std::string::npos);
    EXPECT_NE(log.find("<Rotulo><Avanco>3</Avanco></Rotulo>", pos), std::string::npos);

    TEtiquetaLoadXMLDAO vazio;
    // Without a loaded document the result is null as well, not an exception.
    EXPECT_EQ(vazio.newEtiqueta(), nullptr);
}
