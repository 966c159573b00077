#include "platform/ui/RtfText.h"

#include <gtest/gtest.h>

namespace {

TEST(RtfText, ExtractsTheBodyText) {
    struct Case {
        const char* rtf;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Tahoma;}}{\colortbl ;\red255\green0\blue0;})"
         R"(\viewkind4\uc1\pard\f0\fs16 Entrega \b urgente\b0\par Sem juros\par})",
         {"Entrega urgente", "Sem juros"}},
        {R"({\rtf1\ansi Pre\'e7o\tab R\'24 10\line fim})", {"Preço\tR$ 10", "fim"}},
        {R"({\rtf1\ansi\uc1 Caf\u233?\par})", {"Café"}},
        {R"({\rtf1{\*\generator Riched20;}{\info{\author x}}chaves \{ e \} e barra \\\par})",
         {"chaves { e } e barra \\"}},
        {"linha 1\r\nlinha 2", {"linha 1", "linha 2"}},
        {R"({\rtf1\ansi\par\par texto})", {"", "", "texto"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(RtfToLines(c.rtf), c.lines);
    }
}

TEST(RtfText, WritesPlainParagraphsThatReadBack) {
    const std::vector<std::vector<std::string>> cases = {
        {"Cliente pediu a cor maçã", "Voltará com 50 €"},
        {"chaves { } e barra \\", "", "\ttab"},
        {"ideograma 漢 e rosto 😀"},
        {},
    };
    for (const auto& linhas : cases) {
        const std::string rtf = LinesToRtf(linhas);
        SCOPED_TRACE(rtf);
        EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
        EXPECT_EQ(RtfToLines(rtf), linhas);
    }
    // 8-bit characters as \'hh, the rest as \uN with a stand-in
    EXPECT_EQ(LinesToRtf({"ç€", "漢"}), "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1 \\'e7\\'80\\par\n\\u28450?}");
}

} // namespace
