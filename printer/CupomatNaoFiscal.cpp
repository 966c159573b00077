/*
 * Drives the printer's non-fiscal documents: vouchers linked to a payment, managerial reports,
 * receipts, withdrawals and supplies. Most commands hand a small function to Executa, which logs,
 * tests the port and turns exceptions into a failure value. The two closing commands have their
 * own handling, because they swallow a failure. A document is opened, given its text by later
 * calls and then closed; that order is left to the caller.
 */
#include "printer/CupomatNaoFiscal.h"

#include "printer/CupomatFormatos.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <functional>

namespace {

// The message of a payment method the printer does not have.
constexpr const char* FormaNaoEncontrada = "Forma de pagamento não encontrada";

// The models that take a non-fiscal totaliser's index without leading zeros.
constexpr TFiscalPrinterModel ModelosIndiceSemZeros[] = {ecfFiscNET, ecfEpson, ecfEscECF};

// The component is fetched inside the protected block, so a printer that was never defined ends as
// a recorded failure. The result is 1 whenever the command returns without raising.
int Executa(const std::string& pNome, const std::function<void(TFiscalPrinter&)>& pComando) {
    RegistraExecucao(pNome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(pNome, [&] {
        pComando(ComponenteECF());
        return 1;
    });
}

// Raises for a missing method, so the caller of the export gets the general failure value and the
// message in the last-error record, not the -24 of the coupon payments.
std::string IndiceForma(TFiscalPrinter& pEcf, const std::string& pFormaPagamento) {
    const auto* forma = pEcf.AchaFPGDescricao(pFormaPagamento);
    if (forma == nullptr)
        throw Exception(FormaNaoEncontrada);
    return forma->Indice;
}

} // namespace

int Korvel_FI_AbreComprovanteNaoFiscalVinculado(const std::string& pFormaPagamento, const std::string& pValor,
                                                const std::string& pNumeroCupom) {
    return Executa("Korvel_FI_AbreComprovanteNaoFiscalVinculado", [&](TFiscalPrinter& ecf) {
        // A plain decimal, not hundredths: "1250" is 1250.00 here but 12.50 in the coupon
        // payments.
        const Currency valor = LeValorDecimal(pValor);
        ecf.AbreCupomVinculado(pNumeroCupom, IndiceForma(ecf, pFormaPagamento), valor);
    });
}

int Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD(const std::string& pFormaPagamento, const std::string& pValor,
                                                   const std::string& pDocumento, const std::string& pNome,
                                                   const std::string& pEndereco) {
    return Executa("Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD", [&](TFiscalPrinter& ecf) {
        // The customer is sent only with a document, and an address only together with a name:
        // document plus address without a name skips the step. It comes before the opening so that
        // the printer has the customer by then.
        if (!pDocumento.empty() && (!pNome.empty() || pEndereco.empty()))
            ecf.IdentificaConsumidor(pDocumento, pNome, pEndereco);
        // The coupon number comes from the printer, not from the caller, and is filled to six
        // digits: "123" becomes "000123". The voucher thus refers to the coupon that the printer
        // reports at this moment.
        const std::string coo = CompletaEsquerda(ecf.NumCupom(), 6);
        const Currency valor = LeValorDecimal(pValor);
        ecf.AbreCupomVinculado(coo, IndiceForma(ecf, pFormaPagamento), valor);
    });
}

int Korvel_FI_UsaComprovanteNaoFiscalVinculado(const std::string& pTexto) {
    return Executa("Korvel_FI_UsaComprovanteNaoFiscalVinculado",
                   [&](TFiscalPrinter& ecf) { ecf.LinhaRelatorioGerencial(pTexto); });
}

int Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF(const std::string& pTexto) {
    const std::string nome = "Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF";
    return Executa(nome, [&](TFiscalPrinter& ecf) {
        ecf.LinhaCupomVinculado(pTexto);
        // Written after the command, so a line that raised leaves no trace here, only the failure
        // record.
        GravaLogDebug("Texto: " + pTexto, KindDebugJunto, nome);
    });
}

// There is no port test here: a closed port or an undefined printer also answers 1. The failure is
// not recorded either, so the last-error record keeps code 0.
int Korvel_FI_FechaComprovanteNaoFiscalVinculado() {
    RegistraExecucao("Korvel_FI_FechaComprovanteNaoFiscalVinculado");
    try {
        ComponenteECF().FechaRelatorio();
    } catch (const std::exception&) {
        // never reported: the checkout goes on with its sale
    }
    return 1;
}

int Korvel_FI_EstornoNaoFiscalVinculadoMFD() {
    return Executa("Korvel_FI_EstornoNaoFiscalVinculadoMFD", [](TFiscalPrinter& ecf) { ecf.CancelaNaoFiscal(); });
}

int Korvel_FI_SegundaViaNaoFiscalVinculadoMFD() {
    return Executa("Korvel_FI_SegundaViaNaoFiscalVinculadoMFD",
                   [](TFiscalPrinter& ecf) { ecf.SegundaViaNaoFiscalMFD(); });
}

int Korvel_FI_AbreRelatorioGerencialMFD(const std::string& pIndice) {
    const std::string nome = "Korvel_FI_AbreRelatorioGerencialMFD";
    return Executa(nome, [&](TFiscalPrinter& ecf) {
        GravaLogDebug("Indice : " + pIndice, KindDebugJunto, nome);
        // An index that is not a number counts as 0 and does not raise; the trace above shows the
        // text as received.
        ecf.AbreRelatorioGerencial(StrToIntDef(pIndice, 0));
    });
}

int Korvel_FI_RelatorioGerencial(const std::string& pTexto) {
    return Executa("Korvel_FI_RelatorioGerencial",
                   [&](TFiscalPrinter& ecf) { ecf.RelatorioGerencial({pTexto}, 1, 0); });
}

// Unlike the voucher's close, this one does report a closed port; past that test a failed close
// still answers 1 and leaves the last-error record at code 0.
int Korvel_FI_FechaRelatorioGerencial() {
    RegistraExecucao("Korvel_FI_FechaRelatorioGerencial");
    if (!PortaAberta())
        return -5;
    try {
        ComponenteECF().FechaRelatorio();
    } catch (const std::exception&) {
        // never reported
    }
    return 1;
}

int Korvel_FI_RecebimentoNaoFiscal(const std::string& pIndiceTotalizador, const std::string& pValor,
                                   const std::string& pFormaPagamento) {
    const std::string nome = "Korvel_FI_RecebimentoNaoFiscal";
    return Executa(nome, [&](TFiscalPrinter& ecf) {
        // The index goes out as the caller wrote it, except for the listed models, where "03"
        // becomes "3" by way of a number. For those an index that is not a number raises, before
        // anything is sent.
        std::string indice = pIndiceTotalizador;
        for (const auto modelo : ModelosIndiceSemZeros)
            if (ecf.GetModelo() == modelo)
                indice = IntToStr(LeNumeroInteiro(pIndiceTotalizador));
        // Searched here rather than through IndiceForma so that a trace line can be written before
        // the exception.
        const auto* forma = ecf.AchaFPGDescricao(pFormaPagamento);
        if (forma == nullptr) {
            GravaLogDebug("FP nao encontrada", KindDebug, nome);
            throw Exception(FormaNaoEncontrada);
        }
        const std::string codigo = forma->Indice;
        ecf.NaoFiscalCompleto(indice, LeValorDecimal(pValor), codigo, "", 0);
    });
}

int Korvel_FI_Sangria(const std::string& pValor) {
    // A withdrawal is always booked under "DINHEIRO"; the supply below takes its payment method
    // from the caller.
    return Executa("Korvel_FI_Sangria",
                   [&](TFiscalPrinter& ecf) { ecf.Sangria(LeValorDecimal(pValor), "", "SANGRIA", "DINHEIRO"); });
}

int Korvel_FI_Suprimento(const std::string& pValor, const std::string& pFormaPagamento) {
    return Executa("Korvel_FI_Suprimento", [&](TFiscalPrinter& ecf) {
        // The description is passed on as it is, without a lookup by AchaFPGDescricao first.
        ecf.Suprimento(LeValorDecimal(pValor), "", "SUPRIMENTO", pFormaPagamento);
    });
}
