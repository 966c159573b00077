// The menus, tool bars and actions of the main window, as tables in the order the window shows them.
#include "sales/shell/KVFPRINC.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "sales/foundation/FuncoesGerais.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Builds the window's actions, menus and tool bars from constant tables, and gives out the same
// tables as a list of permissions. A click on a menu entry or button triggers the action it names,
// and the action calls ExecutaComando with its own name; entries without an action call it
// directly. Handlers are looked up at the click, so they may be registered after the menus are
// built. CriaMenus must run before CriaBarras, which pairs each bar with its View item. MenuKorvel
// is separate: it reads the tree menu from a resource.
struct TDefAcao {
    const char* Nome;
    const char* Titulo;
    int Tag;
};

// The actions; the tree tests their Tags before running them.
constexpr TDefAcao kAcoes[] = {
    {"acParceiro", "Cadastro", 0},
    {"acHistPar", "Histórico", 323},
    {"acDebitos", "Resumo de Débitos", 286},
    {"ac_ConsultaServicosAdicionais", "Consulta de Serviços Adicionais Pós-Venda", 365},
    {"acHistPro", "Histórico", 201},
    {"acSaldo", "Saldo", 40},
    {"acSaldoPorGrade", "Saldo Por Grade", 428},
    {"acSepMe", "Separação de Mercadorias", 83},
    {"acEtiquetas", "Etiquetas", 235},
    {"ac_impsep", "Relatório de Separação", 203},
    {"acMovimentacao", "Movimentação", 201},
    {"acPedix", "DAV/Pré-Venda", 29},
    {"ac_ServicosAvulsos", "Venda de Serviços Adicionais Avulsos", 364},
    {"acVenPer", "Vendas Perdidas", 309},
    {"acSilRec", "Simulação de Recebimentos", 139},
    {"ac_ContVenECommerce", "Controle de Vendas no E-Commerce", 0},
    {"acResgateBonus", "Resgate", 0},
    {"acReneg", "Renegociação", 141},
    {"acAtualizaFinanc", "Atualização Financeira", 0},
    {"acConNot", "Manutenção", 38},
    {"acAltera", "Alteração de Senha", 0},
    {"acAcesso", "Acesso", 0},
    {"ac_PadraoClaro", "Menu Escuro", 0},
    {"ac_PadraoEscuro", "Padrão Escuro", 0},
    {"acFechar", "Fechar", 0},
};

// The order of the rows is the order on screen. A row that opens a submenu must stand before the
// rows that name it in Menu, because CriaMenus finds the owner among the menus made so far and
// throws when there is none. Tag is the permission number that PermissoesDasEntradas reports for
// the item.
struct TDefItem {
    const char* Menu; // object name of the menu that holds the item
    const char* Nome; // "-" for a separator; a name starting ">" opens a sub-menu of that name
    const char* Titulo;
    const char* Atalho;
    int Tag;
    const char* Executa; // action or command run; empty: the item's own name
};

// Example: ">Bnus1" under Principal makes the menu Bnus1, and the next row, with Bnus1 as its
// Menu, puts Resgate1 into it. An ampersand in a title marks the access key, as in "P&rodutos",
// which answers to R.
constexpr TDefItem kItens[] = {
    {"Principal", ">Parceiros1", "&Parceiros", "", 0, ""},
    {"Parceiros1", "MenuParceirosCadastro", "Cadastro", "Shift+F5", 0, "acParceiro"},
    {"Parceiros1", "Histrico1", "Histórico", "Alt+H", 323, "acHistPar"},
    {"Parceiros1", "ResumodeDbitos1", "Resumo de Débitos", "Alt+R", 286, "acDebitos"},
    {"Parceiros1", "ConsultadeServiosAdicionais1", "Consulta de Serviços Adicionais Pós-Venda", "", 365,
     "ac_ConsultaServicosAdicionais"},
    {"Principal", ">Produtos1", "P&rodutos", "", 0, ""},
    {"Produtos1", "Histrico2", "Histórico", "Ctrl+H", 0, "acHistPro"},
    {"Produtos1", "Saldo1", "Saldo", "Alt+S", 40, "acSaldo"},
    {"Produtos1", "SaldoPorGrade1", "Saldo Por Grade", "Alt+G", 0, "acSaldoPorGrade"},
    {"Produtos1", "SeparaodeMercadorias1", "Separação de Mercadorias", "Ctrl+M", 83, "acSepMe"},
    {"Produtos1", "Etiquetas1", "Etiquetas", "Ctrl+E", 235, "acEtiquetas"},
    {"Produtos1", "RelatriodeSeparao1", "Relatório de Separação", "Ctrl+T", 203, "ac_impsep"},
    {"Produtos1", "ConfernciadeMercadorias1", "Conferência de Mercadorias", "Ctrl+I", 306, ""},
    {"Produtos1", "Movimentao1", "Movimentação", "Ctrl+B", 201, "acMovimentacao"},
    {"Principal", "-", "", "", 0, ""},
    {"Principal", "DAVPrVenda1", "DAV/Pré-Venda", "Ctrl+O", 29, "acPedix"},
    {"Principal", "VendadeServiosAdicionaisAvulsos1", "Venda de Serviços Adicionais Avulsos", "", 364,
     "ac_ServicosAvulsos"},
    {"Principal", "VendasPerdidas1", "Vendas Perdidas", "Ctrl+P", 309, "acVenPer"},
    {"Principal", "SimulaodeRecebimentos1", "Simulação de Recebimentos", "Ctrl+R", 139, "acSilRec"},
    {"Principal", "HistricodeOramentos1", "Movimentação de DAV", "Ctrl+D", 324, ""},
    {"Principal", "ControledeVendasnoECommerce1", "Controle de Vendas no E-Commerce", "Ctrl+N", 345,
     "ac_ContVenECommerce"},
    {"Principal", ">Bnus1", "Bônus", "", 0, ""},
    {"Bnus1", "Resgate1", "Resgate", "", 374, "acResgateBonus"},
    {"Principal", ">AReceber1", "A Receber", "", 0, ""},
    {"AReceber1", "Renegociao1", "Renegociação", "", 141, "acReneg"},
    {"AReceber1", "AtualizaoFinanceira1", "Atualização Financeira", "", 0, "acAtualizaFinanc"},
    {"Principal", ">VendasTtulos1", "Vendas\\Títulos", "", 0, ""},
    {"VendasTtulos1", "Manuteno1", "Manutenção", "Ctrl+K", 38, "acConNot"},
    {"Principal", "-", "", "", 0, ""},
    {"Principal", "AlteraodeSenha1", "Alteração de Senha", "Ctrl+S", 0, "acAltera"},
    {"Principal", "Acesso1", "Acesso", "Ctrl+A", 0, "acAcesso"},
    {"Principal", "-", "", "", 0, ""},
    {"Principal", "AlterarMenu1", "Alterar Menu", "Ctrl+U", 0, ""},
    {"Principal", "-", "", "", 0, ""},
    {"Principal", "Fechar1", "Fechar", "Ctrl+F", 0, "acFechar"},
    {"Consultas", ">Geral1", "Geral", "", 0, ""},
    {"Geral1", "Listar1", "Listar", "", 0, ""},
    {"Visualizar", "mn_parceiro", "Parceiros", "", 0, ""},
    {"Visualizar", "mn_produto", "Produtos", "", 0, ""},
    {"Visualizar", "mn_pedix", "DAV/Pré-venda", "", 0, ""},
    {"Visualizar", "mn_ven", "Vendas", "", 0, ""},
    {"Visualizar", "mn_geral", "Geral", "", 0, ""},
    {"Visualizar", "mn_link", "Link de Novidades", "", 0, ""},
    {"Editar", "Recortar1", "Recortar", "Ctrl+X", 0, ""},
    {"Editar", "Copiar1", "Copiar", "Ctrl+C", 0, ""},
    {"Editar", "Colar1", "Colar", "Ctrl+V", 0, ""},
    {"Editar", "Apagar1", "Apagar", "Ctrl+Del", 0, ""},
    {"Editar", "SelecionarTudo1", "SelecionarTudo", "", 0, ""},
    {"Janela", "Cascata1", "Cascata", "", 0, ""},
    {"Janela", "OrganizarIcones1", "Organizar Ícones", "", 0, ""},
    {"Janela", "MinimizarAtual1", "Minimizar Atual", "", 0, ""},
    {"Janela", "MinimizarTodas1", "Minimizar Todas", "", 0, ""},
    {"Janela", "FecharAtual1", "Fechar Atual", "", 0, ""},
    {"Janela", "FecharTodas1", "Fechar Todas", "", 0, ""},
    {"Ajuda", "AjudadoKorvelPedix1", "Ajuda do Korvel Pedix", "F1", 0, ""},
    {"Ajuda", "Conteudo1", "Conteudo", "", 0, ""},
    {"Ajuda", "Procurarpor1", "Procurar por...", "", 0, ""},
    {"Ajuda", "Comousar1", "Como usar", "", 0, ""},
    {"Ajuda", "TeclasRpidas1", "&Teclas Rápidas", "Ctrl+F1", 0, ""},
    {"Ajuda", "miSobre", "Sobre o ", "", 0, ""},
};

// Rows follow the ">" rule of TDefItem but carry no command or permission: their clicks go to
// ClicaPreferencia, and PermissoesDasEntradas leaves them out. Marcavel gives the item a check
// mark.
struct TDefPreferencia {
    const char* Menu;
    const char* Nome;
    const char* Titulo;
    bool Marcavel;
};

// Preference items; their check marks are workstation settings.
constexpr TDefPreferencia kPreferencias[] = {
    {"Preferencias", "mnBuscaDescricao", "Pesquisa por descrição", true},
    {"Preferencias", "mnBuscaPalavra", "Pesquisa por palavra", true},
    {"Preferencias", "mnMontagem", "Usa montagem", true},
    {"Preferencias", "mnBloco", "Usa Bloco", true},
    {"Preferencias", "mnFrete", "Usa frete", true},
    {"Preferencias", "mnImagem", "Usa Imagem", true},
    {"Preferencias", "mnBanner", "Usa banner", true},
    {"Preferencias", "mnSaldo", "Usa Saldo", true},
    {"Preferencias", "mnPainelDireita", "Painel Direita", true},
    {"Preferencias", "mnPainelInferior", "Painel Inferior", true},
    {"Preferencias", "mnPainelNaoUsa", "Painel Não Usa", true},
    {"Preferencias", "mnEntrega", "Permite entrega", true},
    {"Preferencias", "mnLocalizacao", "Ordenar itens por \"Localização\" ao imprimir o DAV", true},
    {"Preferencias", "mnComanda", "Abrir orçamento por número de comanda", true},
    {"Preferencias", "mnUsoSimultaneo", "Uso simultâneo de telas (Cad. Parceiros, Saldo, Dav/Pré-Venda)", true},
    {"Preferencias", "mnObservItem", "Abrir campo observação ao inserir Item", true},
    {"Preferencias", "mnDavConfiguravel", "Personalizar Formato de DAV em Impressora não Fiscal", true},
    {"Preferencias", ">mnCoresBanner", "Cores do banner", false},
    {"mnCoresBanner", "mnCorFundo", "Cor de Fundo...", false},
    {"mnCoresBanner", "mnCorLetra", "Cor das Letras...", false},
    {"Preferencias", ">mnEstoqueDiferente", "Estoque diferente do padrão", false},
    {"mnEstoqueDiferente", "mnCorFundoCodMul", "Cor de fundo", false},
    {"mnEstoqueDiferente", "mnCorLetraCodMul", "Cor das letras", false},
    {"Preferencias", ">ApresentacaoColunas", "Apresentação de colunas", false},
    {"Preferencias", ">mnPrazoEntrega", "Prazo de Entrega", false},
    {"mnPrazoEntrega", "mn24h", "24h", true},
    {"mnPrazoEntrega", "mn48h", "48h", true},
    {"Preferencias", "mnConfiguracoes", "Configurações...", false},
};

struct TDefBarra {
    const char* Barra;
    const char* Titulo;
};

// CriaBarras looks up these five names one by one and throws if one is missing, so a renamed bar
// must change there and in kItensBarra as well.
constexpr TDefBarra kBarras[] = {
    {"TBParceiro", "Parceiros"}, {"TBProduto", "Produtos"}, {"TBPedix", "Orçamento"},
    {"TBVendas", "Vendas"},      {"TBGeral", "Geral"},
};

// Executa must name an action of kAcoes: unlike in the menus there is no fallback to the item's
// own name, and a button whose action is not found does nothing. Dica is the tooltip; when it is
// empty, Qt shows the title instead.
struct TDefItemBarra {
    const char* Barra;
    const char* Nome;
    const char* Titulo;
    const char* Dica;
    int Tag;
    const char* Executa;
};

constexpr TDefItemBarra kItensBarra[] = {
    {"TBParceiro", "tbiParceiro", "Cadastro", "", 0, "acParceiro"},
    {"TBParceiro", "tbiHistPar", "Histórico", "", 0, "acHistPar"},
    {"TBParceiro", "tbiDebitos", "Resumo de Débitos", "", 286, "acDebitos"},
    {"TBProduto", "tbiHistPro", "Histórico", "", 0, "acHistPro"},
    {"TBProduto", "tbiSaldo", "Saldo", "", 40, "acSaldo"},
    {"TBProduto", "tbiSepMe", "Separação de Mercadorias", "", 83, "acSepMe"},
    {"TBProduto", "tbiMovimentacao", "Movimentação", "", 201, "acMovimentacao"},
    {"TBProduto", "tbiSaldoPorGrade", "Saldo Por Grade", "", 0, "acSaldoPorGrade"},
    {"TBPedix", "btPedido", "DAV/Pré-Venda", "DAV/Pré-Venda (Ctrl+O)", 0, "acPedix"},
    {"TBPedix", "tb_ServicosAdicionais", "Serviços Adicionais Avulsos", "", 0, "ac_ServicosAvulsos"},
    {"TBVendas", "tbiVenPer", "Vendas Perdidas", "", 0, "acVenPer"},
    {"TBVendas", "tbiSilRec", "Simulação de Recebimentos", "", 0, "acSilRec"},
    {"TBVendas", "tbiContVenECommerce", "Controle de Vendas no E-Commerce", "", 0, "ac_ContVenECommerce"},
    {"TBVendas", "tbiConNot", "Manutenção", "Manutenção de Notas Fiscais", 38, "acConNot"},
    {"TBGeral", "tbiAltera", "Alteração de Senha", "", 0, "acAltera"},
    {"TBGeral", "tbiAcesso", "Acesso", "", 0, "acAcesso"},
    {"TBGeral", "tbiFechar", "Fechar", "", 0, "acFechar"},
};

// The titles hold accented letters in UTF-8, so they are decoded explicitly.
QString Q(const char* pTexto) {
    return QString::fromUtf8(pTexto);
}

} // namespace

// Lists the actions first, then the menu items, then the tool-bar buttons. The permission is the
// entry's own Tag and is not taken from the action it runs, so a menu item and its action may
// report different numbers.
std::vector<TPermissaoEntrada> PermissoesDasEntradas() {
    std::vector<TPermissaoEntrada> entradas;
    // An action is its own command, so its name fills both fields.
    for (const TDefAcao& a : kAcoes)
        entradas.push_back({a.Nome, a.Nome, a.Tag});
    // Separators and submenu headings run nothing and are skipped. An empty Executa becomes the
    // item's name: Saldo1 is listed with acSaldo, but ConfernciadeMercadorias1 with itself.
    for (const TDefItem& d : kItens)
        if (d.Nome[0] != '-' && d.Nome[0] != '>')
            entradas.push_back({d.Nome, *d.Executa ? d.Executa : d.Nome, d.Tag});
    for (const TDefItemBarra& d : kItensBarra)
        entradas.push_back({d.Nome, d.Executa, d.Tag});
    return entradas;
}

const std::vector<TMenuKorvel>& MenuKorvel() {
    // Read once, at the first call, and shared from then on, so the returned reference stays
    // valid. If the reading throws, the table counts as not initialised and the next call tries
    // again.
    static const std::vector<TMenuKorvel> tabela = [] {
        std::vector<TMenuKorvel> linhas;
        // The leading colon makes this a Qt resource built into the program, not a file on disk.
        QFile arquivo(":/vendalo/dados/MenuKorvel.txt");
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Exception("Tabela do menu em árvore ausente.");
        for (const QByteArray& linha : arquivo.readAll().split('\n')) {
            // Blank lines are skipped, among them the empty piece after a final line break. A
            // comment needs its # in the first column.
            if (linha.trimmed().isEmpty() || linha.startsWith('#'))
                continue;
            const QList<QByteArray> c = linha.split('\t');
            // A line needs exactly four fields parted by tabs: level, image, command and title. A
            // missing or an extra tab stops the loading, so a damaged table does not give a
            // partial menu.
            if (c.size() != 4)
                throw Exception("Linha inválida no menu em árvore: " + linha.toStdString());
            // The fields 1, 5, acSaldo, Saldo give level 1, image 5 and the command acSaldo; a
            // command of "-" becomes empty and marks a group heading. Trimming the title also
            // removes the carriage return of a Windows line end. A level or image that is not a
            // number becomes 0.
            linhas.push_back({c[0].toInt(), c[1].toInt(), c[2] == "-" ? std::string() : c[2].toStdString(),
                              QString::fromUtf8(c[3]).trimmed().toStdString()});
        }
        return linhas;
    }();
    return tabela;
}

// Each action belongs to the window and carries its table name, by which menu items and buttons
// find it later. It calls ExecutaComando with that name, so several entries that share an action
// end in the same handler.
void TfrmMenu::CriaAcoes() {
    for (const TDefAcao& a : kAcoes) {
        auto* acao = new QAction(Q(a.Titulo), this);
        acao->setObjectName(a.Nome);
        SetTag(acao, a.Tag);
        const std::string nome = a.Nome;
        connect(acao, &QAction::triggered, this, [this, nome] { ExecutaComando(nome); });
    }
}

void TfrmMenu::CriaMenus() {
    // Menus by object name, filled as they are made. It is needed only while building and starts
    // with the top menus, so the rows of both tables can name them as owners.
    std::map<std::string, QMenu*> menus;
    auto principal = [&](const char* pNome, const char* pTitulo) {
        QMenu* m = menuBar()->addMenu(Q(pTitulo));
        m->setObjectName(pNome);
        // The bar entry gets the suffix, so Principal_Menu is the action and Principal the menu.
        // Submenus below differ: there the menu and its action share one name.
        m->menuAction()->setObjectName(QString(pNome) + "_Menu");
        menus[pNome] = m;
        return m;
    };
    Principal = principal("Principal", "Principal");
    Consultas = principal("Consultas", "Consultas");
    Preferencias = principal("Preferencias", "Preferê&ncias");
    Visualizar = principal("Visualizar", "Visualizar");
    Editar = principal("Editar", "Editar");
    Janela = principal("Janela", "Janela");
    Ajuda = principal("Ajuda", "Ajuda");

    for (const TDefItem& d : kItens) {
        // Throws if the owner has not been made yet, which shows a wrong row order as soon as the
        // window is created.
        QMenu* dono = menus.at(d.Menu);
        const std::string nome = d.Nome;
        if (nome == "-") {
            dono->addSeparator();
            continue;
        }
        if (nome[0] == '>') {
            QMenu* sub = dono->addMenu(Q(d.Titulo));
            // Adding 1 to the pointer steps over the ">" mark, so ">Geral1" gives Geral1. The map
            // must use the same name, since that is what the later rows hold.
            sub->setObjectName(Q(d.Nome + 1));
            sub->menuAction()->setObjectName(Q(d.Nome + 1));
            menus[d.Nome + 1] = sub;
            continue;
        }
        QAction* item = dono->addAction(Q(d.Titulo));
        item->setObjectName(Q(d.Nome));
        if (*d.Atalho) {
            item->setShortcut(QKeySequence(Q(d.Atalho)));
            // held by the window too, so the shortcut works while the new layout hides the menu bar; the edit
            // shortcuts stay with the fields, and F1 with the screen that has the focus (its own help or legend)
            if (std::string(d.Menu) != "Editar" && std::string(d.Menu) != "Ajuda")
                addAction(item);
        }
        SetTag(item, d.Tag);
        const std::string executa = *d.Executa ? d.Executa : nome;
        // View items show or hide tool bars and run no command. They start checked, and triggered
        // comes from a click but not from setChecked, so code may change the mark without calling
        // AtualizaBarras.
        if (std::string(d.Menu) == "Visualizar") {
            item->setCheckable(true);
            item->setChecked(true);
            connect(item, &QAction::triggered, this, [this] { AtualizaBarras(); });
        } else {
            connect(item, &QAction::triggered, this, [this, executa] {
                // The prefix test prevents an endless loop. An item without an action runs under
                // its own name, so Componente may return the item itself, and triggering it would
                // come back here. Such names go straight to ExecutaComando. The test respects
                // case: acAcesso passes, Acesso1 would not.
                if (QAction* acao = Componente(executa); acao && executa.rfind("ac", 0) == 0)
                    acao->trigger();
                else
                    ExecutaComando(executa);
            });
        }
    }
    // Runs after the menu table and uses the same map, in which Preferencias already stands.
    for (const TDefPreferencia& d : kPreferencias) {
        QMenu* dono = menus.at(d.Menu);
        if (d.Nome[0] == '>') {
            QMenu* sub = dono->addMenu(Q(d.Titulo));
            sub->setObjectName(Q(d.Nome + 1));
            sub->menuAction()->setObjectName(Q(d.Nome + 1));
            menus[d.Nome + 1] = sub;
            continue;
        }
        QAction* item = dono->addAction(Q(d.Titulo));
        item->setObjectName(Q(d.Nome));
        // Qt flips the mark of a checkable item before it sends triggered, so ClicaPreferencia
        // finds the new state in the item.
        item->setCheckable(d.Marcavel);
        // The preference table has no shortcut column, so the one shortcut is set here by name.
        if (std::string(d.Nome) == "mnConfiguracoes")
            item->setShortcut(QKeySequence("Ctrl+G"));
        // One handler serves the whole table; the captured item tells it which preference was
        // clicked.
        connect(item, &QAction::triggered, this,
                [this, item] { RunGuarded([this, item] { ClicaPreferencia(item); }); });
    }
    // The table creates this submenu without items of its own.
    ApresentacaoColunas = menus.at("ApresentacaoColunas");
    QAction* sobre = Componente("miSobre");
    // The ampersand is doubled because a menu takes a single one as an access key: a title "A & B"
    // is set as "A && B" and shows as written.
    sobre->setText(QString::fromStdString("Sobre o " + SubstituiTexto(IdentidadeVendalo().Titulo, "&", "&&", false)));
    // Kept as fields because CriaBarras pairs them with the tool bars; before this point the
    // pointers hold nothing usable.
    mn_parceiro = Componente("mn_parceiro");
    mn_produto = Componente("mn_produto");
    mn_pedix = Componente("mn_pedix");
    mn_ven = Componente("mn_ven");
    mn_geral = Componente("mn_geral");
    mn_link = Componente("mn_link");
}

// Creates the bars first and then their buttons, each put into the bar its row names. The titles,
// order and names come from the tables, while the fields and the View pairs are set by hand, so a
// new bar needs a change in both places.
void TfrmMenu::CriaBarras() {
    std::map<std::string, QToolBar*> barras;
    for (const TDefBarra& b : kBarras) {
        QToolBar* barra = addToolBar(Q(b.Titulo));
        barra->setObjectName(b.Barra);
        barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        barras[b.Barra] = barra;
    }
    TBParceiro = barras.at("TBParceiro");
    TBProduto = barras.at("TBProduto");
    TBPedix = barras.at("TBPedix");
    TBVendas = barras.at("TBVendas");
    TBGeral = barras.at("TBGeral");
    // Ties each bar to the View item that stands for it. The items must exist by now, so CriaMenus
    // comes first. mn_link has no place here because it stands for no tool bar.
    itemBarra_ = {{TBParceiro, mn_parceiro},
                  {TBProduto, mn_produto},
                  {TBPedix, mn_pedix},
                  {TBVendas, mn_ven},
                  {TBGeral, mn_geral}};
    for (const TDefItemBarra& d : kItensBarra) {
        // The bar makes a separate action for the button, with its own name and Tag; it is not the
        // shared action of kAcoes.
        QAction* item = barras.at(d.Barra)->addAction(Q(d.Titulo));
        item->setObjectName(d.Nome);
        if (*d.Dica)
            item->setToolTip(Q(d.Dica));
        SetTag(item, d.Tag);
        const std::string executa = d.Executa;
        // The shared action is looked up at the click and triggered, so button and menu item take
        // the same path. No prefix test is needed: the commands in this table are names of
        // actions, not of buttons, so a button cannot trigger itself.
        connect(item, &QAction::triggered, this, [this, executa] {
            if (QAction* acao = Componente(executa))
                acao->trigger();
        });
    }
}
