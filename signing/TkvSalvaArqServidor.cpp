/*
 * Stores files under a root folder, and enciphers or deciphers mail attachments. SalvarNoServidor
 * runs PreparaDestino, which settles the root and the target name, and then copies or packs the
 * file; CriptografaAnexo uses the root already in the object and goes straight to CriaDiretorios.
 * FArquivoRemoto carries the result between the steps: first the relative folder, then folder and
 * name, then the numbered name if the first was taken. DescriptografaAnexo stands apart and uses
 * the root field as its output file.
 */
#include "signing/TkvSalvaArqServidor.h"

#include "signing/CipherSettings.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Rijndael.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

const std::string CRLF = "\r\n";

std::string FileNamePart(const std::string& path) {
    auto pos = path.rfind('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// Keeps the closing slash, so that folder plus name gives the path back: docs/a.txt splits into
// docs/ and a.txt.
std::string FolderPart(const std::string& path) {
    auto pos = path.rfind('/');
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

// The extension starts at the last dot and includes it, so nota.pdf.cpt gives .cpt and
// WithoutExtension leaves nota.pdf. The numbering of packed names relies on this to peel off one
// ending at a time.
std::string ExtensionOf(const std::string& fileName) {
    auto pos = fileName.rfind('.');
    return pos == std::string::npos ? std::string() : fileName.substr(pos);
}

std::string WithoutExtension(const std::string& fileName) {
    auto pos = fileName.rfind('.');
    return pos == std::string::npos ? fileName : fileName.substr(0, pos);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // Looks at a link itself and not at its target, so a dangling link counts as a taken name.
    return fs::exists(fs::symlink_status(path, ec));
}

// Sub-folders and attachment names come from callers outside; none may climb out of the store.
bool HasParentStep(const std::string& path) {
    // Compares whole steps: a/../b is refused, while a name such as a..b passes.
    for (const std::string& part : SplitString(path, "/"))
        if (part == "..")
            return true;
    return false;
}

// A private folder for the store's temporary copies, removed with the object.
class TTempFolder {
public:
    TTempFolder() {
        const char* env = std::getenv("TMPDIR");
        std::string tmpl = std::string(env && *env ? env : "/tmp") + "/korvel_arq_XXXXXX";
        // mkdtemp replaces the X's in the buffer with a unique ending and creates the folder for
        // its owner alone, so FPath must be taken from the buffer afterwards.
        if (mkdtemp(tmpl.data()) == nullptr)
            throw ESalvaArqServidor("Não foi possível criar a pasta temporária em " + FolderPart(tmpl));
        FPath = tmpl;
    }
    ~TTempFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

void CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // An existing target is replaced; callers that want to keep it must pick a free name first, as
    // MudarNomeSeExistir makes them do.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw ESalvaArqServidor("Erro ao copiar arquivo de " + from + " para " + to + ". " + ec.message());
}

} // namespace

TkvSalvaArqServidor::TkvSalvaArqServidor() = default;

TkvSalvaArqServidor::TkvSalvaArqServidor(IPathArquivos* Session, std::string Subdiretorio, std::string ArquivoLocal,
                                         bool Criptografar, bool UsarDataComoDir, std::string versaoCompact)
    : SubDiretorio(std::move(Subdiretorio)), ArquivoLocal(std::move(ArquivoLocal)), Criptografar(Criptografar),
      UsarDataComoDir(UsarDataComoDir), Session(Session), FVersaoCompact(std::move(versaoCompact)) {}

TkvSalvaArqServidor::TkvSalvaArqServidor(IPathArquivos* Session, std::string ArquivoLocal)
    : TkvSalvaArqServidor(Session, "", std::move(ArquivoLocal), false, true) {}

// Sets the root directly and leaves Session null, which suits the attachment methods;
// SalvarNoServidor refuses the object until a Session is assigned.
TkvSalvaArqServidor::TkvSalvaArqServidor(const std::string& pPathOrigem, const std::string& pNomeArquivoOrigem,
                                         const std::string& pPathDestino, const std::string& pSubDiretorio,
                                         const std::string& pNomeArquivoDestino)
    : SubDiretorio(pSubDiretorio), UsarDataComoDir(true), NomePathArquivo(pNomeArquivoDestino),
      FPathArquivos(pPathDestino) {
    // A bare file name stays relative instead of becoming a file at the file-system root.
    ArquivoLocal = pPathOrigem.empty() || pPathOrigem.back() == '/' ? pPathOrigem + pNomeArquivoOrigem
                                                                    : pPathOrigem + "/" + pNomeArquivoOrigem;
}

TkvSalvaArqServidor::~TkvSalvaArqServidor() = default;

std::string TkvSalvaArqServidor::RootSemBarra() const {
    std::string root = FPathArquivos;
    // A lone / is kept, since cutting it would leave an empty root.
    if (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::string TkvSalvaArqServidor::NumeraArquivo(const std::string& root, const std::string& relative) {
    std::string folder = FolderPart(relative);
    std::string name = FileNamePart(relative);
    std::string base = folder + WithoutExtension(name);
    std::string ext = ExtensionOf(name);
    // Takes the first free number from 1 up, without trying the plain name, which the callers here
    // have already found taken. With docs/nota.pdf and docs/nota1.pdf present, the result is
    // docs/nota2.pdf.
    for (int n = 1;; ++n) {
        std::string candidate = base + std::to_string(n) + ext;
        if (!Exists(root + "/" + candidate))
            return candidate;
    }
}

std::string TkvSalvaArqServidor::NumeraArquivoCompactado(const std::string& root, const std::string& relative) {
    std::string folder = FolderPart(relative);
    std::string name = FileNamePart(relative);
    std::string outer = SameText(ExtensionOf(name), ".cps") ? ".cps" : ".cpt";
    // The number goes before the inner extension, so nota.pdf.cpt becomes nota1.pdf.cpt and the
    // name without .cpt still ends in .pdf.
    std::string inner = WithoutExtension(name);
    std::string innerExt = ExtensionOf(inner);
    std::string base = folder + WithoutExtension(inner);
    for (int n = 1;; ++n) {
        std::string candidate = base + std::to_string(n) + innerExt + outer;
        if (!Exists(root + "/" + candidate))
            return candidate;
    }
}

// Creates root, sub-folder and date folders; FArquivoRemoto becomes the relative folder path.
void TkvSalvaArqServidor::CriaDiretorios() {
    std::string root = RootSemBarra();
    std::error_code ec;
    // The second is_directory decides, not the result of create_directories, so a folder made
    // meanwhile by another process is accepted.
    if (root.empty() || (!fs::is_directory(root, ec) && (fs::create_directories(root, ec), !fs::is_directory(root))))
        throw ESalvaArqServidor("Erro ao criar o diretório público para os Arquivos. Caminho Atual: " + CRLF + root);

    std::string relative;
    std::string sub = Trim(SubDiretorio);
    // Outer slashes are cut so that /docs/ joins below the root as docs and the relative path
    // starts with a name.
    while (!sub.empty() && sub.front() == '/')
        sub.erase(0, 1);
    while (!sub.empty() && sub.back() == '/')
        sub.pop_back();
    if (HasParentStep(sub))
        throw ESalvaArqServidor("Subdiretório inválido para os Arquivos: " + sub);
    if (!sub.empty()) {
        relative = sub;
        std::string path = root + "/" + sub;
        if (!fs::is_directory(path, ec) && (fs::create_directories(path, ec), !fs::is_directory(path)))
            throw ESalvaArqServidor("Erro ao criar o diretório público \"" + sub +
                                    "\" para os Arquivos. Caminho Atual: " + CRLF + sub);
    }
    if (UsarDataComoDir) {
        int year = 0, month = 0, day = 0;
        DecodeDate(Date(), year, month, day);
        struct Level {
            std::string Name;
            const char* What;
        };
        // Ordered from the outermost folder in, because the loop creates one level at a time and
        // needs the parent in place. Zero padding makes the names sort by date: month 3 becomes
        // 03.
        const Level levels[] = {{fmt::format("{:04d}", year), "de ano"},
                                {fmt::format("{:02d}", month), "de mes"},
                                {fmt::format("{:02d}", day), "de dia"}};
        for (const auto& level : levels) {
            relative = relative.empty() ? level.Name : relative + "/" + level.Name;
            std::string path = root + "/" + relative;
            if (!fs::is_directory(path, ec) && !fs::create_directory(path, ec)) {
                std::string shown = std::string(level.What) == "de dia" ? path : relative;
                throw ESalvaArqServidor(std::string("Erro ao criar o diretório público ") + level.What +
                                        " para os Arquivos. Caminho Atual: " + CRLF + shown);
            }
        }
    }
    FArquivoRemoto = relative;
}

void TkvSalvaArqServidor::PreparaDestino() {
    // These checks run before CriaDiretorios, so a call refused here leaves no new folders behind.
    if (Session == nullptr)
        throw ESalvaArqServidor("Informe um objeto Session.");
    if (Trim(ArquivoLocal).empty())
        throw ESalvaArqServidor("Informe um arquivo para a copia.");
    if (!fs::is_regular_file(ArquivoLocal))
        throw ESalvaArqServidor("Arquivo inexistente. Arquivo: " + CRLF + ArquivoLocal);
    // The session is asked while the root is still empty; later calls on the same object reuse the
    // root already found.
    if (FPathArquivos.empty())
        FPathArquivos = Session->PathArquivos();
    if (Trim(FPathArquivos).empty())
        throw ESalvaArqServidor("Informe um caminho público em KV_CFG.PATH_ARQUIVOS.");
    FPathArquivos = RootSemBarra();

    CriaDiretorios();
    std::string name = FileNamePart(ArquivoLocal);
    // CriaDiretorios has just reset FArquivoRemoto to the folder, so the name must be added after
    // it; this also lets one object save several times.
    FArquivoRemoto = FArquivoRemoto.empty() ? name : FArquivoRemoto + "/" + name;
    if (MudarNomeSeExistir && Exists(FPathArquivos + "/" + FArquivoRemoto))
        FArquivoRemoto = NumeraArquivo(FPathArquivos, FArquivoRemoto);
}

std::string TkvSalvaArqServidor::SalvarNoServidor(bool pFullPath, const std::string& /*pNomeArquivo*/) {
    PreparaDestino();
    std::string root = FPathArquivos;
    if (Criptografar) {
        // The plain name may already carry a number, and the packed name is tested on its own: a
        // taken nota.pdf gives nota1.pdf, and if nota1.pdf.cpt is taken too, the result is
        // nota11.pdf.cpt.
        FArquivoRemoto += ".cpt";
        if (MudarNomeSeExistir && Exists(root + "/" + FArquivoRemoto))
            FArquivoRemoto = NumeraArquivoCompactado(root, FArquivoRemoto);
        // The container keeps the copy's own name, so the copy takes the stored name without ".cpt".
        TTempFolder temp;
        std::string copy = temp.Path() + "/" + WithoutExtension(FileNamePart(FArquivoRemoto));
        CopyFile(ArquivoLocal, copy);
        TCompactFile packer(FVersaoCompact);
        packer.MostreProgresso = false;
        packer.Files.Add(copy);
        // The temporary folder goes away at the end of this block, so packing has to finish inside
        // it.
        packer.CompacteFin(root + "/" + FArquivoRemoto);
    } else {
        CopyFile(ArquivoLocal, root + "/" + FArquivoRemoto);
    }
    return pFullPath ? root + "/" + FArquivoRemoto : FArquivoRemoto;
}

std::string TkvSalvaArqServidor::CriptografaAnexo() {
    std::string name = NomePathArquivo;
    if (name.find('/') != std::string::npos || name == "..")
        throw ESalvaArqServidor("Nome de anexo inválido: " + name);
    CriaDiretorios();
    std::string root = RootSemBarra();
    FArquivoRemoto = (FArquivoRemoto.empty() ? "" : FArquivoRemoto + "/") + name + ".cps";
    if (MudarNomeSeExistir && Exists(root + "/" + FArquivoRemoto))
        FArquivoRemoto = NumeraArquivoCompactado(root, FArquivoRemoto);
    // Hands the stored name back to the caller, .cps included. Set NomePathArquivo again before
    // another call on the same object, or the ending is added twice.
    NomePathArquivo = FileNamePart(FArquivoRemoto);

    std::string stored = root + "/" + FArquivoRemoto;
    // A cipher failure becomes an empty result and the partial file is removed; a refused name or
    // folder above still raises ESalvaArqServidor.
    try {
        TRijndaelEcb cipher(ChaveAnexo());
        cipher.EncryptFile(ArquivoLocal, stored);
    } catch (const Exception&) {
        std::error_code ec;
        fs::remove(stored, ec);
        return "";
    }
    return stored;
}

std::string TkvSalvaArqServidor::DescriptografaAnexo() {
    // Opened before the output, so that a missing input does not empty an existing output file.
    std::ifstream in(ArquivoLocal, std::ios::binary);
    if (!in)
        return "Erro: Não foi possível abrir o arquivo " + ArquivoLocal;
    try {
        TRijndaelEcb cipher(ChaveAnexo());
        // FPathArquivos is the path of the output file here, not a folder. It must differ from
        // ArquivoLocal, because opening it empties it.
        std::ofstream out(FPathArquivos, std::ios::binary | std::ios::trunc);
        if (!out)
            return "Erro: Não foi possível criar o arquivo " + FPathArquivos;
        try {
            cipher.DecryptStream(in, out);
            // Buffered bytes may fail to be written as late as the close, so the stream is tested
            // after it.
            out.close();
            if (!out)
                throw ECryptoError("Erro ao gravar o arquivo " + FPathArquivos);
        } catch (const Exception&) {
            // A partly deciphered file is of no use and must not pass for the attachment.
            out.close();
            std::error_code ec;
            fs::remove(FPathArquivos, ec);
            throw;
        }
    } catch (const Exception& e) {
        return "Erro: " + e.Message();
    }
    return "";
}
