/*
 * Converts the middleware configuration between JSON and objects through one table per class,
 * whose entries tell how a member is defaulted, read and written. TCfgHelper runs a table in both
 * directions: reading creates the object, fills it from the table and then lets AposLer fill gaps
 * from older documents, while writing walks the same table. TCfgMiddlewareHelper puts these
 * helpers together into the whole document, and a company's table nests further helpers for its
 * own sections. Section and list names are matched through ChaveCfg without regard to case. The
 * tables are the shared state, and they are const once built.
 */
#include "fiscal/middleware/KVUCfgMiddlewareHelper.h"

#include "fiscal/middleware/KVUCfgCampos.h"
#include "fiscal/middleware/KVUCfgModelosEmail.h"
#include "platform/rtl/StrUtils.h"
#include "signing/SigningSession.h"

#include <cctype>

// Finds the member whose name equals pNome without regard to case and returns it as the document
// spells it, so that an exact lookup can follow. With a member "webserviceporta", asking for
// "WebServicePorta" returns "webserviceporta". If several members differ only in case, the first
// in iteration order wins. An empty string means no match, or that pObjeto is null or not an
// object.
std::string ChaveCfg(const TJSONValue* pObjeto, const std::string& pNome) {
    if (!pObjeto || !pObjeto->is_object())
        return std::string();
    for (auto it = pObjeto->begin(); it != pObjeto->end(); ++it)
        if (SameText(it.key(), pNome))
            return it.key();
    return std::string();
}

namespace {

using F = TFormaTexto;

// Only declared, so a class needs its own specialization below before TCfgHelper can be
// instantiated for it. Each specialization keeps its table in a function-local static, built on
// the first call, and the returned reference stays valid for the rest of the program.
template <class C> const TCamposCfg<C>& Campos();

template <> const TCamposCfg<TCfgCertificado>& Campos() {
    using C = TCfgCertificado;
    // Senha carries F::Cifrado and the other texts do not. The flag belongs to the stored form, so
    // changing it on a member changes how documents already saved are read.
    static const TCamposCfg<C> campos{
        CampoTexto("Caminho", &C::Caminho),
        CampoTexto("Senha", &C::Senha, F::Cifrado),
        CampoTexto("NumSerie", &C::FNumSerie),
        CampoData("DataVencimento", &C::DataVencimento),
    };
    return campos;
}

template <> const TCamposCfg<TCfgWebService>& Campos() {
    using C = TCfgWebService;
    // The third argument is the member's default: a document without TimeOutNFe reads as 30,
    // without TimeOutNFCe as 3 and without TimeOutInutilizacao as 60.
    static const TCamposCfg<C> campos{
        CampoTexto("UF", &C::UF),
        CampoInteiro("Ambiente", &C::Ambiente),
        CampoLogico("ProcessamentoAssincronoNFe", &C::ProcessamentoAssincronoNFe),
        CampoInteiro("TimeOutNFe", &C::TimeOutNFe, 30),
        CampoInteiro("TimeOutNFCe", &C::TimeOutNFCe, 3),
        CampoInteiro("TimeOutInutilizacao", &C::TimeOutInutilizacao, 60),
        CampoLogico("UtilizarSVCNFe", &C::UtilizarSVCNFe),
        CampoInteiro("UtilizarSVCNFeHoras", &C::UtilizarSVCNFeHoras),
        CampoData("DataInicioSVCNFe", &C::DataInicioSVCNFe),
    };
    return campos;
}

template <> const TCamposCfg<TCfgWebServiceNFSe>& Campos() {
    using C = TCfgWebServiceNFSe;
    // CampoEnumInt holds an enum in memory and a number in JSON, using the given pair of
    // conversions, with amProducao as the default. Ambiente in TCfgWebService is a plain integer
    // instead, so the two members are not interchangeable in code even though their names match.
    static const TCamposCfg<C> campos{
        CampoTexto("CodigoMunicipioIbge", &C::CodigoMunicipioIbge),
        CampoEnumInt("Ambiente", &C::Ambiente, TEnumAmbienteSEFAZ::amProducao, &TEnum::AmbienteSEFAZFromInt,
                     &TEnum::AmbienteSEFAZToInt),
        CampoTexto("Usuario", &C::Usuario),
        CampoTexto("Senha", &C::Senha),
    };
    return campos;
}

template <> const TCamposCfg<TCfgEmail>& Campos() {
    using C = TCfgEmail;
    // The message bodies take their default from the ModeloEmail templates and carry F::Quebras.
    // The default here serves a missing member; AposLer also replaces a message that is present
    // but empty. A new message therefore needs an entry both here and in the list in AposLer.
    static const TCamposCfg<C> campos{
        CampoTexto("Host", &C::Host),
        CampoInteiro("Porta", &C::Porta),
        CampoEnumInt("Criptografia", &C::Criptografia, TEnumEmailCriptografia::ecSemCriptografia,
                     &TEnum::EmailCriptografiaFromInt, &TEnum::EmailCriptografiaToInt),
        CampoTexto("Usuario", &C::Usuario),
        CampoTexto("Senha", &C::Senha, F::Cifrado),
        CampoTexto("Endereco", &C::Endereco),
        CampoTexto("Remetente", &C::Remetente),
        CampoTexto("AssuntoDFe", &C::AssuntoDFe),
        CampoTexto("MensagemNFCe", &C::MensagemNFCe, F::Quebras, ModeloEmail::NFCe()),
        CampoTexto("MensagemNFe", &C::MensagemNFe, F::Quebras, ModeloEmail::NFe()),
        CampoTexto("MensagemSAT", &C::MensagemSAT, F::Quebras, ModeloEmail::SAT()),
        CampoTexto("AssuntoCancelamentoDFe", &C::AssuntoCancelamentoDFe),
        CampoTexto("MensagemCancelamentoNFCe", &C::MensagemCancelamentoNFCe, F::Quebras,
                   ModeloEmail::CancelamentoNFCe()),
        CampoTexto("MensagemCancelamentoNFe", &C::MensagemCancelamentoNFe, F::Quebras, ModeloEmail::CancelamentoNFe()),
        CampoTexto("MensagemCancelamentoSAT", &C::MensagemCancelamentoSAT, F::Quebras, ModeloEmail::CancelamentoSAT()),
        CampoTexto("AssuntoBoleto", &C::AssuntoBoleto),
        CampoTexto("MensagemBoleto", &C::MensagemBoleto, F::Quebras, ModeloEmail::Boleto()),
    };
    return campos;
}

template <> const TCamposCfg<TCfgImpressaoNFe>& Campos() {
    using C = TCfgImpressaoNFe;
    // NumeroVias defaults to 1. The four margins are texts rather than numbers, so whoever uses
    // them has to convert them.
    static const TCamposCfg<C> campos{
        CampoEnumInt("TipoImpressao", &C::TipoImpressao, TEnumTipoImpressao::TEnumTipoImpressao_Retrato,
                     &TEnum::TipoImpressaoFromInt, &TEnum::TipoImpressaoToInt),
        CampoTexto("LogoMarca", &C::LogoMarca),
        CampoTexto("Impressora", &C::Impressora),
        CampoTexto("ImpressoraOrdemSeparacao", &C::ImpressoraOrdemSeparacao),
        CampoTexto("PathPDF", &C::PathPDF),
        CampoInteiro("NumeroVias", &C::NumeroVias, 1),
        CampoTexto("MargemEsquerda", &C::MargemEsquerda),
        CampoTexto("MargemSuperior", &C::MargemSuperior),
        CampoTexto("MargemDireita", &C::MargemDireita),
        CampoTexto("MargemInferior", &C::MargemInferior),
        CampoLogico("UsaCodigoEan", &C::UsaCodigoEan),
        CampoTexto("WebSite", &C::WebSite),
        CampoEnumInt("PosicaoReciboDanfe", &C::PosicaoReciboDanfe,
                     TEnumPosicaoReciboDanfe::TEnumPosicaoReciboDanfe_Cabecalho, &TEnum::PosicaoReciboDanfeFromInt,
                     &TEnum::PosicaoReciboDanfeToInt),
    };
    return campos;
}

template <> const TCamposCfg<TCfgImpressaoNFSe>& Campos() {
    using C = TCfgImpressaoNFSe;
    static const TCamposCfg<C> campos{
        CampoTexto("LogoMarcaPrefeitura", &C::LogoMarcaPrefeitura),
        CampoTexto("LogoMarcaPrestador", &C::LogoMarcaPrestador),
    };
    return campos;
}

template <> const TCamposCfg<TCfgBoleto>& Campos() {
    using C = TCfgBoleto;
    // LogoColorido defaults to true, so a document that lacks it, or lacks the whole Boleto
    // section, reads as true.
    static const TCamposCfg<C> campos{
        CampoTexto("Impressora", &C::Impressora),
        CampoLogico("LogoColorido", &C::LogoColorido, true),
    };
    return campos;
}

template <> const TCamposCfg<TCfgDadosNFSe>& Campos() {
    using C = TCfgDadosNFSe;
    // RegimeTributarioEspecial is a number in the document and falls back to the Nenhum value of
    // its enum when the member is missing.
    static const TCamposCfg<C> campos{
        CampoTexto("NumeroSerieDoCertificado", &C::NumeroSerieDoCertificado),
        CampoTexto("InscricaoMunicipal", &C::InscricaoMunicipal),
        CampoTexto("NaturezaDaOperacao", &C::NaturezaDaOperacao),
        CampoLogico("EnviaAtividadeEconomica", &C::EnviaAtividadeEconomica),
        CampoTexto("AtividadeEconomicaMunicipio", &C::AtividadeEconomicaMunicipio),
        CampoEnumInt("RegimeTributarioEspecial", &C::RegimeTributarioEspecial,
                     TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_Nenhum, &TEnum::RegTriEspNFSeFromInt,
                     &TEnum::RegTriEspNFSeToInt),
        CampoTexto("CodigoTributacaoMunicipio", &C::CodigoTributacaoMunicipio),
    };
    return campos;
}

template <> const TCamposCfg<TCfgPosControle>& Campos() {
    using C = TCfgPosControle;
    // The user name is stored with F::Cifrado here, like the key and the password, whereas the
    // mail and proxy tables use the flag for Senha alone.
    static const TCamposCfg<C> campos{
        CampoTexto("OcpApimSubscriptionKey", &C::OcpApimSubscriptionKey, F::Cifrado),
        CampoTexto("Usuario", &C::Usuario, F::Cifrado),
        CampoTexto("Senha", &C::Senha, F::Cifrado),
        CampoInteiro("TimeOut", &C::TimeOut, 120),
    };
    return campos;
}

template <> const TCamposCfg<TCfgProxy>& Campos() {
    using C = TCfgProxy;
    static const TCamposCfg<C> campos{
        CampoTexto("Host", &C::Host),
        CampoInteiro("Porta", &C::Porta),
        CampoTexto("Usuario", &C::Usuario),
        CampoTexto("Senha", &C::Senha, F::Cifrado),
    };
    return campos;
}

template <> const TCamposCfg<TCfgInutilizacao>& Campos() {
    using C = TCfgInutilizacao;
    // A document without the Inutilizacao section reads as Ativada true with Tempo 3600, because
    // the missing section still goes through this table. Switching it off takes an explicit false
    // in the document.
    static const TCamposCfg<C> campos{
        CampoLogico("Ativada", &C::Ativada, true),
        CampoInteiro("Tempo", &C::Tempo, 3600),
    };
    return campos;
}

template <> const TCamposCfg<TCfgImportacao>& Campos() {
    using C = TCfgImportacao;
    // Unlike TCfgInutilizacao, neither member names a default of its own, so both take the one
    // built into CampoInteiro and CampoLogico.
    static const TCamposCfg<C> campos{
        CampoInteiro("Tempo", &C::Tempo),
        CampoLogico("Ativada", &C::Ativada),
    };
    return campos;
}

template <> const TCamposCfg<TCfgImpCanSeg>& Campos() {
    using C = TCfgImpCanSeg;
    static const TCamposCfg<C> campos{
        CampoInteiro("Tempo", &C::Tempo),
        CampoLogico("Ativada", &C::Ativada),
        CampoInteiro("NumerodeVias", &C::NumerodeVias),
    };
    return campos;
}

template <> const TCamposCfg<TCfgServicoImpressaoNFe>& Campos() {
    using C = TCfgServicoImpressaoNFe;
    static const TCamposCfg<C> campos{
        CampoLogico("Ativado", &C::Ativado),
        CampoInteiro("Tempo", &C::Tempo),
    };
    return campos;
}

template <> const TCamposCfg<TCfgServicoNFSe>& Campos() {
    using C = TCfgServicoNFSe;
    static const TCamposCfg<C> campos{
        CampoLogico("Ativado", &C::Ativado),
        CampoInteiro("Tempo", &C::Tempo),
    };
    return campos;
}

template <> const TCamposCfg<TCfgIntegracaoTabFis>& Campos() {
    using C = TCfgIntegracaoTabFis;
    // Tempo defaults to 60 here and to 120 in the otherwise equal table of
    // TCfgIntegracaoPosControle.
    static const TCamposCfg<C> campos{
        CampoLogico("Ativada", &C::Ativada),
        CampoInteiro("Tempo", &C::Tempo, 60),
    };
    return campos;
}

template <> const TCamposCfg<TCfgIntegracaoPosControle>& Campos() {
    using C = TCfgIntegracaoPosControle;
    static const TCamposCfg<C> campos{
        CampoLogico("Ativada", &C::Ativada),
        CampoInteiro("Tempo", &C::Tempo, 120),
    };
    return campos;
}

template <> const TCamposCfg<TCfgSAT>& Campos() {
    using C = TCfgSAT;
    // The defaults repeat the member initializers of TCfgSAT and have to stay in step with them:
    // toJSON writes a null device from a default-constructed TCfgSAT, not from the values given
    // here. FromRaw(600) is 0.06, as Currency counts in ten-thousandths: 600 / 10000.
    static const TCamposCfg<C> campos{
        CampoInteiro("NumeroSerie", &C::NumeroSerie),
        CampoLogico("Ativo", &C::Ativo, true),
        CampoTexto("CodigoAtivacao", &C::CodigoAtivacao),
        CampoTexto("LocalDLL", &C::LocalDLL, F::Simples, "C:\\SAT\\SAT.dll"),
        CampoEnumInt("AcessoDLL", &C::AcessoDLL, TEnumAcessoDLL::adStdcall, &TEnum::AcessoDLLFromInt,
                     &TEnum::AcessoDLLToInt),
        CampoMoeda("VersaoLayout", &C::VersaoLayout, Currency::FromRaw(600)),
        CampoLogico("UsaUTF8", &C::UsaUTF8, true),
        CampoInteiro("PaginaCodigoUTF8", &C::PaginaCodigoUTF8),
        CampoTexto("AssinaturaAC", &C::AssinaturaAC),
        CampoEnumInt("TipoSAT", &C::TipoSAT, TEnumTipoSAT::tsAparelhoSAT, &TEnum::TipoSATFromInt, &TEnum::TipoSATToInt),
    };
    return campos;
}

template <> const TCamposCfg<TImpressora>& Campos() {
    using C = TImpressora;
    // The table is bound to the base class TImpressora, although TImpressoraHelper creates
    // TCfgImpressora objects. Chave is left out because it goes to the constructor. Tipo and
    // Unidade are stored as text and DPI as a number, each through its own pair of conversions.
    static const TCamposCfg<C> campos{
        CampoTexto("Nome", &C::Nome),
        CampoEnumStr("Tipo", &C::Tipo, TEnumTipoComunicacaoImpressora::TEnumTipoComunicacaoImpressora_Normal,
                     &TEnum::TipoComunicacaoImpressoraFromStr, &TEnum::TipoComunicacaoImpressoraToStr),
        CampoTexto("Porta", &C::Porta),
        CampoInteiro("Velocidade", &C::Velocidade),
        CampoInteiro("Temperatura", &C::Temperatura),
        CampoEnumInt("DPI", &C::DPI, TEnumDPIImpressora::TEnumDPIImpressora_203, &TEnum::DPIImpressoraFromInt,
                     &TEnum::DPIImpressoraToInt),
        CampoEnumStr("Unidade", &C::Unidade, TEnumUnidadeImpressora::TEnumUnidadeImpressora_Milimetros,
                     &TEnum::UnidadeImpressoraFromStr, &TEnum::UnidadeImpressoraToStr),
        CampoLogico("Ativo", &C::Ativo, false),
    };
    return campos;
}

template <> const TCamposCfg<TCfgReplicacao>& Campos() {
    using C = TCfgReplicacao;
    // A braced entry gives the name, then the three steps that default, read and write the member.
    // Host and Porta need their own because reading fills the raw FHost and FPorta, while writing
    // asks the accessors Host() and Porta(), whose answer can differ from the raw fields.
    static const TCamposCfg<C> campos{
        // Written as the service uses them: the monitoring service's while replicating to it.
        {"Host", [](C& c) { c.FHost.clear(); },
         [](C& c, const TJSONValue* o, const std::string& k) { c.FHost = TJSONUtil::GetStr(o, k); },
         [](const C& c, TJSONValue& j) { j["Host"] = TJSONUtil::SetStr(c.Host()); }},
        {"Porta", [](C& c) { c.FPorta = 0; },
         [](C& c, const TJSONValue* o, const std::string& k) { c.FPorta = TJSONUtil::GetInt(o, k); },
         [](const C& c, TJSONValue& j) { j["Porta"] = TJSONUtil::SetInt(c.Porta()); }},
        CampoInteiro("Tempo", &C::Tempo),
        CampoLogico("AtivaReplicacaoMatriz", &C::AtivaReplicacaoMatriz),
        CampoLogico("AtivaReplicacaoKorvelMonitor", &C::AtivaReplicacaoKorvelMonitor),
    };
    return campos;
}

template <> const TCamposCfg<TCfgBancodeDados>& Campos() {
    using C = TCfgBancodeDados;
    // Tipo has two forms for "no database": C::TipoNenhum in memory and -1 in the document. The
    // custom entry translates between them, so code that works on FTipo has to compare with
    // TipoNenhum and not with -1.
    static const TCamposCfg<C> campos{
        {"Tipo", [](C& c) { c.FTipo = C::TipoNenhum; },
         [](C& c, const TJSONValue* o, const std::string& k) {
             // The number passes through the enum and back, so FTipo ends up holding either
             // TipoNenhum or a number that BancoDadosToInt gives for a type. A missing Tipo enters
             // the conversion as -1.
             const TEnumBancoDados tipo = TEnum::BancoDadosFromInt(TJSONUtil::GetInt(o, k, -1));
             c.FTipo = tipo == TEnumBancoDados::TEnumBancoDados_Nenhum ? C::TipoNenhum : TEnum::BancoDadosToInt(tipo);
         },
         [](const C& c, TJSONValue& j) { j["Tipo"] = TJSONUtil::SetInt(c.FTipo == C::TipoNenhum ? -1 : c.FTipo); }},
        CampoTexto("Host", &C::FHost),
        CampoTexto("Database", &C::FDatabase),
        CampoTexto("Usuario", &C::FUsuario),
        CampoTexto("Senha", &C::FSenha, F::Cifrado),
        // Written only: the configuration program's check of the connection settings.
        {"Chave", [](C&) {}, [](C&, const TJSONValue*, const std::string&) {},
         [](const C& c, TJSONValue& j) {
             // Computed anew on each write from the host, database and user, so it follows a
             // change of any of them; the type and the password take no part. A Chave found in a
             // document being read is ignored.
             j["Chave"] = TJSONUtil::SetStr(TCfgBancodeDadosHelper::getChave(c.FHost, c.FDatabase, c.FUsuario));
         }},
    };
    return campos;
}

template <> const TCamposCfg<TCfgEmpresa>& Campos() {
    using C = TCfgEmpresa;
    // The CampoObjeto entries hand a nested section to the named helper, so reading a company also
    // runs that helper's table and its AposLer. There is no entry for Proxy: the one older
    // documents keep in a company is picked up by TCfgMiddlewareHelper::fromJSON and is not
    // written back with the company.
    static const TCamposCfg<C> campos{
        CampoLogico("Ativo", &C::Ativo),
        CampoTexto("CNPJ", &C::CNPJ),
        CampoTexto("Nome", &C::Nome),
        CampoTexto("DANFEImpressora", &C::DANFEImpressora),
        CampoTexto("PathSalvar", &C::PathSalvar),
        CampoTexto("PathNumNot", &C::PathNumNot),
        CampoTexto("IdToken", &C::IdToken, F::Cifrado),
        CampoTexto("Token", &C::Token, F::Cifrado),
        CampoLogico("NFeOffLineCheckout", &C::NFeOffLineCheckout, true),
        CampoObjeto<TCfgCertificadoHelper>("Certificado", &C::Certificado),
        CampoObjeto<TCfgWebServiceHelper>("WebService", &C::WebService),
        CampoObjeto<TCfgWebServiceNFSeHelper>("WebServiceNFSe", &C::WebServiceNFSe),
        CampoObjeto<TCfgEmailHelper>("Email", &C::Email),
        CampoObjeto<TCfgImpressaoNFeHelper>("ImpressaoNFe", &C::ImpressaoNFe),
        CampoObjeto<TCfgImpressaoNFSeHelper>("ImpressaoNFSe", &C::ImpressaoNFSe),
        CampoObjeto<TCfgBoletoHelper>("Boleto", &C::Boleto),
        CampoObjeto<TCfgDadosNFSeHelper>("DadosNFSe", &C::DadosNFSe),
        CampoObjeto<TCfgPosControleHelper>("PosControle", &C::PosControle),
    };
    return campos;
}

// What a class reads beyond its table.
template <class C> void AposLer(C&, const TJSONValue*) {}

// Runs after the table has been read, since it decides by the values already in c. Assunto is
// consulted only while AssuntoDFe is blank, so a document that holds both keeps AssuntoDFe.
template <> void AposLer(TCfgEmail& c, const TJSONValue* o) {
    // Older documents named the subject Assunto.
    if (Trim(c.AssuntoDFe).empty())
        c.AssuntoDFe = TJSONUtil::GetStr(o, ChaveCfg(o, "Assunto"));
    // Pairs each message with the function that gives its template and fills the empty ones. A
    // document with "MensagemNFe": "" thus reads as the template, which means an empty message
    // cannot be kept through a save and reload. The test is for empty, not blank: a message of one
    // space stays as it is.
    for (auto [mensagem, modelo] :
         {std::pair{&c.MensagemNFCe, &ModeloEmail::NFCe}, std::pair{&c.MensagemNFe, &ModeloEmail::NFe},
          std::pair{&c.MensagemSAT, &ModeloEmail::SAT},
          std::pair{&c.MensagemCancelamentoNFCe, &ModeloEmail::CancelamentoNFCe},
          std::pair{&c.MensagemCancelamentoNFe, &ModeloEmail::CancelamentoNFe},
          std::pair{&c.MensagemCancelamentoSAT, &ModeloEmail::CancelamentoSAT},
          std::pair{&c.MensagemBoleto, &ModeloEmail::Boleto}})
        if (mensagem->empty())
            *mensagem = modelo();
}

// Older documents named the switch Ativada, and this takes its value when the newer name is
// absent.
template <> void AposLer(TCfgReplicacao& c, const TJSONValue* o) {
    // The presence of the member decides, not its value. With "AtivaReplicacaoMatriz": false and
    // "Ativada": true the result stays false; testing the value instead would turn replication
    // back on.
    const std::string chave = ChaveCfg(o, "AtivaReplicacaoMatriz");
    if (chave.empty())
        c.AtivaReplicacaoMatriz = TJSONUtil::GetBool(o, ChaveCfg(o, "Ativada"));
}

} // namespace

// Creates the object with its constructor, fills it through the table and finishes with AposLer.
// The caller owns the result, which is never null, so callers can dereference it without a check.
template <class C> std::unique_ptr<C> TCfgHelper<C>::fromJSON(const TJSONValue* pJSON) {
    auto objeto = std::make_unique<C>();
    // An array, text or number is reduced to null here, so the table readers and AposLer deal with
    // just two cases: an object or nothing.
    const TJSONValue* json = pJSON && pJSON->is_object() ? pJSON : nullptr;
    LeCamposCfg(*objeto, json, Campos<C>());
    // Has to follow LeCamposCfg, because the specializations look at fields the table has filled;
    // run earlier, their results would be overwritten.
    AposLer(*objeto, json);
    return objeto;
}

// Both branches go through the same table, so a null object yields the same members as a real one.
template <class C> TJSONValue TCfgHelper<C>::toJSON(const C* pObjeto) {
    TJSONValue json = TJSONValue::object();
    if (pObjeto)
        EscreveCamposCfg(*pObjeto, json, Campos<C>());
    else
        EscreveCamposCfg(C(), json, Campos<C>());
    return json;
}

// Lets a constructor take its values from the table that also serves reading, which keeps one set
// of defaults for both.
template <class C> void TCfgHelper<C>::AplicaPadroes(C& pObjeto) {
    AplicaPadroesCfg(pObjeto, Campos<C>());
}

// The member definitions and the tables are visible only in this source file, so other files link
// against the instantiations listed here. A new configuration class needs a Campos specialization
// above, a line here and a helper class in the header.
template class TCfgHelper<TCfgCertificado>;
template class TCfgHelper<TCfgWebService>;
template class TCfgHelper<TCfgWebServiceNFSe>;
template class TCfgHelper<TCfgEmail>;
template class TCfgHelper<TCfgImpressaoNFe>;
template class TCfgHelper<TCfgImpressaoNFSe>;
template class TCfgHelper<TCfgBoleto>;
template class TCfgHelper<TCfgDadosNFSe>;
template class TCfgHelper<TCfgPosControle>;
template class TCfgHelper<TCfgProxy>;
template class TCfgHelper<TCfgReplicacao>;
template class TCfgHelper<TCfgInutilizacao>;
template class TCfgHelper<TCfgImportacao>;
template class TCfgHelper<TCfgImpCanSeg>;
template class TCfgHelper<TCfgServicoImpressaoNFe>;
template class TCfgHelper<TCfgServicoNFSe>;
template class TCfgHelper<TCfgIntegracaoTabFis>;
template class TCfgHelper<TCfgIntegracaoPosControle>;
template class TCfgHelper<TCfgBancodeDados>;
template class TCfgHelper<TCfgEmpresa>;
template class TCfgHelper<TCfgSAT>;
// TImpressoraHelper does not derive from this instantiation and has its own fromJSON and toJSON;
// what it adds for printers is AplicaPadroes. Since fromJSON is compiled along with it,
// TImpressora has to stay default-constructible.
template class TCfgHelper<TImpressora>;

// A company is identified by its CNPJ, and the middleware reader drops list entries without one.
bool TCfgEmpresaHelper::IsVazio(const TCfgEmpresa& p) {
    return p.CNPJ.empty();
}

// Zero is the member's initial value in TCfgSAT, so it stands for a device with no serial number.
bool TCfgSATHelper::IsVazio(const TCfgSAT& p) {
    return p.NumeroSerie == 0;
}

// Joins the trimmed parts, signs the text and keeps the first digits of the signature. For " srv
// ", "db" and "sa" the signed text is "srvdbsa"; a signature beginning 3F9A07C21 would give
// "39072". The key depends on the order of the parts, so reordering them changes it.
std::string TCfgBancodeDadosHelper::getChave(const std::string& pHost, const std::string& pDatabase,
                                             const std::string& pUsuario) {
    const std::string texto = Trim(pHost) + Trim(pDatabase) + Trim(pUsuario);
    // Without any settings there is nothing to sign, and the key is empty rather than the
    // signature of an empty text.
    if (texto.empty())
        return std::string();
    std::string chave;
    // Characters other than digits are skipped, and digits after the fifth are ignored. A
    // signature with fewer than five digits gives a shorter key. The cast is needed because
    // isdigit is undefined for negative char values.
    for (char c : AssinaturaUid(texto, 0, PerfilFiscora()))
        if (std::isdigit(static_cast<unsigned char>(c)) && chave.size() < 5)
            chave += c;
    return chave;
}

// Builds the whole configuration and gives each section an object even when the document lacks it,
// so a null or non-object pJSON yields a complete configuration of defaults with empty company and
// device lists. Id and Chave are not part of the document; the loader sets them from the row.
std::unique_ptr<TCfgMiddleware> TCfgMiddlewareHelper::fromJSON(const TJSONValue* pJSON) {
    auto cfg = std::make_unique<TCfgMiddleware>();
    const TJSONValue* o = pJSON && pJSON->is_object() ? pJSON : nullptr;
    // Not read from the document and not written by toJSON, so a loaded configuration starts with
    // false.
    cfg->SomenteLocal = false;
    cfg->WebServicePorta = TJSONUtil::GetInt(o, ChaveCfg(o, "WebServicePorta"), 8080);
    // Looks a section up without regard to case. A missing section needs no handling here, as the
    // helpers' fromJSON turns null into defaults.
    auto sub = [o](const char* nome) { return TJSONUtil::GetObj(o, ChaveCfg(o, nome)); };
    cfg->BancodeDados.SetObj(TCfgBancodeDadosHelper::fromJSON(sub("BancodeDados")));
    cfg->Importacao.SetObj(TCfgImportacaoHelper::fromJSON(sub("Importacao")));
    cfg->ImpCanSeg.SetObj(TCfgImpCanSegHelper::fromJSON(sub("ImpCanSeg")));
    cfg->Replicacao.SetObj(TCfgReplicacaoHelper::fromJSON(sub("Replicacao")));
    cfg->Inutilizacao.SetObj(TCfgInutilizacaoHelper::fromJSON(sub("Inutilizacao")));
    // Has to be set before the company loop, which dereferences cfg->Proxy to see whether a host
    // is already known.
    cfg->Proxy.SetObj(TCfgProxyHelper::fromJSON(sub("Proxy")));
    cfg->ServicoImpressaoNFe.SetObj(TCfgServicoImpressaoNFeHelper::fromJSON(sub("ServicoImpressaoNFe")));
    cfg->ServicoNFSe.SetObj(TCfgServicoNFSeHelper::fromJSON(sub("ServicoNFSe")));
    cfg->IntegracaoTabFis.SetObj(TCfgIntegracaoTabFisHelper::fromJSON(sub("IntegracaoTabFis")));
    cfg->IntegracaoPosControle.SetObj(TCfgIntegracaoPosControleHelper::fromJSON(sub("IntegracaoPosControle")));

    const TJSONValue* empresas = TJSONUtil::GetValue(o, ChaveCfg(o, "ListaCfgEmpresa"));
    // A missing list, or a value that is not an array, leaves the company list empty.
    if (empresas && empresas->is_array())
        for (const auto& e : *empresas) {
            auto empresa = TCfgEmpresaHelper::fromJSON(&e);
            // Skipped before the proxy is looked at, so a proxy kept in an entry without CNPJ is
            // not taken over.
            if (TCfgEmpresaHelper::IsVazio(*empresa))
                continue;
            // Older documents kept the proxy in each company.
            if (Trim(cfg->Proxy->Host).empty()) {
                // The document's own proxy has priority, then the first company that names a host.
                // If the top level has none, company A has none, B has "proxyb" and C has
                // "proxyc", then B's is taken, and C is not consulted because the host is no
                // longer blank.
                auto proxy = TCfgProxyHelper::fromJSON(TJSONUtil::GetObj(&e, ChaveCfg(&e, "Proxy")));
                // A company proxy without a host is discarded, which leaves the top-level object
                // in place for the next company to be tried.
                if (!Trim(proxy->Host).empty())
                    cfg->Proxy.SetObj(std::move(proxy));
            }
            cfg->ListaCfgEmpresa.push_back(std::move(empresa));
        }
    const TJSONValue* sats = TJSONUtil::GetValue(o, ChaveCfg(o, "ListaCfgSAT"));
    if (sats && sats->is_array())
        for (const auto& s : *sats) {
            // Devices are read like companies: a non-object entry becomes a default device, has
            // serial number 0 and is dropped by IsVazio.
            auto sat = TCfgSATHelper::fromJSON(&s);
            if (!TCfgSATHelper::IsVazio(*sat))
                cfg->ListaCfgSAT.push_back(std::move(sat));
        }
    // Printers are not filtered as companies and devices are; each array entry gives one.
    // ListaFromJSON resolves the name once more and arrives at the same member.
    cfg->ListaImpressoraLocal = TCfgImpressoraHelper::ListaFromJSON(o, ChaveCfg(o, "ListaImpressoraLocal"));
    return cfg;
}

// Writes the sections through the same helpers that read them; a section without an object is
// written with its defaults. The filter narrows the companies alone, so devices, printers and the
// other sections are written in full whatever pFiltroCNPJ holds.
TJSONValue TCfgMiddlewareHelper::toJSON(const TCfgMiddleware& pCfg, const std::string& pFiltroCNPJ) {
    TJSONValue j = TJSONValue::object();
    j["WebServicePorta"] = TJSONUtil::SetInt(pCfg.WebServicePorta);
    j["BancodeDados"] = TCfgBancodeDadosHelper::toJSON(pCfg.BancodeDados.Get());
    j["Importacao"] = TCfgImportacaoHelper::toJSON(pCfg.Importacao.Get());
    j["ImpCanSeg"] = TCfgImpCanSegHelper::toJSON(pCfg.ImpCanSeg.Get());
    j["Replicacao"] = TCfgReplicacaoHelper::toJSON(pCfg.Replicacao.Get());
    j["Inutilizacao"] = TCfgInutilizacaoHelper::toJSON(pCfg.Inutilizacao.Get());
    j["Proxy"] = TCfgProxyHelper::toJSON(pCfg.Proxy.Get());
    // Created as an array up front, so the member is written as [] and not as null when no company
    // passes the filter.
    TJSONValue empresas = TJSONValue::array();
    // A filter of spaces counts as no filter, so both "" and "  " write all companies.
    const bool filtra = !Trim(pFiltroCNPJ).empty();
    for (const auto& e : pCfg.ListaCfgEmpresa)
        if (!filtra || e->CNPJ == pFiltroCNPJ)
            empresas.push_back(TCfgEmpresaHelper::toJSON(e.get()));
    j["ListaCfgEmpresa"] = std::move(empresas);
    TJSONValue sats = TJSONValue::array();
    for (const auto& s : pCfg.ListaCfgSAT)
        sats.push_back(TCfgSATHelper::toJSON(s.get()));
    j["ListaCfgSAT"] = std::move(sats);
    j["ServicoImpressaoNFe"] = TCfgServicoImpressaoNFeHelper::toJSON(pCfg.ServicoImpressaoNFe.Get());
    j["ServicoNFSe"] = TCfgServicoNFSeHelper::toJSON(pCfg.ServicoNFSe.Get());
    j["ListaImpressoraLocal"] = TCfgImpressoraHelper::ListaToJSON(&pCfg.ListaImpressoraLocal);
    j["IntegracaoTabFis"] = TCfgIntegracaoTabFisHelper::toJSON(pCfg.IntegracaoTabFis.Get());
    j["IntegracaoPosControle"] = TCfgIntegracaoPosControleHelper::toJSON(pCfg.IntegracaoPosControle.Get());
    return j;
}

// Does what TCfgHelper does for the other classes, but creates the derived TCfgImpressora and
// passes Chave to its constructor, as the table does not cover it. A null or non-object value
// gives a default-constructed printer without running the table.
std::unique_ptr<TImpressora> TImpressoraHelper::fromJSON(const TJSONValue* pJSON) {
    const TJSONValue* o = pJSON && pJSON->is_object() ? pJSON : nullptr;
    if (!o)
        return std::make_unique<TCfgImpressora>();
    auto impressora = std::make_unique<TCfgImpressora>(TJSONUtil::GetStr(o, ChaveCfg(o, "Chave")));
    // The template argument is given explicitly because the object is a TCfgImpressora while the
    // table is for TImpressora, and deduction would find two different types.
    LeCamposCfg<TImpressora>(*impressora, o, Campos<TImpressora>());
    return impressora;
}

// A null printer gives an empty object {}, unlike TCfgHelper::toJSON, which writes the defaults.
TJSONValue TImpressoraHelper::toJSON(const TImpressora* pImpressora) {
    TJSONValue json = TJSONValue::object();
    if (pImpressora)
        EscreveCamposCfg(*pImpressora, json, Campos<TImpressora>());
    return json;
}

// Keeps the order and length of the array, since an entry that is not an object still adds a
// default printer. Null or a non-array gives an empty list.
TListaImpressora TImpressoraHelper::fromJSONArray(const TJSONValue* pArray) {
    TListaImpressora lista;
    if (pArray && pArray->is_array())
        for (const auto& e : *pArray)
            lista.push_back(fromJSON(&e));
    return lista;
}

TListaImpressora TImpressoraHelper::ListaFromJSON(const TJSONValue* pJSON, const std::string& pNome) {
    return fromJSONArray(TJSONUtil::GetValue(pJSON, ChaveCfg(pJSON, pNome)));
}

// A null list is written as [], and a null entry inside a list as {}.
TJSONValue TImpressoraHelper::ListaToJSON(const TListaImpressora* pLista) {
    TJSONValue array = TJSONValue::array();
    if (pLista)
        for (const auto& i : *pLista)
            array.push_back(toJSON(i.get()));
    return array;
}
