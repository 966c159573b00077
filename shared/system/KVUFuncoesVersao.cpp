/*
 * Reads the four version numbers out of an ELF file and turns them into text. LeSecaoVersao walks
 * the section headers to find the record, GetFileVersion joins its numbers with dots, and
 * GetFileVersionFormatada splits that text again to choose and pad the parts. The two public
 * methods call each other: the short form goes to the formatted one, which asks back with
 * fvPadrao, and that ends the recursion.
 */
#include "shared/system/KVUFuncoesVersao.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// False when the file ends before the whole of T is read. The bytes go straight into the object,
// so T has to be a plain structure laid out as in the file.
template <class T> bool Le(std::ifstream& in, uint64_t pos, T& out) {
    in.seekg(static_cast<std::streamoff>(pos));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&out), sizeof out));
}

// The numbers of the ".kvversion" section of a 64-bit ELF file; none for any other file.
std::optional<TVersaoArquivo> LeSecaoVersao(const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    Elf64_Ehdr eh{};
    // The entry size must equal Elf64_Shdr because the offsets below are computed with sizeof, and
    // the index of the name table must lie inside the section table.
    if (!in || !Le(in, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx == SHN_UNDEF || eh.e_shstrndx >= eh.e_shnum)
        return std::nullopt;
    Elf64_Shdr nomes{};
    if (!Le(in, eh.e_shoff + uint64_t{eh.e_shstrndx} * sizeof(Elf64_Shdr), nomes))
        return std::nullopt;
    const char alvo[] = ".kvversion";
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh{};
        if (!Le(in, eh.e_shoff + uint64_t{i} * sizeof(Elf64_Shdr), sh))
            return std::nullopt;
        // Eleven bytes, the terminator included, so a longer name such as ".kvversion2" does not
        // match.
        char nome[sizeof alvo] = {};
        if (sh.sh_name >= nomes.sh_size || !Le(in, nomes.sh_offset + sh.sh_name, nome))
            continue;
        if (std::memcmp(nome, alvo, sizeof alvo) != 0 || sh.sh_size < sizeof(TVersaoArquivo))
            continue;
        TVersaoArquivo v{};
        // A section with the right name but without the marker is passed over and the search goes
        // on.
        if (Le(in, sh.sh_offset, v) && std::memcmp(v.Marca, "KVVERSAO", 8) == 0)
            return v;
    }
    return std::nullopt;
}

// Pads on the left and never cuts: with width 2 and "0", "3" becomes "03" and "123" stays "123".
std::string Preenche(const std::string& s, char c, int largura) {
    const int falta = largura - static_cast<int>(s.size());
    return falta > 0 ? std::string(static_cast<size_t>(falta), c) + s : s;
}

} // namespace

std::string TFuncoesVersao::GetFileVersion(const std::string& FileName, TFileVersion Tipo) {
    if (Tipo == fvDLLKorvel)
        return GetFileVersionFormatada(FileName, {true, ' ', 2}, {true, ' ', 0}, {true, '0', 2}, {false, ' ', 0});
    if (Trim(FileName).empty())
        throw Exception("Nome do Arquivo não informado!");
    const auto v = LeSecaoVersao(FileName);
    if (!v)
        return {};
    return Format("%d.%d.%d.%d", static_cast<int>(v->Numeros[0]), static_cast<int>(v->Numeros[1]),
                  static_cast<int>(v->Numeros[2]), static_cast<int>(v->Numeros[3]));
}

std::string TFuncoesVersao::GetFileVersionFormatada(const std::string& FileName, TParte pMaior, TParte pMenor,
                                                    TParte pRelease, TParte pBuild) {
    const TParte partes[4] = {pMaior, pMenor, pRelease, pBuild};
    if (!pMaior.Inclui && !pMenor.Inclui && !pRelease.Inclui && !pBuild.Inclui)
        throw Exception("Tipo de retorno deve ser informado!");
    std::string completa;
    // The exception for a blank file name ends here as zeros, so it does not reach callers of the
    // formatted or short form.
    try {
        completa = GetFileVersion(FileName, fvPadrao);
    } catch (const Exception&) {
        completa = "0.0.0.0";
    }
    const std::vector<std::string> numeros = SplitString(completa, ".");
    std::string texto;
    for (int i = 0; i < 4; ++i) {
        if (!partes[i].Inclui)
            continue;
        // A number missing from the text counts as empty and is still padded to its width.
        const std::string numero = i < static_cast<int>(numeros.size()) ? numeros[i] : std::string();
        if (!Trim(texto).empty())
            texto += ".";
        texto += Preenche(numero, partes[i].Preenchimento, partes[i].Largura);
    }
    return texto;
}
