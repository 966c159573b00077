#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/Zip.h"

#include <cstdint>
#include <memory>
#include <string>

// Texts and padding (lengths in characters).
std::string PreencheEsquerda(const std::string& pTexto, char32_t pCaractere, int pTamanho);
std::string PreencheDireita(const std::string& pTexto, char32_t pCaractere, int pTamanho);
std::string Centraliza(const std::string& pTexto, char32_t pCaractere, int pTamanho);
// The path with a delimiter appended unless it already ends with one ('/' or '\').
std::string IncluiBarraDiretorio(const std::string& pPath);
std::string SomenteAlfanumericos(const std::string& pTexto);
// Accented letters to plain ones of the same case; each apostrophe doubled.
std::string RemoveAcentos(const std::string& pTexto);
std::string TrocaQuebraLinha(const std::string& pTexto, const std::string& pSeparador);
std::string FormataCNPJ(const std::string& pCNPJ);
std::unique_ptr<TStringList> SeparaTexto(const std::string& pTexto, const std::string& pSeparador);
inline int IIfInteiro(bool pCondicao, int a, int b) {
    return pCondicao ? a : b;
}
inline std::string IIfTexto(bool pCondicao, const std::string& a, const std::string& b) {
    return pCondicao ? a : b;
}
inline Variant IIfVariante(bool pCondicao, const Variant& a, const Variant& b) {
    return pCondicao ? a : b;
}

// Bar codes. ValidaEAN13: 13 digits whose last is the EAN-13 check digit of the first 12. ValidaGTIN: empty for
// a valid GTIN-8, 12, 13 or 14, else why it is not one.
bool ValidaEAN13(const std::string& pTexto);
std::string ValidaGTIN(const std::string& pTexto);

// Conversions.
std::string BoolParaTF(bool pValor);
std::string BoolParaTexto(bool pValor);
bool TFParaBool(const std::string& pTexto);
int StrParaIntPadrao(const std::string& pTexto, int pPadrao);
int StrParaInt(const std::string& pTexto);
int64_t StrParaInt64(const std::string& pTexto);
bool StrParaBool(const std::string& pTexto);
// "." as decimal and "," as thousands separator.
Currency TextoPontoParaCurr(const std::string& pTexto);
// A fixed-width number with implied decimals ("000012345", 9, 2 gives 123.45).
Currency TextoFixoParaCurr(const std::string& pValor, int pTam, int pDec);
// "yyyy-mm-dd hh:nn:ss"; a blank text gives 0.
TDateTime TextoParaDataHora(const std::string& pTexto);
TFormatSettings FormatoBrasileiro();
int CasasDecimais(Currency pValor);
std::string SqlPeriodoData(const std::string& pCampo, TDateTime pDataInicial, TDateTime pDataFinal);

// Rounding of money, rates and quantities: integer part plus
// round((fraction + 1e-11) × 10^places) / 10^places, an exact half going to the even neighbour.
double ArredondaValor(double pValor, int pCasas);
Currency ArredondaValor(Currency pValor, int pCasas);
// Cut toward zero to the given places.
double TruncaValor(double pValor, int pCasas);
Currency TruncaValor(Currency pValor, int pCasas);

// Paths, names and the plain dated log.
std::string DiretorioAtual();
std::string DiretorioAplicacao(const std::string& pSub);
std::string DiretorioData(const std::string& pBase);
// Logs/<sub>/yyyy/mm/dd/ under the current folder, created when missing.
std::string DiretorioLog(const std::string& pSub);
std::string NomeArquivoLog();
std::string NomeModuloExecutavel();
std::string NomeExecutavel();
// Appends a blank line, the date and time and the message; never raises.
void GravaLog(const std::string& pMensagem, bool pGrava);
// Creates the folder when missing and checks that a file can be written there; never raises.
bool ValidaPath(const std::string& pDiretorio);

// Zip and Base64 files. Unpacking keeps to pLimites; a refused archive leaves nothing unpacked.
int CompactaArquivo(const std::string& pArquivoZip, const std::string& pArquivo);
int DescompactaArquivo(const std::string& pArquivoZip, const std::string& pDiretorio, TStringList& pLista,
                       const TZipLimits& pLimites = {});
std::string CodificaArquivoBase64(const std::string& pArquivo, bool pCompacta);
// Returns the chosen file's content; pNomeArquivo receives its full path (deleted on return).
std::string DecodificaArquivoBase64(const std::string& pBase64, const std::string& pExtensao, std::string& pNomeArquivo,
                                    const TZipLimits& pLimites = {});
