// The return notes: one NF-e per return, derived from the source sale and the quantities taken back.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "fiscal/documents/KVUServicoDevolucao_nota.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/VersaoBeta.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/tax/KVUImpostos.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"
#include "shared/taxrecords/KVUImpostosFilial.h"
#include "shared/taxrecords/KVUImpostosUF.h"

namespace {

// The copy carries only the key and the branch, customer, number and state fields; street and city
// are left out. A null source still yields an object, with an empty key, so the note's three
// addresses are never null.
std::unique_ptr<TEndereco> CopiaEndereco(const TEndereco* pOrigem) {
    auto e = std::make_unique<TEndereco>(pOrigem ? pOrigem->Chave : std::string());
    if (pOrigem) {
        e->FilCli = pOrigem->FilCli;
        e->CodCli = pOrigem->CodCli;
        e->CodFil = pOrigem->CodFil;
        e->NumEnd = pOrigem->NumEnd;
        e->SiglaUF = pOrigem->SiglaUF;
    }
    return e;
}

// Country and telephone are not touched here; the caller sets them where it has them, because
// their source differs from case to case.
void EnderecoDoDestinatario(TDestinatario& d, const TEndereco& e) {
    d.Logradouro = e.Logradouro;
    d.Numero = e.Numero;
    d.Complemento = e.Comple;
    d.Bairro = e.Bairro;
    d.CodigoMunicipio = static_cast<int>(e.CodIbg);
    d.NomeMunicipio = e.Cidade;
    d.SiglaUF = e.SiglaUF;
    d.CEP = e.CEP;
}

// 1058 is Brazil's code, the one written beside "BRASIL" below. Zero or a negative code means no
// country was given and counts as domestic.
bool Estrangeiro(int pCodigoPais) {
    return pCodigoPais >= 1 && pCodigoPais != 1058;
}

} // namespace

// Prorates an amount of the sale by returned over original quantity, using the FQtdDev and FQtdOri
// that must already be set for the item at hand. With 90.00 sold over 4 units and 1 taken back,
// the result is 90.00 * 1 / 4 = 22.50. A zero original quantity throws instead of dividing.
Currency TServicoDevolucao::TrataRateio(Currency pValor) const {
    if (FQtdOri == Currency())
        throw TKorvelException("Erro no rateio das informações da devolução. [TrataRateio]");
    return ArredondaValor(Currency(pValor.ToDouble() * FQtdDev.ToDouble() / FQtdOri.ToDouble()), 2);
}

// Builds one note per entry of FListaDevolucao. The header must come first, since it fills the
// states in n and the records that the note needs, and the taxes come last, once items, bonus and
// remarks are in place. A note joins FNotasDevolucao only when complete, so an exception midway
// discards the current one and keeps those already finished.
void TServicoDevolucao::CriaNotasDevolucao() {
    for (TDevolucao* devolucao : FListaDevolucao) {
        const TDocEmitido& venda = *VendaOrigem(*devolucao);
        // Sign applied to amounts carried over from the sale: a reversal (dtoEstorno) keeps them,
        // every other operation negates them. An additional service of 10.00 becomes 10.00 or
        // -10.00.
        FFator = devolucao->TipoOperacao == TEnumDevolucaoTipoOperacao::dtoEstorno ? 1 : -1;
        // These running totals are members of the service, so they must be cleared for each note
        // or the previous one would leak into it.
        FTotalDocumento = Currency();
        FTotalItens = Currency();
        auto nota = std::make_unique<TDocEmitidoEletronico>(Variant(std::string()));
        TNotaEmConstrucao n{*devolucao, venda, *nota, nullptr, {}, {}, {}};
        n.EnderecoParceiro = devolucao->Parceiro && devolucao->Parceiro->EnderecoList().Count() > 0
                                 ? devolucao->Parceiro->EnderecoList()[0]
                                 : nullptr;
        // A partner without an address leaves the state empty; the sale's billing address is
        // consulted only when the return has no partner. MontaCabecalho later covers an empty
        // state with the branch's own.
        n.UFDestino = devolucao->Parceiro
                          ? (n.EnderecoParceiro ? n.EnderecoParceiro->SiglaUF : std::string())
                          : (venda.EnderecoDeFaturamento ? venda.EnderecoDeFaturamento->SiglaUF : std::string());
        MontaCabecalho(n);
        // Item numbers restart at 1 in every note.
        int numero = 0;
        for (const auto& item : devolucao->Itens)
            MontaItem(n, *item, ++numero);
        MontaBonus(n);
        MontaObservacao(n);
        CalculaImpostosNota(n);
        // The return only points at the note, while FNotasDevolucao owns it. Moving the unique_ptr
        // does not move the object, so the pointer stays valid as long as the list keeps the note.
        devolucao->NotaDevolucao = nota.get();
        FNotasDevolucao.push_back(std::move(nota));
    }
}

// Fills everything in the note that does not depend on its items: new numbering, data copied from
// the sale, and tax records. It also sets n.UFFilial and n.UFEmitente. Objects of the sale are
// rebuilt rather than shared, so the note owns its own copies.
void TServicoDevolucao::MontaCabecalho(TNotaEmConstrucao& n) {
    TLojaneUtilDAO& util = *Util();
    const TDocEmitido& v = n.Venda;
    TDocEmitidoEletronico& d = n.Nota;
    const bool estorno = n.Devolucao.TipoOperacao == TEnumDevolucaoTipoOperacao::dtoEstorno;
    const bool beta = VersaoBeta();
    d.Filial = v.Filial.Texto();
    d.Sequen = util.ProximoCodigo("KV_VEN", v.Filial);
    d.NumeroECF = "000";
    d.SerieInterna = util.GetSerieDevolucao(v.Filial);
    d.Documento = 0;
    // The fiscal series is looked up from the internal one, so the internal series has to be set
    // first. A note cannot go on without it.
    d.SerieFiscal = util.GetSerExt(d.SerieInterna);
    if (d.SerieFiscal.empty())
        throw TKorvelException("Série Externa (fiscal) não definida. [CriaNotasDevolucao]");
    d.ChaveAutorizacao = std::string();
    // A reversal is not flagged as a return; the same test gives it the adjustment purpose
    // (fnAjuste) further down. The two fields must agree.
    d.Devolucao = !estorno;
    d.Modelo = TEnumModeloDocumento::mdNFe;
    d.Emitente = util.DadosEmitente(v.Filial, beta);
    // An empty issuer stands in when none is found, because the tax regime and the address list
    // are read through this pointer later.
    if (!d.Emitente)
        d.Emitente = std::make_unique<TParceiro>();
    // The accountant is optional; when the branch has one, its document serves both as key and as
    // CNPJCPF of the XML authorization.
    if (auto contador = util.DadosContador(v.Filial)) {
        auto autorizacao = std::make_unique<TAutorizacaoXML>(contador->Documento);
        autorizacao->CNPJCPF = contador->Documento;
        d.AutorizacoesXML.Add(std::move(autorizacao));
    }
    d.AtualizadoEm = TDateTime();
    d.DataProximoVenc = TDateTime();
    d.DataHora = util.GetAgora();
    // The clock is read once and reused, so the issue, exit and fiscal dates cannot fall on
    // different days around midnight.
    d.DataSaida = d.DataHora;
    d.DataFiscal = DateOf(d.DataHora);
    d.ComissaoParcelas = Currency(v.ComissaoParcelas);
    d.ComissaoEntrada = Currency(v.ComissaoEntrada);
    d.ValorFunRural = Currency(v.ValorFunRural);
    d.TipoPessoa = v.TipoPessoa;
    d.TipoNota = v.TipoNota;
    d.ComissaoSobre = v.ComissaoSobre;
    d.DetTipoParceiro = v.DetTipoParceiro;
    d.Autenticada = v.Autenticada;
    d.ConsumidorFinal = v.ConsumidorFinal;
    d.NrImpressoes = v.NrImpressoes;
    d.InternoDoEstado = v.InternoDoEstado;
    d.ChaveIBPT = v.ChaveIBPT.Texto();
    d.FonteIBPT = v.FonteIBPT.Texto();
    d.PercDescAcresc = v.PercDescAcresc;
    d.QtdRenegociacao = v.QtdRenegociacao * FFator;
    d.ValorServicoAdicional = Currency(v.ValorServicoAdicional) * FFator;
    d.Situacao = TEnumSituacaoDocEmitido::tfQuitada;
    d.TipoVenda = TEnumTipoVenda::tvDevolucao;
    d.FlagNfe = TEnumFlagNfe::fnNaoEnviada;
    d.RegimeTributario = d.Emitente->RegimeTributario;
    d.FinalidadeNfe = estorno ? TEnumFinalidadeNfe::fnAjuste : TEnumFinalidadeNfe::fnDevolucao;
    d.OrigemCancelamento = TEnumOrigemCancelamento::ocNulo;
    d.TipoNFEspecial = TEnumTipoNFEspecial::tneNulo;
    if (v.Plano) {
        d.Plano = std::make_unique<TPlanoDePagamento>(v.Plano->Chave);
        d.Plano->Filial = v.Plano->Filial;
        d.Plano->Codigo = v.Plano->Codigo;
        d.Plano->Descricao = v.Plano->Descricao;
    }
    if (v.TabelaDePrecos) {
        auto tabela = std::make_unique<TTabelaDePrecos>(v.TabelaDePrecos->Chave);
        tabela->Filial = v.TabelaDePrecos->Filial;
        tabela->Codigo = v.TabelaDePrecos->Codigo;
        tabela->Descricao = v.TabelaDePrecos->Descricao;
        d.AssumeTabelaDePrecos(std::move(tabela));
    }
    // A return note carries no freight, yet the vehicle, carrier and policy are created empty so
    // that the freight's parts are not null.
    auto frete = std::make_unique<TFrete>();
    frete->FreteModalidade = TEnumModalidadeFrete::tfSemFrete;
    frete->Veiculo = std::make_unique<KVUFrete::TVeiculo>();
    frete->Transportador = std::make_unique<TParceiro>();
    frete->Politica = std::make_unique<TPoliticaFrete>();
    d.AssumeFrete(std::move(frete));
    if (v.UnidadeDeNegocios) {
        d.AssumeUnidadeDeNegocios(std::make_unique<TUnidadeDeNegocio>(v.UnidadeDeNegocios->Chave));
        d.UnidadeDeNegocios->Descricao = v.UnidadeDeNegocios->Descricao;
    }
    // The account is keyed by the sale itself, even when the sale has no account of its own to
    // copy the remaining fields from.
    d.Conta = std::make_unique<TConta>(v.Chave);
    if (v.Conta) {
        d.Conta->Filial = v.Conta->Filial;
        d.Conta->Sequencia = v.Conta->Sequencia;
        d.Conta->Tipo = v.Conta->Tipo;
    }
    d.Fatura = std::make_unique<TDocEmitido>();
    d.NFOrigem = std::make_unique<TDocEmitido>();
    d.NFEstorno = std::make_unique<TDocEmitido>();
    d.SituacaoImpEst = TEnumSitImpressaoEstorno::sieNulo;
    // Created even when the sale has none, then with an empty key and code 0.
    d.FinanceiroDom = std::make_unique<TFinanceiroDom>(v.FinanceiroDom ? v.FinanceiroDom->Chave : std::string());
    d.FinanceiroDom->Codigo = v.FinanceiroDom ? v.FinanceiroDom->Codigo : 0;
    d.CompromissoRepetitivo = std::make_unique<TCompromissoRepetitivo>();
    // Must be a copy: the next step may switch off Financ for a cancelling return, and FNatureza
    // serves the other notes too. FNatureza has to be loaded before this point.
    d.NaturezaFiscal = std::make_unique<TNatureza>(*FNatureza);
    if (n.Devolucao.TipoOperacao == TEnumDevolucaoTipoOperacao::dtoDevolucaoCancelamento)
        d.NaturezaFiscal->Financ = false;
    if (FMotivoDevolucao) {
        d.MotivoDevolucao = std::make_unique<TDevolucaoDom>(FMotivoDevolucao->Chave);
        d.MotivoDevolucao->Codigo = FMotivoDevolucao->Codigo;
        d.MotivoDevolucao->Descricao = FMotivoDevolucao->Descricao;
    }
    d.AssumeUsuario(std::make_unique<TUsuario>(In_FilialUsuario + In_CodigoUsuario));
    d.AssumeVendedor(std::make_unique<TUsuario>(v.Vendedor ? v.Vendedor->Chave : std::string()));
    d.VendedorPrincipal = std::make_unique<TUsuario>(v.VendedorPrincipal ? v.VendedorPrincipal->Chave : std::string());
    d.Exportada = d.Vinculada = d.TituloAvulso = d.Externa = false;
    d.AssumeIndicador(std::make_unique<TParceiro>());
    d.PrazoMedio = 0;
    d.CodigoNSU = 0;
    d.SigNat = 1;
    d.Imprim = d.AVista = true;
    // The partner named in the return takes precedence over the sale's participant.
    d.DocumentoParticipante = n.Devolucao.Parceiro ? n.Devolucao.Parceiro->Documento : v.DocumentoParticipante;
    d.UsuarioID = std::make_unique<TUsuarioID>();
    d.VersaoSchema = TEnum::VersaoNfeFromStr("4.00");
    // Only a sale issued as CF-e SAT gets this remark, which ties the note to the original by date
    // and access key.
    if (v.Modelo == TEnumModeloDocumento::mdCFeSAT)
        d.ObservacaoFiscal = "SAT Origem: " + DateTimeToStr(v.DataHora) + " - " + v.ChaveAutorizacao.Texto();
    d.ImpostosFilial = util.DadosImpostosFilial(v.Filial);
    // Under the beta version the branch's record is set to SC. That reaches n.UFFilial only if the
    // sale carries no branch tax record, since the sale's own is preferred.
    if (d.ImpostosFilial && beta)
        d.ImpostosFilial->UFLoja = "SC";
    n.UFFilial = v.ImpostosFilial ? v.ImpostosFilial->UFLoja : (d.ImpostosFilial ? d.ImpostosFilial->UFLoja : "");
    d.ImpostosUFOrigem = util.DadosImpostosUF(n.UFFilial);
    if (!n.UFDestino.empty())
        d.ImpostosUFDestino = util.DadosImpostosUF(n.UFDestino);
    // Reached both when the destination state is empty and when its lookup finds nothing; the
    // branch's state then serves as origin and destination.
    if (!d.ImpostosUFDestino)
        d.ImpostosUFDestino = util.DadosImpostosUF(n.UFFilial);
    n.UFEmitente = d.Emitente->EnderecoList().Count() > 0 ? d.Emitente->EnderecoList()[0]->SiglaUF : std::string();
    // Has to follow the issuer's loading, because a partner without a customer key receives the
    // issuer's address.
    MontaParticipante(n);
    TDocEmitidoHelper::ZeraTotaisDocEmitido(&d, false);
    d.SetTotalDocumento(Currency());
    d.SetTotalItens(Currency());
}

// Sets the participant, the three addresses and the recipient, by three cases. A partner with
// FilCli is a registered customer and supplies everything. A partner without it supplies document,
// name and e-mail, while participant key and addresses stay those of the sale. With no partner,
// all comes from the sale.
void TServicoDevolucao::MontaParticipante(TNotaEmConstrucao& n) {
    const TParceiro* parceiro = n.Devolucao.Parceiro.get();
    const TParceiro* daVenda = n.Venda.Participante;
    const std::string chaveVenda = daVenda ? daVenda->FilCli + daVenda->CodCli : std::string();
    const bool comFilial = parceiro && !parceiro->FilCli.empty();
    auto p = std::make_unique<TParceiro>(comFilial ? parceiro->FilCli + parceiro->CodCli : chaveVenda);
    // Null for a partner without FilCli: the participant then has the sale's key but none of its
    // tax traits, which belong to somebody else.
    const TParceiro* fonte = comFilial ? parceiro : (parceiro ? nullptr : daVenda);
    if (fonte) {
        p->Isento = fonte->Isento;
        p->RegimeTributario = fonte->RegimeTributario;
        p->InscricaoEstadual = fonte->InscricaoEstadual;
        p->TipoDocumento = fonte->TipoDocumento;
        p->TipoPessoa = fonte->TipoPessoa;
    }
    TDocEmitidoEletronico& d = n.Nota;
    d.AssumeParticipante(std::move(p));
    if (comFilial) {
        // One copy per role, as the note takes ownership of each address separately.
        d.AssumeEnderecoDeCobranca(CopiaEndereco(n.EnderecoParceiro));
        d.AssumeEnderecoDeEntrega(CopiaEndereco(n.EnderecoParceiro));
        d.AssumeEnderecoDeFaturamento(CopiaEndereco(n.EnderecoParceiro));
    } else {
        d.AssumeEnderecoDeCobranca(CopiaEndereco(n.Venda.EnderecoDeCobranca));
        d.AssumeEnderecoDeEntrega(CopiaEndereco(n.Venda.EnderecoDeEntrega));
        d.AssumeEnderecoDeFaturamento(CopiaEndereco(n.Venda.EnderecoDeFaturamento));
    }
    auto r = std::make_unique<TDestinatario>();
    if (parceiro) {
        r->Documento = parceiro->Documento;
        r->Nome = parceiro->RazaoSocial;
        r->Email = parceiro->eMail;
        if (comFilial) {
            r->InscricaoEstadual = parceiro->InscricaoEstadual;
            r->Suframa = parceiro->Sufram;
            r->ClienteEstrangeiro = Estrangeiro(parceiro->CodigoPais);
            if (n.EnderecoParceiro) {
                EnderecoDoDestinatario(*r, *n.EnderecoParceiro);
                r->CodigoPais = n.EnderecoParceiro->CodPai;
                r->NomePais = n.EnderecoParceiro->Pais;
                r->Telefone = n.EnderecoParceiro->DDD() + n.EnderecoParceiro->Telefone();
            }
        } else {
            // A partner without a customer key is given the issuer's street address and Brazil as
            // country; only the telephone comes from the partner's own address.
            if (d.Emitente->EnderecoList().Count() > 0)
                EnderecoDoDestinatario(*r, *d.Emitente->EnderecoList()[0]);
            r->CodigoPais = 1058;
            r->NomePais = "BRASIL";
            if (n.EnderecoParceiro)
                r->Telefone = n.EnderecoParceiro->DDD() + n.EnderecoParceiro->Telefone();
            r->ClienteEstrangeiro = false;
        }
    } else if (daVenda) {
        r->Documento = daVenda->Documento;
        r->Nome = daVenda->RazaoSocial;
        r->InscricaoEstadual = daVenda->InscricaoEstadual;
        r->Suframa = daVenda->Sufram;
        r->Email = daVenda->eMail;
        r->ClienteEstrangeiro = Estrangeiro(daVenda->CodigoPais);
        // Without a billing address the recipient's address fields keep their initial values. If
        // the sale has no participant either, the whole recipient does.
        if (const TEndereco* fat = n.Venda.EnderecoDeFaturamento)
            EnderecoDoDestinatario(*r, *fat);
    }
    d.AssumeDestinatario(std::move(r));
}
