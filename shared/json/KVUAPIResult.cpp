/*
 * Moves the middleware's answer envelope between JSON and objects, in both directions. Reading
 * starts in TAPIResultHelper::fromJSON, which picks the object to read, hands "controle" and
 * "conteudo" to the helpers of those parts and stores what they return. Single values pass through
 * TJSONUtil, so a missing or mistyped member ends as a default instead of a failure.
 * getConteudoLivreFromString skips the envelope objects and walks from the text straight to the
 * free object.
 */
#include "shared/json/KVUAPIResult.h"

#include "platform/rtl/StrUtils.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

namespace {

std::string SemMarcador(const std::string& s) {
    return StringReplace(s, MarcadorAborte, "", rfReplaceAll);
}

} // namespace

TAPIResult::TAPIResult() : FControle(std::make_unique<TControle>()), FConteudo(std::make_unique<TConteudo>()) {}

TAPIResult::~TAPIResult() = default;

// A setter may have stored nullptr, so the part is created again when needed. The reference lasts
// until the next SetObjControle, which destroys the old part.
TControle& TAPIResult::Controle() {
    if (!FControle)
        FControle = std::make_unique<TControle>();
    return *FControle;
}

TConteudo& TAPIResult::Conteudo() {
    if (!FConteudo)
        FConteudo = std::make_unique<TConteudo>();
    return *FConteudo;
}

std::unique_ptr<TControle> TControleHelper::fromJSON(const TJSONValue* pJsonObj) {
    auto c = std::make_unique<TControle>();
    c->Err = TJSONUtil::GetBool(pJsonObj, "err", false);
    c->Cod = TEnum::APIResultCodFromStr(TJSONUtil::GetStr(pJsonObj, "cod"));
    c->Msg = SemMarcador(TJSONUtil::GetStr(pJsonObj, "msg"));
    return c;
}

TJSONValue TControleHelper::toJSON(const TControle& pObject) {
    TJSONValue o = TJSONValue::object();
    o["err"] = TJSONUtil::SetBool(pObject.Err);
    o["cod"] = TJSONUtil::SetStr(TEnum::APIResultCodToStr(pObject.Cod));
    o["msg"] = TJSONUtil::SetStr(pObject.Msg);
    return o;
}

std::unique_ptr<TConteudo> TConteudoHelper::fromJSON(const TJSONValue* pJsonObj, bool pLeLivre) {
    auto c = std::make_unique<TConteudo>();
    c->Int = TJSONUtil::GetInt64(pJsonObj, "int", 0);
    c->Str = TJSONUtil::GetStr(pJsonObj, "str");
    c->Curr = TJSONUtil::GetCurr(pJsonObj, "curr", Currency());
    c->Bool = TJSONUtil::GetBool(pJsonObj, "bool", false);
    c->Date = TJSONUtil::GetDateTime(pJsonObj, "date", TDateTime());
    // An array or plain value under "livre" leaves Livre null, since GetObj accepts objects only.
    if (pLeLivre)
        if (const TJSONValue* livre = TJSONUtil::GetObj(pJsonObj, "livre"))
            c->Livre = std::make_shared<TJSONValue>(*livre);
    return c;
}

TJSONValue TConteudoHelper::toJSON(const TConteudo& pObject, bool pConverteLivre) {
    TJSONValue o = TJSONValue::object();
    o["int"] = TJSONUtil::SetInt64(pObject.Int);
    o["str"] = TJSONUtil::SetStr(pObject.Str);
    o["curr"] = TJSONUtil::SetCurr(pObject.Curr);
    o["bool"] = TJSONUtil::SetBool(pObject.Bool);
    o["date"] = TJSONUtil::SetDateTime(pObject.Date, FormatoDataHoraJSON, false);
    if (pConverteLivre && pObject.Livre)
        o["livre"] = *pObject.Livre;
    return o;
}

std::unique_ptr<TAPIResult> TAPIResultHelper::fromJSON(const TJSONValue* pJsonObj, bool pLeConteudo) {
    auto r = std::make_unique<TAPIResult>();
    // No answer still gives a usable envelope: no error, code not defined, empty message.
    if (pJsonObj == nullptr || pJsonObj->is_null())
        return r;
    const TJSONValue* obj = pJsonObj;
    if (const TJSONValue* result = TJSONUtil::GetObj(obj, "result"))
        obj = result;
    if (const TJSONValue* controle = TJSONUtil::GetObj(obj, "controle")) {
        r->SetObjControle(TControleHelper::fromJSON(controle));
    } else {
        // Taken after the step into "result": {"result":{"x":1}} gives the message {"x":1}. The
        // marker is looked for in this raw text because Msg has already lost it.
        const std::string texto = obj->dump();
        TControle& c = r->Controle();
        c.Cod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido;
        c.Msg = SemMarcador(texto);
        c.Err = ContainsStr(texto, MarcadorAborte);
    }
    if (pLeConteudo)
        if (const TJSONValue* conteudo = TJSONUtil::GetObj(obj, "conteudo"))
            r->SetObjConteudo(TConteudoHelper::fromJSON(conteudo, true));
    return r;
}

TJSONValue TAPIResultHelper::toJSON(const TAPIResult& pObject, bool pConverteConteudo) {
    TJSONValue o = TJSONValue::object();
    const TControle* controle = pObject.ControleAtual();
    // A missing control part is written with its defaults, so "controle" is present in the output.
    o["controle"] = TControleHelper::toJSON(controle ? *controle : TControle());
    if (pConverteConteudo && pObject.ConteudoAtual())
        o["conteudo"] = TConteudoHelper::toJSON(*pObject.ConteudoAtual(), true);
    return o;
}

std::unique_ptr<TJSONValue> TAPIResultHelper::getConteudoLivreFromString(const std::string& pJsonObj) {
    TJSONValue doc = TJSONUtil::Analisa(pJsonObj);
    if (doc.is_discarded() || !doc.is_object())
        return nullptr;
    // GetObj passes nullptr through, so one check after the last step covers a gap at any level.
    const TJSONValue* result = TJSONUtil::GetObj(&doc, "result");
    const TJSONValue* conteudo = TJSONUtil::GetObj(result, "conteudo");
    const TJSONValue* livre = TJSONUtil::GetObj(conteudo, "livre");
    if (livre == nullptr)
        return nullptr;
    // The pointer leads into doc, which is destroyed on return.
    return std::make_unique<TJSONValue>(*livre);
}
