/*
 * Reads totals, rates, payment methods and last-reduction data from the printer and lays them out
 * as fixed-width or comma-separated texts. The exports are thin: shared helpers or layout tables
 * build the text, and CopiaResposta writes it to the caller's buffer. The lists of rates, payment
 * methods and non-fiscal items are loaded when the component's list is empty and reused
 * afterwards, while payment and rate totals are requested from the printer on each call. Helpers
 * raise on failure and rely on the guard around them to record it, so they must be called from
 * inside ExecutaPadrao, ExecutaProtegido or a handler of their own.
 */
#include "printer/CupomatTotais.h"

#include "printer/CupomatFormatos.h"
#include "printer/CupomatLarguras.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/ExportText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace {

// Least time-out in seconds, 8 minutes, for the two exports that read the last reduction through
// ExecutaComandoLongo.
constexpr int PisoReducao = 480;

// One row for an export that answers a single amount: the name to record, the component method
// that reads the amount, and the field width.
struct TTotalUnico {
    std::string_view Export;
    Currency (TFiscalPrinter::*Leitura)();
    int Largura;
};

// The order is part of the contract: the exports pick their row by position, 0 to 3, so a new row
// belongs at the end.
constexpr TTotalUnico TotaisUnicos[] = {
    {"Korvel_FI_GrandeTotal", &TFiscalPrinter::GrandeTotal, 18},
    {"Korvel_FI_Cancelamentos", &TFiscalPrinter::TotalCancelamentos, 14},
    {"Korvel_FI_Descontos", &TFiscalPrinter::TotalDescontos, 14},
    {"Korvel_FI_Acrescimos", &TFiscalPrinter::TotalAcrescimos, 14},
};

// pIndice is not checked, so it must be a valid row of TotaisUnicos.
int TotalUnico(size_t pIndice, char* pTotal) {
    const auto& t = TotaisUnicos[pIndice];
    return ExecutaPadrao(std::string(t.Export), [&] {
        CopiaResposta(pTotal, FormataCampoValor((ComponenteECF().*t.Leitura)(), t.Largura), t.Export, "total");
        return 1;
    });
}

// The separator goes in front of each part except the first, so "a" and "b" give "a,b", one part
// gives itself and an empty list gives an empty text.
std::string Junta(const std::vector<std::string>& pPartes, const std::string& pSeparador) {
    std::string texto;
    for (size_t i = 0; i < pPartes.size(); ++i)
        texto += (i ? pSeparador : std::string()) + pPartes[i];
    return texto;
}

// Loads the rates when the list is empty. A printer without rates is therefore asked again at each
// call. The reference points into the component's own list, so it must not outlive the component.
const std::vector<TFiscalPrinterRate>& Aliquotas(TFiscalPrinter& pEcf) {
    if (pEcf.Aliquotas().empty())
        pEcf.CarregaAliquotas();
    return pEcf.Aliquotas();
}

// The day's total of the payment method that the description names.
std::string TotalDaForma(const std::string& pFormaPagamento) {
    auto& ecf = ComponenteECF();
    // Read on each call, before the search, so that the Total taken from the entry found is up to
    // date.
    ecf.LerTotaisFormaPagamento();
    const auto* forma = ecf.AchaFPGDescricao(pFormaPagamento, false, true);
    // The exception ends in the caller's guard: the two buffer exports then answer 0 and
    // Korvel_FI_ValorFormaPagamentoMFDRetorno answers "0".
    if (forma == nullptr)
        throw Exception("Forma de pagamento não encontrada");
    return FormataCampoValor(forma->Total, 14);
}

// Shared by two exports that differ just in the name under which the call is logged and recorded.
int ValorFormaPagamentoCom(const std::string& pNome, const std::string& pFormaPagamento, char* pValor) {
    return ExecutaPadrao(pNome, [&] {
        CopiaResposta(pValor, TotalDaForma(pFormaPagamento), pNome, "valor");
        return 1;
    });
}

// Builds one entry per payment method: the description in a 16-wide field, pZeros zeros and a
// comma. The comma also follows the last entry, unlike the lists made with Junta, and no payment
// methods give an empty text.
int FormasPagamentoCom(const std::string& pNome, int pZeros, char* pFormas) {
    return ExecutaPadrao(pNome, [&] {
        auto& ecf = ComponenteECF();
        if (ecf.FormasPagamento().empty())
            ecf.CarregaFormasPagamento();
        std::string texto;
        for (const auto& forma : ecf.FormasPagamento())
            texto += FormataCampoTexto(forma.Descricao, 16) + std::string(static_cast<size_t>(pZeros), '0') + ",";
        CopiaResposta(pFormas, texto, pNome, "formas");
        return 1;
    });
}

// Case and surrounding blanks do not matter: " sa" matches as well as "SA".
bool SangriaOuSuprimento(const TFiscalPrinterNonFiscal& pItem) {
    const std::string indice = UpperCase(Trim(pItem.Indice));
    return indice == "SA" || indice == "SU";
}

int TotalizadoresNaoFiscaisCom(const std::string& pNome, char* pTotalizadores) {
    return ExecutaPadrao(pNome, [&] {
        auto& ecf = ComponenteECF();
        // The list is walked twice below, first for ordinary items and then for withdrawal and
        // supply, and printer order is kept within each group. Indexes SA, 01, SU, 02 come out as
        // 01, 02, SA, SU.
        if (ecf.ComprovantesNaoFiscais().empty())
            ecf.CarregaComprovantesNaoFiscais();
        std::vector<std::string> partes;
        // withdrawal and supply come last
        for (const bool ultimos : {false, true})
            for (const auto& item : ecf.ComprovantesNaoFiscais())
                if (SangriaOuSuprimento(item) == ultimos)
                    partes.push_back(FormataCampoTexto(item.Descricao, 19));
        // Double quotes are taken out after the fields are padded and joined, so each one removed
        // shortens the text by a character.
        CopiaResposta(pTotalizadores, StringReplace(Junta(partes, ","), "\"", "", rfReplaceAll), pNome,
                      "totalizadores");
        return 1;
    });
}

// The partial totalisers, position by position.
enum class TParteParcial { Aliquotas, Virgula, Valor, Zeros };
// Total is set for Valor rows alone and stays null in the others, so the pointer may be followed
// just for that kind. A comma needs neither pointer nor width.
struct TCampoParcial {
    TParteParcial Parte;
    Currency (TFiscalPrinter::*Total)() = nullptr;
    int Largura = 0;
};

// 16 rates of 14 characters fill the 224 of the first row in CamposParciais; change the two
// together.
constexpr int MaximoAliquotasParciais = 16;

// The row order is the layout. The positions on the right count from 1 and add up to 889
// characters, provided that no amount outgrows its width. The nine amounts from 271 to 396 follow
// one another without commas, 9 x 14 = 126 characters, so a reader has to cut them by position.
constexpr TCampoParcial CamposParciais[] = {
    {TParteParcial::Aliquotas, nullptr, 224},                                      // 1-224
    {TParteParcial::Virgula},                                                      // 225
    {TParteParcial::Valor, &TFiscalPrinter::TotalIsencao, 14},                     // 226-239
    {TParteParcial::Virgula},                                                      // 240
    {TParteParcial::Valor, &TFiscalPrinter::TotalNaoTributado, 14},                // 241-254
    {TParteParcial::Virgula},                                                      // 255
    {TParteParcial::Valor, &TFiscalPrinter::TotalSubstituicaoTributaria, 14},      // 256-269
    {TParteParcial::Virgula},                                                      // 270
    {TParteParcial::Valor, &TFiscalPrinter::TotalIsencaoISSQN, 14},                // 271-284
    {TParteParcial::Valor, &TFiscalPrinter::TotalNaoTributadoISSQN, 14},           // 285-298
    {TParteParcial::Valor, &TFiscalPrinter::TotalSubstituicaoTributariaISSQN, 14}, // 299-312
    {TParteParcial::Valor, &TFiscalPrinter::TotalDescontos, 14},                   // 313-326
    {TParteParcial::Valor, &TFiscalPrinter::TotalAcrescimos, 14},                  // 327-340
    {TParteParcial::Valor, &TFiscalPrinter::TotalCancelamentos, 14},               // 341-354
    {TParteParcial::Valor, &TFiscalPrinter::TotalDescontosISSQN, 14},              // 355-368
    {TParteParcial::Valor, &TFiscalPrinter::TotalAcrescimosISSQN, 14},             // 369-382
    {TParteParcial::Valor, &TFiscalPrinter::TotalCancelamentosISSQN, 14},          // 383-396
    {TParteParcial::Virgula},                                                      // 397
    {TParteParcial::Zeros, nullptr, 14},                                           // 398-411
    {TParteParcial::Virgula},                                                      // 412
    {TParteParcial::Zeros, nullptr, 14},                                           // 413-426
    {TParteParcial::Virgula},                                                      // 427
    {TParteParcial::Zeros, nullptr, 398},                                          // 428-825
    {TParteParcial::Virgula},                                                      // 826
    {TParteParcial::Zeros, nullptr, 14},                                           // 827-840
    {TParteParcial::Virgula},                                                      // 841
    {TParteParcial::Zeros, nullptr, 14},                                           // 842-855
    {TParteParcial::Virgula},                                                      // 856
    {TParteParcial::Zeros, nullptr, 14},                                           // 857-870
    {TParteParcial::Virgula},                                                      // 871
    {TParteParcial::Valor, &TFiscalPrinter::GrandeTotal, 18},                      // 872-889
};

// Does not load anything for the rates: the caller must already have filled the list and read its
// totals, as Korvel_FI_VerificaTotalizadoresParciaisMFD does.
std::string TotalizadoresParciais(TFiscalPrinter& pEcf) {
    std::string texto;
    for (const auto& campo : CamposParciais) {
        switch (campo.Parte) {
        case TParteParcial::Aliquotas: {
            std::string bloco;
            int n = 0;
            // Rates after the sixteenth are dropped. The block is then filled with zeros on the
            // right: three rates give 42 characters, so 182 zeros follow.
            for (const auto& aliquota : pEcf.Aliquotas())
                if (n++ < MaximoAliquotasParciais)
                    bloco += FormataCampoValor(aliquota.Total, 14);
            // a wider amount pushes what follows to the right
            if (Length(bloco) < campo.Largura)
                bloco += std::string(static_cast<size_t>(campo.Largura - Length(bloco)), '0');
            texto += bloco;
            break;
        }
        case TParteParcial::Virgula:
            texto += ',';
            break;
        case TParteParcial::Valor:
            // The row's member pointer chooses which component method is called, so adding an
            // amount means adding a row, not code.
            texto += FormataCampoValor((pEcf.*campo.Total)(), campo.Largura);
            break;
        case TParteParcial::Zeros:
            texto += std::string(static_cast<size_t>(campo.Largura), '0');
            break;
        }
    }
    return texto;
}

// The last reduction Z, part by part, joined with ",".
enum class TParteReducao { Fixo, Valor, Zeros, COO, Data };
// Valor points to a field of the reduction record, not to a component method, so building the text
// sends no command to the printer. Largura has no effect on Fixo and Data rows, whose texts are
// always "00" and six date digits.
struct TCampoReducao {
    TParteReducao Parte;
    Currency TFiscalPrinterReductionData::*Valor = nullptr;
    int Largura = 0;
};

// Sixteen parts, numbered on the right in output order. With every part at its stated width they
// take 616 characters, and the 15 commas make 631. Positions reported as Zeros carry no data from
// the record but must stay, because readers count parts.
constexpr TCampoReducao CamposReducao[] = {
    {TParteReducao::Fixo, nullptr, 2},                                          // 1: "00"
    {TParteReducao::Valor, &TFiscalPrinterReductionData::ValorGrandeTotal, 18}, // 2
    {TParteReducao::Valor, &TFiscalPrinterReductionData::CancelamentoICMS, 14}, // 3
    {TParteReducao::Valor, &TFiscalPrinterReductionData::DescontoICMS, 14},     // 4
    {TParteReducao::Zeros, nullptr, 64},                                        // 5
    {TParteReducao::Zeros, nullptr, 266},                                       // 6
    {TParteReducao::Zeros, nullptr, 14},                                        // 7
    {TParteReducao::Zeros, nullptr, 14},                                        // 8
    {TParteReducao::Zeros, nullptr, 126},                                       // 9
    {TParteReducao::Zeros, nullptr, 36},                                        // 10
    {TParteReducao::COO, nullptr, 6},                                           // 11
    {TParteReducao::Zeros, nullptr, 6},                                         // 12
    {TParteReducao::Zeros, nullptr, 2},                                         // 13
    {TParteReducao::Data, nullptr, 6},                                          // 14
    {TParteReducao::Valor, &TFiscalPrinterReductionData::AcrescimoICMS, 14},    // 15
    {TParteReducao::Zeros, nullptr, 14},                                        // 16
};

std::string DadosReducao(const TFiscalPrinterReductionData& pDados) {
    std::vector<std::string> partes;
    for (const auto& campo : CamposReducao) {
        switch (campo.Parte) {
        case TParteReducao::Fixo:
            partes.emplace_back("00");
            break;
        case TParteReducao::Valor:
            partes.push_back(FormataCampoValor(pDados.*campo.Valor, campo.Largura));
            break;
        case TParteReducao::Zeros:
            // Builds the string in place from a count and a character, here Largura zeros.
            partes.emplace_back(static_cast<size_t>(campo.Largura), '0');
            break;
        case TParteReducao::COO:
            partes.push_back(CompletaEsquerda(IntToStr(pDados.COO), campo.Largura));
            break;
        case TParteReducao::Data:
            // Day, month and two-digit year without separators: 5 March 2024 gives 050324.
            partes.push_back(FormatDateTime("ddmmyy", pDados.DataDoMovimento));
            break;
        }
    }
    return Junta(partes, ",");
}

} // namespace

// The number passed here and in the next three exports is the row in TotaisUnicos.
int Korvel_FI_GrandeTotal(char* pTotal) {
    return TotalUnico(0, pTotal);
}

int Korvel_FI_Cancelamentos(char* pTotal) {
    return TotalUnico(1, pTotal);
}

int Korvel_FI_Descontos(char* pTotal) {
    return TotalUnico(2, pTotal);
}

int Korvel_FI_Acrescimos(char* pTotal) {
    return TotalUnico(3, pTotal);
}

int Korvel_FI_RetornoAliquotas(char* pAliquotas) {
    const std::string nome = "Korvel_FI_RetornoAliquotas";
    return ExecutaPadrao(nome, [&] {
        std::vector<std::string> entradas;
        for (const auto& aliquota : Aliquotas(ComponenteECF()))
            entradas.push_back(FormataCampoValor(aliquota.Aliquota, 4));
        // Fills the list up to 16 entries: three rates get thirteen "0000" after them. At four
        // characters each, 16 entries and 15 commas make 79. More than 16 rates would all be kept,
        // since nothing is cut.
        while (entradas.size() < 16)
            entradas.emplace_back("0000");
        const std::string texto = Junta(entradas, ",");
        GravaLogDebug("sAliquotas = " + texto, KindDebug, nome);
        CopiaResposta(pAliquotas, texto, nome, "aliquotas");
        return 1;
    });
}

int Korvel_FI_VerificaIndiceAliquotasIss(char* pIndices) {
    const std::string nome = "Korvel_FI_VerificaIndiceAliquotasIss";
    return ExecutaPadrao(nome, [&] {
        std::vector<std::string> indices;
        // Keeps the sequence numbers of rates with type 'S', the type Korvel_FI_ProgramaAliquota
        // gives for a pTipo other than 0.
        for (const auto& aliquota : Aliquotas(ComponenteECF()))
            if (aliquota.Tipo == 'S')
                indices.push_back(CompletaEsquerda(IntToStr(aliquota.Sequencia), 2));
        // Index 16 is always in the answer, added at the end unless a rate already holds it.
        // Sequences 10 and 12 give "10,12,16", and no matching rate gives "16" alone.
        if (std::find(indices.begin(), indices.end(), "16") == indices.end())
            indices.emplace_back("16");
        const std::string texto = Junta(indices, ",");
        GravaLogDebug("sFlag = " + texto, KindDebug, nome);
        CopiaResposta(pIndices, texto, nome, "indices");
        return 1;
    });
}

int Korvel_FI_ValorFormaPagamento(const std::string& pFormaPagamento, char* pValor) {
    return ValorFormaPagamentoCom("Korvel_FI_ValorFormaPagamento", pFormaPagamento, pValor);
}

int Korvel_FI_ValorFormaPagamentoMFD(const std::string& pFormaPagamento, char* pValor) {
    return ValorFormaPagamentoCom("Korvel_FI_ValorFormaPagamentoMFD", pFormaPagamento, pValor);
}

// Answers through the returned pointer instead of a buffer, so the error codes are texts too: "-5"
// for a closed port and "0" for a recorded failure.
const char* Korvel_FI_ValorFormaPagamentoMFDRetorno(const std::string& pFormaPagamento) {
    const std::string nome = "Korvel_FI_ValorFormaPagamentoMFDRetorno";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return "-5";
    std::string texto;
    // The guard can return just an int, so the amount leaves the lambda through texto and the 1
    // says that it was filled.
    if (ExecutaProtegido(nome, [&] {
            texto = TotalDaForma(pFormaPagamento);
            return 1;
        }) != 1)
        return "0";
    // A pointer into the local string would dangle after the return. The set in the shared state
    // owns the text instead, and a text returned before is found there and reused, not stored
    // twice.
    return EstadoCupomat().TextosDevolvidos.insert(ExportResultBytes(texto)).first->c_str();
}

int Korvel_FI_VerificaFormasPagamento(char* pFormas) {
    // With a 16-wide description, each entry takes 16 + 41 + 1 = 58 characters.
    return FormasPagamentoCom("Korvel_FI_VerificaFormasPagamento", 41, pFormas);
}

int Korvel_FI_VerificaFormasPagamentoMFD(char* pFormas) {
    // The same entry with fewer zeros: 16 + 29 + 1 = 46 characters.
    return FormasPagamentoCom("Korvel_FI_VerificaFormasPagamentoMFD", 29, pFormas);
}

int Korvel_FI_VerificaTotalizadoresNaoFiscais(char* pTotalizadores) {
    return TotalizadoresNaoFiscaisCom("Korvel_FI_VerificaTotalizadoresNaoFiscais", pTotalizadores);
}

int Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD(char* pTotalizadores) {
    return TotalizadoresNaoFiscaisCom("Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD", pTotalizadores);
}

int Korvel_FI_VerificaTotalizadoresParciaisMFD(char* pTotalizadores) {
    const std::string nome = "Korvel_FI_VerificaTotalizadoresParciaisMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    // the rates and their totals are read before the guard; a failure there is recorded all the same
    try {
        auto& ecf = ComponenteECF();
        if (ecf.Aliquotas().empty())
            ecf.CarregaAliquotas();
        // Must follow the loading of the list, because TotalizadoresParciais takes each amount
        // from the Total of a listed rate.
        ecf.LerTotaisAliquota();
    } catch (const std::exception& e) {
        RegistraFalha(nome, e.what());
        return 0;
    }
    return ExecutaProtegido(nome, [&] {
        CopiaResposta(pTotalizadores, TotalizadoresParciais(ComponenteECF()), nome, "totalizadores");
        return 1;
    });
}

int Korvel_FI_DadosUltimaReducao(char* pDados) {
    const std::string nome = "Korvel_FI_DadosUltimaReducao";
    return ExecutaPadrao(nome, [&] {
        std::string texto;
        ExecutaComandoLongo(PisoReducao, [&] {
            auto& ecf = ComponenteECF();
            // The text this call returns is not used; the answer is built from the component's
            // reduction record, which is read after the call.
            ecf.DadosUltimaReducaoZ();
            texto = DadosReducao(ecf.DadosReducaoZClass);
        });
        GravaLogDebug("DadosReducao: " + texto, KindDebug, nome);
        // Runs after ExecutaComandoLongo has restored messages and time-out. If the reading
        // raises, this line is not reached and the caller's buffer stays untouched.
        CopiaResposta(pDados, texto, nome, "dados");
        return 1;
    });
}

int Korvel_FI_DadosUltimaReducaoEstendido(const std::string& pArquivo) {
    const std::string nome = "Korvel_FI_DadosUltimaReducaoEstendido";
    return ExecutaPadrao(nome, [&] {
        ExecutaComandoLongo(PisoReducao, [&] {
            // The printer is read before the file is opened, so a failed reading does not empty a
            // file that already exists.
            const std::string texto = ComponenteECF().DadosUltimaReducaoZ();
            GravaLogDebug("Criando arquivo.", KindDebug, nome);
            GravaLogDebug("Nome arquivo=" + pArquivo, KindDebug, nome);
            const std::string caminho = CaminhoLocal(ConfiguracaoAtual(), pArquivo);
            // Binary mode writes the line ends exactly as the component gave them, and trunc
            // replaces any earlier content.
            std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
            if (!arquivo)
                throw EInOutError("Não foi possível criar o arquivo " + pArquivo);
            GravaLogDebug("Gravando arquivo:" + pArquivo, KindDebug, nome);
            arquivo << texto;
            // Closed by hand so that the test below also sees an error that appears when buffered
            // data is flushed; the destructor would drop it silently.
            arquivo.close();
            if (!arquivo)
                throw EInOutError("Não foi possível gravar o arquivo " + pArquivo);
        });
        return 1;
    });
}

// Each model is queried in its own way and cut into date and time by position, counted from 1 as
// Copy does.
int Korvel_FI_DataHoraReducao(char* pData, char* pHora) {
    const std::string nome = "Korvel_FI_DataHoraReducao";
    return ExecutaPadrao(nome, [&] {
        auto& ecf = ComponenteECF();
        std::string data, hora;
        switch (ecf.GetModelo()) {
        case ecfBematech: {
            const std::string info = ecf.RetornaInfoECF("26");
            // Date and time stand side by side: "050324143000" gives "050324" and "143000".
            data = Copy(info, 1, 6);
            hora = Copy(info, 7, 6);
            break;
        }
        case ecfDaruma: {
            const std::string info = ecf.RetornaInfoECF("154");
            if (ecf.TestaSeE_MFD()) {
                // The year has four digits here, and skipping positions 5 and 6 drops its first
                // two: "05032024143000" gives "050324" and "143000".
                data = Copy(info, 1, 4) + Copy(info, 7, 2);
                hora = Copy(info, 9, 6);
            } else {
                data = Copy(info, 1, 6);
                hora = Copy(info, 7, 12);
            }
            break;
        }
        default:
            // Answers 1 without logging or writing to either buffer, so a caller cannot tell this
            // case from the return value and should clear its buffers first.
            return 1; // other printers do not tell
        }
        GravaLogDebug("DataHoraReducaoZ: " + data + " " + hora, KindDegug, nome);
        CopiaResposta(pData, data, nome, "data");
        CopiaResposta(pHora, hora, nome, "hora");
        return 1;
    });
}
