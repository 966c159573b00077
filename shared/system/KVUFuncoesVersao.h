#pragma once

#include <cstdint>
#include <string>

enum TFileVersion { fvPadrao = 0, fvDLLKorvel = 1 };

// The version record a deliverable carries: four numbers in the ELF section ".kvversion", placed there
// by KORVEL_VERSAO_ARQUIVO in one source file of the program or library.
struct TVersaoArquivo {
    char Marca[8];
    uint32_t Numeros[4];
};

#define KORVEL_VERSAO_ARQUIVO(maior, menor, release, build)                                                            \
    extern "C" __attribute__((section(".kvversion"), used)) const TVersaoArquivo korvel_versao_arquivo = {             \
        {'K', 'V', 'V', 'E', 'R', 'S', 'A', 'O'}, {maior, menor, release, build}}

// Reads the version record of a file.
class TFuncoesVersao {
public:
    // fvDLLKorvel: the short form (major padded with blanks to 2, minor, release padded with "0" to 2);
    // any other: "major.minor.release.build", empty for a file without a version record. A blank name
    // raises "Nome do Arquivo não informado!".
    static std::string GetFileVersion(const std::string& FileName, TFileVersion Tipo = fvPadrao);

    struct TParte {
        bool Inclui = false;
        char Preenchimento = ' ';
        int Largura = 0;
    };
    // Each part included as asked, padded on the left to its width and preceded by "." once the text
    // built so far is not blank; "0.0.0.0" when the version cannot be read. No part included raises
    // "Tipo de retorno deve ser informado!".
    static std::string GetFileVersionFormatada(const std::string& FileName, TParte pMaior, TParte pMenor,
                                               TParte pRelease, TParte pBuild);
};
