#pragma once

#include "fiscal/middleware/KVUEmailGuarda.h"
#include "fiscal/middleware/KVUServicoMiddleware.h"
#include "platform/net/SmtpClient.h"
#include "shared/base/KVUMensagemValidacaoList.h"
#include "shared/base/KVURetorno.h"

#include <string>
#include <vector>

class TCfgEmail;

// Mails of the vault's documents: records queued in the store's e-mail table and sent later over SMTP,
// each with its outcome saved in the record. One mail at a time.
class TServicoEmail : public TServicoMiddleware {
public:
    TServicoEmail(TConexaoMiddlewareBancoDAO* In_DB, TIniGuardaLocal* In_GuardaLocal);

    // The mails of an authorised or cancelled NF-e, NFC-e or CF-e SAT of the vault, one pending record per
    // recipient, filled from the company's templates; in homologation only for [Email] CaixaTeste. Incomplete
    // SMTP settings register nothing and answer tfOk.
    TRetorno RegistrarEmailGuarda(const std::string& pCNPJ, const std::string& pCodfil, const std::string& pNumecf,
                                  const std::string& pCodser, int pNumnot, const std::string& pPara);
    // One pending record per recipient; incomplete SMTP settings register nothing and answer tfOk.
    TRetorno RegistrarEmail(const std::string& pCNPJ, const std::string& pPara, const std::string& pAssunto,
                            const std::string& pMensagem, const TListaEmailAnexo* pAnexos);
    // Only with the switch of the middleware settings on; the results are not looked at.
    void EnviaEmailsPendentes();
    // Only a failure to save the outcome of a failed send escapes.
    TRetorno EnviarEmailGuarda(TEmailGuarda& pEmail);
    TRetorno EnviarEmail(const std::string& pHost, int pPort, const std::string& pUser, const std::string& pPassword,
                         const std::string& pFrom, const std::string& pTo, TEnumEmailCriptografia pCriptografia,
                         const std::string& pFromName, const std::string& pAssunto, const std::string& pMensagem,
                         const TListaEmailAnexo* pAnexos, int pTimeout, int pTentativas);

    // Split at ";" when there is one, else at ","; double quotes keep a separator inside. In beta mode an
    // address outside [Email] DominioInterno becomes [Email] CaixaTeste.
    static std::vector<std::string> SeparaDestinatarios(const std::string& pPara);
    // Host, user, password and sender address not blank and a port above 0.
    static bool ConfiguracaoCompleta(const TCfgEmail& pCfg);

    // The mail as configured last (its password is never shown).
    const TMailMessage& Mensagem() const noexcept { return FMensagem; }
    const TSmtpClient& Smtp() const noexcept { return FSmtp; }

private:
    void ConfiguraEmail(const std::string& pHost, int pPort, const std::string& pUser, const std::string& pPassword,
                        const std::string& pFrom, const std::string& pTo, TEnumEmailCriptografia pCriptografia,
                        const std::string& pFromName, const std::string& pAssunto, const std::string& pMensagem,
                        const TListaEmailAnexo* pAnexos, int pTimeout, int pTentativas);
    // Step 4 of a send: the missing settings as validation messages.
    void ValidaEmail();
    // With the configured attempts; a refused recipient is not tried again.
    void Envia();
    // Own transaction; a failure is logged with the routine's name and raises.
    void GravaNaGuarda(TEmailGuarda& pEmail);

    TSmtpClient FSmtp;
    TMailMessage FMensagem;
    int FTentativas = 1;
    TMensagemValidacaoList FMensagens;
};
