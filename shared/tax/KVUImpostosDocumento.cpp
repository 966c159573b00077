/*
 * Adds up the items of a document into its totals and checks that the document is complete enough
 * to calculate. The AtualizaTotal methods overwrite document fields with sums of what the items
 * hold, while the Valor and GetSoma methods return a sum and store nothing. AtualizaImpostosItens
 * does the same for the taxes, so it has to run after the item taxes are known. Valida also
 * decides whether the origin state stands in for a missing destination, which UFDestino then
 * honours.
 */
#include "shared/tax/KVUImpostosDocumento.h"

#include "shared/taxrecords/KVUImpostosValidacao.h"

// Gives nullptr while no destination is set and Valida has not yet run, and also when the fallback
// is on but there is no origin state. The document keeps ownership of the returned state.
TImpostosUF* TImpostosDocumento::UFDestino() const {
    if (FUFDestino)
        return FUFDestino.get();
    return FDestinoNaOrigem ? UFOrigem.get() : nullptr;
}

// Destroys the previous destination, so pointers from UFDestino() to it become invalid. Passing
// null also switches the fallback off until the next Valida.
void TImpostosDocumento::SetUFDestino(std::unique_ptr<TImpostosUF> pUF) {
    FUFDestino = std::move(pUF);
    FDestinoNaOrigem = false;
}

// Matches what AtualizaTotalItens stores in ValorItens, but is taken from the current items on
// each call and changes no field.
double TImpostosDocumento::ValorPrecoVenda() const {
    double soma = 0;
    for (const auto& item : ItemDocumentoList)
        soma += item->PrecoVenda();
    return soma;
}

double TImpostosDocumento::ValorPrecoVendaServicos() const {
    double soma = 0;
    for (const auto& item : ItemDocumentoList)
        if (item->EhServico())
            soma += item->PrecoVenda();
    return soma;
}

Currency TImpostosDocumento::GetSomaPesoLiquido() const {
    Currency soma;
    for (const auto& item : ItemDocumentoList)
        soma += item->PesoLiquido;
    return soma;
}

Currency TImpostosDocumento::GetSomaVlrAduaneiroBRL() const {
    Currency soma;
    for (const auto& item : ItemDocumentoList)
        soma += item->VlrAduaneiroBRL;
    return soma;
}

Currency TImpostosDocumento::GetSomaVlrFOBUSD() const {
    Currency soma;
    for (const auto& item : ItemDocumentoList)
        soma += item->VlrFOBUSD;
    return soma;
}

// The loop does not stop at the first match, so with duplicate keys the later item wins: for keys
// A, B, A the third item is returned. The list still owns it.
TImpostosItemDocumento* TImpostosDocumento::TrazItemDocumentoByChave(const std::string& pChave) const {
    TImpostosItemDocumento* achado = nullptr;
    for (const auto& item : ItemDocumentoList)
        if (item->ChaveItem == pChave)
            achado = item.get();
    return achado;
}

// Starts from zero so that it can be repeated after item changes. With goods at 100, a service at
// 50 and promotional goods at 30 that refuse discounts, ValorItens is 180, ValorItensProdutos 130,
// ValorItensServicos 50, and both promotional totals are 30. An item without ProdutoServico still
// counts in ValorItens but in neither split, because this can run before validation has reported
// it.
void TImpostosDocumento::AtualizaTotalItens() {
    ValorItensProdutos = 0;
    ValorItensServicos = 0;
    ValorPromocional = 0;
    ValorPromocionalSemDescAcres = 0;
    double total = 0;
    for (const auto& item : ItemDocumentoList) {
        const double preco = item->PrecoVenda();
        total += preco;
        if (item->EhServico())
            ValorItensServicos += preco;
        else if (item->EhProduto())
            ValorItensProdutos += preco;
        // The promotional totals overlap the goods and service totals; they mark a part of them
        // and must not be added on top.
        if (item->Promocao) {
            ValorPromocional += preco;
            if (!item->PermiteDescontoPromocao)
                ValorPromocionalSemDescAcres += preco;
        }
    }
    ValorItens = total;
}

namespace {

// Adds the double that campo picks from each item, negative values included; an empty list gives
// 0.
template <class F> double SomaItens(const TImpostosItemDocumentoList& lista, F campo) {
    double soma = 0;
    for (const auto& item : lista)
        soma += campo(*item);
    return soma;
}

// Only values above zero enter the tax totals.
void SomaPositivo(double& total, double valor) {
    // A negative value is skipped, not subtracted: 10, -3 and 5 add up to 15. The test also drops
    // NaN, which would otherwise spoil the whole total.
    if (valor > 0)
        total += valor;
}

} // namespace

// Overwrites any freight the caller put in the document with the sum of the item shares, which is
// why CalculaImpostos calls it only when UsaPoliticaFrete is set.
void TImpostosDocumento::AtualizaTotalFrete() {
    ValorFrete = SomaItens(ItemDocumentoList, [](const auto& i) { return i.ValorFreteRateado; });
}

void TImpostosDocumento::AtualizaTotalSeguro() {
    ValorSeguro = SomaItens(ItemDocumentoList, [](const auto& i) { return i.ValorSeguroRateado; });
}

void TImpostosDocumento::AtualizaTotalOutrasTaxas() {
    OutrasTaxas = SomaItens(ItemDocumentoList, [](const auto& i) { return i.OutrasTaxasRateado; });
}

// Shares are added with their sign, so -5 on one item and 2 on another give -3.
void TImpostosDocumento::AtualizaTotalDescontoAcrescimo() {
    DescAcres = SomaItens(ItemDocumentoList, [](const auto& i) { return i.DescAcrescRateado; });
}

// Adds in Currency and converts to double once at the end, so the conversion is not repeated for
// each item.
void TImpostosDocumento::AtualizaTotalDespesasAduaneiras() {
    Currency soma;
    for (const auto& item : ItemDocumentoList)
        soma += item->ValorDespAduaneiras;
    ValorDespesasAduaneiras = CurrToDouble(soma);
}

// Clears every total before adding, so a second call does not double them.
void TImpostosDocumento::AtualizaImpostosItens() {
    BasePIS = BaseCOFINS = ValorPIS = ValorCOFINS = 0;
    BaseST = BaseIPI = BaseICMS = BaseSTUltimaCompra = ValorST = ValorIPI = ValorICMS = ValorSTUltimaCompra = 0;
    ValorCreditoSimples = ValorICMSOrigem = BaseICMSDest = ValorICMSDest = 0;
    ValorICMSFundoCombatePobrezaDestino = ValorICMSFundoCombatePobrezaOrigem = 0;
    ValorICMSDesonerado = Currency();
    BaseISS = ValorISS = ValorPISRetidoEmServico = ValorCOFINSRetidoEmServico = ValorCSLLRetidoEmServico = 0;
    for (const auto& p : ItemDocumentoList) {
        const TImpostosItemDocumento& i = *p;
        // PIS and COFINS are added before the split because goods and services both feed them.
        SomaPositivo(BasePIS, i.BasePIS);
        SomaPositivo(BaseCOFINS, i.BaseCOFINS);
        SomaPositivo(ValorPIS, i.ValorPIS);
        SomaPositivo(ValorCOFINS, i.ValorCOFINS);
        // From here the kinds part ways: goods feed the ICMS, ST and IPI totals, services the ISS
        // and retention totals. A tax value left on an item of the other kind does not reach the
        // document.
        if (i.EhProduto()) {
            SomaPositivo(BaseST, i.BaseST);
            SomaPositivo(BaseIPI, i.BaseIPI);
            SomaPositivo(BaseICMS, i.BaseICMS);
            SomaPositivo(BaseSTUltimaCompra, i.BaseSTUltimaCompra);
            SomaPositivo(ValorST, i.ValorST);
            SomaPositivo(ValorIPI, i.ValorIPI);
            SomaPositivo(ValorICMS, i.ValorICMS);
            SomaPositivo(ValorSTUltimaCompra, i.ValorSTUltimaCompra);
            SomaPositivo(ValorCreditoSimples, i.CreditoSimples);
            SomaPositivo(ValorICMSOrigem, i.ValorICMSOrigem);
            SomaPositivo(BaseICMSDest, i.BaseICMSDest);
            SomaPositivo(ValorICMSDest, i.ValorICMSDest);
            SomaPositivo(ValorICMSFundoCombatePobrezaDestino, i.ValorICMSFundoCombatePobrezaDestino);
            SomaPositivo(ValorICMSFundoCombatePobrezaOrigem, i.ValorICMSFundoCombatePobrezaOrigem);
            // Same above-zero rule as SomaPositivo, written out because this total is a Currency
            // and the helper works on double.
            if (i.ValorICMSDesonerado > Currency())
                ValorICMSDesonerado += i.ValorICMSDesonerado;
        } else if (i.EhServico()) {
            SomaPositivo(BaseISS, i.BaseISS);
            SomaPositivo(ValorISS, i.ValorISS);
            SomaPositivo(ValorPISRetidoEmServico, i.ValorPISRetidoEmServico);
            SomaPositivo(ValorCOFINSRetidoEmServico, i.ValorCOFINSRetidoEmServico);
            SomaPositivo(ValorCSLLRetidoEmServico, i.ValorCSLLRetidoEmServico);
        }
    }
}

// Goes through all the checks instead of stopping at the first failure, so the caller gets every
// message in one pass. It is not const because it may turn on the origin fallback.
bool TImpostosDocumento::Valida(TRevisaoImpostos pRevisao) {
    bool ok = true;
    auto falha = [&ok](const char* texto) {
        RegistraErroImpostos(texto);
        ok = false;
    };
    if (!Filial)
        falha("É obrigatório informar a Filial do Documento |TImpostosDocumento.Valida|.");
    if (!Parceiro)
        falha("É obrigatório informar o Parceiro do Documento |TImpostosDocumento.Valida|.");
    if (!Natureza)
        falha("É obrigatório informar a Natureza do Documento |TImpostosDocumento.Valida|.");
    if (!UFOrigem)
        falha("É obrigatório informar o Estado de Origem do Documento |TImpostosDocumento.Valida|.");
    // Natureza is tested first because it may be missing, which has already been reported above.
    // The destination branch is required for this nature alone.
    if (Natureza && Natureza->TipoNatureza == TEnumTipoNatureza::TEnumTipoNatureza_SaidaViaTransferencia &&
        !FilialDestino)
        falha("É obrigatório informar a Filial de Destino do Documento para Saída via Transferência "
              "|TImpostosDocumento.Valida|.");
    // A failing ProdutoServico registers its own messages, so that branch just clears ok; calling
    // falha there would add a second message for the same cause.
    for (const auto& item : ItemDocumentoList) {
        // An item without goods or service cannot be calculated at all.
        if (!item->ProdutoServico)
            falha("É obrigatório informar o objeto Produto/Serviço. |TImpostosItemDocumento.Valida|.");
        else if (!item->ProdutoServico->Valida(pRevisao))
            ok = false;
    }
    // Records the fallback as a flag instead of copying the state, so UFDestino follows UFOrigem
    // even if that is replaced later. This happens whether or not the other checks passed.
    if (!FUFDestino)
        FDestinoNaOrigem = true;
    return ok;
}
