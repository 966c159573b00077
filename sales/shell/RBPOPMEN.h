#pragma once

#include "platform/rtl/TStringList.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QToolButton;
class TDataSet;

// An item of the report popup menu: a designed item of the screen, or a generated one that stands for a
// report file of a folder (Extensao is its extension as spelled on disk, with the dot).
// True for the extensions of report templates (".rtm", ".r80", ".r40", in any case).
bool ExtensaoDeModelo(const std::string& pExtensao);

class TRBMenuItem {
public:
    static constexpr int TagGerado = -9876;

    std::string Name, Caption, Extensao;
    // The template's file name as it is on disk (the caption is upper-cased); empty for designed items.
    std::string Arquivo;
    int Tag = 0;
    bool Checked = false;
    bool RadioItem = false;
    bool Visible = true;
    bool Enabled = true;
    // "RBFILE", "RBFILE80" or "RBFILE40" for file items.
    std::string Picture;
    std::function<void(TRBMenuItem&)> OnClick;

    TRBMenuItem* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TRBMenuItem& Items(int i) const { return *items_.at(i); }
    TRBMenuItem& Add(std::string pName, std::string pCaption);
    void Remove(TRBMenuItem& pItem);
    bool Separador() const { return Caption == "-"; }
    bool Gerado() const { return Tag == TagGerado; }
    // The file an item names: its own for a template item, else the caption with the extension.
    std::string NomeArquivo() const;
    void Click() {
        if (OnClick)
            OnClick(*this);
    }

private:
    TRBMenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<TRBMenuItem>> items_;
};

// A popup menu that lists the report templates (*.RTM, *.R80, *.R40) of the folders of RBList under the
// base folder read from DataField of DataSet, remembers the last choice in section "RBPopupMenu" of the
// INI file beside the program and, with a tool button, its picture and a one-time repeat of that choice.
class TRBPopupMenu : public QMenu {
public:
    explicit TRBPopupMenu(QWidget* pParent = nullptr);
    ~TRBPopupMenu() override;

    // The root of the menu; the screen adds its designed items here.
    TRBMenuItem& Items() { return raiz_; }

    TDataSet* DataSet = nullptr;
    std::string DataField = "RBPATH";
    TStringList RBList;
    std::function<void(TRBMenuItem&)> OnRBEventItem;
    // The screen's own pop-up event, run first.
    std::function<void()> OnPopup;
    // Defaults to the INI beside the program (its name with ".INI").
    std::string ArquivoIni;

    std::string RBIniVar() const;
    void SetRBIniVar(const std::string& pValor);

    // The button whose picture (property "ImageIndex") and last choice are remembered, and its own click.
    QToolButton* RBToolButton() const { return botao_; }
    void SetRBToolButton(QToolButton* pBotao, std::function<void()> pCliqueProprio);
    // Run by the button's click: the remembered choice once, then the button's own handler.
    void ToolButtonClick();

    // After the screen's items are set up: the remembered state of a linked tool button.
    void Loaded();
    void AtualizaMenu();
    void DoPopup();
    // The click of a generated file item.
    void RBMenuItemClick(TRBMenuItem& pItem);

    std::string DiretorioDaLinha(const std::string& pTexto) const;
    const std::string& NomeEscolhido() const { return nomeEscolhido_; }
    const std::string& CaminhoEscolhido() const { return caminhoEscolhido_; }
    TRBMenuItem* Lembrado() const { return lembrado_; }

private:
    void SalvaEstado();
    void RemoveGerados(TRBMenuItem& pItem);
    void CriaDiretorios(const std::string& pCaminho);
    TRBMenuItem* Procura(TRBMenuItem& pItem, const std::string& pNome);
    void Sincroniza();
    void Sincroniza(QMenu& pMenu, TRBMenuItem& pItem);
    std::string LeIni(const std::string& pChave) const;
    void GravaIni(const std::string& pChave, const std::string& pValor);
    std::string Ini() const;

    TRBMenuItem raiz_;
    std::string rbIniVar_;
    QPointer<QToolButton> botao_;
    std::function<void()> cliqueProprio_;
    bool cliqueTrocado_ = false;
    bool abriuDataSet_ = false;
    int contador_ = 0;
    std::string nomeEscolhido_, caminhoEscolhido_;
    TRBMenuItem* lembrado_ = nullptr;
};

// The 16-pixel pictures of the file items.
QIcon FiguraRB(const std::string& pNome);
