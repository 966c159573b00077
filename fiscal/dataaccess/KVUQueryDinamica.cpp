/*
 * Prepares a SQL text with named parameters for execution. The constructor runs the whole chain:
 * ValidaQuery drops optional blocks for names not given and raises for compulsory ones,
 * MontaParametros gives each remaining reference a value typed by the prefix of its name, and
 * Converte writes the final text, pasting set_ lists into it and leaving the others as
 * placeholders. The steps work on the object's own lists, so their order matters.
 * AtribuiParametros then binds what Converte left in Parametros.
 */
#include "fiscal/dataaccess/KVUQueryDinamica.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUSQLAD.h"

#include <set>
#include <string_view>

namespace {

// The marks are SQL comments, so a block that is kept runs without having them removed. They must
// stay in capitals, because AchaMarca folds only the letters of the text.
constexpr std::string_view kAbreOpcional = "/*<OPCIONAL>*/";
constexpr std::string_view kFechaOpcional = "/*</OPCIONAL>*/";

const TRegEx& ExpressaoParametro() {
    static const TRegEx re(R"(:[\w\d]+)");
    return re;
}

// The names of the parameters in the text, in sequence, repeats included.
std::vector<TRegExMatch> Referencias(const std::string& pTexto) {
    return ExpressaoParametro().Matches(pTexto);
}

std::string NomeDe(const TRegExMatch& m) {
    return m.Value.substr(1);
}

bool Referencia(const std::string& pTexto, const std::string& pNome) {
    for (const auto& m : Referencias(pTexto))
        if (NomeDe(m) == pNome)
            return true;
    return false;
}

char MaiusculaAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Byte position of pMarca in pTexto from pInicio, letters compared without regard to case; npos when absent.
size_t AchaMarca(const std::string& pTexto, std::string_view pMarca, size_t pInicio) {
    if (pMarca.size() > pTexto.size())
        return std::string::npos;
    for (size_t i = pInicio; i + pMarca.size() <= pTexto.size(); ++i) {
        size_t k = 0;
        while (k < pMarca.size() && MaiusculaAscii(pTexto[i + k]) == pMarca[k])
            ++k;
        if (k == pMarca.size())
            return i;
    }
    return std::string::npos;
}

// The block names the parameter: a colon, the name, and no further word character.
bool BlocoCitaParametro(const std::string& pBloco, const std::string& pNome) {
    return Referencia(pBloco, pNome);
}

// Case counts, and the underscore is part of the prefix: int64_x does not match int_, nor does
// dateHour_x match date_. A name shorter than the prefix is no match.
bool Prefixo(const std::string& pNome, std::string_view pPrefixo) {
    return pNome.compare(0, pPrefixo.size(), pPrefixo) == 0;
}

bool Espaco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A "set_" value goes into the statement's text, so it must be a parenthesised list of literals: numbers and
// single-quoted texts whose inner quotes are doubled.
bool ListaDeLiterais(std::string_view v) {
    // The list (1, -2.5, 'a''b') passes, while (), (1,) and (1) OR 1 do not. An item is required
    // after the bracket and after each comma, and only blanks may follow the closing bracket.
    size_t i = 0;
    const auto pula = [&] {
        while (i < v.size() && Espaco(v[i]))
            ++i;
    };
    pula();
    if (i >= v.size() || v[i] != '(')
        return false;
    ++i;
    for (;;) {
        pula();
        if (i >= v.size())
            return false;
        if (v[i] == '\'') {
            ++i;
            for (;;) {
                if (i >= v.size())
                    return false;
                if (v[i] == '\'') {
                    // A doubled quote belongs to the text, so both characters are skipped; a
                    // single one ends it.
                    if (i + 1 < v.size() && v[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            if (v[i] == '-' || v[i] == '+')
                ++i;
            const size_t digitos = i;
            while (i < v.size() && v[i] >= '0' && v[i] <= '9')
                ++i;
            if (i == digitos)
                return false;
            if (i < v.size() && v[i] == '.') {
                ++i;
                const size_t decimais = i;
                while (i < v.size() && v[i] >= '0' && v[i] <= '9')
                    ++i;
                if (i == decimais)
                    return false;
            }
        }
        pula();
        if (i < v.size() && v[i] == ',') {
            ++i;
            continue;
        }
        if (i < v.size() && v[i] == ')') {
            ++i;
            break;
        }
        return false;
    }
    pula();
    return i == v.size();
}

[[noreturn]] void ParametroObrigatorio(const std::string& pNome) {
    throw TKorvelException("Parâmetro obrigatório não informado: " + pNome + " [ValidaQuery]");
}

} // namespace

TQueryDinamica::TQueryDinamica(int pTipo, const std::string& pTitulo, const std::string& pQueryOriginal,
                               const TListaParametroQuery* pParametros)
    : Titulo(pTitulo), Tipo(pTipo), QueryOriginal(pQueryOriginal) {
    // ValorTipado parses dates and times with these settings, so they must be set before
    // MontaParametros runs.
    FormatSettings.DateSeparator = '/';
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    FormatSettings.TimeSeparator = ':';
    FormatSettings.ShortTimeFormat = "hh:nn:ss";
    const std::string validada = ValidaQuery(pParametros);
    MontaParametros(validada, pParametros);
    Converte(validada);
}

// Collects each block with both its marks, character for character, because ValidaQuery later
// finds it by its exact text. A block ends at the first closing mark after its opening; an opening
// without a closing is not collected.
void TQueryDinamica::CarregaOpcionais() {
    size_t abre = AchaMarca(QueryOriginal, kAbreOpcional, 0);
    size_t fecha = abre == std::string::npos ? abre : AchaMarca(QueryOriginal, kFechaOpcional, abre);
    while (abre != std::string::npos && fecha != std::string::npos) {
        const size_t fim = fecha + kFechaOpcional.size();
        Opcionais.Add(QueryOriginal.substr(abre, fim - abre));
        abre = AchaMarca(QueryOriginal, kAbreOpcional, fim);
        fecha = abre == std::string::npos ? abre : AchaMarca(QueryOriginal, kFechaOpcional, abre);
    }
}

// For A = :int_A followed by an optional block AND B = :int_B, giving only int_A drops the block,
// while giving only int_B raises, because int_A stands outside it.
std::string TQueryDinamica::ValidaQuery(const TListaParametroQuery* pParametros) {
    CarregaOpcionais();
    for (const auto& m : Referencias(QueryOriginal))
        Variaveis.Add(NomeDe(m));

    // The text outside every optional block: a missing name referenced there cannot be dropped.
    std::string foraDosBlocos = QueryOriginal;
    // Each entry erases one occurrence, so two identical blocks are both removed.
    for (int b = 0; b < Opcionais.Count(); ++b) {
        const size_t onde = foraDosBlocos.find(Opcionais[b]);
        if (onde != std::string::npos)
            foraDosBlocos.erase(onde, Opcionais[b].size());
    }

    std::string texto = QueryOriginal;
    std::set<std::string> tratados;
    for (int v = 0; v < Variaveis.Count(); ++v) {
        const std::string& nome = Variaveis[v];
        // Variaveis repeats a name for each reference, and the set has a missing one dealt with
        // once. A parameter that exists counts as given even when its value is clear.
        if ((pParametros != nullptr && pParametros->Exists(Variant(nome))) || !tratados.insert(nome).second)
            continue;
        bool opcional = false;
        for (int b = 0; b < Opcionais.Count(); ++b) {
            const std::string& bloco = Opcionais[b];
            if (!BlocoCitaParametro(bloco, nome))
                continue;
            // Set before the search, so a name whose block already went with another name does not
            // raise.
            opcional = true;
            // A block already dropped for another name is passed over.
            const size_t onde = texto.find(bloco);
            if (onde != std::string::npos) {
                texto.erase(onde, bloco.size());
                break;
            }
        }
        if (!opcional || Referencia(foraDosBlocos, nome))
            ParametroObrigatorio(nome);
    }
    return texto;
}

Variant TQueryDinamica::ValorTipado(const std::string& pNome, const std::string& pTexto) const {
    // Tested before the str_ prefix, which this name also has, because its value is trimmed and
    // padded on the right to two characters.
    if (pNome == "str_Serie")
        return Variant(PreencheDireita(Trim(pTexto), U' ', 2));
    if (Prefixo(pNome, "tbl_") || Prefixo(pNome, "str_") || Prefixo(pNome, "set_"))
        return Variant(pTexto);
    // Empty text gives 0, while text that is no number raises in StrToInt; the date and time kinds
    // fall back to a zero TDateTime instead.
    if (Prefixo(pNome, "int_"))
        return Variant(pTexto.empty() ? 0 : StrToInt(pTexto));
    if (Prefixo(pNome, "int64_"))
        return Variant(static_cast<long long>(pTexto.empty() ? 0 : StrToInt64(pTexto)));
    if (Prefixo(pNome, "real_")) {
        // The separators are changed in a copy, so they apply to this conversion and leave
        // FormatSettings as it was.
        TFormatSettings ponto = FormatSettings;
        ponto.DecimalSeparator = '.';
        ponto.ThousandSeparator = ',';
        return Variant(pTexto.empty() ? Currency() : StrToCurr(pTexto, ponto));
    }
    if (Prefixo(pNome, "date_"))
        return Variant(StrToDateDef(pTexto, TDateTime(), FormatSettings));
    if (Prefixo(pNome, "hour_")) {
        TDateTime hora;
        return Variant(TryStrToTime(pTexto, hora, FormatSettings) ? hora : TDateTime());
    }
    if (Prefixo(pNome, "dateHour_"))
        return Variant(StrToDateTimeDef(pTexto, TDateTime(), FormatSettings));
    // A name without a known prefix is bound as the text given.
    return Variant(pTexto);
}

// Adds an entry for each reference, in text order and with repeats; Converte takes one away for
// each set_ it replaces. A reference without a value gets the empty value of its kind, such as 0
// for int_.
void TQueryDinamica::MontaParametros(const std::string& pQueryValidada, const TListaParametroQuery* pParametros) {
    for (const auto& m : Referencias(pQueryValidada)) {
        const std::string nome = NomeDe(m);
        const TParametroQuery* dado = pParametros == nullptr ? nullptr : pParametros->GetPelaChave(Variant(nome));
        const std::string texto = dado == nullptr || dado->Valor.IsClear() ? std::string() : dado->Valor.AsString();
        Parametros.Add(std::make_unique<TParametroQuery>(nome, ValorTipado(nome, texto)));
    }
}

// Copies the text between references unchanged and rewrites each reference: IN:set_B with the
// value (1,2) becomes IN (1,2), and :int_A stays a placeholder. The space put in front keeps it
// apart from the word before.
void TQueryDinamica::Converte(const std::string& pQueryValidada) {
    std::string saida;
    size_t depois = 0;
    for (const auto& m : Referencias(pQueryValidada)) {
        saida.append(pQueryValidada, depois, m.Index - depois);
        depois = m.Index + m.Length;
        const std::string nome = NomeDe(m);
        // The name is lowered first, so SET_x is pasted into the text too and must pass the same
        // check.
        if (Prefixo(LowerCase(nome), "set_")) {
            int i = 0;
            while (i < Parametros.Count() && Parametros[i]->Nome != nome)
                ++i;
            const std::string valor = i < Parametros.Count() ? Parametros[i]->Valor.AsString() : std::string();
            // An absent value arrives as empty text and fails this test, so a set_ reference still
            // in the statement needs a list.
            if (!ListaDeLiterais(valor))
                throw TKorvelException("Valor do parâmetro " + nome +
                                       " não é uma lista de literais entre parênteses [ValidaQuery]");
            saida += ' ';
            saida += valor;
            // The placeholder is gone from the text, so its entry must go too, or
            // AtribuiParametros would set a name that was already replaced.
            if (i < Parametros.Count())
                Parametros.Delete(i);
        } else {
            saida += " :";
            saida += nome;
        }
    }
    saida.append(pQueryValidada, depois, std::string::npos);
    QueryConvertida = std::move(saida);
}

// A name that occurs several times is simply set again with the same value.
void TQueryDinamica::AtribuiParametros(TSqlAdd& pSql) const {
    for (const auto& p : Parametros)
        pSql.SetParam(p->Nome, p->Valor);
}
