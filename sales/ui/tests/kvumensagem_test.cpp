/*
 * Checks the message functions by what they show and what they log. Each box goes to a lambda that
 * records it in caixas and answers with resposta, so no window appears. The log file is read back
 * through Log() and compared as text.
 */
#include "sales/foundation/KVUMensagem.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/MessageBox.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/ui/tests/PastaTemporaria.h"
#include "shared/log/KVULogErro.h"

#include <gtest/gtest.h>

namespace {

class Mensagens : public ::testing::Test {
protected:
    // A log not yet created reads as empty, so a test can compare before and after. The file is in
    // Windows-1252 and is converted to match the UTF-8 literals.
    std::string Log() const {
        return FileExists(ArquivoLogErro()) ? Win1252ToUtf8(ReadFileBytes(ArquivoLogErro())) : std::string();
    }
    korvel::test::TPastaTemporaria tmp;
    std::vector<TMessageRequest> caixas;
    // Read when a box is shown, so a test can change the answer between two calls.
    int resposta = idOK;
    TMessageAnswererScope respondente{[this](const TMessageRequest& r) {
        caixas.push_back(r);
        return resposta;
    }};
};

TEST_F(Mensagens, KindsGiveTheirBoxesAndOnlyKindZeroLogs) {
    struct Caso {
        int tipo;
        TMsgIcon icone;
        TMsgButtons botoes;
        bool registra;
    };
    // Kinds 7 and -1 show the same box as kind 0 but write nothing to the log.
    const Caso casos[] = {
        {0, miError, mbOK, true},
        {1, miWarning, mbOK, false},
        {2, miInformation, mbOK, false},
        {3, miQuestion, mbYesNo, false},
        {4, miQuestion, mbYesNoCancel, false},
        {5, miQuestion, mbOKCancel, false},
        {7, miError, mbOK, false},
        {-1, miError, mbOK, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        std::string antes = Log();
        caixas.clear();
        ExibeMensagem("Mensagem", "Título", c.tipo, "Local");
        ASSERT_EQ(caixas.size(), 1u);
        EXPECT_EQ(caixas[0].Icon, c.icone);
        EXPECT_EQ(caixas[0].Buttons, c.botoes);
        // The log grows over the whole loop, so only its change in size tells whether this case
        // wrote.
        EXPECT_EQ(Log().size() > antes.size(), c.registra);
    }
    EXPECT_NE(Log().find("-Título-Local\r\nMensagem\r\n"), std::string::npos);
}

TEST_F(Mensagens, ScriptedAnswerReachesTheCaller) {
    resposta = idNo;
    EXPECT_EQ(ExibeMensagem("Deseja gravar?", "Confirmação", TTipoMensagem::SimNao), idNo);
    resposta = idYes;
    EXPECT_EQ(ExibeMensagem("Deseja gravar?", "Confirmação", TTipoMensagem::SimNao), idYes);
    EXPECT_EQ(caixas.at(0).Text, "Deseja gravar?");
    EXPECT_EQ(caixas.at(0).Caption, "Confirmação");
}

TEST_F(Mensagens, LongTextsAreCutTo4096Characters) {
    // "ç" takes two bytes in UTF-8, so a cut at 4096 bytes would leave 2048 characters; the limit
    // counts characters.
    const std::string longo = StringOfChar(U'ç', 5000);
    ExibeMensagem(longo, StringOfChar(U'a', 5000), TTipoMensagem::Erro);
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(Length(caixas[0].Text), 4096);
    EXPECT_EQ(Length(caixas[0].Caption), 4096);
    const std::string log = Log();
    EXPECT_NE(log.find("-\r\n" + StringOfChar(U'ç', 4096) + "\r\n"), std::string::npos);
    EXPECT_EQ(log.find(StringOfChar(U'ç', 4097)), std::string::npos);
}

TEST_F(Mensagens, OriginalErrorIsShownAndLoggedAfterTheMessage) {
    ExibeErroOriginal("Falha", "violação de chave");
    // The parts are separated by a lone CR, and the log keeps them so.
    const std::string esperado = "Falha\r\r*** Mensagem original:\rviolação de chave";
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].Text, esperado);
    EXPECT_EQ(caixas[0].Caption, "Erro");
    EXPECT_EQ(caixas[0].Icon, miError);
    // an empty place: the header ends with "-" after the caption
    EXPECT_NE(Log().find("-Erro-\r\n" + esperado + "\r\n"), std::string::npos);
}

} // namespace
