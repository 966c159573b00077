/*
 * Loads a BI module at run time, checks it and hangs a menu of its query files on a host menu
 * item. The bound functions sit in one process-wide record, while menus, actions and connections
 * belong to each binder. The menu item and the connection fields must be set before the menu is
 * built or a connection made, since both throw on the first missing property. Building walks the
 * query folders recursively; a click connects on demand and hands the module the file path, title,
 * option flags and owner's rectangle. Option marks are kept per user in the INI file the module
 * names.
 */
#include "sales/shell/BIObject.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/KorvelBIFuncoes.h"
#include "sales/shell/RotinasPastas.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include <dlfcn.h>

namespace {

// Compared for equality, so a newer module is refused just as an older one is.
constexpr int kVersaoEsperada = 3;

// The module as every binder shares it: the handle, its functions and whether they are bound.
struct TModuloBI {
    // Stays set when the version is refused, which lets ValidaPropriedades tell an absent module
    // from an incompatible one.
    void* Handle = nullptr;
    // One count for each successful dlopen; when the destructor brings it to zero, the whole
    // record is reset so that no pointer into the unloaded library remains.
    int Carregamentos = 0;
    // Becomes true only as the last step of the constructor; code that calls through the pointers
    // below tests it first.
    bool Vinculado = false;
    TObtemVersaoBI ObtemVersao = nullptr;
    TPrepareAmbienteBI PrepareAmbiente = nullptr;
    TObtemFileIniBI ObtemFileIni = nullptr;
    TConnectBI Connect = nullptr;
    TDisconnectBI Disconnect = nullptr;
    TConnectedBI Connected = nullptr;
    TMenuClickBI MenuClick = nullptr;
    TAbrirConfiguracoesBI AbrirConfiguracoes = nullptr;
    TSobreKorvelBI SobreKorvelBI = nullptr;
    TSetNomeProdutoBI SetNomeProduto = nullptr;
};

TModuloBI& ModuloBI() {
    static TModuloBI modulo;
    return modulo;
}

// The function type comes from the field passed in, and dlsym cannot check it, so the typedef must
// match what the module exports. The field is overwritten with null when the name is absent.
template <class F> bool Liga(void* pHandle, const char* pNome, F& pFuncao) {
    pFuncao = reinterpret_cast<F>(dlsym(pHandle, pNome));
    return pFuncao != nullptr;
}

void Aviso(const std::string& pTexto) {
    ShowMessageBox({pTexto, "Aviso", miWarning, mbOK});
}

// The module takes its text in Windows-1252. The string returned is a temporary, so its c_str()
// holds only until the end of the call it is passed to.
std::string W(const std::string& s) {
    return Utf8ToWin1252(s);
}

// Completed with the user and a closing bracket: user X reads and writes the section
// PREFERENCIAS(X).
const char* const kSecaoPreferencias = "PREFERENCIAS(";

} // namespace

TKorvelBI::TKorvelBI(QWidget* pDono) : dono_(pDono) {
    TModuloBI& m = ModuloBI();
    // Cleared before loading, so each early return below leaves the module unbound.
    m.Vinculado = false;
    // by its full path only: a search path must not decide which code receives the database password
    handle_ = dlopen(ArquivoModulo().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        Aviso("Incapaz de carregar o Korvel BI na memória.\nArquivo KorvelBI.dll não foi encontrado.");
        return;
    }
    m.Handle = handle_;
    ++m.Carregamentos;
    // Stays 0 when the module does not export ObtemVersao, and so fails the comparison below.
    int versao = 0;
    if (Liga(handle_, "ObtemVersao", m.ObtemVersao))
        versao = m.ObtemVersao();
    if (versao != kVersaoEsperada) {
        Aviso("Versão da DLL: " + IntToStr(versao) + " é diferente do esperado: " + IntToStr(kVersaoEsperada));
        return;
    }
    // a module lacking one of its functions stays unbound rather than be called through a null address
    const bool completo = Liga(handle_, "SobreKorvelBI", m.SobreKorvelBI) &&
                          Liga(handle_, "AbrirConfiguracoes", m.AbrirConfiguracoes) &&
                          Liga(handle_, "PrepareAmbiente", m.PrepareAmbiente) &&
                          Liga(handle_, "ObtemFileIni", m.ObtemFileIni) && Liga(handle_, "Connect", m.Connect) &&
                          Liga(handle_, "Disconnect", m.Disconnect) && Liga(handle_, "Connected", m.Connected) &&
                          Liga(handle_, "MenuClick", m.MenuClick) && Liga(handle_, "SetNomeProduto", m.SetNomeProduto);
    if (!completo)
        return;
    m.PrepareAmbiente();
    // Zero-filled, and its last byte is forced to zero after the call, so the name ends inside the
    // buffer even if the module fills all of it.
    char nome[kTamanhoFileIniBI] = {};
    m.ObtemFileIni(nome);
    nome[kTamanhoFileIniBI - 1] = '\0';
    arquivoIni_ = Win1252ToUtf8(nome);
    m.Vinculado = true;
}

TKorvelBI::~TKorvelBI() {
    // The menu goes first, while the library is still loaded, so no item can call into it
    // afterwards.
    LimpaMenu();
    // ValidaPropriedades does not look at the password, so clearing it here does not change the
    // check below.
    BCOSenha.assign(BCOSenha.size(), '\0');
    if (!handle_)
        return;
    // Desconecta throws on this same check, and an exception leaving a destructor would end the
    // program, so the check is made beforehand.
    if (!ValidaPropriedades().empty())
        return; // not disconnected: the module stays loaded
    Desconecta();
    TModuloBI& m = ModuloBI();
    dlclose(handle_);
    // With two binders the count goes from 2 to 1 and the pointers stay valid for the other one;
    // the last binder clears them.
    if (--m.Carregamentos <= 0)
        m = TModuloBI{};
}

bool TKorvelBI::Vinculado() {
    return ModuloBI().Vinculado;
}

std::string TKorvelBI::ArquivoModulo() {
    return ExecutableDirectory() + "KorvelBI.so";
}

std::string TKorvelBI::ArquivoIni() const {
    if (arquivoIni_.empty())
        return {};
    return ExecutableDirectory() + arquivoIni_;
}

// The count of items already present marks where the built ones begin: with 2 host items, indexes
// 0 and 1 stay and clearing removes from 2 on. A previous item is cleared while menuItem_ and its
// count still refer to it.
void TKorvelBI::SetMenuItem(QAction* pItem) {
    if (menuItem_ != pItem)
        LimpaMenu();
    menuItem_ = pItem;
    itensFixos_ = pItem && pItem->menu() ? static_cast<int>(pItem->menu()->actions().size()) : 0;
}

void TKorvelBI::SetNomeProduto(const std::string& pNome) {
    nomeProduto_ = pNome;
    if (Vinculado())
        ModuloBI().SetNomeProduto(W(pNome).c_str());
}

// Checks run in a fixed order and stop at the first failure. Server and password are not checked,
// so either may be empty.
std::string TKorvelBI::ValidaPropriedades() const {
    if (!menuItem_)
        return "Informe o MenuItem para o TKorvelBI!";
    if (DirConsulta.empty())
        return "Informe o DirConsulta para o TKorvelBI!";
    if (Usuario.empty())
        return "Informe o Usuario para o TKorvelBI!";
    if (Modulo.empty())
        return "Informe o Modulo para o TKorvelBI!";
    if (BCOAlias.empty())
        return "Informe o Alias para o TKorvelBI!";
    if (BCOUsuario.empty())
        return "Informe o Usuário de Banco de banco para o TKorvelBI!";
    // This must precede the binding test, which would otherwise blame the version for a module
    // that was not found.
    if (!ModuloBI().Handle)
        return "Arquivo KorvelBI.dll não foi encontrado!";
    if (!Vinculado())
        return "Versão da DLL é imcompatível!";
    return {};
}

void TKorvelBI::Conecta() {
    if (const std::string erro = ValidaPropriedades(); !erro.empty())
        throw Exception(erro);
    ModuloBI().Connect(W(Modulo).c_str(), W(BCOAlias).c_str(), W(BCOServidor).c_str(), W(Usuario).c_str(),
                       W(BCOUsuario).c_str(), W(BCOSenha).c_str(), static_cast<unsigned char>(BCOTipo));
}

void TKorvelBI::Desconecta() {
    if (const std::string erro = ValidaPropriedades(); !erro.empty())
        throw Exception(erro);
    ModuloBI().Disconnect();
}

bool TKorvelBI::Connected() const {
    // The test on the left keeps a null function pointer from being called.
    return Vinculado() && ModuloBI().Connected() != 0;
}

// The menu is made only when something is to be put in it, so an item without children stays a
// plain item. QAction::setMenu does not take ownership, hence the list kept here.
QMenu* TKorvelBI::SubMenu(QAction* pItem) {
    if (QMenu* m = pItem->menu())
        return m;
    menus_.push_back(std::make_unique<QMenu>(pItem->text()));
    QMenu* m = menus_.back().get();
    pItem->setMenu(m);
    return m;
}

// The action has no parent and adding it to a menu does not transfer it, so itens_ is its only
// owner until LimpaMenu.
QAction* TKorvelBI::NovoItem(const std::string& pTitulo) {
    itens_.push_back(std::make_unique<QAction>(ToQString(pTitulo)));
    return itens_.back().get();
}

void TKorvelBI::Separador(QMenu* pMenu) {
    QAction* separador = NovoItem(std::string());
    separador->setSeparator(true);
    pMenu->addAction(separador);
}

void TKorvelBI::LimpaMenu() {
    if (menuItem_) {
        // These connections hang on the host's item and menu, which outlive a rebuild; left in
        // place, the message about the missing folders would appear once more for each rebuild.
        for (const QMetaObject::Connection& c : cliques_)
            QObject::disconnect(c);
        cliques_.clear();
        if (QMenu* m = menuItem_->menu()) {
            // Works on a copy of the list, since removeAction alters the menu's own list during
            // the loop.
            const QList<QAction*> itens = m->actions();
            for (qsizetype i = itensFixos_; i < itens.size(); ++i)
                m->removeAction(itens[i]);
        }
    }
    // the menus made here leave the items they were given to before they go
    for (QAction* item : {menuItem_.data(), menuSobre_.data()})
        if (item &&
            std::any_of(menus_.begin(), menus_.end(), [item](const auto& m) { return m.get() == item->menu(); }))
            item->setMenu(static_cast<QMenu*>(nullptr));
    // These point into itens_, freed just below. Once null, Flags falls back to Opcoes and
    // GravaPreferencias skips them.
    im_TotaisColVirtual = im_DifMaiusculaDeMinuscula = im_CancelarConsultas = im_AjustarPalavra =
        im_SepararPalavrasPorLinhas = nullptr;
    // A QAction removes itself from its widgets when destroyed, so the about items also leave a
    // menu that belongs to the host.
    itensSobre_.clear();
    itens_.clear();
    menus_.clear();
}

void TKorvelBI::MontaMenu() {
    if (const std::string erro = ValidaPropriedades(); !erro.empty())
        throw Exception(erro);
    // Clearing first lets the menu be built again without doubling its items.
    LimpaMenu();
    semEstrutura_ = false;
    MontaMenuPasta(menuItem_, IncluiBarraFinal(DirConsulta) + Modulo, true);
    if (Opcoes.contains(ndoVerOpcoesEmMenu)) {
        QMenu* m = SubMenu(menuItem_);
        Separador(m);
        im_TotaisColVirtual = ItemOpcao(m, "im_TotaisColVirtual", "Ver totais em tela  (Colunas Vituais)",
                                        Opcoes.contains(ndoTotaisColVirtual));
        im_DifMaiusculaDeMinuscula = ItemOpcao(m, "im_DifMaiusculaDeMinuscula", "Diferenciar Maiúscula de Minúscula",
                                               Opcoes.contains(ndoDifMaiusculaDeMinuscula));
        // For a database kind other than Oracle and SQL Server the item starts unchecked and is
        // disabled below, even if Opcoes asks for it.
        im_CancelarConsultas = ItemOpcao(m, "im_CancelarConsultas", "Permitir Cancelamento de Consultas",
                                         CancelamentoPermitido() && Opcoes.contains(ndoCancelarConsultas));
        im_CancelarConsultas->setEnabled(CancelamentoPermitido());
        Separador(m);
        im_AjustarPalavra =
            ItemOpcao(m, "im_AjustarPalavra", "Aceitar quebras nos títulos", Opcoes.contains(ndoAjustarPalavra));
        im_SepararPalavrasPorLinhas = ItemOpcao(m, "im_SepararPalavrasPorLinhas", "Forçar quebra nos títulos",
                                                Opcoes.contains(ndoSepararPalavrasPorLinhas));
        Separador(m);
        QAction* configuracoes = NovoItem("Configurações...");
        configuracoes->setObjectName("im_Configuracoes");
        // The lambda captures nothing of this binder and tests the binding at the moment of the
        // click, as it may have been dropped since the menu was built.
        QObject::connect(configuracoes, &QAction::triggered, [] {
            if (Vinculado())
                ModuloBI().AbrirConfiguracoes();
        });
        m->addAction(configuracoes);
        // Has to follow the creation of all five option items, because it uses them without a null
        // test.
        LePreferencias();
    }
    if (semEstrutura_) {
        // the click on the item; with the option items under it, the opening of its menu
        cliques_.push_back(
            QObject::connect(menuItem_, &QAction::triggered, &vida_, [this] { EstruturaNaoEncontrada(); }));
        if (QMenu* m = menuItem_->menu())
            cliques_.push_back(QObject::connect(m, &QMenu::aboutToShow, &vida_, [this] {
                // The zero timer lets aboutToShow return before the modal box opens, instead of
                // blocking the menu halfway through its opening. With vida_ as context, the call
                // is dropped if the binder is gone by then.
                QTimer::singleShot(0, &vida_, [this] { EstruturaNaoEncontrada(); });
            }));
    }
    if (menuSobre_) {
        QMenu* m = SubMenu(menuSobre_);
        itensSobre_.push_back(std::make_unique<QAction>());
        itensSobre_.back()->setSeparator(true);
        m->addAction(itensSobre_.back().get());
        itensSobre_.push_back(std::make_unique<QAction>(ToQString("Sobre o KORVEL BI Browser")));
        QObject::connect(itensSobre_.back().get(), &QAction::triggered, [] {
            if (Vinculado())
                ModuloBI().SobreKorvelBI();
        });
        m->addAction(itensSobre_.back().get());
    }
}

QAction* TKorvelBI::ItemOpcao(QMenu* pMenu, const char* pNome, const char* pTitulo, bool pMarcado) {
    QAction* item = NovoItem(pTitulo);
    // The object name is also the key in the INI file, so renaming it loses the users' saved
    // choice.
    item->setObjectName(pNome);
    item->setCheckable(true);
    item->setChecked(pMarcado);
    // triggered is emitted by a user's click and not by setChecked, so loading the preferences
    // does not write them back.
    QObject::connect(item, &QAction::triggered, &vida_, [this] { RunGuarded([this] { GravaPreferencias(); }); });
    pMenu->addAction(item);
    return item;
}

// Adds the subfolders first, each filled by a recursive call, then the files of this folder with a
// heading before each group.
void TKorvelBI::MontaMenuPasta(QAction* pItem, const std::string& pPasta, bool pTopo) {
    TStringList pastas;
    ListaSubpastas(pPasta + PathDelim + "*", pastas);
    // Only the top folder reports a missing structure. Without subfolders it returns at once, so
    // files lying directly in it are not listed.
    if (pTopo && pastas.Count() == 0) {
        semEstrutura_ = true;
        return;
    }
    for (int i = 0; i < pastas.Count(); ++i) {
        QAction* novo = NovoItem(pastas[i]);
        MontaMenuPasta(novo, pPasta + PathDelim + pastas[i], false);
        SubMenu(pItem)->addAction(novo);
    }

    TStringList arquivos;
    ListaArquivos(pPasta + PathDelim + "*.*", arquivos);
    QAction *primeiroNdf = nullptr, *primeiroNdm = nullptr;
    int largura = 0;
    auto adiciona = [&](const std::string& pArquivo) {
        // Copy counts from 1 and the last four characters are the dot and extension: "VENDAS.NDF"
        // has 10, so 6 remain and the title is "VENDAS".
        const std::string titulo = Copy(pArquivo, 1, Length(pArquivo) - 4);
        QAction* item = NovoItem(titulo);
        // The tooltip is more than a hint: ConsultaClick reads the full path of the query file
        // back from it.
        item->setToolTip(ToQString(pPasta + PathDelim + pArquivo));
        item->setStatusTip(item->toolTip());
        QObject::connect(item, &QAction::triggered, &vida_,
                         [this, item] { RunGuarded([this, item] { ConsultaClick(item); }); });
        SubMenu(pItem)->addAction(item);
        largura = std::max(largura, Length(titulo));
        return item;
    };
    // Two passes keep all .NDF items ahead of the .NDM ones, whatever the order of the listing.
    // Names starting with '[' are left out of this pass only, and the extension must match in
    // upper case.
    for (int i = 0; i < arquivos.Count(); ++i)
        if (arquivos[i][0] != '[' && ExtractFileExt(arquivos[i]) == ".NDF") {
            QAction* item = adiciona(arquivos[i]);
            if (!primeiroNdf)
                primeiroNdf = item;
        }
    for (int i = 0; i < arquivos.Count(); ++i)
        if (ExtractFileExt(arquivos[i]) == ".NDM") {
            QAction* item = adiciona(arquivos[i]);
            if (!primeiroNdm)
                primeiroNdm = item;
        }
    // No file gave a title, so there is no width to centre a heading on and no group to head.
    if (largura <= 0)
        return;
    // Headings come after both passes because their width is that of the longest title in the
    // folder. The null test matters since insertAction with no reference item would append the
    // heading at the end.
    auto cabecalho = [&](QAction* pAntes, const char* pTexto) {
        if (!pAntes)
            return;
        QAction* titulo = NovoItem(CentralizaTexto(pTexto, '_', largura));
        titulo->setEnabled(false);
        SubMenu(pItem)->insertAction(pAntes, titulo);
    };
    cabecalho(primeiroNdf, "_  Personalizados _");
    cabecalho(primeiroNdm, "_ Modelos _");
}

void TKorvelBI::EstruturaNaoEncontrada() {
    ShowMessageBox(
        {"Não foi encontrado estrutura de arquivos a partir de:\r\n" + IncluiBarraFinal(DirConsulta) + Modulo, "Erro",
         miError, mbOK});
}

void TKorvelBI::LePreferencias() {
    const TIniFile ini(ArquivoIni());
    const std::string secao = kSecaoPreferencias + Usuario + ")";
    for (QAction* item : {im_TotaisColVirtual, im_DifMaiusculaDeMinuscula, im_AjustarPalavra,
                          im_SepararPalavrasPorLinhas, im_CancelarConsultas}) {
        // A mark saved under another database kind must not switch on an option this kind does not
        // allow.
        if (item == im_CancelarConsultas && !CancelamentoPermitido())
            continue;
        // The current mark serves as default, so a user with nothing saved keeps what Opcoes set.
        item->setChecked(ini.ReadBool(secao, item->objectName().toStdString(), item->isChecked()));
    }
}

void TKorvelBI::GravaPreferencias() {
    TIniFile ini(ArquivoIni());
    const std::string secao = kSecaoPreferencias + Usuario + ")";
    for (QAction* item : {im_TotaisColVirtual, im_AjustarPalavra, im_SepararPalavrasPorLinhas,
                          im_DifMaiusculaDeMinuscula, im_CancelarConsultas}) {
        // An item is null when the options are not shown in the menu. Skipping the disabled cancel
        // option keeps its forced unchecked state from overwriting the saved choice.
        if (!item || (item == im_CancelarConsultas && !CancelamentoPermitido()))
            continue;
        ini.WriteBool(secao, item->objectName().toStdString(), item->isChecked());
    }
}

// Each option has its own bit, and a menu item's mark takes precedence over Opcoes. With the
// default options, no option items and Oracle the sum is 8 + 64 = 72; with PostgreSQL it is 8.
int TKorvelBI::Flags() const {
    auto marcado = [this](QAction* pItem, TndOpcao pOpcao) {
        return pItem ? pItem->isChecked() : Opcoes.contains(pOpcao);
    };
    int flags = 0;
    if (marcado(im_AjustarPalavra, ndoAjustarPalavra))
        flags += 4;
    if (marcado(im_DifMaiusculaDeMinuscula, ndoDifMaiusculaDeMinuscula))
        flags += 8;
    if (marcado(im_TotaisColVirtual, ndoTotaisColVirtual))
        flags += 16;
    if (marcado(im_SepararPalavrasPorLinhas, ndoSepararPalavrasPorLinhas))
        flags += 32;
    // Not left to the helper above, because without the item the database kind has to be tested
    // too.
    if (im_CancelarConsultas ? im_CancelarConsultas->isChecked()
                             : CancelamentoPermitido() && Opcoes.contains(ndoCancelarConsultas))
        flags += 64;
    return flags;
}

void TKorvelBI::ConsultaClick(QAction* pItem) {
    if (!Connected())
        Conecta();
    // Connect's outcome is not read from the call itself, so a second query of the state decides
    // whether to go on.
    if (!Connected())
        return;
    // One query window at a time: an open one is recognised by its Qt class name, brought to the
    // front, and the new query is not run.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (std::strcmp(janela->metaObject()->className(), "TfrmClass") == 0) {
            ShowMessageBox({"Já existe uma consulta do Korvel BI aberta, para executar uma nova consulta primeiro "
                            "finalize-a.",
                            "Informação", miInformation, mbOK});
            janela->raise();
            janela->activateWindow();
            return;
        }
    std::string titulo = pItem->text().toStdString();
    // Drops the first '&', which Qt uses in menu texts to mark the shortcut letter: "&Vendas"
    // becomes "Vendas".
    if (const size_t e = titulo.find('&'); e != std::string::npos)
        titulo.erase(e, 1);
    // Without an owner the rectangle is the default one, and the module receives four zeros.
    const QRect r = dono_ ? dono_->frameGeometry() : QRect();
    ModuloBI().MenuClick(W(pItem->toolTip().toStdString()).c_str(), W(titulo).c_str(), Flags(), r.x(), r.y(), r.width(),
                         r.height());
}
