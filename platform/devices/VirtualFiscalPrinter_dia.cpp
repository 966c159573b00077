// The virtual printer's non-fiscal documents, its fiscal day and its fiscal memory.

#include "platform/devices/VirtualFiscalPrinter.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <fstream>

namespace {

// Amounts enter the records with two decimals, so 5 is stored as "5.00".
std::string Money(Currency value) {
    return FormatCurr("0.00", value);
}

// SegundaViaNaoFiscalMFD finds a document by comparing this text, so writing and searching must
// share the form: 123 becomes "000123".
std::string Six(int number) {
    return PadLeft(IntToStr(number), 6, U'0');
}

// Two digits, as in the field names ALIQUOTA01 and ALIQUOTA02. AbreCupomVinculado also compares
// this text with the Indice of a payment.
std::string Index(int position) {
    return PadLeft(IntToStr(position), 2, U'0');
}

// The position (from 1) of a code such as "05" in a list of that size; 0 for none.
int Position(const std::string& code, size_t size) {
    int position = 0;
    // Blank, non-numeric and out-of-range codes all end as 0, so callers test for 0 before they
    // subtract 1 to index the list. With four entries, "04" gives 4 and "05" gives 0.
    if (!TryStrToInt(Trim(code), position) || position < 1 || position > static_cast<int>(size))
        return 0;
    return position;
}

// A missing or unreadable date yields a default TDateTime instead of an error, so one such record
// does not stop a reading of the fiscal memory.
TDateTime DateField(const TVirtualRecord& record) {
    TDateTime date;
    return TryStrToDate(VirtualField(record, "DATAMOVIMENTO"), date) ? date : TDateTime();
}

// A missing or non-numeric field counts as 0.
int IntField(const TVirtualRecord& record, const char* name) {
    return StrToIntDef(VirtualField(record, name), 0);
}

} // namespace

// Moves the state on once the clock has passed the day of movement. A day closed by ReducaoZ is
// released, and a day still open is made to ask for its Z. Other states, such as an open report,
// are left as they are.
void TVirtualFiscalPrinter::ChecaDia() {
    const TDateTime hoje = DateOf(Agora());
    // A zero date means that no document has opened a day. With a day of the 10th, a clock on the
    // 10th or earlier changes nothing; on the 11th the checks below run.
    if (state_.DataMovimento.Val == 0 || hoje.Val <= state_.DataMovimento.Val)
        return;
    if (state_.Estado == estBloqueada) {
        state_.Estado = estLivre;
        // The cleared date lets NovoDocumento stamp the new day with its first document.
        state_.DataMovimento = TDateTime();
        SaveState();
    } else if (state_.Estado == estLivre && !state_.ReducaoZPendente) {
        state_.Estado = estRequerZ;
        // The day ended without a Z; the flag stays set until ReducaoZ clears it.
        state_.ReducaoZPendente = true;
        SaveState();
    } else if (state_.Estado == estLivre) {
        state_.Estado = estRequerZ;
        SaveState();
    }
}

// Takes the numbers for a new document and returns its COO. The changes are made in memory here,
// so a caller finishes its own changes to state_ and then calls SaveState.
int TVirtualFiscalPrinter::NovoDocumento(const std::string& tipo, bool naoFiscal) {
    // both counters are checked before either moves
    const int coo = NextVirtualCounter(state_.COO, "COO");
    const int gnf = naoFiscal ? NextVirtualCounter(state_.GNF, "GNF") : state_.GNF;
    state_.COO = coo;
    state_.GNF = gnf;
    // CancelaNaoFiscal and SegundaViaNaoFiscalMFD later decide by this type whether they may act.
    state_.UltimoDocumento = tipo;
    // The first document after a cleared date opens the day; later ones keep that date, even past
    // midnight.
    if (state_.DataMovimento.Val == 0)
        state_.DataMovimento = DateOf(Agora());
    return state_.COO;
}

// Appends one record to the printer's MFD file without touching the state. The common fields go
// first and TEXTO last; as VirtualField returns the first match, a name repeated in fields would
// be hidden by the common one.
void TVirtualFiscalPrinter::ImprimeNaoFiscal(int coo, const std::string& documento, const std::string& registro,
                                             TVirtualRecord fields, const std::string& texto) const {
    TVirtualRecord record = {
        {"HORA", FormatDateTime("dd/mm/yyyy hh:nn:ss", Agora())},
        {"COO", Six(coo)},
        {"DOCUMENTO", documento},
        {"REGISTRO", registro},
    };
    record.insert(record.end(), fields.begin(), fields.end());
    record.emplace_back("TEXTO", texto);
    AppendVirtualRecord(File(VirtualMfdFile), record);
}

// Opens a voucher linked to the closed coupon in coupon_. The state, the coupon, the payment
// method and the amount are checked in that order before NovoDocumento takes a number.
void TVirtualFiscalPrinter::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto,
                                               Currency valor) {
    Run("AbreCupomVinculado", {{"COO", coo}, {"FORMA", codFormaPagto}, {"VALOR", CurrToStr(valor)}}, [&] {
        if (state_.Estado != estLivre)
            throw Exception("Comprovante vinculado só com o ECF livre");
        int numero = 0;
        // the coupon's COO, or that of a later document while no other coupon came
        if (!coupon_ || coupon_->Situacao != TVirtualCouponSituation::Fechado || !TryStrToInt(Trim(coo), numero) ||
            numero < coupon_->COO || numero > state_.COO)
            throw Exception("Cupom fiscal " + coo + " não admite comprovante vinculado");
        const int position = Position(codFormaPagto, state_.FormasPagamento.size());
        if (position == 0)
            throw Exception("Forma de pagamento não programada: " + codFormaPagto);
        const auto& forma = state_.FormasPagamento[static_cast<size_t>(position - 1)];
        if (!forma.PermiteVinculado)
            throw Exception("Forma de pagamento não permite comprovante vinculado: " + forma.Descricao);
        // One method may have been used in several payments of the coupon, so they are added up:
        // 30.00 and 20.00 under "02" allow a voucher of up to 50.00.
        Currency pago;
        for (const auto& p : coupon_->Pagamentos)
            if (p.Indice == Index(position))
                pago += p.Valor;
        if (valor <= Currency() || valor > pago)
            throw Exception("Valor do comprovante vinculado maior que o pago na forma " + forma.Descricao);
        const int documento = NovoDocumento("CCD", true);
        state_.CDC = NextVirtualCounter(state_.CDC, "CDC");
        // Estado and DocumentoAberto go together: the line and closing methods test both to know
        // that a document is open, and of which type.
        state_.Estado = estRelatorio;
        state_.DocumentoAberto = "CCD";
        // Copied before the clear because the opening record is written afterwards. Clearing it
        // keeps the same consumer from appearing on the next voucher.
        const std::string consumidor = state_.ConsumidorPendente;
        state_.ConsumidorPendente.clear();
        // The state is saved before the record is appended, so an exception from SaveState leaves
        // no opening record behind. The other documents here follow the same order.
        SaveState();
        ImprimeNaoFiscal(documento, "CCD", "ABERTURA",
                         {{"COOVINCULADO", Six(coupon_->COO)},
                          {"FORMA", forma.Descricao},
                          {"VALOR", Money(valor)},
                          {"CONSUMIDOR", consumidor}},
                         "COMPROVANTE DE CRÉDITO OU DÉBITO COO " + Six(coupon_->COO) + " " + forma.Descricao + " " +
                             Money(valor));
    });
}

// A line takes no number of its own: it is recorded under state_.COO, which is still the one taken
// when the voucher was opened.
void TVirtualFiscalPrinter::LinhaCupomVinculado(const std::string& linha) {
    Run("LinhaCupomVinculado", {{"LINHA", linha}}, [&] {
        if (state_.Estado != estRelatorio || state_.DocumentoAberto != "CCD")
            throw Exception("Não há comprovante vinculado aberto");
        ImprimeNaoFiscal(state_.COO, "CCD", "LINHA", {}, linha);
    });
}

// Records the line under whichever document is open, "RG" or "CCD". The indiceBMP goes no further
// than the details given to Run.
void TVirtualFiscalPrinter::LinhaRelatorioGerencial(const std::string& linha, int indiceBMP) {
    Run("LinhaRelatorioGerencial", {{"LINHA", linha}, {"INDICEBMP", IntToStr(indiceBMP)}}, [&] {
        // also the lines of a linked voucher
        if (state_.Estado != estRelatorio || state_.DocumentoAberto.empty())
            throw Exception("Não há relatório gerencial aberto");
        ImprimeNaoFiscal(state_.COO, state_.DocumentoAberto, "LINHA", {}, linha);
    });
}

// Ends either kind of open document. UltimoDocumento is left alone, so a voucher can still be
// reversed or copied after it is closed.
void TVirtualFiscalPrinter::FechaRelatorio() {
    Run("FechaRelatorio", {}, [&] {
        if (state_.Estado != estRelatorio || state_.DocumentoAberto.empty())
            throw Exception("Não há relatório ou comprovante aberto");
        // Kept for the closing record, since the member is cleared before that record is written.
        const std::string documento = state_.DocumentoAberto;
        state_.Estado = estLivre;
        state_.DocumentoAberto.clear();
        SaveState();
        ImprimeNaoFiscal(state_.COO, documento, "FECHAMENTO", {}, "FIM DO DOCUMENTO");
    });
}

// Reverses the latest voucher or non-fiscal receipt, whether a voucher is still open or the
// printer is free again. An open management report is refused. As NovoDocumento sets the last type
// to "ESTORNO", a second call in a row is refused too.
void TVirtualFiscalPrinter::CancelaNaoFiscal() {
    Run("CancelaNaoFiscal", {}, [&] {
        const bool ccdAberto = state_.Estado == estRelatorio && state_.DocumentoAberto == "CCD";
        if (!ccdAberto &&
            (state_.Estado != estLivre || (state_.UltimoDocumento != "CCD" && state_.UltimoDocumento != "CNF")))
            throw Exception("Não há comprovante não fiscal a estornar");
        // Read before NovoDocumento moves the counter: reversing COO 150 issues document 151,
        // which names 150.
        const int estornado = state_.COO;
        const int documento = NovoDocumento("ESTORNO", true);
        // Needed when the voucher was still open, as the printer then arrives here in
        // estRelatorio.
        state_.Estado = estLivre;
        state_.DocumentoAberto.clear();
        SaveState();
        ImprimeNaoFiscal(documento, "CNF", "ESTORNO", {{"COOESTORNADO", Six(estornado)}},
                         "ESTORNO DO COMPROVANTE COO " + Six(estornado));
    });
}

// Issues the last voucher again under a new COO, from the texts kept in the MFD file. The copy is
// itself of type "CCD", so it can be copied in turn.
void TVirtualFiscalPrinter::SegundaViaNaoFiscalMFD() {
    Run("SegundaViaNaoFiscalMFD", {}, [&] {
        if (state_.Estado != estLivre || state_.UltimoDocumento != "CCD")
            throw Exception("O último documento não é um comprovante vinculado");
        // The old number and its lines are collected before NovoDocumento advances the COO.
        // Records of the opening, the lines and the closing share that number, so the copy holds
        // them all in file order.
        const int original = state_.COO;
        std::vector<TVirtualRecord> linhas;
        for (const auto& r : ReadVirtualRecords(File(VirtualMfdFile)))
            if (VirtualField(r, "COO") == Six(original))
                linhas.push_back(r);
        const int documento = NovoDocumento("CCD", true);
        SaveState();
        for (const auto& r : linhas)
            ImprimeNaoFiscal(documento, "CCD", "SEGUNDAVIA", {{"COOORIGINAL", Six(original)}},
                             VirtualField(r, "TEXTO"));
        SaveState();
    });
}

// Gives the number of the last document of whatever type, not just of coupons.
std::string TVirtualFiscalPrinter::NumCupom() {
    std::string numero;
    Run("NumCupom", {}, [&] { numero = Six(state_.COO); });
    return numero;
}

// Index 0 is the general report with a fixed name, and 1 onwards picks from the programmed names.
// With two names, 0, 1 and 2 are accepted and 3 is refused.
void TVirtualFiscalPrinter::AbreRelatorioGerencial(int indice) {
    Run("AbreRelatorioGerencial", {{"INDICE", IntToStr(indice)}}, [&] {
        if (state_.Estado != estLivre)
            throw Exception("Relatório gerencial só com o ECF livre");
        if (indice < 0 || indice > static_cast<int>(state_.RelatoriosGerenciais.size()))
            throw Exception(Format("Relatório gerencial %d não programado", indice));
        const std::string nome = indice == 0 ? std::string("RELATÓRIO GERENCIAL")
                                             : state_.RelatoriosGerenciais[static_cast<size_t>(indice - 1)];
        const int documento = NovoDocumento("RG", true);
        state_.GRG = NextVirtualCounter(state_.GRG, "GRG");
        state_.Estado = estRelatorio;
        // "RG" makes LinhaCupomVinculado refuse lines here, while LinhaRelatorioGerencial and
        // FechaRelatorio accept the document.
        state_.DocumentoAberto = "RG";
        SaveState();
        ImprimeNaoFiscal(documento, "RG", "ABERTURA", {{"INDICE", Index(indice)}, {"NOME", nome}}, nome);
    });
}

// Turns the two codes into descriptions and leaves the receipt to MovimentoNaoFiscal, which looks
// both up again by name. The sign of 1 adds the amount to the payment method.
void TVirtualFiscalPrinter::NaoFiscalCompleto(const std::string& codCNF, Currency valor,
                                              const std::string& codFormaPagto, const std::string& observacao,
                                              int indiceBMP) {
    const TVirtualRecord details = {{"TOTALIZADOR", codCNF},
                                    {"VALOR", CurrToStr(valor)},
                                    {"FORMA", codFormaPagto},
                                    {"OBSERVACAO", observacao},
                                    {"INDICEBMP", IntToStr(indiceBMP)}};
    Run("NaoFiscalCompleto", details, [&] {
        const size_t cnf = FindVirtualNonFiscal(state_.TotalizadoresNaoFiscais, codCNF);
        if (cnf == std::string::npos)
            throw Exception("Totalizador não fiscal não programado: " + codCNF);
        const int forma = Position(codFormaPagto, state_.FormasPagamento.size());
        if (forma == 0)
            throw Exception("Forma de pagamento não programada: " + codFormaPagto);
        MovimentoNaoFiscal("NaoFiscalCompleto", valor, observacao, state_.TotalizadoresNaoFiscais[cnf].Nome,
                           state_.FormasPagamento[static_cast<size_t>(forma - 1)].Descricao, 1);
    });
}

// Does the work shared by NaoFiscalCompleto, Sangria and Suprimento, each of which calls it inside
// its own Run. The nome serves the error for a printer that is not free; sinal is 1 to add or -1
// to take away.
void TVirtualFiscalPrinter::MovimentoNaoFiscal(const std::string& nome, Currency valor, const std::string& observacao,
                                               const std::string& descricaoCNF, const std::string& descricaoFPG,
                                               int sinal) {
    if (state_.Estado != estLivre)
        throw Exception(nome + " só com o ECF livre");
    size_t cnf = 0;
    while (cnf < state_.TotalizadoresNaoFiscais.size() &&
           !SameText(state_.TotalizadoresNaoFiscais[cnf].Nome, descricaoCNF))
        ++cnf;
    if (cnf == state_.TotalizadoresNaoFiscais.size())
        throw Exception("Totalizador não fiscal não programado: " + descricaoCNF);
    // an empty method is the first one, the cash of the printer
    size_t forma = 0;
    // The description may be shortened, ignoring case: "Din" finds "Dinheiro". The first method
    // that begins with the text wins, so their order matters when several share a beginning.
    if (!Trim(descricaoFPG).empty())
        while (forma < state_.FormasPagamento.size() &&
               !StartsText(Trim(descricaoFPG), Trim(state_.FormasPagamento[forma].Descricao)))
            ++forma;
    // This also catches a printer with no methods at all, where an empty description leaves forma
    // at 0 and the size is 0.
    if (forma >= state_.FormasPagamento.size())
        throw Exception("Forma de pagamento não programada: " + descricaoFPG);
    // The amount checked here is the one that reaches the total and the record; the error quotes
    // the value as it was passed.
    const Currency amount = TruncaCentavos(valor);
    if (amount <= Currency())
        throw Exception("Valor inválido: " + CurrToStr(valor));
    const int documento = NovoDocumento("CNF", true);
    // With 100.00 in the method, a movement of 30.00 leaves 70.00 for Sangria and 130.00 for
    // Suprimento. The record below carries the amount without its sign.
    state_.FormasPagamento[forma].Total += Currency(sinal) * amount;
    SaveState();
    ImprimeNaoFiscal(documento, "CNF", "MOVIMENTO",
                     {{"TOTALIZADOR", state_.TotalizadoresNaoFiscais[cnf].Nome},
                      {"FORMA", state_.FormasPagamento[forma].Descricao},
                      {"VALOR", Money(amount)},
                      {"OBSERVACAO", observacao}},
                     state_.TotalizadoresNaoFiscais[cnf].Nome + " " + state_.FormasPagamento[forma].Descricao + " " +
                         Money(amount));
}

// Passes -1, so the amount leaves the total of the payment method.
void TVirtualFiscalPrinter::Sangria(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                                    const std::string& descricaoFPG) {
    Run("Sangria",
        {{"VALOR", CurrToStr(valor)},
         {"OBSERVACAO", observacao},
         {"DESCRICAOCNF", descricaoCNF},
         {"DESCRICAOFPG", descricaoFPG}},
        [&] { MovimentoNaoFiscal("Sangria", valor, observacao, descricaoCNF, descricaoFPG, -1); });
}

// The counterpart of Sangria: the same path with a sign of 1.
void TVirtualFiscalPrinter::Suprimento(Currency valor, const std::string& observacao, const std::string& descricaoCNF,
                                       const std::string& descricaoFPG) {
    Run("Suprimento",
        {{"VALOR", CurrToStr(valor)},
         {"OBSERVACAO", observacao},
         {"DESCRICAOCNF", descricaoCNF},
         {"DESCRICAOFPG", descricaoFPG}},
        [&] { MovimentoNaoFiscal("Suprimento", valor, observacao, descricaoCNF, descricaoFPG, 1); });
}

// Besides printing the grand total, it brings a printer in estRequerX back to estLivre. It does
// not serve as a way out of estRequerZ, which is refused here. No total is changed.
void TVirtualFiscalPrinter::LeituraX() {
    Run("LeituraX", {}, [&] {
        if (state_.Estado != estLivre && state_.Estado != estRequerX)
            throw Exception(std::string("Leitura X não permitida no estado ") +
                            std::string(FiscalPrinterStateName(state_.Estado)));
        const int documento = NovoDocumento("LX", true);
        state_.Estado = estLivre;
        SaveState();
        ImprimeNaoFiscal(documento, "LX", "LEITURAX", {{"GRANDETOTAL", Money(state_.GrandeTotal)}},
                         "LEITURA X GT " + Money(state_.GrandeTotal));
    });
}

// Closes the day: the totals go to the fiscal memory, then the counters move, the day's totals are
// zeroed and the printer is blocked. A zero dataHora means the time of the clock.
void TVirtualFiscalPrinter::ReducaoZ(TDateTime dataHora) {
    const std::string momento = dataHora.Val == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", dataHora);
    Run("ReducaoZ", {{"DATAHORA", momento}}, [&] {
        switch (state_.Estado) {
        case estLivre:
        case estRequerZ:
        case estRequerX:
            break;
        case estBloqueada:
            throw Exception("Redução Z do dia já emitida");
        default:
            throw Exception(std::string("Redução Z não permitida no estado ") +
                            std::string(FiscalPrinterStateName(state_.Estado)));
        }
        // A day without documents has no date yet, and the record needs one.
        if (state_.DataMovimento.Val == 0)
            state_.DataMovimento = DateOf(Agora());
        Currency liquida;
        TVirtualRecord record = {
            {"HORA", momento.empty() ? FormatDateTime("dd/mm/yyyy hh:nn:ss", Agora()) : momento},
            {"CRZ", IntToStr(state_.CRZ + 1)},
            {"COO", IntToStr(state_.COO + 1)},
            {"CRO", IntToStr(state_.CRO)},
            {"DATAMOVIMENTO", DateToStr(state_.DataMovimento)},
            {"GRANDETOTAL", Money(state_.GrandeTotal)},
        };
        for (size_t i = 0; i < state_.Aliquotas.size(); ++i) {
            const auto& a = state_.Aliquotas[i];
            // One field per rate, holding type, percentage and total, such as "T|18.00|250.00".
            record.emplace_back("ALIQUOTA" + Index(static_cast<int>(i) + 1),
                                std::string(1, a.Tipo) + "|" + Money(a.Percentual) + "|" + Money(a.Total));
            liquida += a.Total;
        }
        for (const auto& total : VirtualTotalNames())
            record.emplace_back(std::string(total.Name), Money(state_.Totais.*total.Field));
        const auto& t = state_.Totais;
        liquida += t.SubstituicaoTributaria + t.Isencao + t.NaoTributado + t.SubstituicaoTributariaISSQN +
                   t.IsencaoISSQN + t.NaoTributadoISSQN;
        // Gross is rebuilt from net by adding back what lowered it and removing what raised it.
        // Net sales of 1000.00 with 50.00 cancelled, 20.00 of discounts and 10.00 of surcharges
        // give 1060.00.
        const Currency bruta = liquida + t.Cancelamentos + t.CancelamentosISSQN + t.Descontos + t.DescontosISSQN -
                               t.Acrescimos - t.AcrescimosISSQN;
        record.emplace_back("VENDALIQUIDA", Money(liquida));
        record.emplace_back("VENDABRUTA", Money(bruta));
        // This has to come before the totals are cleared. If the append throws, the counters, the
        // totals and Estado are still those of the open day.
        AppendVirtualRecord(File(VirtualFiscalMemoryFile), record);

        // The Z takes a COO but, with false, no GNF.
        const int documento = NovoDocumento("RZ", false);
        state_.CRZ = NextVirtualCounter(state_.CRZ, "CRZ");
        // Just the day's amounts are zeroed: rates and payment methods stay programmed, and
        // GrandeTotal runs on.
        for (auto& a : state_.Aliquotas)
            a.Total = Currency();
        for (auto& f : state_.FormasPagamento)
            f.Total = Currency();
        state_.Totais = {};
        state_.ReducaoZPendente = false;
        // DataMovimento is kept so that ChecaDia can tell when to release the printer. If the Z of
        // the 10th is issued on the 11th, the next ChecaDia already finds a later day and frees
        // it.
        state_.Estado = estBloqueada;
        SaveState();
        ImprimeNaoFiscal(
            documento, "RZ", "REDUCAOZ",
            {{"CRZ", IntToStr(state_.CRZ)}, {"VENDABRUTA", Money(bruta)}, {"GRANDETOTAL", Money(state_.GrandeTotal)}},
            "REDUÇÃO Z CRZ " + IntToStr(state_.CRZ) + " VENDA BRUTA " + Money(bruta));
    });
}

// Lists the Z records of a range of dates or of CRZ numbers. With a file name the list goes to
// that file; without one it is printed as a document.
void TVirtualFiscalPrinter::LeituraMemoriaFiscal(const TFiscalPrinterRange& faixa, bool simplificada,
                                                 const std::string& arquivo) {
    const bool porData = faixa.Tipo == rgDatas;
    const TVirtualRecord details = {
        {"INICIAL", porData ? DateToStr(faixa.DataInicial) : IntToStr(faixa.Inicial)},
        {"FINAL", porData ? DateToStr(faixa.DataFinal) : IntToStr(faixa.Final)},
        {"SIMPLIFICADA", simplificada ? "T" : "F"},
        {"ARQUIVO", arquivo},
    };
    Run(arquivo.empty() ? "LeituraMemoriaFiscal" : "LeituraMemoriaFiscalSerial", details, [&] {
        // A blocked printer, or one waiting for its Z, may still be read, and Estado is not
        // changed by it.
        if (state_.Estado != estLivre && state_.Estado != estBloqueada && state_.Estado != estRequerZ)
            throw Exception(std::string("Leitura da memória fiscal não permitida no estado ") +
                            std::string(FiscalPrinterStateName(state_.Estado)));
        std::vector<std::string> linhas = {
            simplificada ? "LEITURA DA MEMÓRIA FISCAL SIMPLIFICADA" : "LEITURA DA MEMÓRIA FISCAL COMPLETA",
            "PERÍODO: " + VirtualField(details, "INICIAL") + " A " + VirtualField(details, "FINAL")};
        for (const auto& r : ReadVirtualRecords(File(VirtualFiscalMemoryFile))) {
            // Both ends belong to the range: CRZ 3 to 5 lists 3, 4 and 5.
            const bool dentro =
                porData ? DateField(r).Val >= faixa.DataInicial.Val && DateField(r).Val <= faixa.DataFinal.Val
                        : IntField(r, "CRZ") >= faixa.Inicial && IntField(r, "CRZ") <= faixa.Final;
            if (!dentro)
                continue;
            std::string linha = "CRZ " + PadLeft(VirtualField(r, "CRZ"), 4, U'0') + " COO " +
                                PadLeft(VirtualField(r, "COO"), 6, U'0') + " DATA " + VirtualField(r, "DATAMOVIMENTO");
            if (!simplificada)
                linha += " VENDA BRUTA " + VirtualField(r, "VENDABRUTA") + " GT " + VirtualField(r, "GRANDETOTAL");
            linhas.push_back(linha);
        }
        if (!arquivo.empty()) {
            std::string texto;
            for (const auto& l : linhas)
                texto += l + "\r\n";
            // Binary mode keeps the "\r\n" endings as written, and an existing file is replaced.
            std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
            out << texto;
            // Closing first flushes the buffer, so the test below also sees an error that shows up
            // at that point.
            out.close();
            if (!out)
                throw EInOutError("Não foi possível gravar " + arquivo);
            // Leaves just the lambda. A reading to a file takes no COO and saves no state.
            return;
        }
        const int documento = NovoDocumento("LMF", true);
        SaveState();
        // The heading, the period and the Z lines share the one COO taken above.
        for (const auto& l : linhas)
            ImprimeNaoFiscal(documento, "LMF", "LINHA", {{"SIMPLIFICADA", simplificada ? "T" : "F"}}, l);
    });
}
