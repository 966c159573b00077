#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"
#include "shared/json/KVUJSONFwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Date-time form of the records' JSON texts.
inline constexpr const char* FormatoDataHoraJSON = "DD/MM/YYYY HH:NN:SS";

// One published property as the object-to-JSON conversion sees it: 32-bit integers, 64-bit
// integers, floating values (currency, double, date-time), booleans, or texts (an enumeration
// gives its identifier).
struct TPropriedadePublicada {
    std::string Nome;
    Variant Valor;
};

// A class whose published properties ToJSONObject can write.
class IPropriedadesPublicadas {
public:
    virtual ~IPropriedadesPublicadas() = default;
    virtual std::vector<TPropriedadePublicada> GetPropriedadesPublicadas() const = 0;
};

// Typed reads and writes of single JSON values. Every Get looks the key up as given, then in
// lower case, then in upper case, and only a value of the asked JSON type counts; a missing
// object, key or value gives the default. Texts keep only the characters of GetCaracteresValidos.
class TJSONUtil {
public:
    // Documents nest at most this deep; the readers and writers of a deeper one would exhaust the stack.
    static constexpr int ProfundidadeMaxima = 512;
    // Parses a text from outside; a malformed one gives a discarded value (is_discarded), a document
    // nested deeper than ProfundidadeMaxima raises EConvertError.
    static TJSONValue Analisa(const std::string& pTexto);

    static std::string GetStr(const TJSONValue* pJSONObject, const std::string& pParametro,
                              const std::string& pDefault = std::string(), bool pTrataQuebra = false);
    // A new list of the array's strings, each cleaned as by GetStr; else pDefault.
    static std::unique_ptr<TStringList> GetStrList(const TJSONValue* pJSONObject, const std::string& pParametro,
                                                   std::unique_ptr<TStringList> pDefault = nullptr,
                                                   bool pTrataQuebra = false);
    // The object at the key (inside pJSONObject), or nullptr.
    static const TJSONValue* GetObj(const TJSONValue* pJSONObject, const std::string& pParametro);
    static TJSONValue* GetObj(TJSONValue* pJSONObject, const std::string& pParametro);
    // Any value at the key, or nullptr.
    static const TJSONValue* GetValue(const TJSONValue* pJSONObject, const std::string& pParametro);
    static int GetInt(const TJSONValue* pJSONObject, const std::string& pParametro, int pDefault = 0);
    static int64_t GetInt64(const TJSONValue* pJSONObject, const std::string& pParametro, int64_t pDefault = 0);
    static double GetDoub(const TJSONValue* pJSONObject, const std::string& pParametro, double pDefault = 0);
    // The number rounded to four decimals.
    static Currency GetCurr(const TJSONValue* pJSONObject, const std::string& pParametro,
                            Currency pDefault = Currency());
    // True under any spelling wins over false under any spelling.
    static bool GetBool(const TJSONValue* pJSONObject, const std::string& pParametro, bool pDefault = false);
    // The text read with the workstation's date and time format; blank or unreadable gives pDefault.
    static TDateTime GetDateTime(const TJSONValue* pJSONObject, const std::string& pParametro,
                                 TDateTime pDefault = TDateTime());
    // The text deciphered with DescriptografaTextoSessao.
    static std::string GetCript(const TJSONValue* pJSONObject, const std::string& pParametro,
                                const std::string& pDefault = std::string());

    static TJSONValue SetStr(const std::string& pStr, bool pTrataQuebra = false);
    static TJSONValue SetStrList(const TStringList* pStrList, bool pTrataQuebra = false);
    static TJSONValue SetInt(int pNum);
    static TJSONValue SetInt64(int64_t pNum);
    static TJSONValue SetDoub(double pNum);
    // A whole value is written without decimals, any other with at most four.
    static TJSONValue SetCurr(Currency pNum);
    static TJSONValue SetBool(bool pBoo);
    // With pTrataZero the zero date gives "0000-00-00 00:00:00".
    static TJSONValue SetDateTime(TDateTime pDat, const std::string& pFormat = FormatoDataHoraJSON,
                                  bool pTrataZero = false);
    static TJSONValue SetCript(const std::string& pStr);

    static TJSONValue ToJSONObject(const IPropriedadesPublicadas& pObjeto);

    // True for none, JSON null, or a value whose text is "", "null" or an empty JSON string.
    static bool Vazio(const TJSONValue* pJSONObject);
    static std::string LimpaString(const std::string& cStr);
    static std::string GetCaracteresValidos();
};
