#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <functional>
#include <string>

KORVEL_EXCEPTION_CLASS(EACBrTXTClassErro, Exception);

// Line buffer of one fixed-width text file and the field formatters its register writers compose lines with.
// Lines are kept as UTF-8 and written as Windows-1252, each followed by CR LF.
class TACBrTXTClass {
public:
    // Receives the message of a failed field check.
    using TErrorEvent = std::function<void(const std::string&)>;

    TACBrTXTClass() = default;
    virtual ~TACBrTXTClass() = default;
    TACBrTXTClass(const TACBrTXTClass&) = delete;
    TACBrTXTClass& operator=(const TACBrTXTClass&) = delete;

    const std::string& NomeArquivo() const { return FNomeArquivo; }
    void SetNomeArquivo(const std::string& Value);
    int LinhasBuffer() const { return FLinhasBuffer; }
    // A value below 1 means no automatic write.
    void SetLinhasBuffer(int Value);
    const std::string& Delimitador() const { return FDelimitador; }
    void SetDelimitador(const std::string& Value) { FDelimitador = Value; }
    bool TrimString() const { return FTrimString; }
    void SetTrimString(bool Value) { FTrimString = Value; }
    const std::string& CurMascara() const { return FCurMascara; }
    void SetCurMascara(const std::string& Value) { FCurMascara = Value; }
    const TErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TErrorEvent Value) { FOnError = std::move(Value); }
    TStringList& Conteudo() { return FConteudo; }
    const TStringList& Conteudo() const { return FConteudo; }

    // Index of the new line, or -1 when the (trimmed) text is empty and nothing was added.
    int Add(const std::string& AString, bool AddDelimiter = true);
    // Appends the buffer to NomeArquivo, created when missing.
    void WriteBuffer();
    void SaveToFile() { WriteBuffer(); }
    void LoadFromFile();
    // Empties the buffer and deletes the file.
    void Reset();

    void Check(bool Condicao, const std::string& Msg) const;
    template <class... A> void Check(bool Condicao, std::string_view Msg, const A&... Fmt) const {
        if (!Condicao)
            Check(false, Format(Msg, Fmt...));
    }

    // "?" as Caracter turns every blank of the result into "?" (the validity mark).
    std::string RFill(const std::string& Value, int Size = 0, char Caracter = ' ') const;
    std::string LFill(const std::string& Value, int Size = 0, bool Nulo = false, char Caracter = '0') const;
    std::string LFill(double Value, int Size, int Decimal = 2, bool Nulo = false, char Caracter = '0',
                      const std::string& Mascara = "") const;
    std::string LFill(int64_t Value, int Size, bool Nulo = false, char Caracter = '0') const;
    std::string LFill(int Value, int Size, bool Nulo = false, char Caracter = '0') const {
        return LFill(static_cast<int64_t>(Value), Size, Nulo, Caracter);
    }
    std::string LFill(TDateTime Value, const std::string& Mask = "ddmmyyyy", bool Nulo = true) const;
    std::string DFill(double Value, int Decimal = 2, bool Nulo = false) const;
    std::string VDFill(const Variant& Value, int Decimal = 2) const;
    std::string VLFill(const Variant& Value, int Size, int Decimal = 2, char Caracter = '0',
                       const std::string& Mascara = "") const;

    // The implied-decimal digits of an exact amount: Decimal decimals, rounded half away from zero, without
    // separators, a minus sign in front when negative (10.125 with 2 gives "1013").
    static std::string DigitosImplicitos(Currency Value, int Decimal);

private:
    std::string Finaliza(std::string Campo) const;

    int FLinhasBuffer = 0;
    std::string FNomeArquivo;
    TErrorEvent FOnError;
    std::string FDelimitador;
    bool FTrimString = false;
    std::string FCurMascara;
    TStringList FConteudo;
};

// Plain routines of the register writers.
// True when the text is empty or a CNPJ with right check digits.
bool CNPJValido(const std::string& pCNPJ);
// True when the registration is valid for the state.
bool IEValida(const std::string& pIE, const std::string& pUF);
char EscolheCaracter(bool pCondicao, char pPrimeiro, char pSegundo);
Currency EscolheValor(bool pCondicao, Currency pPrimeiro, Currency pSegundo);
