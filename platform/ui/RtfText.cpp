#include "platform/ui/RtfText.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cctype>
#include <cstdlib>
#include <map>

namespace {

// Groups whose text is not part of the document's body.
constexpr std::string_view kHidden[] = {"fonttbl",      "colortbl",
                                        "stylesheet",   "info",
                                        "pict",         "object",
                                        "header",       "footer",
                                        "headerl",      "headerr",
                                        "footerl",      "footerr",
                                        "themedata",    "colorschememapping",
                                        "latentstyles", "datastore",
                                        "listtable",    "listoverridetable",
                                        "rsidtbl",      "generator",
                                        "xmlnstbl",     "pgdsctbl",
                                        "filetbl",      "revtbl",
                                        "nonshppict"};

// The match is exact and respects case, as control words do.
bool IsHidden(std::string_view word) {
    for (auto h : kHidden)
        if (h == word)
            return true;
    return false;
}

// State of one open group in RtfToLines.
struct TState {
    bool hidden = false;
    int uc = 1; // characters that stand in for a \u character
};

// One piece of rich text, as both readers take it.
struct TRtfToken {
    enum TKind { Open, Close, Char, Hex, Symbol, Word } Kind = Char;
    // Char: a plain or escaped character; Hex: the byte of \'hh; Symbol: the character after the backslash
    char Ch = 0;
    bool Valid = true;   // Hex: false when fewer than two digits were left
    std::string Control; // Word: the control word
    // Tells "\b" from "\b0": in both Param is 0, but they mean on and off.
    bool HasParam = false;
    long Param = 0;
};

// Splits rich text into group marks, characters and control words; the source's line breaks are no text.
class TRtfLexer {
public:
    // Keeps a view and no copy; the text must outlive the lexer.
    explicit TRtfLexer(std::string_view rtf) : rtf_(rtf) {}
    // The next piece; false at the end (a lone backslash ends the text).
    bool Next(TRtfToken& t);

private:
    std::string_view rtf_;
    size_t i_ = 0;
};

// Sets Kind and the fields that belong to it. The others may still hold values of an earlier
// token, so read Control and Param for Word tokens only.
bool TRtfLexer::Next(TRtfToken& t) {
    t.Valid = true;
    const size_t n = rtf_.size();
    // The writers break lines freely for this reason; a paragraph end has to be a control word.
    while (i_ < n && (rtf_[i_] == '\r' || rtf_[i_] == '\n'))
        ++i_;
    if (i_ >= n)
        return false;
    const char c = rtf_[i_++];
    if (c == '{' || c == '}') {
        t.Kind = c == '{' ? TRtfToken::Open : TRtfToken::Close;
        return true;
    }
    if (c != '\\') {
        t.Kind = TRtfToken::Char;
        t.Ch = c;
        return true;
    }
    if (i_ >= n)
        return false;
    const char d = rtf_[i_];
    if (d == '\\' || d == '{' || d == '}') {
        ++i_;
        t.Kind = TRtfToken::Char;
        t.Ch = d;
        return true;
    }
    if (d == '\'') {
        // "\'e9" gives the byte 0xE9. The start i_ + 1 is at most n, so substr does not throw; at
        // the end of the text it returns fewer than two characters.
        const std::string hex(rtf_.substr(i_ + 1, 2));
        // This may go past the end, which is why the end tests use >= and not ==.
        i_ += 3;
        t.Kind = TRtfToken::Hex;
        t.Valid = hex.size() == 2;
        t.Ch = t.Valid ? static_cast<char>(std::strtol(hex.c_str(), nullptr, 16)) : 0;
        return true;
    }
    if (!std::isalpha(static_cast<unsigned char>(d))) {
        ++i_;
        t.Kind = TRtfToken::Symbol;
        t.Ch = d;
        return true;
    }
    const size_t start = i_;
    while (i_ < n && std::isalpha(static_cast<unsigned char>(rtf_[i_])))
        ++i_;
    t.Kind = TRtfToken::Word;
    t.Control.assign(rtf_.substr(start, i_ - start));
    t.HasParam = false;
    t.Param = 0;
    const size_t ps = i_;
    // "\li720" gives the word "li" with 720, and "\fi-360" gives "fi" with -360.
    if (i_ < n && (rtf_[i_] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[i_])))) {
        ++i_;
        while (i_ < n && std::isdigit(static_cast<unsigned char>(rtf_[i_])))
            ++i_;
        t.Param = std::strtol(std::string(rtf_.substr(ps, i_ - ps)).c_str(), nullptr, 10);
        t.HasParam = true;
    }
    // Just one space is taken. A second one is text: "\b  x" leaves " x".
    if (i_ < n && rtf_[i_] == ' ')
        ++i_; // the delimiter belongs to the word
    return true;
}

} // namespace

std::vector<std::string> RtfToLines(std::string_view rtf) {
    std::vector<std::string> lines;
    // Plain text is split at line feeds and loses its carriage returns: "a\r\nb\r\n" gives "a" and
    // "b", with no empty line after the last break.
    if (!StartsStr("{\\rtf", rtf)) {
        std::string cur;
        for (char c : rtf) {
            if (c == '\r')
                continue;
            if (c == '\n') {
                lines.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty())
            lines.push_back(cur);
        return lines;
    }
    // The bottom state stands for the text outside all groups and is never popped, so back() is
    // valid even with too many closing braces.
    std::vector<TState> stack{TState{}};
    std::string line;  // UTF-8
    std::string bytes; // pending 8-bit characters
    // Tells whether characters came since the last line end. A closing "\par" resets it, so no
    // empty line is added for it at the end.
    bool any = false;
    auto flush = [&] {
        if (!bytes.empty()) {
            line += Win1252ToUtf8(bytes);
            bytes.clear();
        }
    };
    auto endLine = [&] {
        flush();
        lines.push_back(line);
        line.clear();
        any = false;
    };
    int skip = 0; // characters still to skip after \uN
    long highSurrogate = 0;
    TRtfLexer lexer(rtf);
    TRtfToken t;
    while (lexer.Next(t)) {
        // The reference is valid only until the stack changes; Open and Close therefore go
        // straight on to the next token.
        TState& st = stack.back();
        switch (t.Kind) {
        case TRtfToken::Open:
            stack.push_back(st);
            continue;
        case TRtfToken::Close:
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        case TRtfToken::Char:
        case TRtfToken::Hex:
            if (skip > 0) {
                --skip;
            } else if (!st.hidden && t.Valid) {
                bytes += t.Ch;
                any = true;
            }
            continue;
        case TRtfToken::Symbol:
            // "\*" hides the rest of its group, including the groups nested in it, which copy the
            // flag.
            if (t.Ch == '*')
                st.hidden = true; // an ignorable destination
            else if (t.Ch == '~' && !st.hidden)
                bytes += '\xA0';
            continue;
        case TRtfToken::Word:
            break;
        }
        const std::string& word = t.Control;
        const bool hasParam = t.HasParam;
        const long param = t.Param;
        if (IsHidden(word)) {
            st.hidden = true;
            continue;
        }
        if (st.hidden)
            continue;
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            endLine();
        } else if (word == "tab") {
            bytes += '\t';
            any = true;
        } else if (word == "uc" && hasParam) {
            st.uc = static_cast<int>(param);
        } else if (word == "u" && hasParam) {
            flush();
            // The parameter is a signed 16-bit number, so codes above 32767 come as negatives:
            // -10179 is 0xD83D.
            long cp = param < 0 ? param + 65536 : param;
            if (cp >= 0xDC00 && cp <= 0xDFFF && highSurrogate != 0) {
                // Joins the two halves of a character above 0xFFFF: 0xD83D and 0xDE00 give 0x10000
                // + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(line, static_cast<char32_t>(0x10000 + ((highSurrogate - 0xD800) << 10) + (cp - 0xDC00)));
                highSurrogate = 0;
            } else if (cp >= 0xD800 && cp <= 0xDBFF) {
                highSurrogate = cp; // the low half follows in the next \u
            } else {
                AppendUtf8(line, static_cast<char32_t>(cp));
            }
            any = true;
            skip = st.uc;
        } else if (word == "emdash") {
            flush();
            line += "\u2014";
        } else if (word == "endash") {
            flush();
            line += "\u2013";
        } else if (word == "bullet") {
            flush();
            line += "\u2022";
        } else if (word == "lquote" || word == "rquote") {
            bytes += '\'';
        } else if (word == "ldblquote" || word == "rdblquote") {
            bytes += '"';
        }
    }
    flush();
    // The text behind the last paragraph mark is a line of its own when there is any.
    if (any || !line.empty())
        lines.push_back(line);
    return lines;
}

namespace {

// One UTF-8 text escaped into rtf.
void AppendRtfText(std::string& rtf, std::string_view text) {
    auto unicode = [&rtf](long cp) { rtf += "\\u" + std::to_string(cp > 32767 ? cp - 65536 : cp) + "?"; };
    for (char32_t cp : Utf8ToCodePoints(text)) {
        if (cp == U'\\' || cp == U'{' || cp == U'}') {
            rtf += '\\';
            rtf += static_cast<char>(cp);
        } else if (cp == U'\t') {
            // The space ends the control word; without it a letter that follows would become part
            // of the word.
            rtf += "\\tab ";
        } else if (cp == U'\r' || cp == U'\n') {
            // A raw line break is no text in RTF, so paragraph ends have to be written by the
            // caller.
            continue;
        } else if (cp == 0x2028) {
            // U+2028 is the line break inside a paragraph, which RtfToDocument makes of "\line".
            rtf += "\\line ";
        } else if (cp < 0x80) {
            rtf += static_cast<char>(cp);
        } else {
            std::string one;
            AppendUtf8(one, cp);
            const std::string cp1252 = Utf8ToWin1252(one);
            // "?" is taken as the sign that Windows-1252 lacks the character. A real question mark
            // is below 0x80 and was written above. For example U+00E9 becomes "\'e9".
            if (cp < 0x10000 && cp1252 != "?") {
                static constexpr char kHex[] = "0123456789abcdef";
                const auto b = static_cast<unsigned char>(cp1252[0]);
                rtf += "\\'";
                rtf += kHex[b >> 4];
                rtf += kHex[b & 15];
            } else if (cp < 0x10000) {
                unicode(static_cast<long>(cp));
            } else {
                unicode(0xD800 + ((static_cast<long>(cp) - 0x10000) >> 10));
                unicode(0xDC00 + ((static_cast<long>(cp) - 0x10000) & 0x3FF));
            }
        }
    }
}

} // namespace

std::string LinesToRtf(const std::vector<std::string>& lines) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1 ";
    for (size_t l = 0; l < lines.size(); ++l) {
        // The mark stands between lines and not after the last one, so RtfToLines does not see an
        // additional paragraph.
        if (l > 0)
            rtf += "\\par\n";
        AppendRtfText(rtf, lines[l]);
    }
    rtf += "}";
    return rtf;
}

namespace {

// Character properties of a group.
struct TFormato {
    bool hidden = false, bold = false, italic = false, underline = false;
    // -1 means that no font was chosen and 0 that no size was; the document's defaults then apply.
    // Sizes are half points, so 24 is 12 points.
    int font = -1, halfPoints = 0, uc = 1;
    // Set inside the font table, where characters make up font names and not body text.
    bool fontTable = false;
    bool picture = false; // the group's text is the hex data of a picture
};

// A picture group being read: its data and the sizes it declares.
struct TFigura {
    std::string hex;
    bool png = false, jpeg = false;
    long width = 0, height = 0, widthGoal = 0, heightGoal = 0; // pixels and twips
};

// Document units are screen pixels at 96 per inch; rich text measures in twips (1440 per inch).
constexpr double kTwipsPorPixel = 15.0;

double PixelsDe(long twips) {
    return twips / kTwipsPorPixel;
}
long TwipsDe(double pixels) {
    // The cast cuts towards zero, so half a unit is added away from zero first: -24 pixels give
    // -360.5 and then -360.
    return static_cast<long>(pixels * kTwipsPorPixel + (pixels < 0 ? -0.5 : 0.5));
}

// The picture decoded and placed at the cursor as an image of the document; a kind Qt cannot read is dropped.
void InsereFigura(const TFigura& fig, QTextDocument& document, QTextCursor& cursor, int& numero) {
    if (!fig.png && !fig.jpeg)
        return;
    const QByteArray dados = QByteArray::fromHex(QByteArray::fromStdString(fig.hex));
    QImage imagem;
    // A picture that cannot be decoded leaves no trace: no resource, no number used and no
    // character in the text.
    if (!imagem.loadFromData(dados, fig.png ? "PNG" : "JPEG"))
        return;
    const QString nome = QStringLiteral("rtfpict%1").arg(++numero);
    document.addResource(QTextDocument::ImageResource, QUrl(nome), imagem);
    QTextImageFormat f;
    f.setName(nome);
    // The declared goal size wins over the pixels of the image: 1440 twips make it 96 pixels wide,
    // whatever its resolution. Without a goal the image keeps its own size.
    f.setWidth(fig.widthGoal > 0 ? PixelsDe(fig.widthGoal) : imagem.width());
    f.setHeight(fig.heightGoal > 0 ? PixelsDe(fig.heightGoal) : imagem.height());
    cursor.insertImage(f);
}

QTextCharFormat Formato(const TFormato& f, const std::map<int, std::string>& fonts) {
    QTextCharFormat c;
    c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.italic);
    c.setFontUnderline(f.underline);
    // A number that the font table did not define leaves the family unset.
    if (auto it = fonts.find(f.font); it != fonts.end() && !it->second.empty())
        c.setFontFamilies({QString::fromStdString(it->second)});
    if (f.halfPoints > 0)
        c.setFontPointSize(f.halfPoints / 2.0);
    return c;
}

} // namespace

void RtfToDocument(std::string_view rtf, QTextDocument& document) {
    document.clear();
    QTextCursor cursor(&document);
    if (!StartsStr("{\\rtf", rtf)) {
        const std::vector<std::string> lines = RtfToLines(rtf);
        for (size_t l = 0; l < lines.size(); ++l) {
            if (l > 0)
                cursor.insertBlock();
            cursor.insertText(QString::fromStdString(lines[l]));
        }
        return;
    }
    std::vector<TFormato> stack{TFormato{}};
    std::map<int, std::string> fonts;
    int fontNumber = -1;
    std::string fontName;
    std::string bytes, text; // pending 8-bit characters and UTF-8 text of the current format
    // Stays on from one paragraph to the next until "\pard" turns it off.
    bool bullet = false;
    // The list that the current run of bullets belongs to; null when the paragraph before had no
    // bullet, so that the next bullet opens a new list.
    QTextList* list = nullptr;
    QTextBlockFormat para; // the paragraph properties in force: alignment, indents, tab stops
    TFigura figura;
    int figuras = 0;
    int skip = 0;
    // Inserts the waiting text with the format on top of the stack. It must therefore run before
    // that format changes and before a group is opened or closed.
    const auto flush = [&] {
        if (!bytes.empty()) {
            text += Win1252ToUtf8(bytes);
            bytes.clear();
        }
        if (!text.empty()) {
            cursor.insertText(QString::fromStdString(text), Formato(stack.back(), fonts));
            text.clear();
        }
    };
    const auto endParagraph = [&] {
        flush();
        // The properties are applied when the paragraph ends, because they may arrive at any point
        // in it. para itself is kept, as RTF carries it on to the following paragraphs until
        // "\pard".
        QTextBlockFormat bf = para;
        if (bullet) {
            // a list indents its paragraphs itself
            bf.clearProperty(QTextFormat::BlockLeftMargin);
            bf.clearProperty(QTextFormat::TextIndent);
        }
        cursor.setBlockFormat(bf);
        if (bullet) {
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
    };
    // Sends a character where the current group wants it: fallback characters are dropped first,
    // then come picture data, font names and body text. Characters of other hidden groups are
    // lost.
    const auto addChar = [&](char c) {
        if (skip > 0) {
            --skip;
            return;
        }
        TFormato& st = stack.back();
        if (st.picture) {
            // Spaces between the digits are dropped here, so that hex holds nothing but digits.
            if (std::isxdigit(static_cast<unsigned char>(c)))
                figura.hex += c;
        } else if (st.fontTable) {
            if (c == ';') {
                // The semicolon ends an entry: "{\f1\fnil Arial;}" stores "Arial" under 1, the
                // number taken from the last \f in the table.
                fonts[fontNumber] = Trim(Win1252ToUtf8(fontName));
                fontName.clear();
            } else {
                fontName += c;
            }
        } else if (!st.hidden) {
            bytes += c;
        }
    };
    TRtfLexer lexer(rtf);
    TRtfToken t;
    while (lexer.Next(t)) {
        switch (t.Kind) {
        case TRtfToken::Open:
            flush();
            stack.push_back(stack.back());
            continue;
        case TRtfToken::Close:
            flush();
            if (stack.size() > 1) {
                // Groups nested in a picture copy its flag, so the picture is complete only when
                // the enclosing group is not part of it. The test needs both states and must come
                // before the pop.
                const bool fimFigura = stack.back().picture && !stack[stack.size() - 2].picture;
                stack.pop_back();
                if (fimFigura)
                    InsereFigura(figura, document, cursor, figuras);
            }
            continue;
        case TRtfToken::Char:
        case TRtfToken::Hex:
            if (t.Valid)
                addChar(t.Ch);
            continue;
        case TRtfToken::Symbol:
            if (t.Ch == '*') {
                // an ignorable group inside a picture (its unique id) is no part of the picture's data
                stack.back().hidden = true;
                stack.back().picture = false;
            } else if (t.Ch == '~') {
                addChar('\xA0');
            }
            continue;
        case TRtfToken::Word:
            break;
        }
        const std::string& word = t.Control;
        const bool hasParam = t.HasParam;
        const long param = t.Param;
        TFormato& st = stack.back();
        // a bullet marks its paragraph even from the ignorable groups that describe it
        if (word == "pnlvlblt") {
            bullet = true;
            continue;
        }
        if (word == "fonttbl") {
            st.fontTable = true;
            continue;
        }
        if (st.fontTable) {
            if (word == "f" && hasParam)
                fontNumber = static_cast<int>(param);
            continue;
        }
        // the picture of "\*\shppict" is the one to show; "\nonshppict" holds a copy for older readers
        if (word == "shppict") {
            // The "\*" before this word has just hidden the group. It takes the visibility of the
            // enclosing group instead, so a picture inside a hidden group stays hidden.
            st.hidden = stack.size() > 1 && stack[stack.size() - 2].hidden;
            continue;
        }
        // Tested before IsHidden, which also lists "pict": a visible picture is collected here,
        // while one in a hidden group falls through and is ignored.
        if (word == "pict" && !st.hidden) {
            st.picture = st.hidden = true;
            // Starts from an empty record, so that data and sizes of the picture before do not
            // remain.
            figura = TFigura{};
            continue;
        }
        if (st.picture) {
            if (word == "pngblip")
                figura.png = true;
            else if (word == "jpegblip")
                figura.jpeg = true;
            else if (word == "picw")
                figura.width = param;
            else if (word == "pich")
                figura.height = param;
            else if (word == "picwgoal")
                figura.widthGoal = param;
            else if (word == "pichgoal")
                figura.heightGoal = param;
            continue;
        }
        // "pntext" holds the bullet written out as text; showing it would double the mark that the
        // list draws.
        if (word == "pntext" || IsHidden(word)) {
            st.hidden = true;
            continue;
        }
        if (st.hidden)
            continue;
        // "\b" and "\b1" switch on, "\b0" switches off.
        const bool on = !hasParam || param != 0;
        if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
            para.setAlignment(word == "qc"   ? Qt::AlignHCenter
                              : word == "qr" ? Qt::AlignRight
                              : word == "qj" ? Qt::AlignJustify
                                             : Qt::AlignLeft);
            continue;
        }
        if ((word == "li" || word == "ri" || word == "fi") && hasParam) {
            if (word == "li")
                para.setLeftMargin(PixelsDe(param));
            else if (word == "ri")
                para.setRightMargin(PixelsDe(param));
            else
                para.setTextIndent(PixelsDe(param));
            continue;
        }
        if (word == "tx" && hasParam) {
            // Stops add up: "\tx720\tx1440" gives stops at 48 and 96 pixels, and "\pard" clears
            // them.
            QList<QTextOption::Tab> paradas = para.tabPositions();
            paradas.append(QTextOption::Tab(PixelsDe(param), QTextOption::LeftTab));
            para.setTabPositions(paradas);
            continue;
        }
        if (word == "par" || word == "sect" || word == "page") {
            endParagraph();
            // The new block starts without paragraph properties, so those of the last block do not
            // leak into it; endParagraph gives it its own.
            cursor.insertBlock(QTextBlockFormat(), Formato(stack.back(), fonts));
            continue;
        }
        if (word == "pard") {
            // Only paragraph properties are reset; bold, font and size live on the stack and stay.
            bullet = false;
            para = QTextBlockFormat();
            continue;
        }
        if (word == "line") {
            flush();
            text += "\u2028"; // a line break inside the paragraph
            continue;
        }
        if (word == "tab") {
            addChar('\t');
            continue;
        }
        if (word == "u" && hasParam) {
            flush();
            const long cp = param < 0 ? param + 65536 : param;
            std::string one;
            AppendUtf8(one, static_cast<char32_t>(cp));
            text += one;
            skip = st.uc;
            continue;
        }
        if (word == "uc" && hasParam) {
            st.uc = static_cast<int>(param);
            continue;
        }
        if (word == "bullet" || word == "emdash" || word == "endash") {
            flush();
            text += word == "bullet" ? "\u2022" : word == "emdash" ? "\u2014" : "\u2013";
            continue;
        }
        if (word == "lquote" || word == "rquote") {
            addChar('\'');
            continue;
        }
        if (word == "ldblquote" || word == "rdblquote") {
            addChar('"');
            continue;
        }
        // the format changes: the text so far keeps the old one
        if (word == "b" || word == "i" || word == "ul" || word == "ulnone" || word == "f" || word == "fs" ||
            word == "plain") {
            flush();
            TFormato& f = stack.back();
            if (word == "b")
                f.bold = on;
            else if (word == "i")
                f.italic = on;
            else if (word == "ul")
                f.underline = on;
            else if (word == "ulnone")
                f.underline = false;
            else if (word == "f" && hasParam)
                f.font = static_cast<int>(param);
            else if (word == "fs" && hasParam)
                f.halfPoints = static_cast<int>(param);
            else if (word == "plain") {
                f.bold = f.italic = f.underline = false;
                f.halfPoints = 0;
            }
        }
    }
    // The last paragraph may have no "\par" behind it and would otherwise lose its alignment,
    // indents and bullet.
    endParagraph();
    // a closing "\par" leaves an empty last paragraph, as RtfToLines leaves no line for it
    if (document.blockCount() > 1 && document.lastBlock().text().isEmpty()) {
        QTextCursor fim(document.lastBlock());
        // The last block is empty, so one step back selects just the separator before it, and
        // removing that joins the two blocks.
        fim.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        fim.removeSelectedText();
    }
}

namespace {

// The paragraph properties of a block that differ from a plain left-aligned paragraph; a list keeps its own indents.
std::string ParagrafoRtf(const QTextBlockFormat& f, bool lista) {
    std::string rtf;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // Left alignment writes nothing, as "\pard" already sets it.
    if (a & Qt::AlignHCenter)
        rtf += "\\qc";
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        rtf += "\\qr";
    else if (a & Qt::AlignJustify)
        rtf += "\\qj";
    // For a list DocumentToRtf writes fixed indents itself, and RtfToDocument drops them again in
    // favour of the list's own. The right margin and the tab stops are written for both kinds.
    if (!lista) {
        if (f.leftMargin() != 0)
            rtf += "\\li" + std::to_string(TwipsDe(f.leftMargin()));
        if (f.textIndent() != 0)
            rtf += "\\fi" + std::to_string(TwipsDe(f.textIndent()));
    }
    if (f.rightMargin() != 0)
        rtf += "\\ri" + std::to_string(TwipsDe(f.rightMargin()));
    for (const QTextOption::Tab& t : f.tabPositions())
        rtf += "\\tx" + std::to_string(TwipsDe(t.position));
    return rtf;
}

// An image of the document as a PNG picture group; an image the document cannot give is left out.
std::string FiguraRtf(const QTextDocument& document, const QTextImageFormat& f) {
    const QVariant recurso = document.resource(QTextDocument::ImageResource, QUrl(f.name()));
    const QImage imagem = recurso.value<QImage>();
    if (imagem.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    // A format without a size falls back to the pixels of the image. The result goes out as goal
    // sizes in twips, 96 pixels as 1440, while \picw and \pich carry the real pixel counts.
    const double largura = f.width() > 0 ? f.width() : imagem.width();
    const double altura = f.height() > 0 ? f.height() : imagem.height();
    std::string rtf = "{\\pict\\pngblip\\picw" + std::to_string(imagem.width()) + "\\pich" +
                      std::to_string(imagem.height()) + "\\picwgoal" + std::to_string(TwipsDe(largura)) + "\\pichgoal" +
                      std::to_string(TwipsDe(altura)) + "\n";
    const std::string hex = png.toHex().toStdString();
    // Breaks the data into lines of 128 digits, which is 64 bytes each; the lexer skips the
    // breaks.
    for (size_t k = 0; k < hex.size(); k += 128)
        rtf += hex.substr(k, 128) + "\n";
    rtf += "}";
    return rtf;
}

} // namespace

std::string DocumentToRtf(const QTextDocument& document) {
    // An empty document is stored as an empty string, which RtfToDocument reads back as an empty
    // document.
    if (document.isEmpty())
        return {};
    std::vector<std::string> fonts;
    // Returns the index of the fragment's first font family, adding it when it is new, or -1 when
    // the format names none.
    const auto font = [&fonts](const QTextCharFormat& f) {
        const QStringList familias = f.fontFamilies().toStringList();
        const std::string nome = familias.isEmpty() ? std::string() : familias.front().toStdString();
        if (nome.empty())
            return -1;
        for (size_t k = 0; k < fonts.size(); ++k)
            if (fonts[k] == nome)
                return static_cast<int>(k);
        fonts.push_back(nome);
        return static_cast<int>(fonts.size() - 1);
    };
    std::string body;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (b != document.begin())
            body += "\\par\n";
        // Each paragraph starts from the defaults, so that it inherits nothing from the one
        // before.
        body += "\\pard";
        body += ParagrafoRtf(b.blockFormat(), b.textList() != nullptr);
        // The first group marks the paragraph as a bullet and is what RtfToDocument recognises;
        // the "\pntext" group gives the bullet as plain text to readers that do not know the
        // first.
        if (b.textList())
            body += "{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720 {\\pntext\\'b7\\tab}";
        else
            body += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                // Equal pictures side by side share one fragment, with one character for each of
                // them.
                for (int k = 0; k < frag.length(); ++k)
                    body += FiguraRtf(document, f.toImageFormat());
                continue;
            }
            // Each fragment is a group of its own, so its properties end at the brace and need no
            // switching off.
            body += "{\\plain";
            if (f.fontWeight() >= QFont::Bold)
                body += "\\b";
            if (f.fontItalic())
                body += "\\i";
            if (f.fontUnderline())
                body += "\\ul";
            // Numbers are shifted by one because \f0 is the default font of the table.
            if (const int k = font(f); k >= 0)
                body += "\\f" + std::to_string(k + 1);
            // Half points rounded to the nearest: 10.5 points become "\fs21".
            if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
                body += "\\fs" + std::to_string(static_cast<int>(f.fontPointSize() * 2 + 0.5));
            body += ' ';
            AppendRtfText(body, frag.text().toStdString());
            body += '}';
        }
    }
    // The font table stands before the body in the file but can be written only now, since the
    // fonts were gathered while the body was built.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Sans;}";
    for (size_t k = 0; k < fonts.size(); ++k) {
        rtf += "{\\f" + std::to_string(k + 1) + "\\fnil ";
        AppendRtfText(rtf, fonts[k]);
        rtf += ";}";
    }
    rtf += "}\n" + body + "}";
    return rtf;
}
