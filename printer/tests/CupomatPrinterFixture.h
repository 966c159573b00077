/*
 * Drives libcupomat.so from a test through pointers to its exports, over a virtual printer whose
 * state lies in files. Open and Load both define the model and open the port: Open writes a new
 * state file first, Load takes the one already written. The Call and Out helpers then run the
 * exports by name. Results are checked from three sides: the caller's buffers, the journal and
 * state files of the printer, and the log.
 */
#pragma once

// libcupomat.so over a virtual printer put in a known state through its state file.

#include "printer/tests/CupomatTestFolder.h"

#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

// A caller's buffer filled with canary bytes.
struct CanaryBuffer {
    static constexpr char Canary = '~';
    char Bytes[2048];
    CanaryBuffer() { std::memset(Bytes, Canary, sizeof Bytes); }
    operator char*() { return Bytes; }
    // The answer up to its NUL.
    std::string Text() const { return std::string(Bytes, strnlen(Bytes, sizeof Bytes)); }
    bool Untouched() const { return UntouchedFrom(0); }
    // A start at or past the end of the buffer leaves nothing to check and answers true.
    bool UntouchedFrom(size_t first) const {
        for (size_t i = first; i < sizeof Bytes; ++i)
            if (Bytes[i] != Canary)
                return false;
        return true;
    }
};

class CupomatPrinterTest : public ::testing::Test {
public:
    using T = const char*;

    // The state file of the printer and the model it is opened as.
    void Open(const std::string& state, T model = "Bematech") {
        if (!Lib)
            Lib.emplace("cupomat");
        // The port is closed before the state file is replaced, so that a test calling Open again
        // starts from the new state. The result is ignored because on the first call nothing is
        // open yet.
        Call0("Korvel_FI_FechaPortaSerial");
        ForceDirectories(Folder.Path("ecf"));
        std::ofstream(Folder.Printer(VirtualStateFile), std::ios::trunc) << state;
        // A failure scripted for the previous state must not hit the next one. The file may not
        // exist, so the result is ignored.
        std::remove(Folder.Printer(VirtualScriptFile).c_str());
        ASSERT_EQ(Fn<int(T, T, int)>("Korvel_DefineModelo")(model, "COM1", 60), 1);
        ASSERT_EQ(Call0("Korvel_FI_AbrePortaSerial"), 1);
    }
    // The component defined but the port left closed.
    void Define(T model = "Bematech", int timeOut = 60) {
        if (!Lib)
            Lib.emplace("cupomat");
        ASSERT_EQ(Fn<int(T, T, int)>("Korvel_DefineModelo")(model, "COM1", timeOut), 1);
    }
    // The component defined over the state already written, and the port opened.
    void Load(T model = "Bematech", int timeOut = 60) {
        Define(model, timeOut);
        ASSERT_EQ(Call0("Korvel_FI_AbrePortaSerial"), 1);
    }
    void FiscalMemory(const std::string& records) const {
        std::ofstream(Folder.Printer(VirtualFiscalMemoryFile), std::ios::trunc) << records;
    }

    template <typename F> F* Fn(const char* name) const { return Lib->Get<F>(name); }
    int Call0(const char* name) const { return Fn<int()>(name)(); }
    int Call1(const char* name, T a) const { return Fn<int(T)>(name)(a); }
    int Call2(const char* name, T a, T b) const { return Fn<int(T, T)>(name)(a, b); }
    int Call3(const char* name, T a, T b, T c) const { return Fn<int(T, T, T)>(name)(a, b, c); }
    int Out1(const char* name, char* a) const { return Fn<int(char*)>(name)(a); }
    int Out2(const char* name, char* a, char* b) const { return Fn<int(char*, char*)>(name)(a, b); }
    // The answer of a one-buffer export, "" when it did not answer 1.
    std::string Answer(const char* name) const {
        CanaryBuffer b;
        // A result other than 1 gives "<falhou>", so a comparison with the expected answer fails
        // and shows that the call itself did.
        return Out1(name, b) == 1 ? b.Text() : std::string("<falhou>");
    }

    std::pair<int, std::string> LastError() const {
        int code = -1;
        char message[256];
        // The fill and the bounded strnlen below keep the read inside the array even when no NUL
        // was written.
        std::memset(message, 'x', sizeof message);
        EXPECT_EQ(Fn<int(int*, char*)>("Korvel_RetornoImpressora")(&code, message), 1);
        return {code, std::string(message, strnlen(message, sizeof message))};
    }
    bool Logged(const std::string& text) const {
        for (const auto& line : Folder.LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    size_t Count(const std::string& command) const {
        size_t n = 0;
        for (const auto& r : Folder.Journal())
            n += VirtualField(r, "COMANDO") == command ? 1 : 0;
        return n;
    }
    std::string Field(const std::string& command, const char* name) const {
        return VirtualField(Folder.LastCommand(command), name);
    }
    TVirtualPrinterState State() const { return ReadVirtualState(Folder.Printer(VirtualStateFile)); }

    CupomatTestFolder Folder;
    // Declared after Folder, so it is destroyed first: the library goes while the folder with its
    // log and printer files still exists.
    std::optional<korvel::test::SharedLibrary> Lib;
};
