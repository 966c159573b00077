/*
 * Compiles a pattern once with PCRE2 and runs it over UTF-8 texts, turning the library's error
 * codes into Exception. The constructor fills the hidden TImpl with the compiled code; both search
 * methods only read it, each call with a match block of its own. A text that is not valid UTF-8
 * raises too, since PCRE2 checks it in UTF mode.
 */
#include "platform/rtl/RegularExpressions.h"

#include "platform/rtl/Exception.h"

// Must precede pcre2.h, which maps its generic names to the 8-bit functions by this width.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

struct TRegEx::TImpl {
    pcre2_code* Code = nullptr;
    ~TImpl() { pcre2_code_free(Code); }
};

namespace {

// Owns the match block, so it is freed also when a search throws.
struct TMatchData {
    explicit TMatchData(const pcre2_code* pCode) : Data(pcre2_match_data_create_from_pattern(pCode, nullptr)) {
        if (Data == nullptr)
            throw Exception("Memória insuficiente para a expressão regular.");
    }
    ~TMatchData() { pcre2_match_data_free(Data); }
    TMatchData(const TMatchData&) = delete;
    TMatchData& operator=(const TMatchData&) = delete;
    pcre2_match_data* Data;
};

std::string MensagemPcre(int pCodigo) {
    PCRE2_UCHAR texto[256];
    pcre2_get_error_message(pCodigo, texto, sizeof texto);
    return reinterpret_cast<const char*>(texto);
}

} // namespace

TRegEx::TRegEx(std::string_view pPattern, bool pIgnoreCase) : FImpl(std::make_unique<TImpl>()) {
    int erro = 0;
    PCRE2_SIZE posicao = 0;
    const uint32_t opcoes = PCRE2_UTF | (pIgnoreCase ? PCRE2_CASELESS : 0u);
    FImpl->Code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pPattern.data()), pPattern.size(), opcoes, &erro, &posicao, nullptr);
    // The throw still frees FImpl, a finished member by now; pcre2_code_free accepts null.
    if (FImpl->Code == nullptr)
        throw Exception("Expressão regular inválida na posição " + std::to_string(posicao) + ": " + MensagemPcre(erro));
}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TRegEx::~TRegEx() = default;

std::vector<TRegExMatch> TRegEx::Matches(std::string_view pTexto) const {
    std::vector<TRegExMatch> achados;
    TMatchData md(FImpl->Code);
    const auto* texto = reinterpret_cast<PCRE2_SPTR>(pTexto.data());
    PCRE2_SIZE inicio = 0;
    // The <= lets an empty match at the very end be found: "a*" on "baac" gives offset/length 0/0,
    // 1/2, 3/0 and 4/0.
    while (inicio <= pTexto.size()) {
        const int rc = pcre2_match(FImpl->Code, texto, pTexto.size(), inicio, 0, md.Data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0)
            throw Exception("Erro ao avaliar a expressão regular: " + MensagemPcre(rc));
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.Data);
        achados.push_back({ov[0], ov[1] - ov[0], std::string(pTexto.substr(ov[0], ov[1] - ov[0]))});
        if (ov[1] > ov[0]) {
            inicio = ov[1];
            continue;
        }
        // An empty match: step over one whole character.
        inicio = ov[1] + 1;
        // Skips continuation bytes (10xxxxxx), as PCRE2 refuses a start offset inside a character.
        while (inicio < pTexto.size() && (static_cast<unsigned char>(pTexto[inicio]) & 0xC0) == 0x80)
            ++inicio;
    }
    return achados;
}

bool TRegEx::IsMatch(std::string_view pTexto) const {
    TMatchData md(FImpl->Code);
    const int rc =
        pcre2_match(FImpl->Code, reinterpret_cast<PCRE2_SPTR>(pTexto.data()), pTexto.size(), 0, 0, md.Data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    if (rc < 0)
        throw Exception("Erro ao avaliar a expressão regular: " + MensagemPcre(rc));
    return true;
}
