#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <cstdint>
#include <memory>
#include <string>

// Abort marker of the middleware: removed from every message, and an answer without a control
// part that carries it is an error.
inline constexpr const char* MarcadorAborte = "**ABORTE**";

class TControle {
public:
    std::string Msg;
    TEnumAPIResultCod Cod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido;
    bool Err = false;
};

class TConteudo {
public:
    // A free JSON object; one read from an answer is a copy, so it outlives the parsed text.
    std::shared_ptr<TJSONValue> Livre;
    TDateTime Date;
    int64_t Int = 0;
    std::string Str;
    bool Bool = false;
    Currency Curr;
    // Not carried by the JSON form.
    int64_t Int2 = 0;
};

// The envelope of a middleware answer: control and content, both owned and never missing.
class TAPIResult {
public:
    TAPIResult();
    ~TAPIResult();
    TAPIResult(const TAPIResult&) = delete;
    TAPIResult& operator=(const TAPIResult&) = delete;

    TControle& Controle();
    TConteudo& Conteudo();
    // The parts as they are, without creating them (nullptr when missing).
    const TControle* ControleAtual() const { return FControle.get(); }
    const TConteudo* ConteudoAtual() const { return FConteudo.get(); }
    void SetObjControle(std::unique_ptr<TControle> Value) { FControle = std::move(Value); }
    void SetObjConteudo(std::unique_ptr<TConteudo> Value) { FConteudo = std::move(Value); }

private:
    std::unique_ptr<TControle> FControle;
    std::unique_ptr<TConteudo> FConteudo;
};

class TControleHelper {
public:
    static std::unique_ptr<TControle> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TControle& pObject);
};

class TConteudoHelper {
public:
    static std::unique_ptr<TConteudo> fromJSON(const TJSONValue* pJsonObj, bool pLeLivre);
    static TJSONValue toJSON(const TConteudo& pObject, bool pConverteLivre);
};

class TAPIResultHelper {
public:
    // Reads inside "result" when present; without "controle" the whole text is the message.
    static std::unique_ptr<TAPIResult> fromJSON(const TJSONValue* pJsonObj, bool pLeConteudo);
    // "controle", and "conteudo" with "livre" when asked and present; no "result" wrapper.
    static TJSONValue toJSON(const TAPIResult& pObject, bool pConverteConteudo);
    // A copy of result.conteudo.livre, or nullptr when the text is no object or a step is missing.
    static std::unique_ptr<TJSONValue> getConteudoLivreFromString(const std::string& pJsonObj);
};
