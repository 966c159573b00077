#include "platform/ui/RichEditTools.h"

#include "platform/ui/RtfText.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QDir>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <fstream>

#include <gtest/gtest.h>

namespace {

std::string Arquivo(const char* pNome) {
    return (QDir::tempPath() + "/rich_edit_tools_" + pNome).toStdString();
}

// The editor with the cursor at the start of paragraph pBloco.
void VaiPara(QTextEdit& pEditor, int pBloco) {
    pEditor.setTextCursor(QTextCursor(pEditor.document()->findBlockByNumber(pBloco)));
}

// Paragraph settings, tab stops and a picture given through the editor's tools survive the rich text written and
// read again; the plain lines of the written text hold the text alone.
TEST(RichEditTools, ParagraphsTabStopsAndPicturesSurviveTheRichText) {
    korvel::test::UiApp();
    QTextEdit editor;
    editor.setPlainText("Pedido mensal\nItem\tQtde\tValor\nFim");
    VaiPara(editor, 0);
    ApplyParagraph(editor, {Qt::AlignHCenter, 1.5, 0.5, 0});
    VaiPara(editor, 1);
    ApplyTabStops(editor, {5.0, 2.5, 2.5, -1});
    EXPECT_EQ(CurrentTabStops(editor), (std::vector<double>{2.5, 5.0}));
    VaiPara(editor, 2);
    ApplyParagraph(editor, {Qt::AlignJustify, 0, 0, -0.5});

    QImage imagem(3, 2, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    imagem.setPixel(1, 1, qRgb(0, 0, 255));
    ASSERT_TRUE(imagem.save(QString::fromStdString(Arquivo("logo.png"))));
    QTextCursor fim(editor.document()->lastBlock());
    fim.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(fim);
    ASSERT_TRUE(InsertImageFile(editor, Arquivo("logo.png")));
    {
        std::ofstream texto(Arquivo("nota.txt"));
        texto << "not a picture";
    }
    EXPECT_FALSE(InsertImageFile(editor, Arquivo("nota.txt")));

    const std::string rtf = DocumentToRtf(*editor.document());
    QTextEdit relido;
    RtfToDocument(rtf, *relido.document());
    ASSERT_EQ(relido.document()->blockCount(), 3);
    VaiPara(relido, 0);
    const TParagraphSettings p0 = CurrentParagraph(relido);
    EXPECT_EQ(p0.Alignment, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(p0.LeftIndent, 1.5);
    EXPECT_DOUBLE_EQ(p0.RightIndent, 0.5);
    VaiPara(relido, 1);
    EXPECT_EQ(CurrentTabStops(relido), (std::vector<double>{2.5, 5.0}));
    EXPECT_EQ(CurrentParagraph(relido).Alignment, Qt::AlignLeft);
    VaiPara(relido, 2);
    EXPECT_EQ(CurrentParagraph(relido).Alignment, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(CurrentParagraph(relido).FirstIndent, -0.5);

    // the picture at the end of the last paragraph, with its pixels
    const QTextBlock ultimo = relido.document()->lastBlock();
    QTextImageFormat figura;
    for (auto it = ultimo.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            figura = it.fragment().charFormat().toImageFormat();
    ASSERT_TRUE(figura.isValid());
    EXPECT_DOUBLE_EQ(figura.width(), 3);
    EXPECT_DOUBLE_EQ(figura.height(), 2);
    const QImage lida = relido.document()->resource(QTextDocument::ImageResource, QUrl(figura.name())).value<QImage>();
    ASSERT_EQ(lida.size(), QSize(3, 2));
    EXPECT_EQ(lida.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(lida.pixel(0, 0), qRgb(255, 0, 0));

    EXPECT_EQ(RtfToLines(rtf), (std::vector<std::string>{"Pedido mensal", "Item\tQtde\tValor", "Fim"}));
}

// Find goes on from the cursor and round to the start; replace takes the selected match or the next one; replace
// all does not run into a replacement that holds the text.
TEST(RichEditTools, FindAndReplace) {
    korvel::test::UiApp();
    struct TCaso {
        const char* diz;
        const char* texto;
        const char* busca;
        const char* troca; // null: find only
        QTextDocument::FindFlags opcoes;
        bool todas;
        int cursor;        // position before
        int esperado;      // matches replaced (find: 1 when found)
        const char* fica;  // the text after
        int inicioSelecao; // where the selection starts after
    };
    const TCaso casos[] = {
        {"found after the cursor", "Ana paga; ana liga", "ana", nullptr, {}, false, 1, 1, "Ana paga; ana liga", 10},
        {"round to the start", "Ana paga; ana liga", "ana", nullptr, {}, false, 12, 1, "Ana paga; ana liga", 0},
        {"case kept apart", "Ana paga; ana liga", "Ana", nullptr, QTextDocument::FindCaseSensitively, false, 1, 1,
         "Ana paga; ana liga", 0},
        {"whole words only", "paga pagamento", "paga", nullptr, QTextDocument::FindWholeWords, false, 1, 1,
         "paga pagamento", 0},
        {"absent", "paga pagamento", "deve", nullptr, {}, false, 0, 0, "paga pagamento", -1},
        {"one replaced, the next selected", "um, um, um", "um", "dois", {}, false, 0, 1, "dois, um, um", 6},
        {"every one replaced", "um, um, um", "um", "um um", {}, true, 0, 3, "um um, um um, um um", -1},
        {"none to replace", "um, um", "tres", "quatro", {}, true, 0, 0, "um, um", -1},
    };
    for (const TCaso& c : casos) {
        QTextEdit editor;
        editor.setPlainText(QString::fromUtf8(c.texto));
        QTextCursor k(editor.document());
        k.setPosition(c.cursor);
        editor.setTextCursor(k);
        const int n =
            c.troca ? ReplaceInEditor(editor, QString::fromUtf8(c.busca), QString::fromUtf8(c.troca), c.opcoes, c.todas)
                    : (FindInEditor(editor, QString::fromUtf8(c.busca), c.opcoes) ? 1 : 0);
        EXPECT_EQ(n, c.esperado) << c.diz;
        EXPECT_EQ(editor.toPlainText().toStdString(), c.fica) << c.diz;
        if (c.inicioSelecao >= 0) {
            EXPECT_TRUE(editor.textCursor().hasSelection()) << c.diz;
            EXPECT_EQ(editor.textCursor().selectionStart(), c.inicioSelecao) << c.diz;
        }
    }
}

} // namespace
