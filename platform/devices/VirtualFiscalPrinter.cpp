/*
 * Simulates a fiscal printer with files in one folder instead of a device. The commands here,
 * except Espera, hand Run their name, the details to journal and a function with their own work.
 * Run loads state and coupon on first use, takes what the script holds for that name, checks the
 * day, then refuses or executes the command and journals the result. The members state_ and
 * resposta_ carry the outcome to the getters and to the next command, so a command that changes
 * state_ has to save it itself.
 */
#include "platform/devices/VirtualFiscalPrinter.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace {

void WriteScript(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines)
        out << line << '\n';
    // Closing flushes the buffer, so the test below also catches a write that fails only at the
    // end, as well as a failed open.
    out.close();
    if (!out)
        throw EInOutError("Não foi possível gravar " + path);
}

// The first word of a line and the rest, trimmed.
std::pair<std::string, std::string> SplitWord(const std::string& line) {
    const auto blank = line.find_first_of(" \t");
    if (blank == std::string::npos)
        return {line, ""};
    return {line.substr(0, blank), Trim(line.substr(blank + 1))};
}

// An empty optional means the script says nothing on that point. Refusal may hold an empty text,
// from FALHA without an answer, and still refuses.
struct ScriptStep {
    std::optional<std::string> Refusal;
    std::optional<TFiscalPrinterState> State;
    std::optional<std::string> Cmc7;
    bool LowPaper = false;
};

// Takes from the script what applies to the next command of that name and rewrites the rest.
ScriptStep TakeScript(const std::string& path, const std::string& command) {
    ScriptStep step;
    if (!FileExists(path))
        return step;
    std::vector<std::string> keep;
    bool taken = false;
    // Only the first matching line of each kind is taken: with two FALHA lines for VendeItem, the
    // first call uses one and the second call the other.
    for (const auto& raw : ReadLines(path)) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') {
            keep.push_back(raw);
            continue;
        }
        const auto [word, rest] = SplitWord(line);
        const std::string instruction = UpperCase(word);
        if (instruction == "FALHA") {
            const auto [name, answer] = SplitWord(rest);
            if (name.empty())
                throw Exception("Roteiro da impressora virtual: FALHA sem comando");
            // The command name must match in case, unlike the instruction word. FALHA lines for
            // other commands stay in the file.
            if (!step.Refusal && name == command) {
                step.Refusal = answer;
                taken = true;
                continue;
            }
        } else if (instruction == "POUCOPAPEL") {
            if (!step.LowPaper) {
                step.LowPaper = true;
                taken = true;
                continue;
            }
        } else if (instruction == "CMC7") {
            if (!step.Cmc7 && command == "LeituraCMC7") {
                step.Cmc7 = rest;
                taken = true;
                continue;
            }
        } else if (instruction == "ESTADO") {
            if (!step.State) {
                step.State = FiscalPrinterStateFromName(rest);
                taken = true;
                continue;
            }
        } else {
            // This leaves before the file is rewritten, so instructions already matched in this
            // pass are not lost.
            throw Exception("Instrução desconhecida no roteiro da impressora virtual: " + line);
        }
        keep.push_back(raw);
    }
    if (taken)
        WriteScript(path, keep);
    return step;
}

std::string FolderOf(const std::string& configured) {
    // File() joins folder and name directly, so both results need the trailing delimiter.
    if (Trim(configured).empty())
        return IncludeTrailingPathDelimiter(GetCurrentDir()) + "ImpressoraVirtual/";
    return IncludeTrailingPathDelimiter(configured);
}

} // namespace

// props_ is a reference: the properties must outlive the printer, and later changes to them show
// in the next command. No file is read yet.
TVirtualFiscalPrinter::TVirtualFiscalPrinter(const TFiscalPrinterProperties& properties,
                                             const TFiscalPrinterDriverSettings& settings)
    : props_(properties), folder_(FolderOf(settings.VirtualFolder)), fixedClock_(settings.FixedClock),
      recordWaits_(settings.RecordWaits) {}

TDateTime TVirtualFiscalPrinter::Agora() const {
    return fixedClock_ ? *fixedClock_ : Now();
}

// The answer comes from resposta_, so callers set that member before journaling.
void TVirtualFiscalPrinter::Journal(const std::string& name, const std::string& outcome, const TVirtualRecord& details,
                                    bool lowPaper, bool noticed) const {
    TVirtualRecord record = {
        {"HORA", FormatDateTime("dd/mm/yyyy hh:nn:ss", Agora())},
        {"COMANDO", name},
        {"TIMEOUT", IntToStr(props_.TimeOut)},
        {"EXIBEMENSAGEM", props_.ExibeMensagem ? "T" : "F"},
        {"RESULTADO", outcome},
        {"RESPOSTA", resposta_},
    };
    record.insert(record.end(), details.begin(), details.end());
    if (lowPaper)
        record.emplace_back("POUCOPAPEL", "T");
    if (noticed)
        record.emplace_back("AVISOPOUCOPAPEL", "T");
    AppendVirtualRecord(File(VirtualJournalFile), record);
}

void TVirtualFiscalPrinter::SaveState() const {
    WriteVirtualState(File(VirtualStateFile), state_);
}

void TVirtualFiscalPrinter::SaveCoupon() const {
    if (coupon_)
        WriteVirtualCoupon(File(VirtualCouponFile), *coupon_);
}

void TVirtualFiscalPrinter::Run(const std::string& name, const TVirtualRecord& details,
                                const std::function<void()>& command) {
    ForceDirectories(folder_);
    // Run reads both files once per object; after that the members are what counts.
    if (!loaded_) {
        state_ = ReadVirtualState(File(VirtualStateFile));
        coupon_ = ReadVirtualCoupon(File(VirtualCouponFile));
        loaded_ = true;
    }
    const ScriptStep step = TakeScript(File(VirtualScriptFile), name);
    // Applied before ChecaDia, so the day check sees the scripted state, and saved even when this
    // same command is then refused.
    if (step.State) {
        state_.Estado = *step.State;
        SaveState();
    }
    ChecaDia();
    const bool noticed = step.LowPaper && static_cast<bool>(props_.OnMsgPoucoPapel);
    if (noticed)
        props_.OnMsgPoucoPapel();
    if (step.Refusal) {
        resposta_ = *step.Refusal;
        Journal(name, "ERRO", details, step.LowPaper, noticed);
        throw Exception(Format("A impressora recusou o comando %s: %s", name, resposta_));
    }
    resposta_.clear();
    cmc7_ = step.Cmc7;
    // Nothing is rolled back on failure, so a command should finish its checks before it changes
    // state_. The bare throw keeps the exception's type for the caller.
    try {
        command();
    } catch (const std::exception& e) {
        resposta_ = e.what();
        Journal(name, "ERRO", details, step.LowPaper, noticed);
        throw;
    }
    Journal(name, "OK", details, step.LowPaper, noticed);
}

void TVirtualFiscalPrinter::Ativar() {
    Run("Ativar",
        {{"MODELO", std::string(FiscalPrinterModelName(props_.Modelo))},
         {"PORTA", props_.Porta},
         {"VELOCIDADE", IntToStr(props_.Velocidade)}},
        [this] {
            state_.Ativa = true;
            SaveState();
        });
}

void TVirtualFiscalPrinter::Desativar() {
    Run("Desativar", {}, [this] {
        state_.Ativa = false;
        SaveState();
    });
}

bool TVirtualFiscalPrinter::EmLinha(int timeOutSeconds) {
    try {
        // The empty command fails only through Run itself, for example on a FALHA EmLinha line.
        // The time-out is journaled, not waited for.
        Run("EmLinha", {{"ESPERA", IntToStr(timeOutSeconds)}}, [] {});
        return true;
    } catch (const std::exception&) {
        return false; // a printer that does not answer is not on line
    }
}

TFiscalPrinterState TVirtualFiscalPrinter::Estado() {
    Run("Estado", {}, [] {});
    // Read after Run, so a scripted ESTADO line already shows in this answer.
    return state_.Estado;
}

void TVirtualFiscalPrinter::DefinePathDLL(const std::string& folder) {
    // The script and journal name is PathDLL, not the method's name.
    Run("PathDLL", {{"PASTA", folder}}, [] {});
}

void TVirtualFiscalPrinter::Espera(int milliseconds) {
    // Waits bypass Run and use up no script line. When recorded, they return at once, and the
    // journal line still carries the previous command's answer.
    if (!recordWaits_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    ForceDirectories(folder_);
    Journal("Espera", "OK", {{"MILISSEGUNDOS", IntToStr(milliseconds)}}, false);
}
