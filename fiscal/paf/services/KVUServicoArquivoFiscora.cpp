/*
 * Produces the text files of the PAF-ECF menu: identification report, configuration profile,
 * production index table and fiscal records. Each method checks its arguments first, inside
 * ComPrefixo with an error text of its own, and only then touches settings, database or disk. The
 * short reports are collected in a string list and saved at the end, the production table is
 * streamed through TArquivoTexto, and the fiscal records are left to TRegistrosFiscora.
 */
#include "fiscal/paf/services/KVUServicoArquivoFiscora.h"

#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/services/KVUDesenvolvedorPAF.h"
#include "fiscal/paf/services/KVUFabricaPAFDAO.h"
#include "fiscal/paf/services/KVUServicoPerfilFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/TrimView.h"
#include "platform/rtl/Win1252Append.h"
#include "shared/base/KVUFuncoes.h"

#include <fstream>
#include <string_view>

namespace {

const char* const kParametrosInvalidos = "parâmetros inválidos.";

// A Windows-1252 text file with CR LF lines, written through a small buffer so that a file of many thousand
// lines never sits whole in memory. The file is made at the first write, so a failure before it leaves an
// existing file as it was.
class TArquivoTexto {
public:
    // The size is checked only after a line has been added, so the buffer can pass the limit by
    // one line. The spare 512 bytes take up that excess without a new allocation for ordinary
    // lines.
    explicit TArquivoTexto(const std::string& pArquivo) : FArquivo(pArquivo) { FBuffer.reserve(kLimite + 512); }

    // The text is converted while it is appended, so the limit counts Windows-1252 bytes, not
    // UTF-8 ones.
    void Linha(std::string_view pUtf8) {
        AppendWin1252(FBuffer, pUtf8);
        FBuffer += "\r\n";
        if (FBuffer.size() >= kLimite)
            Descarrega();
    }

    // Has to be called after the last line: the destructor does not write what is still in the
    // buffer. It also flushes the stream, so that a failure the system reports late still raises
    // an error.
    void Fecha() {
        Descarrega();
        if (!FSaida.flush())
            throw EInOutError("Cannot write file \"" + FArquivo + "\"");
    }

private:
    static constexpr size_t kLimite = 64 * 1024;

    // Opens the file on the first call and empties it then; later calls go on writing behind what
    // is there. Binary mode keeps CR LF as written. The buffer is cleared only after a successful
    // write.
    void Descarrega() {
        if (!FSaida.is_open()) {
            FSaida.open(FArquivo, std::ios::binary | std::ios::trunc);
            if (!FSaida)
                throw EFCreateError("Cannot create file \"" + FArquivo + "\"");
        }
        FSaida.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
        if (!FSaida)
            throw EInOutError("Cannot write file \"" + FArquivo + "\"");
        FBuffer.clear();
    }

    std::string FArquivo;
    std::ofstream FSaida;
    std::string FBuffer;
};

// Appends pTexto to pSaida filled with blanks to pLargura characters, on the right or (pEsquerda) on the left,
// as PadRight and PadLeft do.
void AcrescentaAlinhado(std::string& pSaida, std::string_view pTexto, int pLargura, bool pEsquerda = false) {
    // Counts characters, not bytes, so accented letters do not spoil the columns. A text that is
    // already too long gives a negative number and is added uncut.
    const int falta = pLargura - Length(pTexto);
    if (pEsquerda && falta > 0)
        pSaida.append(static_cast<size_t>(falta), ' ');
    pSaida += pTexto;
    if (!pEsquerda && falta > 0)
        pSaida.append(static_cast<size_t>(falta), ' ');
}

// Layout of the identification report: the indent of its three headings and the longest name kept on the
// "Nome comercial: " line.
struct TLayoutIdentificacao {
    int Titulo1, Titulo2, Titulo3, LimiteNome;
};

// Made for 48 columns: a 24-character title with 12 blanks before it is centred, as is the
// 26-character one with 11. "Nome comercial: " takes 16 characters, which leaves 32 for the name.
constexpr TLayoutIdentificacao kLayoutLargo{12, 12, 11, 32};
// The same sums for 40 columns: 8 + 24 + 8, 7 + 26 + 7 and 16 + 24.
constexpr TLayoutIdentificacao kLayoutEstreito{8, 8, 7, 24};

} // namespace

// Builds the identification report line by line in memory and saves it as the last step, so a
// failure before that leaves an existing file alone. A database connection is optional here,
// unlike in the methods that need the back office for their content.
void TServicoArquivoFiscora::IdentificacaoFiscora(
    const std::string& pFilial, const std::string& pNomeAplicativo, const std::string& pVersaoAplicativo,
    const std::string& pNomePrincipalExecutavel, const std::string& pMD5PrincipalExecutavel,
    const std::string& pNumeroLaudo, TDateTime pDataLaudo, const std::string& pNomeArquivoAutenticacao,
    const std::string& pMD5ArquivoAutenticacao, const TKorvelList<TArquivo>* pArquivos, const TKorvelList<TECF>* pECFs,
    const std::string& pVersaoRequisitos, int pNumeroColunas, const std::string& pFileName) {
    ComPrefixo("Erro ao gerar arquivo", [&] {
        // Each of these texts is required. One blank value stops the report with the same general
        // message, before the settings are read.
        for (const std::string* texto :
             {&pFilial, &pNomeAplicativo, &pVersaoAplicativo, &pNomePrincipalExecutavel, &pMD5PrincipalExecutavel,
              &pNumeroLaudo, &pNomeArquivoAutenticacao, &pMD5ArquivoAutenticacao, &pVersaoRequisitos, &pFileName})
            if (IsBlank(*texto))
                throw Exception(kParametrosInvalidos);
        // A date value of 0 means no date. The list of executables needs at least one entry,
        // whereas pECFs may be null or empty and is dealt with further down.
        if (pDataLaudo.Val == 0 || pArquivos == nullptr || pArquivos->Count() == 0)
            throw Exception(kParametrosInvalidos);

        // Raises if the settings file or a required value is missing, so no report comes out
        // without the developer's data.
        const TDesenvolvedorPAF dev;
        // The wide layout starts at 48 columns; everything narrower uses the 40-column one.
        const TLayoutIdentificacao& layout = pNumeroColunas > 47 ? kLayoutLargo : kLayoutEstreito;
        const std::string separador = StringOfChar(U'_', pNumeroColunas);
        // 14 blanks match the width of labels such as "Razão Social: ", which puts the
        // continuation lines under the values.
        const std::string margem = StringOfChar(U' ', 14);

        TStringList l;
        l.Add(separador);
        l.Add(StringOfChar(U' ', layout.Titulo1) + "IDENTIFICACAO DO PAF-ECF");
        l.Add(separador);
        l.Add("Numero do Laudo:  " + pNumeroLaudo);
        l.Add("Data do Laudo:  " + FormatDateTime("dd/mm/yyyy", pDataLaudo));
        l.Add(separador);
        l.Add("Identificacao da empresa desenvolvedora");
        l.Add(separador);
        l.Add("CNPJ:         " + FormataCNPJ(dev.CNPJ));
        l.Add("Razão Social: " + dev.RazaoSocial);
        l.Add("Endereco:     " + dev.Endereco);
        // The line is written even when the complement is blank, so the report keeps the same
        // number of address lines.
        l.Add(margem + dev.Complemento);
        l.Add(margem + "Bairro: " + dev.Bairro);
        l.Add(margem + "Cidade: " + dev.Cidade);
        l.Add("Telefone:     " + dev.Telefone);
        l.Add("Contato:      " + dev.Contato);
        l.Add(separador);
        l.Add(StringOfChar(U' ', layout.Titulo2) + "Identificacao do PAF-ECF");
        l.Add(separador);
        // On the wide layout a name of 32 characters still fits behind the label, while one of 33
        // goes whole onto a line of its own.
        if (Length(pNomeAplicativo) > layout.LimiteNome) {
            l.Add("Nome comercial: ");
            l.Add(pNomeAplicativo);
        } else {
            l.Add("Nome comercial: " + pNomeAplicativo);
        }
        l.Add("Versao: " + pVersaoAplicativo);
        l.Add("Princ. arquivo executavel: " + pNomePrincipalExecutavel);
        l.Add(pMD5PrincipalExecutavel);
        l.Add("Arquivo de autenticacao MD-5: " + pNomeArquivoAutenticacao);
        l.Add(pMD5ArquivoAutenticacao);
        l.Add("Arquivos executaveis do PAF:");
        for (const auto& arquivo : *pArquivos) {
            l.Add(arquivo->Nome);
            l.Add(arquivo->MD5);
        }
        // Takes two digits on each side of the point: "0210" is shown as 02.10.
        l.Add("Versao da ER PAF-ECF: " + Copy(pVersaoRequisitos, 1, 2) + "." + Copy(pVersaoRequisitos, 3, 2));
        l.Add(separador);
        l.Add(StringOfChar(U' ', layout.Titulo3) + "Numero de fabricacao (ECF)");

        ComPrefixo("Erro ao gerar lista de número séries dos ECFs:", [&] {
            // Serves both sources of ECFs. Serial numbers are trimmed, and blank ones are skipped
            // so that they leave no empty line.
            const auto adiciona = [&](const TKorvelList<TECF>& pLista) {
                for (const auto& ecf : pLista) {
                    const std::string serie = Trim(ecf->NumeroFabricacao);
                    if (!serie.empty())
                        l.Add(serie);
                }
            };
            // The caller's list has priority, and the database is asked only when that list is
            // null or empty. With neither at hand, the heading stays with no number below it and
            // no error is raised.
            if (pECFs != nullptr && pECFs->Count() > 0) {
                adiciona(*pECFs);
            } else if (DBLojane() != nullptr) {
                // The DAO is kept in a variable while its list is walked, because the list is
                // reached through it.
                auto dao = TFabricaLojaneDAO::GetECFLoadDAO(DBLojane()->TransacaoBancoDAO(), "", "");
                adiciona(*dao->List);
            }
            return 0;
        });

        l.Add(separador);
        l.Add(separador);
        l.SaveToFile(pFileName);
        return 0;
    });
}

// Derives the name of the records file from the registered data of one ECF; nothing is created on
// disk. Branch, ECF number and connection are all required.
std::string TServicoArquivoFiscora::NomeArquivoRegistrosFiscora(const std::string& pFilial,
                                                                const std::string& pNumeroECF) {
    return ComPrefixo("Erro ao carregar dados do ecf:", [&] {
        if (IsBlank(pFilial) || IsBlank(pNumeroECF))
            throw Exception(kParametrosInvalidos);
        if (DBLojane() == nullptr)
            throw Exception("Conexão com a retaguarda não informada.");
        auto dao = TFabricaLojaneDAO::GetECFLoadDAO(DBLojane()->TransacaoBancoDAO(), pFilial, pNumeroECF);
        // Tested explicitly so that an unknown ECF ends in a clear error before the first element
        // is read.
        if (dao->List->Count() == 0)
            throw EListError("Índice da lista fora dos limites (0)");
        const TECF& ecf = *dao->List->Items(0);
        // Copy counts from 1, so the serial part is characters 6 to 19: ABCDE12345678901234X gives
        // 12345678901234. Only the first two characters of the software version are used. The date
        // comes from the service's own clock, and 05/03/2024 becomes 05032024.
        return ecf.CodigoFabricante + ecf.CodigoModelo + Copy(ecf.VersaoSoftware, 1, 2) +
               Copy(ecf.NumeroFabricacao, 6, 14) + FormatDateTime("ddmmyyyy", FRelogio()) + ".txt";
    });
}

void TServicoArquivoFiscora::ParametrosConfiguracao(const std::string& pFilial, const std::string& pFileName) {
    ComPrefixo("Erro ao consultar configurações:", [&] {
        if (IsBlank(pFilial) || IsBlank(pFileName))
            throw Exception(kParametrosInvalidos);
        if (DBLojane() == nullptr)
            throw Exception("Conexão com a retaguarda não informada.");
        // The profile depends on the state, not on the branch itself: the branch leads to its
        // state, and the state to the profile written as the file's single line.
        const std::string uf = GetLojaneUtilDAO(DBLojane()->Controlador())->UFLOJA(pFilial);
        TServicoPerfilFiscora perfil;
        TStringList l;
        l.Add("Perfil: " + perfil.ConsultaPerfilEstado(uf));
        l.SaveToFile(pFileName);
        return 0;
    });
}

// Streams the table: the DAO hands over one row at a time and each goes straight to the buffered
// file, so memory use does not grow with the number of rows.
void TServicoArquivoFiscora::TabelaIndiceTecnicoProducao(const std::string& pFileName) {
    ComPrefixo("Erro ao consultar Tabela de Índice Técnico de Produção:", [&] {
        if (IsBlank(pFileName))
            throw Exception(kParametrosInvalidos);
        if (DBLojane() == nullptr)
            throw Exception("Conexão com a retaguarda não informada.");
        auto dao = TFabricaPAFDAO::GetTabelaIndiceTecnicoProducaoDAO(DBLojane());
        TArquivoTexto arquivo(pFileName);
        arquivo.Linha("TAB. ÍNDICE TÉCNICO DE PRODUÇÃO");
        arquivo.Linha("Produto Próprio");
        arquivo.Linha("  Insumo                                                     Qtde. Un.");
        // The rows are written as they are read; one line text serves them all.
        bool primeiro = true;
        std::string anterior, linha;
        // The lambda uses the row only during the call. It keeps the product reference as a copy
        // in anterior, because the next call may bring another row.
        dao->PercorreTabelaIndiceTecnicoProducao([&](const TTabelaIndiceTecnicoProducao& item) {
            // A product heading is written whenever the reference differs from that of the row
            // before, so rows of one product must arrive together or its heading is repeated. The
            // flag is needed for the first row, whose reference could be empty and thus equal to
            // the initial value of anterior.
            if (primeiro || anterior != item.ReferenciaProduto) {
                linha.assign(TrimView(item.ReferenciaProduto));
                linha += ' ';
                linha += TrimView(item.DescricaoProduto);
                arquivo.Linha(linha);
                anterior = item.ReferenciaProduto;
                primeiro = false;
            }
            // Four decimals, with the separators of FormatSettings: with a decimal comma, 12.5
            // becomes 12,5000, which then gets 5 blanks in front to fill its 12 places.
            const std::string quantidade = FloatToStrF(item.QuantidadeIsumo.ToDouble(), ffNumber, 8, 4, FormatSettings);
            linha.assign("  ");
            // Marks where the text starts after the indent, so that the 51 characters below do not
            // include the two blanks.
            const size_t inicio = linha.size();
            linha += TrimView(item.ReferenciaIsumo);
            linha += ' ';
            linha += TrimView(item.DescricaoIsumo);
            const int ocupado = Length(std::string_view(linha).substr(inicio));
            // A detail line is 2 blanks, 51 characters of text, a blank, 12 of quantity, 2 blanks
            // and 2 of unit, 70 in all. Longer text is not cut; it pushes the quantity to the
            // right.
            if (ocupado < 51)
                linha.append(static_cast<size_t>(51 - ocupado), ' ');
            linha += ' ';
            AcrescentaAlinhado(linha, TrimView(quantidade), 12, true);
            linha += "  ";
            AcrescentaAlinhado(linha, TrimView(item.UnidadeMedidaIsumo.UniMed), 2);
            arquivo.Linha(linha);
        });
        // Writes what is left in the buffer. With no rows at all this is what creates the file,
        // holding just the three heading lines.
        arquivo.Fecha();
        return 0;
    });
}

// Checks the arguments one after another, each with its own message, so the first bad one decides
// the error. Then it splits the path, formats the period and hands everything over to the
// generator.
void TServicoArquivoFiscora::RegistrosFiscora(const std::string& pFilial, const std::string& pNumeroECF,
                                              TDateTime pDataInicial, TDateTime pDataFinal, bool pReducaoZ,
                                              const std::string& pNomeAplicativo, const std::string& pVersaoAplicativo,
                                              const std::string& pMD5ArquivoAutenticacao, bool pGeraBlocoP,
                                              bool pGeraBlocoE, bool pEvidencia_Tabelas_DAV,
                                              TKorvelList<TProdutoServico>* pProdutos,
                                              TKorvelList<TOrcamento>* pOrcamentos,
                                              const std::string& pVersaoRequisitos, const std::string& pFileName) {
    ComPrefixo("Erro ao consultar dados na geração do Registros do PAF-ECF:", [&] {
        if (IsBlank(pFilial))
            throw Exception("Código da Filial inválido.");
        if (IsBlank(pNumeroECF))
            throw Exception("Número do ECF inválido.");
        if (IsBlank(pNomeAplicativo))
            throw Exception("Nome Comercial do Aplicativo PAF-ECF inválido.");
        if (IsBlank(pVersaoAplicativo))
            throw Exception("Versão Comercial do Aplicativo PAF-ECF inválido.");
        if (IsBlank(pMD5ArquivoAutenticacao))
            throw Exception("MD5 do Arquivo de Autenticação inválido.");
        if (IsBlank(pVersaoRequisitos))
            throw Exception("Versão de Requisitos inválido.");
        if (IsBlank(pFileName))
            throw Exception("Nome do Arquivo inválido.");
        if (pDataInicial.Val == 0)
            throw Exception("Data do Inicial inválido.");
        // The final date is required even for a Z reduction, although its value is then replaced
        // by a letter below.
        if (pDataFinal.Val == 0)
            throw Exception("Data do Final inválido.");

        // Splits at the last slash and keeps it with the folder: "saida/r.txt" gives "saida/" and
        // "r.txt". A bare name gives an empty folder.
        const std::string nome = Trim(pFileName);
        const size_t barra = nome.find_last_of('/');
        const std::string pasta = barra == std::string::npos ? std::string() : nome.substr(0, barra + 1);
        const std::string arquivo = barra == std::string::npos ? nome : nome.substr(barra + 1);
        const std::string dataInicial = FormatDateTime("dd/mm/yyyy", pDataInicial);
        // For a Z reduction the generator gets the letter Z in place of the final date, so this
        // text is not always a date.
        const std::string dataFinal = pReducaoZ ? std::string("Z") : FormatDateTime("dd/mm/yyyy", pDataFinal);

        const TDesenvolvedorPAF dev;
        // The arguments are mostly strings in a row, so two swapped ones would still compile; keep
        // the order when changing this call.
        TRegistrosFiscora gerador(DBLojane(), pasta, arquivo, pFilial, dataInicial, dataFinal, pNumeroECF, dev.CNPJ,
                                  dev.IE, dev.IM, dev.RazaoSocial, pNomeAplicativo, pVersaoAplicativo,
                                  pMD5ArquivoAutenticacao, pVersaoRequisitos);
        // Starts empty and is not read again after the call.
        std::string cnpj;
        // The quotes go before the products here, the reverse of this method's own parameter
        // order.
        gerador.GeraTXT_RegistrosFiscora(cnpj, pGeraBlocoP, pGeraBlocoE, pEvidencia_Tabelas_DAV, pOrcamentos,
                                         pProdutos);
    });
}
