/*
 * Prints receipts through the ESC/POS classes and checks what reached the paper. A test points a
 * TImpressoraArquivo at a temporary file, lets the DANFE, SAT or layout class print, and reads the
 * bytes back. Decodifica then plays the printer of the given model and turns the stream into
 * lines, QR codes and cuts, which are compared with golden files shared by the models. One test
 * compares the raw bytes instead, because there the commands themselves matter, and the PDF output
 * is read back with external tools. The same model and code page must configure the printer and
 * decode its stream.
 */
#include "platform/devices/PosPrinter.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeDANFeESCPOS.h"
#include "platform/dfe/NFeNote.h"
#include "platform/dfe/ReceiptLayout.h"
#include "platform/dfe/SATExtratoESCPOS.h"
#include "platform/dfe/tests/DFeTestSupport.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <tuple>

namespace {

using M = TACBrPosPrinterModelo;

// What a printer makes of a stream: the lines of text as printed (commands stripped) and the QR codes' data.
// A command the model does not know fails the test.
struct TLeitura {
    std::vector<std::string> Linhas;
    // Data as sent to the printer, in order of appearance and not converted from the code page.
    std::vector<std::string> QRCodes;
    // Counted from ESC m on Bematech and Daruma, and from GS V on Epson.
    int Cortes = 0;
};

// Converts CP850 through iconv into a buffer with four bytes of room for each input byte, so the
// output cannot run out of space. iconv leaves in nout the room it did not use: the bytes 80 C7 90
// ("ÇÃÉ") get 16 bytes, use 6, leave 10, and the string is cut to 6.
std::string ParaUtf8(const std::string& bytes, TACBrPosPaginaCodigo pagina) {
    if (pagina == TACBrPosPaginaCodigo::pc1252)
        return Win1252ToUtf8(bytes);
    iconv_t cd = iconv_open("UTF-8", "CP850");
    std::string saida(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t nin = bytes.size(), nout = saida.size();
    char* out = saida.data();
    iconv(cd, &in, &nin, &out, &nout);
    iconv_close(cd);
    saida.resize(saida.size() - nout);
    return saida;
}

// Walks the stream once. A line feed closes the line, a control byte starts a command and anything
// from 0x20 up is text. Each command branch must move i by the exact length of its command, or the
// parameters would be read as text. Alignment and expanded mode stay in force across lines until
// another command changes them.
TLeitura Decodifica(const std::string& s, M modelo, TACBrPosPaginaCodigo pagina) {
    TLeitura l;
    std::string linha;
    int alinhamento = 0;
    bool expandido = false;
    int largos = 0; // characters printed expanded on the line, two columns each
    // A line placed on the paper as the alignment puts it (in columns of the normal font), without trailing
    // blanks.
    const auto fecha = [&] {
        std::string t = ParaUtf8(linha, pagina);
        // Counted in code points after the conversion, so an accented letter is one column. An
        // expanded character counts twice: "ÇÃÉ" expanded leaves 48 - 3 - 3 = 42 free columns, so
        // centring puts 21 blanks in front.
        const int livre = 48 - static_cast<int>(Utf8ToCodePoints(t).size()) - largos;
        // Alignment 1 is centred and any other non-zero value goes to the right. A line that fills
        // the 48 columns or passes them gets no padding.
        if (livre > 0 && alinhamento > 0)
            t = std::string(static_cast<size_t>(alinhamento == 1 ? livre / 2 : livre), ' ') + t;
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        l.Linhas.push_back(t);
        linha.clear();
        largos = 0;
    };
    // Reading past the end gives 0, so a branch can look at the parameters of a truncated command
    // without a bounds check.
    const auto u = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    // The length of an unknown command cannot be known, so the rest of the stream cannot be read
    // either. Returning s.size() ends the loop, and one bad command gives one failure instead of a
    // series.
    const auto falha = [&](size_t i) {
        ADD_FAILURE() << "comando desconhecido no byte " << i << ": " << std::hex << u(i) << " " << u(i + 1);
        return s.size();
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned c = u(i);
        if (c == '\n') {
            fecha();
            ++i;
        } else if (c == 0x1B) {
            const unsigned f = u(i + 1);
            if (f == '@' || (f == 'm' && modelo != M::ppEscPosEpson)) {
                // ESC @ and ESC m are both two bytes long and share the branch; the comparison
                // adds 1 for the cut and 0 for the reset.
                l.Cortes += f == 'm';
                i += 2;
            } else if ((f == 'a' && modelo != M::ppEscDaruma) || (f == 'j' && modelo == M::ppEscDaruma)) {
                alinhamento = static_cast<int>(u(i + 2));
                i += 3;
            } else if (f == 'W' && modelo == M::ppEscBematech) {
                expandido = u(i + 2) != 0;
                i += 3;
            } else if (f == 't' || (f == 'E' && modelo != M::ppEscDaruma) || (f == 'd' && modelo == M::ppEscBematech)) {
                // Code page, bold and Bematech's ESC d take one parameter and change neither the
                // text nor its columns. The page used for decoding is the argument pagina, not the
                // one ESC t names.
                i += 3;
            } else if (f == 0x81 && modelo == M::ppEscDaruma) {
                // The length is low byte first and counts two parameter bytes besides the data.
                // For "AB" it is 4: the data are the 2 bytes from i + 6, and the next command
                // starts at i + 8.
                const size_t t = u(i + 2) + 256 * u(i + 3);
                l.QRCodes.push_back(s.substr(i + 6, t - 2));
                i += 4 + t;
            } else {
                i = falha(i);
            }
        } else if (c == 0x1D) {
            const unsigned f = u(i + 1);
            if (f == '!' && modelo == M::ppEscPosEpson) {
                // Any non-zero size is taken as double width, which is what the column count
                // needs.
                expandido = u(i + 2) != 0;
                i += 3;
            } else if (f == 'V' && modelo == M::ppEscPosEpson) {
                ++l.Cortes;
                i += 3;
            } else if (f == '(' && u(i + 2) == 'k' && modelo == M::ppEscPosEpson) {
                // The QR code takes several GS ( k commands, and the length counts what follows
                // the two length bytes. Function P alone carries the data, after three bytes of
                // its own: for "AB" the length is 5, the data are 2 bytes from i + 8 and the
                // command ends at i + 10. The other functions are skipped by their length.
                const size_t t = u(i + 3) + 256 * u(i + 4);
                if (u(i + 6) == 'P')
                    l.QRCodes.push_back(s.substr(i + 8, t - 3));
                i += 5 + t;
            } else if (f == 'k' && u(i + 2) == 'Q' && modelo == M::ppEscBematech) {
                // Four parameters stand before the length, which here counts the data alone. For
                // "AB" it is 2 and the whole command takes 11 bytes.
                const size_t t = u(i + 7) + 256 * u(i + 8);
                l.QRCodes.push_back(s.substr(i + 9, t));
                i += 9 + t;
            } else {
                i = falha(i);
            }
        } else if ((c == 0x0E || c == 0x14) && modelo == M::ppEscDaruma) {
            expandido = c == 0x0E;
            ++i;
        } else if ((c == 0x11 || c == 0x13) && modelo == M::ppEscDaruma) {
            // Single-byte commands that leave the width as it is; 0x0E and 0x14 above are the ones
            // that switch it.
            ++i;
        } else if (c < 0x20) {
            // A control byte no branch claimed, such as a tab or a carriage return, fails the test
            // too.
            i = falha(i);
        } else {
            linha.push_back(static_cast<char>(c));
            // Both code pages have one byte per character, so counting bytes here counts
            // characters. The bool adds 1 while expanded is on.
            largos += expandido;
            ++i;
        }
    }
    // Text after the last line feed never gets into Linhas, so it is reported here instead of
    // being lost silently.
    EXPECT_TRUE(linha.empty()) << "texto sem fim de linha: " << linha;
    return l;
}

// A printer setup to run a test with. Pagina serves twice, to configure the printer and to decode
// its bytes, and LarguraModulo is the module width sent with the QR code.
struct TModelo {
    M Modelo;
    TACBrPosPaginaCodigo Pagina;
    int LarguraModulo;
};
// As the factory sets them up.
const TModelo Modelos[] = {
    {M::ppEscPosEpson, TACBrPosPaginaCodigo::pc850, 4},
    {M::ppEscBematech, TACBrPosPaginaCodigo::pc850, 4},
    {M::ppEscDaruma, TACBrPosPaginaCodigo::pc1252, 3},
};

// A printer that writes into a file of the test's own.
class TImpressoraArquivo {
public:
    // The file is created empty and its path becomes the device's port, so the print ends up
    // there. The five lines between receipts come out as empty lines at the end, which Texto drops
    // before a comparison.
    explicit TImpressoraArquivo(const TModelo& m) {
        Impressora.Modelo = m.Modelo;
        Impressora.PaginaDeCodigo = m.Pagina;
        Impressora.ConfigQRCode.LarguraModulo = m.LarguraModulo;
        Impressora.LinhasEntreCupons = 5;
        Arquivo = dfetest::WriteTemp("", ".prn");
        Impressora.Device().Porta = Arquivo;
    }
    ~TImpressoraArquivo() { std::filesystem::remove(Arquivo); }
    // Reads the whole file anew at each call, in binary so that the command bytes come back
    // unchanged.
    std::string Bytes() const {
        std::ifstream f(Arquivo, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    TACBrPosPrinter Impressora;
    std::string Arquivo;
};

// Splits at line feeds and keeps empty lines in the middle; the line feed that ends the file adds
// no extra line.
std::vector<std::string> Golden(const std::string& nome) {
    std::istringstream in(dfetest::ReadData("recibos/" + nome));
    std::vector<std::string> linhas;
    for (std::string l; std::getline(in, l);)
        linhas.push_back(l);
    return linhas;
}

// The text lines as a golden file holds them (trailing blanks kept, the feed before the cut dropped).
std::vector<std::string> Texto(const TLeitura& l) {
    std::vector<std::string> v = l.Linhas;
    while (!v.empty() && v.back().empty())
        v.pop_back();
    return v;
}

// The text between the first a and the next b after it: Entre("x[1]y", "[", "]") gives "1". The
// marker a must occur in s, since its position is used as found.
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
    const size_t i = s.find(a) + a.size();
    return s.substr(i, s.find(b, i) - i);
}

// Cuts the NFe element out of the authorised document, leaving behind the protocol that stands
// beside it, and switches the note to emission type 9. The 6 is the length of "</NFe>", so the
// closing tag stays in the cut.
std::string NFCeEmContingencia() {
    const std::string proc = dfetest::ReadData("nfce_autorizada.xml");
    const size_t a = proc.find("<NFe "), b = proc.find("</NFe>") + 6;
    auto nota = TNotaFiscal::FromText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + proc.substr(a, b - a));
    nota->SetTpEmis(9);
    return nota->XMLOriginal();
}

// Compares the lines with a golden file. With KORVEL_DUMP_RECIBOS set to an existing directory,
// the lines obtained are also written there under the golden's name, whether they matched or not,
// which gives new goldens after a wanted layout change. The models share a name, so the last one
// printed is what remains.
void EsperaLinhas(const std::vector<std::string>& obtido, const std::string& golden) {
    const std::vector<std::string> esperado = Golden(golden);
    EXPECT_EQ(obtido, esperado) << golden;
    if (std::getenv("KORVEL_DUMP_RECIBOS")) {
        std::ofstream f(std::string(std::getenv("KORVEL_DUMP_RECIBOS")) + "/" + golden);
        for (const std::string& l : obtido)
            f << l << '\n';
    }
}

// Prints three cases on three models against the same goldens, so the text must not depend on the
// model, only the commands may.
TEST(ReceiptEscPos, NFCeDanfeOnEachModel) {
    struct TCaso {
        const char* Golden;
        bool Contingencia;
        bool Cancelada;
    };
    const TCaso casos[] = {{"nfce_autorizada.txt", false, false},
                           {"nfce_contingencia.txt", true, false},
                           {"nfce_autorizada.txt", false, true}};
    for (const TCaso& caso : casos) {
        for (const TModelo& m : Modelos) {
            SCOPED_TRACE(std::string(caso.Golden) + (caso.Cancelada ? " cancelled" : "") + " model " +
                         std::to_string(static_cast<int>(m.Modelo)));
            // The printer and nfe are declared before danfe, which is given pointers to both, so
            // they are destroyed after it.
            TImpressoraArquivo p(m);
            TACBrNFe nfe;
            const std::string xml = caso.Contingencia ? NFCeEmContingencia() : dfetest::ReadData("nfce_autorizada.xml");
            const TNotaFiscal& nota = nfe.NotasFiscais.LoadFromString(xml);
            TACBrNFeDANFeESCPOS danfe;
            danfe.SetACBrNFe(&nfe);
            danfe.PosPrinter = &p.Impressora;
            // The factory's settings.
            danfe.CasasDecimais.Formato = TDetFormato::tdetMascara;
            danfe.CasasDecimais.MaskqCom = danfe.CasasDecimais.MaskvUnCom = "###,###,###,##0.00##";
            danfe.ExibeInformacoesAdicionais = TinfAdcProd::infDescricao;
            danfe.ExibeResumoRodape = true;
            danfe.ImprimeTributos = TpcnTributos::trbSeparadamente;
            danfe.ImprimeEmUmaLinha = false;
            danfe.ImprimeDescAcrescItem = true;
            danfe.Sistema = "Korvel Lojane";
            danfe.Site = "https://casadesoftware.exemplo";
            danfe.Cancelada = caso.Cancelada;
            danfe.ImprimirDANFE();

            const TLeitura l = Decodifica(p.Bytes(), m.Modelo, m.Pagina);
            if (caso.Cancelada) {
                // The cancellation DANFE: the same note with the notice under the title.
                std::vector<std::string> esperado = Golden(caso.Golden);
                // The six blanks are the centring Decodifica puts back: the title has 36
                // characters and (48 - 36) / 2 is 6.
                const auto titulo =
                    std::find(esperado.begin(), esperado.end(), "      Nota Fiscal de Consumidor Eletrônica");
                // Has to stop the test, because titulo + 1 below would step past the end of the
                // vector.
                ASSERT_NE(titulo, esperado.end());
                // The nine blanks mean an expanded line: 15 characters take 30 columns and (48 -
                // 30) / 2 is 9.
                esperado.insert(titulo + 1, "         NFC-e CANCELADA");
                EXPECT_EQ(Texto(l), esperado);
            } else {
                EsperaLinhas(Texto(l), caso.Golden);
            }
            ASSERT_EQ(l.QRCodes.size(), 1u);
            // In the XML the code stands in a CDATA section, so its text can be compared as it is,
            // without undoing escapes.
            EXPECT_EQ(l.QRCodes[0], Entre(nota.XMLOriginal(), "<qrCode><![CDATA[", "]]>"));
            EXPECT_EQ(l.Cortes, 1);
            for (const std::string& linha : l.Linhas)
                EXPECT_LE(Utf8ToCodePoints(linha).size(), 48u) << linha;
        }
    }
}

// Prints a sale and then its cancellation on each model, then checks the number masks and the
// documents that must be refused.
TEST(ReceiptEscPos, SatReceiptAndItsCancellationOnEachModel) {
    const std::string venda = dfetest::ReadData("cfe_venda.xml");
    const std::string cancelamento = dfetest::ReadData("cfe_cancelamento.xml");
    for (const TModelo& m : Modelos) {
        SCOPED_TRACE(static_cast<int>(m.Modelo));
        TImpressoraArquivo p(m);
        TACBrSATExtratoESCPOS extrato;
        extrato.PosPrinter = &p.Impressora;
        extrato.ImprimeQRCode = true;
        extrato.ImprimeEmUmaLinha = false;
        extrato.CasasDecimais.MaskqCom = "0.00##";
        extrato.CasasDecimais.MaskvUnCom = "0.00#";
        extrato.Sistema = "Korvel Lojane";
        extrato.Site = "https://casadesoftware.exemplo";

        extrato.ImprimirExtrato(venda);
        TLeitura l = Decodifica(p.Bytes(), m.Modelo, m.Pagina);
        EsperaLinhas(Texto(l), "cfe_venda.txt");
        EXPECT_EQ(l.QRCodes, std::vector<std::string>{
                                 "35240311222333000181599000040190001234567891|20240315103005|20.00|12345678909|QR=="});

        // Emptied so that the next reading holds nothing of the sale printed before.
        std::filesystem::resize_file(p.Arquivo, 0);
        extrato.ImprimirExtratoCancelamento(venda, cancelamento);
        l = Decodifica(p.Bytes(), m.Modelo, m.Pagina);
        EsperaLinhas(Texto(l), "cfe_cancelamento.txt");
        // The cancellation receipt carries two codes, the sale's first and the cancellation's own
        // after it.
        EXPECT_EQ(l.QRCodes,
                  (std::vector<std::string>{
                      "35240311222333000181599000040190001234567891|20240315103005|20.00|12345678909|QR==",
                      "35240311222333000181599000040190001244567895|20240315111500|20.00|11444777000161|QR=="}));
    }

    // A printer without a file, used by the refused documents at the end: they must fail before
    // anything is put in its buffer.
    TACBrSATExtratoESCPOS extrato;
    TACBrPosPrinter impressora;
    extrato.PosPrinter = &impressora;
    {
        // The masks apply with the factory's settings (no mask format named): a third decimal is printed.
        TImpressoraArquivo p(Modelos[0]);
        TACBrSATExtratoESCPOS fabrica;
        fabrica.PosPrinter = &p.Impressora;
        fabrica.CasasDecimais.MaskqCom = "0.00##";
        fabrica.CasasDecimais.MaskvUnCom = "0.00#";
        // Replaces the 12 characters of "<qCom>2.0000" in a copy of the sale. With the mask 0.00##
        // the quantity 2.1250 must print as 2,125: the third decimal is shown and the zero after
        // it is not.
        fabrica.ImprimirExtrato(std::string(venda).replace(venda.find("<qCom>2.0000"), 12, "<qCom>2.1250"));
        const auto linhas = Decodifica(p.Bytes(), Modelos[0].Modelo, Modelos[0].Pagina).Linhas;
        EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const std::string& l) {
            return l.find(" 2,125 UN X 10,00 ") != std::string::npos;
        })) << ::testing::PrintToString(linhas);
    }
    // The closing quote in the search picks the key at the end of an attribute, and replacing 10
    // characters leaves that quote in place. The sale then has another key than the one the
    // cancellation refers to.
    const std::string outraVenda = std::string(venda).replace(venda.find("1234567891\""), 10, "1234567880");
    for (const auto& [xml, canc, erro] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"<CFe/>", "", "XML do CF-e SAT inválido."},
             {"não é XML", "", "XML do CF-e SAT inválido"},
             {outraVenda, cancelamento,
              "O cancelamento não é do CF-e SAT 35240311222333000181599000040190001234567880."}}) {
        try {
            // An empty second document stands for printing the sale alone.
            if (canc.empty())
                extrato.ImprimirExtrato(xml);
            else
                extrato.ImprimirExtratoCancelamento(xml, canc);
            ADD_FAILURE() << "sem erro: " << erro;
        } catch (const std::exception& e) {
            // Compares the beginning of the message alone, so an expected text without its full
            // stop lets more detail follow.
            EXPECT_EQ(std::string(e.what()).substr(0, erro.size()), erro);
        }
        EXPECT_TRUE(impressora.Buffer().empty());
    }
}

// A print that fails on the device must not leave its bytes in the printer's buffer. The same
// objects print again into a real file, and leftovers of the first attempt would show as a second
// cut and a second QR code.
TEST(ReceiptEscPos, AFailedPrintIsNotRepeatedInFrontOfTheNext) {
    TImpressoraArquivo p(Modelos[0]);
    TACBrSATExtratoESCPOS extrato;
    extrato.PosPrinter = &p.Impressora;
    extrato.ImprimeQRCode = true;
    p.Impressora.Device().Porta = "/nao/existe/lp0";
    try {
        extrato.ImprimirExtrato(dfetest::ReadData("cfe_venda.xml"));
        ADD_FAILURE() << "impresso num dispositivo que não existe";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Impressora não acessível em /nao/existe/lp0: No such file or directory");
    }
    p.Impressora.Device().Porta = p.Arquivo;
    extrato.ImprimirExtrato(dfetest::ReadData("cfe_venda.xml"));
    const TLeitura l = Decodifica(p.Bytes(), Modelos[0].Modelo, Modelos[0].Pagina);
    EXPECT_EQ(l.Cortes, 1);
    EXPECT_EQ(l.QRCodes.size(), 1u);
}

// A literal's bytes, its NULs included.
template <size_t N> std::string Bytes(const char (&s)[N]) {
    // The explicit length keeps the bytes after an embedded NUL, and N - 1 leaves out the
    // terminator the compiler adds.
    return std::string(s, N - 1);
}

// Compares the exact bytes, so the order of the commands counts as well. The literals are split
// where a hexadecimal digit follows an escape: "\x1ba" would be read as one escape, not as ESC and
// the letter a.
TEST(ReceiptEscPos, CodePageAndCommandsOfEachModel) {
    struct TCaso {
        TModelo Modelo;
        std::string Esperado;
    };
    // Reset and code page; "ÇÃÉ" centred, bold and expanded; the QR code (data "AB"); the cut.
    const TCaso casos[] = {
        {Modelos[0], Bytes("\x1b@\x1bt\x02"
                           "\x1b"
                           "a\x01\x1b"
                           "E\x01\x1d!\x11\x80\xc7\x90\x1d!\x00\x1b"
                           "E\x00\n"
                           "\x1b"
                           "a\x01\x1d(k\x04\x00"
                           "1A2\x00\x1d(k\x03\x00"
                           "1C\x04\x1d(k\x03\x00"
                           "1E0"
                           "\x1d(k\x05\x00"
                           "1P0AB\x1d(k\x03\x00"
                           "1Q0\n\n\n\x1dV\x01")},
        {Modelos[1], Bytes("\x1b@\x1bt\x02"
                           "\x1b"
                           "a\x01\x1b"
                           "E\x01\x1bW\x01\x1b"
                           "d\x01\x80\xc7\x90\x1bW\x00\x1b"
                           "d\x00"
                           "\x1b"
                           "E\x00\n\x1b"
                           "a\x01\x1dkQ\x00\x04\x00\x01\x02\x00"
                           "AB\n\n\n\x1bm")},
        {Modelos[2], Bytes("\x1b@\x1bt\x10"
                           "\x1bj\x01\x11\x0e\xc7\xc3\xc9\x14\x13\n"
                           "\x1bj\x01\x1b\x81\x04\x00\x03\x00"
                           "AB\n\n\n\x1bm")},
        // A plain text printer gets the text alone.
        {{M::ppTexto, TACBrPosPaginaCodigo::pc850, 4}, Bytes("\x80\xc7\x90\nAB\n\n\n")},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.Modelo.Modelo));
        TImpressoraArquivo p(c.Modelo);
        TReceiptLayout r(48);
        r.Linha("ÇÃÉ", TReceiptLayout::TAlinhamento::Centro, true, true);
        r.QRCode("AB");
        // Replaces the five lines set by the constructor. The expected bytes then have three line
        // feeds before the cut: one ends the QR code's line and two are the feed.
        p.Impressora.LinhasEntreCupons = 2;
        r.Imprime(p.Impressora);
        EXPECT_EQ(p.Bytes(), c.Esperado);
        EXPECT_TRUE(p.Impressora.Buffer().empty());
    }
}

// Checks the PDF from outside, with pdftotext for the words and with pdftoppm and zbarimg for the
// QR code, so these programs must be installed.
TEST(ReceiptEscPos, NFCeDanfeAsPdf) {
    TACBrNFe nfe;
    nfe.NotasFiscais.LoadFromString(dfetest::ReadData("nfce_autorizada.xml"));
    TACBrNFeDANFeESCPOS danfe;
    danfe.SetACBrNFe(&nfe);
    // A name derived from a temporary file but not yet in use, so printing has to create the
    // directory itself.
    danfe.PathPDF = std::filesystem::path(dfetest::WriteTemp("", ".dir")).string() + "-pdf";
    danfe.ImprimirDANFEPDF();
    const std::string pdf = danfe.ArquivoPDF();
    EXPECT_EQ(std::filesystem::path(pdf).filename(), "35240311222333000181650010000004561202403156-nfe.pdf");
    const auto texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(texto.ExitCode, 0) << texto.Output;
    // The access key is looked for in two parts, six groups of four digits and then five, so it
    // may be broken over two lines between them.
    for (const char* esperado : {"3524 0311 2223 3300 0181 6500", "1000 0004 5612 0240 3156", "Valor a Pagar R$",
                                 "28,00", "CAFÉ TORRADO 500G", "AÇÚCAR CRISTAL 1KG", "Protocolo de Autorização"})
        EXPECT_NE(texto.Output.find(esperado), std::string::npos) << esperado << "\n" << texto.Output;
    // The QR code drawn from its modules reads back as the note's.
    const auto png = korvel::test::RunProgram({"pdftoppm", "-png", "-r", "200", "-singlefile", pdf, pdf});
    ASSERT_EQ(png.ExitCode, 0) << png.Output;
    // Disabling all symbologies and enabling QR codes again keeps other barcodes out of the
    // output. The image name follows from -singlefile, which adds .png to the name given.
    const auto qr = korvel::test::RunProgram({"zbarimg", "--raw", "-q", "-Sdisable", "-Sqrcode.enable", pdf + ".png"});
    const std::string qrCode = Entre(dfetest::ReadData("nfce_autorizada.xml"), "<qrCode><![CDATA[", "]]>");
    // The line feed after the code makes sure the decoded text ends where the note's does.
    EXPECT_NE(qr.Output.find(qrCode + "\n"), std::string::npos) << qr.Output;
    if (std::getenv("KORVEL_DUMP_RECIBOS"))
        std::filesystem::copy_file(pdf, std::string(std::getenv("KORVEL_DUMP_RECIBOS")) + "/nfce.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(danfe.PathPDF);
}

} // namespace
