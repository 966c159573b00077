/*
 * Turns a device return code into its Portuguese text by searching a fixed table from the top. A
 * code outside the table is not an error: it gives a general text that ends with the number.
 */
#include "platform/devices/SATReturnCodes.h"

#include <string_view>

namespace {

// Texto views a string literal, which lives as long as the program, so the table can be constexpr
// and a text is copied only when it is returned.
struct TCodigoSAT {
    int Codigo;
    std::string_view Texto;
};

// In the device's call order: EnviarDadosVenda, CancelarUltimaVenda, ConsultarSAT, ConsultarStatusOperacional.
constexpr TCodigoSAT CodigosSAT[] = {
    {6000, "Emitido com sucesso + conteúdo notas."},
    {6001, "Código de ativação inválido."},
    {6002, "SAT ainda não ativado."},
    {6003, "SAT não vinculado ao AC"},
    {6004, "Vinculação do AC não confere"},
    {6005, "Tamanho do CF-e-SAT superior a 1.500KB"},
    {6006, "SAT bloqueado pelo contribuinte"},
    {6007, "SAT bloqueado pela SEFAZ"},
    {6008, "SAT bloqueado por falta de comunicação"},
    {6009, "SAT bloqueado, código de ativação incorreto"},
    {6010, "Erro de validação do conteúdo."},
    {6098, "SAT em processamento. Tente novamente."},
    {6099, "Erro desconhecido na emissão."},
    {7000, "Cupom cancelado com sucesso + conteúdo CF-eSAT cancelado."},
    {7001, "Código ativação inválido"},
    {7002, "Cupom inválido"},
    {7003, "SAT bloqueado pelo contribuinte"},
    {7004, "SAT bloqueado pela SEFAZ"},
    {7005, "SAT bloqueado por falta de comunicação"},
    {7006, "SAT bloqueado, código de ativação incorreto"},
    {7007, "Erro de validação do conteúdo"},
    {7098, "SAT em processamento. Tente novamente."},
    {7099, "Erro desconhecido no cancelamento."},
    {8000, "SAT em operação."},
    {8098, "SAT em processamento. Tente novamente."},
    {8099, "Erro desconhecido"},
    {10000, "Resposta com Sucesso."},
    {10001, "Código de ativação inválido"},
    {10098, "SAT em processamento. Tente novamente."},
    {10099, "Erro desconhecido"},
};

} // namespace

// The search does not depend on the order of the table. For example, 8001 has no entry and gives
// "Código de retorno desconhecido: 8001". Texts repeat, as for 6098 and 7098, so a text cannot be
// turned back into its code.
std::string SATReturnCodeText(int pCodigo) {
    for (const TCodigoSAT& c : CodigosSAT)
        if (c.Codigo == pCodigo)
            return std::string(c.Texto);
    return "Código de retorno desconhecido: " + std::to_string(pCodigo);
}
