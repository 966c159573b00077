/*
 * Checks the RTF reader and writer at two levels: plain lines, and a QTextDocument with its
 * formatting. The line functions turn RTF into a list of strings and back, while the document
 * functions also carry fonts, bullets and pictures. Several tests write what they have read and
 * read it again, so that a loss on either side shows up. Text without an RTF header is accepted
 * too and taken as plain lines.
 */
#include "platform/ui/RtfText.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <fstream>
#include <iterator>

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
    // The cases cover a character of the code page (€), the characters RTF itself uses, an empty
    // line, a leading tab, a character beyond 16 bits (the emoji) and no lines at all.
    const std::vector<std::vector<std::string>> cases = {
        {"Cliente pediu a cor maçã", "Voltará com 50 €"},
        {"chaves { } e barra \\", "", "\ttab"},
        {"ideograma 漢 e rosto 😀"},
        {},
    };
    for (const auto& linhas : cases) {
        const std::string rtf = LinesToRtf(linhas);
        SCOPED_TRACE(rtf);
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
        EXPECT_EQ(RtfToLines(rtf), linhas);
    }
    // 8-bit characters as \'hh, the rest as \uN with a stand-in
    EXPECT_EQ(LinesToRtf({"ç€", "漢"}), "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1 \\'e7\\'80\\par\n\\u28450?}");
}

} // namespace

namespace {

// The document reader and writer over a note saved by another program: bold, italic, underline and bullets
// survive a round trip with a line appended, and the plain lines end with that line.
TEST(RtfText, DocumentRoundTripKeepsFormattingAndAppendsALine) {
    korvel::test::UiApp();
    std::ifstream arquivo(std::string(KORVEL_SOURCE_DIR) + "/platform/ui/tests/data/observacao.rtf", std::ios::binary);
    ASSERT_TRUE(arquivo);
    const std::string rtf((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());

    QTextDocument doc;
    RtfToDocument(rtf, doc);
    // Used on the document as loaded and again after the round trip; only the block count differs.
    // An ASSERT that fails in here leaves the lambda, not the test.
    const auto confere = [](const QTextDocument& d, int pBlocos) {
        ASSERT_EQ(d.blockCount(), pBlocos);
        const QTextBlock b0 = d.findBlockByNumber(0);
        EXPECT_EQ(b0.text(), "Cliente preferencial desde 2019.");
        QTextCursor c(b0);
        // A cursor reports the format of the character before it: position 10 looks at the second
        // letter of "preferencial", which is bold, and position 3 below looks inside "Cliente",
        // which is not.
        c.setPosition(b0.position() + 10);
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
        c.setPosition(b0.position() + 3);
        EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
        EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), "Arial");
        EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 10.0);
        const QTextBlock b1 = d.findBlockByNumber(1);
        EXPECT_EQ(b1.text(), QString::fromUtf8("Prefere entrega pela manhã."));
        c = QTextCursor(b1);
        c.setPosition(b1.position() + 3);
        EXPECT_TRUE(c.charFormat().fontItalic());
        EXPECT_EQ(b1.textList(), nullptr);
        for (int k : {2, 3}) {
            const QTextBlock b = d.findBlockByNumber(k);
            ASSERT_NE(b.textList(), nullptr) << k;
            EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
        }
        // Both bullets must belong to one list object; two lists of one item each would look alike
        // but fail here.
        EXPECT_EQ(d.findBlockByNumber(2).textList(), d.findBlockByNumber(3).textList());
        EXPECT_EQ(d.findBlockByNumber(3).text(), "Paga em dia");
        const QTextBlock b4 = d.findBlockByNumber(4);
        EXPECT_EQ(b4.textList(), nullptr);
        c = QTextCursor(b4);
        c.setPosition(b4.position() + 2);
        EXPECT_TRUE(c.charFormat().fontUnderline());
    };
    confere(doc, 5);

    QTextCursor fim(&doc);
    fim.movePosition(QTextCursor::End);
    // Explicit default formats, because insertBlock() without arguments copies those of the
    // paragraph before, and the new line would inherit its look.
    fim.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // The braces check the escaping, since bare ones would open and close an RTF group.
    fim.insertText(QString::fromUtf8("Ligou em 10/12: pediu orçamento {novo}"));
    const std::string escrito = DocumentToRtf(doc);

    QTextDocument relido;
    RtfToDocument(escrito, relido);
    confere(relido, 6);
    EXPECT_EQ(relido.lastBlock().text(), QString::fromUtf8("Ligou em 10/12: pediu orçamento {novo}"));
    const std::vector<std::string> linhas = RtfToLines(escrito);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.back(), "Ligou em 10/12: pediu orçamento {novo}");
    EXPECT_EQ(linhas.front(), "Cliente preferencial desde 2019.");
}

TEST(RtfText, DocumentOfPlainOrEmptyText) {
    korvel::test::UiApp();
    QTextDocument doc;
    // The CR and LF pair must count as one line break, not two.
    RtfToDocument("linha 1\r\nlinha 2", doc);
    EXPECT_EQ(doc.toPlainText(), "linha 1\nlinha 2");
    // The document still holds the two lines from above, so loading has to replace the content and
    // not add to it.
    RtfToDocument("", doc);
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(DocumentToRtf(doc), "");
}

// A picture written the way word processors write it: the PNG of "\*\shppict" is read, the metafile copy of
// "\nonshppict" and pictures of other kinds are not, and the plain lines skip them all.
TEST(RtfText, PicturesOfWordProcessorsAreReadOnce) {
    korvel::test::UiApp();
    QImage imagem(2, 1, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    // The blipuid group sits inside the picture, so its hex digits must be skipped and not mixed
    // with those of the PNG.
    const std::string rtf =
        "{\\rtf1\\ansi Antes {\\*\\shppict{\\pict\\pngblip\\picw2\\pich1\\picwgoal300\\pichgoal150{\\*\\blipuid "
        "0a1b2c3d}" +
        png.toHex().toStdString() +
        "}}{\\nonshppict{\\pict\\wmetafile8\\picw2\\pich1 0100090000}} depois"
        "{\\pict\\emfblip 0100}\\par}";
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    int figuras = 0;
    QTextImageFormat f;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) {
            // Adds lengths instead of counting fragments: neighbouring pictures with equal formats
            // share one fragment, and a second copy could go unseen.
            figuras += it.fragment().length();
            f = it.fragment().charFormat().toImageFormat();
        }
    EXPECT_EQ(figuras, 1);
    // The goal sizes are in twips, 1440 to the inch: at 96 pixels to the inch, 300 / 15 = 20 and
    // 150 / 15 = 10.
    EXPECT_DOUBLE_EQ(f.width(), 20);
    EXPECT_DOUBLE_EQ(f.height(), 10);
    // The goal size changes only how the picture is shown; the stored image keeps its 2 by 1
    // pixels.
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(doc.toPlainText(), QString("Antes ") + QChar::ObjectReplacementCharacter + " depois");
    // The blank before the picture and the one after it both remain, hence two in a row.
    EXPECT_EQ(RtfToLines(rtf), std::vector<std::string>{"Antes  depois"});
}

} // namespace
