/*
 * Builds a receipt as bytes in FBuffer and delivers it to a printer. Inicializa, Linha, QRCode and
 * Corta append commands chosen by Modelo, with text converted to the code page by Codifica. Enviar
 * then picks the route from the port's text: a CUPS queue, a serial terminal or a device file. The
 * model and code page should be set before Inicializa and kept until the receipt is sent, because
 * bytes already in the buffer are not converted again.
 */
#include "platform/devices/PosPrinter.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"

#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <unistd.h>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
// Compared with case, so "raw:" would be taken as a file path.
constexpr const char* PrefixoFila = "RAW:";

bool Daruma(TACBrPosPrinterModelo m) {
    return m == TACBrPosPrinterModelo::ppEscDaruma;
}

// The ESC t number and the iconv name of a code page; -1 for none (the text goes as it is).
struct TPagina {
    TACBrPosPaginaCodigo Pagina;
    int Numero;
    const char* Iconv;
};
// The first row doubles as the fallback in Pagina, so pcNone must stay first. Numero and Iconv are
// separate switches: a negative number sends no ESC t, and a null name leaves the text
// unconverted.
constexpr TPagina Paginas[] = {
    {TACBrPosPaginaCodigo::pcNone, -1, nullptr},  {TACBrPosPaginaCodigo::pc437, 0, "CP437"},
    {TACBrPosPaginaCodigo::pc850, 2, "CP850"},    {TACBrPosPaginaCodigo::pc852, 18, "CP852"},
    {TACBrPosPaginaCodigo::pc860, 3, "CP860"},    {TACBrPosPaginaCodigo::pcUTF8, -1, nullptr},
    {TACBrPosPaginaCodigo::pc1252, 16, "CP1252"},
};

const TPagina& Pagina(TACBrPosPaginaCodigo p) {
    for (const TPagina& t : Paginas)
        if (t.Pagina == p)
            return t;
    return Paginas[0];
}

// Converts UTF-8 to the named code page; //TRANSLIT lets iconv substitute a similar character
// where the page lacks one. The buffer starts larger than needed and is cut at the end: 10 input
// bytes reserve 28, and if 18 remain unused the result is 10 long.
std::string Iconv(const char* pPara, const std::string& pTexto) {
    iconv_t cd = iconv_open((std::string(pPara) + "//TRANSLIT").c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Exception(std::string("Página de código não suportada: ") + pPara);
    std::string saida(pTexto.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(pTexto.data());
    size_t nin = pTexto.size();
    char* out = saida.data();
    size_t nout = saida.size();
    while (nin > 0) {
        // iconv moves in and out forward as it converts and stops at the byte it rejects, so after
        // the '?' the loop resumes there instead of starting over.
        if (iconv(cd, &in, &nin, &out, &nout) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte that is not UTF-8: one '?' for it.
        *out++ = '?';
        --nout;
        ++in;
        --nin;
    }
    iconv_close(cd);
    saida.resize(saida.size() - nout);
    return saida;
}

// Takes ints so that values such as 0x81 can be listed without a narrowing error, and appends byte
// by byte so that a zero inside a command is kept.
std::string Comando(std::initializer_list<int> pBytes) {
    std::string s;
    for (int b : pBytes)
        s.push_back(static_cast<char>(b));
    return s;
}

} // namespace

std::string TACBrPosPrinter::Codifica(const std::string& pTexto) const {
    const TPagina& p = Pagina(PaginaDeCodigo);
    if (!p.Iconv)
        return pTexto;
    // Windows-1252 has its own converter. Its row still needs a non-null Iconv, or the test above
    // would return the text unconverted.
    if (PaginaDeCodigo == TACBrPosPaginaCodigo::pc1252)
        return Utf8ToWin1252(pTexto);
    return Iconv(p.Iconv, pTexto);
}

// Appends to the buffer without emptying it. It belongs at the start, since the reset would undo
// modes set earlier in the receipt.
void TACBrPosPrinter::Inicializa() {
    if (Modelo == TACBrPosPrinterModelo::ppTexto)
        return;
    FBuffer += Comando({ESC, '@'});
    const TPagina& p = Pagina(PaginaDeCodigo);
    if (p.Numero >= 0)
        FBuffer += Comando({ESC, 't', p.Numero});
}

void TACBrPosPrinter::Linha(const std::string& pTexto, TACBrPosAlinhamento pAlinhamento, bool pNegrito,
                            bool pExpandido) {
    if (Modelo == TACBrPosPrinterModelo::ppTexto) {
        // A plain text printer: the line as it is, without commands.
        FBuffer += Codifica(pTexto) + '\n';
        return;
    }
    // The enum's values are sent as the command's argument: left 0, centre 1, right 2. Reordering
    // TACBrPosAlinhamento would change the printed alignment.
    const int alinhamento = static_cast<int>(pAlinhamento);
    const bool daruma = Daruma(Modelo);
    // Sent with each line, so the centring left on by QRCode does not carry over to following
    // text.
    FBuffer += daruma ? Comando({ESC, 'j', alinhamento}) : Comando({ESC, 'a', alinhamento});
    if (pNegrito)
        FBuffer += daruma ? Comando({0x11}) : Comando({ESC, 'E', 1});
    if (pExpandido) {
        if (daruma)
            FBuffer += Comando({0x0E});
        else if (Modelo == TACBrPosPrinterModelo::ppEscBematech)
            FBuffer += Comando({ESC, 'W', 1, ESC, 'd', 1});
        else
            FBuffer += Comando({GS, '!', 0x11});
    }
    FBuffer += Codifica(pTexto);
    // Modes are switched off in the reverse order of switching on, before the line ends, so the
    // next line starts plain. The branches must mirror those above.
    if (pExpandido) {
        if (daruma)
            FBuffer += Comando({0x14});
        else if (Modelo == TACBrPosPrinterModelo::ppEscBematech)
            FBuffer += Comando({ESC, 'W', 0, ESC, 'd', 0});
        else
            FBuffer += Comando({GS, '!', 0});
    }
    if (pNegrito)
        FBuffer += daruma ? Comando({0x13}) : Comando({ESC, 'E', 0});
    FBuffer += '\n';
}

// Widths are counted in code points, not bytes, so accented letters take one column. With 48
// columns and a right side of 5, the left side may use 42: a text of 50 is cut to 42 and gets 1
// space, a text of 10 gets 33.
void TACBrPosPrinter::LinhaDupla(const std::string& pEsquerda, const std::string& pDireita, bool pNegrito) {
    const int direita = static_cast<int>(Utf8ToCodePoints(pDireita).size());
    std::u32string esquerda = Utf8ToCodePoints(pEsquerda);
    const int espaco = Colunas - direita - 1;
    if (static_cast<int>(esquerda.size()) > espaco)
        esquerda.resize(espaco > 0 ? static_cast<size_t>(espaco) : 0);
    std::string linha = CodePointsToUtf8(esquerda);
    linha.append(static_cast<size_t>(Colunas - static_cast<int>(esquerda.size()) - direita), ' ');
    Linha(linha + pDireita, TACBrPosAlinhamento::alEsquerda, pNegrito);
}

// The character must be ASCII, because the repeated byte goes through Linha as UTF-8 text.
void TACBrPosPrinter::Separador(char pCaractere) {
    Linha(std::string(static_cast<size_t>(Colunas), pCaractere));
}

// For the printers with commands, the data goes out as its original bytes, not through Codifica,
// so the symbol holds exactly what the caller passed. Lengths are sent low byte first.
void TACBrPosPrinter::QRCode(const std::string& pDados) {
    const int modulo = ConfigQRCode.LarguraModulo;
    const int nivel = ConfigQRCode.ErrorLevel;
    const size_t n = pDados.size();
    switch (Modelo) {
    case TACBrPosPrinterModelo::ppTexto:
        // No QR code on a plain text printer: its data as text.
        FBuffer += Codifica(pDados);
        break;
    case TACBrPosPrinterModelo::ppEscDaruma: {
        // ESC 129: length (data + 2), module width, error level, data.
        const size_t t = n + 2;
        FBuffer +=
            Comando({ESC, 'j', 1, ESC, 0x81, static_cast<int>(t & 0xFF), static_cast<int>(t >> 8), modulo, nivel});
        FBuffer += pDados;
        break;
    }
    case TACBrPosPrinterModelo::ppEscBematech:
        // GS k Q: error level, module width, version (0: the smallest that fits), byte mode, length, data.
        FBuffer += Comando(
            {ESC, 'a', 1, GS, 'k', 'Q', nivel, modulo, 0, 1, static_cast<int>(n & 0xFF), static_cast<int>(n >> 8)});
        FBuffer += pDados;
        break;
    default: {
        // GS ( k: model 2, module size, error level, store the data, print it.
        const size_t t = n + 3;
        // The length covers the data plus the three bytes '1', 'P', '0'. For 300 bytes of data t
        // is 303, sent as 47 and 1. The level is masked to 0 to 3, so 4 would become 0.
        FBuffer += Comando({ESC, 'a', 1});
        FBuffer += Comando({GS, '(', 'k', 4, 0, '1', 'A', '2', 0});
        FBuffer += Comando({GS, '(', 'k', 3, 0, '1', 'C', modulo});
        FBuffer += Comando({GS, '(', 'k', 3, 0, '1', 'E', '0' + (nivel & 3)});
        FBuffer += Comando({GS, '(', 'k', static_cast<int>(t & 0xFF), static_cast<int>(t >> 8), '1', 'P', '0'});
        FBuffer += pDados;
        FBuffer += Comando({GS, '(', 'k', 3, 0, '1', 'Q', '0'});
        break;
    }
    }
    FBuffer += '\n';
}

void TACBrPosPrinter::Corta() {
    // A negative count is treated as 0, since converting it to size_t would ask for an enormous
    // string. A plain text printer gets these line feeds and no cut.
    FBuffer.append(static_cast<size_t>(LinhasEntreCupons > 0 ? LinhasEntreCupons : 0), '\n');
    if (Modelo == TACBrPosPrinterModelo::ppEscPosEpson)
        FBuffer += Comando({GS, 'V', 1});
    else if (Modelo != TACBrPosPrinterModelo::ppTexto)
        FBuffer += Comando({ESC, 'm'});
}

void TACBrPosPrinter::GravaLog(const std::string& pLinha) const {
    if (ArqLOG.empty())
        return;
    // Opened and closed for each entry. A log that cannot be opened is passed over silently, so it
    // does not stop printing. In the format, nn is minutes because mm is the month.
    std::ofstream log(ArqLOG, std::ios::app);
    log << FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) << ' ' << pLinha << '\n';
}

void TACBrPosPrinter::Enviar() {
    const std::string porta = Trim(FDevice.Porta);
    if (porta.empty())
        throw Exception("Porta da impressora não informada!");
    GravaLog("Enviar " + porta + " " + IntToStr(static_cast<int>(FBuffer.size())) + " bytes");
    try {
        // Tests whether the port starts with the prefix: "RAW:Caixa" goes to the queue "Caixa".
        if (porta.rfind(PrefixoFila, 0) == 0)
            EnviaFila(porta.substr(std::strlen(PrefixoFila)));
        else
            EnviaArquivo(porta);
    } catch (const std::exception& e) {
        GravaLog(e.what());
        throw;
    }
    // Reached after a successful delivery. On an error the receipt stays in the buffer, and a new
    // Enviar sends it again from its first byte.
    FBuffer.clear();
}

void TACBrPosPrinter::EnviaArquivo(const std::string& pCaminho) {
    // Without O_CREAT a mistyped path fails instead of creating a file. O_NOCTTY keeps a serial
    // port from becoming the process's controlling terminal.
    const int fd = ::open(pCaminho.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw Exception("Impressora não acessível em " + pCaminho + ": " + std::strerror(errno));
    const bool terminal = ::isatty(fd) != 0;
    // This first opening served to find out what the path is. It is closed before FDevice opens
    // the port itself.
    if (terminal) {
        ::close(fd);
        // A serial port: its line settings, blocks and pauses are the device's.
        FDevice.Ativar();
        try {
            FDevice.EnviaString(FBuffer);
        } catch (...) {
            FDevice.Desativar();
            throw;
        }
        FDevice.Desativar();
        return;
    }
    size_t enviado = 0;
    // write may accept part of the data: if it takes 600 of 1000 bytes, the next turn sends 400
    // from offset 600. An interrupted call is repeated.
    while (enviado < FBuffer.size()) {
        const ssize_t n = ::write(fd, FBuffer.data() + enviado, FBuffer.size() - enviado);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved before close, which may overwrite errno.
            const int erro = errno;
            ::close(fd);
            throw Exception("Erro ao enviar para a impressora em " + pCaminho + ": " + std::strerror(erro));
        }
        enviado += static_cast<size_t>(n);
    }
    ::close(fd);
}

void TACBrPosPrinter::EnviaFila(const std::string& pFila) {
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, pFila.c_str(), "Cupom", 0, nullptr);
    if (id <= 0)
        throw Exception("Impressora não acessível na fila " + pFila + ": " + cupsLastErrorString());
    // The raw format asks CUPS to pass the printer commands through unfiltered. The three steps
    // stop at the first failure.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, pFila.c_str(), id, "Cupom", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, FBuffer.data(), FBuffer.size()) != HTTP_STATUS_CONTINUE ||
        cupsFinishDocument(CUPS_HTTP_DEFAULT, pFila.c_str()) != IPP_STATUS_OK) {
        // Copied before the cancel, which can replace CUPS's last error. Cancelling keeps a
        // half-sent job from staying in the queue.
        const std::string erro = cupsLastErrorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, pFila.c_str(), id, 0);
        throw Exception("Erro ao enviar para a impressora na fila " + pFila + ": " + erro);
    }
}
