/*
 * Queues mails in the vault and sends them over SMTP. RegistrarEmailGuarda builds subject, body
 * and attachments from a stored fiscal document, RegistrarEmail takes them ready made, and both
 * save one pending row per recipient. EnviaEmailsPendentes later loads the pending rows and gives
 * them to EnviarEmailGuarda, which sends and writes the outcome back; EnviarEmail sends at once
 * without a row. Both senders go through ConfiguraEmail, ValidaEmail and Envia in that order,
 * sharing FSmtp, FMensagem, FTentativas and FMensagens, so one object handles one mail at a time.
 */
#include "fiscal/edocs/vault/KVUServicoEmail.h"

#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/edocs/vault/KVUGeradorDANFE.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/VersaoBeta.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/dfe/NFeNote.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/HtmlEscape.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/TXMLDocument.h"
#include "shared/base/KVUFuncoes.h"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kSemConfiguracao = "Configuração não encontrada para o CNPJ [Korvel Middleware]. ";

// The text of a refusal as the state rule of a failed send reads it.
constexpr const char* kMailTo = "SMTP Error: Unable to send MailTo";
constexpr const char* kCCList = "SMTP Error: Unable to send CC list";
constexpr const char* kBCCList = "SMTP Error: Unable to send BCC list";

// The entry belongs to the middleware's configuration, so callers neither free nor change it; they
// raise on null.
const TCfgEmpresa* Empresa(const std::string& pCNPJ) {
    return GetMiddleware().Config()->getCfgEmpresa(pCNPJ);
}

// "Name <address>" or a bare address; quotes around the name dropped.
TMailAddress Endereco(const std::string& pTexto) {
    const std::string t = Trim(pTexto);
    // Searches from the end so that a bracket inside the name does not cut the address short.
    const size_t abre = t.rfind('<');
    const size_t fecha = t.rfind('>');
    // Without a proper pair of brackets the whole trimmed text is the address and the name stays
    // empty.
    if (abre == std::string::npos || fecha == std::string::npos || fecha < abre)
        return {t, ""};
    std::string nome = Trim(t.substr(0, abre));
    // The length test keeps a name made of a single quote from being taken as both the opening and
    // the closing one.
    if (nome.size() >= 2 && nome.front() == '"' && nome.back() == '"')
        nome = nome.substr(1, nome.size() - 2);
    return {Trim(t.substr(abre + 1, fecha - abre - 1)), nome};
}

// The body without its HTML tags, for the plain alternative; the references that escaped values carry are
// read back.
std::string SemTags(const std::string& pHtml) {
    // A closing bracket outside a tag is kept as text, while an opening one that is not closed
    // drops the rest of the body.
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
    // The ampersand comes last on purpose. Decoded first, an escaped text that merely spells out
    // another reference would be decoded a second time and turn into a bracket or a quote.
    for (auto [ref, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
        r = StringReplace(r, ref, c, rfReplaceAll);
    return r;
}

// The public consultation pages: [Consulta] of fiscora.ini names their hosts.
constexpr const char* kPaginaNFe = "/portal/consulta.aspx?tipoConsulta=resumo&tipoConteudo=d09fwabTnLk=";
constexpr const char* kPaginaCFeSAT = "/COMSAT/Public/ConsultaPublica/ConsultaPublicaCfe.aspx";

std::string PaginaConsulta(const char* pChaveHost, const char* pCaminho) {
    // No configured host gives an empty address, and the consultation tag is then filled with
    // nothing instead of a broken link.
    const std::string host = Trim(TConfiguracaoFiscora::Atual()->Texto("Consulta", pChaveHost, ""));
    return host.empty() ? std::string() : "https://" + host + pCaminho;
}

// What the mail of a vault document says of it (steps 5 to 8).
struct TEmailDocumento {
    TEnumModeloDocumento Modelo = TEnumModeloDocumento::mdVazio;
    // Starts as false and is set by the value 1 alone, so a document without a readable
    // environment is treated as homologation and is not sent to its customer.
    bool Producao = false;
    int CUF = 0;
    std::string EmitNome, EmitCNPJ, EmitLogradouro, EmitNumero, EmitCidade, EmitBairro, EmitUF, EmitFone;
    std::string DestNome;
    std::string Serie, Numero, Chave;
    std::string XMLCancelamento;
    std::string URLConsulta;
};

// The text of an element below infNFe or infCFe; "" when absent.
class TLeitorDocumento {
public:
    TLeitorDocumento(TXMLElement pInf, std::string pNamespace) : FInf(pInf), FNS(std::move(pNamespace)) {}
    std::string operator()(std::initializer_list<const char*> pCaminho) const {
        TXMLElement e = FInf;
        for (const char* parte : pCaminho) {
            // Goes down one level of direct children per name, for example emit, enderEmit, xLgr,
            // and gives up with an empty text at the first one missing.
            e = e.FirstElementNS(parte, FNS);
            if (e.IsNull())
                return {};
        }
        return Trim(e.Text());
    }

private:
    TXMLElement FInf;
    std::string FNS;
};

// Turns the Id attribute into the bare access key; an Id without the prefix is returned unchanged.
std::string SemPrefixo(const std::string& pId, const char* pPrefixo) {
    const std::string_view prefixo(pPrefixo);
    return StartsText(prefixo, pId) ? pId.substr(prefixo.size()) : pId;
}

std::string NumeroDoTexto(const std::string& pTexto) {
    int v = 0;
    // Drops leading zeros, "000123" becoming "123"; a text that is not an integer is kept as it
    // came.
    return TryStrToInt(pTexto, v) ? IntToStr(v) : pTexto;
}

// The emitter, its address, the recipient and the document's identification.
void LeCampos(const TLeitorDocumento& l, bool pCFe, TEmailDocumento& d) {
    d.Producao = l({"ide", "tpAmb"}) == "1";
    TryStrToInt(l({"ide", "cUF"}), d.CUF);
    // A missing or different model code falls to mdNFe, so NF-e is the default for the choice of
    // message and address.
    d.Modelo = l({"ide", "mod"}) == "65"   ? TEnumModeloDocumento::mdNFCe
               : l({"ide", "mod"}) == "59" ? TEnumModeloDocumento::mdCFeSAT
                                           : TEnumModeloDocumento::mdNFe;
    d.EmitNome = l({"emit", "xNome"});
    d.EmitCNPJ = l({"emit", "CNPJ"});
    // An emitter may be a person and carry a CPF instead; the tag named after the CNPJ then shows
    // that number.
    if (d.EmitCNPJ.empty())
        d.EmitCNPJ = l({"emit", "CPF"});
    d.EmitLogradouro = l({"emit", "enderEmit", "xLgr"});
    d.EmitNumero = l({"emit", "enderEmit", "nro"});
    d.EmitCidade = l({"emit", "enderEmit", "xMun"});
    d.EmitBairro = l({"emit", "enderEmit", "xBairro"});
    // For a CF-e these two are not read from the XML: the state is fixed to SP and the phone left
    // blank.
    d.EmitUF = pCFe ? "SP" : l({"emit", "enderEmit", "UF"});
    d.EmitFone = pCFe ? "" : l({"emit", "enderEmit", "fone"});
    d.DestNome = l({"dest", "xNome"});
    // A CF-e's number is its nCFe, as an NF-e's is its nNF.
    d.Serie = NumeroDoTexto(l({"ide", pCFe ? "nserieSAT" : "serie"}));
    d.Numero = NumeroDoTexto(l({"ide", pCFe ? "nCFe" : "nNF"}));
}

// A date that was not set has the value 0 and would print as the calendar's base day, so it gives
// an empty text. In this format nn are the minutes, as mm are the months.
std::string DataHora(TDateTime pData) {
    return pData.Val == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", pData);
}

// The values are put in raw. Escaping is left to PreencheTags, because the subject needs the plain
// text and the HTML body the escaped one.
TServicoEmail::TTags Tags(const TEmailDocumento& d, const TGuarda& g) {
    return {
        {"<#dest_nome>", d.DestNome},
        {"<#chavea>", d.Chave},
        {"<#serie>", d.Serie},
        {"<#numero>", d.Numero},
        {"<#urlconsulta>", d.URLConsulta},
        {"<#protocolo>", g.Protocolo},
        {"<#dataautorizacao>", DataHora(g.DataAutorizacao)},
        {"<#protocolocancelamento>", g.ProtocoloCancelamento},
        {"<#datacancelamento>", DataHora(g.DataCancelamento)},
        {"<#emit_nome>", d.EmitNome},
        {"<#emit_endereco>", d.EmitLogradouro},
        {"<#emit_endereconumero>", d.EmitNumero},
        {"<#emit_cidade>", d.EmitCidade},
        {"<#emit_bairro>", d.EmitBairro},
        {"<#emit_uf>", d.EmitUF},
        {"<#emit_cnpj>", d.EmitCNPJ},
        {"<#emit_fone>", d.EmitFone},
    };
}

// Steps 5, 6 and 8: the row's document read through the messaging (NF-e, NFC-e) or a SAT component.
TEmailDocumento LeDocumento(TGuarda& g) {
    // The row's model picks the reader, while d.Modelo comes from the XML itself. Everything is
    // copied into d, so the result does not depend on the component or the parsed document once
    // this returns.
    TEmailDocumento d;
    if (g.ModeloFiscal == TEnumModeloDocumento::mdCFeSAT) {
        TACBrSAT sat;
        // Declared outside the try because it is read after it, and optional because it cannot be
        // filled before the parsing.
        std::optional<TXMLDocument> xml;
        try {
            sat.CFe().LoadFromString(g.SAT()->ReciboVenda);
            xml = TXMLDocument::Parse(sat.CFe().XMLOriginal(), true);
        } catch (const std::exception&) {
            // Whatever the component or the parser raised is replaced by this one message, which
            // RegistrarEmailGuarda passes on with its prefix.
            throw Exception("XML da venda inválido.");
        }
        // The elements of the SAT's receipt are looked up without a namespace, unlike those of the
        // NF-e below.
        const TXMLElement inf = xml->DocumentElement().FirstElementNS("infCFe", "");
        LeCampos(TLeitorDocumento(inf, ""), true, d);
        d.Chave = SemPrefixo(inf.Attribute("Id"), "CFe");
        d.XMLCancelamento = g.SAT()->ReciboCanc;
        d.URLConsulta = PaginaConsulta("HostCFeSAT", kPaginaCFeSAT);
        return d;
    }
    auto mensageria = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
        TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
    if (!mensageria->addNFe(g.XMLSefaz))
        throw Exception("XML da venda inválido.");
    const TNotaFiscal& nota = *mensageria->NFe();
    const TXMLElement inf = nota.Documento().DocumentElement().FindElementNS("infNFe", NFeNamespace);
    LeCampos(TLeitorDocumento(inf, NFeNamespace), false, d);
    d.Chave = SemPrefixo(inf.Attribute("Id"), "NFe");
    d.XMLCancelamento = g.XMLCancelamento;
    const TDFeEnvironment ambiente = d.Producao ? TDFeEnvironment::Production : TDFeEnvironment::Homologation;
    // The NFC-e address depends on state and environment and comes from the messaging; the NF-e
    // has one page per environment, with its host taken from the settings.
    if (d.Modelo == TEnumModeloDocumento::mdNFCe)
        d.URLConsulta = mensageria->GetURLConsultaNFCe(d.CUF, ambiente);
    else
        d.URLConsulta = PaginaConsulta(d.Producao ? "HostNFeProducao" : "HostNFeHomologacao", kPaginaNFe);
    return d;
}

std::unique_ptr<TEmailAnexo> Anexo(const std::string& pNome, const std::string& pConteudo) {
    auto a = std::make_unique<TEmailAnexo>();
    a->NomeArquivo = pNome;
    // Base64 lets a PDF's bytes be stored as text; ConfiguraEmail decodes them again just before
    // sending.
    a->Conteudo_Base64 = EncodeBase64(pConteudo);
    return a;
}

// Step 10, NF-e rows only: the cancellation XML of a cancelled row, else the XML and the DANFE PDF.
void AnexosNFe(const TCfgEmpresa& pEmpresa, TGuarda& g, const TEmailDocumento& d, TListaEmailAnexo& pAnexos) {
    // A cancelled row without its cancellation XML does not stop here and gets the ordinary XML
    // and PDF.
    if (g.Situacao == TEnumSituacaoGuarda::sgCancelada && !Trim(d.XMLCancelamento).empty()) {
        pAnexos.Add(Anexo(d.Chave + "-canc.xml", d.XMLCancelamento));
        return;
    }
    TGeradorDANFE danfe;
    // The generator is filled first, then run, and asked for its file last; a field set after
    // GerarPDF would come too late for the PDF.
    danfe.CfgEmpresa = &pEmpresa;
    danfe.XML = g.XMLSefaz;
    danfe.ProtocoloNFe = g.Protocolo;
    danfe.DataEnvioNFe = g.DataEnvio;
    danfe.CanhotoNFe = g.Canhoto;
    danfe.Impressora = g.Impressora();
    danfe.GerarPDF();
    pAnexos.Add(Anexo(d.Chave + ".xml", g.XMLSefaz));
    const std::string pdf = danfe.ArquivoPDF();
    // An empty path means that no PDF was produced, and the mail then goes with the XML alone.
    if (!Trim(pdf).empty())
        pAnexos.Add(Anexo(ExtractFileName(pdf), ReadFileBytes(pdf)));
}

// Works on the text because the exception carries nothing else to tell the cases apart. Envia
// starts a refusal with kMailTo, the same constant searched here, so the two sides stay in step; a
// text without any of the three marks is a general sending error.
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

// Goes through the text once and appends to a new string. An inserted value is not searched again,
// so a recipient's name that happens to contain a tag stays as it is.
std::string TServicoEmail::PreencheTags(const std::string& pTexto, const TTags& pTags, bool pHtml) {
    std::string r;
    size_t i = 0;
    while (i < pTexto.size()) {
        const size_t at = pTexto.find("<#", i);
        if (at == std::string::npos)
            break;
        r.append(pTexto, i, at - i);
        i = at;
        for (const auto& [tag, valor] : pTags)
            if (pTexto.size() - at >= tag.size() && SameText(pTexto.substr(at, tag.size()), tag)) {
                // Escaped for the HTML body, so that brackets or ampersands in a company's name
                // show as text instead of becoming markup; the subject takes the value as it is.
                r += pHtml ? HtmlEscape(valor) : valor;
                i = at + tag.size();
                break;
            }
        // If no tag matched, i still stands on the opening bracket. Copying that one character
        // moves on; without it the loop would find the same place forever.
        if (i == at) // not a tag of ours
            r += pTexto[i++];
    }
    r.append(pTexto, i);
    return r;
}

// Encryption and sender name are not required. The callers differ in what they do with false: the
// two registering methods return OK without queuing, the two sending ones raise.
bool TServicoEmail::ConfiguracaoCompleta(const TCfgEmail& c) {
    return !Trim(c.Host).empty() && !Trim(c.Usuario).empty() && !Trim(c.Senha).empty() && !Trim(c.Endereco).empty() &&
           c.Porta > 0;
}

std::vector<std::string> TServicoEmail::SeparaDestinatarios(const std::string& pPara) {
    // One semicolon anywhere makes it the separator for the whole text, and commas are then
    // ordinary characters: "a; b, c" gives "a" and "b, c". Without a semicolon the same letters
    // split at commas.
    const char separador = pPara.find(';') != std::string::npos ? ';' : ',';
    std::vector<std::string> lista;
    std::string atual;
    // Inside quotes a separator is part of the name, so "Loja, Centro" followed by its address
    // stays one recipient. The quotes are kept here and dropped in Endereco.
    bool aspas = false;
    const auto fecha = [&]() {
        const std::string t = Trim(atual);
        // Blank pieces are skipped, so doubled or trailing separators do no harm.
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
    // The last recipient has no separator behind it and would be lost without this call.
    fecha();

    // In a beta version mail to outside addresses is redirected. ConfiguraEmail splits the stored
    // recipient again, so the rule also applies at sending, even to a row queued by another
    // version.
    if (VersaoBeta()) {
        const auto cfg = TConfiguracaoFiscora::Atual();
        const std::string dominio = LowerCase(Trim(cfg->Texto("Email", "DominioInterno", "")));
        const std::string caixa = Trim(cfg->Texto("Email", "CaixaTeste", ""));
        for (auto& d : lista) {
            const std::string endereco = LowerCase(Endereco(d).Address);
            // The character before the domain must be an @, otherwise a longer domain with the
            // same ending would count as internal. The size test comes first and keeps the
            // subtractions from going below zero. With no domain configured, no recipient is
            // internal.
            const bool interno = !dominio.empty() && endereco.size() > dominio.size() &&
                                 endereco.compare(endereco.size() - dominio.size(), dominio.size(), dominio) == 0 &&
                                 endereco[endereco.size() - dominio.size() - 1] == '@';
            // Replacement goes entry by entry, so two outside recipients leave the test mailbox in
            // the list twice.
            if (!interno)
                d = caixa;
        }
        // without a test mailbox an outside address is left out, never kept blank
        std::erase(lista, std::string());
    }
    return lista;
}

// Reports failures in the result and in the log instead of raising. OK does not prove that a mail
// was queued: an incomplete mail configuration or an empty recipient list returns it as well.
TRetorno TServicoEmail::RegistrarEmailGuarda(const std::string& pCNPJ, const std::string& pCodfil,
                                             const std::string& pNumecf, const std::string& pCodser, int pNumnot,
                                             const std::string& pPara) {
    TRetorno r{tfOk, ""};
    try {
        // 1
        for (auto [valor, mensagem] : {std::pair{&pCNPJ, "Informe o CNPJ"},
                                       {&pCodfil, "Informe a filial"},
                                       {&pNumecf, "Informe o ECF"},
                                       {&pCodser, "Informe a série"}})
            if (Trim(*valor).empty())
                throw Exception(mensagem);
        if (pNumnot <= 0)
            throw Exception("Informe o número");
        if (Trim(pPara).empty())
            throw Exception("Informe o(s) destinatário(s)");
        // 2, 3
        const TCfgEmpresa* empresa = Empresa(pCNPJ);
        if (!empresa)
            throw Exception(std::string(kSemConfiguracao) + "[TServicoEmail.RegistrarEmailGuarda].");
        const TCfgEmail& cfg = *empresa->Email.Get();
        // A company that has not set up its mail is not an error here, so issuing a document does
        // not fail because of it.
        if (!ConfiguracaoCompleta(cfg))
            return r;
        // 4
        auto guarda = GuardaDAO()->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
        // Refuses a row without a positive Id as well, since the Id is what links the mail to it
        // below.
        if (!guarda || guarda->Id <= 0)
            throw Exception("Guarda não localizada.");
        const TEnumModeloDocumento modelo = guarda->ModeloFiscal;
        if (modelo != TEnumModeloDocumento::mdNFCe && modelo != TEnumModeloDocumento::mdNFe &&
            modelo != TEnumModeloDocumento::mdCFeSAT)
            throw Exception("São permitidos envios de e-mail apenas de NFC-e, NF-e e CF-e-SAT.");
        // A mail is made for two states, authorised and cancelled; the flag then picks the subject
        // and message texts and is not read again.
        const bool cancelada = guarda->Situacao == TEnumSituacaoGuarda::sgCancelada;
        if (!cancelada && guarda->Situacao != TEnumSituacaoGuarda::sgEnviado)
            throw Exception("São permitidos envios de e-mail apenas de venda autorizada/cancelada no SEFAZ.");
        // 5, 6, 8
        const TEmailDocumento doc = LeDocumento(*guarda);
        // 7
        const bool nfce = doc.Modelo == TEnumModeloDocumento::mdNFCe;
        const bool sat = doc.Modelo == TEnumModeloDocumento::mdCFeSAT;
        // The subject is shared by the three models; the message has a text for each, once for the
        // sale and once for the cancellation.
        const std::string& assunto = cancelada ? cfg.AssuntoCancelamentoDFe : cfg.AssuntoDFe;
        const std::string& mensagem = cancelada ? (nfce  ? cfg.MensagemCancelamentoNFCe
                                                   : sat ? cfg.MensagemCancelamentoSAT
                                                         : cfg.MensagemCancelamentoNFe)
                                                : (nfce  ? cfg.MensagemNFCe
                                                   : sat ? cfg.MensagemSAT
                                                         : cfg.MensagemNFe);
        // 9: a document of homologation never reaches the customer
        std::vector<std::string> destinatarios;
        if (doc.Producao) {
            destinatarios = SeparaDestinatarios(pPara);
        } else {
            // Outside production the recipients given are ignored in favour of the test mailbox.
            // If none is configured the list stays empty, the loop below does not run and nothing
            // is queued.
            const std::string caixa = Trim(TConfiguracaoFiscora::Atual()->Texto("Email", "CaixaTeste", ""));
            if (!caixa.empty())
                destinatarios.push_back(caixa);
        }
        // 10
        TListaEmailAnexo anexos;
        // NFC-e and CF-e mails carry no files; their text can point to the consultation address
        // instead.
        if (modelo == TEnumModeloDocumento::mdNFe)
            AnexosNFe(*empresa, *guarda, doc, anexos);
        // 11
        const TTags tags = Tags(doc, *guarda);
        // One row per recipient, so that a refused address fails alone and has its own state. Each
        // row is committed by itself: if the third fails, the first two stay queued although the
        // result is an error.
        for (const std::string& para : destinatarios) {
            TEmailGuarda ema;
            ema.CNPJ = pCNPJ;
            ema.De = cfg.Endereco;
            ema.Para = para;
            ema.Assunto = PreencheTags(assunto, tags, false);
            ema.Mensagem = PreencheTags(mensagem, tags, true);
            ema.Situacao = TEnumEmailSituacao::esPendente;
            // A fresh object with just the Id serves as the link, so the loaded row stays with
            // this method and can be used for the next recipient.
            auto vinculo = std::make_unique<TGuarda>();
            vinculo->Id = guarda->Id;
            ema.SetObjGuarda(std::move(vinculo));
            ema.Exportado = false;
            ema.IsOwner = true;
            ema.Anexos = std::make_unique<TListaEmailAnexo>();
            for (TEmailAnexo* a : anexos)
                ema.Anexos->AddReferencia(*a);
            StartTransaction();
            const TRetorno g = GuardaDAO()->GravaEmail(ema);
            // GravaEmail also reports failure through its result; raising here takes that case to
            // the same rollback and message as an exception.
            if (g.Tipo == tfErro)
                throw Exception(g.Mensagem);
            Commit();
        }
    } catch (const std::exception& e) {
        // 12
        Rollback();
        r = {tfErro, std::string("Erro ao enviar e-mail da guarda: ") + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Subject and message are stored as given: no tags are filled, no vault row is linked, and the
// environment plays no part. Checks, recipient split and the commit per row follow
// RegistrarEmailGuarda.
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
        // As in RegistrarEmailGuarda, an incomplete configuration queues nothing and is answered
        // with OK.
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
            // The attachments are optional; null leaves the row with an empty list.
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
    // Missing settings count as sending switched off, and the pending rows wait untouched.
    if (!ini || !ini->EnvioEmailAtivo)
        return;
    auto pendentes = GuardaDAO()->GetEmailsPendentes();
    // The returned results are not needed, because the outcome is written to the row itself. A
    // mail that fails to go out does not stop those after it.
    for (const auto& ema : *pendentes)
        EnviarEmailGuarda(*ema);
}

TRetorno TServicoEmail::EnviarEmailGuarda(TEmailGuarda& pEmail) {
    TRetorno r{tfOk, ""};
    // The list is a member and may still hold the findings of the previous mail, which would keep
    // this one from being sent.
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
            // A finding of ValidaEmail is recorded in the row without contacting the server, and r
            // stays OK.
            pEmail.MensagemErro = FMensagens.GetAllMessages(1000, true);
            pEmail.Situacao = TEnumEmailSituacao::esErroNoEnvio;
        } else {
            Envia();
            // Set after Envia has returned, so a raised error cannot leave the row marked as sent.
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
        // Runs inside the handler, so a failure to save here leaves the method as an exception and
        // ends the loop of EnviaEmailsPendentes too.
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
        // A temporary that lets ConfiguracaoCompleta judge the loose arguments by the rule used
        // for stored configurations.
        TCfgEmail cfg;
        cfg.Host = pHost;
        cfg.Porta = pPort;
        cfg.Usuario = pUser;
        cfg.Senha = pPassword;
        cfg.Endereco = pFrom;
        if (!ConfiguracaoCompleta(cfg))
            throw Exception("Configurações de envio de e-mail estão incompletas. Verifique!");
        // Sends with the caller's own timeout and number of attempts, where EnviarEmailGuarda
        // passes 0 and 3.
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
    // Starts from fresh objects because recipients and attachments are appended below; those of
    // the previous mail would otherwise go out again.
    FSmtp = TSmtpClient{};
    FMensagem = TMailMessage{};
    FSmtp.TimeoutMs = pTimeout;
    // Zero or a negative number still means one attempt.
    FTentativas = pTentativas > 0 ? pTentativas : 1;
    FSmtp.Host = pHost;
    FSmtp.Port = pPort;
    FSmtp.User = pUser;
    FSmtp.Password = pPassword;
    // Server certificates are always verified: the system's store or the one configured.
    FSmtp.CaFile = TConfiguracaoFiscora::Atual()->Texto("Email", "CAFile", "");
    switch (pCriptografia) {
    case TEnumEmailCriptografia::ecSSL:
        FSmtp.Security = TSmtpSecurity::ImplicitTls;
        break;
    case TEnumEmailCriptografia::ecTLS:
        FSmtp.Security = TSmtpSecurity::StartTls;
        break;
    // Any value other than ecSSL and ecTLS sends without encryption.
    default:
        FSmtp.Security = TSmtpSecurity::None;
        break;
    }
    FMensagem.Html = true;
    FMensagem.Subject = pAssunto;
    FMensagem.Body = pMensagem;
    // The plain alternative is derived from the HTML body, so a reader without HTML sees the same
    // wording.
    FMensagem.PlainBody = SemTags(pMensagem);
    // Without a sender name the address is shown in its place.
    FMensagem.From = {pFrom, Trim(pFromName).empty() ? pFrom : pFromName};
    // Raises instead of adding to FMensagens: ValidaEmail looks at server and sender but not at
    // the recipients.
    if (Trim(pTo).empty())
        throw Exception("Destinatário não definido [TServicoEmail.DefineDestinatarios].");
    for (const std::string& d : SeparaDestinatarios(pTo))
        FMensagem.To.push_back(Endereco(d));
    if (pAnexos)
        for (const TEmailAnexo* a : *pAnexos) // decoded in memory: no file is written for the stored name
            FMensagem.Attachments.push_back({a->NomeArquivo, DecodeBase64(a->Conteudo_Base64), ""});
}

void TServicoEmail::ValidaEmail() {
    // Collects the findings instead of stopping at the first, so one run shows everything that is
    // missing. The callers have to look at the count, as nothing is raised.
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
    // The loop has no end condition of its own: it is left by a success or by an exception. With
    // FTentativas 3, network errors at attempts 1 and 2 are swallowed and the one at attempt 3 is
    // passed on; the next attempt follows without a pause.
    for (int tentativa = 1;; ++tentativa) {
        try {
            FSmtp.Send(FMensagem);
            return;
        } catch (const ENetRecipientRefused& e) {
            // A refused recipient is not retried, as repeating would not change the answer. The
            // prefix is what SituacaoDoErro recognises, and the server's reply follows it.
            throw Exception(std::string(kMailTo) + ": " + e.Body());
        } catch (const ENetError&) {
            if (tentativa >= FTentativas)
                throw;
        }
    }
}

// Saves the outcome in a transaction of its own, opened after the sending, so none is held open
// while the server is being contacted.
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
        // Passed on after the rollback so that EnviarEmailGuarda learns that the state was not
        // saved.
        throw;
    }
}
