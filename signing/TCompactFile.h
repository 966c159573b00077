#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/TStringList.h"

#include <cstdint>
#include <functional>
#include <string>

// File errors of packing and extraction.
KORVEL_EXCEPTION_CLASS(ECompactError, Exception);

// Packs a list of files into one ".cpt" container and extracts them again. Each entry carries a
// CRC-32 of its original bytes; the data is stored as is or compressed by byte prediction.
// Guardela writes and accepts version "003", Vendalo "002".
class TCompactFile {
public:
    static constexpr const char* VersaoGuardela = "003";
    static constexpr const char* VersaoVendalo = "002";

    explicit TCompactFile(std::string versao = VersaoGuardela);

    const std::string& Versao() const { return FVersao; }

    // The fixed ten digits written in every entry (never checked on reading); when empty, packing
    // takes the SENHA_COMPACT setting.
    std::string Senha;
    TStringList Files;
    // original base name = stored base name
    TStringList FilesNovoNome;
    bool CriarAquivoTMP = true;
    TStringList FilesExtractOrigem;
    TStringList FilesExtractDestino;
    // There is no progress window in this build; callers that show one switch it off anyway.
    bool MostreProgresso = true;
    int MinPosition = 1;

    std::function<void(TCompactFile& Sender, const std::string& NomeArquivo, const std::string& MsgErro)> OnFileInfo;
    std::function<void(TCompactFile& Sender)> OnInicio;
    std::function<void(TCompactFile& Sender)> OnFim;
    // Messages the component shows to the user (text, title); nothing is shown when unset.
    std::function<void(const std::string& Texto, const std::string& Titulo)> OnMensagem;

    // Method 0 (stored) and method 1 (compressed); raise ECompactError on file errors.
    void CompacteStore(const std::string& pArqDestino);
    void CompacteFin(const std::string& pArqDestino);

    // False when the container cannot be opened, is not a container, has another version,
    // holds an unsafe or damaged entry; entries already extracted stay.
    bool Descompacte(const std::string& pArquivo, const std::string& pDirDestino);

    // Stored name of a path as the packer writes it (renaming by FilesNovoNome, no drive part).
    std::string NomeArmazenado(const std::string& path) const;

private:
    void Compacte(const std::string& pArqDestino, std::uint8_t method);
    void Mensagem(const std::string& texto);

    std::string FVersao;
};

// CRC-32 of zlib and PKZIP.
std::uint32_t CompactCrc32(std::uint32_t crc, const void* data, std::size_t size);
