#pragma once

#include "platform/db/DbTypes.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/Variant.h"

#include <initializer_list>
#include <string>

// Document-number checks, text helpers, numeric field formats and the per-workstation INI.

// Empty when valid or blank, else "CPF inválido! Aceitar com erro?". A CPF must have 11 digits.
std::string ConsisteCPF(const std::string& pCPF);
// Empty when valid or blank, else "CNPJ inválido! Aceitar com erro?".
std::string ConsisteCNPJ(const std::string& pCNPJ);
std::string ZerosEsquerda(int64_t pNumero, int pTamanho);
// Replaces every occurrence, never rescanning a replacement.
std::string SubstituiTexto(const std::string& pTexto, const std::string& pProcura, const std::string& pTroca,
                           bool pIgnoraCaixa);
inline std::string IIf(bool pCondicao, const std::string& a, const std::string& b) {
    return pCondicao ? a : b;
}
inline int IIfInt(bool pCondicao, int a, int b) {
    return pCondicao ? a : b;
}
inline Variant IIfVariant(bool pCondicao, const Variant& a, const Variant& b) {
    return pCondicao ? a : b;
}
// The temporary folder with its trailing delimiter; empty when it does not fit 128 characters.
std::string ObtemDiretorioTemp();
int DiaDaData(TDateTime pData);
bool SoNumeros(const std::string& pTexto);
int NumeroRelease();
std::string ObtemRelease(bool pSomenteNumero);
std::string ObtemBuild();
// Position of the sub-text at or after pInicio; pInicio <= 0 searches backwards.
int PosicaoTexto(const std::string& pTexto, const std::string& pSubTexto, int pInicio);
int PosTexto(const std::string& pTexto, const std::string& pSubTexto);
// The program's INI in the temporary folder, seeded once from the copy beside the program.
std::string ObtemArquivoIni();
std::string IncluiBarraFinal(const std::string& pPath);
// Creates every missing level; false when the last creation attempted failed.
bool CriaDiretorios(const std::string& pPath);
bool ValorNaLista(int pValor, std::initializer_list<int> pLista);

class TField;

// Display mask and value range of a numeric dataset field.
struct TFormatoCampo {
    std::string DisplayFormat;
    double MinValue = 0;
    double MaxValue = 0;
};

// The mask and range DefineFormatoCampo gives a field of the type: N digits, d decimals,
// negatives allowed, m maximum decimals.
TFormatoCampo FormatoCampo(TFieldType pTipo, int pDigitos, int pDecimais, bool pNegativo, int pMaxDecimais);
// Sets the display mask and value range of a numeric field; nothing happens when N is 0.
void DefineFormatoCampo(TField& pCampo, int pDigitos, int pDecimais, bool pNegativo, int pMaxDecimais);

class TDataSet;
// Every field of the dataset read-only.
void TornaSomenteLeitura(TDataSet& pDados);
