#pragma once

#include <string>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Picture n (kept to 0-255) of the 16-pixel list (size 16) or of the 24-pixel list (any other size).
void CarregaImagemLista(QLabel* pImagem, int pNumero, int pTamanho);
void CarregaGlifoBotao(QAbstractButton* pBotao, int pNumero, int pTamanho);
// Tool buttons with a Tag n other than 0 and not above the button list's count get picture |n| - 1 of
// that list; without a list the buttons stay as they are.
void AplicaGlifosBotoes(QWidget* pForm);

// True when the form is a child window of the main form's MDI area (restored when minimised).
bool AtivaFilhoMDI(QWidget* pForm);
// A window no larger than the free area of its screen and wholly inside it (as far as its minimum size allows).
void CabeNaTela(QWidget* pJanela);
// Every splitter of the form: that minimum size for its panes, and no collapsing.
void AjustaSplitters(QWidget* pForm, int pTamanho);

// Enables or disables every control of the container but labels, at any depth; when enabling, the
// click handlers of its check boxes run again so that the controls depending on them follow.
void HabilitaControles(QWidget* pContainer, bool pHabilita);
// Colours the tagged controls: required (help context not 0) clInfoBk, other enabled ones clWindow,
// disabled ones clBtnFace; then the same in each child container.
void AtualizaCoresCampos(QWidget* pContainer);
// Enables (and colours by the required-field rule) or disables (clBtnFace) the controls with the tag.
void HabilitaCamposPorTag(QWidget* pContainer, int pTag, bool pHabilita);

// Key filter of numeric inputs: the key may become 0 (dropped) or 7 (bell).
void FiltraTeclaNumerica(char32_t& pTecla, QWidget* pControle);
// The filter's rule over a display format and the text typed so far.
char32_t FiltraTeclaNumerica(char32_t pTecla, const std::string& pFormato, const std::string& pTexto);

// What is typed into the box is turned into upper case at once, the cursor staying where it was.
void CampoMaiusculo(QLineEdit* pCampo);
// Enables or greys the close command of the form's window.
void HabilitaBotaoFechar(QWidget* pForm, bool pHabilita);
// Display text of the first "text<TAB>value" item of the combo whose value is pValor; empty when none.
std::string LocalizaItemCombo(const std::string& pValor, QComboBox* pCombo);
// Plain text of a rich text, as lines each ended by a line break; a blank text comes back unchanged.
std::string RtfParaTexto(const std::string& pRtf, QWidget* pForm = nullptr);
// A rich-text observation box: shows the paragraphs of the stored rich text, and gives its paragraphs back as
// rich text (empty when the box is empty).
void MostraTextoRtf(QPlainTextEdit* pCaixa, const std::string& pRtf);
std::string TextoRtf(const QPlainTextEdit* pCaixa);
// Opens a file, program or address with the program the desktop associates with it.
void ExecutaPrograma(const std::string& pArquivo, QWidget* pJanela = nullptr);
