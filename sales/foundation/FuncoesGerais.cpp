#include "sales/foundation/FuncoesGerais.h"

#include "platform/data/TField.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Digit at position i (1-based); a missing position or a non-digit counts as 0.
int Digito(const std::string& s, size_t i) {
    if (i < 1 || i > s.size())
        return 0;
    char c = s[i - 1];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

int DigitoVerificador(int soma) {
    int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

std::string ConsisteCPF(const std::string& pCPF) {
    if (Trim(pCPF).empty())
        return {};
    const std::string invalido = "CPF inválido! Aceitar com erro?";
    // a short text would pass with its missing positions counting as zero
    if (pCPF.size() != 11 || !IsDigitText(pCPF))
        return invalido;
    int s1 = 0, s2 = 0;
    for (size_t i = 1; i <= 9; ++i) {
        s1 += Digito(pCPF, i) * static_cast<int>(11 - i);
        s2 += Digito(pCPF, i) * static_cast<int>(12 - i);
    }
    int d1 = DigitoVerificador(s1);
    int d2 = DigitoVerificador(s2 + d1 * 2);
    return d1 == Digito(pCPF, 10) && d2 == Digito(pCPF, 11) ? std::string() : invalido;
}

std::string ConsisteCNPJ(const std::string& pCNPJ) {
    if (Trim(pCNPJ).empty())
        return {};
    static constexpr int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int pesos2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int s1 = 0, s2 = 0;
    for (size_t i = 1; i <= 12; ++i) {
        s1 += Digito(pCNPJ, i) * pesos1[i - 1];
        s2 += Digito(pCNPJ, i) * pesos2[i - 1];
    }
    int d1 = DigitoVerificador(s1);
    int d2 = DigitoVerificador(s2 + d1 * 2);
    bool valido = (pCNPJ.size() == 11 || pCNPJ.size() == 14) && d1 == Digito(pCNPJ, 13) && d2 == Digito(pCNPJ, 14);
    return valido ? std::string() : "CNPJ inválido! Aceitar com erro?";
}

std::string ZerosEsquerda(int64_t pNumero, int pTamanho) {
    std::string s = IntToStr(pNumero);
    while (static_cast<int>(s.size()) < pTamanho)
        s = "0" + s;
    return s;
}

std::string SubstituiTexto(const std::string& pTexto, const std::string& pProcura, const std::string& pTroca,
                           bool pIgnoraCaixa) {
    if (pProcura.empty())
        return pTexto;
    return StringReplace(pTexto, pProcura, pTroca, rfReplaceAll | (pIgnoraCaixa ? rfIgnoreCase : 0u));
}

std::string ObtemDiretorioTemp() {
    std::string t = TempDirectory();
    return t.size() < 128 ? t : std::string();
}

int DiaDaData(TDateTime pData) {
    return DayOf(pData);
}

bool SoNumeros(const std::string& pTexto) {
    return IsDigitText(pTexto);
}

int NumeroRelease() {
    return 0;
}

std::string ObtemRelease(bool pSomenteNumero) {
    return pSomenteNumero ? IntToStr(NumeroRelease()) : "r" + IntToStr(NumeroRelease());
}

std::string ObtemBuild() {
    return "build 52";
}

int PosicaoTexto(const std::string& pTexto, const std::string& pSubTexto, int pInicio) {
    if (pSubTexto.empty())
        return 0;
    if (pInicio > 0)
        return PosEx(pSubTexto, pTexto, pInicio);
    const int L = Length(pTexto), n = Length(pSubTexto);
    for (int inicio = L - n + 2 + pInicio; inicio >= 1; --inicio) {
        if (inicio > L)
            continue;
        std::string janela = Copy(pTexto, inicio, n);
        int p = Pos(pSubTexto, janela);
        if (p > 0)
            return inicio + p - 1;
    }
    return 0;
}

int PosTexto(const std::string& pTexto, const std::string& pSubTexto) {
    return Pos(pSubTexto, pTexto);
}

std::string ObtemArquivoIni() {
    std::string temp = TempDirectory();
    std::string nome = ChangeFileExt(ExecutableName(), ".INI");
    std::string origem = ExecutableDirectory() + nome;
    std::string destino = temp + nome;
    // never overwrites: an existing copy (or anything else of that name) is kept
    if (FileExists(origem) && !FileExists(destino))
        CopyFile(origem, destino, true);
    return destino;
}

std::string IncluiBarraFinal(const std::string& pPath) {
    if (!pPath.empty() && IsPathDelimiter(pPath.back()))
        return pPath;
    return pPath + PathDelim;
}

bool CriaDiretorios(const std::string& pPath) {
    if (pPath.empty())
        return true;
    std::string p = IncluiBarraFinal(pPath);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    bool resultado = true;
    size_t inicio = p[0] == '/' ? 1 : 0;
    for (size_t i = p.find('/', inicio); i != std::string::npos; i = p.find('/', i + 1)) {
        std::string nivel = p.substr(0, i);
        if (nivel.empty() || DirectoryExists(nivel))
            continue;
        resultado = CreateDir(nivel);
    }
    return resultado;
}

bool ValorNaLista(int pValor, std::initializer_list<int> pLista) {
    return std::find(pLista.begin(), pLista.end(), pValor) != pLista.end();
}

TFormatoCampo FormatoCampo(TFieldType pTipo, int pDigitos, int pDecimais, bool pNegativo, int pMaxDecimais) {
    TFormatoCampo r;
    if (pDigitos == 0)
        return r;
    std::string mascara;
    for (int k = pDigitos; k >= 1; --k) {
        mascara += k == 1 ? '0' : '#';
        if (k != 1 && k % 3 == 1)
            mascara += ',';
    }
    if (pDecimais > 0) {
        mascara += '.';
        for (int k = 1; k <= pDecimais; ++k)
            mascara += k < pDecimais ? '#' : '0';
        for (int k = pDecimais; k < pMaxDecimais; ++k)
            mascara += '#';
    }
    if (pNegativo)
        mascara = mascara + ";-" + mascara;
    r.DisplayFormat = mascara;
    int inteiros = pDigitos - pDecimais;
    double limite;
    const bool inteiro = pTipo == ftSmallint || pTipo == ftInteger || pTipo == ftLargeint;
    if (inteiro)
        limite = std::pow(10.0, inteiros) - 1;
    else
        limite = std::pow(10.0, inteiros) - std::pow(10.0, -pDecimais);
    if (pTipo == ftBCD)
        limite = std::round(limite * 10000) / 10000;
    r.MaxValue = limite;
    r.MinValue = -limite;
    return r;
}

void DefineFormatoCampo(TField& pCampo, int pDigitos, int pDecimais, bool pNegativo, int pMaxDecimais) {
    if (pDigitos == 0 || !pCampo.IsNumeric())
        return;
    TFormatoCampo f = FormatoCampo(pCampo.DataType(), pDigitos, pDecimais, pNegativo, pMaxDecimais);
    pCampo.SetDisplayFormat(f.DisplayFormat);
    pCampo.SetMinValue(f.MinValue);
    pCampo.SetMaxValue(f.MaxValue);
}
