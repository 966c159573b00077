#pragma once

#include <string>

// Whole-file cipher for partner programs and the mail-attachment cipher over the file store.
// Results are the exports' texts: empty on success, else the failure text.

// A new empty file "<temporary folder>/<number below 9 999 999>.TMP"; throws
// "Não foi possível criar o arquivo Temporário!" after 501 tries.
std::string CriaArquivoTemporario();

// The origin's bytes followed by its 32-character MD5 digest text, enciphered under the default key.
std::string CriptografaArquivo(const std::string& pArquivoOrigem, const std::string& pArquivoDestino);
// Session check with company code 0; "O Arquivo <origin> está corrompido!" when the embedded
// digest does not match, and then no destination is left.
std::string DescriptografaArquivo(int pId, const std::string& pHashConexao, const std::string& pArquivoOrigem,
                                  const std::string& pArquivoDestino);

// Enciphers the attachment into the store; the stored file's full path, or an empty text. The
// origin is deleted when pApagaOrigem is 84 ('T') and the attachment was stored.
std::string CriptografaEmail(const std::string& pPathOrigem, const std::string& pNomeArquivoOrigem,
                             const std::string& pPathDestino, const std::string& pSubDiretorio,
                             const std::string& pNomeArquivoDestino, int pApagaOrigem);
// Session check with company code 0, then deciphers the attachment: empty, or "Erro: " + message.
std::string DescriptografaEmail(int pId, const std::string& pHashConexao, const std::string& pArquivo,
                                const std::string& pArquivoDestino);
