/*
 * Prints goods and their inputs as a text table aligned by padding. WriteMercadorias writes
 * heading and ruler once, then each good with its inputs right below it.
 */
#include "fiscal/paf/registers/ACBrPAF_TITP_Class.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// The widths are minimums: a description of 60 characters pushes the columns after it 10 places to
// the right.
constexpr const char* kLinha = "%s %10.3f %10s %14s %-50s %-4s %-3s %5.2f %11.2f";

// Goods and inputs share TTITP_Base, so one layout serves both and only Tipo tells them apart.
std::string Linha(const char* Tipo, const TTITP_Base& b) {
    return Format(kLinha, Tipo, b.Quantidade, b.Codigo, b.Ean, b.Descricao, b.Unidade, b.CST, b.Aliquota,
                  b.VlrUnitario);
}

} // namespace

TPAF_TITP::TPAF_TITP() : FMercadorias(std::make_unique<TTITP_Mercadorias>()) {}

TPAF_TITP::~TPAF_TITP() = default;

void TPAF_TITP::LimpaRegistros() {
    Titulo.clear();
    DataHora = 0;
    FMercadorias->Clear();
}

void TPAF_TITP::WriteMercadorias() {
    if (FMercadorias->Count() == 0)
        return;
    Add(Format("%s %-10s %-10s %-14s %-50s %-4s %-3s %-5s %-9s", "T", "Quantidade", "Codigo", "EAN",
               "Descrição Produto", "Un.", "CST", "Aliq.", "Vl.Unitario"));
    Add(Format("= %s %s %s %s %s %s %s %s", StringOfChar(U'=', 10), StringOfChar(U'=', 10), StringOfChar(U'=', 14),
               StringOfChar(U'=', 50), StringOfChar(U'=', 4), StringOfChar(U'=', 3), StringOfChar(U'=', 5),
               StringOfChar(U'=', 11)));
    for (const auto& m : *FMercadorias) {
        Add(Linha("P", *m));
        // Input lines carry no reference to their good; position alone ties them to it.
        WriteInsumos(m->Insumos);
        Conteudo().Add(""); // Add skips empty texts
    }
    Conteudo().Add("");
}

void TPAF_TITP::WriteInsumos(const TTITP_Insumos& Insumos) {
    for (const auto& i : Insumos)
        Add(Linha("I", *i));
}
