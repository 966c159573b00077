/*
 * Turns the '|'-separated answers of a SAT device into typed structures. LerRespostaSAT splits the
 * text, checks the number of fields against the row for the function asked and reads the common
 * leading fields. LerStatusSAT takes that result and converts the operational status, field by
 * field, by position. Unreadable values raise ESATError with the field's name and its text. The
 * constant tables are indexed by enum value, so their order must follow the enums.
 */
#include "platform/devices/SATAnswer.h"

#include "platform/devices/SATError.h"
#include "platform/rtl/Accents.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <array>

namespace {

struct TLeiaute {
    TSATFuncao Funcao;
    const char* Nome;
    bool ComCodigoDeErro; // CCCC after EEEEE
    std::size_t Minimo;   // fields of any answer
    int Sucesso;          // the code whose answer carries the content
    std::size_t MinimoSucesso;
};

// Row order must match the values of TSATFuncao, which Leiaute uses as the index without a check.
// The minimum is 6 with the error code and 5 without it: session, return code, message, SEFAZ code
// and SEFAZ message. The 28 of the last row is also tested in LerStatusSAT; change both together.
constexpr std::array<TLeiaute, 4> Leiautes{{
    {TSATFuncao::EnviarDadosVenda, "EnviarDadosVenda", true, 6, 6000, 7},
    {TSATFuncao::CancelarUltimaVenda, "CancelarUltimaVenda", true, 6, 7000, 7},
    {TSATFuncao::ConsultarSAT, "ConsultarSAT", false, 5, 8000, 5},
    {TSATFuncao::ConsultarStatusOperacional, "ConsultarStatusOperacional", false, 5, 10000, 28},
}};

const TLeiaute& Leiaute(TSATFuncao pFuncao) {
    return Leiautes[static_cast<std::size_t>(pFuncao)];
}

// Keeps empty fields, because later code reads by position: "a||b|" gives "a", "", "b" and "".
// Empty text gives one empty field, so the result has at least one element.
std::vector<std::string> Divide(std::string_view pTexto) {
    std::vector<std::string> campos;
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t fim = pTexto.find('|', inicio);
        campos.emplace_back(pTexto.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio));
        if (fim == std::string_view::npos)
            return campos;
        inicio = fim + 1;
    }
}

// An empty code reads as 0 where the device may leave it blank.
int Codigo(const std::string& pCampo, const char* pFuncao, const char* pNome, bool pVazioZero) {
    const std::string texto = Trim(pCampo);
    int valor = 0;
    // A blank is accepted for the error and SEFAZ codes; for the session, return code and
    // operating state it goes on to fail as a number.
    if (texto.empty() && pVazioZero)
        return 0;
    if (!TryStrToInt(texto, valor))
        throw ESATError(Format("Resposta de %s com %s inválido: \"%s\".", pFuncao, pNome, pCampo));
    return valor;
}

// Brings spellings to one form: " Não_Conectado " becomes "NAOCONECTADO".
std::string Normaliza(const std::string& pTexto) {
    std::string s;
    for (char c : UpperCase(StripAccents(Trim(pTexto))))
        if (c != ' ' && c != '_')
            s += c;
    return s;
}

// Reads year, month, day and, with pComHora, hour, minute and second as digits without separators.
// A blank field yields a default TDateTime instead of an error. Without a time part, the time
// stays at midnight.
TDateTime DataHora(const std::string& pCampo, const char* pNome, bool pComHora) {
    const std::string s = Trim(pCampo);
    if (s.empty())
        return TDateTime();
    int a = 0, m = 0, d = 0, h = 0, n = 0, seg = 0;
    TDateTime v;
    // The length test comes first, so the substr calls run on text long enough for their offsets.
    // TryEncodeDateTime then rejects impossible values such as month 13.
    const bool ok = s.size() == (pComHora ? 14u : 8u) && TryStrToInt(s.substr(0, 4), a) &&
                    TryStrToInt(s.substr(4, 2), m) && TryStrToInt(s.substr(6, 2), d) &&
                    (!pComHora || (TryStrToInt(s.substr(8, 2), h) && TryStrToInt(s.substr(10, 2), n) &&
                                   TryStrToInt(s.substr(12, 2), seg))) &&
                    TryEncodeDateTime(a, m, d, h, n, seg, 0, v);
    if (!ok)
        throw ESATError(Format("Status do SAT com %s inválido: \"%s\".", pNome, pCampo));
    return v;
}

// The position of the matching text becomes the enum value, so pTextos must be in the enum's
// order. Both sides are normalised, and "NAO CONECTADO" therefore matches "NAO_CONECTADO".
template <class E, std::size_t N>
E PorTexto(const std::string& pCampo, const char* pNome, const std::array<const char*, N>& pTextos) {
    const std::string valor = Normaliza(pCampo);
    for (std::size_t i = 0; i < N; ++i)
        if (Normaliza(pTextos[i]) == valor)
            return static_cast<E>(i);
    throw ESATError(Format("Status do SAT com %s inválido: \"%s\".", pNome, pCampo));
}

constexpr std::array<const char*, 2> TextosLan{"CONECTADO", "NAO_CONECTADO"};
constexpr std::array<const char*, 3> TextosBateria{"ALTO", "MEDIO", "BAIXO"};
// Used by number, not matched as text: the array's size is the upper limit for ESTADO_OPERACAO in
// LerStatusSAT.
constexpr std::array<const char*, 5> TextosEstado{"DESBLOQUEADO", "BLOQUEIO SEFAZ", "BLOQUEIO CONTRIBUINTE",
                                                  "BLOQUEIO AUTÔNOMO", "BLOQUEIO PARA DESATIVAÇÃO"};

} // namespace

const char* SATFuncaoNome(TSATFuncao pFuncao) {
    return Leiaute(pFuncao).Nome;
}

// An index past the end gives an empty string. It is static so that the returned reference remains
// valid after the call.
const std::string& TSATResposta::Campo(std::size_t i) const {
    static const std::string vazio;
    return i < RetornoLst.size() ? RetornoLst[i] : vazio;
}

TSATResposta LerRespostaSAT(TSATFuncao pFuncao, std::string_view pTexto) {
    const TLeiaute& l = Leiaute(pFuncao);
    TSATResposta r;
    r.RetornoStr = std::string(pTexto);
    r.RetornoLst = Divide(pTexto);
    const std::size_t n = r.RetornoLst.size();
    // Guards the fixed positions read below, including the last one, l.Minimo - 1.
    if (n < l.Minimo)
        throw ESATError(Format("Resposta de %s com %d campos; esperados ao menos %d.", l.Nome, static_cast<int>(n),
                               static_cast<int>(l.Minimo)));
    r.numeroSessao = Codigo(r.RetornoLst[0], l.Nome, "numeroSessao", false);
    r.codigoDeRetorno = Codigo(r.RetornoLst[1], l.Nome, "código de retorno", false);
    std::size_t i = 2;
    // The optional field shifts the rest: the message is field 3 with it and field 2 without it.
    if (l.ComCodigoDeErro)
        r.codigoDeErro = Codigo(r.RetornoLst[i++], l.Nome, "código de erro", true);
    r.mensagemRetorno = r.RetornoLst[i++];
    r.codigoSEFAZ = Codigo(r.RetornoLst[i++], l.Nome, "código da SEFAZ", true);
    r.mensagemSEFAZ = r.RetornoLst[i];
    // The longer minimum applies to the success code alone. A status answer with another code
    // passes with 5 fields, while one with 10000 and 20 fields raises.
    if (r.codigoDeRetorno == l.Sucesso && n < l.MinimoSucesso)
        throw ESATError(Format("Resposta de %s com %d campos; esperados ao menos %d para o código %d.", l.Nome,
                               static_cast<int>(n), static_cast<int>(l.MinimoSucesso), l.Sucesso));
    return r;
}

std::string SATStatusLanTexto(TSATStatusLan pValor) {
    return TextosLan[static_cast<std::size_t>(pValor)];
}
std::string SATNivelBateriaTexto(TSATNivelBateria pValor) {
    return TextosBateria[static_cast<std::size_t>(pValor)];
}
std::string SATEstadoOperacaoTexto(TSATEstadoOperacao pValor) {
    return TextosEstado[static_cast<std::size_t>(pValor)];
}

TSATStatus LerStatusSAT(const TSATResposta& pResposta) {
    // Checked again because an answer without the success code may be shorter. The return code
    // itself is not examined here.
    if (pResposta.RetornoLst.size() < 28)
        throw ESATError(Format("Resposta de ConsultarStatusOperacional com %d campos; esperados ao menos 28.",
                               static_cast<int>(pResposta.RetornoLst.size())));
    auto c = [&](std::size_t i) { return Trim(pResposta.RetornoLst[i]); };
    TSATStatus s;
    // Fields 0 to 4 are the common ones already read by LerRespostaSAT; the status content starts
    // at 5.
    s.NSERIE = c(5);
    s.TIPO_LAN = c(6);
    s.LAN_IP = c(7);
    s.LAN_MAC = c(8);
    s.LAN_MASK = c(9);
    s.LAN_GW = c(10);
    s.LAN_DNS_1 = c(11);
    s.LAN_DNS_2 = c(12);
    s.STATUS_LAN = PorTexto<TSATStatusLan>(c(13), "STATUS_LAN", TextosLan);
    s.NIVEL_BATERIA = PorTexto<TSATNivelBateria>(c(14), "NIVEL_BATERIA", TextosBateria);
    s.MT_TOTAL = c(15);
    s.MT_USADA = c(16);
    s.DH_ATUAL = DataHora(c(17), "DH_ATUAL", true);
    s.VER_SB = c(18);
    s.VER_LAYOUT = c(19);
    s.ULTIMO_CFe = c(20);
    s.LISTA_INICIAL = c(21);
    s.LISTA_FINAL = c(22);
    s.DH_CFe = DataHora(c(23), "DH_CFe", true);
    s.DH_ULTIMA = DataHora(c(24), "DH_ULTIMA", true);
    // The certificate fields carry a date without time, 8 digits instead of 14.
    s.CERT_EMISSAO = DataHora(c(25), "CERT_EMISSAO", false);
    s.CERT_VENCIMENTO = DataHora(c(26), "CERT_VENCIMENTO", false);
    const int estado = Codigo(c(27), "ConsultarStatusOperacional", "ESTADO_OPERACAO", false);
    // Tested before the cast because SATEstadoOperacaoTexto indexes its table unchecked. Accepted
    // values are 0 to 4; 3, for example, is "BLOQUEIO AUTÔNOMO".
    if (estado < 0 || estado >= static_cast<int>(TextosEstado.size()))
        throw ESATError(Format("Status do SAT com ESTADO_OPERACAO inválido: \"%s\".", c(27)));
    s.ESTADO_OPERACAO = static_cast<TSATEstadoOperacao>(estado);
    return s;
}
