#pragma once

#include <string>

// The connection hash of a signing session of company code 0, with the key of the signing settings.
std::string HashConexaoEAD(int pHandle);

// Copies pOrigem to pDestino and appends the EAD record signed with the private key file pChavePrivada.
// A failure raises "Não foi possivel Assinar arquivo." CR LF and the signer's answer, and leaves no
// destination behind.
void AssinaArquivoEAD(const std::string& pOrigem, const std::string& pChavePrivada, const std::string& pDestino);
