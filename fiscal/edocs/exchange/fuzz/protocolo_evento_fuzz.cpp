// The protocol and time of a cancellation event read from a middleware answer. Input that begins with "{"
// is the answer itself; any other is the event's XML inside a well-formed answer.

#include "fiscal/edocs/exchange/KVUCancelaNFE.h"
#include "platform/rtl/Encoding.h"
#include "platform/testsupport/FuzzChecks.h"
#include "shared/json/KVUJSON.h"

using namespace korvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string entrada(AsText(data, size));
    std::string resposta = entrada;
    if (entrada.empty() || entrada[0] != '{') {
        TJSONValue j;
        j["result"]["conteudo"]["livre"]["XMLEVENTO"] = entrada;
        resposta = j.dump(-1, ' ', false, TJSONValue::error_handler_t::replace);
    }
    const std::string sentinela = "protocolo anterior";
    std::string protocolo = sentinela;
    TDateTime registro = TDateTime(1.5);
    const bool ok = OwnErrorsOnly("GetProtocolo_DataEvento",
                                  [&] { TCancelaNFE::GetProtocolo_DataEvento(resposta, protocolo, registro); });
    if (ok && protocolo != sentinela) {
        Check(protocolo.size() <= resposta.size(), "a protocol longer than the answer");
        Check(IsValidUtf8(protocolo), "a protocol that is no UTF-8");
    }
    return 0;
}
