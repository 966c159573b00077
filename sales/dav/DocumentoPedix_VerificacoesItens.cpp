// The DAV's pre-save checks over the items (delivery types, prices, discounts, reserve branch, pharmacy, lots),
// the stock, freight, tax-definition and additional-service rules after them, and the closing rules: the plan's
// limits, the customer's credit, the medication duration, encomenda and the reprint request.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CalculoPlano.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/Recusa.h"
#include "sales/dav/SolicitacoesAutorizacao.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/foundation/KVUValidacaoEstoque.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using campos_linha::Numero;

using campos_linha::R2;
using campos_linha::R4;
using verificacoes_pedix::Recusa;

using R = TRegraAutorizacao;

// The text is trimmed before padding, so " 12 " at width 5 becomes three spaces and "12". A text
// already as long as the width is returned whole, not cut, so the result can be longer than the
// width.
std::string PreencheEsquerda(const std::string& pTexto, std::size_t pTamanho) {
    const std::string t = Trim(pTexto);
    return t.size() >= pTamanho ? t : std::string(pTamanho - t.size(), ' ') + t;
}

// Only digits, and 0, 15, 16 or 17 of them.
bool ImeiValido(const std::string& pCodigo) {
    // An empty code passes this loop and the length test after it. A required but missing IMEI is
    // therefore caught by the OBIMEI test in CheckServicosAdicionais, not here.
    for (char c : pCodigo)
        if (c < '0' || c > '9')
            return false;
    const std::size_t n = pCodigo.size();
    return n == 0 || n == 15 || n == 16 || n == 17;
}

const char* const kLinha = "\r\n";

} // namespace

// Turns a rule into an authorization request instead of a refusal: the rule's entry gives the
// type, the pieces fill its message, and everything goes to AdicionaErro together with
// AutorizacoesPedido. The checks carry on after it, so one run can raise several requests.
void TDocumentoPedix::Solicita(R pRegra, const std::vector<std::string>& pPecas, const TCelulaProduto& pCelula,
                               double pTaxa) {
    const TSolicitacaoAutorizacao& s = SolicitacaoAutorizacao(pRegra);
    // The grade cell goes along only for rules marked as concerning a product. For the others it
    // is replaced by a blank cell, so a caller may pass the current item's cell without knowing
    // which sort of rule it has.
    const TCelulaProduto celula = s.Produto ? pCelula : TCelulaProduto{};
    AdicionaErro(MensagemAutorizacao(pRegra, pPecas), celula.FILMAT, celula.CODMAT, celula.CODCOR, celula.CODTAM,
                 s.Tipo, AutorizacoesPedido, pTaxa);
}

// What the items pass keeps from row to row: the datasets, the header's delivery kind and date, the price table
// and the lists the closing rules report.
struct TDocumentoPedix::TConferenciaItens {
private:
    // TabelaUtilizada gives branch and code through two output arguments. Holding them in one
    // value lets the constructors fill both constant members from a single call.
    struct TTabela {
        std::string fil, cod;
    };
    static TTabela TabelaDe(TDocumentoPedix& pTela) {
        TTabela t;
        pTela.TabelaUtilizada(t.fil, t.cod);
        return t;
    }
    // Members are initialized in the order of their declaration, not of this list. The dataset
    // references must stay declared ahead of the marks and tipoPedido, because those are read
    // through cfg and cab. The day comes from the server, through the document's connection.
    TConferenciaItens(TDocumentoPedix& pTela, TTabela pTabela)
        : tela(pTela), dm(pTela.Dados()), cab(dm.qr_Pedido), itens(dm.qr_Item), cfg(dm.qr_CFG), sessao(Sessao()),
          impPrevEnt(Campo(cfg, "IMPPREVENT") == "T"), separaEntrega(Campo(cfg, "SEPARAR_ENTREGA") == "T"),
          tipoPedido(Trim(Campo(cab, "TIPENT"))), hoje(DateOf(ObtemDataHoraServidor(dm.Conexao()))),
          filPre(std::move(pTabela.fil)), codPre(std::move(pTabela.cod)) {}

public:
    explicit TConferenciaItens(TDocumentoPedix& pTela) : TConferenciaItens(pTela, TabelaDe(pTela)) {}

    // These are references to the live document and datasets, not copies. The helpers below read
    // whatever row itens stands on, so their answers change as the pass moves, while the constant
    // members further down stay fixed for the run.
    TDocumentoPedix& tela;
    TdmPedix& dm;
    TDataSet& cab;
    TDataSet& itens;
    TDataSet& cfg;
    const TSessao& sessao;
    // The configuration's and the header's marks, the server's day and the price table in use, for the whole run.
    const bool impPrevEnt, separaEntrega;
    const std::string tipoPedido;
    const TDateTime hoje;
    const std::string filPre, codPre;
    // Each text stays empty until an item adds a line to it, and the rules after the loop take an
    // empty text to mean that nothing was found.
    std::string semImposto, aliquotaZero, linhasLote;
    // The first set holds the key of every individual lot met, the second only the keys already
    // reported as repeated. AnotaLoteItem needs both to report a lot a single time.
    std::set<std::string> lotesVistos, lotesRelatados;
    // Starts true and can only turn false, at the first item that is neither teClienteLeva nor
    // teRetiraDeposito. A DAV whose items are all cancelled keeps it true.
    bool freteIsento = true;

    // Queues the rule's request for the current item's grade cell.
    void Solicita(R regra, const std::vector<std::string>& pecas, double taxa = 0) const {
        tela.Solicita(regra, pecas,
                      {Campo(itens, "FILMAT"), Campo(itens, "CODMAT"), Campo(itens, "CODCOR"), Campo(itens, "CODTAM")},
                      taxa);
    }
    void PaginaItens() const { tela.Tela().MostraPagina(TPaginaPedix::Itens); }
    // The items page is brought up before its grid takes the focus, and the message comes last, so
    // the user is already at the item when reading it.
    void RecusaNaGrade(const std::string& texto) const {
        PaginaItens();
        tela.Tela().Foca(TCampoPedix::GradeItens);
        Recusa(texto);
    }
    // Gives null while no list of kinds is loaded. Callers rely on that: Descricao then gives an
    // empty text and Ativo gives false, so without a list no kind counts as active.
    const TTipoEntrega* Tipo(const std::string& t) const {
        return tela.TiposEntrega ? tela.TiposEntrega->Localiza(t) : nullptr;
    }
    std::string Descricao(const char* t) const {
        const TTipoEntrega* e = Tipo(t);
        return e ? e->Descricao : std::string();
    }
    bool Ativo(const std::string& t) const {
        const TTipoEntrega* e = Tipo(t);
        return e && e->Ativo;
    }
    std::string Referencia() const { return Trim(Campo(itens, "REFPRO")) + "    (" + Campo(itens, "DESCRI") + " )"; }
    // Two cases count as the consumer: a header with no customer code, and the customer whose
    // branch and code are both those of VC_FILCLI and VC_CODCLI in the configuration.
    bool ClienteConsumidor() const {
        return Campo(cab, "CODCLI").empty() ||
               (Campo(cab, "FILCLI") == Campo(cfg, "VC_FILCLI") && Campo(cab, "CODCLI") == Campo(cfg, "VC_CODCLI"));
    }
};

// Walks the items once, then applies the rules that need the whole set. The item steps leave their
// findings in the local record and in ProdutosDuracao; the lot, freight and tax rules read the
// record, and CheckPedidoFechamento reads ProdutosDuracao. Moving one of those rules ahead of the
// loop would make it test empty findings.
void TDocumentoPedix::CheckPedidoItens() {
    TConferenciaItens c(*this);
    ProdutosDuracao.clear();
    {
        // The guard lives only in this inner block, so it ends before the closing rules start, and
        // also when an item's check leaves by an exception.
        TControlesDesligados desligados(c.itens);
        for (c.itens.First(); !c.itens.Eof(); c.itens.Next())
            ConfereItem(c);
    }
    ConfereLotesEEstoque(c);
    ConfereFreteIsento(c);
    ConfereDefinicaoImpostos(c);
    CheckServicosAdicionais();
    CheckPedidoFechamento();
}

// Steps 1. to 27. over the current item; a cancelled item is passed over.
void TDocumentoPedix::ConfereItem(TConferenciaItens& c) {
    TDataSet& itens = c.itens;
    // 1. and 2.
    const bool acordo = Numero(itens, "PERDXC") > 0 || Numero(itens, "FIXDXC") > 0 || Numero(itens, "VLRDXC") > 0;
    // A cancelled item leaves here, before anything is noted. It therefore has no say in the
    // freight exemption, the tax lists, the repeated lots or the medication query.
    if (Campo(itens, "FLGEST") == "C")
        return;
    // This has to be the first step, because it may write the header's kind into the item. The
    // later steps receive the kind as it stands after that.
    const std::string tipEnt = ConfereTipoEntregaItem(c);
    if (c.impPrevEnt)
        ConferePrevisaoEntregaItem(c, tipEnt);
    ConfereEntregaKitECliente(c, tipEnt);
    // Leaves qr_Promocao open on this item's promotion, which ConferePrecoEDescontoItem reads two
    // steps later. Swapping them would judge the price against the promotion of the item before.
    ConferePromocaoItem(c, tipEnt);
    AnotaFreteEImpostosItem(c, tipEnt);
    ConferePrecoEDescontoItem(c, acordo);
    ConfereReservaEPrevisaoItem(c, tipEnt);
    ConfereTotalEFarmaciaItem(c);
    ConfereEncomendaEPontaItem(c, tipEnt);
    AnotaLoteItem(c);
    // Repeated cells are kept. Each entry later becomes four numbered parameters of the duration
    // query, where a repeated entry in the IN list changes nothing.
    ProdutosDuracao.push_back(
        {Campo(itens, "FILMAT"), Campo(itens, "CODMAT"), Campo(itens, "CODCOR"), Campo(itens, "CODTAM")});
}

// 3. to 5. The item's delivery kind, the header's written into an item without one; gives the item's kind.
std::string TDocumentoPedix::ConfereTipoEntregaItem(TConferenciaItens& c) {
    TDataSet& cab = c.cab;
    TDataSet& itens = c.itens;
    const std::string mensagemTipo =
        "Informe o tipo de entrega para o item de referência: " + Trim(Campo(itens, "REFPRO")) + kLinha +
        "Ou informe o tipo de entrega do orçamento.";
    // With the delivery kind visible, the header and the item must each hold an active kind of
    // their own. An item without one is normally refused here, so the filling further down mostly
    // serves documents where the kind is not visible.
    if (TipoEntregaVisivel) {
        if (!c.Ativo(Campo(cab, "TIPENT"))) {
            c.PaginaItens();
            Recusa("Informe o tipo de entrega do orçamento.");
        }
        if (!c.Ativo(Campo(itens, "TIPENT")))
            c.RecusaNaGrade(mensagemTipo);
    }
    if (c.tipoPedido.empty() && Trim(Campo(itens, "TIPENT")).empty())
        c.RecusaNaGrade(mensagemTipo);
    // The reservation branch is written with the kind because it is derived from it: step 17
    // compares FILRES with Obtem_FilRes of the item's kind, and a kind filled in alone could raise
    // a request the user did nothing to cause.
    if (Trim(Campo(itens, "TIPENT")).empty()) {
        EnsureEditing(itens);
        itens.FieldByName("TIPENT").SetAsString(Campo(cab, "TIPENT"));
        itens.FieldByName("FILRES").SetAsString(Obtem_FilRes(Campo(cab, "TIPENT")));
        itens.Post();
    }
    // Read again from the dataset, so the caller gets the kind just posted and not the empty one
    // the item came with.
    return Campo(itens, "TIPENT");
}

// 6. The delivery forecast and period a kind asks for, noted in the item's observation.
void TDocumentoPedix::ConferePrevisaoEntregaItem(TConferenciaItens& c, const std::string& tipEnt) {
    TDataSet& itens = c.itens;
    // Only these three kinds make the forecast and the period compulsory. For the other kinds both
    // may be empty, but if they are filled they are still noted in the observation below.
    if (tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega) ||
        tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
        tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) {
        if (itens.FieldByName("ENTREG").IsNull())
            c.RecusaNaGrade("Para " + c.Descricao(tipEnt.c_str()) + " é obrigatório informar a previsão de entrega.");
        if (Campo(itens, "PERENT").empty())
            c.RecusaNaGrade("Para " + c.Descricao(tipEnt.c_str()) + " é obrigatório informar o período de entrega.");
    }
    std::string observacao = Campo(itens, "OBSERV_ITEM");
    // Puts a space before the note only when there is text already, so an empty observation does
    // not begin with a blank.
    const auto anexa = [&observacao](const std::string& nota) { observacao += (observacao.empty() ? "" : " ") + nota; };
    // The search for the label keeps a repeated save from adding the same note again. The labels
    // searched here and for the period must stay equal to the words the notes are written with, or
    // each save would lengthen the observation.
    if (!itens.FieldByName("ENTREG").IsNull() && observacao.find("Previsão de entrega") == std::string::npos)
        anexa("Previsão de entrega: " + FormatDateTime("dd/mm/yyyy", itens.FieldByName("ENTREG").AsDateTime()) + ".");
    if (!Campo(itens, "PERENT").empty() && observacao.find("Período") == std::string::npos)
        anexa("Período: " + Tela().DescricaoPeriodoEntrega(Campo(itens, "PERENT")) + ".");
    // The row is edited and posted only when the text has changed, which spares unchanged items a
    // needless write.
    if (observacao != Campo(itens, "OBSERV_ITEM")) {
        EnsureEditing(itens);
        itens.FieldByName("OBSERV_ITEM").SetAsString(observacao);
        itens.Post();
    }
}

// 7. and 8. The kinds a kit may take, and the kinds that need a customer.
void TDocumentoPedix::ConfereEntregaKitECliente(TConferenciaItens& c, const std::string& tipEnt) {
    // The restriction needs both a kit header and separate delivery switched on in the
    // configuration. The message names kinds 0 and 6 through the loaded list, so their
    // descriptions follow the registered ones.
    if ((tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teDepositoEntrega) ||
         tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega) ||
         tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) ||
         tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
         tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) &&
        Campo(c.itens, "HEADER_KIT") == "T" && c.separaEntrega)
        c.RecusaNaGrade(std::string("Para kits são permitidos apenas os seguintes tipos de entrega: ") + kLinha + "- " +
                        c.Descricao("0") + kLinha + "- " + c.Descricao("6"));
    // A kind that is empty or not a number becomes -1, which matches none of the numbers tested
    // next, so such an item is not held back for want of a customer.
    const int numeroTipo = StrToIntDef(Trim(tipEnt), -1);
    if (c.ClienteConsumidor() && (numeroTipo == 1 || numeroTipo == 2 || numeroTipo == 5 || numeroTipo == 7)) {
        std::string texto = "Para os seguintes tipos de entrega é necessário informar o cliente: ";
        const bool televendas = Televendas;
        for (const char* t :
             televendas ? std::vector<const char*>{"2", "7"} : std::vector<const char*>{"1", "2", "5", "7"})
            texto += kLinha + std::string("- ") + c.Descricao(t);
        c.RecusaNaGrade(texto);
    }
}

// 9. to 11. The supplier number, the item's promotion (opened for the price steps) and the tele-sales kind.
void TDocumentoPedix::ConferePromocaoItem(TConferenciaItens& c, const std::string& tipEnt) {
    TDataSet& cab = c.cab;
    TDataSet& itens = c.itens;
    if (c.sessao.VLDESTEXT && Campo(itens, "NUMFOR").empty())
        Recusa(itens.FieldByName("NUMFOR").DisplayLabel() +
               " não informado para o item de referência: " + Campo(itens, "REFPRO"));
    TDbDataSet& promocao = c.dm.qr_Promocao;
    // Closed, loaded with new arguments and opened again for each item, since the cell, the lot
    // and the quantity all take part in finding the promotion. It is left open on purpose for the
    // price steps.
    promocao.Close();
    Precos.CarregaQueryPromocao(Campo(itens, "FILMAT"), Campo(itens, "CODMAT"), Campo(itens, "CODCOR"),
                                Campo(itens, "CODTAM"), c.filPre, c.codPre, Campo(cab, "FILPGT"), Campo(cab, "CODPGT"),
                                Campo(itens, "FILLOT"), Campo(itens, "SEQLOT"), promocao, Campo(cab, "CODFIL"),
                                Numero(itens, "QTDITE"));
    promocao.Open();
    if (Televendas && Trim(tipEnt).empty()) {
        c.PaginaItens();
        Recusa("Informe o tipo de entrega para o item " + c.Referencia());
    }
}

// 12. and 13. Whether the freight stays exempt, and the products without a tax definition or at rate zero.
void TDocumentoPedix::AnotaFreteEImpostosItem(TConferenciaItens& c, const std::string& tipEnt) {
    TDataSet& itens = c.itens;
    if (tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
        tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito))
        c.freteIsento = false;
    // The line break stands in front of each product, so the lists can be joined straight after
    // the heading of the message, without a separator of their own.
    const std::string linhaProduto = kLinha + Campo(itens, "DESMAT") + " - " + Campo(itens, "REFPRO");
    if (Campo(itens, "SUBTRI").empty())
        c.semImposto += linhaProduto;
    TDbDataSet& iuf = c.dm.qr_IUF;
    iuf.Close();
    const std::string filial = Campo(itens, "CODFIL");
    // An item without a branch of its own is looked up under the document's branch.
    iuf.ParamByName("CODFIL").SetAsString(filial.empty() ? FilialPedido : filial);
    iuf.ParamByName("FILMAT").SetAsString(Campo(itens, "FILMAT"));
    iuf.ParamByName("CODMAT").SetAsString(Campo(itens, "CODMAT"));
    iuf.Open();
    // A product is listed only when a row is found, its SUBTRI is "0" and its rate is zero. A
    // product with no row here is not reported as zero-rated; an item with an empty SUBTRI already
    // went to the other list.
    if (!iuf.Eof() && Trim(Campo(iuf, "SUBTRI")) == "0" && iuf.FieldByName("RESICM").AsInteger() == 0)
        c.aliquotaZero += linhaProduto;
    iuf.Close();
}

// 14. to 16. The price the plan does not accept (against the item's promotion), value and quantity above zero, the
// item's discount.
void TDocumentoPedix::ConferePrecoEDescontoItem(TConferenciaItens& c, bool acordo) {
    TDataSet& cab = c.cab;
    TDataSet& itens = c.itens;
    TDataSet& promocao = c.dm.qr_Promocao;
    // 14.
    EscreveLogPedido("CheckPedido", "8");
    const double vlrIte = Numero(itens, "VLRITE"), vlrEnt = Numero(itens, "VLRENT");
    // Three things are needed before the price is questioned: a plan with PLA_PREINF "F", a VLRENT
    // that differs from VLRITE, and no agreement in PERDXC, FIXDXC or VLRDXC.
    if (Campo(cab, "PLA_PREINF") == "F" && R4(vlrIte) != R4(vlrEnt) && !acordo) {
        // Unless PROMOC is "N", the promotional price is the ceiling for VLRENT. With "N" the
        // ceiling is VLRITE plus VLRABA: for VLRITE 100 and VLRABA 5, a VLRENT of 105 leaves 0 and
        // passes, while 106 leaves 1 and raises the request.
        const bool acima = Campo(promocao, "PROMOC") != "N" ? R4(vlrEnt) > R4(Numero(promocao, "PRECOP"))
                                                            : R2(vlrEnt - vlrIte - Numero(itens, "VLRABA")) > 0;
        if (acima)
            c.Solicita(R::PrecoNaoAceitoPlano,
                       {Campo(itens, "REFPRO"), Campo(itens, "VLRENT"), Campo(itens, "VLRITE")});
    }
    // 15.
    if (R4(vlrIte) <= 0) {
        c.PaginaItens();
        Recusa("Valor deve ser maior que zero para o item " + c.Referencia());
    }
    if (R4(Numero(itens, "QTDITE")) <= 0) {
        c.PaginaItens();
        Recusa("Quantidade deve ser maior que zero para o item " + c.Referencia());
    }
    // 16.
    const double taxa = Numero(itens, "TAXDES");
    // A negative TAXDES is a discount. Zero or a surcharge has no limit to meet, so the step ends
    // here.
    if (R4(taxa) >= 0)
        return;
    const std::string taxaTexto = Format("%10.4f", taxa);
    // With PROMOC "E" any discount asks for authorization, however small, and the product's limits
    // below are not consulted, so the item raises one discount request and not two.
    if (Campo(itens, "PROMOC") == "E") {
        c.Solicita(R::DescontoEmPromocao, {Campo(itens, "REFPRO"), taxaTexto}, R4(taxa));
        return;
    }
    const double desconto = R2(-taxa);
    const double perdxc = Numero(itens, "PERDXC");
    // The customer's agreement (a negative rate) widens the limit.
    const double maximo = R2(Numero(itens, "LOT_PERABA") + Numero(itens, "DESMAX") + (perdxc < 0 ? -perdxc : 0));
    const double ideal = CalculaPercentual(R4(Numero(cab, "PLA_INDDES")), R4(Numero(itens, "DESIDE")));
    // With LOT_PERABA 2, DESMAX 5 and PERDXC -3 the limit is 10. A TAXDES of -12 exceeds it and
    // raises the maximum request; -8 stays under it but, with an ideal of 6, raises the other one.
    // The two exclude each other, a discount of exactly 10 raises neither, and an ideal of zero
    // switches the second test off.
    if (desconto > maximo)
        c.Solicita(R::DescontoMaximoProduto, {taxaTexto, Campo(itens, "REFPRO")}, R4(taxa));
    else if (desconto < maximo && ideal > 0 && ideal < desconto)
        c.Solicita(R::DescontoAcimaIdeal, {taxaTexto, Campo(itens, "REFPRO"), Format("%10.4f", ideal)}, R4(taxa));
}

// 17. and 18. The reservation branch without the right to choose it, and the forecast outside the kind's term.
void TDocumentoPedix::ConfereReservaEPrevisaoItem(TConferenciaItens& c, const std::string& tipEnt) {
    TDataSet& cab = c.cab;
    TDataSet& itens = c.itens;
    // A user with the permission may keep any branch. For the others the item's branch must be the
    // one Obtem_FilRes gives for its kind, which is also the one written when the kind is filled
    // in automatically.
    if (!c.sessao.Permitido(Permissao::SelecionarFilialReserva) && Campo(itens, "FILRES") != Obtem_FilRes(tipEnt))
        c.Solicita(R::FilialReservaSemPermissao,
                   {Campo(itens, "FILRES"), Campo(itens, "REFPRO"), Campo(itens, "DESMAT")});
    // TipoComPrazo is consulted only after ChecaPrevisao has run for this item's kind. Keep that
    // order, even though the date itself goes unused when the step returns early.
    const TDateTime previsao = DateOf(ChecaPrevisao(tipEnt, c.hoje));
    if (!TipoComPrazo)
        return;
    // An empty forecast counts as out of term, just like a different day. Both sides are cut to
    // the day, so a time of day in ENTREG cannot cause a mismatch.
    const auto confere = [&](TDateTime esperada) {
        const bool vazia = itens.FieldByName("ENTREG").IsNull();
        if (vazia || DateOf(itens.FieldByName("ENTREG").AsDateTime()).Val != esperada.Val)
            c.Solicita(R::PrevisaoForaPrazo, {Campo(itens, "ORDITE"), DateToStr(esperada)});
    };
    // A new DAV counts the term from the server's day. A saved one counts it from its issue day,
    // and only while that day has not passed: reopened later, its forecast is left alone, since
    // the expected date would no longer be a fair measure.
    if (NovoPedido) {
        confere(previsao);
    } else if (!cab.FieldByName("PED_EM").IsNull()) {
        const TDateTime emissao = DateOf(cab.FieldByName("PED_EM").AsDateTime());
        if (c.hoje.Val <= emissao.Val)
            confere(DateOf(ChecaPrevisao(tipEnt, emissao)));
    }
}

// 19. to 22. The item's total, its reservation branch, and the prescription of a controlled product.
void TDocumentoPedix::ConfereTotalEFarmaciaItem(TConferenciaItens& c) {
    TDataSet& itens = c.itens;
    // 19. and 20.
    EscreveLogPedido("CheckPedido", "9");
    const double qtd = Numero(itens, "QTDITE"), vlrIte = Numero(itens, "VLRITE");
    // For an exempt entity the ISEICM amount comes off the total: 3 units at 10.00 with 5.40
    // exempted must show 24.60 in VLRCUS, against 30.00 for anyone else. Both sides pass through
    // R2, which is what lets them be compared exactly.
    const double esperado = EntidadeIsenta ? R2(qtd * vlrIte - Numero(itens, "ISEICM")) : R2(vlrIte * qtd);
    if (R2(Numero(itens, "VLRCUS")) != esperado) {
        c.PaginaItens();
        Recusa("O valor total do item não confere para o produto " + c.Referencia());
    }
    if (Campo(itens, "FILRES").empty()) {
        c.PaginaItens();
        Recusa("Filial de reserva tem de ser informada para a referência " + c.Referencia());
    }
    // 21. and 22.
    const bool controlado = Campo(itens, "CONTRO") == "T";
    if (c.sessao.TIPFAR && controlado) {
        // Refuses at the first empty field of the group. Doctor and prescription are each
        // identified by a pair of fields, so one filled half is not enough.
        const auto exige = [&](std::initializer_list<const char*> campos, const char* texto) {
            for (const char* campo : campos)
                if (Trim(Campo(itens, campo)).empty()) {
                    c.PaginaItens();
                    Recusa(texto + c.Referencia());
                }
        };
        exige({"FILDOU", "SEQDOU"}, "Informe o médico para o produto ");
        exige({"FILRCT", "SEQRCT"}, "Informe o número da receita para o produto ");
        exige({"QTDPRE"}, "Informe a quantidade prescrita para o produto ");
    }
    // Stands outside the TIPFAR test, so a controlled product needs an identified customer
    // whatever that setting says.
    if (controlado && c.ClienteConsumidor()) {
        Tela().MostraPagina(TPaginaPedix::Dados);
        Recusa("É necessário informar o cliente para produtos controlados.");
    }
}

// 23. to 25. The multiple code, the product not sold to order, the lot at the end of its stock.
void TDocumentoPedix::ConfereEncomendaEPontaItem(TConferenciaItens& c, const std::string& tipEnt) {
    TDataSet& itens = c.itens;
    // Filled with zero before the end-of-stock test below, which passes CODMUL on to look up the
    // lot's balance.
    if (itens.FieldByName("CODMUL").IsNull()) {
        EnsureEditing(itens);
        itens.FieldByName("CODMUL").SetAsInteger(0);
        itens.Post();
    }
    if (Campo(itens, "RGC_FLGENC") == "F" && tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
        !c.sessao.Permitido(Permissao::ProdutoNaoEncomenda))
        c.Solicita(R::ProdutoNaoEncomenda, {Campo(itens, "ORDITE")});
    if (Campo(itens, "FLGPON") == "T" && !c.sessao.Permitido(Permissao::LotePontaEstoque)) {
        const double saldo = ObtemSaldoLote(c.dm.Conexao(), Campo(itens, "FILRES"), Campo(itens, "FILLOT"),
                                            Campo(itens, "SEQLOT"), itens.FieldByName("CODMUL").AsInteger());
        // The request is raised only when the sale would leave part of the lot behind. With a
        // balance of 8, selling 5 asks for authorization and selling 8 does not.
        if (R4(saldo) > R4(Numero(itens, "QTDITE")))
            c.Solicita(R::PontaEstoque, {Campo(itens, "ORDITE")});
    }
}

// 26. and 27. An individual lot typed twice, reported once.
void TDocumentoPedix::AnotaLoteItem(TConferenciaItens& c) {
    TDataSet& itens = c.itens;
    // Only lots marked as individual in both fields are compared. Ordinary lots may appear in as
    // many items as the user likes.
    if (Campo(itens, "USALOT") != "T" || Campo(itens, "PRO_LOTONL") != "T")
        return;
    // Fixed widths keep neighbouring codes from running together: without them CODMAT "1" with
    // CODCOR "23" would give the same key as "12" with "3", and two different products would look
    // like one repeated lot.
    const std::string chave =
        PreencheEsquerda(Campo(itens, "FILMAT"), 3) + PreencheEsquerda(Campo(itens, "CODMAT"), 5) +
        PreencheEsquerda(Campo(itens, "CODCOR"), 5) + PreencheEsquerda(Campo(itens, "CODTAM"), 5) +
        PreencheEsquerda(Campo(itens, "NUMLOT"), 40) + ";";
    // An insert reports false when the key is already there. The first item with a lot only enters
    // lotesVistos, the second also enters lotesRelatados and writes the line, and a third fails
    // the second insert, so three equal items give one line. The second insert must stay behind
    // the && to run only for repeats.
    if (!c.lotesVistos.insert(chave).second && c.lotesRelatados.insert(chave).second)
        c.linhasLote += Trim(Campo(itens, "REFPRO")) + " - " + Campo(itens, "DESCRI") + " Lote: (" +
                        Campo(itens, "NUMLOT") + ")" + kLinha;
}

// Duplicated lots and stock.
void TDocumentoPedix::ConfereLotesEEstoque(TConferenciaItens& c) {
    if (!Trim(c.linhasLote).empty())
        Recusa("Produtos com \"Lote Individualizado (DNA)\" não pode ser duplicado." + std::string(kLinha) +
               c.linhasLote);
    TValidacaoEstoqueRetorno estoque;
    // The outcome of this first call is not examined here; it receives the request list to work
    // with. The components are checked along with the items only when ImprimeTinta is set.
    ValidaEstoqueItens(AutorizacoesPedido, ImprimeTinta ? veItens + veComponentes : veItens, estoque);
    // With SEMESTLOTE 1 the lots are not checked at all. With 3 a failed check refuses the
    // document, and with other values the call is made but nothing is refused here.
    if (c.sessao.SEMESTLOTE != 1) {
        ValidaEstoqueItens(AutorizacoesPedido, veLotes, estoque);
        if (c.sessao.SEMESTLOTE == 3 && !estoque.Valido)
            Recusa(estoque.Mensagem);
    }
}

// Freight on a DAV whose items all leave with the customer.
void TDocumentoPedix::ConfereFreteIsento(TConferenciaItens& c) {
    // The header's kind and every item that is not cancelled must be free of freight before a
    // charge is refused. A single item of another kind clears freteIsento and the freight stands.
    if ((c.tipoPedido == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) ||
         c.tipoPedido == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito)) &&
        R4(Numero(c.cab, "VLRFRE")) != 0 && c.freteIsento) {
        Tela().Foca(TCampoPedix::Frete);
        Recusa("O frete não é cobrado neste tipo de entrega.");
    }
}

// Tax definitions.
void TDocumentoPedix::ConfereDefinicaoImpostos(TConferenciaItens& c) {
    const std::string atencao = std::string(28, ' ') + "ATENÇÃO:" + std::string(13, ' ') + kLinha;
    // Missing definitions are reported ahead of zero rates, each list with all its products in one
    // message, so the user can correct them together.
    if (!c.semImposto.empty())
        Recusa(atencao + "Não há definição de impostos para o(s) produto(s):" + c.semImposto + kLinha + kLinha +
               "Este pedido não poderá ser resgatado pelo Checkout.");
    if (!c.aliquotaZero.empty())
        Recusa(atencao + "Os produtos: " + c.aliquotaZero + kLinha + "são tributados porém possuem alíquota 0 (ZERO) " +
               kLinha + "Este pedido não poderá ser resgatado pelo Checkout.");
}

void TDocumentoPedix::CheckServicosAdicionais() {
    TdmPedix& dm = Dados();
    TDataSet& servicos = dm.qr_SrvAdicionais;
    // Without an open dataset there are no services to judge, and the document passes.
    if (!servicos.Active())
        return;
    // A positive CLI_FLGTIP makes the customer a "J" and anything else an "F", which is then
    // matched against the service's FLGPES.
    const int tipoCliente = dm.qr_Pedido.FieldByName("CLI_FLGTIP").AsInteger();
    std::string naoPermitidos, semSerie, imeiInvalido, semImei;
    {
        TControlesDesligados desligados(servicos);
        for (servicos.First(); !servicos.Eof(); servicos.Next()) {
            const std::string base = std::string(kLinha) + "- " + Campo(servicos, "VALIDADE");
            const std::string item = ", ref. item " + Campo(servicos, "NUMITE");
            // FLGPES "A" accepts both sorts of customer. The person test applies only to services
            // with FLGEST "A", whereas the serial number and IMEI tests further down apply to
            // every row.
            const std::string pessoa = Campo(servicos, "FLGPES");
            if (Campo(servicos, "FLGEST") == "A" && pessoa != "A" &&
                pessoa != (tipoCliente > 0 ? std::string("J") : std::string("F")))
                naoPermitidos += base + " no valor de " +
                                 CurrToStrF(servicos.FieldByName("VALSAD").AsFloat(), TFloatFormat::ffCurrency, 2) +
                                 item + ", somente para " + Campo(servicos, "DOM_FLGPES");
            if (Trim(Campo(servicos, "NUMSER")).empty())
                semSerie += base + item;
            const std::string imei = Campo(servicos, "CDIMEI");
            if (!ImeiValido(imei))
                imeiInvalido += base + item + ". " + "Informado: " + imei;
            // Complements the format test above, which lets an empty code through: here the
            // emptiness itself is the problem, but only for services that demand the code.
            if (Campo(servicos, "OBIMEI") == "T" && Trim(imei).empty())
                semImei += base + item;
        }
        servicos.First();
    }
    // The four lists are joined into one text, so the user sees every problem of every service in
    // a single message. Empty lists leave no heading behind.
    std::string texto;
    const std::string fim = std::string(kLinha) + kLinha;
    if (!naoPermitidos.empty())
        texto += "Os serviços adicionais abaixo não são permitidos para este cliente:" + naoPermitidos + fim;
    if (!semSerie.empty())
        texto += "Os serviços adicionais abaixo estão sem Número de Série:" + semSerie + fim;
    if (!imeiInvalido.empty())
        texto += "Os serviços adicionais abaixo estão com Código IMEI inválido (informar apenas números com 15, 16 "
                 "ou 17 posições):" +
                 imeiInvalido + fim;
    if (!semImei.empty())
        texto += "Os serviços adicionais abaixo devem ter o Código IMEI informado:" + semImei;
    if (!texto.empty())
        Recusa(texto);
}

// Builds only placeholders, never values; the caller binds them by the same index. Two products
// give, on Oracle, two SELECT ... FROM DUAL joined by UNION ALL, and elsewhere VALUES with two
// groups in parentheses, the second using :FILMAT1, :CODMAT1, :CODCOR1 and :CODTAM1.
std::string TDocumentoPedix::SqlProdutosDuracao(int pProdutos, bool pOracle) {
    std::string lista;
    for (int i = 0; i < pProdutos; ++i) {
        const std::string n = std::to_string(i);
        const std::string linha = ":FILMAT" + n + ", :CODMAT" + n + ", :CODCOR" + n + ", :CODTAM" + n;
        if (pOracle)
            lista += (i ? " UNION ALL " : "") + std::string("SELECT ") + linha + " FROM DUAL";
        else
            lista += (i ? ", " : "") + std::string("(") + linha + ")";
    }
    // An empty IN list is not valid SQL, so with no products, as when every item is cancelled, the
    // condition becomes one that is never true and the query returns no rows.
    if (pProdutos == 0)
        return "AND 1 = 0";
    return "AND (DUR.FILMAT, DUR.CODMAT, DUR.CODCOR, DUR.CODTAM) IN (" + (pOracle ? lista : "VALUES " + lista) + ")";
}

void TDocumentoPedix::CheckPedidoFechamento() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cfg = dm.qr_CFG;
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    TStringList& lista = AutorizacoesPedido;
    const TDateTime hoje = Date();

    // Plan limits.
    const double total = R4(Numero(cab, "VLRTOT"));
    // Both ends belong to the plan: a total equal to the minimum or to the maximum raises no
    // request.
    if (total < R4(Numero(cab, "PLA_VLRMIN")) || total > R4(Numero(cab, "PLA_VLRMAX")))
        Solicita(R::ValorForaPlano, {TipoEscolhido == "S" ? "da O.S." : "do orçamento", Campo(cab, "PLA_VLRMIN"),
                                     Campo(cab, "PLA_VLRMAX")});
    // A null date leaves that end of the plan's validity open, so a plan with neither date does
    // not expire.
    const TField& datMin = cab.FieldByName("PLA_DATMIN");
    const TField& datMax = cab.FieldByName("PLA_DATMAX");
    if ((!datMin.IsNull() && hoje.Val < datMin.AsDateTime().Val) ||
        (!datMax.IsNull() && hoje.Val > datMax.AsDateTime().Val))
        Solicita(R::PlanoExpirado, {Campo(cab, "PLA_DATMIN"), Campo(cab, "PLA_DATMAX")});
    const TDateTime primeira = DateOf(cab.FieldByName("DATPRI").AsDateTime());
    // Dates are fractional numbers counted in days, so the difference of two whole days is rounded
    // to shed any floating-point residue. A first instalment thirty days ahead gives 30, and one
    // already past gives a negative count, which falls below a minimum of zero.
    const int dias = static_cast<int>(std::lround(primeira.Val - DateOf(hoje).Val));
    const double prazo = PrazoMedio();
    // Under the default rounding mode a half goes to the even neighbour: an average of 30.5
    // becomes 30 and passes a maximum of 30, while 31.5 becomes 32. The request still shows the
    // unrounded average, to one decimal.
    const double prazoInteiro = std::nearbyint(prazo);
    const bool primeiraFora =
        dias < cab.FieldByName("PLA_PRAMIN").AsInteger() || dias > cab.FieldByName("PLA_PRAMAX").AsInteger();
    const bool prazoFora = prazoInteiro > Numero(cab, "PLA_PZOMAX") || prazoInteiro < Numero(cab, "PLA_PZOMIN");
    // The due dates the plan itself gives are never refused by the plan's own limits.
    const bool ideal = (primeiraFora || prazoFora) && DivisaoIdealDoPlano();
    // DivisaoIdealDoPlano is asked only when one of the two limits has failed, and its yes waives
    // both. Otherwise each failed limit raises its own request, so one document can raise the two.
    if (primeiraFora && !ideal)
        Solicita(R::PrimeiraParcelaForaPlano, {Campo(cab, "DATPRI")});
    if (prazoFora && !ideal)
        Solicita(R::PrazoMedioForaPlano,
                 {FormatFloat("0.0", prazo), Campo(cab, "PLA_PZOMIN"), Campo(cab, "PLA_PZOMAX")});

    // The amount the DAV adds to the customer's debt.
    TSomaParcelas somas;
    SomaParcelas(somas);
    const std::string filPgt = Campo(cab, "FILPGT"), codPgt = Campo(cab, "CODPGT");
    // The order of the questions matters when the first instalment falls today: the call with true
    // is tried first and keeps the whole sum, then the call with false brings the amount to zero,
    // and only then is the sum without the first instalment used. With a later first date only the
    // call with false is made, and otherwise the whole sum counts.
    double valor;
    if (primeira.Val == DateOf(hoje).Val)
        valor = checaPagamento(filPgt, codPgt, true)    ? somas.ValorParcelas
                : checaPagamento(filPgt, codPgt, false) ? 0
                                                        : somas.ValorSemPrimeira;
    else
        valor = checaPagamento(filPgt, codPgt, false) ? 0 : somas.ValorParcelas;

    EscreveLogPedido("CheckPedido", "10");
    const std::string filCli = Campo(cab, "FILCLI"), codCli = Campo(cab, "CODCLI");
    const bool consumidor = filCli == Campo(cfg, "VC_FILCLI") && codCli == Campo(cfg, "VC_CODCLI");
    // The credit check is left out for a document without a customer code, for an amount of zero
    // and for a card plan.
    if (!Trim(codCli).empty() && valor != 0 && !PlanoCartao)
        CheckRestricoesCredito(valor, consumidor);

    // Medication duration.
    EscreveLogPedido("CheckPedido", "11");
    if (sessao.TIPFAR && filCli + codCli != Campo(cfg, "VC_FILCLI") + Campo(cfg, "VC_CODCLI")) {
        TDbDataSet& duracao = dm.qrDuracao;
        duracao.Close();
        // The products' condition follows the rows' own condition.
        const std::string marca = "DUR.DIAS > 0";
        // The dataset keeps its SQL between runs, so the text is cut right after the marker to
        // drop the products' condition added last time. Without the cut each save would pile up
        // another condition. If the marker is not found, the text is kept whole and the condition
        // goes at its end.
        std::string texto = duracao.SQL().Text();
        const std::size_t fim = texto.find(marca);
        if (fim != std::string::npos)
            texto = texto.substr(0, fim + marca.size());
        // The text is set before any parameter is touched, because the numbered parameters exist
        // only once the new SQL is in place.
        duracao.SQL().SetText(texto + "\n   " +
                              SqlProdutosDuracao(static_cast<int>(ProdutosDuracao.size()),
                                                 vendalo::GetTipoBancoSQL() == vendalo::tbOracle));
        duracao.ParamByName("FILIALCLI").SetAsString(filCli);
        duracao.ParamByName("CODIGOCLI").SetAsString(codCli);
        // The numbering must match SqlProdutosDuracao, which also starts at 0 and adds the index
        // to the same four names. A change to the naming has to be made in both places.
        for (std::size_t i = 0; i < ProdutosDuracao.size(); ++i) {
            const std::string n = std::to_string(i);
            const TCelulaProduto& c = ProdutosDuracao[i];
            duracao.ParamByName("FILMAT" + n).SetAsString(c.FILMAT);
            duracao.ParamByName("CODMAT" + n).SetAsString(c.CODMAT);
            duracao.ParamByName("CODCOR" + n).SetAsString(c.CODCOR);
            duracao.ParamByName("CODTAM" + n).SetAsString(c.CODTAM);
        }
        duracao.Open();
        // Each row raises its own request, carrying the cell the query returned and the message it
        // composed, so the request points at the medication and not at whichever item the grid
        // stands on.
        for (duracao.First(); !duracao.Eof(); duracao.Next())
            Solicita(R::MedicamentoEmUso, {Campo(duracao, "MENSAGEM")},
                     {Campo(duracao, "FILMAT"), Campo(duracao, "CODMAT"), Campo(duracao, "CODCOR"),
                      Campo(duracao, "CODTAM")});
        duracao.Close();
    }

    // Encomenda with another delivery type: one request at most.
    if (!sessao.Permitido(Permissao::EncomendaOutroTipoEntrega)) {
        TControlesDesligados desligados(itens);
        for (itens.First(); !itens.Eof(); itens.Next())
            if (Campo(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
                Campo(itens, "RGC_FLGENC") == "T") {
                Solicita(R::EncomendaOutraEntrega);
                break;
            }
    }

    // Reprint of an invoiced DAV, straight into the requests.
    if (Campo(cab, "FLGEST") == "E" && !MarcaReimpressao) {
        // Needed only while MarcaReimpressao is not set. The row is written directly and does not
        // pass through AdicionaErro, but its text and type still come from the same rule entries
        // as the other requests.
        TDataSet& aut = Tela().LinhasAutorizacao().Solicitacoes;
        aut.Append();
        aut.FieldByName("COMPLE").SetAsString(MensagemAutorizacao(R::SomenteReimpressao));
        aut.FieldByName("MODULO").SetAsString("OR");
        aut.FieldByName("TIPAUT").SetAsInteger(SolicitacaoAutorizacao(R::SomenteReimpressao).Tipo);
        aut.FieldByName("FLGEST").SetAsString("P");
        aut.Post();
    }
    EscreveLogPedido("CheckPedido", "12");
    // lista is AutorizacoesPedido itself, which Solicita hands to AdicionaErro throughout the run,
    // so it can be emptied only after the last rule. A check that leaves by an exception does not
    // reach this line.
    lista.Clear();
}

// Works in stages, each able to end the check: the document number is judged, the customer's
// financial links are recorded, the restriction texts are gathered, and the user's own credit
// allowance is weighed against the excess. Only what survives all of them becomes requests, one
// per text.
void TDocumentoPedix::CheckRestricoesCredito(double pValor, bool pConsumidor) {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cfg = dm.qr_CFG;
    const std::string numDoc = Campo(cab, "CLI_NUMDOC");
    const bool pessoa = Campo(cab, "CLI_FLGTIP") == "0";
    // A customer with CLI_FLGTIP "0" needs only some number; the others need exactly 14 characters
    // after trimming, which the root cut further down depends on. The consumer customer leaves
    // without a request, and nobody without a usable number has restrictions looked up.
    if (numDoc.empty() || (!pessoa && Trim(numDoc).size() != 14)) {
        if (!pConsumidor)
            Solicita(R::DocumentoInvalido, {});
        return;
    }
    const std::string filCli = Campo(cab, "FILCLI"), codCli = Campo(cab, "CODCLI");
    const bool vinculos = RestricaoCliente(filCli, codCli);
    if (vinculos) {
        TDbQuery grava(&dm.Conexao());
        grava.SQL().SetText(vendalo::SqlExpressaoBanco("GravaVinculos(:FILCLI, :CODCLI)"));
        grava.ParamByName("FILCLI").SetAsString(filCli);
        grava.ParamByName("CODCLI").SetAsString(codCli);
        // A violation of the PK_WVRES key is how a circular link shows itself, so it is turned
        // into a message that tells the user where to look. The name is compared in capitals, as
        // databases differ in how they write it. Any other database error goes on unchanged.
        try {
            grava.ExecSQL();
        } catch (const EDbError& e) {
            if (UpperCase(e.what()).find("PK_WVRES") == std::string::npos)
                throw;
            Tela().Foca(TCampoPedix::CodigoCliente);
            Recusa(std::string("O cliente está com um vínculo financeiro cíclico") + kLinha +
                   "Verificar em Principal->Parceiros->Cadastro->Financeiro->Vinculado a");
        }
    }
    // Placed after the links are recorded, so a circular link is refused even when the items are
    // only quoted. The restrictions themselves do not matter in that case.
    if (ItensApenasOrcamento)
        return;
    std::vector<std::string> restricoes;
    {
        // The sentence shown to the user is composed by the database, one per restriction type.
        // With a limit of 1000, a debt of 800 and a new amount of 300, it reports 1100 as the new
        // value.
        const char* const texto = "MIN(RES.RESTRI) || '. Limite: ' || TO_CHAR(MAX(COALESCE(RES.LIMITE, 0)), "
                                  "'fm9G999G999G990D00') || '. Dívida atual: ' || TO_CHAR(SUM(RES.DIVIDA), "
                                  "'fm9G999G999G990D00') || '. Novo valor: ' || TO_CHAR(SUM(RES.DIVIDA) + :VALOR, "
                                  "'fm9G999G999G990D00')";
        // Type 1 is the only one measured against the limit and is kept only when debt plus the
        // new amount passes it, so reaching the limit exactly is accepted. Other types are kept
        // whatever the figures, and groups with a blank text are dropped.
        const char* const fica = " HAVING (RES.TIPRES <> 1 OR MAX(COALESCE(RES.LIMITE, 0)) < SUM(RES.DIVIDA) + :VALOR)"
                                 " AND LENGTH(TRIM(MIN(RES.RESTRI))) > 0";
        TDbQuery q(&dm.Conexao());
        if (pessoa) {
            q.SQL().SetText(std::string("SELECT ") + texto +
                            " FROM TV_RES RES WHERE RES.NUMDOC = :NUMDOC AND RES.FLGTIP = '0'"
                            " GROUP BY RES.TIPRES, RES.NUMDOC" +
                            fica);
            q.ParamByName("NUMDOC").SetAsString(numDoc);
        } else {
            // Customers of this sort are searched by the first 8 characters, so every number
            // sharing the root counts. A root of 12345678 gives the range 12345678000000 to
            // 12345678999999. A range on the plain column is used in place of a SUBSTR in the
            // WHERE.
            const std::string raiz = Trim(numDoc).substr(0, 8);
            q.SQL().SetText(std::string("SELECT ") + texto +
                            " FROM TV_RES RES WHERE RES.FLGTIP <> '0' AND RES.NUMDOC BETWEEN :INICIO AND :FIM"
                            " GROUP BY RES.TIPRES, SUBSTR(RES.NUMDOC, 1, 8)" +
                            fica);
            q.ParamByName("INICIO").SetAsString(raiz + std::string(14 - raiz.size(), '0'));
            q.ParamByName("FIM").SetAsString(raiz + std::string(14 - raiz.size(), '9'));
        }
        q.ParamByName("VALOR").SetAsFloat(pValor);
        q.Open();
        for (; !q.Eof(); q.Next())
            if (!q.Fields(0).IsNull())
                restricoes.push_back(q.Fields(0).AsString());
        q.Close();
        // Read only when there are links, after GravaVinculos has run on the same connection. The
        // rows are not grouped here, so each linked restriction contributes its own text, under
        // the same type 1 rule as above.
        if (vinculos) {
            TDbQuery v(&dm.Conexao());
            v.SQL().SetText("SELECT RES.RESTRI || '. Limite: ' || TO_CHAR(COALESCE(RES.LIMITE, 0), "
                            "'fm9G999G999G990D00') || '. Dívida atual: ' || TO_CHAR(RES.DIVIDA, 'fm9G999G999G990D00')"
                            " || '. Novo valor: ' || TO_CHAR(RES.DIVIDA + :VALOR, 'fm9G999G999G990D00')"
                            " FROM TV_RES_005 RES"
                            " WHERE (RES.TIPRES <> 1 OR COALESCE(RES.LIMITE, 0) < RES.DIVIDA + :VALOR)"
                            " AND LENGTH(TRIM(RES.RESTRI)) > 0");
            v.ParamByName("VALOR").SetAsFloat(pValor);
            v.Open();
            for (; !v.Eof(); v.Next())
                restricoes.push_back(v.Fields(0).AsString());
            v.Close();
        }
    }
    if (restricoes.empty())
        return;
    // The zeros are working defaults: a user without a KV_USU row has no allowance, so any excess
    // then depends on the configured tolerance alone.
    double limCre = 0, limite = 0, divida = 0;
    {
        TDbQuery u(&dm.Conexao());
        u.SQL().SetText("SELECT LIMCRE FROM KV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU");
        u.ParamByName("FILUSU").SetAsString(Sessao().UsuarioFilial);
        u.ParamByName("CODUSU").SetAsString(Sessao().UsuarioCodigo);
        u.Open();
        if (!u.Eof())
            limCre = u.Fields(0).AsFloat();
        u.Close();
        TDbQuery s(&dm.Conexao());
        // MAX and SUM without GROUP BY return one row even when nothing matches, with nulls in it.
        // The figures are taken for this exact document number and type 1 only, not for the whole
        // root.
        s.SQL().SetText(
            "SELECT MAX(COALESCE(LIMITE, 0)), SUM(DIVIDA) FROM TV_RES WHERE NUMDOC = :NUMDOC AND TIPRES = 1");
        s.ParamByName("NUMDOC").SetAsString(numDoc);
        s.Open();
        if (!s.Eof()) {
            limite = s.Fields(0).AsFloat();
            divida = s.Fields(1).AsFloat();
        }
        s.Close();
    }
    const double excesso = R4(divida + pValor - limite);
    const bool excedido = R4(limite) < R4(divida + pValor);
    const double perTol = Numero(cfg, "LIM_PERTOL"), valTol = Numero(cfg, "LIM_VALTOL");
    const bool percentual = Campo(cfg, "LIM_TIPTOL") == "P";
    // Take a limit of 1000, a debt of 800 and a new amount of 300: the excess is 100. An allowance
    // of 100 covers it, as does 70 with a fixed tolerance of 30. With a 10 percent tolerance 95
    // reaches 104.5 and covers it, but 90 reaches only 99. The percentage is taken on the
    // allowance, not on the customer's limit.
    const bool coberto =
        excedido && (R4(limCre) >= excesso || (!percentual && R4(valTol) > 0 && R4(limCre + valTol) >= excesso) ||
                     (percentual && R4(perTol) > 0 && R4(limCre + limCre * perTol / 100) >= excesso));
    // Cover exists only when the limit is exceeded. If it is not, the texts gathered above still
    // go on to become requests, since they can come from types the limit does not govern.
    if (coberto)
        return;
    for (const std::string& r : restricoes)
        Solicita(R::RestricaoCredito, {r});
}
