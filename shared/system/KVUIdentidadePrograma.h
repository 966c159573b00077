#pragma once

#include <string>

// Who the running program is: the values written into the access register and shown in captions.
struct TIdentidadePrograma {
    std::string Codigo;         // system code ("Fiscora"; none in the sales program)
    std::string Titulo;         // application title
    std::string NomeSemBrancos; // the program name without blanks (KV_UID.NOMSIS)
    std::string DigitosVersao;  // the version without its decimal separator ("55")
    int Release = 0;
    std::string VersaoBanco; // database version of the program ("220")
};

// The sales program: "Korvel Lojane Pedix", version 5.5, release 0, database "220".
TIdentidadePrograma IdentidadeVendalo();
// The fiscal library: "Dll Fiscora", version 5.7, database "220".
TIdentidadePrograma IdentidadeFiscora();

// Process-wide identity, set when the program or library starts (the sales program's until then).
void DefineIdentidadePrograma(const TIdentidadePrograma& pIdentidade);
TIdentidadePrograma IdentidadePrograma();

// The title with "Korvel Lojane" removed and leading blanks trimmed ("Pedix").
std::string PalavraProduto(const TIdentidadePrograma& pIdentidade);
// First version digit, ".", the next digits (at most three; "0" when none), "-R" and the release: "5.5-R0".
std::string ObtemVersaoSistema(const TIdentidadePrograma& pIdentidade);
std::string ObtemVersaoSistema();

// The release-notes page of the running version: the wiki's base address (a setting of the caller)
// followed by "Documento_de_Libera%C3%A7%C3%A3o_da_Vers%C3%A3o_", the first version digit, "." and the
// next digits.
std::string EnderecoDocumentoLiberacao(const std::string& pEnderecoBase, const TIdentidadePrograma& pIdentidade);
// Opens that page in the desktop's browser (xdg-open, given the address as one argument).
void AbreDocumentoLiberacao(const std::string& pEnderecoBase);
