// The "Transacoes" document from outside: parsed, bound and read through every generated read, and its
// masked copy. Only the project's errors may come out, and a masked copy shows no more of a typed-in
// card than its last four characters and no password.

#include "fiscal/intake/KVUCopiaTransacao.h"
#include "fiscal/intake/TransacoesDump.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

namespace {

// Every read of every transaction. A read-only document creates nothing; a writable one creates the
// absent members, so it is only walked for inputs of a few transactions.
void ReadAll(const std::string& input, bool readOnly) {
    TXMLDocument doc = TXMLDocument::Parse(input, readOnly);
    if (!readOnly && doc.DocumentElement().Elements("Transacao").size() > 4)
        return;
    TTransacoesDump dump;
    dump.Lines = false;
    DumpTransacoes(GetTransacoes(doc), dump);
}

void CheckMasked(const TXMLElement& e) {
    const std::string name = e.LocalName();
    if (name == "TrocaDeSenha") {
        for (const TXMLElement& c : e.Elements())
            if (c.LocalName() == "Atual" || c.LocalName() == "Nova")
                Check(c.Text().empty(), "a password in the masked copy: " + c.Path());
    } else if (name == "CartaoManual") {
        for (const TXMLElement& c : e.Elements()) {
            const std::string value = c.Text();
            const int length = Length(value);
            if (c.LocalName() == "Cartao")
                Check(length <= 4 || Copy(value, 1, length - 4) == std::string(static_cast<size_t>(length - 4), '*'),
                      "card digits in the masked copy: " + c.Path());
            else if (c.LocalName() == "AnoValidade" || c.LocalName() == "MesValidade")
                Check(value == std::string(static_cast<size_t>(length), '*'), "expiry in the masked copy: " + c.Path());
        }
    }
    for (const TXMLElement& c : e.Elements())
        CheckMasked(c);
}

void Masked(const std::string& input) {
    const std::string copy = MascaraXMLTransacao(input);
    TXMLDocument doc = TXMLDocument::Parse(copy, true);
    if (TXMLElement root = doc.DocumentElement())
        CheckMasked(root);
    Check(MascaraXMLTransacao(copy) == copy, "masking a masked copy changed it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(AsText(data, size));
    OwnErrorsOnly("GetTransacoes (read-only)", [&] { ReadAll(input, true); });
    OwnErrorsOnly("GetTransacoes", [&] { ReadAll(input, false); });
    OwnErrorsOnly("MascaraXMLTransacao", [&] { Masked(input); });
    return 0;
}
