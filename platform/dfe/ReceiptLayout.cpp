/*
 * Collects a receipt as a list of items and then plays that list either to a POS printer or into a
 * PDF it writes itself, object by object. Text is wrapped when it is added, against the column
 * count given at construction, while the two-sided lines, separators and QR codes are stored as
 * they come and take their shape on output. Both outputs are const and leave the items in place,
 * so one layout can be printed and saved. The PDF is built in two passes over the items: the first
 * adds up the page height, the second draws from the top down.
 */
#include "platform/dfe/ReceiptLayout.h"

#include "platform/devices/PosPrinter.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/ReceiptKinds.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <qrencode.h>

void TReceiptLayout::Linha(const std::string& pTexto, TAlinhamento pAlinhamento, bool pNegrito, bool pExpandido) {
    // A text longer than the paper goes on as many lines as it needs, broken at a blank where there is one.
    const size_t colunas = static_cast<size_t>(pExpandido ? FColunas / 2 : FColunas);
    // Counted in code points, since an accented letter is several bytes in UTF-8 but takes one
    // column.
    std::u32string resto = Utf8ToCodePoints(pTexto);
    while (resto.size() > colunas) {
        // The search starts at index colunas itself: with 48 columns a blank at index 48 still
        // leaves a full line of 48 characters before it. A blank at index 0 does not count, as
        // breaking there would give an empty line.
        size_t corte = resto.rfind(U' ', colunas);
        const bool espaco = corte != std::u32string::npos && corte > 0;
        if (!espaco)
            corte = colunas;
        FItens.push_back(
            {TTipo::Texto, CodePointsToUtf8(resto.substr(0, corte)), {}, pAlinhamento, pNegrito, pExpandido});
        // The blank at the break is dropped, so the next line does not start with it; a cut inside
        // a word drops nothing.
        resto.erase(0, espaco ? corte + 1 : corte);
    }
    // The remainder is added even when empty, so an empty text makes one blank line.
    FItens.push_back({TTipo::Texto, CodePointsToUtf8(resto), {}, pAlinhamento, pNegrito, pExpandido});
}

void TReceiptLayout::LinhaDupla(const std::string& pEsquerda, const std::string& pDireita, bool pNegrito) {
    FItens.push_back({TTipo::Dupla, pEsquerda, pDireita, TAlinhamento::Esquerda, pNegrito, false});
}

void TReceiptLayout::Separador() {
    FItens.push_back({TTipo::Separador, {}, {}, TAlinhamento::Esquerda, false, false});
}

void TReceiptLayout::Chave(const std::string& pChave) {
    Linha(ChaveEmGrupos(pChave.substr(0, 24)), TAlinhamento::Centro);
    // A 44-digit key gives 24 digits (29 columns with blanks) and 20 digits (24 columns). The test
    // also keeps substr from throwing on a key shorter than 24.
    if (pChave.size() > 24)
        Linha(ChaveEmGrupos(pChave.substr(24)), TAlinhamento::Centro);
}

void TReceiptLayout::QRCode(const std::string& pDados) {
    FItens.push_back({TTipo::QRCode, pDados, {}, TAlinhamento::Centro, false, false});
}

void TReceiptLayout::Imprime(TACBrPosPrinter& pImpressora) const {
    // What a failed send left behind is not printed again in front of this receipt.
    pImpressora.LimpaBuffer();
    // The texts were wrapped for FColunas, so the printer has to work with the same width.
    pImpressora.Colunas = FColunas;
    pImpressora.Inicializa();
    for (const TItem& i : FItens) {
        switch (i.Tipo) {
        case TTipo::Texto:
            // The cast needs the enumerators of both alignment types to have the same values in
            // the same order.
            pImpressora.Linha(i.Texto, static_cast<TACBrPosAlinhamento>(i.Alinhamento), i.Negrito, i.Expandido);
            break;
        case TTipo::Dupla:
            pImpressora.LinhaDupla(i.Texto, i.Direita, i.Negrito);
            break;
        case TTipo::Separador:
            pImpressora.Separador();
            break;
        case TTipo::QRCode:
            pImpressora.QRCode(i.Texto);
            break;
        }
    }
    pImpressora.Corta();
    pImpressora.Enviar();
}

namespace {

// A text of a PDF string in WinAnsi bytes.
std::string TextoPDF(const std::string& pUtf8) {
    std::string s;
    // Converted before escaping, because the font's WinAnsiEncoding reads one byte a character.
    // Parentheses delimit a PDF string and the backslash starts an escape, so these three get a
    // backslash in front.
    for (char c : Utf8ToWin1252(pUtf8)) {
        if (c == '(' || c == ')' || c == '\\')
            s += '\\';
        s += c;
    }
    return s;
}

std::string Numero(double v) {
    char b[32];
    // Fixed notation, because PDF numbers may not carry an exponent.
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

} // namespace

void TReceiptLayout::GravaPDF(const std::string& pArquivo, double pLarguraMm) const {
    // Millimetres to points, 72 to the inch: 80 mm are about 226.77 points.
    const double largura = pLarguraMm * 72.0 / 25.4;
    const double margem = 6;
    // The size at which FColunas characters just fill the width between the margins: 80 mm and 48
    // columns give 214.77 / 28.8, about 7.46 points.
    const double fonte = (largura - 2 * margem) / (FColunas * 0.6); // Courier: 0.6 em a character
    const double entrelinha = fonte * 1.25;
    const double modulo = 1.5;

    struct TQR {
        std::unique_ptr<QRcode, void (*)(QRcode*)> Codigo{nullptr, QRcode_free};
    };
    std::vector<TQR> qrs;
    // The page is as long as the receipt, so its height must be known before drawing. Each height
    // added here has to match what the second pass takes from y, or the text leaves the page or a
    // gap remains.
    double altura = 2 * margem;
    for (const TItem& i : FItens) {
        if (i.Tipo == TTipo::QRCode) {
            TQR q;
            // Version 0 lets the library pick the smallest symbol that holds the data; it returns
            // null when it fails.
            q.Codigo.reset(QRcode_encodeString8bit(i.Texto.c_str(), 0, QR_ECLEVEL_M));
            if (!q.Codigo)
                throw EDFeError("Não foi possível gerar o QR Code do documento.");
            // Four modules of blank margin above and four below the symbol.
            altura += (q.Codigo->width + 8) * modulo;
            qrs.push_back(std::move(q));
        } else {
            altura += i.Expandido ? 2 * entrelinha : entrelinha;
        }
    }

    std::string conteudo;
    // PDF coordinates grow upwards from the bottom edge, so drawing starts at the top and y goes
    // down.
    double y = altura - margem;
    size_t proximoQR = 0;
    for (const TItem& i : FItens) {
        if (i.Tipo == TTipo::QRCode) {
            // The codes were stored in item order, so a running index finds the one of this item.
            const QRcode& q = *qrs[proximoQR++].Codigo;
            const double lado = q.width * modulo;
            const double x0 = (largura - lado) / 2;
            y -= 4 * modulo;
            for (int r = 0; r < q.width; ++r)
                for (int c = 0; c < q.width; ++c)
                    if (q.data[r * q.width + c] & 1)
                        conteudo += Numero(x0 + c * modulo) + " " + Numero(y - (r + 1) * modulo) + " " +
                                    Numero(modulo) + " " + Numero(modulo) + " re\n";
            conteudo += "f\n";
            y -= lado + 4 * modulo;
            continue;
        }
        const double tamanho = i.Expandido ? 2 * fonte : fonte;
        const int colunas = i.Expandido ? FColunas / 2 : FColunas;
        std::string texto;
        if (i.Tipo == TTipo::Separador) {
            texto = std::string(static_cast<size_t>(colunas), '-');
        } else if (i.Tipo == TTipo::Dupla) {
            const int dir = static_cast<int>(Utf8ToCodePoints(i.Direita).size());
            std::u32string esq = Utf8ToCodePoints(i.Texto);
            // One column stays blank between the two texts. When they do not fit, the left one is
            // cut and the right one, usually an amount, stays whole: with 48 columns and "12,50"
            // the left text gets at most 42.
            const int espaco = colunas - dir - 1;
            if (static_cast<int>(esq.size()) > espaco)
                esq.resize(espaco > 0 ? static_cast<size_t>(espaco) : 0);
            texto = CodePointsToUtf8(esq) + std::string(static_cast<size_t>(colunas - int(esq.size()) - dir), ' ') +
                    i.Direita;
        } else {
            texto = i.Texto;
        }
        const double comprimento = static_cast<double>(Utf8ToCodePoints(texto).size()) * 0.6 * tamanho;
        double x = margem;
        if (i.Alinhamento == TAlinhamento::Centro)
            x = (largura - comprimento) / 2;
        else if (i.Alinhamento == TAlinhamento::Direita)
            x = largura - margem - comprimento;
        // Moved down before writing, since Td sets the baseline and the line's space lies above
        // it.
        y -= i.Expandido ? 2 * entrelinha : entrelinha;
        conteudo += "BT /" + std::string(i.Negrito ? "F2 " : "F1 ") + Numero(tamanho) + " Tf " + Numero(x) + " " +
                    Numero(y + (entrelinha - fonte) / 2) + " Td (" + TextoPDF(texto) + ") Tj ET\n";
    }

    // The position in this list fixes the object number (index 0 is object 1), and the references
    // such as "6 0 R" are written by hand, so a new or moved entry means renumbering them.
    std::vector<std::string> objetos = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Numero(largura) + " " + Numero(altura) +
            "] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> posicoes;
    for (size_t n = 0; n < objetos.size(); ++n) {
        // The byte offset where the object starts, needed for its xref entry.
        posicoes.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objetos[n] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t p : posicoes) {
        char b[24];
        // An xref entry must be exactly 20 bytes, which is why a blank stands before the line
        // feed.
        std::snprintf(b, sizeof b, "%010zu 00000 n \n", p);
        pdf += b;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    // Binary mode keeps each "\n" a single byte; a translated line end would shift the offsets of
    // the xref table.
    std::ofstream f(pArquivo, std::ios::binary | std::ios::trunc);
    f << pdf;
    f.close();
    // Tested after close, so a failure to open, write or flush ends here alike.
    if (!f)
        throw EDFeError("Não foi possível gravar o arquivo " + pArquivo);
}
