#include "fiscal/paf/registers/PAFLayout.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace paf {

namespace {

const char* MascaraData(TTipoCampo tipo) {
    return tipo == TTipoCampo::D8 ? "yyyymmdd" : tipo == TTipoCampo::T6 ? "hhnnss" : "yyyymmddhhnnss";
}

} // namespace

void FormataCampo(std::string& Linha, const TACBrTXTClass& Txt, TFormato Formato, int Tamanho, const TValorCampo& Valor,
                  bool Marca) {
    switch (Formato.Tipo) {
    case TTipoCampo::X:
        Linha += Txt.RFill(Valor.Texto, Tamanho, Marca ? '?' : ' ');
        return;
    case TTipoCampo::N:
        Linha += Txt.LFill(Valor.Texto, Tamanho, false, '0');
        return;
    case TTipoCampo::I:
        Linha += Txt.LFill(Valor.Inteiro, Tamanho, false, '0');
        return;
    case TTipoCampo::V: {
        const int decimais = Formato.Decimais < 0 ? Valor.Decimais : Formato.Decimais;
        Linha += Txt.LFill(TACBrTXTClass::DigitosImplicitos(Valor.Valor, decimais), Tamanho, false, '0');
        return;
    }
    case TTipoCampo::D8:
    case TTipoCampo::T6:
    case TTipoCampo::DT14:
        // a text given in place of the date stands as it is (the zeros of a supply without fiscal document)
        if (!Valor.Texto.empty())
            Linha += Valor.Texto;
        else
            Linha += Txt.LFill(Valor.Data, MascaraData(Formato.Tipo), true);
        return;
    case TTipoCampo::Bruto:
        Linha += Valor.Texto;
        return;
    }
}

bool MenorTexto(const std::string& a, const std::string& b) {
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

int64_t InteiroDe(const std::string& s) {
    int64_t n = 0;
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
static_assert(Contiguo<LX1::TCampo>(kX1, 94));

using LX9 = TLayout<TRegistroX9, TRegistroX1>;
constexpr LX9::TCampo kX9[] = {
    {3, 14, N, [](const TRegistroX9&, const TRegistroX1& c) { return TValorCampo(c.CNPJ); }},
    {17, 14, X, [](const TRegistroX9&, const TRegistroX1& c) { return TValorCampo(c.IE); }},
    {31, 6, I, LX9::De<&TRegistroX9::TOT_REG>},
};
static_assert(Contiguo<LX9::TCampo>(kX9, 36));

} // namespace

void VerificaX1(const TACBrTXTClass& Txt, std::string_view Registro, const std::string& Rotulo,
                const TRegistroX1& Cabecalho) {
    const std::string prefixo = "(" + std::string(Registro) + ") " + Rotulo + ": ";
    Txt.Check(CNPJValido(Cabecalho.CNPJ), prefixo + "O CNPJ \"%s\" digitado é inválido!", Cabecalho.CNPJ);
    Txt.Check(IEValida(Cabecalho.IE, Cabecalho.UF), prefixo + "A Inscrição Estadual \"%s\" digitada é inválida!",
              Cabecalho.IE);
}

std::string LinhaX1(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Registro) {
    return MontaLinha<TRegistroX1, TSemContexto>(Txt, Tipo, kX1, Registro, {}, true, Registro.InclusaoExclusao);
}

std::string LinhaX9(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Cabecalho,
                    const TRegistroX9& Registro) {
    return MontaLinha<TRegistroX9, TRegistroX1>(Txt, Tipo, kX9, Registro, Cabecalho, true);
}

} // namespace paf
