#pragma once

#include "signing/EadSigner.h"

#include <string>

// The EAD signer fed with the key files beside the calling program: a private key file (the PEM
// text enciphered under the default key, followed by 32 bytes that are skipped) and a plain
// public key file (PEM or eECFc key XML). Either path may be empty.
class TEAD {
public:
    TEAD(const std::string& pCaminhoChavePrivada, const std::string& pCaminhoChavePublica);

    void GetChavePrivada(std::string& chave) const;
    void GetChavePublica(std::string& chave) const;

    // Removes an existing record from the file itself, then returns "EAD" + the file's signature.
    std::string CalcularEADArquivo(const std::string& pNomeArquivo);
    // Appends the record, replacing an existing one; returns it.
    std::string AssinarArquivoComEAD(const std::string& pNomeArquivo);
    std::string RemoveEADArquivo(const std::string& nomeArquivo);
    bool VerificarEADArquivo(const std::string& pNomeArquivo);

private:
    TEadSigner Signer();

    std::string FChavePrivada;
    std::string FChavePublica;
};

// The EAD exports' routines, with their results as the exports give them (the session check uses company code 0).
std::string CalculaRegistroEAD(int pId, const std::string& pHashConexao, const std::string& pCaminhoArquivo,
                               const std::string& pCaminhoChavePrivada);
std::string AdicionaRegistroEAD(int pId, const std::string& pHashConexao, const std::string& pCaminhoArquivo,
                                const std::string& pCaminhoChavePrivada, const std::string& pCaminhoArquivoRegistroEAD);
std::string ConfereRegistroEAD(const std::string& pCaminhoArquivo, const std::string& pCaminhoChavePublica);
