#pragma once

#include <string>
#include <vector>

class TIniFile;

// The settings each workstation keeps in the program INI, as one table that the readers and writers walk.
enum class TTipoConfig { Texto, Logico, Inteiro, Lista };
// Which routine writes a key.
enum class TEscritaConfig { Pedix, Geral, Menu, Barras, Outra };

struct TChaveConfig {
    const char* Secao;
    const char* Chave;
    TTipoConfig Tipo;
    const char* Padrao;
    // Preference item whose check mark shows the value; empty when the session value is written.
    const char* Item;
    TEscritaConfig Escrita;
};
const std::vector<TChaveConfig>& TabelaConfiguracao();
// The entry of a key (sections and keys compared ignoring case); null when the table lacks it.
const TChaveConfig* ChaveConfig(const std::string& pSecao, const std::string& pChave);
std::string PadraoConfig(const std::string& pSecao, const std::string& pChave);

// A column of the DAV items grid (section COLUNAS) and its item of the column menu.
enum class TCondicaoColuna { Nenhuma, Farmacia, OrdemServico };
struct TColunaConfig {
    const char* Chave;
    const char* Titulo;
    const char* Submenu;
    bool Padrao;
    TCondicaoColuna Condicao;
};
const std::vector<TColunaConfig>& TabelaColunas();
// Object name of a column item: "mnCol" + key, with a suffix for the second item of a key.
std::string ItemColuna(size_t pIndice);

// The value as the table's type reads it from the INI ("1"/"0" for Booleans, the number for integers).
std::string LeValorConfig(const TIniFile& pIni, const TChaveConfig& pChave);
void GravaValorConfig(TIniFile& pIni, const TChaveConfig& pChave, const std::string& pValor);
std::string NomeConfig(const std::string& pSecao, const std::string& pChave);

// Session values of the workstation settings; a key the session lacks gives the table's default.
std::string ConfigTexto(const std::string& pSecao, const std::string& pChave);
bool ConfigLogico(const std::string& pSecao, const std::string& pChave);
int ConfigInteiro(const std::string& pSecao, const std::string& pChave);
void DefineConfig(const std::string& pSecao, const std::string& pChave, const std::string& pValor);
void DefineConfig(const std::string& pSecao, const std::string& pChave, bool pValor);

// The check value of the price settings: order-independent sum of the Windows-1252 codes, scaled.
// Factor and divisor are the settings CONTROLE_PRECO_FATOR and CONTROLE_PRECO_DIVISOR.
std::string CalculaControlePreco(const std::string& pTexto);
// The Preco values as checked at login and by the settings screen.
std::string TextoControlePreco();
// Steps of the login-time check: the DAV kinds the branch allows and whether Preco was changed by hand.
void CalculaOperacoesDisponiveis(const std::string& pOperacoesDisp);
void AdicionaOperacaoDisponivel(char pOperacao);
void VerificaConfiguracaoAlterada();

// The middleware client authenticates with [Middleware] Senha of the workstation INI, read on every request.
void UsaSenhaMiddlewareEstacao();
