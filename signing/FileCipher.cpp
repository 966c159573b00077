/*
 * Enciphers a whole file together with the text of its own MD5, and deciphers it back while
 * checking that the content matches that digest. Both directions work on scratch files and build
 * the result in a new file beside the destination, so the destination changes only in the last
 * step, Conclui. Enciphering copies the origin, appends the digest, ciphers and renames;
 * deciphering checks the session, copies, deciphers, compares digests and renames. The mail
 * functions check or pass on arguments and leave the file work to TkvSalvaArqServidor.
 */
#include "signing/FileCipher.h"

#include "signing/CipherSettings.h"
#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"
#include "signing/TkvSalvaArqServidor.h"

#include "platform/crypto/Md5.h"
#include "platform/crypto/Rijndael.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Local to this unit, so callers of CriaArquivoTemporario can catch it only through a base class.
KORVEL_EXCEPTION_CLASS(EFileCipher, Exception);

// A temporary file removed when it goes out of scope, whatever happened.
class TArquivoTemporario {
public:
    TArquivoTemporario() : FPath(CriaArquivoTemporario()) {}
    ~TArquivoTemporario() {
        // The error_code form keeps the destructor from throwing, and a file that is already gone,
        // as when DescriptografaArquivo removes its copy early, is no problem.
        std::error_code ec;
        fs::remove(FPath, ec);
    }
    // A copy would delete the same path a second time, possibly while the other object still uses
    // it.
    TArquivoTemporario(const TArquivoTemporario&) = delete;
    TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

std::string Corrompido(const std::string& origem) {
    return "O Arquivo " + origem + " está corrompido!";
}

// The destination may be replaced only when it is missing or a regular file: a folder, a device or a
// link is none of the cipher's business.
void ConfereDestino(const std::string& destino) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a regular file is refused too. A missing
    // path reports not_found, for which exists is false, and passes.
    const fs::file_status st = fs::symlink_status(destino, ec);
    if (destino.empty() || (fs::exists(st) && !fs::is_regular_file(st)))
        throw EFileCipher("Erro ao excluir arquivo: " + destino);
}

// The output of a cipher, written beside its destination under a new name and moved over the
// destination by Conclui only when it is complete; removed otherwise.
class TArquivoNovo {
public:
    explicit TArquivoNovo(const std::string& destino) : FDestino(destino) {
        ConfereDestino(destino);
        const fs::path d(destino);
        static thread_local std::mt19937 rng{std::random_device{}()};
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            // The new file must share the destination's folder because rename cannot cross file
            // systems. For "/a/b.txt" a candidate could be "/a/.b.txt.4711".
            fs::path candidate =
                d.parent_path() / ("." + d.filename().string() + "." + std::to_string(rng() % 1000000));
            // O_EXCL makes the check and the creation one step, so an existing file is never
            // opened. The mode is 0666 less the umask because this file becomes the destination,
            // unlike the 0600 scratch files.
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                FPath = candidate.string();
            } else if (errno != EEXIST) {
                // Only a taken name is worth another draw; an error such as a missing folder would
                // come back for each new name.
                break;
            }
        }
        if (FPath.empty())
            throw EFileCipher("Não foi possível criar o arquivo " + destino);
    }
    ~TArquivoNovo() {
        if (!FConcluido) {
            std::error_code ec;
            fs::remove(FPath, ec);
        }
    }
    TArquivoNovo(const TArquivoNovo&) = delete;
    TArquivoNovo& operator=(const TArquivoNovo&) = delete;
    const std::string& Path() const { return FPath; }

    void Conclui() {
        // Checked again because the path may have become something else since the constructor ran.
        ConfereDestino(FDestino);
        // rename replaces an existing destination in one step, so a reader finds either the old
        // content or the complete new one.
        if (::rename(FPath.c_str(), FDestino.c_str()) != 0)
            throw EFileCipher("Erro ao excluir arquivo: " + FDestino);
        // Stops the destructor from removing FPath, a name that no longer belongs to this object
        // after the move.
        FConcluido = true;
    }

private:
    std::string FDestino;
    std::string FPath;
    bool FConcluido = false;
};

// Copies the file into out, block by block, feeding each block to the digest when there is one.
bool CopiaArquivo(TInputFile& in, std::ostream& out, TMd5* md5) {
    std::vector<char> buffer(32768);
    // A count of 0 ends the copy, so an empty input returns true with nothing written; false
    // reports a failed write only.
    while (std::size_t got = in.Read(buffer.data(), buffer.size())) {
        if (md5)
            md5->Update(buffer.data(), got);
        if (!out.write(buffer.data(), static_cast<std::streamsize>(got)))
            return false;
    }
    return true;
}

// Copies count bytes from in to out, feeding them to the digest; false when either side fails or
// the input ends first.
bool CopyBytes(std::istream& in, std::ostream& out, std::streamoff count, TMd5& md5) {
    std::vector<char> buffer(32768);
    while (count > 0) {
        // The last block shrinks to what is left: a count of 40000 is read as 32768 and then 7232
        // bytes.
        const auto want = static_cast<std::streamsize>(std::min<std::streamoff>(count, buffer.size()));
        // A read that gets fewer than want bytes sets the fail state, which is how an input that
        // ends early is noticed.
        if (!in.read(buffer.data(), want))
            return false;
        md5.Update(buffer.data(), static_cast<std::size_t>(want));
        if (!out.write(buffer.data(), want))
            return false;
        count -= want;
    }
    return true;
}

} // namespace

std::string CriaArquivoTemporario() {
    const char* env = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp, so folder is never empty when back() is
    // called below.
    std::string folder = env != nullptr && *env != '\0' ? env : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    static thread_local std::mt19937 rng{std::random_device{}()};
    // Both bounds are inclusive, so 9999998 is the highest number drawn.
    std::uniform_int_distribution<int> draw(0, 9999998);
    for (int attempt = 0; attempt <= 500; ++attempt) {
        std::string path = folder + std::to_string(draw(rng)) + ".TMP";
        // The file is created here, not just named, which reserves the path until the caller opens
        // it again. Mode 0600 limits it to the owner, since scratch files hold deciphered content.
        // Any failure, not only a taken name, moves on to the next try.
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
        // Comes first so that a refused destination fails before the origin is read.
        TArquivoNovo destino(pArquivoDestino);
        TArquivoTemporario temp;
        {
            // the digest of the very bytes copied, in the same pass
            TInputFile in(pArquivoOrigem, LimiteArquivo());
            std::ofstream out(temp.Path(), std::ios::binary | std::ios::trunc);
            TMd5 md5;
            if (!out || !CopiaArquivo(in, out, &md5))
                throw EFileCipher("Erro ao copiar arquivo de " + pArquivoOrigem + " para " + temp.Path() + ".");
            const std::string digest = Md5ToHex(md5.Final());
            // Closing inside the condition flushes the stream before it is tested, so a write that
            // fails only at the flush is still caught. A 10-byte origin leaves 42 bytes to
            // encipher.
            if (!out.write(digest.data(), 32) || (out.close(), !out))
                throw EFileCipher("Erro ao copiar arquivo de " + pArquivoOrigem + " para " + temp.Path() + ".");
        }
        // The scratch stream is already closed by the end of its block, so the cipher reads the
        // complete file.
        TRijndaelEcb(ChavePadrao()).EncryptFile(temp.Path(), destino.Path());
        destino.Conclui();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string DescriptografaArquivo(int pId, const std::string& pHashConexao, const std::string& pArquivoOrigem,
                                  const std::string& pArquivoDestino) {
    try {
        try {
            // Has its own try so that a session failure gets its own prefix and returns before any
            // file is touched.
            ConfereHashConexao(pId, pHashConexao, 0);
        } catch (const std::exception& e) {
            return std::string("Erro ao carregar Lista ID e Conferir Hash: ") + e.what();
        }
        // An early refusal that saves the copying and deciphering; TArquivoNovo repeats the check
        // later.
        ConfereDestino(pArquivoDestino);

        TArquivoTemporario decifrado;
        TArquivoTemporario copia;
        try {
            TInputFile in(pArquivoOrigem, LimiteArquivo());
            std::ofstream out(copia.Path(), std::ios::binary | std::ios::trunc);
            if (!out || !CopiaArquivo(in, out, nullptr) || (out.close(), !out))
                throw EFileCipher("");
        } catch (const Exception& e) {
            // A failed write throws with an empty message, so the text then ends at the full stop;
            // a read error adds its own message after it.
            throw EFileCipher("Erro ao copiar arquivo de " + pArquivoOrigem + " para " + copia.Path() + "." +
                              (e.Message().empty() ? "" : " " + e.Message()));
        }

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
            // Closed before the test so that a failed flush is reported instead of leaving a short
            // file for the digest check.
            out.close();
            if (!out)
                throw EFileCipher("Erro ao descriptografar arquivo (método LbRijndael): erro ao gravar " +
                                  decifrado.Path());
        }
        std::error_code ec;
        if (!fs::remove(copia.Path(), ec))
            throw EFileCipher("Erro ao excluir arquivo temporário: " + copia.Path());

        // Opening at the end lets tellg give the size directly.
        std::ifstream in(decifrado.Path(), std::ios::binary | std::ios::ate);
        if (!in)
            throw EFileCipher("Erro ao criar stream do arquivo: " + decifrado.Path());
        std::streamoff size = in.tellg();
        // Anything shorter cannot hold the digest; exactly 32 bytes is a valid, empty origin.
        if (size < 32)
            return Corrompido(pArquivoOrigem);

        std::string embutido(32, '\0');
        // The digest is the tail: with 42 bytes it starts at offset 10, and bytes 0 to 9 are the
        // content.
        in.seekg(size - 32);
        if (!in.read(embutido.data(), 32))
            throw EFileCipher("Erro ao buscar o MD5 que está embutido no arquivo criptografado: " + decifrado.Path());
        in.clear();
        in.seekg(0);
        TArquivoNovo destino(pArquivoDestino);
        TMd5 md5;
        {
            std::ofstream out(destino.Path(), std::ios::binary | std::ios::trunc);
            // Copies everything but the digest, hashing the same bytes that are written.
            if (!out || !CopyBytes(in, out, size - 32, md5) || (out.close(), !out))
                throw EFileCipher("Erro ao gravar o arquivo descriptografado sem os 32 caracteres do MD5: " +
                                  pArquivoDestino);
        }
        // Bytes that are not the ones enciphered never replace the destination.
        if (Md5ToHex(md5.Final()) != embutido)
            return Corrompido(pArquivoOrigem);
        // Reached only when the digests match; the return before it leaves FConcluido false, so
        // the destructor deletes the unfinished file and the old destination stays.
        destino.Conclui();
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
            // A failed removal is ignored: the stored path is still returned, and the origin
            // simply remains.
            fs::remove(store.ArquivoLocal, ec);
        }
        return stored;
    } catch (const std::exception&) {
        // The message is dropped because a text here would be taken for a stored path; empty is
        // the failure result.
        return "";
    }
}

std::string DescriptografaEmail(int pId, const std::string& pHashConexao, const std::string& pArquivo,
                                const std::string& pArquivoDestino) {
    try {
        ConfereHashConexao(pId, pHashConexao, 0);
        fs::path arquivo(pArquivo);
        // The store takes folder and name separately, so the path is split; the subdirectory and
        // destination name stay empty.
        TkvSalvaArqServidor store(arquivo.parent_path().string(), arquivo.filename().string(), pArquivoDestino, "", "");
        return store.DescriptografaAnexo();
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}
