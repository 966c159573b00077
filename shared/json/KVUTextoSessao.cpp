#include "shared/json/KVUTextoSessao.h"

#include "platform/crypto/Rijndael.h"
#include "platform/rtl/Encoding.h"
#include "signing/SigningKeys.h"
#include "signing/SigningProfile.h"
#include "signing/SigningSession.h"

namespace {

constexpr int CodigoEmpresaSessao = 0;

// Opens a session of company code 0 and makes the check the cipher makes before it works.
void AbreSessao() {
    const int id = Conecta();
    ConfereHashConexao(id, HashConexao(id, CodigoEmpresaSessao, PerfilFiscora()), CodigoEmpresaSessao, PerfilFiscora());
}

TRijndaelEcb CifraPadrao() {
    return TRijndaelEcb(Utf8ToWin1252(ChavePadrao()));
}

} // namespace

std::string CriptografaTextoSessao(const std::string& pTexto) {
    if (pTexto.empty())
        return std::string();
    AbreSessao();
    return CifraPadrao().EncryptString(Utf8ToWin1252(pTexto));
}

std::string DescriptografaTextoSessao(const std::string& pTexto) {
    if (pTexto.empty())
        return std::string();
    AbreSessao();
    return Win1252ToUtf8(CifraPadrao().DecryptString(pTexto));
}
