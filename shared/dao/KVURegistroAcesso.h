#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TDateTime.h"
#include "shared/system/KVUArquivosChave.h"
#include "signing/SigningProfile.h"

#include <string>

// Missing or outdated signing routines for this database (KV_IDF.VERSEG).
KORVEL_EXCEPTION_CLASS(EDLLError, Exception);

// Decimal identifier of the signing session opened by the last access-register write (empty before).
std::string SessaoAssinaturaPrograma();

// What a deliverable's copy of the access register does differently.
struct TOpcoesRegistroAcesso {
    const TSigningProfile* Perfil = &PerfilVendalo();
    // Keep the row's key in the session table TMP_UID (the fiscal library).
    bool GravaTmpUid = false;
    // Database kind of the current login, taken when the mode is 5.
    int TipoBancoLogin = 1;
};
TOpcoesRegistroAcesso OpcoesRegistroVendalo(int pTipoBancoLogin = 1);
TOpcoesRegistroAcesso OpcoesRegistroFiscora(int pTipoBancoLogin = 1);

// Next identifier: mode 0 SQUID.NEXTVAL, mode 1 NEXTVAL('SQUID'), any other ProximoCodigo(table, series).
std::string ProximoIdUid(const std::string& pTabela, const std::string& pSerie, TDbConnection& pConn, int pModo);

// The text a KV_UID row signs: CODUID, USEROS, DATOPE (DD/MM/YYYY HH:MM:SS, empty for the zero date),
// NOMMAQ, VERBAS, VERSIS, NOMSIS and SESSION_ID in their signing text forms (only a to z upper-cased),
// without separators.
std::string TextoRegistroUid(int pCodUid, const std::string& pUserOs, const std::string& pNomMaq, int pSessionId,
                             const std::string& pNomSis, const std::string& pVerSis, int pVerBas, TDateTime pDatOpe);

// Signature of a KV_UID row for the program's signing session. A signing routine that answers with its
// error text raises that text instead, so that it never becomes the row's ASSINA.
std::string AssinaRegistroUid(int pCodUid, const std::string& pUserOs, const std::string& pNomMaq, int pSessionId,
                              const std::string& pNomSis, const std::string& pVerSis, int pVerBas, TDateTime pDatOpe,
                              const TSigningProfile& pPerfil = PerfilVendalo());

std::string CalculaHashConexao(int pId, const TSigningProfile& pPerfil = PerfilVendalo());

std::string ObtemUsuarioWindows();
std::string ObtemNomeComputador();
// The same names as Windows-1252 bytes, for the 8-bit boundary.
std::string ObtemUsuarioWindowsAnsi();
std::string ObtemNomeComputadorAnsi();

// The signing-version gate: VERSEG against the compiled-in version, both as decimal numbers. Logs and
// raises EDLLError with the message of the failed check.
void ConfereVersaoAssinatura(const std::string& pVersaoCompilada, const std::string& pVerSeg);

// Writes the signed KV_UID row of this session: ends the open rows of sessions that are gone, checks
// the signing version, signs and inserts. Starts and ends no transaction.
void RegistraAcesso(const std::string& pUsuario, const std::string& pComputador, const std::string& pVersao,
                    const std::string& pNomeSistema, TDbConnection& pConn, int pModo, const std::string& pAssins,
                    const TOpcoesRegistroAcesso& pOpcoes = TOpcoesRegistroAcesso());

// The short form of the fiscal library's connections: key from ConectaUid, no dead-session step and no
// version gate, the operating system's user and computer, and the key kept in TMP_UID.
void RegistraAcessoConexao(const std::string& pVersao, const std::string& pNomeSistema, TDbConnection& pConn,
                           const TSigningProfile& pPerfil = PerfilFiscora());

// The fiscal library's form for its exports' connection: key from ConectaUid, no dead-session step and
// no version gate, the nine columns of KV_UID, and the key kept in TMP_UID (made for kinds 0 and 1) with
// ASSINS 'T' where the database has that feature, NULL elsewhere. Answers KV_IDF.VERBAS.
int RegistraAcessoDLL(const std::string& pUsuario, const std::string& pComputador, const std::string& pVersao,
                      int pTipoBanco, TDbConnection& pConn, const std::string& pNomeSistema,
                      const TSigningProfile& pPerfil = PerfilFiscora());
