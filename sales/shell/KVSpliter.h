#pragma once

#include <QToolButton>
#include <QWidget>

#include <string>

// Which side of its parent a splitter stands on, as the screens' layouts give it.
enum class TAlinhamento { Nenhum, Topo, Base, Esquerda, Direita, Cliente };

class TkvSplitter;

// The small arrow button in the middle of a splitter; named "sb" + the splitter's name, which is how a click
// finds its splitter.
class TkvSplitterButton : public QToolButton {
public:
    explicit TkvSplitterButton(QWidget* pParent = nullptr);
    void Clique();
    bool Trazido = false;
};

// A splitter bar whose button hides the control beside it (collapses) or shows it again.
class TkvSplitter : public QWidget {
public:
    explicit TkvSplitter(const std::string& pNome, TAlinhamento pAlinhamento, QWidget* pParent);
    ~TkvSplitter() override;

    TAlinhamento Alinhamento() const { return alinhamento_; }
    bool Recolhido() const { return recolhido_; }
    QWidget* ControleRecolhido() const { return controle_; }
    TkvSplitterButton* Botao() const { return botao_; }

    void Recolhe();
    void Expande();
    // The control beside the splitter on its far side; null when none.
    QWidget* Vizinho() const;
    // Size, arrow and place of the button.
    void PosicionaBotao();

protected:
    bool event(QEvent* pEvento) override;
    void resizeEvent(QResizeEvent* pEvento) override;
    void moveEvent(QMoveEvent* pEvento) override;
    void paintEvent(QPaintEvent* pEvento) override;

private:
    void AtualizaSeta();

    TAlinhamento alinhamento_;
    bool recolhido_ = false;
    bool destruindo_ = false;
    QWidget* controle_ = nullptr;
    TkvSplitterButton* botao_ = nullptr;
};
