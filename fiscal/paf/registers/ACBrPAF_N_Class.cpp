/*
 * Writes the program's identification and its file list with MD5 digests as fixed-width lines, and
 * can read such a file back. Write N3 before N9: it sorts the list, fills in blank digests and
 * raises the TOT_REG that N9 prints. N1 also supplies the CNPJ and IE of N9. LerDadosArquivo
 * reverses the N1, N2 and N3 tables with column numbers of its own, so the two sides must change
 * together.
 */
#include "fiscal/paf/registers/ACBrPAF_N_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/Accents.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "signing/EadSigner.h"

#include <algorithm>

using namespace paf;

namespace {

using LN1 = TLayout<TRegistroN1>;
// Text is converted while the line is built, so the record keeps the caller's spelling.
constexpr LN1::TCampo kN1[] = {
    {3, 14, N, LN1::De<&TRegistroN1::CNPJ>},
    {17, 14, X, [](const TRegistroN1& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(r.IE)); }},
    {31, 14, X, [](const TRegistroN1& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(r.IM)); }},
    {45, 50, X,
     [](const TRegistroN1& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(StripAccents(r.RAZAOSOCIAL))); }},
};
static_assert(Contiguo<LN1::TCampo>(kN1, 94));

using LN2 = TLayout<TRegistroN2>;
constexpr LN2::TCampo kN2[] = {
    {3, 10, X, [](const TRegistroN2& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(r.LAUDO)); }},
    {13, 50, X,
     [](const TRegistroN2& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(StripAccents(r.NOME))); }},
    {63, 10, X, [](const TRegistroN2& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(r.VERSAO)); }},
};
static_assert(Contiguo<LN2::TCampo>(kN2, 72));

using LN3 = TLayout<TRegistroN3>;
constexpr LN3::TCampo kN3[] = {
    {3, 50, X,
     [](const TRegistroN3& r, const TSemContexto&) {
         // The folder is left out of the line: C:\app\prog.exe gives PROG.EXE, while the record
         // keeps the full path for reading the file.
         return TValorCampo(MaiusculaAZ(ExtractFileName(r.NOME_ARQUIVO)));
     }},
    {53, 32, N, [](const TRegistroN3& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(r.MD5)); }},
};
static_assert(Contiguo<LN3::TCampo>(kN3, 84));

using LN9 = TLayout<TRegistroN9, TRegistroN1>;
constexpr LN9::TCampo kN9[] = {
    {3, 14, N, [](const TRegistroN9&, const TRegistroN1& n1) { return TValorCampo(n1.CNPJ); }},
    {17, 14, X, [](const TRegistroN9&, const TRegistroN1& n1) { return TValorCampo(MaiusculaAZ(n1.IE)); }},
    {31, 6, I, LN9::De<&TRegistroN9::TOT_REG>},
};
static_assert(Contiguo<LN9::TCampo>(kN9, 36));

// Ignores case and uses the name as stored, so a folder in it takes part in the order although the
// line omits it.
std::string ChaveN3(const TRegistroN3& r) {
    return AnsiUpperCase(r.NOME_ARQUIVO);
}

bool TemDelimitador(const std::string& s) {
    return std::any_of(s.begin(), s.end(), IsPathDelimiter);
}

} // namespace

TPAF_N::TPAF_N(TOrigemMD5 OrigemMD5) : FOrigemMD5(std::move(OrigemMD5)) {
    // An empty std::function throws when called, so the default is put in place here;
    // LimpaRegistros leaves it alone.
    if (!FOrigemMD5)
        FOrigemMD5 = [](const std::string& caminho) { return TEadSigner().MD5FromFile(caminho); };
    LimpaRegistros();
}

TPAF_N::~TPAF_N() = default;

void TPAF_N::LimpaRegistros() {
    FRegistroN1 = std::make_unique<TRegistroN1>();
    FRegistroN2 = std::make_unique<TRegistroN2>();
    FRegistroN3 = std::make_unique<TRegistroN3List>();
    FRegistroN9 = std::make_unique<TRegistroN9>();
}

void TPAF_N::WriteRegistroN1() {
    if (!FRegistroN1)
        return;
    VerificaX1(*this, "N1", "ESTABELECIMENTO", *FRegistroN1);
    Add(MontaLinha<TRegistroN1, TSemContexto>(*this, "N1", kN1, *FRegistroN1, {}, true));
}

void TPAF_N::WriteRegistroN2() {
    if (!FRegistroN2)
        return;
    Add(MontaLinha<TRegistroN2, TSemContexto>(*this, "N2", kN2, *FRegistroN2, {}, true));
}

void TPAF_N::WriteRegistroN3() {
    if (!FRegistroN3)
        return;
    FRegistroN3->SortByKey(ChaveN3, MenorTexto);
    for (const auto& r : *FRegistroN3) {
        // Only a blank digest is computed, so a later write reuses the stored one instead of
        // reading the file again; after a failed read it is blank and is tried anew.
        if (Trim(r->MD5).empty()) {
            const std::string caminho =
                TemDelimitador(r->NOME_ARQUIVO) ? r->NOME_ARQUIVO : ExecutableDirectory() + r->NOME_ARQUIVO;
            try {
                r->MD5 = FOrigemMD5(caminho);
            } catch (const std::exception&) {
                r->MD5.clear(); // an unreadable file keeps the zeros
            }
        }
        Add(MontaLinha<TRegistroN3, TSemContexto>(*this, "N3", kN3, *r, {}, true));
        ++FRegistroN9->TOT_REG;
    }
}

void TPAF_N::WriteRegistroN9() {
    if (!FRegistroN9 || !FRegistroN1)
        return;
    Add(MontaLinha<TRegistroN9, TRegistroN1>(*this, "N9", kN9, *FRegistroN9, *FRegistroN1, true));
}

void TPAF_N::LerDadosArquivo(const std::string& Arquivo) {
    if (!FileExists(Arquivo))
        throw EACBrTXTClassErro(Format("Arquivo \"%s\" informado não existe.", Arquivo));
    TStringList linhas;
    linhas.LoadFromFile(Arquivo, TTextEncoding::Win1252);
    // Cleared only after the load, so a missing file or a failed read leaves the old list in
    // place.
    FRegistroN3->Clear();
    for (const std::string& linha : linhas) {
        // Positions count from 1: in an N3 line the name takes columns 3 to 52 and the digest 53
        // to 84. Trimming removes the padding.
        const auto campo = [&](int pos, int tamanho) { return Trim(Copy(linha, pos, tamanho)); };
        // Lines of other types, N9 included, are skipped, so TOT_REG keeps its old value; N1 and
        // N2 keep their fields when the file has no such line.
        const std::string tipo = Copy(linha, 1, 2);
        if (tipo == "N1") {
            FRegistroN1->CNPJ = campo(3, 14);
            FRegistroN1->IE = campo(17, 14);
            FRegistroN1->IM = campo(31, 14);
            FRegistroN1->RAZAOSOCIAL = campo(45, 50);
        } else if (tipo == "N2") {
            FRegistroN2->LAUDO = campo(3, 10);
            FRegistroN2->NOME = campo(13, 50);
            FRegistroN2->VERSAO = campo(63, 10);
        } else if (tipo == "N3") {
            TRegistroN3& r = FRegistroN3->New();
            r.NOME_ARQUIVO = campo(3, 50);
            r.MD5 = campo(53, 32);
        }
    }
}
