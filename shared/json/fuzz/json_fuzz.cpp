// JSON readers of the records: the middleware answer envelope, its free content, the SAT return
// message and the typed getters. What a reader takes from a text, written and read again, gives the
// same text.

#include "platform/testsupport/FuzzChecks.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"
#include "shared/json/KVUMensagemJson.h"

using namespace korvel::fuzz;

namespace {

void Getters(const TJSONValue* doc) {
    for (const char* key : {"valor", "result", "livre"}) {
        TJSONUtil::GetStr(doc, key, "", true);
        TJSONUtil::GetStrList(doc, key, nullptr, true);
        TJSONUtil::GetInt(doc, key);
        TJSONUtil::GetInt64(doc, key);
        TJSONUtil::GetDoub(doc, key);
        TJSONUtil::GetCurr(doc, key);
        TJSONUtil::GetBool(doc, key);
        TJSONUtil::GetDateTime(doc, key);
        TJSONUtil::Vazio(TJSONUtil::GetValue(doc, key));
    }
}

void Envelope(const TJSONValue* doc) {
    const std::unique_ptr<TAPIResult> first = TAPIResultHelper::fromJSON(doc, true);
    const TJSONValue written = TAPIResultHelper::toJSON(*first, true);
    const std::string text = written.dump();
    const TJSONValue reread = TJSONUtil::Analisa(text);
    Check(!reread.is_discarded(), "a written answer does not parse: " + text);
    const std::unique_ptr<TAPIResult> second = TAPIResultHelper::fromJSON(&reread, true);
    Check(TAPIResultHelper::toJSON(*second, true) == written, "an answer changed on a second round: " + text);
}

void Message(const std::string& input) {
    TMensagemJson first;
    TMensagemJsonHelper::LoadJSONString(first, input);
    const std::string text = TMensagemJsonHelper::toJSONString(first);
    TMensagemJson second;
    TMensagemJsonHelper::LoadJSONString(second, text);
    Check(TMensagemJsonHelper::toJSONString(second) == text, "a SAT message changed on a second round: " + text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(AsText(data, size));
    TJSONValue doc;
    if (!OwnErrorsOnly("TJSONUtil::Analisa", [&] { doc = TJSONUtil::Analisa(input); }) || doc.is_discarded())
        return 0;
    OwnErrorsOnly("TJSONUtil getters", [&] { Getters(&doc); });
    OwnErrorsOnly("TAPIResultHelper", [&] { Envelope(&doc); });
    OwnErrorsOnly("TAPIResultHelper::getConteudoLivreFromString",
                  [&] { TAPIResultHelper::getConteudoLivreFromString(input); });
    OwnErrorsOnly("TMensagemJsonHelper", [&] { Message(input); });
    return 0;
}
