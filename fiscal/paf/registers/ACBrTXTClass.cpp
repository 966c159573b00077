/*
 * Collects finished lines in memory, appends them to a disk file and formats single values as
 * fields that begin with the delimiter. Register writers join such fields into a line and hand it
 * to Add, which writes the buffer by itself once a line limit is set and reached; without a limit
 * the caller has to call WriteBuffer, and the lines stay in the buffer afterwards. Failed field
 * checks go to the OnError handler and do not stop the writing by themselves, while file errors
 * are thrown.
 */
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Win1252Append.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// "0" or "0." followed by the decimals, for the implied-decimal fields.
std::string MascaraDecimais(int Decimal) {
    // The zeros force the decimals to appear, so that taking the separator out leaves a fixed
    // scale: with 2 the mask is "0.00", and 5 becomes "5.00" and then "500".
    return Decimal < 1 ? std::string("0") : "0." + std::string(static_cast<size_t>(Decimal), '0');
}

// The separator is looked up in FormatSettings because FormatFloat writes the one set there, which
// may be a comma.
std::string SemSeparador(std::string s) {
    std::erase(s, FormatSettings.DecimalSeparator);
    return s;
}

// Closes the descriptor on every way out; closing releases its lock.
class TDescritor {
public:
    explicit TDescritor(int fd) : fd_(fd) {}
    ~TDescritor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // With two owners the number would be closed twice, and by the second time it could belong to
    // another open file.
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Call it straight after the failed system call: the message reads errno, which a later call may
// change.
[[noreturn]] void ErroES(const std::string& acao, const std::string& arquivo) {
    throw EInOutError("Erro ao " + acao + " o arquivo \"" + arquivo + "\": " + std::strerror(errno));
}

} // namespace

void TACBrTXTClass::SetNomeArquivo(const std::string& Value) {
    if (Value != FNomeArquivo)
        FNomeArquivo = Value;
}

void TACBrTXTClass::SetLinhasBuffer(int Value) {
    FLinhasBuffer = Value > 0 ? Value : 0;
}

int TACBrTXTClass::Add(const std::string& AString, bool AddDelimiter) {
    std::string linha = FTrimString ? Trim(AString) : AString;
    // Tested before the delimiter is added, or an empty text would end up as a line holding the
    // delimiter alone.
    if (linha.empty())
        return -1;
    if (AddDelimiter)
        linha += FDelimitador;
    int indice = FConteudo.Add(std::move(linha));
    // With a limit of 100 the hundredth line triggers the write, which also clears the buffer; the
    // index 99 returned then no longer points to a line.
    if (FLinhasBuffer > 0 && FConteudo.Count() >= FLinhasBuffer)
        WriteBuffer();
    return indice;
}

void TACBrTXTClass::WriteBuffer() {
    if (FNomeArquivo.empty())
        throw EACBrTXTClassErro("\"NomeArquivo\" não especificado");
    // Appending under an exclusive lock keeps the lines of two writers of one file apart.
    TDescritor fd(::open(FNomeArquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd.Get() < 0)
        ErroES("abrir", FNomeArquivo);
    while (::flock(fd.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            ErroES("bloquear", FNomeArquivo);
    // Converted and written a block at a time, so that a large buffer never needs a second copy of itself.
    constexpr size_t kBloco = 1 << 20;
    std::string bytes;
    // A block goes out only after the line that fills it, so bytes can pass kBloco by one line;
    // the extra room spares a reallocation for lines of up to about a thousand bytes.
    bytes.reserve(kBloco + 1024);
    // The system may take fewer bytes than asked: if 600 of 1000 go out, the next turn sends the
    // other 400 from that point. An interrupted call is repeated.
    const auto grava = [&] {
        size_t escrito = 0;
        while (escrito < bytes.size()) {
            ssize_t n = ::write(fd.Get(), bytes.data() + escrito, bytes.size() - escrito);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ErroES("gravar", FNomeArquivo);
            }
            escrito += static_cast<size_t>(n);
        }
        bytes.clear();
    };
    for (const std::string& linha : FConteudo) {
        AppendWin1252(bytes, linha);
        bytes += "\r\n";
        if (bytes.size() >= kBloco)
            grava();
    }
    grava();
    // Reached only after all blocks are written, so an error on the way leaves the lines in the
    // buffer.
    if (FLinhasBuffer > 0)
        FConteudo.Clear();
}

void TACBrTXTClass::LoadFromFile() {
    if (FNomeArquivo.empty())
        throw EACBrTXTClassErro("\"Nome do Arquivo\" não especificado");
    FConteudo.LoadFromFile(FNomeArquivo, TTextEncoding::Win1252);
}

void TACBrTXTClass::Reset() {
    FConteudo.Clear();
    // A file that does not exist counts as deleted. Another failure throws, with the buffer
    // already emptied.
    if (!FNomeArquivo.empty() && ::unlink(FNomeArquivo.c_str()) != 0 && errno != ENOENT)
        ErroES("apagar", FNomeArquivo);
}

void TACBrTXTClass::Check(bool Condicao, const std::string& Msg) const {
    if (!Condicao && FOnError)
        FOnError(Msg);
}

std::string TACBrTXTClass::Finaliza(std::string Campo) const {
    Campo.insert(0, FDelimitador);
    // Trimming takes the filling blanks too: with the delimiter "|", the text "AB" filled to 5
    // comes out as "|AB".
    return FTrimString ? Trim(Campo) : Campo;
}

std::string TACBrTXTClass::RFill(const std::string& Value, int Size, char Caracter) const {
    std::string campo;
    if (Size > 0 && Size < Length(Value))
        campo = LeftStr(Value, Size);
    else
        campo = PadRight(Value, Size, static_cast<unsigned char>(Caracter));
    if (Caracter == '?')
        std::replace(campo.begin(), campo.end(), ' ', '?');
    return Finaliza(std::move(campo));
}

std::string TACBrTXTClass::LFill(const std::string& Value, int Size, bool Nulo, char Caracter) const {
    if (Nulo && Value.empty())
        return FDelimitador;
    if (Size > 0 && Size < Length(Value))
        return Finaliza(LeftStr(Value, Size));
    return Finaliza(PadLeft(Value, Size, static_cast<unsigned char>(Caracter)));
}

std::string TACBrTXTClass::LFill(double Value, int Size, int Decimal, bool Nulo, char Caracter,
                                 const std::string& Mascara) const {
    const std::string& mascara = Mascara.empty() ? FCurMascara : Mascara;
    if (Nulo && Value == 0)
        return FDelimitador;
    // A mask passed in wins over CurMascara, and "#" means none. With a mask, Size, Decimal and
    // Caracter have no effect, and the value is first rounded to four decimals.
    if (!mascara.empty() && mascara != "#")
        return FDelimitador + FormatFloat(mascara, std::round(Value * 10000) / 10000);
    std::string digitos = FormatFloat(MascaraDecimais(Decimal), Value);
    if (Decimal > 0)
        digitos = SemSeparador(std::move(digitos));
    // Going through the integer overload leaves out values that become zero only by rounding:
    // 0.001 with 2 decimals gives "000", then 0, then the bare delimiter.
    if (Nulo)
        return LFill(StrToInt64Def(digitos, 0), Size, Nulo, Caracter);
    return LFill(digitos, Size, false, Caracter);
}

std::string TACBrTXTClass::LFill(int64_t Value, int Size, bool Nulo, char Caracter) const {
    if (Nulo && Value == 0)
        return FDelimitador;
    return LFill(IntToStr(Value), Size, false, Caracter);
}

std::string TACBrTXTClass::LFill(TDateTime Value, const std::string& Mask, bool Nulo) const {
    if (Nulo && Value.Val == 0)
        return FDelimitador;
    return FDelimitador + FormatDateTime(Mask, Value);
}

std::string TACBrTXTClass::DFill(double Value, int Decimal, bool Nulo) const {
    if (Nulo && Value == 0)
        return FDelimitador;
    return FDelimitador + FormatFloat(MascaraDecimais(Decimal), Value);
}

namespace {

// Texts and dates are refused, not converted, even when a text would read as a number.
bool Numerico(const Variant& v) {
    switch (v.VarType()) {
    case varInteger:
    case varInt64:
    case varDouble:
    case varCurrency:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string TACBrTXTClass::VDFill(const Variant& Value, int Decimal) const {
    if (Value.IsClear())
        return FDelimitador;
    if (!Numerico(Value))
        throw EACBrTXTClassErro("Parâmetro \"Value\" não possui um valor numérico.");
    // Only a cleared variant leaves the field empty; a real 0 is written out as "0" with its
    // decimals.
    return DFill(Value.AsDouble(), Decimal, false);
}

std::string TACBrTXTClass::VLFill(const Variant& Value, int Size, int Decimal, char Caracter,
                                  const std::string& Mascara) const {
    if (Value.IsClear())
        return FDelimitador;
    if (!Numerico(Value))
        throw EACBrTXTClassErro("Parâmetro \"Value\" não possui um valor numérico.");
    return LFill(Value.AsDouble(), Size, Decimal, false, Caracter, Mascara);
}

std::string TACBrTXTClass::DigitosImplicitos(Currency Value, int Decimal) {
    // Up to the four stored decimals of a value not below zero, in integers: the text of the mask "0.00…"
    // without its separator.
    if (Decimal >= 0 && Decimal <= 4 && Value.Raw() >= 0) {
        constexpr int64_t kPotencias[] = {10000, 1000, 100, 10, 1};
        const int64_t divisor = kPotencias[Decimal];
        int64_t q = Value.Raw() / divisor;
        // Currency counts in ten-thousandths. For 10.125 with 2 decimals the raw value is 101250:
        // dividing by 100 gives 1012 with remainder 50, and twice 50 reaches 100, so the result
        // goes up to 1013.
        if (divisor > 1 && 2 * (Value.Raw() % divisor) >= divisor)
            ++q;
        std::string r = std::to_string(q);
        // Keeps at least one digit before the implied point: 0.05 with 2 decimals gives 5, which
        // becomes "005".
        if (static_cast<int>(r.size()) < Decimal + 1)
            r.insert(0, static_cast<size_t>(Decimal + 1) - r.size(), '0');
        return r;
    }
    std::string digitos = FormatCurr(MascaraDecimais(Decimal), Value);
    return Decimal > 0 ? SemSeparador(std::move(digitos)) : digitos;
}

bool CNPJValido(const std::string& pCNPJ) {
    return pCNPJ.empty() || CnpjValid(pCNPJ);
}

bool IEValida(const std::string& pIE, const std::string& pUF) {
    // The routine answers with a text, and an empty one counts as valid.
    return ValidateStateRegistration(pIE, pUF).empty();
}

char EscolheCaracter(bool pCondicao, char pPrimeiro, char pSegundo) {
    return pCondicao ? pPrimeiro : pSegundo;
}

Currency EscolheValor(bool pCondicao, Currency pPrimeiro, Currency pSegundo) {
    return pCondicao ? pPrimeiro : pSegundo;
}
