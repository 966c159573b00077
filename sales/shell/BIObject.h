#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

// Database kinds the BI module knows, passed to it as one byte.
enum TBancoDados : unsigned char { bdOracle = 0, bdInterBase = 1, bdSQLServer = 2, bdPostgreSQL = 3, bdNenhum = 4 };

enum TndOpcao {
    ndoAjustarPalavra,
    ndoDifMaiusculaDeMinuscula,
    ndoVerOpcoesEmMenu,
    ndoTotaisColVirtual,
    ndoSepararPalavrasPorLinhas,
    ndoCancelarConsultas
};
using TndOpcoes = std::set<TndOpcao>;

// Binds the outside BI module (KorvelBI.so in the program's folder, loaded by that full path only), connects it
// to the session database and builds a menu of the query files found under DirConsulta/Modulo.
class TKorvelBI {
public:
    // Loads and binds the module; a missing module or a wrong version is told in a warning box.
    explicit TKorvelBI(QWidget* pDono);
    ~TKorvelBI();
    TKorvelBI(const TKorvelBI&) = delete;
    TKorvelBI& operator=(const TKorvelBI&) = delete;

    // Item under which the menu is built; the items it holds now stay as they are.
    QAction* MenuItem() const { return menuItem_; }
    void SetMenuItem(QAction* pItem);
    // Item that receives the module's about item.
    QAction* MenuSobre() const { return menuSobre_; }
    void SetMenuSobre(QAction* pItem) { menuSobre_ = pItem; }
    const std::string& NomeProduto() const { return nomeProduto_; }
    // Handed to the module at once when it is bound.
    void SetNomeProduto(const std::string& pNome);

    std::string DirConsulta;
    bool DirPorModulo = true; // no effect: the folder is always DirConsulta/Modulo
    std::string Modulo;
    std::string Usuario;
    std::string BCOAlias, BCOServidor, BCOUsuario, BCOSenha;
    TBancoDados BCOTipo = bdOracle;
    TndOpcoes Opcoes{ndoDifMaiusculaDeMinuscula, ndoVerOpcoesEmMenu, ndoCancelarConsultas};

    // The first problem as a message; empty when ready.
    std::string ValidaPropriedades() const;
    void MontaMenu();
    void Conecta();
    void Desconecta();
    // Runs the query file of a menu item in the module's window.
    void ConsultaClick(QAction* pItem);
    void GravaPreferencias();

    // The BI INI file: the program folder and the name the module gave; empty while unbound.
    std::string ArquivoIni() const;
    // The option items, null until the menu is built with them.
    QAction *im_TotaisColVirtual = nullptr, *im_DifMaiusculaDeMinuscula = nullptr, *im_CancelarConsultas = nullptr,
            *im_AjustarPalavra = nullptr, *im_SepararPalavrasPorLinhas = nullptr;

    // True when the module is bound and may be called.
    static bool Vinculado();
    // Where the module is looked for: the program's folder and "KorvelBI.so".
    static std::string ArquivoModulo();
    // The sum of the flags MenuClick receives, from the option items' check marks.
    int Flags() const;

private:
    void LimpaMenu();
    void MontaMenuPasta(QAction* pItem, const std::string& pPasta, bool pTopo);
    void EstruturaNaoEncontrada();
    void LePreferencias();
    bool Connected() const;
    bool CancelamentoPermitido() const { return BCOTipo == bdOracle || BCOTipo == bdSQLServer; }
    // The menu of an item, made (and owned here) when it has none yet.
    QMenu* SubMenu(QAction* pItem);
    QAction* NovoItem(const std::string& pTitulo);
    void Separador(QMenu* pMenu);
    QAction* ItemOpcao(QMenu* pMenu, const char* pNome, const char* pTitulo, bool pMarcado);

    QWidget* dono_;
    QObject vida_; // context of the binder's connections, which end with it
    void* handle_ = nullptr;
    QPointer<QAction> menuItem_, menuSobre_;
    int itensFixos_ = 0;
    std::string nomeProduto_;
    std::string arquivoIni_;
    bool semEstrutura_ = false;
    std::vector<QMetaObject::Connection> cliques_;
    // Everything the menu building made, freed by the next clearing: items before menus.
    std::vector<std::unique_ptr<QAction>> itens_;
    std::vector<std::unique_ptr<QMenu>> menus_;
    std::vector<std::unique_ptr<QAction>> itensSobre_;
};
