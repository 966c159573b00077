#include "fiscal/edocs/vault/KVUServicoEmail.h"

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

namespace {

constexpr const char* kSemConfiguracao = "Configuração não encontrada para o CNPJ [Korvel Middleware]. ";

// The text of a refusal as the state rule of a failed send reads it.
constexpr const char* kMailTo = "SMTP Error: Unable to send MailTo";
constexpr const char* kCCList = "SMTP Error: Unable to send CC list";
constexpr const char* kBCCList = "SMTP Error: Unable to send BCC list";

const TCfgEmpresa* Empresa(const std::string& pCNPJ) {
    return GetMiddleware().Config()->getCfgEmpresa(pCNPJ);
}

// "Name <address>" or a bare address; quotes around the name dropped.
TMailAddress Endereco(const std::string& pTexto) {
    const std::string t = Trim(pTexto);
    const size_t abre = t.rfind('<');
    const size_t fecha = t.rfind('>');
    if (abre == std::string::npos || fecha == std::string::npos || fecha < abre)
        return {t, ""};
    std::string nome = Trim(t.substr(0, abre));
    if (nome.size() >= 2 && nome.front() == '"' && nome.back() == '"')
        nome = nome.substr(1, nome.size() - 2);
    return {Trim(t.substr(abre + 1, fecha - abre - 1)), nome};
}

// The body without its HTML tags, for the plain alternative.
std::string SemTags(const std::string& pHtml) {
    std::string r;
    bool tag = false;
    for (char c : pHtml) {
        if (c == '<')
            tag = true;
        else if (c == '>' && tag)
            tag = false;
        else if (!tag)
            r += c;
    }
    return r;
}

TEnumEmailSituacao SituacaoDoErro(const std::string& pMensagem) {
    if (pMensagem.find(kMailTo) != std::string::npos)
        return TEnumEmailSituacao::esErroEnvioMailTo;
    if (pMensagem.find(kCCList) != std::string::npos)
        return TEnumEmailSituacao::esErroEnvioCCList;
    if (pMensagem.find(kBCCList) != std::string::npos)
        return TEnumEmailSituacao::esErroEnvioBCCList;
    return TEnumEmailSituacao::esErroNoEnvio;
}

} // namespace

TServicoEmail::TServicoEmail(TConexaoMiddlewareBancoDAO* In_DB, TIniGuardaLocal* In_GuardaLocal)
    : TServicoMiddleware(In_DB, In_GuardaLocal) {}

TRetorno TServicoEmail::RegistrarEmailGuarda(const std::string&, const std::string&, const std::string&,
                                             const std::string&, int, const std::string&) {
    throw Exception("Operação ainda não disponível: RegistrarEmailGuarda");
}

bool TServicoEmail::ConfiguracaoCompleta(const TCfgEmail& c) {
    return !Trim(c.Host).empty() && !Trim(c.Usuario).empty() && !Trim(c.Senha).empty() && !Trim(c.Endereco).empty() &&
           c.Porta > 0;
}

std::vector<std::string> TServicoEmail::SeparaDestinatarios(const std::string& pPara) {
    const char separador = pPara.find(';') != std::string::npos ? ';' : ',';
    std::vector<std::string> lista;
    std::string atual;
    bool aspas = false;
    const auto fecha = [&]() {
        const std::string t = Trim(atual);
        if (!t.empty())
            lista.push_back(t);
        atual.clear();
    };
    for (char c : pPara) {
        if (c == '"')
            aspas = !aspas;
        if (c == separador && !aspas)
            fecha();
        else
            atual += c;
    }
    fecha();

    const TIniMiddleware* ini = GetMiddleware().Ini();
    if (ini && ini->VersaoBeta) {
        const auto& cfg = TConfiguracaoFiscora::Atual();
        const std::string dominio = LowerCase(Trim(cfg.Texto("Email", "DominioInterno", "")));
        const std::string caixa = Trim(cfg.Texto("Email", "CaixaTeste", ""));
        for (auto& d : lista) {
            const std::string endereco = LowerCase(Endereco(d).Address);
            const bool interno = !dominio.empty() && endereco.size() > dominio.size() &&
                                 endereco.compare(endereco.size() - dominio.size(), dominio.size(), dominio) == 0 &&
                                 endereco[endereco.size() - dominio.size() - 1] == '@';
            if (!interno)
                d = caixa;
        }
    }
    return lista;
}

TRetorno TServicoEmail::RegistrarEmail(const std::string& pCNPJ, const std::string& pPara, const std::string& pAssunto,
                                       const std::string& pMensagem, const TListaEmailAnexo* pAnexos) {
    TRetorno r{tfOk, ""};
    try {
        if (Trim(pCNPJ).empty())
            throw Exception("Informe o CNPJ");
        if (Trim(pPara).empty())
            throw Exception("Informe o(s) destinatário(s)");
        const TCfgEmpresa* empresa = Empresa(pCNPJ);
        if (!empresa)
            throw Exception(std::string(kSemConfiguracao) + "[TServicoEmail.RegistrarEmail].");
        const TCfgEmail& cfg = *empresa->Email.Get();
        if (!ConfiguracaoCompleta(cfg))
            return r;
        for (const std::string& para : SeparaDestinatarios(pPara)) {
            TEmailGuarda ema;
            ema.CNPJ = pCNPJ;
            ema.De = cfg.Endereco;
            ema.Para = para;
            ema.Assunto = pAssunto;
            ema.Mensagem = pMensagem;
            ema.Situacao = TEnumEmailSituacao::esPendente;
            ema.Exportado = false;
            ema.IsOwner = true;
            ema.Anexos = std::make_unique<TListaEmailAnexo>();
            if (pAnexos)
                for (TEmailAnexo* a : *pAnexos)
                    ema.Anexos->AddReferencia(*a);
            StartTransaction();
            const TRetorno g = GuardaDAO()->GravaEmail(ema);
            if (g.Tipo == tfErro)
                throw Exception(g.Mensagem);
            Commit();
        }
    } catch (const std::exception& e) {
        Rollback();
        r = {tfErro, std::string("Erro ao registrar e-mail: ") + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

void TServicoEmail::EnviaEmailsPendentes() {
    const TIniMiddleware* ini = GetMiddleware().Ini();
    if (!ini || !ini->EnvioEmailAtivo)
        return;
    auto pendentes = GuardaDAO()->GetEmailsPendentes();
    for (const auto& ema : *pendentes)
        EnviarEmailGuarda(*ema);
}

TRetorno TServicoEmail::EnviarEmailGuarda(TEmailGuarda& pEmail) {
    TRetorno r{tfOk, ""};
    FMensagens.Clear();
    try {
        // 2
        const TCfgEmpresa* empresa = Empresa(pEmail.CNPJ);
        if (!empresa)
            throw Exception(std::string(kSemConfiguracao) + "[TServicoEmail.EnviarEmailGuarda].");
        const TCfgEmail& cfg = *empresa->Email.Get();
        if (!ConfiguracaoCompleta(cfg))
            throw Exception("E-mail de envio não configurado");
        // 3, 4
        ConfiguraEmail(cfg.Host, cfg.Porta, cfg.Usuario, cfg.Senha, cfg.Endereco, pEmail.Para, cfg.Criptografia,
                       cfg.Remetente, pEmail.Assunto, pEmail.Mensagem, pEmail.Anexos.get(), 0, 3);
        ValidaEmail();
        // 5
        if (FMensagens.Count() > 0) {
            pEmail.MensagemErro = FMensagens.GetAllMessages(1000, true);
            pEmail.Situacao = TEnumEmailSituacao::esErroNoEnvio;
        } else {
            Envia();
            pEmail.Situacao = TEnumEmailSituacao::esEnviado;
            pEmail.MensagemErro.clear();
        }
        // 6: the attachments went as bytes, no file to delete
        pEmail.Exportado = false;
        GravaNaGuarda(pEmail);
    } catch (const std::exception& e) {
        // 7
        pEmail.Situacao = SituacaoDoErro(e.what());
        pEmail.MensagemErro = e.what();
        pEmail.Exportado = false;
        GravaNaGuarda(pEmail);
        r = {tfErro, e.what()};
        GravaLog("Erro ao enviar e-mail [ID = " + std::to_string(pEmail.Id) + "]: " + e.what(), true);
    }
    return r;
}

TRetorno TServicoEmail::EnviarEmail(const std::string& pHost, int pPort, const std::string& pUser,
                                    const std::string& pPassword, const std::string& pFrom, const std::string& pTo,
                                    TEnumEmailCriptografia pCriptografia, const std::string& pFromName,
                                    const std::string& pAssunto, const std::string& pMensagem,
                                    const TListaEmailAnexo* pAnexos, int pTimeout, int pTentativas) {
    TRetorno r{tfOk, ""};
    FMensagens.Clear();
    try {
        TCfgEmail cfg;
        cfg.Host = pHost;
        cfg.Porta = pPort;
        cfg.Usuario = pUser;
        cfg.Senha = pPassword;
        cfg.Endereco = pFrom;
        if (!ConfiguracaoCompleta(cfg))
            throw Exception("Configurações de envio de e-mail estão incompletas. Verifique!");
        ConfiguraEmail(pHost, pPort, pUser, pPassword, pFrom, pTo, pCriptografia, pFromName, pAssunto, pMensagem,
                       pAnexos, pTimeout, pTentativas);
        ValidaEmail();
        if (FMensagens.Count() == 0)
            Envia();
    } catch (const std::exception& e) {
        r = {tfErro, e.what()};
        GravaLog(std::string("Erro ao enviar e-mail: ") + e.what(), true);
    }
    return r;
}

void TServicoEmail::ConfiguraEmail(const std::string& pHost, int pPort, const std::string& pUser,
                                   const std::string& pPassword, const std::string& pFrom, const std::string& pTo,
                                   TEnumEmailCriptografia pCriptografia, const std::string& pFromName,
                                   const std::string& pAssunto, const std::string& pMensagem,
                                   const TListaEmailAnexo* pAnexos, int pTimeout, int pTentativas) {
    FSmtp = TSmtpClient{};
    FMensagem = TMailMessage{};
    FSmtp.TimeoutMs = pTimeout;
    FTentativas = pTentativas > 0 ? pTentativas : 1;
    FSmtp.Host = pHost;
    FSmtp.Port = pPort;
    FSmtp.User = pUser;
    FSmtp.Password = pPassword;
    // Server certificates are always verified: the system's store or the one configured.
    FSmtp.CaFile = TConfiguracaoFiscora::Atual().Texto("Email", "CAFile", "");
    switch (pCriptografia) {
    case TEnumEmailCriptografia::ecSSL:
        FSmtp.Security = TSmtpSecurity::ImplicitTls;
        break;
    case TEnumEmailCriptografia::ecTLS:
        FSmtp.Security = TSmtpSecurity::StartTls;
        break;
    default:
        FSmtp.Security = TSmtpSecurity::None;
        break;
    }
    FMensagem.Html = true;
    FMensagem.Subject = pAssunto;
    FMensagem.Body = pMensagem;
    FMensagem.PlainBody = SemTags(pMensagem);
    FMensagem.From = {pFrom, Trim(pFromName).empty() ? pFrom : pFromName};
    if (Trim(pTo).empty())
        throw Exception("Destinatário não definido [TServicoEmail.DefineDestinatarios].");
    for (const std::string& d : SeparaDestinatarios(pTo))
        FMensagem.To.push_back(Endereco(d));
    if (pAnexos)
        for (const TEmailAnexo* a : *pAnexos) // decoded in memory: no file is written for the stored name
            FMensagem.Attachments.push_back({a->NomeArquivo, DecodeBase64(a->Conteudo_Base64), ""});
}

void TServicoEmail::ValidaEmail() {
    const auto erro = [&](const char* m) { FMensagens.AddNew(tpErro, "", m); };
    if (Trim(FSmtp.Host).empty())
        erro("Host do SMTP não informado");
    if (FSmtp.Port == 0)
        erro("Porta do SMTP não informada");
    if (Trim(FSmtp.User).empty())
        erro("Usuário do SMTP não informado");
    if (Trim(FSmtp.Password).empty())
        erro("Senha do SMTP não informada");
    if (Trim(FMensagem.From.Address).empty())
        erro("Endereço do remetente não informado");
}

void TServicoEmail::Envia() {
    for (int tentativa = 1;; ++tentativa) {
        try {
            FSmtp.Send(FMensagem);
            return;
        } catch (const ENetRecipientRefused& e) {
            throw Exception(std::string(kMailTo) + ": " + e.Body());
        } catch (const ENetError&) {
            if (tentativa >= FTentativas)
                throw;
        }
    }
}

void TServicoEmail::GravaNaGuarda(TEmailGuarda& pEmail) {
    try {
        StartTransaction();
        const TRetorno g = GuardaDAO()->GravaEmail(pEmail);
        if (g.Tipo == tfErro)
            throw Exception(g.Mensagem);
        Commit();
    } catch (const std::exception& e) {
        Rollback();
        GravaLog(std::string(e.what()) + " [TServicoEmail.GravaNaGuarda].", true);
        throw;
    }
}
