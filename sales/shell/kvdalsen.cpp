/*
 * Builds the two data sets of the password change once, on the accessor's first call, and leaves
 * them without a connection until a caller sets one.
 */
#include "sales/shell/kvdalsen.h"

TdmAlterarSenha::TdmAlterarSenha() : qr_Usuario(nullptr), qr_UsoGeral(nullptr) {
    qr_Usuario.Name = "qr_Usuario";
    qr_Usuario.SQL().Add("SELECT CODUSU, FILUSU, APEUSU, SENHA1, SENHA2, CSENHA, VALSEN, NIVUSU");
    qr_Usuario.SQL().Add("  FROM KV_USU");
    qr_Usuario.SQL().Add(" WHERE APEUSU = :APEUSU");
    qr_UsoGeral.Name = "qr_UsoGeral";
}

TdmAlterarSenha& dmAlterarSenha() {
    static TdmAlterarSenha instance;
    return instance;
}
