/*
 * Holds one goods-separation row and keeps its linked objects usable: setters replace a null
 * manifest or order with an empty one, and the order is given an item if it has none. The status
 * is kept as an enumerator and converted to and from its letter through one table. Clone copies
 * the row without its manifest, and validar checks the quantities against each other and against
 * the product's decimal and multiple rules.
 */
#include "fiscal/documents/KVUSeparacao.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "shared/domain/KVUOrcamento.h"

#include <string>

namespace {

struct TLetraSeparacao {
    TEnumSituacaoSeparacao Situacao;
    const char* Letra;
};
// Both conversions search this table, so each status and each letter may appear only once for a
// letter to survive the round trip.
constexpr TLetraSeparacao kLetras[] = {
    {TEnumSituacaoSeparacao::ssAberto, "A"},      {TEnumSituacaoSeparacao::ssCancelado, "C"},
    {TEnumSituacaoSeparacao::ssDevolver, "D"},    {TEnumSituacaoSeparacao::ssFalta, "F"},
    {TEnumSituacaoSeparacao::ssEncomendado, "O"}, {TEnumSituacaoSeparacao::ssEntregue, "E"},
    {TEnumSituacaoSeparacao::ssNaoSeparar, "N"},  {TEnumSituacaoSeparacao::ssSeparado, "P"},
};

const std::string kCRLF = "\r\n";

// The running settings' currency form.
std::string Moeda(Currency v) {
    return CurrToStrF(v, ffCurrency, FormatSettings.CurrencyDecimals);
}

// The item is created inside the order so that SetPedidoDeCompra finds a first item to point at.
std::unique_ptr<TPedidoDeCompra> PedidoVazio() {
    auto p = std::make_unique<TPedidoDeCompra>();
    TPedidoDeCompraItem::Cria({}, p.get());
    return p;
}

} // namespace

TSeparacao::TSeparacao(const std::string& pChave)
    : TKorvelObject(pChave),
      FItemOrcamento(std::make_shared<TOrcamentoItem>(std::make_shared<TOrcamento>(), false, false)),
      FRomaneio(std::make_unique<TRomaneio>()) {
    SetPedidoDeCompra(PedidoVazio());
}

TSeparacao::~TSeparacao() = default;

void TSeparacao::SetSituacaoSeparacao(TEnumSituacaoSeparacao Value) {
    FSituacaoSeparacao = Value;
    if (Value == TEnumSituacaoSeparacao::ssFalta && FRomaneio) {
        FRomaneio->SetFilial({});
        FRomaneio->SetSequen({});
    }
}

void TSeparacao::SetRomaneio(std::unique_ptr<TRomaneio> Value) {
    // Null is turned into an empty manifest, so Romaneio() can be used without a null test.
    FRomaneio = Value ? std::move(Value) : std::make_unique<TRomaneio>();
}

void TSeparacao::SetPedidoDeCompra(std::unique_ptr<TPedidoDeCompra> pPedido) {
    if (!pPedido)
        pPedido = PedidoVazio();
    if (pPedido->Itens().Count() == 0)
        TPedidoDeCompraItem::Cria({}, pPedido.get());
    FPedidoDeCompra = std::move(pPedido);
    // This raw pointer refers to an item of the order just stored. It must be renewed whenever the
    // order changes, and a pointer obtained earlier from PedidoDeCompraItem() ends with the old
    // order.
    FPedidoDeCompraItem = FPedidoDeCompra->Itens()[0];
}

void TSeparacao::PreenchePedidoDeCompraItem(const std::string& pFilial, const std::string& pNumeroPedido,
                                            int pNumeroItem) {
    // The key is written into the order and item already held; no new ones are made.
    FPedidoDeCompra->SetFilial(pFilial);
    FPedidoDeCompra->SetNumeroPedido(pNumeroPedido);
    FPedidoDeCompraItem->NumeroItem = pNumeroItem;
}

std::string TSeparacao::getSituacaoStr() const {
    for (const auto& l : kLetras)
        if (l.Situacao == FSituacaoSeparacao)
            return l.Letra;
    return {};
}

void TSeparacao::SetSituacaoSeparacaoStr(const std::string& pSituacao) {
    for (const auto& l : kLetras)
        if (pSituacao == l.Letra) {
            // Going through the setter matters for "F", which also empties the manifest key.
            SetSituacaoSeparacao(l.Situacao);
            return;
        }
}

std::unique_ptr<TSeparacao> TSeparacao::Clone() const {
    auto c = std::make_unique<TSeparacao>(Chave);
    c->Filial = Filial;
    c->QtdSeparar = QtdSeparar;
    c->Sequen = Sequen;
    c->QtdFaltas = QtdFaltas;
    // The field can be set directly, as the clone's manifest is already empty and ssFalta would
    // have nothing to clear.
    c->FSituacaoSeparacao = FSituacaoSeparacao;
    c->TipoEntrega = TipoEntrega;
    c->Contem = Contem;
    c->Referencia = Referencia;
    c->Signat = Signat;
    c->Dathor = Dathor;
    c->FItemOrcamento = FItemOrcamento->Clone(Currency(), nullptr, TEnumSituacaoItemOrc::soEmAberto);
    c->PreenchePedidoDeCompraItem(FPedidoDeCompra->Filial(), FPedidoDeCompra->NumeroPedido(),
                                  FPedidoDeCompraItem->NumeroItem);
    return c;
}

std::string TSeparacao::validar() const {
    std::string r;
    // Messages are gathered, not returned at the first failure, so the user can see several
    // problems at once.
    if (QtdSeparar < QtdFaltas)
        r += "Valor para \"Faltas\" não pode ser maior que a quantidade a ser separada." + kCRLF;
    // With 10 to separate, 8 packed and 3 missing, the check above passes (10 is not below 3) but
    // this one fails, since 8 + 3 = 11. Rows in ssDevolver are exempt.
    if (FSituacaoSeparacao != TEnumSituacaoSeparacao::ssDevolver && QtdSeparar < Contem + QtdFaltas)
        r += "Está se tentando separar uma quantidade maior que a quantidade a ser separada." + kCRLF;
    r += ValidaQuantidade(QtdFaltas);
    r += ValidaQuantidade(Contem);
    return r;
}

// On quantities scaled by 10 000, in 64 bits, so that large quantities are checked exactly.
std::string TSeparacao::ValidaQuantidade(Currency q) const {
    std::string r;
    const int64_t nQtd = q.Raw();
    const int64_t nQtdMul = QtdMultipla.Raw();
    // A quantity of 1.5 is 15000 raw, and 15000 % 10000 leaves 5000, so it is refused; 2 is 20000
    // and leaves 0.
    if (!AceitaDecimais && nQtd % Currency::Scale > 0)
        r = "Produto não aceita decimais. Quantidade: " + Moeda(q) + "." + kCRLF;
    // The first condition also keeps a zero multiple out of the modulo. With a multiple of 2.5
    // (25000 raw), 7.5 leaves 0 and passes, while 6 leaves 60000 % 25000 = 10000 and is refused.
    if (QtdMultipla > Currency() && nQtd % nQtdMul > 0)
        r = "Produto com quantidade múltipla de " + Moeda(QtdMultipla) + " não aceita a quantidade " + Moeda(q) + "." +
            kCRLF + "nQtd=" + std::to_string(nQtd) + " nQtdMul=" + std::to_string(nQtdMul) +
            " mod=" + std::to_string(nQtd % nQtdMul);
    return r;
}
