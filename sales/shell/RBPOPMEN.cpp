/*
 * Builds a popup menu of the report templates found in the folders named by RBList, next to items
 * the program adds itself. The TRBMenuItem tree under raiz_ is the model: when the menu is about
 * to show, DoPopup drops the generated items, lists the folders again, and Sincroniza copies the
 * tree into Qt actions. A click on a template marks it, stores the choice in an INI file and calls
 * OnRBEventItem. With a tool button set through SetRBToolButton, Loaded restores the last choice,
 * and SalvaEstado writes it back when the button or the menu goes.
 */
#include "sales/shell/RBPOPMEN.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* cSecao = "RBPopupMenu";
constexpr const char* cRaiz = "<< RAIZ >>";

std::string SemEComercial(const std::string& pTexto) {
    std::string r;
    for (char c : pTexto)
        if (c != '&')
            r += c;
    return r;
}

// The name part of a line: up to "=", or the whole line.
std::string NomeDaLinha(const std::string& pLinha) {
    const size_t p = pLinha.find('=');
    return p == std::string::npos ? pLinha : pLinha.substr(0, p);
}

// A line without "=" serves as both name and folder: "Vendas=rel\vendas" gives "rel\vendas", plain
// "Vendas" gives "Vendas".
std::string PastaDaLinha(const std::string& pLinha) {
    const size_t p = pLinha.find('=');
    return p == std::string::npos ? pLinha : pLinha.substr(p + 1);
}

// Stored folders use "\" as their separator.
std::string Separadores(std::string pCaminho) {
    std::replace(pCaminho.begin(), pCaminho.end(), '\\', PathDelim);
    return pCaminho;
}

std::string ComBarraFinal(const std::string& pCaminho) {
    return pCaminho.empty() || pCaminho.back() == PathDelim ? pCaminho : pCaminho + PathDelim;
}

bool ExtensaoDeModelo(const std::string& pExtensao) {
    const std::string e = UpperCase(pExtensao);
    return e == ".RTM" || e == ".R80" || e == ".R40";
}

std::string FiguraDaExtensao(const std::string& pExtensao) {
    const std::string e = UpperCase(pExtensao);
    return e == ".R80" ? "RBFILE80" : e == ".R40" ? "RBFILE40" : "RBFILE";
}

void Desmarca(TRBMenuItem& pItem) {
    pItem.Checked = false;
    for (int i = 0; i < pItem.Count(); ++i)
        Desmarca(pItem.Items(i));
}

bool AlgumMarcado(const TRBMenuItem& pItem) {
    for (int i = 0; i < pItem.Count(); ++i)
        if (pItem.Items(i).Checked)
            return true;
    return false;
}

} // namespace

TRBMenuItem& TRBMenuItem::Add(std::string pName, std::string pCaption) {
    auto item = std::make_unique<TRBMenuItem>();
    item->Name = std::move(pName);
    item->Caption = std::move(pCaption);
    item->parent_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

void TRBMenuItem::Remove(TRBMenuItem& pItem) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& i) { return i.get() == &pItem; }),
                 items_.end());
}

TRBPopupMenu::TRBPopupMenu(QWidget* pParent) : QMenu(pParent) {
    connect(this, &QMenu::aboutToShow, this, [this] { DoPopup(); });
}

// Closes the data set only if AtualizaMenu opened it; one that was already open is left to its
// owner.
TRBPopupMenu::~TRBPopupMenu() {
    if (abriuDataSet_ && DataSet)
        DataSet->Close();
    if (botao_)
        SalvaEstado();
}

std::string TRBPopupMenu::RBIniVar() const {
    return rbIniVar_.empty() ? objectName().toStdString() : rbIniVar_;
}

// A blank value stores the object name of this moment, while RBIniVar follows later renames as
// long as nothing is stored.
void TRBPopupMenu::SetRBIniVar(const std::string& pValor) {
    rbIniVar_ = Trim(pValor).empty() ? objectName().toStdString() : pValor;
}

std::string TRBPopupMenu::Ini() const {
    return ArquivoIni.empty() ? ExecutableDirectory() + PathDelim + ChangeFileExt(ExecutableName(), ".INI")
                              : ArquivoIni;
}

// INI errors are not the menu's concern: a value that cannot be read or written is left out.
std::string TRBPopupMenu::LeIni(const std::string& pChave) const {
    try {
        return TIniFile(Ini()).ReadString(cSecao, pChave, "");
    } catch (const Exception&) {
        return {};
    }
}

void TRBPopupMenu::GravaIni(const std::string& pChave, const std::string& pValor) {
    try {
        TIniFile(Ini()).WriteString(cSecao, pChave, pValor);
    } catch (const Exception&) {
        // see LeIni
    }
}

void TRBPopupMenu::SetRBToolButton(QToolButton* pBotao, std::function<void()> pCliqueProprio) {
    if (botao_) {
        // The old button's state is saved before its connections are cut. Cutting them also keeps
        // its later destruction from clearing botao_ when that already points to the new button.
        SalvaEstado();
        disconnect(botao_, nullptr, this, nullptr);
    }
    botao_ = pBotao;
    cliqueProprio_ = std::move(pCliqueProprio);
    cliqueTrocado_ = false;
    if (!pBotao)
        return;
    connect(pBotao, &QToolButton::clicked, this, [this] { ToolButtonClick(); });
    // The button goes before the menu: its state is kept first.
    connect(pBotao, &QObject::destroyed, this, [this] {
        SalvaEstado();
        botao_ = nullptr;
    });
}

// Once Loaded has found a remembered item, the first click repeats that item and later clicks go
// to the button's own handler. The flag is used up even when the item has lost its mark since.
void TRBPopupMenu::ToolButtonClick() {
    if (cliqueTrocado_) {
        cliqueTrocado_ = false;
        if (lembrado_ && lembrado_->Checked && lembrado_->OnClick) {
            lembrado_->Click();
            return;
        }
    }
    if (cliqueProprio_)
        cliqueProprio_();
}

// pTexto may be a whole line or only its name. The name is matched exactly, and when none matches,
// the first line in sorted order is used. With "/" as PathDelim, the line "Vendas=\rel\vendas"
// becomes "rel/vendas/", and a base of "/dados" makes it "/dados/rel/vendas/".
std::string TRBPopupMenu::DiretorioDaLinha(const std::string& pTexto) const {
    TStringList lista;
    lista.AddStrings(RBList);
    lista.CaseSensitive = false;
    lista.Sort();
    std::string linha;
    const std::string nome = NomeDaLinha(pTexto);
    for (int i = 0; i < lista.Count() && linha.empty(); ++i)
        if (NomeDaLinha(lista[i]) == nome)
            linha = lista[i];
    if (linha.empty() && lista.Count() > 0)
        linha = lista[0];

    std::string relativa = ComBarraFinal(Separadores(Trim(PastaDaLinha(linha))));
    if (!relativa.empty() && relativa.front() == PathDelim)
        relativa.erase(0, 1);

    std::string base;
    if (DataSet && DataSet->Active())
        if (TField* f = DataSet->FindField(DataField))
            base = Trim(Separadores(f->AsString()));
    base = base.empty() ? PastaRelatoriosUsuario() : ComBarraFinal(base);
    return base + relativa;
}

void TRBPopupMenu::RemoveGerados(TRBMenuItem& pItem) {
    // Goes backwards because Remove shifts the items that follow. Children are handled first, so a
    // generated item is dropped once it is empty, while one that still holds fixed items stays.
    for (int i = pItem.Count() - 1; i >= 0; --i) {
        TRBMenuItem& filho = pItem.Items(i);
        RemoveGerados(filho);
        if (filho.Gerado() && filho.Count() == 0) {
            // lembrado_ is a plain pointer and must not outlive the item it points to.
            if (lembrado_ == &filho)
                lembrado_ = nullptr;
            pItem.Remove(filho);
        }
    }
}

// Only levels followed by a separator are created, so a path needs a trailing one for its last
// folder: "/a/b/" tries "/a", then "/a/b".
void TRBPopupMenu::CriaDiretorios(const std::string& pCaminho) {
    // Level by level from the first separator after the second character, so a drive is never created.
    for (size_t p = pCaminho.find(PathDelim, 2); p != std::string::npos; p = pCaminho.find(PathDelim, p + 1)) {
        const std::string nivel = pCaminho.substr(0, p);
        std::error_code ec;
        if (nivel.empty() || fs::is_directory(nivel, ec))
            continue;
        // The second check accepts a folder that someone else made in the meantime.
        if (!fs::create_directory(nivel, ec) && !fs::is_directory(nivel, ec)) {
            ExibeMensagem("Não foi possível criar o diretório " + Trim(pCaminho), "Aviso", TTipoMensagem::Aviso);
            return;
        }
    }
}

TRBMenuItem* TRBPopupMenu::Procura(TRBMenuItem& pItem, const std::string& pNome) {
    for (int i = 0; i < pItem.Count(); ++i) {
        TRBMenuItem& filho = pItem.Items(i);
        if (filho.Name == pNome)
            return &filho;
        if (TRBMenuItem* achado = Procura(filho, pNome))
            return achado;
    }
    return nullptr;
}

// Rebuilds the generated part of the tree from disk. Both ways out end in Sincroniza, because the
// Qt actions of the previous showing point to items that RemoveGerados may have freed.
void TRBPopupMenu::AtualizaMenu() {
    RemoveGerados(raiz_);
    contador_ = 0;
    if (DataSet && !DataSet->Active()) {
        try {
            DataSet->Open();
            abriuDataSet_ = true;
        } catch (const Exception&) {
            // nothing is listed without the base folder
        }
    }
    if (!DataSet || !DataSet->Active()) {
        Sincroniza();
        return;
    }

    TStringList lista;
    lista.AddStrings(RBList);
    lista.CaseSensitive = false;
    lista.Sort();
    const std::string lembrada = LowerCase(LeIni(RBIniVar()));
    const std::string caminhoLembrado = botao_ ? LeIni(RBIniVar() + "_MenuItem") : std::string();

    for (int l = 0; l < lista.Count() && l < 255; ++l) {
        const std::string linha = lista[l];
        const std::string pasta = DiretorioDaLinha(linha);
        CriaDiretorios(pasta);

        std::vector<std::string> arquivos;
        std::error_code ec;
        // The error_code overloads make a missing or unreadable folder list nothing instead of
        // throwing.
        for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
            const fs::path nome = it->path().filename();
            if (it->is_regular_file(ec) && ExtensaoDeModelo(nome.extension().string()))
                arquivos.push_back(nome.string());
        }
        std::sort(arquivos.begin(), arquivos.end(),
                  [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
        // The cut comes after the sort and before the search below: of 300 files the first 255 by
        // name stay, and a remembered one past them is not found.
        if (arquivos.size() > 255)
            arquivos.resize(255);

        bool noTopo = false;
        for (size_t i = 0; i < arquivos.size(); ++i)
            if (LowerCase(arquivos[i]) == lembrada && !lembrada.empty()) {
                // Moves the remembered file to the front and keeps the others in order: with C
                // remembered, A B C becomes C A B.
                std::rotate(arquivos.begin(), arquivos.begin() + static_cast<long>(i),
                            arquivos.begin() + static_cast<long>(i) + 1);
                noTopo = true;
                break;
            }

        const std::string nome = NomeDaLinha(linha);
        // A line with the root name, or one whose name matches no item, puts its files directly
        // under the root.
        TRBMenuItem* alvo = nome == cRaiz ? nullptr : Procura(raiz_, nome);
        if (!alvo)
            alvo = &raiz_;

        bool marca = botao_ && noTopo;
        // Keeps to one marked choice: no new mark if the target already holds one, or if another
        // item beside the target is marked instead of it.
        if (marca && (AlgumMarcado(*alvo) || (alvo->Parent() && AlgumMarcado(*alvo->Parent()) && !alvo->Checked)))
            marca = false;

        // The separator is tagged as generated too, so the next rebuild removes it with the files.
        if (!arquivos.empty() && alvo->Count() > 0) {
            TRBMenuItem& sep = alvo->Add("RBMenuItem" + std::to_string(++contador_), "-");
            sep.Tag = TRBMenuItem::TagGerado;
        }
        for (size_t i = 0; i < arquivos.size(); ++i) {
            const fs::path arquivo(arquivos[i]);
            TRBMenuItem& item =
                alvo->Add("RBMenuItem" + std::to_string(++contador_), UpperCase(arquivo.stem().string()));
            item.Tag = TRBMenuItem::TagGerado;
            item.Extensao = arquivo.extension().string();
            item.RadioItem = true;
            item.Picture = FiguraDaExtensao(item.Extensao);
            item.OnClick = [this](TRBMenuItem& pItem) { RBMenuItemClick(pItem); };
            if (i == 0 && marca) {
                // The same file name can occur in several folders; comparing the full path marks
                // just the one that was chosen.
                const std::string caminho = DiretorioDaLinha(alvo->Name) + SemEComercial(item.Caption + item.Extensao);
                if (SameText(caminho, caminhoLembrado)) {
                    item.Checked = true;
                    alvo->Checked = true;
                    caminhoEscolhido_ = caminho;
                    lembrado_ = &item;
                }
            }
        }
    }
    Sincroniza();
}

// OnPopup comes first so that changes it makes to RBList or DataSet count in the rebuild.
void TRBPopupMenu::DoPopup() {
    if (OnPopup)
        OnPopup();
    nomeEscolhido_.clear();
    caminhoEscolhido_.clear();
    AtualizaMenu();
}

void TRBPopupMenu::RBMenuItemClick(TRBMenuItem& pItem) {
    nomeEscolhido_ = SemEComercial(pItem.Caption + pItem.Extensao);
    TRBMenuItem* pai = pItem.Parent();
    // The parent's Name doubles as the name part of an RBList line, which is how the item's folder
    // is found again.
    caminhoEscolhido_ =
        DiretorioDaLinha(pai && pai != &raiz_ ? pai->Name : std::string(RBList.Count() ? RBList[0] : "")) +
        nomeEscolhido_;
    if (pai)
        for (int i = 0; i < pai->Count(); ++i)
            if (pai->Items(i).RadioItem)
                pai->Items(i).Checked = false;
    pItem.Checked = true;
    // The menu it sits in takes the mark with it, as a rebuild gives it, so the state saved at the end finds
    // this choice.
    if (pai && pai != &raiz_) {
        if (TRBMenuItem* avo = pai->Parent())
            for (int i = 0; i < avo->Count(); ++i)
                avo->Items(i).Checked = false;
        pai->Checked = true;
    }
    GravaIni(RBIniVar(), nomeEscolhido_);
    if (botao_)
        GravaIni(RBIniVar() + "_MenuItem", caminhoEscolhido_);
    // The handler runs last, when the marks, the chosen name and path and the INI entries already
    // reflect this choice.
    if (OnRBEventItem)
        OnRBEventItem(pItem);
}

// Does nothing until SetRBToolButton has set a button. The stored value is either the Name of a
// fixed item, looked up here, or a file path, which the rebuild inside DoPopup matches while it
// lists the folders.
void TRBPopupMenu::Loaded() {
    if (!botao_)
        return;
    const std::string valor = LeIni(RBIniVar() + "_MenuItem");
    if (valor.empty())
        return;
    const std::string imagem = LeIni(RBIniVar() + "_IMAGEM_" + botao_->objectName().toStdString());
    if (!imagem.empty())
        botao_->setProperty("ImageIndex", std::atoi(imagem.c_str()));
    Desmarca(raiz_);
    lembrado_ = nullptr;
    if (TRBMenuItem* item = Procura(raiz_, valor); item && !item->Gerado()) {
        item->Checked = true;
        if (item->Parent())
            item->Parent()->Checked = true;
        lembrado_ = item;
    }
    DoPopup();
    if (lembrado_)
        cliqueTrocado_ = true;
}

void TRBPopupMenu::SalvaEstado() {
    if (!botao_)
        return;
    const QVariant imagem = botao_->property("ImageIndex");
    GravaIni(RBIniVar() + "_IMAGEM_" + botao_->objectName().toStdString(),
             std::to_string(imagem.isValid() ? imagem.toInt() : -1));
    // The key is deleted before the marks are examined, so that no old choice survives when
    // nothing is marked.
    try {
        TIniFile(Ini()).DeleteKey(cSecao, RBIniVar() + "_MenuItem");
    } catch (const Exception&) {
        // see LeIni
    }
    for (int i = 0; i < raiz_.Count(); ++i) {
        TRBMenuItem& item = raiz_.Items(i);
        if (!item.Checked)
            continue;
        if (item.Count() == 0) {
            GravaIni(RBIniVar() + "_MenuItem", item.Name);
            return;
        }
        for (int j = 0; j < item.Count(); ++j)
            if (TRBMenuItem& filho = item.Items(j); filho.Checked) {
                // Inside a submenu a generated item is remembered by its path and a fixed one by
                // its Name, the two forms Loaded deals with.
                GravaIni(RBIniVar() + "_MenuItem", filho.Gerado() ? caminhoEscolhido_ : filho.Name);
                return;
            }
        return;
    }
}

void TRBPopupMenu::Sincroniza() {
    clear();
    Sincroniza(*this, raiz_);
}

// A hidden item is left out with its whole subtree. An item with children becomes a submenu and
// gets no triggered connection, so its own OnClick is not reached from here.
void TRBPopupMenu::Sincroniza(QMenu& pMenu, TRBMenuItem& pItem) {
    for (int i = 0; i < pItem.Count(); ++i) {
        TRBMenuItem& filho = pItem.Items(i);
        if (!filho.Visible)
            continue;
        if (filho.Separador()) {
            pMenu.addSeparator();
            continue;
        }
        const QString titulo = QString::fromStdString(filho.Caption);
        if (filho.Count() > 0) {
            QMenu* sub = pMenu.addMenu(titulo);
            sub->setObjectName(QString::fromStdString(filho.Name));
            sub->setEnabled(filho.Enabled);
            Sincroniza(*sub, filho);
            continue;
        }
        QAction* acao = pMenu.addAction(titulo);
        acao->setObjectName(QString::fromStdString(filho.Name));
        // Checkable is set before checked, as a mark shows only on a checkable action.
        acao->setCheckable(filho.RadioItem || filho.Checked);
        acao->setChecked(filho.Checked);
        acao->setEnabled(filho.Enabled);
        if (!filho.Picture.empty())
            acao->setIcon(FiguraRB(filho.Picture));
        // The pointer is captured by value: filho is local to this turn of the loop, while the
        // item itself lives on in the tree.
        TRBMenuItem* alvo = &filho;
        connect(acao, &QAction::triggered, this, [alvo] { alvo->Click(); });
    }
}

// A name other than RBFILE is drawn as a text template, and of those only RBFILE80 gets the label
// 80; the rest get 40.
QIcon FiguraRB(const std::string& pNome) {
    // A page with a folded corner; the text templates carry their width.
    QPixmap figura(16, 16);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(pNome == "RBFILE" ? QColor(255, 255, 255) : QColor(255, 250, 220));
    const QPoint pagina[] = {{2, 0}, {10, 0}, {13, 3}, {13, 15}, {2, 15}};
    p.drawPolygon(pagina, 5);
    p.drawLine(10, 0, 10, 3);
    p.drawLine(10, 3, 13, 3);
    if (pNome == "RBFILE") {
        p.fillRect(4, 5, 7, 3, QColor(0, 96, 192));
        p.drawLine(4, 10, 11, 10);
        p.drawLine(4, 12, 9, 12);
    } else {
        QFont fonte = p.font();
        fonte.setPixelSize(7);
        p.setFont(fonte);
        p.drawText(QRect(2, 6, 12, 8), Qt::AlignCenter, pNome == "RBFILE80" ? "80" : "40");
    }
    return QIcon(figura);
}
