#pragma once

#include "signing/TCompactFile.h"

#include "platform/rtl/Exception.h"

#include <memory>
#include <string>

// Refusals of the file store; the messages are the user's.
KORVEL_EXCEPTION_CLASS(ESalvaArqServidor, Exception);

// Where the store's root comes from: KV_CFG.PATH_ARQUIVOS of the session's database, or a path
// given directly.
class IPathArquivos {
public:
    virtual ~IPathArquivos() = default;
    virtual std::string PathArquivos() = 0;
};

class TPathArquivosFixo final : public IPathArquivos {
public:
    explicit TPathArquivosFixo(std::string path) : FPath(std::move(path)) {}
    std::string PathArquivos() override { return FPath; }

private:
    std::string FPath;
};

// Copies a local file into the chain's public file store: root / [sub-folder /] [YYYY/MM/DD /] name,
// numbering the name when it is taken, optionally packed into a ".cpt" container; enciphers mail
// attachments into the store (".cps") and deciphers them again.
class TkvSalvaArqServidor {
public:
    TkvSalvaArqServidor();
    // Session: the root's source; it must outlive the object. versaoCompact: "002" in Vendalo.
    TkvSalvaArqServidor(IPathArquivos* Session, std::string Subdiretorio, std::string ArquivoLocal, bool Criptografar,
                        bool UsarDataComoDir, std::string versaoCompact = TCompactFile::VersaoGuardela);
    TkvSalvaArqServidor(IPathArquivos* Session, std::string ArquivoLocal);
    TkvSalvaArqServidor(const std::string& pPathOrigem, const std::string& pNomeArquivoOrigem,
                        const std::string& pPathDestino, const std::string& pSubDiretorio,
                        const std::string& pNomeArquivoDestino);
    ~TkvSalvaArqServidor();

    std::string SubDiretorio;
    bool MudarNomeSeExistir = true;
    std::string ArquivoLocal;
    // Pack the stored copy into a ".cpt" container.
    bool Criptografar = false;
    bool UsarDataComoDir = false;
    std::string NomePathArquivo;
    IPathArquivos* Session = nullptr;

    // The stored path, from the root when pFullPath is true, else relative to it; pNomeArquivo is not used.
    std::string SalvarNoServidor(bool pFullPath, const std::string& pNomeArquivo = "");
    // Full path of the stored ".cps" file, or an empty text when enciphering fails.
    std::string CriptografaAnexo();
    // Deciphers the local file into the file named by the root field: empty, or "Erro: " + message.
    std::string DescriptografaAnexo();

    // Numbering of a taken name, relative to root.
    static std::string NumeraArquivo(const std::string& root, const std::string& relative);
    static std::string NumeraArquivoCompactado(const std::string& root, const std::string& relative);

private:
    void PreparaDestino();
    void CriaDiretorios();
    std::string RootSemBarra() const;

    std::string FPathArquivos;
    std::string FArquivoRemoto;
    std::string FVersaoCompact = TCompactFile::VersaoGuardela;
};
