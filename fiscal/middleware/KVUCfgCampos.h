#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

#include <functional>
#include <string>
#include <vector>

// The key of pObjeto equal to pNome without regard to case ("" when there is none).
std::string ChaveCfg(const TJSONValue* pObjeto, const std::string& pNome);

// One member of a configuration class in its JSON document: its name, its default, and how it is read
// and written. A class's table of members drives its constructor's defaults, fromJSON and toJSON.
template <class C> struct TCampoCfg {
    std::string Nome;
    std::function<void(C&)> Padrao;
    // Reads the member under the document's own spelling of the name; a missing one gives the default.
    std::function<void(C&, const TJSONValue*, const std::string&)> Le;
    std::function<void(const C&, TJSONValue&)> Escreve;
};

template <class C> using TCamposCfg = std::vector<TCampoCfg<C>>;

enum class TFormaTexto { Simples, Cifrado, Quebras };

template <class C>
TCampoCfg<C> CampoTexto(const std::string& pNome, std::string C::*pMembro, TFormaTexto pForma = TFormaTexto::Simples,
                        const std::string& pPadrao = std::string()) {
    return {pNome, [=](C& c) { c.*pMembro = pPadrao; },
            [=](C& c, const TJSONValue* o, const std::string& k) {
                c.*pMembro = pForma == TFormaTexto::Cifrado
                                 ? TJSONUtil::GetCript(o, k, pPadrao)
                                 : TJSONUtil::GetStr(o, k, pPadrao, pForma == TFormaTexto::Quebras);
            },
            [=](const C& c, TJSONValue& j) {
                j[pNome] = pForma == TFormaTexto::Cifrado
                               ? TJSONUtil::SetCript(c.*pMembro)
                               : TJSONUtil::SetStr(c.*pMembro, pForma == TFormaTexto::Quebras);
            }};
}

template <class C> TCampoCfg<C> CampoInteiro(const std::string& pNome, int C::*pMembro, int pPadrao = 0) {
    return {pNome, [=](C& c) { c.*pMembro = pPadrao; },
            [=](C& c, const TJSONValue* o, const std::string& k) { c.*pMembro = TJSONUtil::GetInt(o, k, pPadrao); },
            [=](const C& c, TJSONValue& j) { j[pNome] = TJSONUtil::SetInt(c.*pMembro); }};
}

template <class C> TCampoCfg<C> CampoLogico(const std::string& pNome, bool C::*pMembro, bool pPadrao = false) {
    return {pNome, [=](C& c) { c.*pMembro = pPadrao; },
            [=](C& c, const TJSONValue* o, const std::string& k) { c.*pMembro = TJSONUtil::GetBool(o, k, pPadrao); },
            [=](const C& c, TJSONValue& j) { j[pNome] = TJSONUtil::SetBool(c.*pMembro); }};
}

template <class C> TCampoCfg<C> CampoData(const std::string& pNome, TDateTime C::*pMembro) {
    return {pNome, [=](C& c) { c.*pMembro = TDateTime(); },
            [=](C& c, const TJSONValue* o, const std::string& k) { c.*pMembro = TJSONUtil::GetDateTime(o, k); },
            [=](const C& c, TJSONValue& j) { j[pNome] = TJSONUtil::SetDateTime(c.*pMembro); }};
}

template <class C> TCampoCfg<C> CampoMoeda(const std::string& pNome, Currency C::*pMembro, Currency pPadrao) {
    return {pNome, [=](C& c) { c.*pMembro = pPadrao; },
            [=](C& c, const TJSONValue* o, const std::string& k) { c.*pMembro = TJSONUtil::GetCurr(o, k, pPadrao); },
            [=](const C& c, TJSONValue& j) { j[pNome] = TJSONUtil::SetCurr(c.*pMembro); }};
}

// An enumeration stored as its numeric code; a code outside the list goes through the conversion, which
// raises its own message or gives its fallback.
template <class C, class E>
TCampoCfg<C> CampoEnumInt(const std::string& pNome, E C::*pMembro, E pPadrao, E (*pDeInt)(int), int (*pParaInt)(E)) {
    return {pNome, [=](C& c) { c.*pMembro = pPadrao; },
            [=](C& c, const TJSONValue* o, const std::string& k) {
                c.*pMembro = k.empty() ? pPadrao : pDeInt(TJSONUtil::GetInt(o, k, pParaInt(pPadrao)));
            },
            [=](const C& c, TJSONValue& j) { j[pNome] = TJSONUtil::SetInt(pParaInt(c.*pMembro)); }};
}

// An enumeration stored as its text code.
template <class C, class E>
TCampoCfg<C> CampoEnumStr(const std::string& pNome, E C::*pMembro, E pPadrao, E (*pDeStr)(const std::string&),
                          std::string (*pParaStr)(E)) {
    return {pNome, [=](C& c) { c.*pMembro = pPadrao; },
            [=](C& c, const TJSONValue* o, const std::string& k) {
                c.*pMembro = k.empty() ? pPadrao : pDeStr(TJSONUtil::GetStr(o, k, pParaStr(pPadrao)));
            },
            [=](const C& c, TJSONValue& j) { j[pNome] = TJSONUtil::SetStr(pParaStr(c.*pMembro)); }};
}

// A sub-object (a TSubCfg member) read and written by its own class's helper H.
template <class H, class C, class M> TCampoCfg<C> CampoObjeto(const std::string& pNome, M C::*pMembro) {
    return {pNome, [=](C& c) { (c.*pMembro).SetObj(nullptr); },
            [=](C& c, const TJSONValue* o, const std::string& k) {
                (c.*pMembro).SetObj(H::fromJSON(TJSONUtil::GetObj(o, k)));
            },
            [=](const C& c, TJSONValue& j) { j[pNome] = H::toJSON((c.*pMembro).Get()); }};
}

template <class C> void AplicaPadroesCfg(C& pObjeto, const TCamposCfg<C>& pCampos) {
    for (const auto& campo : pCampos)
        campo.Padrao(pObjeto);
}

// Every member of the table, each read under the document's spelling of its name.
template <class C> void LeCamposCfg(C& pObjeto, const TJSONValue* pJSON, const TCamposCfg<C>& pCampos) {
    for (const auto& campo : pCampos) {
        const std::string chave = ChaveCfg(pJSON, campo.Nome);
        if (chave.empty())
            campo.Padrao(pObjeto);
        else
            campo.Le(pObjeto, pJSON, chave);
    }
}

template <class C> void EscreveCamposCfg(const C& pObjeto, TJSONValue& pJSON, const TCamposCfg<C>& pCampos) {
    for (const auto& campo : pCampos)
        campo.Escreve(pObjeto, pJSON);
}
