/*
 * Produces two text files from back-office orders: a column-aligned list of those issued in a
 * period, and the trimmed print of a single one. The list is built line by line in a TLinhas
 * buffer from the loaded orders, while the print is rendered by a report into a temporary file,
 * read back and trimmed. Both paths end in GravaArquivo, and the target file is not touched until
 * its whole text is ready. Parameters are checked first, and both methods need the back-office
 * connection held by the base class.
 */
#include "fiscal/paf/services/KVUServicoDAVFiscora.h"

#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/paf/services/KVDDAVFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/TrimView.h"
#include "platform/rtl/Win1252Append.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const char* const kParametrosInvalidos = "parâmetros inválidos.";

// The lines of a text file in Windows-1252 with CR LF, kept in one buffer until the file is written once.
class TLinhas {
public:
    void Add(std::string_view pUtf8) {
        AppendWin1252(FBytes, pUtf8);
        FBytes += "\r\n";
    }
    // Sets capacity only; the bytes already added stay, and text beyond the reserve still makes
    // the buffer grow.
    void Reserva(size_t pBytes) { FBytes.reserve(pBytes); }
    const std::string& Bytes() const { return FBytes; }

private:
    std::string FBytes;
};

// The heading lines of the issued-DAV list by kind.
void Cabecalho(TLinhas& pLinhas, TEnumTipoPedido pTipo, int pNumeroColunas) {
    switch (pTipo) {
    // This kind has no headings, so its list consists of the two rules that Gera_DAVEmitidos adds
    // around this call.
    case TEnumTipoPedido::tpPrevenda:
        return;
    case TEnumTipoPedido::tpDAVOS:
        // The 48-column limit must match the one in LinhaDAVOS, which indents its values to sit
        // under these headings.
        if (pNumeroColunas >= 48) {
            pLinhas.Add("                  DAV-OS EMITIDOS");
            pLinhas.Add("            Numero       VL. Total(R$)    ");
        } else {
            pLinhas.Add("            DAV-OS EMITIDOS");
            pLinhas.Add("       Numero      VL. Total(R$)");
        }
        return;
    default:
        pLinhas.Add(Centraliza("DAV EMITIDOS", ' ', pNumeroColunas));
        pLinhas.Add("Numero Titulo VL. Total(R$)");
        pLinhas.Add("Emissao COO Imp. COO CF.");
    }
}

// One line of a DAV, or the number, kind and total and then the date and both COO when that line is wider than
// the printer's.
void LinhaDAV(TLinhas& pLinhas, const TOrcamento& pOrcamento, int pNumeroColunas) {
    const Currency total = pOrcamento.ValorTotalOrc;
    const std::string numero = PreencheDireita("00" + pOrcamento.NumeroPedido(), ' ', 11);
    const std::string tipo = PreencheDireita(TEnum::TipoPedidoImpressaoFiscora(pOrcamento.TipoPedido), ' ', 10);
    const std::string valor = FormatCurr("0.00", total);
    const std::string emissao = FormatDateTime("dd/mm/yyyy", pOrcamento.PedidoEm);
    const std::string cooDAV = Trim(pOrcamento.NumeroCOO);
    const std::string cooVenda = Trim(pOrcamento.COOVendaDAV);
    // A blank COO prints as 000000, so the pair takes 14 characters when neither number is longer
    // than six digits.
    const std::string coos = " " + PreencheEsquerda(cooDAV, '0', 6) + " " + PreencheEsquerda(cooVenda, '0', 6);

    // The widths are 11 + 10 + 8 + 11 = 40, or 48 when the total takes the 16-character field.
    // That choice measures CurrToStr's text, not the two-decimal one: 1234567.5 has nine
    // characters and takes 16. Adding the COO pair gives 54 or 62, so on a 48-column printer such
    // a DAV goes to the two-line form.
    std::string linha = numero + tipo + PreencheEsquerda(valor, ' ', Length(CurrToStr(total)) <= 8 ? 8 : 16) +
                        PreencheEsquerda(emissao, ' ', 11);
    if (!cooVenda.empty() || !cooDAV.empty())
        linha += coos;
    if (Length(linha) <= pNumeroColunas) {
        pLinhas.Add(linha);
        return;
    }
    // The two-line form uses the 16-character total and prints the COO pair even when both are
    // blank, giving lines of 37 and 25 characters.
    pLinhas.Add(numero + tipo + PreencheEsquerda(valor, ' ', 16));
    pLinhas.Add(PreencheDireita(emissao, ' ', 11) + coos);
}

void LinhaDAVOS(TLinhas& pLinhas, const TOrcamento& pOrcamento, int pNumeroColunas) {
    const bool largo = pNumeroColunas >= 48;
    // A six-digit order number gives 12 + 2 + 6 + 3 + 15 = 38 characters in the wide layout and 7
    // + 2 + 6 + 2 + 15 = 32 in the narrow one. The result is not compared with the printer width.
    pLinhas.Add(std::string(largo ? 12 : 7, ' ') + "00" + pOrcamento.NumeroPedido() + std::string(largo ? 3 : 2, ' ') +
                PreencheEsquerda(FormatCurr("0.00", pOrcamento.ValorTotalOrc), ' ', 15));
}

// The rendered print without its empty lines and without the first three characters of every other line.
std::string AparaImpressao(const std::string& pBytes) {
    std::string saida;
    saida.reserve(pBytes.size());
    size_t inicio = 0;
    while (inicio < pBytes.size()) {
        size_t fim = pBytes.find('\n', inicio);
        if (fim == std::string::npos)
            fim = pBytes.size();
        std::string_view linha(pBytes.data() + inicio, fim - inicio);
        // The CR goes before the emptiness test, so a bare CR LF counts as an empty line and is
        // dropped. A line of one to three characters is not empty and leaves a blank line: "
        // ABC", "" and "  " become "ABC" and "".
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        if (!linha.empty()) {
            saida.append(linha.size() > 3 ? linha.substr(3) : std::string_view());
            saida += "\r\n";
        }
        // When the last line has no line feed, this steps past the end and stops the loop; that
        // line still gets its CR LF.
        inicio = fim + 1;
    }
    return saida;
}

std::string LeArquivo(const std::string& pArquivo) {
    std::ifstream f(pArquivo, std::ios::binary);
    if (!f)
        throw EFOpenError("Cannot open file \"" + pArquivo + "\"");
    std::ostringstream s;
    // An empty file sets failbit on s only, which is not tested, so the result is an empty string
    // and not an error.
    s << f.rdbuf();
    if (f.bad())
        throw EInOutError("Cannot read file \"" + pArquivo + "\"");
    return s.str();
}

void GravaArquivo(const std::string& pArquivo, const std::string& pBytes) {
    std::ofstream f(pArquivo, std::ios::binary | std::ios::trunc);
    if (!f)
        throw EFCreateError("Cannot create file \"" + pArquivo + "\"");
    f.write(pBytes.data(), static_cast<std::streamsize>(pBytes.size()));
    // Closing flushes the buffered bytes, so the test below also catches a write that fails only
    // at that point, such as on a full disk.
    f.close();
    if (!f)
        throw EInOutError("Cannot write file \"" + pArquivo + "\"");
}

} // namespace

TServicoDAVFiscora::TServicoDAVFiscora(TConexaoMiddlewareBancoDAO* In_DBMiddleware,
                                       const TIniGuardaLocal* In_CfgDBMiddleware, TConexaoLojaneBancoDAO* In_DBLojane,
                                       const TCfgBancodeDados* In_CfgDBLojane)
    : TServicoPAF(In_DBMiddleware, In_CfgDBMiddleware, In_DBLojane, In_CfgDBLojane) {}

void TServicoDAVFiscora::Gera_DAVEmitidos(const std::string& pFilial, TDateTime pDataInicial, TDateTime pDataFinal,
                                          TEnumTipoPedido pTipo, int pNumeroColunas, const std::string& pFileName) {
    // Raised outside ComPrefixo, so this message carries no prefix. A zero date counts as not
    // given.
    if (IsBlank(pFilial) || pDataInicial.Val == 0 || pDataFinal.Val == 0 || IsBlank(pFileName))
        throw Exception(kParametrosInvalidos);
    ComPrefixo("ERRO ao consultar dados das Vendas:", [&] {
        if (DBLojane() == nullptr)
            throw Exception("Conexão com a retaguarda não informada.");
        // Without the guard a negative column count would turn into a huge size_t; zero or less
        // gives an empty rule.
        const std::string regua(pNumeroColunas > 0 ? static_cast<size_t>(pNumeroColunas) : 0, '_');
        TLinhas linhas;
        linhas.Add(regua);
        Cabecalho(linhas, pTipo, pNumeroColunas);
        linhas.Add(regua);
        auto dao = TFabricaLojaneDAO::NewOrcamentoDAO(DBLojane());
        auto lista = dao->LoadListOrcamento(pFilial, pDataInicial, pDataFinal, pTipo, false, false);
        if (lista && pTipo != TEnumTipoPedido::tpPrevenda) {
            // Allows two lines per DAV, each at least 40 columns plus CR LF: 100 DAVs at 48
            // columns reserve 100 * 2 * 50 = 10000 bytes.
            linhas.Reserva(static_cast<size_t>(lista->Count()) * 2 * (std::max(pNumeroColunas, 40) + 2));
            for (int i = 0; i < lista->Count(); ++i) {
                if (pTipo == TEnumTipoPedido::tpDAVOS)
                    LinhaDAVOS(linhas, *lista->Items(i), pNumeroColunas);
                else
                    LinhaDAV(linhas, *lista->Items(i), pNumeroColunas);
            }
        }
        // The lines hold copies of all they need, so the orders can be freed before the file is
        // written.
        lista.reset();
        GravaArquivo(pFileName, linhas.Bytes());
    });
}

void TServicoDAVFiscora::Gera_ImprimeDAV(const std::string& pFilial, TEnumTipoPedido pTipo,
                                         const std::string& pNumeroPedido, const std::string& pFileName) {
    if (IsBlank(pFilial) || (pTipo != TEnumTipoPedido::tpDAV && pTipo != TEnumTipoPedido::tpDAVOS) ||
        IsBlank(pNumeroPedido) || IsBlank(pFileName))
        throw Exception(kParametrosInvalidos);
    try {
        // Both objects are declared outside the steps because the second one reads the temporary
        // file that the first one fills.
        std::unique_ptr<TdmDAVFiscora> dm;
        // Made exclusively under a fresh name and removed on every path, whatever happens to the print.
        std::unique_ptr<TTempFile> temporario;
        ComPrefixo("Erro ao gerar Impressão:", [&] {
            if (DBLojane() == nullptr)
                throw Exception("Conexão com a retaguarda não informada.");
            dm = std::make_unique<TdmDAVFiscora>();
            dm->Prepara(DBLojane()->Conn(), pFilial, TEnum::TipoPedidoToStr(pTipo), pNumeroPedido);
            dm->qrCabecalho.Open();
            if (dm->qrCabecalho.IsEmpty())
                throw Exception("Pedido não encontrado.");
            dm->qrItens.Open();
            if (dm->qrItens.IsEmpty())
                throw Exception("Itens de pedidos não encontrado.");
            // Unlike the heading and the items, this query may be empty: an order without
            // documents is still printed.
            dm->qrDocumentos.Open();
            temporario = std::make_unique<TTempFile>("kvdav", ".txt");
            // Device, path and dialog setting must be in place before Print, which then writes to
            // the temporary file without asking the user.
            dm->rpDAV.DeviceType = "ReportTextFile";
            dm->rpDAV.TextFileName = temporario->Path();
            dm->rpDAV.ShowPrintDialog = false;
            dm->rpDAV.Print();
        });
        ComPrefixo("Erro ao gerar TXT:", [&] {
            const std::string impresso = AparaImpressao(LeArquivo(temporario->Path()));
            // The print has been read and trimmed by now, so a failure there leaves an earlier
            // target file as it was. Removing a file that does not exist is not an error.
            std::filesystem::remove(pFileName);
            GravaArquivo(pFileName, impresso);
        });
    } catch (const std::exception& e) {
        // Puts the outer heading before the message of the failed step. The caller gets a plain
        // Exception whatever type was raised inside.
        throw Exception(std::string("ERRO [Imprime DAV]:\r\n") + e.what());
    }
}
