#pragma once

#include "platform/rtl/TDateTime.h"

#include <map>
#include <string>
#include <vector>

// What the main window asks of an open DAV screen when a preference changes.
class TTelaPedixPreferencias {
public:
    virtual ~TTelaPedixPreferencias() = default;
    virtual void ConfigPosicao(const std::string& pItem) = 0;
    virtual void AplicaConfiguracao() = 0;
    virtual void HabilitaColunas() = 0;
    virtual bool Visivel() const = 0;
};

// The process-wide session state of the sales program; the login fills it, every screen reads it.
struct TSessao {
    static constexpr int QuantidadePermissoes = 1000;

    bool LoginPendente = true;
    bool Conectado = false;
    bool ConfiguracaoLida = false;
    std::string UsuarioApelido;
    std::string UsuarioFilial, UsuarioCodigo;
    // Typed at login; for the forced password change and the BI connection only, never written anywhere.
    std::string UsuarioSenha;
    std::string UltimoServidor, UltimoTipoBanco = "0";
    std::string ConexaoServidor, ConexaoBanco;
    std::string FilialAtual, FilialDeposito, CodigoLoja;
    int UsuarioNivel = 0;
    std::string VendedorFilial, VendedorCodigo;
    int ValidadeOrcamento = 0;
    std::string ConsumidorFilial, ConsumidorCodigo;
    std::string ConsumidorPlanoFilial, ConsumidorPlanoCodigo;
    // Entry n - 1 is permission number n.
    std::vector<bool> Permissoes = std::vector<bool>(QuantidadePermissoes, false);
    bool BancoPostgreSQL = false;
    std::string AliasBanco, ServidorBanco;
    bool UsaBI = false;
    std::string PastaConsultasBI;
    std::string UsuarioIdentificado, VendedorIdentificado;
    TDateTime PrimeiroDiaMes, DataInicial;
    std::vector<std::string> ArquivosTemporarios;
    TTelaPedixPreferencias* TelaPedix = nullptr;

    // Preference values the main window's menus keep (the rest of the workstation settings come with them).
    bool OcultarComandas = false;
    bool Comanda = false;
    bool UsoSimultaneo = false;

    // Workstation settings by "SECTION.KEY" in upper case: as read from the INI and as the session keeps them.
    std::map<std::string, std::string> ConfigLida, Config;
    std::vector<std::string> CamposCbProdutos, CamposDisponiveis;
    std::string ModuloPedix;
    std::string OperacoesDisponiveis;
    bool ConfiguracaoAlterada = true;
    // Branch settings (loaded with the branch; these are their start values).
    bool EmiteDavNaoFiscal = false;
    bool FilialPreVenda = false;
    bool TIPSOFT = false;
    bool TIPFAR = false;
    bool VLDCLIEXT = false;
    bool VLDESTEXT = false;
    bool VALIDA_ESTOQUE_PEDIX = true;
    bool MULT_VENDEDORES = false;
    bool PAPHOTO = false;
    int TAMCODLOTE = 0;
    int SEMESTLOTE = 0;
    std::string UFFilial;
    bool ExigePaf = false;
    bool EmitePreVenda = false;

    // Domain lists by table ("TD_GRA"): the texts and, at the same positions, their codes CODTAB.
    struct TListaDominio {
        std::vector<std::string> Textos, Codigos;
    };
    std::map<std::string, TListaDominio> ListasDominio;
    // "CODSER - DESSER" of the document series.
    std::vector<std::string> ListaSeries;

    // True when permission n (1 to 1000) is granted.
    bool Permitido(int n) const { return n >= 1 && n <= QuantidadePermissoes && Permissoes[n - 1]; }
};

TSessao& Sessao();
// Back to the start values (the program's load; the tests between cases).
void ReiniciaSessao();
