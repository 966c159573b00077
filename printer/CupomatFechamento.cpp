/*
 * Takes a coupon through its closing (subtotal with increase or discount, payments, end) and fills
 * the footer data that the component holds. Each command logs its name with RegistraExecucao,
 * answers -5 while the port is closed and does its work inside ExecutaProtegido, so an exception
 * becomes a failure value plus a last-error record. The variants of a command share one helper and
 * differ in the name they log and in how they pick the amount. Amounts of the subtotal and payment
 * commands arrive as hundredths, while the footer's amounts are plain decimals.
 */
#include "printer/CupomatFechamento.h"

#include "platform/rtl/CurrencyAbs.h"
#include "printer/CupomatFormatos.h"
#include "printer/CupomatLarguras.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "platform/rtl/StrUtils.h"

#include <string_view>

namespace {

// Trace labels of the footer's arguments, first to last.
constexpr std::array<std::string_view, 21> RotulosRodape = {
    "MD5: ",
    "Dav: ",
    "DavOS: ",
    "PreVenda: ",
    "NF: ",
    "UFFilial: ",
    "VlrICMSDF: ",
    "VlrISSDF: ",
    "ProgramaCreditoDF: ",
    "Bico: ",
    "EncerranteInicial: ",
    "EncerranteFinal: ",
    "ImpressaoAutomatica: ",
    "Placa: ",
    "QtdeKM: ",
    "FonteImposto: ",
    "Chave: ",
    "ModoCompacto: ",
    "VlrImpostoFederal: ",
    "VlrImpostoEstadual: ",
    "VlrImpostoMunicipal: ",
};

// Upper limit of pumps taken from one footer call: in "1;2;3;4" the fourth is left unread.
constexpr int MaximoBicos = 3;

// pValor is a function, not a number, so that the amount is worked out inside the protected block:
// an exception raised while computing it is recorded like a failed command. The amount is signed,
// a discount being negative.
int SubtotalizaCom(const std::string& pNome, const std::function<Currency()>& pValor) {
    RegistraExecucao(pNome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(pNome, [&] {
        ComponenteECF().SubtotalizaCupom(pValor(), "");
        return 1;
    });
}

// An unknown description returns -24 by a plain return, not an exception, so the last-error record
// keeps the code 0 set by RegistraExecucao. An unreadable amount does raise and ends as a recorded
// failure. "1250" pays 12.50.
int EfetuaPagamentoCom(const std::string& pNome, const std::string& pFormaPagamento, const std::string& pValor) {
    RegistraExecucao(pNome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(pNome, [&] {
        auto& ecf = ComponenteECF();
        const auto* forma = ecf.AchaFPGDescricao(pFormaPagamento);
        if (forma == nullptr)
            return -24;
        // The payment command takes the printer's index, not the description; the copy keeps it
        // independent of the entry that forma points to.
        const std::string indice = forma->Indice;
        ecf.EfetuaPagamento(indice, LeNumeroEscalado(pValor, 100), "", false);
        return 1;
    });
}

} // namespace

// "1;2" gives "1" and leaves "2"; the next call gives "2" and leaves "", and from then on the
// answer is "". An empty piece, as in "1;;3", therefore looks the same as a text that has run out.
std::string ProximoTrecho(std::string& pTexto, const std::string& pSeparador) {
    const auto posicao = pTexto.find(pSeparador);
    if (posicao == std::string::npos) {
        std::string trecho;
        trecho.swap(pTexto);
        return trecho;
    }
    std::string trecho = pTexto.substr(0, posicao);
    // The separator goes too; left in place, the next call would find it at position 0 and answer
    // "".
    pTexto.erase(0, posicao + pSeparador.size());
    return trecho;
}

int Korvel_FI_SubTotal(char* pSubTotal) {
    const std::string nome = "Korvel_FI_SubTotal";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        // The 14 matches the width that the table in CupomatLarguras.cpp holds for this answer, so
        // change both together. A subtotal of 12.50 is written as "00000000001250".
        CopiaResposta(pSubTotal, FormataCampoValor(ComponenteECF().Subtotal(), 14), nome, "subtotal");
        return 1;
    });
}

int Korvel_FI_IniciaFechamentoCupom(const std::string& pAcrescimoDesconto, const std::string& /*pTipo*/,
                                    const std::string& pValor) {
    return SubtotalizaCom("Korvel_FI_IniciaFechamentoCupom", [&] {
        // An unreadable amount counts as 0, which leaves the subtotal unadjusted. With "D" both
        // "500" and "-500" give -5.00; with any other letter the sign of the text stands.
        const Currency valor = LeNumeroEscalado(pValor, 100, true);
        return pAcrescimoDesconto == "D" ? -Abs(valor) : valor;
    });
}

int Korvel_FI_IniciaFechamentoCupomMFD(const std::string& pAcrescimoDesconto, const std::string& /*pTipo*/,
                                       const std::string& pValorAcrescimo, const std::string& pValorDesconto) {
    return SubtotalizaCom("Korvel_FI_IniciaFechamentoCupomMFD", [&] {
        // Only the amount that the letter selects is read, so the other may hold anything. Abs
        // fixes the sign on both branches: "D" with a discount of "250" gives -2.50, another
        // letter with an increase of "250" gives 2.50.
        if (pAcrescimoDesconto == "D")
            return -Abs(LeNumeroEscalado(pValorDesconto, 100, true));
        return Abs(LeNumeroEscalado(pValorAcrescimo, 100, true));
    });
}

int Korvel_FI_EfetuaFormaPagamento(const std::string& pFormaPagamento, const std::string& pValor) {
    return EfetuaPagamentoCom("Korvel_FI_EfetuaFormaPagamento", pFormaPagamento, pValor);
}

int Korvel_FI_EfetuaFormaPagamentoMFD(const std::string& pFormaPagamento, const std::string& pValor) {
    return EfetuaPagamentoCom("Korvel_FI_EfetuaFormaPagamentoMFD", pFormaPagamento, pValor);
}

int Korvel_FI_EfetuaFormaPagamentoImpAntiga(const std::string& pFormaPagamento, const std::string& pValor) {
    return EfetuaPagamentoCom("Korvel_FI_EfetuaFormaPagamentoImpAntiga", pFormaPagamento, pValor);
}

int Korvel_FI_TerminaFechamentoCupom(const std::string& pMensagem) {
    const std::string nome = "Korvel_FI_TerminaFechamentoCupom";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        ComponenteECF().FechaCupom(pMensagem);
        return 1;
    });
}

int Korvel_FI_InfoRodapeCupom(const std::array<std::string, 21>& pArgumentos) {
    const std::string nome = "Korvel_FI_InfoRodapeCupom";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    // Positions count from 1 as in the argument list: arg(19) is pArgumentos[18], the one labelled
    // "VlrImpostoFederal".
    auto arg = [&](int pPosicao) -> const std::string& { return pArgumentos[static_cast<size_t>(pPosicao - 1)]; };
    // Labels and arguments are paired by index, so the order of RotulosRodape must follow that of
    // the arguments. The trace comes before any conversion, which keeps the received texts in the
    // log even when one of them proves unreadable.
    for (size_t i = 0; i < pArgumentos.size(); ++i)
        GravaLogDebug(std::string(RotulosRodape[i]) + pArgumentos[i], KindDebug, nome);
    // This step only fills fields and sends no command, so a failure is recorded without the
    // printer's response; its result is 0.
    return ExecutaProtegido(
        nome,
        [&] {
            // A reference into the component: fields assigned before a conversion fails keep their
            // new values.
            auto& rodape = ComponenteECF().InfoRodapeCupom;
            rodape.MD5 = arg(1);
            rodape.Dav = arg(2);
            rodape.DavOs = arg(3);
            rodape.PreVenda = arg(4);
            rodape.NF = arg(5);
            // Only the exact text "PB" turns this on; any other value turns it off.
            rodape.ParaibaLegal = arg(6) == "PB";
            rodape.CupomMania = false;
            rodape.MinasLegal = false;
            rodape.NotaLegalDF.Imprimir = false;
            rodape.NotaLegalDF.ProgramaDeCredito = false;
            rodape.Imposto.Fonte = arg(16);
            rodape.Imposto.Chave = arg(17);
            rodape.Imposto.ModoCompacto = arg(18) == "T";
            // a blank value keeps what the footer holds
            if (!Trim(arg(19)).empty())
                rodape.Imposto.ValorAproximadoFederal = LeNumeroDecimal(arg(19));
            if (!Trim(arg(20)).empty())
                rodape.Imposto.ValorAproximadoEstadual = LeNumeroDecimal(arg(20));
            if (!Trim(arg(21)).empty())
                rodape.Imposto.ValorAproximadoMunicipal = LeNumeroDecimal(arg(21));

            // Four parallel lists, each losing one piece per pass, which keeps the pieces of one
            // pump together. "1;2" with "100;200", "110;230" and "T;F" gives pump 1 from 100 to
            // 110, automatic, and pump 2 from 200 to 230, not automatic. The first empty pump
            // number ends the loop, so an empty list adds no pump.
            std::string bicos = arg(10), iniciais = arg(11), finais = arg(12), automaticos = arg(13);
            for (int i = 0; i < MaximoBicos; ++i) {
                const std::string bico = ProximoTrecho(bicos);
                if (bico.empty())
                    break;
                TFiscalPrinterPump posto;
                posto.Bico = LeNumeroInteiro(bico);
                // A reading missing for a listed pump arrives here as "" and is converted like any
                // other text, without a default of 0.
                posto.EI = LeNumeroDecimal(ProximoTrecho(iniciais));
                posto.EF = LeNumeroDecimal(ProximoTrecho(finais));
                posto.Automatico = ProximoTrecho(automaticos) == "T";
                rodape.PostoCombustivel.push_back(posto);
            }
            rodape.Placa = arg(14);
            rodape.QtdeKM = arg(15);
            return 1;
        },
        0, TRespostaFalha::SemResposta);
}
