// The component's queries of identity, counters, state and totals, its lists of totalisers and
// reports, the printer's programming, the drawer, cheques and authentication.

#include "platform/devices/FiscalPrinter.h"
#include "platform/devices/FiscalPrinterRun.h"

#include "platform/rtl/StrUtils.h"

// The text queries share this shape: Run gets the method's own name and a lambda that asks the
// driver for one txt constant. Open() is called inside the lambda, so obtaining the driver happens
// under Run and not ahead of it. The result goes straight back to the caller; nothing is kept in a
// field.
std::string TFiscalPrinter::NumSerie() {
    return Run("NumSerie", [&] { return Open().LeTexto(txtNumSerie); });
}
std::string TFiscalPrinter::CNPJ() {
    return Run("CNPJ", [&] { return Open().LeTexto(txtCNPJ); });
}
std::string TFiscalPrinter::IE() {
    return Run("IE", [&] { return Open().LeTexto(txtIE); });
}
std::string TFiscalPrinter::NumCRO() {
    return Run("NumCRO", [&] { return Open().LeTexto(txtNumCRO); });
}
std::string TFiscalPrinter::NumCCF() {
    return Run("NumCCF", [&] { return Open().LeTexto(txtNumCCF); });
}
std::string TFiscalPrinter::NumECF() {
    return Run("NumECF", [&] { return Open().LeTexto(txtNumECF); });
}
std::string TFiscalPrinter::NumGRG() {
    return Run("NumGRG", [&] { return Open().LeTexto(txtNumGRG); });
}
std::string TFiscalPrinter::NumGNF() {
    return Run("NumGNF", [&] { return Open().LeTexto(txtNumGNF); });
}
std::string TFiscalPrinter::NumCDC() {
    return Run("NumCDC", [&] { return Open().LeTexto(txtNumCDC); });
}
std::string TFiscalPrinter::NumVersao() {
    return Run("NumVersao", [&] { return Open().LeTexto(txtNumVersao); });
}
std::string TFiscalPrinter::SubModeloECF() {
    return Run("SubModeloECF", [&] { return Open().LeTexto(txtSubModeloECF); });
}
// Date and flag queries call a driver method of their own, because LeTexto yields text and these
// return typed values.
TDateTime TFiscalPrinter::DataHoraSB() {
    return Run("DataHoraSB", [&] { return Open().DataHoraSB(); });
}

bool TFiscalPrinter::Arredonda() {
    return Run("Arredonda", [&] { return Open().Arredonda(); });
}
TDateTime TFiscalPrinter::DataHora() {
    return Run("DataHora", [&] { return Open().DataHora(); });
}
TDateTime TFiscalPrinter::DataMovimento() {
    return Run("DataMovimento", [&] { return Open().DataMovimento(); });
}
bool TFiscalPrinter::HorarioVerao() {
    return Run("HorarioVerao", [&] { return Open().HorarioVerao(); });
}
bool TFiscalPrinter::MFD() {
    return Run("MFD", [&] { return Open().MFD(); });
}
// Works on driver_ directly instead of through Open(), so asking for the width does not open
// anything here. Without a driver it returns 0 and skips Run; callers that divide or pad by the
// width must allow for 0.
int TFiscalPrinter::Colunas() {
    if (!driver_)
        return 0;
    return Run("Colunas", [&] { return driver_->Colunas(); });
}
// The register identifier goes to the driver unchanged, so its accepted values depend on the
// driver in use.
std::string TFiscalPrinter::RetornaInfoECF(const std::string& registrador) {
    return Run("RetornaInfoECF", [&] { return Open().RetornaInfoECF(registrador); });
}

// The totals follow the same shape with LeTotal and a tot constant. They are read again on each
// call, so two calls around a sale can differ.
Currency TFiscalPrinter::GrandeTotal() {
    return Run("GrandeTotal", [&] { return Open().LeTotal(totGrandeTotal); });
}
Currency TFiscalPrinter::TotalCancelamentos() {
    return Run("TotalCancelamentos", [&] { return Open().LeTotal(totCancelamentos); });
}
Currency TFiscalPrinter::TotalDescontos() {
    return Run("TotalDescontos", [&] { return Open().LeTotal(totDescontos); });
}
Currency TFiscalPrinter::TotalAcrescimos() {
    return Run("TotalAcrescimos", [&] { return Open().LeTotal(totAcrescimos); });
}
Currency TFiscalPrinter::TotalIsencao() {
    return Run("TotalIsencao", [&] { return Open().LeTotal(totIsencao); });
}
Currency TFiscalPrinter::TotalNaoTributado() {
    return Run("TotalNaoTributado", [&] { return Open().LeTotal(totNaoTributado); });
}
Currency TFiscalPrinter::TotalSubstituicaoTributaria() {
    return Run("TotalSubstituicaoTributaria", [&] { return Open().LeTotal(totSubstituicaoTributaria); });
}
// The ISSQN totals have constants separate from their namesakes without the suffix. Mixing them up
// would still compile and return the wrong total.
Currency TFiscalPrinter::TotalIsencaoISSQN() {
    return Run("TotalIsencaoISSQN", [&] { return Open().LeTotal(totIsencaoISSQN); });
}
Currency TFiscalPrinter::TotalNaoTributadoISSQN() {
    return Run("TotalNaoTributadoISSQN", [&] { return Open().LeTotal(totNaoTributadoISSQN); });
}
Currency TFiscalPrinter::TotalSubstituicaoTributariaISSQN() {
    return Run("TotalSubstituicaoTributariaISSQN", [&] { return Open().LeTotal(totSubstituicaoTributariaISSQN); });
}
Currency TFiscalPrinter::TotalDescontosISSQN() {
    return Run("TotalDescontosISSQN", [&] { return Open().LeTotal(totDescontosISSQN); });
}
Currency TFiscalPrinter::TotalAcrescimosISSQN() {
    return Run("TotalAcrescimosISSQN", [&] { return Open().LeTotal(totAcrescimosISSQN); });
}
Currency TFiscalPrinter::TotalCancelamentosISSQN() {
    return Run("TotalCancelamentosISSQN", [&] { return Open().LeTotal(totCancelamentosISSQN); });
}

// The list is assigned after Run returns, so a read that raises leaves the previous list in place.
// A successful read replaces the list whole, and pointers to its old items must not be used
// afterwards.
void TFiscalPrinter::LerTotaisAliquota() {
    aliquotas_ = Run("LerTotaisAliquota", [&] { return Open().LeTotaisAliquota(); });
}

void TFiscalPrinter::LerTotaisFormaPagamento() {
    formasPagamento_ = Run("LerTotaisFormaPagamento", [&] { return Open().LeTotaisFormaPagamento(); });
}

// Also reached from AchaCNFIndice when the list is empty. Calling it directly refreshes the list
// and ends the validity of pointers that lookup returned earlier.
void TFiscalPrinter::CarregaComprovantesNaoFiscais() {
    comprovantesNaoFiscais_ = Run("CarregaComprovantesNaoFiscais", [&] { return Open().LeComprovantesNaoFiscais(); });
}

void TFiscalPrinter::CarregaRelatoriosGerenciais() {
    relatoriosGerenciais_ = Run("CarregaRelatoriosGerenciais", [&] { return Open().LeRelatoriosGerenciais(); });
}

namespace {

// Linear search that trims both sides and ignores case, so " a1 " finds "A1", while "1" does not
// find "01" because the comparison is textual. With duplicate indexes the first item wins. The
// result points into the vector passed in, or is null.
template <typename Item> const Item* FindByIndex(const std::vector<Item>& items, const std::string& indice) {
    const std::string procurado = Trim(indice);
    // A blank index is refused here, otherwise it would match an item whose own Indice is blank.
    if (procurado.empty())
        return nullptr;
    for (const auto& item : items)
        if (SameText(Trim(item.Indice), procurado))
            return &item;
    return nullptr;
}

} // namespace

// Loads the list on first use, so the call may talk to the printer and raise. If the printer has
// no entries the list stays empty and the next call reads again. The pointer is null when nothing
// matches, and otherwise holds until the list is reloaded or cleared by
// ProgramaComprovanteNaoFiscal.
const TFiscalPrinterNonFiscal* TFiscalPrinter::AchaCNFIndice(const std::string& indice) {
    if (comprovantesNaoFiscais_.empty())
        CarregaComprovantesNaoFiscais();
    return FindByIndex(comprovantesNaoFiscais_, indice);
}

// Same lazy loading and pointer lifetime as AchaCNFIndice, here ended by
// CarregaRelatoriosGerenciais or ProgramaRelatoriosGerenciais.
const TFiscalPrinterReport* TFiscalPrinter::AchaRGIndice(const std::string& indice) {
    if (relatoriosGerenciais_.empty())
        CarregaRelatoriosGerenciais();
    return FindByIndex(relatoriosGerenciais_, indice);
}

void TFiscalPrinter::ProgramaAliquota(Currency aliquota, char tipo, const std::string& posicao) {
    Run("ProgramaAliquota", [&] { Open().ProgramaAliquota(aliquota, tipo, posicao); });
    // The list read earlier no longer matches the printer. It is emptied and not reread here, so
    // LerTotaisAliquota must be called before the rates are used again.
    aliquotas_.clear();
}

void TFiscalPrinter::ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado,
                                            const std::string& posicao) {
    Run("ProgramaFormaPagamento", [&] { Open().ProgramaFormaPagamento(descricao, permiteVinculado, posicao); });
    // Dropped for the same reason as the rates; LerTotaisFormaPagamento fills it again.
    formasPagamento_.clear();
}

void TFiscalPrinter::MudaArredondamento(bool arredonda) {
    Run("MudaArredondamento", [&] { Open().MudaArredondamento(arredonda); });
}

// Reads the current setting and writes its opposite, as two separate Run operations. Calling it
// twice restores the first setting; use the overload with an argument to reach a known state.
void TFiscalPrinter::MudaHorarioVerao() {
    MudaHorarioVerao(!HorarioVerao());
}

void TFiscalPrinter::MudaHorarioVerao(bool horarioVerao) {
    Run("MudaHorarioVerao", [&] { Open().MudaHorarioVerao(horarioVerao); });
}

void TFiscalPrinter::ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo,
                                                  const std::string& posicao) {
    Run("ProgramaComprovanteNaoFiscal", [&] { Open().ProgramaComprovanteNaoFiscal(descricao, tipo, posicao); });
    // Emptying the list makes the next AchaCNFIndice read it again and see the new entry. If Run
    // raises, this line is skipped and the old list remains.
    comprovantesNaoFiscais_.clear();
}

void TFiscalPrinter::ProgramaRelatoriosGerenciais(const std::string& descricao, const std::string& posicao) {
    Run("ProgramaRelatoriosGerenciais", [&] { Open().ProgramaRelatoriosGerenciais(descricao, posicao); });
    // Makes the next AchaRGIndice reload, and invalidates report pointers obtained before.
    relatoriosGerenciais_.clear();
}

void TFiscalPrinter::ProgramaIdAplicativoMFD(const std::string& nome) {
    Run("ProgramaIdAplicativoMFD", [&] { Open().ProgramaIdAplicativoMFD(nome); });
}

void TFiscalPrinter::AbreGaveta() {
    Run("AbreGaveta", [&] { Open().AbreGaveta(); });
}

std::string TFiscalPrinter::LeituraCMC7() {
    return Run("LeituraCMC7", [&] { return Open().LeituraCMC7(); });
}

// Hands the cheque's values on as they came; no formatting or length check is done at this level.
void TFiscalPrinter::ImprimeCheque(const std::string& banco, Currency valor, const std::string& favorecido,
                                   const std::string& cidade, TDateTime data, const std::string& observacao) {
    Run("ImprimeCheque", [&] { Open().ImprimeCheque(banco, valor, favorecido, cidade, data, observacao); });
}

void TFiscalPrinter::AutenticacaoMFD(const std::string& linhas, const std::string& texto) {
    Run("AutenticacaoMFD", [&] { Open().AutenticacaoMFD(linhas, texto); });
}
