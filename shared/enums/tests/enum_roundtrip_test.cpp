// Every value written by an operation and read back by its reading twin gives the value again, and every
// code of the table read by an operation without a twin gives its own value, except the cases listed
// below, which the conversions document.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EnumNames.h"
#include "shared/enums/EEnumeradorInvalido.h"
#include "shared/enums/KVUEnumeradores.h"

namespace korvel::test {
namespace {

struct Miss {
    std::string where; // "<writer>/<reader> <value>"
    std::string got;

    bool operator<(const Miss& o) const { return where < o.where; }
};

template <class E, std::size_t N, class F>
void RoundTrip(std::vector<Miss>& out, const char*, const char* writer, const char* reader, const E (&values)[N],
               F through) {
    for (const E v : values) {
        const std::string where = fmt::format("{}/{} {}", writer, reader, NameOf(v));
        try {
            const E back = through(v);
            if (back != v) {
                out.push_back({where, std::string(NameOf(back))});
            }
        } catch (const EEnumeradorInvalido& e) {
            out.push_back({where, e.Message()});
        }
    }
}

template <class C, class E, std::size_t N, class F>
void TableRead(std::vector<Miss>& out, const char* reader, const std::pair<C, E> (&rows)[N], F read) {
    for (const auto& [code, v] : rows) {
        const std::string where = fmt::format("table/{} {}", reader, NameOf(v));
        try {
            const E back = read(code);
            if (back != v) {
                out.push_back({where, std::string(NameOf(back))});
            }
        } catch (const EEnumeradorInvalido& e) {
            out.push_back({where, e.Message()});
        }
    }
}

std::vector<Miss> RunAll() {
    std::vector<Miss> out;
#include "EnumRoundTrips.inc"
    return out;
}

const std::set<std::string> kDocumented = {
    // A code shared by two values reads as the earlier one.
    "RecebimentoOrcToStr/RecebimentoOrcFromStr TEnumRecebimentoOrc_Orcamento -> TEnumRecebimentoOrc_Outros",
    "AcaoTituloBancarioToStr/AcaoTituloBancarioFromStr TEnumAcaoTituloBancario_AlterarValor -> "
    "TEnumAcaoTituloBancario_AlterarValores",
    "ModeloDocumentoToCodigo/ModeloDocumentoFromCodigo mdInvalido -> mdVazio",
    // A code that the reader does not know.
    "ArquivoBDTipoToStr/ArquivoBDTipoFromStr TEnumArquivoBDTipo_NaoDefinido -> "
    "Valor de enumerador \"N\" inválido para TEnumArquivoBDTipo.",
    "DestinoOperacaoToStr/DestinoOperacaoFromStr doNaoInformado -> "
    "Valor de enumerador \"\" inválido para TEnumIdDestinoOperacao.",
    "SolucaoPendenciaToStr/SolucaoPendenciaFromStr spNaoDefinida -> "
    "Valor de enumerador \"\" inválido para TEnumSolucaoPendencia.",
    "BandeiraCartaoToStr/BandeiraCartaoFromStr bcVazio -> bcOutros",
    // A value without a code.
    "TintometricoToInt/TintometricoFromInt TEnumTintometrico_Nenhum -> "
    "Opção de enumerador não implementada para TEnumTintometrico.",
    "UsoCaixaToInt/UsoCaixaFromInt ucNaoInformado -> Opção de enumerador não implementada para TEnumUsoCaixa.",
    "FinalidadeNfeToInt/FinalidadeNfeFromInt fnNaoDefinido -> Finalidade de NF-e não definida",
};

TEST(EnumRoundTrip, EveryValueReadsBackExceptTheDocumentedCases) {
    std::set<std::string> found;
    for (const auto& m : RunAll()) {
        found.insert(m.where + " -> " + m.got);
    }
    std::vector<std::string> unexpected, missing;
    for (const auto& f : found) {
        if (!kDocumented.count(f)) {
            unexpected.push_back(f);
        }
    }
    for (const auto& d : kDocumented) {
        if (!found.count(d)) {
            missing.push_back(d);
        }
    }
    EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

} // namespace
} // namespace korvel::test
