#include "signing/FileCipher.h"

#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"
#include "signing/TextSignature.h"
#include "signing/TkvSalvaArqServidor.h"

#include "platform/crypto/Rijndael.h"
#include "platform/rtl/Exception.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

KORVEL_EXCEPTION_CLASS(EFileCipher, Exception);

// A temporary file removed when it goes out of scope, whatever happened.
class TArquivoTemporario {
public:
    TArquivoTemporario() : FPath(CriaArquivoTemporario()) {}
    ~TArquivoTemporario() {
        std::error_code ec;
        fs::remove(FPath, ec);
    }
    TArquivoTemporario(const TArquivoTemporario&) = delete;
    TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void ExcluiSeExistir(const std::string& path, const char* mensagem) {
    std::error_code ec;
    if (Exists(path) && !fs::remove(path, ec))
        throw EFileCipher(mensagem + path);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

std::string Corrompido(const std::string& origem) {
    return "O Arquivo " + origem + " está corrompido!";
}

// Copies at most count bytes (all when count is negative) from in to out.
bool CopyBytes(std::istream& in, std::ostream& out, std::streamoff count) {
    std::vector<char> buffer(32768);
    while (count != 0) {
        auto want = static_cast<std::streamsize>(buffer.size());
        if (count > 0 && count < want)
            want = static_cast<std::streamsize>(count);
        in.read(buffer.data(), want);
        std::streamsize got = in.gcount();
        if (got == 0)
            break;
        out.write(buffer.data(), got);
        if (!out)
            return false;
        if (count > 0)
            count -= got;
    }
    return !in.bad();
}

} // namespace

std::string CriaArquivoTemporario() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = env != nullptr && *env != '\0' ? env : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> draw(0, 9999998);
    for (int attempt = 0; attempt <= 500; ++attempt) {
        std::string path = folder + std::to_string(draw(rng)) + ".TMP";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
    }
    throw EFileCipher("Não foi possível criar o arquivo Temporário!");
}

std::string CriptografaArquivo(const std::string& pArquivoOrigem, const std::string& pArquivoDestino) {
    try {
        ExcluiSeExistir(pArquivoDestino, "Erro ao excluir arquivo: ");
        std::string digest = DigestoArquivo(pArquivoOrigem);
        TArquivoTemporario temp;
        {
            std::ifstream in(pArquivoOrigem, std::ios::binary);
            std::ofstream out(temp.Path(), std::ios::binary | std::ios::trunc);
            if (!in || !out || !CopyBytes(in, out, -1) || !out.write(digest.data(), 32) || (out.close(), !out))
                throw EFileCipher("Erro ao copiar arquivo de " + pArquivoOrigem + " para " + temp.Path() + ".");
        }
        try {
            TRijndaelEcb(ChavePadrao()).EncryptFile(temp.Path(), pArquivoDestino);
        } catch (const Exception&) {
            RemoveQuietly(pArquivoDestino);
            throw;
        }
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string DescriptografaArquivo(int pId, const std::string& pHashConexao, const std::string& pArquivoOrigem,
                                  const std::string& pArquivoDestino) {
    try {
        ExcluiSeExistir(pArquivoDestino, "Erro ao excluir arquivo: ");
        try {
            ConfereHashConexao(pId, pHashConexao, 0);
        } catch (const std::exception& e) {
            return std::string("Erro ao carregar Lista ID e Conferir Hash: ") + e.what();
        }

        TArquivoTemporario decifrado;
        TArquivoTemporario copia;
        ExcluiSeExistir(copia.Path(), "Erro ao excluir arquivo: ");
        std::error_code ec;
        if (!fs::copy_file(pArquivoOrigem, copia.Path(), fs::copy_options::none, ec))
            throw EFileCipher("Erro ao copiar arquivo de " + pArquivoOrigem + " para " + copia.Path() + ".");

        {
            TRijndaelEcb cipher(ChavePadrao());
            std::ifstream in(copia.Path(), std::ios::binary);
            std::ofstream out(decifrado.Path(), std::ios::binary | std::ios::trunc);
            if (!in || !out)
                throw EFileCipher("Erro ao descriptografar arquivo (método LbRijndael): não foi possível abrir " +
                                  std::string(!in ? copia.Path() : decifrado.Path()));
            try {
                cipher.DecryptStream(in, out);
            } catch (const Exception& e) {
                // Blocks that do not decipher to a well-formed end are a damaged file, not a fault of ours.
                if (out.bad() || in.bad())
                    throw EFileCipher("Erro ao descriptografar arquivo (método LbRijndael): " + e.Message());
                return Corrompido(pArquivoOrigem);
            }
            out.close();
            if (!out)
                throw EFileCipher("Erro ao descriptografar arquivo (método LbRijndael): erro ao gravar " +
                                  decifrado.Path());
        }
        if (!fs::remove(copia.Path(), ec))
            throw EFileCipher("Erro ao excluir arquivo temporário: " + copia.Path());

        std::ifstream in(decifrado.Path(), std::ios::binary | std::ios::ate);
        if (!in)
            throw EFileCipher("Erro ao criar stream do arquivo: " + decifrado.Path());
        std::streamoff size = in.tellg();
        if (size < 32)
            return Corrompido(pArquivoOrigem);

        std::string embutido(32, '\0');
        in.seekg(size - 32);
        if (!in.read(embutido.data(), 32))
            throw EFileCipher("Erro ao buscar o MD5 que está embutido no arquivo criptografado: " + decifrado.Path());
        in.clear();
        in.seekg(0);
        {
            std::ofstream out(pArquivoDestino, std::ios::binary | std::ios::trunc);
            if (!out || !CopyBytes(in, out, size - 32) || (out.close(), !out)) {
                RemoveQuietly(pArquivoDestino);
                throw EFileCipher("Erro ao gravar o arquivo descriptografado sem os 32 caracteres do MD5: " +
                                  pArquivoDestino);
            }
        }
        std::string calculado;
        try {
            calculado = DigestoArquivo(pArquivoDestino);
        } catch (const std::exception& e) {
            RemoveQuietly(pArquivoDestino);
            throw EFileCipher(std::string("Erro ao comparar MD5_Resgatado de MD5_Calculado: ") + e.what());
        }
        if (calculado != embutido) {
            // The bytes are not the ones that were enciphered: nobody may take them for the file.
            RemoveQuietly(pArquivoDestino);
            return Corrompido(pArquivoOrigem);
        }
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string CriptografaEmail(const std::string& pPathOrigem, const std::string& pNomeArquivoOrigem,
                             const std::string& pPathDestino, const std::string& pSubDiretorio,
                             const std::string& pNomeArquivoDestino, int pApagaOrigem) {
    try {
        TkvSalvaArqServidor store(pPathOrigem, pNomeArquivoOrigem, pPathDestino, pSubDiretorio, pNomeArquivoDestino);
        std::string stored = store.CriptografaAnexo();
        // The origin goes only once its enciphered copy is in the store.
        if (!stored.empty() && pApagaOrigem == 'T') {
            std::error_code ec;
            fs::remove(store.ArquivoLocal, ec);
        }
        return stored;
    } catch (const std::exception&) {
        return "";
    }
}

std::string DescriptografaEmail(int pId, const std::string& pHashConexao, const std::string& pArquivo,
                                const std::string& pArquivoDestino) {
    try {
        ConfereHashConexao(pId, pHashConexao, 0);
        fs::path arquivo(pArquivo);
        TkvSalvaArqServidor store(arquivo.parent_path().string(), arquivo.filename().string(), pArquivoDestino, "", "");
        return store.DescriptografaAnexo();
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}
