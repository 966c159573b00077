#include "shared/enums/EnumTable.h"

#include "shared/enums/EEnumeradorInvalido.h"

namespace enumtable {

void RaiseGuard(Guard g) {
    switch (g.kind) {
    case GuardKind::O:
        throw EEnumeradorInvalido(std::string("Opção de enumerador não implementada para ") + g.text + ".");
    case GuardKind::Msg:
        throw EEnumeradorInvalido(g.text);
    case GuardKind::None:
    case GuardKind::I:
        break;
    }
    throw EEnumeradorInvalido(std::string("Enumerador inválido para ") + g.text + ".");
}

std::string MsgValor(std::string_view input, std::string_view typeName) {
    std::string msg = "Valor de enumerador \"";
    msg += input;
    msg += "\" inválido para ";
    msg += typeName;
    msg += ".";
    return msg;
}

namespace {

char UpperAZ(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool SameCode(std::string_view code, std::string_view input, bool nocase) {
    if (!nocase) {
        return code == input;
    }
    if (code.size() != input.size()) {
        return false;
    }
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (UpperAZ(code[i]) != UpperAZ(input[i])) {
            return false;
        }
    }
    return true;
}

} // namespace enumtable
