/*
 * Keeps the workstation settings as tables and moves their values between the program INI, the
 * session and the callers. The key table gives the type and default with which LeValorConfig and
 * GravaValorConfig convert to and from the INI, while ConfigTexto and its typed variants read the
 * session map and fall back to the same default. Readers and writers of that map both build the
 * key with NomeConfig, so they meet whatever the case used. The price check and the list of
 * allowed operations work from session state, so the session must be filled before they run.
 */
#include "sales/shell/ConfiguracaoEstacao.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/Sessao.h"
#include "shared/json/KVUClientWS.h"
#include "signing/SigningSettings.h"

#include <cmath>
#include <unordered_map>

namespace {

using T = TTipoConfig;
using E = TEscritaConfig;

// The system colour code of the application workspace, the banner's default background.
#define KV_COR_ESPACO_APLICACAO "-16777204"

// Rows have rules the compiler does not check. An Inteiro default must be a number that std::stoi
// accepts, because an empty one would throw when the key is read or written. A Logico default
// counts as true only when it is exactly "1". Lookups ignore case and take the first of two equal
// rows, so a later duplicate would never be found by ChaveConfig.
const std::vector<TChaveConfig> kTabela = {
    {"GERAL", "IMAGEM_LOGO", T::Texto, "Korvelw.bmp", "", E::Geral},
    {"GERAL", "ULTIMO_USUARIO", T::Texto, "", "", E::Geral},
    {"GERAL", "ULTIMO_SERVIDOR", T::Texto, "", "", E::Geral},
    {"GERAL", "ULTIMO_TIPO_BANCO", T::Texto, "0", "", E::Geral},
    {"GERAL", "PG_CON_SERVIDOR", T::Texto, "", "", E::Geral},
    {"GERAL", "PG_CON_DATABASE", T::Texto, "", "", E::Geral},
    {"GERAL", "ORA_CON_SERVIDOR", T::Texto, "", "", E::Geral},
    {"GERAL", "ORA_CON_SID", T::Texto, "", "", E::Geral},
    {"GERAL", "MenuClaro", T::Logico, "0", "", E::Menu},
    {"Config", "Montagem", T::Logico, "1", "mnMontagem", E::Pedix},
    {"Config", "Pesquisa", T::Logico, "0", "mnBuscaDescricao", E::Pedix},
    {"Config", "BuscaDescricao", T::Logico, "0", "mnBuscaDescricao", E::Pedix},
    {"Config", "BuscaPalavra", T::Logico, "0", "mnBuscaPalavra", E::Pedix},
    {"Config", "Bloco", T::Logico, "0", "mnBloco", E::Pedix},
    {"Config", "Frete", T::Logico, "0", "mnFrete", E::Pedix},
    {"Config", "Imagem", T::Logico, "0", "mnImagem", E::Pedix},
    {"Config", "Entrega", T::Logico, "0", "mnEntrega", E::Pedix},
    {"Config", "ObservItem", T::Logico, "0", "mnObservItem", E::Pedix},
    {"Config", "Banner", T::Logico, "0", "mnBanner", E::Pedix},
    {"Config", "Saldo", T::Logico, "0", "mnSaldo", E::Pedix},
    {"Config", "Localizacao", T::Logico, "0", "mnLocalizacao", E::Pedix},
    {"Config", "DavConfiguravel", T::Logico, "0", "mnDavConfiguravel", E::Pedix},
    {"Config", "UsoSimultaneo", T::Logico, "0", "mnUsoSimultaneo", E::Pedix},
    {"Config", "Comanda", T::Logico, "1", "mnComanda", E::Pedix},
    {"Config", "OcultarComandas", T::Logico, "1", "", E::Pedix},
    {"Config", "PosicaoPainel", T::Texto, "", "", E::Pedix},
    {"Config", "CorFundo", T::Inteiro, KV_COR_ESPACO_APLICACAO, "", E::Pedix},
    {"Config", "CorLetra", T::Inteiro, "0", "", E::Pedix},
    {"Config", "CorFundoCodMul", T::Inteiro, KV_COR_ESPACO_APLICACAO, "", E::Pedix},
    {"Config", "CorLetraCodMul", T::Inteiro, "0", "", E::Pedix},
    {"Config", "24", T::Logico, "1", "mn24h", E::Pedix},
    {"Config", "Diretorio", T::Texto, "", "", E::Pedix},
    {"Config", "SenhaOperacao", T::Texto, "1", "", E::Pedix},
    {"Config", "Separa", T::Inteiro, "0", "", E::Pedix},
    {"Config", "Tabela", T::Logico, "0", "", E::Pedix},
    {"Config", "ControlaAprovacaoCliente", T::Logico, "0", "", E::Pedix},
    {"Config", "ConfManual", T::Logico, "1", "", E::Pedix},
    {"Config", "ProdutoDuplicado", T::Logico, "1", "", E::Pedix},
    {"Config", "GravaLog", T::Logico, "0", "", E::Pedix},
    {"Config", "FreteApenasOrcamento", T::Logico, "0", "", E::Pedix},
    {"Config", "FilialReserva", T::Logico, "0", "", E::Pedix},
    {"Config", "TipoPagamento", T::Logico, "0", "", E::Pedix},
    {"Config", "Transportadora", T::Texto, "0", "", E::Pedix},
    {"Config", "SempreReserva", T::Logico, "0", "", E::Pedix},
    {"Config", "SempreReservaExcetoApenasOrcamento", T::Logico, "0", "", E::Pedix},
    {"Config", "VandaConsumidor", T::Logico, "0", "", E::Pedix},
    {"Config", "HorarioEntrega", T::Logico, "0", "", E::Pedix},
    {"Config", "PlanoPagamento1", T::Texto, "0", "", E::Pedix},
    {"Config", "PlanoPagamento2", T::Texto, "0", "", E::Pedix},
    {"Config", "ONExpandido", T::Texto, "chr(27)||'W1'", "", E::Pedix},
    {"Config", "OFFExpandido", T::Texto, "chr(27)||'W0'", "", E::Pedix},
    {"Config", "ONComprimido", T::Texto, "chr(27)||chr(15)", "", E::Pedix},
    {"Config", "OFFComprimido", T::Texto, "chr(18)", "", E::Pedix},
    {"Config", "ONOitavos", T::Texto, "chr(27)||'0'", "", E::Pedix},
    {"Config", "ONSextos", T::Texto, "chr(27)||'2'", "", E::Pedix},
    {"Config", "UltFilial", T::Texto, "", "", E::Pedix},
    {"Config", "OperacoesDisp", T::Texto, "", "", E::Pedix},
    {"Config", "Modulo", T::Texto, "O", "", E::Pedix},
    {"Config", "CamposCbProdutos", T::Lista, "", "", E::Pedix},
    {"Config", "CamposDisponiveis", T::Lista, "", "", E::Pedix},
    {"IMP", "LocalRela80", T::Texto, "lpt1:", "", E::Pedix},
    {"Banner", "Mensagem", T::Texto, "Korvel Pedix", "", E::Pedix},
    {"Preco", "CodigoPreco", T::Texto, "1", "", E::Pedix},
    {"Preco", "FilialPreco", T::Texto, "XXX", "", E::Pedix},
    {"Preco", "FilialUsuario", T::Texto, "XXX", "", E::Pedix},
    {"Preco", "CodigoUsuario", T::Texto, "XXX", "", E::Pedix},
    {"Preco", "DataAlteracao", T::Texto, "XX/XX/XXXX", "", E::Pedix},
    {"Preco", "HoraAlteracao", T::Texto, "XX:XX:XX", "", E::Pedix},
    {"Preco", "SenhaFilial", T::Texto, "XXXXXXXXXXXX", "", E::Pedix},
    {"MENU", "LayoutNovo", T::Logico, "1", "", E::Menu},
    {"BARRAS", "Parceiro", T::Logico, "1", "mn_parceiro", E::Barras},
    {"BARRAS", "Produto", T::Logico, "1", "mn_produto", E::Barras},
    {"BARRAS", "Pedix", T::Logico, "1", "mn_pedix", E::Barras},
    {"BARRAS", "Vendas", T::Logico, "1", "mn_ven", E::Barras},
    {"BARRAS", "Geral", T::Logico, "1", "mn_geral", E::Barras},
    {"BARRAS", "Link", T::Logico, "1", "mn_link", E::Barras},
    {"POSICOES", "Estado", T::Texto, "", "", E::Barras},
    // keys of other screens kept in the same file
    {"Mensagem", "MensagemVendedor", T::Texto, "", "", E::Outra},
    {"CONFIG", "observacaoPadrao", T::Inteiro, "0", "", E::Outra},
    {"_ConfigBigMessage", "Fonte", T::Texto, "", "", E::Outra},
    {"_ConfigBigMessage", "Tamanho", T::Inteiro, "0", "", E::Outra},
    {"_ConfigBigMessage", "Negrito", T::Logico, "0", "", E::Outra},
    {"_ConfigBigMessage", "Italico", T::Logico, "0", "", E::Outra},
    {"_ConfigBigMessage", "Sublinhado", T::Logico, "0", "", E::Outra},
    {"_ConfigBigMessage", "Riscado", T::Logico, "0", "", E::Outra},
    {"_ConfigBigMessage", "Cor", T::Texto, "", "", E::Outra},
    // password of the branch middleware's basic authentication, the fiscal library's key and default
    {"Middleware", "Senha", T::Texto, TClientWS::SenhaPadrao, "", E::Outra},
};

using C = TCondicaoColuna;
constexpr const char* kBas = "Básicos";
constexpr const char* kFar = "Farmácia";
constexpr const char* kPro = "Produtos";
constexpr const char* kVal = "Valores";
constexpr const char* kOS = "Ordem de Serviço";

// The position of a row is its identity, since ItemColuna takes an index. A key may occur twice,
// as QTDEMB does, but not three times, because the second and third would get the same item name.
// Inserting a row between two equal keys is harmless, but swapping them swaps their item names.
const std::vector<TColunaConfig> kColunas = {
    {"ORDITE", "Item", kBas, true, C::Nenhuma},
    {"QTDITE", "Qtd.", kBas, true, C::Nenhuma},
    {"QTDENT", "Qtd. Entregue", kBas, true, C::Nenhuma},
    {"NUMFOR", "Número Externo", kBas, true, C::Nenhuma},
    {"FLGEST", "Sit.", kBas, true, C::Nenhuma},
    {"NOMITDIV", "Divisão", kBas, true, C::Nenhuma},
    {"NOMITSUB", "Subdivisão", kBas, true, C::Nenhuma},
    {"ESPMAT", "Especificação", kBas, true, C::Nenhuma},
    {"PERIPI", "% de IPI", kBas, true, C::Nenhuma},
    {"DATINC", "Conteúdo da Embalagem", kBas, true, C::Nenhuma},
    {"QTDEMB", "Data da Inclusão", kBas, true, C::Nenhuma},
    {"QTDEMB", "Conteúdo Embalagem", kFar, true, C::Nenhuma},
    {"CHVEND", "Endereço", kBas, true, C::Nenhuma},
    {"APLICA", "Aplicação", kFar, true, C::Farmacia},
    {"CODCRM", "Código do Médico", kFar, true, C::Farmacia},
    {"DIADUR", "Duração", kFar, true, C::Farmacia},
    {"NOMDOU", "Nome do Médico", kFar, true, C::Farmacia},
    {"PERIOD", "Período", kFar, true, C::Farmacia},
    {"REPETE", "Repetição", kFar, true, C::Farmacia},
    {"APLICACAO", "Unidade Aplicação", kFar, true, C::Farmacia},
    {"EMBALAGEM", "Unidade de embalagem", kFar, true, C::Farmacia},
    {"NOMPAC", "Nome do Paciente", kFar, true, C::Nenhuma},
    {"NUMRCT", "Número da Receita", kFar, true, C::Nenhuma},
    {"QTDPRE", "Quantidade Prescrita", kFar, true, C::Nenhuma},
    {"REFPRO", "Código", kPro, true, C::Nenhuma},
    {"REFBAS", "Ref. Básica", kPro, false, C::Nenhuma},
    {"DESCRI", "Descrição", kPro, true, C::Nenhuma},
    {"FILRES", "Filial para reserva", kPro, true, C::Nenhuma},
    {"PROMOC", "Pro.", kPro, true, C::Nenhuma},
    {"UNIMED", "UN", kPro, true, C::Nenhuma},
    {"MONTAR", "Usa Montagem", kPro, true, C::Nenhuma},
    {"DESMUL", "Estoque", kPro, false, C::Nenhuma},
    {"LOCALI", "Localização", kPro, true, C::Nenhuma},
    {"DESAMB", "Ambiente", kPro, true, C::Nenhuma},
    {"VLRENT", "Valor unitário sem desconto", kVal, true, C::Nenhuma},
    {"VLRPGT", "Valor total sem desconto", kVal, true, C::Nenhuma},
    {"VLRITE", "Valor Unitário", kVal, true, C::Nenhuma},
    {"TAXDES", "Valor Desc/Acres (%)", kVal, true, C::Nenhuma},
    {"VLRDES", "Valor Desc/Acres unitário", kVal, true, C::Nenhuma},
    {"TOTDES", "Valor total Desc/Acres", kVal, true, C::Nenhuma},
    {"VLRCUS", "Valor Total", kVal, true, C::Nenhuma},
    {"DESEQP", "Equipamento: Descrição", kOS, true, C::OrdemServico},
    {"CODEQP", "Equipamento: Código", kOS, true, C::OrdemServico},
    {"SEREQP", "Equipamento: Série", kOS, true, C::OrdemServico},
    {"TECEQP", "Equipamento: Técnico", kOS, true, C::OrdemServico},
    {"TIPPGT", "Tipo de Pagamento", kOS, true, C::OrdemServico},
    {"COBRARVIR", "Horas Cobradas", kOS, true, C::OrdemServico},
    {"TARPREVIR", "Horas Previstas", kOS, true, C::OrdemServico},
    {"FLGSIT", "Situação", kOS, true, C::OrdemServico},
};

// Used when the settings file lacks them.
constexpr double kFatorControlePreco = 1987.0;
constexpr double kDivisorControlePreco = 13.0;

// A missing setting gives pPadrao, but one that is present must be entirely a finite number above
// zero. With "13" std::stod consumes both characters and 13 is returned; with "13x" it consumes
// two of three and the call throws. Zero is refused because one of the two settings is used as a
// divisor.
double ParametroControlePreco(const char* pNome, double pPadrao) {
    const std::optional<std::string> valor = TSigningSettings::Current()->Find(pNome);
    if (!valor)
        return pPadrao;
    try {
        size_t usado = 0;
        const double numero = std::stod(*valor, &usado);
        // Comparing the consumed length with the text's length rejects trailing characters, which
        // std::stod by itself would ignore.
        if (usado == valor->size() && std::isfinite(numero) && numero > 0)
            return numero;
    } catch (const std::exception&) {
    }
    // Reached by a value that fails the check and by one std::stod cannot convert, whose own
    // exception is swallowed above so that the message can name the setting and its text.
    throw Exception(std::string("Valor inválido na configuração ") + pNome + ": " + *valor);
}

} // namespace

const std::vector<TChaveConfig>& TabelaConfiguracao() {
    return kTabela;
}

const TChaveConfig* ChaveConfig(const std::string& pSecao, const std::string& pChave) {
    // Section and key without regard to case; of two equal pairs the first one counts.
    static const std::unordered_map<std::string, const TChaveConfig*> indice = [] {
        // Built once, on the first call. The stored pointers stay valid because kTabela is
        // constant and so never reallocates.
        std::unordered_map<std::string, const TChaveConfig*> m;
        // emplace leaves an existing entry alone, which is what makes the first of two equal pairs
        // count. The zero character keeps the parts apart: without it "AB" with "C" and "A" with
        // "BC" would give the same key.
        for (const TChaveConfig& c : kTabela)
            m.emplace(UpperCase(c.Secao) + '\0' + UpperCase(c.Chave), &c);
        return m;
    }();
    const auto it = indice.find(UpperCase(pSecao) + '\0' + UpperCase(pChave));
    // Both parts are compared again, as an argument that itself contains a zero character could
    // form the joined key of a different pair.
    return it != indice.end() && SameText(it->second->Secao, pSecao) && SameText(it->second->Chave, pChave) ? it->second
                                                                                                            : nullptr;
}

// An unknown key gives an empty string, which a caller cannot tell from a known key whose default
// is empty.
std::string PadraoConfig(const std::string& pSecao, const std::string& pChave) {
    const TChaveConfig* c = ChaveConfig(pSecao, pChave);
    return c ? c->Padrao : "";
}

const std::vector<TColunaConfig>& TabelaColunas() {
    return kColunas;
}

// The two QTDEMB rows, at positions 10 and 11, give "mnColQTDEMB" and "mnColQTDEMB2". The suffix
// depends on whether an earlier row has the same key, so it follows the table order.
std::string ItemColuna(size_t pIndice) {
    // at() throws on an index past the table, which makes the unchecked accesses below valid.
    std::string nome = std::string("mnCol") + kColunas.at(pIndice).Chave;
    // The keys are char pointers, so one side is turned into std::string to compare the text and
    // not the addresses.
    for (size_t i = 0; i < pIndice; ++i)
        if (std::string(kColunas[i].Chave) == kColunas[pIndice].Chave)
            return nome + "2";
    return nome;
}

// Builds the key of the session map: "Config" and "CorFundo" become "CONFIG.CORFUNDO". Code that
// touches the map directly has to use this form, or ConfigTexto will miss the entry and return the
// default.
std::string NomeConfig(const std::string& pSecao, const std::string& pChave) {
    return AnsiUpperCase(pSecao) + "." + AnsiUpperCase(pChave);
}

// The result is normalised text that can go straight into the session map. Lista has no case of
// its own and is read as plain text, like Texto.
std::string LeValorConfig(const TIniFile& pIni, const TChaveConfig& pChave) {
    switch (pChave.Tipo) {
    case T::Logico:
        return pIni.ReadBool(pChave.Secao, pChave.Chave, std::string(pChave.Padrao) == "1") ? "1" : "0";
    case T::Inteiro:
        return std::to_string(pIni.ReadInteger(pChave.Secao, pChave.Chave, std::stoi(pChave.Padrao)));
    default:
        return pIni.ReadString(pChave.Secao, pChave.Chave, pChave.Padrao);
    }
}

// The reverse of LeValorConfig. It expects the same normalised text, so for a Logico key anything
// other than "1", including "true" or an empty string, is written as false.
void GravaValorConfig(TIniFile& pIni, const TChaveConfig& pChave, const std::string& pValor) {
    switch (pChave.Tipo) {
    case T::Logico:
        pIni.WriteBool(pChave.Secao, pChave.Chave, pValor == "1");
        break;
    case T::Inteiro:
        // Text that is not a number is replaced by the table's default: "abc" for CorFundo writes
        // -16777204, not 0.
        pIni.WriteInteger(pChave.Secao, pChave.Chave, StrToIntDef(pValor, std::stoi(pChave.Padrao)));
        break;
    default:
        pIni.WriteString(pChave.Secao, pChave.Chave, pValor);
    }
}

// Reads the session, not the INI. A session entry wins even when it is empty; the default applies
// only when there is no entry at all.
std::string ConfigTexto(const std::string& pSecao, const std::string& pChave) {
    const auto& config = Sessao().Config;
    if (auto it = config.find(NomeConfig(pSecao, pChave)); it != config.end())
        return it->second;
    return PadraoConfig(pSecao, pChave);
}

// Only the exact text "1" is true, matching what LeValorConfig and the Boolean DefineConfig
// produce.
bool ConfigLogico(const std::string& pSecao, const std::string& pChave) {
    return ConfigTexto(pSecao, pChave) == "1";
}

// Two fallbacks differ here. A key absent from the session gives the table's default, for example
// -16777204 for CorFundo, but a session value that is not a number gives 0.
int ConfigInteiro(const std::string& pSecao, const std::string& pChave) {
    return StrToIntDef(ConfigTexto(pSecao, pChave), 0);
}

// Changes the session only; the INI keeps its old value until GravaValorConfig is called. The pair
// is not checked against the table, so a misspelt key creates an entry that nothing else reads.
void DefineConfig(const std::string& pSecao, const std::string& pChave, const std::string& pValor) {
    Sessao().Config[NomeConfig(pSecao, pChave)] = pValor;
}

void DefineConfig(const std::string& pSecao, const std::string& pChave, bool pValor) {
    // The explicit std::string selects the text overload. A bare character pointer converts to
    // bool in preference to std::string, so the call would come back to this overload without end.
    // For the same reason callers must pass std::string, not a literal, to store text.
    DefineConfig(pSecao, pChave, std::string(pValor ? "1" : "0"));
}

// Adds the character codes, takes the square root of sum times factor, divides by the divisor and
// keeps the text after the fourth character. With the built-in factor and divisor, "1" has code
// 49: 49 * 1987 = 97363, whose root is about 312.0304, and divided by 13 that is about 24.00234.
// Dropping "24.0" leaves a text that begins "0234".
std::string CalculaControlePreco(const std::string& pTexto) {
    const double fator = ParametroControlePreco("CONTROLE_PRECO_FATOR", kFatorControlePreco);
    const double divisor = ParametroControlePreco("CONTROLE_PRECO_DIVISOR", kDivisorControlePreco);
    double soma = 0;
    // One byte per character is needed for the sum, whereas UTF-8 would count an accented letter
    // as two. The unsigned type keeps codes above 127 positive.
    for (unsigned char c : Utf8ToWin1252(pTexto))
        soma += c;
    const std::string texto = FloatToStr(std::sqrt(soma * fator) / divisor);
    // The size check avoids the exception substr throws when the start lies past the end. An empty
    // pTexto gives "0" and therefore an empty result.
    return texto.size() > 4 ? texto.substr(4) : std::string();
}

// Stored check values depend on exactly these pieces, so adding, removing or trimming one
// differently makes existing SenhaFilial values stop matching. SenhaFilial itself is left out
// because it is the value compared with the result. ModuloPedix comes from the session, not from
// the settings map, and must be set beforehand.
std::string TextoControlePreco() {
    return ConfigTexto("Preco", "CodigoPreco") + ConfigTexto("Preco", "FilialPreco") +
           ConfigTexto("Preco", "FilialUsuario") + Trim(ConfigTexto("Preco", "CodigoUsuario")) +
           ConfigTexto("Config", "SenhaOperacao") + ConfigTexto("Preco", "DataAlteracao") +
           ConfigTexto("Preco", "HoraAlteracao") + Sessao().ModuloPedix;
}

void VerificaConfiguracaoAlterada() {
    // The flag is assigned both ways, so a new call clears it once the values agree. Without a
    // stored SenhaFilial the table's "XXXXXXXXXXXX" is compared, which a computed number never
    // equals, and the flag is set.
    Sessao().ConfiguracaoAlterada = CalculaControlePreco(TextoControlePreco()) != ConfigTexto("Preco", "SenhaFilial");
}

void AdicionaOperacaoDisponivel(char pOperacao) {
    TSessao& s = Sessao();
    // 'O' needs EmiteDavNaoFiscal, 'P' needs FilialPreVenda, and 'S' needs both EmiteDavNaoFiscal
    // and TIPSOFT. Other letters are ignored.
    const bool permitida = (pOperacao == 'O' && s.EmiteDavNaoFiscal) || (pOperacao == 'P' && s.FilialPreVenda) ||
                           (pOperacao == 'S' && s.EmiteDavNaoFiscal && s.TIPSOFT);
    // The search prevents duplicates when the letter is added again. Each entry ends in a comma,
    // the last one too, as in "O,P,".
    if (permitida && s.OperacoesDisponiveis.find(pOperacao) == std::string::npos)
        s.OperacoesDisponiveis += std::string(1, pOperacao) + ",";
}

// An empty argument sets no restriction of its own, but the session flags still decide. The result
// follows the order O, S, P and not that of the argument: "P,O" with both kinds permitted gives
// "O,P,".
void CalculaOperacoesDisponiveis(const std::string& pOperacoesDisp) {
    // The helper only appends, so entries from an earlier calculation would survive without this.
    Sessao().OperacoesDisponiveis.clear();
    for (char letra : {'O', 'S', 'P'})
        if (pOperacoesDisp.empty() || pOperacoesDisp.find(letra) != std::string::npos)
            AdicionaOperacaoDisponivel(letra);
}

void UsaSenhaMiddlewareEstacao() {
    // The function object captures nothing, so it remains usable after this routine returns. It
    // opens the INI itself and bypasses the session map, so a password set only through
    // DefineConfig has no effect here; without the key the table's default is used.
    TClientWS::DefineFonteSenha([] {
        const TIniFile ini(ObtemArquivoIni());
        return ini.ReadString("Middleware", "Senha", PadraoConfig("Middleware", "Senha"));
    });
}
