/*
 * Cleans the values that identify an installation and turns each printer's data into one text line
 * and back. The setters trim, cut or filter their input before storing it, so a reader gets the
 * stored form and not what was passed in. LinhaDados and SetLinhaDados are a pair: a change to the
 * order or format of the parts must be made in both. The DAV list sorts and totals its own
 * entries.
 */
#include "fiscal/paf/aac/ACBrPAFClass.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"

#include <algorithm>
#include <cmath>

namespace {

// The first 14 digits of the value.
std::string SoDigitos14(const std::string& Value) {
    return OnlyDigits(Value).substr(0, 14);
}

// Trimmed before it is cut, so that leading blanks never push real characters out.
std::string Corta(const std::string& Value, int Tamanho) {
    // The cut can end on an inner blank, which the second trim removes: "Versao 10 b" cut to 10
    // characters gives "Versao 10".
    return TrimRight(Copy(Trim(Value), 1, Tamanho));
}

// "yyyymmddhhnnss"; a missing or non-numeric piece counts as 0, and no valid moment gives 0.
TDateTime DataHora14(const std::string& Texto) {
    const auto parte = [&](int pos, int tam) { return StrToIntDef(Copy(Texto, pos, tam), 0); };
    TDateTime r;
    if (!TryEncodeDateTime(parte(1, 4), parte(5, 2), parte(7, 2), parte(9, 2), parte(11, 2), parte(13, 2), 0, r))
        return TDateTime(0);
    return r;
}

} // namespace

double ArredondaValorGT(double Valor) {
    // nearbyint follows the current rounding mode, by default half to even: 250.125 becomes
    // 25012.5, then 25012, then 250.12.
    return std::nearbyint(Valor * 100.0) / 100.0;
}

void TACBrECFEmpresa::SetCNPJ(const std::string& Value) {
    FCNPJ = SoDigitos14(Value);
}

void TACBrECFEmpresa::SetIE(const std::string& Value) {
    // The comparison is exact: "isento" has no digits and so is stored as empty.
    FIE = Value == "ISENTO" ? Value : SoDigitos14(Value);
}

void TACBrECFEmpresa::SetIM(const std::string& Value) {
    FIM = SoDigitos14(Value);
}

void TACBrECFArquivo::SetNome(const std::string& Value) {
    FNome = Corta(Value, 40);
}

void TACBrECFArquivo::SetMD5(const std::string& Value) {
    FMD5 = UpperCase(Corta(Value, 32));
}

int TACBrECFArquivos::Add(const std::string& Nome) {
    auto a = std::make_unique<TACBrECFArquivo>();
    a->SetNome(Nome);
    return Add(std::move(a));
}

TACBrECFInfoPaf::TACBrECFInfoPaf() : FPrincipalExe(std::make_unique<TACBrECFArquivo>()) {}

void TACBrECFInfoPaf::SetVersao(const std::string& Value) {
    FVersao = Corta(Value, 10);
}

std::string TACBrAACECF::LinhaDados() const {
    return NumeroSerie + "|" + IntToStr(CRO) + "|" + FloatToStr(FValorGT) + "|" +
           FormatDateTime("yyyymmddhhnnss", DtHrAtualizado) + "|" + IntToStr(CNI);
}

void TACBrAACECF::SetLinhaDados(const std::string& Value) {
    TStringList partes;
    // With each "|" turned into a line break the list does the splitting, and blanks inside a part
    // survive, as in the serial "BE02 ".
    partes.SetText(StringReplace(Value, "|", "\r\n", rfReplaceAll));
    if (partes.Count() < 4)
        return;
    NumeroSerie = partes[0];
    CRO = StrToIntDef(partes[1], 0);
    std::string gt = partes[2];
    // "2.5" and "2,5" both give 2.5, but "1.234,56" ends up with two separators, does not convert
    // and gives 0.
    std::replace_if(
        gt.begin(), gt.end(), [](char c) { return c == '.' || c == ','; }, FormatSettings.DecimalSeparator);
    double valor = 0;
    if (Trim(gt).empty() || !TryStrToFloat(gt, valor))
        valor = 0;
    SetValorGT(valor);
    DtHrAtualizado = DataHora14(Trim(partes[3]));
    CNI = partes.Count() > 4 ? StrToIntDef(partes[4], 0) : 0;
}

TACBrECFIdentificacaoPAF::TACBrECFIdentificacaoPAF()
    : FEmpresa(std::make_unique<TACBrECFEmpresa>()), FPaf(std::make_unique<TACBrECFInfoPaf>()),
      FECFsAutorizados(std::make_unique<TACBrAACECFs>()), FOutrosArquivos(std::make_unique<TACBrECFArquivos>()),
      FArquivoListaAutenticados(std::make_unique<TACBrECFArquivo>()) {}

TACBrECFIdentificacaoPAF::~TACBrECFIdentificacaoPAF() = default;

// Copies field by field, so a new field of the class must be added here too.
void TACBrECFDAV::Assign(const TACBrECFDAV& Outro) {
    Numero = Outro.Numero;
    Titulo = Outro.Titulo;
    Valor = Outro.Valor;
    DtEmissao = Outro.DtEmissao;
    COO_Dav = Outro.COO_Dav;
    COO_Cupom = Outro.COO_Cupom;
}

void TACBrECFDAVs::Ordenar() {
    auto& itens = Itens();
    std::vector<std::pair<std::string, std::unique_ptr<TACBrECFDAV>>> chaves;
    chaves.reserve(itens.size());
    for (auto& d : itens) {
        // The key is built before the entry is moved away. On one day "10" sorts before "9",
        // because "2024030510" is less than "202403059" as text.
        std::string chave = FormatDateTime("yyyymmdd", d->DtEmissao) + Trim(d->Numero);
        chaves.emplace_back(std::move(chave), std::move(d));
    }
    // Byte order of UTF-8 is the order of the character codes.
    std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < chaves.size(); ++i)
        itens[i] = std::move(chaves[i].second);
}

double TACBrECFDAVs::ValorTotalAcumulado() const {
    double total = 0;
    for (const auto& d : *this)
        total += d->Valor;
    return total;
}
