/*
 * Turns one parsed element into a document through numbered steps that fill the object held in
 * FDocEmitido part by part. The order matters: the header step sets the model, which later decides
 * the series, the presence indicator and whether there are receivables, and the address step
 * creates the object that the delivery step fills. Branch, user and dates come from the
 * transaction, not from the element. newDocEmitido catches nothing, so a conversion that raises
 * ends the build. Descendants change the created classes through the two virtual factories.
 */
#include "fiscal/intake/KVUDocEmitidoLoadXMLDAO.h"

#include "fiscal/intake/KVULancamentosFinanceirosLoadXMLDAO.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/EEnumeradorInvalido.h"
#include "shared/enums/KVUEnumeradores.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

// Serves both as the country assumed for an address without one and as the value that tells a
// foreign client from a domestic one.
constexpr int cCodigoPaisBrasil = 1058;

// IBGE codes of the 27 federative units.
constexpr std::array<std::pair<std::string_view, int>, 27> cCodigosIBGEUF = {{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
    {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
    {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

// The match is exact and case-sensitive: "SP" gives 35, while "sp", an empty text or an unknown
// unit gives -1 and raises nothing.
int CodigoIBGEDaUF(const std::string& pUF) {
    for (const auto& [uf, codigo] : cCodigosIBGEUF)
        if (uf == pUF)
            return codigo;
    return -1;
}

// Only an empty name is replaced; one made of blanks is kept as it is.
std::string PaisOuBrasil(const std::string& pPais) {
    return pPais.empty() ? "BRASIL" : pPais;
}

// The address always gets a checkout key object, but its branch, printer number and alternative
// address id are set only for an id above zero. With an id of 0 the key object exists and keeps
// its initial values, so its presence alone does not mean that the address has an id.
std::unique_ptr<TEndereco> NovoEnderecoDoDocumento(const TTransacao& t, const std::string& pChave,
                                                   const std::string& pId) {
    auto e = std::make_unique<TEndereco>(pChave);
    e->SetChaveAlternativaParceiro(std::make_unique<TParceiroChaveCheckout>());
    const int id = StrParaInt(pId);
    if (id > 0) {
        e->ChaveAlternativaParceiro()->Filial = t.Filial;
        e->ChaveAlternativaParceiro()->NumeroECF = t.NumeroECF;
        e->ChaveAlternativaEndereco = id;
    }
    return e;
}

// The range is tested before the cast, because a cast alone would accept a number that no
// enumerator has. The upper bound is the enumerator named here; one added after it is refused
// until this bound is moved.
TEnumComissaoSobre ComissaoSobrePeloOrdinal(int pOrdinal) {
    if (pOrdinal < 0 || pOrdinal > static_cast<int>(TEnumComissaoSobre::tfMarkupNoMomentoDaVenda))
        throw EEnumeradorInvalido("Comissão sobre inválida: " + std::to_string(pOrdinal));
    return static_cast<TEnumComissaoSobre>(pOrdinal);
}

} // namespace

TDocEmitidoLoadXMLDAO::TDocEmitidoLoadXMLDAO(TTransacao* pTransacao, IXMLDocEmitidoType* pXmlDocEmitido,
                                             IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros)
    : TDocEmitidoLoadDAO(pTransacao), FXmlDocEmitido(pXmlDocEmitido),
      FXmlLancamentosFinanceiros(pXmlLancamentosFinanceiros) {}

void TDocEmitidoLoadXMLDAO::CarregaLista() {
    throw Exception("TDocEmitidoLoadXMLDAO.CarregaLista não implementado.");
}

// The base creates its document only through this virtual method, which is what lets a
// descendant's later steps rely on its own class.
std::unique_ptr<TDocEmitido> TDocEmitidoLoadXMLDAO::CriaDocEmitido(const Variant& pChave) {
    return std::make_unique<TDocEmitido>(pChave);
}

std::unique_ptr<TDocEmitidoItem> TDocEmitidoLoadXMLDAO::CriaDocEmitidoItem(const std::string& pChave,
                                                                           TDocEmitido* pDocEmitido) {
    return std::make_unique<TDocEmitidoItem>(pChave, pDocEmitido);
}

// The document stays in the member while the steps run. If one of them raises, the half-built
// object remains there, out of the caller's reach, until the loader is destroyed or the member is
// assigned again.
std::unique_ptr<TDocEmitido> TDocEmitidoLoadXMLDAO::newDocEmitido() {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    const TTransacao& t = *FTransacao;
    // 1
    FDocEmitido = CriaDocEmitido(Variant(x->Numero()));
    TDocEmitido& d = *FDocEmitido;
    // Must stay first: the steps below test the model that it sets.
    LeCabecalho(d);             // 2, 3
    LeEnderecos(d);             // 4
    // Writes into the delivery address that the line above has just created.
    LeEntrega(d);               // 5
    LeReferenciasComerciais(d); // 6
    LeTotaisEComissoes(d);      // 7, 8
    // 9
    d.PrazoMedio = StrParaInt(x->PrazoMedio());
    d.TipoPessoa = TEnum::TipoParceiroFromInt(StrParaInt(x->TipoPessoa()));
    d.ConsumidorFinal = StrParaBool(x->ConsumidorFinal());
    d.AVista = StrParaBool(x->AVista());
    d.Contribuinte = StrParaBool(x->Contribuinte());
    // 10
    d.IndicadorPresenca = TEnum::IndicadorPresencaFromInt(StrParaInt(x->IndicadorPresenca()));
    // The presence indicator is narrowed to what the model admits. An NF-e read as home delivery
    // becomes an in-person operation, and its other values stay. An NFC-e keeps only in-person or
    // home delivery, so an internet sale, for example, turns into in-person. Other models keep the
    // value as read.
    if (d.Modelo == TEnumModeloDocumento::mdNFe) {
        if (d.IndicadorPresenca == TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio)
            d.IndicadorPresenca = TEnumIndicadorPresenca::ipOperacaoPresencial;
    } else if (d.Modelo == TEnumModeloDocumento::mdNFCe) {
        if (d.IndicadorPresenca != TEnumIndicadorPresenca::ipOperacaoPresencial &&
            d.IndicadorPresenca != TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio)
            d.IndicadorPresenca = TEnumIndicadorPresenca::ipOperacaoPresencial;
    }
    // 11
    d.Observacao = x->Observacao();
    d.ObservacaoFiscal = x->ObservacaoFiscal();
    d.DocumentoParticipante = x->ParticipanteDocumento();
    LeEmitente(d); // 12
    // 13: the participant owns the delivery address from now on; the document keeps pointing to it.
    d.Participante = t.Participante;
    // Without a participant the address stays with the document. With one, the document's pointer
    // is good only as long as the participant keeps the address, so the participant has to outlive
    // the document's use of it.
    if (t.Participante != nullptr)
        t.Participante->EnderecoList().Add(d.CedeEnderecoDeEntrega());
    LeDestinatario(d);                                 // 14
    LeImpostosEAutorizacao(d);                         // 15
    LeNatureza(d);                                     // 16
    LeDocsReferenciados(d);                            // 17
    d.Recibo = t.Tipo == TEnumTipoTransacao::ttRecibo; // 18
    LeAutorizacoesXML(d);                              // 19
    LeOrdemDeServico(d);                               // 20
    // 21
    IXMLDocEmitidoItensType* itens = x->DocEmitidoItens();
    // Items keep the element's order, and each one is told its position counted from 0. The
    // header, the totals and the fiscal nature are already set when they are read.
    for (int i = 0, n = itens->Count(); i < n; ++i)
        d.Itens()->Add(LeItem(d, itens->Items(i), i));
    LeFrete(d);        // 22
    LeRecebimentos(d); // 23
    d.Imprim = true;   // 24
    // The explicit move is needed because FDocEmitido is a member, not a local variable; it leaves
    // the member empty and the caller as the sole owner.
    return std::move(FDocEmitido);
}

void TDocEmitidoLoadXMLDAO::LeCabecalho(TDocEmitido& d) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    const TTransacao& t = *FTransacao;
    d.Filial = t.Filial;
    d.NumeroECF = t.NumeroECF;
    // Only the exact text "C" means cancelled; any other value, an empty one included, gives an
    // open document.
    d.Situacao = t.Situacao != "C" ? TEnumSituacaoDocEmitido::tfAberta : TEnumSituacaoDocEmitido::tfCancelada;
    d.Documento = StrParaInt(x->Numero());
    d.SerieInterna = x->SerieChave();
    d.Modelo = TEnum::ModeloDocumentoFromCodigo(x->Modelo());
    // Has to follow the line that sets d.Modelo, since the choice of series depends on it.
    LeSerieETipo(d);
    d.FlagNfe = TEnum::FlagNfeFromStr(x->Situacao());
    d.RegimeTributario = TEnum::RegimeTributarioFromInt(StrParaInt(x->RegimeTributario()));
    // A document without a tax regime is treated as one of the normal regime, so later code does
    // not meet the empty value.
    if (d.RegimeTributario == TEnumRegimeTributario::rtVazio)
        d.RegimeTributario = TEnumRegimeTributario::rtRegimeNormal;
    d.NrNotaManual = Trim(x->NotaManual());
    d.SATSerie = StrParaInt(x->NumeroDoAutenticador());
    d.SATCFe = StrParaInt(x->CupomEletronico());
    d.Usuario = t.Usuario;
    // This seller carries just the name text and no key. The sellers with keys are those of the
    // commissions, read in step 8.
    auto vendedor = std::make_unique<TUsuario>();
    vendedor->Nome = x->Vendedores();
    d.AssumeVendedor(std::move(vendedor));
    d.DataHora = t.Inicio;
    d.DataFiscal = t.DataFiscal;
}

// 3
void TDocEmitidoLoadXMLDAO::LeSerieETipo(TDocEmitido& d) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    const TTransacao& t = *FTransacao;
    // For an NFC-e, a pre-sale or a DAV-OS the element's series, operation type and purpose are
    // ignored: the checkout's number is the series and the document is a normal outgoing one. With
    // NumeroECF "3", an NFC-e gets series "3" whatever SerieCodigo holds. In the other cases the
    // three values come from the element, and the conversions may raise.
    if (d.Modelo == TEnumModeloDocumento::mdNFCe || t.Tipo == TEnumTipoTransacao::ttPreVenda ||
        t.Tipo == TEnumTipoTransacao::ttDAVOS) {
        d.SerieFiscal = t.NumeroECF;
        d.TipoDocumentoFiscal = TEnumTipoDocumentoFiscal::tpSaida;
        d.FinalidadeNfe = TEnumFinalidadeNfe::fnNormal;
    } else {
        d.SerieFiscal = x->SerieCodigo();
        d.TipoDocumentoFiscal = TEnum::TipoDocumentoFiscalFromStr(x->TipoOperacao());
        d.FinalidadeNfe = TEnum::FinalidadeNfeFromInt(StrParaInt(x->Finalidade()));
    }
}

// 4: billing, collection, delivery.
void TDocEmitidoLoadXMLDAO::LeEnderecos(TDocEmitido& d) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    const TTransacao& t = *FTransacao;
    // The billing and collection addresses receive only their keys and ids; the delivery address
    // is the one whose street, city and contact data are filled in, by step 5.
    d.AssumeEnderecoDeFaturamento(NovoEnderecoDoDocumento(t, x->EnderecoDeFaturaChave(), x->EnderecoDeFaturaId()));
    d.AssumeEnderecoDeCobranca(NovoEnderecoDoDocumento(t, x->EnderecoDeCobrancaChave(), x->EnderecoDeCobrancaId()));
    d.AssumeEnderecoDeEntrega(NovoEnderecoDoDocumento(t, x->EnderecoDeEntregaChave(), x->EnderecoDeEntregaId()));
}

// 5
void TDocEmitidoLoadXMLDAO::LeEntrega(TDocEmitido& d) {
    IXMLEntregaType* x = FXmlDocEmitido->Entrega();
    // Dereferenced without a test, which holds because step 4 has just given the document a
    // delivery address.
    TEndereco& e = *d.EnderecoDeEntrega;
    e.Documento = x->Documento();
    e.Logradouro = x->Logradouro();
    e.Numero = x->Numero();
    e.Comple = x->Complemento();
    e.Bairro = x->Bairro();
    e.CodIbg = StrParaInt(x->CodigoIBGEMunicipio());
    e.Cidade = x->Municipio();
    e.SiglaUF = x->UF();
    e.NomeRecebedor = x->NomeRecebedor();
    e.CEP = StrParaInt(x->CEP());
    // Code and name have separate fallbacks, both Brazil, so an element that gives neither still
    // yields a matching pair.
    e.CodPai = StrParaIntPadrao(x->PaisChave(), cCodigoPaisBrasil);
    e.Pais = PaisOuBrasil(x->PaisNome());
    e.SetTelefone(x->Telefone());
    e.Documento2 = x->Documento2();
}

// 6
void TDocEmitidoLoadXMLDAO::LeReferenciasComerciais(TDocEmitido& d) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    // These objects are built from keys alone, as nothing is looked up here; apart from the plan,
    // whose key is taken apart below, they hold no further data from this step.
    d.AssumeUnidadeDeNegocios(std::make_unique<TUnidadeDeNegocio>(FTransacao->UnidadeDeNegociosChave));
    d.AssumeIndicador(std::make_unique<TParceiro>(x->IndicadorChave()));
    const std::string plano = x->PlanoChave();
    d.Plano = std::make_unique<TPlanoDePagamento>(plano);
    // The plan's key holds both its branch and its code, and the helper extracts each so that they
    // can be used separately.
    d.Plano->Filial = TPlanoDePagamentoHelper::ExtraiFilialDaChave(plano);
    d.Plano->Codigo = TPlanoDePagamentoHelper::ExtraiCodigoDaChave(plano);
    d.AssumeTabelaDePrecos(std::make_unique<TTabelaDePrecos>(x->TabelaDePrecosChave()));
}

// 7, 8
void TDocEmitidoLoadXMLDAO::LeTotaisEComissoes(TDocEmitido& d) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    // Amounts are converted with TextoPontoParaCurr, which expects a point as the decimal
    // separator, independently of the display format.
    d.SetTotalItens(TextoPontoParaCurr(x->TotalItens()));
    d.SetTotalDocumento(TextoPontoParaCurr(x->Total()));
    d.Descontos = TextoPontoParaCurr(x->Descontos());
    d.Acrescimo = TextoPontoParaCurr(x->Acrescimo());
    d.ComissaoEntrada = TextoPontoParaCurr(x->ComissaoEntrada());
    d.ComissaoParcelas = TextoPontoParaCurr(x->ComissaoParcelas());
    d.ComissaoIndicador = TextoPontoParaCurr(x->ComissaoIndicador());
    d.ComissaoSobre = ComissaoSobrePeloOrdinal(StrParaInt(x->ComissaoSobre()));
    IXMLDocEmitidoComissoesType* comissoes = x->DocEmitidoComissoes();
    for (int i = 0, n = comissoes->Count(); i < n; ++i) {
        IXMLComissaoType* c = comissoes->Items(i);
        const std::string vendedor = c->VendedorChave();
        // An entry without a seller's key is dropped, so d.Comissoes can hold fewer entries than
        // the element. The test comes before the value is converted, which means that a skipped
        // entry cannot raise for a bad amount.
        if (vendedor.empty())
            continue;
        auto comissao = std::make_unique<TComissaoVenda>(c->Id());
        comissao->AssumeVendedor(std::make_unique<TUsuario>(vendedor));
        comissao->Valor = TextoPontoParaCurr(c->Valor());
        d.Comissoes.Add(std::move(comissao));
    }
}

// 12
void TDocEmitidoLoadXMLDAO::LeEmitente(TDocEmitido& d) {
    IXMLEmitenteType* x = FXmlDocEmitido->Emitente();
    d.Emitente = std::make_unique<TParceiro>();
    TParceiro& p = *d.Emitente;
    p.TipoPessoa = TEnum::TipoParceiroFromInt(StrParaInt(FXmlDocEmitido->TipoPessoa()));
    p.Documento = x->CNPJ();
    p.RazaoSocial = x->RazaoSocial();
    p.NomeFantasia = x->NomeFantasia();
    p.SetDocumento2(x->InscricaoEstadual());
    p.CNAE = x->CNAE();
    // The issuer's regime comes as a letter, unlike the document's own, which is a number. "S" and
    // "E" select the two simplified regimes; everything else, an empty text included, counts as
    // normal and raises nothing.
    const std::string regime = x->RegimeTributario();
    p.RegimeTributario = regime == "S"   ? TEnumRegimeTributario::rtSimplesNacional
                         : regime == "E" ? TEnumRegimeTributario::rtSimplesNacionalEx
                                         : TEnumRegimeTributario::rtRegimeNormal;
    p.EnderecoList().Add(std::make_unique<TEndereco>(x->Logradouro()));
    // The partner was created a few lines above, so index 0 is taken to be the address just added;
    // the reference lets it be filled while the list owns it.
    TEndereco& e = *p.EnderecoList()[0];
    e.Logradouro = x->Logradouro();
    e.Numero = x->Numero();
    e.Comple = x->Complemento();
    e.Bairro = x->Bairro();
    e.CodIbg = StrParaInt(x->CodigoIBGEMunicipio());
    e.Cidade = x->Municipio();
    e.SiglaUF = x->UF();
    e.CEP = StrParaInt(x->CEP());
    e.CodPai = StrParaInt(x->CodigoIBGEPais());
    e.Pais = x->Pais();
    e.SetTelefone(x->Telefone());
    // The state registration is kept twice, on the partner and on its address, so a change to one
    // must be carried to the other.
    e.Documento2 = x->InscricaoEstadual();
    e.InsMun = x->InscricaoMunicipal();
}

// 14
void TDocEmitidoLoadXMLDAO::LeDestinatario(TDocEmitido& d) {
    IXMLDestinatarioType* x = FXmlDocEmitido->Destinatario();
    auto destinatario = std::make_unique<TDestinatario>();
    TDestinatario& r = *destinatario;
    // Ownership passes to the document before the fields are filled. The reference r stays valid,
    // because moving the pointer does not move the object.
    d.AssumeDestinatario(std::move(destinatario));
    r.Documento = FXmlDocEmitido->ParticipanteDocumento();
    r.Logradouro = x->Logradouro();
    r.Numero = x->Numero();
    r.Nome = x->Nome();
    r.Bairro = x->Bairro();
    r.Complemento = x->Complemento();
    r.NomeMunicipio = x->Municipio();
    r.CEP = StrParaInt(x->CEP());
    r.CodigoMunicipio = StrParaInt(x->CodigoIBGEMunicipio());
    r.SiglaUF = x->UF();
    r.CodigoPais = StrParaInt(x->CodigoIBGEPais());
    r.NomePais = x->Pais();
    r.Suframa = x->Suframa();
    r.InscricaoEstadual = x->InscricaoEstadual();
    r.Telefone = x->Telefone();
    r.Email = FXmlDocEmitido->eMails();
    r.InsMun = x->InscricaoMunicipal();
    const int paisDeOrigem = StrParaInt(x->CodigoIBGEPaisDeOrigem());
    // A missing origin, read as 0, does not make the client foreign, and neither does Brazil's own
    // code: 0 and 1058 give false, while 1 or 2496 gives true.
    r.ClienteEstrangeiro = paisDeOrigem >= 1 && paisDeOrigem != cCodigoPaisBrasil;
    // Code and name are replaced together so that they agree, even if the element had a name
    // without a code. The foreign flag above looks at the country of origin and is not affected.
    if (r.CodigoPais == 0) {
        r.CodigoPais = cCodigoPaisBrasil;
        r.NomePais = "BRASIL";
    }
}

// 15
void TDocEmitidoLoadXMLDAO::LeImpostosEAutorizacao(TDocEmitido& d) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    d.ImpostosFederais = TextoPontoParaCurr(x->ImpostosFederais());
    d.ImpostosEstaduais = TextoPontoParaCurr(x->ImpostosEstaduais());
    d.ImpostosMunicipais = TextoPontoParaCurr(x->ImpostosMunicipais());
    // The total is computed from the three parts and not read from the element: 10.00 federal,
    // 5.50 state and 1.25 municipal give 16.75. It must follow their conversion.
    d.ImpostosTotais = d.ImpostosFederais.Valor() + d.ImpostosEstaduais.Valor() + d.ImpostosMunicipais.Valor();
    d.ValorPISRetido = TextoPontoParaCurr(x->ValorPISRetido());
    d.ValorCOFINSRetido = TextoPontoParaCurr(x->ValorCOFINSRetido());
    d.ValorCSLLRetido = TextoPontoParaCurr(x->ValorCSLLRetido());
    d.ValorFunRural = TextoPontoParaCurr(x->ValorFunRural());
    const std::string motivo = x->MotivoDevolucaoChave();
    // The same text is the reason's key and, converted to a number, its code, so a key that is not
    // numeric fails in the conversion below.
    d.MotivoDevolucao = std::make_unique<TDevolucaoDom>(motivo);
    d.MotivoDevolucao->Codigo = StrParaInt(motivo);
    d.ChaveAutorizacao = x->ChaveAutorizacao();
    d.ProtocoloDeAutorizacao = x->Protocolo();
    d.DataHoraDeAutorizacao = TextoParaDataHora(x->RegistradoEm());
    d.Devolucao = StrParaBool(x->VendaDevolucao());
    d.InternoDoEstado = StrParaBool(x->InternoDoEstado());
}

// 16
void TDocEmitidoLoadXMLDAO::LeNatureza(TDocEmitido& d) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    d.NaturezaFiscal = std::make_unique<TNatureza>(x->NaturezaChave());
    // The nature is not looked up by its key: its flags, description, type and both CFOP codes are
    // those sent with the element, as they stood at the checkout.
    TNatureza& n = *d.NaturezaFiscal;
    n.Financ = StrParaBool(x->Financeiro());
    n.Tribut = StrParaBool(x->Tributado());
    n.LanVen = StrParaBool(x->LancaComoVenda());
    n.ConLoc = StrParaBool(x->ConsumoLocal());
    n.Consfi = StrParaBool(x->ConsumoFinal());
    n.Nature = x->NaturezaDescricao();
    n.TipNat = TEnum::TipoNaturezaFromStr(x->NaturezaTipo());
    n.NatDen = x->EstadualCFOP();
    n.NatFor = x->InterestadualCFOP();
}

// 17
void TDocEmitidoLoadXMLDAO::LeDocsReferenciados(TDocEmitido& d) {
    IXMLDocsReferenciadosType* docs = FXmlDocEmitido->DocsReferenciados();
    for (int i = 0, n = docs->Count(); i < n; ++i) {
        IXMLDocReferenciadoType* x = docs->Items(i);
        // The model text selects the class of the reference and which fields are read. A model
        // outside the three groups adds nothing and raises nothing, so the list can be shorter
        // than the element's.
        const std::string modelo = x->Modelo();
        if (modelo == "55" || modelo == "59" || modelo == "65") {
            // For these electronic models the access key alone identifies the document, and no
            // other field is read.
            auto r = std::make_unique<TDocumentoFiscalReferenciadoNFe>();
            r->ChaveAcessoNfe = x->ChaveAutorizacao();
            d.ListaDocumentoFiscalReferenciado.push_back(std::move(r));
        } else if (modelo == "CF") {
            // A printer coupon has no access key here; the printer number and the COO identify it,
            // the latter taken from the field that paper notes use for their number.
            auto r = std::make_unique<TDocumentoFiscalReferenciadoCF>();
            r->ModeloFiscalCFRef = TEnumModeloFiscalCFRef::cfRefECF;
            r->NumeroECF = x->NumeroECF();
            r->NumeroCOO = StrParaInt(x->NotaOuCOO());
            d.ListaDocumentoFiscalReferenciado.push_back(std::move(r));
        } else if (modelo == "01" || modelo == "1" || modelo == "1A") {
            // A paper note is identified by state, month, issuer, series and number. AAMM is two
            // digits of the year and two of the month, so an issue in March 2024 gives "2403". The
            // spellings "01", "1" and "1A" all end in the same model value, and an unknown state
            // is stored as -1.
            auto r = std::make_unique<TDocumentoFiscalReferenciadoNF>();
            r->CodigoUFIBGE = CodigoIBGEDaUF(x->EmitenteUF());
            // The system's own short date format, never the machine's locale.
            r->AAMM = FormatDateTime("yymm", StrToDate(x->DataEmissao(), FormatSettings), FormatSettings);
            r->CNPJ = x->EmitenteCNPJ();
            r->ModeloFiscalNFRef = TEnumModeloFiscalNFRef::NFRefModelo11A;
            r->SerieFiscal = StrParaInt(x->Serie());
            r->NumeroNF = StrParaInt(x->NotaOuCOO());
            d.ListaDocumentoFiscalReferenciado.push_back(std::move(r));
        }
    }
}

// 19
void TDocEmitidoLoadXMLDAO::LeAutorizacoesXML(TDocEmitido& d) {
    const std::string texto = FXmlDocEmitido->AutorizacoesXML();
    size_t inicio = 0;
    // Walks the text from one ";" to the next. In "11; 22;", of size 7, the pieces are "11", then
    // " 22" trimmed to "22", then an empty one at position 7, which is skipped; the next start, 8,
    // ends the loop. A start equal to the size is still valid for substr and gives an empty view.
    // An empty text passes once and adds nothing.
    while (inicio <= texto.size()) {
        size_t fim = texto.find(';', inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        const std::string peca = Trim(std::string_view(texto).substr(inicio, fim - inicio));
        if (!peca.empty()) {
            auto a = std::make_unique<TAutorizacaoXML>();
            a->CNPJCPF = peca;
            d.AutorizacoesXML.Add(std::move(a));
        }
        inicio = fim + 1;
    }
}

// 20
void TDocEmitidoLoadXMLDAO::LeOrdemDeServico(TDocEmitido& d) {
    IXMLOSType* x = FXmlDocEmitido->OS();
    // The object is created for every document, whatever its kind, so its presence does not show
    // that there is a service order; only its contents can.
    d.OrderServico = std::make_unique<TOrderServico>();
    TOrderServico& o = *d.OrderServico;
    o.Garantia = StrParaBool(x->Garantia());
    o.PrevisaoDeConclusao = TextoParaDataHora(x->PrevisaoDeConclusao());
    o.Responsavel = x->Responsavel();
    o.Acessorios = x->Acessorios();
    o.Solicitacao = x->Solicitacao();
    o.Classe1 = x->Classe1();
    o.Classe2 = x->Classe2();
    o.Modelo = x->Modelo();
    o.Situacao = x->Situacao();
    o.NumeroDeSerie = x->NumeroDeSerie();
    o.Marca = x->Marca();
    o.Barras = x->Barras();
    o.NomeClasse1 = x->NomeClasse1();
    o.NomeClasse2 = x->NomeClasse2();
    o.Solucao = x->Solucao();
}

// 22
void TDocEmitidoLoadXMLDAO::LeFrete(TDocEmitido& d) {
    IXMLFreteType* x = FXmlDocEmitido->Frete();
    auto frete = std::make_unique<TFrete>();
    TFrete& f = *frete;
    // Handed over first and filled afterwards through f, which still refers to the same object.
    d.AssumeFrete(std::move(frete));
    f.Transportador = std::make_unique<TParceiro>(x->TransportadorChave());
    TParceiro& p = *f.Transportador;
    p.Documento = x->TransportadorDocumento();
    p.RazaoSocial = x->TransportadorRazaoSocial();
    p.InscricaoEstadual = x->TransportadorInscricaoEstadual();
    p.EnderecoList().Add(std::make_unique<TEndereco>(x->TransportadorLogradouro()));
    // The carrier is new, so the address just added is taken as the first one. It receives only
    // street, city and state.
    TEndereco& e = *p.EnderecoList()[0];
    e.Logradouro = x->TransportadorLogradouro();
    e.Cidade = x->TransportadorCidade();
    e.SiglaUF = x->TransportadorUf();
    f.Veiculo = std::make_unique<KVUFrete::TVeiculo>();
    f.Veiculo->Placa = x->VeiculoPlaca();
    f.Veiculo->UF = x->VeiculoPlacaUF();
    f.Veiculo->RNTC = x->TransportadorRNTC();
    f.ConhecimentoFrete = x->ConhecimentoFrete();
    f.ValorSeguro = TextoPontoParaCurr(x->ValorSeguro());
    f.ValorFrete = TextoPontoParaCurr(x->ValorFrete());
    f.FreteModalidade = TEnum::ModalidadeFreteFromStr(x->ModalidadeFrete());
    f.TipoDeFrete = x->TipoDeFrete();
    // There is one volume entry however many packages travel: a QtdVolumes of 3 gives a single
    // TVolume with Quantidade 3, and the weights are those of the whole load.
    auto volume = std::make_unique<TVolume>();
    TVolume& v = *volume;
    f.VolumeList.Add(std::move(volume));
    v.Quantidade = StrParaInt(x->QtdVolumes());
    v.PesoLiquido = TextoPontoParaCurr(x->PesoLiquido());
    v.PesoBruto = TextoPontoParaCurr(x->PesoBruto());
    v.Marca = x->Marca();
    v.Numero = x->Numero();
    v.Especie = std::make_unique<TEspecie>();
    v.Especie->Descricao = x->EspecieVolumes();
}

// 23
void TDocEmitidoLoadXMLDAO::LeRecebimentos(TDocEmitido& d) {
    // Other models leave d.Recebimentos untouched, and their financial entries are not even read
    // by this step.
    if (d.Modelo != TEnumModeloDocumento::mdNFe)
        return;
    const TTransacao& t = *FTransacao;
    // Numbering runs on across all the entries of the document. Three instalments of one entry
    // followed by two titles of another are numbered "1" to "5", without restarting at the second
    // entry.
    int parcela = 0;
    TLancamentosFinanceirosLoadXMLDAO dao(FTransacao, FXmlLancamentosFinanceiros);
    const auto lancamentos = dao.newLancamentosFinanceiros();
    if (lancamentos->Count() == 0)
        return;
    // On a pre-sale or a DAV-OS, payments by cheque and card also produce receivables, as decided
    // in the loop below.
    const bool pedido = t.Tipo == TEnumTipoTransacao::ttPreVenda || t.Tipo == TEnumTipoTransacao::ttDAVOS;
    auto lista = std::make_unique<TListaRecebimento>();
    // The due date and amount are copied into a new object, so the receivables do not depend on
    // the entries, which live only until this method returns.
    auto recebe = [&](TDateTime pVencimento, Currency pValor) {
        ++parcela;
        auto r = std::make_unique<TRecebimento>();
        r->SetNumeroParcela(std::to_string(parcela));
        r->DataVencimento = pVencimento;
        r->ValorParcela = pValor;
        lista->Add(std::move(r));
    };
    for (const auto& l : *lancamentos) {
        // The entry's actual class decides where its instalments are. These first two classes
        // count on every kind of transaction, and must be tested before the check that drops the
        // rest.
        if (auto* carne = dynamic_cast<TLancamentoFinanceiroCarne*>(l.get())) {
            for (const auto& p : carne->Parcelas)
                recebe(p->Vencimento, p->Valor);
        } else if (auto* titulos = dynamic_cast<TLancamentoFinanceiroTitulos*>(l.get())) {
            for (const auto& p : titulos->Titulos)
                recebe(p->Vencimento, p->Valor);
        } else if (!pedido) {
            // Outside a pre-sale or a DAV-OS, the remaining kinds of entry give no receivable and
            // use up no number.
            continue;
        } else if (auto* cheques = dynamic_cast<TLancamentoFinanceiroCheques*>(l.get())) {
            for (const auto& p : cheques->Cheques)
                recebe(p->Vencimento, p->Valor);
        } else if (auto* cartao = dynamic_cast<TLancamentoFinanceiroCartaoManual*>(l.get())) {
            for (const auto& p : cartao->Parcelas)
                recebe(p->Vencimento, p->Valor);
        } else if (auto* tef = dynamic_cast<TLancamentoFinanceiroTEF*>(l.get())) {
            // Last of the classes handled: an entry of any other class is passed over, even on a
            // pre-sale.
            for (const auto& p : tef->Parcelas)
                recebe(p->Vencimento, p->Valor);
        }
    }
    // The list is handed over only if it got an instalment; entries that yield none leave the
    // document without an empty list in place.
    if (parcela > 0 && lista->Count() > 0)
        d.Recebimentos = std::move(lista);
}
