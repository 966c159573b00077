#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;
class TDbDataSet;
class TMappedComboBox;

// The filters the product search and the grade search share: the producer, supplier and classification look-ups,
// the department and class lists, and the boxes that switch their controls on.

// A filter control switched on (with pCorAtiva as its look) or off (disabled, in the button face).
void ColoreFiltro(QWidget* pControle, bool pAtivo, const QString& pCorAtiva);

// Each box's controls start off and follow the box.
void LigaCaixasFiltro(QObject* pDono, std::initializer_list<std::pair<QCheckBox*, std::vector<QWidget*>>> pLigados,
                      const QString& pCorAtiva);

// The department and class boxes of pGrupo: each list (named "Combo" + the box's name from its ninth character)
// starts off, follows its box and is emptied when the box is cleared.
void LigaCaixasClasse(QObject* pDono, QGroupBox* pGrupo, std::initializer_list<QCheckBox*> pCaixas,
                      const QString& pCorAtiva);

// A look-up of the filters: its box, the branch list, the typed code, its "..." button and the read-only names.
struct TFiltroBusca {
    QCheckBox* Caixa = nullptr;
    TMappedComboBox* Filial = nullptr;
    QLineEdit* Codigo = nullptr;
    QPushButton* Busca = nullptr;
    QLineEdit *Nome = nullptr, *Fantasia = nullptr;
};

// The supplier group: "Código", branch, code and "..." on the first row, the name and the trade name below.
TFiltroBusca CriaFiltroFornecedor(QGroupBox* pGrupo);
// The classification rows (pLinha and the description below it) and the controlled-product row after them.
TFiltroBusca CriaFiltroClassificacao(QGroupBox* pGrupo, QGridLayout* pGrade, int pLinha, QCheckBox*& pControlado,
                                     TMappedComboBox*& pListaControlado);

// The look-up's "..." opens its search empty; a code typed and left opens it from the branch and the typed code,
// right-aligned in pLargura.
void LigaBusca(QObject* pDono, QPushButton* pBusca, TMappedComboBox* pFilial, QLineEdit* pCodigo, int pLargura,
               std::function<void(const std::string&, const std::string&)> pEscolhe);

// The producer chosen in the partner search, from the typed key when there is one: its key and name shown.
void EscolheProdutor(TDbDataSet& pMarca, TMappedComboBox& pFilial, QLineEdit& pCodigo, QLineEdit& pNome,
                     const std::string& pFilialDigitada, const std::string& pCodigoDigitado);

enum class TEscolhaBusca { Nenhuma, NaoEncontrada, Encontrada };
// The supplier likewise, with its name and trade name (both emptied when the chosen key names no partner).
TEscolhaBusca EscolheFornecedor(TDbDataSet& pFornecedor, const TFiltroBusca& pFiltro,
                                const std::string& pFilialDigitada, const std::string& pCodigoDigitado);
// The classification chosen in its search, read through pConsulta: its key (the sequence right-aligned in ten)
// and its description.
void EscolheClassificacao(TDbDataSet& pConsulta, TMappedComboBox& pFilial, QLineEdit& pSequencia, QLineEdit& pDescricao,
                          const std::string& pFilialDigitada, const std::string& pSequenciaDigitada);
