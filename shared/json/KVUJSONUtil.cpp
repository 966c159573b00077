/*
 * Reads and writes single JSON values with fixed rules for type, range and characters. The getters
 * search through Procura with a test for the wanted kind, so a value of another kind counts as
 * absent and the default is used. GetStr, GetStrList, SetStr and SetStrList pass their texts
 * through LimpaString, which keeps only the characters marked in one constant table. Text from
 * outside enters through Analisa, which limits the nesting before other code walks the document.
 */
#include "shared/json/KVUJSONUtil.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUTextoSessao.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// The valid characters, in the order the system lists them.
const char* const CaracteresValidos = "ÁÀÃÂÄÉÈÊËÍÌÎÏÓÒÕÔÖÚÙÛÜÝÇÑ áàãâäéèêëíìîïóòõôöúùûüýçñ'"
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                      "-=´~[],.;/\\\"!@#$%¨&*()_+`^{}<>:?|¹²³£¢¬§ªº";

// The valid set as Windows-1252 bytes; '?' is in the list, so unmappable characters survive as '?'.
const std::array<bool, 256>& TabelaValidos() {
    // Built on first use and only read afterwards, so threads can share it. The bytes are taken as
    // unsigned char because accented letters lie above 127 and would give a negative index where
    // char is signed.
    static const std::array<bool, 256> tabela = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : Utf8ToWin1252(CaracteresValidos))
            t[c] = true;
        return t;
    }();
    return tabela;
}

// The value under the key as given, in lower case or in upper case, of the kind `aceita` accepts.
template <class Pred> const TJSONValue* Procura(const TJSONValue* obj, const std::string& key, Pred aceita) {
    // Accepting nullptr lets callers chain lookups without a check after each step.
    if (obj == nullptr || !obj->is_object())
        return nullptr;
    // The kind is tested for each spelling: a number asked for under "id" in {"id":"x","ID":5}
    // gives 5. A spelling outside these three, such as "iD" for the key "id", is not found.
    const std::string grafias[] = {key, LowerCase(key), UpperCase(key)};
    for (const std::string& grafia : grafias) {
        auto it = obj->find(grafia);
        // The pointer leads into the caller's document and is valid only while that value exists
        // and its members are not changed.
        if (it != obj->end() && aceita(*it))
            return &*it;
    }
    return nullptr;
}

bool EhTexto(const TJSONValue& v) {
    return v.is_string();
}
bool EhNumero(const TJSONValue& v) {
    return v.is_number();
}
bool EhObjeto(const TJSONValue& v) {
    return v.is_object();
}
bool EhArray(const TJSONValue& v) {
    return v.is_array();
}
// Accepts JSON null too, so GetValue can return a pointer to a null value.
bool Qualquer(const TJSONValue&) {
    return true;
}

// A number that fits T; a fraction is cut toward zero, one out of range or not finite is no value.
template <class T> bool CabeEm(const TJSONValue& v) {
    if (v.is_number_float()) {
        // The largest int64_t becomes 2^63 as a double, one more than the type holds. The strict
        // comparison keeps that value out, as its conversion would overflow.
        const double d = v.get<double>();
        return std::isfinite(d) && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
               d < static_cast<double>(std::numeric_limits<T>::max());
    }
    // Must come before the signed test, because is_number_integer is also true for unsigned
    // values; read as int64_t, one above the signed maximum would turn negative and pass.
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (v.is_number_integer())
        return v.get<int64_t>() >= std::numeric_limits<T>::min() && v.get<int64_t>() <= std::numeric_limits<T>::max();
    return false;
}

// Currency holds about 9.2e14 units.
bool CabeEmCurrency(const TJSONValue& v) {
    if (!v.is_number())
        return false;
    // Stored in units of 1/10000, the limit becomes 9.2e18, just under the 64-bit maximum of about
    // 9.22e18.
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) < 9.2e14;
}

std::string Limpa(const std::string& s, bool trataQuebra) {
    // Cleaning comes first because CR and LF are not in the valid set and would be removed again.
    // The two characters backslash and n are both valid, survive it and then become a real line
    // break.
    std::string r = TJSONUtil::LimpaString(s);
    if (trataQuebra)
        r = StringReplace(r, "\\n", "\r\n", rfReplaceAll);
    return r;
}

} // namespace

std::string TJSONUtil::GetStr(const TJSONValue* pJSONObject, const std::string& pParametro, const std::string& pDefault,
                              bool pTrataQuebra) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, EhTexto);
    // The default is cleaned as well. A number under the key is not turned into text; it gives the
    // default.
    return Limpa(v ? v->get_ref<const std::string&>() : pDefault, pTrataQuebra);
}

std::unique_ptr<TStringList> TJSONUtil::GetStrList(const TJSONValue* pJSONObject, const std::string& pParametro,
                                                   std::unique_ptr<TStringList> pDefault, bool pTrataQuebra) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, EhArray);
    // Hands the caller's default list back; when the array exists, that list is destroyed on
    // return instead. An empty array gives an empty list, not the default.
    if (v == nullptr)
        return pDefault;
    auto lista = std::make_unique<TStringList>();
    // Elements that are no strings are skipped, so positions can shift: ["a",1,"b"] gives two
    // lines.
    for (const TJSONValue& e : *v)
        if (e.is_string())
            lista->Add(Limpa(e.get_ref<const std::string&>(), pTrataQuebra));
    return lista;
}

const TJSONValue* TJSONUtil::GetObj(const TJSONValue* pJSONObject, const std::string& pParametro) {
    return Procura(pJSONObject, pParametro, EhObjeto);
}

TJSONValue* TJSONUtil::GetObj(TJSONValue* pJSONObject, const std::string& pParametro) {
    // Casting const away is allowed because the object came in as non-const.
    return const_cast<TJSONValue*>(Procura(pJSONObject, pParametro, EhObjeto));
}

const TJSONValue* TJSONUtil::GetValue(const TJSONValue* pJSONObject, const std::string& pParametro) {
    return Procura(pJSONObject, pParametro, Qualquer);
}

int TJSONUtil::GetInt(const TJSONValue* pJSONObject, const std::string& pParametro, int pDefault) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, CabeEm<int>);
    return v ? v->get<int>() : pDefault;
}

int64_t TJSONUtil::GetInt64(const TJSONValue* pJSONObject, const std::string& pParametro, int64_t pDefault) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, CabeEm<int64_t>);
    return v ? v->get<int64_t>() : pDefault;
}

double TJSONUtil::GetDoub(const TJSONValue* pJSONObject, const std::string& pParametro, double pDefault) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, EhNumero);
    return v ? v->get<double>() : pDefault;
}

Currency TJSONUtil::GetCurr(const TJSONValue* pJSONObject, const std::string& pParametro, Currency pDefault) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, CabeEmCurrency);
    if (v == nullptr)
        return pDefault;
    // Also true for unsigned values; CabeEmCurrency has already kept them far inside the range of
    // int64_t.
    if (v->is_number_integer())
        return Currency(static_cast<long long>(v->get<int64_t>()));
    return Currency(v->get<double>());
}

bool TJSONUtil::GetBool(const TJSONValue* pJSONObject, const std::string& pParametro, bool pDefault) {
    // Two passes over the spellings: with {"Err":false,"err":true} the key "Err" gives true,
    // although its own spelling says false. The number 1 or the text "true" is no boolean and does
    // not count.
    if (Procura(pJSONObject, pParametro, [](const TJSONValue& v) { return v.is_boolean() && v.get<bool>(); }))
        return true;
    if (Procura(pJSONObject, pParametro, [](const TJSONValue& v) { return v.is_boolean() && !v.get<bool>(); }))
        return false;
    return pDefault;
}

TDateTime TJSONUtil::GetDateTime(const TJSONValue* pJSONObject, const std::string& pParametro, TDateTime pDefault) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, EhTexto);
    if (v == nullptr)
        return pDefault;
    const std::string texto = Trim(v->get_ref<const std::string&>());
    TDateTime dt;
    // The text is not filtered by LimpaString, only trimmed. A number under the key is no date
    // here and gives the default.
    if (texto.empty() || !TryStrToDateTime(texto, dt))
        return pDefault;
    return dt;
}

std::string TJSONUtil::GetCript(const TJSONValue* pJSONObject, const std::string& pParametro,
                                const std::string& pDefault) {
    const TJSONValue* v = Procura(pJSONObject, pParametro, EhTexto);
    // The stored text is deciphered exactly as read, since the character filter could drop part of
    // it. The default is returned without deciphering.
    return v ? DescriptografaTextoSessao(v->get_ref<const std::string&>()) : pDefault;
}

TJSONValue TJSONUtil::SetStr(const std::string& pStr, bool pTrataQuebra) {
    // Line breaks are replaced before the cleaning, which would drop them: CR LF between "a" and
    // "b" becomes backslash and n with the flag, and "ab" without it. A lone LF is dropped either
    // way.
    std::string s = pTrataQuebra ? StringReplace(pStr, "\r\n", "\\n", rfReplaceAll) : pStr;
    return TJSONValue(LimpaString(s));
}

TJSONValue TJSONUtil::SetStrList(const TStringList* pStrList, bool pTrataQuebra) {
    // A null list gives an empty array, not JSON null.
    TJSONValue a = TJSONValue::array();
    if (pStrList != nullptr)
        for (const std::string& linha : *pStrList)
            a.push_back(SetStr(linha, pTrataQuebra));
    return a;
}

TJSONValue TJSONUtil::SetInt(int pNum) {
    return TJSONValue(pNum);
}

TJSONValue TJSONUtil::SetInt64(int64_t pNum) {
    return TJSONValue(pNum);
}

TJSONValue TJSONUtil::SetDoub(double pNum) {
    return TJSONValue(pNum);
}

TJSONValue TJSONUtil::SetCurr(Currency pNum) {
    // 12 is stored as 120000, leaves no remainder and is written as 12, where a double would give
    // 12.0. 12.5 is stored as 125000, leaves 5000 and goes out as a double.
    if (pNum.Raw() % Currency::Scale == 0)
        return TJSONValue(pNum.Trunc());
    return TJSONValue(pNum.ToDouble());
}

TJSONValue TJSONUtil::SetBool(bool pBoo) {
    return TJSONValue(pBoo);
}

TJSONValue TJSONUtil::SetDateTime(TDateTime pDat, const std::string& pFormat, bool pTrataZero) {
    // Only the exact zero counts; a value with just a time of day, such as 0.5, is formatted
    // normally.
    if (pTrataZero && pDat.Val == 0)
        return TJSONValue("0000-00-00 00:00:00");
    return TJSONValue(FormatDateTime(pFormat, pDat));
}

TJSONValue TJSONUtil::SetCript(const std::string& pStr) {
    return TJSONValue(CriptografaTextoSessao(pStr));
}

TJSONValue TJSONUtil::ToJSONObject(const IPropriedadesPublicadas& pObjeto) {
    TJSONValue o = TJSONValue::object();
    // Members follow the order of the property list; a repeated name overwrites the earlier value
    // in its place.
    for (const TPropriedadePublicada& p : pObjeto.GetPropriedadesPublicadas()) {
        switch (p.Valor.VarType()) {
        case varInteger:
            o[p.Nome] = p.Valor.AsInteger();
            break;
        case varDouble:
        case varCurrency:
        case varDate:
            // Dates go out as day numbers, not as formatted text: 100.25 is six in the morning of
            // day 100. Four decimals keep the time to steps of 8.64 seconds.
            o[p.Nome] = SetCurr(Currency(p.Valor.AsDouble()));
            break;
        case varBoolean:
            o[p.Nome] = p.Valor.AsBoolean();
            break;
        default:
            // 64-bit integers and texts are written as their text form.
            o[p.Nome] = SetStr(VarToStr(p.Valor));
            break;
        }
    }
    return o;
}

bool TJSONUtil::Vazio(const TJSONValue* pJSONObject) {
    if (pJSONObject == nullptr || pJSONObject->is_null())
        return true;
    // An empty object or array does not count as empty, as its text is {} or []. The whole value
    // is written out for this test, which costs time on large documents.
    const std::string texto = pJSONObject->dump();
    return texto.empty() || texto == "\"\"" || texto == "null";
}

std::string TJSONUtil::LimpaString(const std::string& cStr) {
    const auto& validos = TabelaValidos();
    // One byte per character makes the table lookup possible. A tab is dropped, so "a", tab, "b"
    // gives "ab", while a character outside Windows-1252 arrives as '?' and stays.
    std::string bytes = Utf8ToWin1252(cStr);
    std::string r;
    r.reserve(bytes.size());
    for (unsigned char c : bytes)
        if (validos[c])
            r.push_back(static_cast<char>(c));
    return Win1252ToUtf8(r);
}

std::string TJSONUtil::GetCaracteresValidos() {
    return CaracteresValidos;
}

TJSONValue TJSONUtil::Analisa(const std::string& pTexto) {
    // The outermost object or array reports depth 0, so level 512 has depth 511 and passes, and
    // level 513 raises. Returning true keeps every element.
    auto limite = [](int profundidade, TJSONValue::parse_event_t evento, TJSONValue&) {
        if ((evento == TJSONValue::parse_event_t::object_start || evento == TJSONValue::parse_event_t::array_start) &&
            profundidade >= ProfundidadeMaxima)
            throw EConvertError("Documento JSON com mais de " + std::to_string(ProfundidadeMaxima) +
                                " níveis de aninhamento.");
        return true;
    };
    // The last argument turns syntax errors into a discarded value; the exception raised by limite
    // still reaches the caller.
    return TJSONValue::parse(pTexto, limite, false);
}
