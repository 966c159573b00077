/*
 * Splits a declaration's customs expenses over its goods lines by FOB value, and builds the keys
 * of the three levels. A line climbs through its addition to the declaration, which in turn walks
 * all its additions and lines for the total, so the links upward and the lists downward must agree
 * for the shares to add up.
 */
#include "shared/domain/KVUDeclaracaoImportacao.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <set>

namespace {

std::string TresDigitos(int n) {
    return PadLeft(IntToStr(n), 3, U'0');
}

} // namespace

// Defined here because the owned addition is only a forward declaration where the line's class is
// declared, and destroying it needs the full type.
TMercadoriaDI::~TMercadoriaDI() = default;

void TMercadoriaDI::AssumeAdicaoDI(std::unique_ptr<TAdicaoDeclaracaoImportacao> Value) {
    FAdicaoDIPropria = std::move(Value);
    AdicaoDI = FAdicaoDIPropria.get();
}

TAdicaoDeclaracaoImportacao::~TAdicaoDeclaracaoImportacao() = default;

void TAdicaoDeclaracaoImportacao::AssumeDeclaracaoImportacao(std::unique_ptr<TDeclaracaoImportacao> Value) {
    FDeclaracaoImportacaoPropria = std::move(Value);
    DeclaracaoImportacao = FDeclaracaoImportacaoPropria.get();
}

// Null when either link is missing.
const TDeclaracaoImportacao* TMercadoriaDI::Declaracao() const {
    return AdicaoDI ? AdicaoDI->DeclaracaoImportacao : nullptr;
}

Currency TMercadoriaDI::Rateado(Currency pValor) const {
    const TDeclaracaoImportacao* di = Declaracao();
    if (di == nullptr)
        return Currency();
    const Currency total = di->GetTotalFOBUSD();
    // Guards the division below.
    if (total == Currency())
        return Currency();
    // A line of 250 in a declaration of 1000 takes 20 of an expense of 80. Each share is converted
    // to Currency on its own, so the shares can differ slightly from the expense in total.
    return Currency(GetValorFOBUSD().ToDouble() / total.ToDouble() * pValor.ToDouble());
}

Currency TMercadoriaDI::GetDespAduanTribBRLRateado() const {
    // The declaration is tested here as well as in Rateado, because its field is read before that
    // call.
    const TDeclaracaoImportacao* di = Declaracao();
    return di ? Rateado(di->DespAduanTribBRL) : Currency();
}

Currency TMercadoriaDI::GetOutDespAduanBRLRateado() const {
    const TDeclaracaoImportacao* di = Declaracao();
    return di ? Rateado(di->OutDespAduanBRL) : Currency();
}

Currency TMercadoriaDI::GetValorAFRMMRateado() const {
    const TDeclaracaoImportacao* di = Declaracao();
    return di ? Rateado(di->ValorAFRMM) : Currency();
}

int TDeclaracaoImportacao::GetQtdFornecedores() const {
    // The set drops repeats, so a supplier found in several additions counts once.
    std::set<std::string> fornecedores;
    if (AdicaoList)
        for (const auto& adicao : *AdicaoList)
            if (adicao->Fornecedor)
                fornecedores.insert(adicao->Fornecedor->FilCli + adicao->Fornecedor->CodCli);
    return static_cast<int>(fornecedores.size());
}

Currency TDeclaracaoImportacao::GetTotalFOBUSD() const {
    Currency total;
    if (AdicaoList)
        for (const auto& adicao : *AdicaoList)
            if (adicao->MercadoriaList)
                for (const auto& mercadoria : *adicao->MercadoriaList)
                    total += mercadoria->GetValorFOBUSD();
    return total;
}

std::string TAdicaoDeclaracaoImportacaoHelper::GetChave(const std::string& Codfil, const std::string& Sequen,
                                                        int Numite) {
    return TDeclaracaoImportacaoHelper::GetChave(Codfil, Sequen) + TresDigitos(Numite);
}

std::string TMercadoriaDIHelper::GetChave(const std::string& Codfil, const std::string& Sequen, int Numite,
                                          int NumeroSequencial) {
    return TAdicaoDeclaracaoImportacaoHelper::GetChave(Codfil, Sequen, Numite) + TresDigitos(NumeroSequencial);
}
