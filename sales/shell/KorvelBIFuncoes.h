#pragma once

// The C interface of the outside BI module (KorvelBI.so beside the program). Texts are zero-terminated
// Windows-1252 strings; the database kind is one byte 0 to 4 (TBancoDados).
extern "C" {
using TObtemVersaoBI = int (*)();
using TPrepareAmbienteBI = void (*)();
// Writes the name of the BI INI file (at most 255 characters and the terminating zero) into a 256-byte buffer.
using TObtemFileIniBI = void (*)(char* pResultado);
using TConnectBI = void (*)(const char* pModulo, const char* pAlias, const char* pServidor, const char* pUsuario,
                            const char* pBcoUsuario, const char* pBcoSenha, unsigned char pTipo);
using TDisconnectBI = void (*)();
// Non-zero when connected.
using TConnectedBI = unsigned char (*)();
using TMenuClickBI = void (*)(const char* pArquivo, const char* pTitulo, int pFlags, int pLeft, int pTop, int pWidth,
                              int pHeight);
using TAbrirConfiguracoesBI = void (*)();
using TSobreKorvelBI = void (*)();
using TSetNomeProdutoBI = void (*)(const char* pNome);
}

inline constexpr int kTamanhoFileIniBI = 256;
