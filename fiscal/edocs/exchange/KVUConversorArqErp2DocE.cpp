/*
 * Builds the object of an electronic fiscal document from the text lines of an ERP file.
 * FSeletorDfe reads values by tag path out of FConteudoErp; a path whose last tag ends in N counts
 * numbered groups, which are then read one by one from 1. NewDocEmitidoEletronico runs the parts
 * in a fixed order, because later ones use earlier ones: the participant copies the recipient and
 * the freight value comes from the items. Numeric and text codes pass through enumeration
 * converters on the way. LePagamentos is separate and works on a transaction that already has its
 * document.
 */
#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"

#include "fiscal/edocs/exchange/KVUConversoesDfe.h"
#include "fiscal/edocs/exchange/KVUEnumeradoresDfe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUEspecie.h"
#include "shared/domain/KVUTransacao.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// Here the small mm is the month and the capital MM the minutes, so 31122024143000 is 31 December
// 2024, 14:30:00.
constexpr const char* kDataHora = "ddmmAAAAhhMMss";
// Named once because the same paths are both read and quoted in the error messages.
constexpr const char* kIndIntermed = "<cab>/<indintermed>";
constexpr const char* kInfIntermed = "<dados>/<infintermed>";

// The instalment number as the file gives it: zeros ahead of the receivable's two positions are dropped
// ("001" is "01"); a number that does not fit them is refused rather than cut.
std::string NumeroParcela(const std::string& pTexto, const std::string& pCaminho) {
    std::string numero = Trim(pTexto);
    // Stops at two positions, so "0012" becomes "12" and "000" becomes "00", while "1" stays as it
    // is.
    while (numero.size() > 2 && numero[0] == '0')
        numero.erase(0, 1);
    // What is still too long has a significant digit in front, such as "123"; the message quotes
    // the number as the file had it, before zeros were dropped.
    if (numero.size() > 2)
        throw TKorvelException(
            fmt::format("Número de parcela \"{}\" em \"{}\" tem mais de 2 posições.", Trim(pTexto), pCaminho));
    return numero;
}

// An NFC-e and a CF-e SAT need payments under any schema version, an NF-e only under 4.00. Both
// fields must therefore be filled before the question is asked.
bool ExigePagamentos(const TDocEmitido& pDoc) {
    return pDoc.Modelo == TEnumModeloDocumento::mdNFCe || pDoc.Modelo == TEnumModeloDocumento::mdCFeSAT ||
           (pDoc.Modelo == TEnumModeloDocumento::mdNFe && pDoc.VersaoSchema == TEnumVersaoNfe::vn400);
}

} // namespace

// A null content becomes an empty list, so the reader always has lines to work on. It is built
// over the member and not the parameter, which has been moved from by then, so FConteudoErp has to
// be initialised first.
TConversorArqErp2DocE::TConversorArqErp2DocE(const std::string& pCodfil, const std::string& pNumecf,
                                             const std::string& pCodser, std::unique_ptr<TStringList> pConteudoErp)
    : TConversorDocE(pCodfil, pNumecf, pCodser),
      FConteudoErp(pConteudoErp ? std::move(pConteudoErp) : std::make_unique<TStringList>()),
      FSeletorDfe(std::make_unique<TSeletorDfe>(TEnumDfeTipoArquivo::dfeTaNF, *FConteudoErp)) {}

// The reader goes first: it borrows the lines.
TConversorArqErp2DocE::~TConversorArqErp2DocE() {
    FSeletorDfe.reset();
}

std::unique_ptr<TDocEmitidoEletronico> TConversorArqErp2DocE::NewDocEmitidoEletronico() {
    // 1
    auto doc = std::make_unique<TDocEmitidoEletronico>();
    // Branch, ECF number and internal series come from the constructor's arguments and not from
    // the file; the fiscal series is read later, in LeCabecalho.
    doc->Filial = FCodfil;
    doc->Sequen = std::string();
    doc->NumeroECF = FNumecf;
    doc->SerieInterna = FCodser;
    // 2
    LeCabecalho(*doc);
    LeIntermediador(*doc);
    // 3
    LeDocumentosReferenciados(doc.get());
    // 4
    doc->Emitente = NewEmitente();
    doc->Imprim = false;
    doc->AssumeDestinatario(NewDestinatario());
    LeAutorizacoesXML(doc->AutorizacoesXML);
    // 5
    const TSeletorDfe& s = *FSeletorDfe;
    // Counted first, so a file without the indicator makes the recipient a non-contributor instead
    // of failing on the mandatory read.
    doc->Contribuinte = s.Qtd("<dados>/<dest>/<indIEDest>") == 1 &&
                        TEnumDfe::DfeIndicadorContribuicaoICMSFromInt(s.LerInt("<dados>/<dest>/<indIEDest>", true)) !=
                            TEnumDfeIndicadorContribuicaoICMS::dfeIcNaoContribuinte;
    // 6
    doc->AssumeParticipante(NewParticipante(doc->Destinatario));
    // Null when the file has no delivery group, unlike the participant, which is an empty object
    // in that case.
    doc->AssumeEnderecoDeEntrega(NewEnderecoEntrega());
    // 7
    const int itens = s.Qtd("<dados>/<prod>/<itemN>");
    // The groups are numbered from 1, so with three items the texts "1", "2" and "3" are passed
    // on. Each item also gets the document, whose header and parties are complete by now.
    for (int n = 1; n <= itens; ++n) {
        doc->Itens()->Add(NewItem(doc.get(), std::to_string(n)));
    }
    // 8
    LeTotais(*doc);
    // 9
    doc->AssumeFrete(NewFrete());
    // Has to follow the item loop, since the value is asked of the document's items and not read
    // from the totals.
    doc->Frete->ValorFrete = doc->GetTotalFreteItens();
    // A positive freight contradicts the modality without freight, so the issuer is taken as the
    // payer: items adding up to 25.00 with tfSemFrete end as tfEmitente.
    if (doc->Frete->ValorFrete > Currency() && doc->Frete->FreteModalidade == TEnumModalidadeFrete::tfSemFrete) {
        doc->Frete->FreteModalidade = TEnumModalidadeFrete::tfEmitente;
    }
    // 10
    doc->Recebimentos = NewRecebimentos();
    // 11
    doc->ObservacaoFiscal = TrocaQuebraLinha(s.LerStr("<dados>/<infadic>/<infadfisco>", false), ";");
    doc->Observacao = TrocaQuebraLinha(s.LerStr("<dados>/<infadic>/<infcpl>", false), ";");
    return doc;
}

void TConversorArqErp2DocE::LeCabecalho(TDocEmitidoEletronico& pDoc) {
    const TSeletorDfe& s = *FSeletorDfe;
    // Only the first four characters count, as in "4.00". The version goes first because the
    // payment indicator's rule below depends on it.
    pDoc.VersaoSchema = TEnum::VersaoNfeFromStr(Copy(s.LerStr("<cab>/<versao>", true), 1, 4));
    pDoc.NaturezaFiscal = NewNaturezaFiscal();
    // The header's payment indicator is mandatory except under schema 4.00, where NF-e moved it
    // into the payment group; NewPagamento reads it there.
    pDoc.AVista =
        TEnumDfe::DfeCabIndPagFromInt(s.LerInt("<cab>/<indpag>", pDoc.VersaoSchema != TEnumVersaoNfe::vn400)) ==
        TEnumDfeCabIndPag::dfeIpCabAVista;
    pDoc.SerieFiscal = s.LerStr("<cab>/<serie>", true);
    pDoc.Documento = s.LerInt("<cab>/<nnf>", true);
    pDoc.TipoDocumentoFiscal =
        TConvDFe::ConverteTipoDocumentoFiscal(TEnumDfe::DfeTipoDocumentoFiscalFromInt(s.LerInt("<cab>/<tpnf>", true)));
    pDoc.FinalidadeNfe =
        TConvDFe::ConverteFinalidadeNFe(TEnumDfe::DfeFinalidadeNFeFromInt(s.LerInt("<cab>/<finnfe>", true)));
    pDoc.CanhotoNFe = s.LerStr("<cab>/<xcanhoto>", false);
    pDoc.IdDestinoOperacao =
        TConvDFe::ConverteIdDestinoOperacao(TEnumDfe::DfeIdDestinoOperacaoFromInt(s.LerInt("<cab>/<iddest>", true)));
    pDoc.Modelo =
        TConvDFe::ConverteModeloDocumento(TEnumDfe::DfeModeloDocumentoFromInt(s.LerInt("<cab>/<mod>", false)));
    // The exit time may be missing but the issue date may not; both must be read before the
    // adjustment at the end.
    pDoc.DataHora = s.LerDateTime("<cab>/<dsaient>", kDataHora, false);
    pDoc.DataFiscal = s.LerDateTime("<cab>/<demi>", kDataHora, true);
    // Any number other than 0 counts as a final consumer.
    pDoc.ConsumidorFinal = s.LerInt("<cab>/<indfinal>", false) != 0;
    pDoc.IndicadorPresenca =
        TConvDFe::ConverteIndicadorPresenca(TEnumDfe::DfeIndicadorPresencaFromInt(s.LerInt("<cab>/<indpres>", true)));
    // An issue date without a time takes the exit's, or now.
    const double fiscal = static_cast<double>(pDoc.DataFiscal);
    // A TDateTime counts days and keeps the time as the fraction: 45000.5 is noon and stays,
    // 45000.0 has no time and is replaced. A genuine midnight looks the same as a missing time.
    if (fiscal - std::trunc(fiscal) == 0) {
        pDoc.DataFiscal = static_cast<double>(pDoc.DataHora) > 0 ? pDoc.DataHora : Now();
    }
}

void TConversorArqErp2DocE::LeTotais(TDocEmitidoEletronico& pDoc) {
    const TSeletorDfe& s = *FSeletorDfe;
    // The true in these reads marks a value the file must carry, even when the amount is zero.
    pDoc.BaseICMS = s.LerCurr("<dados>/<totais>/<totalicms>/<vbc>", true);
    pDoc.ValorICMS = s.LerCurr("<dados>/<totais>/<totalicms>/<vicms>", true);
    pDoc.BaseST = s.LerCurr("<dados>/<totais>/<totalicms>/<vbcst>", true);
    pDoc.ValorST = s.LerCurr("<dados>/<totais>/<totalicms>/<vst>", true);
    pDoc.Descontos = s.LerCurr("<dados>/<totais>/<totalicms>/<vdesc>", true);
    pDoc.Acrescimo = s.LerCurr("<dados>/<totais>/<totalicms>/<voutro>", true);
    pDoc.ImpostosTotais = s.LerCurr("<dados>/<totais>/<totalicms>/<vtottrib>", false);
    // The ISS totals are read only if their group exists; otherwise the document's fields stay as
    // they were.
    if (s.Qtd("<dados>/<totais>/<totalissqn>") > 0) {
        pDoc.BaseISS = s.LerCurr("<dados>/<totais>/<totalissqn>/<vbc>", false);
        pDoc.ValorISS = s.LerCurr("<dados>/<totais>/<totalissqn>/<viss>", false);
    }
}

void TConversorArqErp2DocE::LeIntermediador(TDocEmitidoEletronico& pDoc) {
    const TSeletorDfe& s = *FSeletorDfe;
    // Read as text so that a missing indicator can be told from "0". A missing one is accepted
    // with or without the group.
    const std::string indicador = Trim(s.LerStr(kIndIntermed, false));
    const bool grupo = s.Qtd(kInfIntermed) == 1;
    if (!indicador.empty() && indicador != "0" && indicador != "1")
        throw TKorvelException(fmt::format("Valor \"{}\" inválido em \"{}\" (0 ou 1).", indicador, kIndIntermed));
    // The two checks below keep indicator and group in agreement: "1" demands the intermediary's
    // data and "0" forbids it.
    if (indicador == "1" && !grupo)
        throw TKorvelException(
            fmt::format("\"{}\" é 1 e o intermediador não foi informado em \"{}\".", kIndIntermed, kInfIntermed));
    if (indicador == "0" && grupo)
        throw TKorvelException(
            fmt::format("\"{}\" é 0 e o intermediador foi informado em \"{}\".", kIndIntermed, kInfIntermed));
    // Also reached when the indicator is missing; once the group is there, both of its fields are
    // mandatory.
    if (grupo) {
        pDoc.IntermediadorCNPJ = s.LerStr(fmt::format("{}/<cnpj>", kInfIntermed), true);
        pDoc.IntermediadorIdCadastro = s.LerStr(fmt::format("{}/<idcadinttran>", kInfIntermed), true);
    }
}

std::unique_ptr<TNatureza> TConversorArqErp2DocE::NewNaturezaFiscal() {
    auto natureza = std::make_unique<TNatureza>();
    natureza->Nature = FSeletorDfe->LerStr("<cab>/<natop>", true);
    return natureza;
}

void TConversorArqErp2DocE::LeDocumentosReferenciados(TDocEmitidoEletronico* pDocEmitido) {
    const TSeletorDfe& s = *FSeletorDfe;
    // Each reference is read on its own, and the list keeps the order of the file.
    const int refs = s.Qtd("<cab>/<ref>/<refN>");
    for (int n = 1; n <= refs; ++n) {
        // Builds the path from the group's number, so the second reference is looked up under
        // ref2. All its values are optional, since which ones are filled tells the kind of
        // reference.
        const auto ler = [&](const char* tag) {
            return s.LerStr(fmt::format("<cab>/<ref>/<ref{}>/<{}>", n, tag), false);
        };
        const std::string srefnfe = ler("srefnfe");
        const std::string scuf = ler("scuf");
        const std::string saamm = ler("saamm");
        const std::string scnpj = ler("scnpj");
        const std::string smod = ler("smod");
        const std::string sserie = ler("sserie");
        const std::string snnf = ler("snnf");
        const std::string smodCF = ler("smodCF");
        const std::string snECF = ler("snECF");
        const std::string snCOO = ler("snCOO");
        // The first match decides: an access key makes an NF-e reference even if a note number is
        // also given, then comes the number, then the ECF model. A group with none of the three is
        // skipped without an error.
        if (!srefnfe.empty()) {
            auto ref = std::make_unique<TDocumentoFiscalReferenciadoNFe>();
            ref->ChaveAcessoNfe = srefnfe;
            pDocEmitido->ListaDocumentoFiscalReferenciado.push_back(std::move(ref));
        } else if (!snnf.empty()) {
            auto ref = std::make_unique<TDocumentoFiscalReferenciadoNF>();
            // Text that is not a number becomes 0 here, as it does for the series, note and COO
            // numbers below.
            ref->CodigoUFIBGE = StrToIntDef(scuf, 0);
            ref->AAMM = saamm;
            ref->CNPJ = scnpj;
            ref->ModeloFiscalNFRef = TConvDFe::ConverteModeloFiscalNFRef(TEnumDfe::DfeModeloFiscalNFRefFromStr(smod));
            ref->SerieFiscal = StrToIntDef(sserie, 0);
            ref->NumeroNF = StrToIntDef(snnf, 0);
            pDocEmitido->ListaDocumentoFiscalReferenciado.push_back(std::move(ref));
        } else if (!smodCF.empty()) {
            auto ref = std::make_unique<TDocumentoFiscalReferenciadoCF>();
            ref->ModeloFiscalCFRef = TConvDFe::ConverteModeloFiscalCFRef(TEnumDfe::DfeModeloFiscalCFRefFromStr(smodCF));
            // Unlike the COO number, this stays text, so leading zeros survive.
            ref->NumeroECF = snECF;
            ref->NumeroCOO = StrToIntDef(snCOO, 0);
            pDocEmitido->ListaDocumentoFiscalReferenciado.push_back(std::move(ref));
        }
    }
}

std::unique_ptr<TParceiro> TConversorArqErp2DocE::NewEmitente() {
    const TSeletorDfe& s = *FSeletorDfe;
    auto emitente = std::make_unique<TParceiro>();
    // The issuer is taken as a legal entity in every case, which fits the mandatory CNPJ read
    // below.
    emitente->TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
    emitente->RegimeTributario = TConvDFe::ConverteRegimeTributario(
        TEnumDfe::DfeRegimeTributarioFromInt(s.LerInt("<dados>/<emit>/<crt>", true)));
    emitente->Documento = s.LerStr("<dados>/<emit>/<cnpj>", true);
    emitente->RazaoSocial = s.LerStr("<dados>/<emit>/<xnome>", true);
    emitente->NomeFantasia = s.LerStr("<dados>/<emit>/<xfant>", false);
    emitente->SetDocumento2(s.LerStr("<dados>/<emit>/<IE>", true));
    const int pais = s.LerInt("<dados>/<emit>/<cpais>", false);
    // 1058 is the code for Brazil in this data; the addresses pair it with "BRASIL".
    emitente->CodigoPais = pais == 0 ? 1058 : pais;
    emitente->CNAE = s.LerStr("<dados>/<emit>/<cnae>", false);
    // Must come after both documents are set, because the address copies them from the issuer.
    emitente->EnderecoList().Add(NewEnderecoEmitente(emitente.get()));
    return emitente;
}

std::unique_ptr<TEndereco> TConversorArqErp2DocE::NewEnderecoEmitente(const TParceiro* pEmitente) {
    const TSeletorDfe& s = *FSeletorDfe;
    auto endereco = std::make_unique<TEndereco>();
    endereco->Documento = pEmitente->Documento;
    endereco->Documento2 = pEmitente->Documento2();
    endereco->CodIbg = s.LerInt("<dados>/<emit>/<cmun>", true);
    endereco->SiglaUF = s.LerStr("<dados>/<emit>/<uf>", true);
    endereco->Cidade = s.LerStr("<dados>/<emit>/<xmun>", true);
    endereco->SetTelefone(s.LerStr("<dados>/<emit>/<fone>", false));
    endereco->CEP = s.LerInt("<dados>/<emit>/<cep>", true);
    endereco->Logradouro = s.LerStr("<dados>/<emit>/<xLgr>", true);
    endereco->Numero = s.LerStr("<dados>/<emit>/<nro>", true);
    endereco->Comple = s.LerStr("<dados>/<emit>/<xcpL>", false);
    endereco->Bairro = s.LerStr("<dados>/<emit>/<xbairro>", true);
    // The country's name is read only along with a code; without a code both fall back to Brazil,
    // whatever name the file gives.
    if (const int pais = s.LerInt("<dados>/<emit>/<cpais>", false); pais != 0) {
        endereco->CodPai = pais;
        endereco->Pais = s.LerStr("<dados>/<emit>/<xpais>", false);
    } else {
        endereco->CodPai = 1058;
        endereco->Pais = "BRASIL";
    }
    endereco->InsMun = s.LerStr("<dados>/<emit>/<im>", false);
    return endereco;
}

// Never returns null: without exactly one recipient group the caller gets an empty recipient,
// which NewParticipante can still be given.
std::unique_ptr<TDestinatario> TConversorArqErp2DocE::NewDestinatario() {
    const TSeletorDfe& s = *FSeletorDfe;
    auto dest = std::make_unique<TDestinatario>();
    if (s.Qtd("<dados>/<dest>") != 1) {
        return dest;
    }
    // 1, 2: the address is optional for a foreigner and for a consumer known only by document or e-mail.
    const bool estrangeiro = s.Qtd("<dados>/<dest>/<idestrangeiro>") == 1;
    // Passed as the mandatory flag of the name and address reads below; false means that gaps are
    // accepted.
    bool a = false;
    if (estrangeiro) {
        dest->Documento = s.LerStr("<dados>/<dest>/<idestrangeiro>", false);
    } else {
        dest->Documento = s.LerStr("<dados>/<dest>/<cnpj>", false);
        // With a CNPJ and no name the address may be missing. With a name, or with neither
        // document nor e-mail, it is mandatory, so a group that identifies nobody fails on the
        // reads below.
        a = !(s.Qtd("<dados>/<dest>/<xnome>") == 0 &&
              (s.Qtd("<dados>/<dest>/<cnpj>") == 1 || s.Qtd("<dados>/<dest>/<email>") == 1));
    }
    // 3
    const int pais = s.LerInt("<dados>/<dest>/<cpais>", false);
    if (pais == 0) {
        dest->CodigoPais = 1058;
        dest->NomePais = "BRASIL";
    } else {
        dest->CodigoPais = pais;
        dest->NomePais = s.LerStr("<dados>/<dest>/<xpais>", false);
    }
    // 4
    dest->SiglaUF = s.LerStr("<dados>/<dest>/<uf>", a);
    // Name, street, number, district, city and CEP follow the flag; complement, phone,
    // registrations and e-mail are optional for everyone.
    dest->Nome = s.LerStr("<dados>/<dest>/<xnome>", a);
    dest->Logradouro = s.LerStr("<dados>/<dest>/<xLgr>", a);
    dest->Numero = s.LerStr("<dados>/<dest>/<nro>", a);
    dest->Complemento = s.LerStr("<dados>/<dest>/<xcpl>", false);
    dest->Bairro = s.LerStr("<dados>/<dest>/<xbairro>", a);
    dest->CodigoMunicipio = s.LerInt("<dados>/<dest>/<cmun>", a);
    dest->NomeMunicipio = s.LerStr("<dados>/<dest>/<xmun>", a);
    dest->CEP = s.LerInt("<dados>/<dest>/<cep>", a);
    dest->Telefone = s.LerStr("<dados>/<dest>/<fone>", false);
    dest->InscricaoEstadual = s.LerStr("<dados>/<dest>/<ie>", false);
    dest->Suframa = s.LerStr("<dados>/<dest>/<isuf>", false);
    dest->Email = s.LerStr("<dados>/<dest>/<email>", false);
    dest->InsMun = s.LerStr("<dados>/<dest>/<im>", false);
    dest->ClienteEstrangeiro = estrangeiro;
    return dest;
}

// Splits one text at its semicolons and adds each non-blank part, so "111; ;222" gives two
// entries. Entries are appended to whatever the list already holds.
void TConversorArqErp2DocE::LeAutorizacoesXML(TKorvelList<TAutorizacaoXML>& pLista) {
    const std::string lista = FSeletorDfe->LerStr("<dados>/<dest>/<autxml>", false);
    size_t inicio = 0;
    // The comparison includes the end so that the last part, which has no semicolon behind it, is
    // handled too; an empty text goes round once and adds nothing.
    while (inicio <= lista.size()) {
        size_t fim = lista.find(';', inicio);
        if (fim == std::string::npos) {
            fim = lista.size();
        }
        const std::string parte = Trim(std::string_view(lista).substr(inicio, fim - inicio));
        if (!parte.empty()) {
            auto autorizacao = std::make_unique<TAutorizacaoXML>();
            autorizacao->CNPJCPF = parte;
            pLista.Add(std::move(autorizacao));
        }
        // Steps over the semicolon. After the last part this lies beyond the end and stops the
        // loop.
        inicio = fim + 1;
    }
}

// Copies from the recipient already built instead of reading the file again, so defaults such as
// the country carry over.
std::unique_ptr<TParceiro> TConversorArqErp2DocE::NewParticipante(const TDestinatario* pDestinatario) {
    auto participante = std::make_unique<TParceiro>();
    if (FSeletorDfe->Qtd("<dados>/<dest>") != 1 || pDestinatario == nullptr) {
        return participante;
    }
    participante->Documento = pDestinatario->Documento;
    // The state registration is left blank here; the recipient keeps its own in InscricaoEstadual.
    participante->SetDocumento2(std::string());
    participante->RazaoSocial = pDestinatario->Nome;
    participante->NomeFantasia = std::string();
    participante->CodigoPais = pDestinatario->CodigoPais;
    participante->Sufram = pDestinatario->Suframa;
    participante->SigEst = pDestinatario->SiglaUF;
    participante->eMail = pDestinatario->Email;
    return participante;
}

// Every field is optional once the group exists, so a partly filled delivery address is accepted.
std::unique_ptr<TEndereco> TConversorArqErp2DocE::NewEnderecoEntrega() {
    const TSeletorDfe& s = *FSeletorDfe;
    if (s.Qtd("<dados>/<localent>") != 1) {
        return nullptr;
    }
    auto endereco = std::make_unique<TEndereco>();
    endereco->Documento = s.LerStr("<dados>/<localent>/<cnpj>", false);
    endereco->Logradouro = s.LerStr("<dados>/<localent>/<xLgr>", false);
    endereco->Numero = s.LerStr("<dados>/<localent>/<nro>", false);
    endereco->Comple = s.LerStr("<dados>/<localent>/<xcpL>", false);
    endereco->Bairro = s.LerStr("<dados>/<localent>/<xbairro>", false);
    endereco->CodIbg = s.LerInt("<dados>/<localent>/<cmun>", false);
    endereco->Cidade = s.LerStr("<dados>/<localent>/<xmun>", false);
    endereco->SiglaUF = s.LerStr("<dados>/<localent>/<uf>", false);
    endereco->NomeRecebedor = s.LerStr("<dados>/<localent>/<xNome>", false);
    endereco->CEP = s.LerInt("<dados>/<localent>/<CEP>", false);
    endereco->SetTelefone(s.LerStr("<dados>/<localent>/<fone>", false));
    endereco->Documento2 = s.LerStr("<dados>/<localent>/<IE>", false);
    if (const int pais = s.LerInt("<dados>/<localent>/<cpais>", false); pais != 0) {
        endereco->CodPai = pais;
        endereco->Pais = s.LerStr("<dados>/<localent>/<xpais>", false);
    } else {
        endereco->CodPai = 1058;
        endereco->Pais = "BRASIL";
    }
    return endereco;
}

std::unique_ptr<TFrete> TConversorArqErp2DocE::NewFrete() {
    const TSeletorDfe& s = *FSeletorDfe;
    auto frete = std::make_unique<TFrete>();
    // Insurance comes from the document's totals. The freight value is not set here;
    // NewDocEmitidoEletronico fills it afterwards from the items.
    frete->ValorSeguro = s.LerCurr("<dados>/<totais>/<totalicms>/<vseg>", true);
    frete->FreteModalidade = TEnum::ModalidadeFreteFromStr(s.LerStr("<dados>/<transp>/<modfrete>", false));

    auto transportador = std::make_unique<TParceiro>();
    transportador->Documento = s.LerStr("<dados>/<transp>/<cnpj>", false);
    // The carrier may be a company or a person: the CPF is read only when no CNPJ was found.
    if (transportador->Documento.empty()) {
        transportador->Documento = s.LerStr("<dados>/<transp>/<cpf>", false);
    }
    transportador->RazaoSocial = s.LerStr("<dados>/<transp>/<xnome>", false);
    transportador->InscricaoEstadual = s.LerStr("<dados>/<transp>/<ie>", false);
    auto endereco = std::make_unique<TEndereco>();
    endereco->Logradouro = s.LerStr("<dados>/<transp>/<xender>", false);
    endereco->Cidade = s.LerStr("<dados>/<transp>/<xmun>", false);
    endereco->SiglaUF = s.LerStr("<dados>/<transp>/<uf>", false);
    transportador->EnderecoList().Add(std::move(endereco));
    frete->Transportador = std::move(transportador);

    // The plate decides whether there is a vehicle; without it the plate's state and the RNTC are
    // not read.
    if (const std::string placa = s.LerStr("<dados>/<transp>/<placa>", false); !placa.empty()) {
        frete->Veiculo = std::make_unique<KVUFrete::TVeiculo>();
        frete->Veiculo->Placa = placa;
        frete->Veiculo->UF = s.LerStr("<dados>/<transp>/<ufplaca>", false);
        frete->Veiculo->RNTC = s.LerStr("<dados>/<transp>/<rntc>", false);
    }

    const int volumes = s.Qtd("<dados>/<transp>/<volumeN>");
    for (int n = 1; n <= volumes; ++n) {
        const auto caminho = [n](const char* tag) { return fmt::format("<dados>/<transp>/<volume{}>/<{}>", n, tag); };
        auto volume = std::make_unique<TVolume>();
        // A quantity that is missing or not a whole number becomes 0 instead of failing.
        volume->Quantidade = StrToInt64Def(s.LerStr(caminho("qvol"), false), 0);
        volume->Especie = std::make_unique<TEspecie>();
        volume->Especie->Descricao = s.LerStr(caminho("esp"), false);
        volume->Marca = s.LerStr(caminho("marca"), false);
        volume->Numero = s.LerStr(caminho("nvol"), false);
        volume->PesoLiquido = s.LerCurr(caminho("pesol"), false);
        volume->PesoBruto = s.LerCurr(caminho("pesob"), false);
        frete->VolumeList.Add(std::move(volume));
    }
    return frete;
}

// Null stands for no instalments, both when the billing group is missing and when it holds none,
// so users of Recebimentos must check for it.
std::unique_ptr<TListaRecebimento> TConversorArqErp2DocE::NewRecebimentos() {
    const TSeletorDfe& s = *FSeletorDfe;
    if (s.Qtd("<dados>/<cobr>") != 1) {
        return nullptr;
    }
    // The invoice's own figures must be there, though the document keeps only the instalments.
    s.LerStr("<dados>/<cobr>/<nfat>", true);
    // These results are dropped on purpose: the reads serve to refuse a billing group without its
    // mandatory figures.
    s.LerStr("<dados>/<cobr>/<vorig>", true);
    s.LerStr("<dados>/<cobr>/<vdesc>", false);
    s.LerStr("<dados>/<cobr>/<vliq>", true);
    const int parcelas = s.Qtd("<dados>/<cobr>/<dupN>");
    if (parcelas == 0) {
        return nullptr;
    }
    auto lista = std::make_unique<TListaRecebimento>();
    for (int n = 1; n <= parcelas; ++n) {
        const auto caminho = [n](const char* tag) { return fmt::format("<dados>/<cobr>/<dup{}>/<{}>", n, tag); };
        auto recebimento = std::make_unique<TRecebimento>();
        // The path goes along so that a number that does not fit can be reported with its place in
        // the file.
        recebimento->SetNumeroParcela(NumeroParcela(s.LerStr(caminho("ndup"), true), caminho("ndup")));
        // The due date uses the same mask as the header's times, although only the date is asked
        // for.
        recebimento->DataVencimento = s.LerDate(caminho("dvenc"), kDataHora, true);
        recebimento->ValorParcela = s.LerCurr(caminho("vdup"), true);
        lista->Add(std::move(recebimento));
    }
    return lista;
}

void TConversorArqErp2DocE::LePagamentos(TTransacao* pTransacao) {
    // The document must be attached to the transaction beforehand, because its model and schema
    // decide whether payments apply. Otherwise the call does nothing.
    if (pTransacao == nullptr || pTransacao->DocEmitido == nullptr || !ExigePagamentos(*pTransacao->DocEmitido)) {
        return;
    }
    const int pagamentos = FSeletorDfe->Qtd("<dados>/<pagN>");
    for (int n = 1; n <= pagamentos; ++n) {
        // Adds to the list without clearing it, so a second call for the same transaction would
        // repeat the payments.
        pTransacao->ListaPagamentos.Add(NewPagamento(std::to_string(n)));
    }
}

std::unique_ptr<TPagamento> TConversorArqErp2DocE::NewPagamento(const std::string& pNumero) {
    const TSeletorDfe& s = *FSeletorDfe;
    // For payment "2" the tag vpag is looked up under pag2.
    const auto caminho = [&pNumero](const char* tag) { return fmt::format("<dados>/<pag{}>/<{}>", pNumero, tag); };
    auto pagamento = std::make_unique<TPagamento>();
    pagamento->IndicadorPagamento =
        TConvDFe::ConverteIndicadorPagamento(TEnumDfe::DfeIndPagFromStr(s.LerStr(caminho("indpag"), false)));
    pagamento->TipoPagamento =
        TConvDFe::ConverteTipoPagamento(TEnumDfe::DfeTipoPagamentoFromInt(s.LerInt(caminho("tpag"), true)));
    pagamento->ValorPagamento = s.LerCurr(caminho("vpag"), true);
    pagamento->ValorTroco = s.LerCurr(caminho("vtroco"), false);
    // Card data is read for credit and debit cards only; other payment types keep the fields'
    // initial values.
    if (pagamento->TipoPagamento == TEnumTipoPagamento::tfCartaoCredito ||
        pagamento->TipoPagamento == TEnumTipoPagamento::tfCartaoDebito) {
        pagamento->CodigoCredenciadoraCartao = s.LerStr(caminho("cAdmC"), false);
        // The brand opens the detailed card data: once it is present, the CNPJ and the integration
        // type become mandatory too. Without it only the acquirer's code is kept.
        if (s.Qtd(caminho("tband")) != 0) {
            pagamento->CNPJCredenciadoraCartao = s.LerStr(caminho("CNPJ"), true);
            pagamento->BandeiraCartao =
                TConvDFe::ConverteBandeiraCartao(TEnumDfe::DfeBandeiraCartaoFromInt(s.LerInt(caminho("tband"), true)));
            pagamento->AutorizacaoCartao = s.LerStr(caminho("caut"), false);
            pagamento->TipoIntegracao = TConvDFe::ConverteTipoIntegracaoPagamento(
                TEnumDfe::DfeTipoIntegracaoPagamentoFromInt(s.LerInt(caminho("tpIntegra"), true)));
        }
    }
    return pagamento;
}
