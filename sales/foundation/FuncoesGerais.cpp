/*
 * Checks CPF and CNPJ numbers, edits and searches text, prepares folders and the workstation's
 * INI, and sets up numeric dataset fields. The helpers hold no state between calls, but two of
 * them can change the disk, by copying the INI or creating folders. Text positions count from 1,
 * with 0 for not found. FormatoCampo only computes a mask and range; DefineFormatoCampo puts them
 * on a field.
 */
#include "sales/foundation/FuncoesGerais.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>

std::string ConsisteCPF(const std::string& pCPF) {
    if (Trim(pCPF).empty())
        return {};
    // exactly 11 digits: a short text would pass with its missing positions counting as zero
    return CpfValid(pCPF) ? std::string() : "CPF inválido! Aceitar com erro?";
}

std::string ConsisteCNPJ(const std::string& pCNPJ) {
    if (Trim(pCNPJ).empty())
        return {};
    const std::string invalido = "CNPJ inválido! Aceitar com erro?";
    // The length is tested on the raw text, so a punctuated 18-character CNPJ is refused.
    if (pCNPJ.size() != 11 && pCNPJ.size() != 14)
        return invalido;
    // the sales checker reads a non-digit, and each position missing from 11 characters, as 0
    std::string digitos = pCNPJ;
    for (char& c : digitos)
        if (c < '0' || c > '9')
            c = '0';
    // Eleven characters gain three zeros on the right before the check digits are tested.
    digitos.resize(14, '0');
    return CnpjValid(digitos) ? std::string() : invalido;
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

// A positive pInicio searches forward from there. Otherwise windows as long as the sub-text slide
// leftwards from the end, and each step below 0 starts them one place earlier: in "abcabc", "bc"
// is found at 5 for 0 and at 2 for -2.
int PosicaoTexto(const std::string& pTexto, const std::string& pSubTexto, int pInicio) {
    if (pSubTexto.empty())
        return 0;
    if (pInicio > 0)
        return PosEx(pSubTexto, pTexto, pInicio);
    const int L = Length(pTexto), n = Length(pSubTexto);
    for (int inicio = L - n + 2 + pInicio; inicio >= 1; --inicio) {
        // A one-character sub-text with pInicio 0 starts one place past the end.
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
    // the workstation's settings outlive a restart: the user's configuration folder, not the temporary one
    std::string temp = ConfigDirectory();
    std::string nome = ChangeFileExt(ExecutableName(), ".INI");
    std::string origem = ExecutableDirectory() + nome;
    std::string destino = temp + nome;
    // never overwrites: an existing copy (or anything else of that name) is kept
    if (FileExists(origem) && !FileExists(destino))
        CopyFile(origem, destino, true);
    // The path is returned even when nothing was copied, so the file may not exist yet.
    return destino;
}

std::string IncluiBarraFinal(const std::string& pPath) {
    if (!pPath.empty() && IsPathDelimiter(pPath.back()))
        return pPath;
    return pPath + PathDelim;
}

bool CriaDiretorios(const std::string& pPath) {
    // IncluiBarraFinal would turn an empty path into the delimiter alone.
    if (pPath.empty())
        return true;
    std::string p = IncluiBarraFinal(pPath);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    bool resultado = true;
    size_t inicio = p[0] == '/' ? 1 : 0;
    // The added final delimiter makes the last level count too: "a/b" is tried as "a" and then as
    // "a/b". Starting after a leading slash keeps the root from being taken as an empty level.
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

// For 5 digits, 2 decimals and a maximum of 4 the mask is "##,##0.#0##". In the range pDigitos
// includes the decimals, so a non-integer field gets -999.99 to 999.99; an integer field of 5
// digits and no decimals gets -99999 to 99999.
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
    // Rounding to four places removes the binary remainder that the subtraction can leave.
    if (pTipo == ftBCD)
        limite = std::round(limite * 10000) / 10000;
    r.MaxValue = limite;
    r.MinValue = -limite;
    return r;
}

void DefineFormatoCampo(TField& pCampo, int pDigitos, int pDecimais, bool pNegativo, int pMaxDecimais) {
    // Leaving here keeps the field's own mask and range; FormatoCampo's result for 0 digits would
    // limit it to 0..0.
    if (pDigitos == 0 || !pCampo.IsNumeric())
        return;
    TFormatoCampo f = FormatoCampo(pCampo.DataType(), pDigitos, pDecimais, pNegativo, pMaxDecimais);
    pCampo.SetDisplayFormat(f.DisplayFormat);
    pCampo.SetMinValue(f.MinValue);
    pCampo.SetMaxValue(f.MaxValue);
}

void TornaSomenteLeitura(TDataSet& pDados) {
    for (int i = 0; i < pDados.FieldCount(); ++i)
        pDados.Fields(i).SetReadOnly(true);
}
