#pragma once

#include <QDialog>

#include <array>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class TLayoutPanelWidget;

// A message window with a large font, up to four buttons and an icon; its user may choose the message font,
// which the program INI keeps.
class TFrmBigMessage : public QDialog {
public:
    explicit TFrmBigMessage(QWidget* pParent = nullptr);

    TLayoutPanelWidget* loMensagem;
    QLabel* laMessage;
    QPushButton *sb1, *sb2, *sb3, *sb4;
    // Pages "Error", "Information", "Confirmation" and "Exclamation".
    QStackedWidget* nbIcones;
    QAction* FontedaMensagem1;

    // Set by whoever shows the window: the button (1 to 4) that gets the focus, and whether it may close.
    int BotaoPadrao = 1;
    bool PodeFechar = false;

    // The window fitted to the message (its width the larger of the message's and the visible buttons' row),
    // the buttons centred under it.
    void AjustaTamanho();
    // The font dialog on the message's font; on OK the message takes it and the program INI keeps it.
    void FontedaMensagemClick();
    void done(int pResultado) override;

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    std::array<QPushButton*, 4> Botoes() const { return {sb1, sb2, sb3, sb4}; }
    // The label's height for its width, or its size on one line when it does not wrap.
    void AjustaRotulo();
    // The window's width with its frame.
    int LarguraNecessaria() const;
};
