/*
 * Indexes the lines of an ERP file by tag path and hands out their values by type. The constructor
 * walks the lines once: TrataLinha passes each tag line to the handler of the open level-1 group,
 * which either opens a group or stores a value under the path of the open groups. FGrupos holds
 * the open group of each level and FTags the paths, values and counts. The typed readers then work
 * from FTags through LeValor, so a path asked for must be built from the same group names the
 * handlers use.
 */
#include "fiscal/edocs/exchange/KVUSeletorDfe.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

namespace {

bool Contem(const std::string& pTag, std::string_view pTrecho) {
    return pTag.find(pTrecho) != std::string::npos;
}

// Compares in full, unlike Contem, so a tag that merely begins like a listed one does not match.
bool UmDe(const std::string& pTag, std::initializer_list<std::string_view> pTags) {
    for (std::string_view t : pTags) {
        if (pTag == t) {
            return true;
        }
    }
    return false;
}

// Numbered groups: the text their tag contains and the name of their counter.
struct TNumerado {
    std::string_view Trecho;
    std::string_view Contador;
};

// The counter of the first numbered kind whose text the tag contains, or empty.
std::string ContadorDe(const std::string& pTag, std::initializer_list<TNumerado> pTipos) {
    // The "<" is part of the text searched for, so "<adi1>" contains "<adi" but not "<di".
    for (const TNumerado& t : pTipos) {
        if (Contem(pTag, t.Trecho)) {
            return std::string(t.Contador);
        }
    }
    return std::string();
}

// The number and date conventions of the file, whatever the workstation uses.
TFormatSettings ConfiguracaoDfe() {
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '\0';
    fs.DateSeparator = '/';
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.TimeSeparator = ':';
    // "nn" stands for minutes, because "mm" already means months.
    fs.ShortTimeFormat = "hh:nn:ss";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.CurrencyDecimals = 4;
    return fs;
}

// The text cut after pCasas characters behind its last comma.
std::string CortaDecimais(const std::string& pValor, int pCasas) {
    const size_t virgula = pValor.rfind(',');
    if (virgula == std::string::npos || pCasas < 0) {
        return pValor;
    }
    // With "12,34567" and 4 places the comma is at 2, so the cut falls at 7 and leaves "12,3456".
    const size_t fim = virgula + 1 + static_cast<size_t>(pCasas);
    return fim < pValor.size() ? pValor.substr(0, fim) : pValor;
}

// Compared as fixed names and not interpreted, so a caller must use exactly this spelling and
// case.
constexpr std::string_view kFormatoCompacto = "ddmmAAAAhhMMss";
constexpr std::string_view kFormatoSeparado = "DD/MM/AAAA HH:MM:SS";

} // namespace

TSeletorDfe::TSeletorDfe(TEnumDfeTipoArquivo pTipoArquivo, const TStringList& pConteudoErp)
    : FTipoArquivo(pTipoArquivo), FConteudoErp(pConteudoErp), FFSDfe(ConfiguracaoDfe()) {
    if (FTipoArquivo != TEnumDfeTipoArquivo::dfeTaNF) {
        throw TKorvelException("Classe não está preparada para este tipo de arquivo.");
    }
    CarregaTags();
}

// Takes a group path, or a counter path such as "<dados>/<prod>/<itemn>" for the number of items;
// an absent path gives 0.
int TSeletorDfe::Qtd(const std::string& pTags) const {
    const auto it = FTags.find(LowerCase(pTags));
    return it == FTags.end() ? 0 : it->second->Quantidade();
}

// A missing tag and a tag without text are treated alike. The path is put in lower case because
// TagDaLinha makes the keys that way.
std::string TSeletorDfe::LeValor(const std::string& pTags, bool pObrigatorio, const std::string& pDefault) const {
    const auto it = FTags.find(LowerCase(pTags));
    std::string valor = it == FTags.end() ? std::string() : it->second->Conteudo();
    if (valor.empty()) {
        if (pObrigatorio) {
            throw TKorvelException(fmt::format("Leitura de \"{}\" retornou vazia.", pTags));
        }
        valor = pDefault;
    }
    return valor;
}

std::string TSeletorDfe::LerStr(const std::string& pTags, bool pObrigatorio) const {
    return LeValor(pTags, pObrigatorio, std::string());
}

// A missing optional value reads as 0 and cannot be told apart from a "0" in the file.
int TSeletorDfe::LerInt(const std::string& pTags, bool pObrigatorio) const {
    return StrToInt(LeValor(pTags, pObrigatorio, "0"));
}

int64_t TSeletorDfe::LerInt64(const std::string& pTags, bool pObrigatorio) const {
    return StrToInt64(LeValor(pTags, pObrigatorio, "0"));
}

// Just a capital "T" is true; other text, "t" included, is false.
bool TSeletorDfe::LerBool(const std::string& pTags, bool pObrigatorio, const std::string& pDefault) const {
    return LeValor(pTags, pObrigatorio, pDefault) == "T";
}

Currency TSeletorDfe::LerCurr(const std::string& pTags, bool pObrigatorio) const {
    // Cut before conversion, so digits past the fourth place cannot round the amount up:
    // "12,34567" is read as 12,3456.
    return StrToCurr(CortaDecimais(LeValor(pTags, pObrigatorio, "0"), 4), FFSDfe);
}

double TSeletorDfe::LerDouble(const std::string& pTags, bool pObrigatorio, int pNumeroDecimais) const {
    const double valor = StrToFloat(CortaDecimais(LeValor(pTags, pObrigatorio, "0"), pNumeroDecimais), FFSDfe);
    return ArredondaValor(valor, pNumeroDecimais);
}

// The format is checked before the tag is read, so a wrong one raises even when the value is
// missing.
TDateTime TSeletorDfe::LerDateTime(const std::string& pTags, const std::string& pFormato, bool pObrigatorio) const {
    if (pFormato != kFormatoCompacto && pFormato != kFormatoSeparado) {
        throw TKorvelException(fmt::format("Formato \"{}\" inválido ao executar TSeletorDfe.LerDateTime", pFormato));
    }
    std::string valor = LeValor(pTags, pObrigatorio, "0");
    // "0" is the default for a missing optional value, but a "0" written in the file gives the
    // same empty date, even for a mandatory tag.
    if (valor == "0") {
        return TDateTime();
    }
    if (pFormato == kFormatoCompacto) {
        // Eight characters are a day without a time; the six zeros fill positions 9 to 14, which
        // the Copy calls below read as 00:00:00.
        if (Length(valor) == 8) {
            valor += "000000";
        }
        valor = fmt::format("{}/{}/{} {}:{}:{}", Copy(valor, 1, 2), Copy(valor, 3, 2), Copy(valor, 5, 4),
                            Copy(valor, 9, 2), Copy(valor, 11, 2), Copy(valor, 13, 2));
    } else if (Length(valor) == 10) {
        valor += " 00:00:00";
    }
    return StrToDateTime(valor, FFSDfe);
}

TDateTime TSeletorDfe::LerDate(const std::string& pTags, const std::string& pFormato, bool pObrigatorio) const {
    // The whole part of a TDateTime is the day and the fraction the time, so 18:00, stored as ,75,
    // is cut off and not rounded to the next day.
    return TDateTime(std::trunc(static_cast<double>(LerDateTime(pTags, pFormato, pObrigatorio))));
}

// A line is a tag line when it begins with "<" and holds ">"; for other lines the empty result
// marks them as a continuation of the value above.
std::string TSeletorDfe::TagDaLinha(const std::string& pLinha) {
    if (pLinha.empty() || pLinha[0] != '<') {
        return std::string();
    }
    const size_t fim = pLinha.find('>');
    return fim == std::string::npos ? std::string() : LowerCase(std::string_view(pLinha).substr(0, fim + 1));
}

std::string TSeletorDfe::LeConteudoLinha(int pIndice) const {
    const std::string& linha = FConteudoErp[pIndice];
    std::string valor = linha.substr(linha.find('>') + 1);
    // Tagless lines belong to the value until the next tag line: "<x>one" followed by "two" gives
    // "one", a line break and "two".
    for (int i = pIndice + 1; i < FConteudoErp.Count() && TagDaLinha(FConteudoErp[i]).empty(); ++i) {
        valor += "\r\n";
        valor += FConteudoErp[i];
    }
    return Trim(valor);
}

void TSeletorDfe::CarregaTags() {
    for (int i = 0; i < FConteudoErp.Count(); ++i) {
        const std::string tag = TagDaLinha(FConteudoErp[i]);
        if (!tag.empty()) {
            TrataLinha(tag, i);
        }
    }
}

void TSeletorDfe::TrataLinha(const std::string& pTag, int pIndice) {
    // Tested ahead of the open group, so "<dados>" ends "<cab>" without a closing tag.
    if (pTag == "<cab>" || pTag == "<dados>") {
        AbreGrupo(1, pTag);
    } else if (FGrupos[0] == "<cab>") {
        TrataCab(pTag, pIndice);
    } else if (FGrupos[0] == "<dados>") {
        TrataDados(pTag, pIndice);
    }
    // Lines before the first level-1 group are ignored.
}

// Header values must come before "<ref>": after it level 2 stays open, and values are stored under
// the numbered reference or, before the first one, skipped. The exact test for "<ref>" has to come
// first because that tag also contains "<ref".
void TSeletorDfe::TrataCab(const std::string& pTag, int pIndice) {
    if (pTag == "<ref>") {
        AbreGrupo(2, pTag);
    } else if (FGrupos[1].empty()) {
        GravaValor(pTag, pIndice);
    } else if (Contem(pTag, "<ref")) {
        AbreGrupo(3, pTag, "<refn>");
    } else if (!FGrupos[2].empty()) {
        GravaValor(pTag, pIndice);
    }
}

void TSeletorDfe::TrataDados(const std::string& pTag, int pIndice) {
    const std::string& l2 = FGrupos[1];
    // "<infintermed>": the intermediary of a sale on a third party's platform (layout 4.00).
    if (UmDe(pTag, {"<emit>", "<dest>", "<localret>", "<localent>", "<prod>", "<totais>", "<transp>", "<cobr>",
                    "<infadic>", "<infintermed>"})) {
        // These names open a group wherever they occur inside "<dados>", which is how the previous
        // level-2 group ends.
        AbreGrupo(2, pTag);
    } else if (Contem(pTag, "<pag")) {
        AbreGrupo(2, pTag, "<pagn>");
    } else if (l2 == "<prod>") {
        TrataProd(pTag, pIndice);
    } else if (l2 == "<totais>") {
        // Values are kept once one of these three groups is open; those directly under "<totais>"
        // are skipped.
        if (UmDe(pTag, {"<totalicms>", "<totalissqn>", "<totalret>"})) {
            AbreGrupo(3, pTag);
        } else if (!FGrupos[2].empty()) {
            GravaValor(pTag, pIndice);
        }
    } else if (l2 == "<transp>" || l2 == "<cobr>") {
        // The group's own values must precede its first numbered group, since later values are
        // stored under the numbered one.
        const std::string contador =
            l2 == "<transp>"
                ? ContadorDe(pTag, {{"<reboque", "<reboquen>"}, {"<volume", "<volumen>"}, {"<lacre", "<lacren>"}})
                : ContadorDe(pTag, {{"<dup", "<dupn>"}});
        if (!contador.empty()) {
            AbreGrupo(3, pTag, contador);
        } else {
            GravaValor(pTag, pIndice);
        }
    } else if (!l2.empty()) {
        // The party groups, the additional information and the payment groups.
        GravaValor(pTag, pIndice);
    }
}

// An item's own values must come before its first level-4 group, because a value goes under
// whatever is open. For example, "<vbc>" after "<item1>" and "<icms>" is stored as
// "<dados>/<prod>/<item1>/<icms>/<vbc>".
void TSeletorDfe::TrataProd(const std::string& pTag, int pIndice) {
    if (Contem(pTag, "<item")) {
        AbreGrupo(3, pTag, "<itemn>");
    } else if (FGrupos[2].empty()) {
        return; // outside an item
    } else if (const std::string contador = ContadorDe(pTag, {{"<di", "<din>"}, {"<adi", "<adin>"}});
               !contador.empty()) {
        AbreGrupo(4, pTag, contador);
    } else if (UmDe(pTag, {"<icms>", "<ipi>", "<ii>", "<pis>", "<pisst>", "<cofins>", "<cofinsst>", "<issqn>",
                           "<impostodevol>", "<icmsufdest>"})) {
        AbreGrupo(4, pTag);
    } else {
        GravaValor(pTag, pIndice);
    }
}

// Joins the open groups down to pNivel and leaves out empty levels, so a value directly under
// "<cab>" has no gaps in its path.
std::string TSeletorDfe::Caminho(int pNivel) const {
    std::string caminho;
    for (int n = 0; n < pNivel; ++n) {
        if (!FGrupos[n].empty()) {
            if (!caminho.empty()) {
                caminho += '/';
            }
            caminho += FGrupos[n];
        }
    }
    return caminho;
}

// The first occurrence creates the entry and later ones raise its count.
void TSeletorDfe::Conta(const std::string& pPath) {
    auto it = FTags.find(pPath);
    if (it != FTags.end()) {
        it->second->IncQuantidade();
    } else {
        FTags.emplace(pPath, std::make_unique<TTag>(pPath, std::string()));
    }
}

void TSeletorDfe::AbreGrupo(int pNivel, const std::string& pTag, const std::string& pContador) {
    const int i = pNivel - 1;
    // A repeated line of the group already open is not counted again and leaves the deeper groups
    // open.
    if (FGrupos[i] == pTag) {
        return;
    }
    if (!pContador.empty()) {
        // The counter stands beside the numbered groups: "<item1>" and "<item2>" have paths of
        // their own and both count towards "<itemn>". It uses the levels above, which opening this
        // group does not change.
        const std::string acima = Caminho(i);
        Conta(acima.empty() ? pContador : acima + "/" + pContador);
    }
    FGrupos[i] = pTag;
    // Deeper groups belonged to the previous group; left open, they would put the next values
    // under a wrong path.
    for (int n = pNivel; n < kNiveis; ++n) {
        FGrupos[n].clear();
    }
    Conta(Caminho(pNivel));
}

void TSeletorDfe::GravaValor(const std::string& pTag, int pIndice) {
    const std::string path = Caminho(kNiveis) + "/" + pTag;
    // A group may be reopened and is counted, but a value path must be unique; raising here keeps
    // a second value from being lost unnoticed, as emplace would ignore it.
    if (FTags.count(path) != 0) {
        throw TKorvelException("Tag repetida no arquivo do ERP: " + path);
    }
    FTags.emplace(path, std::make_unique<TTag>(path, LeConteudoLinha(pIndice)));
}
