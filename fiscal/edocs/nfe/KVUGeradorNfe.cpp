/*
 * Builds one NF-e or NFC-e from a transaction, then has the component sign it and validate it.
 * GeraXMLDocEmitidoEletronico checks its input, fills a context and passes it through the step
 * methods, which write the note in c.N. Their order matters: Ide sets the model and buyer presence
 * that later steps read, and Emitente sets the state that contingency depends on. Some steps also
 * change the caller's data: Transporte the freight mode, Cobranca the order of the receipts,
 * Pagamentos the payment list. Bad input raises, while a failure in signing or validating comes
 * back as a tfErro result.
 */
#include "fiscal/edocs/nfe/KVUGeradorNfe.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/edocs/nfe/KVUGeradorNfe_contexto.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFeSefaz.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeServiceAddresses.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUPagamento.h"
#include "shared/domain/KVUTransacao.h"
#include "signing/SigningProfile.h"
#include "signing/SigningSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// CFOPs of returns: finNFe 4.
constexpr std::array<std::string_view, 85> CFOPsDevolucao = {
    "1201", "1202", "1203", "1204", "1208", "1209", "1410", "1411", "1503", "1504", "1505", "1506", "1553",
    "1660", "1661", "1662", "1903", "1918", "1919", "2201", "2202", "2203", "2204", "2208", "2209", "2410",
    "2411", "2503", "2504", "2505", "2506", "2553", "2660", "2661", "2662", "2903", "2918", "2919", "3201",
    "3202", "3211", "3503", "3553", "5201", "5202", "5208", "5209", "5210", "5410", "5411", "5412", "5413",
    "5503", "5553", "5555", "5556", "5660", "5661", "5662", "5918", "5919", "6201", "6202", "6208", "6209",
    "6210", "6410", "6411", "6412", "6413", "6503", "6553", "6555", "6556", "6660", "6661", "6662", "6918",
    "6919", "7201", "7202", "7210", "7211", "7553", "7556"};

// The buyer's absence (indPres) for which layout 4.00 requires the intermediary indicator: internet,
// telephone, home delivery, other.
constexpr std::array<int, 4> PresencaComIntermediador = {2, 3, 4, 9};

constexpr const char* SecaoEmitenteTeste = "EmitenteTeste";
constexpr const char* SecaoResponsavelTecnico = "ResponsavelTecnico";

// A missing key and a blank value both come back as "", so callers need to test for emptiness
// only.
std::string Config(const char* pSecao, const char* pChave) {
    return Trim(TConfiguracaoFiscora::Atual()->Texto(pSecao, pChave, ""));
}

// An invalid or empty model counts as an NFC-e too, so such a document passes the model check and
// Ide writes it as model 65.
bool ModeloNFCe(TEnumModeloDocumento m) {
    return m == TEnumModeloDocumento::mdNFCe || m == TEnumModeloDocumento::mdInvalido ||
           m == TEnumModeloDocumento::mdVazio;
}

// A date without time of day gets 03:00, the zone offset the note is written in.
TDateTime ComHora(TDateTime d) {
    // A zero date means no date and stays zero; without the first test it would become 03:00 of
    // day zero and be taken for a real moment.
    if (static_cast<double>(d) > 0 && static_cast<double>(TimeOf(d)) == 0)
        return IncMinute(d, 180);
    return d;
}

std::string Telefone(const std::string& t) {
    // The layout takes 6 to 14 characters for a telephone. Anything else is dropped, not cut, so
    // "12345" gives "".
    const int n = Length(Trim(t));
    return n >= 6 && n <= 14 ? Trim(t) : std::string();
}

// False for a null nature, so Ide can ask without testing the pointer first.
bool Estorno(const TNatureza* n) {
    return n && n->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_Estorno;
}
bool Importacao(const TNatureza* n) {
    return n && n->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
}

} // namespace

TGeradorNfe::TGeradorNfe(const std::string& pPathCertificado, const std::string& pSenhaCertificado,
                         const std::string& pCSC, const std::string& pIdCSC, bool pVersaoBeta,
                         TEnumModeloDocumento pModelo, const TCfgEmpresa* pCfgEmpresa, int pIdCSRT,
                         const std::string& pCSRT)
    : FVersaoBeta(pVersaoBeta) {
    // The component is made once and kept for the generator's life, so its settings carry over
    // from one document to the next.
    FAcbrNfe = TKorvelACBrHelper::CreateTACBrNFeParans(pModelo, pPathCertificado, pSenhaCertificado, "", pCSC, pIdCSC,
                                                       pIdCSRT, pCSRT);
    // Runs second because it works on the component made above; without a company only the
    // certificate, CSC and CSRT given to the constructor apply.
    if (pCfgEmpresa)
        TKorvelACBrHelper::ConfiguracaoTACBrNFeCfgEmpresa(FAcbrNfe.get(), pModelo, pCfgEmpresa, pIdCSRT, pCSRT);
}

TGeradorNfe::~TGeradorNfe() = default;

// The comparison is exact on four characters, so callers cut the CFOP first: "5202" gives 4,
// "5102" gives 1, and an empty or longer text also gives 1.
int TGeradorNfe::FinalidadePorCFOP(const std::string& pCFOP) {
    return std::find(CFOPsDevolucao.begin(), CFOPsDevolucao.end(), std::string_view(pCFOP)) != CFOPsDevolucao.end() ? 4
                                                                                                                    : 1;
}

int TGeradorNfe::GeraCodigoNumerico(int pNumero) {
    const std::string d = AssinaturaUid(std::to_string(pNumero), 0, PerfilFiscora());
    // Six hexadecimal digits give a value from 0 to 16777215, which fits an int and the eight
    // digits that cNF may have.
    return static_cast<int>(std::stoul(d.substr(0, 6), nullptr, 16));
}

TRetorno TGeradorNfe::GeraXMLDocEmitidoEletronico(TParceiro* emissor, TEndereco* endEmissor, TTransacao* pTransacao,
                                                  TDateTime pDataEmissao, TDateTime pDataSaidaEntrada,
                                                  TDateTime pDataContingencia, const std::string& pMotivoContingencia,
                                                  bool pHomologacao, bool pGravaXML, bool pGeraInfRespTec,
                                                  bool pGeravIcmsSubstituto) {
    // These checks come before the first change of state, so a call refused here leaves the
    // generator as it was.
    if (!emissor)
        throw Exception("Emissor não informado!");
    if (!endEmissor)
        throw Exception("Endereço do emissor não informado!");
    if (!pTransacao || !pTransacao->DocEmitido)
        throw Exception("Documento emitido não informado!");
    // The transaction holds its document by a base type, and the steps below need the electronic
    // one; the cast gives null for another kind.
    auto* doc = dynamic_cast<TDocEmitidoEletronico*>(pTransacao->DocEmitido);
    if (!doc)
        throw Exception("O documento da transação não é um documento emitido eletrônico.");
    if (!doc->Destinatario)
        throw Exception("Destinatário não informado!");
    if (doc->Modelo != TEnumModeloDocumento::mdNFe && !ModeloNFCe(doc->Modelo))
        throw Exception("Modelo de documento não suportado pelo gerador de NF-e: " +
                        TEnum::ModeloDocumentoToCodigo(doc->Modelo));

    // Cleared before the build, so that an exception from here on does not leave the previous
    // document's XML to be read as this one's.
    FXMLDocEmitidoEletronico.clear();
    ConfereDevolucao(*doc);
    // 1
    FAcbrNfe->NotasFiscais.Clear();
    // The values are positional and must follow the member order of TContexto. The dates, the
    // reason and the request's flags are then set by name.
    TContexto c{
        *emissor, *endEmissor, *pTransacao, *doc, *doc->Destinatario, {}, {}, {}, {}, false, false, false, false,
        false,    false,       false,       {}};
    c.DataEmissao = pDataEmissao;
    c.DataSaidaEntrada = pDataSaidaEntrada;
    c.DataContingencia = pDataContingencia;
    c.MotivoContingencia = pMotivoContingencia;
    c.Homologacao = pHomologacao;
    c.GeraInfRespTec = pGeraInfRespTec;
    c.GeravIcmsSubstituto = pGeravIcmsSubstituto;
    // 2 and 3
    GerarDocEmitidoEletronico(c);
    // Needs the filled note and must come before signing, because it also replaces the state
    // registrations with the form the check returns.
    ValidaParticipantes(c.N);
    if (pGeraInfRespTec && c.N.infRespTec.CNPJ.empty())
        throw Exception("Responsável técnico não configurado (fiscora.ini, [ResponsavelTecnico]).");
    // 4
    if (!pGravaXML)
        FAcbrNfe->Configuracoes().Arquivos.Salvar = false;

    // 5 to 7
    TRetorno r;
    // From here on failures are returned, not raised. The note is added, signed and then validated
    // in that order: a change after signing would break the signature, and the schema expects the
    // signature to be present.
    try {
        FAcbrNfe->NotasFiscais.Add(c.N);
        FAcbrNfe->NotasFiscais.Assinar();
        FAcbrNfe->NotasFiscais.Validar();
        // Item 0 is this note, since the list was cleared above; the text is taken after signing
        // and therefore carries the signature.
        FXMLDocEmitidoEletronico = FAcbrNfe->NotasFiscais.Items(0).XMLOriginal();
        r.Tipo = tfOk;
        r.Mensagem = FXMLDocEmitidoEletronico;
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        r.Mensagem = std::string("**ABORTE** Erro ao Validar XML: ") + e.what();
        // If adding the note failed the list is empty and there is no XML to keep. Otherwise the
        // rejected text is stored and logged, so it can be compared with the message.
        if (FAcbrNfe->NotasFiscais.Count() > 0)
            FXMLDocEmitidoEletronico = FAcbrNfe->NotasFiscais.Items(0).XMLOriginal();
        GravaLog(r.Mensagem, true);
        if (!Trim(FXMLDocEmitidoEletronico).empty())
            GravaLog(FXMLDocEmitidoEletronico, true);
    }
    return r;
}

void TGeradorNfe::GerarDocEmitidoEletronico(TContexto& c) {
    TDocEmitidoEletronico& doc = c.Doc;
    // 1
    const std::string teste = TMensageriaDFeSefaz::CNPJEmpresaTeste();
    // The emptiness test keeps an emitter without a document from matching an unset test CNPJ.
    c.Teste = !teste.empty() && c.Emissor.Documento == teste;
    // The test company goes to the homologation environment even when the caller asked for
    // production.
    c.H = c.Homologacao || c.Teste;
    // 2
    auto& cfg = FAcbrNfe->Configuracoes();
    // A document without a schema version leaves the component's version, forced tag setting and
    // schema folder as they were configured.
    if (doc.VersaoSchema != TEnumVersaoNfe::vnNaoDefinido) {
        cfg.Geral.VersaoDF = doc.VersaoSchema == TEnumVersaoNfe::vn310 ? TpcnVersaoDF::ve310 : TpcnVersaoDF::ve400;
        cfg.Geral.ForcarGerarTagRejeicao938 =
            c.GeravIcmsSubstituto ? TForcarGeracaoTag::fgtSempre : TForcarGeracaoTag::fgtNunca;
        // Computed after VersaoDF is set, because the folder depends on it as well as on the
        // environment and on the two optional groups.
        cfg.Arquivos.PathSchemas = TKorvelACBrHelper::PathSchemasTACBrNFeVersaoDF(
            c.H ? TDFeEnvironment::Homologation : TDFeEnvironment::Production,
            c.GeravIcmsSubstituto || c.GeraInfRespTec, cfg.Geral.VersaoDF);
    }
    // True only for an explicit 3.10; an undefined version follows the 4.00 branches in Totais and
    // Pagamentos.
    c.V310 = doc.VersaoSchema == TEnumVersaoNfe::vn310;
    // 3 to 9
    Ide(c);
    Emitente(c);
    // 10
    c.N.emit.CNAE = c.Emissor.CNAE;
    // CNAE and CRT come from the real emitter even when Emitente has written the test company's
    // identity.
    c.N.emit.CRT = TpcnCRTToCodigo(TConvACBr::ConverteRegimeTributario(c.Emissor.RegimeTributario));
    // 11
    for (int i = 0; i < doc.AutorizacoesXML.Count(); ++i) {
        const std::string cnpjcpf = Trim(doc.AutorizacoesXML[i]->CNPJCPF);
        // Blank entries and the recipient's own document are not listed, so the group holds third
        // parties only.
        if (!cnpjcpf.empty() && cnpjcpf != c.Dest.Documento)
            c.N.autXML.push_back(cnpjcpf);
    }
    // 12 to 16
    Destinatario(c);
    // Runs before the NFC-e adjustment below, which reads the freight total set here.
    Totais(c);
    Transporte(c);
    if (ModeloNFCe(doc.Modelo) || doc.Modelo == TEnumModeloDocumento::mdNFCe) {
        // Home delivery (4) needs an address. When the state, the street or the whole address is
        // missing and no freight is charged, the sale is written as made in person (1) without
        // freight (9). With a freight of 10.00 it stays 4. This reads what Destinatario, Totais
        // and Transporte wrote, and must precede Intermediador, for which 4 requires the indicator
        // and 1 does not.
        if (c.N.ide.indPres == 4 &&
            (c.N.dest.enderDest.UF.empty() || c.N.dest.enderDest.xLgr.empty() || !c.N.dest.TemEndereco) &&
            c.N.total.ICMSTot.vFrete == Currency()) {
            c.N.ide.indPres = 1;
            c.N.transp.modFrete = 9;
        }
        // A delivery that names no carrier gets the emitter's state in the carrier group; a sale
        // just turned into 1 no longer passes this test.
        if (c.N.ide.indPres == 4 && c.N.transp.transporta.CNPJCPF.empty())
            c.N.transp.transporta.UF = c.N.emit.enderEmit.UF;
    }
    // Called only now because indPres may have changed just above.
    Intermediador(c);
    Entrega(c);
    // 17
    Itens(c);
    // 18, 19
    Cobranca(c);
    // Adds to the transaction when it has no payment, so the caller's list can be longer after
    // this step.
    Pagamentos(c);
    // 20
    c.N.infCpl = TrocaQuebraLinha(doc.Observacao.Texto(), ";");
    c.N.infAdFisco = TrocaQuebraLinha(doc.ObservacaoFiscal.Texto(), ";");
    // 21
    if (c.GeraInfRespTec) {
        // Missing settings are written as empty text here; the caller raises when the CNPJ is
        // empty.
        c.N.TemInfRespTec = true;
        c.N.infRespTec.CNPJ = Config(SecaoResponsavelTecnico, "CNPJ");
        c.N.infRespTec.xContato = Config(SecaoResponsavelTecnico, "Contato");
        c.N.infRespTec.email = Config(SecaoResponsavelTecnico, "Email");
        c.N.infRespTec.fone = Config(SecaoResponsavelTecnico, "Fone");
    }
}

// The intermediary indicator on the final indPres: 1 with the intermediary's group when the document names one,
// otherwise 0 where the layout requires the indicator; left out elsewhere.
void TGeradorNfe::Intermediador(TContexto& c) {
    const TDocEmitidoEletronico& doc = c.Doc;
    const bool temIntermediador = !Trim(doc.IntermediadorCNPJ).empty();
    const bool exigido = std::find(PresencaComIntermediador.begin(), PresencaComIntermediador.end(), c.N.ide.indPres) !=
                         PresencaComIntermediador.end();
    // With presence 1 and no intermediary the tag is left out. Presence 2 without one gives 0, and
    // a named intermediary gives 1 whatever the presence.
    if (!temIntermediador && !exigido)
        return;
    c.N.ide.indIntermed = temIntermediador ? 1 : 0;
    if (temIntermediador) {
        c.N.TemInfIntermed = true;
        c.N.infIntermed.CNPJ = Trim(doc.IntermediadorCNPJ);
        c.N.infIntermed.idCadIntTran = Trim(doc.IntermediadorIdCadastro);
    }
}

// Steps 4 to 7 and 9.
void TGeradorNfe::Ide(TContexto& c) {
    TDocEmitidoEletronico& doc = c.Doc;
    nfe::TIde& ide = c.N.ide;
    const TNatureza* nat = doc.NaturezaFiscal.get();
    ide.cNF = GeraCodigoNumerico(doc.Documento);
    // The null test comes first because the later branches read the nature. A reversal takes its
    // fixed text even when the nature has a name of its own, and a blank name falls back to
    // "VENDA".
    if (!nat)
        ide.natOp = "VENDA";
    else if (Estorno(nat))
        ide.natOp = "999 - Estorno de NF-e não cancelada no prazo legal";
    else if (!Trim(nat->Nature).empty())
        ide.natOp = nat->Nature;
    else
        ide.natOp = "VENDA";
    // Written unless the document is explicitly 4.00, where the indicator moved to the payment
    // details that Pagamentos fills.
    if (doc.VersaoSchema != TEnumVersaoNfe::vn400)
        ide.indPag = doc.AVista ? "0" : "1";
    // Kept in the context because Transporte decides on it later.
    c.NFCe = ModeloNFCe(doc.Modelo);
    ide.mod = c.NFCe ? 65 : StrParaInt(TEnum::ModeloDocumentoToCodigo(doc.Modelo));
    ide.serie = StrParaInt(Trim(doc.SerieFiscal.Texto()));
    ide.nNF = doc.Documento;
    // Looks only at a purpose set on the document, not at the one derived from the CFOP further
    // down.
    const bool devolucao = doc.FinalidadeNfe == TEnumFinalidadeNfe::fnDevolucao;
    // An explicit type wins. Otherwise returns, reversals and imports are entries (0) and the rest
    // are exits (1).
    if (doc.TipoDocumentoFiscal != TEnumTipoDocumentoFiscal::tpNaoInformado)
        ide.tpNF = StrParaInt(TpcnTipoNFeToCodigo(TConvACBr::ConverteTipoDocumentoFiscal(doc.TipoDocumentoFiscal)));
    else
        ide.tpNF = devolucao || Estorno(nat) || Importacao(nat) ? 0 : 1;

    const TDestinatario& dest = c.Dest;
    if (doc.Modelo == TEnumModeloDocumento::mdNFe) {
        // 1 is within the state, 2 between states and 3 abroad. A value set on the document is
        // taken as it is; otherwise the states decide: SP to SP gives 1, SP to RJ gives 2. ConLoc
        // is tested last so that it overrides the states.
        if (doc.IdDestinoOperacao != TEnumIdDestinoOperacao::doNaoInformado) {
            ide.idDest =
                StrParaInt(TpcnDestinoOperacaoToCodigo(TConvACBr::ConverteIdDestinoOperacao(doc.IdDestinoOperacao)));
        } else {
            if (c.EndEmissor.SiglaUF == dest.SiglaUF || dest.ClienteEstrangeiro)
                ide.idDest = 1;
            else
                ide.idDest = dest.SiglaUF != "EX" ? 2 : 3;
            if (nat && nat->ConLoc)
                ide.idDest = 1;
        }
    } else {
        ide.idDest = 1;
    }
    // 2 is homologation and 1 production; the test company is covered because c.H includes it.
    ide.tpAmb = c.H ? 2 : 1;
    ide.tpImp = c.NFCe ? 4 : 1;
    // A model other than NF-e always goes to a final consumer, which also lets a foreign buyer
    // pass the check in ValidaParticipantes.
    ide.indFinal = doc.Modelo != TEnumModeloDocumento::mdNFe || doc.ConsumidorFinal ? 1 : 0;
    // A first value only: for an NFC-e, GerarDocEmitidoEletronico may still turn 4 into 1.
    ide.indPres =
        StrParaInt(TpcnPresencaCompradorToCodigo(TConvACBr::ConverteIndicadorPresenca(doc.IndicadorPresenca)));

    // 5
    if (doc.FinalidadeNfe == TEnumFinalidadeNfe::fnNaoDefinido) {
        // Without a purpose on the document, a reversal is an adjustment (3) and an import is
        // normal (1) before any CFOP is looked at. Otherwise the CFOP decides, NatFor between
        // states and NatDen within one: from SP to RJ with NatFor "6202" the result is 4.
        if (Estorno(nat))
            ide.finNFe = 3;
        else if (Importacao(nat))
            ide.finNFe = 1;
        else if (nat)
            ide.finNFe =
                FinalidadePorCFOP(Copy(c.EndEmissor.SiglaUF != dest.SiglaUF ? nat->NatFor : nat->NatDen, 1, 4));
        else
            ide.finNFe = 1;
    } else {
        ide.finNFe = StrParaInt(TpcnFinalidadeNFeToCodigo(TConvACBr::ConverteFinalidadeNFe(doc.FinalidadeNfe)));
    }

    // 6
    for (const auto& ref : doc.ListaDocumentoFiscalReferenciado) {
        nfe::TNFref r;
        // One reference fills one form: access key, paper note or fiscal coupon. An unknown kind
        // is skipped by the continue, so no empty reference reaches the note.
        if (auto* e = dynamic_cast<const TDocumentoFiscalReferenciadoNFe*>(ref.get())) {
            r.refNFe = e->ChaveAcessoNfe;
        } else if (auto* nf = dynamic_cast<const TDocumentoFiscalReferenciadoNF*>(ref.get())) {
            r.TemRefNF = true;
            r.refNF.cUF = nf->CodigoUFIBGE;
            r.refNF.AAMM = nf->AAMM;
            r.refNF.CNPJ = nf->CNPJ;
            r.refNF.mod = TEnum::ModeloFiscalNFRefToInt(nf->ModeloFiscalNFRef);
            r.refNF.serie = nf->SerieFiscal;
            r.refNF.nNF = nf->NumeroNF;
        } else if (auto* cf = dynamic_cast<const TDocumentoFiscalReferenciadoCF*>(ref.get())) {
            r.TemRefECF = true;
            r.refECF.mod = TpcnECFModRefToCodigo(TConvACBr::ConverteModeloFiscalCFRef(cf->ModeloFiscalCFRef));
            // The number goes through an integer, so "001" becomes "1" and a text that is not a
            // number becomes "0".
            r.refECF.nECF = std::to_string(StrToIntDef(Trim(cf->NumeroECF), 0));
            r.refECF.nCOO = std::to_string(cf->NumeroCOO);
        } else {
            continue;
        }
        ide.NFref.push_back(r);
    }
    if (doc.ListaDocumentoFiscalReferenciado.empty() && doc.Modelo == TEnumModeloDocumento::mdNFe &&
        !doc.NFSobreRecibo && doc.Itens() && doc.Itens()->Count() > 0) {
        // With no reference listed, an NF-e takes one from the origin of its first item; the other
        // items are not looked at. A null origin or one of another type fails the cast and adds
        // nothing.
        if (auto* origem = dynamic_cast<const TDocEmitido*>((*doc.Itens())[0]->Origem.get())) {
            nfe::TNFref r;
            // A "CF" origin with a number is referenced as a fiscal coupon. Anything else needs an
            // access key, including a "CF" without a number.
            if (origem->SerieInterna.Texto() == "CF" && origem->Documento > 0) {
                r.TemRefECF = true;
                r.refECF.mod = "2D";
                r.refECF.nECF = std::to_string(StrToIntDef(Trim(origem->NumeroECF.Texto()), 0));
                r.refECF.nCOO = std::to_string(origem->Documento);
                ide.NFref.push_back(r);
            } else if (!Trim(origem->ChaveAutorizacao.Texto()).empty()) {
                r.refNFe = Trim(origem->ChaveAutorizacao.Texto());
                ide.NFref.push_back(r);
            }
        }
    }
    // 7
    ide.dhEmi = ComHora(c.DataEmissao);
    ide.dhSaiEnt = ComHora(c.DataSaidaEntrada);
}

// Steps 8 and 9.
void TGeradorNfe::Emitente(TContexto& c) {
    nfe::TEmit& e = c.N.emit;
    nfe::TEndereco& end = e.enderEmit;
    const TEndereco& ee = c.EndEmissor;
    // The whole test identity is used only when all three conditions hold. A test NF-e outside the
    // beta version keeps the emitter's own data and address.
    if (c.Teste && FVersaoBeta && c.Doc.Modelo == TEnumModeloDocumento::mdNFe) {
        const auto t = [](const char* k) { return Config(SecaoEmitenteTeste, k); };
        e.CNPJCPF = t("CNPJ");
        e.IE = t("IE");
        e.xNome = t("xNome");
        e.xFant = t("xFant");
        e.IM = t("IM");
        end.fone = t("Fone");
        end.CEP = StrToIntDef(t("CEP"), 0);
        end.xLgr = t("xLgr");
        end.nro = t("nro");
        end.xCpl = t("xCpl");
        end.xBairro = t("xBairro");
        end.UF = t("UF");
        end.cMun = StrToIntDef(t("cMun"), 0);
        end.xMun = t("xMun");
        end.cPais = 1058;
        end.xPais = "Brasil";
        // These two belong to ide but are set here, because they must agree with the address
        // chosen for the emitter.
        c.N.ide.cUF = UFParaCodigo(end.UF);
        c.N.ide.cMunFG = end.cMun;
    } else {
        e.CNPJCPF = c.Emissor.Documento;
        e.IE = Copy(c.Emissor.Documento2(), 1, 14);
        // Names are cut to the 60 characters the layout allows instead of failing validation.
        e.xNome = Copy(c.Emissor.RazaoSocial, 1, 60);
        e.xFant = Copy(c.Emissor.NomeFantasia, 1, 60);
        e.IM = ee.InsMun;
        end.fone = ee.Telefone();
        end.CEP = ee.CEP;
        end.xLgr = ee.Logradouro;
        // The layout requires a number, so a blank one is written as "S/N".
        end.nro = Trim(ee.Numero).empty() ? "S/N" : ee.Numero;
        end.xCpl = ee.Comple;
        end.xBairro = ee.Bairro;
        end.cPais = ee.CodPai;
        end.xPais = ee.Pais;
        // Other models of the test company keep its document and name but are placed in Porto
        // Alegre. The state registration comes from the settings because ValidaParticipantes
        // checks it against the state written here.
        if (c.Teste && c.Doc.Modelo != TEnumModeloDocumento::mdNFe) {
            c.N.ide.cUF = UFParaCodigo("RS");
            c.N.ide.cMunFG = 4314902;
            end.UF = "RS";
            end.cMun = 4314902;
            end.xMun = "PORTO ALEGRE";
            e.IE = Config(SecaoEmitenteTeste, "IE");
            e.IM = Config(SecaoEmitenteTeste, "IM");
        } else {
            c.N.ide.cUF = UFParaCodigo(ee.SiglaUF);
            c.N.ide.cMunFG = static_cast<int>(ee.CodIbg);
            end.UF = ee.SiglaUF;
            end.cMun = static_cast<int>(ee.CodIbg);
            end.xMun = ee.Cidade;
        }
    }
    // 9
    if (!c.MotivoContingencia.empty()) {
        // Works back from cUF, so it must follow the branches above. A test NFC-e is therefore
        // treated as one from RS, whatever the emitter's real state.
        const TEnumTipoEmissao tipo =
            TEnum::TipoEmissaoContingenciaFromModeloUF(c.Doc.Modelo, CodigoParaUF(c.N.ide.cUF));
        c.N.ide.tpEmis = StrParaInt(TpcnTipoEmissaoToCodigo(TConvACBr::ConverteTipoEmissao(tipo)));
        c.N.ide.dhCont = c.DataContingencia;
        c.N.ide.xJust = c.MotivoContingencia;
    } else {
        c.N.ide.tpEmis = 1;
    }
}

// Step 12.
void TGeradorNfe::Destinatario(TContexto& c) {
    const TDestinatario& d = c.Dest;
    nfe::TDest& n = c.N.dest;
    // A foreign buyer's document goes to its own field and leaves CNPJCPF empty;
    // ValidaParticipantes recognises the foreigner by that field.
    if (d.ClienteEstrangeiro) {
        n.Estrangeiro = true;
        n.idEstrangeiro = d.Documento;
    } else {
        n.CNPJCPF = d.Documento;
    }
    n.xNome = Copy(d.Nome, 1, 60);
    // 9, not a contributor, holds unless the next test finds a contributor on a document other
    // than model 65 inside Brazil.
    n.indIEDest = 9;
    if (c.N.ide.mod != 65 && c.Doc.Contribuinte && d.SiglaUF != "EX") {
        // A contributor without a registration, or with "ISENTO", is exempt (2) and no
        // registration is written. Only 1 carries the registration and Suframa.
        if (Trim(d.InscricaoEstadual).empty() || SameText(Trim(d.InscricaoEstadual), "ISENTO")) {
            n.indIEDest = 2;
        } else {
            n.indIEDest = 1;
            n.IE = d.InscricaoEstadual;
            n.ISUF = d.Suframa;
        }
    }
    // An NFC-e for a buyer abroad carries no address. Returning here also leaves the state empty,
    // which ValidaParticipantes accepts for a foreigner.
    if (c.N.ide.mod == 65 && d.SiglaUF == "EX") {
        n.TemEndereco = false;
        return;
    }
    nfe::TEndereco& e = n.enderDest;
    e.xLgr = d.Logradouro;
    // As for the emitter, a blank number is written as "S/N".
    e.nro = Trim(d.Numero).empty() ? "S/N" : d.Numero;
    e.xCpl = d.Complemento;
    e.xBairro = d.Bairro;
    e.CEP = d.CEP;
    e.cPais = d.CodigoPais;
    e.xPais = d.NomePais;
    e.fone = Telefone(d.Telefone);
    n.IM = d.InsMun;
    // A longer e-mail is dropped, since a cut one would be a different address.
    n.email = Length(d.Email) <= 60 ? d.Email : std::string();
    // A country code of 0 means it was not filled in and counts as Brazil (1058).
    const bool brasileiro = d.CodigoPais == 1058 || d.CodigoPais == 0;
    // Moves the recipient to the same city as the test emitter in Emitente. A recipient without a
    // state is left alone, so an incomplete address stays incomplete.
    const bool teste = c.Teste && !d.SiglaUF.empty() && c.Doc.Modelo != TEnumModeloDocumento::mdNFe;
    if (!brasileiro) {
        // The layout's fixed values for an address abroad. This branch comes before the test one,
        // so a foreign address is not moved to RS.
        e.UF = "EX";
        e.cMun = 9999999;
        e.xMun = "EXTERIOR";
    } else if (teste) {
        e.UF = "RS";
        e.cMun = 4314902;
        e.xMun = "PORTO ALEGRE";
    } else {
        e.UF = d.SiglaUF;
        e.cMun = d.CodigoMunicipio;
        e.xMun = d.NomeMunicipio;
    }
    // An NFC-e recipient without a street is written without address.
    if (c.N.ide.mod == 65 && Trim(e.xLgr).empty())
        n.TemEndereco = false;
}

// Step 13, the document's part; the items add theirs.
void TGeradorNfe::Totais(TContexto& c) {
    const TDocEmitidoEletronico& doc = c.Doc;
    nfe::TICMSTot& t = c.N.total.ICMSTot;
    // Abs is applied throughout because the amounts in the note carry no sign, while the document
    // may hold negative ones.
    t.vBC = Abs(doc.BaseICMS);
    t.vICMS = Abs(doc.ValorICMS);
    t.vTotTrib = Abs(doc.ImpostosTotais);
    t.vBCST = Abs(doc.BaseST);
    t.vST = Abs(doc.ValorST);
    // Both the nature and the purpose must say so; one alone does not allow the fallback below.
    const bool complementar =
        doc.NaturezaFiscal && doc.NaturezaFiscal->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_ComplementarAjuste &&
        (doc.FinalidadeNfe == TEnumFinalidadeNfe::fnComplementar || doc.FinalidadeNfe == TEnumFinalidadeNfe::fnAjuste);
    // An NFC-e takes the product total as it is. The other models take it without IPI, and a
    // complementary or adjustment note whose product total is zero uses the total of the items
    // instead.
    if (doc.Modelo == TEnumModeloDocumento::mdNFCe)
        t.vProd = Abs(doc.TotalProduto());
    else if (doc.TotalProdutoSemIPI() == Currency() && complementar)
        t.vProd = Abs(doc.TotalItens());
    else
        t.vProd = Abs(doc.TotalProdutoSemIPI());
    // An NFC-e shows no IPI. A return in 4.00 shows zero here because that layout has a separate
    // total for returned IPI; in 3.10 the amount stays.
    if (doc.Modelo == TEnumModeloDocumento::mdNFCe)
        t.vIPI = Currency();
    else if (doc.FinalidadeNfe == TEnumFinalidadeNfe::fnDevolucao && !c.V310)
        t.vIPI = Currency();
    else
        t.vIPI = Abs(doc.ValorIPI());
    // Without freight data both amounts keep their zero default, which the home delivery test in
    // GerarDocEmitidoEletronico relies on.
    if (doc.Frete) {
        t.vFrete = Abs(doc.Frete->ValorFrete);
        t.vSeg = Abs(doc.Frete->ValorSeguro);
    }
    t.vDesc = Abs(doc.ValorDescontoTotal());
    t.vOutro = Abs(doc.ValorOutrasTaxasTotal());
    t.vII = Abs(doc.ValorIIProduto());
    t.vPIS = Abs(doc.ValorPisProduto());
    t.vCOFINS = Abs(doc.ValorCofinsProduto());
    t.vNF = Abs(doc.TotalDocumento());
    t.vICMSDeson = Abs(doc.ValorICMSDesonerado());
    nfe::TISSQNtot& s = c.N.total.ISSQNtot;
    s.vServ = Abs(doc.ValorServico());
    s.vDescIncond = Abs(doc.ValorDescontoServico());
    s.vOutro = Abs(doc.ValorOutrasTaxasServico());
    s.vBC = Abs(doc.BaseISS);
    s.vISS = Abs(doc.ValorISS);
    s.vPIS = Abs(doc.ValorPisServico());
    s.vCOFINS = Abs(doc.ValorCofinsServico());
    // Takes the caller's emission date directly, without the 03:00 that ComHora may add to dhEmi.
    s.dCompet = c.DataEmissao;
    c.N.total.retTrib.vRetPIS = Abs(doc.ValorPISRetido);
    c.N.total.retTrib.vRetCOFINS = Abs(doc.ValorCOFINSRetido);
    c.N.total.retTrib.vRetCSLL = Abs(doc.ValorCSLLRetido);
}

// Step 14.
void TGeradorNfe::Transporte(TContexto& c) {
    TFrete* f = c.Doc.Frete;
    nfe::TTransp& t = c.N.transp;
    // 9 means no freight; with no freight data there is no carrier, vehicle or volume to write
    // either.
    if (!f) {
        t.modFrete = 9;
        return;
    }
    // A sale in person has no freight. The mode is also changed on the document itself, so that it
    // agrees with the note. NFCe and indPres must already be set by Ide.
    if (c.NFCe && c.N.ide.indPres == 1) {
        f->FreteModalidade = TEnumModalidadeFrete::tfSemFrete;
        t.modFrete = 9;
        return;
    }
    t.modFrete = StrParaInt(TEnum::ModalidadeFreteToStr(f->FreteModalidade));
    if (const TParceiro* tr = f->Transportador.get()) {
        t.transporta.CNPJCPF = tr->Documento;
        t.transporta.xNome = Copy(tr->RazaoSocial, 1, 60);
        t.transporta.IE = tr->InscricaoEstadual;
        // Only the first address of the carrier is used; without one its street, city and state
        // stay empty.
        if (tr->EnderecoList().Count() > 0) {
            const TEndereco& e = *tr->EnderecoList()[0];
            t.transporta.xEnder = e.Logradouro;
            t.transporta.xMun = e.Cidade;
            t.transporta.UF = e.SiglaUF;
        }
    }
    if (const KVUFrete::TVeiculo* v = f->Veiculo.get()) {
        t.veicTransp.placa = v->Placa;
        t.veicTransp.UF = v->UF;
        t.veicTransp.RNTC = v->RNTC;
        // The vehicle's own RNTC comes first, and the carrier's fills in only when that is blank.
        if (Trim(v->RNTC).empty() && f->Transportador)
            t.veicTransp.RNTC = f->Transportador->CodRNTC;
    }
    for (int i = 0; i < f->VolumeList.Count(); ++i) {
        const TVolume& v = *f->VolumeList[i];
        nfe::TVol vol;
        vol.qVol = v.Quantidade;
        vol.nVol = v.Numero;
        // The kind of package is optional; a volume without it is still written.
        if (v.Especie)
            vol.esp = v.Especie->Descricao;
        vol.marca = v.Marca;
        vol.pesoL = v.PesoLiquido;
        vol.pesoB = v.PesoBruto;
        t.vol.push_back(vol);
    }
}

// Step 16.
void TGeradorNfe::Entrega(TContexto& c) {
    const TEndereco* e = c.Doc.EnderecoDeEntrega;
    // An address that carries only its key (the copies of a return note) names no place.
    if (!e || Trim(e->Logradouro).empty())
        return;
    const TDestinatario& d = c.Dest;
    // A delivery address equal to the recipient's is not repeated. Document and street ignore case
    // and outer blanks, while the city code and the state must match exactly.
    const bool mesmo = SameText(Trim(e->Documento), Trim(d.Documento)) &&
                       SameText(Trim(e->Logradouro), Trim(d.Logradouro)) && d.CodigoMunicipio == e->CodIbg &&
                       e->SiglaUF == d.SiglaUF;
    if (mesmo)
        return;
    c.N.TemEntrega = true;
    nfe::TLocal& l = c.N.entrega;
    l.CNPJCPF = e->Documento;
    l.Endereco.xLgr = e->Logradouro;
    l.Endereco.nro = Trim(e->Numero).empty() ? "S/N" : e->Numero;
    l.Endereco.xCpl = e->Comple;
    l.Endereco.xBairro = e->Bairro;
    l.Endereco.cMun = static_cast<int>(e->CodIbg);
    l.Endereco.xMun = e->Cidade;
    l.Endereco.UF = e->SiglaUF;
    // Without a named receiver the recipient's name is used, so the group has a name whenever the
    // recipient does.
    l.xNome = Trim(e->NomeRecebedor).empty() ? d.Nome : e->NomeRecebedor;
    l.Endereco.CEP = e->CEP;
    l.Endereco.cPais = e->CodPai;
    l.Endereco.xPais = e->Pais;
    l.Endereco.fone = e->DDD() + e->Telefone();
    l.IE = e->Documento2;
}

// Step 18.
void TGeradorNfe::Cobranca(TContexto& c) {
    TDocEmitidoEletronico& doc = c.Doc;
    if (doc.Modelo != TEnumModeloDocumento::mdNFe || !doc.Recebimentos)
        return;
    // Sorts the document's own list and must come before the loop, because the instalments are
    // numbered in this order.
    doc.Recebimentos->OrderByVencimento();
    nfe::TCobr& cobr = c.N.cobr;
    int n = 0;
    for (int i = 0; i < doc.Recebimentos->Count(); ++i) {
        const TRecebimento& r = *(*doc.Recebimentos)[i];
        // Only open instalments are written. The number grows after this test, so three
        // instalments with the second one paid give 001 and 002.
        if (r.Situacao != TEnumSituacaoRecebimento::paAberto)
            continue;
        nfe::TDup d;
        d.nDup = fmt::format("{:03d}", ++n);
        d.dVenc = r.DataVencimento;
        d.vDup = r.ValorParcela;
        // Original and net amounts grow together because no discount is written: open instalments
        // of 100.00 and 150.00 give 250.00 in both.
        cobr.vOrig += r.ValorParcela;
        cobr.vLiq += r.ValorParcela;
        cobr.dup.push_back(d);
    }
    // With nothing open the billing group is left out altogether, including the invoice number.
    if (!cobr.dup.empty()) {
        c.N.TemCobr = true;
        cobr.nFat = std::to_string(doc.Documento);
    }
}

// Step 19.
void TGeradorNfe::Pagamentos(TContexto& c) {
    const bool v310 = c.V310;
    // An NF-e in 3.10 has no payment group; the other combinations need one.
    c.N.TemPag = !(c.Doc.Modelo == TEnumModeloDocumento::mdNFe && v310);
    if (!c.N.TemPag)
        return;
    TKorvelList<TPagamento>& lista = c.Transacao.ListaPagamentos;
    // 4.00 wants at least one payment, so an empty list gets a "no payment" entry. It stays in the
    // transaction, and a second call finds it and adds no other.
    if (!v310 && lista.Count() == 0) {
        auto p = std::make_unique<TPagamento>();
        p->IndicadorPagamento = TEnumIndicadorPagamento::TEnumIndicadorPagamento_NaoInformado;
        p->TipoPagamento = TEnumTipoPagamento::tfSemPagamento;
        lista.Add(std::move(p));
    }
    nfe::TPag& pag = c.N.pag;
    for (int i = 0; i < lista.Count(); ++i) {
        const TPagamento& p = *lista[i];
        nfe::TDetPag d;
        // An indicator that is neither of the two leaves indPag empty.
        if (p.IndicadorPagamento == TEnumIndicadorPagamento::TEnumIndicadorPagamento_AVista)
            d.indPag = "0";
        else if (p.IndicadorPagamento == TEnumIndicadorPagamento::TEnumIndicadorPagamento_APrazo)
            d.indPag = "1";
        d.tPag = TpcnFormaPagamentoToCodigo(TConvACBr::ConverteFormaPagamento(p.TipoPagamento));
        if (!v310) {
            // No payment means zero paid and zero change, and it also resets any change summed
            // from earlier entries.
            if (p.TipoPagamento == TEnumTipoPagamento::tfSemPagamento) {
                d.vPag = Currency();
                pag.vTroco = Currency();
            } else {
                // 4.00 takes the amount handed over and sums the change apart: 100.00 paid with
                // 20.00 of change gives vPag 100.00 and vTroco 20.00.
                d.vPag = p.ValorPagamento;
                pag.vTroco += p.ValorTroco;
            }
        } else {
            // In 3.10 the value comes from GetValorSemTroco and vTroco is left untouched.
            d.vPag = p.GetValorSemTroco();
        }
        // The card details are written only for credit or debit with a known brand; a card payment
        // without a brand still appears, just without them.
        if ((p.TipoPagamento == TEnumTipoPagamento::tfCartaoCredito ||
             p.TipoPagamento == TEnumTipoPagamento::tfCartaoDebito) &&
            p.BandeiraCartao != TEnumBandeiraCartao::bcVazio) {
            d.TemCard = true;
            d.CNPJ = p.CNPJCredenciadoraCartao;
            d.tBand = TpcnBandeiraCartaoToCodigo(TConvACBr::ConverteBandeiraCartao(p.BandeiraCartao));
            d.cAut = p.AutorizacaoCartao;
            d.tpIntegra = TtpIntegraToCodigo(TConvACBr::ConverteTipoIntegracaoPagamento(p.TipoIntegracao));
        }
        pag.detPag.push_back(d);
    }
}

void TGeradorNfe::ValidaParticipantes(nfe::TNFe& n) const {
    // 1, 2
    if (!FVersaoBeta) {
        // In the beta version the emitter's registration is neither checked nor rewritten. On
        // success the result's message is the registration to write, which is why it is copied
        // back.
        const TRetorno e = TKorvelACBrHelper::ValidarInscEst(n.emit.IE, n.emit.enderEmit.UF);
        if (e.Tipo != tfOk)
            throw Exception("IE do Emitente inválida: " + n.emit.IE);
        n.emit.IE = e.Mensagem;
    }
    // The recipient is checked in the beta version too, and also with an empty registration, as
    // Destinatario leaves it for those who are not contributors.
    const TRetorno d = TKorvelACBrHelper::ValidarInscEst(n.dest.IE, n.dest.enderDest.UF);
    if (d.Tipo != tfOk)
        throw Exception("IE do Destinatário inválida: " + n.dest.IE);
    n.dest.IE = d.Mensagem;
    // 3 to 5
    const bool estrangeiro = !Trim(n.dest.idEstrangeiro).empty();
    // Only an NFC-e may leave the buyer unidentified; a foreigner is identified by idEstrangeiro
    // instead.
    if (!estrangeiro && Trim(n.dest.CNPJCPF).empty() && n.ide.mod != 65)
        throw Exception("Documento do Destinatário não informado.");
    const std::string& ufDest = n.dest.enderDest.UF;
    // A foreign buyer may be in the emitter's state, abroad, or without a state. An emitter in SP
    // and a foreign buyer in RJ is refused.
    if (estrangeiro && n.emit.enderEmit.UF != ufDest && ufDest != "EX" && !ufDest.empty())
        throw Exception("Não é permitido realizar venda interestadual para cliente estrangeiro (Rejeição 771).");
    // Tested here so that the caller gets a clear message before anything is signed.
    if (estrangeiro && n.ide.indFinal == 0)
        throw Exception("Cliente estrangeiro deve ser Consumidor Final (Rejeição 721).");
}
