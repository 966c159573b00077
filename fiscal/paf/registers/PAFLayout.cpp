/*
 * Turns record values into the fixed columns of a line and holds the column tables, checks and
 * small text helpers shared by the register writers. A table gives each field its start, width,
 * format and a getter; the line functions pass the table with a record to MontaLinha, and
 * FormataCampo appends a single field to the line. LinhaX1 and LinhaX9 take the registration
 * numbers as they stand, while LinhaIdentificacao and LinhaTotalizacao drop their punctuation
 * first. The context argument brings in values from outside the record, such as the CNPJ in a
 * total line.
 */
#include "fiscal/paf/registers/PAFLayout.h"

#include "platform/rtl/Accents.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace paf {

namespace {

const char* MascaraData(TTipoCampo tipo) {
    // In these masks "nn" stands for minutes, since "mm" is the month. A type other than D8 and T6
    // gets the full date and time.
    return tipo == TTipoCampo::D8 ? "yyyymmdd" : tipo == TTipoCampo::T6 ? "hhnnss" : "yyyymmddhhnnss";
}

// The fields are formatted straight into the line; each gives the text that the builder's RFill and LFill give.

// Bytes of the first n characters.
size_t BytesDe(std::string_view s, int n) {
    // In UTF-8 the bytes after the first of a character have the top bits 10, so they are skipped
    // together with it: for "ção" and n = 2 the result is 4. An n beyond the text gives its whole
    // size.
    size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// The builder's delimiter before the field and its trimming of both.
size_t AbreCampo(std::string& Linha, const TACBrTXTClass& Txt) {
    // Taken before the delimiter, so that FechaCampo trims delimiter and field as one piece, as
    // Finaliza does.
    const size_t inicio = Linha.size();
    Linha += Txt.Delimitador();
    return inicio;
}

void FechaCampo(std::string& Linha, const TACBrTXTClass& Txt, size_t Inicio) {
    if (!Txt.TrimString())
        return;
    // The trimmed text is copied out before the line is cut back, because the view looks into
    // Linha itself.
    std::string campo = Trim(std::string_view(Linha).substr(Inicio));
    Linha.resize(Inicio);
    Linha += campo;
}

// RFill: left-aligned, filled on the right, cut to the width.
void CampoADireita(std::string& Linha, const TACBrTXTClass& Txt, std::string_view Texto, int Tamanho, char Caracter) {
    const size_t inicio = AbreCampo(Linha, Txt);
    // Marks the first byte after the delimiter, so the change to "?" below leaves the delimiter
    // and the earlier fields alone.
    const size_t campo = Linha.size();
    // Widths count characters, not bytes: "AÇÃO" takes 6 bytes but is 4 wide, and at width 6 it
    // still needs two blanks.
    const int n = Length(Texto);
    if (Tamanho > 0 && Tamanho < n) {
        Linha.append(Texto.substr(0, BytesDe(Texto, Tamanho)));
    } else {
        Linha.append(Texto);
        if (Tamanho > n)
            Linha.append(static_cast<size_t>(Tamanho - n), Caracter);
    }
    if (Caracter == '?')
        std::replace(Linha.begin() + static_cast<std::ptrdiff_t>(campo), Linha.end(), ' ', '?');
    FechaCampo(Linha, Txt, inicio);
}

// LFill: right-aligned, filled on the left; a longer text keeps its first characters.
void CampoAEsquerda(std::string& Linha, const TACBrTXTClass& Txt, std::string_view Texto, int Tamanho, char Caracter) {
    const size_t inicio = AbreCampo(Linha, Txt);
    const int n = Length(Texto);
    // With width 4, "45" becomes "0045" and "12345" becomes "1234". A width of 0 neither cuts nor
    // fills.
    if (Tamanho > 0 && Tamanho < n) {
        Linha.append(Texto.substr(0, BytesDe(Texto, Tamanho)));
    } else {
        if (Tamanho > n)
            Linha.append(static_cast<size_t>(Tamanho - n), Caracter);
        Linha.append(Texto);
    }
    FechaCampo(Linha, Txt, inicio);
}

// Fills from the right, so 7 at width 2 gives "07" and surplus high digits are lost. Valor must
// not be negative, and Largura must not exceed the 12 places of the buffer.
void Digitos(std::string& Linha, int Valor, int Largura) {
    char d[12];
    for (int k = Largura - 1; k >= 0; --k) {
        d[k] = static_cast<char>('0' + Valor % 10);
        Valor /= 10;
    }
    Linha.append(d, static_cast<size_t>(Largura));
}

// The date masks as FormatDateTime writes them; false for a year it writes otherwise.
bool DataDireta(std::string& Linha, TTipoCampo Tipo, TDateTime Data) {
    int a, m, d, h, n, s, ms;
    DecodeDateTime(Data, a, m, d, h, n, s, ms);
    // Decided before anything is appended, so a false result leaves the line as it was.
    if (a < 1 || a > 9999)
        return false;
    // The two conditions overlap for DT14, which gets both parts; T6 gets the time alone, where
    // 14:07:09 gives "140709", and D8 the date alone.
    if (Tipo != TTipoCampo::T6) {
        Digitos(Linha, a, 4);
        Digitos(Linha, m, 2);
        Digitos(Linha, d, 2);
    }
    if (Tipo != TTipoCampo::D8) {
        Digitos(Linha, h, 2);
        Digitos(Linha, n, 2);
        Digitos(Linha, s, 2);
    }
    return true;
}

} // namespace

// Appends one field to Linha. Marca changes the result only for X, E and Doc; the date types,
// Bruto and Doc take no notice of Tamanho.
void FormataCampo(std::string& Linha, const TACBrTXTClass& Txt, TFormato Formato, int Tamanho, const TValorCampo& Valor,
                  bool Marca) {
    switch (Formato.Tipo) {
    case TTipoCampo::X:
        CampoADireita(Linha, Txt, Valor.Texto, Tamanho, Marca ? '?' : ' ');
        return;
    case TTipoCampo::N:
        CampoAEsquerda(Linha, Txt, Valor.Texto, Tamanho, '0');
        return;
    case TTipoCampo::I: {
        // The longest 64-bit number has 20 characters with its sign, so 24 are enough. to_chars
        // writes no ending zero, hence the length taken from r.ptr.
        char d[24];
        const auto r = std::to_chars(d, d + sizeof d, Valor.Inteiro);
        CampoAEsquerda(Linha, Txt, std::string_view(d, static_cast<size_t>(r.ptr - d)), Tamanho, '0');
        return;
    }
    case TTipoCampo::V: {
        // A negative count in the format means that the value brings its own: 1.5 with 3 decimals
        // gives "1500", and at width 7 "0001500".
        const int decimais = Formato.Decimais < 0 ? Valor.Decimais : Formato.Decimais;
        CampoAEsquerda(Linha, Txt, TACBrTXTClass::DigitosImplicitos(Valor.Valor, decimais), Tamanho, '0');
        return;
    }
    case TTipoCampo::D8:
    case TTipoCampo::T6:
    case TTipoCampo::DT14:
        // a text given in place of the date stands as it is (the zeros of a supply without fiscal document)
        if (!Valor.Texto.empty()) {
            Linha += Valor.Texto;
        } else if (Valor.Data.Val == 0) {
            // A date of 0 counts as missing and leaves only the delimiter, with no blanks or zeros
            // in its place.
            Linha += Txt.Delimitador();
        } else {
            const size_t inicio = Linha.size();
            Linha += Txt.Delimitador();
            if (!DataDireta(Linha, Formato.Tipo, Valor.Data)) {
                // Takes back the delimiter already written, because LFill puts its own in front
                // and the line would hold it twice.
                Linha.resize(inicio);
                Linha += Txt.LFill(Valor.Data, MascaraData(Formato.Tipo), true);
            }
        }
        return;
    case TTipoCampo::Bruto:
        // Goes in without delimiter, filling or cut, so the text has to bring its own width.
        Linha += Valor.Texto;
        return;
    case TTipoCampo::E:
        // Unlike X, the mark goes only into the filling on the left; blanks within the text stay
        // blanks.
        CampoAEsquerda(Linha, Txt, Valor.Texto, Tamanho, Marca ? '?' : ' ');
        return;
    case TTipoCampo::Doc:
        Linha += Txt.Delimitador();
        // Two characters follow the delimiter: the mark or "0", then the first character of the
        // text or a blank. "NF" gives "0N", or "?N" when marked.
        Linha += Marca ? '?' : '0';
        Linha += Valor.Texto.empty() ? std::string(" ") : Copy(Valor.Texto, 1, 1);
        return;
    }
}

bool MenorTexto(const std::string& a, const std::string& b) {
    // CompareText ignores the case of letters, so "ab" and "AB" count as equal and neither comes
    // before the other.
    return CompareText(a, b) < 0;
}

bool MenorInteiro(const int64_t& a, const int64_t& b) {
    return a < b;
}

std::string ChaveTexto(const std::string& s, int n) {
    return PadRight(s, n);
}

std::string ChaveData(TDateTime d, const char* mascara) {
    return FormatDateTime(mascara, d);
}

std::string ChaveInteiro(int64_t i, int n) {
    // The zeros make the order of the texts follow that of the numbers: "009" sorts before "010",
    // while "10" would sort before "9". This holds for numbers from 0 up that fit in n digits.
    return PadLeft(IntToStr(i), n, U'0');
}

std::string MaiusculaAZ(const std::string& s) {
    std::string r = s;
    // Bytes of accented letters lie outside a to z and stay as they are: "ação" becomes "AçãO".
    // Strip the accents first where the whole text must be in capitals.
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Takes out only these four signs; blanks, letters and other signs stay. "00.000.000/0000-00"
// shrinks from 18 characters to 14, the width of the CNPJ column.
std::string RemovePontuacao(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '.' && c != '-' && c != '/' && c != ',')
            r += c;
    return r;
}

int64_t InteiroDe(const std::string& s) {
    int64_t n = 0;
    // A text that is no number gives 0, which the caller cannot tell from a real "0".
    return TryStrToInt64(s, n) ? n : 0;
}

namespace {

using LX1 = TLayout<TRegistroX1>;
constexpr LX1::TCampo kX1[] = {
    {3, 14, N, LX1::De<&TRegistroX1::CNPJ>},
    {17, 14, X, LX1::De<&TRegistroX1::IE>},
    {31, 14, X, LX1::De<&TRegistroX1::IM>},
    {45, 50, X, LX1::De<&TRegistroX1::RAZAOSOCIAL>, TMarca::Alteracao},
};
// The last field starts at 45 and is 50 wide, so it ends at 45 + 50 - 1 = 94.
static_assert(Contiguo<LX1::TCampo>(kX1, 94));

using LX9 = TLayout<TRegistroX9, TRegistroX1>;
// Only the count comes from the X9 record; CNPJ and IE are read from the X1 record passed as
// context.
constexpr LX9::TCampo kX9[] = {
    {3, 14, N, [](const TRegistroX9&, const TRegistroX1& c) { return TValorCampo(c.CNPJ); }},
    {17, 14, X, [](const TRegistroX9&, const TRegistroX1& c) { return TValorCampo(c.IE); }},
    {31, 6, I, LX9::De<&TRegistroX9::TOT_REG>},
};
static_assert(Contiguo<LX9::TCampo>(kX9, 36));

} // namespace

void VerificaX1(const TACBrTXTClass& Txt, std::string_view Registro, const std::string& Rotulo,
                const TRegistroX1& Cabecalho) {
    // The prefix becomes part of the format string, so Rotulo must not hold a percent sign. An
    // empty CNPJ passes the check below.
    const std::string prefixo = "(" + std::string(Registro) + ") " + Rotulo + ": ";
    Txt.Check(CNPJValido(Cabecalho.CNPJ), prefixo + "O CNPJ \"%s\" digitado é inválido!", Cabecalho.CNPJ);
    Txt.Check(IEValida(Cabecalho.IE, Cabecalho.UF), prefixo + "A Inscrição Estadual \"%s\" digitada é inválida!",
              Cabecalho.IE);
}

std::string LinhaX1(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Registro, bool ComMarca) {
    // The mark needs both the wish of the caller and the InclusaoExclusao flag of the record. In
    // kX1 only RAZAOSOCIAL is tagged for it.
    return MontaLinha<TRegistroX1, TSemContexto>(Txt, Tipo, kX1, Registro, {}, true,
                                                 ComMarca && Registro.InclusaoExclusao);
}

std::string LinhaX9(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Cabecalho,
                    const TRegistroX9& Registro) {
    return MontaLinha<TRegistroX9, TRegistroX1>(Txt, Tipo, kX9, Registro, Cabecalho, true);
}

namespace {

template <bool Maiuscula> TValorCampo RazaoSocial(const TRegistroX1& r, const TSemContexto&) {
    // Stripping comes first because MaiusculaAZ would leave an accented letter in lower case.
    const std::string t = StripAccents(r.RAZAOSOCIAL);
    return TValorCampo(Maiuscula ? MaiusculaAZ(t) : t);
}

// The choice of case is a template argument because a getter receives only the record and the
// context; each value of it gives a table of its own.
template <bool Maiuscula>
constexpr LX1::TCampo kIdentificacao[] = {
    {3, 14, N, [](const TRegistroX1& r, const TSemContexto&) { return TValorCampo(RemovePontuacao(r.CNPJ)); }},
    {17, 14, X, [](const TRegistroX1& r, const TSemContexto&) { return TValorCampo(RemovePontuacao(r.IE)); }},
    {31, 14, X, [](const TRegistroX1& r, const TSemContexto&) { return TValorCampo(RemovePontuacao(r.IM)); }},
    {45, 50, X, RazaoSocial<Maiuscula>},
};
// Testing one variant covers both, since Maiuscula changes a getter but no column.
static_assert(Contiguo<LX1::TCampo>(kIdentificacao<false>, 94));

template <bool Maiuscula> TValorCampo Maiusculas(const std::string& s) {
    return TValorCampo(Maiuscula ? MaiusculaAZ(s) : s);
}

using LX3 = TLayout<TRegistroX3>;
template <bool Maiuscula>
constexpr LX3::TCampo kPrograma[] = {
    {3, 10, X, [](const TRegistroX3& r, const TSemContexto&) { return Maiusculas<Maiuscula>(r.LAUDO); }},
    {13, 50, X, [](const TRegistroX3& r, const TSemContexto&) { return Maiusculas<Maiuscula>(r.NOME); }},
    {63, 10, X, [](const TRegistroX3& r, const TSemContexto&) { return Maiusculas<Maiuscula>(r.VERSAO); }},
};
static_assert(Contiguo<LX3::TCampo>(kPrograma<false>, 72));

// Has the columns of kX9, but the punctuation of CNPJ and IE is removed before they are fitted to
// their width.
constexpr LX9::TCampo kTotalizacao[] = {
    {3, 14, N, [](const TRegistroX9&, const TRegistroX1& c) { return TValorCampo(RemovePontuacao(c.CNPJ)); }},
    {17, 14, X, [](const TRegistroX9&, const TRegistroX1& c) { return TValorCampo(RemovePontuacao(c.IE)); }},
    {31, 6, I, LX9::De<&TRegistroX9::TOT_REG>},
};
static_assert(Contiguo<LX9::TCampo>(kTotalizacao, 36));

} // namespace

void VerificaIdentificacao(const TACBrTXTClass& Txt, std::string_view Registro, const std::string& Rotulo,
                           const TRegistroX1& Registro1) {
    // these files carry the numbers with their punctuation, which the check leaves aside
    const std::string prefixo = "(" + std::string(Registro) + ") " + Rotulo + ": ";
    // The check sees the bare digits, while the message quotes the number as it was entered.
    Txt.Check(CNPJValido(RemovePontuacao(Registro1.CNPJ)), prefixo + "O CNPJ \"%s\" digitado é inválido!",
              Registro1.CNPJ);
    Txt.Check(IEValida(Registro1.IE, Registro1.UF), prefixo + "A Inscrição Estadual \"%s\" digitada é inválida!",
              Registro1.IE);
}

std::string LinhaIdentificacao(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Registro,
                               bool Maiuscula) {
    // each array becomes a span of its own: an array template's type is complete only once it is used
    using TCampos = std::span<const LX1::TCampo>;
    const TCampos campos = Maiuscula ? TCampos(kIdentificacao<true>) : TCampos(kIdentificacao<false>);
    return MontaLinha<TRegistroX1, TSemContexto>(Txt, Tipo, campos, Registro, {}, true);
}

std::string LinhaPrograma(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX3& Registro,
                          bool Maiuscula) {
    using TCampos = std::span<const LX3::TCampo>;
    const TCampos campos = Maiuscula ? TCampos(kPrograma<true>) : TCampos(kPrograma<false>);
    return MontaLinha<TRegistroX3, TSemContexto>(Txt, Tipo, campos, Registro, {}, true);
}

std::string LinhaTotalizacao(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& SoftHouse,
                             const TRegistroX9& Registro) {
    // Prints TOT_REG as it stands at this moment, so the detail lines must have been counted
    // before the call.
    return MontaLinha<TRegistroX9, TRegistroX1>(Txt, Tipo, kTotalizacao, Registro, SoftHouse, true);
}

} // namespace paf
