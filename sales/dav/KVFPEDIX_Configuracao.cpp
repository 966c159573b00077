// The DAV screen's preferences: freight, banner, delivery, item panel, comanda, product combo columns and the
// visibility of the item fields.
#include "sales/dav/KVFPEDIX.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/WindowsColor.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The columns the product combo offers by their captions.
struct TColunaProduto {
    // Matched by exact text against the pieces of CamposCbProdutos, accents and dots included, so
    // a caption changed here must change in the stored list too.
    const char* Titulo;
    // Tab-separated column line starting with the field name, added unchanged to the combo's
    // Selected list.
    const char* Linha;
};
// The order of these rows does not decide the order of the columns: AplicaConfiguracao walks the
// configured list and looks each caption up here. A caption without a row adds no column.
constexpr TColunaProduto kColunasProduto[] = {
    {"Descrição", "DESMAT\t40\tDescrição\tF"},
    {"Especificação", "ESPMAT\t40\tEspecificação\tF"},
    {"Ref.Bás.", "REFBAS\t15\tRef.Bás.\tF"},
    {"Ref.Prod.", "REFPRO\t20\tRef.Prod.\tF"},
    {"Marca", "DESMAR\t12\tMarca\tF"},
    {"Preço", "PRECO\t9\tPreço\tF"},
    {"Promocional", "PROMOC\t12\tPromocional\tF"},
};

// What an item field's visibility depends on besides its key of section "Colunas".
enum class TCond {
    // The key of section "Colunas" decides alone.
    Nenhuma,
    // This condition and the next are opposites over the same menu mark and the same key DESCRI,
    // so DESMAT and DESCRI are not left visible together.
    PesquisaDescricao,
    SemPesquisaDescricao,
    PesquisaPalavra,
    Farmacia,
    OS,
    Foto,
    // Hides the field whatever the ini file says; PERIPI uses it.
    Nunca,
    Entrega,
    Plano1,
    Plano2,
    Frete
};
// One rule for one item field: HabilitaColunas shows it when both the key and the condition hold.
struct TVisibilidade {
    const char* Campo;
    const char* Chave; // empty: no key
    // Used when the ini file lacks the key. Rows with an empty key do not read it.
    bool Padrao;
    TCond Condicao;
};
// Adding an item field to the visibility rules takes just a row here, as long as its condition
// exists in TCond. REFBAS and DESMUL default to false, so they stay hidden until the ini file
// turns them on. Several rows may share a key: DESCRI governs DESMAT, DESCRI and DESFON at once.
constexpr TVisibilidade kVisibilidade[] = {
    {"DESMAT", "DESCRI", true, TCond::PesquisaDescricao},
    {"DESCRI", "DESCRI", true, TCond::SemPesquisaDescricao},
    {"DESFON", "DESCRI", true, TCond::PesquisaPalavra},
    {"FLGEST", "FLGEST", true, TCond::Nenhuma},
    {"VLRENT", "VLRENT", true, TCond::Nenhuma},
    {"VLRPGT", "VLRPGT", true, TCond::Nenhuma},
    {"PROMOC", "PROMOC", true, TCond::Nenhuma},
    {"UNIMED", "UNIMED", true, TCond::Nenhuma},
    {"FILRES", "FILRES", true, TCond::Nenhuma},
    {"NUMFOR", "NUMFOR", true, TCond::Nenhuma},
    {"QTDITE", "QTDITE", true, TCond::Nenhuma},
    {"REFPRO", "REFPRO", true, TCond::Nenhuma},
    {"VLRITE", "VLRITE", true, TCond::Nenhuma},
    {"TAXDES", "TAXDES", true, TCond::Nenhuma},
    {"TOTDES", "TOTDES", true, TCond::Nenhuma},
    {"VLRCUS", "VLRCUS", true, TCond::Nenhuma},
    {"ORDITE", "ORDITE", true, TCond::Nenhuma},
    {"QTDEMB", "QTDEMB", true, TCond::Nenhuma},
    {"QTDENT", "QTDENT", true, TCond::Nenhuma},
    {"QTDMUL", "QTDMUL", true, TCond::Nenhuma},
    {"LOCALI", "LOCALI", true, TCond::Nenhuma},
    {"DESAMB", "DESAMB", true, TCond::Nenhuma},
    {"NOMITDIV", "NOMITDIV", true, TCond::Nenhuma},
    {"NOMITSUB", "NOMITSUB", true, TCond::Nenhuma},
    {"ESPMAT", "ESPMAT", true, TCond::Nenhuma},
    {"DATINC", "DATINC", true, TCond::Nenhuma},
    {"DESMAR", "DESMAR", true, TCond::Nenhuma},
    {"CHVEND", "CHVEND", true, TCond::Nenhuma},
    {"REFBAS", "REFBAS", false, TCond::Nenhuma},
    {"DESMUL", "DESMUL", false, TCond::Nenhuma},
    {"NOMDOU", "NOMDOU", true, TCond::Farmacia},
    {"DIADUR", "DIADUR", true, TCond::Farmacia},
    {"APLICACAO", "APLICACAO", true, TCond::Farmacia},
    {"EMBALAGEM", "EMBALAGEM", true, TCond::Farmacia},
    {"CODCRM", "CODCRM", true, TCond::Farmacia},
    {"APLICA", "APLICA", true, TCond::Farmacia},
    {"REPETE", "REPETE", true, TCond::Farmacia},
    {"PERIOD", "PERIOD", true, TCond::Farmacia},
    {"NUMRCT", "NUMRCT", true, TCond::Farmacia},
    {"QTDPRE", "QTDPRE", true, TCond::Farmacia},
    {"NOMPAC", "NOMPAC", true, TCond::Farmacia},
    {"CODEQP", "CODEQP", true, TCond::OS},
    {"DESEQP", "DESEQP", true, TCond::OS},
    {"SEREQP", "SEREQP", true, TCond::OS},
    {"TECEQP", "TECEQP", true, TCond::OS},
    {"TIPPGT", "TIPPGT", true, TCond::OS},
    {"COBRARVIR", "COBRARVIR", true, TCond::OS},
    {"TARPREVIR", "TARPREVIR", true, TCond::OS},
    {"FLGSIT", "FLGSIT", true, TCond::OS},
    {"CONCLU", "CONCLU", true, TCond::Foto},
    {"QTDORI", "QTDORI", true, TCond::Foto},
    {"PERIPI", "", true, TCond::Nunca},
    {"TIPENT", "", true, TCond::Entrega},
    {"PERENT", "", true, TCond::Entrega},
    {"VLRPGT1", "", true, TCond::Plano1},
    {"DES_VLRPGT1", "", true, TCond::Plano1},
    {"VLRPGT2", "", true, TCond::Plano2},
    {"DES_VLRPGT2", "", true, TCond::Plano2},
    {"VLRFRE", "", true, TCond::Frete},
    {"DESFRE", "", true, TCond::Frete},
    {"SUBFRE", "", true, TCond::Frete},
    {"VLRFREORI", "", true, TCond::Frete},
    {"SUBTSF", "", true, TCond::Frete},
};

// A plan counts as chosen when its setting of section "Config" is neither blank nor "0" after
// trimming: " 0 " gives false, "12" gives true.
bool PlanoDefinido(const char* pChave) {
    const std::string plano = Trim(ConfigTexto("Config", pChave));
    return !plano.empty() && plano != "0";
}

// Re-enables the dataset's controls on every way out.
struct TControlesDesligados {
    // Held by reference, so the dataset must outlive this object.
    TDataSet& d;
    explicit TControlesDesligados(TDataSet& pDados) : d(pDados) { d.DisableControls(); }
    ~TControlesDesligados() { d.EnableControls(); }
};

} // namespace

// Brings the screen in line with the menu marks and the stored settings, from top to bottom, and
// then calls GravaIniPedix if the main menu form exists. It can run again after a preference
// changes, so the steps undo what an earlier run set: the panel's sizes are released and the
// combo's columns are cleared before being filled.
void TfrmPedix::AplicaConfiguracao() {
    EscreveLogPedido("AplicaConfiguracao", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    // 1.
    const bool frete = MenuMarcado("mnFrete");
    ed_Frete->setVisible(frete);
    gb_Frete->setVisible(frete);
    // MONTAR has no row in kVisibilidade, so HabilitaColunas leaves the visibility set here
    // untouched.
    if (TField* f = dm.qr_Item.FindField("MONTAR"))
        f->SetVisible(MenuMarcado("mnMontagem"));
    // A reference to the grid's own list: the change below is written into it, at the same index,
    // so the column order stays as it was.
    TStringList& linhas = gd_Item->Selected();
    for (int i = 0; i < linhas.Count(); ++i) {
        TColumnLine linha = TColumnLine::Parse(linhas[i]);
        // The line is parsed, marked and turned back into text, which keeps its other parts. The
        // grid takes it over at ApplySelected.
        if (SameText(linha.FieldName, "DESCRI")) {
            linha.ReadOnly = true;
            linhas.SetStrings(i, linha.Text());
        }
    }
    // 2.
    HabilitaColunas();
    // Comes after both the column lines and the field visibility are settled, so the grid is set
    // up from their final state.
    gd_Item->ApplySelected();
    gd_Item->update();
    // 3.
    if (MenuMarcado("mnBanner")) {
        pn_Banner->show();
        // A copy of the current palette with one role replaced, so the widget's other colours
        // survive. The setting holds a Windows colour number, which ColorFromWindows turns into a
        // Qt colour.
        QPalette cor = ShapeBanner->palette();
        cor.setColor(QPalette::Window, ColorFromWindows(ConfigInteiro("Config", "CorFundo")));
        ShapeBanner->setPalette(cor);
        QPalette letra = lb_Produto->palette();
        letra.setColor(QPalette::WindowText, ColorFromWindows(ConfigInteiro("Config", "CorLetra")));
        lb_Produto->setPalette(letra);
        lb_Produto->setText(QString::fromStdString(ConfigTexto("Banner", "Mensagem")));
    } else {
        pn_Banner->hide();
    }
    // 4.
    const bool entrega = MenuMarcado("mnEntrega");
    // Without delivery the telesales box is unticked. Turning delivery back on does not tick it
    // again.
    if (!entrega)
        ck_Televendas->setChecked(false);
    // 5.
    const std::string lida = ConfigTexto("Config", "PosicaoPainel");
    // A setting not stored yet counts as "N", the position without a panel.
    const std::string posicao = lida.empty() ? std::string(1, 'N') : lida;
    // The cast is unchecked: FichaItens must keep a grid layout, and pnItens a box layout for the
    // cast further down.
    auto* grade = static_cast<QGridLayout*>(FichaItens->layout());
    if (posicao == "N") {
        pnItens->hide();
    } else {
        pnItens->show();
        pnEnt->setVisible(entrega);
        pnImage->setVisible(MenuMarcado("mnImagem"));
        pnReferencia->show();
        // setFixedSize and its width and height variants set minimum and maximum alike. Releasing
        // both first keeps the sizes of one position out of the other: without this, the 178 width
        // of the right side would still bind the panel when it moves below the grid.
        pnItens->setMinimumSize(0, 0);
        pnItens->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        pnRef->setMinimumSize(0, 0);
        pnRef->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        auto* caixa = static_cast<QBoxLayout*>(pnItens->layout());
        if (posicao == "D") {
            // Right side: picture on top, delivery and reference at the bottom.
            caixa->setDirection(QBoxLayout::TopToBottom);
            pnRef->setFixedSize(176, 100);
            pnEnt->setFixedSize(178, 65);
            pnImage->setFixedSize(170, 170);
            pnItens->setFixedWidth(178);
            pnSaldo->hide();
            // Row 1, column 1, spanning four rows, so the panel stands beside rows 1 to 4. Adding
            // a widget that the grid already holds moves it, so a change of position leaves no
            // second entry.
            grade->addWidget(pnItens, 1, 1, 4, 1);
        } else {
            // Reached by "I", and also by a stored value other than "N" and "D".
            caixa->setDirection(QBoxLayout::LeftToRight);
            pnEnt->setFixedWidth(200);
            // isVisibleTo tells whether the picture would show once the panel does, so the answer
            // is right even while the screen itself is still hidden; isVisible would then be
            // false. Without a picture the height is 120.
            const int altura = pnImage->isVisibleTo(pnItens) ? pnImage->height() : 120;
            pnItens->setFixedHeight(altura);
            // the reference panel fills the row inside the panel's margins, not beyond them
            const QMargins margens = caixa->contentsMargins();
            // With a height of 120 and margins of 9 above and below, the reference panel gets 102.
            pnRef->setFixedHeight(altura - margens.top() - margens.bottom());
            pnRef->setMaximumWidth(QWIDGETSIZE_MAX);
            const bool saldo = MenuMarcado("mnSaldo");
            pnSaldo->setVisible(saldo);
            // Row 4 of column 0, below the grid. The stock balance is fetched just for this
            // position and with its mark on; on the right side pnSaldo is hidden.
            grade->addWidget(pnItens, 4, 0);
            if (saldo)
                SaldoEstoque();
        }
    }
    // 6.
    CalculaValorTotalSemDesconto();
    CalculaQuantidadeTotal();
    UpdateFooterItem();
    UpdateFooterParcelas();
    // 7.
    s.Comanda = MenuMarcado("mnComanda");
    edNumBlo->setVisible(s.Comanda);
    lbComanda->setVisible(s.Comanda);
    // Sets the width to 873 and keeps the height. A maximized window is left alone.
    if (s.Comanda && s.TIPFAR && !window()->isMaximized())
        window()->resize(873, window()->height());
    // 8.
    CarregaComboTipped();
    // 9.
    if (!s.CamposCbProdutos.empty()) {
        // Reached when the session lists at least one caption; an empty list keeps the combo's
        // current columns. Clearing first prevents duplicates on a second run, but a list with no
        // known caption leaves the combo without columns.
        cb_PesDescricao->Selected().Clear();
        TStringList lista;
        for (const std::string& c : s.CamposCbProdutos)
            lista.Add(c);
        // One entry may hold several captions. CommaText puts quotes around an entry such as
        // Descrição,Marca; with the quotes removed, the split below yields two pieces, Descrição
        // and Marca.
        std::string texto = lista.CommaText();
        texto.erase(std::remove(texto.begin(), texto.end(), '"'), texto.end());
        TStringList partes;
        partes.SetDelimitedText(texto);
        // The outer loop follows the configured list, which gives the combo its column order.
        for (int i = 0; i < partes.Count(); ++i)
            for (const TColunaProduto& c : kColunasProduto)
                if (partes[i] == c.Titulo)
                    cb_PesDescricao->Selected().Add(c.Linha);
    }
    // 10.
    if (TfrmMenu* menu = frmMenu())
        menu->GravaIniPedix();
    EscreveLogPedido("AplicaConfiguracao", "2");
}

// Decides the visibility of the item fields from kVisibilidade, one pass over the table, and then
// the mi_OS menu item from the same service-order test. AplicaConfiguracao applies the grid's
// lines after it.
void TfrmPedix::HabilitaColunas() {
    EscreveLogPedido("HabilitaColunas", "1");
    TSessao& s = Sessao();
    TDataSet& item = dmPedix().qr_Item;
    // Keeps the bound controls from reacting to each SetVisible of the loop. It must stay a named
    // object: a temporary would switch them back on at once.
    const TControlesDesligados desligados(item);
    const TIniFile ini(ObtemArquivoIni());
    // Asked once, so the service-order fields and the menu item cannot disagree.
    const bool os = MostraInformacoesOS();
    for (const TVisibilidade& v : kVisibilidade) {
        // A field the dataset does not have is skipped, so the table may name fields that are
        // absent.
        TField* f = item.FindField(v.Campo);
        if (!f)
            continue;
        // An empty key counts as true and the ini file is not read, which leaves the condition to
        // decide.
        const bool chave = !*v.Chave || ini.ReadBool("Colunas", v.Chave, v.Padrao);
        bool condicao = true;
        switch (v.Condicao) {
        case TCond::Nenhuma:
            break;
        case TCond::PesquisaDescricao:
            condicao = MenuMarcado("mnBuscaDescricao");
            break;
        case TCond::SemPesquisaDescricao:
            condicao = !MenuMarcado("mnBuscaDescricao");
            break;
        case TCond::PesquisaPalavra:
            condicao = MenuMarcado("mnBuscaPalavra");
            break;
        case TCond::Farmacia:
            condicao = s.TIPFAR;
            break;
        case TCond::OS:
            condicao = os;
            break;
        case TCond::Foto:
            condicao = Sessao().PAPHOTO;
            break;
        case TCond::Nunca:
            condicao = false;
            break;
        case TCond::Entrega:
            condicao = MenuMarcado("mnEntrega");
            break;
        case TCond::Plano1:
            condicao = PlanoDefinido("PlanoPagamento1");
            break;
        case TCond::Plano2:
            condicao = PlanoDefinido("PlanoPagamento2");
            break;
        case TCond::Frete:
            condicao = MenuMarcado("mnFrete");
            break;
        }
        // Both must hold. NOMDOU with its key on stays hidden when TIPFAR is false; REFBAS without
        // a key in the ini file is hidden by its default although its condition is true.
        f->SetVisible(chave && condicao);
    }
    if (QAction* ordem = ItemMenu("mi_OS"))
        ordem->setVisible(os);
    EscreveLogPedido("HabilitaColunas", "2");
}

// Stores the position picked in the menu and leaves the layout alone: AplicaConfiguracao reads
// PosicaoPainel back and moves the panel. An unknown item name changes nothing.
void TfrmPedix::ConfigPosicao(const std::string& pItem) {
    EscreveLogPedido("ConfigPosicao", "1");
    struct TPosicao {
        const char* Item;
        // The letter AplicaConfiguracao tests; "I" falls into its last branch.
        const char* Valor;
    };
    // The main window's three exclusive items of the panel position.
    static constexpr TPosicao kPosicoes[] = {
        {"mnPainelNaoUsa", "N"}, {"mnPainelDireita", "D"}, {"mnPainelInferior", "I"}};
    const TPosicao* escolhida = nullptr;
    for (const TPosicao& p : kPosicoes)
        if (pItem == p.Item)
            escolhida = &p;
    // An item that was just unmarked does not count as a choice, so the stored position stays.
    if (escolhida && MenuMarcado(escolhida->Item)) {
        DefineConfig("Config", "PosicaoPainel", std::string(escolhida->Valor));
        // Marks the chosen item and unmarks the other two. Comparing addresses works because
        // escolhida points into this same static array.
        for (const TPosicao& p : kPosicoes)
            if (QAction* item = ItemMenu(p.Item))
                item->setChecked(&p == escolhida);
    }
    EscreveLogPedido("ConfigPosicao", "2");
}
