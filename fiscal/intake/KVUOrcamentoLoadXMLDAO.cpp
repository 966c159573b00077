/*
 * Builds one order from a "DocEmitido" element and its transaction. Both public builders run
 * NewOrcamento for the common part and then set the kind of order; the service-order path also
 * adds equipment and task. The order of steps matters: LeItem reads the order's branch, user,
 * delivery type and reservation flag, and LeEquipamento copies the delivery address, so these must
 * be filled first. A cancelled transaction stops after identification and status, leaving items,
 * customer and addresses unread.
 */
#include "fiscal/intake/KVUOrcamentoLoadXMLDAO.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUOrcamentoItem.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

namespace {

// Lowest VersaoBancoDados from which the document's number is taken: at 439 the order number stays
// blank, at 440 it is filled.
constexpr int cVersaoBancoNumeroPedido = 440;
constexpr double cHorasValidade = 48;
constexpr double cHorasPrimeiroVencimento = 24;

Currency Curr(const std::string& pTexto) {
    return TextoPontoParaCurr(pTexto);
}

// A TDateTime counts in days, so hours are divided by 24: 48 hours add 2.0 and 24 add 1.0. The
// double parameter keeps part days, so 12 hours would add 0.5.
TDateTime MaisHoras(TDateTime pData, double pHoras) {
    return TDateTime(pData.Val + pHoras / 24);
}

} // namespace

// Only stores the pointers. The transaction and the "DocEmitido" element must not be null when a
// builder runs, as both are dereferenced without a test.
TOrcamentoLoadXMLDAO::TOrcamentoLoadXMLDAO(TTransacao* pTransacao, IXMLDocEmitidoType* pXmlDocEmitido,
                                           IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros)
    : FTransacao(pTransacao), FXmlDocEmitido(pXmlDocEmitido), FXmlLancamentosFinanceiros(pXmlLancamentosFinanceiros) {}

std::unique_ptr<TOrcamento> TOrcamentoLoadXMLDAO::NewOrcamentoDavOS() {
    // Asked without creating it: a read would add the element to the document.
    if (!FXmlDocEmitido->HasChild("OS"))
        throw Exception("XML da Transação não contém tag OS.");
    // Must come after the "OS" test: NewOrcamento itself calls OS() on an order that is not
    // cancelled, and that read would create the element being tested for.
    std::unique_ptr<TOrcamento> o = NewOrcamento();
    o->TipoPedido = TEnumTipoPedido::tpDAVOS;
    // A cancelled order came back early from NewOrcamento, with no delivery address filled for the
    // equipment to copy. It still gets its service-order kind.
    if (o->SituacaoOrc != TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado) {
        LeEquipamento(*o);
        LeTarefa(*o);
    }
    return o;
}

std::unique_ptr<TOrcamento> TOrcamentoLoadXMLDAO::NewOrcamentoPreVenda() {
    std::unique_ptr<TOrcamento> o = NewOrcamento();
    o->TipoPedido = TEnumTipoPedido::tpDAV;
    return o;
}

std::unique_ptr<TOrcamento> TOrcamentoLoadXMLDAO::NewOrcamento() {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    const TTransacao& t = *FTransacao;
    // 1
    auto orcamento = std::make_unique<TOrcamento>();
    TOrcamento& o = *orcamento;
    o.Filial = t.Filial;
    // 2
    auto& transacao = static_cast<TTransacao&>(*o.Transacao());
    // The order's own transaction object receives copies of the identifying fields; it is not
    // linked to the loader's transaction. The cast has no runtime check, so that object must
    // really be a TTransacao.
    transacao.Chave = t.Chave;
    transacao.Filial = t.Filial;
    transacao.NumeroECF = t.NumeroECF;
    transacao.IdNoServidor = t.IdNoServidor;
    // 3
    o.SetNumeroPedido("");
    if (t.VersaoBancoDados >= cVersaoBancoNumeroPedido) {
        o.SetNumeroPedido(x->Numero());
        o.SetNumeroPedidoRE(x->Numero());
    }
    // 4
    if (t.Situacao == "C") {
        // Returning here leaves the later fields as the TOrcamento constructor set them. No item
        // is read, so an item without quantity cannot make a cancelled order fail.
        o.SituacaoOrc = TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado;
        return orcamento;
    }
    o.SituacaoOrc = TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto; // 5
    // 6
    const std::string tabela = x->TabelaDePrecosChave();
    // The key is kept whole and also split into branch and code, so the three fields describe the
    // same price table. The payment plan below is handled alike.
    o.TabelaDePrecosOrc()->Chave = tabela;
    o.TabelaDePrecosOrc()->Filial = TTabelaDePrecosHelper::ExtraiFilialDaChave(tabela);
    o.TabelaDePrecosOrc()->Codigo = TTabelaDePrecosHelper::ExtraiCodigoDaChave(tabela);
    // 7
    o.PedidoEm = t.Inicio;
    // Counted from the start of the transaction, not from the load: a start of 45000.25 gives
    // 45002.25.
    o.DataValidade = MaisHoras(t.Inicio, cHorasValidade);
    // 8
    o.UsuarioOrc()->Chave = t.Usuario != nullptr ? t.Usuario->Chave : std::string();
    o.FilialAlocada = t.Filial;
    LeCliente(o);                       // 9
    LeEnderecos(o);                     // 10
    o.ValorTotalOrc = Curr(x->Total()); // 11
    // 12
    const std::string plano = x->PlanoChave();
    o.PlanoDePagamento()->Chave = plano;
    o.PlanoDePagamento()->Filial = TPlanoDePagamentoHelper::ExtraiFilialDaChave(plano);
    o.PlanoDePagamento()->Codigo = TPlanoDePagamentoHelper::ExtraiCodigoDaChave(plano);
    // 13
    o.FinanceiroDom()->Chave = "0";
    o.FinanceiroDom()->Codigo = 0;
    // 14
    o.DataPrimeiroVencimento = MaisHoras(t.Inicio, cHorasPrimeiroVencimento);
    o.NumeroParcelas = 0;
    o.ValorDemaisParcelas = Currency();
    o.TipoEntrega = TEnum::TipoEntregaFromStr(x->TipoEntrega()); // 15
    // 16
    o.UsuarioVendedor()->Chave.clear();
    o.UsuarioVendedor()->Nome = x->Vendedores();
    // 17
    o.SituacaoAprovacaoCredito = TEnumSituacaoAprovacaoCredito::TEnumAprovacaoCredito_Aprovado;
    o.AprovacaoOrcPeloCliente = TEnumAprovacaoOrcPeloCliente::TEnumAprovacaoOrcPeloCliente_Aprovado;
    // Has to be set before the item loop, because LeItem derives each item's status from it.
    o.ReservaOrc = StrParaBool(x->Reserva());
    o.ObservacaoOrc = x->OS()->Acessorios();
    // 18
    IXMLDocEmitidoItensType* itens = x->DocEmitidoItens();
    // The position passed on is one-based: the element at index 0 becomes item order 1.
    for (int i = 0, n = itens->Count(); i < n; ++i)
        LeItem(o, itens->Items(i), i + 1);
    return orcamento; // 19
}

// 9
void TOrcamentoLoadXMLDAO::LeCliente(TOrcamento& o) {
    TParceiro* participante = FTransacao->Participante;
    if (participante == nullptr)
        return;
    // With a branch code present, only the three key fields are copied and the order keeps its own
    // customer object. Otherwise the participant object itself is attached, since it has no
    // complete key to copy.
    if (!participante->FilCli.empty()) {
        o.ParceiroCliente()->Chave = participante->Chave;
        o.ParceiroCliente()->FilCli = participante->FilCli;
        o.ParceiroCliente()->CodCli = participante->CodCli;
    } else if (FTransacao->ParticipanteCompartilhado().get() == participante) {
        // When the participant is the object held by the shared handle, the handle is passed
        // instead of the raw pointer, so that ownership goes along with it.
        o.SetObjParceiroCliente(FTransacao->ParticipanteCompartilhado());
    } else {
        o.SetObjParceiroCliente(participante);
    }
}

// 10
void TOrcamentoLoadXMLDAO::LeEnderecos(TOrcamento& o) {
    IXMLDocEmitidoType* x = FXmlDocEmitido;
    TParceiro* participante = FTransacao->Participante;
    if (participante != nullptr && participante->EnderecoList().Count() > 0) {
        // The participant's own address, not the order's.
        TEndereco* primeiro = participante->EnderecoList()[0];
        // One object serves all three roles, so a change made through one address shows in the
        // others. The address fields of the document are not read in this case.
        o.SetObjEnderecoCobranca(primeiro);
        o.SetObjEnderecoFatura(primeiro);
        o.SetObjEnderecoEntrega(primeiro);
        return;
    }
    // Fills one address from the document's key, place of inclusion and id. Without a participant,
    // FilCli and CodCli stay as they were.
    auto preenche = [&](TEndereco* e, const std::string& pChave, const std::string& pLocalInclusao,
                        const std::string& pId) {
        e->Chave = pChave;
        if (participante != nullptr) {
            e->FilCli = participante->FilCli;
            e->CodCli = participante->CodCli;
        }
        e->CodFil = TEnderecoHelper::ExtraiCodfilDaChave(pChave);
        e->NumEnd = TEnderecoHelper::ExtraiNumendDaChave(pChave);
        auto chave = std::make_unique<TParceiroChaveCheckout>();
        // Copy counts from 1: the first three characters are the branch and the next three the ECF
        // number, so "001002" gives "001" and "002".
        chave->Filial = Copy(pLocalInclusao, 1, 3);
        chave->NumeroECF = Copy(pLocalInclusao, 4, 3);
        e->SetChaveAlternativaParceiro(std::move(chave));
        e->ChaveAlternativaEndereco = StrParaInt(pId);
    };
    preenche(o.EnderecoCobranca(), x->EnderecoDeCobrancaChave(), x->EnderecoDeCobrancaLocalInclusao(),
             x->EnderecoDeCobrancaId());
    preenche(o.EnderecoEntrega(), x->EnderecoDeEntregaChave(), x->EnderecoDeEntregaLocalInclusao(),
             x->EnderecoDeEntregaId());
    preenche(o.EnderecoFatura(), x->EnderecoDeFaturaChave(), x->EnderecoDeFaturaLocalInclusao(),
             x->EnderecoDeFaturaId());
}

// Builds the item apart and adds it to the order in the last step, so an item that raises never
// enters the list. The order's header fields must already be filled.
void TOrcamentoLoadXMLDAO::LeItem(TOrcamento& o, IXMLDocEmitidoItemType* x, int pPosicao) {
    // 1
    auto item = std::make_unique<TOrcamentoItem>(&o, true, true);
    TOrcamentoItem& i = *item;
    // 2, 3
    i.NumeroItem = StrParaInt(x->ItemFiscal());
    // The place in the document, independent of the fiscal item number above.
    i.OrdemItem = pPosicao;
    i.QtdItem = Curr(x->Quantidade());
    // 4
    i.SituacaoItemOrcamento = o.ReservaOrc ? TEnumSituacaoItemOrc::soReservado : TEnumSituacaoItemOrc::soEmAberto;
    // 5
    TProdutoServico* produto = i.ProdutoServico();
    // The product is identified by its key alone; its separate code fields are cleared.
    produto->Chave = x->ProdutoChave();
    produto->Filmat.clear();
    produto->Codmat.clear();
    produto->Codcor = 0;
    produto->Codtam = 0;
    // 6
    i.BaseIPI = Curr(x->BaseIPI());
    i.PercIPI = Curr(x->AliquotaIPI());
    i.VlrIPI = Curr(x->ValorIPI());
    // 7
    const std::string tipoEntrega = Trim(x->TipoEntrega());
    i.TipoEntrega = !tipoEntrega.empty() ? TEnum::TipoEntregaItemOrcFromStr(tipoEntrega)
                                         : TEnum::TipoEntregaItemOrcFromTipoEntrega(o.TipoEntrega);
    i.vTotalSemDesc = Curr(x->ValorTotal()); // 8
    // 9
    if (i.QtdItem == Currency())
        throw Exception("DAV/OS possui item sem quantidade.");
    // The zero test above protects this division and the one for vUnitario. A total of 100 for 4
    // units gives 25, the unit value before discount or surcharge.
    i.vEntregue = i.vTotalSemDesc.Valor() / i.QtdItem; // 10
    // 11
    const Currency desconto = Curr(x->Desconto());
    i.DescAcresc = desconto > Currency() ? -desconto : Curr(x->Acrescimo());
    // 12
    i.vTotal = i.vTotalSemDesc.Valor() + i.DescAcresc.Valor();
    i.vUnitario = i.vTotal.Valor() / i.QtdItem;
    // 13
    const Currency descontoRateado = Curr(x->DocDescontoRateado());
    i.VlrDescAcrescRateado = descontoRateado > Currency() ? -descontoRateado : Curr(x->DocAcrescimoRateado());
    // 14
    i.Promocao =
        !x->PromocaoChave().empty() ? TEnumPromocaoItemOrc::poPromocional : TEnumPromocaoItemOrc::poNaoPromocional;
    // 15
    i.FilialReserva = o.Filial;
    i.Usuario()->Chave = o.UsuarioOrc()->Chave;
    i.Estoque()->Chave = "0";
    i.Estoque()->Codigo = 0;
    i.Observacao = x->Observacao();
    // 16
    i.BaseICMS = Curr(x->BaseICMS());
    i.VlrICMS = Curr(x->ValorICMS());
    i.BaseST = Curr(x->BaseST());
    i.VlrST = Curr(x->ValorST());
    i.BaseSTCompra = Curr(x->BaseSTCompra());
    i.VlrSTCompra = Curr(x->ValorSTCompra());
    i.MVAVenda = Curr(x->MVA());
    i.PercICMS = Curr(x->AliquotaICMS());
    i.PercST = Curr(x->AliquotaICMS_UFDestino());
    i.RedBaseICMS = Curr(x->AliquotaReducao());
    i.RedBaseICMSST = Curr(x->AliquotaReducaoBaseST());
    i.BasePIS = Curr(x->BasePIS());
    i.BaseCOFINS = Curr(x->BaseCOFINS());
    i.VlrPIS = Curr(x->ValorPIS());
    i.VlrCOFINS = Curr(x->ValorCOFINS());
    i.VlrIRRF = Curr(x->ValorIRRF());
    i.VlrCSLL = Curr(x->ValorContribuicaoSocial());
    i.VlrComissao = Curr(x->ValorComissao());
    i.VlrDespesaOperacional = Curr(x->DespesaOperacional());
    i.VlrDespOperFixa = Curr(x->DespesaOperacionalFixa());
    i.VlrLucro = Curr(x->ValorLucro());
    i.PercLucro = Curr(x->PercentualLucro());
    i.CustoMarkup = Curr(x->ValorCustoMarkup());
    // The warranty flag belongs to the service order, so each item of the order gets the same
    // value.
    i.CobertoPelaGarantia = StrParaBool(FXmlDocEmitido->OS()->Garantia()); // 17
    o.Itens()->Add(std::move(item));                                       // 18
}

void TOrcamentoLoadXMLDAO::LeEquipamento(TOrcamento& o) {
    IXMLOSType* x = FXmlDocEmitido->OS();
    TEquipamento& e = *o.Equipamento();
    e.Chave.clear();
    e.Sequen.clear();
    e.Filial = FTransacao->Filial;
    // The equipment has an address object of its own, filled field by field from the delivery
    // address, so later changes to one do not reach the other.
    TEndereco* entrega = o.EnderecoEntrega();
    TEndereco& endereco = *e.Endereco();
    endereco.Chave = entrega->Chave;
    endereco.FilCli = entrega->FilCli;
    endereco.CodCli = entrega->CodCli;
    endereco.CodFil = entrega->CodFil;
    endereco.NumEnd = entrega->NumEnd;
    // The alternative key is held by a unique_ptr, so it is duplicated rather than shared. Without
    // one, the equipment's alternative address number is left alone too.
    if (const TParceiroChaveCheckout* chave = entrega->ChaveAlternativaParceiro()) {
        auto copia = std::make_unique<TParceiroChaveCheckout>();
        copia->Filial = chave->Filial;
        copia->NumeroECF = chave->NumeroECF;
        endereco.SetChaveAlternativaParceiro(std::move(copia));
        endereco.ChaveAlternativaEndereco = entrega->ChaveAlternativaEndereco;
    }
    e.DescricaoEquipamento = x->Modelo();
    e.DescricaoMarcaLivre = x->Marca();
    e.NumeroSerie = x->NumeroDeSerie();
}

void TOrcamentoLoadXMLDAO::LeTarefa(TOrcamento& o) {
    IXMLOSType* x = FXmlDocEmitido->OS();
    TTarefa& t = *o.Tarefa();
    t.Chave.clear();
    t.Sequen.clear();
    t.Filial = FTransacao->Filial;
    t.UsuarioRegistrador()->Chave = FTransacao->Usuario != nullptr ? FTransacao->Usuario->Chave : std::string();
    t.UsuarioResponsavel()->Chave = x->ResponsavelChave();
    // Mind the crossing: class 2 feeds the module and class 1 the type. Each key is stored as text
    // and also converted to the numeric code.
    t.Modulo()->Chave = x->Classe2Chave();
    t.Modulo()->Codigo = StrParaInt(x->Classe2Chave());
    t.Tipo()->Chave = x->Classe1Chave();
    t.Tipo()->Codigo = StrParaInt(x->Classe1Chave());
    t.DataFimProjetada = TextoParaDataHora(x->PrevisaoDeConclusao());
    t.Versao = "0";
    t.Situacao()->Chave = x->SituacaoChave();
    t.Situacao()->Codigo = StrParaInt(x->SituacaoChave());
    t.Titulo = "Ordem de Serviço";
    t.Solicitacao = x->Solicitacao();
    t.Documentacao = x->Solucao();
    t.Prioridade = StrParaInt(x->Prioridade());
}
