// The operations that take a sale as an ERP request text: its XML built, validated or authorised.
#include "fiscal/edocs/api/KVUNFeAPIContexto.h"
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFeSefaz.h"
#include "fiscal/edocs/vault/KVUNFeUtil.h"
#include "fiscal/edocs/vault/KVUParamsFiscais.h"
#include "fiscal/middleware/KVUCSRT.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

using namespace nfeapi;
using enum TEnumSituacaoGuarda;

namespace {

// Rule looked up per state; a contingency NFC-e is generated only where it holds.
constexpr const char* RegraOffLine = "65_NFCE_OFFLINE";
constexpr const char* MotivoContingencia = "Sem comunicação com SEFAZ.";

// The settings of the issuer that the generator needs (build step 2).
struct TEmissor {
    // Read once per operation and handed to both the normal and the contingency generation, so the
    // two XMLs of a sale use the same certificate, token and environment.
    std::string PathCertificado;
    std::string SenhaCertificado;
    std::string Token;
    std::string TokenID;
    bool Homologacao = false;
};

// The sale of one ERP text: converter, transaction, its electronic document and the generator made for it.
class TVendaErp {
public:
    // Build step 1.
    TVendaErp(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
              const std::string& pConteudoERP, const std::string& pQuebraLinha)
        : FConversor(std::make_unique<TConversorArqErp2DocE>(pCodfil, pNumecf, pCodser,
                                                             SeparaTexto(pConteudoERP, pQuebraLinha))),
          FTransacao(FConversor->NewTransacao()), Doc(dynamic_cast<TDocEmitidoEletronico&>(*FTransacao->DocEmitido)),
          CNPJ(Doc.Emitente->Documento) {}

    TEmissor LeEmissor(TNFeAPIImpl& pApi) const {
        return {pApi.getPathCertificado(CNPJ), pApi.getSenhaCertificado(CNPJ), pApi.getToken(CNPJ),
                pApi.getTokenID(CNPJ), pApi.getHomologacao(CNPJ)};
    }

    // Build steps 3 to 5, or 6 for the off-line contingency NFC-e.
    TRetorno Gera(const TEmissor& pEmissor, bool pContingencia) {
        // The first address of the issuer is used without a check, so the list must not be empty.
        // Its state also selects the CSRT pair given to the generator.
        TEndereco* endereco = Doc.Emitente->EnderecoList()[0];
        const TCSRTDocumento csrt = CSRTDaUF(GetMiddleware().ListaCSRT(), endereco->SiglaUF);
        // Each call makes a new generator, so after a contingency run Gerador holds the
        // contingency result and no longer the normal one.
        Gerador = std::make_unique<TGeradorNfe>(pEmissor.PathCertificado, pEmissor.SenhaCertificado, pEmissor.Token,
                                                pEmissor.TokenID, Ini().VersaoBeta, Doc.Modelo,
                                                GetMiddleware().Config()->getCfgEmpresa(CNPJ), csrt.IdCSRT, csrt.CSRT);
        // The contingency date and reason are what set the two modes apart: a normal issue passes
        // an empty TDateTime and an empty reason. On success the XML comes back in Mensagem, the
        // same field that carries the error text on failure, so callers must look at Tipo first.
        return Gerador->GeraXMLDocEmitidoEletronico(
            Doc.Emitente.get(), endereco, FTransacao.get(), Doc.DataFiscal, Doc.DataHora,
            pContingencia ? Doc.DataFiscal : TDateTime(), pContingencia ? MotivoContingencia : "", pEmissor.Homologacao,
            true, GetMiddleware().GerainfRespTec(), GetMiddleware().GeravIcmsSubstituto());
    }

    bool NFCe() const { return Doc.Modelo == TEnumModeloDocumento::mdNFCe; }

    // The state whose rules apply: "RS" for an NFC-e of the test company.
    std::string UFRegras(TNFeAPIImpl& pApi) const {
        const std::string uf = pApi.getUFEmissor(CNPJ);
        // The check for an empty CNPJ keeps an issuer without a document from matching an empty
        // test CNPJ. An NF-e of the test company still follows its own state.
        return NFCe() && !CNPJ.empty() && CNPJ == TMensageriaDFeSefaz::CNPJEmpresaTeste() ? "RS" : uf;
    }

    // A new vault record of the note (step 3 of the authorising operations).
    std::unique_ptr<TGuarda> NovoRegistro(const std::string& pCodfil, const std::string& pNumecf,
                                          const std::string& pCodser, int pNumnot, const std::string& pConteudoERP,
                                          const std::string& pEmailPara, const std::string& pImpressora) const {
        // Fills the record in memory only; Registra saves it. The ERP text is kept in
        // XMLTransacao, and sgNaoProcessado marks a note that has not been sent yet.
        auto g = std::make_unique<TGuarda>();
        g->SetCodfil(pCodfil);
        g->CNPJ = CNPJ;
        g->SetNumecf(pNumecf);
        g->SetCodser(pCodser);
        g->Numnot = pNumnot;
        g->ModeloFiscal = Doc.Modelo;
        g->Operacao = TEnumOperacaoGuarda::ogVenda;
        g->XMLTransacao = pConteudoERP;
        g->Situacao = sgNaoProcessado;
        g->SetImpressora(pImpressora);
        g->EmailPara = pEmailPara;
        g->Canhoto = Doc.CanhotoNFe;
        g->ImpressaoAutomatica = true;
        return g;
    }

private:
    // The order of these declarations matters, since members are initialised in it: the converter
    // makes the transaction, and Doc and CNPJ are then read out of that transaction. Moving Doc or
    // CNPJ above FTransacao would read it before it exists.
    std::unique_ptr<TConversorArqErp2DocE> FConversor;
    std::unique_ptr<TTransacao> FTransacao;

public:
    // Refers into the document owned by FTransacao, so it is valid only as long as this object
    // lives.
    TDocEmitidoEletronico& Doc;
    const std::string CNPJ;
    // Null until Gera has run.
    std::unique_ptr<TGeradorNfe> Gerador;
};

// The answer's message and content on lines of their own.
std::string Linhas(TAPIResult& r) {
    return "\r\n" + r.Controle().Msg + "\r\n" + r.Conteudo().Str;
}

// Writes three separate entries, so the XML stands alone between a start and an end mark that
// carry the note's key.
void LogXML(const char* pTitulo, const std::string& pChave, const std::string& pXML) {
    GravaLog(std::string(pTitulo) + " - Início [" + pChave + "]", true);
    GravaLog(pXML, true);
    GravaLog(std::string(pTitulo) + " - Fim [" + pChave + "]", true);
}

// Judges by the message text alone; an uncatalogued SEFAZ error counts as lost communication too
// and can therefore lead to contingency.
bool SemComunicacao(TAPIResult& r) {
    return TNFeHelper::RetornoSefazOffLine(r.Controle().Msg) ||
           TNFeHelper::RetornoSefazErroNaoCatalogado(r.Controle().Msg);
}

// The parameters of the authorising operations.
struct TPedido {
    // Holds references to the caller's arguments, so it must not outlive the call that built it.
    const std::string& Codfil;
    const std::string& Numecf;
    const std::string& Codser;
    int Numnot;
    const std::string& ConteudoERP;
    const std::string& EmailPara;
    const std::string& Impressora;
};

// Single way to AutenticaSEFAZ for the normal and the contingency send; between the two, only the
// XML and the off-line permission differ.
std::unique_ptr<TAPIResult> Envia(TNFeAPIImpl& pApi, const TPedido& p, const TVendaErp& pVenda, const std::string& pXML,
                                  bool pPermiteNFeOffLine) {
    return pApi.AutenticaSEFAZ(p.Codfil, pVenda.CNPJ, p.Numecf, p.Codser, p.Numnot, pXML, p.ConteudoERP, 0, "",
                               pVenda.Doc.CanhotoNFe, p.EmailPara, true, pPermiteNFeOffLine, p.Impressora);
}

// Step 3: a note the vault does not know is registered before the first send. True with the stored
// contingency XML in pGuardado when the note already waits for SEFAZ.
bool Registra(TGuardaAberta& pGuarda, const TPedido& p, const TVendaErp& pVenda, std::string& pGuardado) {
    // Three cases: sgSefazInoperante hands back the stored XML and the caller sends nothing;
    // sgNulo saves a new record and the send goes on; with another status the existing record is
    // kept as it is and the send goes on.
    const TEnumSituacaoGuarda situacao = pGuarda.GuardaDAO->SituacaoGuarda(p.Codfil, p.Numecf, p.Codser, p.Numnot);
    if (situacao == sgSefazInoperante) {
        pGuardado = pGuarda.GuardaDAO->XMLSefazGuarda(p.Codfil, p.Numecf, p.Codser, p.Numnot);
        return true;
    }
    if (situacao == sgNulo) {
        auto g = pVenda.NovoRegistro(p.Codfil, p.Numecf, p.Codser, p.Numnot, p.ConteudoERP, p.EmailPara, p.Impressora);
        pGuarda.GuardaDAO->GravaGuarda(g.get());
    }
    return false;
}

// Steps 6 to 9 of AutenticaArqNF: the answer to the host.
std::string AutenticaArqNFEnvia(TNFeAPIImpl& pApi, const TPedido& p, TVendaErp& pVenda, const TEmissor& pEmissor,
                                const std::string& pUF, const std::string& pChave, const std::string& pXML) {
    // The first send does not permit off-line issue. Whether contingency applies is decided below,
    // from the answer.
    const auto primeira = Envia(pApi, p, pVenda, pXML, false);
    // 7
    if (TNFeHelper::XMLComAutorizacaoDeUso(primeira->Conteudo().Str)) {
        return primeira->Conteudo().Str;
    }
    // 8
    if (SemComunicacao(*primeira) && pVenda.NFCe()) {
        // Where the state has no off-line rule, the host gets message and content of the first
        // answer, and no second XML is made.
        if (!TParamsFiscais::ConsultaRegraUF(pUF, RegraOffLine)) {
            GravaLog("Contingência não permitida na UF [" + pChave + "]" + Linhas(*primeira), true);
            return primeira->Controle().Msg + "\r\n" + primeira->Conteudo().Str;
        }
        // Generates the sale again instead of editing the first XML, because the contingency date
        // and reason go in through the generator.
        const TRetorno contingencia = pVenda.Gera(pEmissor, true);
        if (contingencia.Tipo == tfErro) {
            return contingencia.Mensagem;
        }
        LogXML("XML gerado em contingência", pChave, contingencia.Mensagem);
        const auto segunda = Envia(pApi, p, pVenda, contingencia.Mensagem, true);
        // On this send the content is the word OK and not an XML, so the host is given the
        // contingency XML generated above.
        if (segunda->Conteudo().Str == "OK") {
            return contingencia.Mensagem;
        }
        GravaLog("Erro ao autenticar contingência [" + pChave + "]: " + Linhas(*segunda), true);
        return segunda->Controle().Msg;
    }
    // 9; an NF-e off line too, whose answer would otherwise be empty
    GravaLog("Erro [" + pChave + "]" + Linhas(*primeira), true);
    return primeira->Controle().Msg;
}

} // namespace

// Generates the XML and discards it: nothing is sent and the vault is not opened. The unnamed int
// parameter is not used.
std::string TNFeAPIImpl::ValidaArqNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                     int, const std::string& pConteudoERP, const std::string& pQuebraLinha) {
    try {
        TVendaErp venda(pCodfil, pNumecf, pCodser, pConteudoERP, pQuebraLinha);
        const TRetorno r = venda.Gera(venda.LeEmissor(*this), false);
        // Any type other than tfOk returns the generator's message, so the host can compare the
        // answer with "OK".
        return r.Tipo == tfOk ? "OK" : r.Mensagem;
    } catch (const Exception& e) {
        return "**ABORTE** Erro ao validar ERP de venda: " + e.Message();
    }
}

// Answers with one text, which may be the authorised XML, a contingency XML, the XML already
// stored for a waiting note, or an error message. Exceptions of type Exception become a text
// starting with **ABORTE**.
std::string TNFeAPIImpl::AutenticaArqNF(const std::string& pCodfil, const std::string& pNumecf,
                                        const std::string& pCodser, int pNumnot, const std::string& pConteudoERP,
                                        const std::string& pQuebraLinha, const std::string& pEmailPara,
                                        const std::string& pImpressora) {
    const TPedido p{pCodfil, pNumecf, pCodser, pNumnot, pConteudoERP, pEmailPara, pImpressora};
    // 1
    const std::string chave = ChaveNota(pCodfil, pNumecf, pCodser, pNumnot);
    GravaLog("AutenticaArqNF - Inicio [" + chave + "]", true);
    std::string resposta;
    try {
        // Opened inside the try, so a failure to open the vault also becomes an answer, and it is
        // closed before the final log entry.
        TGuardaAberta guarda;
        // 2
        TVendaErp venda(pCodfil, pNumecf, pCodser, pConteudoERP, pQuebraLinha);
        GravaLog("Carregou transação [" + chave + "]", true);
        // 3
        if (!Registra(guarda, p, venda, resposta)) {
            // 4
            const TEmissor emissor = venda.LeEmissor(*this);
            const std::string uf = venda.UFRegras(*this);
            // 5
            const TRetorno xml = venda.Gera(emissor, false);
            // After an error nothing is sent, but the record made by Registra stays in the vault.
            if (xml.Tipo == tfErro) {
                resposta = xml.Mensagem;
                GravaLog("ERRO [" + chave + "]: " + resposta, true);
            } else {
                LogXML("XML gerado", chave, xml.Mensagem);
                resposta = AutenticaArqNFEnvia(*this, p, venda, emissor, uf, chave, xml.Mensagem);
            }
        }
    } catch (const Exception& e) {
        // 10
        resposta = "**ABORTE** Erro ao autenticar ERP de venda: " + e.Message();
        GravaLog(resposta + " [" + chave + "]", true);
    }
    // 11
    GravaLog("AutenticaArqNF - Fim [" + chave + "]", true);
    return resposta;
}

std::unique_ptr<TAPIResult>
TNFeAPIImpl::AutenticaErpNFeSefaz(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                  int pNumnot, const std::string& pConteudoERP, const std::string& pQuebraLinha,
                                  const std::string& pEmailPara, const std::string& pImpressora) {
    const TPedido p{pCodfil, pNumecf, pCodser, pNumnot, pConteudoERP, pEmailPara, pImpressora};
    // 1
    auto r = std::make_unique<TAPIResult>();
    const std::string chave = ChaveNota(pCodfil, pNumecf, pCodser, pNumnot);
    GravaLog("AutenticaErpNFeSefaz - Inicio [" + chave + "]", true);
    try {
        TGuardaAberta guarda;
        // 2
        TVendaErp venda(pCodfil, pNumecf, pCodser, pConteudoERP, pQuebraLinha);
        GravaLog("Carregou transação [" + chave + "]", true);
        const TCfgEmpresa* empresa = GetMiddleware().Config()->getCfgEmpresa(venda.CNPJ);
        // A CNPJ without settings counts as not permitting off-line issue. The flag is used for
        // the first send and again when the record is turned into the answer; the contingency send
        // passes true regardless.
        const bool permiteOffLine = empresa != nullptr && empresa->NFeOffLineCheckout;
        // 3
        std::string guardado;
        if (Registra(guarda, p, venda, guardado)) {
            // The note already waits for SEFAZ, so nothing is generated or sent. Err stays false:
            // the caller has to recognise this case by Cod, and finds the stored XML in Str.
            r->Controle().Err = false;
            r->Controle().Cod = TEnumAPIResultCod::TEnumAPIResultCodNFeSefazOffline;
            r->Controle().Msg = "Sefaz inoperante";
            r->Conteudo().Str = guardado;
            r->Conteudo().Int = 0;
            r->Conteudo().Bool = false;
        } else {
            // 4
            const TEmissor emissor = venda.LeEmissor(*this);
            const std::string uf = venda.UFRegras(*this);
            const TRetorno xml = venda.Gera(emissor, false);
            // 5
            if (xml.Tipo == tfErro) {
                // The failed validation is written to the record before the exception is raised,
                // so that the vault shows why the note was not sent.
                if (auto g = guarda.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot)) {
                    g->Situacao = sgErroValidacao;
                    g->XMLTransacao = pConteudoERP;
                    // Takes the XML from the generator, because xml.Mensagem holds the error text
                    // in this case.
                    g->XMLSefaz = venda.Gerador->Out_XMLDocEmitidoEletronico();
                    g->Mensagem = xml.Mensagem;
                    try {
                        guarda.GuardaDAO->GravaGuarda(g.get());
                    } catch (const Exception& e) {
                        // the generator's message is the answer; the record keeps its earlier state
                        GravaLog("AutenticaErpNFeSefaz - erro ao gravar [" + chave + "]: " + e.Message(), true);
                    }
                }
                // Goes to the handler below, which puts the message into the result; the send and
                // the reading of the record are skipped.
                throw Exception(xml.Mensagem);
            }
            LogXML("XML gerado", chave, xml.Mensagem);
            // 6
            auto resposta = Envia(*this, p, venda, xml.Mensagem, permiteOffLine);
            int cStat = static_cast<int>(resposta->Conteudo().Int);
            // Only logged. The flow goes on, because the final answer is built from the vault
            // record and the status, not from this result.
            if (resposta->Controle().Err || resposta->Controle().Msg.find("**ABORTE**") != std::string::npos) {
                GravaLog("Erro ao autenticar [" + chave + "]: " + resposta->Controle().Msg, true);
            }
            // 7
            if (SemComunicacao(*resposta) && venda.NFCe()) {
                // If the rule is missing, the first answer and its cStat stand and the record is
                // still evaluated below.
                if (TParamsFiscais::ConsultaRegraUF(uf, RegraOffLine)) {
                    const TRetorno contingencia = venda.Gera(emissor, true);
                    if (contingencia.Tipo == tfErro) {
                        throw Exception(contingencia.Mensagem);
                    }
                    LogXML("XML gerado em contingência", chave, contingencia.Mensagem);
                    resposta = Envia(*this, p, venda, contingencia.Mensagem, true);
                    // Replaces the status of the first send, so that the evaluation of the record
                    // sees the code of the last one.
                    cStat = static_cast<int>(resposta->Conteudo().Int);
                    if (resposta->Conteudo().Str != "OK") {
                        GravaLog("Erro ao autenticar contingência [" + chave + "]: " + Linhas(*resposta), true);
                    }
                } else {
                    GravaLog("Contingência não permitida na UF [" + chave + "]: " + uf, true);
                }
            }
            // 8
            const auto g = guarda.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
            // The record is read again after the sends, since its contents decide the answer.
            // Without it there is nothing to evaluate, and the call ends as a failure.
            if (!g) {
                throw Exception("Nota não localizada na guarda!");
            }
            // 9
            const auto tratado =
                TNFeHelper::TrataRetornoAutenticaSEFAZ(g.get(), venda.Doc.Modelo, permiteOffLine, cStat);
            // The values go into the result created before the try, the same object that the
            // exception handler fills, so one object is returned on both paths.
            r->Controle().Err = tratado->Controle().Err;
            r->Controle().Cod = tratado->Controle().Cod;
            r->Controle().Msg = tratado->Controle().Msg;
            r->Conteudo().Str = tratado->Conteudo().Str;
            r->Conteudo().Int = tratado->Conteudo().Int;
            r->Conteudo().Bool = tratado->Conteudo().Bool;
        }
    } catch (const Exception& e) {
        // 11
        Falha(*r, e.Message());
        GravaLog("TNFeAPIImpl.AutenticaErpNFeSefaz [" + chave + "] - " + e.Message(), true);
    }
    // 10
    GravaLog("AutenticaErpNFeSefaz - Fim [" + chave + "]", true);
    return r;
}
