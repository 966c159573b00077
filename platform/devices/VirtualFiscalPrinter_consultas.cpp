// The virtual printer's answers on its identity, counters, clock and totals, its programming, the
// drawer, cheques and authentication.

#include "platform/devices/VirtualFiscalPrinter.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <cstring>

namespace {

// Counters are answered as fixed-width text: number 7 with width 4 gives 0007.
std::string Zeros(int number, int width) {
    return PadLeft(IntToStr(number), width, U'0');
}

// Takes a position counted from 1, so callers add one to their list index: index 0 is answered as
// 01.
std::string Index(int position) {
    return Zeros(position, 2);
}

std::string Flag(bool value) {
    return value ? "T" : "F";
}

} // namespace

// The journal records the field as its enum number, so reordering TFiscalPrinterText changes what
// journal lines and their readers mean. A field without a case leaves the text empty and the
// command still ends as OK.
std::string TVirtualFiscalPrinter::LeTexto(TFiscalPrinterText campo) {
    std::string text;
    Run("LeTexto", {{"CAMPO", IntToStr(static_cast<int>(campo))}}, [&] {
        switch (campo) {
        case txtNumSerie:
            text = state_.NumSerie;
            break;
        case txtCNPJ:
            text = state_.CNPJ;
            break;
        case txtIE:
            text = state_.IE;
            break;
        case txtNumCRO:
            // Each counter has its own width, and callers receive the zeros as part of the text:
            // CRO 3 is 0003, while CCF 3 is 000003.
            text = Zeros(state_.CRO, 4);
            break;
        case txtNumCCF:
            text = Zeros(state_.CCF, 6);
            break;
        case txtNumECF:
            text = Zeros(state_.NumECF, 3);
            break;
        case txtNumGRG:
            text = Zeros(state_.GRG, 6);
            break;
        case txtNumGNF:
            text = Zeros(state_.GNF, 6);
            break;
        case txtNumCDC:
            text = Zeros(state_.CDC, 4);
            break;
        case txtNumVersao:
            text = state_.NumVersao;
            break;
        case txtSubModeloECF:
            text = state_.SubModelo;
            break;
        }
    });
    return text;
}

// Like LeTexto, journals the enum number and picks one stored value; nothing is computed here. A
// total without a case is answered as zero.
Currency TVirtualFiscalPrinter::LeTotal(TFiscalPrinterTotal total) {
    Currency value;
    Run("LeTotal", {{"TOTAL", IntToStr(static_cast<int>(total))}}, [&] {
        const auto& t = state_.Totais;
        switch (total) {
        case totGrandeTotal:
            // The grand total is kept in state_ itself, apart from Totais, which holds the day's
            // totals.
            value = state_.GrandeTotal;
            break;
        case totCancelamentos:
            value = t.Cancelamentos;
            break;
        case totDescontos:
            value = t.Descontos;
            break;
        case totAcrescimos:
            value = t.Acrescimos;
            break;
        case totIsencao:
            value = t.Isencao;
            break;
        case totNaoTributado:
            value = t.NaoTributado;
            break;
        case totSubstituicaoTributaria:
            value = t.SubstituicaoTributaria;
            break;
        case totIsencaoISSQN:
            value = t.IsencaoISSQN;
            break;
        case totNaoTributadoISSQN:
            value = t.NaoTributadoISSQN;
            break;
        case totSubstituicaoTributariaISSQN:
            value = t.SubstituicaoTributariaISSQN;
            break;
        case totDescontosISSQN:
            value = t.DescontosISSQN;
            break;
        case totAcrescimosISSQN:
            value = t.AcrescimosISSQN;
            break;
        case totCancelamentosISSQN:
            value = t.CancelamentosISSQN;
            break;
        }
    });
    return value;
}

// This and the short getters below share one pattern: the command copies a field of state_ into a
// local, which is returned after Run. Reading state_ before Run could give the defaults of a state
// not yet loaded.
bool TVirtualFiscalPrinter::Arredonda() {
    bool value = false;
    Run("Arredonda", {}, [&] { value = state_.Arredonda; });
    return value;
}

TDateTime TVirtualFiscalPrinter::DataHora() {
    TDateTime value;
    // Goes through Agora, so a fixed clock in the settings is also what the program reads as the
    // printer's time.
    Run("DataHora", {}, [&] { value = Agora(); });
    return value;
}

TDateTime TVirtualFiscalPrinter::DataMovimento() {
    TDateTime value;
    // The movement day is stored state and can differ from the clock's day. It is read after
    // ChecaDia has run for this command.
    Run("DataMovimento", {}, [&] { value = state_.DataMovimento; });
    return value;
}

TDateTime TVirtualFiscalPrinter::DataHoraSB() {
    TDateTime value;
    Run("DataHoraSB", {}, [&] { value = state_.DataHoraSB; });
    return value;
}

bool TVirtualFiscalPrinter::HorarioVerao() {
    bool value = false;
    Run("HorarioVerao", {}, [&] { value = state_.HorarioVerao; });
    return value;
}

bool TVirtualFiscalPrinter::MFD() {
    bool value = false;
    Run("MFD", {}, [&] { value = state_.MFD; });
    return value;
}

int TVirtualFiscalPrinter::Colunas() {
    int value = 0;
    Run("Colunas", {}, [&] { value = state_.Colunas; });
    return value;
}

// Answers registers 26, 154 and 65 and refuses the others. The number is compared as text after
// trimming, so 026 is not taken for 26.
std::string TVirtualFiscalPrinter::RetornaInfoECF(const std::string& registrador) {
    std::string answer;
    Run("RetornaInfoECF", {{"REGISTRADOR", registrador}}, [&] {
        const std::string numero = Trim(registrador);
        // the moment of the last reduction Z: 26, and 154 in two forms
        auto ultimaReducao = [&](const char* formato) {
            const auto memory = ReadVirtualRecords(File(VirtualFiscalMemoryFile));
            TDateTime momento;
            // With no reduction, or an unreadable moment, the answer is zeros of the same length
            // as a real one: 12 for ddmmyyhhnnss. This works because each format letter stands for
            // one digit of output.
            if (memory.empty() || !TryStrToDateTime(VirtualField(memory.back(), "HORA"), momento))
                return std::string(std::strlen(formato), '0');
            return FormatDateTime(formato, momento);
        };
        // Register 154 uses a four-digit year when the printer has an MFD, giving 14 characters
        // instead of 12. Register 65 returns one raw character whose code is StatusEstendido, or
        // an empty text when that is zero, so its callers must be ready for both.
        if (numero == "26")
            answer = ultimaReducao("ddmmyyhhnnss");
        else if (numero == "154")
            answer = ultimaReducao(state_.MFD ? "ddmmyyyyhhnnss" : "ddmmyyhhnnss");
        else if (numero == "65")
            answer =
                state_.StatusEstendido == 0 ? std::string() : std::string(1, static_cast<char>(state_.StatusEstendido));
        else
            throw Exception("Informação " + registrador + " não disponível nesta impressora");
    });
    return answer;
}

std::vector<TFiscalPrinterRate> TVirtualFiscalPrinter::LeTotaisAliquota() {
    std::vector<TFiscalPrinterRate> rates;
    // The name in script and journal is LerTotaisAliquota, with an r the method lacks. A FALHA
    // line has to use this spelling to match.
    Run("LerTotaisAliquota", {}, [&] {
        for (size_t i = 0; i < state_.Aliquotas.size(); ++i) {
            // Positions follow the order in which the rates were programmed, so removing or
            // reordering entries would change the codes that callers hold.
            const int position = static_cast<int>(i) + 1;
            const auto& a = state_.Aliquotas[i];
            rates.push_back({position, Index(position), a.Percentual, a.Tipo, a.Total});
        }
    });
    return rates;
}

std::vector<TFiscalPrinterPaymentMethod> TVirtualFiscalPrinter::LeTotaisFormaPagamento() {
    std::vector<TFiscalPrinterPaymentMethod> methods;
    // Here too the script name, LerTotaisFormaPagamento, differs from the method's.
    Run("LerTotaisFormaPagamento", {}, [&] {
        for (size_t i = 0; i < state_.FormasPagamento.size(); ++i) {
            const auto& f = state_.FormasPagamento[i];
            methods.push_back({Index(static_cast<int>(i) + 1), f.Descricao, f.PermiteVinculado, f.Total});
        }
    });
    return methods;
}

std::vector<TFiscalPrinterNonFiscal> TVirtualFiscalPrinter::LeComprovantesNaoFiscais() {
    std::vector<TFiscalPrinterNonFiscal> items;
    Run("LeComprovantesNaoFiscais", {}, [&] {
        // The code is asked for with the list and the index because an entry may be stored without
        // a code of its own, its place then standing for it.
        for (size_t i = 0; i < state_.TotalizadoresNaoFiscais.size(); ++i)
            items.push_back(
                {VirtualNonFiscalCode(state_.TotalizadoresNaoFiscais, i), state_.TotalizadoresNaoFiscais[i].Nome});
    });
    return items;
}

std::vector<TFiscalPrinterReport> TVirtualFiscalPrinter::LeRelatoriosGerenciais() {
    std::vector<TFiscalPrinterReport> items;
    Run("LeRelatoriosGerenciais", {}, [&] {
        for (size_t i = 0; i < state_.RelatoriosGerenciais.size(); ++i)
            items.push_back({Index(static_cast<int>(i) + 1), state_.RelatoriosGerenciais[i]});
    });
    return items;
}

// Accepts only the next free place, so lists grow without gaps. With three entries, an empty text
// or 4 returns 3, the index of the new entry; 2 is refused as already programmed and 5 as out of
// sequence.
size_t TVirtualFiscalPrinter::NovaPosicao(const std::string& posicao, size_t size, const std::string& lista) {
    const std::string texto = Trim(posicao);
    if (texto.empty())
        return size;
    int numero = 0;
    // Refusing values below 1 here keeps the casts to size_t further down from turning a negative
    // number into a huge one.
    if (!TryStrToInt(texto, numero) || numero < 1)
        throw Exception("Posição inválida para " + lista + ": " + posicao);
    if (static_cast<size_t>(numero) <= size)
        throw Exception(Format("Posição %s já programada em %s", Index(numero), lista));
    if (static_cast<size_t>(numero) != size + 1)
        throw Exception(Format("Posição %s fora de sequência em %s", Index(numero), lista));
    return size;
}

namespace {

// The printer takes its programming only between documents.
void ChecaProgramacao(TFiscalPrinterState estado) {
    // The programming commands call this first, before they change state_, so a refusal leaves the
    // programming as it was. States other than these four pass.
    if (estado == estVenda || estado == estPagamento || estado == estRelatorio || estado == estNaoFiscal)
        throw Exception("Programação só com o ECF livre");
}

} // namespace

// All checks come before the push, so a refused rate leaves the list and the state file untouched.
void TVirtualFiscalPrinter::ProgramaAliquota(Currency aliquota, char tipo, const std::string& posicao) {
    Run("ProgramaAliquota", {{"ALIQUOTA", CurrToStr(aliquota)}, {"TIPO", std::string(1, tipo)}, {"POSICAO", posicao}},
        [&] {
            ChecaProgramacao(state_.Estado);
            if (tipo != 'T' && tipo != 'S')
                throw Exception(std::string("Tipo de alíquota inválido: ") + tipo);
            // Zero is allowed and 100 is not: 18 and 99.99 pass, while 100 and -1 are refused.
            if (aliquota < Currency() || aliquota >= Currency(100))
                throw Exception("Alíquota inválida: " + CurrToStr(aliquota));
            // Called for its checks; the index it returns is where push_back puts the entry
            // anyway.
            NovaPosicao(posicao, state_.Aliquotas.size(), "alíquotas");
            // The new rate starts the day with a total of zero.
            state_.Aliquotas.push_back({tipo, aliquota, Currency()});
            SaveState();
        });
}

void TVirtualFiscalPrinter::ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado,
                                                   const std::string& posicao) {
    Run("ProgramaFormaPagamento",
        {{"DESCRICAO", descricao}, {"VINCULADO", Flag(permiteVinculado)}, {"POSICAO", posicao}}, [&] {
            ChecaProgramacao(state_.Estado);
            // Trimming serves only this test; the description is stored as it was given, blanks
            // included.
            if (Trim(descricao).empty())
                throw Exception("Descrição da forma de pagamento vazia");
            NovaPosicao(posicao, state_.FormasPagamento.size(), "formas de pagamento");
            state_.FormasPagamento.push_back({descricao, permiteVinculado, Currency()});
            SaveState();
        });
}

void TVirtualFiscalPrinter::MudaArredondamento(bool arredonda) {
    Run("MudaArredondamento", {{"ARREDONDA", Flag(arredonda)}}, [&] {
        ChecaProgramacao(state_.Estado);
        state_.Arredonda = arredonda;
        SaveState();
    });
}

void TVirtualFiscalPrinter::MudaHorarioVerao(bool horarioVerao) {
    Run("MudaHorarioVerao", {{"HORARIOVERAO", Flag(horarioVerao)}}, [&] {
        ChecaProgramacao(state_.Estado);
        // Only the flag changes. Agora does not read it, so the printer's clock does not move by
        // an hour.
        state_.HorarioVerao = horarioVerao;
        SaveState();
    });
}

// Unlike the other lists, posicao is a free code here and may hold letters or skip numbers, so
// NovaPosicao is not used. It only has to be one that the list does not already answer to.
void TVirtualFiscalPrinter::ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo,
                                                         const std::string& posicao) {
    Run("ProgramaComprovanteNaoFiscal", {{"DESCRICAO", descricao}, {"TIPO", tipo}, {"POSICAO", posicao}}, [&] {
        ChecaProgramacao(state_.Estado);
        auto& itens = state_.TotalizadoresNaoFiscais;
        if (Trim(descricao).empty())
            throw Exception("Descrição do totalizador não fiscal vazia");
        std::string codigo = Trim(posicao);
        if (!codigo.empty() && FindVirtualNonFiscal(itens, codigo) != std::string::npos)
            throw Exception("Totalizador não fiscal " + codigo + " já programado");
        // a code equal to the new place needs no code of its own
        int numero = 0;
        // With two entries, code 3 names the place the new one gets anyway and is stored empty; 7
        // or a code with letters is kept as given. The cast is compared with a size of at least 1,
        // so the zero left by a text that is no number cannot match.
        if (TryStrToInt(codigo, numero) && static_cast<size_t>(numero) == itens.size() + 1)
            codigo.clear();
        itens.push_back({codigo, descricao});
        SaveState();
    });
}

void TVirtualFiscalPrinter::ProgramaRelatoriosGerenciais(const std::string& descricao, const std::string& posicao) {
    Run("ProgramaRelatoriosGerenciais", {{"DESCRICAO", descricao}, {"POSICAO", posicao}}, [&] {
        ChecaProgramacao(state_.Estado);
        if (Trim(descricao).empty())
            throw Exception("Descrição do relatório gerencial vazia");
        // Checks the position before the push, as for rates; the report's place in the list is its
        // only number.
        NovaPosicao(posicao, state_.RelatoriosGerenciais.size(), "relatórios gerenciais");
        state_.RelatoriosGerenciais.push_back(descricao);
        SaveState();
    });
}

void TVirtualFiscalPrinter::ProgramaIdAplicativoMFD(const std::string& nome) {
    Run("ProgramaIdAplicativoMFD", {{"NOME", nome}}, [&] {
        ChecaProgramacao(state_.Estado);
        // The application's name is refused on a printer without an MFD, even when it is free for
        // programming.
        if (!state_.MFD)
            throw Exception("ECF sem MFD");
        state_.IdAplicativo = nome;
        SaveState();
    });
}

void TVirtualFiscalPrinter::AbreGaveta() {
    // There is no drawer to move, but passing through Run still journals the request and lets a
    // FALHA AbreGaveta line refuse it.
    Run("AbreGaveta", {}, [] {});
}

std::string TVirtualFiscalPrinter::LeituraCMC7() {
    std::string cmc7;
    Run("LeituraCMC7", {}, [&] {
        // Run sets cmc7_ from the script just before this, so a cheque serves one reading only. A
        // CMC7 line without text counts as a cheque and gives an empty answer, while no line at
        // all is refused.
        if (!cmc7_)
            throw Exception("Nenhum cheque para leitura");
        cmc7 = *cmc7_;
    });
    return cmc7;
}

// Nothing is printed: the journal line with these details is the whole result, which is why every
// argument is listed there.
void TVirtualFiscalPrinter::ImprimeCheque(const std::string& banco, Currency valor, const std::string& favorecido,
                                          const std::string& cidade, TDateTime data, const std::string& observacao) {
    Run("ImprimeCheque",
        {{"BANCO", banco},
         {"VALOR", CurrToStr(valor)},
         {"FAVORECIDO", favorecido},
         {"CIDADE", cidade},
         {"DATA", DateToStr(data)},
         {"OBSERVACAO", observacao}},
        [&] {
            // Zero is refused as well as negative amounts, and the attempt is journaled as ERRO
            // with the amount given.
            if (valor <= Currency())
                throw Exception("Valor do cheque inválido: " + CurrToStr(valor));
        });
}

void TVirtualFiscalPrinter::AutenticacaoMFD(const std::string& linhas, const std::string& texto) {
    // Both texts are journaled as received, with no check on linhas, and state_ is not changed by
    // the command itself.
    Run("AutenticacaoMFD", {{"LINHAS", linhas}, {"TEXTO", texto}}, [] {});
}
